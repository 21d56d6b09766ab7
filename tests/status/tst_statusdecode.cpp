// Decoding what the board sends into what the status window shows.

#include "status/StatusDecode.h"
#include "status/StatusWindow.h"

#include <gtest/gtest.h>

using StatusDecode::CardTexts;

namespace {

// Checks the pure decoding helpers the status window relies on: servo status blocks turned into
// card texts, port replies split into fields, memory text turned into signed words, and the
// captions and range presets of the memory list. The helpers below build status blocks byte by
// byte, so each test can give a servo's current, temperature and voltage as plain numbers and
// compare the texts statusCards returns. The tests share no state beyond kC, the degree sign
// followed by C that every temperature text ends with.
const QString kC = QString(QChar(0x00B0)) + QLatin1Char('C');

// Encodes one word as two bytes: value + 16512 is split by 128 so that (first byte − 128) × 128 +
// (second byte − 128) equals value again. For 25, 16537 gives bytes 129 and 25, and (129 − 128) ×
// 128 + (25 − 128) = 25; for 0 the bytes are 129 and 0. The identity holds for any value from
// −16512 up.
QByteArray code(int value)
{
    const int q = (value + 16512) / 128;
    const int r = (value + 16512) % 128;
    QByteArray out;
    out.append(char(q));
    out.append(char(r));
    return out;
}

// One servo record: position, speed, current, temperature, voltage, reserve.
QByteArray record(int current, int temperature, int voltage)
{
    // Each record is six two-byte words, 12 bytes in all; position and speed are fixed because the
    // tests here compare only current, temperature and voltage.
    return code(1500) + code(0) + code(current) + code(temperature) + code(voltage) + code(0);
}

// Always yields kServoCount records. Servos past the given list get an all-zero record, which adds
// nothing to the current sum and, with its zero voltage, is left out of the averages, as the
// twelve-reporting case below shows.
QByteArray block(const QList<QByteArray> &records)
{
    QByteArray out;
    for (int i = 0; i < StatusDecode::kServoCount; ++i)
        out += i < records.size() ? records[i] : record(0, 0, 0);
    return out;
}

} // namespace

namespace StatusDecode {
// gtest finds PrintTo in CardTexts' own namespace, so a failed comparison prints the three texts
// rather than raw bytes.
void PrintTo(const CardTexts &card, std::ostream *os)
{
    *os << '{' << card.current.toStdString() << ", " << card.temperature.toStdString() << ", "
        << card.voltage.toStdString() << '}';
}
} // namespace StatusDecode

TEST(StatusBlock, FirstServoFromRawBytes)
{
    QByteArray data = block({});
    // Words 2, 3 and 4 of servo 0 as the board sends them.
    const char raw[] = {char(128), char(153), char(128), char(168), char(133), char(228)};
    // Replacing six bytes keeps the block at full length, so only servo 0 changes. Traced through
    // the same arithmetic as code(), 133 and 228 give (133 − 128) × 128 + (228 − 128) = 740, shown
    // as 7.40V.
    data.replace(4, 6, QByteArray(raw, 6));
    const auto cards = StatusDecode::statusCards(data);
    EXPECT_EQ(cards[0], (CardTexts{"25mA", "40" + kC, "7.40V"}));

    // A first byte below 128 makes the word negative: (127 − 128) × 128 + (128 − 128) = −128.
    data[4] = char(127);
    data[5] = char(128);
    EXPECT_EQ(StatusDecode::statusCards(data)[0].current, QStringLiteral("-128mA"));
}

// The total card sums currents over all servos, but divides temperature and voltage only by the
// servos whose voltage word is nonzero. The silent-servo case shows it: 40 + 30 = 70 divided by
// the one servo with voltage gives 70.
TEST(StatusBlock, TotalCardTable)
{
    struct Case {
        const char *name;
        QList<QByteArray> records;
        CardTexts total;
    };
    const QList<QByteArray> all24(24, record(25, 40, 740));
    const QList<QByteArray> half(12, record(25, 40, 740));
    // Three servos: (40 + 42 + 43) / 3 = 41.67 rounds to 42, and (740 + 741 + 743) / 3 = 741.33
    // gives 7.41V. With no servo reporting, current is still summed to 10mA while both averages
    // show zero.
    const Case cases[] = {
        {"all at 25 mA, 40, 740", all24, {"600mA", "40" + kC, "7.40V"}},
        {"twelve reporting", half, {"300mA", "40" + kC, "7.40V"}},
        {"silent servo adds its temperature only", {record(0, 40, 740), record(0, 30, 0)}, {"0mA", "70" + kC, "7.40V"}},
        {"three servos averaged", {record(0, 40, 740), record(0, 42, 741), record(0, 43, 743)},
         {"0mA", "42" + kC, "7.41V"}},
        // Nobody reports a voltage: nothing to divide by.
        {"no servo reporting", {record(10, 30, 0)}, {"10mA", "0" + kC, "0.00V"}},
    };
    for (const Case &c : cases) {
        // SCOPED_TRACE puts the case name into any failure message from the loop body.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StatusDecode::statusCards(block(c.records))[StatusDecode::kTotalCard], c.total);
    }
}

TEST(StatusBlock, ShortBlocksNeverReadPastTheirEnd)
{
    // A servo's card shows values only when all 12 bytes of its record are present: 11 bytes give
    // none, 12 give one, and 149 = 12 × 12 + 5 gives twelve. Every other card shows "-".
    const QByteArray full = block(QList<QByteArray>(24, record(25, 40, 740)));
    struct Case {
        qsizetype size;
        int completeServos;
    };
    // A status reply that came short leaves its group's records incomplete.
    const Case cases[] = {{0, 0}, {11, 0}, {12, 1}, {48 * 3 + 5, 12}, {287, 23}, {288, 24}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        const auto cards = StatusDecode::statusCards(full.left(c.size));
        for (int i = 0; i < 24; ++i) {
            SCOPED_TRACE(i);
            const CardTexts expected = i < c.completeServos ? CardTexts{"25mA", "40" + kC, "7.40V"}
                                                            : CardTexts{"-", "-", "-"};
            EXPECT_EQ(cards[i], expected);
        }
        const auto &total = cards[StatusDecode::kTotalCard];
        // The total counts complete records only, so twelve give 300mA; with none complete the
        // voltage average has nothing to divide and shows 0.00V.
        EXPECT_EQ(total.current, QString::number(25 * c.completeServos) + "mA");
        EXPECT_EQ(total.voltage, c.completeServos ? QStringLiteral("7.40V") : QStringLiteral("0.00V"));
    }
}

TEST(StatusBlock, NumberPatterns)
{
    struct Case {
        double value;
        int decimals;
        const char *text;
    };
    // The cases pin down rounding and sign: −0.001 at two decimals shows 0.00 with no minus sign,
    // 41.67 at no decimals rounds up to 42, and 1234567 gets no group separators.
    const Case cases[] = {
        {0, 0, "0"},        {0, 2, "0.00"},     {0.05, 2, "0.05"},   {7.4, 2, "7.40"},
        {-1.28, 2, "-1.28"}, {-0.001, 2, "0.00"}, {41.67, 0, "42"},   {163.83, 2, "163.83"},
        {-165.12, 2, "-165.12"}, {1234567, 0, "1234567"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StatusDecode::formatNumber(c.value, c.decimals), QString::fromLatin1(c.text));
    }
}

TEST(PortReplies, AnalogAndDigitalFields)
{
    // A seven-byte prefix comes before the fields; eight three-digit analog fields follow, and the
    // trailing 999 and line end are ignored.
    const QByteArray reply = QByteArray("\x06*A01AI") + "001002003004005006007008999" + "\r\n";
    const auto analog = StatusDecode::analogFields(reply);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(analog[i], QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')));
    }

    const QByteArray digital = QByteArray("\x06*A01DI") + "ABCDEFGHIJKLMNOPxyz\r\n";
    // Sixteen one-character fields follow the same prefix and are stored in reverse, so A lands in
    // field 15 and P in field 0; xyz past them is ignored.
    const auto fields = StatusDecode::digitalFields(digital);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fields[15 - i], QString(QChar('A' + i)));  // D1EF(15 - i) is byte 8 + i
    }
}

TEST(PortReplies, ShortRepliesGivePartOrNothing)
{
    // A reply cut inside the second field yields the part that arrived, 45, and empty strings for
    // the rest.
    const auto analog = StatusDecode::analogFields(QByteArray("\x06*A01AI12345"));
    EXPECT_EQ(analog[0], QStringLiteral("123"));
    EXPECT_EQ(analog[1], QStringLiteral("45"));
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(analog[i], QString()) << i;

    // Digital fields fill from field 15 downward, so two characters reach fields 15 and 14 only.
    const auto digital = StatusDecode::digitalFields(QByteArray("\x06*A01DI10"));
    EXPECT_EQ(digital[15], QStringLiteral("1"));
    EXPECT_EQ(digital[14], QStringLiteral("0"));
    for (int k = 0; k < 14; ++k)
        EXPECT_EQ(digital[k], QString()) << k;

    // An empty reply gives no field any text.
    for (const QString &field : StatusDecode::analogFields(QByteArray()))
        EXPECT_TRUE(field.isEmpty());
}

TEST(MemoryText, WordsAreLowByteFirstAndSigned)
{
    struct Case {
        const char *chars;
        int value;
    };
    // Each word is four hex characters, low byte first, read as signed 16 bits: 3412 is 0x1234 =
    // 4660, FFFF is −1, 0080 is 0x8000 = −32768. Lower-case digits read the same, and a non-hex
    // character counts as 0, so zz03 is 0x0300 = 768.
    const Case cases[] = {{"3412", 4660}, {"E803", 1000}, {"FF7F", 32767}, {"FFFF", -1},
                          {"0080", -32768}, {"18FC", -1000}, {"e803", 1000}, {"zz03", 768},
                          {"0000", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chars);
        // The index counts words, so index 2 starts at character 8, right after AAAABBBB.
        EXPECT_EQ(StatusDecode::memoryWord(QByteArray(c.chars), 0), c.value);
        // The same word as the third of a longer text.
        EXPECT_EQ(StatusDecode::memoryWord(QByteArray("AAAABBBB") + c.chars, 2), c.value);
    }
}

TEST(MemoryText, ShortTextCountsMissingCharactersAsZero)
{
    // E8031 holds one full word plus the first character of a second one.
    const QByteArray text("E8031");
    EXPECT_EQ(StatusDecode::memoryWord(text, 0), 1000);
    EXPECT_EQ(StatusDecode::memoryWord(text, 1), 16);   // only "1" of the low byte is there
    EXPECT_EQ(StatusDecode::memoryWord(text, 2), 0);    // wholly past the end
    // Two characters give only the low byte, so FF reads as 255, not −1.
    EXPECT_EQ(StatusDecode::memoryWord(QByteArray("FF"), 0), 255);
    EXPECT_EQ(StatusDecode::memoryWord(QByteArray(), 90), 0);
}

TEST(MemoryMap, CaptionsWithTheDefaultTexts)
{
    struct Case {
        int row;
        const char *caption;
    };
    // Captions follow fixed blocks: the first 24 rows pair a servo with a general-purpose
    // variable, rows 133 to 388 number the SD buffer 000 to 255, and rows 505 to 648 give six
    // status words per servo, so row 511 starts SV02.
    const Case cases[] = {
        {0, "SV01 & General-purpose variable"},
        {23, "SV24 & General-purpose variable"},
        {24, "General-purpose variable"},
        {119, "General-purpose variable"},
        {120, "Wireless reception data0 & General-purpose variable"},
        {126, "Wireless reception data6 & General-purpose variable"},
        {127, "Count up Timer (5mS)"},
        {128, "Magnification for MOVE command"},
        {129, "Count down Timer (5mS)"},
        {130, "Infrared reception code"},
        {131, "Infrared reception code"},
        {132, "Sound reproduction (0:stop, 1:playing)"},
        {133, "SD card writing buffer000"},
        {388, "SD card writing buffer255"},
        {389, "Gyro on-off (0:off, 1:on)"},
        {390, "Gyro0 Input level"},
        {392, "Gyro2 Input level"},
        {393, "Gyro0 Center level"},
        {396, "Gyro0 Coefficient"},
        {400, "Gyro0 Coefficient"},
        {401, "Gyro1 Coefficient"},
        {404, "Gyro1 Coefficient"},
        {405, "Gyro2 Coefficient"},
        {408, "Gyro2 Coefficient"},
        {409, "SV01 Designated position"},
        {410, "SV01 Movement speed"},
        {456, "SV24 Movement speed"},
        {457, "SV01 Home position"},
        {480, "SV24 Home position"},
        {481, "SV01 Speed (0:max, 1:10mS, 2:20mS)"},
        {505, "SV01 Current Position"},
        {506, "SV01 Current Speed (deg/sec)"},
        {507, "SV01 Current Current (mA)"},
        {508, "SV01 Current Temperature (\u00B0C)"},
        {509, "SV01 Current Voltage (10mV)"},
        {510, "SV01 Reserve"},
        {511, "SV02 Current Position"},
        {648, "SV24 Reserve"},
        {649, "Communication buffer with the PC000"},
        {720, "Communication buffer with the PC071"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(StatusDecode::memoryCaption(c.row), QString::fromUtf8(c.caption));
    }
    // Each row is one two-byte word counted up from address 1122: 1122 + 2 × 720 = 2562.
    EXPECT_EQ(StatusDecode::rowAddress(0), 1122);
    EXPECT_EQ(StatusDecode::rowAddress(720), 2562);
}

TEST(MemoryMap, RangePresets)
{
    const QList<StatusDecode::RangePreset> presets = StatusDecode::rangePresets();
    struct Case {
        const char *caption;
        int first;
        int last;
    };
    // Each preset's tag holds a first/last row pair. User Select carries 0/0 even though choosing
    // it in the window leaves the selection as it is.
    const Case expected[] = {
        {"User Select", 0, 0},
        {"Servo Parameter (0-23)", 0, 23},
        {"Variable (0-127)", 0, 127},
        {"Wireless reception data", 120, 126},
        {"Count up Timer", 127, 127},
        {"Magnification for MOVE command", 128, 128},
        {"Count down Timer", 129, 129},
        {"Infrared reception code", 130, 131},
        {"Sound reproduction", 132, 132},
        {"SD card writing buffer", 133, 388},
        {"Gyro", 389, 408},
        {"Designated position/Movement speed", 409, 456},
        {"Home position", 457, 480},
        {"Speed", 481, 504},
        {"Servo status", 505, 648},
        {"Communication buffer with the PC", 649, 720},
    };
    ASSERT_EQ(presets.size(), qsizetype(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(presets[qsizetype(i)].caption, QString::fromLatin1(expected[i].caption));
        int first = -1;
        int last = -1;
        ASSERT_TRUE(StatusDecode::parseRangeTag(presets[qsizetype(i)].tag, &first, &last));
        EXPECT_EQ(first, expected[i].first);
        EXPECT_EQ(last, expected[i].last);
    }
    int f = 0;
    int l = 0;
    // Tags with a missing or extra part, letters, a negative row or a row past 720 are refused.
    for (const char *bad : {"", "5", "1/2/3", "a/b", "-1/3", "0/721"})
        EXPECT_FALSE(StatusDecode::parseRangeTag(QString::fromLatin1(bad), &f, &l)) << bad;
}

TEST(WindowTexts, DefaultsKeepTheirWording)
{
    // The default texts are static functions, so they can be checked without building a window.
    EXPECT_EQ(StatusWindow::kV130131(), QStringLiteral("Infrared reception code"));
    EXPECT_EQ(StatusWindow::kCurrentVoltage(), QStringLiteral("Current Voltage (10mV)"));
    EXPECT_EQ(StatusWindow::kCurrentTemperature(), QString::fromUtf8("Current Temperature (\u00B0C)"));
    EXPECT_EQ(StatusWindow::kUserSelect(), QStringLiteral("User Select"));
}
