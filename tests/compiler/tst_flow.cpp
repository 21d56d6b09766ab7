// Flow statements: labels, jumps and calls with the label search, WAIT( and its byte,
// RETURN and FJUMP.

#include "CompilerTestSupport.h"

using namespace compilertest;

namespace {

class FlowTest : public CompilerTest {};

QString emptyLines(int n)
{
    return QString("\n").repeated(n);
}

TEST_F(FlowTest, LabelLinesCarryTheirOwnIndex)
{
    compile(":START\n" + emptyLines(25) + ":LATER");
    EXPECT_EQ(prog.mLineCode[0], codeLine(0, bytes({26}) + "000000"));
    EXPECT_EQ(prog.mLineCode[26], codeLine(26, bytes({26}) + "00001A"));
}

TEST_F(FlowTest, JumpAndCallTargetTheLabelsLine)
{
    // Line layout: ":START" is 0, the empty lines are 1 to 25 and ":later" is 26, followed by JUMP
    // on 27, CALL on 28 and the lower-case jump on 29. JUMP is byte 29 and CALL the pair 21, 52,
    // each followed by the target line in hex.
    compile(":START\n" + emptyLines(25) + ":later\nJUMP(START)\nCALL(LATER)\njump(Later)");
    EXPECT_EQ(prog.mLineCode[27], codeLine(27, bytes({29}) + "000000"));
    EXPECT_EQ(prog.mLineCode[28], codeLine(28, bytes({21, 52}) + "00001A"));
    EXPECT_EQ(prog.mLineCode[29], codeLine(29, bytes({29}) + "00001A"));  // names ignore case
    EXPECT_TRUE(prog.mErrCmt.isEmpty());
}

TEST_F(FlowTest, MissingLabelIsReportedAndJumpsToLineZero)
{
    // Neither label exists, yet each jump line gets its own diagnostic and still compiles, with
    // target 000000.
    compile("POWER\nJUMP(LOOP)\nCALL(LOOP)");
    EXPECT_EQ(diagsOf(prog, 1), (QList<Diag>{{E, "Not found the label...LOOP"}}));
    EXPECT_EQ(diagsOf(prog, 2), (QList<Diag>{{E, "Not found the label...LOOP"}}));
    EXPECT_EQ(prog.mLineCode[1], codeLine(1, bytes({29}) + "000000"));
    EXPECT_EQ(prog.mLineCode[2], codeLine(2, bytes({21, 52}) + "000000"));
}

TEST_F(FlowTest, TheFirstOfTwoEqualLabelsWins)
{
    compile("POWER\nPOWER\nPOWER\n:LOOP\n" + emptyLines(5) + ":LOOP\nJUMP(LOOP)");
    EXPECT_EQ(prog.mLineCode[10], codeLine(10, bytes({29}) + "000003"));
    EXPECT_TRUE(prog.mErrCmt.isEmpty());
}

TEST_F(FlowTest, OnlyALineThatBeginsWithAColonDefinesALabel)
{
    // A comment mentioning the label, a statement with a stray colon and a trailing
    // comment must not become jump targets.
    compile(";see:LOOP\nPOWER ;go:LOOP\nWAIT(1):LOOP\n:LOOP extra\nJUMP(LOOP)");
    EXPECT_EQ(prog.mLineCode[4], codeLine(4, bytes({29}) + "000003"));
    EXPECT_EQ(allDiags(prog), (QList<Diag>{{E, "Irregular Label..."}}));  // line 2
}

TEST_F(FlowTest, AnEmptyLabelIsNeverFound)
{
    compile("POWER\n:\nJUMP()\nCALL()");
    EXPECT_EQ(diagsOf(prog, 2), (QList<Diag>{{E, "Not found the label..."}}));
    EXPECT_EQ(prog.mLineCode[2], codeLine(2, bytes({29}) + "000000"));
    EXPECT_EQ(diagsOf(prog, 3), (QList<Diag>{{E, "Not found the label..."}}));
}

TEST_F(FlowTest, LabelNamesUpTo80BytesAreAccepted)
{
    const QString eighty(80, 'A');
    compile(":" + eighty + "\n:" + eighty + "B\nJUMP(" + eighty + "B)");
    EXPECT_TRUE(diagsOf(prog, 0).isEmpty());
    EXPECT_EQ(diagsOf(prog, 1), (QList<Diag>{{E, "Label is too long...81bytes -> less than 80 bytes"}}));
    EXPECT_EQ(prog.mLineCode[1], codeLine(1, bytes({26}) + "000001"));  // still compiled
    EXPECT_EQ(prog.mLineCode[2], codeLine(2, bytes({29}) + "000001"));
}

TEST_F(FlowTest, LabelLengthCountsBytesNotCharacters)
{
    // 27 three-byte characters are 81 bytes.
    compile(":" + QString::fromUtf8("歩").repeated(27) + "\n:" + QString::fromUtf8("歩").repeated(26) + "AB");
    EXPECT_EQ(diagsOf(prog, 0), (QList<Diag>{{E, "Label is too long...81bytes -> less than 80 bytes"}}));
    EXPECT_TRUE(diagsOf(prog, 1).isEmpty());
}

struct WaitCase {
    const char *source;
    int byte;
    QList<Diag> diags;
};

TEST_F(FlowTest, WaitCarriesItsCountInOneByte)
{
    // The byte is 48 + n, so 1 gives 49 and 207 gives 255. A missing, zero or negative count is
    // reported against 1 to 32000 and written as 49. A count above 207 is written as 255, and
    // 40000 breaks both ranges, so it gets two diagnostics in that order.
    const WaitCase cases[] = {
        {"WAIT(1)", 49, {}},
        {"WAIT(50)", 98, {}},
        {"WAIT(100)", 148, {}},
        {"WAIT(200)", 248, {}},
        {"wait(207)", 255, {}},
        {"WAIT", 49, {{E, "Out of range...0 -> 1 to 32000"}}},
        {"WAIT(0)", 49, {{E, "Out of range...0 -> 1 to 32000"}}},
        {"WAIT(-3)", 49, {{E, "Out of range...-3 -> 1 to 32000"}}},
        // The byte 48 + n ends at 207: larger counts are reported and held there.
        {"WAIT(208)", 255, {{E, "Out of range...208 -> 1 to 207"}}},
        {"WAIT(32000)", 255, {{E, "Out of range...32000 -> 1 to 207"}}},
        {"WAIT(40000)", 255, {{E, "Out of range...40000 -> 1 to 32000"}, {E, "Out of range...40000 -> 1 to 207"}}},
    };
    for (const WaitCase &c : cases) {
        // Every case shares one test, so this names the failing source in the output.
        SCOPED_TRACE(c.source);
        compile(c.source);
        EXPECT_EQ(prog.mLineCode[0], codeLine(0, bytes({31, c.byte})));
        EXPECT_EQ(diagsOf(prog, 0), c.diags);
    }
}

TEST_F(FlowTest, ReturnAndFJumpIgnoreTextAfterTheKeyword)
{
    compile("RETURN\nreturn now\nFJUMP\nFJUMP(3)");
    EXPECT_EQ(prog.mLineCode[0], codeLine(0, bytes({21, 53})));
    EXPECT_EQ(prog.mLineCode[1], codeLine(1, bytes({21, 53})));
    EXPECT_EQ(prog.mLineCode[2], codeLine(2, bytes({21, 119})));
    EXPECT_EQ(prog.mLineCode[3], codeLine(3, bytes({21, 119})));
    EXPECT_TRUE(prog.mErrCmt.isEmpty());
}

TEST_F(FlowTest, ManyJumpsInALongProgramResolveToTheRightLines)
{
    QString source;
    for (int i = 0; i < 2000; ++i)
        source += QString(":L%1\nJUMP(L%2)\n").arg(i).arg(1999 - i);
    compile(source);
    EXPECT_TRUE(prog.mErrCmt.isEmpty());
    for (int i : {0, 1, 999, 1999}) {
        SCOPED_TRACE(i);
        const int target = 2 * (1999 - i);
        EXPECT_EQ(prog.mLineCode[2 * i + 1],
                  codeLine(2 * i + 1, bytes({29}) + QByteArray::number(target, 16).toUpper().rightJustified(6, '0')));
    }
}

} // namespace
