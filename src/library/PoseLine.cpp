/*
 * Splits, rebuilds and normalises pose lines and motion texts by scanning the bytes for TAB, CR,
 * LF and the list separator; nothing is quoted, so no escapes are handled. Field access goes
 * through one scanner that counts TAB-separated parts from 1, and both field and withField use it.
 * withField first checks whether the line already has the wanted shape, so that an unchanged line
 * comes back without being rebuilt. Line ends are read the same way in withCrlf and motionLines:
 * CR LF counts as one end, and LF or CR alone each end a line.
 */
#include "library/PoseLine.h"

#include "robotdata/NumberText.h"

namespace PoseLine {

QList<QByteArray> fields(QByteArrayView line)
{
    QList<QByteArray> out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == kTab) {
            out.append(line.sliced(start, i - start).toByteArray());
            start = i + 1;
        }
    }
    // The piece after the last TAB is always appended, so a line ending in TAB gives an empty last
    // piece and an empty line gives one empty piece.
    out.append(line.sliced(start).toByteArray());
    return out;
}

namespace {

// The n-th TAB-separated part of a line (from 1), without copying the others; an empty
// view past the last part. *count, when given, receives the number of parts.
QByteArrayView part(QByteArrayView line, int n, qsizetype *count = nullptr)
{
    QByteArrayView found;
    qsizetype index = 1;
    qsizetype start = 0;
    // The loop runs one past the end so that the last part, which has no TAB after it, is closed
    // at i == size. Example: "a\tb\t" has the parts "a", "b" and "", so *count becomes 3.
    for (qsizetype i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] != kTab)
            continue;
        if (index == n)
            found = line.sliced(start, i - start);
        ++index;
        start = i + 1;
        // With no count to fill, the scan stops as soon as part n has been taken.
        if (!count && index > n)
            break;
    }
    if (count)
        *count = index - 1;
    return found;
}

} // namespace

QByteArray field(QByteArrayView line, int n)
{
    // An n below 1 matches no part and gives empty bytes.
    return n >= 1 ? part(line, n).toByteArray() : QByteArray();
}

namespace {
// A line of exactly the 28 fields whose field n already holds the value.
bool holds(QByteArrayView line, int n, QByteArrayView value)
{
    qsizetype parts = 0;
    // Twenty-eight TABs make 29 parts. The endsWith check makes sure the 29th part is empty, so
    // the line is exactly 28 fields, each followed by a TAB.
    return n >= 1 && n <= kFields && part(line, n, &parts) == value && parts == kFields + 1 && line.endsWith(kTab);
}
} // namespace

QByteArray withField(const QByteArray &line, int n, QByteArrayView value)
{
    // Returning the caller's own QByteArray shares its data when nothing would change.
    return holds(line, n, value) ? line : withField(QByteArrayView(line), n, value);
}

QByteArray withField(QByteArrayView line, int n, QByteArrayView value)
{
    if (holds(line, n, value))
        return line.toByteArray();
    QByteArray out;
    // The reserve covers the old line, the new value and up to 28 added TABs.
    out.reserve(line.size() + value.size() + kFields);
    qsizetype index = 1;
    qsizetype start = 0;
    // The condition index <= kFields stops after field 28 and drops any surplus fields. Each kept
    // field, including an unterminated last one, gets its own TAB.
    for (qsizetype i = 0; i <= line.size() && index <= kFields; ++i) {
        if (i < line.size() && line[i] != kTab)
            continue;
        out += index == n ? value : line.sliced(start, i - start);
        out += kTab;
        ++index;
        start = i + 1;
    }
    // A short line is padded. Example: a line of 3 fields with n = 28 gets fields 4 to 27 empty
    // and the value in field 28, each followed by a TAB.
    for (; index <= kFields; ++index) {
        if (index == n)
            out += value;
        out += kTab;
    }
    return out;
}

QByteArray durationText(double seconds)
{
    // Tries 1 to 17 significant digits and keeps the first text that parses back to exactly the
    // same double. A NaN never compares equal, so it falls through to the 17-digit text.
    for (int digits = 1; digits <= 17; ++digits) {
        const QByteArray text = NumberText::realToText(seconds, digits);
        if (NumberText::leadingNumber(text) == seconds)
            return text;
    }
    return NumberText::realToText(seconds, 17);
}

QByteArray durationCellText(double seconds)
{
    return NumberText::realToText(seconds, 7);
}

QByteArray withCrlf(QByteArrayView text)
{
    QByteArray out;
    // The extra sixteenth leaves room for the CRs added to LF-only line ends.
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            // A CR followed by LF is one line end, so the LF is skipped and a single CR LF is
            // written.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += kCrlf;
        } else if (c == '\n') {
            out += kCrlf;
        } else {
            out += c;
        }
    }
    return out;
}

QList<QByteArray> motionLines(QByteArrayView text)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    auto take = [&](qsizetype end) {
        // Only non-empty spans are kept, so blank lines and a final line end add no line.
        if (end > start)
            lines.append(text.sliced(start, end - start).toByteArray());
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        take(i);
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    take(text.size());
    return lines;
}

QByteArray cleanName(QByteArrayView text)
{
    QByteArray out = text.toByteArray();
    // No byte of a longer UTF-8 sequence is below 0x20, so each such byte is a character.
    for (char &c : out) {
        if (uchar(c) < 0x20)
            c = ' ';
    }
    // Blanks made above may complete a separator ("<--\t/\t-->"), so this comes last.
    out.replace(kSeparator, "<--/-->");
    return out;
}

QByteArray joinFields(const QList<QByteArray> &items)
{
    QByteArray out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // The separator goes only between items, so an empty list and a list of one empty item
        // both give empty bytes.
        if (i > 0)
            out += kSeparator;
        out += items[i];
    }
    return out;
}

QList<QByteArray> splitFields(QByteArrayView line)
{
    const QByteArrayView separator(kSeparator);
    QList<QByteArray> out;
    qsizetype start = 0;
    for (;;) {
        const qsizetype at = line.indexOf(separator, start);
        if (at < 0)
            break;
        out.append(line.sliced(start, at - start).toByteArray());
        // The search resumes after the whole separator, so two separators in a row give an empty
        // field.
        start = at + separator.size();
    }
    // The rest after the last separator is always a field, so a line with no separator is one
    // field and an empty line gives one empty field.
    out.append(line.sliced(start).toByteArray());
    return out;
}

} // namespace PoseLine
