/*
 * Defines the shared servo and port tables and the home-position steps. DefaultHomeSet loads the
 * built-in homes into gHm. MakeHOMESET turns gHm into the HOMESET text. ResetHomeSet rebuilds both
 * that text and gSv from gHm, so it must run after gHm is set.
 */
#include "robotstate/RobotState.h"

namespace CMDModule {

std::array<std::shared_ptr<AngleClass>, kServoCount> gSv;
std::array<int32_t, kServoCount> gHm{};
QString gHOMESET;

namespace {

// One home value per servo, servo 0 first; every entry lies within kPositionMin..kPositionMax.
constexpr std::array<int32_t, kServoCount> kDefaultHome = {
    600, 1500, 1500, 1500, 1500, 1950, 2180, 1050, 1050, 1950, 1040, 1950,
    1050, 1960, 1050, 1950, 1950, 820, 1500, 1500, 1500, 1500, 1500, 2400};

} // namespace

void DefaultHomeSet()
{
    gHm = kDefaultHome;
}

void MakeHOMESET()
{
    QStringList values;
    for (int32_t v : gHm)
        values.append(QString::number(v));
    // With the defaults this gives "HOMESET(600,1500,...,2400)": 24 numbers, comma-separated, with
    // no spaces.
    gHOMESET = QStringLiteral("HOMESET(") + values.join(QLatin1Char(',')) + QLatin1Char(')');
}

void ResetHomeSet()
{
    MakeHOMESET();
    // New objects: whoever still holds an old one keeps its old value.
    for (int i = 0; i < kServoCount; ++i)
        gSv[i] = std::make_shared<AngleClass>(gHm[i]);
}

} // namespace CMDModule

namespace SerialModule {

QStringList gPortPastName;
QStringList gPortPortName;
QList<std::optional<SerialPortRef>> gPortSerialPort;

} // namespace SerialModule
