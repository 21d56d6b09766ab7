#pragma once
// The one application object: the open handler, the seven application menu handlers,
// event-loop yields and the quitting state.

#include "app/MenuHandler.h"

#include <QObject>
#include <QUrl>

class QWidget;

class App : public QObject, public MenuHandler {
    Q_OBJECT
public:
    static App *instance();

    // Creates the application object and builds and installs the menu bar.
    static void _NewAppInstance();

    // The application's open handler: robot data, command module, syntax definition and
    // preferences, in this order. False when start-up cannot go on (the program then exits
    // with a non-zero status).
    bool Event_Open();

    bool _HelpAboutZorvaneMenu_Action();
    bool _HelpSetupMenu_Action();
    bool _FilePoseEditor_Action();
    bool _FileMotionEditor_Action();
    bool _FileProgramEditor_Action();
    bool _HelpShowZorvaneWebpage_Action();
    bool _HelpShowKELMORAblog_Action();
    bool _FileQuit_Action();

    bool menuAction(const QString &item) override;
    bool handlesMenuItem(const QString &item) const override;

    // Lets the event loop run for at least ms milliseconds (timers, serial data and clicks
    // are served meanwhile), then returns. Returns early only when the application quits.
    static void DoEvents(int ms);

    // Set once the application has begun to quit; long operations that yield stop on it.
    static bool mQuitting;
    // Closes every visible window but `except` and the controller window, as for quitting
    // (their save questions offer no Cancel). False when one stays open: its unsaved work
    // could not be saved, so the quit must not go on.
    static bool closeOtherWindows(QWidget *except);

    // The two help pages.
    static QUrl webPageUrl();
    static QUrl blogUrl();

private:
    App() = default;
};
