#include "board/USBNotificationClass.h"

#include "board/CMDModule.h"
#include "board/ControllerWindow.h"
#include "board/SerialModule.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"

#include <QSerialPort>

MyMacUSBNotificationMBS::MyMacUSBNotificationMBS()
{
    connect(&mWatcher, &Platform::UsbWatcher::deviceAdded, this, &MyMacUSBNotificationMBS::DeviceAdded);
    connect(&mWatcher, &Platform::UsbWatcher::deviceRemoved, this, &MyMacUSBNotificationMBS::DeviceRemoved);
}

void MyMacUSBNotificationMBS::DeviceAdded()
{
    SerialModule::USBNotifyUpdate();
}

void MyMacUSBNotificationMBS::DeviceRemoved()
{
    SerialModule::USBNotifyUpdate();
}

USBNotificationClass::USBNotificationClass() : mun(std::make_unique<MyMacUSBNotificationMBS>()) {}

USBNotificationClass::~USBNotificationClass() = default;

void USBNotificationClass::Install()
{
    if (!PreferModule::gUsbNotify)
        PreferModule::gUsbNotify = new USBNotificationClass;
}

int32_t USBNotificationClass::CheckStatus()
{
    ControllerWindow *cw = ControllerWindow::instance();
    const bool linkUp = cw->mConnected && cw->MySerial()->isOpen();
    if (!PreferModule::gPort || PreferModule::gPortName.isEmpty() || QKModule::gTQMBInfo.isEmpty())
        mStatus = -1;
    else if (cw->boardOnline())
        mStatus = 1;  // open and answering: an open port alone is not a board
    else
        mStatus = 0;

    if (mStatus != 1) {
        CMDModule::gServoInited = false;
        // A request on a link that is still up goes on: it may be the very check that is
        // to identify the board (the port check after a USB event). A program being
        // written keeps its busy code until its last line is out.
        if (!linkUp && !cw->isWriting())
            cw->mRequest = 0;
    }
    return mStatus;
}
