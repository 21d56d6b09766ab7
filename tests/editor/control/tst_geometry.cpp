// The view's geometry: line pitch, gutter width, rows that fit, the scroll positions and
// ranges of lent scroll bars, bringing the caret into view, points and offsets.
#include "FieldFixture.h"

#include <QFontMetricsF>
#include <QScrollBar>

namespace {

// Builds n lines joined by CR with no trailing line end, each the body followed by its index, so
// the text has exactly n lines.
QString numberedLines(int n, const QString &body = QStringLiteral("MOVE(1,2,3)"))
{
    QStringList lines;
    for (int i = 0; i < n; ++i)
        lines << body + QString::number(i);
    return lines.join(QLatin1Char('\r'));
}

}  // namespace

TEST_F(FieldTest, TextHeightIsTheFontHeightPlusOnePixel)
{
    const int fontHeight = int(QFontMetricsF(field->textQFont()).height());
    // The line pitch is the font's height plus one pixel; setting 5 likewise gives 6.
    EXPECT_EQ(field->TextHeight(), fontHeight + 1);
    field->TextHeight(5);
    EXPECT_EQ(field->TextHeight(), 6);
    // A new size measures again.
    field->TextSize(field->TextSize() + 6);
    EXPECT_EQ(field->TextHeight(), int(QFontMetricsF(field->textQFont()).height()) + 1);
    EXPECT_GT(field->TextHeight(), fontHeight + 1);
}

TEST_F(FieldTest, GutterIsTheWidthOfTheLineCountPlusTheFoldStrip)
{
    field->Text(numberedLines(99));
    EXPECT_EQ(field->GutterWidth(), 0);
    field->DisplayLineNumbers(true);
    QFont f = QApplication::font();
    f.setPointSize(field->LineNumbersTextSize());
    f.setBold(true);
    const QFontMetricsF m(f);
    // Width of the line count's digits in the bold line-number font, plus 10: 99 lines measure
    // "99", and the 100th line adds a digit.
    EXPECT_EQ(field->GutterWidth(), int(m.horizontalAdvance("99") + 10));
    field->AppendText("\rlast");  // 100 lines: one digit more
    EXPECT_EQ(field->GutterWidth(), int(m.horizontalAdvance("100") + 10));
    field->EnableLineFoldings(true);
    // Folding adds a strip as wide as the block-start picture plus 2.
    EXPECT_EQ(field->FoldingOffset(), CustomEditField::BlockStartImage().width() + 2);
    EXPECT_GT(CustomEditField::BlockStartImage().width(), 0);
    EXPECT_EQ(field->GutterWidth(), int(m.horizontalAdvance("100") + 10) + field->FoldingOffset());
    field->DisplayLineNumbers(false);
    EXPECT_EQ(field->GutterWidth(), 0);
}

TEST_F(FieldTest, ScrollingStopsAtTheLastPage)
{
    QScrollBar h(Qt::Horizontal), v(Qt::Vertical);
    field->SetScrollbars(&h, &v);
    field->Text(numberedLines(100));
    const int th = field->TextHeight();
    // Height of 20.5 rows: only whole rows count, so 20 of the 100 lines fit and the last page
    // starts at 100 - 20 = 80.
    field->resize(400, 20 * th + th / 2);  // 20 whole rows
    ASSERT_EQ(field->MaxVisibleLines(), 20);
    QApplication::processEvents();
    QSignalSpy vertical(field.get(), &CustomEditField::VerticalScrollValueChanged);
    QSignalSpy any(field.get(), &CustomEditField::ScrollValuesChanged);
    struct Case {
        int request, expected;
    };
    // Requests clamp to [0, 80]: 500 and 100 give 80, -3 gives 0; each of the four changes raises
    // both signals once.
    for (const Case c : {Case{500, 80}, Case{-3, 0}, Case{37, 37}, Case{100, 80}}) {
        field->ScrollPosition(c.request);
        EXPECT_EQ(field->ScrollPosition(), c.expected) << c.request;
        EXPECT_EQ(v.value(), c.expected) << c.request;
    }
    EXPECT_EQ(vertical.count(), 4);
    EXPECT_EQ(any.count(), 4);
    EXPECT_EQ(v.maximum(), 80);
    // The page step is one row less than the rows shown, 20 - 1 = 19.
    EXPECT_EQ(v.pageStep(), 19);
    // A request equal to the current position raises nothing.
    field->ScrollPosition(80);
    EXPECT_EQ(vertical.count(), 4);
    field->ScrollPosition(0);
    // End scrolls down to the last page, 80.
    QTest::keyClick(field.get(), Qt::Key_End);
    EXPECT_EQ(field->ScrollPosition(), 80);
}

TEST_F(FieldTest, HorizontalRangeFollowsTheLongestLineAsItIsLoadedAndTyped)
{
    QScrollBar h(Qt::Horizontal), v(Qt::Vertical);
    field->SetScrollbars(&h, &v);
    field->RightScrollMargin = 150;
    field->Text(QStringLiteral("short"));
    // With one short line there is nothing to scroll: disabled, maximum and page step 0, while the
    // single step is 8 pixels.
    EXPECT_FALSE(h.isEnabled());
    EXPECT_EQ(h.maximum(), 0);
    EXPECT_EQ(h.pageStep(), 0);
    EXPECT_EQ(h.singleStep(), 8);

    QSignalSpy widths(field.get(), &CustomEditField::MaxLineLengthChanged);
    const QString longLine(200, QLatin1Char('W'));
    field->Text(QStringLiteral("a\r") + longLine);
    ASSERT_EQ(widths.count(), 1);
    const double longest = widths.last().at(0).toDouble();
    EXPECT_TRUE(h.isEnabled());
    // Maximum = longest line + gutter + RightScrollMargin - visible width, and the page is the
    // visible width.
    EXPECT_EQ(h.maximum(), int(longest + field->GutterWidth() + 150) - field->width());
    EXPECT_EQ(h.pageStep(), field->width());

    // Typing at the end of the longest line: measured again every second character.
    field->changeSelection(field->TextLength(), 0, false);
    // The first W changes no measured width; the second raises MaxLineLengthChanged and widens the
    // range.
    type("W");
    EXPECT_EQ(widths.count(), 1);
    type("W");
    EXPECT_EQ(widths.count(), 2);
    EXPECT_GT(h.maximum(), int(longest + field->GutterWidth() + 150) - field->width());

    // Scrolled right as far as the range goes, and no further.
    field->ScrollPositionX(100000);
    EXPECT_EQ(field->ScrollPositionX(), h.maximum());
}

TEST_F(FieldTest, TypingAndArrowsKeepTheCaretInView)
{
    const int th = field->TextHeight();
    field->resize(300, 7 * th);
    field->Text(QString());
    QApplication::processEvents();
    for (int i = 0; i < 30; ++i) {
        type("MOVE(1)");
        key(Qt::Key_Return);
    }
    ASSERT_EQ(field->CaretLine(), 30);
    auto caretRowShown = [&] {
        const int row = field->CaretLine() - field->ScrollPosition();
        return row >= 0 && row < 7;
    };
    EXPECT_GT(field->ScrollPosition(), 0);
    EXPECT_TRUE(caretRowShown());
    for (int i = 0; i < 30; ++i)
        key(Qt::Key_Up);
    EXPECT_EQ(field->CaretLine(), 0);
    EXPECT_EQ(field->ScrollPosition(), 0);
    for (int i = 0; i < 15; ++i)
        key(Qt::Key_Down);
    EXPECT_TRUE(caretRowShown()) << field->CaretLine() << " " << field->ScrollPosition();

    // A long line: the view follows the caret to the right and back.
    field->Text(QString(300, QLatin1Char('x')));
    field->changeSelection(300, 0, false);
    int32_t x = 0, y = 0;
    field->XYAtCharPos(300, x, y);
    EXPECT_GT(field->ScrollPositionX(), 0);
    EXPECT_LT(x, field->width());
    // Ctrl+Left jumps over the single 300-character word back to offset 0, so the horizontal
    // scroll returns to 0.
    key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(field->ScrollPositionX(), 0);
}

TEST_F(FieldTest, ViewToCharPosScrollsByRows)
{
    field->Text(numberedLines(100));
    const int th = field->TextHeight();
    field->resize(400, 20 * th);
    struct Case {
        int top, line, expected;
    };
    // The caret's line ends one row above the last row on screen.
    for (const Case c : {Case{10, 50, 32}, Case{10, 5, 5}, Case{10, 20, 10}, Case{10, 28, 10}, Case{10, 29, 11}}) {
        field->changeScrollValues(0, c.top);
        field->ViewToCharPos(field->CharPosAtLineNum(c.line));
        EXPECT_EQ(field->ScrollPosition(), c.expected) << c.line;
    }
}

TEST_F(FieldTest, PointsMapToOffsetsAndBack)
{
    field->Text(QStringLiteral("MOVE(1,2)\r\nWAIT\r\nEND"));
    field->DisplayLineNumbers(true);
    // Offsets 0, 3, 9 (before CR LF), 11 (start of WAIT), 15, 17 (start of END) and 20 (end of
    // text); each maps to a point and back.
    for (int offset : {0, 3, 9, 11, 15, 17, 20}) {
        int32_t x = 0, y = 0;
        field->XYAtCharPos(offset, x, y);
        EXPECT_EQ(y % field->TextHeight(), 0) << offset;  // the bottom edge of the row
        // The probe at y - 2 lies inside the row whose bottom edge is y, and x + 1 just right of
        // the position.
        EXPECT_EQ(field->CharPosAtXY(x + 1, y - 2), offset) << offset;
    }
    int32_t x = 0, y = 0;
    field->XYAtCharPos(1, x, y);
    int32_t x2 = 0, y2 = 0;
    field->XYAtCharPos(2, x2, y2);
    EXPECT_EQ(y, field->TextHeight());
    // The left half of a character gives the position before it, the right half after it.
    EXPECT_EQ(field->CharPosAtXY(x + (x2 - x) / 4, y - 2), 1);
    EXPECT_EQ(field->CharPosAtXY(x2 - 1, y - 2), 2);
    // Right of a line's end: before its CR LF. Below the last line: on the last line.
    EXPECT_EQ(field->CharPosAtXY(field->width() - 2, y - 2), 9);
    // x of offset 1 on a row far below the text lands one character into END: 17 + 1 = 18.
    EXPECT_EQ(field->CharPosAtXY(x, 40 * field->TextHeight()), 18);
    EXPECT_EQ(field->CharPosAtXY(0, -5), 0);
}

TEST_F(FieldTest, AHundredThousandCharacterLineStaysUsable)
{
    const QString line = QString(100000, QLatin1Char('a')) + QStringLiteral("\rb");
    field->Text(line);
    int32_t x = 0, y = 0;
    // A 100000-character line: once the caret at 60000 scrolls it into view, its point lies inside
    // the width and maps back to 60000.
    field->XYAtCharPos(60000, x, y);
    EXPECT_GT(field->ScrollPositionX(), -1);
    field->changeSelection(60000, 0, false);
    field->XYAtCharPos(60000, x, y);
    EXPECT_GE(x, 0);
    EXPECT_LT(x, field->width());
    EXPECT_EQ(field->CharPosAtXY(x + 1, y - 2), 60000);
    (void)field->grab();
}

TEST_F(FieldTest, APointOnAPlaceholderLandsInsideItOrAtItsNearerEdgeWhileDragging)
{
    auto def = std::make_shared<HighlightDefinition>();
    ASSERT_TRUE(def->LoadFromXmlText(QStringLiteral(
        "<highlightDefinition><name>P</name><placeholders>&lt;#(.*?)#&gt;</placeholders>"
        "<contexts><highlightContext name=\"Str\" highlightColor=\"#00FF00\"><startRegEx>\"</startRegEx>"
        "<endRegEx>\"</endRegEx></highlightContext></contexts></highlightDefinition>")));
    // The placeholder "<#value#>" spans offsets 2 to 11, nine characters.
    field->Text("ab<#value#>cd");
    QSignalSpy done(field.get(), &CustomEditField::HighlightingComplete);
    field->SyntaxDefinition(def);
    ASSERT_TRUE(done.wait(10000) || done.count() > 0);
    (void)field->grab();  // measures the placeholder's box
    // Any click on the box gives 2 + 9 / 2 = 6 in integer division.
    int32_t left = 0, right = 0, y = 0;
    field->XYAtCharPos(2, left, y);
    field->XYAtCharPos(11, right, y);
    ASSERT_GT(right, left);
    // A click anywhere on the box gives its middle.
    for (int x : {left + 2, (left + right) / 2, right - 2})
        EXPECT_EQ(field->CharPosAtXY(x, y - 2), 2 + 9 / 2) << x;
    // While text is dragged, the nearer edge of the box.
    field->Dragging = true;
    // Dragging: 3 pixels in from the left edge gives 2, 3 in from the right gives 11.
    EXPECT_EQ(field->CharPosAtXY(left + 3, y - 2), 2);
    EXPECT_EQ(field->CharPosAtXY(right - 3, y - 2), 11);
    field->Dragging = false;
    field->SyntaxDefinition(nullptr);
}
