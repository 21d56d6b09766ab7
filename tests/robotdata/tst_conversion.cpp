// Motion text and program text: the classification, pose lines to MOVE( statements and
// back, the rounding of the MOVE( time and the exact round trip of every whole time.
#include "robotdata/NumberText.h"
#include "robotdata/QKModule.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using namespace QKModule;

// A pose line: number, "P", name, the 24 values, the duration, each followed by a TAB.
QByteArray poseLine(const QByteArray &name, const QList<QByteArray> &values, const QByteArray &duration,
                    const QByteArray &number = "0")
{
    // The first three fields are the line number, the letter "P" and the pose name, each closed by
    // a TAB; for "walk" the line begins "0\tP\twalk\t".
    QByteArray line = number + "\tP\t" + name + "\t";
    // Exactly 24 value fields are always written, so missing values become empty fields. Every
    // line built here therefore holds 28 TABs: 3 before the values, 24 after them and 1 after the
    // duration.
    for (int i = 0; i < 24; ++i)
        line += (i < values.size() ? values[i] : QByteArray()) + "\t";
    return line + duration + "\t";
}

// These are the texts "1" to "24", the same values that kOneTo24 and kOneTo24Tabs spell out.
QList<QByteArray> oneTo24()
{
    QList<QByteArray> values;
    for (int i = 1; i <= 24; ++i)
        values.append(QByteArray::number(i));
    return values;
}

// The same 24 values in two forms: comma-joined as MOVE( arguments, and TAB-closed as pose-line
// fields. The TAB form includes the TAB after the last value.
const QByteArray kOneTo24 = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24";
const QByteArray kOneTo24Tabs = "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18\t19\t20\t21\t22\t23\t24\t";

// CheckProgramData answers 1 for motion text, 2 for program text and 0 for neither. A keyword or a
// line starting with ";" or ":" makes text a program, even when its other lines are pose lines.
TEST(CheckProgramData, ClassifiesMotionProgramAndNeither)
{
    const QByteArray pose = poseLine("walk", oneTo24(), "0.5");
    QByteArray shortLine = pose;
    // Dropping the TAB after the duration leaves 27 TABs, one short of a pose line, so the line
    // counts as neither.
    shortLine.chop(1);  // 27 TABs
    const struct {
        const char *what;
        QByteArray text;
        int32_t expected;
    } cases[] = {
        {"the empty text is motion text", "", 1},
        {"line ends only", "\r\n\n\r", 1},
        {"one pose line", pose, 1},
        {"pose lines with CR LF", pose + "\r\n" + pose + "\r\n", 1},
        {"pose lines with LF", pose + "\n" + pose, 1},
        {"more than 28 TABs", pose + "\t\t", 1},
        {"27 TABs", shortLine, 0},
        {"a comma in a pose name", poseLine("a,b", oneTo24(), "0.5"), 0},
        {"a comma in a pose name, and a keyword", poseLine("POWER,up", oneTo24(), "0.5"), 2},
        {"MOVE( statement", "MOVE(" + kOneTo24 + ",1200)\r\n", 2},
        {"lower case program", "wait(100)\njump(:a)", 2},
        {"blanks inside a keyword", "M O V E (1)", 2},
        {"TABs inside a keyword", "HOME\tSET(1)", 2},
        {"an indented comment", " \t ; only a comment", 2},
        {"a label", "x=1\n:start", 2},
        {"a keyword inside a longer word", "HOMEPOSITION", 2},
        {"every other keyword",
         "CALL( HOMESET( MOTORSPEED( GETSVSTATUS( TORQUESET INPUTD INPUTADC IRTX FJUMP MOTIONCALL", 2},
        {"a comment line before pose lines", "; walk\r\n" + pose, 2},
        {"plain text", "hello, world", 0},
        {"plain text without a comma", "hello world", 0},
        {"a semicolon that does not start a line", "a;b", 0},
    };
    // Each case goes through both the byte and the QString overload, and both must classify it
    // alike.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CheckProgramData(c.text), c.expected);
        EXPECT_EQ(CheckProgramData(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(MotionToProgramData, PoseLinesBecomeMoveStatements)
{
    const QByteArray move = "MOVE(" + kOneTo24 + ",";
    // A line without TABs still yields 24 empty arguments (24 commas) and the time 0.
    const QByteArray emptyArgs = "MOVE(,,,,,,,,,,,,,,,,,,,,,,,,";
    const struct {
        const char *what;
        QByteArray motion;
        bool withComments;
        QByteArray program;
    } cases[] = {
        {"one pose", poseLine("walk", oneTo24(), "0.5"), false, move + "1200)\r\n"},
        {"with comments", poseLine("walk", oneTo24(), "0.5"), true, ";walk\r\n" + move + "1200)\r\n"},
        {"two poses, CR LF, empty lines skipped",
         poseLine("a", oneTo24(), "1") + "\r\n\r\n" + poseLine("b", oneTo24(), "0.25") + "\r\n", true,
         ";a\r\n" + move + "2400)\r\n;b\r\n" + move + "600)\r\n"},
        {"LF and CR line ends", poseLine("a", oneTo24(), "1") + "\n" + poseLine("b", oneTo24(), "1") + "\r", false,
         move + "2400)\r\n" + move + "2400)\r\n"},
        {"values copied as written", poseLine("v", {"X", "", "V01", "-35", "+7", "1.5"}, "1"), false,
         "MOVE(X,,V01,-35,+7,1.5,,,,,,,,,,,,,,,,,,,2400)\r\n"},
        {"a line without TABs", "hello", false, emptyArgs + "0)\r\n"},
        {"a line without TABs, with comments", "hello", true, ";\r\n" + emptyArgs + "0)\r\n"},
        {"a Japanese pose name", poseLine("歩く", oneTo24(), "0.5"), true, ";歩く\r\n" + move + "1200)\r\n"},
        {"no pose line at all", "\r\n\r\n", true, ""},
        {"the empty text", "", true, ""},
    };
    // Each conversion is also checked through the QString overload, whose result must be the UTF-8
    // text of the byte result.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MotionToProgramData(c.motion, c.withComments), c.program);
        EXPECT_EQ(MotionToProgramData(QString::fromUtf8(c.motion), c.withComments), QString::fromUtf8(c.program));
    }
}

// The MOVE( time is floor(duration × 2400), using the leading number of the field. "1.2345" gives
// 2962.8, which becomes 2962, and "-0.0001" gives -0.24, which becomes -1. "0.5sec" reads as 0.5,
// and "abc" or "" read as 0.
TEST(MotionToProgramData, TheTimeIsTheDurationTimes2400Floored)
{
    const struct {
        const char *duration;
        const char *time;
    } cases[] = {
        {"0.5", "1200"},   {"1", "2400"},      {"-0.5", "-1200"},  {"", "0"},         {"abc", "0"},
        {"0.5sec", "1200"}, {"2", "4800"},     {"1.2345", "2962"}, {"0.0001", "0"},   {"-0.0001", "-1"},
        // Durations that are exact decimals keep their whole time, although their double
        // products lie a hair below it.
        {"0.57", "1368"},  {"0.29", "696"},    {"1.13", "2712"},   {"-0.57", "-1368"}, {"0.4166667", "1000"},
        {"9.99", "23976"}, {".5", "1200"},     {"3.", "7200"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.duration);
        const QByteArray program = MotionToProgramData(poseLine("p", oneTo24(), c.duration), false);
        EXPECT_EQ(program, "MOVE(" + kOneTo24 + "," + c.time + ")\r\n");
    }
}

// Each MOVE( line becomes a pose line numbered from 0 and named Zprog plus a four-digit counter.
// Its duration is the time divided by 2400, and a time that is no plain number is copied as
// written. Lines that are not MOVE( statements produce nothing and leave no gap in the numbering.
TEST(MotionFromProgramData, MoveStatementsBecomePoseLines)
{
    const struct {
        const char *what;
        QByteArray program;
        QByteArray motion;
    } cases[] = {
        {"one statement", "MOVE(" + kOneTo24 + ",1200)\r\n", "0\tP\tZprog0000\t" + kOneTo24Tabs + "0.5\t\r\n"},
        {"time 2400", "MOVE(" + kOneTo24 + ",2400)", "0\tP\tZprog0000\t" + kOneTo24Tabs + "1\t\r\n"},
        {"time 1000: seven significant digits", "MOVE(" + kOneTo24 + ",1000)",
         "0\tP\tZprog0000\t" + kOneTo24Tabs + "0.4166667\t\r\n"},
        {"time 1368", "MOVE(" + kOneTo24 + ",1368)", "0\tP\tZprog0000\t" + kOneTo24Tabs + "0.57\t\r\n"},
        {"negative time", "MOVE(" + kOneTo24 + ",-1200)", "0\tP\tZprog0000\t" + kOneTo24Tabs + "-0.5\t\r\n"},
        {"time -0", "MOVE(" + kOneTo24 + ",-0)", "0\tP\tZprog0000\t" + kOneTo24Tabs + "0\t\r\n"},
        {"a time as a variable", "MOVE(" + kOneTo24 + ",V01)", "0\tP\tZprog0000\t" + kOneTo24Tabs + "V01\t\r\n"},
        {"an exponent is no plain number", "MOVE(" + kOneTo24 + ",1e3)",
         "0\tP\tZprog0000\t" + kOneTo24Tabs + "1e3\t\r\n"},
        {"only three values", "MOVE(10,-20,30)",
         "0\tP\tZprog0000\t10\t-20\t30\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\r\n"},
        {"blanks do not matter", "  MOVE( 10, -20, 30 )", "0\tP\tZprog0000\t10\t-20\t30\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\r\n"},
        {"a TAB-indented statement is not converted", "\tMOVE(" + kOneTo24 + ",1200)", ""},
        {"lower case", "move(" + kOneTo24 + ",1200)", "0\tP\tZprog0000\t" + kOneTo24Tabs + "0.5\t\r\n"},
        {"arguments after the 25th are ignored", "MOVE(" + kOneTo24 + ",1200,7,8)",
         "0\tP\tZprog0000\t" + kOneTo24Tabs + "0.5\t\r\n"},
        {"a second MOVE( before any \")\" ends the arguments", "MOVE(1,2move(3,4)",
         "0\tP\tZprog0000\t1\t2\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\r\n"},
        {"no \")\" at all", "MOVE(1,2", "0\tP\tZprog0000\t1\t2\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\r\n"},
        {"only MOVE( lines count",
         "MOVE(1)\nWAIT(10)\n;c\n:l\nMOVE(2)\r\nHOMESET(1)\rMOVE(3,,,,,,,,,,,,,,,,,,,,,,,,600)",
         poseLine("Zprog0000", {"1"}, "", "0") + "\r\n" + poseLine("Zprog0001", {"2"}, "", "1") + "\r\n"
             + poseLine("Zprog0002", {"3"}, "0.25", "2") + "\r\n"},
        {"no MOVE( line", "WAIT(10)\r\n", ""},
        {"the empty text", "", ""},
    };
    // As above, both overloads must agree.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MotionFromProgramData(c.program), c.motion);
        EXPECT_EQ(MotionFromProgramData(QString::fromUtf8(c.program)), QString::fromUtf8(c.motion));
    }
}

// Each statement here ends in "\r\n", so splitting the output at '\n' gives one piece per pose
// plus an empty last piece: 10001 poses make 10002 pieces.
TEST(MotionFromProgramData, NumberingGoesPastFourDigits)
{
    QByteArray program;
    for (int i = 0; i < 10001; ++i)
        program += "MOVE(0)\r\n";
    const QList<QByteArray> lines = MotionFromProgramData(program).split('\n');
    ASSERT_EQ(lines.size(), 10002);
    // Past 9999 the counter grows to five digits; it does not wrap or stay at four.
    EXPECT_TRUE(lines[9999].startsWith("9999\tP\tZprog9999\t"));
    EXPECT_TRUE(lines[10000].startsWith("10000\tP\tZprog10000\t"));
}

// The loop covers every whole time from -30000 to 200000.
TEST(MoveTime, EveryWholeTimeSurvivesTheRoundTrip)
{
    // A MOVE( time made into a pose line and back gives the same time, with as few digits
    // in the pose line as that allows (seven at least).
    for (int64_t time = -30000; time <= 200000; ++time) {
        // DurationText is given the time and produces the pose-line duration; MoveTime turns that
        // duration back into a whole time.
        const QByteArray duration = DurationText(double(time));
        const int64_t back = MoveTime(NumberText::leadingNumber(duration));
        // The loop stops at the first mismatch, so one fault does not report thousands of
        // failures.
        if (back != time) {
            ADD_FAILURE() << "time " << time << " -> \"" << duration.constData() << "\" -> " << back;
            break;
        }
    }
    // 245 / 2400 = 0.1020833333… At seven digits this is 0.1020833, and 0.1020833 × 2400 =
    // 244.99992, which floors to 244. An eighth digit is needed to get 245 back.
    EXPECT_EQ(DurationText(245), QByteArray("0.10208333"));  // seven digits would give 244
    // 1000 / 2400 = 0.41666…; the seven-digit 0.4166667 × 2400 = 1000.00008, which floors back to
    // 1000.
    EXPECT_EQ(DurationText(1000), QByteArray("0.4166667"));
    // 1e9 / 2400 = 416666.666…; seven digits (416666.7) would give 1000000080, so nine are kept.
    EXPECT_EQ(DurationText(1e9), QByteArray("416666.667"));
    // 2.4e10 / 2400 = 1e7, which is written as plain digits without an exponent.
    EXPECT_EQ(DurationText(2.4e10), QByteArray("10000000"));
    // A fractional time is accepted as well; here 12.5 / 2400 is written as 0.005208333.
    EXPECT_EQ(DurationText(12.5), QByteArray("0.005208333"));
}

// Going program to motion and back must give back the original bytes. This includes 245, which
// needs the eighth digit, and a negative time.
TEST(MoveTime, ThroughTheTextsBothWays)
{
    for (const char *time : {"0", "1", "245", "1001", "1368", "2399", "-7", "36000", "123457"}) {
        SCOPED_TRACE(time);
        const QByteArray program = "MOVE(" + kOneTo24 + "," + time + ")\r\n";
        EXPECT_EQ(MotionToProgramData(MotionFromProgramData(program), false), program);
    }
}

} // namespace
