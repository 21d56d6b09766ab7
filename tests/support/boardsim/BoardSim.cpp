/*
 * A simulated board on a pseudo-terminal. start() opens the terminal pair in raw mode and a wake
 * pipe, then starts a thread whose run() loop polls for incoming bytes and due writes. onRead cuts
 * incoming bytes into frames, and onFrame records each one and answers it through replyFor; a Rule
 * fetched by takeRule can withhold, replace, cut, delay or split that answer. Answers and send()
 * bytes go into a time-ordered queue that flushWrites drains one write at a time. Every field in
 * Impl except startNs is shared with the public methods and read or changed only under the one
 * mutex.
 */
#include "boardsim/BoardSim.h"

#include <QHash>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace boardsim {

namespace {

// Every frame except the stop frame begins with this prefix, followed by two command letters.
const QByteArray kPrefix("*C01");
// Eight bytes with no prefix or line end; onFrame records it under kStopLetters.
const QByteArray kStopFrame("\x80\0\0\0\0\0\0\0", 8);
const QByteArray kStopLetters("STOP");
const QByteArray kCrLf("\r\n");
constexpr char kAck = 6;
constexpr int kMemorySize = 65536;

// Frames with these letters end with one extra byte after the CRLF, checked in onFrame as the sum
// of all earlier bytes modulo 256.
bool carriesCheckByte(const QByteArray &letters)
{
    return letters == "AI" || letters == "DI" || letters == "MD";
}

// True when rest is a proper beginning of what, so more bytes may still turn
// it into a frame start.
bool couldBecome(const QByteArray &rest, qsizetype from, const QByteArray &what)
{
    // Example: rest "ab*C", from 2, what "*C01": n is 2, which is less than 4, and "*C" matches,
    // so the result is true.
    const qsizetype n = rest.size() - from;
    return n < what.size() && std::memcmp(rest.constData() + from, what.constData(), n) == 0;
}

bool startsAt(const QByteArray &rest, qsizetype from, const QByteArray &what)
{
    return rest.size() - from >= what.size()
        && std::memcmp(rest.constData() + from, what.constData(), what.size()) == 0;
}

void appendPositionCode(QByteArray &out, int value)
{
    // Clamped to 0..16383 and sent as two bytes with the high bit set, 7 bits each. Example: 1500
    // gives 128+11 = 139, then 128+92 = 220.
    const int v = qBound(0, value, 127 * 128 + 127);
    out.append(char(128 + v / 128));
    out.append(char(128 + v % 128));
}

int decodePositionCode(char high, char low)
{
    // Reverses appendPositionCode; 16512 is 128*128 + 128, which removes both high bits. Example:
    // 139*128 + 220 - 16512 = 1500.
    return quint8(high) * 128 + quint8(low) - 16512;
}

void closeFd(int &fd)
{
    // Resets to -1 so the fail path and the destructor never close the same descriptor twice.
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool setFdFlags(int fd, int statusFlags)
{
    // Adds statusFlags to the existing flags and also sets close-on-exec; false if any fcntl call
    // fails.
    const int fl = ::fcntl(fd, F_GETFL);
    return fl >= 0 && ::fcntl(fd, F_SETFL, fl | statusFlags) == 0
        && ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

}  // namespace

struct BoardSim::Impl {
    struct Write {
        QByteArray bytes;
        qsizetype written = 0;
        qint64 frameId = -1;  // -1 for bytes from send()
        // Set on the last piece of a reply only; finishing that piece stamps replyDoneUs on its
        // frame.
        bool endsReply = false;
    };

    mutable std::mutex mutex;
    std::condition_variable framesChanged;
    std::thread thread;
    bool stopping = false;
    // Atomic because nowUs() reads it without taking the mutex.
    std::atomic<qint64> startNs{0};

    int masterFd = -1;
    int slaveFd = -1;  // never read; keeps the master from hanging up while the program has the port closed
    // Writing one byte to wakeWrite makes the poll in run() return so it recomputes its timeout.
    int wakeRead = -1;
    int wakeWrite = -1;
    QString path;

    // Board state
    QByteArray boardInfo = "+ZRV-CTRL V1.00";
    QByteArray irCode = "12AB34CD";
    QByteArray analog = "05120256076801000000102304000333";
    QByteArray digital = "01010101";
    Positions positions = defaultPositions();
    Positions homes{};
    std::vector<quint8> memory;
    QHash<QByteArray, Rule> rules;

    // Input side
    QByteArray pending;  // bytes read but not yet part of a complete frame
    QList<Frame> frames;
    qint64 clearedFrames = 0;  // frame ids stay valid across clearRecord()
    QList<Chunk> chunks;
    QByteArray received;
    QByteArray garbage;

    // Output side: ordered by due time, then by the order they were scheduled.
    // A write that has started is finished before any other, so a send() can
    // never land in the middle of a reply chunk.
    std::map<std::pair<qint64, quint64>, Write> queue;
    std::optional<Write> inflight;
    quint64 writeSeq = 0;

    Impl()
        : memory(kMemorySize)
    {
        // A fixed pattern, so MD reads return known bytes; for example, address 1 holds 1*7+3 =
        // 10.
        for (int a = 0; a < kMemorySize; ++a)
            memory[a] = quint8((a * 7 + 3) & 0xFF);
        startNs = std::chrono::steady_clock::now().time_since_epoch().count();
    }

    // Microseconds since startNs on the steady clock; chunk and frame times and write due times
    // all use this scale.
    qint64 nowUs() const
    {
        const qint64 ns = std::chrono::steady_clock::now().time_since_epoch().count() - startNs;
        return ns / 1000;
    }

    void wake() const
    {
        if (wakeWrite >= 0) {
            const char b = 1;
            [[maybe_unused]] ssize_t r = ::write(wakeWrite, &b, 1);  // a full pipe already wakes the thread
        }
    }

    void run();
    void onRead(const QByteArray &bytes, qint64 atUs);
    void onFrame(const QByteArray &bytes, const QByteArray &letters, qint64 atUs);
    QByteArray replyFor(const QByteArray &letters, const QByteArray &payload);
    std::optional<Rule> takeRule(const QByteArray &letters);
    void schedule(qint64 dueUs, QByteArray bytes, qint64 frameId, bool endsReply);
    void flushWrites();
};

void BoardSim::Impl::run()
{
    std::vector<char> buf(4096);
    for (;;) {
        // -1 means poll waits until a read or a wake; otherwise it waits until the earliest due
        // write, rounded up. Example: 1500 us left gives 2 ms.
        int timeoutMs = -1;
        bool wantOut = false;
        {
            std::lock_guard lock(mutex);
            if (stopping)
                return;
            // A write that is partly sent must finish before anything else, so it is wanted at
            // once.
            if (inflight) {
                wantOut = true;
            } else if (!queue.empty()) {
                const qint64 wait = queue.begin()->first.first - nowUs();
                if (wait <= 0)
                    wantOut = true;
                else
                    timeoutMs = int((wait + 999) / 1000);
            }
        }

        // POLLOUT is asked for only when something can be written now; a pty is nearly always
        // writable, so asking every time would wake the loop constantly.
        pollfd fds[2] = {{masterFd, short(POLLIN | (wantOut ? POLLOUT : 0)), 0},
                         {wakeRead, POLLIN, 0}};
        if (::poll(fds, 2, timeoutMs) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents & POLLIN) {
            // The pipe is nonblocking, so this loop ends once it is empty; the wake has already
            // done its job by ending the poll.
            char drain[64];
            while (::read(wakeRead, drain, sizeof drain) > 0) {
            }
        }
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(masterFd, buf.data(), buf.size());
            if (n > 0) {
                std::lock_guard lock(mutex);
                // Parsing and replying happen under the lock, because onFrame touches frames,
                // rules and the queue.
                onRead(QByteArray(buf.data(), n), nowUs());
            }
        } else if (fds[0].revents & (POLLHUP | POLLERR)) {
            // Only possible if the held slave fd is gone; don't spin on it.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Runs after every wake, read or timeout; flushWrites returns at once when nothing is due.
        std::lock_guard lock(mutex);
        flushWrites();
    }
}

void BoardSim::Impl::onRead(const QByteArray &bytes, qint64 atUs)
{
    chunks.append({atUs, bytes});
    received.append(bytes);
    pending.append(bytes);

    // Each pass drops leading bytes that cannot start a frame, then removes at most one complete
    // frame; it returns when the rest is incomplete.
    for (;;) {
        qsizetype start = 0;
        bool maybeLater = false;
        // Stops at the first offset where a frame starts, or where the tail could still grow into
        // a frame start; bytes before that offset go to garbage.
        for (; start < pending.size(); ++start) {
            if (startsAt(pending, start, kPrefix) || startsAt(pending, start, kStopFrame))
                break;
            if (couldBecome(pending, start, kPrefix) || couldBecome(pending, start, kStopFrame)) {
                maybeLater = true;
                break;
            }
        }
        if (start > 0) {
            garbage.append(pending.left(start));
            pending.remove(0, start);
        }
        // A partial prefix at the end is kept for the next read instead of being thrown away as
        // garbage.
        if (pending.isEmpty() || maybeLater)
            return;

        if (pending.startsWith(kStopFrame)) {
            onFrame(kStopFrame, kStopLetters, atUs);
            pending.remove(0, kStopFrame.size());
            continue;
        }

        // Needs the two command letters, then a CRLF, and for check-byte frames one byte after the
        // CRLF.
        if (pending.size() < kPrefix.size() + 2)
            return;
        const QByteArray letters = pending.mid(kPrefix.size(), 2);
        const qsizetype crlf = pending.indexOf(kCrLf, kPrefix.size() + 2);
        if (crlf < 0)
            return;
        qsizetype end = crlf + kCrLf.size();
        if (carriesCheckByte(letters)) {
            if (pending.size() <= end)
                return;
            ++end;
        }
        const QByteArray frame = pending.left(end);
        pending.remove(0, end);
        onFrame(frame, letters, atUs);
    }
}

void BoardSim::Impl::onFrame(const QByteArray &bytes, const QByteArray &letters, qint64 atUs)
{
    Frame frame{.letters = letters, .bytes = bytes, .receivedUs = atUs};
    QByteArray payload;
    if (letters != kStopLetters) {
        const qsizetype crlf = bytes.indexOf(kCrLf, kPrefix.size() + 2);
        // The payload is the bytes between the command letters and the first CRLF.
        payload = bytes.mid(kPrefix.size() + 2, crlf - kPrefix.size() - 2);
        if (carriesCheckByte(letters)) {
            quint8 sum = 0;
            for (qsizetype i = 0; i + 1 < bytes.size(); ++i)
                sum += quint8(bytes[i]);
            frame.checkOk = sum == quint8(bytes.back());
        }
    }
    // Ids keep counting across clearRecord, so a reply still queued after a clear cannot stamp the
    // wrong frame.
    const qint64 frameId = clearedFrames + frames.size();
    frames.append(frame);
    framesChanged.notify_all();

    QByteArray reply = replyFor(letters, payload);
    // The rule is taken after replyFor, so SS and HS still change the board even when their reply
    // is withheld or replaced.
    const std::optional<Rule> rule = takeRule(letters);
    if (!rule) {
        // With no rule, the whole reply is due at once in a single write.
        schedule(atUs, reply, frameId, true);
        return;
    }
    if (rule->withhold)
        return;
    if (rule->replaceWith)
        reply = *rule->replaceWith;
    if (rule->truncateTo >= 0)
        reply.truncate(rule->truncateTo);
    if (reply.isEmpty())
        return;

    // Example: delayMs 10, chunkGapMs 2, chunkSizes {3, 0, 5}, reply 12 bytes: 3 bytes at +10 ms,
    // the 0 is skipped, 5 bytes at +12 ms, and the last 4 bytes at +14 ms with endsReply set.
    qint64 due = atUs + qint64(rule->delayMs) * 1000;
    const qint64 gapUs = qint64(rule->chunkGapMs) * 1000;
    for (int size : rule->chunkSizes) {
        if (reply.isEmpty())
            break;
        if (size <= 0)
            continue;
        const QByteArray slice = reply.left(size);
        reply.remove(0, slice.size());
        schedule(due, slice, frameId, reply.isEmpty());
        due += gapUs;
    }
    if (!reply.isEmpty())
        schedule(due, reply, frameId, true);
}

QByteArray BoardSim::Impl::replyFor(const QByteArray &letters, const QByteArray &payload)
{
    // STOP and RR use shorter forms; every other reply is the acknowledge byte, "*A01", the
    // letters, a body and CRLF, and letters not listed here get an empty body.
    if (letters == kStopLetters)
        return QByteArray(1, kAck) + kCrLf;
    if (letters == "RR")
        return QByteArray(1, kAck) + irCode + kCrLf;

    QByteArray body;
    if (letters == "MR") {
        body = boardInfo;
    } else if (letters == "SR" || letters == "SG") {
        for (int v : positions)
            appendPositionCode(body, v);
    } else if (letters == "SS" || letters == "HS") {
        // A malformed list leaves the board as it was, which a test can see.
        if (payload.size() == 2 * ServoCount) {
            Positions &target = letters == "SS" ? positions : homes;
            for (int i = 0; i < ServoCount; ++i)
                target[i] = decodePositionCode(payload[2 * i], payload[2 * i + 1]);
        }
    } else if (letters == "CA") {
        // Status of the group: the current positions starting at its first servo.
        int first = payload.isEmpty() ? 0 : quint8(payload[0]) - '0';
        if (first < 0 || first >= ServoCount)
            first = 0;
        for (int i = 0; i < ServoCount; ++i)
            appendPositionCode(body, positions[(first + i) % ServoCount]);
    } else if (letters == "MD") {
        int address = 0;
        bool valid = payload.size() == 4;
        // Each of the four bytes, taken as its distance from '0', must lie in 0..15 and forms one
        // base-16 digit; for example "0010" gives address 16.
        for (int i = 0; valid && i < 4; ++i) {
            const int digit = quint8(payload[i]) - '0';
            valid = digit >= 0 && digit < 16;
            address = address * 16 + digit;
        }
        if (valid) {
            QByteArray data(16, '\0');
            // Reads 16 bytes, wrapping past the end of memory, and answers with the echoed address
            // followed by the bytes as uppercase hex.
            for (int i = 0; i < 16; ++i)
                data[i] = char(memory[(address + i) % kMemorySize]);
            body = payload + data.toHex().toUpper();
        }
    } else if (letters == "AI") {
        body = analog;
    } else if (letters == "DI") {
        body = digital;
    }
    return QByteArray(1, kAck) + "*A01" + letters + body + kCrLf;
}

std::optional<Rule> BoardSim::Impl::takeRule(const QByteArray &letters)
{
    // A rule for the exact letters wins over the "*" rule. after lets that many frames pass with
    // their default reply. times 0 removes the rule unused, a positive times counts down and
    // removes it at 0, and a negative times keeps it. Example: after 1, times 2 means frame 1 gets
    // the default and frames 2 and 3 get the rule.
    auto it = rules.find(letters);
    if (it == rules.end())
        it = rules.find("*");
    if (it == rules.end())
        return std::nullopt;
    if (it->after > 0) {
        --it->after;
        return std::nullopt;
    }
    // Copied before any erase, because erasing invalidates it.
    Rule rule = *it;
    if (it->times == 0) {
        rules.erase(it);
        return std::nullopt;
    }
    if (it->times > 0 && --it->times == 0)
        rules.erase(it);
    return rule;
}

void BoardSim::Impl::schedule(qint64 dueUs, QByteArray bytes, qint64 frameId, bool endsReply)
{
    // writeSeq breaks ties, so writes with equal due times leave in the order they were scheduled.
    queue.emplace(std::make_pair(dueUs, writeSeq++),
                  Write{.bytes = std::move(bytes), .frameId = frameId, .endsReply = endsReply});
}

void BoardSim::Impl::flushWrites()
{
    // Sends due writes in order until nothing is due or the pty is full; a partly sent write stays
    // in inflight for the next pass.
    for (;;) {
        if (!inflight) {
            if (queue.empty() || queue.begin()->first.first > nowUs())
                return;
            inflight = std::move(queue.begin()->second);
            queue.erase(queue.begin());
        }
        const qsizetype left = inflight->bytes.size() - inflight->written;
        const ssize_t n = ::write(masterFd, inflight->bytes.constData() + inflight->written, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            inflight.reset();  // the pty is unusable; drop rather than retry forever
            continue;
        }
        inflight->written += n;
        // The rest is retried at once; if the pty is full, the next write returns EAGAIN and the
        // loop exits.
        if (n < left)
            continue;
        if (inflight->endsReply) {
            // Maps the id back to a list index; frames already removed by clearRecord give an
            // index below zero and are skipped.
            const qint64 index = inflight->frameId - clearedFrames;
            if (index >= 0 && index < frames.size()) {
                frames[index].replyDoneUs = nowUs();
                framesChanged.notify_all();
            }
        }
        inflight.reset();
    }
}

BoardSim::BoardSim()
    : d(std::make_unique<Impl>())
{
}

BoardSim::~BoardSim()
{
    {
        std::lock_guard lock(d->mutex);
        // Set under the lock that run() checks, and the wake ends its poll; the join comes before
        // the descriptors are closed so the thread never uses a closed one.
        d->stopping = true;
    }
    d->wake();
    if (d->thread.joinable())
        d->thread.join();
    closeFd(d->masterFd);
    closeFd(d->slaveFd);
    closeFd(d->wakeRead);
    closeFd(d->wakeWrite);
}

bool BoardSim::start(QString *error)
{
    auto fail = [&](const char *what) {
        // errno is saved before the closeFd calls can change it.
        const int err = errno;
        if (error)
            *error = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(err)));
        closeFd(d->masterFd);
        closeFd(d->slaveFd);
        closeFd(d->wakeRead);
        closeFd(d->wakeWrite);
        return false;
    };

    // A second start() call is refused while the thread exists.
    if (d->thread.joinable()) {
        if (error)
            *error = QStringLiteral("already started");
        return false;
    }

    d->masterFd = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (d->masterFd < 0)
        return fail("posix_openpt");
    if (::grantpt(d->masterFd) != 0)
        return fail("grantpt");
    if (::unlockpt(d->masterFd) != 0)
        return fail("unlockpt");
    char name[128];
    if (::ptsname_r(d->masterFd, name, sizeof name) != 0)
        return fail("ptsname");
    if (!setFdFlags(d->masterFd, O_NONBLOCK))
        return fail("fcntl");

    d->slaveFd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (d->slaveFd < 0)
        return fail("open slave");
    termios tio;
    if (::tcgetattr(d->slaveFd, &tio) != 0)
        return fail("tcgetattr");
    ::cfmakeraw(&tio);
    if (::tcsetattr(d->slaveFd, TCSANOW, &tio) != 0)
        return fail("tcsetattr");

    int wake[2];
    if (::pipe(wake) != 0)
        return fail("pipe");
    d->wakeRead = wake[0];
    d->wakeWrite = wake[1];
    // Nonblocking, so the drain loop in run() stops when the pipe is empty and wake() never blocks
    // on a full pipe.
    if (!setFdFlags(d->wakeRead, O_NONBLOCK) || !setFdFlags(d->wakeWrite, O_NONBLOCK))
        return fail("fcntl");

    {
        std::lock_guard lock(d->mutex);
        d->path = QString::fromLocal8Bit(name);
    }
    // Times restart here, so chunk and frame times count from start() rather than from
    // construction.
    d->startNs = std::chrono::steady_clock::now().time_since_epoch().count();
    // The thread holds a raw Impl pointer; this is sound only because the destructor joins the
    // thread before d is freed.
    d->thread = std::thread([impl = d.get()] { impl->run(); });
    return true;
}

QString BoardSim::devicePath() const
{
    std::lock_guard lock(d->mutex);
    return d->path;
}

void BoardSim::setRule(const QByteArray &letters, const Rule &rule)
{
    std::lock_guard lock(d->mutex);
    // Replaces any earlier rule for the same letters; the key "*" is used for letters that have no
    // rule of their own.
    d->rules.insert(letters, rule);
}

void BoardSim::clearRules()
{
    std::lock_guard lock(d->mutex);
    d->rules.clear();
}

void BoardSim::setBoardInfo(const QByteArray &info)
{
    std::lock_guard lock(d->mutex);
    d->boardInfo = info;
}

void BoardSim::setIrCode(const QByteArray &code8)
{
    std::lock_guard lock(d->mutex);
    d->irCode = code8;
}

void BoardSim::setAnalogPayload(const QByteArray &payload)
{
    std::lock_guard lock(d->mutex);
    d->analog = payload;
}

void BoardSim::setDigitalPayload(const QByteArray &payload)
{
    std::lock_guard lock(d->mutex);
    d->digital = payload;
}

void BoardSim::setPositions(const Positions &positions)
{
    std::lock_guard lock(d->mutex);
    d->positions = positions;
}

BoardSim::Positions BoardSim::positions() const
{
    std::lock_guard lock(d->mutex);
    return d->positions;
}

BoardSim::Positions BoardSim::homes() const
{
    std::lock_guard lock(d->mutex);
    return d->homes;
}

void BoardSim::setMemory(int address, const QByteArray &bytes)
{
    std::lock_guard lock(d->mutex);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d->memory[(address + i) % kMemorySize] = quint8(bytes[i]);
}

void BoardSim::send(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    {
        std::lock_guard lock(d->mutex);
        // A private copy: the caller's array must not share a buffer with this thread.
        d->schedule(d->nowUs(), QByteArray(bytes.constData(), bytes.size()), -1, false);
    }
    // Makes the thread's poll return so it flushes the new bytes without waiting for its current
    // timeout.
    d->wake();
}

QList<Frame> BoardSim::frames() const
{
    std::lock_guard lock(d->mutex);
    return d->frames;
}

QList<Chunk> BoardSim::chunks() const
{
    std::lock_guard lock(d->mutex);
    return d->chunks;
}

QByteArray BoardSim::received() const
{
    std::lock_guard lock(d->mutex);
    return d->received;
}

QByteArray BoardSim::garbage() const
{
    std::lock_guard lock(d->mutex);
    return d->garbage;
}

void BoardSim::clearRecord()
{
    std::lock_guard lock(d->mutex);
    // Adds the removed frames to clearedFrames, so frame ids keep rising across clears.
    d->clearedFrames += d->frames.size();
    d->frames.clear();
    d->chunks.clear();
    d->received.clear();
    d->garbage.clear();
}

bool BoardSim::waitForFrames(int count, int timeoutMs)
{
    std::unique_lock lock(d->mutex);
    // Counts only frames recorded since the last clearRecord; returns false if the count is not
    // reached within timeoutMs.
    return d->framesChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                     [&] { return d->frames.size() >= count; });
}

qint64 BoardSim::nowUs() const
{
    // Takes no lock; only the atomic startNs is read.
    return d->nowUs();
}

BoardSim::Positions BoardSim::defaultPositions()
{
    return {600,  1500, 1500, 1500, 1500, 1950, 2180, 1050, 1050, 1950, 1040, 1950,
            1050, 1960, 1050, 1950, 1950, 820,  1500, 1500, 1500, 1500, 1500, 2400};
}

}  // namespace boardsim
