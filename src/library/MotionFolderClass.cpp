#include "library/MotionFolderClass.h"

#include "library/LibraryFile.h"
#include "library/PoseLine.h"
#include "robotdata/NumberText.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>

namespace {

// A pose line as one line of the file: a line end inside it would split it in two, and no
// other control character but the TAB between fields is written, so what is read back is
// what was written.
QByteArray lineAsWritten(const QByteArray &line)
{
    const auto control = [](char c) { return c != '\t' && uchar(c) < 0x20; };
    if (std::none_of(line.cbegin(), line.cend(), control))
        return line;
    QByteArray out = line;
    std::replace_if(out.begin(), out.end(), control, ' ');
    return out;
}

// The folder file's text, built up.
class TextWriter {
public:
    QByteArray text;

    void add(QByteArrayView bytes) { text += bytes; }
    void addLine(const QByteArray &line)
    {
        text += lineAsWritten(line);
        text += LibraryFile::kLineEnd;
    }
};

// The digest of the folder file's text, taken piece by piece, so a library of many poses is
// not copied into a text of its own only to learn it is unchanged.
class TextDigest {
public:
    LibraryFile::Digest digest;

    void add(QByteArrayView bytes) { digest.add(bytes); }
    void addLine(const QByteArray &line)
    {
        digest.add(lineAsWritten(line));
        digest.add(LibraryFile::kLineEnd);
    }
};

// Every entry's header line, then its pose lines (a motion's poses, or the entry's own line).
template <typename Out>
void folderText(const QList<MotionFileClass::Ptr> &entries, Out &out)
{
    for (const MotionFileClass::Ptr &entry : entries) {
        if (!entry)
            continue;
        qsizetype poses = 0;
        for (const MotionFileClass::Ptr &pose : entry->mData)
            poses += pose ? 1 : 0;
        const QList<QByteArray> header = {
            PoseLine::cleanName(entry->Name()),
            PoseLine::cleanName(entry->ID()),
            PreferModule::ToStr(entry->IsMotion()),
            entry->Home(),
            PoseLine::cleanName(entry->Note()),
            QByteArray::number(std::max<qsizetype>(poses, 1) - 1),
            PreferModule::ToStr(entry->mExpanded),
        };
        out.add(PoseLine::joinFields(header));
        out.add(LibraryFile::kLineEnd);
        if (poses == 0)
            out.addLine(entry->mPoseData);
        for (const MotionFileClass::Ptr &pose : entry->mData) {
            if (pose)
                out.addLine(pose->mPoseData);
        }
    }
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
    TextWriter out;
    folderText(mMotion, out);
    return out.text;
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
        if (reason) {
            const bool changed = ChangedSinceRead();
            if (!mKeptBecause.isEmpty())
                *reason = changed ? mKeptChangedBecause : mKeptBecause;
            else
                *reason = changed ? LibraryFile::unreadChangedReason() : LibraryFile::unreadReason();
        }
        return false;
    }
    return LibraryFile::writeKnown(path, FileText(), reason);
}

bool MotionFolderClass::Written() const
{
    const QString path = FilePath();
    // A file that can never be written has nothing waiting to be written, unless it was
    // changed since: then the window asks before those changes go.
    if (path.isEmpty())
        return true;
    if (mReadFailed)
        return !ChangedSinceRead();
    TextDigest out;
    folderText(mMotion, out);
    return LibraryFile::holds(path, out.digest);
}

bool MotionFolderClass::ChangedSinceRead() const
{
    TextDigest out;
    folderText(mMotion, out);
    return out.digest.result() != mReadDigest;
}

void MotionFolderClass::KeepAsRead(const QString &why, const QString &whyChanged)
{
    mReadFailed = true;
    mKeptBecause = why;
    mKeptChangedBecause = whyChanged;
    TextDigest read;
    folderText(mMotion, read);
    mReadDigest = read.digest.result();
}

namespace {

bool isCount(QByteArrayView text)
{
    return !text.isEmpty() && text.size() <= 9
           && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The pose lines an entry's header announces; without a readable count, every pose line up
// to the next entry is taken.
int64_t announcedPoses(QByteArrayView count)
{
    return isCount(count) ? count.toLongLong() + 1 : std::numeric_limits<int64_t>::max();
}

constexpr int kHeaderFields = 7;

} // namespace

void MotionFolderClass::DataRead(bool libraryKept)
{
    const QString path = FilePath();
    if (path.isEmpty())
        return;
    QList<QByteArray> lines;
    QByteArray bytes;
    QString failure;
    switch (LibraryFile::readLines(path, &lines, &bytes, &failure)) {
    case LibraryFile::ReadResult::Missing:
        return;
    case LibraryFile::ReadResult::Failed:
        mReadFailed = true;
        mOpenError = failure.isEmpty() ? QStringLiteral("unknown error") : failure;
        mReadDigest = LibraryFile::Digest().result();
        return;
    case LibraryFile::ReadResult::Read:
        break;
    }

    // Each entry is a header line of seven fields, the sixth the highest index of its poses,
    // then that many pose lines and one more. What does not fit is still shown as far as it
    // goes: a header where a pose line should be starts the next entry, and a pose line where
    // a header should be becomes a pose of its own.
    QString damage;
    const auto damaged = [&damage](const char *why) {
        if (damage.isEmpty())
            damage = QString::fromLatin1(why);
    };
    const QByteArrayView separator(PoseLine::kSeparator);
    qsizetype i = 0;
    while (i < lines.size()) {
        const QByteArray &headerLine = lines[i++];
        if (headerLine.isEmpty())
            continue;
        if (!headerLine.contains(separator)) {
            damaged("a pose line stands where an entry should begin");
            mMotion.append(MotionFileClass::Create(headerLine, PoseLine::field(headerLine, PoseLine::kNameField), false,
                                                   "0", "", "", false));
            continue;
        }
        const QList<QByteArray> header = PoseLine::splitFields(headerLine);
        auto field = [&header](int n) { return n <= header.size() ? header[n - 1] : QByteArray(); };
        if (header.size() != kHeaderFields || !isCount(field(6)))
            damaged("an entry's first line is not as this program writes it");
        const int64_t count = announcedPoses(field(6));
        QByteArray text;
        int64_t k = 0;
        // An entry without poses is written with one empty pose line.
        for (; k < count && i < lines.size() && !lines[i].contains(separator); ++k) {
            text += lines[i++];
            text += PoseLine::kCrlf;
        }
        if (k < count)
            damaged(i < lines.size() ? "an entry has fewer pose lines than it says" : "it ends before its last entry does");
        mMotion.append(MotionFileClass::Create(text, field(1), PreferModule::ToBool(field(3)), field(4), field(5),
                                               field(2), PreferModule::ToBool(field(7))));
    }
    // This program ends every line, the last one too: a file cut short mostly ends inside one.
    if (!bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r'))
        damaged("it ends in the middle of a line");
    if (!damage.isEmpty()) {
        mReadFailed = true;
        mDamage = damage;
        if (!libraryKept)
            mKeptAs = LibraryFile::keepDamaged(path, bytes);
        TextDigest read;
        folderText(mMotion, read);
        mReadDigest = read.digest.result();
    }
}

void MotionFolderClass::DataDelete()
{
    const QString path = FilePath();
    if (mReadFailed || path.isEmpty())
        return;
    if (QFileInfo(path).isFile())
        QFile::remove(path);
    LibraryFile::forget(path);
}

MotionFolderClass::Ptr MotionFolderClass::Duplicate() const
{
    auto copy = std::make_shared<MotionFolderClass>(mName, mID);
    copy->mNote = mNote;
    copy->mReadFailed = mReadFailed;
    copy->mDamage = mDamage;
    copy->mKeptAs = mKeptAs;
    copy->mOpenError = mOpenError;
    copy->mKeptBecause = mKeptBecause;
    copy->mKeptChangedBecause = mKeptChangedBecause;
    copy->mReadDigest = mReadDigest;
    for (const MotionFileClass::Ptr &entry : mMotion) {
        if (entry)
            copy->mMotion.append(entry->Duplicate());
    }
    return copy;
}
