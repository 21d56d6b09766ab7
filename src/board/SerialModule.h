#pragma once
// The serial port tables: the port names known from before, and the names and ports
// offered in the setup window's list.

#include "robotstate/RobotState.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace SerialModule {

// The tables themselves are shared with the preferences (robotstate/RobotState.h).

// Rebuilds the tables from the system's ports, picks the preferred port, starts a port
// check when it is present, and refreshes the connection status and indicator.
void USBNotifyUpdate();

// Start-up: reads the preferences; when a settings file was read, the connection status
// is checked and the tables rebuilt for the port it names.
void ReadPreferences();

} // namespace SerialModule
