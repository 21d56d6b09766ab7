// The controller window around the request machine: its controls, the connection menu,
// the modifier clicks, the reconnect sequence, the sit-down program and the quit question.

#include "app/App.h"
#include "app/LocalizeModule.h"
#include "app/Resources.h"
#include "board/CMDModule.h"
#include "board/ControllerWindow.h"
#include "board/ProgramCode.h"
#include "board/USBNotificationClass.h"
#include "boardsim/BoardSim.h"
#include "platform/Ui.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QPushButton>
#include <QScopeGuard>
#include <QSerialPort>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace LocalizeModule;

struct CompiledText : ProgramCode {
    QList<QByteArray> lines;
    const QList<QByteArray> &lineCode() const override { return lines; }
    QByteArray TERMINATED() override { return "*C01CW02000099\x16\r\n"; }
};

class ControllerWindowTest : public ::testing::Test {
protected:
    boardsim::BoardSim sim;
    USBNotificationClass notify;
    ControllerWindow *cw = nullptr;
    QStringList questions;
    QStringList messages;

    void SetUp() override
    {
        ASSERT_TRUE(sim.start());
        CMDModule::Initilize();
        PreferModule::gUsbNotify = &notify;
        PreferModule::gPortName = sim.devicePath();
        PreferModule::gPort = SerialPortRef{sim.devicePath(), sim.devicePath()};
        Platform::setMessageHook([this](const QString &text) { messages.append(text); });
        cw = ControllerWindow::instance();
    }
    void TearDown() override
    {
        delete cw;
        PreferModule::gUsbNotify = nullptr;
        Platform::setMessageHook({});
        Platform::setConfirmHook({});
        ControllerWindow::sCompileForRunNow = {};
        App::mQuitting = false;  // a test that quits leaves the program in its quitting state
        // Closing the last window also posts the application a quit of its own; left waiting,
        // it would end the first event loop of a later test.
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);
    }
    void clickLogo(Qt::KeyboardModifiers mods)
    {
        QTest::mouseClick(cw->LogoCV(), Qt::LeftButton, mods, QPoint(20, 20));
    }
};

TEST_F(ControllerWindowTest, ControlsStandWhereTheyBelong)
{
    EXPECT_EQ(cw->centralWidget()->size(), QSize(170, 265));
    EXPECT_TRUE(cw->windowTitle().isEmpty());
    EXPECT_EQ(cw->LogoCV()->geometry(), QRect(5, 5, 160, 80));
    struct Row {
        int index, top;
        QString caption;
    } rows[] = {{0, 85, kSetUp()},         {1, 110, kPoseEditor()},    {2, 135, kMotionEditor()},
                {3, 160, kProgramEditor()}, {5, 185, kSoundEditor()}, {4, 210, kStatusCheck()},
                {8, 235, kQuit()}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.index);
        ASSERT_NE(cw->WinBB(r.index), nullptr);
        EXPECT_EQ(cw->WinBB(r.index)->geometry(), QRect(5, r.top, 160, 25));
        EXPECT_EQ(cw->WinBB(r.index)->text(), r.caption);
    }
    EXPECT_EQ(cw->WinBB(6), nullptr);
    EXPECT_EQ(cw->WinBB(7), nullptr);
    EXPECT_EQ(cw->BaudPM()->currentText(), QStringLiteral("115200"));
    EXPECT_FALSE(cw->BaudPM()->isVisible());
}

TEST_F(ControllerWindowTest, ConnectionMenuOffersWhatTheStateAllows)
{
    const QString sitDown = kSitDown() + "(" + kPowerOFF() + ")";
    struct Case {
        const char *name;
        bool connected, inited;
        int request;
        QStringList items;
    } cases[] = {
        {"port closed, never online", false, false, 0, {kConnect(), kOnline(), kReconnectGoHome()}},
        {"online and idle", true, true, 0,
         {kReconnectGoHome(), kGoHome(), sitDown, kPowerON(), kOffline(), kDisconnect()}},
        {"open, not yet online", true, false, 0, {kOnline(), kReconnectGoHome(), kDisconnect()}},
        {"busy, open", true, true, 190, {kReconnectGoHome(), kDisconnect()}},
        {"busy, closed", false, false, 35, {kConnect(), kReconnectGoHome()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cw->mConnected = c.connected;
        CMDModule::gServoInited = c.inited;
        cw->mRequest = c.request;
        EXPECT_EQ(cw->connectionMenuItems(), c.items);
    }
    EXPECT_EQ(sitDown, QStringLiteral("Sit down(Power OFF)"));
}

TEST_F(ControllerWindowTest, OnlineFromTheMenuMarksTheBoardInfoFirst)
{
    cw->connectionMenuChosen(kOnline());
    EXPECT_EQ(cw->mRequest, 1000);
    EXPECT_EQ(QKModule::gTQMBInfo, QByteArray("dummy"));  // the reply is read later, by the poll
    // The port is open but the board has not answered yet: not online, and not "not found"
    // either, which would end the request.
    EXPECT_EQ(notify.mStatus, 0);
    EXPECT_EQ(cw->indicatorPicture(), QStringLiteral("ZorvaneOffLine"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return notify.mStatus == 1; }, 10000));
    EXPECT_EQ(cw->indicatorPicture(), QStringLiteral("ZorvaneOnline"));
    ASSERT_TRUE(QTest::qWaitFor([] { return CMDModule::gServoInited; }, 10000));

    cw->connectionMenuChosen(kOffline());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !cw->mConnected; }, 10000));
    EXPECT_FALSE(cw->MySerial()->isOpen());
    EXPECT_EQ(notify.mStatus, 0);
}

TEST_F(ControllerWindowTest, AltClickDisconnectsOnlyAnOpenPort)
{
    clickLogo(Qt::AltModifier);
    QTest::qWait(600);
    EXPECT_FALSE(cw->mConnected);
    EXPECT_TRUE(sim.received().isEmpty());

    ASSERT_TRUE(cw->CheckConnect());
    clickLogo(Qt::NoModifier);
    QTest::qWait(600);
    EXPECT_TRUE(cw->mConnected);
    clickLogo(Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !cw->mConnected; }, 10000));
    EXPECT_FALSE(cw->MySerial()->isOpen());
}

TEST_F(ControllerWindowTest, ShiftAltClickReconnectsThroughItsThreePhases)
{
    clickLogo(Qt::ShiftModifier | Qt::AltModifier);  // port closed: phase 0 has nothing to do
    ASSERT_TRUE(QTest::qWaitFor([] { return CMDModule::gServoInited; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return cw->mReconnectStep == 3 && cw->mRequest == 0; }, 10000));
    QList<QByteArray> letters;
    for (const auto &f : sim.frames())
        letters.append(f.letters);
    // The online sequence, then go home.
    EXPECT_EQ(letters, (QList<QByteArray>{"MR", "HS", "SR", "TM", "GS", "TM", "TM", "HS", "SS", "TM"}));
    EXPECT_FALSE(cw->ReconnectTimer()->isActive());
}

TEST_F(ControllerWindowTest, ReconnectGivesUpWithABeepWhenTheBoardNeverComesOnline)
{
    boardsim::Rule silent;
    silent.withhold = true;
    sim.setRule("MR", silent);
    const int beeps = Platform::beepCount();
    cw->DoReconnect();
    // Phase 0 and 1 act at once (ticks 1 and 2); phase 2 waits five ticks and gives up on the
    // sixth. Meanwhile the online sequence got no answer: not found, said once in words.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Platform::beepCount() > beeps; }, 14000));
    EXPECT_EQ(cw->mReconnectStep, 2);
    EXPECT_FALSE(cw->ReconnectTimer()->isActive());
    QTest::qWait(1200);
    EXPECT_EQ(Platform::beepCount(), beeps + 1);
    EXPECT_EQ(notify.mStatus, -1);
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(ControllerWindowTest, SitDownProgramTexts)
{
    const QStringList two = ControllerWindow::sitDownProgram(false).split("\r\n", Qt::SkipEmptyParts);
    const QStringList all = ControllerWindow::sitDownProgram(true).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(two.size(), 2);
    EXPECT_TRUE(two[0].startsWith("Move(128,-226,2,333,"));
    EXPECT_TRUE(two[0].endsWith(",-166,3000)"));
    EXPECT_EQ(two[1], QStringLiteral("WAIT(200)"));
    ASSERT_EQ(all.size(), 27);
    EXPECT_EQ(all[2], QStringLiteral("V00=0"));
    EXPECT_EQ(all[25], QStringLiteral("V23=0"));
    EXPECT_EQ(all[26], QStringLiteral("POWER"));
    EXPECT_TRUE(ControllerWindow::sitDownProgram(true).endsWith("POWER\r\n"));
}

TEST_F(ControllerWindowTest, SitDownRunsTheCompiledProgramInTheRunNowSlot)
{
    QString compiled;
    ControllerWindow::sCompileForRunNow = [&](const QString &text) {
        compiled = text;
        auto prog = std::make_unique<CompiledText>();
        prog->lines = {"*C01CW02000000\x01\r\n", "*C01CW02000001\x02\r\n"};
        return prog;
    };
    CMDModule::gServoInited = true;
    cw->connectionMenuChosen(kSitDown() + "(" + kPowerOFF() + ")");
    EXPECT_EQ(compiled, ControllerWindow::sitDownProgram(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.frames().size() >= 4; }, 10000));
    EXPECT_EQ(sim.frames().last().bytes, QByteArray("*C01IP2\r\n"));
}

TEST_F(ControllerWindowTest, QuitQuestionCancelKeepsEverything)
{
    ASSERT_TRUE(cw->CheckConnect());
    cw->show();
    QStringList asked;
    Platform::setConfirmHook([&](const QString &text) {
        asked.append(text);
        return false;
    });
    EXPECT_FALSE(cw->close());
    EXPECT_EQ(asked, QStringList{QStringLiteral("Quit Zorvane?")});
    EXPECT_TRUE(cw->isVisible());
    EXPECT_TRUE(cw->MySerial()->isOpen());

    // Quitting ends the application's loop: the close runs inside it, as in the program, and
    // the loop ending puts the application out of its quit state for the tests after this one.
    Platform::setConfirmHook([](const QString &) { return true; });
    bool closed = false;
    QTimer::singleShot(0, cw, [&] { closed = cw->close(); });
    QTimer neverQuit;  // a close that does not quit ends the loop as a failure
    neverQuit.setSingleShot(true);
    QObject::connect(&neverQuit, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    neverQuit.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(cw->MySerial()->isOpen());
}

TEST_F(ControllerWindowTest, PointerAndHelpFollowTheConnection)
{
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(cw->LogoCV(), &enter);
    EXPECT_TRUE(cw->LogoCV()->toolTip().contains(QStringLiteral("Right-click")));  // where connecting starts
    ASSERT_TRUE(cw->CheckConnect());
    QCoreApplication::sendEvent(cw->LogoCV(), &enter);
    EXPECT_EQ(cw->LogoCV()->toolTip(), QStringLiteral("Option or ALT + Click for Disconnect..."));
    EXPECT_EQ(cw->LogoCV()->cursor().shape(), Qt::PointingHandCursor);
}

} // namespace

namespace {

// The adapter pulled out while the port is open: the link goes down and can come back.
TEST(ControllerWindowBadInput, APortThatVanishesWhileOpenMarksTheLinkDown)
{
    auto sim = std::make_unique<boardsim::BoardSim>();
    ASSERT_TRUE(sim->start());
    // The port is reached through a name of its own: the pseudo-terminal's number may be
    // handed to another test's simulator as soon as this one is gone.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString device = dir.filePath(QStringLiteral("board"));
    ASSERT_TRUE(QFile::link(sim->devicePath(), device));
    USBNotificationClass notify;
    CMDModule::Initilize();
    PreferModule::gUsbNotify = &notify;
    PreferModule::gPortName = device;
    PreferModule::gPort = SerialPortRef{device, device};
    ControllerWindow *cw = ControllerWindow::instance();
    ASSERT_TRUE(cw->CheckConnect());
    cw->Cmd_ServoRead();

    sim.reset();  // the device is gone
    QFile::remove(device);
    ASSERT_TRUE(QTest::qWaitFor([cw] { return !cw->mConnected; }, 10000));
    EXPECT_FALSE(cw->MySerial()->isOpen());
    EXPECT_EQ(cw->mRequest, 0);
    EXPECT_NE(notify.mStatus, 1);

    cw->Cmd_ServoRead();  // nothing to open: a beep, no crash
    EXPECT_FALSE(cw->mConnected);
    delete cw;
    PreferModule::gUsbNotify = nullptr;
}

TEST(ControllerWindowBadInput, MissingPicturesLeaveAWorkingWindow)
{
    Resources::setFolderOverride(QStringLiteral("/nonexistent/Resources"));
    // The pictures come from the usual folder again for the tests after this one.
    const auto restore = qScopeGuard([] { Resources::setFolderOverride(QString()); });
    USBNotificationClass notify;
    PreferModule::gUsbNotify = &notify;
    ControllerWindow *cw = ControllerWindow::instance();
    EXPECT_TRUE(cw->LogoCV()->backdrop().isNull());
    for (int status : {1, 0, -1, 7}) {
        notify.mStatus = status;
        cw->SetOnlineIndicator(true);
    }
    cw->show();
    EXPECT_FALSE(cw->grab().isNull());
    delete cw;
    PreferModule::gUsbNotify = nullptr;
}

} // namespace
