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
#include "motion/MotionWindow.h"
#include "pose/PoseWindow.h"
#include "program/ProgramWindow.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"
#include "setup/SetupWindow.h"
#include "sound/SoundWindow.h"
#include "status/StatusWindow.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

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

int run(QApplication &app)
{
    _EarlyStartup();
    if (!App::instance()->Event_Open())
        return 1;
    _MakeDefaultView();
    return app.exec();
}

} // namespace Startup
