// One copy of the program per data folder, tried with the real program started twice on one
// configuration folder: the second start says the program is already running with these
// files and ends without changing any file; a lock left by a copy that was killed is taken
// over by the next start.
#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 60000;  // a generous bound for a loaded machine; events end it sooner

// What a folder holds: each path with its size, modification time and a hash of its bytes.
using Snapshot = QMap<QString, QString>;

Snapshot snapshot(const QString &root)
{
    Snapshot files;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QString what = info.isDir() ? QStringLiteral("folder") : QString::number(info.size());
        what += QLatin1Char(' ') + QString::number(info.lastModified().toMSecsSinceEpoch());
        QFile f(path);
        if (!info.isDir() && f.open(QIODevice::ReadOnly))
            what += QLatin1Char(' ') + QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex();
        files.insert(QDir(root).relativeFilePath(path), what);
    }
    return files;
}

class SecondCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mConfig.isValid());
        ASSERT_TRUE(QFileInfo::exists(QStringLiteral(ZORVANE_PROGRAM)));
        mEnv = QProcessEnvironment::systemEnvironment();
        mEnv.insert(QStringLiteral("XDG_CONFIG_HOME"), mConfig.path());
        mEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        mEnv.remove(QStringLiteral("ZORVANE_EXTRA_PORTS"));
    }

    void TearDown() override
    {
        for (QProcess *p : {&mFirst, &mThird}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(kWaitMs);
            }
        }
    }

    void start(QProcess &process)
    {
        process.setProcessEnvironment(mEnv);
        process.start(QStringLiteral(ZORVANE_PROGRAM), {});
        ASSERT_TRUE(process.waitForStarted(kWaitMs)) << process.errorString().toStdString();
    }

    QString dataFolder() const { return mConfig.filePath(QStringLiteral("Talvesk Utilities/Zorvane")); }
    QString lockFile() const { return dataFolder() + QStringLiteral("/Zorvane.lock"); }

    // The process id a lock file names (its first line), 0 without one.
    qint64 lockHolder() const
    {
        QFile f(lockFile());
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        return f.readLine().trimmed().toLongLong();
    }

    // Waits until this process holds the lock and has written its start-up files, and the
    // folder has then stayed unchanged for a second. The folder as it is then.
    Snapshot waitUntilRunning(QProcess &process)
    {
        const QDeadlineTimer deadline(kWaitMs);
        const QString prefs = dataFolder() + QStringLiteral("/Prefer.txt");
        while (!deadline.hasExpired() && process.state() == QProcess::Running
               && (lockHolder() != process.processId() || !QFileInfo::exists(prefs)))
            QThread::msleep(50);
        EXPECT_EQ(process.state(), QProcess::Running) << process.readAllStandardError().toStdString();
        EXPECT_EQ(lockHolder(), process.processId());
        Snapshot last = snapshot(mConfig.path());
        while (!deadline.hasExpired()) {
            QThread::msleep(1000);
            const Snapshot now = snapshot(mConfig.path());
            if (now == last)
                break;
            last = now;
        }
        return last;
    }

    QTemporaryDir mConfig;
    QProcessEnvironment mEnv;
    QProcess mFirst;
    QProcess mThird;
};

TEST_F(SecondCopy, EndsWithAMessageAndChangesNoFile)
{
    start(mFirst);
    const Snapshot before = waitUntilRunning(mFirst);
    ASSERT_TRUE(before.contains(QStringLiteral("Talvesk Utilities/Zorvane/Prefer.txt")));

    // However long the first copy has run, its lock is not taken as left behind.
    QFile lock(lockFile());
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
    lock.close();
    const Snapshot aged = snapshot(mConfig.path());

    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        QProcess second;
        start(second);
        ASSERT_TRUE(second.waitForFinished(kWaitMs));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 1);
        const QString said = QString::fromLocal8Bit(second.readAllStandardError());
        EXPECT_TRUE(said.contains(QStringLiteral("Zorvane is already running with the files in \"%1\"")
                                      .arg(QDir::toNativeSeparators(dataFolder()))))
            << said.toStdString();
        EXPECT_EQ(snapshot(mConfig.path()), aged);
    }
    EXPECT_EQ(mFirst.state(), QProcess::Running);
    EXPECT_EQ(lockHolder(), mFirst.processId());
}

TEST_F(SecondCopy, TheLockOfACopyThatWasKilledIsTakenOver)
{
    start(mFirst);
    waitUntilRunning(mFirst);
    mFirst.kill();
    ASSERT_TRUE(mFirst.waitForFinished(kWaitMs));
    ASSERT_TRUE(QFileInfo::exists(lockFile()));  // left behind by the killed copy

    start(mThird);
    waitUntilRunning(mThird);
    EXPECT_EQ(mThird.state(), QProcess::Running) << mThird.readAllStandardError().toStdString();
    EXPECT_EQ(lockHolder(), mThird.processId());
}

} // namespace
