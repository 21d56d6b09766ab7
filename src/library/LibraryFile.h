#pragma once
// Reading and writing the motion library's files: whole files, line by line, replaced
// atomically so that a crash or a full disk never leaves half a library behind.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

namespace LibraryFile {

// The line end the library files are written with; CR LF, LF and CR are all read.
inline constexpr char kLineEnd[] = "\r\n";

// The library index in the motion data folder.
inline constexpr char kIndexName[] = "MotionFolderList.TXT";

enum class ReadResult { Missing, Failed, Read };

// The lines of a file, split at CR LF, LF or CR; a line end at the very end starts no
// further line. Missing when there is no such file; Failed when it exists but cannot be
// read (a directory, no permission, an I/O error): the caller must then leave it alone.
ReadResult readLines(const QString &path, QList<QByteArray> *lines);

// Replaces the file with exactly these bytes, or leaves the old file as it was and returns
// false when any step fails (the target is a directory, the disk is full, ...); reason then
// holds the system's words.
bool writeWhole(const QString &path, QByteArrayView bytes, QString *reason = nullptr);

// The library's own files as this program last read or wrote them. readLines remembers what
// it read; writeKnown is writeWhole that remembers what it wrote, or forgets the file when
// the write failed, so a failed write is never taken for one that happened.
bool writeKnown(const QString &path, const QByteArray &bytes, QString *reason = nullptr);
// Whether the file holds exactly these bytes: the bytes last read or written are these and
// the file still has the size and time it had then (a file changed or removed by anything
// else does not count). False for a file never read or written.
bool holds(const QString &path, QByteArrayView bytes);
// The bytes the file holds as far as holds() goes: nullopt when it does not know them.
std::optional<QByteArray> knownBytes(const QString &path);
// Drops what is remembered of the file (one deleted or left unread).
void forget(const QString &path);

// Why a file that could not be read when the library was opened is not written over.
QString unreadReason();

// Whether an id read from a file can name a file of the motion data folder: it must not
// be empty, "." or "..", nor hold a path separator or a NUL, so it cannot reach outside.
bool isSafeFileId(QByteArrayView id);

// The path of "<id>.TXT" in the motion data folder (made when missing); "" for an id that
// is not safe.
QString folderFilePath(QByteArrayView id);
QString indexPath();

} // namespace LibraryFile
