#pragma once
// Program text files: Shift_JIS text with the editor's own line ends, written whole through
// QSaveFile so a failed write never leaves half a program behind.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace ProgramFiles {

// Reads a program file. False when the file cannot be read or its bytes are not Shift_JIS
// (while Option/Alt is held the bytes are taken as UTF-8); error then says why.
bool read(const QString &path, QString &text, QString &error);

// Writes the text as Shift_JIS. False when a character has no Shift_JIS form or the file
// cannot be written; the file on disk is then unchanged and error says why.
bool write(const QString &path, const QString &text, QString &error);

// Writes bytes as they are (through QSaveFile).
bool writeBytes(const QString &path, const QByteArray &bytes, QString &error);

// Copies a file byte for byte through QSaveFile; false (with error) when it cannot.
bool copy(const QString &from, const QString &to, QString &error);

// A path in the folder named by a time name + ".TXT" that names no existing file.
QString newTimeNamedFile(const QString &folder);

// The text of a list file (the program list, a transfer list): UTF-8, or Shift_JIS as older
// lists were written. nullopt when the bytes are neither, or hold a NUL (binary, UTF-16).
std::optional<QString> decodeListText(QByteArrayView bytes);

} // namespace ProgramFiles
