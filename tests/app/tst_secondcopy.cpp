// One copy of the program per data folder, tried with the real program started twice on one
// configuration folder: the second start says the program is already running with these
// files and ends without changing any file; a lock left by a copy that was killed is taken
// over by the next start, also on a full disk and in a read-only folder; a lock that names
// no process, or one of another computer, is told apart from a copy that runs here.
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
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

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

// What this computer's copy of the program writes into its lock file: the process id, the
// program's name, the computer's name, its id and the id of this boot.
QByteArray lockText(qint64 pid, const QByteArray &host = QSysInfo::machineHostName().toUtf8(),
                    const QByteArray &hostId = QSysInfo::machineUniqueId())
{
    return QByteArray::number(pid) + "\nzorvane\n" + host + '\n' + hostId + '\n' + QSysInfo::bootUniqueId() + '\n';
}

// The id of a process that has ended.
qint64 endedProcessId()
{
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    EXPECT_TRUE(ended.waitForStarted(kWaitMs));
    const qint64 pid = ended.processId();
    EXPECT_TRUE(ended.waitForFinished(kWaitMs));
    return pid;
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
        for (QProcess *p : {&mFirst, &mThird, &mOther}) {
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
    // Written by the start-up after the data folder is taken, in a folder beside it.
    QString editorDefinition() const
    {
        return mConfig.filePath(QStringLiteral("Talvesk Utilities/VORTABIN/QKEditor.xml"));
    }

    // The process id a lock file names (its first line), 0 without one.
    qint64 lockHolder() const
    {
        QFile f(lockFile());
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        return f.readLine().trimmed().toLongLong();
    }

    // A lock file as a copy that is gone may have left it, last changed `age` ago.
    void leaveLock(const QByteArray &text, qint64 ageSeconds = 10)
    {
        ASSERT_TRUE(QDir().mkpath(dataFolder()));
        QFile lock(lockFile());
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(lock.write(text), text.size());
        ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                     QFileDevice::FileModificationTime));
    }

    // Waits until this process holds the lock and has written its start-up files, and the
    // folder has then stayed unchanged for a second. The folder as it is then.
    Snapshot waitUntilRunning(QProcess &process)
    {
        const QDeadlineTimer deadline(kWaitMs);
        const QString prefs = dataFolder() + QStringLiteral("/Prefer.txt");
        while (!deadline.hasExpired() && process.state() == QProcess::Running
               && (lockHolder() != process.processId() || !QFileInfo::exists(prefs)))
            process.waitForFinished(50);  // also notices that it ended
        EXPECT_EQ(process.state(), QProcess::Running) << process.readAllStandardError().toStdString();
        EXPECT_EQ(lockHolder(), process.processId());
        Snapshot last = snapshot(mConfig.path());
        while (!deadline.hasExpired()) {
            process.waitForFinished(1000);
            const Snapshot now = snapshot(mConfig.path());
            if (now == last)
                break;
            last = now;
        }
        return last;
    }

    // Waits until the process ends or shows, by `sign`, that it went on past taking the
    // data folder. True when it went on.
    static bool goesOn(QProcess &process, const std::function<bool()> &sign)
    {
        const QDeadlineTimer deadline(kWaitMs);
        while (!deadline.hasExpired() && process.state() == QProcess::Running && !sign())
            process.waitForFinished(50);
        return process.state() == QProcess::Running && sign();
    }

    // A start that is refused: exit status 1, its message, and not a file changed.
    QString refusedStart()
    {
        const Snapshot before = snapshot(mConfig.path());
        QProcess second;
        start(second);
        EXPECT_TRUE(second.waitForFinished(kWaitMs));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 1);
        EXPECT_EQ(snapshot(mConfig.path()), before);
        return QString::fromLocal8Bit(second.readAllStandardError());
    }

    QTemporaryDir mConfig;
    QProcessEnvironment mEnv;
    QProcess mFirst;
    QProcess mThird;
    QProcess mOther;  // a program that is not this one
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

    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const QString said = refusedStart();
        EXPECT_TRUE(said.contains(QStringLiteral("Zorvane is already running with the files in \"%1\". "
                                                 "Use the copy that is open")
                                      .arg(QDir::toNativeSeparators(dataFolder()))))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(lockFile()))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("process %1").arg(mFirst.processId()))) << said.toStdString();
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

// Lock files that no running copy of the program holds: cut short by a power cut, filled
// with something else, or naming a process id that now belongs to another program.
TEST_F(SecondCopy, ALockThatNamesNoRunningCopyIsTakenOver)
{
    mOther.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(mOther.waitForStarted(kWaitMs));
    const struct {
        const char *name;
        QByteArray text;
    } cases[] = {
        {"empty", QByteArray()},
        {"first line not a number", "zorvane\n" + lockText(4242)},
        {"only a line break", "\n"},
        {"a process id that is not one", "-7\nzorvane\n"},
        {"another program's process", lockText(mOther.processId())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        leaveLock(c.text);
        QProcess copy;
        start(copy);
        waitUntilRunning(copy);
        EXPECT_EQ(copy.state(), QProcess::Running) << copy.readAllStandardError().toStdString();
        EXPECT_EQ(lockHolder(), copy.processId());
        copy.kill();
        copy.waitForFinished(kWaitMs);
    }
}

// A running copy's lock is told apart from what only looks like it. A lock file that is still
// empty a moment after it was made may be one that a starting copy is writing just now: it is
// not taken over at once. The same process id written before the computer last started is
// not that copy.
TEST_F(SecondCopy, ARunningCopyIsToldApartFromALockThatOnlyLooksLikeIts)
{
    start(mFirst);
    waitUntilRunning(mFirst);
    QFile firstLock(lockFile());
    ASSERT_TRUE(firstLock.open(QIODevice::ReadOnly));
    const QByteArray written = firstLock.readAll();

    // A second folder whose lock the running copy is in the middle of writing.
    QTemporaryDir otherConfig;
    const QString otherLock = otherConfig.filePath(QStringLiteral("Talvesk Utilities/Zorvane/Zorvane.lock"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(otherLock).absolutePath()));
    QFile lock(otherLock);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    mEnv.insert(QStringLiteral("XDG_CONFIG_HOME"), otherConfig.path());
    QProcess second;
    start(second);
    ASSERT_EQ(lock.write(written), written.size());
    lock.close();

    ASSERT_TRUE(second.waitForFinished(kWaitMs));
    EXPECT_EQ(second.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("Zorvane is already running"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("process %1").arg(mFirst.processId()))) << said.toStdString();
    EXPECT_EQ(QFileInfo(otherLock).size(), written.size());

    QByteArray earlierBoot = written;
    earlierBoot.replace(QSysInfo::bootUniqueId(), "00000000-0000-0000-0000-000000000000");
    ASSERT_NE(earlierBoot, written);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(lock.write(earlierBoot), earlierBoot.size());
    lock.close();
    start(mThird);
    const QDeadlineTimer deadline(kWaitMs);
    const auto lockNow = [&] {
        QFile now(otherLock);
        return now.open(QIODevice::ReadOnly) ? now.readAll() : QByteArray();
    };
    while (!deadline.hasExpired() && mThird.state() == QProcess::Running && lockNow() == earlierBoot)
        mThird.waitForFinished(50);
    EXPECT_EQ(mThird.state(), QProcess::Running) << mThird.readAllStandardError().toStdString();
    QFile taken(otherLock);
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readLine().trimmed().toLongLong(), mThird.processId());
}

TEST_F(SecondCopy, ALockOfAnotherComputerRefusesTheStartAndNamesIt)
{
    const QByteArray otherId = QSysInfo::machineUniqueId() == "0123456789abcdef0123456789abcdef"
                                   ? "fedcba9876543210fedcba9876543210"
                                   : "0123456789abcdef0123456789abcdef";
    leaveLock(lockText(4242, "workbench-7", otherId), 3600);
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const QString said = refusedStart();
        EXPECT_TRUE(said.contains(QStringLiteral("\"workbench-7\""))) << said.toStdString();
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(lockFile()))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("process 4242"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("already running"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("Use the copy that is open"))) << said.toStdString();
    }
}

// The lock of a copy that is gone, left in a folder where nothing more can be written: the
// program starts all the same. The file size limit stands in for a full disk everywhere; a
// small RAM disk mounted over the data folder, in a private mount namespace of the started
// program, for a full disk and a read-only folder where such a namespace can be made.
class GoneCopyOnADisk : public SecondCopy {
protected:
    enum class Disk { SizeLimit, FullRamDisk, ReadOnlyRamDisk };
    enum class Outcome { WentOn, Stopped, CannotArrange };

    Outcome startOn(Disk disk)
    {
        const QByteArray left = lockText(endedProcessId());
        leaveLock(left);
        const QByteArray folder = QFile::encodeName(dataFolder());
        const QByteArray lockPath = QFile::encodeName(lockFile());
        const QByteArray fillerPath = folder + "/filler";

        // Runs in the started program's process before the program itself: only calls that
        // are safe between fork and exec. 77 tells that the disk could not be arranged.
        mThird.setChildProcessModifier([&] {
            if (disk == Disk::SizeLimit) {
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit limit{};
                getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = 0;
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    _exit(77);
                return;
            }
            if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || mount("tmpfs", folder.constData(), "tmpfs", 0, "size=64k") != 0)
                _exit(77);
            const int lockFd = open(lockPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (lockFd < 0 || write(lockFd, left.constData(), size_t(left.size())) != left.size())
                _exit(77);
            close(lockFd);
            if (disk == Disk::FullRamDisk) {
                static const char zeros[4096] = {};
                const int fill = open(fillerPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                while (fill >= 0 && write(fill, zeros, sizeof zeros) > 0) {
                }
                close(fill);
            } else if (mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
                _exit(77);
            }
        });
        start(mThird);
        // A RAM disk hides the folder from this process: the program shows it went on by
        // writing beside the folder. Under the size limit nothing can be written, but the lock
        // it took over is gone.
        const bool wentOn = goesOn(mThird, [&] {
            return disk == Disk::SizeLimit ? !QFileInfo::exists(lockFile()) : QFileInfo::exists(editorDefinition());
        });
        if (mThird.state() == QProcess::NotRunning && mThird.exitCode() == 77)
            return Outcome::CannotArrange;
        EXPECT_TRUE(wentOn) << mThird.readAllStandardError().toStdString();
        return wentOn ? Outcome::WentOn : Outcome::Stopped;
    }
};

TEST_F(GoneCopyOnADisk, UnderAFileSizeLimit)
{
    EXPECT_EQ(startOn(Disk::SizeLimit), Outcome::WentOn);
}

TEST_F(GoneCopyOnADisk, OnAFullOrReadOnlyRamDisk)
{
    const struct {
        const char *name;
        Disk disk;
    } cases[] = {
        {"full", Disk::FullRamDisk},
        {"read-only", Disk::ReadOnlyRamDisk},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = startOn(c.disk);
        if (outcome == Outcome::CannotArrange)
            GTEST_SKIP() << "no private mount namespace with a RAM disk can be made here (unshare or mount refused)";
        EXPECT_EQ(outcome, Outcome::WentOn);
        mThird.kill();
        mThird.waitForFinished(kWaitMs);
        QDir(mConfig.path()).removeRecursively();  // a fresh configuration folder for the next case
    }
}

} // namespace
