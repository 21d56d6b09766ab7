#pragma once
// The file types the dialogs and drop targets name: "text/plain", "folder", "any",
// "audio/wav".

#include <QString>
#include <QStringList>

struct FileType {
    QString name;
    QStringList extensions;  // ".txt", ...; empty for "folder" and "any"
    QString macType;
    QString macCreator;

    // A file dialog name filter ("text/plain (*.asc *.ascii ...)"); "*" for "any".
    QString nameFilter() const;
    // Whether a dropped or chosen path is of this type.
    bool accepts(const QString &path) const;
};

namespace FileTypes1 {

extern FileType pText;
extern FileType pFolder;
extern FileType pAny;
extern FileType pAudioWav;

void _Initialize();
// The type registered under a name, or nullptr.
const FileType *byName(const QString &name);

} // namespace FileTypes1
