// The highlighter's queue of modified line ranges and the lines lock guard.
#include "ModelFakes.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

// EndOffset is one past the range, so each range prints as inclusive "first-last", e.g. offset 5
// with length 5 gives "5-9".
QString ranges(const ModifiedLineRangeManager &m)
{
    QStringList out;
    for (const DataRange &r : m.ranges())
        out << QStringLiteral("%1-%2").arg(r.Offset()).arg(r.EndOffset() - 1);
    return out.join(QLatin1Char(' '));
}

// Spans are inclusive pairs; {0, 4} becomes AddRange(0, 5).
void fill(ModifiedLineRangeManager &m, std::initializer_list<std::pair<int, int>> spans)
{
    for (auto [first, last] : spans)
        m.AddRange(first, last - first + 1);
}

TEST(ModifiedLineRanges, AddRangeMerges)
{
    struct Case {
        std::initializer_list<std::pair<int, int>> before;
        int first, count;
        const char *after;
    } cases[] = {
        {{{0, 4}}, 5, 1, "0-5"},
        {{{0, 4}}, 2, 1, "0-4"},
        {{{0, 4}, {10, 14}, {20, 24}}, 3, 9, "0-14 20-24"},
        {{{2, 3}, {5, 6}, {40, 41}}, 0, 30, "0-29 40-41"},
        {{{0, 4}, {20, 24}}, 8, 2, "0-4 8-9 20-24"},
        {{{5, 9}}, 3, 0, "5-9"},
        {{{5, 9}}, 3, -4, "5-9"},
        {{{5, 9}}, 1, 3, "1-3 5-9"},
        {{{5, 9}}, 1, 4, "1-9"},
    };
    for (const auto &c : cases) {
        ModifiedLineRangeManager m;
        fill(m, c.before);
        m.AddRange(c.first, c.count);
        EXPECT_EQ(ranges(m), QString::fromLatin1(c.after)) << c.first << "+" << c.count;
    }
}

TEST(ModifiedLineRanges, RemoveLine)
{
    struct Case {
        int line;
        bool removed;
        const char *after;
    } cases[] = {{7, true, "5-6 8-9"}, {5, true, "6-9"}, {9, true, "5-8"}, {4, false, "5-9"}, {10, false, "5-9"}};
    for (const auto &c : cases) {
        ModifiedLineRangeManager m;
        fill(m, {{5, 9}});
        // RemoveLine splits a range around an inner line, trims an end line, and returns false for
        // a line outside every range.
        EXPECT_EQ(m.RemoveLine(c.line), c.removed) << c.line;
        EXPECT_EQ(ranges(m), QString::fromLatin1(c.after)) << c.line;
    }
    ModifiedLineRangeManager one;
    fill(one, {{3, 3}, {8, 9}});
    // Removing the only line of 3-3 drops that range entirely instead of leaving an empty one.
    EXPECT_TRUE(one.RemoveLine(3));
    EXPECT_EQ(one.RangeCount(), 1);
}

TEST(ModifiedLineRanges, RemoveNextLineInOrder)
{
    ModifiedLineRangeManager m;
    fill(m, {{3, 4}, {8, 8}});
    // The -7 sentinel shows the out-parameter is written only when a line is returned; lines come
    // out lowest first across ranges.
    int32_t line = -7;
    std::vector<int32_t> got;
    while (m.RemoveNextLine(line))
        got.push_back(line);
    EXPECT_EQ(got, (std::vector<int32_t>{3, 4, 8}));
    line = -7;
    EXPECT_FALSE(m.RemoveNextLine(line));
    EXPECT_EQ(line, -7);
    m.AddRange(1, 2);
    // Clear empties the manager even after a fresh AddRange.
    m.Clear();
    EXPECT_EQ(m.RangeCount(), 0);
}

TEST(LinesLock, NestsAndLeavesTheLockFree)
{
    EditFieldStub field;
    field.setText(QStringLiteral("a"));
    {
        LinesLock outer(&field);
        // Both guards enter the same lock; the check runs on another thread because a recursive
        // mutex would let this thread in again even if a count were left over.
        LinesLock inner(&field);
    }
    bool free = false;
    std::thread other([&] {
        auto lock = field.lines.linesLock();
        free = lock->try_lock();
        if (free)
            lock->unlock();
    });
    other.join();
    EXPECT_TRUE(free);
}

TEST(LinesLock, ANewLockAfterResetAndTheOldGuardReleasesItsOwn)
{
    EditFieldStub field;
    auto before = field.lines.linesLock();
    // The guard is taken before the reset, so it holds the lock that 'before' points to.
    std::unique_ptr<LinesLock> old = std::make_unique<LinesLock>(&field);
    field.lines.resetLinesLock();
    auto after = field.lines.linesLock();
    EXPECT_NE(before, after);
    {
        // A guard made after the reset enters and leaves 'after'.
        LinesLock fresh(&field);
    }
    old.reset();  // leaves 'before', never touches 'after'
    bool bothFree = false;
    std::thread other([&] {
        bothFree = before->try_lock() && after->try_lock();
        before->unlock();
        after->unlock();
    });
    other.join();
    EXPECT_TRUE(bothFree);
}

TEST(LinesLock, WithoutALineTableNothingIsEntered)
{
    // An owner with no line table: constructing and destroying the guard must not lock anything or
    // dereference the null table.
    struct NoLines : LinesOwner {
        LineManager *private_lines() override { return nullptr; }
    } owner;
    LinesLock guard(&owner);
    SUCCEED();
}

TEST(LinesLock, TwoThreadsAskingAtOnceShareOneLock)
{
    // Fifty rounds give the two threads many chances to ask for the lock at the same moment; each
    // round must hand both threads the same mutex.
    for (int round = 0; round < 50; ++round) {
        GapBuffer b;
        LineManager lines(b, 4);
        std::shared_ptr<std::recursive_mutex> a, c;
        std::thread t1([&] { a = lines.linesLock(); });
        std::thread t2([&] { c = lines.linesLock(); });
        t1.join();
        t2.join();
        ASSERT_EQ(a, c);
    }
}

}  // namespace
