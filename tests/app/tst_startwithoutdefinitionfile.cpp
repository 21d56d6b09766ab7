// The whole start of the real program where the syntax definition file cannot be written: its
// folder read-only (a read-only bind mount) or on a full disk (a small tmpfs, filled), each in a
// private mount namespace of the program's own, with the file absent, holding the program's
// definition, or holding something else. The program goes on to its preferences and keeps
// running, and the file stays as it was. Also: a file that already holds the definition is not
// written again, and a read-only copy that holds something else in a folder the user may write
// is replaced.
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kWaitMs = 60000;  // a generous bound for a loaded machine; events end it sooner

const QString kProgram = QStringLiteral(ZORVANE_PROGRAM);
const QString kShipped = QStringLiteral(ZORVANE_BUILD_RESOURCES "/TQMBScript.txt");
const QByteArray kOther = "<highlightDefinition><name>Old</name></highlightDefinition>\n";

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// What tells a rewrite: the inode (a save replaces the file by another), the modification
// time and the bytes; "absent" when there is no file.
QString stateOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("absent");
    return QStringLiteral("inode %1, mtime %2.%3, bytes %4")
        .arg(st.st_ino)
        .arg(st.st_mtim.tv_sec)
        .arg(st.st_mtim.tv_nsec)
        .arg(QString::fromLatin1(readAll(path).toHex()));
}

// Runs a command to its end; true when it exits with 0.
bool succeeds(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(kWaitMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The folder $1 made read-only, or a 64 KiB tmpfs mounted on it and filled up after the
// file $3 (when given) was copied in with its time; then the program $2.
const QString kReadOnly = QStringLiteral(R"(mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1" && exec "$2")");
const QString kFull = QStringLiteral(
    R"(mount -t tmpfs -o size=64k tmpfs "$1" && { [ -z "$3" ] || cp -p "$3" "$1/QKEditor.xml"; } && )"
    R"({ head -c 1048576 /dev/zero >"$1/fill" 2>/dev/null; true; } && exec "$2")");

enum class Place { ReadOnly, Full };
enum class Content { Absent, Shipped, Other };

struct Case {
    const char *what;
    Place place;
    Content content;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.what;
}

class StartWithoutDefinitionFile : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mConfig.isValid());
        ASSERT_TRUE(QFileInfo::exists(kProgram));
        ASSERT_FALSE(readAll(kShipped).isEmpty());
        mEnv = QProcessEnvironment::systemEnvironment();
        mEnv.insert(QStringLiteral("XDG_CONFIG_HOME"), mConfig.path());
        mEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        mEnv.remove(QStringLiteral("ZORVANE_EXTRA_PORTS"));
        ASSERT_TRUE(QDir().mkpath(vortabin()));
    }

    void TearDown() override
    {
        if (mProgram.state() != QProcess::NotRunning) {
            mProgram.kill();
            mProgram.waitForFinished(kWaitMs);
        }
    }

    QString vortabin() const { return mConfig.filePath(QStringLiteral("Talvesk Utilities/VORTABIN")); }
    QString definitionFile() const { return vortabin() + QStringLiteral("/QKEditor.xml"); }
    QString prefs() const { return mConfig.filePath(QStringLiteral("Talvesk Utilities/Zorvane/Prefer.txt")); }

    // A file with these bytes, modified long ago, so that a rewrite shows in its time.
    void makeOldFile(const QString &path, const QByteArray &bytes)
    {
        ASSERT_TRUE(writeAll(path, bytes));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    }

    void start(const QString &program, const QStringList &arguments)
    {
        mProgram.setProcessEnvironment(mEnv);
        mProgram.start(program, arguments);
        ASSERT_TRUE(mProgram.waitForStarted(kWaitMs)) << mProgram.errorString().toStdString();
    }

    // Whether the place can be made here: the folder read-only even for root, or full.
    bool canArrange(Place place)
    {
        const QString probe = vortabin() + QStringLiteral("/probe");
        const QString script = place == Place::ReadOnly
            ? QStringLiteral(R"(mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1" && ! touch "$2" 2>/dev/null)")
            : QStringLiteral(R"(mount -t tmpfs -o size=64k tmpfs "$1" && { head -c 1048576 /dev/zero >"$1/fill" 2>/dev/null; true; } && ! echo x 2>/dev/null >"$2")");
        const bool arranged = succeeds(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                                                                  script, QStringLiteral("sh"), vortabin(), probe});
        QFile::remove(probe);
        return arranged;
    }

    // The start went past the syntax definition: the preferences, read after it, were
    // written on this first run, and the program still runs a second later.
    void expectRunning()
    {
        const QDeadlineTimer deadline(kWaitMs);
        while (!deadline.hasExpired() && mProgram.state() == QProcess::Running && !QFileInfo::exists(prefs()))
            QThread::msleep(50);
        EXPECT_TRUE(QFileInfo::exists(prefs()));
        QThread::msleep(1000);
        EXPECT_EQ(mProgram.state(), QProcess::Running)
            << "exit code " << mProgram.exitCode() << ": " << mProgram.readAllStandardError().toStdString();
    }

    QTemporaryDir mConfig;
    QProcessEnvironment mEnv;
    QProcess mProgram;
};

TEST_P(StartWithoutDefinitionFile, GoesOnAndLeavesTheFileAsItWas)
{
    const Case &c = GetParam();
    if (!canArrange(c.place))
        GTEST_SKIP() << "no private mount namespace with a read-only bind mount or a tmpfs here "
                        "(unshare -m and mount need root or user namespaces)";

    const QByteArray shipped = readAll(kShipped);
    const QByteArray before = c.content == Content::Absent ? QByteArray()
                              : c.content == Content::Shipped ? shipped : kOther;
    QString staged;  // the file as copied into the tmpfs
    if (c.content != Content::Absent) {
        staged = c.place == Place::ReadOnly ? definitionFile() : mConfig.filePath(QStringLiteral("staged.xml"));
        makeOldFile(staged, before);
    }
    const QString stateBefore = c.place == Place::ReadOnly ? stateOf(definitionFile()) : QString();
    const QString mtimeBefore = staged.isEmpty() ? QString()
                                                 : QString::number(QFileInfo(staged).lastModified().toSecsSinceEpoch());

    start(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                                      c.place == Place::ReadOnly ? kReadOnly : kFull, QStringLiteral("sh"),
                                      vortabin(), kProgram, staged});
    expectRunning();

    // The folder as the program sees it, in its own mount namespace.
    const QString seen = QStringLiteral("/proc/%1/root%2").arg(mProgram.processId()).arg(vortabin());
    const QString file = seen + QStringLiteral("/QKEditor.xml");
    if (c.place == Place::ReadOnly) {
        EXPECT_EQ(stateOf(file), stateBefore);
    } else {
        EXPECT_EQ(readAll(file), before);
        EXPECT_EQ(QFileInfo::exists(file), c.content != Content::Absent);
        if (!mtimeBefore.isEmpty()) {
            EXPECT_EQ(QString::number(QFileInfo(file).lastModified().toSecsSinceEpoch()), mtimeBefore);
        }
        // Nothing half-written beside it.
        QStringList expected{QStringLiteral("fill")};
        if (c.content != Content::Absent)
            expected.prepend(QStringLiteral("QKEditor.xml"));
        EXPECT_EQ(QDir(seen).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
                  expected);
    }
    // Only a file that did not hold the definition was to be written, and the program said
    // which and why on its error output.
    mProgram.kill();
    mProgram.waitForFinished(kWaitMs);
    const QString said = QString::fromLocal8Bit(mProgram.readAllStandardError());
    EXPECT_EQ(said.contains(definitionFile() + QStringLiteral(": ")), c.content != Content::Shipped)
        << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Places, StartWithoutDefinitionFile,
    ::testing::Values(Case{"ReadOnlyFolderNoFile", Place::ReadOnly, Content::Absent},
                      Case{"ReadOnlyFolderFileHoldsTheDefinition", Place::ReadOnly, Content::Shipped},
                      Case{"ReadOnlyFolderFileHoldsAnother", Place::ReadOnly, Content::Other},
                      Case{"FullDiskNoFile", Place::Full, Content::Absent},
                      Case{"FullDiskFileHoldsTheDefinition", Place::Full, Content::Shipped},
                      Case{"FullDiskFileHoldsAnother", Place::Full, Content::Other}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.what); });

class StartWithDefinitionFile : public StartWithoutDefinitionFile {};

TEST_F(StartWithDefinitionFile, AFileThatHoldsTheDefinitionIsNotWrittenAgain)
{
    makeOldFile(definitionFile(), readAll(kShipped));
    const QString before = stateOf(definitionFile());

    start(kProgram, {});
    expectRunning();

    EXPECT_EQ(stateOf(definitionFile()), before);
}

TEST_F(StartWithDefinitionFile, AReadOnlyCopyThatHoldsAnotherIsReplaced)
{
    // Root may write any file: this needs an ordinary user, who owns the folder.
    if (::geteuid() != 0 || !succeeds(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                                  QStringLiteral("--clear-groups"), QStringLiteral("true")}))
        GTEST_SKIP() << "needs root to start the program as another user (setpriv)";
    makeOldFile(definitionFile(), kOther);
    ASSERT_TRUE(QFile::setPermissions(definitionFile(), QFileDevice::ReadOwner | QFileDevice::ReadGroup
                                                            | QFileDevice::ReadOther));
    ASSERT_TRUE(succeeds(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("65534:65534"), mConfig.path()}));

    start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                      QStringLiteral("--clear-groups"), kProgram});
    expectRunning();

    EXPECT_EQ(readAll(definitionFile()), readAll(kShipped));
    EXPECT_TRUE(QFileInfo(definitionFile()).permissions() & QFileDevice::WriteOwner);
}

} // namespace
