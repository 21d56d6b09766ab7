#pragma once
// Reading and writing the motion library's files: whole files, line by line, replaced
// atomically so that a crash or a full disk never leaves half a library behind.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <array>

namespace LibraryFile {

// The line end the library files are written with; CR LF, LF and CR are all read.
inline constexpr char kLineEnd[] = "\r\n";

// The library index in the motion data folder.
inline constexpr char kIndexName[] = "MotionFolderList.TXT";

enum class ReadResult { Missing, Failed, Read };

// The lines of a file, split at CR LF, LF or CR; a line end at the very end starts no
// further line. Missing when there is no such file; Failed when it exists but cannot be
// read (a directory, no permission, an I/O error): the caller must then leave it alone, and
// failure (when given) holds the system's words.
ReadResult readLines(const QString &path, QList<QByteArray> *lines, QByteArray *bytes = nullptr,
                     QString *failure = nullptr);

// Replaces the file with exactly these bytes, or leaves the old file as it was and returns
// false when any step fails (the target is a directory, the disk is full, ...); reason then
// holds the system's words.
bool writeWhole(const QString &path, QByteArrayView bytes, QString *reason = nullptr);

// The library's own files as this program last read or wrote them: of each, only its size,
// its time and a digest of its bytes, so a library of many poses is not held twice.
// readLines remembers what it read; writeKnown remembers what it wrote, or forgets the file
// when the write failed, so a failed write is never taken for one that happened.

// A digest of bytes added piece by piece, so a file's text can be checked without being
// built whole; how the bytes are cut into pieces does not change it. Two 64-bit hashes with
// different seeds: enough to tell a changed file, far cheaper than keeping its bytes.
class Digest {
public:
    void add(QByteArrayView bytes);
    qint64 size() const { return mSize; }
    QByteArray result() const;

private:
    static constexpr qsizetype kBlock = 16384;
    void hashBlock(const char *block);
    std::array<char, kBlock> mBlock;
    qsizetype mFill = 0;
    size_t mFirst = 0x243F6A8885A308D3u;
    size_t mSecond = 0x13198A2E03707344u;
    qint64 mSize = 0;
};

// Replaces the file with exactly these bytes, as writeWhole does, unless the file already
// holds them (see holds()): a file is written only when what it should hold changed.
bool writeKnown(const QString &path, QByteArrayView bytes, QString *reason = nullptr);
// Whether the file holds exactly these bytes: the bytes last read or written have this
// digest and the file is still the one it was then, with the same size and times (a file
// changed or removed by anything else does not count). False for a file never read or
// written.
bool holds(const QString &path, QByteArrayView bytes);
bool holds(const QString &path, const Digest &bytes);
// Drops what is remembered of the file (one deleted or left unread).
void forget(const QString &path);

// Why a file that could not be read in full when the library was opened is not written over.
QString unreadReason();
// The same for such a file changed in the program since: those changes are not saved.
QString unreadChangedReason();
// Why nothing of a library that a newer version saved (version: the first line of its index)
// is written over, and the same once it was changed here.
QString newerReason(const QByteArray &version);
QString newerChangedReason(const QByteArray &version);

// Keeps the bytes of a library file found damaged beside it as "<name>.damaged" (or
// "<name>.damaged-1", ... when that name is taken by other bytes); a copy already kept with
// the same bytes is used again. The copy's path, or "" when it could not be written.
QString keepDamaged(const QString &path, const QByteArray &bytes);

// Whether an id read from a file can name a file of the motion data folder: it must not
// be empty, "." or "..", nor hold a path separator or a NUL, so it cannot reach outside.
bool isSafeFileId(QByteArrayView id);

// The path of "<id>.TXT" in the motion data folder (made when missing); "" for an id that
// is not safe.
QString folderFilePath(QByteArrayView id);
QString indexPath();

} // namespace LibraryFile
