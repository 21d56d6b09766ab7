// One line: plain parsing, highlighting through a definition, block state, placeholders,
// attributes shared with an adopting line.
#include "ModelFakes.h"
#include "editor/model/TextLine.h"

#include <gtest/gtest.h>

namespace {

// ProbeLine opens up the protected ParseLine and TABCHAR for direct checks.
class ProbeLine : public TextLine {
public:
    using TextLine::TextLine;
    using TextLine::ParseLine;
    using TextLine::TABCHAR;
};

// Seg reduces a segment to offset, length and type; the defaulted == lets EXPECT_EQ compare whole
// vectors, and PrintTo makes failures readable.
struct Seg {
    int32_t offset, length, type;
    bool operator==(const Seg &) const = default;
};

void PrintTo(const Seg &s, std::ostream *os)
{
    *os << "(" << s.offset << "," << s.length << "," << s.type << ")";
}

std::vector<Seg> segs(const TextLine &line)
{
    std::vector<Seg> out;
    for (const auto &s : line.segments())
        out.push_back({s->Offset(), s->Length(), s->Type});
    return out;
}

// The expected types show how the plain parse splits a line. A run of other characters is one type
// 0 segment, each space is its own type 1 segment and each tab is type 2. A line end is type 3,
// and CR LF forms one segment of length 2. An empty line gives no segments.
TEST(TextLine, ParseLineSplitsWhitespaceAndLineEnds)
{
    struct Case {
        const char16_t *text;
        std::vector<Seg> expected;
    } cases[] = {
        {u"a\tb  c\r\n", {{0, 1, 0}, {1, 1, 2}, {2, 1, 0}, {3, 1, 1}, {4, 1, 1}, {5, 1, 0}, {6, 2, 3}}},
        {u"abc", {{0, 3, 0}}},
        {u"  \n", {{0, 1, 1}, {1, 1, 1}, {2, 1, 3}}},
        {u"\r\n", {{0, 2, 3}}},
        {u"ab\r", {{0, 2, 0}, {2, 1, 3}}},
        {u"", {}},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        GapBuffer b;
        // The "xx" prefix puts the line at buffer offset 2, while the expected offsets start at 0,
        // so segment offsets are relative to the line start.
        b.setText(QStringLiteral("xx") + text);
        ProbeLine line(2, int32_t(text.size()), 0, 4, 0, -1);
        // Every segment produced by the plain parse takes the colour passed in, has no background
        // and has an unmeasured width.
        line.ParseLine(b, 0x112233);
        EXPECT_EQ(segs(line), c.expected);
        for (const auto &s : line.segments()) {
            EXPECT_EQ(s->TextColor, 0x112233u);
            EXPECT_FALSE(s->HasBackgroundColor);
            EXPECT_EQ(s->Width, -1);
        }
    }
}

TEST(TextLine, HighlightAppendsACarriageReturnAndDropsIt)
{
    FakeDefinition def;
    GapBuffer b;
    b.setText(QStringLiteral("abc"));
    TextLine line(0, 3, 0, 4, 0, -1);
    // No context is left open after "abc", so Highlight returns null and the line is marked
    // highlighted; a trailing CR still comes out as a separate type 3 segment.
    EXPECT_EQ(line.Highlight(&def, b, nullptr, 0), nullptr);
    EXPECT_EQ(segs(line), (std::vector<Seg>{{0, 3, 0}}));
    EXPECT_TRUE(line.isHighlighted());

    b.setText(QStringLiteral("abc\r"));
    TextLine withEnd(0, 4, 1, 4, 0, -1);
    withEnd.Highlight(&def, b, nullptr, 0);
    EXPECT_EQ(segs(withEnd), (std::vector<Seg>{{0, 3, 0}, {3, 1, 3}}));

    // A context open at the end is returned and kept; symbols come from the line text.
    b.setText(QStringLiteral("say \"hi @x\n"));
    TextLine open(0, 11, 1, 4, 0, -1);
    EXPECT_EQ(open.Highlight(&def, b, nullptr, 0), def.stringContext);
    EXPECT_EQ(open.Context, def.stringContext);
    ASSERT_TRUE(open.LineSymbols);
    EXPECT_TRUE(open.LineSymbols->contains(QStringLiteral("@x")));
}

TEST(TextLine, HighlightOfEmptyOrUndefinedKeepsContext)
{
    FakeDefinition def;
    GapBuffer b;
    b.setText(QStringLiteral("ab"));
    TextLine line(0, 2, 0, 4, 0, -1);
    line.Context = def.stringContext;
    // With a null definition, Highlight returns null and leaves the earlier Context in place. The
    // line stays unhighlighted and gets the plain parse in the fallback colour 0x55.
    EXPECT_EQ(line.Highlight(nullptr, b, nullptr, 0x55), nullptr);
    EXPECT_EQ(line.Context, def.stringContext);
    EXPECT_FALSE(line.isHighlighted());
    EXPECT_EQ(line.segments().front()->TextColor, 0x55u);

    // A zero-length line never reaches the definition (highlightCalls stays 0): it gets no
    // segments, no symbols and keeps its Context.
    TextLine empty(2, 0, 0, 4, 0, -1);
    empty.Context = def.stringContext;
    EXPECT_EQ(empty.Highlight(&def, b, nullptr, 0), nullptr);
    EXPECT_TRUE(empty.segments().empty());
    EXPECT_EQ(empty.LineSymbols, nullptr);
    EXPECT_EQ(empty.Context, def.stringContext);
    EXPECT_EQ(def.highlightCalls, 0);
}

TEST(TextLine, LengthChangeMarksDirty)
{
    TextLine line(0, 3, 0, 4, 0, -1);
    EXPECT_FALSE(line.isDirty);
    // The Length setter marks the line dirty only when the value really changes, so 3 to 3 leaves
    // it clean and 3 to 4 does not.
    line.Length(3);
    EXPECT_FALSE(line.isDirty);
    line.Length(4);
    EXPECT_TRUE(line.isDirty);
}

TEST(TextLine, IndentationState)
{
    FakeDefinition def;
    TextLine line(0, 5, 1, 4, 0, -1);
    // The first update and reset set a baseline; updating again with the same inputs must then
    // report no change.
    line.UpdateIndentationState(&def, QString(), QStringLiteral("plain"));
    line.ChangedIndentStateAndReset();
    line.UpdateIndentationState(&def, QString(), QStringLiteral("plain"));
    EXPECT_FALSE(line.ChangedIndentStateAndReset());

    // An incoming state "q" on a plain line passes straight through to the outgoing state. The
    // change flag reads true once, and reading it clears it.
    line.UpdateIndentationState(&def, QStringLiteral("q"), QStringLiteral("plain"));
    EXPECT_EQ(line.IndentationStateIn(), QStringLiteral("q"));
    EXPECT_EQ(line.IndentationStateOut(), QStringLiteral("q"));
    EXPECT_TRUE(line.ChangedIndentStateAndReset());
    EXPECT_FALSE(line.ChangedIndentStateAndReset());

    TextLine opener(0, 5, 1, 4, 0, -1);
    // Per FakeDefinition, a line "if {" opens a block: indentation 1, block start, and outgoing
    // state "b". "} else {" is both a block end and a block start.
    opener.UpdateIndentationState(&def, QString(), QStringLiteral("if {"));
    EXPECT_EQ(opener.blockIndentation(), 1);
    EXPECT_TRUE(opener.isBlockStart());
    EXPECT_FALSE(opener.isBlockEnd);
    EXPECT_EQ(opener.IndentationStateOut(), QStringLiteral("b"));

    TextLine both(0, 5, 1, 4, 0, -1);
    both.UpdateIndentationState(&def, QString(), QStringLiteral("} else {"));
    EXPECT_TRUE(both.isBlockStart());
    EXPECT_TRUE(both.isBlockEnd);

    // A zero-length line ignores the text handed in, so "{" opens no block there.
    TextLine empty(0, 0, 0, 4, 0, -1);
    empty.UpdateIndentationState(&def, QString(), QStringLiteral("{"));
    EXPECT_FALSE(empty.isBlockStart());
    EXPECT_EQ(empty.blockIndentation(), 0);
    EXPECT_FALSE(empty.isBlockEnd);

    TextLine plain(0, 3, 0, 4, 0, -1);
    // Setting block start by hand on a line that opens no block is not reflected by the getter.
    plain.isBlockStart(true);
    EXPECT_FALSE(plain.isBlockStart());
}

TEST(TextLine, TabWidthResetsMeasuredWidths)
{
    GapBuffer b;
    b.setText(QStringLiteral("a\tb"));
    ProbeLine line(0, 3, 0, 4, 0, -1);
    // At tab width 4 the tab is drawn as four spaces.
    EXPECT_EQ(line.TABCHAR, QStringLiteral("    "));
    RecordingGraphics g;
    // Painting measures every run, so each run ends with a width of at least 0 before the tab
    // width changes.
    line.Paint(b, g, 0, 20, 0, false, 0, 0, true, false);  // measures every run
    ASSERT_FALSE(line.runs().empty());
    for (const auto &r : line.runs())
        EXPECT_GE(r.width, 0);
    // Changing the tab width rebuilds TABCHAR and resets every segment width to -1, forcing a
    // fresh measurement. A width of 0 or below gives an empty TABCHAR.
    line.TabWidth(3);
    EXPECT_EQ(line.TABCHAR, QStringLiteral("   "));
    for (const auto &s : line.segments())
        EXPECT_EQ(s->Width, -1);
    line.TabWidth(0);
    EXPECT_EQ(line.TABCHAR, QString());
    line.TabWidth(-2);
    EXPECT_EQ(line.TABCHAR, QString());
}

TEST(TextLine, PlaceholdersByAbsoluteOffset)
{
    FakeDefinition def;
    GapBuffer b;
    b.setText(QString(100, QLatin1Char('x')) + QStringLiteral("abcde<xy>z"));
    // The line spans absolute offsets 100..109, with "<xy>" at 105..108. Only the inside offsets
    // 106, 107 and 108 hit the placeholder, both ends excluded. NextPlaceholderFromOffset finds it
    // from 104 but not from 105, so it looks only at placeholders starting after the given offset.
    TextLine line(100, 10, 0, 4, 0, -1);
    line.Highlight(&def, b, nullptr, 0);
    ASSERT_TRUE(line.HasPlaceholders());
    for (int32_t off : {106, 107, 108})
        EXPECT_NE(line.PlaceholderForOffset(off), nullptr) << off;
    EXPECT_EQ(line.PlaceholderForOffset(105), nullptr);
    EXPECT_EQ(line.PlaceholderForOffset(109), nullptr);
    EXPECT_NE(line.NextPlaceholderFromOffset(104), nullptr);
    EXPECT_EQ(line.NextPlaceholderFromOffset(105), nullptr);
}

TEST(TextLine, HighlightedWordsBecomeSelections)
{
    FakeDefinition def;
    GapBuffer b;
    b.setText(QString(100, QLatin1Char('x')) + QStringLiteral("ab OK c"));
    TextLine line(100, 7, 0, 4, 0, -1);
    std::vector<CharSelectionPtr> out;
    // Before highlighting there are no highlighted words, so nothing is appended.
    line.AppendHighlightedWords(out, 7);
    EXPECT_TRUE(out.empty());
    line.Highlight(&def, b, nullptr, 0);
    line.AppendHighlightedWords(out, 7);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->DebugDescription(), QStringLiteral("[103,105["));
    EXPECT_EQ(out[0]->StartLine, 7);
    EXPECT_EQ(out[0]->EndLine, 7);
    EXPECT_EQ(out[0]->SelectionColor, FakeDefinition::kYellow);
}

TEST(TextLine, AdoptedLineSharesAttributes)
{
    FakeDefinition def;
    // The last two arguments give the old line indent 3 and isContinuedFromLine 2; the "{" update
    // makes it a block start.
    TextLine old(0, 5, 1, 4, 3, 2);
    old.UpdateIndentationState(&def, QString(), QStringLiteral("{"));
    TextLine fresh(0, 5, 1, 4, 7, -1);
    fresh.isDirty = true;
    // AdoptLine shares the attribute object itself, so an icon set on fresh shows on old. Block
    // start and isContinuedFromLine 2 come from old, while fresh keeps its own indent 7 and dirty
    // flag. VisualIndent returns 0 or the indent depending on its flag, and TotalWidth is 0 before
    // any paint.
    fresh.AdoptLine(old);
    QImage icon(4, 4, QImage::Format_RGB32);
    fresh.icon(icon);
    EXPECT_EQ(old.icon().size(), icon.size());
    EXPECT_EQ(fresh.getAttributes(), old.getAttributes());
    EXPECT_TRUE(fresh.isBlockStart());
    EXPECT_EQ(fresh.isContinuedFromLine, 2);
    EXPECT_EQ(fresh.indent(), 7);
    EXPECT_TRUE(fresh.isDirty);
    EXPECT_EQ(fresh.VisualIndent(false), 0);
    EXPECT_EQ(fresh.VisualIndent(true), 7);
    EXPECT_EQ(fresh.TotalWidth(), 0);
}

}  // namespace
