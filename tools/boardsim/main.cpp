// Stands in for the controller board so the program can be tried without one:
//   zorvane-boardsim [--info TEXT] [--silent] [--link PATH]
// prints the device path, then one line per frame received, until SIGINT/SIGTERM.
// Point the program at it with ZORVANE_EXTRA_PORTS=<path>. The pseudo-terminal gets a new
// number on every start; --link PATH makes PATH a symbolic link to it (and prints PATH), so
// the program keeps finding the simulator under the same name across restarts.
#include "boardsim/BoardSim.h"

#include <QFile>
#include <QFileInfo>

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
    std::fprintf(stderr, "usage: %s [--info TEXT] [--silent] [--link PATH]\n", argv0);
    return 2;
}

// Points the link at the device. A link left behind by an earlier run is replaced; any
// other file at that path is left alone.
bool makeLink(const QString &link, const QString &device, QString *error)
{
    const QFileInfo existing(link);
    if (existing.isSymLink()) {
        if (!QFile::remove(link)) {
            *error = QStringLiteral("cannot replace the old link %1").arg(link);
            return false;
        }
    } else if (existing.exists()) {
        *error = QStringLiteral("%1 exists and is not a symbolic link; choose another path").arg(link);
        return false;
    }
    if (!QFile::link(device, link)) {
        *error = QStringLiteral("cannot make the link %1").arg(link);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    boardsim::BoardSim sim;
    QString link;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--info") == 0 && i + 1 < argc) {
            sim.setBoardInfo(QByteArray(argv[++i]));
        } else if (std::strcmp(argv[i], "--link") == 0 && i + 1 < argc) {
            link = QString::fromLocal8Bit(argv[++i]);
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
    if (!link.isEmpty() && !makeLink(link, sim.devicePath(), &error)) {
        std::fprintf(stderr, "zorvane-boardsim: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s\n", qPrintable(link.isEmpty() ? sim.devicePath() : link));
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
    // The link goes with the device it points to; one that a newer run has taken over is kept.
    if (!link.isEmpty() && QFileInfo(link).symLinkTarget() == sim.devicePath())
        QFile::remove(link);
    return 0;
}
