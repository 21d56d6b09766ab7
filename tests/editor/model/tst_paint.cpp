// Painting, printing and measuring a line on a recording surface (7 px per character,
// 8 in bold; ascent 10, text height 14; highlight colour 3070C0, glyphs in 0E3E8E).
#include "ModelFakes.h"

#include <QFontMetricsF>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A real painter on an image, its font at 14 points.
struct PainterSurface {
    // g is built from the painter before the body sets the 14-point font; the PainterGraphics test
    // shows that fonts set on the painter later still reach it.
    PainterSurface(int width, const QString &family)
        : image(width, 40, QImage::Format_ARGB32), painter(&image), font(family)
    {
        font.setPointSize(14);
        painter.setFont(font);
    }
    QImage image;
    QPainter painter;
    QFont font;
    QPainterGraphics g{painter, image.width(), image.height()};
};

struct PaintLine {
    // The line covers the whole buffer from offset 0, with the given tab width.
    explicit PaintLine(const QString &text, int32_t tabWidth = 4) : line(0, int32_t(text.size()), 0, tabWidth, 0, -1)
    {
        buffer.setText(text);
    }
    GapBuffer buffer;
    TextLine line;
    RecordingGraphics g;
};

TEST(Paint, WhitespaceGlyphsOnlyWhenShown)
{
    PaintLine p(QStringLiteral("a b\tc\r\n"));
    // With whitespace shown: a at 5; the space glyph at 12; b at 19; the tab glyph at 26; the tab
    // takes 4 × 7 = 28, so c lands at 54; the line-end glyph goes at 61.
    p.line.Paint(p.buffer, p.g, 5, 20, 0x000000, true, 0, 0, true, false);
    EXPECT_EQ(p.g.ops, (QStringList{
                           QStringLiteral("text a 5,20 #000000"),
                           QStringLiteral("text \u00B7 12,20 #003e8e"),
                           QStringLiteral("text b 19,20 #000000"),
                           QStringLiteral("text \u279D 26,20 #003e8e"),
                           QStringLiteral("text c 54,20 #000000"),
                           QStringLiteral("text \u00B6 61,20 #003e8e"),
                       }));
    // 5 visible characters plus the tab give 56 px, and the line-end glyph adds 7, so the total is
    // 63 whatever the starting x.
    EXPECT_EQ(p.line.TotalWidth(), 63);

    p.g.ops.clear();
    p.line.Paint(p.buffer, p.g, 5, 20, 0x000000, false, 0, 0, true, false);
    EXPECT_EQ(p.g.ops, (QStringList{QStringLiteral("text a 5,20 #000000"), QStringLiteral("text b 19,20 #000000"),
                                    QStringLiteral("text c 54,20 #000000")}));
    EXPECT_EQ(p.line.TotalWidth(), 56);  // the line end takes no width when hidden
}

TEST(Paint, TabTakesTabWidthEverywhere)
{
    PaintLine p(QStringLiteral("\tab\t"));
    // Every tab shows as four spaces, including the one at column 3, so none aligns to a tab stop;
    // 28 + 14 + 28 = 70 px.
    EXPECT_EQ(p.line.CharToDisplayAt(p.buffer, 0, false), QStringLiteral("    "));
    EXPECT_EQ(p.line.TextWidth(p.buffer, p.g, false, -1), 4 * 7 + 2 * 7 + 4 * 7);
    EXPECT_EQ(p.line.CharToDisplayAt(p.buffer, 1, false), QStringLiteral("a"));
}

TEST(Paint, LeadingWhitespaceCanBeSkipped)
{
    PaintLine p(QStringLiteral("\t\tword"));
    // With the ninth argument false the leading tabs are skipped entirely, so "word" is drawn at
    // the start x of 5.
    p.line.Paint(p.buffer, p.g, 5, 20, 0, false, 0, 0, false, false);
    EXPECT_EQ(p.g.ops, QStringList{QStringLiteral("text word 5,20 #000000")});
    PaintLine blank(QStringLiteral("  \t"));
    // A line of only whitespace then takes no width and draws nothing, even with whitespace shown.
    blank.line.Paint(blank.buffer, blank.g, 5, 20, 0, true, 0, 0, false, false);
    EXPECT_EQ(blank.line.TotalWidth(), 0);
    EXPECT_TRUE(blank.g.ops.isEmpty());
}

TEST(Paint, PlaceholderSelectedOnlyWhenCoveredWhole)
{
    FakeDefinition def;
    struct Case {
        int32_t selStart, selLength;
        const char *fill, *border, *text;
    } cases[] = {
        {2, 4, "#b7bdc8", "#999faa", "#ffffff"},  // exactly covered: 50 darker, inverted text
        {3, 4, "#e9effa", "#cbd1dc", "#000000"},  // partly covered: normal
    };
    // FakeDefinition marks "<xy>" (offsets 2 to 5) as a placeholder, drawn as "  xy  ": 6 × 7 = 42
    // px starting at 2 × 7 = 14. Its box top is 20 - 10 = 10. When the selection covers exactly
    // those four offsets, fill and border each drop by 0x32 (50) per channel, e.g. e9effa becomes
    // b7bdc8. A selection from 3 that also runs past the end leaves the normal colours.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.selStart);
        PaintLine p(QStringLiteral("ab<xy>"));
        p.line.Highlight(&def, p.buffer, nullptr, 0);
        p.line.Paint(p.buffer, p.g, 0, 20, 0, false, c.selStart, c.selLength, true, false);
        ASSERT_EQ(p.g.ops.size(), 4);
        EXPECT_EQ(p.g.ops[1], QStringLiteral("fillround 14,10 42x15 r14,14 %1").arg(QLatin1String(c.fill)));
        EXPECT_EQ(p.g.ops[2], QStringLiteral("round 14,10 42x15 r14,14 %1").arg(QLatin1String(c.border)));
        EXPECT_EQ(p.g.ops[3], QStringLiteral("text   xy   14,20 %1").arg(QLatin1String(c.text)));
    }
}

TEST(Paint, WidthsAreCachedUntilTheFontChanges)
{
    PaintLine p(QStringLiteral("one two three"));
    // "one two three" has five runs (three words, two spaces), so the first paint measures five
    // times.
    p.line.Paint(p.buffer, p.g, 0, 20, 0, false, 0, 0, true, false);
    const int first = p.g.measured;
    EXPECT_EQ(first, 5);
    p.line.Paint(p.buffer, p.g, 0, 20, 0, false, 0, 0, true, false);
    EXPECT_EQ(p.g.measured, first);
    p.g.size = 13;
    p.line.Paint(p.buffer, p.g, 0, 20, 0, false, 0, 0, true, false);
    // A new font size makes every run measure again: 5 + 5 = 10.
    EXPECT_EQ(p.g.measured, 2 * first);
    p.g.size = 12.5;  // a fractional size never matches the whole number kept
    p.line.Paint(p.buffer, p.g, 0, 20, 0, false, 0, 0, true, false);
    p.line.Paint(p.buffer, p.g, 0, 20, 0, false, 0, 0, true, false);
    // At 12.5 neither paint finds a match, so both measure all five runs: 10 + 5 + 5 = 20.
    EXPECT_EQ(p.g.measured, 4 * first);
}

TEST(Paint, OffSurfaceSegmentsAdvanceWithoutDrawing)
{
    PaintLine p(QStringLiteral("aaaa bbbb"));
    // Starting at -40, "aaaa" and the space end at -5 and are skipped; "bbbb" starts at -40 + 35 =
    // -5 and is drawn.
    p.line.Paint(p.buffer, p.g, -40, 20, 0, false, 0, 0, true, false);
    EXPECT_EQ(p.g.ops, QStringList{QStringLiteral("text bbbb -5,20 #000000")});
    EXPECT_EQ(p.line.TotalWidth(), 63);
}

TEST(Paint, FoldTrailAfterAFoldedLineAndVisualIndent)
{
    // The hook supplies the trail picture; it is cleared again right after painting so other tests
    // draw no trail.
    TextLine::BlockFoldedTrailImage = [] { return QImage(10, 6, QImage::Format_ARGB32); };
    PaintLine p(QStringLiteral("ab"));
    p.line.folded = true;
    p.line.indent(20);
    p.line.Paint(p.buffer, p.g, 5, 20, 0, false, 0, 0, true, true);
    TextLine::BlockFoldedTrailImage = nullptr;
    // The indent of 20 moves the text to 25; "ab" ends at 39, and the trail picture is placed at
    // 42.
    EXPECT_EQ(p.g.ops, (QStringList{QStringLiteral("text ab 25,20 #000000"), QStringLiteral("picture 10x6 at 42,15")}));
}

TEST(Measure, TextWidthPrefixesAndWholeLine)
{
    PaintLine p(QStringLiteral("hello world"));
    EXPECT_EQ(p.line.TextWidth(p.buffer, p.g, false, 0), 0);
    EXPECT_EQ(p.line.TextWidth(p.buffer, p.g, false, 3), 21);
    EXPECT_EQ(p.line.TextWidth(p.buffer, p.g, false, 8), 56);
    // A length of -1 means the whole line: 11 × 7 = 77, while a prefix of 3 gives 21.
    EXPECT_EQ(p.line.TextWidth(p.buffer, p.g, false, -1), 77);
    p.line.Paint(p.buffer, p.g, 0, 20, 0, false, 0, 0, true, false);
    const int measured = p.g.measured;
    EXPECT_EQ(p.line.TextWidth(p.buffer, p.g, false, -1), 77);
    EXPECT_EQ(p.g.measured, measured);  // answered from the painted width
}

// Recolouring after edits in place keeps the widths of runs over text no edit touched since
// the last colouring and measures the others again: with a proportional font every prefix
// must measure as on a line that never had widths.
TEST(Measure, WidthsKeptOverEditsAreThoseOfUntouchedText)
{
    // A proportional font, so a width carried over for the wrong text shows up as a mismatch.
    PainterSurface surface(400, QStringLiteral("DejaVu Sans"));
    QPainterGraphics &g = surface.g;
    struct Edit {
        int32_t column;
        int32_t removed;
        const char *inserted;
    };
    struct Case {
        std::vector<Edit> edits;
        const char *result;
    } cases[] = {
        {{{6, 0, "x"}}, "iiii WxWWW mmmm"},
        {{{5, 1, ""}}, "iiii WWW mmmm"},
        // Two keys before a colouring: the word keeps its place and length, not its text.
        {{{1, 0, "W"}, {2, 1, ""}}, "iWii WWWW mmmm"},
        {{{10, 0, "W"}, {12, 1, ""}}, "iiii WWWW Wmmm"},
        {{{14, 0, "W"}, {0, 1, ""}}, "iii WWWW mmmmW"},
        {{{4, 1, ""}, {4, 0, "i"}}, "iiiiiWWWW mmmm"},
        // A word changed in place, then a key elsewhere: the word is still not carried.
        {{{1, 0, "W"}, {3, 1, ""}, {11, 0, "x"}}, "iWii WWWW mxmmm"},
        {{{12, 0, "W"}, {14, 1, ""}, {1, 0, "x"}}, "ixiii WWWW mmWm"},
    };
    const QString start = QStringLiteral("iiii WWWW mmmm");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result);
        GapBuffer buffer;
        buffer.setText(start);
        TextLine line(0, int32_t(start.size()), 0, 4, 0, -1);
        line.Highlight(nullptr, buffer, nullptr, 0);
        // Fills the width of every run, so the edits below start from a fully measured line.
        line.TextWidth(buffer, g, false, line.Length());  // every run measured
        for (const Edit &e : c.edits) {
            // Each edit is reported to the line, applied to the buffer, and then the line's length
            // is adjusted by inserted minus removed.
            line.noteEdit(e.column, e.removed, int32_t(qstrlen(e.inserted)));
            buffer.replace(e.column, e.removed, QString::fromLatin1(e.inserted));
            line.Length(line.Length() - e.removed + int32_t(qstrlen(e.inserted)));
        }
        ASSERT_EQ(buffer.getText(0, buffer.Length()), QString::fromLatin1(c.result));
        line.Highlight(nullptr, buffer, nullptr, 0);

        TextLine fresh(0, buffer.Length(), 0, 4, 0, -1);
        fresh.Highlight(nullptr, buffer, nullptr, 0);
        // Every prefix must equal the prefix of a line measured from scratch, which fails if any
        // run kept a width from text it no longer holds.
        for (int32_t upTo = 1; upTo <= line.Length(); ++upTo)
            EXPECT_EQ(line.TextWidth(buffer, g, false, upTo), fresh.TextWidth(buffer, g, false, upTo)) << upTo;
    }

    // One key measures only the run it changed again.
    PaintLine p(start);
    p.line.Highlight(nullptr, p.buffer, nullptr, 0);
    p.line.TextWidth(p.buffer, p.g, false, p.line.Length());
    const int before = p.g.measured;
    p.line.noteEdit(6, 0, 1);
    p.buffer.replace(6, 0, QStringLiteral("x"));
    p.line.Length(p.line.Length() + 1);
    p.line.Highlight(nullptr, p.buffer, nullptr, 0);
    // Fifteen characters at 7 px give 105, and only the changed run "WxWWW" was measured again.
    EXPECT_EQ(p.line.TextWidth(p.buffer, p.g, false, p.line.Length()), 7 * 15);
    EXPECT_EQ(p.g.measured, before + 1);
}

TEST(Measure, SegmentUnderX)
{
    PaintLine p(QStringLiteral("ab cd"));
    // Before any paint the runs have no positions, so no run is found.
    EXPECT_EQ(p.line.LocalSegmentForXPos(3), nullptr);
    p.line.Paint(p.buffer, p.g, 0, 20, 0, false, 0, 0, true, false);
    EXPECT_EQ(p.line.LocalSegmentForXPos(14)->Offset(), 0);
    // "ab" spans 0 to 14 and x 14 still belongs to it; from 15 the space run at offset 2 takes
    // over. An x past the end falls on the last run, "cd" at offset 3.
    EXPECT_EQ(p.line.LocalSegmentForXPos(15)->Offset(), 2);
    EXPECT_EQ(p.line.LocalSegmentForXPos(500)->Offset(), 3);
    // An offset past the end shows as an empty string.
    EXPECT_EQ(p.line.CharToDisplayAt(p.buffer, 99, true), QString());
}

TEST(Print, WrapAndCut)
{
    struct Case {
        const char *name;
        const char *text;
        int32_t rowWidth;
        bool wrap;
        int32_t rows;
    } cases[] = {
        {"fits", "ab cd", 100, true, 1},
        {"wraps words", "aaaa bbbb cccc", 40, true, 3},
        {"no wrap stops", "aaaa bbbb cccc", 40, false, 1},
        {"long word broken", "abcdefghijklmnop", 35, true, 4},
        {"long word cut", "abcdefghijklmnop", 35, false, 1},
        {"row narrower than a character", "abcd", 3, true, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PaintLine p(QString::fromLatin1(c.text));
        // The first argument chooses drawing or counting; both must return the same number of
        // rows. For "aaaa bbbb cccc" in 40 px, a word plus a space takes 35 and the next word does
        // not fit, which gives three rows.
        EXPECT_EQ(p.line.PrinterPaint(true, p.buffer, p.g, 0, 20, c.rowWidth, 0, false, c.wrap), c.rows);
        const QStringList drawn = p.g.ops;
        p.g.ops.clear();
        EXPECT_EQ(p.line.PrinterPaint(false, p.buffer, p.g, 0, 20, c.rowWidth, 0, false, c.wrap), c.rows);
        EXPECT_TRUE(p.g.ops.isEmpty());
        // Printing leaves the runs as they were: one per word plus one per space, e.g. 5 for two
        // spaces.
        EXPECT_EQ(p.line.segments().size(), size_t(QString::fromLatin1(c.text).count(QLatin1Char(' ')) * 2 + 1));
        if (QByteArray(c.name) == "long word cut") {
            EXPECT_EQ(drawn, QStringList{QStringLiteral("text abcd 0,20 #000000")});
        }
        if (QByteArray(c.name) == "long word broken") {
            // Rows are 14 px apart, so the fourth row of the broken word sits at 20 + 3 × 14 = 62.
            EXPECT_EQ(drawn.last(), QStringLiteral("text mnop 0,62 #000000"));
        }
    }
}

TEST(Print, PlaceholderWiderThanTheRowStillEnds)
{
    FakeDefinition def;
    PaintLine p(QStringLiteral("x<long placeholder>y"));
    p.line.Highlight(&def, p.buffer, nullptr, 0);
    // Even a placeholder wider than the 30 px row must finish in a finite number of rows, at least
    // two.
    EXPECT_GE(p.line.PrinterPaint(true, p.buffer, p.g, 0, 20, 30, 0, false, true), 2);
}

TEST(Paint, RealPainterDrawsSomething)
{
    QImage image(200, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    GapBuffer b;
    b.setText(QStringLiteral("MOVE(1,2)"));
    TextLine line(0, b.Length(), 0, 4, 0, -1);
    {
        QPainter painter(&image);
        QPainterGraphics g(painter, image.width(), image.height());
        line.Paint(b, g, 2, 20, 0x000000, false, 0, 0, true, false);
        EXPECT_GT(g.textHeight(), 0);
    }
    EXPECT_GT(line.TotalWidth(), 20);
    bool dark = false;
    // Passes if any pixel is darker than mid-gray on the white image.
    for (int x = 0; x < image.width() && !dark; ++x)
        for (int y = 0; y < image.height() && !dark; ++y)
            dark = qGray(image.pixel(x, y)) < 128;
    EXPECT_TRUE(dark);
}

TEST(PainterGraphics, StylesMeasureWithoutTouchingThePainterAndReachItWhenDrawing)
{
    PainterSurface surface(200, QStringLiteral("Monospace"));
    QPainter &painter = surface.painter;
    QPainterGraphics &g = surface.g;
    const QFont plain = surface.font;
    QFont bold = plain;
    bold.setBold(true);
    const QString text = QStringLiteral("WWWWWWWW");

    // Bold changes what is measured but not the painter's font until text is drawn.
    g.setBold(true);
    EXPECT_DOUBLE_EQ(g.stringWidth(text), QFontMetricsF(bold).horizontalAdvance(text));
    EXPECT_FALSE(painter.font().bold()) << "measuring leaves the painter alone";
    g.drawString(text, 0, 30);
    EXPECT_TRUE(painter.font().bold()) << "drawn text has its style";
    g.setBold(false);
    EXPECT_DOUBLE_EQ(g.stringWidth(text), QFontMetricsF(plain).horizontalAdvance(text));

    // A font set on the painter from outside is what later styles apply to.
    QFont larger = plain;
    larger.setPointSize(20);
    painter.setFont(larger);
    EXPECT_DOUBLE_EQ(g.stringWidth(text), QFontMetricsF(larger).horizontalAdvance(text));
    g.setItalic(true);
    QFont largerItalic = larger;
    largerItalic.setItalic(true);
    EXPECT_DOUBLE_EQ(g.stringWidth(text), QFontMetricsF(largerItalic).horizontalAdvance(text));
    EXPECT_DOUBLE_EQ(g.textHeight(), QFontMetricsF(largerItalic).height());
}

// The screen and a printer measure the same font in their own resolution: widths kept from
// painting on the screen must not place the printed text, nor printed widths the screen's.
TEST(Print, ScreenAndPrinterMeasureInTheirOwnResolution)
{
    auto surface = [](int dotsPerInch) {
        QImage image(400, 100, QImage::Format_RGB32);
        // The resolution is set in dots per metre; an inch is 0.0254 m.
        image.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
        image.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
        image.fill(Qt::white);
        return image;
    };
    QImage screen = surface(96);
    QImage page = surface(960);
    const QFont font(QStringLiteral("Sans Serif"), 12);
    GapBuffer b;
    b.setText(QStringLiteral("WAIT(150) ;line 150"));
    TextLine line(0, b.Length(), 0, 4, 0, -1);

    auto paintOnScreen = [&] {
        QPainter painter(&screen);
        painter.setFont(font);
        QPainterGraphics g(painter, screen.width(), screen.height());
        line.Paint(b, g, 0, 20, 0x000000, false, 0, 0, true, false);
        return g.stringWidth(QStringLiteral("WAIT(150)"));
    };
    const double onScreen = paintOnScreen();
    const int32_t screenWidth = line.TotalWidth();
    ASSERT_GT(onScreen, 0);

    QPainter painter(&page);
    painter.setFont(font);
    QPainterGraphics g(painter, page.width(), page.height());
    const double printed = g.stringWidth(QStringLiteral("WAIT(150)"));
    // The page has ten times the screen's resolution, so the same 12-point text is about ten times
    // wider; the 8 to 12 bounds allow for rounding in the font.
    EXPECT_GT(printed, onScreen * 8);
    EXPECT_LT(printed, onScreen * 12);
    // Ten times the screen's width holds the line only when measured at the page's resolution.
    const int32_t fullWidth = int32_t(g.stringWidth(QStringLiteral("WAIT(150) ;line 150")));
    // At the page's resolution the whole line fits in one row; twice the width kept from the
    // screen is only about a fifth of the printed line, so it needs at least three rows.
    EXPECT_EQ(line.PrinterPaint(false, b, g, 0, 20, fullWidth + 4, 0, false, true), 1);
    EXPECT_GE(line.PrinterPaint(false, b, g, 0, 20, screenWidth * 2, 0, false, true), 3);
    painter.end();

    // Painting on the screen again measures the same as before printing, and the line's total
    // width is unchanged.
    EXPECT_EQ(paintOnScreen(), onScreen);
    EXPECT_EQ(line.TotalWidth(), screenWidth);
}

}  // namespace
