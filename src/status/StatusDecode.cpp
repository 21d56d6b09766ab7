/*
 * Turns raw board data into the status window's texts: servo status blocks into card texts, port
 * replies into field strings, memory block text into signed words, and memory map rows into
 * captions and range presets. statusCards decodes each record with positionCode and formats it
 * with formatNumber. Every function stands alone and keeps no state. Captions and presets take
 * their wording from StatusWindow's text functions, so each call follows the translation in force
 * at that moment.
 */
#include "status/StatusDecode.h"

#include "app/LocalizeModule.h"
#include "status/StatusWindow.h"

#include <cmath>

namespace StatusDecode {

namespace {

const QString kDegree = QString(QChar(0x00B0));  // the degree sign of "°C"

// Pads with zeros to at least two digits: 5 gives "05", and 123 stays "123".
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
// Gives the three-digit form used in the buffer captions: 7 gives "007".
QString threeDigits(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }

// Reads one hexadecimal character in either case. Any other character counts as 0, so bad text
// still decodes to a number.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

} // namespace

// Rounds once, on the scaled integer, then splits that integer into whole and fraction parts with
// integer arithmetic. Example: 7.4 with 2 decimals scales to 740, which gives whole 7, fraction 40
// and the text "7.40". -0.004 rounds to 0, so no sign is written and the text is "0.00".
QString formatNumber(double value, int decimals)
{
    // NaN and infinities give a bare "0", with no decimal part even when decimals is above zero.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    double scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // std::llround rounds halves away from zero.
    const long long scaled = std::llround(value * scale);
    const bool negative = scaled < 0;
    // Negating in unsigned arithmetic gives the magnitude even for the most negative long long,
    // which signed negation could not hold.
    const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(scaled)
                                                  : static_cast<unsigned long long>(scaled);
    const unsigned long long whole = magnitude / static_cast<unsigned long long>(scale);
    QString text = negative ? QStringLiteral("-") : QString();
    text += QString::number(whole);
    if (decimals > 0) {
        const unsigned long long fraction = magnitude % static_cast<unsigned long long>(scale);
        // Pads the fraction to decimals digits: fraction 5 with 2 decimals is written ".05".
        text += QLatin1Char('.') + QStringLiteral("%1").arg(fraction, decimals, 10, QLatin1Char('0'));
    }
    return text;
}

int32_t positionCode(uint8_t first, uint8_t second)
{
    // Each byte carries seven bits offset by 128. Bytes 129 and 130 give 1*128 + 2 = 130, and
    // bytes 128 and 128 give 0. Bytes below 128 give negative values, down to -16512 for two zero
    // bytes.
    return (int32_t(first) - 128) * 128 + (int32_t(second) - 128);
}

std::array<CardTexts, kServoCount + 1> statusCards(const QByteArray &block)
{
    std::array<CardTexts, kServoCount + 1> cards;
    int32_t currentSum = 0;
    int32_t temperatureSum = 0;
    int32_t voltageSum = 0;
    int reporting = 0;
    for (int i = 0; i < kServoCount; ++i) {
        // Each servo's record is kRecordBytes bytes, six two-byte words. Words 2, 3 and 4 are read
        // as current, temperature and voltage in hundredths of a volt.
        const qsizetype start = qsizetype(i) * kRecordBytes;
        if (start + kRecordBytes > block.size()) {
            // The board's reply for this servo's group came short: nothing to show.
            cards[i] = {QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")};
            continue;
        }
        std::array<int32_t, kWordsPerServo> word{};
        for (int j = 0; j < kWordsPerServo; ++j)
            word[j] = positionCode(uint8_t(block[start + 2 * j]), uint8_t(block[start + 2 * j + 1]));
        const int32_t c = word[2];
        const int32_t t = word[3];
        const int32_t v = word[4];
        cards[i].current = QString::number(c) + QStringLiteral("mA");
        cards[i].temperature = QString::number(t) + kDegree + QLatin1Char('C');
        cards[i].voltage = formatNumber(double(v) / 100.0, 2) + QLatin1Char('V');
        currentSum += c;
        temperatureSum += t;
        voltageSum += v;
        // Only a non-zero voltage counts a servo as reporting. That count divides both the
        // temperature sum and the voltage sum, and the temperature sum takes in every complete
        // record.
        if (v != 0)
            ++reporting;
    }
    // On the total card the currents are summed and temperature and voltage are averaged. Example:
    // two reporting servos at 740 and 760 give 1500 / 2 / 100 = 7.50V.
    CardTexts &total = cards[kTotalCard];
    total.current = formatNumber(double(currentSum), 0) + QStringLiteral("mA");
    // With no servo reporting a voltage there is nothing to average over.
    const double averageTemperature = reporting ? double(temperatureSum) / double(reporting) : 0.0;
    const double averageVoltage = reporting ? double(voltageSum) / double(reporting) / 100.0 : 0.0;
    total.temperature = formatNumber(averageTemperature, 0) + kDegree + QLatin1Char('C');
    total.voltage = formatNumber(averageVoltage, 2) + QLatin1Char('V');
    return cards;
}

std::array<QString, 8> analogFields(const QByteArray &reply)
{
    std::array<QString, 8> fields;
    for (int i = 0; i < 8; ++i) {
        // Field i starts at 0-based byte 7 + 3i. Near the end of the reply mid returns fewer than
        // three bytes, and past the end the field stays empty.
        const qsizetype at = 7 + 3 * i;
        fields[i] = at < reply.size() ? QString::fromLatin1(reply.mid(at, 3)) : QString();
    }
    return fields;
}

std::array<QString, 16> digitalFields(const QByteArray &reply)
{
    std::array<QString, 16> fields;
    for (int i = 0; i < 16; ++i) {
        const qsizetype at = 7 + i;
        // The fields are stored in reverse order: byte 7 goes to field 15 and byte 22 goes to
        // field 0.
        fields[15 - i] = at < reply.size() ? QString::fromLatin1(reply.mid(at, 1)) : QString();
    }
    return fields;
}

int32_t memoryWord(const QByteArray &text, qsizetype wordIndex)
{
    auto digit = [&](qsizetype k) {
        // Character k of the word's four-character group. Positions outside the text read as 0.
        const qsizetype at = 4 * wordIndex + k;
        return at >= 0 && at < text.size() ? hexDigit(text[at]) : 0;
    };
    // Characters 0 and 1 are the low byte and characters 2 and 3 the high byte: "3412" gives
    // 0x1234 = 4660.
    int32_t v = digit(2) * 4096 + digit(3) * 256 + digit(0) * 16 + digit(1);
    // Applies the 16-bit two's-complement sign: "FFFF" gives 65535 - 65536 = -1.
    if (v >= 32768)
        v -= 65536;
    return v;
}

QString memoryCaption(int row)
{
    using W = StatusWindow;
    const int n = row;
    if (n < 0 || n >= kMapRows)
        return QString();
    // The tests run in rising order, so each one needs only its upper bound. Rows 0 to 23 serve
    // both as servo rows and as general variables: row 0 reads "SV01 & " followed by the variable
    // text.
    if (n <= 23)
        return QStringLiteral("SV") + twoDigits(n + 1) + QStringLiteral(" & ") + W::kV000126();
    if (n <= 119)
        return W::kV000126();
    // Rows 120 to 126 number their part from 0, so row 123 is part 3.
    if (n <= 126)
        return W::kV120126() + QString::number(n - 120) + QStringLiteral(" & ") + W::kV000126();
    if (n == 127)
        return W::kV127127() + QStringLiteral(" (5mS)");
    if (n == 128)
        return W::kV128128();
    if (n == 129)
        return W::kV129129() + QStringLiteral(" (5mS)");
    if (n <= 131)
        return W::kV130131();
    if (n == 132)
        return W::kV132132() + QStringLiteral(" (0:stop, 1:playing)");
    // Rows 133 to 388 give buffer indices 000 to 255.
    if (n <= 388)
        return W::kV133388() + threeDigits(n - 133);
    if (n == 389)
        return W::kV389389() + QStringLiteral(" (0:off, 1:on)");
    // Rows 390 to 392 belong to gyros 0 to 2, and rows 393 to 395 likewise.
    if (n <= 392)
        return W::kGyro() + QString::number(n - 390) + QLatin1Char(' ') + W::kV390392();
    if (n <= 395)
        return W::kGyro() + QString::number(n - 393) + QLatin1Char(' ') + W::kV393395();
    // Coefficient rows: five for gyro 0 (396 to 400), and four each for gyro 1 (401 to 404) and
    // gyro 2 (405 to 408).
    if (n <= 400)
        return W::kGyro() + QStringLiteral("0 ") + W::kV396408();
    if (n <= 404)
        return W::kGyro() + QStringLiteral("1 ") + W::kV396408();
    if (n <= 408)
        return W::kGyro() + QStringLiteral("2 ") + W::kV396408();
    if (n <= 456) {
        // Each servo has two rows: row 409 is SV01 designated position, 410 is SV01 movement
        // speed, and 411 is SV02 designated position.
        const int k = (n - 409) / 2 + 1;
        return QStringLiteral("SV") + twoDigits(k) + QLatin1Char(' ')
               + ((n - 409) % 2 == 0 ? W::kV409456a() : W::kV409456b());
    }
    if (n <= 480)
        return QStringLiteral("SV") + twoDigits(n - 456) + QLatin1Char(' ') + W::kV457480();
    if (n <= 504)
        return QStringLiteral("SV") + twoDigits(n - 480) + QLatin1Char(' ') + W::kV481504()
               + QStringLiteral(" (0:max, 1:10mS, 2:20mS)");
    if (n <= 648) {
        // Each servo has six rows in 505 to 648. Row 511 gives k = 2 and slot 0, which is SV02
        // Current Position. Slot 5 is the reserve word.
        const int k = (n - 505) / 6 + 1;
        QString what;
        switch ((n - 505) % 6) {
        case 0: what = W::kCurrentPosition(); break;
        case 1: what = W::kCurrentSpeed(); break;
        case 2: what = W::kCurrentCurrent(); break;
        case 3: what = W::kCurrentTemperature(); break;
        case 4: what = W::kCurrentVoltage(); break;
        default: what = W::kReserve(); break;
        }
        return QStringLiteral("SV") + twoDigits(k) + QLatin1Char(' ') + what;
    }
    // Rows 649 to 720 give buffer indices 000 to 071.
    return W::kV649720() + threeDigits(n - 649);
}

QList<RangePreset> rangePresets()
{
    using W = StatusWindow;
    auto preset = [](const QString &caption, int first, int last) {
        // Builds the tag as "first/last", the form parseRangeTag reads back.
        return RangePreset{caption, QString::number(first) + QLatin1Char('/') + QString::number(last)};
    };
    // Entry 0 is the user select choice. VdxPM_Change makes no selection at index 0, so its 0/0
    // tag never selects anything.
    return {
        preset(W::kUserSelect(), 0, 0),
        preset(W::kServoParam() + QStringLiteral(" (0-23)"), 0, 23),
        preset(LocalizeModule::kVariable() + QStringLiteral(" (0-127)"), 0, 127),
        preset(W::kV120126(), 120, 126),
        preset(W::kV127127(), 127, 127),
        preset(W::kV128128(), 128, 128),
        preset(W::kV129129(), 129, 129),
        preset(W::kV130131(), 130, 131),
        preset(W::kV132132(), 132, 132),
        preset(W::kV133388(), 133, 388),
        preset(W::kGyro(), 389, 408),
        preset(W::kV409456a() + QLatin1Char('/') + W::kV409456b(), 409, 456),
        preset(W::kV457480(), 457, 480),
        preset(W::kV481504(), 481, 504),
        preset(W::kV505648(), 505, 648),
        preset(W::kV649720(), 649, 720),
    };
}

bool parseRangeTag(const QString &tag, int *first, int *last)
{
    // The tag needs exactly one slash, and both halves must be whole numbers in 0 to kMapRows - 1.
    // First may be larger than last. On failure the outputs are left as they were.
    const QStringList parts = tag.split(QLatin1Char('/'));
    if (parts.size() != 2)
        return false;
    bool okFirst = false;
    bool okLast = false;
    const int f = parts[0].toInt(&okFirst);
    const int l = parts[1].toInt(&okLast);
    if (!okFirst || !okLast || f < 0 || l < 0 || f >= kMapRows || l >= kMapRows)
        return false;
    *first = f;
    *last = l;
    return true;
}

} // namespace StatusDecode
