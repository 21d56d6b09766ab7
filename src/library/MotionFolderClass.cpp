#include "library/MotionFolderClass.h"

#include "library/LibraryFile.h"
#include "library/PoseLine.h"
#include "robotdata/NumberText.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A pose line as one line of the file: a line end inside it would split it in two.
QByteArray oneLine(QByteArray line)
{
    return line.replace('\r', ' ').replace('\n', ' ');
}

} // namespace

MotionFolderClass::MotionFolderClass(QByteArrayView name, QByteArrayView id, const QList<Ptr> *inUse)
    : mName(PoseLine::cleanName(name)), mID(id.isEmpty() ? NewID(inUse) : id.toByteArray())
{
}

QByteArray MotionFolderClass::NewID(const QList<Ptr> *inUse)
{
    // Time names only rise within a run, but an id from an earlier run (whose clock ran
    // ahead, or a clock set back since) may still name a file here.
    for (;;) {
        const QByteArray id = QKModule::GetTimeName().toLatin1();
        bool taken = QFileInfo::exists(LibraryFile::folderFilePath(id));
        if (inUse) {
            for (const Ptr &folder : *inUse)
                taken = taken || (folder && folder->mID == id);
        }
        if (!taken)
            return id;
    }
}

QString MotionFolderClass::FilePath() const
{
    return LibraryFile::folderFilePath(mID);
}

QByteArray MotionFolderClass::FileText() const
{
    QByteArray text;
    for (const MotionFileClass::Ptr &entry : mMotion) {
        if (!entry)
            continue;
        QList<QByteArray> lines;
        for (const MotionFileClass::Ptr &pose : entry->mData) {
            if (pose)
                lines.append(pose->PoseData());
        }
        if (lines.isEmpty())
            lines.append(entry->PoseData());
        const QList<QByteArray> header = {
            PoseLine::cleanName(entry->Name()),
            PoseLine::cleanName(entry->ID()),
            PreferModule::ToStr(entry->IsMotion()),
            entry->Home(),
            PoseLine::cleanName(entry->Note()),
            QByteArray::number(lines.size() - 1),
            PreferModule::ToStr(entry->mExpanded),
        };
        text += PoseLine::joinFields(header) + LibraryFile::kLineEnd;
        for (const QByteArray &line : lines)
            text += oneLine(line) + LibraryFile::kLineEnd;
    }
    return text;
}

bool MotionFolderClass::DataWrite(QString *reason) const
{
    const QString path = FilePath();
    if (path.isEmpty()) {
        if (reason)
            *reason = QStringLiteral("the folder's id \"%1\" cannot name a file").arg(QString::fromUtf8(mID));
        return false;
    }
    if (mReadFailed) {
        if (reason)
            *reason = LibraryFile::unreadReason();
        return false;
    }
    return LibraryFile::writeWhole(path, FileText(), reason);
}

void MotionFolderClass::DataRead()
{
    const QString path = FilePath();
    if (path.isEmpty())
        return;
    QList<QByteArray> lines;
    switch (LibraryFile::readLines(path, &lines)) {
    case LibraryFile::ReadResult::Missing:
        return;
    case LibraryFile::ReadResult::Failed:
        mReadFailed = true;
        return;
    case LibraryFile::ReadResult::Read:
        break;
    }

    qsizetype i = 0;
    while (i < lines.size()) {
        const QByteArray &headerLine = lines[i++];
        if (headerLine.isEmpty())
            continue;
        const QList<QByteArray> header = PoseLine::splitFields(headerLine);
        auto field = [&header](int n) { return n <= header.size() ? header[n - 1] : QByteArray(); };
        // A damaged count must not read past the end of the file.
        const int64_t count = int64_t(NumberText::leadingInt(field(6))) + 1;
        QByteArray text;
        for (int64_t k = 0; k < count && i < lines.size(); ++k) {
            text += lines[i++];
            text += PoseLine::kCrlf;
        }
        mMotion.append(MotionFileClass::Create(text, field(1), PreferModule::ToBool(field(3)), field(4), field(5),
                                               field(2), PreferModule::ToBool(field(7))));
    }
}

void MotionFolderClass::DataDelete()
{
    const QString path = FilePath();
    if (mReadFailed || path.isEmpty())
        return;
    if (QFileInfo(path).isFile())
        QFile::remove(path);
}

MotionFolderClass::Ptr MotionFolderClass::Duplicate() const
{
    auto copy = std::make_shared<MotionFolderClass>(mName, mID);
    copy->mNote = mNote;
    copy->mReadFailed = mReadFailed;
    for (const MotionFileClass::Ptr &entry : mMotion) {
        if (entry)
            copy->mMotion.append(entry->Duplicate());
    }
    return copy;
}
