/*
 * Lists the serial ports the system reports, then appends device paths from ZORVANE_EXTRA_PORTS,
 * each named by its own path.
 */
#include "platform/SerialPorts.h"

#include <QSerialPortInfo>

namespace Platform {

QList<SerialPortRef> systemSerialPorts()
{
    QList<SerialPortRef> ports;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos)
        ports.append({info.portName(), info.systemLocation()});

    const QString extra = qEnvironmentVariable("ZORVANE_EXTRA_PORTS");
    // Empty pieces are skipped, so "::/dev/pts/3:" yields one port.
    const QStringList paths = extra.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &path : paths)
        ports.append({path, path});
    return ports;
}

} // namespace Platform
