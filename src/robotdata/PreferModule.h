#pragma once
// Preferences: the chosen serial port and the connection status holder.

#include "platform/SerialPorts.h"

#include <QString>
#include <optional>

class USBNotificationClass;

namespace PreferModule {

extern std::optional<SerialPortRef> gPort;  // the port the controller window opens; nullopt: none
extern QString gPortName;                   // the chosen port's name ("PortName"); "" when none
extern USBNotificationClass *gUsbNotify;    // the one connection status holder, once created

} // namespace PreferModule
