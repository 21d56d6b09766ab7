// Keys: typing, line ends, deletion, caret keys, refusals and the undo groups they make.
#include "FieldFixture.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <vector>

TEST_F(FieldTest, TypingInsertsAtTheCaretAndReturnUsesTheDocumentLineEnd)
{
    field->Text("ab\r\ncd");
    field->changeSelection(2, 0, false);
    type("X");
    key(Qt::Key_Return);
    EXPECT_EQ(field->Text(), "abX\r\n\r\ncd");
    EXPECT_EQ(field->CaretPos(), 5);
    EXPECT_EQ(field->CaretLine(), 1);

    field->Text("x");
    field->changeSelection(1, 0, false);
    // Enter inserts a line end just as Return does.
    key(Qt::Key_Enter);
    EXPECT_EQ(field->Text(), "x\r");  // a text without line ends keeps the table's CR
}

TEST_F(FieldTest, TypingReplacesTheSelectionAndAutoCloseOnlyWithoutOne)
{
    // Auto-closing applies only with no selection: "(" becomes "()" with the caret between them at
    // 2. Over a selection of all five characters, "(" just replaces it.
    field->AutoCloseBrackets = true;
    field->Text("abc");
    field->changeSelection(1, 0, false);
    type("(");
    EXPECT_EQ(field->Text(), "a()bc");
    EXPECT_EQ(field->CaretPos(), 2);
    field->changeSelection(0, 5, false);
    type("(");
    EXPECT_EQ(field->Text(), "(");
    type(")");
    EXPECT_EQ(field->Text(), "()");  // no skipping over a closing bracket
}

TEST_F(FieldTest, BackspaceAndDeleteAtTheEdgesAndWithAWord)
{
    // Backspace at offset 0 and Delete at the end change nothing. Alt+Backspace at 7 removes the
    // word "two", and Alt+Delete at 0 removes "one", leaving the blank.
    field->Text("one two");
    field->changeSelection(0, 0, false);
    key(Qt::Key_Backspace);
    EXPECT_EQ(field->Text(), "one two");
    field->changeSelection(7, 0, false);
    key(Qt::Key_Delete);
    EXPECT_EQ(field->Text(), "one two");
    key(Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(field->Text(), "one ");
    field->changeSelection(0, 0, false);
    key(Qt::Key_Delete, Qt::AltModifier);
    EXPECT_EQ(field->Text(), " ");
}

TEST_F(FieldTest, ArrowKeysMoveAndShiftExtends)
{
    field->Text("abc\rdef\rgh");
    field->changeSelection(1, 0, false);
    key(Qt::Key_Right);
    EXPECT_EQ(field->CaretPos(), 2);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(field->SelStart(), 2);
    EXPECT_EQ(field->SelLength(), 2);
    key(Qt::Key_Left);
    EXPECT_EQ(field->SelLength(), 0);
    EXPECT_EQ(field->CaretPos(), 2);
    key(Qt::Key_Down);
    EXPECT_EQ(field->CaretLine(), 1);
    EXPECT_EQ(field->CaretPos(), 6);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(field->CaretPos(), 10);  // past the last line: its end
    key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(field->CaretPos(), 8);  // Command-Left: the line start
    key(Qt::Key_Up);
    EXPECT_EQ(field->CaretLine(), 1);
}

TEST_F(FieldTest, RefusedKeysAndAKeyDownHandlerThatTakesTheKey)
{
    field->Text("abc");
    field->changeSelection(3, 0, false);
    // Ctrl+A carrying control character 1, Escape carrying 27, and F5 with no text are all left
    // unaccepted. None of them changes the text or moves the caret.
    QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QString(QChar(1)));
    QApplication::sendEvent(field.get(), &ctrlA);
    EXPECT_FALSE(ctrlA.isAccepted());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    QApplication::sendEvent(field.get(), &escape);
    EXPECT_FALSE(escape.isAccepted());
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(field.get(), &f5);
    EXPECT_FALSE(f5.isAccepted());
    EXPECT_EQ(field->Text(), "abc");
    EXPECT_EQ(field->CaretPos(), 3);

    QStringList seen;
    // The handler sees every typed key, and returning true takes it: "x" is swallowed and only "y"
    // is inserted.
    field->events.KeyDown = [&](const QString &k) {
        seen << k;
        return k == "x";
    };
    type("xy");
    EXPECT_EQ(field->Text(), "abcy");
    EXPECT_EQ(seen, QStringList({"x", "y"}));
}

TEST_F(FieldTest, TabIsTypedNotAFocusMove)
{
    // Tab inserts a tab character, and the field keeps the focus.
    field->Text("");
    key(Qt::Key_Tab);
    EXPECT_EQ(field->Text(), "\t");
    EXPECT_TRUE(field->hasFocus);
}

// How keystrokes group into undo steps: each row is typed from an empty text, then Undo is
// pressed until nothing is left, recording the text after each step.
TEST_F(FieldTest, UndoGroupsOfTypingDeletingArrowsAndTime)
{
    // In the key strings, letters are typed, "<" is Backspace and ">" is Right. "+" types nothing
    // and moves the clock 101 ticks, counting the loop's own tick. Each string lists the text left
    // after each Undo.
    struct Case {
        const char *name;
        const char *keys;
        QStringList afterEachUndo;
    } cases[] = {
        {"one run", "abc", {""}},
        {"typing, deleting, typing", "ab<c", {"a", "ab", ""}},
        {"an arrow splits", "ab>c", {"ab", ""}},
        {"a run is measured from its start", "a+b+c", {"ab", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        field->Text("");
        gTestTicks += 1000;  // time only goes forward
        for (const char *p = c.keys; *p; ++p) {
            ++gTestTicks;  // keys never share a tick here
            if (*p == '<')
                key(Qt::Key_Backspace);
            else if (*p == '>')
                key(Qt::Key_Right);
            else if (*p == '+')
                gTestTicks += 100;
            else
                type(QString(QChar(*p)));
        }
        QStringList seen;
        while (field->CanUndo()) {
            field->Undo();
            seen << field->Text();
        }
        EXPECT_EQ(seen, c.afterEachUndo);
    }
}

TEST_F(FieldTest, LosingTheFocusEndsTheTypingGroup)
{
    field->Text("");
    type("ab");
    field->clearFocus();
    // processEvents delivers the focus change so that hasFocus and the typing group see it.
    QApplication::processEvents();
    EXPECT_FALSE(field->hasFocus);
    field->setFocus();
    QApplication::processEvents();
    gTestTicks += 10;
    type("c");
    field->Undo();
    // The "c" typed after the focus came back is its own step, so one Undo leaves "ab".
    EXPECT_EQ(field->Text(), "ab");
}


// A CR LF line end is one line end for the keys: deleted whole, never split by the caret or
// a selection's end, so no lone CR or LF can get into the text.
namespace {

// A key with its modifiers. Modifiers default to none, so a table row can list a bare key.
struct KeyPress {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Where the caret or a selection end stands between the CR and the LF of one line end.
QString splitLineEnd(const CustomEditField &field)
{
    const QString text = field.Text();
    // Checks the selection's start and end and the caret. Offset 3 in "ab\r\ncd" would be one of
    // these splits. The offset is returned as text so a failure shows where; empty means no split.
    for (int32_t at : {field.SelStart(), field.SelStart() + field.SelLength(), field.CaretPos()})
        if (at > 0 && at < text.size() && text.at(at - 1) == '\r' && text.at(at) == '\n')
            return QString::number(at);
    return QString();
}

}  // namespace

TEST_F(FieldTest, BackspaceAndDeleteTakeACrLfLineEndWholeAndUndoPutsItBackWhole)
{
    struct Case {
        const char *name;
        QString text;
        int32_t caret;
        KeyPress press;
        QString expected;
        int32_t caretAfter;
    } cases[] = {
        {"Backspace at a line's start", "ab\r\ncd", 4, {Qt::Key_Backspace}, "abcd", 2},
        {"Delete at a line's end", "ab\r\ncd", 2, {Qt::Key_Delete}, "abcd", 2},
        {"Backspace on an empty line", "ab\r\n\r\ncd", 4, {Qt::Key_Backspace}, "ab\r\ncd", 2},
        {"Delete on an empty line", "ab\r\n\r\ncd", 4, {Qt::Key_Delete}, "ab\r\ncd", 4},
        {"Backspace after the last line end", "ab\r\n", 4, {Qt::Key_Backspace}, "ab", 2},
        {"Delete before the last line end", "ab\r\n", 2, {Qt::Key_Delete}, "ab", 2},
        {"word Backspace at a line's start", "ab\r\ncd", 4, {Qt::Key_Backspace, Qt::AltModifier}, "abcd", 2},
        {"word Delete at a line's end", "ab\r\ncd", 2, {Qt::Key_Delete, Qt::AltModifier}, "abcd", 2},
        {"Ctrl+Backspace at a line's start", "ab\r\ncd", 4, {Qt::Key_Backspace, Qt::ControlModifier}, "abcd", 2},
        {"CR alone still goes alone", "ab\r\rcd", 4, {Qt::Key_Backspace}, "ab\rcd", 3},
        {"LF alone still goes alone", "ab\n\ncd", 3, {Qt::Key_Delete}, "ab\ncd", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        field->Text(c.text);
        field->changeSelection(c.caret, 0, false);
        // The clock jump keeps this key out of any step left by the previous case.
        gTestTicks += 1000;
        key(c.press.key, c.press.modifiers);
        EXPECT_EQ(field->Text(), c.expected);
        EXPECT_EQ(field->CaretPos(), c.caretAfter);
        EXPECT_EQ(splitLineEnd(*field), "");
        field->Undo();
        EXPECT_EQ(field->Text(), c.text);
        EXPECT_EQ(field->CaretPos(), c.caret);
        // One Undo restores both the text and the caret. Setting the text with Text() leaves
        // nothing more to undo.
        EXPECT_FALSE(field->CanUndo());
        field->Redo();
        EXPECT_EQ(field->Text(), c.expected);
        EXPECT_EQ(splitLineEnd(*field), "");
    }
}

TEST_F(FieldTest, SelectionEndsNeverSplitACrLfLineEndSoTypingOverThemKeepsItWhole)
{
    const KeyPress left{Qt::Key_Left, Qt::ShiftModifier}, right{Qt::Key_Right, Qt::ShiftModifier};
    struct Case {
        const char *name;
        QString text;
        int32_t caret;
        std::vector<KeyPress> presses;
        int32_t selStart, selLength;
        QString afterTypingX;
    } cases[] = {
        {"Shift-Right from a line's end", "ab\r\ncd", 2, {right}, 2, 2, "abXcd"},
        {"Shift-Left from a line's start", "ab\r\ncd", 4, {left}, 2, 2, "abXcd"},
        {"Shift-Right onto it, Shift-Left off it", "ab\r\ncd", 1, {right, right, left}, 1, 1, "aX\r\ncd"},
        {"Shift-Left onto it, Shift-Right off it", "ab\r\ncd", 4, {left, right}, 4, 0, "ab\r\nXcd"},
        {"Shift-Right over two line ends", "ab\r\n\r\ncd", 2, {right, right}, 2, 4, "abXcd"},
        {"word Shift-Left from a line's start",
         "ab\r\ncd", 4, {{Qt::Key_Left, Qt::ShiftModifier | Qt::AltModifier}}, 2, 2, "abXcd"},
        {"Return, then typing", "ab\r\ncd", 2, {{Qt::Key_Return}}, 4, 0, "ab\r\nX\r\ncd"},
        {"Enter over a selection", "ab\r\ncd", 1, {right, {Qt::Key_Enter}}, 3, 0, "a\r\nX\r\ncd"},
        {"Return over a whole line end", "ab\r\ncd", 2, {right, {Qt::Key_Return}}, 4, 0, "ab\r\nXcd"},
        {"CR alone: Shift-Right takes one character", "ab\rcd", 2, {right}, 2, 1, "abXcd"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        field->Text(c.text);
        field->changeSelection(c.caret, 0, false);
        for (const KeyPress &p : c.presses) {
            key(p.key, p.modifiers);
            EXPECT_EQ(splitLineEnd(*field), "");
        }
        EXPECT_EQ(field->SelStart(), c.selStart);
        EXPECT_EQ(field->SelLength(), c.selLength);
        type("X");
        EXPECT_EQ(field->Text(), c.afterTypingX);
    }
}

TEST_F(FieldTest, CutPasteAndComposedTextKeepCrLfLineEndsWhole)
{
    // A selection cut across a line end and pasted elsewhere.
    field->Text("ab\r\ncd\r\nef");
    field->changeSelection(1, 0, false);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(field->SelText(), "b\r\n");
    // Two Shift+Right from 1 took "b" and then the whole CR LF, and the cut removes all three
    // characters.
    field->_EditCut_Action();
    EXPECT_EQ(field->Text(), "acd\r\nef");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "b\r\n");
    // Control+Right, the counterpart of the line-start key, puts the caret at the end of "acd"
    // (offset 3), where the cut text is pasted.
    key(Qt::Key_Right, Qt::ControlModifier);
    field->_EditPaste_Action();
    EXPECT_EQ(field->Text(), "acdb\r\n\r\nef");

    // A dragged selection that ends right of a line's text stops before its line end.
    field->Text("ab\r\ncd");
    // The drag runs from character 1 to near the right edge of the same row. The selection stops
    // at "b" rather than taking the line end.
    const QPoint from = pointAt(1);
    const QPoint to(field->width() - 5, from.y());
    QTest::mousePress(field.get(), Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, field->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field.get(), &move);
    QTest::mouseRelease(field.get(), Qt::LeftButton, {}, to);
    EXPECT_EQ(field->SelText(), "b");
    type("X");
    EXPECT_EQ(field->Text(), "aX\r\ncd");

    // Text composed by an input method with line ends of its own gets the document's.
    field->changeSelection(2, 0, false);
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("1\n2\r3"));
    // The committed "1\n2\r3" goes in at offset 2 with each LF and CR turned into CR LF. It is
    // followed by the line end that was already there.
    QApplication::sendEvent(field.get(), &composed);
    EXPECT_EQ(field->Text(), "aX1\r\n2\r\n3\r\ncd");
}
