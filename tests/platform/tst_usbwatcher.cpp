#include "platform/UsbWatcher.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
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
        // The events come closer together than the quiet time; a busy machine may wake the
        // test late and leave a wider gap, and then the burst may rightly come out in parts.
        QElapsedTimer clock;
        clock.start();
        qint64 last = -1;
        qint64 widestGap = 0;
        for (const QString &e : c.events) {
            if (last >= 0)
                widestGap = std::max(widestGap, clock.elapsed() - last);
            last = clock.elapsed();
            watcher.noteEvent(e);
            QTest::qWait(60);
        }
        widestGap = std::max(widestGap, clock.elapsed() - last);
        const bool oneBurst = widestGap < Platform::UsbWatcher::kQuietMs;
        if (oneBurst) {
            EXPECT_EQ(added.count() + removed.count(), 0) << "notified in the middle of a burst";
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return added.count() >= c.added && removed.count() >= c.removed; }, 5000));
        QTest::qWait(Platform::UsbWatcher::kQuietMs + 150);  // nothing more comes after the quiet time
        if (oneBurst) {
            EXPECT_EQ(added.count(), c.added);
            EXPECT_EQ(removed.count(), c.removed);
        }
    }
}

} // namespace
