#pragma once
// A motion library of 100,000 poses for the library and motion editor benchmarks: kFolders
// folder files of kMotionsPerFolder motions of kPoses poses each, and the folder index.

#include "robotdata/QKModule.h"

#include <QByteArray>
#include <QDir>
#include <QSaveFile>
#include <QString>

namespace benchlibrary {

constexpr int kFolders = 10;
constexpr int kMotionsPerFolder = 100;
constexpr int kPoses = 100;

inline QByteArray poseLine(int n)
{
    QByteArray line = "1\tP\tpose" + QByteArray::number(n) + "\t";
    for (int s = 0; s < 24; ++s)
        line += QByteArray::number((n * 7 + s * 13) % 600 - 300) + "\t";
    return line + "0.5\t";
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(bytes);
    out.commit();
}

// Replaces whatever the motion folder holds with the library: by default kFolders folders of
// kMotionsPerFolder motions of kPoses poses.
inline void writeLibrary(int folders = kFolders, int motionsPerFolder = kMotionsPerFolder)
{
    const QString folder = QKModule::MotionDataFolder();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QByteArray index = "000200\r\n0\r\n" + QByteArray::number(folders - 1) + "\r\n";
    for (int f = 0; f < folders; ++f) {
        const QByteArray id = QByteArray::number(20240101000000LL + f);
        index += "folder" + QByteArray::number(f) + "<-- / -->" + id + "<-- / -->\r\n";
        QByteArray text;
        for (int m = 0; m < motionsPerFolder; ++m) {
            const QByteArray motionId = QByteArray::number(20230101000000LL + f * motionsPerFolder + m);
            text += "motion" + QByteArray::number(m) + "<-- / -->" + motionId + "<-- / -->1<-- / -->0<-- / --><-- / -->"
                    + QByteArray::number(kPoses - 1) + "<-- / -->0\r\n";
            for (int p = 0; p < kPoses; ++p)
                text += poseLine(p) + "\r\n";
        }
        writeFile(folder + "/" + QString::fromLatin1(id) + ".TXT", text);
    }
    writeFile(folder + "/MotionFolderList.TXT", index);
}

} // namespace benchlibrary
