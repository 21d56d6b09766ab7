// Starts up as the program does (or shows a bare Qt window) and exits as soon as the
// window is on screen. bench_startup times whole runs of this probe.
//   startup_probe zorvane | bare

#include "app/App.h"
#include "app/Startup.h"
#include "board/ControllerWindow.h"

#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <cstring>

int main(int argc, char *argv[])
{
    const bool bare = argc > 1 && std::strcmp(argv[1], "bare") == 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorvane"));
    if (bare) {
        QMainWindow window;
        window.resize(170, 265);
        window.show();
        return QTest::qWaitForWindowExposed(&window) ? 0 : 1;
    }
    Startup::_EarlyStartup();
    if (!App::instance()->Event_Open())
        return 1;
    Startup::_MakeDefaultView();
    return QTest::qWaitForWindowExposed(ControllerWindow::instance()) ? 0 : 1;
}
