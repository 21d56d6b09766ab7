#pragma once
// One folder of the motion library: a name, an id (a time name that also names its file
// "<id>.TXT" in the motion data folder), a note kept in the library index, and its
// top-level entries in display order.

#include "library/MotionFileClass.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <memory>

class MotionFolderClass {
public:
    using Ptr = std::shared_ptr<MotionFolderClass>;

    // Constructor: an empty id draws a time name that no folder file in the motion data
    // folder uses yet (nor any folder of inUse), so a new folder never takes over the file
    // of another.
    MotionFolderClass(QByteArrayView name, QByteArrayView id, const QList<Ptr> *inUse = nullptr);

    QByteArray mName;
    QByteArray mID;
    QList<MotionFileClass::Ptr> mMotion;
    QByteArray mNote;
    // The folder file exists but could not be read in full: it is never written over or
    // deleted, since that would replace the user's motions with what could be read.
    bool mReadFailed = false;
    // Why the folder file was read only in part ("" when it was read whole or not at all),
    // and where a copy of it as found is kept ("" when none could be made).
    QString mDamage;
    QString mKeptAs;
    // Why the file could not be opened at all ("" when it was, or does not exist): the folder
    // is then shown empty and the file is left alone.
    QString mOpenError;
    // Why the file is not written when the library as a whole is not (and the same once the
    // folder was changed); "" when only this file's own reading stops it.
    QString mKeptBecause;
    QString mKeptChangedBecause;
    // The digest of what could be read, as this program writes it: an unread folder changed
    // since holds changes that cannot be saved.
    QByteArray mReadDigest;
    bool ChangedSinceRead() const;
    // The file is left as it is from now on, whatever is done to the folder; why and
    // whyChanged say so to the user.
    void KeepAsRead(const QString &why, const QString &whyChanged);

    // Rewrites the folder file from memory, unless it already holds that. False, with the
    // old file unchanged, when the file cannot be written or was not readable; reason then
    // says why.
    bool DataWrite(QString *reason = nullptr) const;
    // Whether the folder file holds what DataWrite would write now (also true when it could
    // never be written: then there is nothing to write).
    bool Written() const;
    // Appends the entries stored in the folder file. A file that cannot be read in full
    // gives what can be read, is kept beside as "<id>.TXT.damaged" and is not written over.
    // In a library that is not written at all (libraryKept) no copy is needed and none is made.
    void DataRead(bool libraryKept = false);
    // Deletes the folder file (not one that could not be read).
    void DataDelete();
    // Same name, id and note, and a duplicate of every entry.
    Ptr Duplicate() const;

    QString FilePath() const;
    // The folder file's bytes for the entries now in memory (what DataWrite writes).
    QByteArray FileText() const;

    // A time name free of folder files and of the folders given.
    static QByteArray NewID(const QList<Ptr> *inUse = nullptr);
};
