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

bool writeWholeFile(QSaveFile &file, const NextPiece &next, QString *reason)
{
    const auto fail = [&](const QString &why) {
        if (reason)
            *reason = why;
        // Dropping the copy written so far; the old file is not touched.
        file.cancelWriting();
        file.commit();
        return false;
    };
    // Unbuffered, so a short write shows in write()'s own result rather than in a flush
    // that commit() would not report.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    for (;;) {
        QByteArray piece;
        QString why;
        if (!next(piece, why))
            return fail(why);
        if (piece.isEmpty())
            break;
        qsizetype done = 0;
        while (done < piece.size()) {
            const qint64 n = file.write(piece.constData() + done, piece.size() - done);
            if (n <= 0)
                return fail(file.errorString());
            done += n;
        }
    }
    if (!file.flush())
        return fail(file.errorString());
    if (!file.commit()) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    gToldUnsaved.remove(fileKey(file.fileName()));
    return true;
}

bool writeWholeFile(QSaveFile &file, QByteArrayView bytes, QString *reason)
{
    bool given = false;
    return writeWholeFile(
        file,
        [&](QByteArray &piece, QString &) {
            // The caller's bytes as they are, without a copy.
            if (!given && !bytes.isEmpty())
                piece = QByteArray::fromRawData(bytes.data(), bytes.size());
            given = true;
            return true;
        },
        reason);
}

bool writeWholeFile(const QString &path, QByteArrayView bytes, QString *reason)
{
    QSaveFile file(path);
    return writeWholeFile(file, bytes, reason);
}

} // namespace Platform
