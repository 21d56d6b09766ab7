#pragma once
// Tells when a USB device (or a serial device node) is added or removed, on the user
// interface thread. Bursts of events (a device brings its interfaces and its tty node one
// after the other) arrive as one notification about 250 ms after the last of them, when
// the device node exists. Where no udev is reachable the watcher stays silent.

#include <QObject>
#include <QTimer>

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace Platform {

class UsbWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int kQuietMs = 250;

    explicit UsbWatcher(QObject *parent = nullptr);
    ~UsbWatcher() override;

    bool isWatching() const { return mMonitor != nullptr; }

signals:
    void deviceAdded();
    void deviceRemoved();

public slots:
    // Feeds one event as if udev had reported it ("add", "remove"); used by the monitor
    // and by tests.
    void noteEvent(const QString &action);

private:
    void readMonitor();
    void flush();

    udev *mUdev = nullptr;
    udev_monitor *mMonitor = nullptr;
    QSocketNotifier *mNotifier = nullptr;
    QTimer mQuiet;
    bool mAdded = false;
    bool mRemoved = false;
};

} // namespace Platform
