#pragma once
// The motion export file: one row's motion text (a pose: its pose line alone) in Shift_JIS
// with CR LF line ends, with nothing added.

#include "library/MotionFileClass.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace MotionExport {

// The file's bytes; nullopt when a character has no Shift_JIS form (*error says which).
std::optional<QByteArray> FileBytes(const MotionFileClass &item, QString *error = nullptr);

// The name the save dialog suggests: the row's name and ".TXT". A "/" in the name would
// make the dialog take it for a folder path, so it becomes "_".
QString SuggestedName(const MotionFileClass &item);

// Writes the export file whole. False, with *error set, when it cannot be converted or
// written; the file is then as it was before.
bool Write(const QString &path, const MotionFileClass &item, QString *error = nullptr);

} // namespace MotionExport
