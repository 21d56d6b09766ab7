#pragma once
// The serial port tables: the port names known from before, and the names and ports
// offered in the setup window's list.

#include "platform/SerialPorts.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace SerialModule {

extern QStringList gPortPastName;                            // known names, newest choice first
extern QStringList gPortPortName;                            // names offered, parallel to the next
extern QList<std::optional<SerialPortRef>> gPortSerialPort;  // present port of each name, or none

// Rebuilds the tables from the system's ports, picks the preferred port, starts a port
// check when it is present, and refreshes the connection status and indicator.
void USBNotifyUpdate();

} // namespace SerialModule
