// Compiling a long program without its progress window: a generated 10,000-line program
// in the statement mix of real robot programs (mostly MOVE( lines with WAIT( between,
// labels and jumps, assignments, conditions and comments). Reported as lines per second.

#include "board/CMDModule.h"
#include "compiler/ProgClass.h"

#include <QCoreApplication>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <random>

namespace {

QString generatedProgram(int lines)
{
    std::mt19937 rng(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    QStringList out;
    out << "; generated walk"
        << "HOMESET(600,1500,1500,1500,1500,1950,2180,1050,1050,1950,1040,1950,1050,1960,1050,1950,1950,820,"
           "1500,1500,1500,1500,1500,2400)";
    int label = 0;
    while (out.size() < lines) {
        const int kind = pick(0, 19);
        if (kind < 10) {
            QStringList fields;
            for (int s = 0; s < 24; ++s)
                fields << (pick(0, 5) == 0 ? QStringLiteral("X") : QString::number(pick(-400, 400)));
            fields << QString::number(pick(100, 2000));
            out << "MOVE(" + fields.join(',') + ")  ; pose " + QString::number(out.size());
        } else if (kind < 13) {
            out << QString("WAIT(%1)").arg(pick(1, 200));
        } else if (kind == 13) {
            out << QString(":L%1").arg(label++);
        } else if (kind == 14 && label > 0) {
            out << QString("JUMPIF(V%1,<,%2,L%3)").arg(pick(0, 99)).arg(pick(0, 500)).arg(pick(0, label - 1));
        } else if (kind == 15) {
            out << QString("V%1 = V%2 + %3 * V%4").arg(pick(0, 99)).arg(pick(0, 99)).arg(pick(1, 9)).arg(pick(0, 99));
        } else if (kind == 16 && label > 0) {
            out << QString("CALL(L%1)").arg(pick(0, label - 1));
        } else if (kind == 17) {
            out << QString("V%1=INPUTADC(%2)").arg(pick(0, 99)).arg(pick(0, 7));
        } else if (kind == 18) {
            out << "; a comment line";
        } else {
            out << "";
        }
    }
    out.resize(lines);
    return out.join("\r\n");
}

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
