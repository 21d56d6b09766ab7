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
    // The library index exists but could not be read: the library is not written at all,
    // so the unread index is never replaced by the default library.
    bool mReadFailed = false;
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

    // The index file's bytes for the library now in memory (what DataWrite writes).
    QByteArray IndexText() const;
};
