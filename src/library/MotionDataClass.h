#pragma once
// The motion library: the folders in the order of the folder list and the selected one,
// stored in the library index "MotionFolderList.TXT" of the motion data folder, one line per
// folder (name, id, note), with every folder's entries in its own file.

#include "library/MotionFolderClass.h"
#include "platform/WholeFile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

class MotionDataClass {
public:
    // Constructor: reads the library and adds the default folder when it holds none.
    MotionDataClass();

    QList<MotionFolderClass::Ptr> mFolder;
    QByteArray mVer;           // the first line of the index as last read; not interpreted
    int32_t mListIndex = 0;    // row of the selected folder
    // The library index is not written at all: it exists but could not be read (so it is
    // never replaced by the default library), or a newer version saved it (mNewer). Folders
    // no index names then are never written either, and in a newer library no folder is.
    bool mReadFailed = false;
    bool mNewer = false;
    // What the user must be told about the index and the folder files as read, in one
    // message ("" when every file was read whole).
    QString mDamageReport;

    // Reads the library index, then every folder's file.
    void DataRead();
    // What the last write could not save, with the reasons; the window tells the user.
    QList<Platform::UnsavedFile> mUnsaved;

    // Writes the library index, then every folder's file (none when the index could not be
    // written); a file that already holds what it should is not written again. False when
    // something was not written; files not written keep their old content and are listed in
    // mUnsaved. A folder whose DataWrite the caller has just made is not looked at again.
    bool DataWrite(const MotionFolderClass *justWritten = nullptr);
    // Whether the library's files hold what DataWrite would write now: nothing changed since
    // they were last read or written, and no write of them failed since.
    bool Written() const;
    // A library without folders gets one named "Untitled" and is written.
    void AddDefault();
    // Deletes that folder's file and removes it; any other index does nothing.
    void DeleteFolder(int32_t index);
    // Appends a new empty folder of that name; writes nothing.
    void AddRow(QByteArrayView name);
    // A new empty folder of that name for this library, not yet in it; in a library that is
    // not written, its file is never written either.
    MotionFolderClass::Ptr NewFolder(QByteArrayView name) const;

    // Whether, in a library whose index is not written, anything that will therefore not be
    // saved was changed since it was read: its folders, their order, names and notes, or
    // the entries of a folder that is not written with it.
    bool ChangedSinceRead() const;
    // Whether the file at path is one this library leaves as it was read and nothing in it
    // was changed since: not writing it loses nothing.
    bool LeftAsRead(const QString &path) const;

    // The index file's bytes for the library now in memory (what DataWrite writes).
    QByteArray IndexText() const;

private:
    // The index's folder lines: what the index keeps of the folders.
    QByteArray FolderLines() const;
    // Why the index is not written, and the same once the library was changed.
    QString KeptReason(bool changed) const;
    // The folder lines as read (and after the default folder was added).
    QByteArray mReadFolders;
};
