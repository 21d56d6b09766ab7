#include "board/SerialModule.h"

#include "board/ControllerWindow.h"
#include "board/USBNotificationClass.h"
#include "robotdata/PreferModule.h"

namespace SerialModule {

void USBNotifyUpdate()
{
    const QString &preferred = PreferModule::gPortName;
    if (!preferred.isEmpty() && !gPortPastName.contains(preferred))
        gPortPastName.prepend(preferred);

    gPortPortName = gPortPastName;
    gPortSerialPort = QList<std::optional<SerialPortRef>>(gPortPastName.size());

    std::optional<SerialPortRef> found;
    const QList<SerialPortRef> ports = Platform::systemSerialPorts();
    for (const SerialPortRef &port : ports) {
        const qsizetype known = gPortPastName.indexOf(port.name);
        if (known >= 0) {
            gPortSerialPort[known] = port;
        } else {
            gPortSerialPort.append(port);
            gPortPortName.append(port.name);
        }
        if (!preferred.isEmpty() && port.name == preferred)
            found = port;
    }

    ControllerWindow *cw = ControllerWindow::instance();
    if (found) {
        PreferModule::gPort = found;
        cw->Cmd_CheckSerial();
    } else {
        PreferModule::gPort.reset();
        cw->mConnected = false;  // the port itself is closed by the next connect
    }
    if (PreferModule::gUsbNotify)
        PreferModule::gUsbNotify->CheckStatus();
    cw->SetOnlineIndicator(true);
}

void ReadPreferences()
{
    if (!PreferModule::PreferRead()) {
        // No settings yet (the first start), so no port is chosen: the indicator says so
        // from the start instead of showing no state at all.
        if (PreferModule::gUsbNotify) {
            PreferModule::gUsbNotify->CheckStatus();
            ControllerWindow::instance()->SetOnlineIndicator(true);
        }
        return;
    }
    if (PreferModule::gUsbNotify)
        PreferModule::gUsbNotify->CheckStatus();
    USBNotifyUpdate();
}

} // namespace SerialModule
