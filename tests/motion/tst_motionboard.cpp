// Playing the selected rows on the board simulator: the program text, the frames of the
// compiled MOVE( program in slot 2, Stop, the online wait and programs that are refused.

#include "MotionFixture.h"

#include "app/LocalizeModule.h"
#include "board/USBNotificationClass.h"
#include "boardsim/BoardSim.h"
#include "OnlineWaitChecks.h"
#include "VanishingBoard.h"
#include "compiler/ProgClass.h"

using namespace MotionTest;
using boardsim::BoardSim;

namespace {

std::array<int, 24> values(int first)
{
    std::array<int, 24> v{};
    for (int i = 0; i < 24; ++i)
        v[i] = first + i;
    return v;
}

class MotionBoardTest : public MotionWindowTest {
protected:
    BoardSim sim;
    USBNotificationClass notify;
    ControllerWindow *cw = nullptr;

    void SetUp() override
    {
        MotionWindowTest::SetUp();
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        PreferModule::gUsbNotify = &notify;
        PreferModule::gPortName = sim.devicePath();
        PreferModule::gPort = SerialPortRef{sim.devicePath(), sim.devicePath()};
        cw = ControllerWindow::instance();
        writeLibrary({{"F", entry("p1", "11", false, {poseLine("p1", values(1), "0.5")})
                                + entry("walk", "12", true, {poseLine("w1", values(30)), poseLine("w2", values(60), "2")})
                                + entry("bad", "13", false, {poseLine("bad", values(9000))})}});
        open();
    }
    void TearDown() override
    {
        MotionWindowTest::TearDown();
        delete cw;
        PreferModule::gUsbNotify = nullptr;
        CMDModule::gServoInited = false;
        CMDModule::gOnlineInited = false;
    }
    QList<QByteArray> expectedFrames(const QString &program)
    {
        ProgClass prog;
        prog.setProgress(nullptr);
        prog.CompileExecute(program);
        QList<QByteArray> lines = prog.mLineCode;
        lines.removeAll(QByteArray());
        lines << prog.TERMINATED() << QByteArray("*C01IP2\r\n");
        return lines;
    }
    QList<QByteArray> frameBytes() const
    {
        QList<QByteArray> out;
        for (const boardsim::Frame &f : sim.frames())
            out << f.bytes;
        return out;
    }
    void select(const QList<int> &rows)
    {
        list()->clearSelection();
        for (int r : rows)
            list()->RowItem(r)->setSelected(true);
    }
};

} // namespace

TEST_F(MotionBoardTest, SelectedRowsBecomeOneProgram)
{
    select({0});  // one pose: its MOVE( alone, the time in 1/2400 s
    QString p1 = "MOVE(";
    for (int i = 1; i <= 24; ++i)
        p1 += QString::number(i) + ",";
    p1 += "1200)\r\n";
    EXPECT_EQ(w->ProgramText(), p1);

    select({1});  // one motion: a MOVE( per pose, no comments
    EXPECT_EQ(w->ProgramText().count("MOVE("), 2);
    EXPECT_FALSE(w->ProgramText().contains(';'));

    select({0, 1});  // two rows: a comment before every MOVE(
    EXPECT_EQ(w->ProgramText().count("MOVE("), 3);
    EXPECT_TRUE(w->ProgramText().startsWith(";p1\r\nMOVE("));

    list()->setRowExpanded(1, true);  // an expanded motion and its own pose: taken once
    select({1, 2});
    int32_t taken = 0;
    w->RunText(&taken);
    EXPECT_EQ(taken, 1);
    select({2, 3});  // poses of a motion whose row is not selected: each on its own
    w->RunText(&taken);
    EXPECT_EQ(taken, 2);
    select({});
    EXPECT_TRUE(w->ProgramText().isEmpty());
}

TEST_F(MotionBoardTest, ExecuteSendsTheCompiledMotionIntoSlotTwoThenStopStops)
{
    CMDModule::gServoInited = true;
    select({1});
    const QList<QByteArray> expected = expectedFrames(w->ProgramText());
    w->mtb_Action(w->mExecuteItem);
    ASSERT_TRUE(sim.waitForFrames(int(expected.size()), 8000));
    EXPECT_EQ(frameBytes(), expected);
    EXPECT_FALSE(CMDModule::gOnlineInited);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cw->mRequest == 0; }, 10000));
    EXPECT_TRUE(w->mStopItem->isEnabled());  // the board plays while the link is idle
    EXPECT_TRUE(w->mExecuteItem->isEnabled());

    sim.clearRecord();
    w->menuAction("ToolStopMenu");
    ASSERT_TRUE(sim.waitForFrames(1, 10000));
    EXPECT_EQ(sim.frames()[0].bytes, QByteArray::fromHex("8000000000000000"));
}

TEST_F(MotionBoardTest, AMotionThatDoesNotCompileIsNotSent)
{
    CMDModule::gServoInited = true;
    select({2});
    ProgClass check;
    check.setProgress(nullptr);
    check.CompileExecute(w->ProgramText());
    ASSERT_TRUE(std::any_of(check.mErrCmt.cbegin(), check.mErrCmt.cend(),
                            [](const ErrCmtClass &e) { return e.mType == ErrCmtClass::kError; }));
    w->DoExecute();
    QTest::qWait(300);
    EXPECT_TRUE(sim.frames().isEmpty());
    EXPECT_TRUE(w->mExecuteItem->isEnabled());
}

TEST_F(MotionBoardTest, ExecuteWhileTheLinkIsBusyDoesNothing)
{
    CMDModule::gServoInited = true;
    select({0});
    cw->mRequest = 100;
    w->DoExecute();
    QTest::qWait(200);
    EXPECT_TRUE(sim.frames().isEmpty());
    cw->mRequest = 0;
}

TEST_F(MotionBoardTest, ExecuteWaitsForTheOnlineSequenceThenRuns)
{
    select({0});
    w->DoExecute();
    EXPECT_EQ(cw->mRequest, 1000);
    EXPECT_EQ(QKModule::gTQMBInfo, QByteArray("dummy"));
    EXPECT_TRUE(w->WaitOnlineTimer()->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return frameBytes().contains("*C01IP2\r\n"); }, 10000));
    EXPECT_FALSE(CMDModule::gOnlineInited);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MotionBoardTest, OnlineWaitGivesUpOnTheTick161)
{
    silenceBoard(sim);
    select({0});
    w->DoExecute();
    ASSERT_NO_FATAL_FAILURE(expectWaitGivesUpOnTick161(w.data(), messages, cw));
}

TEST_F(MotionBoardTest, OnlineWaitEndsAsSoonAsTheLinkGivesUp)
{
    // The board never answers: the link gives up after its own time-out and says so; the
    // window's wait ends on its next tick instead of running on for forty seconds.
    silenceBoard(sim);
    select({0});
    w->DoExecute();
    ASSERT_NO_FATAL_FAILURE(expectWaitEndsWithTheLink(w.data(), messages, cw, sim));
    EXPECT_TRUE(w->mExecuteItem->isEnabled());
}

TEST_F(MotionBoardTest, ClosingTheWindowDuringTheOnlineWaitOrTheTransferIsHarmless)
{
    silenceBoard(sim);
    select({0});
    w->DoExecute();
    ASSERT_TRUE(w->WaitOnlineTimer()->isActive());
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(600);  // the wait timer's ticks would have come
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(QKModule::gMw, nullptr);

    // Closed while the program lines are being written.
    sim.clearRules();
    cw->mRequest = 0;
    CMDModule::gServoInited = true;
    open();
    select({1});
    QTimer::singleShot(60, w, [this] { w->close(); });
    w->DoExecute();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

TEST_F(MotionBoardTest, ARunCutOffByAVanishingPortIsToldOnce)
{
    VanishingBoard board;
    ASSERT_TRUE(board.start());
    CMDModule::gServoInited = true;
    select({0, 1});

    // Pulled out once the first line is on the wire (the run yields between its lines).
    board.pullOutDuring(1, [&] { w->DoExecute(); });

    ASSERT_TRUE(board.pulledOut()) << "the run ended before the port went away";
    QTest::qWait(200);  // the link's box would open from the event loop
    ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("is not there"))) << messages[0].toStdString();
    EXPECT_EQ(cw->mRequest, 0);
    EXPECT_TRUE(w->mExecuteItem->isEnabled());
}
