#include "robotdata/PreferModule.h"

namespace PreferModule {

std::optional<SerialPortRef> gPort;
QString gPortName;
USBNotificationClass *gUsbNotify = nullptr;

} // namespace PreferModule
