#pragma once
// The system's serial ports, as the controller link chooses and opens them.

#include <QList>
#include <QString>

struct SerialPortRef {
    QString name;      // what the user sees and the preferences store ("ttyUSB0", or a device path)
    QString location;  // what QSerialPort opens ("/dev/ttyUSB0")

    bool operator==(const SerialPortRef &) const = default;
};

namespace Platform {

// The ports QSerialPortInfo lists, then every device path named in ZORVANE_EXTRA_PORTS
// (separated by ":"); such a port is named by its path. Pseudo-terminals are not listed
// by the system, so this is how a board simulator joins the list.
QList<SerialPortRef> systemSerialPorts();

} // namespace Platform
