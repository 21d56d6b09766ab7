#include "library/LibraryFile.h"

#include "platform/WholeFile.h"
#include "robotdata/QKModule.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace LibraryFile {

namespace {

struct Known {
    QByteArray bytes;
    QDateTime modified;
};

QHash<QString, Known> &known()
{
    static QHash<QString, Known> files;
    return files;
}

QString knownKey(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void remember(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    if (info.isFile() && info.size() == bytes.size())
        known().insert(knownKey(path), {bytes, info.lastModified()});
    else
        forget(path);
}

} // namespace

ReadResult readLines(const QString &path, QList<QByteArray> *lines)
{
    lines->clear();
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        forget(path);
        return ReadResult::Missing;
    }
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        forget(path);
        return ReadResult::Failed;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        forget(path);
        return ReadResult::Failed;
    }
    remember(path, bytes);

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

bool writeKnown(const QString &path, const QByteArray &bytes, QString *reason)
{
    if (!writeWhole(path, bytes, reason)) {
        forget(path);
        return false;
    }
    remember(path, bytes);
    return true;
}

std::optional<QByteArray> knownBytes(const QString &path)
{
    const auto it = known().constFind(knownKey(path));
    if (it == known().constEnd())
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.isFile() || info.size() != it->bytes.size() || info.lastModified() != it->modified)
        return std::nullopt;
    return it->bytes;
}

bool holds(const QString &path, QByteArrayView bytes)
{
    const std::optional<QByteArray> held = knownBytes(path);
    return held && *held == bytes;
}

void forget(const QString &path)
{
    known().remove(knownKey(path));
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
