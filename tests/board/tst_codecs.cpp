// Unit tests of the board protocol layer: the position code, the hex codecs, every
// command frame, the request step tables, the position-reply parser and the shared
// robot state they all read.
#include "robotstate/AngleClass.h"
#include "board/CMDModule.h"
#include "robotdata/QKModule.h"
#include "robotdata/WindowLinks.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using CMDModule::kServoCount;

// Builds a byte array from integer byte values. Each value is narrowed to char, so 139 is stored
// as the byte 0x8B and the comparisons below read as unsigned codes.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// "*C01" + letters and payload + CR LF.
QByteArray cmd(const QByteArray &body)
{
    return QByteArray("*C01") + body + "\r\n";
}

// Adds every byte as 0..255 and keeps the low eight bits, which is the check byte the
// memory-address frame ends with. For "*C01MD0462\r\n" the bytes add up to 578, and 578 & 0xFF is
// 66, the check byte in the 1122 case below.
uint8_t lowSum(const QByteArray &data)
{
    unsigned sum = 0;
    for (char c : data)
        sum += uint8_t(c);
    return uint8_t(sum & 0xFF);
}

// Two-byte position code of v, the form in which the frame builders put a position on the wire.
QByteArray codeOf(int v)
{
    return AngleClass(v).HL();
}

// Codes of the home positions; only valid while every home lies in 0..3000.
QByteArray homeCodes()
{
    QByteArray out;
    for (int32_t v : CMDModule::gHm)
        out += codeOf(v);
    return out;
}

// Codes of the current positions; only valid while every position lies in 0..3000.
QByteArray poseCodes()
{
    QByteArray out;
    for (const auto &sv : CMDModule::gSv)
        out += codeOf(sv->Dv());
    return out;
}

// DefaultHomeSet runs before ResetHomeSet so that the positions are rebuilt from the default home
// values. The remaining lines clear every other global a test may have written, including the pose
// window pointer, which may still point at a fake that lived on a test's stack.
void resetRobotState()
{
    CMDModule::DefaultHomeSet();
    CMDModule::ResetHomeSet();
    CMDModule::gSpeed = 0;
    CMDModule::gTeachData = {};
    CMDModule::gTorqueOnOffData.clear();
    CMDModule::gIRCode = {};
    CMDModule::gAddressRequest = 0;
    QKModule::gPw = nullptr;
}

class BoardFixture : public ::testing::Test {
protected:
    // Initialisation and reset run both before and after each test, so no global state passes from
    // one test to the next in either order of execution.
    void SetUp() override
    {
        CMDModule::Initilize();
        resetRobotState();
    }
    void TearDown() override
    {
        CMDModule::Initilize();
        resetRobotState();
    }
};

class FramesTest : public BoardFixture {};
class GetCMDTest : public BoardFixture {};
class ResultSRTest : public BoardFixture {};
class RobotStateTest : public BoardFixture {};

// Stands in for the pose editor. Records every control write with the two flags seen at
// that moment, and behaves like the real change handlers: a hold box consumes
// mStopTorqueChange, and a position field written by a reply stores its own limited value.
class FakePoseWindow : public PoseWindowLink {
public:
    // One control write: the text or tick written, and both window flags as they stood at the
    // moment of the call.
    struct Call {
        int servo;
        QString text;
        bool ticked;
        bool stopAngle;
        bool stopTorqueChange;
    };
    // A value written to a position field while mStopAngle is set is capped at this limit. A test
    // can then tell whether the parser's own value or the field's capped value ends up in the
    // servo.
    static constexpr int kFieldLimit = 2000;

    std::vector<Call> lockCalls;
    std::vector<Call> rotCalls;
    std::vector<Call> torqCalls;

    void ButtonEnableDisable() override {}
    void StartTeachingWait() override {}
    bool onlineItemPushed() const override { return false; }

    void setLockCB(int servo, bool ticked) override
    {
        lockCalls.push_back({servo, {}, ticked, mStopAngle, mStopTorqueChange});
        // The flag is cleared after each box, so a later box sees it set only if the caller set it
        // again before that write.
        mStopTorqueChange = false;
    }
    void setRotEF(int servo, const QString &text) override
    {
        rotCalls.push_back({servo, text, false, mStopAngle, mStopTorqueChange});
        // Only a write made by a reply (mStopAngle set) feeds back into the servo position, as the
        // real field change handler does.
        if (mStopAngle)
            CMDModule::gSv[servo]->Dv(std::min(text.toInt(), kFieldLimit));
    }
    void setTorqEF(int servo, const QString &text) override
    {
        torqCalls.push_back({servo, text, false, mStopAngle, mStopTorqueChange});
    }
};

// ---------------------------------------------------------------------------------------
// AngleClass

TEST(AngleClassTest, ValueGivesTwoByteCodeAndText)
{
    struct Case {
        int value;
        int high;
        int low;
    };
    // Each code decodes as high*128 + low - 16512. For 1500: high = 128 + 1500/128 = 139 and low =
    // 128 + 1500%128 = 220, and 139*128 + 220 - 16512 = 1500. Negative values take truncating
    // division, so -200 gives 127 and 56.
    const Case cases[] = {
        {0, 128, 128},   {1500, 139, 220}, {3000, 151, 184}, {-1, 128, 127},
        {127, 128, 255}, {128, 129, 128},  {-200, 127, 56},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        AngleClass fromCtor(c.value);
        // Starting from a different value checks that the Dv setter rewrites the code and the text
        // as fully as the constructor does.
        AngleClass reused(2222);
        reused.Dv(c.value);
        for (const AngleClass *a : {&fromCtor, &reused}) {
            EXPECT_EQ(a->HL(), bytes({c.high, c.low}));
            EXPECT_EQ(a->Dv(), c.value);
            EXPECT_EQ(a->Ds(), QString::number(c.value));
        }
        // Decoding the produced code must give back the original value.
        EXPECT_EQ(AngleClass(fromCtor.HL()).Dv(), c.value);
    }
}

TEST(AngleClassTest, ValueBeyondRangeWrapsOnlyInTheCode)
{
    // 16384/128 = 128, so the high byte 128 + 128 = 256 wraps to 0, while Dv and Ds keep the
    // value. Decoding {0, 128} gives 0 + 128 - 16512 = -16384.
    AngleClass a(16384);
    EXPECT_EQ(a.HL(), bytes({0, 128}));
    EXPECT_EQ(a.Dv(), 16384);
    EXPECT_EQ(a.Ds(), QStringLiteral("16384"));
    EXPECT_EQ(AngleClass(a.HL()).Dv(), -16384);
}

TEST(AngleClassTest, CodeGivesValue)
{
    struct Case {
        QByteArray code;
        int value;
        QByteArray hl;  // what HL() returns afterwards
    };
    // {255, 255} is the largest code, 255*128 + 255 - 16512 = 16383. A third byte is ignored, and
    // HL() drops it afterwards.
    const Case cases[] = {
        {bytes({139, 220}), 1500, bytes({139, 220})},
        {bytes({0, 0}), -16512, bytes({0, 0})},
        {bytes({255, 255}), 16383, bytes({255, 255})},
        {bytes({139, 220, 65}), 1500, bytes({139, 220})},
        // A missing byte counts as 128; HL() keeps only the bytes given.
        {bytes({139}), 1408, bytes({139})},
        {QByteArray(), 0, QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.code));
        AngleClass fromCtor(c.code);
        AngleClass reused(3000);
        reused.HL(c.code);
        for (const AngleClass *a : {&fromCtor, &reused}) {
            EXPECT_EQ(a->Dv(), c.value);
            EXPECT_EQ(a->Ds(), QString::number(c.value));
            EXPECT_EQ(a->HL(), c.hl);
        }
    }
}

TEST(AngleClassTest, RoundTripsWholeCodeRange)
{
    // Failures are collected so that one message reports how many values fail, instead of stopping
    // at the first.
    std::vector<int> wrong;
    // Every value from -16511 up to the largest code, 16383, must encode to exactly two bytes and
    // decode back to itself.
    for (int v = -16511; v <= 16383; ++v) {
        const QByteArray code = AngleClass(v).HL();
        if (code.size() != 2 || AngleClass(code).Dv() != v)
            wrong.push_back(v);
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " values fail, first " << wrong.front();
}

// ---------------------------------------------------------------------------------------
// FormatHEX / FormatHEXStr

TEST(FormatHexTest, DigitBytesPaddedToTemplate)
{
    struct Case {
        int32_t n;
        QByteArray templ;
        QByteArray expected;
    };
    // Each hex digit becomes the byte '0' + digit, so the digits 10..15 give ':' to '?'. 1200 is
    // 0x4B0; padded to four digits it is 0, 4, 11, 0, which gives the bytes 48, 52, 59, 48.
    const Case cases[] = {
        {1200, "0000", bytes({48, 52, 59, 48})},
        {32000, "0000", bytes({55, 61, 48, 48})},
        {255, "00", bytes({63, 63})},
        {4, "000000", bytes({48, 48, 48, 48, 48, 52})},
        {2748, "0000", bytes({48, 58, 59, 60})},
        {14, "00", bytes({48, 62})},
        {4096, "00", bytes({49, 48, 48, 48})},  // longer than the template: never cut
        {0, "", bytes({48})},
        {0, "0000", bytes({48, 48, 48, 48})},
        {-1, "0000", QByteArray(8, char(63))},  // read as unsigned 32-bit
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.n << " / \"" << c.templ.constData() << '"');
        EXPECT_EQ(CMDModule::FormatHEX(c.n, c.templ), c.expected);
    }
}

TEST(FormatHexTest, UpperCaseDigitsPaddedToTemplate)
{
    struct Case {
        int32_t n;
        QByteArray templ;
        QByteArray expected;
    };
    // Ordinary uppercase hex, left-padded with '0' to the template's length. As with FormatHEX, a
    // result longer than the template is kept whole.
    const Case cases[] = {
        {26, "000000", "00001A"},
        {1000, "000000", "0003E8"},
        {4096, "00", "1000"},
        {-1, "000000", "FFFFFFFF"},
        {5, "abc", "005"},  // only the template's length counts
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.n << " / \"" << c.templ.constData() << '"');
        EXPECT_EQ(CMDModule::FormatHEXStr(c.n, c.templ), c.expected);
    }
}

// ---------------------------------------------------------------------------------------
// Frames

TEST_F(FramesTest, FixedFrames)
{
    // Power pattern with one byte per servo holding 48 + percent, so servo 5 at 100 % is the byte
    // 148.
    QByteArray power;
    for (int i = 0; i < kServoCount; ++i)
        power.append(char(48 + (i == 5 ? 100 : i * 4)));  // byte 148 = 100 %

    struct Case {
        const char *what;
        QByteArray actual;
        QByteArray expected;
    };
    // AInputCMD and DInputCMD add a check byte after the line end. The bytes of "*C01AI\r\n" add
    // up to 367, whose low byte is 111; "*C01DI\r\n" adds up to 370, whose low byte is 114. Speeds
    // 1 and 2 both give TM1.
    const Case cases[] = {
        {"FirmCMD", CMDModule::FirmCMD(), cmd("MR+DATA")},
        {"SpeedCMD(0)", CMDModule::SpeedCMD(0), cmd("TM0")},
        {"SpeedCMD(1)", CMDModule::SpeedCMD(1), cmd("TM1")},
        {"SpeedCMD(2)", CMDModule::SpeedCMD(2), cmd("TM1")},
        {"AInputCMD", CMDModule::AInputCMD(), bytes({42, 67, 48, 49, 65, 73, 13, 10, 111})},
        {"DInputCMD", CMDModule::DInputCMD(), cmd("DI") + bytes({114})},
        {"StopExecCMD", CMDModule::StopExecCMD(), bytes({128, 0, 0, 0, 0, 0, 0, 0})},
        {"TorqueCMD(true)", CMDModule::TorqueCMD(true), cmd("GS" + QByteArray(24, '1'))},
        {"TorqueCMD(false)", CMDModule::TorqueCMD(false), cmd("GS" + QByteArray(24, '0'))},
        {"TorqueCMD(\"10\")", CMDModule::TorqueCMD("10"), cmd("GS10")},
        {"TorquePowerCMD", CMDModule::TorquePowerCMD(power), cmd("TS" + power)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.actual, c.expected);
    }
    // 4 header bytes, "GS", 24 flags and CR LF make 32 bytes.
    EXPECT_EQ(CMDModule::TorqueCMD(true).size(), 32);
}

TEST_F(FramesTest, AddressFrameEndsWithCheckByte)
{
    struct Case {
        int32_t address;
        QByteArray digits;
        int check;
    };
    // The four address nibbles go out as '0' + digit, so 0xABCD becomes ":;<=". The frame is 13
    // bytes: header, "MD", four digits, CR LF and the check byte.
    const Case cases[] = {
        {1122, "0462", 66},
        {1138, "0472", 67},
        {0xABCD, ":;<=", 100},
        {0, "0000", 54},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        CMDModule::gAddressRequest = c.address;
        const QByteArray f = CMDModule::AddressDataCMD(1);
        ASSERT_EQ(f.size(), 13);
        EXPECT_EQ(f, cmd("MD" + c.digits) + bytes({c.check}));
        EXPECT_EQ(uint8_t(f.back()), lowSum(f.chopped(1)));
    }
}

TEST_F(FramesTest, HomeDataClampsToBoardRange)
{
    // 3100 is above the board's 3000 and is sent as the code of 3000 ({151, 184}); -5 is sent as
    // the code of 0 ({128, 128}). The stored home value stays 3100.
    CMDModule::gHm[0] = 3100;
    CMDModule::gHm[1] = -5;
    QByteArray expected = bytes({151, 184, 128, 128});
    for (int i = 2; i < kServoCount; ++i)
        expected += codeOf(CMDModule::gHm[i]);

    EXPECT_EQ(CMDModule::HomeData(), expected);
    EXPECT_EQ(CMDModule::gHm[0], 3100);

    // GetCMD returns the frame of the given step and then advances the step, so starting at 1
    // skips the speed frame of the go-home table.
    int32_t step = 1;  // go home: steps 2 and 3 carry the home positions
    EXPECT_EQ(CMDModule::GetCMD(70, step), cmd("HS" + expected));
    EXPECT_EQ(CMDModule::GetCMD(70, step), cmd("SS" + expected));
}

TEST_F(FramesTest, AngleFrameClampsOnTheWireOnly)
{
    // The same capping as for the home values applies on the wire, but the servo objects keep 3500
    // and -7.
    CMDModule::gSv[0]->Dv(3500);
    CMDModule::gSv[1]->Dv(-7);
    CMDModule::gSv[2]->Dv(1234);
    QByteArray expected = bytes({151, 184, 128, 128});
    for (int i = 2; i < kServoCount; ++i)
        expected += codeOf(CMDModule::gSv[i]->Dv());

    const QByteArray f = CMDModule::AngleCMD();
    EXPECT_EQ(f, cmd("SS" + expected));
    // "*C01SS" is 6 bytes, the 24 servos take 2 bytes each, and CR LF adds 2.
    EXPECT_EQ(f.size(), 6 + 48 + 2);
    EXPECT_EQ(CMDModule::gSv[0]->Dv(), 3500);
    EXPECT_EQ(CMDModule::gSv[1]->Dv(), -7);
}

TEST_F(FramesTest, StatusLinkSequence)
{
    // The CA digit rises by 4 per step as '0' + 0, 4, 8, 12, 16 and 20, which gives '0', '4', '8',
    // '<', '@' and 'D'. After SV1 the table is done and an empty frame follows.
    const QByteArray expected[] = {
        cmd("SV0"), cmd("CA0"), cmd("CA4"), cmd("CA8"), cmd("CA<"),
        cmd("CA@"), cmd("CAD"), cmd("SV1"), QByteArray(),
    };
    int32_t step = 0;
    for (const QByteArray &e : expected) {
        const QByteArray f = CMDModule::GetCMD(190, step);
        SCOPED_TRACE(step);
        EXPECT_EQ(f, e);
    }
    // Every call advances the step, the empty one included, so nine calls leave it at 9.
    EXPECT_EQ(step, 9);
}

TEST_F(FramesTest, IRCodeWriteSendsTwelveEntriesPerBlock)
{
    // Entry 59 is empty, so the fifth block is one entry short. Entry 60 lies past the five blocks
    // of twelve and must never appear in any frame.
    for (int i = 0; i < 59; ++i)
        CMDModule::gIRCode[i] = "IR" + QByteArray::number(i).rightJustified(6, '0');
    CMDModule::gIRCode[59].clear();
    CMDModule::gIRCode[60] = "NOTSENT!";

    int32_t step = 0;
    for (int block = 0; block < 5; ++block) {
        SCOPED_TRACE(block);
        QByteArray entries;
        for (int i = block * 12; i < block * 12 + 12; ++i)
            entries += CMDModule::gIRCode[i];
        const QByteArray f = CMDModule::GetCMD(240, step);
        EXPECT_EQ(f, cmd("CW03" + QByteArray("00000") + char('0' + block) + entries));
        // The size is 8 bytes of "*C01CW03", 6 block digits, 8 bytes per sent entry, and CR LF.
        EXPECT_EQ(f.size(), 8 + 6 + 8 * (block < 4 ? 12 : 11) + 2);
    }
    // After the fifth block the write table ends.
    EXPECT_EQ(CMDModule::GetCMD(240, step), QByteArray());

    // The arguments 0, 6 and 100 produce no frame.
    for (int outside : {0, 6, 100}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(CMDModule::IRCodeWriteCMD(outside), QByteArray());
    }
}

// ---------------------------------------------------------------------------------------
// GetCMD step tables

TEST_F(GetCMDTest, MultiStepRequestsThenEnd)
{
    CMDModule::gTeachData[0] = "101010101010101010101010";
    CMDModule::gSv[5]->Dv(1234);
    CMDModule::gSv[17]->Dv(2999);

    struct Case {
        int32_t code;
        int32_t speed;
        std::vector<QByteArray> frames;  // "" follows
    };
    const QByteArray allOn = cmd("GS" + QByteArray(24, '1'));
    // The online table (1000) and the go-home table (70) both close with a speed frame that
    // follows gSpeed: TM1 for speed 2, TM0 for speed 0. Table 110 sends the first teach pattern,
    // and table 120 sends the current pose.
    const Case cases[] = {
        {1000, 2,
         {cmd("MR+DATA"), cmd("HS" + homeCodes()), cmd("SR"), cmd("TM0"), allOn, cmd("TM1")}},
        {1000, 0,
         {cmd("MR+DATA"), cmd("HS" + homeCodes()), cmd("SR"), cmd("TM0"), allOn, cmd("TM0")}},
        {70, 2, {cmd("TM1"), cmd("HS" + homeCodes()), cmd("SS" + homeCodes()), cmd("TM1")}},
        {70, 0, {cmd("TM1"), cmd("HS" + homeCodes()), cmd("SS" + homeCodes()), cmd("TM0")}},
        {110, 0, {cmd("SR"), cmd("GS" + CMDModule::gTeachData[0])}},
        {120, 0, {cmd("SG"), cmd("SS" + poseCodes()), allOn, cmd("SR")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << " speed " << c.speed);
        CMDModule::gSpeed = c.speed;
        int32_t step = 0;
        for (const QByteArray &e : c.frames) {
            EXPECT_EQ(CMDModule::GetCMD(c.code, step), e) << "step " << step;
        }
        // Past the end of a table, GetCMD keeps returning empty frames but still advances the
        // step, which the final count checks.
        for (int extra = 0; extra < 3; ++extra)
            EXPECT_EQ(CMDModule::GetCMD(c.code, step), QByteArray()) << "step " << step;
        EXPECT_EQ(step, int32_t(c.frames.size()) + 3);
    }
}

TEST_F(GetCMDTest, MemoryReadSendsAddressAtEveryStep)
{
    // Codes 210 to 212 never end. Each call sends the same memory-address frame with its check
    // byte; the test checks 50 steps.
    CMDModule::gAddressRequest = 0x0100;
    QByteArray expected = cmd("MD0100");
    expected.append(char(lowSum(expected)));
    for (int32_t code : {210, 211, 212}) {
        int32_t step = 0;
        for (int call = 1; call <= 50; ++call) {
            SCOPED_TRACE(::testing::Message() << "code " << code << " call " << call);
            ASSERT_EQ(CMDModule::GetCMD(code, step), expected);
            ASSERT_EQ(step, call);
        }
    }
}

TEST_F(GetCMDTest, SingleFrameRequestsOnlyAtFirstStep)
{
    CMDModule::gTeachData[0] = "111100001111000011110000";
    QByteArray power;
    for (int i = 0; i < kServoCount; ++i)
        power.append(char(48 + 50 + i));
    CMDModule::gTeachData[1] = power;
    CMDModule::gTorqueOnOffData = "000000000000111111111111";
    CMDModule::gSv[3]->Dv(777);

    struct Case {
        int32_t code;
        QByteArray expected;
    };
    // Single-frame codes: 90 sends gTeachData[0], 130 sends gTeachData[1] as a power frame, 220
    // sends gTorqueOnOffData, and 80 sends the current pose.
    const Case cases[] = {
        {10, cmd("GS" + QByteArray(24, '1'))},
        {20, cmd("GS" + QByteArray(24, '0'))},
        {30, cmd("MR+DATA")},
        {35, cmd("MR+DATA")},
        {40, cmd("TM0")},
        {50, cmd("TM1")},
        {80, cmd("SS" + poseCodes())},
        {90, cmd("GS111100001111000011110000")},
        {100, cmd("SR")},
        {130, cmd("TS" + power)},
        {140, bytes({128, 0, 0, 0, 0, 0, 0, 0})},
        {200, bytes({42, 67, 48, 49, 65, 73, 13, 10, 111})},
        {201, cmd("DI") + bytes({114})},
        {220, cmd("GS000000000000111111111111")},
        {230, cmd("RR")},
        // unknown codes end at once
        {0, {}},
        {170, {}},
        {180, {}},
        {250, {}},
        {999, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        int32_t step = 0;
        // Known and unknown codes alike advance the step by one per call.
        EXPECT_EQ(CMDModule::GetCMD(c.code, step), c.expected);
        EXPECT_EQ(step, 1);
        EXPECT_EQ(CMDModule::GetCMD(c.code, step), QByteArray());
        EXPECT_EQ(step, 2);
    }
}

// ---------------------------------------------------------------------------------------
// ResultSR

class ResultSRReply {
public:
    // Positions the fake board reports. 17 + 123*i stays between 17 and 2846, positive and below
    // 3000, for every servo except servo 6.
    static std::array<int, kServoCount> boardValues()
    {
        std::array<int, kServoCount> v{};
        for (int i = 0; i < kServoCount; ++i)
            v[i] = 17 + 123 * i;  // none equals its home position
        v[6] = 3500;              // outside 0..3000: taken as reported
        return v;
    }
    static QByteArray codes()
    {
        QByteArray out;
        for (int v : boardValues())
            out += codeOf(v);
        return out;
    }
    // Reply layout: a marker byte, "*A01", two letters, 48 code bytes and CR LF. The 7 in left(7 +
    // 47) counts the marker, "*A01" and the two letters.
    static QByteArray full(const char *letters = "SR")
    {
        return QByteArray("\x06*A01") + letters + codes() + "\r\n";
    }
};

TEST_F(ResultSRTest, TakesPositionsOnlyFromWholeReply)
{
    const auto board = ResultSRReply::boardValues();
    struct Case {
        const char *what;
        QByteArray reply;
        bool decodes;
    };
    const QByteArray sr = ResultSRReply::full("SR");
    // Only a reply with the marker and all 48 code bytes is decoded, whatever comes before the
    // marker. Anything shorter leaves every position as it was, which here is at home.
    const Case cases[] = {
        {"SR reply", sr, true},
        {"SG reply", ResultSRReply::full("SG"), true},
        {"garbage before marker", bytes({1, 2, 3}) + sr, true},
        {"no marker byte", sr.mid(1), false},
        {"no codes", QByteArray("\x06*A01SR\r\n"), false},
        {"cut after 47 code bytes", sr.left(7 + 47), false},
        {"last code byte lost, line end kept", sr.left(7 + 47) + "\r\n", false},
        {"empty", QByteArray(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Home and pose are reset in every case, so an earlier reply that decoded cannot make a
        // later case pass.
        CMDModule::DefaultHomeSet();
        CMDModule::ResetHomeSet();
        CMDModule::ResultSR(c.reply);
        for (int i = 0; i < kServoCount; ++i)
            EXPECT_EQ(CMDModule::gSv[i]->Dv(), c.decodes ? board[i] : CMDModule::gHm[i])
                << "servo " << i;
    }
}

TEST_F(ResultSRTest, WritesPoseFieldsAndKeepsBoardValues)
{
    FakePoseWindow pw;
    QKModule::gPw = &pw;
    const auto board = ResultSRReply::boardValues();

    // board[17] is 2108 and board[6] is 3500, both above the fake's limit of 2000. The check below
    // therefore shows that the parser's own value wins over what the field handler stored.
    CMDModule::ResultSR(ResultSRReply::full());

    ASSERT_EQ(pw.rotCalls.size(), size_t(kServoCount));
    for (int i = 0; i < kServoCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pw.rotCalls[i].servo, i);
        EXPECT_EQ(pw.rotCalls[i].text, QString::number(board[i]));
        EXPECT_TRUE(pw.rotCalls[i].stopAngle);
        EXPECT_EQ(CMDModule::gSv[i]->Dv(), board[i]);  // not the field's limited value
    }
    // The reply flag is set for each field write and cleared afterwards.
    EXPECT_FALSE(pw.mStopAngle);
}

TEST_F(ResultSRTest, ShortReplyWritesNoPoseField)
{
    FakePoseWindow pw;
    QKModule::gPw = &pw;
    // A reply one code byte short and a reply with no codes reach no field, and the flag stays
    // clear.
    CMDModule::ResultSR(ResultSRReply::full().left(7 + 47));
    CMDModule::ResultSR("\x06*A01SR\r\n");
    EXPECT_TRUE(pw.rotCalls.empty());
    EXPECT_FALSE(pw.mStopAngle);
}

TEST_F(ResultSRTest, HoldFrameTicksPoseBoxes)
{
    const QByteArray patterns[] = {
        "110100101100000011111110",
        QByteArray(24, '1'),
        "10",  // the servos past the pattern are unticked
        "",
    };
    for (const QByteArray &pattern : patterns) {
        SCOPED_TRACE(pattern.constData());
        FakePoseWindow pw;
        QKModule::gPw = &pw;
        // Besides building the frame, TorqueCMD ticks one hold box per servo. The fake clears
        // mStopTorqueChange after each box, so every box seeing the flag set means TorqueCMD sets
        // it before each write.
        EXPECT_EQ(CMDModule::TorqueCMD(pattern), cmd("GS" + pattern));
        ASSERT_EQ(pw.lockCalls.size(), size_t(kServoCount));
        for (int i = 0; i < kServoCount; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(pw.lockCalls[i].servo, i);
            EXPECT_TRUE(pw.lockCalls[i].stopTorqueChange);
            // Servos past the end of the pattern are unticked; for the empty pattern, that is
            // every servo.
            EXPECT_EQ(pw.lockCalls[i].ticked, i < pattern.size() && pattern[i] == '1');
        }
        QKModule::gPw = nullptr;
    }
}

TEST_F(ResultSRTest, PowerFrameWritesPercentFields)
{
    FakePoseWindow pw;
    QKModule::gPw = &pw;
    std::array<int, kServoCount> percent{};
    QByteArray pattern;
    for (int i = 0; i < kServoCount; ++i) {
        // Servo 0 at 100 and the others at 3*i keep every byte, 48 + percent, at 148 or below.
        // Each field should get its percent back as text.
        percent[i] = i == 0 ? 100 : 3 * i;
        pattern.append(char(48 + percent[i]));
    }

    EXPECT_EQ(CMDModule::TorquePowerCMD(pattern), cmd("TS" + pattern));
    ASSERT_EQ(pw.torqCalls.size(), size_t(kServoCount));
    for (int i = 0; i < kServoCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pw.torqCalls[i].servo, i);
        EXPECT_EQ(pw.torqCalls[i].text, QString::number(percent[i]));
    }
}

// ---------------------------------------------------------------------------------------
// Robot state

const QString kDefaultHomeSet = QStringLiteral(
    "HOMESET(600,1500,1500,1500,1500,1950,2180,1050,1050,1950,1040,1950,1050,1960,1050,1950,"
    "1950,820,1500,1500,1500,1500,1500,2400)");

TEST_F(RobotStateTest, InitializeRestoresHomeAndPose)
{
    // Clearing gHOMESET and spoiling the line-end strings checks that Initilize rebuilds all of
    // them, not just home and pose.
    CMDModule::gHm[10] = 1;
    CMDModule::gSv[10]->Dv(2);
    CMDModule::gHOMESET.clear();
    QKModule::gCrlf = "x";
    QKModule::gTab = "y";

    CMDModule::Initilize();

    // Spot checks of indices 0, 10, 13 and 23 against the default home list.
    EXPECT_EQ(CMDModule::gHm[0], 600);
    EXPECT_EQ(CMDModule::gHm[10], 1040);
    EXPECT_EQ(CMDModule::gHm[13], 1960);
    EXPECT_EQ(CMDModule::gHm[23], 2400);
    for (int i = 0; i < kServoCount; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(CMDModule::gSv[i]);
        EXPECT_EQ(CMDModule::gSv[i]->Dv(), CMDModule::gHm[i]);
    }
    EXPECT_EQ(CMDModule::gHOMESET, kDefaultHomeSet);
    EXPECT_EQ(CMDModule::gSpeed, 0);
    EXPECT_EQ(QKModule::gCrlf, QByteArray("\r\n"));
    EXPECT_EQ(QKModule::gTab, QByteArray("\t"));
}

TEST_F(RobotStateTest, DefaultHomeSetTouchesOnlyHome)
{
    CMDModule::gHm[3] = 1234;
    CMDModule::gSv[3]->Dv(1111);
    // DefaultHomeSet rewrites only the home values and the HOMESET text; the servo object and its
    // position stay as they were.
    const auto before = CMDModule::gSv[3];

    CMDModule::DefaultHomeSet();

    EXPECT_EQ(CMDModule::gHm[3], 1500);
    EXPECT_EQ(CMDModule::gSv[3], before);
    EXPECT_EQ(CMDModule::gSv[3]->Dv(), 1111);
    EXPECT_EQ(CMDModule::gHOMESET, kDefaultHomeSet);
}

TEST_F(RobotStateTest, ResetHomeSetMakesNewPositionObjects)
{
    // After ResetHomeSet, each slot holds a new object built from gHm, while the object held
    // before keeps its old value of 1500. The HOMESET text is rebuilt from gHm as it stands, -20
    // included, with no capping.
    const auto old = CMDModule::gSv[2];
    CMDModule::gHm[0] = -20;
    CMDModule::gHm[2] = 1700;

    CMDModule::ResetHomeSet();

    EXPECT_NE(CMDModule::gSv[2], old);
    EXPECT_EQ(old->Dv(), 1500);
    EXPECT_EQ(CMDModule::gSv[2]->Dv(), 1700);
    EXPECT_EQ(CMDModule::gSv[0]->Dv(), -20);
    EXPECT_EQ(CMDModule::gHOMESET,
              QStringLiteral("HOMESET(-20,1500,1700,1500,1500,1950,2180,1050,1050,1950,1040,1950,"
                             "1050,1960,1050,1950,1950,820,1500,1500,1500,1500,1500,2400)"));
}

} // namespace
