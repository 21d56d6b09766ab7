#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace Platform {

namespace {
QSet<QString> gToldUnsaved;  // files the user heard could not be saved, not written since

QString fileKey(const QString &path)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}
} // namespace

QList<UnsavedFile> takeUntold(const QList<UnsavedFile> &files)
{
    QList<UnsavedFile> fresh;
    for (const UnsavedFile &file : files) {
        const QString key = fileKey(file.path);
        if (gToldUnsaved.contains(key))
            continue;
        gToldUnsaved.insert(key);
        fresh.append(file);
    }
    return fresh;
}

QString keepAside(const QString &path)
{
    QString bad = path + QStringLiteral(".bad");
    for (int n = 2; QFileInfo::exists(bad) || QFileInfo(bad).isSymLink(); ++n)
        bad = path + QStringLiteral(".bad%1").arg(n);
    return QFile::rename(path, bad) ? bad : QString();
}

bool writeWholeFile(QSaveFile &file, QByteArrayView bytes, QString *reason)
{
    const auto fail = [&] {
        if (reason)
            *reason = file.errorString();
        // Dropping the copy written so far; the old file is not touched.
        file.cancelWriting();
        file.commit();
        return false;
    };
    // Unbuffered, so a short write shows in write()'s own result rather than in a flush
    // that commit() would not report.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail();
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return fail();
        done += n;
    }
    if (!file.flush())
        return fail();
    if (!file.commit()) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    gToldUnsaved.remove(fileKey(file.fileName()));
    return true;
}

bool writeWholeFile(const QString &path, QByteArrayView bytes, QString *reason)
{
    QSaveFile file(path);
    return writeWholeFile(file, bytes, reason);
}

} // namespace Platform
