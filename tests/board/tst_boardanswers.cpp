// A board that does not answer, a reply that gets lost, a board pulled out and plugged in
// again: the link never says online without an answer from the board, never stays stuck
// on a request, tells the user once in words, and finds the board again by itself.

#include "app/App.h"
#include "board/CMDModule.h"
#include "board/ControllerWindow.h"
#include "board/SerialModule.h"
#include "board/USBNotificationClass.h"
#include "boardsim/BoardSim.h"
#include "platform/Ui.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"
#include "robotdata/WindowLinks.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using boardsim::BoardSim;
using boardsim::Rule;

namespace {

constexpr int kReplyTimeoutMs = int(ControllerWindow::kReplyTimeout.count());
// How late a loaded machine may fire a timer; only keeps a hang from passing.
constexpr int kLateMs = 4000;

struct HoldingPoseWindow : PoseWindowLink {
    bool online = false;
    void ButtonEnableDisable() override {}
    void StartTeachingWait() override {}
    bool onlineItemPushed() const override { return online; }
    void setLockCB(int, bool) override {}
    void setRotEF(int, const QString &) override {}
    void setTorqEF(int, const QString &) override {}
};

struct WatchingProgramWindow : ProgramWindowLink {
    int wheelHidden = 0;
    int stopItemDisabled = 0;
    void ButtonOnlineStatus() override {}
    void SetIRCode(const QByteArray &) override {}
    void disableStopItem() override { ++stopItemDisabled; }
    void hideTransferWheel() override { ++wheelHidden; }
    QList<std::pair<int32_t, QByteArray>> irStops;
    void irTableWriteStopped(int32_t block, const QByteArray &reply) override { irStops.append({block, reply}); }
};

class BoardAnswersTest : public ::testing::Test {
protected:
    BoardSim sim;
    USBNotificationClass notify;
    ControllerWindow *cw = nullptr;
    QStringList messages;
    bool sawOnline = false;

    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        qputenv("ZORVANE_EXTRA_PORTS", sim.devicePath().toUtf8());
        CMDModule::Initilize();
        SerialModule::gPortPastName.clear();
        PreferModule::gUsbNotify = &notify;
        PreferModule::gPortName = sim.devicePath();
        PreferModule::gPort = SerialPortRef{sim.devicePath(), sim.devicePath()};
        QKModule::gTQMBInfo = "NoCheck";
        Platform::setMessageHook([this](const QString &text) { messages.append(text); });
        cw = ControllerWindow::instance();
    }

    void TearDown() override
    {
        delete cw;
        QKModule::gPw = nullptr;
        QKModule::gCw = nullptr;
        PreferModule::gUsbNotify = nullptr;
        Platform::setMessageHook({});
        qunsetenv("ZORVANE_EXTRA_PORTS");
    }

    void silence(const QByteArray &letters = "*", int times = -1)
    {
        Rule rule;
        rule.withhold = true;
        rule.times = times;
        sim.setRule(letters, rule);
    }

    // Waits for the condition while watching that nothing ever reads online.
    bool waitWatching(const std::function<bool()> &done, int ms)
    {
        return QTest::qWaitFor(
            [&] {
                if (notify.mStatus == 1 || cw->boardOnline()
                    || cw->indicatorPicture() == QStringLiteral("ZorvaneOnline"))
                    sawOnline = true;
                return done();
            },
            ms);
    }

    int noAnswerMessages() const
    {
        return int(std::count_if(messages.begin(), messages.end(),
                                 [](const QString &m) { return m.contains(QStringLiteral("does not answer")); }));
    }

    void goOnline()
    {
        QKModule::gTQMBInfo = "dummy";
        cw->Cmd_Online(true);
        ASSERT_TRUE(QTest::qWaitFor([] { return CMDModule::gServoInited; }, 10000));
        ASSERT_TRUE(QTest::qWaitFor([this] { return cw->mRequest == 0; }, 10000));
        ASSERT_EQ(notify.mStatus, 1);
    }

    void usbEvent(const QString &action)
    {
        notify.mun->watcher().noteEvent(action);
    }
};

// ---------------------------------------------------------------------------------------

TEST_F(BoardAnswersTest, AWrongPortWhereNothingAnswersEndsNotFoundAndSaysSoOnce)
{
    silence();
    QKModule::gTQMBInfo = "dummy";  // as the connection menu does before going online
    QElapsedTimer clock;
    clock.start();
    cw->Cmd_Online(true);
    ASSERT_TRUE(cw->mConnected);  // the port opened ...
    EXPECT_EQ(notify.mStatus, 0);  // ... which alone is not online
    EXPECT_EQ(cw->mRequest, 1000);

    ASSERT_TRUE(waitWatching([&] { return notify.mStatus == -1; }, kReplyTimeoutMs + kLateMs));
    EXPECT_GE(clock.elapsed(), kReplyTimeoutMs);
    EXPECT_EQ(cw->mRequest, 0);
    EXPECT_FALSE(cw->mConnected);
    EXPECT_FALSE(CMDModule::gServoInited);
    EXPECT_EQ(cw->indicatorPicture(), QStringLiteral("ZorvaneNotFound"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 10000));
    EXPECT_EQ(noAnswerMessages(), 1);
    EXPECT_TRUE(messages.first().contains(sim.devicePath()));

    // A storm of USB events: each rescan checks the port again; none of them claims online
    // and the user is not told again.
    sim.clearRecord();
    for (int i = 0; i < 4; ++i) {
        usbEvent(QStringLiteral("add"));
        QTest::qWait(120);
    }
    ASSERT_TRUE(waitWatching([&] { return !sim.frames().isEmpty(); }, 3000));
    ASSERT_TRUE(waitWatching([&] { return cw->mRequest == 0 && notify.mStatus == -1; },
                             kReplyTimeoutMs + kLateMs));
    QTest::qWait(100);
    EXPECT_EQ(noAnswerMessages(), 1);

    // Asking again is answered again.
    cw->Cmd_Online(true);
    ASSERT_TRUE(waitWatching([&] { return noAnswerMessages() == 2; }, kReplyTimeoutMs + kLateMs));
    EXPECT_FALSE(sawOnline);
}

TEST_F(BoardAnswersTest, AWithheldReplyEndsItsRequestAndTheNextRequestGoesOut)
{
    WatchingProgramWindow program;
    QKModule::gCw = &program;
    struct Case {
        const char *name;
        QByteArray withheld;
        std::function<void()> start;
        int wheelHidden;
        bool windowTells;  // the program window tells the user, in place of the link
    } cases[] = {
        {"position read", "SR", [this] { cw->Cmd_ServoRead(); }, 0, false},
        {"status link, second frame", "CA", [this] { cw->Cmd_StatusLink(); }, 0, false},
        {"infrared table write", "CW", [this] { cw->Cmd_Cmd(240); }, 1, true},
        {"sound play", "PS", [this] { cw->Cmd_PlaySound("*C01PS0000\r\n"); }, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        goOnline();
        const int told = noAnswerMessages() + (c.windowTells ? 0 : 1);
        const int wheel = program.wheelHidden;
        program.irStops.clear();
        silence(c.withheld, 1);
        c.start();
        ASSERT_NE(cw->mRequest, 0);
        ASSERT_TRUE(waitWatching([&] { return cw->mRequest == 0; }, kReplyTimeoutMs + kLateMs));
        EXPECT_EQ(notify.mStatus, -1);
        EXPECT_EQ(cw->indicatorPicture(), QStringLiteral("ZorvaneNotFound"));
        EXPECT_EQ(program.wheelHidden - wheel, c.wheelHidden);
        if (c.windowTells) {
            EXPECT_EQ(program.irStops, (QList<std::pair<int32_t, QByteArray>>{{1, QByteArray()}}));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return noAnswerMessages() == told; }, 10000));
        QTest::qWait(100);  // a second box would be on its way by now
        EXPECT_EQ(noAnswerMessages(), told);

        // The link is free: the next request goes out and is answered.
        sim.clearRecord();
        cw->Cmd_Torque(true);
        ASSERT_TRUE(QTest::qWaitFor([this] { return cw->mRequest == 0; }, 10000));
        ASSERT_EQ(sim.frames().size(), 1);
        EXPECT_EQ(sim.frames()[0].letters, QByteArray("GS"));
        EXPECT_EQ(noAnswerMessages(), told);
    }
}

TEST_F(BoardAnswersTest, InfraredLearningWaitsForTheUserAndNotForTheTimeOut)
{
    goOnline();
    silence("GS", 1);
    silence("RR");
    cw->Cmd_Torque(true);  // its reply never comes, and learning replaces it at once
    cw->Cmd_Cmd(230);
    QTest::qWait(kReplyTimeoutMs + 500);
    EXPECT_EQ(cw->mRequest, 230);
    EXPECT_EQ(notify.mStatus, 1);
    EXPECT_TRUE(messages.isEmpty());
    cw->mRequest = 0;  // the program window's cancel
}

TEST_F(BoardAnswersTest, ABoardPluggedInAgainAfterATimeOutIsFoundWithNoClick)
{
    HoldingPoseWindow pose;
    struct Case {
        const char *name;
        bool poseHoldsOnline;
        int status;
        const char *picture;
    } cases[] = {
        {"released after the check", false, 0, "ZorvaneOffLine"},
        {"the pose editor holds the link online", true, 1, "ZorvaneOnline"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pose.online = c.poseHoldsOnline;
        QKModule::gPw = &pose;
        messages.clear();
        silence("MR");
        SerialModule::USBNotifyUpdate();  // the port is there: the port check goes out
        ASSERT_TRUE(waitWatching([&] { return notify.mStatus == -1 && cw->mRequest == 0; },
                                 kReplyTimeoutMs + kLateMs));
        EXPECT_FALSE(sawOnline);

        // Pulled out ...
        qputenv("ZORVANE_EXTRA_PORTS", "");
        usbEvent(QStringLiteral("remove"));
        ASSERT_TRUE(QTest::qWaitFor([] { return !PreferModule::gPort; }, 10000));
        EXPECT_EQ(notify.mStatus, -1);
        // ... and plugged in again, now answering.
        sim.clearRules();
        sim.clearRecord();
        qputenv("ZORVANE_EXTRA_PORTS", sim.devicePath().toUtf8());
        usbEvent(QStringLiteral("add"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return notify.mStatus == c.status && cw->mRequest == 0 && !cw->ConnectedTimer()->isActive()
                    && !QKModule::gTQMBInfo.isEmpty();
            },
            kReplyTimeoutMs + kLateMs));
        EXPECT_EQ(QKModule::gTQMBInfo, QByteArray("A01MR+ZRV-CTRL V1.00"));
        EXPECT_EQ(cw->indicatorPicture(), QLatin1String(c.picture));
        EXPECT_EQ(cw->MySerial()->isOpen(), c.poseHoldsOnline);
        ASSERT_FALSE(sim.frames().isEmpty());
        EXPECT_EQ(sim.frames().first().letters, QByteArray("MR"));

        // It stays found: no late time-out turns it back.
        QTest::qWait(kReplyTimeoutMs + 300);
        EXPECT_EQ(notify.mStatus, c.status);
        EXPECT_EQ(noAnswerMessages(), 1);
        sawOnline = false;
    }
}

// The firmware box holds the dispatcher in a nested event loop. A USB event meanwhile
// starts a port check; the release scheduled by the firmware reply must not close the port
// under it, and its answer, waiting behind the box, is not timed out.
TEST_F(BoardAnswersTest, TheFirmwareBoxHeldOpenAcrossAUsbEventEndsWithTheBoardFound)
{
    for (int heldMs : {1500, kReplyTimeoutMs + 800}) {
        SCOPED_TRACE(heldMs);
        messages.clear();
        sim.clearRecord();
        bool boxShown = false;
        Platform::setMessageHook([&](const QString &text) {
            messages.append(text);
            if (!text.contains(QStringLiteral("ZRV-CTRL")))
                return;
            boxShown = true;
            QTimer::singleShot(200, [] { SerialModule::USBNotifyUpdate(); });
            App::DoEvents(heldMs);
        });
        cw->Cmd_FirmVersion();
        ASSERT_TRUE(QTest::qWaitFor([&] { return boxShown; }, 10000));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return cw->mRequest == 0 && !cw->mConnected && !cw->ConnectedTimer()->isActive()
                    && !cw->SerialCheckTimer()->isActive();
            },
            heldMs + kReplyTimeoutMs + kLateMs));
        EXPECT_EQ(QKModule::gTQMBInfo, QByteArray("A01MR+ZRV-CTRL V1.00"));
        EXPECT_EQ(notify.mStatus, 0);
        EXPECT_EQ(cw->indicatorPicture(), QStringLiteral("ZorvaneOffLine"));
        EXPECT_EQ(sim.frames().size(), 2);  // the firmware query, then the port check
        EXPECT_EQ(noAnswerMessages(), 0);
    }
}

TEST_F(BoardAnswersTest, APortThatCannotBeUsedIsExplainedInWords)
{
    struct Case {
        const char *name;
        QString portName;
        std::optional<SerialPortRef> port;
        QString says;
    } cases[] = {
        {"no port chosen", QString(), std::nullopt, QStringLiteral("Setup")},
        {"the chosen port is not there", QStringLiteral("ttyUSB7"), std::nullopt, QStringLiteral("ttyUSB7 is not there")},
        {"the device file is gone", QStringLiteral("ttyGone"),
         SerialPortRef{QStringLiteral("ttyGone"), QStringLiteral("/dev/zorvane-no-such-port")},
         QStringLiteral("the device is gone")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        PreferModule::gPortName = c.portName;
        PreferModule::gPort = c.port;
        const int beeps = Platform::beepCount();
        cw->Cmd_Online(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 10000));
        EXPECT_EQ(Platform::beepCount(), beeps + 1);
        EXPECT_FALSE(cw->mConnected);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(c.says)) << messages[0].toStdString();

        // A read repeating by itself fails the same way without a second box ...
        cw->Cmd_Cmd(200);
        cw->Cmd_Cmd(200);
        QTest::qWait(50);
        EXPECT_EQ(messages.size(), 1);
        // ... while the user asking again is told again.
        cw->Cmd_Online(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return messages.size() == 2; }, 10000));
    }
}

TEST_F(BoardAnswersTest, APortHeldByAnotherProgramIsReportedBusy)
{
    QSerialPort other;
    other.setPortName(sim.devicePath());
    ASSERT_TRUE(other.open(QIODevice::ReadWrite));
    cw->Cmd_Online(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 10000));
    EXPECT_FALSE(cw->mConnected);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("busy or locked"))) << messages[0].toStdString();
    EXPECT_EQ(Platform::beepCount() > 0, true);
}

TEST(OpenFailureText, NamesTheCauseAndTheUsualFix)
{
    struct Case {
        QSerialPort::SerialPortError error;
        QString location;
        QStringList says;
    } cases[] = {
        {QSerialPort::PermissionError, QStringLiteral("/nonexistent/ttyUSB0"),
         {QStringLiteral("no permission"), QStringLiteral("dialout"), QStringLiteral("usermod")}},
        {QSerialPort::OpenError, QStringLiteral("/dev/ttyUSB0"), {QStringLiteral("busy or locked")}},
        // The serial layer's word for a port locked by another program, on a device file
        // that is open to this user.
        {QSerialPort::PermissionError, QStringLiteral("/dev/null"), {QStringLiteral("busy or locked")}},
        {QSerialPort::DeviceNotFoundError, QStringLiteral("/dev/ttyUSB0"), {QStringLiteral("gone")}},
        {QSerialPort::UnknownError, QStringLiteral("/dev/ttyUSB0"), {QStringLiteral("odd failure")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.error));
        const QString text =
            ControllerWindow::openFailureText(c.error, QStringLiteral("ttyUSB0"), c.location, QStringLiteral("odd failure"));
        EXPECT_TRUE(text.contains(QStringLiteral("ttyUSB0")));
        for (const QString &s : c.says)
            EXPECT_TRUE(text.contains(s)) << text.toStdString();
    }
}

} // namespace
