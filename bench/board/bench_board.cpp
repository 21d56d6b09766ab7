// The board link: building frames, parsing a position reply, and one request's round trip
// over a pseudo-terminal to the board simulator. The round trip is bounded below by the
// 10 ms reply poll; everything the link adds on top of it shows here.

#include "board/CMDModule.h"
#include "board/ControllerWindow.h"
#include "board/USBNotificationClass.h"
#include "boardsim/BoardSim.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <benchmark/benchmark.h>

namespace {

// Codes whose replies come as several frames: GetCMD is called again with the same step variable
// until it returns an empty array, and the bytes of every frame are added up.
const int kMultiStep[] = {1000, 70, 110, 120, 190};
// Codes answered by a single frame, so GetCMD is called once for each with a step of 0.
const int kSingleStep[] = {10, 20, 30, 35, 40, 50, 80, 90, 100, 130, 140, 200, 201, 220, 230};

void BM_BuildEveryFrame(benchmark::State &state)
{
    CMDModule::Initilize();
    // Every one of the first 60 IR code slots gets the same eight-character text before timing
    // starts.
    for (int i = 0; i < 60; ++i)
        CMDModule::gIRCode[i] = "0123ABCD";
    for (auto _ : state) {
        qsizetype bytes = 0;
        for (int code : kMultiStep) {
            int32_t step = 0;
            for (QByteArray f = CMDModule::GetCMD(code, step); !f.isEmpty(); f = CMDModule::GetCMD(code, step))
                bytes += f.size();
        }
        for (int code : kSingleStep) {
            int32_t step = 0;
            bytes += CMDModule::GetCMD(code, step).size();
        }
        // Steps 1 to 5 are built for both the IR-write frames and the address-data frames.
        for (int32_t step = 1; step <= 5; ++step)
            bytes += CMDModule::IRCodeWriteCMD(step).size() + CMDModule::AddressDataCMD(step).size();
        // The summed size keeps the frame building from being optimised away.
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_BuildEveryFrame);

void BM_ParsePositionReply(benchmark::State &state)
{
    CMDModule::Initilize();
    // The reply is this fixed header, then 24 angles from GetAngleHome for the values 1000, 1050,
    // … 2150, then CR LF.
    QByteArray reply = "\x06*A01SR";
    for (int i = 0; i < 24; ++i)
        reply += QKModule::GetAngleHome(1000 + 50 * i);
    reply += "\r\n";
    for (auto _ : state) {
        CMDModule::ResultSR(reply);
        // The last servo's value is read, so the parse result is used.
        benchmark::DoNotOptimize(CMDModule::gSv[23]->Dv());
    }
}
BENCHMARK(BM_ParsePositionReply);

// One position read: the frame out, the simulator's reply back, the 10 ms poll, the parse.
void BM_RoundTripServoRead(benchmark::State &state)
{
    boardsim::BoardSim sim;
    QString error;
    if (!sim.start(&error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    CMDModule::Initilize();
    // Static, so the notifier outlives this function while PreferModule::gUsbNotify points at it;
    // the pointer is cleared again at the end.
    static USBNotificationClass notify;
    PreferModule::gUsbNotify = &notify;
    PreferModule::gPortName = sim.devicePath();
    // Both parts of the port reference are the simulator's device path.
    PreferModule::gPort = SerialPortRef{sim.devicePath(), sim.devicePath()};
    ControllerWindow *cw = ControllerWindow::instance();
    if (!cw->CheckConnect()) {
        state.SkipWithError("cannot open the simulator's port");
        return;
    }
    for (auto _ : state) {
        cw->Cmd_ServoRead();
        QElapsedTimer guard;
        guard.start();
        // Events are processed in slices of up to 5 ms until mRequest is back to 0, giving up
        // after 2 s.
        while (cw->mRequest != 0 && guard.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (cw->mRequest != 0) {
            state.SkipWithError("no reply");
            break;
        }
    }
    // The reply poll interval is reported beside the result, since it sets the floor of each round
    // trip.
    state.counters["poll_ms"] = double(ControllerWindow::kReplyPoll.count());
    delete cw;
    PreferModule::gUsbNotify = nullptr;
}
BENCHMARK(BM_RoundTripServoRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100);

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is built, because the platform is chosen when the application
    // starts; any value already in the environment is overwritten.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
