// The absolute field's contextual menu: the servo's four angle limits.

#include "PoseFixture.h"

#include <QAction>
#include <QFile>
#include <QMenu>

namespace {

class LimitsTest : public PoseFixture {
protected:
    // Every home is set to 1500 before the window opens, so the relative values and limit sides
    // below are measured from a known home.
    void beforeOpen() override
    {
        for (int i = 0; i < 24; ++i)
            CMDModule::gHm[i] = 1500;
        CMDModule::ResetHomeSet();
    }
    void setLimits(int servo, int l0, int l1, int l2, int l3)
    {
        // The first index of gServoMaxMinAngle picks the limit: 0 caution minimum, 1 safe minimum,
        // 2 safe maximum, 3 caution maximum, matching the submenu titles the tests expect in that
        // order.
        const std::array<int, 4> l{l0, l1, l2, l3};
        for (int k = 0; k < 4; ++k)
            PreferModule::gServoMaxMinAngle[k][servo] = l[k];
    }
    // Each submenu as its title followed by the tags of its items.
    QStringList shape(int servo) const
    {
        QStringList out;
        for (const auto &sub : w->limitMenu(servo)) {
            QString line = sub.title;
            for (const auto &item : sub.items)
                line += QStringLiteral(" %1").arg(item.tag);
            out << line;
        }
        return out;
    }
};

// With limits 1000, 1300, 1800 and 2000, tags 11 to 14 appear on every submenu. A "Set to" tag
// appears only beside limits on the value's side: none at the 1500 home, 3 at 1700, 4 at 2100, and
// 1 and 2 at 1200.
TEST_F(LimitsTest, SubmenusOfferSetToOnlyOnTheValuesSide)
{
    setLimits(0, 1000, 1300, 1800, 2000);
    struct Case {
        const char *text;
        QStringList expected;
    };
    const Case cases[] = {
        {"1500", {"Caution minimum Angle=1000 11", "Safely minimum Angle=1300 12", "Safely maximum Angle=1800 13",
                  "Caution maximum Angle=2000 14"}},
        {"1700", {"Caution minimum Angle=1000 11", "Safely minimum Angle=1300 12",
                  "Safely maximum Angle=1800 3 13", "Caution maximum Angle=2000 14"}},
        {"2100", {"Caution minimum Angle=1000 11", "Safely minimum Angle=1300 12", "Safely maximum Angle=1800 13",
                  "Caution maximum Angle=2000 4 14"}},
        {"1200", {"Caution minimum Angle=1000 1 11", "Safely minimum Angle=1300 2 12",
                  "Safely maximum Angle=1800 13", "Caution maximum Angle=2000 14"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        bulkRot(0, QString::fromLatin1(c.text));
        EXPECT_EQ(shape(0), c.expected);
    }
    bulkRot(0, QStringLiteral("1700"));
    EXPECT_EQ(w->limitMenu(0)[2].items[0].text, QStringLiteral("Set to 1700"));
}

// Action 3 turns the safe maximum of 1800 into the field's 2000. The field turns from yellow to
// green, the servo is not moved, and the preference file is written.
TEST_F(LimitsTest, SetToMoveThereAndTheBlockOption)
{
    setLimits(1, 0, 0, 1800, 3000);
    bulkRot(1, QStringLiteral("2000"));
    ASSERT_EQ(w->RotEF(1)->palette().color(QPalette::Base), QColor(255, 255, 0));
    w->RotEF_ContextualMenuAction(1, 3);  // the safe maximum becomes 2000
    EXPECT_EQ(PreferModule::gServoMaxMinAngle[2][1], 2000);
    EXPECT_EQ(w->RotEF(1)->palette().color(QPalette::Base), QColor(0, 255, 0));
    EXPECT_EQ(gsv(1), 2000);  // the servo stays
    EXPECT_TRUE(QFile::exists(PreferModule::AppPrefFile()));

    // Here the field changes at once, but the servo value follows only after the typing pause is
    // flushed.
    w->RotEF_ContextualMenuAction(1, 11);  // move to the caution minimum, 0
    EXPECT_EQ(rot(1), QStringLiteral("0"));
    flushPause();
    EXPECT_EQ(gsv(1), 0);

    const bool before = PreferModule::gServoBlockOutOfRange;
    // popUp is the hook that shows a menu and returns the chosen action. This one checks the last
    // entry and returns it as if clicked, so building the menu toggles gServoBlockOutOfRange.
    PoseWindow::popUp = [](QMenu *menu) {
        QAction *last = menu->actions().last();
        EXPECT_EQ(last->text(), QStringLiteral("Block out-of-range"));
        EXPECT_EQ(menu->actions().size(), 6);  // four submenus, a separator, the option
        return last;
    };
    w->RotEF_ConstructContextualMenu(1);
    EXPECT_EQ(PreferModule::gServoBlockOutOfRange, !before);
    // The hook is restored to a real exec() so that later tests do not inherit the stub.
    PoseWindow::popUp = [](QMenu *m) { return m->exec(); };
}

} // namespace
