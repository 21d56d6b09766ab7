// The program's own start-up, with the program's link line, leaving once the controller
// window is on screen. Everything up to the event loop is the program's main.

#include "StartupQuit.h"

#include "app/Startup.h"
#include "board/ControllerWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorvane"));
    QApplication::setApplicationVersion(QStringLiteral("bench"));
    QuitWhenExposed quit([](QWidget *w) { return qobject_cast<ControllerWindow *>(w) != nullptr; });
    app.installEventFilter(&quit);
    return Startup::run(app);
}
