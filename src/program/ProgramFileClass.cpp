/*
 * Holds one library program's path, its cleaned display name and note, and its home flag, and
 * turns them into and out of the lines of the program list file. WriteData builds one line from
 * the bare file name, the two cleaned fields and "1" or "0". ProgramList::write puts the entry
 * count and selected index in front of those lines. ProgramList::parse reads the same layout back
 * and drops lines whose first field would leave the folder.
 */
#include "program/ProgramFileClass.h"

#include "program/ProgramFiles.h"
#include "program/ProgramWindow.h"
#include "robotdata/QKModule.h"
#include "platform/Ui.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

ProgramFileClass::ProgramFileClass(const QString &file, const QString &displayName, const QString &home,
                                   const QString &note)
    : mFile(file)
{
    DisplayName(displayName);
    Home(home);
    Note(note);
}

void ProgramFileClass::Home(const QString &text)
{
    // Only these three exact spellings set the flag; any other text, "True" or "" included, clears
    // it, and Home() hands back only "1" or "0".
    mHome = text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("yes");
}

QString ProgramFileClass::NameNoExt() const
{
    return QKModule::RemoveExtention(QFileInfo(mFile).fileName());
}

bool ProgramFileClass::Open(ProgramWindow &window) const
{
    return window.DoFileOpen(mFile);
}

bool ProgramFileClass::Save(ProgramWindow &window) const
{
    return window.DoFileSave(mFile);
}

QString ProgramFileClass::cleanField(const QString &text)
{
    QString s = Platform::oneLine(text);
    // Broken up rather than removed, so what the user typed stays readable.
    s.replace(QLatin1String(kSeparator), QLatin1String("<--- ////--->"));
    return s;
}

QString ProgramFileClass::WriteData() const
{
    const QString sep = QLatin1String(kSeparator);
    // Only the file name is written, never the folder, so the line passes isPlainFileName on
    // reading and is joined to the data folder on load.
    return QFileInfo(mFile).fileName() + sep + cleanField(mDisplayName) + sep + Home() + sep + cleanField(mNote);
}

QString ProgramFileClass::ModificationDate() const
{
    const QFileInfo info(mFile);
    if (!info.exists())
        return {};
    return info.lastModified().toString(QStringLiteral("yyyy-MM-dd")).replace(QLatin1Char('-'), QLatin1Char('/'));
}

QString ProgramFileClass::ModificationTime() const
{
    const QFileInfo info(mFile);
    if (!info.exists())
        return {};
    // The full stamp is 19 characters long, and its last 8 are the "HH:mm:ss" part.
    return info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).right(8);
}

namespace ProgramList {

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.contains(QChar(0));
}

int32_t leadingNumber(const QString &text)
{
    // Leading blanks and one sign are allowed, and anything after the digits is ignored, so "12
    // rows" gives 12.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    const qlonglong v = m.captured(1).toLongLong(&ok);
    // toLongLong fails when the digits overflow 64 bits, and such a line counts as 0. A value that
    // fits in 64 bits but not in 32 is clamped, so 3000000000 becomes 2147483647.
    if (!ok)
        return 0;
    return int32_t(std::clamp<qlonglong>(v, INT32_MIN, INT32_MAX));
}

Contents parse(const QByteArray &bytes)
{
    Contents c;
    if (bytes.isEmpty())
        return c;
    std::optional<QString> decoded = ProgramFiles::decodeListText(bytes);
    if (!decoded) {
        c.damaged = true;
        return c;
    }
    QString text = *decoded;
    // CR LF is replaced first so it becomes a single line end; replacing lone CRs first would turn
    // each CR LF into two line ends.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // The count is the one thing every list starts with; a file without it is something
    // else, and reading it as an empty list would let the next write destroy it.
    static const QRegularExpression count(QStringLiteral("^\\s*[+-]?\\d"));
    if (!count.match(lines.value(0)).hasMatch()) {
        c.damaged = true;
        return c;
    }
    c.count = leadingNumber(lines.value(0));
    c.selected = leadingNumber(lines.value(1));
    const QString sep = QLatin1String(ProgramFileClass::kSeparator);
    // The loop stops at whichever runs out first, the promised count or the lines present, and a
    // negative count reads no rows.
    for (int32_t i = 0; i < c.count && 2 + i < lines.size(); ++i) {
        const QStringList fields = lines[2 + i].split(sep);
        if (!isPlainFileName(fields[0]))
            continue;
        c.lines.append(Line{fields[0], fields.value(1), fields.value(2), fields.value(3)});
    }
    return c;
}

QByteArray write(const QList<ProgramFilePtr> &entries, int32_t selected)
{
    QByteArray out = QByteArray::number(entries.size()) + '\n' + QByteArray::number(selected) + '\n';
    for (const ProgramFilePtr &e : entries)
        out += e->WriteData().toUtf8() + '\n';
    return out;
}

} // namespace ProgramList
