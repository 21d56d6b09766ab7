#pragma once
// Numbers in the program's texts, the same everywhere and independent of the user's
// locale: a number is read from the start of a text with "." as the decimal point, and a
// real number is written in plain decimal notation.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>

namespace NumberText {

// The number at the start of the text: optional blanks or tabs, an optional sign, digits
// with an optional "." ("12", "-0.5", ".5", "3."). No exponent. 0 when the text does not
// begin with a number; "12abc" is 12.
double leadingNumber(QByteArrayView text);
double leadingNumber(QStringView text);

// The same, made whole: the fraction dropped toward zero, clamped to the 32-bit range.
int32_t leadingInt(QByteArrayView text);
int32_t leadingInt(QStringView text);

// Whether the whole text is one plain signed decimal ("-12", "0.5", "+3.", ".25").
bool isPlainDecimal(QByteArrayView text);

// x in plain decimal notation with the given number of significant digits: no exponent,
// no thousands separator, no trailing zeros and no trailing point ("0.4166667", "12",
// "-0.5"). Negative zero is "0".
QByteArray realToText(double x, int significantDigits = 7);

} // namespace NumberText
