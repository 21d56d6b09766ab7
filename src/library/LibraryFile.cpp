#include "library/LibraryFile.h"

#include "platform/WholeFile.h"
#include "robotdata/QKModule.h"

#include <QFile>
#include <QFileInfo>

namespace LibraryFile {

ReadResult readLines(const QString &path, QList<QByteArray> *lines)
{
    lines->clear();
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return ReadResult::Missing;
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        return ReadResult::Failed;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return ReadResult::Failed;

    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        lines->append(bytes.sliced(start, i - start));
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines->append(bytes.sliced(start));
    return ReadResult::Read;
}

bool writeWhole(const QString &path, QByteArrayView bytes, QString *reason)
{
    return Platform::writeWholeFile(path, bytes, reason);
}

QString unreadReason()
{
    return QStringLiteral("it could not be read when the library was opened, so it is not written over");
}

bool isSafeFileId(QByteArrayView id)
{
    if (id.isEmpty() || id == "." || id == "..")
        return false;
    for (char c : id) {
        if (c == '/' || c == '\\' || c == '\0')
            return false;
    }
    return true;
}

QString folderFilePath(QByteArrayView id)
{
    if (!isSafeFileId(id))
        return {};
    return QKModule::MotionDataFolder() + QLatin1Char('/') + QFile::decodeName(id.toByteArray()) + QStringLiteral(".TXT");
}

QString indexPath()
{
    return QKModule::MotionDataFolder() + QLatin1Char('/') + QLatin1String(kIndexName);
}

} // namespace LibraryFile
