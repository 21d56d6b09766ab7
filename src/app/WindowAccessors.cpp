/*
 * Keeps a table from each Window to its registered accessor; get calls the accessor every time it
 * is asked, and show and showModal both go through get.
 */
#include "app/WindowAccessors.h"

#include <QDialog>
#include <QEventLoop>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace WindowAccessors {

namespace {
QHash<Window, Accessor> &accessors()
{
    static QHash<Window, Accessor> table;
    return table;
}
} // namespace

void set(Window window, Accessor accessor)
{
    // Registering the same window again replaces its accessor.
    accessors().insert(window, std::move(accessor));
}

QWidget *get(Window window)
{
    const auto it = accessors().constFind(window);
    return it == accessors().constEnd() ? nullptr : (*it)();
}

void show(Window window)
{
    if (QWidget *w = get(window)) {
        w->show();
        w->raise();
        w->activateWindow();
    }
}

void showModal(Window window)
{
    // QPointer lets the wait below notice the window being deleted.
    QPointer<QWidget> w = get(window);
    if (!w)
        return;
    if (auto *dialog = qobject_cast<QDialog *>(w.data())) {
        dialog->exec();
        return;
    }
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    QEventLoop loop;
    // Destruction ends the wait even while the loop is blocked waiting for more events.
    QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    while (w && w->isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace WindowAccessors
