#include "platform/UsbWatcher.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A device brings several events in a burst; the program rescans once, after the burst.
TEST(UsbWatcher, BurstsComeOutAsOneNotificationAfterTheyQuietDown)
{
    struct Case {
        const char *name;
        QStringList events;
        int added, removed;
    } cases[] = {
        {"plug-in burst", {"add", "add", "change", "add"}, 1, 0},
        {"pull-out burst", {"remove", "remove"}, 0, 1},
        {"out and in again", {"remove", "add"}, 1, 1},
        {"changes only", {"change", "bind"}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Platform::UsbWatcher watcher;
        QSignalSpy added(&watcher, &Platform::UsbWatcher::deviceAdded);
        QSignalSpy removed(&watcher, &Platform::UsbWatcher::deviceRemoved);
        for (const QString &e : c.events) {
            watcher.noteEvent(e);
            QTest::qWait(60);  // closer together than the quiet time
        }
        EXPECT_EQ(added.count() + removed.count(), 0) << "notified in the middle of a burst";
        QTest::qWait(Platform::UsbWatcher::kQuietMs + 150);
        EXPECT_EQ(added.count(), c.added);
        EXPECT_EQ(removed.count(), c.removed);
    }
}

} // namespace
