// The simulator is only useful if it frames and answers exactly like the board,
// so these talk to the pty slave with plain POSIX calls, byte for byte.
#include "boardsim/BoardSim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using boardsim::BoardSim;
using boardsim::Rule;

namespace {

// Suite names start with "boardsim" so `ctest -R boardsim` picks them out.
using namespace std::chrono_literals;

// Appends the low eight bits of the byte sum as the check byte. The sum wraps in a quint8, so any
// frame length works.
QByteArray withCheck(QByteArray frame)
{
    quint8 sum = 0;
    for (char c : frame)
        sum += quint8(c);
    frame.append(char(sum));
    return frame;
}

// Encodes a position as two bytes, each offset by 128. For example, 600 gives 128 + 600/128 = 132
// and 128 + 600%128 = 216. The encoding only holds for values below 16384.
QByteArray code(int v)
{
    QByteArray out;
    out.append(char(128 + v / 128));
    out.append(char(128 + v % 128));
    return out;
}

// Emits all 24 codes, starting at index first and wrapping. With first = 4 the order is
// p[4]…p[23], then p[0]…p[3].
QByteArray codes(const BoardSim::Positions &p, int first = 0)
{
    QByteArray out;
    for (int i = 0; i < BoardSim::ServoCount; ++i)
        out += code(p[(first + i) % BoardSim::ServoCount]);
    return out;
}

// The explicit length is required: the one-argument constructor would stop at the first NUL and
// give a one-byte frame.
const QByteArray kStop("\x80\0\0\0\0\0\0\0", 8);
// Looks like the start of a frame twice before it isn't.
const QByteArray kGarbage("\x01xyz*C\x80\0", 8);

class boardsimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        // A failed ASSERT here ends SetUp, so openSlave never runs and fd stays -1 for TearDown.
        // start must come first, because openSlave uses devicePath().
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        openSlave();
    }

    void TearDown() override
    {
        if (fd >= 0)
            ::close(fd);
    }

    void openSlave()
    {
        // O_NOCTTY keeps the slave from becoming the test process's controlling terminal.
        // O_NONBLOCK keeps read() from blocking after poll has reported data.
        fd = ::open(sim.devicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        // Like every ASSERT in a void helper, a failure returns from this helper only. The calling
        // test goes on but is marked failed.
        ASSERT_GE(fd, 0) << sim.devicePath().toStdString();
    }

    void put(const QByteArray &data)
    {
        // A short write counts as a failure, so each slice reaches the pty in one call.
        ASSERT_EQ(::write(fd, data.constData(), data.size()), data.size());
    }

    // Reads until want bytes arrived or the time is up; returns what came.
    QByteArray readUpTo(qsizetype want, int timeoutMs = 2000)
    {
        QByteArray got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // Each read is capped at the bytes still wanted, so nothing beyond want is consumed and
        // left bytes stay for the next read. A poll timeout or error ends the loop with what came
        // so far.
        while (got.size() < want) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, int(left.count())) <= 0)
                break;
            char buf[512];
            const ssize_t n = ::read(fd, buf, std::min<qsizetype>(sizeof buf, want - got.size()));
            if (n > 0)
                got.append(buf, n);
        }
        return got;
    }

    // Everything that arrives within ms.
    QByteArray readFor(int ms)
    {
        // A request of 1 MiB is never met in practice, so this reads until the time is up.
        return readUpTo(1 << 20, ms);
    }

    // The exact reply: want bytes, then silence.
    QByteArray readReply(qsizetype want)
    {
        QByteArray got = readUpTo(want);
        // Reading on for another 100 ms catches any extra bytes, so a reply that is too long fails
        // the comparison instead of passing.
        got += readFor(100);
        return got;
    }

    BoardSim sim;
    int fd = -1;
};

// ---- Framing and reply forms -------------------------------------------------

struct ReplyCase {
    const char *name;
    // Each slice goes out in its own write() call, giving the simulator separate reads to
    // reassemble.
    QList<QByteArray> writes;  // written one after another, 20 ms apart
    QByteArray reply;
    // Letters of the frames expected in the record, in order.
    QList<QByteArray> letters;
    // The exact bytes the simulator should report as skipped.
    QByteArray garbage;
    // Optional; it runs before anything is written.
    std::function<void(BoardSim &)> setup;
};

// gtest prints a parameter with this, so failures show the case name rather than raw bytes.
void PrintTo(const ReplyCase &c, std::ostream *os)
{
    *os << c.name;
}

BoardSim::Positions customPositions()
{
    BoardSim::Positions p;
    p.fill(1500);
    p[0] = 600;
    // 127 encodes as 128+0 and 128+127, the highest low byte.
    p[7] = 127;  // low byte at its top
    // 128 encodes as 128+1 and 128+0.
    p[8] = 128;  // low byte wraps to 0
    p[23] = 2400;
    return p;
}

// Most replies echo "*A01" and the letters. In the RR and STOP cases the bytes after the first
// byte carry no echo.
const ReplyCase kReplyCases[] = {
    {"BoardInfo", {"*C01MR+DATA\r\n"}, "\x06*A01MR+ZRV-CTRL V1.00\r\n", {"MR"}, {}, {}},
    {"BoardInfoSetByTest", {"*C01MR+DATA\r\n"}, "\x06*A01MR+OTHER V2\r\n", {"MR"}, {},
     [](BoardSim &s) { s.setBoardInfo("+OTHER V2"); }},
    {"DefaultPositions", {"*C01SR\r\n"}, "\x06*A01SR" + codes(BoardSim::defaultPositions()) + "\r\n",
     {"SR"}, {}, {}},
    {"PositionsReadBackAfterSet",
     {"*C01SS" + codes(customPositions()) + "\r\n", "*C01SG\r\n"},
     "\x06*A01SS\r\n\x06*A01SG" + codes(customPositions()) + "\r\n", {"SS", "SG"}, {}, {}},
    {"MemoryDumpWithCheckByte", {withCheck("*C01MD0462\r\n")},
     "\x06*A01MD0462B1B8BFC6CDD4DBE2E9F0F7FE050C131A\r\n", {"MD"}, {}, {}},
    {"MemoryDumpHighDigitsAndSetBytes", {withCheck("*C01MD1:3?\r\n")},
     "\x06*A01MD1:3?0102CAD1D8DFE6EDF4FB020910171E25\r\n", {"MD"}, {},
     [](BoardSim &s) { s.setMemory(0x1A3F, "\x01\x02"); }},
    {"CheckByteInItsOwnRead", {"*C01MD0462\r\n", withCheck("*C01MD0462\r\n").right(1)},
     "\x06*A01MD0462B1B8BFC6CDD4DBE2E9F0F7FE050C131A\r\n", {"MD"}, {}, {}},
    {"InfraredIsNotGeneric", {"*C01RR\r\n"}, "\x06" "12AB34CD\r\n", {"RR"}, {}, {}},
    {"StopFrame", {kStop}, "\x06\r\n", {"STOP"}, {}, {}},
    {"StopFrameSplit", {kStop.left(3), kStop.mid(3)}, "\x06\r\n", {"STOP"}, {}, {}},
    {"AnalogWithCheckByte", {withCheck("*C01AI\r\n")},
     "\x06*A01AI05120256076801000000102304000333\r\n", {"AI"}, {}, {}},
    {"DigitalSetByTest", {withCheck("*C01DI\r\n")}, "\x06*A01DI0011\r\n", {"DI"}, {},
     [](BoardSim &s) { s.setDigitalPayload("0011"); }},
    {"GroupStatus", {"*C01CA4\r\n"}, "\x06*A01CA" + codes(BoardSim::defaultPositions(), 4) + "\r\n",
     {"CA"}, {}, {}},
    {"GarbageThenFrame", {kGarbage + "*C01TM\r\n"}, "\x06*A01TM\r\n", {"TM"},
     kGarbage, {}},
    {"FrameSplitAcrossReads", {"*C0", "1MR+DATA\r", "\n"}, "\x06*A01MR+ZRV-CTRL V1.00\r\n", {"MR"},
     {}, {}},
    {"LoneCrAndLfStayInPayload", {"*C01ZZ\n\r\x0d\x80\r\n"}, "\x06*A01ZZ\r\n", {"ZZ"}, {}, {}},
    {"BackToBackFrames", {"*C01TS\r\n*C01GS\r\n" + kStop}, "\x06*A01TS\r\n\x06*A01GS\r\n\x06\r\n",
     {"TS", "GS", "STOP"}, {}, {}},
};

class ReplyTest : public boardsimTest, public ::testing::WithParamInterface<ReplyCase> {
};

TEST_P(ReplyTest, AnswersExactly)
{
    const ReplyCase &c = GetParam();
    if (c.setup)
        c.setup(sim);
    for (const QByteArray &slice : c.writes) {
        put(slice);
        std::this_thread::sleep_for(20ms);
    }
    // Comparing hex with spaces makes a mismatch print as readable bytes.
    EXPECT_EQ(readReply(c.reply.size()).toHex(' '), c.reply.toHex(' '));

    ASSERT_TRUE(sim.waitForFrames(int(c.letters.size()), 1000));
    const QList<boardsim::Frame> frames = sim.frames();
    QList<QByteArray> letters;
    for (const auto &f : frames) {
        letters.append(f.letters);
        // Every frame here must pass; frames that carry no check byte count as passing.
        EXPECT_TRUE(f.checkOk) << f.bytes.toHex(' ').constData();
    }
    EXPECT_EQ(letters, c.letters);
    EXPECT_EQ(sim.garbage().toHex(' '), c.garbage.toHex(' '));
}

// Each instance is named after its case, so a single case can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(boardsimFrames, ReplyTest, ::testing::ValuesIn(kReplyCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(boardsimTest, PositionCodesMatchTheBoardsEncoding)
{
    // Hand-worked values, so a shared mistake in code() above would still show.
    EXPECT_EQ(code(600), QByteArray("\x84\xD8"));
    // 1500 = 11*128 + 92, so the bytes are 128+11 and 128+92.
    EXPECT_EQ(code(1500), QByteArray("\x8B\xDC"));
    put("*C01SR\r\n");
    // The first 7 reply bytes are the 0x06 byte and "*A01SR". The next four bytes are the codes of
    // servos 0 and 1.
    EXPECT_EQ(readReply(56).mid(7, 4), QByteArray("\x84\xD8\x8B\xDC"));
}

TEST_F(boardsimTest, StoresPositionsAndHomes)
{
    put("*C01SS" + codes(customPositions()) + "\r\n");
    put("*C01HS" + codes(customPositions(), 1) + "\r\n");
    // Each of the two replies is 9 bytes: 0x06, "*A01", two letters, CR LF.
    readReply(2 * 9);
    ASSERT_TRUE(sim.waitForFrames(2, 1000));
    EXPECT_EQ(sim.positions(), customPositions());
    const BoardSim::Positions homes = sim.homes();
    // HS was sent rotated by one, so payload slot 0 carries custom position 1.
    EXPECT_EQ(homes[0], customPositions()[1]);
    EXPECT_EQ(homes[22], customPositions()[23]);

    // A list of the wrong length must not move anything.
    put("*C01SS" + code(700) + "\r\n");
    // The reply is drained so it cannot show up in a later read. The rejected frame is still
    // recorded as the third.
    readReply(9);
    ASSERT_TRUE(sim.waitForFrames(3, 1000));
    EXPECT_EQ(sim.positions(), customPositions());
}

// ---- Rules ---------------------------------------------------------------------

Rule makeRule(const std::function<void(Rule &)> &f)
{
    // Lets the const case table set only the fields each case needs, leaving the rest at their
    // defaults.
    Rule r;
    f(r);
    return r;
}

struct RuleCase {
    const char *name;
    QByteArray letters;
    Rule rule;
    QByteArray sent;
    // The test waits for this many recorded frames before reading, so silence is judged only after
    // the simulator has handled the frames.
    int frames;
    QByteArray reply;
};

void PrintTo(const RuleCase &c, std::ostream *os)
{
    *os << c.name;
}

const QByteArray kMr = "*C01MR+DATA\r\n";
const QByteArray kMrReply = "\x06*A01MR+ZRV-CTRL V1.00\r\n";

// Replies are compared byte for byte. With an empty reply, the test passes only if 100 ms of
// silence follow.
const RuleCase kRuleCases[] = {
    {"Truncate", "MR", makeRule([](Rule &r) { r.truncateTo = 5; }), kMr, 1, "\x06*A01"},
    {"TruncateToNothing", "MR", makeRule([](Rule &r) { r.truncateTo = 0; }), kMr, 1, ""},
    {"Withhold", "MR", makeRule([](Rule &r) { r.withhold = true; }), kMr, 1, ""},
    {"ReplaceWith", "MR", makeRule([](Rule &r) { r.replaceWith = QByteArray("\x15\r\n"); }), kMr, 1,
     "\x15\r\n"},
    {"ReplaceThenTruncate", "MR",
     makeRule([](Rule &r) {
         r.replaceWith = QByteArray("abcdef");
         // The truncation applies to the replacement: "abcdef" becomes "ab".
         r.truncateTo = 2;
     }),
     kMr, 1, "ab"},
    {"TimesThenDropped", "MR",
     makeRule([](Rule &r) {
         r.withhold = true;
         // The first two MR frames get nothing; the third gets the usual reply.
         r.times = 2;
     }),
     kMr + kMr + kMr, 3, kMrReply},
    {"AfterAnswersTheFirstFramesAsUsual", "MR",
     makeRule([](Rule &r) {
         r.replaceWith = QByteArray("X");
         // Frame one is answered as usual, frame two gets "X", and frame three is answered as
         // usual because times is used up.
         r.after = 1;
         r.times = 1;
     }),
     kMr + kMr + kMr, 3, kMrReply + "X" + kMrReply},
    {"ChunksKeepTheBytes", "MR",
     makeRule([](Rule &r) { r.chunkSizes = {1, 3, 0, 5}; }), kMr, 1, kMrReply},
    {"ChunksLongerThanReply", "STOP", makeRule([](Rule &r) { r.chunkSizes = {2, 10, 10}; }), kStop,
     1, "\x06\r\n"},
    {"StopFrameRule", "STOP", makeRule([](Rule &r) { r.replaceWith = QByteArray("X"); }), kStop, 1,
     "X"},
    {"OnlyItsOwnLetters", "MR", makeRule([](Rule &r) { r.withhold = true; }), "*C01SV\r\n" + kMr, 2,
     "\x06*A01SV\r\n"},
    {"WildcardForTheRest", "*", makeRule([](Rule &r) { r.withhold = true; }), "*C01RR\r\n" + kStop,
     2, ""},
};

class RuleTest : public boardsimTest, public ::testing::WithParamInterface<RuleCase> {
};

TEST_P(RuleTest, ShapesTheReply)
{
    const RuleCase &c = GetParam();
    sim.setRule(c.letters, c.rule);
    put(c.sent);
    // Without this wait, an empty read could pass before the frame had even been parsed.
    ASSERT_TRUE(sim.waitForFrames(c.frames, 1000));
    EXPECT_EQ(readReply(c.reply.size()).toHex(' '), c.reply.toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(boardsimRules, RuleTest, ::testing::ValuesIn(kRuleCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(boardsimTest, WildcardYieldsToARuleOfItsOwn)
{
    Rule silent;
    silent.withhold = true;
    sim.setRule("*", silent);
    // A default Rule answers normally. Because RR has a rule of its own, the wildcard does not
    // silence it.
    sim.setRule("RR", Rule{});
    put("*C01RR\r\n*C01MR\r\n");
    ASSERT_TRUE(sim.waitForFrames(2, 1000));
    // Only RR's 11-byte reply arrives; the MR reply stays withheld under the wildcard.
    EXPECT_EQ(readReply(11), QByteArray("\x06" "12AB34CD\r\n"));

    sim.clearRules();
    put(kMr);
    // After clearRules the wildcard is gone and MR is answered again.
    EXPECT_EQ(readReply(kMrReply.size()), kMrReply);
}

TEST_F(boardsimTest, DelayedReplyDoesNotHoldUpReading)
{
    // The delay is long against a loaded machine's stalls, so the order is never a race.
    Rule slow;
    slow.delayMs = 1500;
    sim.setRule("MR", slow);
    put(kMr);
    put("*C01TM\r\n");

    // The later, undelayed frame is answered first.
    EXPECT_EQ(readUpTo(9, 1200), QByteArray("\x06*A01TM\r\n"));
    EXPECT_EQ(readReply(kMrReply.size()), kMrReply);

    const QList<boardsim::Frame> f = sim.frames();
    ASSERT_EQ(f.size(), 2);
    EXPECT_GE(f[0].replyDoneUs - f[0].receivedUs, 1'500'000);
    // TM was received before MR's delay ran out, which shows that reading went on during the
    // delay.
    EXPECT_LT(f[1].receivedUs, f[0].receivedUs + 1'500'000);
    EXPECT_LT(f[1].replyDoneUs, f[0].replyDoneUs);
}

TEST_F(boardsimTest, ChunksArriveWithGaps)
{
    Rule chunked;
    // The sizes give a first chunk of 4 bytes; the rest goes in a second chunk 1000 ms later.
    chunked.chunkSizes = {4};
    chunked.chunkGapMs = 1000;  // long against a loaded machine's stalls
    sim.setRule("MR", chunked);
    put(kMr);

    EXPECT_EQ(readUpTo(4), kMrReply.left(4));
    // The gap is still running, so nothing may arrive within 80 ms.
    EXPECT_EQ(readFor(80), QByteArray());
    EXPECT_EQ(readReply(kMrReply.size() - 4), kMrReply.mid(4));

    const boardsim::Frame f = sim.frames().value(0);
    EXPECT_GE(f.replyDoneUs - f.receivedUs, 1'000'000);
}

TEST_F(boardsimTest, WithheldReplyHasNoDoneTime)
{
    Rule r;
    r.withhold = true;
    sim.setRule("MR", r);
    put(kMr);
    ASSERT_TRUE(sim.waitForFrames(1, 1000));
    EXPECT_EQ(readFor(150), QByteArray());
    // -1 marks a frame whose reply never finished being written.
    EXPECT_EQ(sim.frames().value(0).replyDoneUs, -1);
}

// ---- Recording -----------------------------------------------------------------

TEST_F(boardsimTest, RecordsFramesChunksAndTimes)
{
    // The correct check byte is swapped for 0x00, so the frame is recorded with checkOk false.
    const QByteArray badAi = withCheck("*C01AI\r\n").chopped(1) + char(0x00);
    const qint64 before = sim.nowUs();
    // The two leading bytes are not a frame start, so they land in garbage().
    put("zz" + kMr);
    // The second frame goes out only once the first was read, so the two reads stay apart
    // even when the simulator's thread is woken late.
    ASSERT_TRUE(sim.waitForFrames(1, 2000));
    std::this_thread::sleep_for(30ms);
    put(badAi);
    ASSERT_TRUE(sim.waitForFrames(2, 1000));
    // Drains both replies. The AI reply with the default payload is 41 bytes: 7 header bytes, 32
    // digits, CR LF.
    readReply(kMrReply.size() + 41);
    const qint64 after = sim.nowUs();

    const QList<boardsim::Frame> f = sim.frames();
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[0].letters, "MR");
    EXPECT_EQ(f[0].bytes, kMr);
    EXPECT_EQ(f[1].bytes, badAi);
    EXPECT_FALSE(f[1].checkOk);
    EXPECT_LE(before, f[0].receivedUs);
    EXPECT_LE(f[0].receivedUs, f[0].replyDoneUs);
    // The 30 ms pause before the second write leaves margin over this 20 ms bound.
    EXPECT_GE(f[1].receivedUs - f[0].receivedUs, 20'000);
    EXPECT_LE(f[1].replyDoneUs, after);
    EXPECT_EQ(sim.garbage(), "zz");

    const QList<boardsim::Chunk> chunks = sim.chunks();
    // The two writes happen apart, so the record holds at least two chunks.
    ASSERT_GE(chunks.size(), 2);
    QByteArray joined;
    for (qsizetype i = 0; i < chunks.size(); ++i) {
        joined += chunks[i].bytes;
        if (i > 0) {
            EXPECT_LE(chunks[i - 1].atUs, chunks[i].atUs);
        }
    }
    EXPECT_EQ(joined, "zz" + kMr + badAi);
    // received() is the concatenation of all chunks in order.
    EXPECT_EQ(sim.received(), joined);
}

TEST_F(boardsimTest, ClearRecordKeepsLateRepliesOffNewFrames)
{
    Rule slow;
    slow.delayMs = 1500;  // long against a loaded machine's stalls: the TM reply comes first
    sim.setRule("MR", slow);
    put(kMr);
    ASSERT_TRUE(sim.waitForFrames(1, 1000));
    // Clears the record while the delayed MR reply is still pending.
    sim.clearRecord();
    EXPECT_TRUE(sim.frames().isEmpty());
    EXPECT_TRUE(sim.received().isEmpty());
    EXPECT_TRUE(sim.chunks().isEmpty());

    put("*C01TM\r\n");
    EXPECT_EQ(readUpTo(9), QByteArray("\x06*A01TM\r\n"));
    ASSERT_TRUE(sim.waitForFrames(1, 1000));
    const qint64 done = sim.frames().value(0).replyDoneUs;
    EXPECT_NE(done, -1);

    EXPECT_EQ(readReply(kMrReply.size()), kMrReply);  // the cleared frame's reply still goes out
    const QList<boardsim::Frame> f = sim.frames();
    ASSERT_EQ(f.size(), 1);
    EXPECT_EQ(f[0].letters, "TM");
    // The late MR reply left the new TM frame's done time unchanged.
    EXPECT_EQ(f[0].replyDoneUs, done);
}

TEST_F(boardsimTest, WaitForFramesTimesOut)
{
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(sim.waitForFrames(1, 100));
    // A false result must come only after the full timeout.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 100ms);
}

// ---- The port itself -------------------------------------------------------------

TEST_F(boardsimTest, SurvivesThePortBeingClosedAndReopened)
{
    put(kMr);
    EXPECT_EQ(readReply(kMrReply.size()), kMrReply);
    ::close(fd);
    fd = -1;
    // Gives the simulator's thread time to see the close before the port is reopened.
    std::this_thread::sleep_for(50ms);

    openSlave();
    put(kMr);
    EXPECT_EQ(readReply(kMrReply.size()), kMrReply);
    // Frames recorded before and after the reopen are both kept.
    EXPECT_EQ(sim.frames().size(), 2);
}

TEST_F(boardsimTest, SendsUnsolicitedBytes)
{
    const QByteArray unasked("\x06*A01MR junk\r\n");
    // No frame is sent first; the bytes must arrive unchanged and with nothing after them.
    sim.send(unasked);
    EXPECT_EQ(readReply(unasked.size()), unasked);
}

}  // namespace
