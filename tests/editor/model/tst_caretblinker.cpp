// The caret blinker: 500 ms by default, repaints through a weak owner, switchable.
#include "editor/model/CaretBlinker.h"

#include <QElapsedTimer>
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
    // Repeats on its own; a busy machine may make the blinks late, not fewer in the end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return owner.redraws >= 3; }, 5000));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return owner.redraws > 0; }, 5000));
    EXPECT_EQ(blinker.mode(), CaretBlinker::Mode::Off);
    QTest::qWait(50);  // a single blink stays single
    EXPECT_EQ(owner.redraws, 1);
}

TEST(CaretBlinker, KeysKeepTheCaretShownAndBlinkingGoesOnAfterThem)
{
    Owner owner;
    CaretBlinker blinker(&owner);
    blinker.setPeriod(80);
    // Keys more often than the period: no blink in between. A late wake-up that leaves a
    // gap of a period or more allows one.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 widestGap = 0;
    while (clock.elapsed() < 400) {
        blinker.Reset();
        QTest::qWait(5);
        widestGap = std::max(widestGap, clock.elapsed() - last);
        last = clock.elapsed();
    }
    if (widestGap < 80) {
        EXPECT_EQ(owner.redraws, 0);
    }
    const int whileTyping = owner.redraws;
    EXPECT_TRUE(QTest::qWaitFor([&] { return owner.redraws - whileTyping >= 2; }, 5000));

    // A key before a single-shot blink puts it off by up to a period, never drops it.
    owner.redraws = 0;
    blinker.setMode(CaretBlinker::Mode::Single);
    blinker.Reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return owner.redraws > 0; }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(owner.redraws, 1);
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
