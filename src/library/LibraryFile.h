#pragma once
// Reading and writing the motion library's files: whole files, line by line, replaced
// atomically so that a crash or a full disk never leaves half a library behind.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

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
