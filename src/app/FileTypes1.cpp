/*
 * Turns FileType records into file-dialog filters and path checks, and keeps four shared records
 * that _Initialize fills; before it runs they are empty, and byName finds none of the four names.
 */
#include "app/FileTypes1.h"

#include <QFileInfo>

QString FileType::nameFilter() const
{
    // No extensions means every file: pFolder gives "folder (*)".
    if (extensions.isEmpty())
        return QStringLiteral("%1 (*)").arg(name);
    QStringList globs;
    for (const QString &ext : extensions)
        globs.append(QLatin1Char('*') + ext);
    // pAudioWav gives "audio/wav (*.wav *.bwf)".
    return QStringLiteral("%1 (%2)").arg(name, globs.join(QLatin1Char(' ')));
}

bool FileType::accepts(const QString &path) const
{
    const QFileInfo info(path);
    // The folder and any types are judged by name, not by extensions.
    if (name == QLatin1String("folder"))
        return info.isDir();
    if (name == QLatin1String("any"))
        return info.exists();
    if (!info.isFile())
        return false;
    // suffix() is the part after the last dot, compared ignoring case: "a.TXT" passes, and
    // "a.tar.gz" tests ".gz".
    const QString suffix = QLatin1Char('.') + info.suffix();
    for (const QString &ext : extensions)
        if (suffix.compare(ext, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace FileTypes1 {

FileType pText;
FileType pFolder;
FileType pAny;
FileType pAudioWav;

void _Initialize()
{
    // One semicolon list split into 17 extensions.
    pText = {QStringLiteral("text/plain"),
             QStringLiteral(".asc;.ascii;.bas;.c;.class;.cp;.cpp;.h;.hp;.hpp;.i3;.java;.m2;.m3;.mak;.text;.txt")
                 .split(QLatin1Char(';')),
             QStringLiteral("TEXT"), QStringLiteral("????")};
    pFolder = {QStringLiteral("folder"), {}, QStringLiteral("fold"), QStringLiteral("????")};
    pAny = {QStringLiteral("any"), {}, {}, {}};
    pAudioWav = {QStringLiteral("audio/wav"), {QStringLiteral(".wav"), QStringLiteral(".bwf")},
                 QStringLiteral(".WAV"), QStringLiteral("TVOD")};
}

const FileType *byName(const QString &name)
{
    for (const FileType *t : {&pText, &pFolder, &pAny, &pAudioWav})
        if (t->name == name)
            return t;
    return nullptr;
}

} // namespace FileTypes1
