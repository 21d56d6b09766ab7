/*
 * Reads a decimal number from the start of a byte or UTF-16 text and writes a double back as plain
 * decimal text, both without the C locale. numberLength and skipBlanks are templates over the view
 * type, so both text kinds follow one set of rules. parse then converts exactly the matched span
 * with std::from_chars. The integer readers truncate and clamp the double that the text readers
 * return.
 */
#include "robotdata/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <limits>

namespace NumberText {

namespace {

// Length of the number that starts at from (sign, digits, point, digits), 0 when none.
template <typename View>
qsizetype numberLength(View text, qsizetype from)
{
    // A sign with no digits after it, or a lone ".", counts no digits and gives 0. For "-.5x" from
    // 0: the sign, then no whole digits, then the point and one digit, so the result is 3.
    qsizetype i = from;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    qsizetype digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    // Digits on either side of the point are counted together, so "3." and ".5" are both numbers.
    return digits > 0 ? i - from : 0;
}

template <typename View>
qsizetype skipBlanks(View text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    return i;
}

double parse(const char *first, const char *last)
{
    bool negative = false;
    // Both signs are stripped and applied afterwards, because std::from_chars does not take a
    // leading '+'.
    if (first < last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    double value = 0;
    // Only the span numberLength matched is passed, so fixed format never meets an exponent or
    // trailing text.
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range)
        value = DBL_MAX;
    else if (ec != std::errc())
        value = 0;
    (void)ptr;
    return negative ? -value : value;
}

double leadingChars(QStringView text)
{
    const qsizetype start = skipBlanks(text);
    const qsizetype n = numberLength(text, start);
    if (n == 0)
        return 0;
    // Every character of the number is ASCII.
    const QByteArray ascii = text.sliced(start, n).toLatin1();
    return parse(ascii.constData(), ascii.constData() + ascii.size());
}

double leadingBytes(QByteArrayView text)
{
    const qsizetype start = skipBlanks(text);
    const qsizetype n = numberLength(text, start);
    if (n == 0)
        return 0;
    return parse(text.data() + start, text.data() + start + n);
}

int32_t toInt(double value)
{
    // Truncates toward zero before clamping: 3.9 gives 3, -3.9 gives -3, and 1e12 gives
    // 2147483647.
    const double whole = std::trunc(value);
    return int32_t(std::clamp(whole, double(std::numeric_limits<int32_t>::min()),
                              double(std::numeric_limits<int32_t>::max())));
}

} // namespace

double leadingNumber(QByteArrayView text)
{
    return leadingBytes(text);
}

double leadingNumber(QStringView text)
{
    return leadingChars(text);
}

int32_t leadingInt(QByteArrayView text)
{
    return toInt(leadingNumber(text));
}

int32_t leadingInt(QStringView text)
{
    return toInt(leadingNumber(text));
}

bool isPlainDecimal(QByteArrayView text)
{
    // Measured from index 0, so leading blanks, trailing text or an empty text make it false.
    return !text.isEmpty() && numberLength(text, 0) == text.size();
}

QByteArray realToText(double x, int significantDigits)
{
    if (x == 0 || !std::isfinite(x))
        return "0";
    // Beyond 17 significant digits a double has no more to show, so the count is kept within 1 to
    // 17.
    significantDigits = std::clamp(significantDigits, 1, 17);
    // 400 bytes hold DBL_MAX written in fixed notation: 309 digits plus the sign and decimals.
    char buf[400];
    // Round to the significant digits first, then write that value without an exponent.
    const std::to_chars_result sci =
        std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, significantDigits - 1);
    if (sci.ec != std::errc())
        return "0";
    const char *e = std::find(buf, sci.ptr, 'e');
    if (e == sci.ptr)
        return "0";
    int exponent = 0;
    // The '+' of a positive exponent is skipped because integer from_chars rejects it.
    std::from_chars(e + 1 + (e[1] == '+'), sci.ptr, exponent);
    double rounded = 0;
    std::from_chars(buf, sci.ptr, rounded, std::chars_format::general);
    // Example: 0.41666666 with 7 digits is "4.166667e-01", so the exponent is -1 and decimals is
    // 7. Fixed notation then gives "0.4166667". For 12 the exponent is 1, so decimals is 5 and
    // "12.00000" is trimmed to "12".
    const int decimals = std::max(0, significantDigits - 1 - exponent);
    const std::to_chars_result fixed =
        std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, decimals);
    if (fixed.ec != std::errc())
        return "0";
    QByteArray text(buf, fixed.ptr - buf);
    if (text.contains('.')) {
        // Zeros are trimmed only after a point, so "1200" keeps its zeros.
        while (text.endsWith('0'))
            text.chop(1);
        if (text.endsWith('.'))
            text.chop(1);
    }
    if (text == "-0")
        return "0";
    return text;
}

} // namespace NumberText
