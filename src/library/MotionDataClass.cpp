#include "library/MotionDataClass.h"

#include "app/LocalizeModule.h"
#include "library/LibraryFile.h"
#include "library/PoseLine.h"
#include "robotdata/NumberText.h"

#include <QFileInfo>
#include <QSet>

namespace {

constexpr char kVersion[] = "000200";

} // namespace

MotionDataClass::MotionDataClass()
{
    DataRead();
    AddDefault();
}

void MotionDataClass::DataRead()
{
    QList<QByteArray> lines;
    switch (LibraryFile::readLines(LibraryFile::indexPath(), &lines)) {
    case LibraryFile::ReadResult::Missing:
        return;
    case LibraryFile::ReadResult::Failed:
        mReadFailed = true;
        return;
    case LibraryFile::ReadResult::Read:
        break;
    }

    mVer = lines.value(0);
    mListIndex = NumberText::leadingInt(lines.value(1));
    QSet<QByteArray> ids;
    for (const MotionFolderClass::Ptr &folder : std::as_const(mFolder))
        ids.insert(folder->mID);
    for (qsizetype i = 3; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const QList<QByteArray> fields = PoseLine::splitFields(lines[i]);
        const QByteArray name = fields.value(0);
        const QByteArray id = fields.value(1);
        const QString path = LibraryFile::folderFilePath(id);
        // A second line naming the same file would make two folders write one file, each
        // over the other's changes: the file stays with the first.
        if (path.isEmpty() || !QFileInfo::exists(path) || ids.contains(id))
            continue;
        ids.insert(id);
        auto folder = std::make_shared<MotionFolderClass>(name, id);
        folder->mNote = PoseLine::cleanName(fields.value(2));
        mFolder.append(folder);
    }
    for (const MotionFolderClass::Ptr &folder : std::as_const(mFolder))
        folder->DataRead();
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

bool MotionDataClass::DataWrite()
{
    if (mReadFailed || !LibraryFile::writeWhole(LibraryFile::indexPath(), IndexText()))
        return false;
    bool all = true;
    for (const MotionFolderClass::Ptr &folder : std::as_const(mFolder)) {
        if (folder && !folder->DataWrite())
            all = false;
    }
    return all;
}

void MotionDataClass::AddDefault()
{
    if (!mFolder.isEmpty())
        return;
    mFolder.append(std::make_shared<MotionFolderClass>(LocalizeModule::kUntitled().toUtf8(), "", &mFolder));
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
    mFolder.append(std::make_shared<MotionFolderClass>(name, "", &mFolder));
}
