/*
 * Reads and writes the motion library's files and remembers, for each file, what this program last
 * read or wrote there. That memory is a process-wide map from a cleaned absolute path to a stat
 * stamp and a two-hash digest. readLines and writeKnown fill the map, and holds compares both the
 * current stamp and a fresh digest against it, so an unchanged write can be skipped. Failed reads
 * and writes forget the file. The rest builds paths in the motion data folder and the messages
 * given when files are left alone.
 */
#include "library/LibraryFile.h"

#include "platform/WholeFile.h"
#include "robotdata/QKModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHashFunctions>
#include <algorithm>
#include <optional>
#include <sys/stat.h>

namespace LibraryFile {

namespace {

// What tells one state of a file from another without its bytes: a file replaced by a whole
// write gets a new inode, and one changed in place new times (to the nanosecond where the
// file system keeps them).
struct Stamp {
    qint64 size = -1;
    quint64 inode = 0;
    qint64 modified = 0;
    qint64 changed = 0;
    bool operator==(const Stamp &) const = default;
};

// The stamp of a regular file; nullopt for anything else or nothing.
std::optional<Stamp> stampOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    const auto ns = [](const timespec &t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    // stat follows symbolic links, so a link to a regular file is stamped as that file. Times
    // become nanoseconds: 2 s and 5 ns give 2000000005.
    return Stamp{qint64(info.st_size), quint64(info.st_ino), ns(info.st_mtim), ns(info.st_ctim)};
}

struct Known {
    Stamp stamp;
    QByteArray digest;
};

QHash<QString, Known> &known()
{
    static QHash<QString, Known> files;
    return files;
}

QString knownKey(const QString &path)
{
    // Different spellings of one path, such as a relative one or one with "..", share one entry.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void remember(const QString &path, const Digest &bytes)
{
    const std::optional<Stamp> stamp = stampOf(path);
    // The stamp is taken after the bytes were read or written. A size that differs from the
    // digest's shows the file changed in between, and the file is then forgotten rather than
    // remembered wrongly.
    if (stamp && stamp->size == bytes.size())
        known().insert(knownKey(path), {*stamp, bytes.result()});
    else
        forget(path);
}

void remember(const QString &path, QByteArrayView bytes)
{
    Digest digest;
    digest.add(bytes);
    remember(path, digest);
}

} // namespace

ReadResult readLines(const QString &path, QList<QByteArray> *lines, QByteArray *bytesRead, QString *failure)
{
    lines->clear();
    const QFileInfo info(path);
    // A dangling symbolic link does not exist but is a link, so it goes on to fail at opening. It
    // is reported Failed, and left alone, rather than Missing.
    if (!info.exists() && !info.isSymLink()) {
        forget(path);
        return ReadResult::Missing;
    }
    const auto failed = [&](const QString &why) {
        forget(path);
        if (failure)
            *failure = why;
        return ReadResult::Failed;
    };
    QFile file(path);
    if (info.isDir())
        return failed(QStringLiteral("it is a folder, not a file"));
    if (!file.open(QIODevice::ReadOnly))
        return failed(file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return failed(file.errorString());
    remember(path, bytes);
    if (bytesRead)
        *bytesRead = bytes;

    // Each CR, LF or CR LF ends one line. a CR LF b CR c gives a, b and c; a LF LF gives a and one
    // empty line; an empty file gives no lines.
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        lines->append(bytes.sliced(start, i - start));
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines->append(bytes.sliced(start));
    return ReadResult::Read;
}

bool writeWhole(const QString &path, QByteArrayView bytes, QString *reason)
{
    return Platform::writeWholeFile(path, bytes, reason);
}

void Digest::hashBlock(const char *block)
{
    mFirst = qHashBits(block, size_t(kBlock), mFirst);
    mSecond = qHashBits(block, size_t(kBlock), mSecond);
}

void Digest::add(QByteArrayView bytes)
{
    mSize += bytes.size();
    while (!bytes.isEmpty()) {
        // With nothing buffered, a full block is hashed straight from the input. Either way,
        // blocks start every kBlock bytes from the first byte, so adding 10000 and then 10000
        // bytes hashes like 20000 at once: one full block, then 3616 bytes buffered.
        if (mFill == 0 && bytes.size() >= kBlock) {
            hashBlock(bytes.data());
            bytes = bytes.sliced(kBlock);
            continue;
        }
        const qsizetype n = std::min(kBlock - mFill, bytes.size());
        std::copy_n(bytes.data(), n, mBlock.data() + mFill);
        mFill += n;
        bytes = bytes.sliced(n);
        if (mFill == kBlock) {
            hashBlock(mBlock.data());
            mFill = 0;
        }
    }
}

QByteArray Digest::result() const
{
    // The buffered tail is hashed with copies of the running seeds, so result leaves the digest
    // unchanged and more bytes can still be added; the byte count goes last.
    const size_t first = qHashBits(mBlock.data(), size_t(mFill), mFirst);
    const size_t second = qHashBits(mBlock.data(), size_t(mFill), mSecond);
    QByteArray out;
    out.append(reinterpret_cast<const char *>(&first), sizeof first);
    out.append(reinterpret_cast<const char *>(&second), sizeof second);
    out.append(reinterpret_cast<const char *>(&mSize), sizeof mSize);
    return out;
}

bool holds(const QString &path, const Digest &bytes)
{
    const auto it = known().constFind(knownKey(path));
    // The size is compared first, before the file is stat'ed and the digest finished. A file no
    // longer there yields nullopt and so no match.
    if (it == known().constEnd() || it->stamp.size != bytes.size())
        return false;
    return stampOf(path) == it->stamp && it->digest == bytes.result();
}

bool holds(const QString &path, QByteArrayView bytes)
{
    // For a path never remembered, the bytes are not hashed at all.
    if (!known().contains(knownKey(path)))
        return false;
    Digest digest;
    digest.add(bytes);
    return holds(path, digest);
}

bool writeKnown(const QString &path, QByteArrayView bytes, QString *reason)
{
    Digest digest;
    digest.add(bytes);
    if (holds(path, digest))
        return true;
    if (!writeWhole(path, bytes, reason)) {
        forget(path);
        return false;
    }
    remember(path, digest);
    return true;
}

void forget(const QString &path)
{
    known().remove(knownKey(path));
}

QString unreadReason()
{
    return QStringLiteral("it could not be read in full when the library was opened, so it is not written over");
}

QString unreadChangedReason()
{
    return unreadReason() + QStringLiteral(", and what was changed in it since is not saved");
}

QString newerReason(const QByteArray &version)
{
    return QStringLiteral("the motion library was saved by a newer version of Zorvane (%1) and is not written over")
        .arg(QString::fromLatin1(version));
}

QString newerChangedReason(const QByteArray &version)
{
    return newerReason(version) + QStringLiteral(", so the changes are not saved");
}

QString keepDamaged(const QString &path, const QByteArray &bytes)
{
    const QString base = path + QStringLiteral(".damaged");
    QString kept = base;
    // Names are tried as .damaged, then .damaged-1, .damaged-2 and so on, and a dangling link also
    // counts as taken. A regular file of the same size is read and reused when its bytes match.
    for (int n = 1; QFileInfo::exists(kept) || QFileInfo(kept).isSymLink(); ++n) {
        QFile earlier(kept);
        if (QFileInfo(kept).isFile() && QFileInfo(kept).size() == bytes.size() && earlier.open(QIODevice::ReadOnly)
            && earlier.readAll() == bytes)
            return kept;
        kept = base + QLatin1Char('-') + QString::number(n);
    }
    return writeWhole(kept, bytes) ? kept : QString();
}

bool isSafeFileId(QByteArrayView id)
{
    if (id.isEmpty() || id == "." || id == "..")
        return false;
    for (char c : id) {
        if (c == '/' || c == '\\' || c == '\0')
            return false;
    }
    return true;
}

QString folderFilePath(QByteArrayView id)
{
    if (!isSafeFileId(id))
        return {};
    // The id's bytes are decoded as a local file name, and .TXT is appended.
    return QKModule::MotionDataFolder() + QLatin1Char('/') + QFile::decodeName(id.toByteArray()) + QStringLiteral(".TXT");
}

QString indexPath()
{
    return QKModule::MotionDataFolder() + QLatin1Char('/') + QLatin1String(kIndexName);
}

} // namespace LibraryFile
