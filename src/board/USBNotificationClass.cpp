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

int32_t USBNotificationClass::CheckStatus()
{
    ControllerWindow *cw = ControllerWindow::instance();
    if (!PreferModule::gPort || PreferModule::gPortName.isEmpty() || QKModule::gTQMBInfo.isEmpty())
        mStatus = -1;
    else if (cw->mConnected && cw->MySerial()->isOpen())
        mStatus = 1;
    else
        mStatus = 0;

    if (mStatus != 1) {
        // A program being written keeps its busy code until its last line is out.
        if (!cw->isWriting())
            cw->mRequest = 0;
        CMDModule::gServoInited = false;
    }
    return mStatus;
}
