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
#include <QDir>
#include <QIcon>
#include <QLockFile>
#include <QPixmap>

#include <cstdio>
#include <memory>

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

bool takeDataFolder()
{
    // Held until the process ends, so that what windows write while they go down is still
    // this copy's alone.
    static std::unique_ptr<QLockFile> held;
    if (held)
        return true;
    const QString folder = PreferModule::AppPrefFolder();
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("Zorvane.lock")));
    // Only a copy that is still running holds the folder, however long it has run; the lock
    // of a copy that crashed names a process that is gone and is taken over.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        held = std::move(lock);
        return true;
    }
    if (lock->error() != QLockFile::LockFailedError) {
        // A folder where no lock can be made (read-only, full) is no reason to refuse to
        // start: the program tells about each file it cannot write there.
        return true;
    }
    const QString text = QStringLiteral(
        "Zorvane is already running with the files in \"%1\". Use the copy that is open; "
        "this one ends now so that the two cannot overwrite each other's changes.")
                             .arg(QDir::toNativeSeparators(folder));
    std::fprintf(stderr, "%s\n", qPrintable(text));
    // Where there is no screen, nobody could close the box and this copy would never end.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        Platform::message(text);
    return false;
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
