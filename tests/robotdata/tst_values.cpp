// Servo and pose value routines, the speed estimate and the number texts they read.
#include "RobotDataFixture.h"

#include "robotstate/AngleClass.h"
#include "robotdata/NumberText.h"
#include "robotdata/WindowLinks.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTimer>
#include <vector>

namespace {

using namespace QKModule;

// The value is rounded to the nearest ten, halves going up, then moved by ten. 1503 rounds to 1500
// and goes up to 1510. 1505 rounds to 1510 and goes to 1520 or 1500. -15 rounds to -10 and goes up
// to 0, and -16 rounds to -20 and goes down to -30. With Option held it moves by one, nothing
// stops at 3000, and INT32_MAX stays where it is.
TEST(ServoValueChange, StepsToTheNextTenOrByOneWithOption)
{
    const struct {
        int32_t value;
        bool up;
        bool option;
        int32_t expected;
    } cases[] = {
        {1500, true, false, 1510}, {1503, true, false, 1510}, {1505, true, false, 1520},
        {1500, false, false, 1490}, {1504, false, false, 1490}, {1505, false, false, 1500},
        {-3, true, false, 10},     {-3, false, false, -10},   {-15, true, false, 0},
        {-16, false, false, -30},  {0, true, false, 10},      {0, false, false, -10},
        {1503, true, true, 1504},  {1503, false, true, 1502}, {3000, true, false, 3010},
        {2147483647, true, false, 2147483647},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << (c.up ? " up" : " down") << (c.option ? " with Option" : ""));
        // The hook reads the current case by reference and is reset after the loop, so later tests
        // see the key up.
        optionKeyDown = [&c] { return c.option; };
        EXPECT_EQ(ServoValueChange(c.value, c.up), c.expected);
    }
    optionKeyDown = [] { return false; };
}

// The servo number is the green channel divided by ten, so 10 to 19 give 1 and 240 to 245 give 24.
// Green under 10, the values 246 and 255, no map at all and points outside the map all give 0.
TEST(FindMousePosServo, ReadsTheGreenOfTheHitMap)
{
    gSlps = QImage();
    EXPECT_EQ(FindMousePosServo(0, 0), 0);  // no hit map: no servo

    const int greens[] = {0, 4, 5, 9, 10, 19, 20, 240, 245, 246, 255};
    const int32_t expected[] = {0, 0, 0, 0, 1, 1, 2, 24, 24, 0, 0};
    gSlps = QImage(int(std::size(greens)), 1, QImage::Format_RGB32);
    for (int x = 0; x < int(std::size(greens)); ++x)
        gSlps.setPixel(x, 0, qRgb(200, greens[x], 30));
    for (int x = 0; x < int(std::size(greens)); ++x) {
        SCOPED_TRACE(greens[x]);
        EXPECT_EQ(FindMousePosServo(x, 0), expected[x]);
    }
    EXPECT_EQ(FindMousePosServo(-1, 0), 0);
    EXPECT_EQ(FindMousePosServo(0, 1), 0);
    // The global map is cleared so that no later test reads this one.
    gSlps = QImage();
}

// Each byte is 128 plus seven bits, the high part first. 1500 is 11×128+92, giving 139 and 220;
// 3000 is 23×128+56, giving 151 and 184.
TEST(GetAngleHome, TwoBytesOfThePosition)
{
    const struct {
        int value;
        int first;
        int second;
    } cases[] = {{0, 128, 128}, {127, 128, 255}, {128, 129, 128}, {1500, 139, 220}, {3000, 151, 184}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        const QByteArray code = GetAngleHome(c.value);
        ASSERT_EQ(code.size(), 2);
        EXPECT_EQ(uint8_t(code[0]), c.first);
        EXPECT_EQ(uint8_t(code[1]), c.second);
    }
}

// The value is held between the lower and upper bound; when the bounds cross, as in
// MinMax(10,5,0), the upper bound wins.
TEST(MinMax, ClampsAndTheUpperBoundWins)
{
    EXPECT_EQ(MinMax(0, -5, 3000), 0);
    EXPECT_EQ(MinMax(0, 3500, 3000), 3000);
    EXPECT_EQ(MinMax(0, 1500, 3000), 1500);
    EXPECT_EQ(MinMax(10, 5, 0), 0);
}

// Full-width digits become ASCII digits and the long vowel mark ー becomes a minus sign. The
// full-width minus － and every other character are left as they are.
TEST(CheckValueString, FullWidthDigitsAndTheLongVowelMark)
{
    const struct {
        const char *typed;
        const char *expected;
    } cases[] = {
        {"１５００", "1500"}, {"ー３０", "-30"}, {"1500", "1500"}, {"－５", "－5"}, {"a ９", "a 9"}, {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(CheckValueString(QString::fromUtf8(c.typed)), QString::fromUtf8(c.expected));
    }
}

// Only the current row's text is replaced, and the current index is kept. With no current row
// nothing changes, and a call with a null combo box must only return.
TEST(Rename, ChangesTheSelectedRowOnly)
{
    QComboBox popup;
    popup.addItems({QStringLiteral("0SET"), QStringLiteral("1SET"), QStringLiteral("2SET"), QStringLiteral("3SET")});
    popup.setCurrentIndex(-1);
    Rename(&popup, QStringLiteral("new"));
    EXPECT_EQ(popup.itemText(2), QStringLiteral("2SET"));
    EXPECT_EQ(popup.currentIndex(), -1);

    popup.setCurrentIndex(2);
    Rename(&popup, QStringLiteral("歩く"));
    ASSERT_EQ(popup.count(), 4);
    EXPECT_EQ(popup.itemText(0), QStringLiteral("0SET"));
    EXPECT_EQ(popup.itemText(2), QString::fromUtf8("歩く"));
    EXPECT_EQ(popup.itemText(3), QStringLiteral("3SET"));
    EXPECT_EQ(popup.currentIndex(), 2);
    Rename(nullptr, QStringLiteral("x"));
}

// A pose window that records how the home positions reach its fields.
struct FakePoseWindow : PoseWindowLink {
    void ButtonEnableDisable() override {}
    void StartTeachingWait() override {}
    bool onlineItemPushed() const override { return false; }
    void setLockCB(int, bool) override {}
    // Each write is stored with the window's mStopAngle at that moment, so a test can see whether
    // the flag was up during the write.
    void setRotEF(int servo, const QString &text) override { writes.push_back({servo, text, mStopAngle}); }
    void setTorqEF(int, const QString &) override {}
    // Handing out its own timer lets a test check whether the code started it and how.
    QTimer *SliderTimer() override { return &timer; }

    struct Write {
        int servo;
        QString text;
        bool stopped;
    };
    std::vector<Write> writes;
    QTimer timer;
};

// Tests point gPw at a window on their own stack, so tear-down clears it and no later test reads a
// pointer to a destroyed window.
class HomeTest : public RobotDataTest {
protected:
    void TearDown() override { gPw = nullptr; }
};

TEST_F(HomeTest, SetPoseAsHomeWithThePoseWindowClosedStoresAndSendsNothing)
{
    // Servo i gets 1000+i, so each stored value can be traced back to its servo.
    std::array<std::shared_ptr<AngleClass>, 24> pose;
    for (int i = 0; i < 24; ++i)
        pose[i] = std::make_shared<AngleClass>(1000 + i);
    gPw = nullptr;
    SetPoseAsHome(pose);
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(CMDModule::gHm[i], 1000 + i);
        EXPECT_EQ(CMDModule::gSv[i]->Dv(), 1000 + i);
        EXPECT_NE(CMDModule::gSv[i], pose[i]);  // new objects, the pose keeps its own
    }
    EXPECT_TRUE(CMDModule::gHOMESET.startsWith(QStringLiteral("HOMESET(1000,1001,")));
    // The preferences file must hold a HomePosition line with all 24 values, each followed by a
    // space.
    EXPECT_TRUE(readFile(PreferModule::AppPrefFile())
                    .contains("\nHomePosition=1000 1001 1002 1003 1004 1005 1006 1007 1008 1009 1010 1011 1012 1013 "
                              "1014 1015 1016 1017 1018 1019 1020 1021 1022 1023 \n"));
}

// Each home value is written to its field while mStopAngle is set, and the flag is cleared once
// all 24 are written. gSv takes the home values, the file is saved, and the window's slider timer
// is started once as a single shot.
TEST_F(HomeTest, HomeResetWriteMoveShowsTheHomeInThePoseWindowWithoutSending)
{
    FakePoseWindow window;
    gPw = &window;
    CMDModule::gHm[3] = 1777;
    HomeResetWriteMove();

    ASSERT_EQ(window.writes.size(), 24u);
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(window.writes[i].servo, i);
        EXPECT_EQ(window.writes[i].text, QString::number(CMDModule::gHm[i]));
        EXPECT_TRUE(window.writes[i].stopped);
    }
    EXPECT_FALSE(window.mStopAngle);
    EXPECT_EQ(CMDModule::gSv[3]->Dv(), 1777);
    EXPECT_TRUE(window.timer.isActive());
    EXPECT_TRUE(window.timer.isSingleShot());
    EXPECT_TRUE(readFile(PreferModule::AppPrefFile()).contains(" 1777 "));
}

// A servo's time is its distance times its speed setting over 600, and the slowest servo decides.
// The text shows that time with two decimals and no leading zero, then MOVE= the time times 2400.
// Example: servo 3 moving 0 to 600 at 0.16 takes 0.16 s, which gives MOVE=384.
TEST(CalcOptimizeSpeed, TheSlowestServoDecides)
{
    PreferModule::gSpeedOptimizeSpeed.fill("0.16");
    // Builds 24 comma-separated fields, all set to rest except the servos given.
    auto positions = [](std::initializer_list<std::pair<int, const char *>> set, const char *rest = "x") {
        QList<QByteArray> fields(24, rest);
        for (const auto &[servo, value] : set)
            fields[servo] = value;
        return fields.join(',');
    };
    // An x in next means that servo does not move, and an empty prev gives the same times as all
    // zeros. Fields past the 24th are ignored, and a huge distance is held to 1000000000000
    // seconds.
    const struct {
        const char *what;
        QByteArray prev;
        QByteArray next;
        const char *expected;
    } cases[] = {
        {"no move", positions({}, "100"), positions({}, "100"), ".00sec [MOVE=0]"},
        {"next all x", positions({}, "100"), positions({}), ".00sec [MOVE=0]"},
        {"from empty to all 0", "", positions({}, "0"), ".00sec [MOVE=0]"},
        {"servo 3 to 600 at 0.16", "", positions({{3, "600"}}), ".16sec [MOVE=384]"},
        {"an x in prev counts as home", positions({{3, "x"}}), positions({{3, "600"}}), ".16sec [MOVE=384]"},
        {"the MOVE( time after the 24th field is ignored", "", positions({{3, "600"}}) + ",9999",
         ".16sec [MOVE=384]"},
        {"an empty next field is position 0", positions({{0, "300"}}), positions({{0, ""}}), ".08sec [MOVE=192]"},
        {"a short next list: missing servos go to 0", positions({}, "0") , "0,0,1200", ".32sec [MOVE=768]"},
        {"a long move", "-1500", "1500", ".80sec [MOVE=1920]"},
        {"over a second", "", "4500", "1.20sec [MOVE=2880]"},
        {"a huge typed position is held to the longest time", "", "999999999999999999999999999999", "1000000000000.00sec [MOVE=2400000000000000]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PreferModule::CalcOptimizeSpeed(c.prev, c.next), QString::fromLatin1(c.expected));
        // The QString overload must agree with the QByteArray one in every case.
        EXPECT_EQ(PreferModule::CalcOptimizeSpeed(QString::fromLatin1(c.prev), QString::fromLatin1(c.next)),
                  QString::fromLatin1(c.expected));
    }

    // Servo 0 moves 300 at 0.16 (0.08 s), servo 1 moves 600 at 0.11 (0.11 s).
    PreferModule::ServoSpeedSet(1, "0.11");
    EXPECT_EQ(PreferModule::CalcOptimizeSpeed("", positions({{0, "300"}, {1, "600"}})), QStringLiteral(".11sec [MOVE=264]"));
    // A speed that is no number makes that servo take no time.
    PreferModule::ServoSpeedSet(1, "fast");
    EXPECT_EQ(PreferModule::CalcOptimizeSpeed("", positions({{1, "600"}})), QStringLiteral(".00sec [MOVE=0]"));
    // Indices outside 0 to 23 are ignored, so the last servo keeps 0.16.
    PreferModule::ServoSpeedSet(24, "9");  // no such servo: ignored
    PreferModule::ServoSpeedSet(-1, "9");
    EXPECT_EQ(PreferModule::gSpeedOptimizeSpeed[23], QByteArray("0.16"));
    PreferModule::gSpeedOptimizeSpeed.fill("0.16");
}

// leadingNumber reads a sign, digits and an optional fraction from the start; it gets past a
// leading space and stops at an exponent or a comma. leadingInt cuts that toward zero and
// saturates at INT32_MAX. isPlainDecimal needs the whole text to be one such number with at least
// one digit: 3. and .5 pass, but a lone sign, a lone point and a leading space fail.
TEST(NumberText, LeadingNumbersAndPlainDecimals)
{
    const struct {
        const char *text;
        double number;
        int32_t whole;
        bool plain;
    } cases[] = {
        {"12", 12, 12, true},        {"-0.5", -0.5, 0, true},   {".5", 0.5, 0, true},    {"3.", 3, 3, true},
        {"+7", 7, 7, true},          {"12abc", 12, 12, false},  {"abc", 0, 0, false},    {"", 0, 0, false},
        {" 42", 42, 42, false},      {"-", 0, 0, false},        {".", 0, 0, false},      {"1e3", 1, 1, false},
        {"-7.9", -7.9, -7, true},    {"1,5", 1, 1, false},      {"99999999999", 99999999999.0, 2147483647, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(NumberText::leadingNumber(QByteArrayView(c.text)), c.number);
        EXPECT_DOUBLE_EQ(NumberText::leadingNumber(QString::fromLatin1(c.text)), c.number);
        EXPECT_EQ(NumberText::leadingInt(QByteArrayView(c.text)), c.whole);
        EXPECT_EQ(NumberText::isPlainDecimal(c.text), c.plain);
    }
    const struct {
        double value;
        const char *text;
    } reals[] = {{0.5, "0.5"},        {1, "1"},          {-0.5, "-0.5"},     {1000.0 / 2400, "0.4166667"},
                 {-0.0, "0"},         {0, "0"},          {1e7, "10000000"},  {12345678.9, "12345680"},
                 {1e-8, "0.00000001"}, {2.5e-9 / 3, "0.0000000008333333"}};
    // realToText keeps at most seven significant digits, so 12345678.9 becomes 12345680. It writes
    // small values in full without an exponent, drops trailing zeros and gives 0 for -0.0.
    for (const auto &r : reals) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(NumberText::realToText(r.value), QByteArray(r.text));
    }
}

} // namespace
