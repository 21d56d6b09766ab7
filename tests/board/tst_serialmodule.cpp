// The port tables and the preferred-port pick, with the board simulator's pseudo-terminal
// joining the system's ports through ZORVANE_EXTRA_PORTS.

#include "app/LocalizeModule.h"
#include "app/Resources.h"
#include "board/CMDModule.h"
#include "board/ControllerWindow.h"
#include "board/SerialModule.h"
#include "board/USBNotificationClass.h"
#include "boardsim/BoardSim.h"
#include "platform/Ui.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"

#include <QFile>
#include <QScopeGuard>

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test starts the board simulator and lets its pseudo-terminal appear among the serial ports
// via ZORVANE_EXTRA_PORTS, so the port tables can be checked against a real device path without
// hardware.
class PortTablesTest : public ::testing::Test {
protected:
    boardsim::BoardSim sim;
    USBNotificationClass notify;
    // Names of the system's own ports with the simulator's path left out, so each expectation can
    // place the simulator wherever the code under test should put it.
    QStringList systemNames;

    void SetUp() override
    {
        ASSERT_TRUE(sim.start());
        // The variable is set only after the simulator has started, since its device path exists
        // only then.
        qputenv("ZORVANE_EXTRA_PORTS", sim.devicePath().toUtf8());
        for (const SerialPortRef &p : Platform::systemSerialPorts())
            if (p.name != sim.devicePath())
                systemNames.append(p.name);
        CMDModule::Initilize();
        // Points the module at this fixture's notifier, whose mStatus the tests read; the lines
        // after it clear static port state that would otherwise carry over from the previous test.
        PreferModule::gUsbNotify = &notify;
        SerialModule::gPortPastName.clear();
        PreferModule::gPortName.clear();
        PreferModule::gPort.reset();
    }
    void TearDown() override
    {
        // instance() builds a window on demand, so deleting it here gives the next test a fresh
        // one.
        delete ControllerWindow::instance();
        // The notifier is destroyed with the fixture, so the global must not keep pointing at it.
        PreferModule::gUsbNotify = nullptr;
        qunsetenv("ZORVANE_EXTRA_PORTS");
    }
};

TEST_F(PortTablesTest, NoPreferredPortMeansNotFound)
{
    SerialModule::USBNotifyUpdate();
    // With no past names the table is the system ports in their own order, with the simulator,
    // added through the variable, last; each name has one entry in gPortSerialPort.
    EXPECT_EQ(SerialModule::gPortPortName, systemNames + QStringList{sim.devicePath()});
    EXPECT_EQ(SerialModule::gPortSerialPort.size(), SerialModule::gPortPortName.size());
    EXPECT_TRUE(SerialModule::gPortPastName.isEmpty());  // a rebuild never adds present ports
    EXPECT_FALSE(PreferModule::gPort);
    EXPECT_FALSE(ControllerWindow::instance()->mConnected);
    // Status -1 goes with the NOT FOUND picture when no preferred port resolves.
    EXPECT_EQ(notify.mStatus, -1);
    EXPECT_EQ(ControllerWindow::instance()->indicatorPicture(), QStringLiteral("ZorvaneNotFound"));
}

TEST_F(PortTablesTest, KnownNamesComeFirstAndThePreferredPortIsChecked)
{
    // The duplicate past name is kept as given; nothing removes duplicates.
    SerialModule::gPortPastName = {"ttyGone", "ttyGone"};
    PreferModule::gPortName = sim.devicePath();

    SerialModule::USBNotifyUpdate();
    SerialModule::USBNotifyUpdate();  // the new preferred name is inserted once only

    // The preferred name goes in front of the past names, and the simulator is then not listed a
    // second time among the system ports.
    EXPECT_EQ(SerialModule::gPortPastName, (QStringList{sim.devicePath(), "ttyGone", "ttyGone"}));
    EXPECT_EQ(SerialModule::gPortPortName, (QStringList{sim.devicePath(), "ttyGone", "ttyGone"} + systemNames));
    // Only the entry for a present device holds a port; the two vanished names get empty entries.
    ASSERT_TRUE(SerialModule::gPortSerialPort[0]);
    EXPECT_EQ(SerialModule::gPortSerialPort[0]->location, sim.devicePath());
    EXPECT_FALSE(SerialModule::gPortSerialPort[1]);
    EXPECT_FALSE(SerialModule::gPortSerialPort[2]);
    ASSERT_TRUE(PreferModule::gPort);
    EXPECT_EQ(PreferModule::gPort->name, sim.devicePath());

    // The port check went out on the wire.
    ControllerWindow *cw = ControllerWindow::instance();
    EXPECT_TRUE(cw->mConnected);
    // The check frame goes out through the event loop, so the test waits up to ten seconds for the
    // simulator to receive it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sim.frames().isEmpty(); }, 10000));
    EXPECT_EQ(sim.frames().first().bytes, QByteArray("*C01MR+DATA\r\n"));
}

TEST_F(PortTablesTest, APreferredPortThatVanishedMarksTheLinkDown)
{
    PreferModule::gPortName = QStringLiteral("ttyUnplugged");
    // Marks the link as up beforehand so the test can see the update take it down.
    ControllerWindow::instance()->mConnected = true;
    CMDModule::gServoInited = true;
    SerialModule::USBNotifyUpdate();
    EXPECT_FALSE(PreferModule::gPort);
    EXPECT_FALSE(ControllerWindow::instance()->mConnected);
    EXPECT_FALSE(CMDModule::gServoInited);
    // The vanished name still heads the table, with no port behind it.
    EXPECT_EQ(SerialModule::gPortPortName.first(), QStringLiteral("ttyUnplugged"));
    EXPECT_FALSE(SerialModule::gPortSerialPort.first());
}

} // namespace

namespace {

TEST_F(PortTablesTest, AUsbDeviceEventRescansAndChecksThePreferredPort)
{
    PreferModule::gPortName = sim.devicePath();
    // Two events in a row stand for a burst from a single plug-in.
    notify.mun->watcher().noteEvent(QStringLiteral("add"));
    notify.mun->watcher().noteEvent(QStringLiteral("add"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sim.frames().isEmpty(); }, 10000));
    // Leaves time for a second frame to arrive before counting, so a doubled rescan would show.
    QTest::qWait(100);
    EXPECT_EQ(sim.frames().size(), 1);  // the burst rescanned once
    EXPECT_EQ(sim.frames().first().letters, QByteArray("MR"));
    EXPECT_EQ(SerialModule::gPortPastName.first(), sim.devicePath());
}

// With no port chosen the indicator shows NOT FOUND, whichever way the program comes to
// know: the very first start (no settings yet) or the user asking for the link.
TEST_F(PortTablesTest, NoPortChosenShowsNotFoundFromTheFirstStartOn)
{
    QStringList messages;
    // Collects every message the program would show the user instead of opening a box.
    Platform::setMessageHook([&](const QString &text) { messages.append(text); });
    // Restores the default hook when the test leaves, including through a failed ASSERT.
    const auto restore = qScopeGuard([] { Platform::setMessageHook({}); });
    struct Case {
        const char *name;
        std::function<void()> act;
        bool told;  // the user is told that no port is chosen
    } cases[] = {
        {"the first start",
         [] {
             // Without the preferences file ReadPreferences sees a first start with no port name.
             QFile::remove(PreferModule::AppPrefFile());
             SerialModule::ReadPreferences();
         },
         false},
        {"Online from the connection menu",
         [] { ControllerWindow::instance()->connectionMenuChosen(LocalizeModule::kOnline()); }, true},
        {"Connect from the connection menu",
         [] { ControllerWindow::instance()->connectionMenuChosen(LocalizeModule::kConnect()); }, true},
    };
    const Resources::Picture notFound = Resources::ZorvaneNotFound();
    // Stops early if the picture resource did not load, since the backdrop comparison would then
    // prove nothing.
    ASSERT_TRUE(notFound);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        delete ControllerWindow::instance();  // a fresh window shows the plain logo
        ASSERT_EQ(ControllerWindow::instance()->indicatorPicture(), QString());
        // Any value other than -1 works here; it shows whether the action set the status itself.
        notify.mStatus = 0;
        messages.clear();
        c.act();
        QTest::qWait(50);  // the link's box opens from the event loop
        ControllerWindow *cw = ControllerWindow::instance();
        EXPECT_TRUE(PreferModule::gPortName.isEmpty());
        EXPECT_EQ(notify.mStatus, -1);
        EXPECT_EQ(cw->indicatorPicture(), QStringLiteral("ZorvaneNotFound"));
        EXPECT_TRUE(cw->LogoCV()->backdrop() == *notFound);  // what the indicator paints
        // On failure prints all collected messages joined by '|'.
        ASSERT_EQ(messages.size(), c.told ? 1 : 0) << messages.join('|').toStdString();
        if (c.told) {
            EXPECT_TRUE(messages[0].startsWith("No serial port is chosen")) << messages[0].toStdString();
        }
    }
}

TEST(ConnectionStatusHolder, InstallMakesOneForTheRun)
{
    PreferModule::gUsbNotify = nullptr;
    USBNotificationClass::Install();
    USBNotificationClass *first = PreferModule::gUsbNotify;
    ASSERT_NE(first, nullptr);
    // A second Install leaves the first holder in place; the global is then cleared before the
    // holder is deleted so no later code reaches the freed object.
    USBNotificationClass::Install();
    EXPECT_EQ(PreferModule::gUsbNotify, first);
    PreferModule::gUsbNotify = nullptr;
    delete first;
}

} // namespace
