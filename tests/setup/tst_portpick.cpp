// Start-up with a remembered port that is plugged in: the preferences pick it by its name,
// the port tables are rebuilt and the controller window starts its port check on it.
#include "RobotDataFixture.h"

#include "board/SerialModule.h"
#include "boardsim/BoardSim.h"
#include "robotdata/PreferModule.h"

#include <QTest>

namespace {

class PortPick : public RobotDataTest {
protected:
    void TearDown() override { qunsetenv("ZORVANE_EXTRA_PORTS"); }
};

TEST_F(PortPick, TheRememberedPortIsChosenAndChecked)
{
    boardsim::BoardSim board;
    QString error;
    ASSERT_TRUE(board.start(&error)) << error.toStdString();
    const QString path = board.devicePath();
    qputenv("ZORVANE_EXTRA_PORTS", QFile::encodeName(path));

    writeFile(PreferModule::AppPrefFile(),
              "PortName=" + path.toUtf8() + "\nPortPastName=ttyUSB9<-- / -->" + path.toUtf8() + "<-- / -->\n");
    SerialModule::ReadPreferences();

    ASSERT_TRUE(PreferModule::gPort.has_value());
    EXPECT_EQ(PreferModule::gPort->name, path);
    EXPECT_EQ(PreferModule::gPort->location, path);
    EXPECT_EQ(SerialModule::gPortPastName, (QStringList{QStringLiteral("ttyUSB9"), path}));
    ASSERT_EQ(SerialModule::gPortPortName.size(), SerialModule::gPortSerialPort.size());
    const qsizetype row = SerialModule::gPortPortName.indexOf(path);
    ASSERT_GE(row, 0);
    EXPECT_TRUE(SerialModule::gPortSerialPort[row].has_value());
    EXPECT_FALSE(SerialModule::gPortSerialPort[SerialModule::gPortPortName.indexOf(QStringLiteral("ttyUSB9"))]);

    // The port check asks the board for its firmware.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !board.frames().isEmpty(); }, 5000));
    ASSERT_FALSE(board.frames().isEmpty());
    EXPECT_EQ(board.frames().first().letters, QByteArray("MR"));
}

TEST_F(PortPick, AnAbsentPortLeavesNoneChosen)
{
    writeFile(PreferModule::AppPrefFile(), "PortName=/dev/zorvane-no-such-port\n");
    SerialModule::ReadPreferences();
    EXPECT_FALSE(PreferModule::gPort.has_value());
    EXPECT_EQ(SerialModule::gPortPastName, QStringList{QStringLiteral("/dev/zorvane-no-such-port")});
    EXPECT_FALSE(SerialModule::gPortSerialPort[0].has_value());
}

} // namespace
