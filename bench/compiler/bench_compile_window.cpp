// A program check as users run it, with its progress window, beside the same check with
// the window off: a generated 1,000-line program and a 1 MB program of 16,000 lines.
// window:1 - the window is created and shown by each check and closed between checks
//   (outside the measured time), as it is when a user checks, waits and checks again;
// window:2 - the window stays open from one check to the next, as when a transfer follows
//   a check within its closing second.
// Wall time, since with a real display part of the cost is the display server's.
// BM_WindowOverPlain times the two side by side in each iteration, in turns, and reports
// the median of the ratios ("window/plain"), which a busy machine disturbs far less than
// two separate medians.
// Run with QT_QPA_PLATFORM=offscreen, or with xcb on a (virtual) display; add
// --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true on a busy machine.

#include "support/BenchPrograms.h"
#include "board/CMDModule.h"
#include "compiler/PrgWin.h"
#include "compiler/ProgClass.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {

const QString &source(int64_t which)
{
    static const QString thousand = benchprograms::generatedProgram(1000);
    static const QString megabyte = benchprograms::megabyteProgram();
    return which == 0 ? thousand : megabyte;
}

// Closes the window at once instead of one second after the check, and waits until it
// is gone, so the next check opens a fresh one.
void closeWindow()
{
    PrgWin *w = PrgWin::openInstance();
    if (!w)
        return;
    w->CloseTimer()->start(0);
    const QDeadlineTimer deadline(5000);
    while (PrgWin::openInstance() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void BM_Check(benchmark::State &state)
{
    CMDModule::Initilize();
    const QString &text = source(state.range(0));
    const bool window = state.range(1) != 0;
    const bool reuse = state.range(1) == 2;
    ProgClass prog;
    prog.setProgress(window ? PrgWin::progress() : nullptr);
    for (auto _ : state) {
        prog.CompileCheck(5, text);
        benchmark::DoNotOptimize(prog.mObj.data());
        if (!reuse) {
            state.PauseTiming();
            closeWindow();
            state.ResumeTiming();
        }
    }
    closeWindow();
    if (prog.mCompileAbort)
        state.SkipWithError("the check was aborted");
    state.counters["lines"] = double(prog.mLineLast + 1);
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_Check)
    ->ArgNames({"program", "window"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_WindowOverPlain(benchmark::State &state)
{
    CMDModule::Initilize();
    const QString &text = source(state.range(0));
    const bool reuse = state.range(1) == 2;
    ProgClass plain;
    plain.setProgress(nullptr);
    ProgClass shown;
    shown.setProgress(PrgWin::progress());
    auto timed = [&](ProgClass &prog) {
        const auto start = std::chrono::steady_clock::now();
        prog.CompileCheck(5, text);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> ratios;
    bool plainFirst = true;
    for (auto _ : state) {
        double tPlain = 0;
        double tShown = 0;
        if (plainFirst) {
            tPlain = timed(plain);
            tShown = timed(shown);
        } else {
            tShown = timed(shown);
            tPlain = timed(plain);
        }
        plainFirst = !plainFirst;
        if (!reuse)
            closeWindow();
        state.SetIterationTime(tShown);
        ratios.push_back(tShown / tPlain);
    }
    closeWindow();
    std::sort(ratios.begin(), ratios.end());
    if (!ratios.empty())
        state.counters["window/plain"] = ratios[ratios.size() / 2];
}
BENCHMARK(BM_WindowOverPlain)
    ->ArgNames({"program", "window"})
    ->ArgsProduct({{0, 1}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
