// The caret blinker: 500 ms by default, repaints through a weak owner, switchable.
#include "editor/model/CaretBlinker.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

class Owner : public CaretOwner {
public:
    int redraws = 0;
    void RedrawCaret() override { ++redraws; }
};

TEST(CaretBlinker, FiresEveryPeriodFromCreation)
{
    Owner owner;
    CaretBlinker blinker(&owner);
    EXPECT_EQ(blinker.period(), 500);
    EXPECT_EQ(blinker.mode(), CaretBlinker::Mode::Multiple);
    blinker.setPeriod(20);
    QTest::qWait(110);
    EXPECT_GE(owner.redraws, 3);
}

TEST(CaretBlinker, OffStopsAndModesSwitch)
{
    Owner owner;
    CaretBlinker blinker(&owner);
    blinker.setPeriod(10);
    blinker.setMode(CaretBlinker::Mode::Off);
    EXPECT_EQ(blinker.mode(), CaretBlinker::Mode::Off);
    QTest::qWait(50);
    EXPECT_EQ(owner.redraws, 0);
    blinker.setMode(CaretBlinker::Mode::Single);
    QTest::qWait(60);
    EXPECT_EQ(owner.redraws, 1);
    EXPECT_EQ(blinker.mode(), CaretBlinker::Mode::Off);
}

TEST(CaretBlinker, TickAfterTheOwnerIsGoneDoesNothing)
{
    auto owner = std::make_unique<Owner>();
    CaretBlinker blinker(owner.get());
    blinker.setPeriod(10);
    owner.reset();
    QTest::qWait(50);  // would crash or be reported by a sanitizer if the owner were called
    SUCCEED();
}

}  // namespace
