// Assignments, JUMPIF(, the input reads and the operand check: exact payloads and every
// diagnostic, including the field-width clamps that keep a line readable by the board.

#include "CompilerTestSupport.h"

using namespace compilertest;

namespace {

// One table row: a source line and the exact statement bytes and diagnostics expected for it.
struct ExprCase {
    const char *name;
    const char *source;      // compiled as line 4, after a label LOOP on line 3
    QByteArray statement;    // bytes between the header and CR LF; "" for no code line
    QList<Diag> diags;
};

// Parameterised over ExprCase rows; each row's name becomes the test name.
class ExprTable : public CompilerTest, public ::testing::WithParamInterface<ExprCase> {};

TEST_P(ExprTable, CompilesToExactBytes)
{
    const ExprCase &c = GetParam();
    compile(QString("POWER\nPOWER\nPOWER\n:LOOP\n") + QString::fromUtf8(c.source));
    // No trailing line end, so exactly five lines.
    ASSERT_EQ(prog.mLineCode.size(), 5);
    // An empty statement means the line has no bytes at all, not even a header, unlike a
    // header-only line.
    if (c.statement.isEmpty())
        EXPECT_TRUE(prog.mLineCode[4].isEmpty()) << prog.mLineCode[4].toStdString();
    else
        EXPECT_EQ(prog.mLineCode[4], codeLine(4, c.statement));
    EXPECT_EQ(diagsOf(prog, 4), c.diags);
}

// Statement prefixes, compared as fixed bytes.
const QByteArray kSubst = bytes({21, 54});
const QByteArray kJumpIf = bytes({21, 60});
const QByteArray kInputD = bytes({21, 57});
const QByteArray kInputAdc = bytes({21, 58});

INSTANTIATE_TEST_SUITE_P(
    Assignments, ExprTable,
    ::testing::Values(
        ExprCase{"NoPrecedence", "V05=V01+V02*3", kSubst + "V0001V0002aN0003m=V0005", {}},
        ExprCase{"IndirectDestination", "(N399=0-5", kSubst + "N0000N0005s=@N018?", {}},
        ExprCase{"IndirectBothSides", "(V2)=(N10)/(V3)", kSubst + "@N000:@V0003d=@V0002", {}},
        ExprCase{"ServoReference", "V01=R24-R01", kSubst + "R0017R0000s=V0001", {}},
        ExprCase{"Exor", "V03=V01 exor V02", kSubst + "V0001V0002x=V0003", {}},
        ExprCase{"Or", "V03=V01 or V02", kSubst + "V0001V0002u=V0003", {}},
        ExprCase{"AndAnyCase", "v03=v01 AND v02", kSubst + "V0001V0002v=V0003", {}},
        ExprCase{"Copy", "V10=V722", kSubst + "V02=2=V000:", {}},
        ExprCase{"SecondEqualsIgnored", "V01=5=7", kSubst + "N0005=V0001", {}},
        ExprCase{"FractionMadeWhole", "V01=1.9", kSubst + "N0001=V0001", {}},
        ExprCase{"PastTheBoardsVariablesSilently", "V900=1", kSubst + "N0001=V0384", {}},
        ExprCase{"FourDigitFieldHoldsAtMost65535", "V01=65535+65536", kSubst + "N????N????a=V0001",
                 {{E, "Out of range...65536 -> 0 to 65535"}}},
        ExprCase{"VariableTooWideForItsField", "V99999=V70000", kSubst + "V????" "=V????",
                 {{E, "Out of range...V70000 -> 0 to 65535"}, {E, "Out of range...V99999 -> 0 to 65535"}}},
        ExprCase{"ServoZeroWouldBeNegative", "V01=R00", kSubst + "R0000=V0001",
                 {{E, "Out of range...R00 -> 0 to 65535"}}},
        ExprCase{"OperatorAtTheEnd", "V01=V02+", "", {{E, "Wrong data type...V01=V02+"}}},
        ExprCase{"OperatorAtTheStart", "V01=*V02", "", {{E, "Wrong data type...V01=*V02"}}},
        ExprCase{"TwoOperatorsInARow", "V01=V02+-V03", "", {{E, "Wrong data type...V01=V02+-V03"}}},
        ExprCase{"EmptyRightSide", "V01=", "", {{E, "Wrong data type...V01="}}},
        ExprCase{"EmptyDestination", "=5", "", {{E, "Wrong data type...=5"}}}),
    [](const ::testing::TestParamInfo<ExprCase> &info) { return std::string(info.param.name); });

// Each jump carries three six-character targets, for less, equal and greater in that order; each
// is the label's line, 000003 here, or @@@@@@ where that outcome does not jump, so >= fills the
// last two and # the first and last.
INSTANTIATE_TEST_SUITE_P(
    ConditionalJumps, ExprTable,
    ::testing::Values(
        ExprCase{"GreaterOrEqual", "JUMPIF(V01,>=,10,LOOP)", kJumpIf + "V0001N000:@@@@@@000003000003", {}},
        ExprCase{"NotEqual", "JUMPIF(V01,#,10,LOOP)", kJumpIf + "V0001N000:000003@@@@@@000003", {}},
        ExprCase{"Equal", "jumpif(v01,=,v02,loop)", kJumpIf + "V0001V0002@@@@@@000003@@@@@@", {}},
        ExprCase{"Less", "JUMPIF(V01,<,5,LOOP)", kJumpIf + "V0001N0005000003@@@@@@@@@@@@", {}},
        ExprCase{"LessServo", "JUMPIF(R24,<,722,LOOP)", kJumpIf + "R0017N02=2000003@@@@@@@@@@@@", {}},
        ExprCase{"LessOrEqual", "JUMPIF(V01,<=,0,LOOP)", kJumpIf + "V0001N0000000003000003@@@@@@", {}},
        ExprCase{"Greater", "JUMPIF(V01,>,0,LOOP)", kJumpIf + "V0001N0000@@@@@@@@@@@@000003", {}},
        ExprCase{"ThreeFields", "JUMPIF(V01,=,V02)", "", {{E, "Number of data is incorrect...3"}}},
        ExprCase{"ParenthesisCutsTheArguments", "JUMPIF(V01,=,(V02),LOOP)", "",
                 {{E, "Number of data is incorrect...3"}}},
        ExprCase{"UnknownComparison", "JUMPIF(V01,=>,1,LOOP)", "", {{E, "Wrong data type...=>"}}},
        ExprCase{"LabelNotFound", "JUMPIF(V01,=,1,NOWHERE)", "", {{E, "Not found the label...V01,=,1,NOWHERE"}}},
        ExprCase{"FirstOperandOutOfRange", "JUMPIF(V723,=,1,LOOP)", "", {{E, "Out of range...V723 -> V00 to V722"}}},
        ExprCase{"SecondOperandServoOutOfRange", "JUMPIF(V01,=,R25,LOOP)", "",
                 {{E, "Out of range...R25 -> R01 to R24"}}},
        ExprCase{"ServoZero", "JUMPIF(R00,=,1,LOOP)", "", {{E, "Out of range...R00 -> R01 to R24"}}},
        ExprCase{"OperandThatIsNothing", "JUMPIF(abc,=,1,LOOP)", "", {{E, "Wrong data type...abc"}}},
        ExprCase{"SecondOperandThatIsNothing", "JUMPIF(V01,=,x1,LOOP)", "", {{E, "Wrong data type...x1"}}},
        ExprCase{"NumberTooWideIsClamped", "JUMPIF(V01,=,70000,LOOP)", kJumpIf + "V0001N????@@@@@@000003@@@@@@",
                 {{E, "Out of range...70000 -> 0 to 65535"}}},
        ExprCase{"NegativeNumberIsClamped", "JUMPIF(-1,=,V01,LOOP)", kJumpIf + "N0000V0001@@@@@@000003@@@@@@",
                 {{E, "Out of range...-1 -> 0 to 65535"}}}),
    [](const ::testing::TestParamInfo<ExprCase> &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Inputs, ExprTable,
    ::testing::Values(
        ExprCase{"DigitalRead", "V05=INPUTD", kInputD + "05", {}},
        ExprCase{"DigitalReadAnyCase", "v127=inputd", kInputD + "7?", {}},
        ExprCase{"DigitalReadPastItsRangeWarns", "V200=INPUTD", kInputD + "<8",
                 {{W, "Out of range...V200 -> V00 to V127"}}},
        ExprCase{"DigitalReadTooWideIsClamped", "V300=INPUTD", kInputD + "??",
                 {{W, "Out of range...V300 -> V00 to V127"}, {E, "Out of range...V300 -> V00 to V255"}}},
        ExprCase{"DigitalReadWithoutV", "X=INPUTD", kInputD + "00", {}},
        ExprCase{"AnalogRead", "V10=INPUTADC(3)", kInputAdc + "30:", {}},
        ExprCase{"AnalogChannelOutOfRange", "V10=INPUTADC(9)", kInputAdc + "70:", {{E, "Out of range...9 -> 0 to 7"}}},
        ExprCase{"AnalogChannelNegative", "V10=INPUTADC(-2)", kInputAdc + "00:", {{E, "Out of range...-2 -> 0 to 7"}}},
        ExprCase{"AnalogChannelVariable", "V10=INPUTADC(V03)", kInputAdc + "V030:", {}},
        ExprCase{"AnalogChannelVariableLowerCase", "V10=INPUTADC(v03)", kInputAdc + "V030:", {}},
        ExprCase{"AnalogChannelVariableOutOfRange", "V10=INPUTADC(V999)", "", {{E, "Out of range...V999 -> V00 to V722"}}},
        ExprCase{"AnalogChannelThatIsNothing", "V10=INPUTADC(abc)", "", {{E, "Wrong data type...abc"}}},
        ExprCase{"AnalogChannelWithTrailingText", "V10=INPUTADC(V03x)", "", {{E, "Wrong data type...V03x"}}},
        ExprCase{"AnalogDestinationWarns", "V723=INPUTADC(1)", kInputAdc + "1??",
                 {{W, "Out of range...V723 -> V00 to V722"}, {E, "Out of range...V723 -> V00 to V255"}}},
        ExprCase{"AnalogDestinationTooWideForItsField", "V300=INPUTADC(1)", kInputAdc + "1??",
                 {{E, "Out of range...V300 -> V00 to V255"}}}),
    [](const ::testing::TestParamInfo<ExprCase> &info) { return std::string(info.param.name); });

// Calls CheckVNR, GetVNR and GetOperator directly on a compiled object.
class OperandTest : public CompilerTest {};

TEST_F(OperandTest, CheckVnrRangesAndMessages)
{
    // Indirect operands may omit the closing parenthesis and use lower case, and the range message
    // echoes the operand as written; "1O0", with a letter O, and the empty operand fail without
    // any diagnostic.
    struct Case {
        const char *operand;
        bool ok;
        const char *message;
    } cases[] = {
        {"V00", true, nullptr},
        {"V722", true, nullptr},
        {"V723", false, "Out of range...V723 -> V00 to V722"},
        {"R01", true, nullptr},
        {"R24", true, nullptr},
        {"R00", false, "Out of range...R00 -> R01 to R24"},
        {"R25", false, "Out of range...R25 -> R01 to R24"},
        {"(N0", true, nullptr},
        {"(N723)", false, "Out of range...(N723) -> (N00 to (N722"},
        {"(V722)", true, nullptr},
        {"(v723", false, "Out of range...(v723 -> (V00 to (V722"},
        {"12", true, nullptr},
        {"-3.5", true, nullptr},
        {"1O0", false, nullptr},
        {"", false, nullptr},
    };
    // A compilation first puts prog in a usable state; each case then clears the diagnostics so
    // only its own are compared.
    compile("POWER");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operand);
        prog.mErrCmt.clear();
        EXPECT_EQ(prog.CheckVNR(c.operand), c.ok);
        if (c.message)
            EXPECT_EQ(allDiags(prog), (QList<Diag>{{E, c.message}}));
        else
            EXPECT_TRUE(prog.mErrCmt.isEmpty());
    }
}

TEST_F(OperandTest, GetVnrAndGetOperatorCodes)
{
    compile("POWER");
    // Blanks around an operand are trimmed; servo numbers are stored one less, so R24 is 0017,
    // that is 23 in base 16, and indirect operands keep their letter after '@'.
    EXPECT_EQ(prog.GetVNR(" V05 ", "0000"), QByteArray("V0005"));
    EXPECT_EQ(prog.GetVNR("R01", "0000"), QByteArray("R0000"));
    EXPECT_EQ(prog.GetVNR("R24", "0000"), QByteArray("R0017"));
    EXPECT_EQ(prog.GetVNR("(N399", "0000"), QByteArray("@N018?"));
    EXPECT_EQ(prog.GetVNR("(V12)", "0000"), QByteArray("@V000<"));
    // A plain number takes N: 1200 is 4B0 in base 16, written 04;0.
    EXPECT_EQ(prog.GetVNR("1200", "0000"), QByteArray("N04;0"));
    EXPECT_TRUE(prog.mErrCmt.isEmpty());
    const struct {
        const char *op;
        const char *letter;
    } ops[] = {{"+", "a"}, {" - ", "s"}, {"*", "m"}, {"/", "d"}, {"AND", "v"},
               {"Or", "u"}, {"exor", "x"}, {"", ""}, {"%", ""}, {"++", ""}};
    // Operator words match in any case and with blanks around them; empty, unknown or doubled
    // operators give an empty code.
    for (const auto &o : ops) {
        SCOPED_TRACE(o.op);
        EXPECT_EQ(prog.GetOperator(o.op), QByteArray(o.letter));
    }
}

TEST_F(OperandTest, CodeLineLengthsOfTheFixedFormStatements)
{
    compile(":L\nJUMPIF(V01,=,R24,L)\nV05=INPUTD\nV10=INPUTADC(3)");
    // 46 bytes: 14 header, 2 prefix, two 5-byte operands, three 6-byte targets and CR LF; INPUTD
    // gives 14 + 2 + 2 + 2 = 20, and INPUTADC one more for the channel digit.
    EXPECT_EQ(prog.mLineCode[1].size(), 46);
    EXPECT_EQ(prog.mLineCode[2].size(), 20);
    EXPECT_EQ(prog.mLineCode[3].size(), 21);
}

} // namespace
