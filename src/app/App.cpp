#include "app/App.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

bool App::mQuitting = false;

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
