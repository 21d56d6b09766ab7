#pragma once
// Runs an outside program (pdftotext, pdfinfo) with an argument list and returns what it
// wrote to its standard output.
//
// Started with posix_spawn rather than QProcess: QProcess starts its child in this
// process's memory until the child runs the program, and a ThreadSanitizer build then
// loses track of this thread's locks for the rest of the run.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

// The program's standard output as UTF-8 text; a null string when it could not be
// started or did not end with status 0.
inline QString programOutput(const QString &program, const QStringList &arguments)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return QString();
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString &a : arguments)
        words.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    QByteArray text;
    char buffer[4096];
    for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            text.append(buffer, n);
        else if (errno != EINTR)
            break;
    }
    close(out[0]);
    if (spawned != 0)
        return QString();
    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QString();
    return QString::fromUtf8(text);
}

} // namespace testsupport
