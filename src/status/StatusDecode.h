#pragma once
// What the status window shows, worked out from what the board sent: the servo status
// block, the port replies, the memory block text, and the captions of the memory map.
// Everything here reads only inside the data it is given: a short block, reply or text
// shows as much as it holds.

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>

namespace StatusDecode {

constexpr int kServoCount = 24;
constexpr int kTotalCard = 24;       // the card under the robot picture
constexpr int kWordsPerServo = 6;
constexpr int kRecordBytes = 2 * kWordsPerServo;
constexpr int kBlockBytes = kServoCount * kRecordBytes;  // 288

constexpr int kMapRows = 721;        // board words shown in the memory map
constexpr int kMapBase = 1122;       // byte address of row 0
constexpr int kBlockSize = 16;       // bytes of memory per board reply

// "#" (decimals 0) and "#.00" (decimals 2): rounded half away from zero, at least one
// whole digit, no grouping, no "-" on a value that rounds to zero.
QString formatNumber(double value, int decimals);

// The two-byte position code as the board sends it, unsigned bytes, no range check.
int32_t positionCode(uint8_t first, uint8_t second);

struct CardTexts {
    QString current;      // "25mA"
    QString temperature;  // "40°C"
    QString voltage;      // "7.40V"
    bool operator==(const CardTexts &) const = default;
};

// The texts of cards 0..23 and of the total card 24 for a servo status block. A servo
// whose record is not complete in the block shows "-" and takes no part in the total.
std::array<CardTexts, kServoCount + 1> statusCards(const QByteArray &block);

// The analog port fields A1EF(0..7): three reply bytes each from byte 8 (counted from 1).
std::array<QString, 8> analogFields(const QByteArray &reply);
// The digital port fields D1EF(0..15): D1EF(15 - i) is reply byte 8 + i.
std::array<QString, 16> digitalFields(const QByteArray &reply);

// The signed word whose four characters start at character index 4 * wordIndex of the
// memory block text (low byte first). Missing characters and non-hex characters count 0.
int32_t memoryWord(const QByteArray &text, qsizetype wordIndex);

// Board byte address of a memory map row.
constexpr int32_t rowAddress(int row) { return kMapBase + 2 * row; }

// The caption of memory map row n (0..720), from the window's current texts.
QString memoryCaption(int row);

// A row of the range preset pop-up: its caption and its tag "first/last".
struct RangePreset {
    QString caption;
    QString tag;
};
QList<RangePreset> rangePresets();
// The first and last rows of a tag "first/last"; false when it is not of that form.
bool parseRangeTag(const QString &tag, int *first, int *last);

} // namespace StatusDecode
