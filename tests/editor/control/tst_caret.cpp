// The arrow keys with Shift, Alt (word) and Ctrl (line ends, text ends), and the bracket
// partner shown by typing, passing a bracket with the caret and double clicks.
#include "FieldFixture.h"

#include "platform/Ui.h"

TEST_F(FieldTest, ArrowKeysByCharacterWordAndLineWithAndWithoutShift)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier,
                                ctrl = Qt::ControlModifier;
    // "one two" + CR + "three   four" + CR + "x"; offsets: t=4, CR=7, three=8, four=16, x=21
    struct Case {
        const char *name;
        int32_t anchor, start, length;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int32_t selStart, selLength, caret;
    } cases[] = {
        {"Left at 0 stays", 0, 0, 0, Qt::Key_Left, none, 0, 0, 0},
        {"Right at the end stays", 22, 22, 0, Qt::Key_Right, none, 22, 0, 22},
        {"Left collapses a selection to its start", 4, 4, 3, Qt::Key_Left, none, 4, 0, 4},
        {"Right collapses a selection to its end", 4, 4, 3, Qt::Key_Right, none, 7, 0, 7},
        {"Shift-Left selects the character before", 6, 6, 0, Qt::Key_Left, shift, 5, 1, 6},
        {"Shift-Right shrinks it again", 6, 5, 1, Qt::Key_Right, shift, 6, 0, 6},
        {"Shift-Right at the end changes nothing", 22, 22, 0, Qt::Key_Right, shift, 22, 0, 22},
        {"Alt-Left to the word start", 7, 7, 0, Qt::Key_Left, alt, 4, 0, 4},
        {"Alt-Left from a word start to the one before", 4, 4, 0, Qt::Key_Left, alt, 0, 0, 0},
        {"Alt-Right to the word end", 0, 0, 0, Qt::Key_Right, alt, 3, 0, 3},
        {"Alt-Right over several blanks goes one at a time", 13, 13, 0, Qt::Key_Right, alt, 14, 0, 14},
        {"Ctrl-Left to column 0, not the first letter", 18, 18, 0, Qt::Key_Left, ctrl, 8, 0, 8},
        {"Ctrl-Right stops before the line end", 9, 9, 0, Qt::Key_Right, ctrl, 20, 0, 20},
        {"Shift-Ctrl-Left selects to the line start", 18, 18, 0, Qt::Key_Left, shift | ctrl, 8, 10, 18},
        {"Shift-Ctrl-Right selects to the line end", 9, 9, 0, Qt::Key_Right, shift | ctrl, 9, 11, 9},
        {"Shift-Alt-Left selects the word before", 7, 7, 0, Qt::Key_Left, shift | alt, 4, 3, 7},
        {"Shift-Alt-Right selects the word after", 8, 8, 0, Qt::Key_Right, shift | alt, 8, 5, 8},
        {"Up collapses a selection to its start without changing lines", 9, 9, 8, Qt::Key_Up, none, 9, 0, 9},
        {"Down collapses a selection to its end", 9, 9, 3, Qt::Key_Down, none, 12, 0, 12},
        {"Up on the first line goes to 0", 5, 5, 0, Qt::Key_Up, none, 0, 0, 0},
        {"Down on the last line goes to the end", 21, 21, 0, Qt::Key_Down, none, 22, 0, 22},
        {"Shift-Down selects from the anchor to the same x below", 0, 0, 0, Qt::Key_Down, shift, 0, 8, 0},
        {"Ctrl-Up goes to 0", 18, 18, 0, Qt::Key_Up, ctrl, 0, 0, 0},
        {"Ctrl-Down goes to the end of the text", 18, 18, 0, Qt::Key_Down, ctrl, 22, 0, 22},
    };
    for (const Case &c : cases) {
        field->Text("one two\rthree   four\rx");
        field->CaretPos(c.anchor);
        field->changeSelection(c.start, c.length, false);
        key(c.key, c.mods);
        EXPECT_EQ(field->SelStart(), c.selStart) << c.name;
        EXPECT_EQ(field->SelLength(), c.selLength) << c.name;
        EXPECT_EQ(field->CaretPos(), c.caret) << c.name;
    }
}

TEST_F(FieldTest, VerticalMovesKeepAimingAtTheSameColumn)
{
    field->Text("abcdefgh\rab\rabcdefgh");
    field->CaretPos(5);
    key(Qt::Key_Right);  // a horizontal move sets the column the vertical ones aim at
    key(Qt::Key_Down);
    EXPECT_EQ(field->CaretPos(), 11);  // the end of the short line
    key(Qt::Key_Down);
    EXPECT_EQ(field->CaretPos(), 18);  // back at column 6
    // Ctrl-Down from the first visible line goes to the last line at that column.
    field->CaretPos(2);
    key(Qt::Key_Right);
    key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(field->CaretPos(), 15);
}

TEST_F(FieldTest, BracketPartnerIsShownWhenTypingAndPassingBrackets)
{
    QSignalSpy matched(field.get(), &CustomEditField::BlockCharsMatched);
    field->Text("f(a[1])");
    field->CaretPos(7);
    type(")");  // no partner left: a beep and no match
    EXPECT_EQ(matched.count(), 0);
    field->Text("f(a[1]");
    field->CaretPos(6);
    const int beeps = Platform::beepCount();
    type(")");
    ASSERT_EQ(matched.count(), 1);
    EXPECT_EQ(matched.last().at(1).toInt(), 1);  // the "(" at 1
    EXPECT_EQ(matched.last().at(3).toInt(), 6);
    EXPECT_EQ(Platform::beepCount(), beeps);

    // Passing a bracket with the caret, in both directions, with or without the option on.
    field->HighlightMatchingBrackets = false;
    field->CaretPos(2);
    key(Qt::Key_Left);  // passes the "("
    ASSERT_EQ(matched.count(), 2);
    EXPECT_EQ(matched.last().at(3).toInt(), 6);
    key(Qt::Key_Right);  // passes it again
    EXPECT_EQ(matched.count(), 3);
    key(Qt::Key_Right);  // "a": nothing
    EXPECT_EQ(matched.count(), 3);
    // An undo replays without showing partners.
    field->Undo();
    EXPECT_EQ(matched.count(), 3);
}

TEST_F(FieldTest, DoubleClickOnABracketSelectsWhatItEncloses)
{
    field->Text("x (a, [b]) (c");
    struct Case {
        int32_t offset;
        QString selected;
    } cases[] = {
        {2, "a, [b]"},  // before the opening bracket
        {9, "a, [b]"},  // before the closing one
        {6, "b"},
        {11, "("},      // no partner: a punctuation run
    };
    int32_t ticks = 2000;
    for (const Case &c : cases) {
        int32_t x = 0, y = 0;
        field->XYAtCharPos(c.offset, x, y);
        const QPoint p(x + 1, y - field->TextHeight() / 2);
        gTestTicks = ticks += 100;
        QTest::mouseClick(field.get(), Qt::LeftButton, {}, p);
        gTestTicks += 5;
        QTest::mouseClick(field.get(), Qt::LeftButton, {}, p);
        EXPECT_EQ(field->SelText(), c.selected) << c.offset;
    }
}
