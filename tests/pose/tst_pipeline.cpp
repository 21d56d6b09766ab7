// The servo value pipeline: absolute, relative and slider kept in step with gSv, the
// typing pause, clamping, the knee link, field colours and the torque field.

#include "PoseFixture.h"

#include <QElapsedTimer>
#include <QLabel>

namespace {

class PipelineTest : public PoseFixture {
protected:
    // Homes of 1500 make each relative value the absolute value minus 1500.
    void beforeOpen() override
    {
        for (int i = 0; i < 24; ++i)
            CMDModule::gHm[i] = 1500;
        CMDModule::ResetHomeSet();
    }
};

// keyClicks types one character at a time, so each key restarts the pause. The field shows 1600 at
// once, while the servo and the relative field wait. They are checked only within 800 ms of the
// last key, the edit timer's interval, because a stalled machine may already have applied the
// value.
TEST_F(PipelineTest, TypingWaitsForThePauseThenAppliesTheLastValue)
{
    w->RotEF(0)->setText(QString());
    w->RotEF(0)->setFocus();
    QTest::keyClicks(w->RotEF(0), QStringLiteral("1600"));
    QElapsedTimer sinceLastKey;
    sinceLastKey.start();
    EXPECT_EQ(rot(0), QStringLiteral("1600"));
    QTest::qWait(500);
    if (sinceLastKey.elapsed() < 800) {  // still in the pause (unless the machine overslept)
        EXPECT_EQ(gsv(0), 1500);
        EXPECT_EQ(rel(0), QStringLiteral("0"));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return gsv(0) == 1600; }, 10000));
    EXPECT_EQ(rel(0), QStringLiteral("100"));
    EXPECT_EQ(slider(0), 1600.0f);
    EXPECT_TRUE(w->SliderTimer()->isActive());  // the send follows 250 ms later
}

// Three edits across two servos share one pause. When R2 reaches 1800, R1 already has its later
// 1750, so the relative field reads 250 (1750 − 1500), and the edit timer has stopped.
TEST_F(PipelineTest, ChangesOfSeveralServosWaitTogetherAndNoneIsLost)
{
    w->RotEF(0)->setText(QStringLiteral("1700"));
    w->RotEF(1)->setText(QStringLiteral("1800"));
    w->RotEF(0)->setText(QStringLiteral("1750"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return gsv(1) == 1800; }, 10000));
    EXPECT_EQ(gsv(0), 1750);  // not lost to the second servo's pause
    EXPECT_EQ(rel(0), QStringLiteral("250"));
    EXPECT_FALSE(w->EditSliderTimer()->isActive());
}

TEST_F(PipelineTest, FullWidthDigitsAndTheLongVowelMarkAreCleaned)
{
    w->RotEF(2)->setText(QStringLiteral("１６００"));
    EXPECT_EQ(rot(2), QStringLiteral("1600"));
    // The long vowel mark becomes a minus, and a relative −100 on a home of 1500 sets the absolute
    // field to 1400.
    w->RelaEF(3)->setText(QStringLiteral("ー１００"));
    EXPECT_EQ(rel(3), QStringLiteral("-100"));
    EXPECT_EQ(rot(3), QStringLiteral("1400"));
}

TEST_F(PipelineTest, TextThatIsNotANumberIsLeftAlone)
{
    const QColor before = rotColor(4);
    // An empty text, a lone minus and letters are each kept as typed. No timer starts, the servo
    // stays at 1500 and the colour is unchanged.
    for (const QString &text : {QString(), QStringLiteral("-"), QStringLiteral("abc")}) {
        SCOPED_TRACE(text.toStdString());
        w->RotEF(4)->setText(text);
        EXPECT_EQ(rot(4), text);
        EXPECT_FALSE(w->EditSliderTimer()->isActive());
        EXPECT_EQ(gsv(4), 1500);
        EXPECT_EQ(rotColor(4), before);
    }
}

TEST_F(PipelineTest, AbsoluteValuesAreClampedToTheRange)
{
    struct Case {
        const char *typed;
        bool block;
        int position;
    };
    // Without blocking, the range is 0 to 3000. With blocking and caution limits of 500 and 2500,
    // these cases stop at 400 and 2600, 100 beyond each limit, while 1200 passes unchanged. The
    // limits are written again before each case.
    const Case cases[] = {
        {"3500", false, 3000}, {"-20", false, 0}, {"300", true, 400}, {"2700", true, 2600}, {"1200", true, 1200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        PreferModule::gServoBlockOutOfRange = c.block;
        PreferModule::gServoMaxMinAngle[0][5] = 500;
        PreferModule::gServoMaxMinAngle[3][5] = 2500;
        bulkRot(5, QString::fromLatin1(c.typed));
        EXPECT_EQ(gsv(5), c.position);
        EXPECT_EQ(slider(5), float(c.position));
        EXPECT_EQ(rel(5), QString::number(c.position - 1500));
        EXPECT_EQ(rot(5), QString::number(c.position));  // written back through the slider
    }
}

TEST_F(PipelineTest, RelativeValueBelowZeroStopsAtPositionZero)
{
    // A relative −2000 on home 1500 would be −500 absolute, which is clamped to 0, so the relative
    // field then reads −1500.
    w->RelaEF(6)->setText(QStringLiteral("-2000"));
    EXPECT_EQ(rot(6), QStringLiteral("0"));
    flushPause();
    EXPECT_EQ(gsv(6), 0);
    EXPECT_EQ(rel(6), QStringLiteral("-1500"));
}

TEST_F(PipelineTest, BulkWritesApplyAtOnceAndStartNoSend)
{
    bulkRot(7, QStringLiteral("1234"));
    EXPECT_EQ(gsv(7), 1234);
    EXPECT_FALSE(w->SliderTimer()->isActive());
    EXPECT_FALSE(w->EditSliderTimer()->isActive());
}

// With the link on, R9 is mirrored negated into R12 and R16 into R13, and R5 changes no other
// field. The servos get 1620 (1500 + 120) and 1380 (1500 − 120). With the link off, R12 keeps its
// −120.
TEST_F(PipelineTest, KneeLinkCopiesTheNegatedRelativeValue)
{
    PreferModule::gUseDLinkKnee = true;
    w->RelaEF(8)->setText(QStringLiteral("120"));  // R9
    EXPECT_EQ(rel(11), QStringLiteral("-120"));    // R12
    w->RelaEF(15)->setText(QStringLiteral("-40")); // R16
    EXPECT_EQ(rel(12), QStringLiteral("40"));      // R13
    w->RelaEF(4)->setText(QStringLiteral("50"));   // R5 has no partner
    for (int i : {0, 1, 2, 3, 5, 6, 7, 9, 10})
        EXPECT_EQ(rel(i), QStringLiteral("0"));
    flushPause();
    EXPECT_EQ(gsv(8), 1620);  // both knees reach the robot
    EXPECT_EQ(gsv(11), 1380);

    PreferModule::gUseDLinkKnee = false;
    w->RelaEF(8)->setText(QStringLiteral("10"));
    EXPECT_EQ(rel(11), QStringLiteral("-120"));
}

TEST_F(PipelineTest, AbsoluteFieldColourFollowsTheLimits)
{
    for (int k = 0; k < 4; ++k)
        PreferModule::gServoMaxMinAngle[k][9] = std::array{300, 500, 2500, 2700}[k];
    const QColor red(255, 0, 0), yellow(255, 255, 0), green(0, 255, 0);
    const std::pair<int, QColor> cases[] = {
        {2800, red}, {2600, yellow}, {2500, green}, {1500, green}, {499, yellow}, {299, red}, {300, yellow},
    };
    for (const auto &[value, colour] : cases) {
        SCOPED_TRACE(value);
        w->RotEF(9)->setText(QString::number(value));
        EXPECT_EQ(rotColor(9), colour);
    }
}

TEST_F(PipelineTest, TorqueFieldStaysWithinZeroToHundred)
{
    // The torque field rewrites out-of-range text to the nearest bound, 0 or 100.
    const std::pair<const char *, const char *> cases[] = {{"150", "100"}, {"55", "55"}, {"-5", "0"}};
    for (const auto &[typed, shown] : cases) {
        SCOPED_TRACE(typed);
        w->TorqEF(0)->setText(QString::fromLatin1(typed));
        EXPECT_EQ(w->TorqEF(0)->text(), QString::fromLatin1(shown));
    }
}

TEST_F(PipelineTest, SendTimerRecordsThePoseWhenOffline)
{
    // Offline, the send timer appends the pose to the history. The entry's fourth tab-separated
    // field is R1's relative 10 (1510 − 1500). Sending an unchanged pose adds no entry, and undo
    // at entry 0 stays there.
    bulkRot(0, QStringLiteral("1510"));
    w->SliderTimer_Action();
    ASSERT_EQ(w->mPoseData.size(), 2);
    EXPECT_EQ(w->mPoseNum, 1);
    EXPECT_TRUE(w->mPoseData[1].startsWith(QStringLiteral("1\tP\tZpose")));
    EXPECT_EQ(w->mPoseData[1].section(u'\t', 3, 3), QStringLiteral("10"));
    EXPECT_TRUE(w->mPoseData[1].endsWith(QStringLiteral("\t1\t")));
    w->SliderTimer_Action();  // same pose again: not recorded twice
    EXPECT_EQ(w->mPoseData.size(), 2);

    w->DoUndoRedo(0);
    EXPECT_EQ(gsv(0), 1500);
    EXPECT_EQ(w->mPoseNum, 0);
    w->DoUndoRedo(0);  // nothing before the first entry
    EXPECT_EQ(w->mPoseNum, 0);
}

} // namespace

namespace {

class KneeLinkAtOpenTest : public PoseFixture {
protected:
    // The link is on before opening, and R9 and R12 start at 1600 and 1550, whose relatives of 100
    // and 50 are not negations of each other.
    void beforeOpen() override
    {
        PreferModule::gUseDLinkKnee = true;
        for (int i = 0; i < 24; ++i)
            CMDModule::gHm[i] = 1500;
        CMDModule::ResetHomeSet();
        CMDModule::gSv[8]->Dv(1600);   // R9
        CMDModule::gSv[11]->Dv(1550);  // R12, not opposite
    }
};

// Opening shows both values as given, without linking them, and makes the knee link label visible
// because the link is on.
TEST_F(KneeLinkAtOpenTest, OpeningShowsThePositionsWithoutLinkingThem)
{
    EXPECT_EQ(gsv(8), 1600);
    EXPECT_EQ(gsv(11), 1550);
    EXPECT_EQ(rel(8), QStringLiteral("100"));
    EXPECT_EQ(rel(11), QStringLiteral("50"));
    EXPECT_TRUE(w->DLinkLV()->isVisibleTo(w));
}

} // namespace
