// The program editor's events on the real window: the selection read-out above the editor,
// the caret-line band, the Alt-double-click jump from a name to its label line and the
// line-jump field below the editor.

#include "ProgramFixture.h"

#include "app/MyPicBtnClass.h"
#include "editor/control/CustomEditField.h"
#include "program/EditFieldControls.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTimer>

namespace {

class ProgramEditorEventsTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        open();
    }

    void select(int line, int column, int length)
    {
        CustomEditField *f = w->TestField();
        f->SelStart(f->CharPosAtLineNum(line) + column);
        f->SelLength(length);
        QCoreApplication::processEvents();
    }

    // Double-clicks the character at 'offset' with the given modifiers.
    void doubleClickAt(int offset, Qt::KeyboardModifiers mods)
    {
        CustomEditField *f = w->TestField();
        int32_t x = 0, y = 0;
        f->XYAtCharPos(offset, x, y);
        QPoint at(x + 2, y);
        for (int dy : {0, -3, 3, -f->TextHeight() / 2, f->TextHeight() / 2}) {
            const int hit = f->CharPosAtXY(x + 2, y + dy);
            if (hit >= offset - 1 && hit <= offset + 1) {
                at = QPoint(x + 2, y + dy);
                break;
            }
        }
        // Press and release twice, the second press arriving as the platform's double-click.
        QTest::mousePress(f, Qt::LeftButton, mods, at);
        QTest::mouseRelease(f, Qt::LeftButton, mods, at);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, f->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, mods);
        QApplication::sendEvent(f, &dbl);
        QTest::mouseRelease(f, Qt::LeftButton, mods, at);
    }

    // Waits for the label jump's timer to finish its work.
    void settle()
    {
        for (int i = 0; i < 200 && w->DoubleClickTimer()->isActive(); ++i)
            QTest::qWait(20);
        QCoreApplication::processEvents();
    }
};

TEST_F(ProgramEditorEventsTest, SelectionReadOutShowsLineColumnAndLength)
{
    QString text;
    for (int i = 1; i <= 14; ++i)
        text += QStringLiteral("WAIT(%1000)\r\n").arg(i);
    w->TestField()->Text(text);
    struct Case {
        int line, column, length;
        QString shown;
    } cases[] = {
        {11, 3, 7, "12:3 (7)"},  // up to the line end (a selection never ends inside CR LF)
        {11, 4, 0, "12:4"},
        {0, 0, 0, "1:0"},
        {2, 0, 12, "3:0 (12)"},  // runs over the line end
    };
    for (const Case &c : cases) {
        select(c.line, c.column, c.length);
        EXPECT_EQ(w->fieldInfo()->TextSelectionInfo(), c.shown) << c.line << ":" << c.column;
        EXPECT_EQ(w->lastLine, c.line);
    }
}

TEST_F(ProgramEditorEventsTest, CaretLineIsAPaleBandBetweenGreyRules)
{
    w->TestField()->Text("WAIT(1)\r\nWAIT(2)\r\nWAIT(3)\r\n");
    select(1, 0, 0);
    Color colour = 0x123456;
    ASSERT_TRUE(w->TestField()->events.UseBackgroundColorForLine);
    EXPECT_TRUE(w->TestField()->events.UseBackgroundColorForLine(1, colour));
    EXPECT_EQ(colour, 0xFFFEE4u);
    colour = 0x123456;
    EXPECT_TRUE(w->TestField()->events.UseBackgroundColorForLine(0, colour));
    EXPECT_EQ(colour, 0x123456u);  // other lines keep the colour they were given

    // On screen: the band and its rules are painted on the caret's row only.
    const QImage shot = w->TestField()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int32_t x = 0, y = 0;
    w->TestField()->XYAtCharPos(w->TestField()->CharPosAtLineNum(1), x, y);
    int bandRows = 0, bandOutside = 0, ruleRows = 0;
    for (int row = 0; row < shot.height(); ++row) {
        int band = 0, rule = 0;
        for (int col = 0; col < shot.width(); ++col) {
            const QRgb p = shot.pixel(col, row) & 0xFFFFFF;
            band += p == 0xFFFEE4;
            rule += p == 0xCCCCCC;
        }
        if (band > shot.width() / 3) {
            ++bandRows;
            if (std::abs(row - y) > w->TestField()->TextHeight() + 2)
                ++bandOutside;
        }
        ruleRows += rule > shot.width() / 3;
    }
    EXPECT_GT(bandRows, 2);
    EXPECT_EQ(bandOutside, 0);
    EXPECT_GE(ruleRows, 2);
}

TEST_F(ProgramEditorEventsTest, AltDoubleClickJumpsToTheLabelAndBackGoesToTheWord)
{
    const QString text = "WAIT(1)\r\nJUMP(LOOP)\r\nWAIT(2)\r\n:LOOP\r\nWAIT(3)\r\n";
    w->TestField()->Text(text);
    const int word = text.indexOf("LOOP");

    doubleClickAt(word + 1, Qt::NoModifier);
    EXPECT_FALSE(w->DoubleClickTimer()->isActive());
    settle();
    EXPECT_EQ(w->TestField()->SelText(), "LOOP");  // the editor's own word selection only
    // Let the click count lapse, so the next two clicks are a double-click of their own.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 200);

    doubleClickAt(word + 1, Qt::AltModifier);
    settle();
    // Let go of Alt, as the hand does: the application keeps the last modifiers it was told of,
    // and the hover hints read them.
    QTest::keyRelease(w->windowHandle(), Qt::Key_Alt, Qt::NoModifier);
    ASSERT_EQ(QGuiApplication::keyboardModifiers(), Qt::NoModifier);
    EXPECT_EQ(w->TestField()->SelStart(), text.indexOf(":LOOP") + 1);
    EXPECT_EQ(w->TestField()->SelLength(), 0);
    EXPECT_EQ(w->fieldInfo()->TextSelectionInfo(), "4:1");
    EXPECT_TRUE(w->GoBackForwardCnv(0)->isEnabled());
    w->GoBackForwardCnv_Action(0);
    EXPECT_EQ(w->TestField()->LineNumAtCharPos(w->TestField()->SelStart()), 1);
}

TEST_F(ProgramEditorEventsTest, LabelLinesAreFoundWholeUnderAnyLineEnd)
{
    struct Case {
        const char *name;
        QString text;
        int target;  // offset of the name after the colon; -1 for no jump
    } cases[] = {
        {"first line", ":LOOP\r\nJUMP(LOOP)\r\n", 1},
        {"last line, no line end", "JUMP(LOOP)\r\n:LOOP", 13},
        {"lone CRs", "JUMP(LOOP)\r:LOOP\rWAIT(1)\r", 12},
        {"other letter case", "JUMP(LOOP)\r\n:loop\r\n", 13},
        {"a longer name is another label", "JUMP(LOOP)\r\n:LOOP2\r\n", -1},
        {"no label", "JUMP(LOOP)\r\nWAIT(1)\r\n", -1},
    };
    for (const Case &c : cases) {
        w->TestField()->Text(c.text);
        const int word = c.text.indexOf("(LOOP") + 1;
        w->TestField()->SelStart(word);
        w->TestField()->SelLength(4);
        w->DoubleClickTimer_Action();
        if (c.target < 0) {
            EXPECT_EQ(w->TestField()->SelStart(), word) << c.name;
            EXPECT_EQ(w->TestField()->SelLength(), 4) << c.name;
        } else {
            EXPECT_EQ(w->TestField()->SelStart(), c.target) << c.name;
        }
    }
}

TEST_F(ProgramEditorEventsTest, LabelJumpGivesUpWhenNoWordIsSelected)
{
    w->TestField()->Text(":LOOP\r\nWAIT(1)\r\n");
    select(1, 2, 0);
    w->TestField_DoubleClick();
    settle();  // eleven empty ticks at most
    EXPECT_FALSE(w->DoubleClickTimer()->isActive());
    EXPECT_EQ(w->mDoubleClickCount, 0);
    EXPECT_EQ(w->TestField()->SelStart(), w->TestField()->CharPosAtLineNum(1) + 2);
}

TEST_F(ProgramEditorEventsTest, ReturnInTheLineFieldSelectsThatLineOrOnlyBeeps)
{
    QString text;
    for (int i = 1; i <= 200; ++i)
        text += QStringLiteral("WAIT(%1)\r\n").arg(i);
    CustomEditField *f = w->TestField();
    f->Text(text);
    select(0, 0, 0);
    QLineEdit *field = w->LineJumpEF();
    struct Case {
        QString typed;
        int line;  // the selected line afterwards, or -1: unchanged with one beep
    } cases[] = {
        {"150", 149},
        {"1", 0},
        {"200", 199},
        {"202", -1},  // past the empty line after the last line end
        {"9999", -1},
        {"", -1},
        {"0", -1},
    };
    for (const Case &c : cases) {
        select(3, 1, 0);
        const int beeps = Platform::beepCount();
        field->setText(c.typed);
        QTest::keyClick(field, Qt::Key_Return);
        QCoreApplication::processEvents();
        if (c.line < 0) {
            EXPECT_EQ(Platform::beepCount(), beeps + 1) << c.typed.toStdString();
            EXPECT_EQ(f->SelStart(), f->CharPosAtLineNum(3) + 1) << c.typed.toStdString();
            EXPECT_EQ(f->SelLength(), 0) << c.typed.toStdString();
            continue;
        }
        EXPECT_EQ(Platform::beepCount(), beeps) << c.typed.toStdString();
        EXPECT_EQ(f->SelStart(), f->CharPosAtLineNum(c.line)) << c.typed.toStdString();
        EXPECT_EQ(f->SelText(), QStringLiteral("WAIT(%1)").arg(c.line + 1)) << c.typed.toStdString();
        EXPECT_EQ(field->text(), c.typed);  // the field keeps what was typed
        // The chosen line is in view.
        EXPECT_LE(f->ScrollPosition(), c.line) << c.typed.toStdString();
        EXPECT_LT(c.line, f->ScrollPosition() + f->MaxVisibleLines()) << c.typed.toStdString();
    }
}

}  // namespace
