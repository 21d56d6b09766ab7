#pragma once
// The application object: event-loop yields and the quitting state.

#include <QObject>

class App : public QObject {
    Q_OBJECT
public:
    // Lets the event loop run for at least ms milliseconds (timers, serial data and clicks
    // are served meanwhile), then returns. Returns early only when the application quits.
    static void DoEvents(int ms);

    // Set once the application has begun to quit; long operations that yield stop on it.
    static bool mQuitting;
};
