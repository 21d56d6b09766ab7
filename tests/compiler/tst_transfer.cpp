// A whole program compiled and written to the board simulator through the controller
// window's transfer and execute commands, over a real serial port on a pseudo-terminal.
// The received lines are compared with expected lines written out by hand, byte by byte.

#include "CompilerTestSupport.h"

#include "board/ControllerWindow.h"
#include "board/USBNotificationClass.h"
#include "boardsim/BoardSim.h"
#include "platform/Ui.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"

#include <QTest>

using namespace compilertest;
using boardsim::BoardSim;
using boardsim::Frame;

namespace {

// Each test starts a fresh board simulator on a pseudo-terminal, points the preferences' global
// port and notification settings at it, and compares the frames the simulator records with bytes
// written out by hand.
class TransferTest : public CompilerTest {
protected:
    BoardSim sim;
    // Its address is stored in PreferModule::gUsbNotify while the test runs, so TearDown sets that
    // global back to null before this member is destroyed with the fixture.
    USBNotificationClass notify;
    ControllerWindow *cw = nullptr;

    void SetUp() override
    {
        CompilerTest::SetUp();
        QString error;
        // If the simulator fails to start, the test ends here and shows the simulator's own error
        // text in the failure message.
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        PreferModule::gUsbNotify = &notify;
        PreferModule::gPortName = sim.devicePath();
        PreferModule::gPort = SerialPortRef{sim.devicePath(), sim.devicePath()};
        // An empty hook drops any message text the code under test would show. TearDown removes
        // the hook again.
        Platform::setMessageHook([](const QString &) {});
        cw = ControllerWindow::instance();
        // The connection check over the pseudo-terminal must succeed. The record is cleared
        // afterwards so that each test's frame count starts with its own command.
        ASSERT_TRUE(cw->CheckConnect());
        sim.clearRecord();
    }
    void TearDown() override
    {
        // cw came from ControllerWindow::instance() in SetUp and is deleted once per test.
        delete cw;
        PreferModule::gUsbNotify = nullptr;
        Platform::setMessageHook({});
        CompilerTest::TearDown();
    }

    // Waits up to five seconds for at least count frames, then returns the bytes of every recorded
    // frame, however many there are. A timeout only fails the EXPECT, so callers must check the
    // size themselves.
    QList<QByteArray> receivedFrames(int count)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return sim.frames().size() >= count; }, 5000));
        QList<QByteArray> out;
        for (const Frame &f : sim.frames())
            out.append(f.bytes);
        return out;
    }
};

// A program that uses every statement kind once.
const char *const kProgram =
    "; walk a little and report\n"          // 0
    "MOTORSPEED(1)\n"                       // 1
    "HOMESET(1500,1500,1500,1500,1500,1500,1500,1500,1500,1500,1500,1500,"
    "1500,1500,1500,1500,1500,1500,1500,1500,1500,1500,1500,2000)\n"  // 2
    ":START\n"                              // 3
    "  move( 100 , -200 , X , V05 , 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,-2500, 1440 )\n"  // 4
    "WAIT(50)\n"                            // 5
    "V01 = V01 + 1\n"                       // 6
    "JUMPIF(V01,<,3,START)\n"               // 7
    "MOTIONCALL(wave)\n"                    // 8: no line on the board
    "CALL(SUB)\n"                           // 9
    "POWER\n"                               // 10
    "TORQUESET\n"                           // 11
    "GETSVSTATUS(5)\n"                      // 12
    "SVREAD\n"                              // 13
    "V10=INPUTD\n"                          // 14
    "V11=INPUTADC(2)\n"                     // 15
    "IRTX\n"                                // 16
    "SDWRITE\n"                             // 17
    "SDREAD\n"                              // 18
    "FJUMP\n"                               // 19
    "HOMEPOS\n"                             // 20
    "JUMP(END)\n"                           // 21
    ":SUB\n"                                // 22
    "SOUND\n"                               // 23
    "RETURN\n"                              // 24
    ":END";                                 // 25

// Builds the frames a transfer of kProgram to slot should send. Each frame is the prefix, the slot
// as one ASCII digit (char(48 + slot), so 7 gives '7'), a six-digit upper-case hex index equal to
// the source line number, the statement bytes, then CR LF.
QList<QByteArray> expectedLines(int slot)
{
    auto line = [slot](const char *index, const QByteArray &statement) {
        return "*C01CW0" + QByteArray(1, char(48 + slot)) + index + statement + "\r\n";
    };
    QByteArray homes = bytes({21, 72});
    for (int i = 0; i < 23; ++i)
        homes += bytes({139, 220});  // 1500 = 11 * 128 + 92
    homes += bytes({143, 208});     // 2000 = 15 * 128 + 80
    QByteArray move = bytes({21, 75, '+', 128, 228, '-', 129, 200, 'X', 128, 128, 'V', 128, 133});
    for (int i = 0; i < 19; ++i)
        move += bytes({'+', 128, 128});
    move += bytes({'-', 143, 208});  // -2000: servo 24's home is 2000, so -2500 is clamped
    move += "N05:0";
    return {
        line("000000", ""),
        line("000001", bytes({21, 111, '1'})),
        line("000002", homes),
        line("000003", bytes({26}) + "000003"),
        line("000004", move),
        line("000005", bytes({31, 98})),
        line("000006", bytes({21, 54}) + "V0001N0001a=V0001"),
        line("000007", bytes({21, 60}) + "V0001N0003000003@@@@@@@@@@@@"),
        line("000009", bytes({21, 52}) + "000016"),
        line("00000A", bytes({21, 110})),
        line("00000B", bytes({21, 118})),
        line("00000C", bytes({21, 113, '5'})),
        line("00000D", bytes({21, 112})),
        line("00000E", bytes({21, 57}) + "0:"),
        line("00000F", bytes({21, 58}) + "20;"),
        line("000010", bytes({21, 114})),
        line("000011", bytes({21, 116})),
        line("000012", bytes({21, 117})),
        line("000013", bytes({21, 119})),
        line("000014", bytes({23})),
        line("000015", bytes({29}) + "000019"),
        line("000016", bytes({26}) + "000016"),
        line("000017", bytes({21, 115})),
        line("000018", bytes({21, 53})),
        line("000019", bytes({26}) + "000019"),
        line("00001A", bytes({22})),
    };
}

TEST_F(TransferTest, CompiledProgramReachesTheBoardByteForByte)
{
    // Slot 7 here matches expectedLines(7), which puts '7' in every frame.
    prog.CompileCheck(7, kProgram);
    ASSERT_FALSE(prog.mCompileAbort);
    // The clamp on servo 24 is reported, but the compilation is not aborted, so the transfer still
    // has a program to send.
    EXPECT_EQ(allDiags(prog), (QList<Diag>{{E, "Out of range...#24=-2500 ->-2000 to 1000"}}));

    ASSERT_TRUE(cw->Cmd_Transfer(prog));
    const QList<QByteArray> expected = expectedLines(7);
    const QList<QByteArray> frames = receivedFrames(expected.size());
    // The size is asserted before the loop so that frames[i] never indexes past a short list.
    ASSERT_EQ(frames.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i], expected[i]);
    }
    EXPECT_EQ(sim.garbage(), QByteArray());
    EXPECT_EQ(cw->mRequest, 0);
}

TEST_F(TransferTest, ExecuteWritesSlotTwoAndStartsIt)
{
    auto run = std::make_shared<ProgClass>();  // run-now callers make one per run
    run->setProgress(nullptr);
    run->CompileExecute("Move(0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,500)\nWAIT(10)\nmotioncall\nSOUND");
    cw->Cmd_Execute(*run);

    // Four program frames plus the closing command for slot 2, which CompileExecute chose without
    // the test naming a slot.
    const QList<QByteArray> frames = receivedFrames(5);
    QByteArray move = bytes({21, 75});
    for (int i = 0; i < 24; ++i)
        move += bytes({'+', 128, 128});
    const QList<QByteArray> expected = {
        "*C01CW02000000" + move + "N01?4\r\n",
        "*C01CW02000001" + bytes({31, 58}) + "\r\n",
        "*C01CW02000003" + bytes({21, 115}) + "\r\n",
        "*C01CW02000004" + bytes({22}) + "\r\n",
        "*C01IP2\r\n",
    };
    EXPECT_EQ(frames, expected);
}

TEST_F(TransferTest, ProgramEndingInAMotionCallStillEndsOnTheNextIndex)
{
    // With MOTIONCALL last, index 000001 is never sent, and the end frame still takes index
    // 000002, one past the last source line.
    prog.CompileCheck(5, "SOUND\nMOTIONCALL");
    ASSERT_TRUE(cw->Cmd_Transfer(prog));
    const QList<QByteArray> frames = receivedFrames(2);
    EXPECT_EQ(frames, (QList<QByteArray>{"*C01CW05000000" + bytes({21, 115}) + "\r\n",
                                         "*C01CW05000002" + bytes({22}) + "\r\n"}));
}

} // namespace
