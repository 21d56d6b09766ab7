#pragma once
// The connection status shown by the indicator and the editors' link buttons, and the
// USB watch whose device events rebuild the serial port tables.

#include "platform/UsbWatcher.h"

#include <QObject>
#include <cstdint>
#include <memory>

class MyMacUSBNotificationMBS : public QObject {
    Q_OBJECT
public:
    MyMacUSBNotificationMBS();

    Platform::UsbWatcher &watcher() { return mWatcher; }

    void DeviceAdded();
    void DeviceRemoved();

private:
    Platform::UsbWatcher mWatcher;
};

class USBNotificationClass {
public:
    USBNotificationClass();
    ~USBNotificationClass();

    std::unique_ptr<MyMacUSBNotificationMBS> mun;
    // -1: no port chosen or present, or no board identified; 0: offline (or the port is open
    // but the board has not answered yet); 1: online, the board answers on the open port.
    int32_t mStatus = 0;

    int32_t CheckStatus();

    // Start-up: makes the one connection status holder (PreferModule::gUsbNotify), kept
    // for the whole run, unless one exists.
    static void Install();
};
