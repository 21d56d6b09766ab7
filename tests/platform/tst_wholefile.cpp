// Writing a file whole: a write that fails part way, at once or at the flush leaves the old
// file byte for byte, no temporary copy, and the reason; a good write replaces it exactly.
#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A save file whose device takes only the first `accept` bytes and then refuses, as a disk
// that fills up does.
class FillingSaveFile : public QSaveFile {
public:
    FillingSaveFile(const QString &path, qint64 accept) : QSaveFile(path), mAccept(accept) {}

protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        const qint64 room = mAccept - mWritten;
        if (room <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 n = QSaveFile::writeData(data, std::min(len, room));
        if (n > 0)
            mWritten += n;
        return n;
    }

private:
    qint64 mAccept;
    qint64 mWritten = 0;
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

TEST(WholeFile, AFailingDeviceKeepsTheOldFileAndSaysWhy)
{
    const QByteArray old = "WAIT(1)\r\nEND\r\n";
    const QByteArray next(20000, 'x');
    for (const qint64 accept : {qint64(0), qint64(1), qint64(4096), qint64(19999)}) {
        SCOPED_TRACE(accept);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("P.TXT"));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        FillingSaveFile file(path, accept);
        QString reason;
        EXPECT_FALSE(Platform::writeWholeFile(file, next, &reason));
        EXPECT_EQ(reason, QStringLiteral("No space left on device"));
        EXPECT_EQ(readAll(path), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("P.TXT")});
    }
}

TEST(WholeFile, WritesExactlyTheBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("P.TXT"));
    for (const QByteArray &bytes : {QByteArray("first, longer text\r\n"), QByteArray("2\r\n"), QByteArray()}) {
        QString reason = QStringLiteral("untouched");
        ASSERT_TRUE(Platform::writeWholeFile(path, bytes, &reason));
        EXPECT_EQ(reason, QStringLiteral("untouched"));
        EXPECT_EQ(readAll(path), bytes);
    }
}

TEST(WholeFile, AFolderInTheWayIsRefusedWithAReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sub"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Sub")));
    QString reason;
    EXPECT_FALSE(Platform::writeWholeFile(path, "x", &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_TRUE(QFileInfo(path).isDir());
}

} // namespace
