// Keys: typing, line ends, deletion, caret keys, refusals and the undo groups they make.
#include "FieldFixture.h"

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
    key(Qt::Key_Enter);
    EXPECT_EQ(field->Text(), "x\r");  // a text without line ends keeps the table's CR
}

TEST_F(FieldTest, TypingReplacesTheSelectionAndAutoCloseOnlyWithoutOne)
{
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
    field->Text("");
    key(Qt::Key_Tab);
    EXPECT_EQ(field->Text(), "\t");
    EXPECT_TRUE(field->hasFocus);
}

// How keystrokes group into undo steps: each row is typed from an empty text, then Undo is
// pressed until nothing is left, recording the text after each step.
TEST_F(FieldTest, UndoGroupsOfTypingDeletingArrowsAndTime)
{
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
    QApplication::processEvents();
    EXPECT_FALSE(field->hasFocus);
    field->setFocus();
    QApplication::processEvents();
    gTestTicks += 10;
    type("c");
    field->Undo();
    EXPECT_EQ(field->Text(), "ab");
}

