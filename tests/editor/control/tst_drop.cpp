// Text dropped onto the control, from elsewhere and from its own selection.
#include "FieldFixture.h"

#include "platform/Ui.h"

#include <QMimeData>

// Fixture whose helpers set the drag fields directly instead of moving the mouse, so each test
// picks the dragged range and the drop offset exactly.
class DropTest : public FieldTest {
protected:
    // This control's own text drag of [offset, offset + length), as the press and drag leave it.
    void startOwnDrag(int32_t offset, int32_t length)
    {
        field->changeSelection(offset, length, false);
        // A range plus this control as DragSource makes the drop a move; a range with no source is
        // only an insertion.
        field->DragTextSelection = DataRange(offset, length);
        field->DragSource = field.get();
    }
    void dropAt(int32_t offset, const QString &text)
    {
        QMimeData data;
        data.setText(text);
        // The drop lands at DragTextPos, so it is set before Event_DropObject.
        field->DragTextPos = offset;
        field->Event_DropObject(&data, 0);
    }
};

TEST_F(DropTest, MovingOwnTextIsOneUndoStep)
{
    // Moving "one " [0, 4) to 8: removing it leaves "two three", offset 8 falls back by 4 to 4,
    // giving "two one three" with the moved text selected from 4.
    struct Case {
        int32_t offset, length, dropAt;
        const char *want;
        int32_t selStart;
    } cases[] = {
        {0, 4, 8, "two one three", 4},
        {8, 5, 0, "threeone two ", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.want);
        field->Text("one two three");
        gTestTicks += 10;
        startOwnDrag(c.offset, c.length);
        dropAt(c.dropAt, field->Text(c.offset, c.length));
        EXPECT_EQ(field->Text(), c.want);
        EXPECT_EQ(field->SelStart(), c.selStart);
        EXPECT_EQ(field->SelLength(), c.length);
        // The caret ends after the moved text: 4 + 4 = 8 in the first case.
        EXPECT_EQ(field->CaretPos(), c.selStart + c.length);
        // Removal and insertion are one undo step: one Undo restores the text, one Redo repeats
        // the move.
        field->Undo();
        EXPECT_EQ(field->Text(), "one two three");
        field->Redo();
        EXPECT_EQ(field->Text(), c.want);
        // Clears the drag state as a finished drag would, so the next case starts without a
        // source.
        field->DragSource = nullptr;
        field->DragTextSelection.reset();
    }
}

TEST_F(DropTest, DroppingOwnTextOntoItselfChangesNothing)
{
    // 8, 10 and 13 are the start, inside and end of the dragged "three" at [8, 13); such drops
    // change nothing and leave no undo step.
    for (int32_t at : {8, 10, 13}) {
        SCOPED_TRACE(at);
        field->Text("one two three");
        startOwnDrag(8, 5);
        dropAt(at, "three");
        EXPECT_EQ(field->Text(), "one two three");
        EXPECT_FALSE(field->CanUndo());
    }
}

TEST_F(DropTest, TextFromElsewhereIsInsertedSelectedAndOneUndoStep)
{
    field->Text("abc def");
    QMimeData data;
    data.setText("XY");
    const QPoint p = pointAt(4);
    // Real drag events: the enter must be accepted, and the move puts the caret at the point's
    // offset 4 before the drop inserts there.
    QDragEnterEvent enter(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field.get(), &move);
    EXPECT_EQ(field->CaretPos(), 4);
    QDropEvent drop(QPointF(p), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field.get(), &drop);
    EXPECT_EQ(field->Text(), "abc XYdef");
    EXPECT_EQ(field->SelText(), "XY");
    EXPECT_TRUE(field->hasFocus);
    field->Undo();
    EXPECT_EQ(field->Text(), "abc def");
}

TEST_F(DropTest, AnOldDragOfThisControlNeverTurnsAForeignDropIntoAMove)
{
    // A drag that ended elsewhere left a range behind but no drag source: the next drop from
    // another program is an insertion, not a move of that range.
    field->Text("one two three");
    field->DragTextSelection = DataRange(0, 4);
    field->DragSource = nullptr;
    dropAt(8, "new ");
    EXPECT_EQ(field->Text(), "one two new three");
    EXPECT_FALSE(field->DragTextSelection.has_value());
}

TEST_F(DropTest, ForeignTextTakesTheDocumentsLineEnds)
{
    // The document uses CR LF; every LF, lone CR or CR LF dropped at 3 becomes CR LF.
    const struct {
        const char *dropped, *want;
    } cases[] = {
        {"A\nB", "x\r\nA\r\nB\r\ny"},
        {"A\rB", "x\r\nA\r\nB\r\ny"},
        {"A\r\nB\n", "x\r\nA\r\nB\r\n\r\ny"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dropped);
        field->Text("x\r\n\r\ny");
        dropAt(3, QString::fromLatin1(c.dropped));
        EXPECT_EQ(field->Text(), QString::fromLatin1(c.want));
    }
}

TEST_F(DropTest, DataWithoutTextDoesNothing)
{
    field->Text("abc");
    QMimeData data;
    // Data carrying only a custom format and no text: the drop is ignored and leaves no undo step.
    data.setData("objectID", "42");
    field->DragTextPos = 1;
    field->Event_DropObject(&data, 0);
    EXPECT_EQ(field->Text(), "abc");
    EXPECT_FALSE(field->CanUndo());
}

TEST_F(DropTest, ReadOnlyRefusesTheDrop)
{
    field->Text("abc");
    field->ReadOnly(true);
    const int beeps = Platform::beepCount();
    dropAt(1, "X");
    EXPECT_EQ(field->Text(), "abc");
    EXPECT_GT(Platform::beepCount(), beeps);
}
