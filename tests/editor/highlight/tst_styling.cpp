// Line styling, block markers, line continuation and document symbols.
#include "editor/highlight/HighlightDefinition.h"

#include <gtest/gtest.h>

namespace {

// Prints a segment as offset+length:type#colour, adding /background when it has one and b and i
// for bold and italic. The keyword MOVE at a line's start gives "0+4:0#0000FF/FFFF00b".
QString describe(const TextSegment &s)
{
    QString out = QStringLiteral("%1+%2:%3#%4").arg(s.Offset()).arg(s.Length()).arg(s.Type)
                      .arg(HighlightDefinition::ColorToText(s.TextColor));
    if (s.HasBackgroundColor)
        out += QStringLiteral("/") + HighlightDefinition::ColorToText(s.BackgroundColor);
    if (s.Bold)
        out += QStringLiteral("b");
    if (s.Italic)
        out += QStringLiteral("i");
    return out;
}

std::unique_ptr<HighlightDefinition> load(const char *xml)
{
    auto def = std::make_unique<HighlightDefinition>();
    // The XML is printed with a failure so the failing definition can be found.
    EXPECT_TRUE(def->LoadFromXmlText(QString::fromUtf8(xml))) << xml;
    return def;
}

// The outcome of one line: segment descriptions, the context the line ends inside (null if none)
// and the placeholders found.
struct Styled {
    QStringList segments;
    HighlightContextPtr open;
    std::vector<TextPlaceholderPtr> placeholders;
};

// Colours text starting inside start, where null means outside any context. It checks that the
// segments follow one another without gap or overlap and end exactly at the text's end.
Styled style(HighlightDefinition &def, const QString &text, const HighlightContextPtr &start = nullptr)
{
    Styled out;
    std::vector<TextSegmentPtr> segments;
    out.open = def.Highlight(text, segments, out.placeholders, start);
    int32_t end = 0;
    for (const auto &s : segments) {
        out.segments << describe(*s);
        EXPECT_EQ(s->Offset(), end) << "segments leave a gap or overlap in " << text.toStdString();
        end = s->EndOffset();
    }
    EXPECT_EQ(end, text.size()) << text.toStdString();
    return out;
}

// The default colour #000001 differs from the #000000 of whitespace segments, so plain text can be
// told from blanks and line ends in the expected lists.
const char *const kLanguage =
    "<highlightDefinition><name>L</name>"
    "<contexts defaultColor=\"#000001\">"
    "<highlightContext name=\"Comment\" highlightColor=\"#00AA00\" italic=\"true\">"
    "<startRegEx>/\\*</startRegEx><endRegEx>\\*/</endRegEx>"
    "<highlightContext name=\"Todo\" highlightColor=\"#FF0000\" bold=\"true\"><keywords><string>TODO</string></keywords></highlightContext>"
    "</highlightContext>"
    "<highlightContext name=\"Key\" highlightColor=\"#0000FF\" bold=\"true\" backgroundColor=\"#FFFF00\">"
    "<keywords><string>MOVE</string><string>WAIT</string></keywords></highlightContext>"
    "<highlightContext name=\"Num\" highlightColor=\"#0A0A0A\"><entryRegEx>\\b[0-9]+\\b</entryRegEx></highlightContext>"
    "</contexts></highlightDefinition>";

// Even without contexts, whitespace is split out. As the expected lists show, type 1 is a blank, 2
// a tab, 3 a line end (with \r\n as one segment) and 0 other text, and each blank gets its own
// segment.
TEST(LineStyling, ANewDefinitionCutsWhitespaceOut)
{
    HighlightDefinition def;
    EXPECT_EQ(style(def, QStringLiteral("a b\r")).segments,
              QStringList({"0+1:0#000000", "1+1:1#000000", "2+1:0#000000", "3+1:3#000000"}));
    EXPECT_EQ(style(def, QStringLiteral("  \r\n\t")).segments,
              QStringList({"0+1:1#000000", "1+1:1#000000", "2+2:3#000000", "4+1:2#000000"}));
    EXPECT_EQ(style(def, QString()).segments, QStringList());
}

TEST(LineStyling, ContextsColourTheirMatches)
{
    auto def = load(kLanguage);
    const struct {
        const char *line;
        QStringList segments;
        bool open;
    } cases[] = {
        {"move 10\r", {"0+4:0#0000FF/FFFF00b", "4+1:1#000000", "5+2:0#0A0A0A", "7+1:3#000000"}, false},
        {"MOVEMENT\r", {"0+8:0#000001", "8+1:3#000000"}, false},
        {"x/*a TODO*/9\r",
         {"0+1:0#000001", "1+3:0#00AA00i", "4+1:1#000000", "5+4:0#FF0000b", "9+2:0#00AA00i", "11+1:0#0A0A0A",
          "12+1:3#000000"},
         false},
        // Whitespace inside a context is its whitespace context's: plain colour, no style.
        {"/* open\r", {"0+2:0#00AA00i", "2+1:1#000000", "3+4:0#00AA00i", "7+1:3#000000"}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const Styled got = style(*def, QString::fromUtf8(c.line));
        EXPECT_EQ(got.segments, c.segments);
        EXPECT_EQ(got.open != nullptr, c.open);
        if (c.open) {
            EXPECT_EQ(got.open->Name(), QStringLiteral("Comment"));
        }
    }
}

TEST(LineStyling, AnOpenRegionIsCarriedIntoTheNextLines)
{
    auto def = load(kLanguage);
    const HighlightContextPtr comment = style(*def, QStringLiteral("/*\r")).open;
    ASSERT_NE(comment, nullptr);

    // The line has no opener, yet "still" takes the comment's colour and italic because the line
    // starts inside the region.
    const Styled inside = style(*def, QStringLiteral("still MOVE\r"), comment);
    EXPECT_EQ(inside.open, comment);  // the same object, so lines compare by identity
    EXPECT_EQ(inside.segments.front(), QStringLiteral("0+5:0#00AA00i"));

    const Styled closing = style(*def, QStringLiteral("*/ MOVE\r"), comment);
    EXPECT_EQ(closing.open, nullptr);
    EXPECT_EQ(closing.segments,
              QStringList({"0+2:0#00AA00i", "2+1:1#000000", "3+4:0#0000FF/FFFF00b", "7+1:3#000000"}));
}

TEST(LineStyling, PlaceholdersCarryTheirLabelFromTheLineStart)
{
    // The placeholder pattern, with &lt; and &gt; standing for < and >, marks "<#…#>" and captures
    // the text between the marks.
    auto def = load("<highlightDefinition><name>P</name><placeholders highlightColor=\"#123456\">&lt;#(.*?)#&gt;</placeholders>"
                    "<contexts><highlightContext name=\"Str\" highlightColor=\"#00FF00\"><startRegEx>\"</startRegEx><endRegEx>\"</endRegEx></highlightContext>"
                    "</contexts></highlightDefinition>");
    // In "a<#x#>" the placeholder spans the five units "<#x#>" from 1, and its text range is the
    // captured "x" at 3. No background is given, so the default one applies.
    const Styled top = style(*def, QStringLiteral("a<#x#>\r"));
    ASSERT_EQ(top.placeholders.size(), 1u);
    const TextPlaceholder &p = *top.placeholders[0];
    EXPECT_EQ(p.Offset(), 1);
    EXPECT_EQ(p.Length(), 5);
    EXPECT_EQ(p.textRange.Offset(), 3);
    EXPECT_EQ(p.textRange.Length(), 1);
    EXPECT_EQ(p.TextColor, 0x123456u);
    EXPECT_EQ(p.placeholderBackgroundColor, TextPlaceholder::kDefaultBackground);

    // Inside the string the placeholder still counts from the line start: it sits at 3, with its
    // text "yz" at 5.
    const Styled inner = style(*def, QStringLiteral("ab\"<#yz#> \"\r"));
    ASSERT_EQ(inner.placeholders.size(), 1u);
    EXPECT_EQ(inner.placeholders[0]->Offset(), 3);
    EXPECT_EQ(inner.placeholders[0]->textRange.Offset(), 5);
    EXPECT_EQ(inner.placeholders[0]->textRange.Length(), 2);
    // The blank inside the context belongs to its whitespace context, which received the
    // placeholders and so styles it as plain text.
    EXPECT_TRUE(inner.segments.contains(QStringLiteral("9+1:0#000000")));
}

TEST(LineStyling, PatternsThatMatchEmptyTextStillEnd)
{
    // y? and x* can match empty text, yet styling must still finish. style also checks that the
    // segments cover the line.
    auto def = load("<highlightDefinition><name>E</name><contexts>"
                    "<highlightContext name=\"Outer\" highlightColor=\"#00FF00\"><startRegEx>\\[</startRegEx><endRegEx>\\]</endRegEx>"
                    "<highlightContext name=\"Inner\" highlightColor=\"#FF0000\"><entryRegEx>y?</entryRegEx></highlightContext>"
                    "</highlightContext>"
                    "<highlightContext name=\"Star\" highlightColor=\"#0000FF\"><entryRegEx>x*</entryRegEx></highlightContext>"
                    "</contexts></highlightDefinition>");
    const Styled got = style(*def, QStringLiteral("axx[ab]\r"));
    EXPECT_FALSE(got.segments.isEmpty());
    // "[ayb" has no ], so the line ends inside Outer.
    const Styled region = style(*def, QStringLiteral("[ayb"));
    EXPECT_NE(region.open, nullptr);
}

TEST(LineStyling, AMiscountedGroupStopsTheSearch)
{
    // "\\(" opens a real group that the count misses, so later groups are off by one.
    auto def = load("<highlightDefinition><name>M</name><contexts>"
                    "<highlightContext name=\"Odd\" highlightColor=\"#0000FF\"><entryRegEx>q\\\\(w)</entryRegEx></highlightContext>"
                    "<highlightContext name=\"Num\" highlightColor=\"#FF0000\"><entryRegEx>[0-9]+</entryRegEx></highlightContext>"
                    "</contexts></highlightDefinition>");
    // With no defaultColor plain text is #000000. Here the whole line, digits and blank included,
    // comes back as one segment, so Num colours nothing after the miscount.
    EXPECT_EQ(style(*def, QStringLiteral("ab12 34")).segments, QStringList({"0+7:0#000000"}));
}

TEST(LineStyling, ABadNestedPatternFailsTheStylingNotTheProgram)
{
    auto def = load("<highlightDefinition><name>B</name><contexts>"
                    "<highlightContext name=\"Outer\" highlightColor=\"#0000FF\"><startRegEx>\\[</startRegEx><endRegEx>\\]</endRegEx>"
                    "<highlightContext name=\"Bad\"><entryRegEx>(</entryRegEx></highlightContext></highlightContext>"
                    "</contexts></highlightDefinition>");
    std::vector<TextSegmentPtr> segments;
    std::vector<TextPlaceholderPtr> placeholders;
    // The bad pattern is reached only inside Outer, so "[a]" throws RegExError.
    EXPECT_THROW(def->Highlight(QStringLiteral("[a]"), segments, placeholders, nullptr), RegExError);
    segments.clear();
    // "plain" never enters Outer, so the same definition still colours it after the failure.
    EXPECT_NO_THROW(def->Highlight(QStringLiteral("plain"), segments, placeholders, nullptr));
}

// ---- markers ----

const char *const kBlocks =
    "<highlightDefinition><name>B</name>"
    "<blockStartMarker indent=\"1\">\\bIF\\b</blockStartMarker>"
    "<blockStartMarker indent=\"4\" newstate=\"x\">\\bIF\\b</blockStartMarker>"
    "<blockStartMarker indent=\"2\" newstate=\"sub\">\\bSUB\\b</blockStartMarker>"
    "<blockStartMarker condition=\"SUB\" indent=\"3\">\\bLOOP\\b</blockStartMarker>"
    "<blockEndMarker>\\bEND\\b</blockEndMarker>"
    "<blockEndMarker condition=\"sub\" newstate=\"\">\\bENDSUB\\b</blockEndMarker>"
    "<lineContinuationMarker indent=\"2\">_$</lineContinuationMarker>"
    "<lineContinuationMarker indent=\"5\">\\\\$</lineContinuationMarker>"
    "</highlightDefinition>";

TEST(BlockMarkers, TheFirstMarkerOfTheEnteringStateDecides)
{
    // IsBlockStart returns the indent of the first marker that matches in the entering state, plus
    // the state after it. IsBlockEnd starts from that state, so "SUB s ENDSUB" goes from "" to
    // "sub" and back to "".
    auto def = load(kBlocks);
    const struct {
        const char *line;
        const char *stateIn;
        int indent;
        const char *afterStart;
        bool end;
        const char *stateOut;
    } cases[] = {
        {"if a", "", 1, "", false, ""},            // first of two matching markers, no new state
        {"IF a", "other", 0, "other", false, "other"},  // unconditional markers need the empty state
        {"SUB s ENDSUB", "", 2, "sub", true, ""},  // start and end on one line
        {"SUB s", "", 2, "sub", false, "sub"},
        {"loop", "sub", 3, "sub", false, "sub"},   // conditions ignore letter case
        {"END", "", 0, "", true, ""},
        {"plain", "", 0, "", false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        QString afterStart, afterEnd;
        EXPECT_EQ(def->IsBlockStart(QString::fromUtf8(c.line), QString::fromUtf8(c.stateIn), afterStart), c.indent);
        EXPECT_EQ(afterStart, QString::fromUtf8(c.afterStart));
        EXPECT_EQ(def->IsBlockEnd(QString::fromUtf8(c.line), afterStart, afterEnd), c.end);
        EXPECT_EQ(afterEnd, QString::fromUtf8(c.stateOut));
    }
    // "a _" ends with the first continuation marker's _ and gets its indent of 2.
    EXPECT_EQ(def->IsLineContinuation(QStringLiteral("a _")), 2);
    EXPECT_EQ(def->IsLineContinuation(QStringLiteral("a \\")), 0);  // only the first marker counts
    EXPECT_EQ(def->LineContinuationIndent(), 1);
    EXPECT_TRUE(def->SupportsCodeBlocks());

    // A definition with only one conditional start marker, no end marker and no continuation
    // marker.
    auto none = load("<highlightDefinition><name>N</name><blockStartMarker indent=\"1\" condition=\"c\">x</blockStartMarker></highlightDefinition>");
    EXPECT_EQ(none->IsLineContinuation(QStringLiteral("x")), 0);
    EXPECT_EQ(none->LineContinuationIndent(), 0);
    EXPECT_FALSE(none->SupportsCodeBlocks());
}

// ---- symbols ----

TEST(DocumentSymbols, NamesAreTrimmedKeysAndLaterOnesWin)
{
    // " ?:[a-z]+" takes the blank before a label into the match, while the key is the trimmed
    // name.
    auto def = load("<highlightDefinition><name>S</name><symbols>"
                    "<symbol type=\"Label\"><entryRegEx> ?:[a-z]+</entryRegEx></symbol>"
                    "<symbol type=\"Var\"><entryRegEx>V[0-9]+</entryRegEx></symbol>"
                    "</symbols></highlightDefinition>");
    EXPECT_EQ(def->ScanSymbols(QStringLiteral("MOVE(1)\r")), nullptr);
    // " :Walk" at 1 and " :WALK" at 10 share one entry because their names differ only in letter
    // case. Together with v1 that makes 2 entries.
    const auto table = def->ScanSymbols(QStringLiteral("x :Walk v1 :WALK\r"));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->size(), 2);
    const auto walk = table->first();
    EXPECT_EQ(walk->Name, QStringLiteral(":WALK"));  // the later match, letter case ignored
    EXPECT_EQ(walk->Offset, 10);                     // where the blank stands
    EXPECT_EQ(walk->Type, QStringLiteral("Label"));
    const auto v = table->value(QStringLiteral("v1"));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Type, QStringLiteral("Var"));

    // A definition with nothing loaded finds no symbols, so again null rather than an empty table.
    HighlightDefinition empty;
    EXPECT_EQ(empty.ScanSymbols(QStringLiteral(":a")), nullptr);
}

} // namespace
