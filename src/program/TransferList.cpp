/*
 * Converts a card's transfer list between file bytes and slot rows, and checks parsed files.
 * encode writes four header lines, then six lines per row: name, note, infrared code and three
 * blank lines. decode reads that layout back, skipping the blank lines only for format 2 or later.
 * problem judges the result, and irCell and boardCode convert infrared codes between cell text and
 * the eight hex digits sent to the board.
 */
#include "program/TransferList.h"

#include "program/ProgramFiles.h"
#include "platform/Ui.h"

#include <QStringList>

namespace TransferList {

QString fileName(int32_t sdCard)
{
    // Card 7 gives "Transfer007.TXT". The width is a minimum, so 1234 keeps all four digits.
    return QStringLiteral("Transfer%1.TXT").arg(sdCard, 3, 10, QLatin1Char('0'));
}

QString exportName(int32_t sdCard)
{
    // Card 7 gives "SDDataList07.TXT".
    return QStringLiteral("SDDataList%1.TXT").arg(sdCard, 2, 10, QLatin1Char('0'));
}

QString cleanCell(const QString &text)
{
    return Platform::oneLine(text);
}

QByteArray encode(const QList<Row> &rows)
{
    // The item count is always written as 59, whatever rows holds. decode keeps only the first two
    // header lines.
    QByteArray out = "ver=000002\n" + QByteArray(kMarker) + "\nDataName=Default\nItemNum=59\n";
    // A line break inside a cell would shift every later slot by a line.
    for (const Row &r : rows)
        out += cleanCell(r.name).toUtf8() + '\n' + cleanCell(r.note).toUtf8() + '\n' + cleanCell(r.ir).toUtf8()
               + "\n\n\n\n";
    return out;
}

namespace {

// Ends a line at CR, LF or CR LF. For example, "a\r\nb" gives ["a","b"], "a\n\n" gives ["a",""],
// and empty text gives no lines.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);  // a last line without an end
    return lines;
}

} // namespace

Parsed decode(const QByteArray &bytes)
{
    Parsed p;
    const std::optional<QString> text = ProgramFiles::decodeListText(bytes);
    if (!text) {
        // Every other field keeps its default.
        p.text = false;
        return p;
    }
    const QStringList lines = splitLines(*text);
    qsizetype at = 0;
    // At the end of the lines it returns false and leaves the target unchanged.
    auto next = [&](QString &into) {
        if (at >= lines.size())
            return false;
        into = lines.at(at++);
        return true;
    };
    QString ignored;
    next(p.versionLine);
    next(p.marker);
    next(ignored);
    next(ignored);
    const qsizetype ver = p.versionLine.indexOf(QLatin1String("ver="));
    if (ver >= 0) {
        // The leading digits after "ver=", as a number.
        const QString after = p.versionLine.mid(ver + 4).trimmed();
        qsizetype digits = 0;
        // For "ver=000002" this yields 2. At most nine digits are read, so toInt cannot overflow.
        while (digits < after.size() && digits < 9 && after.at(digits).isDigit())
            ++digits;
        p.version = after.left(digits).toInt();
    }
    const int extra = p.version >= 2 ? 3 : 0;
    // One row beyond kRowCount is read so that problem can report an over-long file.
    // lastRowPartial describes only the last row read.
    while (at < lines.size() && p.rows.size() < kRowCount + 1) {
        Row r;
        int got = 0;
        got += next(r.name) ? 1 : 0;
        got += next(r.note) ? 1 : 0;
        got += next(r.ir) ? 1 : 0;
        for (int i = 0; i < extra; ++i)
            next(ignored);
        p.lastRowPartial = got < 3;
        p.rows << r;
    }
    return p;
}

QString problem(const Parsed &parsed, bool requireAllRows)
{
    // Checks run in order, and an empty result means the file is acceptable.
    if (!parsed.text)
        return QStringLiteral("This file is not a transfer list: it is not text (damaged, or another kind of file).");
    if (parsed.marker != QLatin1String(kMarker))
        return QStringLiteral("This file is not a transfer list.");
    if (parsed.version > kVersion)
        return QStringLiteral("This transfer list was written by a newer version (format %1) and cannot be read.")
            .arg(parsed.version);
    if (requireAllRows && (parsed.rows.size() != kRowCount || parsed.lastRowPartial)) {
        // For example, 59 rows with a partial last row gives "58 complete slots instead of 59".
        const int complete = int(parsed.rows.size()) - (parsed.lastRowPartial ? 1 : 0);
        if (parsed.rows.size() > kRowCount)
            return QStringLiteral("This transfer list has more than %1 slots; the file is damaged.").arg(kRowCount);
        return QStringLiteral("This transfer list has %1 complete slots instead of %2; the file is damaged.")
            .arg(complete)
            .arg(kRowCount);
    }
    return {};
}

QString irCell(const QString &code)
{
    // "1234ABCD" becomes "1234 ABCD", while a short code such as "12" becomes "12 ".
    return code.left(4) + QLatin1Char(' ') + code.mid(4, 4);
}

bool isBoardCode(const QString &code)
{
    if (code.size() != 8)
        return false;
    for (QChar c : code) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f')))
            return false;
    }
    return true;
}

// Removing spaces undoes irCell. A blank cell stands for "00000000", and on rejection code is left
// untouched.
bool boardCode(const QString &cell, QByteArray &code)
{
    QString bare = cell;
    bare.remove(QLatin1Char(' '));
    if (bare.isEmpty()) {
        code = "00000000";
        return true;
    }
    if (!isBoardCode(bare))
        return false;
    code = bare.toLatin1();
    return true;
}

} // namespace TransferList
