// The hint bubble over MOVE( and HOMESET( arguments in the program editor of the real window.

#include "ProgramFixture.h"

#include "editor/control/CustomEditField.h"
#include "robotdata/PreferModule.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

class ProgramHoverHintsTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }

    // A point over the character at 'offset' (found by asking the editor back).
    QPoint pointAt(int offset)
    {
        // XYAtCharPos gives a corner of the character, and that pixel can fall on a neighbour. The
        // loop tries points 1 to 3 pixels to the right, each at 0, ±3 and ± half a line height
        // vertically, and returns the first one that CharPosAtXY maps back to the same offset.
        CustomEditField *f = w->TestField();
        int32_t x = 0, y = 0;
        f->XYAtCharPos(offset, x, y);
        for (int dx : {1, 2, 3}) {
            for (int dy : {0, -3, 3, -f->TextHeight() / 2, f->TextHeight() / 2}) {
                if (f->CharPosAtXY(x + dx, y + dy) == offset)
                    return QPoint(x + dx, y + dy);
            }
        }
        // ADD_FAILURE lets the calling test go on. The unchecked corner point is still returned
        // and hovered, so later expectations report the same case under its own name.
        ADD_FAILURE() << "no point over offset " << offset;
        return QPoint(x, y);
    }

    void hover(int offset)
    {
        const QPoint p = pointAt(offset);
        w->TestField_MouseMove(p.x(), p.y());
    }

    // The bubble counts as hidden when it is parked far to the left. Visibility is read from its x
    // position rather than from isVisible().
    bool shown() const { return w->RnCnv()->x() > -1000; }
};

TEST_F(ProgramHoverHintsTest, ArgumentsNameTheirServoAndTheTimeItsMove)
{
    // MOVE carries 24 servo values followed by a 25th value, the time (100). HOMESET carries 25
    // numbers, so its 25th value falls past the 24 servos.
    const QString move = "MOVE(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,100)";
    const QString home = "HOMESET(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25)";
    // The third line is a commented-out MOVE, which the end of the test hovers.
    const QString text = move + "\r\n" + home + "\r\n;MOVE(1,2)\r\n";
    w->TestField()->Text(text);
    // HOMESET starts after the MOVE line and its two-character "\r\n".
    const int homeAt = int(move.size()) + 2;
    // mid(5, size - 6) drops the five characters "MOVE(" and the closing ")". The expected time is
    // the one computed with no previous MOVE.
    const QString time = PreferModule::CalcOptimizeSpeed(QStringView(QString()),
                                                         QStringView(move.mid(5, move.size() - 6)));
    // Offsets follow "MOVE(1,2,...": 4 is '(' (no bubble), 5 is '1' and 6 is the comma after it
    // (both servo 1), and 7 is '2' (servo 2). Both the time argument and the closing ')' show the
    // time.
    struct Case {
        const char *where;
        int offset;
        QString hint;  // empty: no bubble
    } cases[] = {
        {"MOVE's (", 4, ""},
        {"first argument", 5, "R1 Shoulder"},
        {"first comma", 6, "R1 Shoulder"},
        {"after the comma", 7, "R2 Shoulder"},
        {"tenth argument", int(move.indexOf(",10,")) + 1, "R10 Ankle"},
        {"time", int(move.indexOf("100")), time},
        {"MOVE's )", int(move.size()) - 1, time},
        {"HOMESET's 24th", homeAt + int(home.indexOf(",24,")) + 1, "R24 Shoulder"},
        {"HOMESET's 25th", homeAt + int(home.indexOf(",25)")) + 1, ""},
    };
    for (const Case &c : cases) {
        // Each case starts hidden, so a bubble left over from the previous case cannot pass for a
        // new one.
        w->hideHint();
        hover(c.offset);
        EXPECT_EQ(shown(), !c.hint.isEmpty()) << c.where;
        if (!c.hint.isEmpty()) {
            EXPECT_EQ(w->mRNum, c.hint) << c.where;
            EXPECT_EQ(w->RnCnv()->height(), 16);
            // The width has to grow with the hint, at more than 4 pixels per character.
            EXPECT_GT(w->RnCnv()->width(), 4 * c.hint.size()) << c.where;  // follows the text
        }
    }
    // A comment line leaves a shown bubble as it is.
    hover(5);
    ASSERT_TRUE(shown());
    // ";MOVE" + 7 is the comma after "1" on the comment line. Without a line comment, that spot
    // would show a servo hint.
    hover(int(text.indexOf(";MOVE")) + 7);
    EXPECT_TRUE(shown());
    EXPECT_EQ(w->mRNum, "R1 Shoulder");
}

TEST_F(ProgramHoverHintsTest, TimeHintStartsFromTheNearestMoveAboveWithinTenLines)
{
    const QString prev = "MOVE(100,200,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,50)";
    const QString cur = "MOVE(900,900,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,50)";
    auto speed = [](const QString &a, const QString &b) {
        return PreferModule::CalcOptimizeSpeed(QStringView(a), QStringView(b));
    };
    // All 24 servos get the same speed, so the time depends only on how far each servo moves from
    // the previous MOVE's positions. The ASSERT below checks that the previous line really changes
    // the result.
    for (int i = 0; i < 24; ++i)
        PreferModule::ServoSpeedSet(i, "0.2");
    const QString curArgs = cur.mid(5, cur.size() - 6);
    const QString prevArgs = prev.mid(5, prev.size() - 6);
    ASSERT_NE(speed(prevArgs, curArgs), speed(QString(), curArgs));
    struct Case {
        const char *name;
        QString between;
        bool found;
    } cases[] = {
        {"next line", "", true},
        {"comment, label and other lines between", ";MOVE(1,1)\r\n:L\r\nWAIT(1)\r\n", true},
        {"eleven lines up", QString("WAIT(1)\r\n").repeated(10), false},
    };
    for (const Case &c : cases) {
        // The previous MOVE is padded with leading spaces, has " \t" inserted after "MOVE(100,"
        // and ends with a ' note. The lookup must still read its arguments.
        const QString text = "  " + prev.left(9) + " \t" + prev.mid(9) + " ' note\r\n" + c.between + cur + "\r\n";
        w->TestField()->Text(text);
        EXPECT_EQ(w->MoveFastestSpeed(int32_t(text.count("\r\n")) - 1, cur),
                  c.found ? speed(prevArgs, curArgs) : speed(QString(), curArgs)) << c.name;
    }
}

TEST_F(ProgramHoverHintsTest, BubbleGoesAfterItsTimerAndWhenTheMouseLeaves)
{
    w->TestField()->Text("MOVE(1,2,3)\r\n");
    hover(5);
    ASSERT_TRUE(shown());
    EXPECT_TRUE(w->RnTimer()->isActive());
    // The hint timer runs for 1750 ms. The check below allows slack down to 1500 ms, and the wait
    // itself allows up to 10 s.
    EXPECT_EQ(w->RnTimer()->interval(), 1750);
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(!shown(), 10000);
    EXPECT_GE(clock.elapsed(), 1500);  // not before its time
    EXPECT_TRUE(w->mRNum.isEmpty());

    hover(7);
    ASSERT_TRUE(shown());
    // Leaving the field hides the bubble at once, without waiting for the timer, and clears the
    // hint text.
    emit w->TestField()->MouseExit();
    EXPECT_FALSE(shown());
    EXPECT_TRUE(w->mRNum.isEmpty());
}

}  // namespace
