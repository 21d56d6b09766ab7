// The motion document: construction from text, the pose line's field rewrites, motion text,
// durations, the home flag, ids and numbers, duplicates and the MOVE( text.

#include "library/MotionFileClass.h"
#include "library/PoseLine.h"
#include "LibraryTestSupport.h"

#include <QDateTime>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using LibraryTest::poseLine;

MotionFileClass::Ptr make(const QByteArray &data, const QByteArray &name, bool isMotion = false,
                          const QByteArray &home = "0", const QByteArray &note = "", const QByteArray &id = "",
                          bool expanded = false)
{
    // Forwards to Create with defaults for a plain pose: not a motion, home "0", no note, no
    // expansion, and an empty id, which IdsAndNumbers shows is replaced by a generated 14-digit
    // id.
    return MotionFileClass::Create(data, name, isMotion, home, note, id, expanded);
}

// Only servo 0 and servo 23 get a value and the other 22 stay zero, so a test can see that a
// rewrite of either end field lands in the right column.
std::array<int, 24> values(int first, int last)
{
    std::array<int, 24> v{};
    v[0] = first;
    v[23] = last;
    return v;
}

TEST(MotionFile, APoseFromEmptyDataHoldsOnlyItsName)
{
    const auto pose = make("", "A");
    // Two leading tabs, the name and then 26 tabs give 28 separators, the same count
    // NamesAndNotesCannotBreakTheLineOrTheFile checks for a pose line.
    const QByteArray line = "\t\tA" + QByteArray(26, '\t');
    EXPECT_EQ(pose->PoseData(), line);
    EXPECT_EQ(pose->GetData(), line);  // a single pose: no line end
    EXPECT_EQ(pose->PoseCount(), 1);
    EXPECT_FALSE(pose->IsMotion());
    EXPECT_EQ(pose->Name(), "A");
    EXPECT_EQ(pose->PoseDuration(), 0);
}

TEST(MotionFile, SeveralLinesMakeAMotionWhateverTheLineEnds)
{
    const QByteArray a = poseLine("P1", {}, "1"), b = poseLine("P2", {}, "0.5"), c = poseLine("P3", {}, "2");
    // The CRLF text ends with a line end, while the LF and CR texts add empty lines and drop the
    // trailing end, so blank lines must be skipped and every end accepted.
    const QByteArray texts[] = {a + "\r\n" + b + "\r\n" + c + "\r\n", a + "\n" + b + "\n\n" + c, a + "\r" + b + "\r\r" + c};
    for (const QByteArray &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const auto motion = make(text, "Walk");  // built as a pose
        EXPECT_TRUE(motion->IsMotion());
        ASSERT_EQ(motion->PoseCount(), 3);
        EXPECT_EQ(motion->Name(), "Walk");
        EXPECT_EQ(motion->mMotionName, "Walk");
        EXPECT_EQ(motion->mData[0]->Name(), "P1");
        EXPECT_EQ(motion->mData[2]->Name(), "P3");
        // Whatever the input endings, output is rebuilt with CRLF after every pose, including the
        // last.
        EXPECT_EQ(motion->GetData(), a + "\r\n" + b + "\r\n" + c + "\r\n");
        EXPECT_EQ(motion->PoseData(1), b);
        // The three durations 1, 0.5 and 2 sum to 3.5.
        EXPECT_DOUBLE_EQ(motion->TotalDuration(), 3.5);
        EXPECT_DOUBLE_EQ(motion->PoseDuration(1), 0.5);
        for (const auto &pose : motion->mData) {
            EXPECT_FALSE(pose->IsHome());
            EXPECT_TRUE(pose->Note().isEmpty());
            EXPECT_NE(pose->ID(), motion->ID());
        }
    }
}

TEST(MotionFile, ChildLinesComeInTheTwentyEightFieldForm)
{
    // The two extra fields push the line past the 28-tab form, and PoseData(0) must drop them.
    QByteArray thirty = poseLine("Long") + "x\ty\t";
    QByteArray twenty = "1\tP\tShort\t";
    // Counting from 4 to 20 adds 17 zero fields, so with the three leading fields the short line
    // carries 20 tabs and needs 8 more to reach the 28-tab form.
    for (int i = 4; i <= 20; ++i)
        twenty += "0\t";
    const auto motion = make(thirty + "\r\n" + twenty + "\r\n", "M");
    ASSERT_EQ(motion->PoseCount(), 2);
    EXPECT_EQ(motion->PoseData(0), poseLine("Long"));
    EXPECT_EQ(motion->PoseData(1), twenty + QByteArray(8, '\t'));
}

TEST(MotionFile, FieldRewritesTouchOnlyTheirField)
{
    const auto pose = make(poseLine("P1", values(100, -30), "1.5", "7"), "P1");
    pose->setPoseName("Step");
    EXPECT_EQ(pose->PoseData(), poseLine("Step", values(100, -30), "1.5", "7"));
    pose->setPoseDuration(0.25);
    EXPECT_EQ(pose->PoseData(), poseLine("Step", values(100, -30), "0.25", "7"));
    pose->SetPoseValue(0, -35);
    pose->SetPoseValue(23, 12);
    EXPECT_EQ(pose->GetPoseValue(0), -35);
    EXPECT_EQ(pose->GetPoseValue(23), 12);
    EXPECT_EQ(pose->PoseData(), poseLine("Step", values(-35, 12), "0.25", "7"));
    // Servos are indexed 0 to 23, so index 24 is out of range and must leave the line untouched.
    pose->SetPoseValue(24, 1);  // no such servo: nothing changes
    EXPECT_EQ(pose->PoseData(), poseLine("Step", values(-35, 12), "0.25", "7"));

    const auto motion = make(poseLine("a") + "\r\n" + poseLine("b") + "\r\n", "M");
    const QByteArray before = motion->GetData();
    // Renaming a motion changes only its own name and leaves every child line as it was.
    motion->setName("Renamed");
    EXPECT_EQ(motion->Name(), "Renamed");
    EXPECT_EQ(motion->GetData(), before);
}

TEST(MotionFile, DurationsAndTheHomeFlag)
{
    const auto motion = make(poseLine("a", {}, "1") + "\n" + poseLine("b", {}, "0.5"), "M");
    EXPECT_DOUBLE_EQ(motion->TotalDuration(), 1.5);
    EXPECT_EQ(make("", "Empty", true)->TotalDuration(), 0);
    // A duration field that does not parse as a number reads as zero rather than failing.
    EXPECT_EQ(make(poseLine("x", {}, "abc"), "x")->PoseDuration(), 0);

    struct Row {
        const char *home;
        bool isHome;
    } rows[] = {{"1", true}, {"yes", true}, {"TRUE", true}, {"no", false}, {"0", false}, {"", false}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.home);
        const auto pose = make("", "p", false, r.home);
        EXPECT_EQ(pose->IsHome(), r.isHome);
        EXPECT_EQ(pose->Home(), r.isHome ? "1" : "0");
    }
}

TEST(MotionFile, IdsAndNumbers)
{
    const auto first = make("", "a");
    const auto second = make("", "b");
    EXPECT_NE(first->ID(), second->ID());
    // Generated ids are exactly 14 digits, so comparing them as strings also orders them by when
    // they were drawn.
    EXPECT_TRUE(QRegularExpression("^\\d{14}$").match(QString::fromLatin1(first->ID())).hasMatch());
    EXPECT_GT(second->ID(), first->ID());
    EXPECT_GT(second->Number(), first->Number());
    EXPECT_EQ(make("", "c", false, "0", "", "20240101000000")->ID(), "20240101000000");

    const auto pose = make("", "p", false, "0", "", "", true);
    // The expanded flag passed to Create is kept only when isMotion is true.
    EXPECT_FALSE(pose->mExpanded);  // a pose is never expanded
    EXPECT_TRUE(make("", "m", true, "0", "", "", true)->mExpanded);
}

TEST(MotionFile, DuplicateKeepsTheIdAndMakesNewChildren)
{
    const QByteArray text = poseLine("a") + "\r\n" + poseLine("b") + "\r\n" + poseLine("c") + "\r\n";
    const auto motion = make(text, "Walk", true, "1", "note", "20240101000000", true);
    const auto copy = motion->Duplicate();
    EXPECT_NE(copy.get(), motion.get());
    EXPECT_EQ(copy->ID(), motion->ID());
    EXPECT_EQ(copy->Name(), "Walk");
    EXPECT_TRUE(copy->IsHome());
    EXPECT_EQ(copy->Note(), "note");
    EXPECT_TRUE(copy->mExpanded);
    // The copy shares the id but gets its own Number, so the two can still be told apart.
    EXPECT_NE(copy->Number(), motion->Number());
    ASSERT_EQ(copy->PoseCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(copy->mData[i].get(), motion->mData[i].get());
        EXPECT_NE(copy->mData[i]->ID(), motion->mData[i]->ID());
        EXPECT_EQ(copy->PoseData(i), motion->PoseData(i));
        // Children of a copy get fresh objects and ids and carry no ParentID, while their line
        // text matches the source field for field.
        EXPECT_TRUE(copy->mData[i]->ParentID.isEmpty());
    }
}

// A motion whose only pose came back from a file, a paste or a duplicate keeps that pose
// as a child: it shows under the motion, counts in its duration and can be edited there.
TEST(MotionFile, AMotionKeepsASinglePoseAsItsChild)
{
    const QByteArray line = poseLine("only", {}, "0.75");
    // Here isMotion is true, so the single line becomes a child pose. For the same line built as a
    // pose (below), mData stays empty.
    const auto motion = make(line + "\r\n", "One", true);
    ASSERT_EQ(motion->PoseCount(), 1);
    EXPECT_EQ(motion->mData[0]->PoseData(), line);
    EXPECT_DOUBLE_EQ(motion->TotalDuration(), 0.75);
    EXPECT_EQ(motion->GetData(), line + "\r\n");
    EXPECT_EQ(motion->Name(), "One");
    EXPECT_EQ(motion->Duplicate()->PoseCount(), 1);

    const auto pose = make(line, "only");  // a pose keeps its own line
    EXPECT_TRUE(pose->mData.isEmpty());
    EXPECT_EQ(pose->GetData(), line);
}

TEST(MotionFile, NamesAndNotesCannotBreakTheLineOrTheFile)
{
    const auto pose = make(poseLine("p"), "two\tfields\r\n<-- / -->", false, "0", "note\nwith<-- / -->sep");
    // Tabs and line ends each become a space, so "\r\n" yields two, and the spaces inside the
    // separator are removed.
    EXPECT_EQ(pose->PoseName(), "two fields  <--/-->");
    EXPECT_EQ(pose->PoseData().count('\t'), 28);
    EXPECT_EQ(pose->Note(), "note with<--/-->sep");
    const auto motion = make("", "m", true);
    motion->setName("a\tb");
    EXPECT_EQ(motion->Name(), "a b");
}

TEST(MotionFile, DateTimeAndProgramText)
{
    const auto pose = make(poseLine("P", values(100, -30), "0.5"), "P");
    // Modification holds seconds since the epoch, scaled here to milliseconds, and must lie within
    // two seconds of the present.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(qint64(pose->Modification * 1000));
    EXPECT_LE(std::abs(when.secsTo(QDateTime::currentDateTime())), 2);
    EXPECT_EQ(pose->ModificationDate(), when.toString("yyyy/MM/dd"));
    EXPECT_EQ(pose->ModificationTime(), when.toString("HH:mm:ss"));
    EXPECT_TRUE(QRegularExpression("^\\d{2}:\\d{2}:\\d{2}$").match(pose->ModificationTime()).hasMatch());

    QByteArray move = "MOVE(100,";
    for (int i = 1; i < 23; ++i)
        move += "0,";
    // After the 24 servo values the MOVE call carries one more argument and ends with CRLF.
    move += "-30,1200)\r\n";
    EXPECT_EQ(pose->GetProgramData(), move);
}

} // namespace

TEST(TimeNames, ABurstStaysUniqueAndNoFurtherAheadThanItsNames)
{
    // Resetting the shared counter lets the burst start from the current clock.
    QKModule::gLastTotalseconds = 0;
    const double now = double(QDateTime::currentSecsSinceEpoch());
    QString last;
    for (int i = 0; i < 1000; ++i) {
        const QString name = QKModule::GetTimeName();
        EXPECT_GT(name, last);
        last = name;
    }
    // A thousand names drawn within a second cannot all be real seconds, so the counter moves at
    // least one second per name past the clock, and no further than one second per name.
    EXPECT_LE(QKModule::gLastTotalseconds, double(QDateTime::currentSecsSinceEpoch()) + 1000);
    EXPECT_GE(QKModule::gLastTotalseconds, now + 999);

    // A motion read with its poses draws a name for none of them until one is asked for.
    QByteArray text;
    for (int i = 0; i < 100; ++i)
        text += LibraryTest::poseLine("p" + QByteArray::number(i)) + "\r\n";
    const double before = QKModule::gLastTotalseconds;
    const MotionFileClass::Ptr motion = MotionFileClass::Create(text, "m", true, "0", "", "20240101000000", false);
    // Creating the motion with an explicit id draws no names for its 100 children, so the counter
    // does not move.
    EXPECT_EQ(QKModule::gLastTotalseconds, before);
    EXPECT_EQ(motion->PoseCount(), 100);
    EXPECT_EQ(motion->mData[5]->ID().size(), 14);
    // Reading one child's ID draws exactly one name, which advances the counter by one second
    // because it is already ahead of the clock.
    EXPECT_EQ(QKModule::gLastTotalseconds, before + 1);
}
