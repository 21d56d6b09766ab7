// The status window's own interface texts. Each is looked up at every use under the key
// "StatusWindow." + its name for the system language, falling back to the English default.

#include "status/StatusWindow.h"

#include <QCoreApplication>

namespace {

// Looks up key in the "StatusWindow" context. QCoreApplication::translate returns the key
// unchanged when no installed translator has it, and that result counts as missing, so the English
// default is used.
QString text(const char *key, const char *defaultText)
{
    const QString translated = QCoreApplication::translate("StatusWindow", key);
    if (translated == QString::fromUtf8(key))
        return QString::fromUtf8(defaultText);
    return translated;
}

} // namespace

// Defines one StatusWindow text function for each use. STATUS_TEXT(kGyro, "Gyro") makes
// StatusWindow::kGyro() look up "StatusWindow.kGyro" and fall back to "Gyro".
#define STATUS_TEXT(name, defaultText) \
    QString StatusWindow::name() { return text("StatusWindow." #name, defaultText); }

// Each function runs the lookup at every call, so a translator installed later changes the texts
// built after it.
STATUS_TEXT(kV000126, "General-purpose variable")
STATUS_TEXT(kV120126, "Wireless reception data")
STATUS_TEXT(kV127127, "Count up Timer")
STATUS_TEXT(kV128128, "Magnification for MOVE command")
STATUS_TEXT(kV129129, "Count down Timer")
STATUS_TEXT(kV130131, "Infrared reception code")
STATUS_TEXT(kV132132, "Sound reproduction")
STATUS_TEXT(kV133388, "SD card writing buffer")
STATUS_TEXT(kV389389, "Gyro on-off")
STATUS_TEXT(kV390392, "Input level")
STATUS_TEXT(kV393395, "Center level")
STATUS_TEXT(kV396408, "Coefficient")
STATUS_TEXT(kV457480, "Home position")
STATUS_TEXT(kV481504, "Speed")
STATUS_TEXT(kV505648, "Servo status")
STATUS_TEXT(kReserve, "Reserve")
STATUS_TEXT(kV409456a, "Designated position")
STATUS_TEXT(kV409456b, "Movement speed")
STATUS_TEXT(kV649720, "Communication buffer with the PC")
STATUS_TEXT(kCurrentPosition, "Current Position")
STATUS_TEXT(kCurrentSpeed, "Current Speed (deg/sec)")
STATUS_TEXT(kCurrentCurrent, "Current Current (mA)")
STATUS_TEXT(kCurrentTemperature, "Current Temperature (\u00B0C)")
STATUS_TEXT(kCurrentVoltage, "Current Voltage (10mV)")
STATUS_TEXT(kGyro, "Gyro")
STATUS_TEXT(kServoParam, "Servo Parameter")
STATUS_TEXT(kUserSelect, "User Select")

#undef STATUS_TEXT
