// The row controls: wheel steps, arrows, keys, home oval, coefficients, group adjustment
// and the torque-hold box.

#include "PoseFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QToolButton>
#include <QWheelEvent>

namespace {

class RowControlsTest : public PoseFixture {
protected:
    void beforeOpen() override
    {
        for (int i = 0; i < 24; ++i)
            CMDModule::gHm[i] = 1500;
        CMDModule::ResetHomeSet();
    }
    // One wheel notch (angle delta 120) away from the user when notches > 0.
    void wheel(QWidget *target, int notches)
    {
        QWheelEvent e(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &e);
    }
    // A wheel event of any angle delta, as high-resolution wheels and touchpads send them.
    void wheelBy(QWidget *target, int angleY)
    {
        QWheelEvent e(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, angleY), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &e);
    }
};

TEST_F(RowControlsTest, WheelStepRule)
{
    struct Case {
        int value, dx, dy;
        bool option;
        int expected;
    };
    const Case cases[] = {
        {1500, 0, 1, false, 1500}, {1500, 0, -5, false, 1510}, {1500, 0, -1, true, 1501},
        {1500, 20, 3, false, 1520}, {1500, 4, -4, false, 1500}, {1500, 4, -4, true, 1504},
        {0, 0, -6, false, 10},
        // The ends of the range neither overflow nor wrap round.
        {2147483647, 0, -10, false, 2147483647}, {-2147483647 - 1, 0, 10, true, -2147483647 - 1},
        {2147483640, -2147483647 - 1, 0, true, -8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.dx << " " << c.dy << " " << c.option);
        QKModule::optionKeyDown = [&c] { return c.option; };
        EXPECT_EQ(w->GetWheelValue(c.value, c.dx, c.dy), c.expected);
    }
}

TEST_F(RowControlsTest, OneWheelNotchMovesAFieldByTen)
{
    wheel(w->RotEF(0), 1);  // towards the user lowers... a turn away raises
    EXPECT_EQ(rot(0), QStringLiteral("1510"));
    EXPECT_EQ(rel(0), QStringLiteral("10"));
    EXPECT_EQ(slider(0), 1510.0f);
    wheel(w->RelaEF(1), -2);
    EXPECT_EQ(rel(1), QStringLiteral("-20"));
    EXPECT_EQ(rot(1), QStringLiteral("1480"));
    wheel(w->ServoRS(2), 1);
    EXPECT_EQ(slider(2), 1510.0f);
    EXPECT_EQ(rot(2), QStringLiteral("1510"));
    wheel(w->AdjEF(3), 1);
    EXPECT_EQ(w->AdjEF(3)->text(), QStringLiteral("10"));
    wheel(w->TorqEF(4), 1);
    EXPECT_EQ(w->TorqEF(4)->text(), QStringLiteral("100"));
    flushPause();
    EXPECT_EQ(gsv(0), 1510);
}

TEST_F(RowControlsTest, SmallWheelDeltasAddUpToSteps)
{
    struct Case {
        const char *what;
        QList<int> deltas;
        int expected;  // the absolute value after them, from 1500
    };
    const Case cases[] = {
        {"eight eighths of a notch", {15, 15, 15, 15, 15, 15, 15, 15}, 1510},
        {"seven eighths", {15, 15, 15, 15, 15, 15, 15}, 1500},
        {"a mix of sizes", {40, 1, 79}, 1510},
        {"two notches in small parts", {60, 60, 60, 60}, 1520},
        {"downwards", {-30, -30, -30, -30, -30}, 1490},
        {"a turn back starts afresh", {100, -20, 100}, 1500},
    };
    for (QWidget *target : {static_cast<QWidget *>(w->RotEF(0)), static_cast<QWidget *>(w->ServoRS(0))}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << target->objectName().toStdString() << ": " << c.what);
            wheelBy(target, c.deltas.first() > 0 ? -1 : 1);  // a turn the other way clears any rest
            bulkRot(0, QStringLiteral("1500"));
            for (int d : c.deltas)
                wheelBy(target, d);
            EXPECT_EQ(rot(0), QString::number(c.expected));
        }
    }

    // The marker on the robot picture adds up the same way.
    bulkRot(5, QStringLiteral("1500"));
    w->TargetServoEnter(5);
    for (int k = 0; k < 4; ++k)
        wheelBy(w->ServoPosCV(), 30);
    EXPECT_EQ(rot(5), QStringLiteral("1510"));

    // With Option held a value moves by single units, one for every 12.
    QKModule::optionKeyDown = [] { return true; };
    bulkRot(1, QStringLiteral("1500"));
    for (int d : {15, 15, 6})
        wheelBy(w->RotEF(1), d);
    EXPECT_EQ(rot(1), QStringLiteral("1503"));
}

TEST_F(RowControlsTest, HugeNumbersLeftInFieldsAreHeldWithinTheRange)
{
    const QString huge = QStringLiteral("99999999999"), hugeNegative = QStringLiteral("-99999999999");
    // The slider stands at the clamped value already, so the field keeps what was typed.
    bulkRot(0, QStringLiteral("3000"));
    bulkRot(0, huge);
    ASSERT_EQ(rot(0), huge);
    wheel(w->RotEF(0), 1);
    EXPECT_EQ(rot(0), QStringLiteral("3000"));
    EXPECT_EQ(gsv(0), 3000);

    // Group adjustment and mirroring of relative fields that hold such numbers.
    w->mStopAngle = true;
    w->RelaEF(1)->setText(huge);
    w->RelaEF(22)->setText(hugeNegative);  // R23, R2's mirror partner
    w->mStopAngle = false;
    w->AdjEF(1)->setText(QStringLiteral("10"));
    w->AdjustBB(6)->click();  // "+5"
    EXPECT_EQ(gsv(1), 3000);
    w->DoLeftRightServoValue(3, 2);  // swap R2 and R23, each negated
    w->EditSliderTimer_Action();
    EXPECT_EQ(gsv(1), 3000);
    EXPECT_EQ(gsv(22), 0);
    EXPECT_EQ(rel(1), QString::number(3000 - CMDModule::gHm[1]));
    PreferModule::gUseDLinkKnee = true;
    w->RelaEF(8)->setText(hugeNegative);  // R9, whose knee partner is R12
    w->EditSliderTimer_Action();
    EXPECT_EQ(gsv(8), 0);
    EXPECT_EQ(gsv(11), 3000);
    PreferModule::gUseDLinkKnee = false;
}

TEST_F(RowControlsTest, WheelStopsAtTheEnds)
{
    bulkRot(0, QStringLiteral("3000"));
    wheel(w->RotEF(0), 1);
    EXPECT_EQ(rot(0), QStringLiteral("3000"));
    CMDModule::gHm[1] = 1400;
    w->RelaEF(1)->setText(QStringLiteral("1595"));
    wheel(w->RelaEF(1), 3);
    EXPECT_EQ(rel(1), QStringLiteral("1600"));
    EXPECT_EQ(rot(1), QStringLiteral("3000"));
}

TEST_F(RowControlsTest, StepArrowsKeysAndHomeOval)
{
    struct Case {
        int start;
        bool up;
        int expected;
    };
    for (const Case &c : {Case{1504, true, 1510}, Case{1505, true, 1520}, Case{1505, false, 1500},
                          Case{1500, false, 1490}, Case{3000, true, 3000}}) {
        SCOPED_TRACE(testing::Message() << c.start << (c.up ? " up" : " down"));
        bulkRot(0, QString::number(c.start));
        c.up ? w->ServoUp_MouseDown(0) : w->ServoDW_MouseDown(0);
        w->EditSliderTimer_Action();
        EXPECT_EQ(gsv(0), c.expected);
    }

    EXPECT_FALSE(w->Event_KeyDown(QStringLiteral("r")));  // no target servo
    w->TargetServoEnter(1);
    EXPECT_TRUE(w->Event_KeyDown(QStringLiteral("r")));
    EXPECT_EQ(slider(1), 1550.0f);
    EXPECT_TRUE(w->Event_KeyDown(QStringLiteral("z")));
    EXPECT_EQ(slider(1), 1549.0f);
    EXPECT_FALSE(w->Event_KeyDown(QStringLiteral("x")));
    bulkRot(1, QStringLiteral("3000"));
    EXPECT_TRUE(w->Event_KeyDown(QStringLiteral("r")));
    EXPECT_EQ(slider(1), 3000.0f);

    CMDModule::gHm[2] = 1480;
    bulkRot(2, QStringLiteral("2000"));
    w->ZeroOV_MouseDown(2);
    EXPECT_EQ(rot(2), QStringLiteral("1480"));
    flushPause();
    EXPECT_EQ(gsv(2), 1480);
}

// The nudge keys arrive as key events once a click on the picture has taken the focus
// from the fields; a letter typed into a focused field stays that field's.
TEST_F(RowControlsTest, NudgeKeysReachTheWindowWhenNoFieldHasTheFocus)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->activateWindow();
    w->TargetServoEnter(4);
    w->ServoPosCV_MouseDown(0, 0);
    ASSERT_EQ(w->focusWidget(), w->content());
    QTest::keyClick(w->focusWidget(), Qt::Key_R, Qt::NoModifier);
    EXPECT_EQ(slider(4), 1550.0f);
    QTest::keyClick(w->focusWidget(), Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(slider(4), 1540.0f);
}

TEST_F(RowControlsTest, CoefficientMenuMarksTheCoefficientInForce)
{
    auto marked = [this](int servo) {
        QStringList out;
        for (QAction *a : w->AdjBB(servo)->menu()->actions())
            if (a->isChecked())
                out << a->text();
        return out;
    };
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(marked(i), QStringList{"0"});  // as the window opens
    const QList<QAction *> rows = w->AdjBB(0)->menu()->actions();
    rows[6]->trigger();  // the marked row chosen again keeps its mark
    EXPECT_EQ(marked(0), QStringList{"0"});
    rows[9]->trigger();
    EXPECT_EQ(marked(0), QStringList{"+3"});
    rows[9]->trigger();
    EXPECT_EQ(marked(0), QStringList{"+3"});
    EXPECT_EQ(w->AdjEF(0)->text(), QStringLiteral("3"));
    rows[0]->trigger();
    EXPECT_EQ(marked(0), QStringList{"-10"});
    EXPECT_EQ(marked(1), QStringList{"0"});

    w->AdjEF(1)->setText(QStringLiteral("5"));  // a preset or the wheel
    EXPECT_EQ(marked(1), QStringList{"+5"});
    w->AdjEF(1)->setText(QStringLiteral("7"));  // no row of its own
    EXPECT_TRUE(marked(1).isEmpty());
    w->AdjustBB(0)->click();  // "Init"
    EXPECT_EQ(marked(0), QStringList{"0"});
    EXPECT_EQ(marked(1), QStringList{"0"});
}

TEST_F(RowControlsTest, CoefficientMenuAndGroupAdjustment)
{
    const QList<QAction *> rows = w->AdjBB(0)->menu()->actions();
    rows[12]->trigger();
    EXPECT_EQ(w->AdjEF(0)->text(), QStringLiteral("10"));
    rows[6]->trigger();
    EXPECT_EQ(w->AdjEF(0)->text(), QStringLiteral("0"));
    rows[2]->trigger();
    EXPECT_EQ(w->AdjEF(0)->text(), QStringLiteral("-4"));

    w->RelaEF(0)->setText(QStringLiteral("100"));
    flushPause();
    w->SliderTimer()->stop();
    w->AdjustBB(5)->click();  // "+2"
    EXPECT_EQ(rel(0), QStringLiteral("92"));
    EXPECT_EQ(gsv(0), 1592);  // applied at once
    EXPECT_EQ(rel(1), QStringLiteral("0"));
    EXPECT_TRUE(w->SliderTimer()->isActive());  // one send for the whole group

    w->AdjustBB(0)->click();  // "Init"
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(w->AdjEF(i)->text(), QStringLiteral("0"));
    EXPECT_EQ(gsv(0), 1592);
    w->SliderTimer()->stop();
    w->AdjustBB(6)->click();  // all coefficients 0: nothing to send
    EXPECT_FALSE(w->SliderTimer()->isActive());
}

TEST_F(RowControlsTest, TorqueHoldBoxArmsTheSendUnlessTheProgramWroteIt)
{
    w->setLockCB(3, false);  // the board link's own write
    EXPECT_FALSE(w->TorqueOnOffTimer()->isActive());
    EXPECT_FALSE(w->mStopTorqueChange);
    w->LockCB(3)->click();  // the user's next click is not swallowed
    EXPECT_TRUE(w->TorqueOnOffTimer()->isActive());
}

} // namespace
