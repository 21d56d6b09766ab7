// Styled text to an HTML fragment, compared byte for byte.
#include "editor/control/StyledTextToHTML.h"

#include <gtest/gtest.h>

using namespace StyledTextToHTML;

namespace {

// Builds one StyleRun. The defaults are colour 0, 12 points, no bold, italic or underline, and an
// empty face. The expected strings below write a run with these values as bare text, with no font
// attribute and no tag.
StyleRun run(const QString &text, Color colour = 0, double size = 12, bool b = false, bool i = false, bool u = false,
             const QString &font = QString())
{
    StyleRun r;
    r.Text = text;
    r.TextColor = colour;
    r.Size = size;
    r.Bold = b;
    r.Italic = i;
    r.Underline = u;
    r.Font = font;
    return r;
}

}  // namespace

// The sample mixes styles with text that must be escaped: "<" and "&" become entities, the
// less-or-equal sign becomes "&lt;=" and the ellipsis becomes "...". A run holding only CR LF
// becomes one <br>, and runs that keep the defaults are written without tags.
TEST(StyledTextToHTML, StyledRobotProgramSample)
{
    // A coloured program as the editor's styles give it: keywords bold blue, a label bold
    // orange, a comment italic green, plain text between them.
    const StyledText sample = {
        run(":start", 0xB35C00, 12, true),
        run("\r\n"),
        run("MOVE", 0x0033B3, 12, true),
        run("(10,-20) "),
        run("; arms < 5 & legs \u2264 2\u2026", 0x3F7F3F, 12, false, true),
        run("\r\n"),
        run("JUMP", 0x871094, 12, true),
        run(" start"),
    };
    const QString expected = QStringLiteral(
        "<font color='#B35C00'><b>:start</b></font><br>"
        "<font color='#0033B3'><b>MOVE</b></font>(10,-20) "
        "<font color='#3F7F3F'><i>; arms &lt; 5 &amp; legs &lt;= 2...</i></font><br>"
        "<font color='#871094'><b>JUMP</b></font> start");
    // ToHTML takes a pointer to the runs and returns one fragment with no line ends of its own.
    EXPECT_EQ(ToHTML(&sample).toUtf8(), expected.toUtf8());
}

TEST(StyledTextToHTML, RunsAndTags)
{
    // A case gives a label for the failure message, the input runs, and the exact HTML expected as
    // bytes.
    struct Case {
        const char *what;
        StyledText runs;
        const char *html;
    };
    // Points map to an HTML size, e.g. 18 to 4, 11 to 1, 40 to 7, but 12 and 13 give no size.
    // Attributes come as size, then color, then face. A face is escaped with &#39; and &amp; so it
    // cannot end its quoted value. A CR at one run's end and an LF at the next run's start give
    // two breaks, not one.
    const Case cases[] = {
        {"no runs", {}, ""},
        {"plain run: escaped, no tags", {run("a<b&c")}, "a&lt;b&amp;c"},
        {"bold red 18 points", {run("x", 0xFF0000, 18, true)}, "<font size='4' color='#FF0000'><b>x</b></font>"},
        {"13 points need no size", {run("x", 0, 13)}, "x"},
        {"11 points", {run("x", 0, 11)}, "<font size='1'>x</font>"},
        {"40 points", {run("x", 0, 40)}, "<font size='7'>x</font>"},
        {"colour digits", {run("x", 0x0A0B0C)}, "<font color='#0A0B0C'>x</font>"},
        {"a face", {run("x", 0, 12, false, false, false, "Osaka")}, "<font face='Osaka'>x</font>"},
        {"a face that would break the quotes", {run("x", 0, 12, false, false, false, "A'B&C")},
         "<font face='A&#39;B&amp;C'>x</font>"},
        {"same section drops bold only", {run("a", 0xFF, 12, true), run("b", 0xFF)},
         "<font color='#0000FF'><b>a</b>b</font>"},
        {"another colour opens a new font section",
         {run("a", 0xFF, 12, true, true), run("b", 0xFF00, 12, false, true)},
         "<font color='#0000FF'><b><i>a</i></b></font><font color='#00FF00'><i>b</i></font>"},
        // A dropped style is closed where it is dropped, also when it was opened first.
        {"styles close by what each run drops",
         {run("a", 0, 12, true), run("b", 0, 12, true, true, true), run("c", 0, 12, false, true)},
         "<b>a<i><u>b</u></b>c</i>"},
        {"CR LF in one run, CR and LF split across runs", {run("a\r\nb\r"), run("\nc")}, "a<br>b<br><br>c"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ToHTML(&c.runs).toUtf8(), QByteArray(c.html)) << c.what;
    // A null pointer gives an empty QString, the same as the empty run list in the first case.
    EXPECT_EQ(ToHTML(nullptr), QString());
}

TEST(StyledTextToHTML, EscapeTableAndSizes)
{
    struct Case {
        const char16_t *in;
        const char *out;
    };
    // Typographic single quotes become plain apostrophes, and ligatures split into their letters.
    // Not-equal becomes "<>", and accented letters, the euro sign and the no-break space get named
    // entities. Curly double quotes get numeric references. Plain quotes and characters outside
    // the table, such as the Japanese one, pass through unchanged.
    const Case cases[] = {
        {u"\u2018q\u2019", "'q'"},  {u"\u2026", "..."},       {u"\uFB01\uFB02", "fifl"},
        {u"\u2260", "<>"},          {u"\u00E9\u00D6", "&eacute;&Ouml;"}, {u"\u20AC", "&euro;"},
        {u"\"'", "\"'"},            {u"\u201Cx\u201D", "&#147;x&#148;"}, {u"\u00A0", "&nbsp;"},
        {u"\u3042", "\xE3\x81\x82"},  // Japanese passes through
    };
    for (const Case &c : cases)
        EXPECT_EQ(HTMLescape(QString::fromUtf16(c.in)).toUtf8(), QByteArray(c.out));
    // Each pair is points and HTML size. The size steps up at 14, 16, 18, 22, 27 and 39, e.g. 21
    // points give 4 and 22 give 5, and anything from 39 up gives 7.
    const std::pair<int, int> sizes[] = {{1, 1}, {12, 1}, {14, 2}, {15, 2}, {16, 3}, {17, 3}, {18, 4},
                                         {21, 4}, {22, 5}, {26, 5}, {27, 6}, {38, 6}, {39, 7}, {200, 7}};
    for (auto [points, size] : sizes)
        EXPECT_EQ(PointsToHTMLSize(points), size) << points;
}
