/*
 * Reads and compares source text byte by byte: ASCII-only case folding, blank trimming, and a
 * decimal number scanner. scanNumber alone decides what counts as a number; isNumber needs its
 * span to cover the whole trimmed text, and leadingValue turns the span into a 32-bit integer.
 * Plain integers are summed digit by digit under a cap, while numbers with a fraction or exponent
 * go through decimalValue and saturate. No step depends on the C locale.
 */
#include "compiler/ProgText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ProgText {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Length of the number at the start of text (after blanks at pos), 0 when there is none.
// Sets hasFractionOrExponent when the number is not a plain integer.
qsizetype scanNumber(QByteArrayView text, qsizetype pos, bool &notPlain)
{
    // Examples: "-.5" is accepted with length 3 and notPlain set, "5." with length 2 because the
    // point is taken, and "." alone gives 0. In "1e" or "1e+" the unfinished exponent is left out,
    // so the length is 1.
    const qsizetype start = pos;
    const qsizetype n = text.size();
    notPlain = false;
    if (pos < n && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    qsizetype digits = 0;
    while (pos < n && isDigit(text[pos])) {
        ++pos;
        ++digits;
    }
    if (pos < n && text[pos] == '.') {
        qsizetype frac = 0;
        qsizetype p = pos + 1;
        while (p < n && isDigit(text[p])) {
            ++p;
            ++frac;
        }
        if (digits + frac > 0) {
            pos = p;
            digits += frac;
            notPlain = true;
        }
    }
    if (digits == 0)
        return 0;
    // An exponent is taken only after at least one mantissa digit, and only when it has digits of
    // its own.
    if (pos < n && (text[pos] == 'e' || text[pos] == 'E')) {
        qsizetype p = pos + 1;
        if (p < n && (text[p] == '+' || text[p] == '-'))
            ++p;
        const qsizetype expStart = p;
        while (p < n && isDigit(text[p]))
            ++p;
        if (p > expStart) {
            pos = p;
            notPlain = true;
        }
    }
    return pos - start;
}

qsizetype skipBlanks(QByteArrayView text, qsizetype pos)
{
    while (pos < text.size() && text[pos] == kBlank)
        ++pos;
    return pos;
}

// The value of a number that scanNumber accepted, computed without the C locale's help
// (the application's locale may use a decimal comma).
long double decimalValue(QByteArrayView num)
{
    // num is never empty here, because it is a span scanNumber accepted, so num[0] is read without
    // a check. Example: "12.5e1" gives mantissa 125 and scale -1, then +1 from the exponent, so
    // 125.
    qsizetype i = 0;
    bool negative = false;
    if (num[i] == '+' || num[i] == '-')
        negative = num[i++] == '-';
    long double mantissa = 0;
    int scale = 0;
    // Digits past the first 30 only shift the scale, so a very long number stays finite.
    constexpr long double kEnough = 1e30L;
    for (; i < num.size() && isDigit(num[i]); ++i) {
        if (mantissa < kEnough)
            mantissa = mantissa * 10 + (num[i] - '0');
        else
            ++scale;
    }
    if (i < num.size() && num[i] == '.')
        for (++i; i < num.size() && isDigit(num[i]); ++i) {
            // Fraction digits past the cap are dropped without touching the scale, since they lie
            // below the mantissa's precision.
            if (mantissa < kEnough) {
                mantissa = mantissa * 10 + (num[i] - '0');
                --scale;
            }
        }
    if (i < num.size() && (num[i] == 'e' || num[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < num.size() && (num[i] == '+' || num[i] == '-'))
            expNegative = num[i++] == '-';
        int exponent = 0;
        for (; i < num.size() && isDigit(num[i]); ++i)
            exponent = std::min(exponent * 10 + (num[i] - '0'), 100000);
        scale += expNegative ? -exponent : exponent;
    }
    const long double v = mantissa * std::pow(10.0L, scale);
    return negative ? -v : v;
}

int32_t saturate(long double v)
{
    // A NaN can only come from a zero mantissa times an infinite power, so 0 is the value it
    // stands for.
    if (std::isnan(v))
        return 0;
    if (v >= (long double)std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v <= (long double)std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);  // toward zero: the fraction is dropped
}

} // namespace

bool equalsCI(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (upperAscii(a[i]) != upperAscii(b[i]))
            return false;
    return true;
}

bool startsWithCI(QByteArrayView text, QByteArrayView prefix)
{
    return text.size() >= prefix.size() && equalsCI(text.first(prefix.size()), prefix);
}

bool endsWithCI(QByteArrayView text, QByteArrayView suffix)
{
    return text.size() >= suffix.size() && equalsCI(text.last(suffix.size()), suffix);
}

qsizetype indexOfCI(QByteArrayView text, QByteArrayView needle, qsizetype from)
{
    // An empty needle matches at from itself, even when from equals the size, and gives -1 only
    // when from lies past the end.
    if (needle.isEmpty())
        return from <= text.size() ? from : -1;
    for (qsizetype i = from; i + needle.size() <= text.size(); ++i)
        if (equalsCI(text.sliced(i, needle.size()), needle))
            return i;
    return -1;
}

QByteArray toUpperAscii(QByteArrayView text)
{
    QByteArray out(text.data(), text.size());
    for (char &c : out)
        c = upperAscii(c);
    return out;
}

QByteArrayView trimBlanks(QByteArrayView text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b] == kBlank)
        ++b;
    while (e > b && text[e - 1] == kBlank)
        --e;
    return text.sliced(b, e - b);
}

bool isNumber(QByteArrayView text)
{
    // The whole trimmed text must be the scanned number: " 12 " is accepted, while "1e" scans 1 of
    // its 2 bytes and is rejected.
    const QByteArrayView t = trimBlanks(text);
    bool notPlain = false;
    const qsizetype len = scanNumber(t, 0, notPlain);
    return len > 0 && len == t.size();
}

int32_t leadingValue(QByteArrayView text)
{
    // Only the leading number counts: "12abc" gives 12, and "abc" or "" gives 0.
    const qsizetype pos = skipBlanks(text, 0);
    bool notPlain = false;
    const qsizetype len = scanNumber(text, pos, notPlain);
    if (len == 0)
        return 0;
    const QByteArrayView num = text.sliced(pos, len);
    // saturate truncates toward zero, so "2.9" gives 2 and "-2.9" gives -2.
    if (notPlain)
        return saturate(decimalValue(num));

    // Plain integers are read digit by digit so they stay exact up to the saturation.
    qsizetype i = 0;
    bool negative = false;
    if (num[0] == '+' || num[0] == '-') {
        negative = num[0] == '-';
        ++i;
    }
    // The cap is one past INT32_MAX, so that "-2147483648" is exact after negation. "99999999999"
    // is held at 2147483648 and returns INT32_MAX, or INT32_MIN when it is negative.
    constexpr int64_t kCap = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    int64_t v = 0;
    for (; i < num.size(); ++i) {
        v = v * 10 + (num[i] - '0');
        if (v > kCap)
            v = kCap;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

} // namespace ProgText
