// Bad input of every kind: generated programs, mutated statements, binary garbage, very
// long lines and numbers out of every range. Each must compile to diagnostics without a
// crash or a hang, and every program line it makes must be one the board reads as
// intended: the exact layout of its statement, every number inside its field.
//
// The loop runs for a bounded time with a fixed seed; ZORVANE_FUZZ_SECONDS and
// ZORVANE_FUZZ_SEED change both for a longer local run.

#include "CompilerTestSupport.h"

#include <QElapsedTimer>
#include <algorithm>
#include <ctime>
#include <functional>
#include <limits>
#include <random>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace compilertest;

namespace {

// ---- what the board expects of a program line ----

class LineReader {
public:
    // Checks one compiled line against three things: the index it must carry, the slot the program
    // was compiled for, and the last line index, which bounds every jump target.
    LineReader(const QByteArray &line, int index, int slot, int lastLine)
        : mLine(line), mIndex(index), mSlot(slot), mLast(lastLine)
    {
    }

    // "" when the line is well formed, else what is wrong with it.
    std::string problem()
    {
        // Line layout: seven fixed bytes, a slot byte at offset 7, the line index as six hex
        // digits at offsets 8 to 13, the statement, then CR LF. At 16 bytes a line holds an empty
        // statement.
        if (!mLine.startsWith("*C01CW0"))
            return "no program-write prefix";
        if (mLine.size() < 16 || !mLine.endsWith("\r\n"))
            return "no CR LF end";
        const QByteArray body = mLine.left(mLine.size() - 2);
        if (body.contains('\r') || body.contains('\n'))
            return "line end inside the line";
        // The slot byte is 48 + slot, so slot 2 is '2' and slot 63, the largest the generator
        // uses, is 'o'.
        if (body[7] != char(48 + mSlot))
            return "wrong slot byte";
        // From here on parsing reads the body only, so the CR LF can never be taken as statement
        // bytes.
        mBody = body;
        mAt = 8;
        int index = -1;
        if (!hex6(index) || index != mIndex)
            return "wrong line index";
        // On failure the message gives the offset where parsing stopped and the whole line in hex,
        // enough to rebuild the case.
        if (!statement())
            return "bad statement at byte " + std::to_string(mAt) + ": " + mLine.toHex(' ').toStdString();
        // A statement must use every byte of the body; otherwise junk after a valid prefix would
        // pass.
        if (mAt != mBody.size())
            return "trailing bytes after the statement";
        return {};
    }

private:
    bool more(int n) const { return mAt + n <= mBody.size(); }
    uint8_t peek() const { return uint8_t(mBody[mAt]); }
    // Consumes b only when it is the next byte and leaves mAt unchanged otherwise, so callers can
    // try alternatives in turn.
    bool take(uint8_t b)
    {
        if (more(1) && peek() == b) {
            ++mAt;
            return true;
        }
        return false;
    }

    // Reads six uppercase hex digits. Lower-case digits fail here even though toInt would accept
    // them, so the compiler must write the upper-case form.
    bool hex6(int &value)
    {
        if (!more(6))
            return false;
        bool ok = false;
        const QByteArray digits = mLine.mid(mAt, 6);
        for (char c : digits)
            if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
                return false;
        value = digits.toInt(&ok, 16);
        mAt += 6;
        return ok;
    }
    // A jump target must name an existing line, from 0 to mLast.
    bool target()
    {
        int t = -1;
        return hex6(t) && t >= 0 && t <= mLast;
    }
    // Each of the n bytes must be 48 to 63, that is 48 plus one four-bit value. For example, 1200
    // is hex 04B0 and is written "04;0", because B is 11 and 48 + 11 is ';'.
    bool digitHex(int n)
    {
        if (!more(n))
            return false;
        for (int i = 0; i < n; ++i)
            if (uint8_t(mBody[mAt + i]) < 48 || uint8_t(mBody[mAt + i]) > 63)
                return false;
        mAt += n;
        return true;
    }
    // A position is two bytes, each 128 plus seven bits, high part first, read as hi * 128 + lo.
    // So 128, 128 is 0, and 139, 220 is 11 * 128 + 92 = 1500. A byte below 128 or a value above
    // max fails.
    bool position(int max)
    {
        if (!more(2))
            return false;
        const int hi = uint8_t(mBody[mAt]) - 128;
        const int lo = uint8_t(mBody[mAt + 1]) - 128;
        if (hi < 0 || lo < 0 || lo > 127 || hi * 128 + lo > max)
            return false;
        mAt += 2;
        return true;
    }
    // An operand is a letter and four nibble bytes. '@' may precede N or V but never R.
    bool operand()
    {
        if (take('@'))
            return (take('N') || take('V')) && digitHex(4);
        return (take('V') || take('R') || take('N')) && digitHex(4);
    }
    // A servo field of a MOVE( line takes one of three forms: a sign with a position up to 3000,
    // 'X' with two 128 bytes, or 'V' with a variable number up to 722.
    bool servoOperand()
    {
        if (take('+') || take('-'))
            return position(3000);
        if (take('X'))
            return take(128) && take(128);
        if (take('V'))
            return position(722);
        return false;
    }

    bool statement()
    {
        if (!more(1))
            return true;  // comment or empty line
        // Each opcode fixes what follows: 23 stands alone, 26 repeats the line's own index, 29
        // carries a target, 31 one count byte of at least 49, and 21 is followed by a second byte
        // that selects the rest.
        const uint8_t op = peek();
        ++mAt;
        switch (op) {
        case 23: return true;
        case 26: {
            int t = -1;
            return hex6(t) && t == mIndex;
        }
        case 29: return target();
        // ++mAt yields the new offset, which is never zero here, so the count byte is consumed and
        // the case reports success.
        case 31: return more(1) && peek() >= 49 && ++mAt;
        case 21: break;
        default: return false;
        }
        if (!more(1))
            return false;
        // After 21, the listed second bytes take no operands. 52 takes a target, 113 one byte from
        // 48 to 71 (0 to 23), and 111 either the whole rest "MOTORSPEED" or a single '0' or '1'.
        const uint8_t second = peek();
        ++mAt;
        switch (second) {
        case 110: case 112: case 114: case 115: case 116: case 117: case 118: case 53: case 119:
            return true;
        case 52: return target();
        case 113: return more(1) && peek() >= 48 && peek() <= 71 && ++mAt;
        case 111:
            if (mBody.mid(mAt) == "MOTORSPEED") {
                mAt += 10;
                return true;
            }
            return take('0') || take('1');
        // 72 holds 24 absolute positions, and 75 holds 24 servo fields and then one operand for
        // the time.
        case 72:
            for (int i = 0; i < 24; ++i)
                if (!position(3000))
                    return false;
            return true;
        case 75:
            for (int i = 0; i < 24; ++i)
                if (!servoOperand())
                    return false;
            return operand();
        // 54 is a chain of operands, each optionally followed by an operator letter, until '=';
        // exactly one operand must follow it. When the bytes run out, operand() fails and the loop
        // ends.
        case 54:
            for (;;) {
                if (!operand())
                    return false;
                if (more(1) && QByteArray("asmdvux").contains(char(peek())))
                    ++mAt;
                if (take('='))
                    return operand();
            }
        // 60 holds two operands and three targets, any of which may be "@@@@@@" instead of a line
        // index.
        case 60:
            if (!operand() || !operand())
                return false;
            for (int i = 0; i < 3; ++i) {
                if (mBody.mid(mAt, 6) == "@@@@@@")
                    mAt += 6;
                else if (!target())
                    return false;
            }
            return true;
        case 57: return digitHex(2);
        // 58 starts with a digit 0 to 7, or with V or R and decimal digits. Digits are taken only
        // while three bytes remain, so two are always left for the closing nibble pair.
        case 58:
            if (more(1) && peek() >= '0' && peek() <= '7') {
                ++mAt;
            } else if (take('V') || take('R')) {
                int digits = 0;
                while (more(3) && peek() >= '0' && peek() <= '9') {
                    ++mAt;
                    ++digits;
                }
                if (digits == 0)
                    return false;
            } else {
                return false;
            }
            return digitHex(2);
        default: return false;
        }
    }

    QByteArray mLine;
    QByteArray mBody;
    int mIndex;
    int mSlot;
    int mLast;
    // Read offset into mBody, advanced by each successful step.
    qsizetype mAt = 0;
};

// Everything a finished compilation must hold, whatever its source.
void expectSound(const ProgClass &p, int slot, const QString &source)
{
    // Failure messages show at most the first 300 characters of the source.
    auto context = [&] { return source.left(300).toStdString(); };
    ASSERT_FALSE(p.mCompileAbort) << context();
    // Both per-line tables must hold exactly one entry for each line from 0 to mLineLast.
    ASSERT_EQ(p.mLineCode.size(), p.mLineLast + 1) << context();
    ASSERT_EQ(p.mLineProg.size(), p.mLineLast + 1) << context();
    QByteArray obj;
    for (int i = 0; i <= p.mLineLast; ++i) {
        const QByteArray &line = p.mLineCode[i];
        obj += line;
        // An empty entry is a line with no code at all, as MOTIONCALL( gives; it adds no bytes to
        // the object.
        if (line.isEmpty())
            continue;
        const std::string problem = LineReader(line, i, slot, p.mLineLast).problem();
        ASSERT_EQ(problem, "") << "line " << i << " of: " << context();
    }
    // The object must be every line in order followed by the end line numbered mLineLast + 1, so a
    // byte added or dropped outside the lines shows here.
    obj += endLine(p.mLineLast + 1, slot);
    ASSERT_EQ(p.mObj, obj) << context();
    // Each diagnostic must point at an existing line, have type 0 or 1 and carry text.
    for (const ErrCmtClass &e : p.mErrCmt) {
        ASSERT_GE(e.mLine, 0) << context();
        ASSERT_LE(e.mLine, p.mLineLast) << context();
        ASSERT_TRUE(e.mType == 0 || e.mType == 1) << context();
        ASSERT_FALSE(e.mCmt.isEmpty()) << context();
    }
}

// ---- generators of bad input ----

class Generator {
public:
    // A fixed seed gives the same sequence of programs on every run, so a failing run can be
    // replayed with the same ZORVANE_FUZZ_SEED.
    explicit Generator(uint32_t seed) : mRng(seed) {}

    // Builds 1 to 12 lines, each ended by LF, CR LF or a lone CR at random. One program in three
    // loses its last character, which can leave no final line end or a bare CR, and one in eight
    // is mutated afterwards.
    QString program()
    {
        QStringList lines;
        const int n = pick(1, 12);
        for (int i = 0; i < n; ++i)
            lines << line();
        QString out;
        for (const QString &l : lines)
            out += l + lineEnd();
        if (chance(3))
            out.chop(1);
        return chance(8) ? mutate(out) : out;
    }

    // Slot 2 one time in four, otherwise any slot from 0 to 63.
    int slot() { return chance(4) ? 2 : pick(0, 63); }

private:
    // Both bounds are inclusive, and chance(n) is true with probability 1 / n.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(mRng); }
    bool chance(int oneIn) { return pick(1, oneIn) == 1; }
    template <typename T, size_t N>
    const T &oneOf(const T (&items)[N])
    {
        return items[size_t(pick(0, int(N) - 1))];
    }

    QString lineEnd()
    {
        static const char *const ends[] = {"\n", "\r\n", "\r"};
        return oneOf(ends);
    }

    QString blanks()
    {
        // Three of the seven entries are empty, so most fields have no blanks around them.
        static const char *const b[] = {"", "", "", " ", "  ", "\t", " \t "};
        return oneOf(b);
    }

    // The ranges sit at edges the compiler checks: around zero, just past 3000, beyond 32 bits,
    // hundreds of nines, past 65535, fractions, exponents up to 400, a leading '+', and 200 to 210
    // around the WAIT( byte limit of 207.
    QString number()
    {
        switch (pick(0, 9)) {
        case 0: return QString::number(pick(-5, 5));
        case 1: return QString::number(pick(0, 3100));
        case 2: return QString::number(pick(-3100, 3100));
        case 3: return QString::number(std::uniform_int_distribution<int64_t>(-5000000000LL, 5000000000LL)(mRng));
        case 4: return QString("9").repeated(pick(10, 400));
        case 5: return QString::number(pick(0, 70000));
        case 6: return QString("%1.%2").arg(pick(-100, 100)).arg(pick(0, 99));
        case 7: return QString("%1e%2").arg(pick(0, 9)).arg(pick(-400, 400));
        case 8: return "+" + QString::number(pick(0, 300));
        default: return QString::number(pick(200, 210));
        }
    }

    // An operand is one of five things: a number, nothing, garbage, a bare prefix, or a prefix
    // with a number. Three of the seven picks give the last form, which closes its parenthesis
    // only one time in four, so "(N" and "(V" are usually left open.
    QString operand()
    {
        static const char *const prefixes[] = {"V", "v", "R", "r", "(N", "(V", "(n", "", "", "X", "x"};
        switch (pick(0, 6)) {
        case 0: return number();
        case 1: return "";
        case 2: return garbage(pick(1, 6));
        case 3: return QString(oneOf(prefixes));
        default: return QString(oneOf(prefixes)) + number() + (chance(4) ? ")" : "");
        }
    }

    QString list(int count)
    {
        QStringList fields;
        for (int i = 0; i < count; ++i)
            fields << blanks() + operand() + blanks();
        return fields.join(',');
    }

    // Operators are chosen at random, including "++" and the empty string, so operands often run
    // together.
    QString expression()
    {
        static const char *const ops[] = {"+", "-", "*", "/", " and ", " or ", " exor ", " AND ", "++", ""};
        QString out = operand();
        const int n = pick(0, 6);
        for (int i = 0; i < n; ++i)
            out += oneOf(ops) + operand();
        return out;
    }

    // One label in ten is 70 to 90 letters long, crossing the 80-byte limit. The others include an
    // empty name, a multi-byte name and one that starts with a colon.
    QString label()
    {
        static const char *const names[] = {"LOOP", "loop", "A", "", "END", "歩く", ":X"};
        return chance(10) ? QString("L").repeated(pick(70, 90)) : QString(oneOf(names));
    }

    QString line()
    {
        static const char *const comparisons[] = {"=", "<", "<=", ">", ">=", "#", "=>", "", "=="};
        static const char *const plain[] = {"HOMEPOS", "POWER", "SOUND", "TORQUESET", "SVREAD", "IRTX",
                                            "SDWRITE", "SDREAD", "RETURN", "FJUMP", "MOTIONCALL", "MOTORSPEED"};
        const QString b = blanks();
        // One of 23 forms, each close to a real statement but often with the wrong count, type or
        // shape of operands; some forms are pure garbage.
        switch (pick(0, 22)) {
        case 0: return b + "MOVE(" + list(pick(0, 30)) + ")";
        case 1: return b + "move (" + list(25) + blanks() + ")";
        case 2: return b + "HOMESET(" + list(pick(0, 28)) + ")";
        case 3: return "HOMESET";
        case 4: return b + oneOf(plain) + (chance(2) ? "(" + operand() + ")" : "");
        case 5: return "MOTORSPEED(" + operand() + ")";
        case 6: return "GETSVSTATUS(" + operand() + ")";
        case 7: return "WAIT" + (chance(4) ? QString() : "(" + operand() + ")");
        case 8: return ":" + label() + (chance(4) ? " ;c" : "");
        case 9: return "JUMP(" + label() + ")";
        case 10: return "CALL(" + label() + ")";
        case 11:
            return "JUMPIF(" + operand() + "," + oneOf(comparisons) + "," + operand()
                   + (chance(5) ? "" : "," + label()) + (chance(5) ? ",x" : "") + ")";
        case 12: return operand() + b + "=" + b + expression();
        case 13: return operand() + "=INPUTD";
        case 14: return operand() + "=INPUTADC(" + operand() + ")";
        case 15: return ";" + garbage(pick(0, 20));
        case 16: return "";
        case 17: return garbage(pick(1, 40));
        case 18: return QString("(").repeated(pick(1, 50)) + list(3) + QString(")").repeated(pick(0, 50));
        case 19: return "MOVE(" + QString(",").repeated(pick(20, 30)) + ")";
        case 20: return operand() + "=" + expression() + "=" + expression();
        case 21: return "V01=" + QString("V02+").repeated(pick(1, 40));
        // A comment that ends in a colon, which must not be taken as a label.
        default: return b + "POWER ;" + garbage(pick(0, 10)) + ":";
        }
    }

    // Each character is one of four kinds: an entry from the table, printable ASCII, any 16-bit
    // code unit, or a digit. The table includes NUL, CR, LF, DEL and non-ASCII characters.
    QString garbage(int n)
    {
        static const char16_t specials[] = {u'(', u')', u',', u'=', u';', u':', u' ', u'\t', u'+', u'-',
                                            u'*', u'/', u'V', u'R', u'N', u'X', u'@', u'#', u'\0', u'\r',
                                            u'\n', u'０', u'ー', u'歩', u'\x7f', u'\xff'};
        QString out;
        for (int i = 0; i < n; ++i) {
            switch (pick(0, 3)) {
            case 0: out += QChar(specials[pick(0, int(std::size(specials)) - 1)]); break;
            case 1: out += QChar(char16_t(pick(0x20, 0x7e))); break;
            case 2: out += QChar(char16_t(pick(0, 0xffff))); break;  // lone surrogates included
            default: out += QChar(char16_t(pick('0', '9'))); break;
            }
        }
        return out;
    }

    // Applies 1 to 8 edits at random positions: removing up to four characters, inserting up to
    // four garbage characters, or replacing one. It stops once the text is empty, since no
    // position can then be picked.
    QString mutate(QString s)
    {
        const int edits = pick(1, 8);
        for (int i = 0; i < edits && !s.isEmpty(); ++i) {
            const int at = pick(0, int(s.size()) - 1);
            switch (pick(0, 2)) {
            case 0: s.remove(at, pick(1, 4)); break;
            case 1: s.insert(at, garbage(pick(1, 4))); break;
            default: s[at] = garbage(1)[0]; break;
            }
        }
        return s;
    }

    std::mt19937 mRng;
};

// Returns the variable's value only when it is set and parses as an integer; otherwise it returns
// fallback.
int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}

class FuzzTest : public CompilerTest {};

TEST_F(FuzzTest, GeneratedProgramsCompileToReadableLines)
{
    // Runs for at least the given seconds and at least 200 programs, whichever takes longer.
    const int seconds = envInt("ZORVANE_FUZZ_SECONDS", 2);
    Generator gen(uint32_t(envInt("ZORVANE_FUZZ_SEED", 20240601)));
    QElapsedTimer clock;
    clock.start();
    int programs = 0;
    while (clock.elapsed() < seconds * 1000 || programs < 200) {
        const QString source = gen.program();
        const int slot = gen.slot();
        // Every third program compiles with caution limits switched on and crossed for all servos
        // (minimum 2500 above maximum -400); the rest compile with limits off.
        if (programs % 3 == 0) {
            PreferModule::gServoErrorOutOfRange = true;
            PreferModule::gServoMaxMinAngle[0].fill(2500);  // crossed limits for every servo
            PreferModule::gServoMaxMinAngle[3].fill(-400);
        } else {
            limitsOff();
        }
        prog.CompileCheck(slot, source);
        expectSound(prog, slot, source);
        // An ASSERT inside expectSound only returns from that function, so this check stops the
        // loop at the first unsound program.
        if (HasFatalFailure())
            return;
        ++programs;
    }
    // Stores the number of programs run in the test report.
    RecordProperty("programs", programs);
}

// Linear, not by a wall-clock bound that a loaded machine breaks: each input is checked at a
// size and at eight times that size, and the larger must cost well under the 64 times a
// quadratic check would. The measure is the compiler's work: the CPU time of this thread (a
// loaded machine that leaves the test waiting for a core does not add to it), best of
// several runs, the two sizes taking turns so both meet the same machine. And both sizes
// allocate from the heap: past the C library's mapping threshold (which moves with what
// was freed last) every large buffer is fresh pages the kernel maps and zeroes, which one
// size would pay for on every run and the other not, and the ratio would measure the
// allocator instead of the compiler.
qint64 threadCpuNs()
{
    // CPU time of this thread only, in nanoseconds.
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// While one of these exists, large blocks come from the heap rather than fresh mappings and freed
// memory stays with the process; the destructor restores the starting values. Copying is deleted
// so that only one object restores them. Outside glibc it does nothing.
class HeapOnlyAllocation {
public:
    HeapOnlyAllocation()
    {
#if defined(__GLIBC__)
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);  // the largest glibc takes
        mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
#endif
    }
    ~HeapOnlyAllocation()
    {
#if defined(__GLIBC__)
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);  // glibc's starting values
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
    }
    HeapOnlyAllocation(const HeapOnlyAllocation &) = delete;
    HeapOnlyAllocation &operator=(const HeapOnlyAllocation &) = delete;
};

TEST_F(FuzzTest, HugeInputsStayLinearAndSound)
{
    // A named input built at a given size; n is the smaller of the two sizes measured.
    struct Case {
        const char *name;
        std::function<QString(int n)> source;
        int n;  // the smaller size
    };
    // Each builder grows one dimension: fields on a line, terms, digits, nesting depth, lines,
    // leading blanks, label length, or NUL characters.
    const Case cases[] = {
        {"one very long line", [](int n) { return QString("MOVE(") + QString("1500,").repeated(n) + ")"; }, 50000},
        {"a long assignment", [](int n) { return "V01=" + QString("1+").repeated(n) + "1"; }, 20000},
        {"an operand of a million digits", [](int n) { return "V01=" + QString("7").repeated(n); }, 150000},
        {"deep parentheses",
         [](int n) { return QString("(").repeated(n) + "V01" + QString(")").repeated(n); }, 100000},
        {"many lines", [](int n) { return QString("JUMP(L)\n:L\nWAIT(500)\n").repeated(n); }, 5000},
        {"blanks and tabs", [](int n) { return QString(" \t").repeated(n) + "POWER"; }, 150000},
        {"a very long label",
         [](int n) { return ":" + QString("A").repeated(n) + "\nJUMP(" + QString("A").repeated(n) + ")"; }, 100000},
        {"nul bytes", [](int n) { return QString(n, QChar(0)); }, 100000},
    };
    // Linear work grows 8 times, quadratic work 64 times. The bound leaves linear work twice
    // its ratio and still catches a quadratic part that costs a sixth of the whole at the
    // smaller size (a copy of the rest of a line per operand, say).
    constexpr int kGrowth = 8;
    constexpr double kAllowed = 16;
    constexpr qint64 kSlackNs = 2'000'000;  // clock and cache noise on the shortest runs
    constexpr int kRuns = 5;
    // Held for the whole test so that every measured run allocates the same way.
    const HeapOnlyAllocation heapOnly;
    // Measures only the compilation on slot 2; the source is built beforehand.
    const auto cpuOf = [&](const QString &source) {
        const qint64 start = threadCpuNs();
        prog.CompileCheck(2, source);
        return threadCpuNs() - start;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString small = c.source(c.n);
        const QString large = c.source(c.n * kGrowth);
        cpuOf(large);  // the heap grows to its size once, outside the measure
        qint64 smallNs = std::numeric_limits<qint64>::max(), largeNs = smallNs;
        // Small and large take turns in each run and only the minimum of five is kept, so a slow
        // spell hits both sizes and is mostly discarded.
        for (int run = 0; run < kRuns; ++run) {
            smallNs = std::min(smallNs, cpuOf(small));
            largeNs = std::min(largeNs, cpuOf(large));
        }
        // For example, 10 ms of CPU at the small size allows 16 * 10 + 2 = 162 ms at eight times
        // the size.
        EXPECT_LE(double(largeNs), kAllowed * double(smallNs) + double(kSlackNs))
            << "far more work than linear: " << smallNs / 1000 << " us of CPU at one size, " << largeNs / 1000
            << " us at " << kGrowth << " times it";
        // prog still holds the last measured compilation, the large one, so its output is checked
        // as well.
        expectSound(prog, 2, large);
    }
}

TEST_F(FuzzTest, EveryOperandFormInEveryStatementGivesReadableLines)
{
    // Values on either side of V722 and V65535, servo numbers, unclosed parentheses, fractions,
    // exponents, blanks and junk.
    const char *const operands[] = {"", "X", "x", "V", "V0", "V722", "V723", "V65535", "V65536", "V-1", "R", "R0",
                                    "R1", "R24", "R25", "R99999", "(N", "(N0", "(N722", "(N723", "(N70000)",
                                    "(V5)", "(V-9", "0", "-1", "1.5", "-0.5", "1e9", "-1e9", "99999999999",
                                    "abc", "1O0", "+", "=", "歩", "V 5", " 7 "};
    const char *const forms[] = {"MOVE(%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1)",
                                 "HOMESET(%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1)",
                                 "MOTORSPEED(%1)", "GETSVSTATUS(%1)", "WAIT(%1)", "JUMPIF(%1,=,%1,L)",
                                 "JUMPIF(V1,<,%1,L)", "%1=%1+%1", "V1=%1 exor %1", "%1=INPUTD", "%1=INPUTADC(%1)",
                                 "V1=INPUTADC(%1)", "JUMP(%1)", "CALL(%1)", ":%1"};
    for (const char *form : forms) {
        for (const char *operand : operands) {
            // QString::arg replaces every %1 with the same operand. The leading ":L" line gives
            // the JUMPIF( forms a label to reach.
            const QString source = ":L\n" + QString(form).arg(QString::fromUtf8(operand));
            SCOPED_TRACE(source.toStdString());
            // Slot 9 exercises the slot byte at a value other than 2.
            prog.CompileCheck(9, source);
            expectSound(prog, 9, source);
        }
    }
}

} // namespace
