// Start-up to the shown controller window, next to a bare Qt window, each as a whole
// process on the offscreen platform with a fresh configuration folder per run (so every
// run is a first run: preferences and syntax definition written anew).

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QString gProbe;

void runProbe(benchmark::State &state, const char *mode)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir config;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess probe;
        probe.setProcessEnvironment(env);
        state.ResumeTiming();
        probe.start(gProbe, {QString::fromLatin1(mode)});
        if (!probe.waitForFinished(10000) || probe.exitCode() != 0) {
            state.SkipWithError("the probe failed");
            break;
        }
    }
}

void BM_StartupBareWindow(benchmark::State &state) { runProbe(state, "bare"); }
void BM_StartupControllerWindow(benchmark::State &state) { runProbe(state, "zorvane"); }

BENCHMARK(BM_StartupBareWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_StartupControllerWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    gProbe = QCoreApplication::applicationDirPath() + "/startup_probe";
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
