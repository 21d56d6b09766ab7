// The in-place edit timer: off until started, fires once 500 ms later and disarms the row
// of the one list it serves.

#include "app/EditModeTimerClass.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(EditModeTimer, IsOffAfterConstruction)
{
    EditModeTimerClass timer;
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(timer.interval(), 500);
    EXPECT_TRUE(timer.isSingleShot());
    EXPECT_EQ(timer.mLb, nullptr);
    EXPECT_EQ(timer.mFb, nullptr);
    EXPECT_EQ(timer.mTb, nullptr);
    EXPECT_EQ(timer.mPb, nullptr);
}

TEST(EditModeTimer, DisarmsTheRowOnce500MsAfterTheStart)
{
    ArmedRowList list;
    list.mSelCellNum2 = 3;
    EditModeTimerClass timer;
    timer.mLb = &list;
    QSignalSpy fired(&timer, &QTimer::timeout);

    QElapsedTimer clock;
    clock.start();
    timer.start();
    QTest::qWait(250);
    if (clock.elapsed() < 470) {  // a busy machine may wake the test after the timer
        EXPECT_EQ(list.mSelCellNum2, 3);  // still armed: a click now opens the cell
    }

    ASSERT_TRUE(fired.count() > 0 || fired.wait(5000));
    EXPECT_GE(clock.elapsed(), 470);  // coarse timers may fire up to 5 % early
    EXPECT_EQ(list.mSelCellNum2, -1);

    list.mSelCellNum2 = 4;
    QTest::qWait(600);
    EXPECT_EQ(fired.count(), 1);  // single shot
    EXPECT_EQ(list.mSelCellNum2, 4);
}

TEST(EditModeTimer, ClearsOnlyItsOwnList)
{
    ArmedRowList motions, folders, programs, transfers;
    motions.mSelCellNum2 = 1;
    folders.mSelCellNum2 = 2;
    programs.mSelCellNum2 = 3;
    transfers.mSelCellNum2 = 4;

    EditModeTimerClass programTimer;     // the program library's timer
    programTimer.mPb = &programs;
    EditModeTimerClass transferTimer;    // the transfer list's, not started
    transferTimer.mTb = &transfers;
    EditModeTimerClass twoLists;         // with two lists set, the first in order wins
    twoLists.mFb = &folders;
    twoLists.mLb = &motions;
    EditModeTimerClass noList;           // serves nothing: firing does nothing

    QSignalSpy programFired(&programTimer, &QTimer::timeout);
    QSignalSpy twoFired(&twoLists, &QTimer::timeout);
    QSignalSpy noneFired(&noList, &QTimer::timeout);
    programTimer.start();
    twoLists.start();
    noList.start();
    ASSERT_TRUE(programFired.count() > 0 || programFired.wait(2000));
    ASSERT_TRUE(twoFired.count() > 0 || twoFired.wait(2000));
    ASSERT_TRUE(noneFired.count() > 0 || noneFired.wait(2000));

    EXPECT_EQ(programs.mSelCellNum2, -1);
    EXPECT_EQ(transfers.mSelCellNum2, 4);
    EXPECT_EQ(motions.mSelCellNum2, -1);
    EXPECT_EQ(folders.mSelCellNum2, 2);
}

TEST(EditModeTimer, PrecedenceOfTheLists)
{
    // Program library before transfer list when both are set.
    ArmedRowList programs, transfers;
    programs.mSelCellNum2 = 5;
    transfers.mSelCellNum2 = 6;
    EditModeTimerClass timer;
    timer.mTb = &transfers;
    timer.mPb = &programs;
    QSignalSpy fired(&timer, &QTimer::timeout);
    timer.start();
    ASSERT_TRUE(fired.wait(2000));
    EXPECT_EQ(programs.mSelCellNum2, -1);
    EXPECT_EQ(transfers.mSelCellNum2, 6);
}

} // namespace
