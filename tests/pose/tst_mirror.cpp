// Left and right mirroring from the robot picture's contextual menu.

#include "PoseFixture.h"

#include <QAction>
#include <QMenu>

namespace {

class MirrorTest : public PoseFixture {
protected:
    void beforeOpen() override
    {
        for (int i = 0; i < 24; ++i)
            CMDModule::gHm[i] = 1500;
        CMDModule::ResetHomeSet();
    }
    // Tests here replace the popUp hook, so it is put back after the base teardown.
    void TearDown() override
    {
        PoseFixture::TearDown();
        PoseWindow::popUp = [](QMenu *m) { return m->exec(); };
    }
    QStringList texts() const
    {
        QStringList out;
        for (const auto &item : w->mirrorMenuItems())
            out << item.text;
        return out;
    }
    // These helpers take 1-based servo numbers, so R1 is index 0.
    void setRel(int number, int value) { w->RelaEF(number - 1)->setText(QString::number(value)); }
    QString relOf(int number) const { return rel(number - 1); }
};

TEST_F(MirrorTest, MenuFollowsTheTargetServo)
{
    const QStringList arms{"RightArm => LeftArm", "RightArm <= LeftArm", "RightArm <> LeftArm", "-"};
    const QStringList legs{"RightLegs => LeftLegs", "RightLegs <= LeftLegs", "RightLegs <> LeftLegs", "-"};
    const QStringList whole{"Right => Left", "Right <= Left", "Right <> Left", "-", "Reverse waist"};
    // With no target, or with R6 or R19 as target, the menu is the arm, leg and whole-body lists.
    // R20 and R13 get their own pair entries first, followed by the arms, or by the knees and
    // legs.
    for (int target : {-1, 5, 18}) {  // none, R6, R19
        SCOPED_TRACE(target);
        w->mTagSrv = target;
        EXPECT_EQ(texts(), arms + legs + whole);
    }
    w->mTagSrv = 19;  // R20
    EXPECT_EQ(texts(), QStringList({"R20 => R5", "R20 <= R5", "R20 <> R5", "-"}) + arms);
    w->mTagSrv = 12;  // R13
    EXPECT_EQ(texts(), QStringList({"R13 => R12", "R13 <= R12", "R13 <> R12", "-", "RightKnee => LeftKnee",
                                    "RightKnee <= LeftKnee", "RightKnee <> LeftKnee", "-"})
                           + legs);
}

// Commands 901 to 903 work on the pair R1 and R24. 901 copies R24 negated into R1, 902 copies R1
// negated into R24, and 903 swaps with negation, so 10 and −40 become 40 and −10.
TEST_F(MirrorTest, PairCommandsCopySwapAndNegate)
{
    setRel(24, 30);
    w->doMirrorItem(901, 1);
    EXPECT_EQ(relOf(1), QStringLiteral("-30"));
    setRel(1, 30);
    w->doMirrorItem(902, 1);
    EXPECT_EQ(relOf(24), QStringLiteral("-30"));
    setRel(1, 10);
    setRel(24, -40);
    w->doMirrorItem(903, 1);
    EXPECT_EQ(relOf(1), QStringLiteral("40"));
    EXPECT_EQ(relOf(24), QStringLiteral("-10"));
}

// With Rn set to n, command 103 swaps each pair n and 25 − n with negation, so R1 becomes −24 and
// R24 becomes −1. R6 keeps 6 and R19 turns to −19. R1's servo becomes 1476 (1500 − 24) at once,
// and the send timer starts. Command 1003 turns R19 back to 19.
TEST_F(MirrorTest, WholeBodySwapAlsoReversesTheWaistAndSendsOnce)
{
    for (int n = 1; n <= 24; ++n)
        setRel(n, n);
    w->SliderTimer()->stop();
    w->doMirrorItem(103, 0);
    for (int n : {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(relOf(n), QString::number(-(25 - n)));
        EXPECT_EQ(relOf(25 - n), QString::number(-n));
    }
    EXPECT_EQ(relOf(19), QStringLiteral("-19"));
    EXPECT_EQ(relOf(6), QStringLiteral("6"));
    EXPECT_EQ(gsv(0), 1500 - 24);  // applied at once
    EXPECT_TRUE(w->SliderTimer()->isActive());

    w->doMirrorItem(1003, 0);
    EXPECT_EQ(relOf(19), QStringLiteral("19"));
}

TEST_F(MirrorTest, ContextualClickRunsTheChosenItemAndADismissedMenuNothing)
{
    setRel(24, 30);
    w->mTagSrv = 0;
    // The stub returns the menu's first action, which copies R24 negated into R1. The
    // null-returning stub below acts like a dismissed menu, so nothing runs and the send timer
    // stays stopped.
    PoseWindow::popUp = [](QMenu *m) { return m->actions().value(0); };
    w->DoLeftRightServoValue();
    EXPECT_EQ(relOf(1), QStringLiteral("-30"));
    w->SliderTimer()->stop();
    PoseWindow::popUp = [](QMenu *) -> QAction * { return nullptr; };
    w->DoLeftRightServoValue();
    EXPECT_FALSE(w->SliderTimer()->isActive());
}

} // namespace
