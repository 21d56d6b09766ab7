#pragma once
// Writing a user's file whole: every byte reaches the disk and the new file replaces the old
// one, or nothing changes and the caller learns why. QSaveFile alone is not enough: a buffered
// write whose flush fails inside commit() (a full disk) still puts a short file in place.

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <functional>

class QSaveFile;

namespace Platform {

// Replaces the file at path with exactly these bytes. On any failure the old file stays as
// it was, no temporary copy is left behind, and reason (when given) holds the system's words.
bool writeWholeFile(const QString &path, QByteArrayView bytes, QString *reason = nullptr);

// The same through a save file the caller made (its name already set, not yet open).
bool writeWholeFile(QSaveFile &file, QByteArrayView bytes, QString *reason = nullptr);

// The same for bytes that come in pieces (a copy of a large file): next gives each piece in
// turn and an empty one at the end, or returns false with its own reason (a source that
// cannot be read), which then fails the write as a refused write does.
using NextPiece = std::function<bool(QByteArray &piece, QString &reason)>;
bool writeWholeFile(QSaveFile &file, const NextPiece &next, QString *reason = nullptr);

// Moves a file that could not be read out of the way as "<name>.bad" (".bad2", ... when
// that is taken), so that what is written in its place next does not destroy it. The new
// path, or "" when it could not be moved.
QString keepAside(const QString &path);

// A file that could not be saved, and why, in words the user can act on.
struct UnsavedFile {
    QString path;
    QString reason;
};

// Of these files, those the user has not yet been told about; they count as told from now
// on. A file is news again only once it has been written whole since, so a setting saved
// on every move of a window cannot raise a message each time the disk refuses it.
QList<UnsavedFile> takeUntold(const QList<UnsavedFile> &files);

} // namespace Platform
