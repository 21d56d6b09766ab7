#pragma once
// Shared by the two start-up runners: once the watched top-level window is first exposed,
// the process writes its resident memory on stdout and leaves the event loop.

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <functional>

class QuitWhenExposed : public QObject {
public:
    // Picks, among the top-level widgets, the one whose first exposure ends the run.
    explicit QuitWhenExposed(std::function<bool(QWidget *)> watched) : mWatched(std::move(watched)) {}

    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (!mDone && event->type() == QEvent::Expose && object->isWindowType()
            && static_cast<QWindow *>(object)->isExposed()) {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->windowHandle() == object && mWatched(w)) {
                    mDone = true;
                    std::printf("rss_kb=%lld\n", residentKb());
                    std::fflush(stdout);
                    // exit(), not quit(): quit() first asks every window to close, and the
                    // program's controller window asks the user before it closes.
                    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
                    break;
                }
            }
        }
        return false;
    }

    static long long residentKb()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
        return -1;
    }

private:
    std::function<bool(QWidget *)> mWatched;
    bool mDone = false;
};
