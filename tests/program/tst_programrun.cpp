// Running programs from the program window on the board simulator: what goes over the wire
// when the user runs, stops, runs a slot and erases a slot, and the online wait.

#include "ProgramFixture.h"

#include "app/MenuBar1.h"

#include "board/CMDModule.h"
#include "board/ControllerWindow.h"
#include "board/USBNotificationClass.h"
#include "boardsim/BoardSim.h"
#include "OnlineWaitChecks.h"
#include "VanishingBoard.h"
#include "compiler/ProgClass.h"
#include "robotdata/PreferModule.h"

#include <QStackedWidget>
#include <QToolButton>

using boardsim::BoardSim;

namespace {

class ProgramRunTest : public ProgramFixture {
protected:
    BoardSim sim;
    USBNotificationClass notify;
    ControllerWindow *cw = nullptr;

    void SetUp() override
    {
        CMDModule::Initilize();
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        PreferModule::gUsbNotify = &notify;
        PreferModule::gPortName = sim.devicePath();
        PreferModule::gPort = SerialPortRef{sim.devicePath(), sim.devicePath()};
        ProgramFixture::SetUp();
        cw = ControllerWindow::instance();
        open();
    }
    void TearDown() override
    {
        ProgramFixture::TearDown();
        delete cw;
        PreferModule::gUsbNotify = nullptr;
    }

    // The lines a run of this text must put on the wire, then the start of slot 2.
    static QList<QByteArray> expectedRun(const QString &text)
    {
        ProgClass prog;
        prog.setProgress(nullptr);
        prog.CompileExecute(text);
        QList<QByteArray> lines = prog.mLineCode;
        lines.removeAll(QByteArray());
        lines << prog.TERMINATED() << QByteArray("*C01IP2\r\n");
        return lines;
    }

    QList<QByteArray> wire() const
    {
        QList<QByteArray> out;
        for (const boardsim::Frame &f : sim.frames())
            out << f.bytes;
        return out;
    }
};

} // namespace

TEST_F(ProgramRunTest, RunSendsTheCompiledLinesThenStartsSlotTwo)
{
    CMDModule::gServoInited = true;
    const QString text = "MOVE(" + QString("0,").repeated(24) + "760)\r\nWAIT(10)\r\n:L\r\nJUMP(L)\r\n";
    w->TestField()->Text(text);
    w->ttb()->ExecItem->trigger();
    EXPECT_TRUE(w->mStopItem->isEnabled());
    const QList<QByteArray> expected = expectedRun(text);
    ASSERT_TRUE(sim.waitForFrames(int(expected.size()), 8000));
    EXPECT_EQ(wire(), expected);
    EXPECT_FALSE(CMDModule::gOnlineInited);
    // The program now runs on the board: Stop stays at hand.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cw->mRequest == 0; }, 5000));
    EXPECT_TRUE(w->mStopItem->isEnabled());

    // Stop goes out at once, eight bytes, whatever the link is doing.
    sim.clearRecord();
    w->ttb()->StopItem->trigger();
    ASSERT_TRUE(sim.waitForFrames(1, 10000));
    EXPECT_EQ(sim.frames()[0].bytes, QByteArray("\x80\x00\x00\x00\x00\x00\x00\x00", 8));
    EXPECT_FALSE(w->mStopItem->isEnabled());
}

TEST_F(ProgramRunTest, RunsTheSelectedLinesOnly)
{
    CMDModule::gServoInited = true;
    w->TestField()->Text("WAIT(1)\r\nWAIT(2)\r\nWAIT(3)\r\nWAIT(4)\r\n");
    w->TestField()->SelStart(w->TestField()->CharPosAtLineNum(1) + 2);
    w->TestField()->SelLength(w->TestField()->CharPosAtLineNum(2) + 2 - w->TestField()->SelStart());
    w->DoExecute();
    const QList<QByteArray> expected = expectedRun("WAIT(2)\r\nWAIT(3)\r\n");
    ASSERT_TRUE(sim.waitForFrames(int(expected.size()), 8000));
    EXPECT_EQ(wire(), expected);
}

TEST_F(ProgramRunTest, ProgramsWithErrorsAndEmptyTextsAreNotSent)
{
    CMDModule::gServoInited = true;
    for (const char *text : {"WAIT(1)\r\nJUMP(NOWHERE)\r\n", "", "\r\n"}) {
        SCOPED_TRACE(text);
        w->TestField()->Text(text);
        w->DoExecute();
    }
    EXPECT_EQ(messages, QStringList{LocalizeModule::kHasCompileError()});
    QTest::qWait(300);
    for (const boardsim::Frame &f : sim.frames())
        EXPECT_NE(f.letters, QByteArray("IP"));
}

TEST_F(ProgramRunTest, FirstRunWaitsForTheOnlineSequence)
{
    CMDModule::gServoInited = false;
    CMDModule::gOnlineInited = false;
    w->TestField()->Text("WAIT(5)\r\n");
    w->DoExecute();
    EXPECT_EQ(cw->mRequest, 1000);
    EXPECT_EQ(CMDModule::gSpeed, 0);
    EXPECT_EQ(QKModule::gTQMBInfo, QByteArray("dummy"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return wire().contains("*C01IP2\r\n"); }, 10000));
    const QList<QByteArray> run = expectedRun("WAIT(5)\r\n");
    const QList<QByteArray> all = wire();
    EXPECT_EQ(all.mid(all.size() - run.size()), run);
    EXPECT_FALSE(CMDModule::gOnlineInited);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ProgramRunTest, OnlineWaitGivesUpAfterFortySeconds)
{
    silenceBoard(sim);
    CMDModule::gServoInited = false;
    CMDModule::gOnlineInited = false;
    w->TestField()->Text("WAIT(5)\r\n");
    w->DoExecute();
    ASSERT_TRUE(w->WaitOnlineTimer()->isActive());
    ASSERT_NO_FATAL_FAILURE(expectWaitGivesUpOnTick161(w, messages, cw));
}

TEST_F(ProgramRunTest, OnlineWaitEndsAsSoonAsTheLinkGivesUp)
{
    silenceBoard(sim);
    CMDModule::gServoInited = false;
    CMDModule::gOnlineInited = false;
    w->TestField()->Text("WAIT(5)\r\n");
    w->DoExecute();
    ASSERT_NO_FATAL_FAILURE(expectWaitEndsWithTheLink(w, messages, cw, sim));
    EXPECT_TRUE(w->mExecuteItem->isEnabled());
}

TEST_F(ProgramRunTest, TransferModeRunsAndErasesTheSelectedSlot)
{
    // Online for real: two runs follow, and the link stays online only with a board answering.
    cw->Cmd_Online(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return CMDModule::gServoInited && cw->mRequest == 0; }, 10000));
    sim.clearRecord();
    w->ttb()->TransferItem->setChecked(true);
    w->DoTransferMode(true);
    ASSERT_EQ(w->PagePanel2()->currentIndex(), 1);
    QTreeWidgetItem *row = w->tlb()->topLevelItem(0);
    row->setText(1, "Walk");
    row->setText(2, "note");
    row->setText(3, "1234 ABCD");
    w->tlb()->setCurrentItem(row);
    EXPECT_TRUE(w->mExecuteItem->isEnabled());
    EXPECT_TRUE(w->mDeleteItem->isEnabled());

    w->DoExecute();
    ASSERT_TRUE(sim.waitForFrames(1, 10000));
    EXPECT_EQ(sim.frames().last().bytes, QByteArray("*C01IP5\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cw->mRequest == 0; }, 5000));

    sim.clearRecord();
    w->DoDeleteFile();
    ASSERT_TRUE(sim.waitForFrames(1, 10000));
    EXPECT_EQ(sim.frames()[0].bytes, QByteArray("*C01CW05000000\x16\r\n"));
    EXPECT_EQ(sim.frames()[0].bytes.size(), 17);
    EXPECT_EQ(row->text(1), "");
    EXPECT_EQ(row->text(2), "");
    EXPECT_EQ(row->text(3), "1234 ABCD");
    EXPECT_FALSE(w->mExecuteItem->isEnabled());  // the refresh: the row holds no program now

    // Slot 10 is written as the character ':'.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cw->mRequest == 0; }, 5000));
    sim.clearRecord();
    w->tlb()->setCurrentItem(w->tlb()->topLevelItem(5));
    w->DoExecute();
    ASSERT_TRUE(sim.waitForFrames(1, 10000));
    EXPECT_EQ(sim.frames()[0].bytes, QByteArray("*C01IP:\r\n"));
}

TEST_F(ProgramRunTest, TransferButtonShowsTheConnectionState)
{
    const struct {
        int status;
        const char *picture;
    } cases[] = {{1, "transferBtnGreen"}, {0, "transferBtnGray"}, {-1, "transferBtnRed"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        notify.mStatus = c.status;
        w->ButtonOnlineStatus();
        EXPECT_EQ(w->TransferBtn()->property("iconName").toString(), c.picture);
    }
}

TEST_F(ProgramRunTest, APortThatCannotBeOpenedIsReportedAtOnceInOneBox)
{
    PreferModule::gPortName = "/dev/zorvane-no-such-port";
    PreferModule::gPort = SerialPortRef{"/dev/zorvane-no-such-port", "/dev/zorvane-no-such-port"};
    CMDModule::gServoInited = false;
    CMDModule::gOnlineInited = false;
    w->TestField()->Text("WAIT(5)\r\n");
    // Run twice while the link needs going online, then twice with a board that was online
    // but whose port vanished: each press gets the link's own box, which says what to do,
    // and no second box of the window's.
    for (bool wasOnline : {false, false, true, true}) {
        SCOPED_TRACE(wasOnline);
        CMDModule::gServoInited = wasOnline;
        messages.clear();
        const int beeps = Platform::beepCount();
        w->DoExecute();
        EXPECT_FALSE(w->WaitOnlineTimer()->isActive());
        EXPECT_EQ(cw->mRequest, 0);
        EXPECT_GE(Platform::beepCount(), beeps + 1);
        QTest::qWait(50);
        ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
        EXPECT_TRUE(messages[0].contains("/dev/zorvane-no-such-port")) << messages[0].toStdString();
        EXPECT_NE(messages[0], LocalizeModule::kConnectError());
    }
}

// A program started on the board may loop there for ever: Stop stays at hand while the
// link is up, through the ends of other requests, until the user stops it or the link goes
// down. The Tools menu's Stop is there throughout.
TEST_F(ProgramRunTest, StopStaysAtHandWhileAStartedProgramMayRun)
{
    auto stopMenuEnabled = [&] {
        w->enableMenuItems();
        return MenuBar1::instance()->item(QStringLiteral("ToolStopMenu"))->isEnabled();
    };
    auto goOnline = [&] {
        cw->Cmd_Online(true);
        return QTest::qWaitFor([&] { return CMDModule::gServoInited && cw->mRequest == 0; }, 5000);
    };
    struct Case {
        const char *name;
        bool online;  // already online when the run starts (else the run goes online first)
        bool transferMode;
        QByteArray start;   // the start frame on the wire
        bool boardFallsSilent;  // the link goes down on a reply time-out (else it is disconnected)
    } cases[] = {
        {"the editor's program", true, false, "*C01IP2\r\n", false},
        {"the editor's program, going online first", false, false, "*C01IP2\r\n", true},
        {"a slot", true, true, "*C01IP5\r\n", false},
    };
    w->TestField()->Text("WAIT(5)\r\n:L\r\nJUMP(L)\r\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        w->ttb()->TransferItem->setChecked(c.transferMode);
        w->DoTransferMode(c.transferMode);
        if (c.transferMode) {
            w->tlb()->setCell(0, 1, "Walk");
            w->tlb()->setListIndex(0);
        }
        if (c.online) {
            ASSERT_TRUE(goOnline());
        }
        sim.clearRecord();

        w->ttb()->ExecItem->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return wire().contains(c.start) && cw->mRequest == 0; }, 10000));
        EXPECT_TRUE(w->mStopItem->isEnabled());
        // Another request starts and ends meanwhile: the program still runs on the board.
        cw->Cmd_ServoRead();
        ASSERT_TRUE(QTest::qWaitFor([&] { return cw->mRequest == 0; }, 10000));
        EXPECT_TRUE(w->mStopItem->isEnabled());
        EXPECT_TRUE(stopMenuEnabled());

        // The user stops it.
        sim.clearRecord();
        w->ttb()->StopItem->trigger();
        ASSERT_TRUE(sim.waitForFrames(1, 10000));
        EXPECT_EQ(sim.frames()[0].letters, QByteArray("STOP"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return cw->mRequest == 0; }, 10000));
        // Where a slot with a program is chosen, Stop is always offered.
        if (!c.transferMode) {
            EXPECT_FALSE(w->mStopItem->isEnabled());
        }
        EXPECT_TRUE(stopMenuEnabled());

        // Started again, then the link goes offline.
        w->ttb()->ExecItem->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return wire().contains(c.start) && cw->mRequest == 0; }, 10000));
        EXPECT_TRUE(w->mStopItem->isEnabled());
        if (c.boardFallsSilent) {
            boardsim::Rule silent;
            silent.withhold = true;
            sim.setRule("*", silent);
            // The board's answer to the start frame, sent before it fell silent, may still be
            // on its way on a busy machine and end a read early; a read after it meets the
            // silence.
            for (int read = 0; read < 5 && cw->mConnected; ++read) {
                cw->Cmd_ServoRead();
                (void)QTest::qWaitFor([&] { return cw->mRequest == 0; }, 6000);
            }
        } else {
            cw->Cmd_Online(false);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !cw->mConnected; }, 6000))
            << "request " << cw->mRequest << ", reply timer " << cw->SerialCheckTimer()->isActive()
            << ", frames " << sim.frames().size() << ", last " << sim.frames().value(sim.frames().size() - 1).bytes.toStdString();
        if (!c.transferMode) {
            EXPECT_FALSE(w->mStopItem->isEnabled());
        }
        EXPECT_TRUE(stopMenuEnabled());
        // Only the link's word about the silent board, once.
        QTest::qWait(50);
        EXPECT_EQ(messages.size(), c.boardFallsSilent ? 1 : 0) << messages.join('|').toStdString();
        messages.clear();
        sim.clearRules();
    }
}

// Stop pressed again and again with the board gone: each press returns at once, the link
// frees itself and the user is told once why nothing went out.
TEST_F(ProgramRunTest, StopWithTheBoardGoneNeitherHangsNorPilesUpBoxes)
{
    PreferModule::gPort.reset();  // pulled out
    for (int press = 0; press < 3; ++press) {
        SCOPED_TRACE(press);
        w->menuAction(QStringLiteral("ToolStopMenu"));
        w->DoExecuteStop();  // as the toolbar's Stop does
        EXPECT_EQ(cw->mRequest, 0);
        EXPECT_FALSE(cw->mConnected);
    }
    QTest::qWait(100);  // the link's box opens from the event loop
    ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
    EXPECT_TRUE(messages[0].contains("is not there")) << messages[0].toStdString();
    EXPECT_FALSE(w->mStopItem->isEnabled());
    EXPECT_TRUE(sim.frames().isEmpty());
}

namespace {

// The board's adapter pulled out while a run goes out: the program is not started and the
// user is told once, in the link's words for a port that is not there.
TEST_F(ProgramRunTest, ARunCutOffByAVanishingPortIsToldOnce)
{
    VanishingBoard board;
    ASSERT_TRUE(board.start());
    CMDModule::gServoInited = true;
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("WAIT(%1)\r\n").arg(i + 1);
    w->TestField()->Text(text);

    // Pulled out once a few lines are on the wire (the run yields between its lines).
    board.pullOutDuring(3, [&] { w->DoExecute(); });

    ASSERT_TRUE(board.pulledOut()) << "the run ended before the port went away";
    QTest::qWait(200);  // the link's box would open from the event loop
    ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("is not there"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(board.device())) << messages[0].toStdString();
    EXPECT_EQ(cw->mRequest, 0);
}

} // namespace

