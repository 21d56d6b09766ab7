// Ranges, styled segments, placeholders and character selections.
#include "editor/model/CharSelection.h"
#include "editor/model/DataRange.h"

#include <gtest/gtest.h>

namespace {

class CountingRange : public DataRange {
public:
    using DataRange::DataRange;
    int changes = 0;

protected:
    void LengthChanged() override { ++changes; }
};

TEST(DataRange, DescriptionAndTests)
{
    // DebugDescription prints the half-open interval [offset, offset+length[, so offset 3 with
    // length 4 reads "[3,7[" and a default range reads "[0,0[".
    EXPECT_EQ(DataRange(3, 4).DebugDescription(), QStringLiteral("[3,7["));
    EXPECT_EQ(DataRange().DebugDescription(), QStringLiteral("[0,0["));
    // A zero-length range contains no index at all, not even its own offset 5.
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(DataRange(5, 0).InRange(i));
    // Offset 5 with length 3 covers 5, 6 and 7; the end, 8, is excluded because the interval is
    // half-open.
    const DataRange r(5, 3);
    EXPECT_FALSE(r.InRange(4));
    EXPECT_TRUE(r.InRange(5));
    EXPECT_TRUE(r.InRange(7));
    EXPECT_FALSE(r.InRange(8));

    // Each case gives two ranges with the expected overlap and touch results. [3,5[ and [5,8[
    // share only an endpoint, so they touch but do not overlap. An empty range at 5 overlaps [3,8[
    // because it lies inside it, but at the start of [5,8[ it only touches.
    struct Case {
        DataRange a, b;
        bool overlaps, touches;
    } cases[] = {
        {{3, 2}, {5, 3}, false, true},
        {{5, 0}, {3, 5}, true, true},
        {{5, 0}, {5, 3}, false, true},
        {{5, 0}, {5, 0}, false, true},
        {{0, 2}, {5, 3}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.a.DebugDescription() + QStringLiteral(" / ") + c.b.DebugDescription()).toStdString());
        EXPECT_EQ(c.a.OverlapsRange(c.b), c.overlaps);
        EXPECT_EQ(c.a.OverlapsOrTouchesRange(c.b), c.touches);
    }
}

TEST(DataRange, LengthChangedOnlyOnRealChange)
{
    // Length 4 set again and a new offset must not fire the hook; only the change from 4 to 5
    // counts as one call.
    CountingRange r(1, 4);
    EXPECT_EQ(r.changes, 0);
    r.Length(4);
    r.Offset(9);
    EXPECT_EQ(r.changes, 0);
    r.Length(5);
    EXPECT_EQ(r.changes, 1);
}

TEST(TextSegment, ConstructorsAndSplit)
{
    // The constructor takes offset, length, type, text colour, background and style flags;
    // HasBackgroundColor is false for a zero background and true for 0x10.
    EXPECT_FALSE(TextSegment(0, 1, 0, 0xFF, 0, false, false, false).HasBackgroundColor);
    EXPECT_TRUE(TextSegment(0, 1, 0, 0xFF, 0x10, false, false, false).HasBackgroundColor);
    // A default segment has width -1, which marks a width that has not been measured, while
    // rangeOnly starts at width 0.
    EXPECT_EQ(TextSegment().Width, -1);
    EXPECT_EQ(TextSegment::rangeOnly(2, 3)->Width, 0);

    TextSegment s(4, 5, 2, 0x123456, 0x654321, true, false, true);
    s.Width = 30;
    // SplitAtLength(2) keeps the first two characters in s ([4,6[) and returns the rest, [6,9[,
    // with the same type, colours and Bold/Underline flags. Both halves drop the measured width 30
    // back to -1, so they must be measured again.
    auto rest = s.SplitAtLength(2);
    EXPECT_EQ(s.DebugDescription(), QStringLiteral("[4,6["));
    EXPECT_EQ(rest->DebugDescription(), QStringLiteral("[6,9["));
    EXPECT_EQ(rest->Type, 2);
    EXPECT_EQ(rest->TextColor, 0x123456u);
    EXPECT_EQ(rest->BackgroundColor, 0x654321u);
    EXPECT_TRUE(rest->Bold);
    EXPECT_TRUE(rest->Underline);
    EXPECT_EQ(s.Width, -1);
    EXPECT_EQ(rest->Width, -1);
}

TEST(TextPlaceholder, DefaultsInsideAndClone)
{
    // The sixth argument is zero here, so placeholderBackgroundColor takes its default. The next
    // line checks the same value in decimal, while the segment itself keeps background 0 and
    // reports no background. A nonzero sixth argument, as in the 0x123 case, is used as the
    // placeholder colour.
    TextPlaceholder p(10, 6, 11, 4, 0x1, 0, false, false, false);
    EXPECT_EQ(p.placeholderBackgroundColor, 0xE9EFFAu);
    EXPECT_EQ(p.placeholderBackgroundColor, 15331322u);
    EXPECT_EQ(p.Type, 4);
    EXPECT_EQ(p.BackgroundColor, 0u);
    EXPECT_FALSE(p.HasBackgroundColor);
    EXPECT_EQ(TextPlaceholder(0, 2, 0, 1, 0, 0x123, false, false, false).placeholderBackgroundColor, 0x123u);

    // Strictly inside, also when reached through the base class.
    const DataRange &asRange = p;
    // The placeholder covers [10,16[, but its InRange is strict at both ends: 10 and 16 are out
    // and 11..15 are in. This must hold even through a DataRange reference, so the override has to
    // be reached by virtual dispatch.
    EXPECT_FALSE(asRange.InRange(10));
    EXPECT_FALSE(p.inRange(16));
    for (int i = 11; i <= 15; ++i)
        EXPECT_TRUE(asRange.InRange(i));
    // With both ends excluded, a one-character placeholder at 3 contains no index.
    TextPlaceholder one(3, 1, 3, 1, 0, 0, false, false, false);
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(one.inRange(i));

    // Clone must give a TextPlaceholder with its own textRange object (a different address) that
    // describes the same range and carries the same colour.
    auto c = std::dynamic_pointer_cast<TextPlaceholder>(p.Clone());
    ASSERT_TRUE(c);
    EXPECT_NE(&c->textRange, &p.textRange);
    EXPECT_EQ(c->textRange.DebugDescription(), p.textRange.DebugDescription());
    EXPECT_EQ(c->DebugDescription(), p.DebugDescription());
    EXPECT_EQ(c->placeholderBackgroundColor, p.placeholderBackgroundColor);
    // A split placeholder stays a placeholder.
    EXPECT_TRUE(std::dynamic_pointer_cast<TextPlaceholder>(p.SplitAtLength(2)));
}

// ---- character selections ----

CharSelectionPtr sel(int32_t start, int32_t end, Color color, int32_t startLine = 0, int32_t endLine = 2)
{
    // Turns the start/end pair used by the cases into the start-plus-length form that
    // CharSelection takes.
    return std::make_shared<CharSelection>(start, end - start, startLine, endLine, color);
}

TEST(CharSelection, OverlapKinds)
{
    // For each pair, the expected OverlapsSelection(a, b) code. Examples: 0 when [10,20[ only
    // touches [20,30[, 7 for identical ranges, 5 when b lies strictly inside a, and 2 when a lies
    // strictly inside b.
    struct Case {
        int32_t a0, a1, b0, b1, kind;
    } cases[] = {
        {10, 20, 20, 30, 0}, {10, 20, 10, 20, 7}, {10, 20, 12, 14, 5}, {10, 20, 10, 15, 4},
        {10, 20, 15, 25, 1}, {10, 20, 15, 20, 1}, {10, 15, 10, 20, 6}, {15, 20, 10, 20, 3},
        {12, 14, 10, 20, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.a0 << "-" << c.a1 << " vs " << c.b0 << "-" << c.b1);
        EXPECT_EQ(sel(c.a0, c.a1, 1)->OverlapsSelection(*sel(c.b0, c.b1, 1)), c.kind);
    }
    const CharSelection s(0, 5, 2, 4, 1);
    EXPECT_TRUE(s.IsLineIndexInRange(2));
    EXPECT_TRUE(s.IsLineIndexInRange(4));
    EXPECT_FALSE(s.IsLineIndexInRange(5));
    EXPECT_TRUE(s.LosesFocus);
    EXPECT_FALSE(s.Rounded);
}

// ProbeManager exposes the protected Selections vector so describe can list it in stored order.
class ProbeManager : public CharSelectionManager {
public:
    using CharSelectionManager::Selections;
};

// describe writes each selection as its colour (1 is "red", anything else "blue"), its range and
// its line span, joined in stored order.
QString describe(const ProbeManager &m)
{
    QStringList out;
    for (const auto &s : m.Selections)
        out << QStringLiteral("%1%2 L%3-%4").arg(s->SelectionColor == 1 ? QStringLiteral("red") : QStringLiteral("blue"))
                   .arg(s->DebugDescription()).arg(s->StartLine).arg(s->EndLine);
    return out.join(QStringLiteral(", "));
}

// In each case the added selection is returned and appended last. Same-colour overlap merges, for
// example [15,30[ L1-4 and [10,20[ L0-2 give [10,30[ L0-4, while a mere touch keeps both. A
// different colour cuts or splits the old one. In "cuts the end", red [10,20[ keeps [10,15[ and
// its end line becomes the new selection's start line, 0.
TEST(CharSelectionManager, AddMergesCutsAndSplits)
{
    const Color red = 1, blue = 2;
    struct Case {
        const char *name;
        std::vector<CharSelectionPtr> before;
        CharSelectionPtr added;
        const char *after;
    } cases[] = {
        {"same colour merges", {sel(15, 30, red, 1, 4)}, sel(10, 20, red, 0, 2), "red[10,30[ L0-4"},
        {"touching stays apart", {sel(20, 30, red)}, sel(10, 20, red), "red[20,30[ L0-2, red[10,20[ L0-2"},
        {"inside splits", {sel(10, 20, red, 1, 3)}, sel(12, 14, blue, 2, 2),
         "red[10,12[ L1-2, red[14,20[ L2-3, blue[12,14[ L2-2"},
        {"cuts the end", {sel(10, 20, red)}, sel(15, 25, blue), "red[10,15[ L0-0, blue[15,25[ L0-2"},
        {"cuts the start", {sel(10, 20, red)}, sel(5, 15, blue), "red[15,20[ L2-2, blue[5,15[ L0-2"},
        {"same range replaces", {sel(10, 20, red)}, sel(10, 20, blue), "blue[10,20[ L0-2"},
        {"covers two", {sel(10, 20, red), sel(22, 25, 3)}, sel(0, 30, blue), "blue[0,30[ L0-2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProbeManager m;
        for (const auto &s : c.before)
            m.AddSelection(s);
        EXPECT_EQ(m.AddSelection(c.added), c.added);
        EXPECT_EQ(describe(m), QString::fromLatin1(c.after));
        // The count reported by SelectionCount must equal the stored vector's size after every
        // merge or split.
        EXPECT_EQ(m.SelectionCount(), int32_t(m.Selections.size()));
    }
}

TEST(CharSelectionManager, EmptyAndNegativeAreRefused)
{
    CharSelectionManager m;
    m.AddSelection(sel(0, 5, 1));
    // An empty selection (3 to 3) and a negative length are refused with null, and the existing
    // selection is left alone.
    EXPECT_EQ(m.AddSelection(sel(3, 3, 2)), nullptr);
    EXPECT_EQ(m.AddSelection(std::make_shared<CharSelection>(3, -2, 0, 0, 2)), nullptr);
    EXPECT_EQ(m.SelectionCount(), 1);
    EXPECT_EQ(m.SelectionsForLine(2).size(), 1u);
    EXPECT_TRUE(m.SelectionsForLine(7).empty());
    m.Clear();
    EXPECT_EQ(m.SelectionCount(), 0);
}

}  // namespace
