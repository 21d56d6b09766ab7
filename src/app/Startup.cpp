// Start-up: from the entry point to the running event loop, in a fixed order. This is the
// one place that knows every layer of the program, so it lives in its own library that
// the program (and the start-up tests) link.

#include "app/Startup.h"

#include "app/AboutWindow.h"
#include "app/App.h"
#include "app/AppStyle.h"
#include "app/FileTypes1.h"
#include "app/LocalizeModule.h"
#include "app/MenuBar1.h"
#include "app/Resources.h"
#include "app/WindowAccessors.h"
#include "board/CMDModule.h"
#include "board/ControllerWindow.h"
#include "board/SerialModule.h"
#include "board/USBNotificationClass.h"
#include "compiler/ProgClass.h"
#include "editor/find/SuggestionWindow.h"
#include "editor/highlight/TQMBModule.h"
#include "platform/Speech.h"
#include "platform/Ui.h"
#include "motion/MotionWindow.h"
#include "pose/PoseWindow.h"
#include "program/ProgramWindow.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"
#include "setup/SetupWindow.h"
#include "sound/SoundWindow.h"
#include "status/StatusWindow.h"

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLockFile>
#include <QPixmap>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

bool App::Event_Open()
{
    // The robot picture's hit map (QKModule::Initilaize) is loaded by the pose editor, its
    // only user, when it first opens.
    USBNotificationClass::Install();
    Speech::setInterfaceLanguage(LocalizeModule::interfaceLanguage());
    CMDModule::Initilize();
    if (!TQMBModule::Init())
        return false;
    SerialModule::ReadPreferences();
    return true;
}

namespace Startup {

void registerWindows()
{
    using WindowAccessors::Window;
    WindowAccessors::set(Window::Setup, [] { return static_cast<QWidget *>(SetupWindow::instance()); });
    WindowAccessors::set(Window::Pose, [] { return static_cast<QWidget *>(PoseWindow::instance()); });
    WindowAccessors::set(Window::Motion, [] { return static_cast<QWidget *>(MotionWindow::instance()); });
    WindowAccessors::set(Window::Program, [] { return static_cast<QWidget *>(ProgramWindow::instance()); });
    WindowAccessors::set(Window::Status, [] { return static_cast<QWidget *>(StatusWindow::instance()); });
    WindowAccessors::set(Window::Sound, [] { return static_cast<QWidget *>(SoundWindow::instance()); });
    WindowAccessors::set(Window::About, [] { return static_cast<QWidget *>(AboutWindow::instance()); });
}

void _EarlyStartup()
{
    AppStyle::install();
    FileTypes1::_Initialize();
    // Every window shows the program's icon: the robot head of the logo.
    if (Resources::Picture logo = Resources::ZorvaneLogo())
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(logo->copy(4, 12, 56, 56))));
    App::_NewAppInstance();
    registerWindows();
    // The controller window runs fixed programs (the sit-down) through the compiler.
    ControllerWindow::sCompileForRunNow = [](const QString &text) -> std::unique_ptr<ProgramCode> {
        auto prog = std::make_unique<ProgClass>();
        prog->CompileExecute(text);
        return prog;
    };
    // Code editors open this pop-up for their completions.
    SuggestionWindow::install();
}

void _MakeDefaultView()
{
    ControllerWindow::instance()->show();
}

namespace {

// A lock file that cannot be read yet may belong to a copy that is writing it just now; one
// that stays so longer than this was cut short (a power cut) or is not a lock.
constexpr qint64 kLockWriteMs = 5000;
// Deciding never keeps the start waiting much longer than that.
constexpr int kDecideMs = 10000;

// What a lock file says, as a copy of the program writes it: the process id, the program's
// name, the computer's name, the computer's id and the id of its boot, one a line.
struct LockText {
    QByteArray bytes;
    bool readable = false;  // names a process
    qint64 pid = 0;
    QString host;
    QByteArray hostId;
    QByteArray bootId;
};

LockText readLock(const QString &path)
{
    LockText lock;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lock;  // gone meanwhile, or not ours to read
    lock.bytes = file.read(4096);
    const QList<QByteArray> lines = lock.bytes.split('\n');
    bool number = false;
    lock.pid = lines.value(0).toLongLong(&number);
    lock.readable = number && lock.pid > 0 && lines.size() > 1;
    lock.host = QString::fromUtf8(lines.value(2));
    lock.hostId = lines.value(3);
    lock.bootId = lines.value(4);
    return lock;
}

bool onThisComputer(const LockText &lock)
{
    // The computer's id is surer than its name, which may change or be shared.
    const QByteArray ourId = QSysInfo::machineUniqueId();
    if (!lock.hostId.isEmpty() && !ourId.isEmpty())
        return lock.hostId == ourId;
    return lock.host.isEmpty() || lock.host == QSysInfo::machineHostName();
}

QByteArray readProcFile(qint64 pid, const char *what)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(what)));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// The file name of the program a process runs, empty where it cannot be told.
QByteArray programOf(qint64 pid)
{
    char target[4096];
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
    if (length <= 0)
        return {};
    QByteArray path(target, length);
    // A program file replaced while it runs (a new build, an update) is still that program.
    if (path.endsWith(" (deleted)"))
        path.chop(10);
    return path.mid(path.lastIndexOf('/') + 1);
}

// Whether the process is running this program: the process id of a copy that is gone may
// since have been given to another program.
bool runsThisProgram(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max() || pid == QCoreApplication::applicationPid())
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    const QByteArray stat = readProcFile(pid, "stat");
    const qsizetype nameEnd = stat.lastIndexOf(')');
    const QByteArray state = nameEnd > 0 ? stat.mid(nameEnd + 2, 1) : QByteArray();
    if (state == "Z" || state == "X")
        return false;  // ended, not yet collected by its parent
    const QByteArray program = programOf(pid);
    if (!program.isEmpty())
        return program == programOf(QCoreApplication::applicationPid());
    // Another user's process hides its program file, not its short name.
    const QByteArray name = readProcFile(pid, "comm");
    if (!name.isEmpty())
        return name == readProcFile(QCoreApplication::applicationPid(), "comm");
    return true;  // exists, and nothing tells that it is another program
}

enum class Holder { RunningCopy, OtherComputer, BeingWritten, Nobody };

Holder holderOf(const LockText &lock, const QString &path)
{
    if (!lock.readable) {
        const QDateTime changed = QFileInfo(path).lastModified();
        const qint64 age = changed.isValid() ? qAbs(changed.msecsTo(QDateTime::currentDateTime())) : kLockWriteMs;
        return age < kLockWriteMs ? Holder::BeingWritten : Holder::Nobody;
    }
    if (!onThisComputer(lock))
        return Holder::OtherComputer;
    // After the computer started again, no process of the earlier boot runs.
    if (!lock.bootId.isEmpty() && lock.bootId != QSysInfo::bootUniqueId())
        return Holder::Nobody;
    return runsThisProgram(lock.pid) ? Holder::RunningCopy : Holder::Nobody;
}

enum class Removal { Removed, InUse, Impossible };

// Removes a lock file that no copy holds, without the helper file Qt makes for that (which a
// full or read-only disk refuses). The file is locked while it is checked and removed, as
// a running copy keeps its own lock file locked, so that two copies starting together
// cannot remove each other's new lock.
Removal removeLeftLock(const QString &path, const QByteArray &judged)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Removal::Removed : Removal::Impossible;
    auto result = Removal::InUse;
    struct stat opened{};
    struct stat named{};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        result = Removal::InUse;
    } else if (::fstat(fd, &opened) != 0 || ::stat(name.constData(), &named) != 0) {
        result = errno == ENOENT ? Removal::Removed : Removal::Impossible;
    } else if (opened.st_ino == named.st_ino && opened.st_dev == named.st_dev) {
        QFile file;
        QByteArray now;
        if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            now = file.read(4096);
        if (now == judged)
            result = ::unlink(name.constData()) == 0 || errno == ENOENT ? Removal::Removed : Removal::Impossible;
    }
    ::close(fd);
    return result;
}

// The computer's name as the lock gives it, without what would garble a message.
QString printableHost(const QString &host)
{
    QString shown;
    for (const QChar c : host)
        if (c.isPrint())
            shown += c;
    return shown.isEmpty() ? QStringLiteral("?") : shown;
}

QString refusalText(Holder holder, const LockText &lock, const QString &folder, const QString &lockPath)
{
    if (holder == Holder::OtherComputer)
        return QStringLiteral(
                   "A copy of Zorvane on the computer \"%1\" may be using the files in \"%2\": the lock "
                   "file \"%3\" names that computer and its process %4. This copy ends now so that the "
                   "two cannot overwrite each other's changes. If no copy of Zorvane runs on \"%1\", "
                   "remove the lock file and start Zorvane again.")
            .arg(printableHost(lock.host), QDir::toNativeSeparators(folder), QDir::toNativeSeparators(lockPath))
            .arg(lock.pid);
    return QStringLiteral(
               "Zorvane is already running with the files in \"%1\". Use the copy that is open; this "
               "one ends now so that the two cannot overwrite each other's changes. The copy that is "
               "open is process %2; its lock file is \"%3\".")
        .arg(QDir::toNativeSeparators(folder))
        .arg(lock.pid)
        .arg(QDir::toNativeSeparators(lockPath));
}

void tellRefusal(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    // Where there is no screen, nobody could close the box and this copy would never end.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        Platform::message(text);
}

} // namespace

bool takeDataFolder()
{
    // Held until the process ends, so that what windows write while they go down is still
    // this copy's alone.
    static std::unique_ptr<QLockFile> held;
    if (held)
        return true;
    const QString folder = PreferModule::AppPrefFolder();
    const QString path = QDir(folder).filePath(QStringLiteral("Zorvane.lock"));
    auto lock = std::make_unique<QLockFile>(path);
    // Only a copy that is still running holds the folder, however long it has run.
    lock->setStaleLockTime(0);
    const QDeadlineTimer deadline(kDecideMs);
    for (;;) {
        if (lock->tryLock(0)) {
            held = std::move(lock);
            return true;
        }
        if (lock->error() != QLockFile::LockFailedError) {
            // A folder where no lock can be made (read-only, full) is no reason to refuse to
            // start: the program tells about each file it cannot write there.
            return true;
        }
        const LockText found = readLock(path);
        Holder holder = holderOf(found, path);
        if (holder == Holder::BeingWritten && deadline.hasExpired())
            holder = Holder::Nobody;
        if (holder == Holder::RunningCopy || holder == Holder::OtherComputer) {
            tellRefusal(refusalText(holder, found, folder, path));
            return false;
        }
        if (holder == Holder::Nobody) {
            switch (removeLeftLock(path, found.bytes)) {
            case Removal::Removed:
                // Taken again at once; a name that keeps coming back unlockable (a link to
                // nowhere) is no copy either.
                if (deadline.hasExpired())
                    return true;
                continue;
            case Removal::Impossible:
                // A lock that cannot be removed (a read-only folder) cannot be taken either:
                // the program starts as where no lock can be made.
                return true;
            case Removal::InUse:
                if (deadline.hasExpired()) {
                    // Locked by a process all along, though the file names none that runs here.
                    tellRefusal(refusalText(Holder::RunningCopy, found, folder, path));
                    return false;
                }
                break;
            }
        }
        QThread::msleep(100);
    }
}

int run(QApplication &app)
{
    // Before anything reads a file to change it or writes one.
    if (!takeDataFolder())
        return 1;
    _EarlyStartup();
    if (!App::instance()->Event_Open())
        return 1;
    _MakeDefaultView();
    return app.exec();
}

} // namespace Startup
