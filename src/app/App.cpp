#include "app/App.h"

#include "app/MenuBar1.h"
#include "app/WindowAccessors.h"
#include "platform/Ui.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

bool App::mQuitting = false;

App *App::instance()
{
    static App *app = new App;
    return app;
}

void App::_NewAppInstance()
{
    instance();
    MenuBar1::instance();
}

bool App::_HelpAboutZorvaneMenu_Action()
{
    WindowAccessors::showModal(WindowAccessors::Window::About);
    return true;
}

bool App::_HelpSetupMenu_Action()
{
    WindowAccessors::show(WindowAccessors::Window::Setup);
    return true;
}

bool App::_FilePoseEditor_Action()
{
    WindowAccessors::show(WindowAccessors::Window::Pose);
    return true;
}

bool App::_FileMotionEditor_Action()
{
    WindowAccessors::show(WindowAccessors::Window::Motion);
    return true;
}

bool App::_FileProgramEditor_Action()
{
    WindowAccessors::show(WindowAccessors::Window::Program);
    return true;
}

QUrl App::webPageUrl()
{
    return QUrl(QStringLiteral("https://zorvane.example.org/"));
}

QUrl App::blogUrl()
{
    return QUrl(QStringLiteral("https://blog.kelmora.example.org/"));
}

namespace {

// A desktop may have no web browser set up (a bare window manager, a remote session):
// the user then gets the address instead of no answer at all.
void openWebPage(const QUrl &url)
{
    if (QDesktopServices::openUrl(url))
        return;
    Platform::message(QStringLiteral("The web page could not be opened: no web browser is set up on this "
                                     "computer.\n\nIts address is %1")
                          .arg(url.toString()),
                      QApplication::activeWindow());
}

} // namespace

bool App::_HelpShowZorvaneWebpage_Action()
{
    openWebPage(webPageUrl());
    return true;
}

bool App::_HelpShowKELMORAblog_Action()
{
    openWebPage(blogUrl());
    return true;
}

bool App::_FileQuit_Action()
{
    // Quitting closes the controller window without its question; it closes the port.
    // A window that keeps unsaved work (its save failed) stops the quit.
    if (!closeOtherWindows(nullptr))
        return true;
    mQuitting = true;
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
    return true;
}

bool App::closeOtherWindows(QWidget *except)
{
    const bool wasQuitting = mQuitting;
    mQuitting = true;  // the windows ask their questions in the quitting form
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == except || !w->isVisible() || w->isModal() || w->inherits("ControllerWindow"))
            continue;
        if (!w->close()) {
            mQuitting = wasQuitting;
            return false;
        }
    }
    return true;
}

bool App::menuAction(const QString &item)
{
    if (item == QLatin1String("HelpAboutZorvaneMenu")) return _HelpAboutZorvaneMenu_Action();
    if (item == QLatin1String("HelpSetupMenu")) return _HelpSetupMenu_Action();
    if (item == QLatin1String("FilePoseEditor")) return _FilePoseEditor_Action();
    if (item == QLatin1String("FileMotionEditor")) return _FileMotionEditor_Action();
    if (item == QLatin1String("FileProgramEditor")) return _FileProgramEditor_Action();
    if (item == QLatin1String("HelpShowZorvaneWebpage")) return _HelpShowZorvaneWebpage_Action();
    if (item == QLatin1String("HelpShowKELMORAblog")) return _HelpShowKELMORAblog_Action();
    if (item == QLatin1String("FileQuit")) return _FileQuit_Action();
    return false;
}

bool App::handlesMenuItem(const QString &item) const
{
    static const QStringList items = {"HelpAboutZorvaneMenu", "HelpSetupMenu", "FilePoseEditor",
                                      "FileMotionEditor", "FileProgramEditor", "HelpShowZorvaneWebpage",
                                      "HelpShowKELMORAblog", "FileQuit"};
    return items.contains(item);
}

void App::DoEvents(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // A nested loop woken by a precise timer: no busy waiting, and the loop is re-entered
    // if it was woken early (QCoreApplication::exit ends every running loop).
    while (!mQuitting && clock.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(int(ms - clock.elapsed()), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
}
