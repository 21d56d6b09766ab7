// The port tables and the preferred-port pick, with the board simulator's pseudo-terminal
// joining the system's ports through ZORVANE_EXTRA_PORTS.

#include "board/CMDModule.h"
#include "board/ControllerWindow.h"
#include "board/SerialModule.h"
#include "board/USBNotificationClass.h"
#include "boardsim/BoardSim.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

class PortTablesTest : public ::testing::Test {
protected:
    boardsim::BoardSim sim;
    USBNotificationClass notify;
    QStringList systemNames;

    void SetUp() override
    {
        ASSERT_TRUE(sim.start());
        qputenv("ZORVANE_EXTRA_PORTS", sim.devicePath().toUtf8());
        for (const SerialPortRef &p : Platform::systemSerialPorts())
            if (p.name != sim.devicePath())
                systemNames.append(p.name);
        CMDModule::Initilize();
        PreferModule::gUsbNotify = &notify;
        SerialModule::gPortPastName.clear();
        PreferModule::gPortName.clear();
        PreferModule::gPort.reset();
    }
    void TearDown() override
    {
        delete ControllerWindow::instance();
        PreferModule::gUsbNotify = nullptr;
        qunsetenv("ZORVANE_EXTRA_PORTS");
    }
};

TEST_F(PortTablesTest, NoPreferredPortMeansNotFound)
{
    SerialModule::USBNotifyUpdate();
    EXPECT_EQ(SerialModule::gPortPortName, systemNames + QStringList{sim.devicePath()});
    EXPECT_EQ(SerialModule::gPortSerialPort.size(), SerialModule::gPortPortName.size());
    EXPECT_TRUE(SerialModule::gPortPastName.isEmpty());  // a rebuild never adds present ports
    EXPECT_FALSE(PreferModule::gPort);
    EXPECT_FALSE(ControllerWindow::instance()->mConnected);
    EXPECT_EQ(notify.mStatus, -1);
    EXPECT_EQ(ControllerWindow::instance()->indicatorPicture(), QStringLiteral("ZorvaneNotFound"));
}

TEST_F(PortTablesTest, KnownNamesComeFirstAndThePreferredPortIsChecked)
{
    SerialModule::gPortPastName = {"ttyGone", "ttyGone"};
    PreferModule::gPortName = sim.devicePath();

    SerialModule::USBNotifyUpdate();
    SerialModule::USBNotifyUpdate();  // the new preferred name is inserted once only

    EXPECT_EQ(SerialModule::gPortPastName, (QStringList{sim.devicePath(), "ttyGone", "ttyGone"}));
    EXPECT_EQ(SerialModule::gPortPortName, (QStringList{sim.devicePath(), "ttyGone", "ttyGone"} + systemNames));
    ASSERT_TRUE(SerialModule::gPortSerialPort[0]);
    EXPECT_EQ(SerialModule::gPortSerialPort[0]->location, sim.devicePath());
    EXPECT_FALSE(SerialModule::gPortSerialPort[1]);
    EXPECT_FALSE(SerialModule::gPortSerialPort[2]);
    ASSERT_TRUE(PreferModule::gPort);
    EXPECT_EQ(PreferModule::gPort->name, sim.devicePath());

    // The port check went out on the wire.
    ControllerWindow *cw = ControllerWindow::instance();
    EXPECT_TRUE(cw->mConnected);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sim.frames().isEmpty(); }, 2000));
    EXPECT_EQ(sim.frames().first().bytes, QByteArray("*C01MR+DATA\r\n"));
}

TEST_F(PortTablesTest, APreferredPortThatVanishedMarksTheLinkDown)
{
    PreferModule::gPortName = QStringLiteral("ttyUnplugged");
    ControllerWindow::instance()->mConnected = true;
    CMDModule::gServoInited = true;
    SerialModule::USBNotifyUpdate();
    EXPECT_FALSE(PreferModule::gPort);
    EXPECT_FALSE(ControllerWindow::instance()->mConnected);
    EXPECT_FALSE(CMDModule::gServoInited);
    EXPECT_EQ(SerialModule::gPortPortName.first(), QStringLiteral("ttyUnplugged"));
    EXPECT_FALSE(SerialModule::gPortSerialPort.first());
}

} // namespace

namespace {

TEST_F(PortTablesTest, AUsbDeviceEventRescansAndChecksThePreferredPort)
{
    PreferModule::gPortName = sim.devicePath();
    notify.mun->watcher().noteEvent(QStringLiteral("add"));
    notify.mun->watcher().noteEvent(QStringLiteral("add"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sim.frames().isEmpty(); }, 2000));
    QTest::qWait(100);
    EXPECT_EQ(sim.frames().size(), 1);  // the burst rescanned once
    EXPECT_EQ(sim.frames().first().letters, QByteArray("MR"));
    EXPECT_EQ(SerialModule::gPortPastName.first(), sim.devicePath());
}

TEST(ConnectionStatusHolder, InstallMakesOneForTheRun)
{
    PreferModule::gUsbNotify = nullptr;
    USBNotificationClass::Install();
    USBNotificationClass *first = PreferModule::gUsbNotify;
    ASSERT_NE(first, nullptr);
    USBNotificationClass::Install();
    EXPECT_EQ(PreferModule::gUsbNotify, first);
    PreferModule::gUsbNotify = nullptr;
    delete first;
}

} // namespace
