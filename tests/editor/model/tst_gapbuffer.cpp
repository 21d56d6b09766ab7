// Gap buffer: sizing rule, bounds, reads across the gap, and the split vector and line-start
// table that the line table is built on.
#include "editor/model/GapBuffer.h"
#include "editor/model/Partitioning.h"
#include "editor/model/SplitVector.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// Reaches the protected state so tests can check the gap does not move needlessly.
class ProbeBuffer : public GapBuffer {
public:
    // gapStart and buffer are protected, so only a subclass can report where the gap stands and
    // how big the storage is.
    int32_t gapAt() const { return gapStart; }
    // The physical size counts the text plus the gap.
    int32_t physical() const { return buffer->Size(); }
};

TEST(GapBuffer, NewBufferIsEmptyAndRefusesRemoval)
{
    ProbeBuffer b;
    EXPECT_EQ(b.Length(), 0);
    EXPECT_EQ(b.GapLength(), 0);
    // Reading past the end of an empty buffer gives an empty string instead of throwing, and
    // removal is refused with false.
    EXPECT_EQ(b.getText(0, 5), QString());
    EXPECT_FALSE(b.remove(0, 1));
    EXPECT_NO_THROW(b.insert(0, QString()));
}

TEST(GapBuffer, SizingRuleWorkedExamples)
{
    {
        ProbeBuffer b;
        b.insert(0, QStringLiteral("abc"));
        EXPECT_EQ(b.Length(), 3);
        // Three characters in an empty buffer allocate 256 slots, which leaves a 253-slot gap.
        EXPECT_EQ(b.GapLength(), 253);
        EXPECT_EQ(b.physical(), 256);
        EXPECT_EQ(b.Stats(), QStringLiteral("buffer physical: 256, logical: 3, gap: 253, lastOp \u00B5s: 0"));
    }
    {
        ProbeBuffer b;
        b.setText(QStringLiteral("abcd"));
        // setText allocates exactly the text's size with no gap, and the empty gap stands at
        // position 2.
        EXPECT_EQ(b.physical(), 4);
        EXPECT_EQ(b.GapLength(), 0);
        EXPECT_EQ(b.gapAt(), 2);
        b.insert(4, QStringLiteral("e"));
        EXPECT_EQ(b.getText(0, 5), QStringLiteral("abcde"));
        // The append grows storage to 260: four old characters, one new one and a 255-slot gap.
        EXPECT_EQ(b.GapLength(), 255);
        EXPECT_EQ(b.physical(), 260);
    }
    {
        // A large deletion leaves a big gap; the next edit cuts it back to max(n, 32).
        ProbeBuffer b;
        b.setText(QString(2000, QLatin1Char('x')));
        b.remove(100, 1000);
        EXPECT_EQ(b.Length(), 1000);
        b.insert(100, QStringLiteral("y"));
        // The 1000-slot gap is cut back to max(1, 32) = 32, and the inserted "y" takes one slot:
        // 1001 + 31 = 1032.
        EXPECT_EQ(b.GapLength(), 31);
        EXPECT_EQ(b.physical(), 1032);
    }
}

TEST(GapBuffer, TypingRefillsTheGapOnlyNowAndThen)
{
    ProbeBuffer b;
    b.setText(QStringLiteral("start"));
    int refills = 0;
    int32_t lastPhysical = b.physical();
    for (int i = 0; i < 1000; ++i) {
        b.insert(3 + i, QStringLiteral("k"));
        if (b.physical() != lastPhysical)
            ++refills;
        lastPhysical = b.physical();
        // The gap follows the typing: after each insert it starts right after the new character.
        EXPECT_EQ(b.gapAt(), 4 + i);
    }
    // 1000 keystrokes may change the storage at most 1000 / 225 + 1 = 5 times.
    EXPECT_LE(refills, 1000 / 225 + 1);
}

TEST(GapBuffer, ReplaceStopsAtTheEndOfText)
{
    GapBuffer b;
    b.setText(QStringLiteral("abc"));
    // A removal length past the end is clipped, so only "bc" goes.
    b.replace(1, 10, QStringLiteral("X"));
    EXPECT_EQ(b.getText(0, 10), QStringLiteral("aX"));
}

TEST(GapBuffer, OutOfRangeIsRefusedWithoutChange)
{
    GapBuffer b;
    b.setText(QStringLiteral("abc"));
    // A position equal to Length is valid and appends.
    b.replace(3, 0, QStringLiteral("d"));  // at Length: appends
    EXPECT_EQ(b.getText(0, 9), QStringLiteral("abcd"));
    b.setText(QStringLiteral("abc"));
    try {
        b.replace(5, 0, QStringLiteral("z"));
        ADD_FAILURE() << "no exception";
    } catch (const BufferIndexError &e) {
        // The message gives the logical length and the refused index.
        EXPECT_EQ(QString::fromStdString(e.what()),
                  QStringLiteral("Tried to access the buffer at invalid index.\nLogic length = 3, index = 5"));
    }
    EXPECT_THROW(b.replace(-1, 0, QStringLiteral("z")), BufferIndexError);
    EXPECT_THROW(b.replace(1, -2, QStringLiteral("z")), BufferIndexError);
    EXPECT_THROW(b.getText(4, 1), BufferIndexError);
    // None of the refused calls changed the text.
    EXPECT_EQ(b.getText(0, 9), QStringLiteral("abc"));

    struct Case {
        int32_t pos;
        int32_t len;
        bool accepted;
        const char *after;
    } cases[] = {
        {-1, 1, false, "abc"}, {4, 1, false, "abc"}, {1, -1, false, "abc"},
        {3, 2, true, "abc"},   {1, 1, true, "ac"},   {0, 99, true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos << "," << c.len);
        GapBuffer t;
        t.setText(QStringLiteral("abc"));
        EXPECT_EQ(t.remove(c.pos, c.len), c.accepted);
        EXPECT_EQ(t.getText(0, 9), QString::fromLatin1(c.after));
    }
}

TEST(GapBuffer, ReadsAreTheSameWhereverTheGapStands)
{
    const QString text = QStringLiteral("0123456789");
    for (int32_t gap = 0; gap <= 10; ++gap) {
        GapBuffer b;
        b.setText(text);
        // Inserting and then removing one character moves the gap to position gap without changing
        // the text.
        b.insert(gap, QStringLiteral("#"));
        b.remove(gap, 1);
        SCOPED_TRACE(gap);
        for (int32_t pos = 0; pos <= 10; ++pos)
            for (int32_t len = -1; len <= 12; ++len)
                ASSERT_EQ(b.getText(pos, len), len < 1 ? QString() : text.mid(pos, len));
        // Out-of-range positions give an empty string.
        EXPECT_EQ(b.getCharAt(10), QString());
        EXPECT_EQ(b.getCharAt(-1), QString());
        EXPECT_EQ(b.getCharAt(9), QStringLiteral("9"));
    }
}

// The search finds what a search of the plain text finds, wherever the gap stands: before,
// after and inside a match.
TEST(GapBuffer, IndexOfMatchesAPlainSearchWhereverTheGapStands)
{
    // Mixed case, a CR LF pair and non-Latin characters test case folding and multi-character
    // needles.
    const QString text = QStringLiteral("MOVE move\r\nMoVe;\u6B69\u304F mo");
    struct Needle {
        const char16_t *text;
        Qt::CaseSensitivity cs;
    } needles[] = {
        {u"move", Qt::CaseInsensitive}, {u"move", Qt::CaseSensitive}, {u"E m", Qt::CaseSensitive},
        {u"\r\n", Qt::CaseSensitive}, {u"\u6B69\u304F", Qt::CaseSensitive}, {u"mo", Qt::CaseInsensitive},
        {u"x", Qt::CaseSensitive}, {u"", Qt::CaseSensitive},
    };
    for (int32_t gap = 0; gap <= text.size(); ++gap) {
        GapBuffer b;
        b.setText(text);
        b.insert(gap, QStringLiteral("#"));
        b.remove(gap, 1);
        for (const Needle &n : needles) {
            const QString needle = QString::fromUtf16(n.text);
            for (int32_t from = -1; from <= text.size() + 1; ++from) {
                // The reference treats an empty needle as not found and clamps a negative start to
                // 0.
                const qsizetype plain = needle.isEmpty() ? -1 : text.indexOf(needle, std::max(from, 0), n.cs);
                ASSERT_EQ(b.indexOf(needle, from, n.cs), plain)
                    << "gap " << gap << " from " << from << " needle " << needle.toStdString();
            }
        }
    }
}

TEST(GapBuffer, ByteAtAndUnusualCharacters)
{
    GapBuffer b;
    b.setText(QString::fromUtf16(u"\u00E9\u0100\u3042"));
    // Only the low 8 bits of each character are returned: 0x00E9 gives 233, 0x0100 gives 0 and
    // 0x3042 gives 0x42 = 66; out-of-range positions give 0.
    EXPECT_EQ(b.getByteAt(0), 233);
    EXPECT_EQ(b.getByteAt(1), 0);
    EXPECT_EQ(b.getByteAt(2), 66);
    EXPECT_EQ(b.getByteAt(-1), 0);
    EXPECT_EQ(b.getByteAt(3), 0);

    // A NUL character is text like any other and survives gap moves.
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    b.setText(withNul);
    b.insert(3, QStringLiteral("c"));
    b.insert(0, QStringLiteral("z"));
    EXPECT_EQ(b.getText(0, 10), QStringLiteral("z") + withNul + QStringLiteral("c"));
}

TEST(GapBuffer, RandomEditsMatchAPlainString)
{
    std::mt19937 rng(7);
    GapBuffer b;
    QString ref;
    for (int step = 0; step < 4000; ++step) {
        // The position can be anything from 0 to the length, so edits land at both ends and
        // everywhere between.
        const int32_t pos = int32_t(rng() % (ref.size() + 1));
        if (rng() % 3 == 0) {
            // A removal may run past the end; both the buffer and QString clip it, so they should
            // stay equal.
            const int32_t len = int32_t(rng() % 40);
            b.remove(pos, len);
            ref.remove(pos, len);
        } else {
            // Inserts are mostly under five characters, but one in eight may be up to 599
            // characters long so that the storage has to grow.
            const QString ins(int(rng() % (rng() % 8 == 0 ? 600 : 5)), QChar(u'a' + char16_t(step % 26)));
            b.insert(pos, ins);
            ref.insert(pos, ins);
        }
        ASSERT_EQ(b.Length(), ref.size());
        ASSERT_EQ(b.getText(0, b.Length()), ref);
        ASSERT_GE(b.GapLength(), 0);
    }
}

// ---- SplitVector and Partitioning ----

TEST(SplitVector, InsertEraseAcrossTheGap)
{
    SplitVector<int> v;
    std::vector<int> ref;
    std::mt19937 rng(3);
    for (int step = 0; step < 3000; ++step) {
        const int at = int(rng() % (ref.size() + 1));
        if (rng() % 3 == 0 && !ref.empty()) {
            // from is clamped to the last element and n to what remains after it, so every erase
            // stays in range.
            const int n = std::min<int>(int(rng() % 4) + 1, int(ref.size()) - std::min<int>(at, int(ref.size()) - 1));
            const int from = std::min<int>(at, int(ref.size()) - 1);
            v.erase(from, n);
            ref.erase(ref.begin() + from, ref.begin() + from + n);
        } else {
            v.insert(at, step);
            ref.insert(ref.begin() + at, step);
        }
        ASSERT_EQ(v.size(), int(ref.size()));
    }
    for (int i = 0; i < v.size(); ++i)
        ASSERT_EQ(v[i], ref[size_t(i)]);
}

// Each row forces one branch of the pending shift: forward, back, flush, and a line
// inserted or removed on either side of the step.
TEST(Partitioning, PendingShiftBranches)
{
    // One hundred lines of ten characters, so line i starts at 10 * i.
    auto fresh = [] {
        Partitioning p;
        for (int i = 0; i < 100; ++i)
            p.appendLine(10);
        return p;
    };
    struct Case {
        const char *name;
        std::vector<std::pair<int, int>> edits;  // (line, delta); delta 0 inserts a line, -99 removes one
    } cases[] = {
        {"same line", {{50, 1}, {50, 1}, {50, -1}}},
        {"forward", {{40, 2}, {45, 3}}},
        {"back a little", {{40, 2}, {35, 3}}},
        {"far back flushes", {{90, 2}, {5, 3}}},
        {"line inserted after step", {{20, 4}, {60, 0}}},
        {"line inserted before step", {{60, 4}, {20, 0}}},
        {"line removed after step", {{20, 4}, {60, -99}}},
        {"line removed before step", {{60, 4}, {20, -99}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Partitioning p = fresh();
        std::vector<int> lengths(100, 10);
        for (auto [line, delta] : c.edits) {
            if (delta == 0) {
                // A line break 4 characters before the end of line - 1.
                p.insertLine(line, p.start(line) - 4);
                lengths.insert(lengths.begin() + line, 4);
                lengths[size_t(line) - 1] -= 4;
            } else if (delta == -99) {
                // Removing a line adds its length to the line before it.
                const int joined = lengths[size_t(line)];
                p.removeLine(line);
                lengths.erase(lengths.begin() + line);
                lengths[size_t(line) - 1] += joined;
            } else {
                // Text added to a line lengthens it and shifts the start of every later line.
                p.insertText(line, delta);
                lengths[size_t(line)] += delta;
            }
        }
        ASSERT_EQ(p.count(), int(lengths.size()));
        int start = 0;
        for (int i = 0; i < p.count(); ++i) {
            // Each start must equal the running sum of the expected lengths, and each start must
            // map back to its line.
            ASSERT_EQ(p.start(i), start) << "line " << i;
            ASSERT_EQ(p.lineFromPosition(start), i);
            start += lengths[size_t(i)];
        }
        EXPECT_EQ(p.total(), start);
        // A negative position gives -1, and a position past the end clamps to the last line.
        EXPECT_EQ(p.lineFromPosition(-1), -1);
        EXPECT_EQ(p.lineFromPosition(start + 5), p.count() - 1);
    }
}

}  // namespace
