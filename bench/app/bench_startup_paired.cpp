// Whole-process start-up of the program next to a bare Qt window program, run in pairs
// (the order alternates from pair to pair, so neither side always finds the caches warm).
// Each run: wall time from spawning to the process's exit, and the resident memory at the
// moment its window was first on screen. Every child gets an empty configuration folder of
// its own, so each program run is a first run.
//
// The platform is QT_QPA_PLATFORM when set, else xcb when DISPLAY is set, else offscreen.
// Per-run figures go to stderr; the medians and the ratios ours/reference are counters.

#include <QByteArray>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

std::string gBinDir;

struct Run {
    bool ok = false;
    double ms = 0;
    double rssMb = 0;     // VmRSS when the window was first exposed
    double maxRssMb = 0;  // the child's peak, from the kernel
};

std::string platform()
{
    if (const char *p = std::getenv("QT_QPA_PLATFORM"); p && *p)
        return p;
    if (const char *d = std::getenv("DISPLAY"); d && *d)
        return "xcb";
    return "offscreen";
}

Run runOnce(const std::string &program)
{
    Run run;
    QTemporaryDir config;
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        if (std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0 && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
            env.emplace_back(*e);
    }
    env.push_back("XDG_CONFIG_HOME=" + config.path().toStdString());
    env.push_back("QT_QPA_PLATFORM=" + platform());
    std::vector<char *> envp;
    for (std::string &s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string path = program;
    char *argv[] = {path.data(), nullptr};

    int out[2];
    if (pipe(out) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return run;
    }
    QByteArray text;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, n);
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.maxRssMb = usage.ru_maxrss / 1024.0;
    const int at = text.indexOf("rss_kb=");
    if (at >= 0)
        run.rssMb = text.mid(at + 7).trimmed().toLongLong() / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && at >= 0;
    return run;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_StartupPairedWithBareWindow(benchmark::State &state)
{
    const std::string reference = gBinDir + "/startup_reference";
    const std::string ours = gBinDir + "/startup_program";
    std::vector<double> refMs, oursMs, refRss, oursRss, refMax, oursMax;
    std::fprintf(stderr, "platform %s\n%4s %12s %12s %12s %12s %12s %12s\n", platform().c_str(), "pair",
                 "ref ms", "ours ms", "ref MB", "ours MB", "ref max MB", "ours max MB");
    int pair = 0;
    for (auto _ : state) {
        Run r, o;
        if (pair % 2 == 0) {
            r = runOnce(reference);
            o = runOnce(ours);
        } else {
            o = runOnce(ours);
            r = runOnce(reference);
        }
        if (!r.ok || !o.ok) {
            state.SkipWithError(!r.ok ? "the bare window program failed" : "the program failed to start");
            break;
        }
        state.SetIterationTime(o.ms / 1000.0);
        std::fprintf(stderr, "%4d %12.1f %12.1f %12.1f %12.1f %12.1f %12.1f\n", ++pair, r.ms, o.ms, r.rssMb,
                     o.rssMb, r.maxRssMb, o.maxRssMb);
        refMs.push_back(r.ms);
        oursMs.push_back(o.ms);
        refRss.push_back(r.rssMb);
        oursRss.push_back(o.rssMb);
        refMax.push_back(r.maxRssMb);
        oursMax.push_back(o.maxRssMb);
    }
    if (refMs.empty())
        return;
    std::vector<double> timeRatios, rssRatios;
    for (size_t i = 0; i < refMs.size(); ++i) {
        timeRatios.push_back(oursMs[i] / refMs[i]);
        rssRatios.push_back(oursRss[i] / refRss[i]);
    }
    state.counters["ref_ms"] = median(refMs);
    state.counters["ours_ms"] = median(oursMs);
    state.counters["time_ratio"] = median(oursMs) / median(refMs);
    state.counters["pair_time_ratio"] = median(timeRatios);
    state.counters["ref_rss_MB"] = median(refRss);
    state.counters["ours_rss_MB"] = median(oursRss);
    state.counters["rss_ratio"] = median(oursRss) / median(refRss);
    state.counters["pair_rss_ratio"] = median(rssRatios);
    state.counters["ref_maxrss_MB"] = median(refMax);
    state.counters["ours_maxrss_MB"] = median(oursMax);
}

BENCHMARK(BM_StartupPairedWithBareWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    gBinDir = QCoreApplication::applicationDirPath().toStdString();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
