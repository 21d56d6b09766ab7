// The request machine over a real pseudo-terminal: the real QSerialPort in the controller
// window talks to the board simulator, so the 10 ms poll, the dispatcher, the time-outs and
// the program writes are exercised exactly as with a board on a USB adapter.

#include "app/App.h"
#include "board/CMDModule.h"
#include "board/ControllerWindow.h"
#include "board/ProgramCode.h"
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
using boardsim::Frame;
using boardsim::Rule;

namespace {

QByteArray crlf(const QByteArray &s)
{
    return s + "\r\n";
}

QByteArray positionCodes(const BoardSim::Positions &p)
{
    QByteArray out;
    for (int v : p)
        out += QKModule::GetAngleHome(v);
    return out;
}

QList<QByteArray> lettersOf(const QList<Frame> &frames)
{
    QList<QByteArray> out;
    for (const Frame &f : frames)
        out.append(f.letters);
    return out;
}

BoardSim::Positions currentPositions()
{
    BoardSim::Positions p{};
    for (int i = 0; i < 24; ++i)
        p[i] = CMDModule::gSv[i]->Dv();
    return p;
}

struct FakePoseWindow : PoseWindowLink {
    int rotWrites = 0;
    int enableRefreshes = 0;
    bool online = false;
    std::function<void()> onTeachingWait;

    void ButtonEnableDisable() override { ++enableRefreshes; }
    void StartTeachingWait() override
    {
        if (onTeachingWait)
            onTeachingWait();
    }
    bool onlineItemPushed() const override { return online; }
    void setLockCB(int, bool) override {}
    void setRotEF(int, const QString &) override { ++rotWrites; }
    void setTorqEF(int, const QString &) override {}
};

struct FakeProgramWindow : ProgramWindowLink {
    QList<QByteArray> irCodes;
    int stopItemDisabled = 0;
    int wheelHidden = 0;
    void ButtonOnlineStatus() override {}
    void SetIRCode(const QByteArray &code) override { irCodes.append(code); }
    void disableStopItem() override { ++stopItemDisabled; }
    void hideTransferWheel() override { ++wheelHidden; }
    QList<std::pair<int32_t, QByteArray>> irStops;
    void irTableWriteStopped(int32_t block, const QByteArray &reply) override { irStops.append({block, reply}); }
};

struct FakeStatusWindow : StatusWindowLink {
    QList<QByteArray> status, analog, digital, address;
    void SetStatusData(const QByteArray &b) override { status.append(b); }
    void SetAInputData(const QByteArray &b) override { analog.append(b); }
    void SetDInputData(const QByteArray &b) override { digital.append(b); }
    void SetAddressData(const QByteArray &b) override { address.append(b); }
};

struct FakeProgram : ProgramCode {
    QList<QByteArray> lines;
    QByteArray end;
    bool wasAborted = false;
    const QList<QByteArray> &lineCode() const override { return lines; }
    QByteArray TERMINATED() override { return end; }
    bool aborted() const override { return wasAborted; }
};

// Outlasts the reply time-out even when a loaded machine fires it late: a request ends either
// way, and what the test checks afterwards tells which way it ended.
constexpr int kReplyWaitMs = int(ControllerWindow::kReplyTimeout.count()) + 4000;

class LinkTest : public ::testing::Test {
protected:
    BoardSim sim;
    USBNotificationClass notify;
    ControllerWindow *cw = nullptr;
    QList<QString> messages;

    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        CMDModule::Initilize();
        // The speed mode and the online flags as at start-up, whatever an earlier test left.
        CMDModule::gSpeed = 0;
        CMDModule::gOnlineInited = false;
        CMDModule::gServoInited = false;
        PreferModule::gUsbNotify = &notify;
        PreferModule::gPortName = sim.devicePath();
        PreferModule::gPort = SerialPortRef{sim.devicePath(), sim.devicePath()};
        Platform::setMessageHook([this](const QString &text) { messages.append(text); });
        cw = ControllerWindow::instance();
    }

    void TearDown() override
    {
        delete cw;
        QKModule::gPw = nullptr;
        QKModule::gCw = nullptr;
        QKModule::gLw = nullptr;
        PreferModule::gUsbNotify = nullptr;
        Platform::setMessageHook({});
    }

    bool waitIdle(int ms = 10000)
    {
        return QTest::qWaitFor([this] { return cw->mRequest == 0; }, ms);
    }
    bool waitFrames(int count, int ms = 10000)
    {
        return QTest::qWaitFor([&] { return sim.frames().size() >= count; }, ms);
    }
    void connectAndForget()
    {
        ASSERT_TRUE(cw->CheckConnect());
        sim.clearRecord();
    }
};

// ---------------------------------------------------------------------------------------

TEST_F(LinkTest, OnlineSequenceSendsSixFramesEachAfterThePreviousReply)
{
    BoardSim::Positions board = BoardSim::defaultPositions();
    board[3] = 1234;
    board[20] = 2999;
    sim.setPositions(board);
    sim.setBoardInfo("+ZRV-CTRL V1.00");
    CMDModule::gSpeed = 2;

    cw->Cmd_Online(true);
    ASSERT_TRUE(cw->mConnected);
    ASSERT_TRUE(QTest::qWaitFor([] { return CMDModule::gOnlineInited; }, 10000));

    const QList<Frame> frames = sim.frames();
    ASSERT_EQ(lettersOf(frames), (QList<QByteArray>{"MR", "HS", "SR", "TM", "GS", "TM"}));
    EXPECT_EQ(frames[0].bytes, crlf("*C01MR+DATA"));
    EXPECT_EQ(frames[1].bytes, crlf("*C01HS" + CMDModule::HomeData()));
    EXPECT_EQ(frames[2].bytes, crlf("*C01SR"));
    EXPECT_EQ(frames[3].bytes, crlf("*C01TM0"));
    EXPECT_EQ(frames[4].bytes, crlf("*C01GS" + QByteArray(24, '1')));
    EXPECT_EQ(frames[5].bytes, crlf("*C01TM1"));
    for (int i = 1; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_GE(frames[i - 1].replyDoneUs, 0);
        EXPECT_GE(frames[i].receivedUs, frames[i - 1].replyDoneUs);
    }

    EXPECT_TRUE(CMDModule::gServoInited);
    EXPECT_EQ(cw->mRequest, 0);
    EXPECT_EQ(cw->mStep, 0);
    EXPECT_EQ(QKModule::gTQMBInfo, QByteArray("A01MR+ZRV-CTRL V1.00"));
    EXPECT_EQ(currentPositions(), board);  // reply 3 went through the position parser
    EXPECT_EQ(notify.mStatus, 1);
    EXPECT_EQ(cw->indicatorPicture(), QStringLiteral("ZorvaneOnline"));
}

TEST_F(LinkTest, GoHomeSendsHomesClampedToTheBoardRange)
{
    CMDModule::gHm[0] = 3100;
    CMDModule::gHm[1] = -5;
    connectAndForget();

    cw->Cmd_GoHome();
    ASSERT_TRUE(waitIdle());

    const QList<Frame> frames = sim.frames();
    ASSERT_EQ(lettersOf(frames), (QList<QByteArray>{"TM", "HS", "SS", "TM"}));
    EXPECT_EQ(frames[0].bytes, crlf("*C01TM1"));
    EXPECT_EQ(frames[3].bytes, crlf("*C01TM0"));
    for (int i : {1, 2}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].bytes.mid(6, 2), QByteArray("\x97\xb8"));  // 3000
        EXPECT_EQ(frames[i].bytes.mid(8, 2), QByteArray("\x80\x80"));  // 0
    }
    EXPECT_EQ(sim.positions()[0], 3000);
    EXPECT_EQ(sim.positions()[1], 0);
}

TEST_F(LinkTest, StatusLinkGathers288BytesForTheStatusWindow)
{
    FakeStatusWindow status;
    QKModule::gLw = &status;
    connectAndForget();

    cw->Cmd_StatusLink();
    ASSERT_TRUE(waitIdle());

    EXPECT_EQ(lettersOf(sim.frames()),
              (QList<QByteArray>{"SV", "CA", "CA", "CA", "CA", "CA", "CA", "SV"}));
    ASSERT_EQ(status.status.size(), 1);
    EXPECT_EQ(status.status[0].size(), 288);
    EXPECT_FALSE(status.status[0].contains("\r\n"));
    EXPECT_EQ(cw->mStep, 0);
}

TEST_F(LinkTest, MemoryReadCoversTheRangeOrOneBlock)
{
    struct Case {
        const char *name;
        int start, last;
        int blocks;
    } cases[] = {
        {"range of three blocks", 0x100, 0x120, 3},
        {"start already past the last block", 0x200, 0x100, 1},
    };
    FakeStatusWindow status;
    QKModule::gLw = &status;
    connectAndForget();

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sim.clearRecord();
        status.address.clear();
        CMDModule::gAddressRequest = c.start;
        CMDModule::gAddressLast = c.last;
        cw->Cmd_AddressData(212);
        ASSERT_TRUE(waitIdle());

        const QList<Frame> frames = sim.frames();
        ASSERT_EQ(frames.size(), c.blocks);
        for (int b = 0; b < c.blocks; ++b)
            EXPECT_EQ(frames[b].bytes.mid(6, 4), CMDModule::FormatHEX(c.start + 16 * b, "0000"));
        ASSERT_EQ(status.address.size(), 1);
        EXPECT_EQ(status.address[0].size(), 32 * c.blocks);
        EXPECT_EQ(CMDModule::gAddressRequest, c.start + 16 * c.blocks);
    }
}

TEST_F(LinkTest, MemoryReadHandsOverTheBoardsBytesAsHex)
{
    FakeStatusWindow status;
    QKModule::gLw = &status;
    connectAndForget();
    sim.setMemory(0x40, QByteArray::fromHex("00112233445566778899AABBCCDDEEFF"));
    CMDModule::gAddressRequest = 0x40;
    CMDModule::gAddressLast = 0x40;
    cw->Cmd_AddressData(212);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(status.address.size(), 1);
    EXPECT_EQ(status.address[0], QByteArray("00112233445566778899AABBCCDDEEFF"));
}

TEST_F(LinkTest, AShortMemoryReplyKeepsTheLaterBlocksInPlace)
{
    FakeStatusWindow status;
    QKModule::gLw = &status;
    connectAndForget();
    sim.setMemory(0x20, QByteArray::fromHex("0123456789ABCDEF0123456789ABCDEF"));
    Rule shortReply;
    shortReply.replaceWith = crlf("\x06*A01MD0010ABC");  // three hex digits instead of 32
    shortReply.times = 1;
    sim.setRule("MD", shortReply);
    CMDModule::gAddressRequest = 0x10;
    CMDModule::gAddressLast = 0x20;
    cw->Cmd_AddressData(212);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(status.address.size(), 1);
    ASSERT_EQ(status.address[0].size(), 64);
    EXPECT_TRUE(status.address[0].startsWith("ABC"));
    EXPECT_EQ(status.address[0].mid(32), QByteArray("0123456789ABCDEF0123456789ABCDEF"));
}

TEST_F(LinkTest, AReplyInChunksIsHandledOnceWhole)
{
    struct Case {
        const char *name;
        QList<int> chunks;
        int gapMs;
    } cases[] = {
        {"acknowledge byte alone", {1}, 60},
        {"marker then codes", {7, 20}, 60},
        {"CR and LF apart", {56}, 60},
        {"byte by byte, fast", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 1},
        {"one chunk", {}, 0},
    };
    FakePoseWindow pose;
    QKModule::gPw = &pose;
    connectAndForget();

    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BoardSim::Positions board = BoardSim::defaultPositions();
        board[0] = 100 + round++;
        sim.setPositions(board);
        sim.clearRecord();
        Rule rule;
        rule.chunkSizes = c.chunks;
        rule.chunkGapMs = c.gapMs;
        sim.setRule("SR", rule);

        cw->Cmd_ServoRead();
        if (!c.chunks.isEmpty() && c.gapMs >= 60) {
            QTest::qWait(25);  // the first chunk is in, the rest is still 35 ms away
            // Judged only while the board has not written the reply's last byte: on a busy
            // machine the wait may outlast the gap, and then the reply is whole.
            const QList<Frame> seen = sim.frames();
            if (!seen.isEmpty() && seen.first().replyDoneUs < 0) {
                EXPECT_EQ(cw->mRequest, 100) << "acted on a partial reply";
            }
        }
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(currentPositions(), board);
        EXPECT_EQ(sim.frames().size(), 1);
    }
}

TEST_F(LinkTest, PortCheckAnsweredPromptlyGoesOfflineAfterTheDelayedDisconnect)
{
    cw->Cmd_CheckSerial();
    ASSERT_TRUE(cw->mConnected);
    EXPECT_EQ(cw->mRequest, 35);
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(cw->SerialCheckTimer()->isActive());
    EXPECT_EQ(QKModule::gTQMBInfo, QByteArray("A01MR+ZRV-CTRL V1.00"));

    ASSERT_TRUE(QTest::qWaitFor([this] { return !cw->mConnected; }, 10000));
    EXPECT_FALSE(cw->MySerial()->isOpen());
    EXPECT_EQ(notify.mStatus, 0);
    EXPECT_EQ(cw->indicatorPicture(), QStringLiteral("ZorvaneOffLine"));

    // The check's time-out never fires once the reply came.
    QTest::qWait(3200);
    EXPECT_EQ(QKModule::gTQMBInfo, QByteArray("A01MR+ZRV-CTRL V1.00"));
    EXPECT_EQ(notify.mStatus, 0);
}

TEST_F(LinkTest, SilentBoardTimesOutAfterThreeSecondsAndTheLinkComesBack)
{
    Rule silent;
    silent.withhold = true;
    sim.setRule("MR", silent);
    QElapsedTimer clock;
    clock.start();
    cw->Cmd_CheckSerial();

    QTest::qWait(2700);
    // Still waiting while the three seconds are not over (a late wake-up may be past them).
    if (clock.elapsed() < 3000) {
        EXPECT_EQ(cw->mRequest, 35);
        EXPECT_TRUE(cw->mConnected);
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return !cw->mConnected; }, 10000));
    EXPECT_GE(clock.elapsed(), 3000);
    EXPECT_TRUE(QKModule::gTQMBInfo.isEmpty());
    EXPECT_EQ(cw->mRequest, 0);
    EXPECT_TRUE(cw->MySerial()->isOpen());  // marked down, still open
    EXPECT_EQ(notify.mStatus, -1);
    EXPECT_EQ(cw->indicatorPicture(), QStringLiteral("ZorvaneNotFound"));

    // Going online closes the stale port first and opens it afresh.
    sim.clearRules();
    sim.clearRecord();
    QKModule::gTQMBInfo = "dummy";  // as the connection menu does before going online
    cw->Cmd_Online(true);
    ASSERT_TRUE(cw->mConnected);
    ASSERT_TRUE(QTest::qWaitFor([] { return CMDModule::gOnlineInited; }, 10000));
    EXPECT_EQ(sim.frames().size(), 6);
    EXPECT_EQ(notify.mStatus, 1);
}

TEST_F(LinkTest, FirmwareQueryShowsTheBoardInfoAndEnds)
{
    FakePoseWindow pose;
    pose.online = true;  // the pose editor holds the link online: no disconnect follows
    QKModule::gPw = &pose;
    sim.setBoardInfo("+ABC*junk");
    cw->Cmd_FirmVersion();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(messages, QList<QString>{QStringLiteral("A01MR+ABC")});
    QTest::qWait(700);
    EXPECT_TRUE(cw->mConnected);
}

TEST_F(LinkTest, StopFrameIsEightBytesAndTheRequestEndsOnALineEnd)
{
    connectAndForget();
    cw->Cmd_StopExec();
    ASSERT_TRUE(waitIdle());
    const QList<Frame> frames = sim.frames();
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0].letters, QByteArray("STOP"));
    EXPECT_EQ(frames[0].bytes, QByteArray("\x80\0\0\0\0\0\0\0", 8));
    EXPECT_EQ(sim.received(), frames[0].bytes);
}

TEST_F(LinkTest, InfraredWriteSendsFiveBlocks)
{
    FakeProgramWindow program;
    QKModule::gCw = &program;
    for (int i = 0; i < 59; ++i)
        CMDModule::gIRCode[i] = QByteArray::number(10000000 + i);
    connectAndForget();

    cw->Cmd_Cmd(240);
    ASSERT_TRUE(waitIdle());

    const QList<Frame> frames = sim.frames();
    ASSERT_EQ(frames.size(), 5);
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        QByteArray expected = "*C01CW03" + CMDModule::FormatHEX(n, "000000");
        for (int i = 12 * n; i < 12 * n + 12; ++i)
            expected += CMDModule::gIRCode[i];
        EXPECT_EQ(frames[n].bytes, crlf(expected));
    }
    EXPECT_EQ(program.wheelHidden, 1);
    EXPECT_TRUE(program.irStops.isEmpty());
}

// Each block of the infrared table goes out only after the board acknowledged the one
// before; any other answer to block 2 ends the write there and is handed to the window.
TEST_F(LinkTest, InfraredWriteGoesOnOnlyOnTheBoardsAcknowledgement)
{
    struct Case {
        const char *name;
        Rule rule;
        QByteArray handedOver;  // what the program window is given as the board's answer
        bool linkStaysUp;       // the board did answer, so it is not given up
    } cases[] = {
        {"a refusal", Rule{.replaceWith = QByteArray("\x15\r\n")}, "\x15\r\n", true},
        {"garbage with a line end", Rule{.replaceWith = QByteArray("?#\r\n")}, "?#\r\n", true},
        {"garbage without one", Rule{.replaceWith = QByteArray("\xff\xfe")}, "\xff\xfe", true},
        {"a line end alone", Rule{.replaceWith = QByteArray("\r\n")}, "\r\n", true},
        {"the acknowledgement behind other bytes", Rule{.replaceWith = QByteArray("x\x06*A01CW\r\n")},
         "x\x06*A01CW\r\n", true},
        {"an acknowledgement cut to 3 bytes", Rule{.truncateTo = 3}, "\x06*A", false},
        {"no answer", Rule{.withhold = true}, "", false},
    };
    FakeProgramWindow program;
    QKModule::gCw = &program;
    for (int i = 0; i < 59; ++i)
        CMDModule::gIRCode[i] = "00000000";
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        program.irStops.clear();
        program.wheelHidden = 0;
        messages.clear();
        connectAndForget();
        c.rule.after = 1;
        c.rule.times = 1;
        sim.setRule("CW", c.rule);

        cw->Cmd_Cmd(240);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !program.irStops.isEmpty(); },
                                    int(ControllerWindow::kReplyTimeout.count()) + 2000));
        EXPECT_EQ(program.irStops, (QList<std::pair<int32_t, QByteArray>>{{2, c.handedOver}}));
        EXPECT_EQ(program.wheelHidden, 1);
        EXPECT_EQ(cw->mRequest, 0);
        QTest::qWait(200);
        // Blocks 1 and 2 went out, then nothing: no third block, no box of the link's own.
        EXPECT_EQ(lettersOf(sim.frames()), (QList<QByteArray>{"CW", "CW"}));
        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        EXPECT_EQ(cw->mConnected, c.linkStaysUp);
        sim.clearRules();
    }
}

TEST_F(LinkTest, InfraredLearnHandsTheCodeToTheProgramWindow)
{
    struct Case {
        const char *name;
        std::optional<QByteArray> reply;
        QByteArray code;
    } cases[] = {
        {"a learned code", std::nullopt, "1A2B3C4D"},
        {"a reply that is only a line end, with more behind it", QByteArray("\r\n\x06junk\r\n"), ""},
        {"the acknowledge byte alone", QByteArray("\x06\r\n"), ""},
    };
    FakeProgramWindow program;
    QKModule::gCw = &program;
    sim.setIrCode("1A2B3C4D");
    connectAndForget();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        program.irCodes.clear();
        if (c.reply) {
            Rule rule;
            rule.replaceWith = *c.reply;
            rule.times = 1;
            sim.setRule("RR", rule);
        }
        cw->Cmd_Cmd(230);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(program.irCodes, QList<QByteArray>{c.code});
    }
}

TEST_F(LinkTest, InputReadsReachTheStatusWindow)
{
    FakeStatusWindow status;
    QKModule::gLw = &status;
    sim.setAnalogPayload("0123");
    sim.setDigitalPayload("0101");
    connectAndForget();
    cw->Cmd_Cmd(200);
    ASSERT_TRUE(waitIdle());
    cw->Cmd_Cmd(201);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(status.analog.size(), 1);
    ASSERT_EQ(status.digital.size(), 1);
    EXPECT_EQ(status.analog[0], crlf("\x06*A01AI0123"));
    EXPECT_EQ(status.digital[0], crlf("\x06*A01DI0101"));
    EXPECT_EQ(sim.frames()[0].bytes, QByteArray("*C01AI\r\n\x6f"));
}

TEST_F(LinkTest, DataArrivingWhileIdleSendsNothing)
{
    FakeProgramWindow program;
    QKModule::gCw = &program;
    connectAndForget();
    sim.send(crlf("\x06*A01XX"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.stopItemDisabled > 0; }, 10000));
    EXPECT_EQ(cw->mRequest, 0);
    QTest::qWait(50);
    EXPECT_TRUE(sim.frames().isEmpty());
}

// A hand-over that waits in a nested event loop (the spoken teaching countdown) while
// another request starts: the new request must be stepped by its own reply only.
TEST_F(LinkTest, RequestStartedDuringAHandOverIsNotSteppedAsTheOldOne)
{
    FakePoseWindow pose;
    QKModule::gPw = &pose;
    BoardSim::Positions later = BoardSim::defaultPositions();
    later[5] = 777;
    pose.onTeachingWait = [&] {
        sim.setPositions(later);
        cw->Cmd_ServoRead();
        App::DoEvents(150);
    };
    connectAndForget();

    cw->Cmd_Teaching(110);
    ASSERT_TRUE(QTest::qWaitFor([&] { return currentPositions() == later; }, 10000));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(lettersOf(sim.frames()), (QList<QByteArray>{"SR", "GS", "SR"}));
}

// ---- bad replies never corrupt the positions and never leave the link stuck ----

TEST_F(LinkTest, BadPositionRepliesChangeNothingAndTheLinkRecovers)
{
    const QByteArray codes = positionCodes(BoardSim::defaultPositions());
    struct Case {
        const char *name;
        QByteArray reply;
    } cases[] = {
        {"marker and line end only", crlf("\x06*A01SR")},
        {"one code byte short", crlf("\x06*A01SR" + codes.left(47))},
        {"no acknowledge byte", crlf("*A01SR" + codes)},
        {"garbage with a line end", crlf("\xff\xfe garbage \x01\x02")},
        {"oversized garbage", crlf(QByteArray(20000, '\x85'))},
        {"reply cut after twenty code bytes", crlf("\x06*A01SR" + codes.left(20))},
        {"empty line", crlf("")},
    };
    FakePoseWindow pose;
    QKModule::gPw = &pose;
    connectAndForget();
    const BoardSim::Positions before = currentPositions();

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rule rule;
        rule.replaceWith = c.reply;
        sim.setRule("SR", rule);
        cw->Cmd_ServoRead();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(currentPositions(), before);
        EXPECT_EQ(pose.rotWrites, 0);
    }

    sim.clearRules();
    BoardSim::Positions board = BoardSim::defaultPositions();
    board[7] = 1111;
    sim.setPositions(board);
    cw->Cmd_ServoRead();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(currentPositions(), board);
    EXPECT_EQ(pose.rotWrites, 24);
}

TEST_F(LinkTest, HungRequestsAreRecoveredByResetOrANewRequest)
{
    connectAndForget();
    struct Case {
        const char *name;
        Rule rule;
        bool reset;
    };
    Rule withheld;
    withheld.withhold = true;
    Rule truncated;
    truncated.truncateTo = 30;
    Case cases[] = {
        {"withheld, then reset", withheld, true},
        {"truncated, then reset", truncated, true},
        {"withheld, then replaced", withheld, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rule once = c.rule;
        once.times = 1;
        sim.setRule("SR", once);
        cw->Cmd_ServoRead();
        QTest::qWait(100);
        ASSERT_EQ(cw->mRequest, 100);
        if (c.reset) {
            cw->CommandForceReset();
            EXPECT_EQ(cw->mRequest, 0);
        }
        cw->Cmd_Torque(true);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(sim.frames().last().letters, QByteArray("GS"));
    }

    // A flood without any line end keeps the request waiting; a new request recovers even
    // while the rest of the flood is still coming in ahead of its reply.
    Rule withheldOnce = withheld;
    withheldOnce.times = 1;
    sim.setRule("SR", withheldOnce);
    cw->Cmd_ServoRead();
    sim.send(QByteArray(200000, 'x'));
    QTest::qWait(200);
    EXPECT_EQ(cw->mRequest, 100);
    cw->Cmd_ServoRead();
    ASSERT_TRUE(waitIdle(kReplyWaitMs));
    EXPECT_TRUE(messages.isEmpty()) << "the reply came, so nothing timed out";

    // More noise than the receive buffer holds, then the reply: the buffer keeps the newest
    // bytes, so the reply behind the noise is read and not cut away.
    BoardSim::Positions board = BoardSim::defaultPositions();
    board[3] = 1234;
    sim.setPositions(board);
    Rule late;
    late.delayMs = 100;  // the noise sent below goes out first
    late.times = 1;
    sim.setRule("SR", late);
    cw->Cmd_ServoRead();
    sim.send(QByteArray(100 * 1024, 'x'));
    ASSERT_TRUE(waitIdle(kReplyWaitMs));
    EXPECT_EQ(currentPositions(), board);
    EXPECT_TRUE(messages.isEmpty()) << "the reply was read, so nothing timed out";
}

TEST_F(LinkTest, NothingIsSentWhenTheLinkCannotComeUp)
{
    FakeStatusWindow status;
    QKModule::gLw = &status;
    PreferModule::gPort = SerialPortRef{"gone", "/dev/does-not-exist"};
    cw->mStatusData = "old";
    const int beeps = Platform::beepCount();

    cw->Cmd_StatusLink();
    EXPECT_TRUE(cw->mStatusData.isEmpty());
    EXPECT_FALSE(cw->mConnected);
    EXPECT_EQ(cw->mRequest, 0);
    EXPECT_EQ(Platform::beepCount(), beeps + 1);

    PreferModule::gPort.reset();
    FakeProgram prog;
    prog.end = "*C01CW02000000\x16\r\n";
    cw->Cmd_Execute(prog);
    EXPECT_EQ(Platform::beepCount(), beeps + 2);
    EXPECT_FALSE(cw->Cmd_Transfer(prog));
    EXPECT_FALSE(cw->Cmd_Delete(5));
    EXPECT_TRUE(sim.received().isEmpty());
}

TEST_F(LinkTest, ResetDuringADelayedDisconnectStillClosesThePort)
{
    connectAndForget();
    cw->DoDisconnect();
    cw->CommandForceReset();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !cw->MySerial()->isOpen(); }, 10000));
    EXPECT_FALSE(cw->mConnected);
}

// ---- program transfer ----

TEST_F(LinkTest, TransferPacesLinesAndIsNeverInterleaved)
{
    FakeProgram prog;
    prog.lines = {"*C01CW02000000\x01\x02\r\n", "", "*C01CW02000001\x03\r\n", "",
                  "*C01CW02000002\x04\x05\x06\r\n"};
    prog.end = "*C01CW02000005\x16\r\n";
    connectAndForget();

    // A port check arrives mid-transfer (as after a USB event): it must wait for the end.
    QList<int> requestsSeen;
    QTimer::singleShot(70, cw, [&] {
        requestsSeen.append(cw->mRequest);
        cw->Cmd_CheckSerial();
        requestsSeen.append(cw->mRequest);
    });
    // The port reports a line written at the first pass of the event loop after its bytes
    // went out, that is inside the pause that follows. On a loaded machine that pass can
    // come late, and the gap between two reports then looks shorter than the pause by as
    // much as the earlier report was late. A 1 ms timer shows how long the event loop stood
    // still around each report, which bounds that lateness: a report's gap to the next plus
    // the lateness of the report is at least the pause, however loaded the machine. The time
    // from before the first write to each report bounds the pacing as a whole.
    QElapsedTimer clock;
    clock.start();
    QList<qint64> writtenUs;
    QObject::connect(cw->MySerial(), &QSerialPort::bytesWritten, cw,
                     [&] { writtenUs.append(clock.nsecsElapsed() / 1000); });
    QList<qint64> ticksUs{0};  // the start stands for a tick before the first write
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, cw, [&] { ticksUs.append(clock.nsecsElapsed() / 1000); });
    ticker.start();
    // A line went out after the second-last tick before its report (the last one may share
    // the report's pass) and the report came before the first tick after it.
    const auto latenessBound = [&](qint64 reportUs) -> qint64 {
        qint64 secondLast = 0, last = 0;
        for (qint64 t : std::as_const(ticksUs)) {
            if (t > reportUs)
                return t - secondLast;
            secondLast = last;
            last = t;
        }
        ADD_FAILURE() << "no tick after the report at " << reportUs << " us";
        return 0;
    };
    cw->Cmd_Execute(prog);

    ASSERT_TRUE(waitFrames(6));
    ASSERT_TRUE(waitIdle());
    ticker.stop();
    const QList<Frame> frames = sim.frames();
    ASSERT_EQ(frames.size(), 6) << "the board answered every line with a line end, which must not "
                                   "start anything between program lines";
    EXPECT_EQ(frames[0].bytes, prog.lines[0]);
    EXPECT_EQ(frames[1].bytes, prog.lines[2]);
    EXPECT_EQ(frames[2].bytes, prog.lines[4]);
    EXPECT_EQ(frames[3].bytes, prog.end);
    EXPECT_EQ(frames[4].bytes, crlf("*C01IP2"));
    EXPECT_EQ(frames[5].letters, QByteArray("MR"));  // the port check, after the start frame
    ASSERT_EQ(writtenUs.size(), 6);
    const qint64 pausesUs[] = {50000, 50000, 50000, 100000};  // after lines 1 to 3 and the end line
    qint64 sinceStartUs = 0;
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        sinceStartUs += pausesUs[i - 1];
        const qint64 lateUs = latenessBound(writtenUs[i - 1]);
        EXPECT_GE(writtenUs[i] - writtenUs[i - 1] + lateUs, pausesUs[i - 1])
            << "reports " << writtenUs[i - 1] << " and " << writtenUs[i] << " us, the first late by at most "
            << lateUs << " us";
        EXPECT_GE(writtenUs[i], sinceStartUs) << "every earlier line was followed by its pause";
    }
    EXPECT_EQ(requestsSeen, (QList<int>{190, 190}));
}

TEST_F(LinkTest, TransferOfAnEmptyProgramWritesOnlyTheEndLine)
{
    FakeProgram prog;
    prog.lines = {"", ""};
    prog.end = "*C01CW07000000\x16\r\n";
    connectAndForget();
    EXPECT_TRUE(cw->Cmd_Transfer(prog));
    EXPECT_EQ(cw->mRequest, 0);
    ASSERT_TRUE(waitFrames(1));
    EXPECT_EQ(sim.received(), prog.end);
}

TEST_F(LinkTest, TransferStopsWhenThePortClosesMeanwhile)
{
    FakeProgram prog;
    for (int i = 0; i < 20; ++i)
        prog.lines.append(crlf("*C01CW02" + CMDModule::FormatHEXStr(i, "000000")));
    prog.end = "*C01CW02000014\x16\r\n";
    connectAndForget();
    cw->DoDisconnect();  // closes the port 500 ms into the transfer
    EXPECT_FALSE(cw->Cmd_Transfer(prog));
    EXPECT_EQ(cw->mRequest, 0);
    QTest::qWait(50);
    EXPECT_LT(sim.frames().size(), 20);
    EXPECT_FALSE(sim.received().contains("\x16"));
}

TEST_F(LinkTest, AnAbortedCompilationIsNeverWritten)
{
    FakeProgram prog;
    prog.lines = {"*C01CW02000000\x01\r\n"};
    prog.end = "*C01CW02000001\x16\r\n";
    prog.wasAborted = true;
    connectAndForget();
    EXPECT_FALSE(cw->Cmd_Transfer(prog));
    cw->Cmd_Execute(prog);
    QTest::qWait(100);
    EXPECT_TRUE(sim.received().isEmpty());
    EXPECT_EQ(cw->mRequest, 0);
}

TEST_F(LinkTest, StartAndDeleteFramesCarryTheSlotByte)
{
    connectAndForget();
    cw->Cmd_ExecuteFileNo(10);
    EXPECT_TRUE(cw->Cmd_Delete(10));
    EXPECT_TRUE(cw->Cmd_Delete(63));
    EXPECT_EQ(cw->mRequest, 0);
    ASSERT_TRUE(waitFrames(3));
    const QList<Frame> frames = sim.frames();
    EXPECT_EQ(frames[0].bytes, crlf("*C01IP:"));
    EXPECT_EQ(frames[1].bytes, crlf(QByteArray("*C01CW0:000000\x16")));
    EXPECT_EQ(frames[2].bytes, crlf(QByteArray("*C01CW0o000000\x16")));
}

} // namespace
