// Compiling a long program without its progress window: a generated 10,000-line program
// in the statement mix of real robot programs (mostly MOVE( lines with WAIT( between,
// labels and jumps, assignments, conditions and comments). Reported as lines per second.

#include "support/BenchPrograms.h"
#include "board/CMDModule.h"
#include "compiler/ProgClass.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using benchprograms::generatedProgram;

void BM_Compile10000Lines(benchmark::State &state)
{
    CMDModule::Initilize();
    const int lines = int(state.range(0));
    const QString source = generatedProgram(lines);
    ProgClass prog;
    prog.setProgress(nullptr);  // no window: the compiler's own cost
    for (auto _ : state) {
        prog.CompileCheck(5, source);
        benchmark::DoNotOptimize(prog.mObj.data());
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["lines/s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["diagnostics"] = double(prog.mErrCmt.size());
    state.counters["bytes"] = double(prog.mObj.size());
}
BENCHMARK(BM_Compile10000Lines)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
