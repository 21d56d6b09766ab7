#pragma once
// @file Byte-level text helpers of the program compiler: ASCII-only letter folding, the
// numeric test and the leading-number reader. Source lines are UTF-8 bytes here, so a
// keyword test or a label length is a plain byte operation.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <initializer_list>

namespace ProgText {

constexpr char kBlank = ' ';

inline char upperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// Letter case is folded for ASCII letters only; every other byte compares exactly.
bool equalsCI(QByteArrayView a, QByteArrayView b);
bool startsWithCI(QByteArrayView text, QByteArrayView prefix);
bool endsWithCI(QByteArrayView text, QByteArrayView suffix);
qsizetype indexOfCI(QByteArrayView text, QByteArrayView needle, qsizetype from = 0);
QByteArray toUpperAscii(QByteArrayView text);

// The text without leading and trailing blanks (only the blank, byte 32).
QByteArrayView trimBlanks(QByteArrayView text);

// True when the whole text, blanks around it allowed, is one decimal number: an optional
// sign, digits with an optional decimal point, and an optional exponent ("12", "-3",
// "+0.5", "1e3"). Nothing else counts: no hex, no thousands separators.
bool isNumber(QByteArrayView text);

// The number the text begins with (blanks before it skipped), made whole by dropping
// its fraction; 0 when the text begins with no number. Whole numbers are exact; values
// beyond the 32-bit range saturate at its ends.
int32_t leadingValue(QByteArrayView text);

// A byte string from single bytes, e.g. bytesOf({21, 75}).
inline QByteArray bytesOf(std::initializer_list<char> bytes)
{
    return QByteArray(bytes.begin(), qsizetype(bytes.size()));
}

// The decimal text of n, as the diagnostics write numbers.
inline QByteArray decimal(int64_t n)
{
    return QByteArray::number(qlonglong(n));
}

} // namespace ProgText
