// Stands in for the controller board so the program can be tried without one:
//   zorvane-boardsim [--info TEXT] [--silent]
// prints the pty path, then one line per frame received, until SIGINT/SIGTERM.
// Point the program at it with ZORVANE_EXTRA_PORTS=<path>.
#include "boardsim/BoardSim.h"

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

volatile std::sig_atomic_t quitRequested = 0;

void onSignal(int)
{
    quitRequested = 1;
}

int usage(const char *argv0)
{
    std::fprintf(stderr, "usage: %s [--info TEXT] [--silent]\n", argv0);
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    boardsim::BoardSim sim;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--info") == 0 && i + 1 < argc) {
            sim.setBoardInfo(QByteArray(argv[++i]));
        } else if (std::strcmp(argv[i], "--silent") == 0) {
            boardsim::Rule silent;
            silent.withhold = true;
            sim.setRule("*", silent);
        } else {
            return usage(argv[0]);
        }
    }

    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    QString error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "zorvane-boardsim: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s\n", qPrintable(sim.devicePath()));
    std::fflush(stdout);

    qsizetype shown = 0;
    while (!quitRequested) {
        if (!sim.waitForFrames(int(shown) + 1, 200))
            continue;
        const QList<boardsim::Frame> frames = sim.frames();
        for (; shown < frames.size(); ++shown) {
            const boardsim::Frame &f = frames[shown];
            std::printf("%lld %s %s\n", static_cast<long long>(f.receivedUs / 1000),
                        f.letters.constData(), f.bytes.toHex().constData());
        }
        std::fflush(stdout);
    }
    return 0;
}
