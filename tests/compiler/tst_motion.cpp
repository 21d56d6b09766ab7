// Motion and device statements: the exact bytes of every form and every diagnostic.

#include "CompilerTestSupport.h"

using namespace compilertest;

namespace {

// Builds a MOVE( statement: bytes 21 and 75, the servo fields in order, then the time field.
QByteArray moveOf(const QList<QByteArray> &servos, const QByteArray &time)
{
    QByteArray out = bytes({21, 75});
    for (const QByteArray &s : servos)
        out += s;
    return out + time;
}

// n copies of one field.
QList<QByteArray> repeat(const QByteArray &code, int n)
{
    return QList<QByteArray>(n, code);
}

// n zeros joined by commas, so zeros(3) is "0,0,0".
QString zeros(int n)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << "0";
    return l.join(',');
}

// One source line with the exact statement bytes and diagnostics it must give.
struct StatementCase {
    const char *name;
    QString source;          // one line, compiled as line 0 of slot 2
    // Statement bytes after the 14-byte header: HOMEPOS is the single byte 23, and the rest start
    // with 21 and a second byte, such as 72 for HOMESET(, 111 for MOTORSPEED with '0', '1' or the
    // whole word, and 113 for GETSVSTATUS( with 48 + n, so 23 is 'G'.
    QByteArray statement;    // bytes between the header and CR LF
    // Out-of-range values are written at the nearest end of their range: MOTORSPEED(2) as '1',
    // GETSVSTATUS(-4) as '0', and 3200 in HOMESET( as 3000. A HOMESET( field of the wrong type is
    // written as 0.
    QList<Diag> diags;
    // When set, the line must compile to no bytes at all, not even the header.
    bool noLine = false;
};

// Each StatementCase is compiled on its own as a one-line program.
class MotionTable : public CompilerTest, public ::testing::WithParamInterface<StatementCase> {};

TEST_P(MotionTable, CompilesToExactBytes)
{
    const StatementCase &c = GetParam();
    compile(c.source);
    // A one-line source must give exactly one line entry, even when that entry is empty.
    ASSERT_EQ(prog.mLineCode.size(), 1);
    if (c.noLine)
        EXPECT_TRUE(prog.mLineCode[0].isEmpty());
    else
        EXPECT_EQ(prog.mLineCode[0], codeLine(0, c.statement));
    EXPECT_EQ(diagsOf(prog, 0), c.diags);
}

// A time field is 'N' and four nibble bytes, each 48 plus a hex digit: 760 is hex 02F8, written
// "02?8", since F is 15 and 48 + 15 is '?'.
const QByteArray kT760 = "N02?8";
// 1200 is hex 04B0, written "04;0"; it is the time for X, an empty field, an expression or a
// variable out of range, while a list too short to hold a time gets 760. Likewise 1440 gives
// "05:0", 300 gives "012<", and 32000, where 40000 ends, gives "7=00".
const QByteArray kT1200 = "N04;0";

// Servo fields are '+' or '-' with a position (0 is "+", never the kept form), the kept form, or V
// with a variable. With home 1500, 1600 is reported and written as +1500, bytes 43, 139, 220,
// since 11 * 128 + 92 = 1500. Fractions are cut toward zero, 1e2 is 100, and a number beyond int
// is reported as 2147483647. Servo numbers and junk keep the servo silently, and a field starting
// with a parenthesis ends the list.
INSTANTIATE_TEST_SUITE_P(
    Statements, MotionTable,
    ::testing::Values(
        // MOVE( with home 1500 everywhere: relative limits -1500..1500.
        StatementCase{"MoveFull", "MOVE(100,-200,X,V05," + zeros(20) + ",1440)",
                      moveOf(QList<QByteArray>{spos(100), spos(-200), keep(), bytes({86, 128, 133})}
                                 + repeat(spos(0), 20),
                             "N05:0"),
                      {}},
        StatementCase{"MoveZeroIsPlusNotKeep", "MOVE(0,-1," + zeros(22) + ",1200)",
                      moveOf(QList<QByteArray>{bytes({43, 128, 128}), bytes({45, 128, 129})} + repeat(spos(0), 22),
                             kT1200),
                      {}},
        StatementCase{"MoveLowerCase", "move(x,v05," + zeros(22) + ",760)",
                      moveOf(QList<QByteArray>{keep(), bytes({86, 128, 133})} + repeat(spos(0), 22), kT760), {}},
        StatementCase{"MoveTwentyFourValuesGetsTime760", "MOVE(" + zeros(24) + ")",
                      moveOf(repeat(spos(0), 24), kT760), {{E, "Number of data is incorrect...24"}}},
        StatementCase{"MoveTenValuesKeepsTheRest", "MOVE(" + zeros(10) + ")",
                      moveOf(repeat(spos(0), 10) + repeat(keep(), 14), kT760), {{E, "Number of data is incorrect...10"}}},
        StatementCase{"MoveTwentySixFieldsIgnoresTheLast", "MOVE(" + zeros(24) + ",300,999)",
                      moveOf(repeat(spos(0), 24), "N012<"), {{E, "Number of data is incorrect...26"}}},
        StatementCase{"MoveEmptyListCountsOneField", "MOVE()", moveOf(repeat(keep(), 24), kT760),
                      {{E, "Number of data is incorrect...1"}}},
        StatementCase{"MoveTimeXIs1200", "MOVE(" + zeros(24) + ",X)", moveOf(repeat(spos(0), 24), kT1200), {}},
        StatementCase{"MoveEmptyTimeIs1200", "MOVE(" + zeros(24) + ",)", moveOf(repeat(spos(0), 24), kT1200), {}},
        StatementCase{"MoveTimeZeroWarns", "MOVE(" + zeros(24) + ",0)", moveOf(repeat(spos(0), 24), "N0000"),
                      {{W, "Check value...t=0"}}},
        StatementCase{"MoveTime40000Warns", "MOVE(" + zeros(24) + ",40000)", moveOf(repeat(spos(0), 24), "N7=00"),
                      {{W, "Check value...t=40000"}}},
        StatementCase{"MoveTimeExpressionIs1200", "MOVE(" + zeros(24) + ",0-5)", moveOf(repeat(spos(0), 24), kT1200), {}},
        StatementCase{"MoveTimeMinus5", "MOVE(" + zeros(24) + ",-5)", moveOf(repeat(spos(0), 24), "N0000"),
                      {{W, "Check value...t=-5"}}},
        StatementCase{"MoveTime32000", "MOVE(" + zeros(24) + ",32000)", moveOf(repeat(spos(0), 24), "N7=00"), {}},
        StatementCase{"MoveTimeVariable", "MOVE(" + zeros(24) + ",V10)", moveOf(repeat(spos(0), 24), "V000:"), {}},
        StatementCase{"MoveTimeServo", "MOVE(" + zeros(24) + ",R01)", moveOf(repeat(spos(0), 24), "R0000"), {}},
        StatementCase{"MoveTimeVariableOutOfRange", "MOVE(" + zeros(24) + ",V723)", moveOf(repeat(spos(0), 24), kT1200),
                      {{E, "Out of range...V723 -> V00 to V722"}}},
        StatementCase{"MoveValueAboveTheRelativeLimit", "MOVE(1600," + zeros(23) + ",760)",
                      moveOf(QList<QByteArray>{bytes({43, 139, 220})} + repeat(spos(0), 23), kT760),
                      {{E, "Out of range...#1=1600 ->-1500 to 1500"}}},
        StatementCase{"MoveValueBelowTheRelativeLimit", "MOVE(0,0,-2000," + zeros(21) + ",760)",
                      moveOf(QList<QByteArray>{spos(0), spos(0), spos(-1500)} + repeat(spos(0), 21), kT760),
                      {{E, "Out of range...#3=-2000 ->-1500 to 1500"}}},
        StatementCase{"MoveServoNumberAndJunkKeepSilently", "MOVE(R01,1O0,abc," + zeros(21) + ",760)",
                      moveOf(QList<QByteArray>{keep(), keep(), keep()} + repeat(spos(0), 21), kT760), {}},
        StatementCase{"MoveVariableOutOfRangeKeeps", "MOVE(V723," + zeros(23) + ",760)",
                      moveOf(QList<QByteArray>{keep()} + repeat(spos(0), 23), kT760),
                      {{E, "Out of range...V723 -> V00 to V722"}}},
        StatementCase{"MoveParenthesisEndsTheList", "MOVE(1,2,(V3),4)",
                      moveOf(QList<QByteArray>{spos(1), spos(2), keep()} + repeat(keep(), 21), kT760),
                      {{E, "Number of data is incorrect...3"}}},
        StatementCase{"MoveFractionsAndExponents", "MOVE(1.9,-1.9,1e2,+7," + zeros(20) + ",1.5e3)",
                      moveOf(QList<QByteArray>{spos(1), spos(-1), spos(100), spos(7)} + repeat(spos(0), 20), "N05=<"),
                      {}},
        StatementCase{"MoveHugeNumberIsClampedNotWrapped", "MOVE(99999999999999999999," + zeros(23) + ",760)",
                      moveOf(QList<QByteArray>{spos(1500)} + repeat(spos(0), 23), kT760),
                      {{E, "Out of range...#1=2147483647 ->-1500 to 1500"}}},

        // HOMESET(: absolute positions.
        StatementCase{"HomeSetFull", "HOMESET(0,3000,1500,2000,100,200,300,400,500,600,700,800,900,1000,1100,"
                                     "1200,1300,1400,1600,1700,1800,1900,2100,2200)",
                      bytes({21, 72}) + pos(0) + pos(3000) + pos(1500) + pos(2000) + pos(100) + pos(200) + pos(300)
                          + pos(400) + pos(500) + pos(600) + pos(700) + pos(800) + pos(900) + pos(1000) + pos(1100)
                          + pos(1200) + pos(1300) + pos(1400) + pos(1600) + pos(1700) + pos(1800) + pos(1900)
                          + pos(2100) + pos(2200),
                      {}},
        StatementCase{"HomeSetTwentyValuesKeepsTheRest", "HOMESET(" + zeros(20) + ")",
                      bytes({21, 72}) + pos(0).repeated(20) + pos(0).repeated(4),
                      {{E, "Number of data is incorrect...20"}}},
        StatementCase{"HomeSetWrongTypeAndOutOfRange", "HOMESET(1,2,abc,4,5,6,3200,-1," + zeros(16) + ")",
                      bytes({21, 72}) + pos(1) + pos(2) + pos(0) + pos(4) + pos(5) + pos(6) + pos(3000) + pos(0)
                          + pos(0).repeated(16),
                      {{E, "Wrong data type...#3=abc ->0 to 3000"},
                       {E, "Out of range...#7=3200 ->0 to 3000"},
                       {E, "Out of range...#8=-1 ->0 to 3000"}}},

        // Device statements.
        StatementCase{"MotorSpeedAlone", "MOTORSPEED", bytes({21, 111}) + "MOTORSPEED", {}},
        StatementCase{"MotorSpeedEmpty", "MOTORSPEED()", bytes({21, 111}) + "MOTORSPEED", {}},
        StatementCase{"MotorSpeedOne", "motorspeed(1)", bytes({21, 111, '1'}), {}},
        StatementCase{"MotorSpeedZero", "MOTORSPEED(0)", bytes({21, 111, '0'}), {}},
        StatementCase{"MotorSpeedTwo", "MOTORSPEED(2)", bytes({21, 111, '1'}), {{E, "Out of range...2 -> 0 or 1"}}},
        StatementCase{"MotorSpeedNegative", "MOTORSPEED(-1)", bytes({21, 111, '0'}),
                      {{E, "Out of range...-1 -> 0 or 1"}}},
        StatementCase{"GetSvStatusFirst", "GETSVSTATUS(0)", bytes({21, 113, '0'}), {}},
        StatementCase{"GetSvStatusLast", "GETSVSTATUS(23)", bytes({21, 113, 'G'}), {}},
        StatementCase{"GetSvStatus24", "GETSVSTATUS(24)", bytes({21, 113, 'G'}), {{E, "Out of range...24 -> 0 to 23"}}},
        StatementCase{"GetSvStatusNegative", "GETSVSTATUS(-4)", bytes({21, 113, '0'}),
                      {{E, "Out of range...-4 -> 0 to 23"}}},
        StatementCase{"HomePos", "HOMEPOS", bytes({23}), {}},
        StatementCase{"Power", "POWER", bytes({21, 110}), {}},
        StatementCase{"PowerWithTextAfter", "POWER(1) and more", bytes({21, 110}), {}},
        StatementCase{"Sound", "sound", bytes({21, 115}), {}},
        StatementCase{"TorqueSet", "TORQUESET", bytes({21, 118}), {}},
        StatementCase{"SvRead", "SVREAD", bytes({21, 112}), {}},
        StatementCase{"IrTx", "IRTX", bytes({21, 114}), {}},
        StatementCase{"SdWrite", "SDWRITE", bytes({21, 116}), {}},
        StatementCase{"SdRead", "SDREAD", bytes({21, 117}), {}},
        StatementCase{"MotionCallHasNoLine", "MOTIONCALL(walk)", {}, {}, true}),
    [](const ::testing::TestParamInfo<StatementCase> &info) { return std::string(info.param.name); });

TEST_F(CompilerTest, MoveIsComparedWithTheHomeSetByAnEarlierLine)
{
    compile("HOMESET(2000," + zeros(23) + ")\nMOVE(1200," + zeros(23) + ",760)");
    EXPECT_EQ(diagsOf(prog, 1), (QList<Diag>{{E, "Out of range...#1=1200 ->-2000 to 1000"}}));
    EXPECT_EQ(prog.mLineCode[1].mid(16, 3), spos(1000));
}

TEST_F(CompilerTest, HomeSetShortListFillsFromTheHomesInForce)
{
    compile("HOMESET(7,8)\nHOMESET(9)");
    // The scan has set every home from the last HOMESET line (missing fields 0) before the
    // first line is compiled; that line fills servos 3 to 24 from those homes.
    QByteArray expected = bytes({21, 72}) + pos(7) + pos(8) + pos(0).repeated(22);
    EXPECT_EQ(prog.mLineCode[0], codeLine(0, expected));
    // The second line continues from what the first one set.
    expected = bytes({21, 72}) + pos(9) + pos(8) + pos(0).repeated(22);
    EXPECT_EQ(prog.mLineCode[1], codeLine(1, expected));
    EXPECT_EQ(diagsOf(prog, 1), (QList<Diag>{{E, "Number of data is incorrect...1"}}));
}

TEST_F(CompilerTest, HomesOutsideTheBoardsRangeAreTakenAtItsEnds)
{
    // Servo 2's home of 5000 counts as 3000, so the relative range is -3000 to 0 and -4000 is
    // written as -3000. Offset 19 is the second servo field.
    CMDModule::gHm[1] = 5000;  // the link sends it as 3000
    compile("MOVE(0,-4000," + zeros(22) + ",760)");
    EXPECT_EQ(diagsOf(prog, 0), (QList<Diag>{{E, "Out of range...#2=-4000 ->-3000 to 0"}}));
    EXPECT_EQ(prog.mLineCode[0].mid(19, 3), spos(-3000));
}

class LimitsTest : public CompilerTest {
protected:
    // Switches caution limits on and sets the given servo's cautionMin in row 0 and cautionMax in
    // row 3.
    void useLimits(int servo, int cautionMin, int cautionMax)
    {
        PreferModule::gServoErrorOutOfRange = true;
        PreferModule::gServoMaxMinAngle[0][servo] = cautionMin;
        PreferModule::gServoMaxMinAngle[3][servo] = cautionMax;
    }
};

TEST_F(LimitsTest, CautionLimitsNarrowTheRangeWhenSwitchedOn)
{
    // Caution limits 1000 to 2000 minus the home of 1500 give -500 to 500, narrower than the
    // board's -1500 to 1500, so 600 is reported and written as +500.
    useLimits(0, 1000, 2000);
    compile("MOVE(600,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,760)");
    EXPECT_EQ(diagsOf(prog, 0), (QList<Diag>{{E, "Out of range...#1=600 ->-500 to 500"}}));
    EXPECT_EQ(prog.mLineCode[0].mid(16, 3), spos(500));
}

TEST_F(LimitsTest, CautionLimitsNeverWidenTheBoardRange)
{
    // Caution limits of -500 to 4000 lie outside 0 to 3000, so the board range still applies and
    // -1600 is reported against -1500 to 1500.
    useLimits(0, -500, 4000);
    compile("MOVE(-1600," + zeros(23) + ",760)");
    EXPECT_EQ(diagsOf(prog, 0), (QList<Diag>{{E, "Out of range...#1=-1600 ->-1500 to 1500"}}));
}

TEST_F(LimitsTest, CrossedLimitsReportEveryValueAndEndAtTheUpperOne)
{
    // A minimum of 2000 above a maximum of 1000 gives the range 500 to -500, which no value
    // satisfies. Every value, 0 included, is reported and written as -500, the upper caution limit
    // less the home.
    useLimits(0, 2000, 1000);
    for (int v : {-100, 0, 700}) {
        SCOPED_TRACE(v);
        compile(QString("MOVE(%1,").arg(v) + zeros(23) + ",760)");
        EXPECT_EQ(diagsOf(prog, 0),
                  (QList<Diag>{{E, QString("Out of range...#1=%1 ->500 to -500").arg(v)}}));
        EXPECT_EQ(prog.mLineCode[0].mid(16, 3), spos(-500));
    }
}

TEST_F(LimitsTest, LimitsOffUseTheWholeBoardRange)
{
    // With the switch off the caution angles are ignored; 1400 to 1600 would otherwise allow only
    // -100 to 100 and report 1000.
    PreferModule::gServoErrorOutOfRange = false;
    PreferModule::gServoMaxMinAngle[0].fill(1400);
    PreferModule::gServoMaxMinAngle[3].fill(1600);
    compile("MOVE(1000," + zeros(23) + ",760)");
    EXPECT_TRUE(prog.mErrCmt.isEmpty());
}

} // namespace
