#pragma once
// What the board link and the preferences share: the servo positions and home positions,
// and the serial port tables. Both sides read and write these; neither owns them.

#include "platform/SerialPorts.h"
#include "robotstate/AngleClass.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace CMDModule {

constexpr int kServoCount = 24;
constexpr int kPositionMin = 0;
constexpr int kPositionMax = 3000;

extern std::array<std::shared_ptr<AngleClass>, kServoCount> gSv;  // current / target positions
extern std::array<int32_t, kServoCount> gHm;                      // home positions
extern QString gHOMESET;                                          // "HOMESET(...)" of the home positions

void DefaultHomeSet();
void MakeHOMESET();
// Makes gHOMESET and new current-position objects at the home positions.
void ResetHomeSet();

} // namespace CMDModule

namespace SerialModule {

extern QStringList gPortPastName;                            // known names, newest choice first
extern QStringList gPortPortName;                            // names offered, parallel to the next
extern QList<std::optional<SerialPortRef>> gPortSerialPort;  // present port of each name, or none

} // namespace SerialModule
