// The compiler's spine: normalisation, the label check, dispatch, line headers, the end
// line, the progress and abort protocol and what a compilation leaves in the object.

#include "CompilerTestSupport.h"

#include "app/App.h"
#include "robotdata/QKModule.h"

using namespace compilertest;

namespace {

// Uses CompilerTest unchanged: homes at 1500, limits off, no progress window.
class DriverTest : public CompilerTest {};

TEST_F(DriverTest, HeaderCarriesSlotByteAndSixHexDigitsOfTheLine)
{
    struct Case {
        int slot;
        int line;
        QByteArray header;
    } cases[] = {
        {2, 0, "*C01CW02000000"},
        {10, 0, "*C01CW0:000000"},
        {63, 0, "*C01CW0o000000"},
        {5, 255, "*C01CW050000FF"},
        {5, 256, "*C01CW05000100"},
    };
    // Three hundred lines so that line indices 255 and 256 exist; each case recompiles the same
    // source into the one prog, replacing the previous result.
    QString source;
    for (int i = 0; i < 300; ++i)
        source += "POWER\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        compile(source, c.slot);
        // The header is 14 bytes: "*C01CW0", a slot byte char(48 + slot), so 10 gives ':' and 63
        // gives 'o', then the line index as six upper-case hex digits, so 255 gives 0000FF and 256
        // gives 000100.
        EXPECT_EQ(prog.mLineCode[c.line], c.header + bytes({21, 110}) + "\r\n");
    }
}

TEST_F(DriverTest, CommentAndEmptyLinesAreHeaderOnlyAndTheEndLineFollows)
{
    compile(";first\n\nPOWER");
    ASSERT_EQ(prog.mLineLast, 2);
    EXPECT_EQ(prog.mLineCode[0], QByteArray("*C01CW02000000\r\n"));
    EXPECT_EQ(prog.mLineCode[1], QByteArray("*C01CW02000001\r\n"));
    EXPECT_EQ(prog.mLineCode[0].size(), 16);
    // The end line sits at index 3, one past the last source line, and adds byte 22, making 17
    // bytes; mLine is left at that index.
    const QByteArray end = "*C01CW02000003" + bytes({22}) + "\r\n";
    EXPECT_EQ(end.size(), 17);
    EXPECT_EQ(prog.mObj, prog.mLineCode[0] + prog.mLineCode[1] + prog.mLineCode[2] + end);
    EXPECT_EQ(prog.TERMINATED(), end);
    EXPECT_EQ(prog.mLine, 3);
    EXPECT_TRUE(prog.mErrCmt.isEmpty());
    EXPECT_FALSE(prog.mCompileAbort);
}

TEST_F(DriverTest, ALoneCommentLineIsDroppedButTwoStay)
{
    // A program made of a single comment line loses that line, so mLineLast is -1 and the object
    // is only the end line, numbered 0.
    compile("  ; just a note");
    EXPECT_EQ(prog.mLineLast, -1);
    EXPECT_TRUE(prog.mLineCode.isEmpty());
    EXPECT_EQ(prog.mObj, endLine(0));

    // With two comment lines both stay as header-only lines and the end line moves to index 2.
    compile(";one\n;two");
    EXPECT_EQ(prog.mLineLast, 1);
    EXPECT_EQ(prog.mObj, codeLine(0, {}) + codeLine(1, {}) + endLine(2));
}

TEST_F(DriverTest, EmptySourceIsOneEmptyLineAndATrailingLineEndAddsOne)
{
    // Even empty source splits into one empty line, so the end line is at index 1.
    compile("");
    EXPECT_EQ(prog.mLineLast, 0);
    EXPECT_EQ(prog.mObj, codeLine(0, {}) + endLine(1));

    // The empty text after the final line end counts as a line of its own.
    compile("POWER\n");
    EXPECT_EQ(prog.mLineLast, 1);
    EXPECT_EQ(prog.mLineCode[1], codeLine(1, {}));
    EXPECT_EQ(prog.TERMINATED(), endLine(2));
}

TEST_F(DriverTest, LineEndsTabsAndBlanksNormaliseToTheSameLines)
{
    const QString forms[] = {
        "MOVE(100,X)\r\nWAIT(5)\r\nV01 = V02 + 3",
        "MOVE(100,X)\rWAIT(5)\rV01=V02 + 3",
        "move  ( 100 ,\t X )\nwait\t(\t5\t)\n  V01\t=\tV02   +   3  ",
    };
    // The first form sets the reference codes; the loop then compares all three, the first against
    // itself included.
    compile(forms[0]);
    const QList<QByteArray> expected = prog.mLineCode;
    // Normalisation keeps the blanks around '+', reduced to one, but drops those next to '=',
    // parentheses and commas; tabs count as blanks.
    EXPECT_EQ(prog.mLineProg, (QList<QByteArray>{"MOVE(100,X)", "WAIT(5)", "V01=V02 + 3"}));
    for (const QString &f : forms) {
        SCOPED_TRACE(f.toStdString());
        compile(f);
        EXPECT_EQ(prog.mLineCode, expected);
    }
    compile(forms[2]);
    // Letter case survives normalisation; only the statement matching ignores it.
    EXPECT_EQ(prog.mLineProg, (QList<QByteArray>{"move(100,X)", "wait(5)", "V01=V02 + 3"}));
}

TEST_F(DriverTest, TrailingCommentsAreCutBeforeTrimming)
{
    compile("POWER ;switch on\n ;only a note\n;a comment with : colon\nMOV(1)");
    // A comment after code is cut and the rest trimmed; a line of blanks and comment becomes
    // empty, while a line that starts with ';' is kept whole and still compiles to a header only.
    EXPECT_EQ(prog.mLineProg,
              (QList<QByteArray>{"POWER", "", ";a comment with : colon", "MOV(1)"}));
    EXPECT_EQ(prog.mLineCode[0], codeLine(0, bytes({21, 110})));
    EXPECT_EQ(prog.mLineCode[1], codeLine(1, {}));
    // The colon inside this comment line draws no label diagnostic.
    EXPECT_EQ(prog.mLineCode[2], codeLine(2, {}));
    EXPECT_EQ(prog.mLineCode[3], codeLine(3, {}));  // unknown word: an empty line
    EXPECT_TRUE(prog.mErrCmt.isEmpty());
}

TEST_F(DriverTest, AColonAnywhereButTheStartIsAnIrregularLabelReportedFirst)
{
    compile(":LOOP\nWAIT(0)\nJUMP(:LOOP)\n:A:B");
    ASSERT_EQ(prog.mErrCmt.size(), 3);
    // The label check runs over the whole program before any statement is compiled.
    EXPECT_EQ(allDiags(prog), (QList<Diag>{{E, "Irregular Label..."},
                                           {E, "Out of range...0 -> 1 to 32000"},
                                           {E, "Not found the label...:LOOP"}}));
    EXPECT_EQ(prog.mErrCmt[0].mLine, 2);
    EXPECT_EQ(prog.mErrCmt[1].mLine, 1);
    EXPECT_EQ(prog.mErrCmt[2].mLine, 2);
    // Still compiled by the jump generator, to line 0.
    EXPECT_EQ(prog.mLineCode[2], codeLine(2, bytes({29}) + "000000"));
}

TEST_F(DriverTest, DispatchFollowsTheKeywordTableWithItsCaseRules)
{
    struct Case {
        const char *line;
        QByteArray statement;
    } cases[] = {
        {"V01=inputd", bytes({21, 57}) + "01"},         // ends-with test ignores case
        {"V01=inputadc(2)", bytes({21, 54}) + "N0000=V0001"},  // holds-test is exact
        {"Move(5)", QByteArray()},                       // filled in below
        {"JUMPIF(1,=,1,L)", QByteArray()},               // not JUMP(
        {"HOMESET", QByteArray()},                       // no parenthesis: an empty line
        {"WAITING", bytes({31, 49})},                    // begins with WAIT
        {"POWERFUL", bytes({21, 110})},
        {"UNKNOWN", QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        compile(QString(":L\n") + c.line);
        // Move and JUMPIF lines are checked only by the two statement bytes after the 14-byte
        // header, which show which generator took them.
        if (QByteArray(c.line) == "Move(5)")
            EXPECT_EQ(prog.mLineCode[1].mid(14, 2), bytes({21, 75}));
        else if (QByteArray(c.line).startsWith("JUMPIF"))
            EXPECT_EQ(prog.mLineCode[1].mid(14, 2), bytes({21, 60}));
        else
            EXPECT_EQ(prog.mLineCode[1], codeLine(1, c.statement));
    }
}

TEST_F(DriverTest, HomeSetScanGivesLinesAboveTheFirstHomeSetTheLastOnesValues)
{
    // Servo 1's home: 1000 from A, 2000 from B; a MOVE of 1200 is out of range only above
    // 2000 (relative limits -2000..1000) and inside with 1000 (-1000..2000).
    compile("MOVE(1200)\nHOMESET(1000)\nMOVE(1200)\nHOMESET(2000)\nMOVE(1200)");
    // A line can carry several diagnostics, so this picks the first about servo 1 and yields an
    // empty string when there is none.
    auto outOfRange = [&](int line) {
        for (const Diag &d : diagsOf(prog, line))
            if (d.text.startsWith("Out of range...#1="))
                return d.text;
        return QString();
    };
    EXPECT_EQ(outOfRange(0), "Out of range...#1=1200 ->-2000 to 1000");
    EXPECT_EQ(outOfRange(2), QString());
    EXPECT_EQ(outOfRange(4), "Out of range...#1=1200 ->-2000 to 1000");
}

TEST_F(DriverTest, BareHomeSetWordZeroesEveryHomeInTheScan)
{
    compile("MOVE(-1)\nHOMESET");
    EXPECT_EQ(diagsOf(prog, 0).value(1), (Diag{E, "Out of range...#1=-1 ->0 to 3000"}));
    // A HOMESET without parentheses still compiles to a header-only line.
    EXPECT_EQ(prog.mLineCode[1], codeLine(1, {}));
}

TEST_F(DriverTest, NothingOfAnEarlierCompilationSurvives)
{
    // The first program leaves diagnostics behind, from its MOVE and WAIT lines, to show that the
    // second compilation clears them.
    compile("POWER\nPOWER\nPOWER\nMOVE(1,2,3)\nWAIT(0)");
    ASSERT_FALSE(prog.mErrCmt.isEmpty());
    compile("POWER\nPOWER\nPOWER\nMOTIONCALL");
    EXPECT_EQ(prog.mLineLast, 3);
    EXPECT_EQ(prog.mLineCode.size(), 4);
    // MOTIONCALL without parentheses yields an entry with no bytes at all, and the object skips
    // it, ending with the end line at index 4.
    EXPECT_TRUE(prog.mLineCode[3].isEmpty());
    EXPECT_TRUE(prog.mErrCmt.isEmpty());
    EXPECT_EQ(prog.mObj, prog.mLineCode[0] + prog.mLineCode[1] + prog.mLineCode[2] + endLine(4));
}

TEST_F(DriverTest, MinMaxClampsWithTheUpperBoundWinning)
{
    // Arguments read as lower bound, value, upper bound: the value is raised to the lower bound
    // and then capped by the upper, so (0, 5, -1) gives 5 and then -1.
    EXPECT_EQ(ProgClass::MinMax(1, 0, 32000), 1);
    EXPECT_EQ(ProgClass::MinMax(1, 40000, 32000), 32000);
    EXPECT_EQ(ProgClass::MinMax(0, 5, -1), -1);
    EXPECT_EQ(ProgClass::MinMax(5, 0, 10), 5);
}

TEST_F(DriverTest, SlotOutsideTheBoardsRangeIsClamped)
{
    // 200 is clamped to 63, whose slot byte at index 7 is 'o'; -3 is clamped to 0, byte '0'.
    compile("POWER", 200);
    EXPECT_EQ(prog.mFileNo, 63);
    EXPECT_EQ(prog.mLineCode[0].at(7), 'o');
    compile("POWER", -3);
    EXPECT_EQ(prog.mLineCode[0].at(7), '0');
}

TEST_F(DriverTest, CompileExecuteUsesSlotTwo)
{
    // CompileExecute takes no slot, uses 2 and still records the source in mData.
    prog.CompileExecute("Move(0)");
    EXPECT_EQ(prog.mFileNo, 2);
    EXPECT_EQ(prog.mLineCode[0].left(8), QByteArray("*C01CW02"));
    EXPECT_EQ(prog.mData, QByteArray("Move(0)"));
}

// ---- progress and abort ----

class ProgressTest : public CompilerTest {
protected:
    RecordingProgress rec;
    void SetUp() override
    {
        CompilerTest::SetUp();
        // The base SetUp clears the progress target, so the recorder must be installed after it.
        prog.setProgress(&rec);
    }
};

TEST_F(ProgressTest, ReportsEveryStageThenEachLineAndClosesOnce)
{
    compile("POWER\n  wait(5) ;pause");
    EXPECT_EQ(rec.title, "Program Check");
    EXPECT_EQ(rec.starts, 1);
    // Seven stage messages come first, then one per line with its normalised text, trailing
    // comment and blanks gone.
    EXPECT_EQ(rec.messages, (QStringList{"Convert to UTF8...", "Initialize...", "Replace line endings...",
                                         "Replace Space or TAB ...", "Split line...",
                                         "Set default Home position data...",
                                         QString::fromUtf8("ラベル/コメントをチェック..."), "POWER", "wait(5)"}));
    // Stage messages carry -1; line messages carry the line index plus one, and the maximum is the
    // line count.
    EXPECT_EQ(rec.values, (QList<int>{-1, -1, -1, -1, -1, -1, -1, 1, 2}));
    EXPECT_EQ(rec.maximum, 2);
    EXPECT_EQ(rec.closes, 1);
}

TEST_F(ProgressTest, AbortSeenAtLineFiveLeavesLinesZeroToFour)
{
    QString source;
    for (int i = 0; i < 10; ++i)
        source += QString("WAIT(%1)\n").arg(i + 1);
    source.chop(1);
    rec.onMessage = [&](const QString &, int value) {
        if (value == 6)  // the message of line index 5
            rec.abort = true;
    };
    compile(source);
    EXPECT_TRUE(prog.mCompileAbort);
    // The list keeps one entry per source line even when the compilation stopped.
    ASSERT_EQ(prog.mLineCode.size(), 10);
    QByteArray obj;
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        if (i < 5) {
            EXPECT_EQ(prog.mLineCode[i], codeLine(i, bytes({31, 49 + i})));
            obj += prog.mLineCode[i];
        } else {
            EXPECT_TRUE(prog.mLineCode[i].isEmpty());
        }
    }
    EXPECT_EQ(prog.mObj, obj);  // and no end line
    EXPECT_EQ(rec.closes, 1);
}

TEST_F(ProgressTest, AbortBeforeInitialisationLeavesNoLines)
{
    // Asking to abort at the very first message, the UTF-8 stage, stops before Initialize: slot
    // and source are recorded but no line is split.
    rec.onMessage = [&](const QString &, int) { rec.abort = true; };
    compile("POWER\nJUMP(X)", 7);
    EXPECT_TRUE(prog.mCompileAbort);
    EXPECT_EQ(prog.mFileNo, 7);
    EXPECT_EQ(prog.mData, QByteArray("POWER\nJUMP(X)"));
    EXPECT_EQ(prog.mLineLast, -1);
    EXPECT_TRUE(prog.mLineProg.isEmpty());
    EXPECT_TRUE(prog.mLineCode.isEmpty());
    EXPECT_TRUE(prog.mErrCmt.isEmpty());
    EXPECT_EQ(rec.messages.size(), 1);
    // DoClose still runs once on an aborted compilation.
    EXPECT_EQ(rec.closes, 1);
}

TEST_F(ProgressTest, AbortBetweenTheStagesKeepsTheNormalisedLinesOnly)
{
    // Abort at the label-check message: the check still runs and reports A:B, but no statement is
    // compiled, so both line codes stay empty and no object is built.
    rec.onMessage = [&](const QString &text, int) {
        if (text == QString::fromUtf8("ラベル/コメントをチェック..."))
            rec.abort = true;
    };
    compile("POWER ;x\nA:B");
    EXPECT_TRUE(prog.mCompileAbort);
    EXPECT_EQ(prog.mLineProg, (QList<QByteArray>{"POWER", "A:B"}));
    EXPECT_EQ(prog.mLineCode, (QList<QByteArray>{"", ""}));
    EXPECT_EQ(allDiags(prog), (QList<Diag>{{E, "Irregular Label..."}}));
    EXPECT_TRUE(prog.mObj.isEmpty());
}

TEST_F(ProgressTest, ANewCompilationStartsWithAFreshAbortFlag)
{
    // Start on the recorder clears rec.abort and CompileCheck resets mCompileAbort, so the second
    // run can finish.
    rec.onMessage = [&](const QString &, int) { rec.abort = true; };
    compile("POWER");
    ASSERT_TRUE(prog.mCompileAbort);
    rec.onMessage = nullptr;
    compile("POWER");
    EXPECT_FALSE(prog.mCompileAbort);
    EXPECT_EQ(prog.mObj, codeLine(0, bytes({21, 110})) + endLine(1));
}

TEST_F(ProgressTest, ACompilationStartedDuringAnotherIsRefusedAndNeverSendable)
{
    // A second object sharing the recorder; its compilation before the hook is set gives it a
    // result that the refused one must wipe.
    ProgClass other;
    other.setProgress(&rec);
    other.CompileCheck(2, "SOUND");  // an earlier result of the other object
    ASSERT_EQ(other.mLineCode.size(), 1);

    bool innerRan = false;
    // Runs once, at the outer compilation's first line message while it is in progress; innerRan
    // keeps the nested calls from triggering it again.
    rec.onMessage = [&](const QString &, int value) {
        if (value != 1 || innerRan)
            return;
        innerRan = true;
        EXPECT_TRUE(ProgClass::isCompiling());
        other.CompileCheck(2, "POWER");  // e.g. a timer's run-now command
        prog.CompileCheck(2, "SOUND");   // the same object again
    };
    compile("POWER\nWAIT(5)");
    ASSERT_TRUE(innerRan);
    // The refused compilation is marked aborted and leaves no lines and no object, so nothing of
    // it can be sent.
    EXPECT_TRUE(other.mCompileAbort);
    EXPECT_TRUE(other.mLineCode.isEmpty());
    EXPECT_TRUE(other.mObj.isEmpty());
    // The outer compilation went on undisturbed.
    EXPECT_FALSE(prog.mCompileAbort);
    EXPECT_EQ(prog.mObj, codeLine(0, bytes({21, 110})) + codeLine(1, bytes({31, 53})) + endLine(2));
    // The in-progress flag is cleared once the outer compilation ends.
    EXPECT_FALSE(ProgClass::isCompiling());
}

TEST_F(ProgressTest, QuittingTheApplicationAbortsACompilation)
{
    rec.onMessage = [&](const QString &, int value) {
        if (value == 2)
            App::mQuitting = true;
    };
    compile("POWER\nPOWER\nPOWER");
    // Cleared at once so the quitting flag does not leak into later tests.
    App::mQuitting = false;
    EXPECT_TRUE(prog.mCompileAbort);
    EXPECT_EQ(prog.mLineCode, (QList<QByteArray>{codeLine(0, bytes({21, 110})), "", ""}));
}

} // namespace
