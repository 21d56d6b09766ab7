#include "library/MotionDataClass.h"

#include "app/LocalizeModule.h"
#include "library/LibraryFile.h"
#include "library/PoseLine.h"
#include "robotdata/NumberText.h"
#include "robotdata/QKModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QSet>
#include <algorithm>
#include <optional>

namespace {

constexpr char kVersion[] = "000200";

} // namespace

MotionDataClass::MotionDataClass()
{
    DataRead();
    AddDefault();
}

namespace {

bool allDigits(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// An index saved as UTF-16 (with or without its byte order mark) comes back as UTF-8
// lines; nullopt for text in the library's own encoding.
std::optional<QList<QByteArray>> fromUtf16(const QByteArray &bytes)
{
    const bool le = bytes.startsWith("\xFF\xFE");
    const bool be = bytes.startsWith("\xFE\xFF");
    if (!le && !be && !bytes.contains('\0'))
        return std::nullopt;
    const bool little = le || (!be && bytes.size() > 1 && bytes[1] == '\0');
    QStringDecoder decode(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    QString text = decode(bytes);
    if (!text.isEmpty() && text.front() == QChar(0xFEFF))
        text.remove(0, 1);
    QList<QByteArray> lines;
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
        lines.append(line.toUtf8());
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Whether the first line of the index names a version after this program's.
bool newerVersion(const QByteArray &version)
{
    return allDigits(version) && version.toULongLong() > QByteArray(kVersion).toULongLong();
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

constexpr qsizetype kFoldersNamed = 5;  // a longer list ends in a count

// The folders whose files could not be opened, with the system's reasons.
QString unopenedText(const QList<MotionFolderClass::Ptr> &folders)
{
    const auto named = [](const MotionFolderClass &folder) {
        return QStringLiteral("\"%1\" (its file \"%2\": %3)")
            .arg(QString::fromUtf8(folder.mName), fileName(folder.FilePath()), folder.mOpenError);
    };
    if (folders.size() == 1)
        return QStringLiteral("The motion folder %1 could not be opened. It is shown empty; the file is left as it "
                              "is and will not be written over.")
            .arg(named(*folders[0]));
    QString text = QStringLiteral("%1 motion folders could not be opened. They are shown empty; their files are left "
                                  "as they are and will not be written over.")
                       .arg(folders.size());
    for (qsizetype i = 0; i < folders.size() && i < kFoldersNamed; ++i)
        text += QStringLiteral("\n") + named(*folders[i]);
    if (folders.size() > kFoldersNamed)
        text += QStringLiteral("\n... and %1 more.").arg(folders.size() - kFoldersNamed);
    return text;
}

} // namespace

void MotionDataClass::DataRead()
{
    QList<QByteArray> lines;
    QByteArray bytes;
    switch (LibraryFile::readLines(LibraryFile::indexPath(), &lines, &bytes)) {
    case LibraryFile::ReadResult::Missing:
        return;
    case LibraryFile::ReadResult::Failed:
        mReadFailed = true;
        mReadFolders = FolderLines();
        return;
    case LibraryFile::ReadResult::Read:
        break;
    }

    // Read whole: the three number lines, then one line per folder naming a folder file
    // that exists, as many as the third line says.
    bool whole = true;
    if (std::optional<QList<QByteArray>> decoded = fromUtf16(bytes)) {
        lines = *decoded;
        whole = false;
    }
    whole = whole && lines.size() >= 3 && allDigits(lines[0]) && allDigits(lines[1].trimmed())
            && !lines[2].trimmed().isEmpty();

    mVer = lines.value(0);
    mListIndex = NumberText::leadingInt(lines.value(1));
    QSet<QByteArray> ids;
    for (const MotionFolderClass::Ptr &folder : std::as_const(mFolder))
        ids.insert(folder->mID);
    qsizetype folderLines = 0;
    for (qsizetype i = 3; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        ++folderLines;
        const QList<QByteArray> fields = PoseLine::splitFields(lines[i]);
        const QByteArray name = fields.value(0);
        const QByteArray id = fields.value(1);
        const QString path = LibraryFile::folderFilePath(id);
        // A second line naming the same file would make two folders write one file, each
        // over the other's changes: the file stays with the first.
        if (path.isEmpty() || !QFileInfo::exists(path) || ids.contains(id)) {
            if (fields.size() < 2 || path.isEmpty())
                whole = false;
            continue;
        }
        ids.insert(id);
        auto folder = std::make_shared<MotionFolderClass>(name, id);
        folder->mNote = PoseLine::cleanName(fields.value(2));
        mFolder.append(folder);
    }
    if (whole && NumberText::leadingInt(lines[2]) + 1 != folderLines)
        whole = false;  // cut short, or lines lost

    if (!whole) {
        // The folder files no readable line names are listed too, under their ids, so
        // nothing the user made drops out of sight.
        const QFileInfoList files =
            QDir(QKModule::MotionDataFolder()).entryInfoList({QStringLiteral("*.TXT")}, QDir::Files, QDir::Name);
        for (const QFileInfo &file : files) {
            const QByteArray id = QFile::encodeName(file.completeBaseName());
            if (file.fileName() == QLatin1String(LibraryFile::kIndexName) || ids.contains(id)
                || !allDigits(id) || LibraryFile::folderFilePath(id).isEmpty())
                continue;
            ids.insert(id);
            mFolder.append(std::make_shared<MotionFolderClass>(id, id));
        }
    }
    // A library a newer version wrote may hold what this one cannot read: it is shown as
    // far as it goes, and none of its files is written over, so none needs a copy kept.
    mNewer = newerVersion(mVer);
    QStringList report;
    if (mNewer) {
        mReadFailed = true;
    } else if (!whole) {
        const QString kept = LibraryFile::keepDamaged(LibraryFile::indexPath(), bytes);
        // Without a copy of it kept, the index as found is never replaced.
        mReadFailed = kept.isEmpty();
        QString text = QStringLiteral("The motion library's list of folders \"%1\" could not be read whole. "
                                      "The folders that could be read are shown.")
                           .arg(QLatin1String(LibraryFile::kIndexName));
        text += mReadFailed ? QStringLiteral(" The list is left as it was and will not be rewritten.")
                            : QStringLiteral(" A copy of the list as it was found is kept as \"%1\".").arg(fileName(kept));
        report << text;
    }
    QStringList partly;
    QList<MotionFolderClass::Ptr> unopened;
    for (const MotionFolderClass::Ptr &folder : std::as_const(mFolder)) {
        folder->DataRead(mNewer);
        if (mNewer)
            folder->KeepAsRead(KeptReason(false), KeptReason(true));
        if (!folder->mOpenError.isEmpty())
            unopened << folder;
        if (folder->mDamage.isEmpty())
            continue;
        partly << QString::fromUtf8(folder->mName);
        if (mNewer)
            continue;  // told in the one word about the library
        QString text = QStringLiteral("The motion folder \"%1\" could not be read in full (its file \"%2\": %3). "
                                      "What could be read is shown; the file is left as it was and will not be "
                                      "written over.")
                           .arg(QString::fromUtf8(folder->mName), fileName(folder->FilePath()), folder->mDamage);
        text += folder->mKeptAs.isEmpty()
                    ? QStringLiteral(" No copy of it could be kept.")
                    : QStringLiteral(" A copy of it as it was found is kept as \"%1\".").arg(fileName(folder->mKeptAs));
        report << text;
    }
    if (mNewer) {
        QString text = QStringLiteral("The motion library's list of folders \"%1\" was saved by a newer version of "
                                      "Zorvane (%2). What this version can read is shown, but nothing in the "
                                      "library will be written: changes made here are not saved.")
                           .arg(QLatin1String(LibraryFile::kIndexName), QString::fromLatin1(mVer));
        if (partly.size() == 1)
            text += QStringLiteral(" The folder \"%1\" could be read only in part.").arg(partly[0]);
        else if (partly.size() > 1)
            text += QStringLiteral(" %1 of its folders could be read only in part.").arg(partly.size());
        report.prepend(text);
    }
    if (!unopened.isEmpty())
        report << unopenedText(unopened);
    mDamageReport = report.join(QStringLiteral("\n\n"));
    mReadFolders = FolderLines();
}

QString MotionDataClass::KeptReason(bool changed) const
{
    if (mNewer)
        return changed ? LibraryFile::newerChangedReason(mVer) : LibraryFile::newerReason(mVer);
    return changed ? LibraryFile::unreadChangedReason() : LibraryFile::unreadReason();
}

QByteArray MotionDataClass::FolderLines() const
{
    const QByteArray text = IndexText();
    // After the version and the selected row, which a choice of folder changes.
    const qsizetype second = text.indexOf(LibraryFile::kLineEnd, text.indexOf(LibraryFile::kLineEnd) + 1);
    return text.sliced(second);
}

bool MotionDataClass::ChangedSinceRead() const
{
    if (FolderLines() != mReadFolders)
        return true;
    return std::any_of(mFolder.cbegin(), mFolder.cend(), [](const MotionFolderClass::Ptr &folder) {
        return folder && !folder->mKeptBecause.isEmpty() && folder->ChangedSinceRead();
    });
}

bool MotionDataClass::LeftAsRead(const QString &path) const
{
    if (path == LibraryFile::indexPath())
        return mReadFailed && !ChangedSinceRead();
    return std::any_of(mFolder.cbegin(), mFolder.cend(), [&path](const MotionFolderClass::Ptr &folder) {
        return folder && folder->mReadFailed && folder->FilePath() == path && !folder->ChangedSinceRead();
    });
}

QByteArray MotionDataClass::IndexText() const
{
    QByteArray text;
    text += QByteArray(kVersion) + LibraryFile::kLineEnd;
    text += QByteArray::number(mListIndex) + LibraryFile::kLineEnd;
    text += QByteArray::number(mFolder.size() - 1) + LibraryFile::kLineEnd;
    for (const MotionFolderClass::Ptr &folder : mFolder) {
        if (!folder)
            continue;
        text += PoseLine::joinFields({PoseLine::cleanName(folder->mName), PoseLine::cleanName(folder->mID),
                                      PoseLine::cleanName(folder->mNote)});
        text += LibraryFile::kLineEnd;
    }
    return text;
}

bool MotionDataClass::DataWrite(const MotionFolderClass *justWritten)
{
    mUnsaved.clear();
    QString reason;
    if (mReadFailed) {
        // One word for the whole library: its folders that are not written with it are in it.
        mUnsaved.append({LibraryFile::indexPath(), KeptReason(ChangedSinceRead())});
    } else if (!LibraryFile::writeKnown(LibraryFile::indexPath(), IndexText(), &reason)) {
        mUnsaved.append({LibraryFile::indexPath(), reason});
        return false;
    }
    for (const MotionFolderClass::Ptr &folder : std::as_const(mFolder)) {
        if (!folder || folder.get() == justWritten || folder->DataWrite(&reason))
            continue;
        if (!mReadFailed || folder->mKeptBecause.isEmpty())
            mUnsaved.append({folder->FilePath(), reason});
    }
    return mUnsaved.isEmpty();
}

bool MotionDataClass::Written() const
{
    // An index that is not written holds what it should as long as nothing it would keep
    // was changed.
    if (mReadFailed ? ChangedSinceRead() : !LibraryFile::holds(LibraryFile::indexPath(), IndexText()))
        return false;
    for (const MotionFolderClass::Ptr &folder : mFolder) {
        if (folder && !folder->Written())
            return false;
    }
    return true;
}

void MotionDataClass::AddDefault()
{
    if (!mFolder.isEmpty())
        return;
    mFolder.append(NewFolder(LocalizeModule::kUntitled().toUtf8()));
    // Made for the user, not by the user: a library that is not written loses nothing by it.
    mReadFolders = FolderLines();
    DataWrite();
}

void MotionDataClass::DeleteFolder(int32_t index)
{
    if (index < 0 || index >= mFolder.size())
        return;
    if (mFolder[index])
        mFolder[index]->DataDelete();
    mFolder.removeAt(index);
}

void MotionDataClass::AddRow(QByteArrayView name)
{
    mFolder.append(NewFolder(name));
}

MotionFolderClass::Ptr MotionDataClass::NewFolder(QByteArrayView name) const
{
    auto folder = std::make_shared<MotionFolderClass>(name, "", &mFolder);
    // No index would name its file.
    if (mReadFailed)
        folder->KeepAsRead(KeptReason(false), KeptReason(true));
    return folder;
}
