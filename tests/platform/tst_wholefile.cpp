// Writing a file whole: a write that fails part way, at once or at the flush leaves the old
// file byte for byte, no temporary copy, and the reason; a good write replaces it exactly.
// A file that cannot be saved is told once, until it has been saved again.
#include "platform/Ui.h"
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

// The user hears of a file that cannot be saved in one message with the other files of the
// same save, not again while it stays unsaved, and again once it was saved and then fails.
TEST(WholeFile, AFileThatCannotBeSavedIsToldOnceUntilItIsSavedAgain)
{
    QStringList messages;
    Platform::setMessageHook([&messages](const QString &text) { messages << text; });
    QTemporaryDir dir;
    const QString index = dir.filePath(QStringLiteral("List.TXT"));
    const QString folder = dir.filePath(QStringLiteral("Folder.TXT"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("List.TXT")));
    QString reason;
    ASSERT_FALSE(Platform::writeWholeFile(index, "x", &reason));
    const QList<Platform::UnsavedFile> both = {{index, reason}, {folder, QStringLiteral("No space left on device")}};

    Platform::tellUnsaved(QStringLiteral("The motion library"), both);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The motion library could not be saved.")));
    for (const Platform::UnsavedFile &file : both) {
        EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(file.path) + QStringLiteral("\u201D: ") + file.reason))
            << messages[0].toStdString();
    }

    Platform::tellUnsaved(QStringLiteral("The motion library"), both);  // the next change fails alike
    EXPECT_EQ(messages.size(), 1);

    // The index is saved once, then refused again: news; the folder file is still old news.
    ASSERT_TRUE(QDir(index).removeRecursively());
    ASSERT_TRUE(Platform::writeWholeFile(index, "x"));
    Platform::tellUnsaved(QStringLiteral("The motion library"), both);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].contains(QDir::toNativeSeparators(index)));
    EXPECT_FALSE(messages[1].contains(QDir::toNativeSeparators(folder)));

    // Many files of one save: one message that names the first few and counts the rest.
    QList<Platform::UnsavedFile> many;
    for (int i = 0; i < 8; ++i)
        many.append({dir.filePath(QStringLiteral("%1.TXT").arg(i)), QStringLiteral("Read-only file system")});
    Platform::tellUnsaved(QStringLiteral("The motion library"), many);
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[2].contains(QDir::toNativeSeparators(many[4].path)));
    EXPECT_FALSE(messages[2].contains(QDir::toNativeSeparators(many[5].path)));
    EXPECT_TRUE(messages[2].contains(QStringLiteral("and 3 more files")));
    Platform::setMessageHook({});
}

// A message box runs the event loop, whose timers may save again: a failure met while one
// message is up follows it in a message of its own instead of a box over the box.
TEST(WholeFile, AFailureWhileAMessageIsUpFollowsIt)
{
    QStringList messages;
    int open = 0;
    int mostOpen = 0;
    Platform::setMessageHook([&](const QString &text) {
        mostOpen = std::max(mostOpen, ++open);
        messages << text;
        if (messages.size() == 1) {
            Platform::tellUnsaved(QStringLiteral("The settings"), {{QStringLiteral("/s/Prefer.txt"), QStringLiteral("e")}});
            Platform::tellUnsaved(QStringLiteral("The motion library"), {{QStringLiteral("/m/1.TXT"), QStringLiteral("e")}});
        }
        --open;
    });
    Platform::tellUnsaved(QStringLiteral("The motion library"), {{QStringLiteral("/m/List.TXT"), QStringLiteral("e")}});
    Platform::setMessageHook({});
    EXPECT_EQ(mostOpen, 1);
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("The settings")));
    EXPECT_TRUE(messages[2].contains(QStringLiteral("/m/1.TXT")));
}

} // namespace
