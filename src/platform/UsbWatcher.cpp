/*
 * Turns udev's event stream for USB devices and tty nodes into debounced deviceAdded and
 * deviceRemoved signals. readMonitor drains each queued device into noteEvent, which marks an add
 * or a remove and restarts the single-shot quiet timer; once the timer finally expires, flush
 * clears both marks and emits. If any udev setup step fails, no notifier is made, and only direct
 * noteEvent calls can produce signals.
 */
#include "platform/UsbWatcher.h"

#include <QSocketNotifier>
#include <libudev.h>

namespace Platform {

UsbWatcher::UsbWatcher(QObject *parent) : QObject(parent)
{
    mQuiet.setSingleShot(true);
    mQuiet.setInterval(kQuietMs);
    connect(&mQuiet, &QTimer::timeout, this, &UsbWatcher::flush);

    mUdev = udev_new();
    if (!mUdev)
        return;
    mMonitor = udev_monitor_new_from_netlink(mUdev, "udev");
    if (!mMonitor)
        return;
    udev_monitor_filter_add_match_subsystem_devtype(mMonitor, "usb", "usb_device");
    udev_monitor_filter_add_match_subsystem_devtype(mMonitor, "tty", nullptr);
    // When receiving cannot be enabled, the monitor is released and nulled, so isWatching reports
    // false.
    if (udev_monitor_enable_receiving(mMonitor) < 0) {
        udev_monitor_unref(mMonitor);
        mMonitor = nullptr;
        return;
    }
    mNotifier = new QSocketNotifier(udev_monitor_get_fd(mMonitor), QSocketNotifier::Read, this);
    connect(mNotifier, &QSocketNotifier::activated, this, &UsbWatcher::readMonitor);
}

UsbWatcher::~UsbWatcher()
{
    delete mNotifier;
    if (mMonitor)
        udev_monitor_unref(mMonitor);
    if (mUdev)
        udev_unref(mUdev);
}

void UsbWatcher::readMonitor()
{
    while (udev_device *device = udev_monitor_receive_device(mMonitor)) {
        const char *action = udev_device_get_action(device);
        noteEvent(QString::fromLatin1(action ? action : ""));
        udev_device_unref(device);
    }
}

void UsbWatcher::noteEvent(const QString &action)
{
    if (action == QLatin1String("add"))
        mAdded = true;
    else if (action == QLatin1String("remove"))
        mRemoved = true;
    else
        return;
    mQuiet.start();
}

void UsbWatcher::flush()
{
    const bool added = mAdded;
    const bool removed = mRemoved;
    // Both marks are cleared before emitting, so events that arrive from a connected slot start a
    // fresh burst instead of being lost.
    mAdded = mRemoved = false;
    if (added)
        emit deviceAdded();
    if (removed)
        emit deviceRemoved();
}

} // namespace Platform
