// The painted view, checked pixel by pixel on an offscreen image at positions taken from the
// control's own metrics: gutter layers, range highlights, overlays and the paint events.
#include "FieldFixture.h"

#include "editor/control/EditFieldGlobals.h"

#include <QImage>

using EditFieldGlobals::DarkerColor;
using EditFieldGlobals::LighterColor;

namespace {

constexpr Color kBack = 0xFFFFFF;
constexpr Color kGutter = 0x8080C0;
constexpr Color kSeparator = 0x00C000;
constexpr Color kSelection = 0x00FF00;

Color at(const QImage &image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFFu;
}

int count(const QImage &image, const QRect &area, Color colour)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (at(image, x, y) == colour)
                ++n;
    return n;
}

std::shared_ptr<HighlightDefinition> braceBlocks()
{
    auto def = std::make_shared<HighlightDefinition>();
    EXPECT_TRUE(def->LoadFromXmlText(QStringLiteral(
        "<highlightDefinition><name>B</name>"
        "<blockStartMarker indent=\"1\">\\{</blockStartMarker><blockEndMarker>\\}</blockEndMarker>"
        "<contexts><highlightContext name=\"W\" highlightColor=\"#000000\"><entryRegEx>x</entryRegEx>"
        "</highlightContext></contexts></highlightDefinition>")));
    return def;
}

class PaintTest : public FieldTest {
protected:
    void SetUp() override
    {
        FieldTest::SetUp();
        field->BackColor(kBack);
        field->TextColor(0x000000);
        field->GutterBackgroundColor(kGutter);
        field->GutterSeparationLineColor(kSeparator);
        field->LineNumbersColor(0x000000);
        field->TextSelectionColor(kSelection);
        field->Text(QStringLiteral("MOVE(1)\r{\rWAIT(2)\r}\rEND\rlast"));
        field->markBlocks(*braceBlocks());
        th = field->TextHeight();
    }
    QImage shot() { return field->grab().toImage(); }
    int mid(int row) const { return row * th + th / 2; }
    int th = 0;
};

}  // namespace

TEST_F(PaintTest, GutterLayersOfEachRow)
{
    field->DisplayLineNumbers(true);
    field->DisplayDirtyLines(true);
    field->EnableLineFoldings(true);
    field->changeSelection(field->CharPosAtLineNum(2), 0, false);
    type("x");  // line 2 is now changed and holds the caret
    field->AddBookmark(4);
    const int gutter = field->GutterWidth();
    const int fold = field->FoldingOffset();
    const QImage image = shot();

    struct Probe {
        const char *what;
        int x, row;
        Color expected;
    };
    const Probe probes[] = {
        {"number cell", 1, 0, kGutter},
        {"caret line cell", 1, 2, DarkerColor(kGutter, 20)},
        {"fold strip", gutter - fold + 1, 5, LighterColor(kGutter, 10)},
        {"separator", gutter - 1, 1, kSeparator},
        {"separator below the text", gutter - 1, 9, kSeparator},
        {"changed-line mark", gutter - 3, 2, 0xFF9999},
        {"unchanged line has no mark", gutter - 3, 0, LighterColor(kGutter, 10)},
        {"text area", gutter + 200, 0, kBack},
        {"blank area below the text", gutter + 5, 9, kBack},
        {"gutter below the text", 1, 9, kGutter},
    };
    for (const Probe &p : probes)
        EXPECT_EQ(at(image, p.x, mid(p.row)), p.expected) << p.what;

    // The owner's picture for a bookmarked line, else the bookmark picture, at x 0.
    QImage own(4, 4, QImage::Format_ARGB32);
    own.fill(QColor(0x12, 0x34, 0x56));
    field->events.UseBookmarkIconForLine = [&own](int line) { return line == 5 ? own : QImage(); };
    field->AddBookmark(5);
    EXPECT_GT(count(shot(), QRect(0, 5 * th, 4, th), 0x123456), 0);
    field->events.UseBookmarkIconForLine = nullptr;
    // The bookmark's picture at x 0 on its line only.
    // (the leftmost columns only: the numbers of a narrow gutter reach close to its left edge)
    const QRect bookmarkCell(0, 4 * th, 4, th);
    EXPECT_LT(count(image, bookmarkCell, kGutter), bookmarkCell.width() * bookmarkCell.height());
    EXPECT_EQ(count(image, bookmarkCell.translated(0, -4 * th), kGutter), bookmarkCell.width() * th);
    // Fold markers on the block's start and end lines, none elsewhere.
    const int markerLeft = gutter - 2 - CustomEditField::BlockStartImage().width();
    auto markerPixels = [&](int row) {
        const QRect cell(markerLeft, row * th, CustomEditField::BlockStartImage().width(), th);
        return cell.width() * cell.height() - count(image, cell, LighterColor(kGutter, 10));
    };
    EXPECT_GT(markerPixels(1), 0);
    EXPECT_GT(markerPixels(3), 0);
    EXPECT_EQ(markerPixels(0), 0);
    EXPECT_EQ(markerPixels(4), 0);
}

TEST_F(PaintTest, WithoutLineNumbersNothingIsDrawnInAGutter)
{
    field->DisplayDirtyLines(true);
    field->EnableLineFoldings(true);
    field->AddBookmark(0);
    const QImage image = shot();
    EXPECT_EQ(field->GutterWidth(), 0);
    EXPECT_EQ(count(image, QRect(0, 0, 40, 6 * th), kGutter), 0);
    EXPECT_EQ(count(image, QRect(0, 0, 40, 6 * th), kSeparator), 0);
}

TEST_F(PaintTest, SelectionShapesFocusAndStyledRanges)
{
    field->DisplayLineNumbers(true);
    const int gutter = field->GutterWidth();
    const int W = field->width();
    // From the middle of line 0 to the middle of line 2.
    const int32_t start = 3, end = field->CharPosAtLineNum(2) + 2;
    field->changeSelection(start, end - start, false);
    int32_t xs = 0, xe = 0, y = 0;
    field->XYAtCharPos(start, xs, y);
    field->XYAtCharPos(end, xe, y);
    // A glyph's ink may cover any one pixel next to a character's edge (a face with no side
    // bearing), so a colour is looked for anywhere down the row's one-pixel column there.
    auto inColumn = [&](const QImage &shot, int x, int row, Color colour) {
        return count(shot, QRect(x, row * th, 1, th), colour) > 0;
    };
    QImage image = shot();
    EXPECT_TRUE(inColumn(image, xs + 1, 0, kSelection));  // first line: from the selection start
    EXPECT_FALSE(inColumn(image, xs - 2, 0, kSelection));
    EXPECT_EQ(at(image, W - 2, mid(0)), kSelection);  // to the right edge
    EXPECT_FALSE(inColumn(image, gutter + 1, 0, kSelection));
    EXPECT_TRUE(inColumn(image, gutter + 1, 1, kSelection));  // middle line: from the gutter edge
    EXPECT_EQ(at(image, W - 2, mid(1)), kSelection);
    EXPECT_TRUE(inColumn(image, gutter + 1, 2, kSelection));  // last line: to the selection end
    EXPECT_FALSE(inColumn(image, xe + 2, 2, kSelection));

    // Without the focus: one dimmed tint; a range that keeps its colour stays.
    field->HighlightCharacterRange(field->CharPosAtLineNum(4), 3, 0xFF00FF, false);
    field->clearFocus();
    QApplication::processEvents();
    image = shot();
    EXPECT_TRUE(inColumn(image, gutter + 1, 1, DarkerColor(kBack, 30)));
    int32_t xr = 0;
    field->XYAtCharPos(field->CharPosAtLineNum(4), xr, y);
    EXPECT_TRUE(inColumn(image, xr + 1, 4, 0xFF00FF));
    EXPECT_EQ(count(image, QRect(0, 0, W, 6 * th), kSelection), 0);
}

TEST_F(PaintTest, BracketPartnerIsMarkedForOnePaint)
{
    field->Text(QStringLiteral("MOVE(1,2)"));
    const QRgb oval = 0x4444FF;
    field->HighlightMatchingBracketsMode = 0;
    field->HighlightOpeningBlock(QStringLiteral(")"), 8);
    int32_t x = 0, y = 0;
    field->XYAtCharPos(4, x, y);
    const QRect around(x - th, 0, 2 * th, 2 * th);
    EXPECT_GT(count(shot(), around, oval), 0);
    EXPECT_EQ(field->blockBeginPosX, -1);
    EXPECT_EQ(count(shot(), around, oval), 0);

    // The range form: one character in the bracket colour, once.
    field->HighlightMatchingBracketsMode = 1;
    field->BracketHighlightColor = 0xFFFF00;
    field->HighlightOpeningBlock(QStringLiteral(")"), 8);
    EXPECT_GT(count(shot(), around, 0xFFFF00), 0);
    EXPECT_FALSE(field->MatchingBlockHighlight);
    EXPECT_EQ(count(shot(), around, 0xFFFF00), 0);
}

TEST_F(PaintTest, RightMarginFoldedEndTextAndTheVeil)
{
    field->DisplayLineNumbers(true);
    field->EnableLineFoldings(true);
    const int gutter = field->GutterWidth();
    field->DisplayRightMarginMarker(true);
    field->RightMarginAtPixel(150);
    QImage image = shot();
    const Color margin = at(image, 150 + gutter + field->LeftMarginOffset(), mid(5));
    EXPECT_EQ(margin >> 16, 0xFFu);  // red shows through faintly over white
    EXPECT_LT((margin >> 8) & 0xFF, 0xFFu);
    EXPECT_GT((margin >> 8) & 0xFF, 0x80u);

    // The folded block keeps one row; the block's end line is written after the marker.
    field->ToggleLineFold(1);
    image = shot();
    EXPECT_EQ(field->CharPosAtXY(gutter + 2, mid(2)), field->CharPosAtLineNum(4));
    int32_t x = 0, y = 0;
    field->XYAtCharPos(field->CharPosAtLineNum(1) + 1, x, y);
    const QRect afterMarker(x + EditFieldGlobals::BlockFoldedTrailImage().width() + 8, th, 40, th);
    EXPECT_LT(count(image, afterMarker, kBack), afterMarker.width() * afterMarker.height());
    field->ToggleLineFold(1);

    // The veil darkens the text area outside the block under the pointer, not the gutter.
    field->CreateMouseOverBlockHighlight(2);
    ASSERT_TRUE(field->MouseOverBlock);
    image = shot();
    const Color veiled = at(image, field->width() - 10, mid(5));
    EXPECT_LT(veiled & 0xFF, 0xC0u);
    EXPECT_GT(veiled & 0xFF, 0x90u);
    EXPECT_EQ(at(image, field->width() - 20, mid(2)), kBack);
    EXPECT_EQ(at(image, 1, mid(5)), kGutter);
}

TEST_F(PaintTest, PaintEventsAndTheOwnersBackgroundColour)
{
    QSignalSpy below(field.get(), &CustomEditField::PaintBelowLine);
    QSignalSpy above(field.get(), &CustomEditField::PaintAboveLine);
    QSignalSpy over(field.get(), &CustomEditField::PaintOver);
    field->events.UseBackgroundColorForLine = [](int line, Color &c) {
        c = 0x0000FF;
        return line == 1;  // the colour of line 3 is dropped: it answered false
    };
    const QImage image = shot();
    EXPECT_EQ(at(image, field->width() - 5, mid(1)), 0x0000FFu);
    EXPECT_EQ(at(image, field->width() - 5, mid(3)), kBack);
    ASSERT_EQ(below.count(), 6);
    ASSERT_EQ(above.count(), 6);
    EXPECT_EQ(over.count(), 1);
    EXPECT_EQ(below[2].at(0).toInt(), 2);
    EXPECT_EQ(below[2].at(3).toInt(), 2 * th);
    EXPECT_EQ(below[2].at(5).toInt(), th);
    EXPECT_EQ(field->VisibleLineRange().Offset(), 0);
    EXPECT_EQ(field->VisibleLineRange().Length(), 6);
}

TEST_F(PaintTest, CaretBlinksOnePaintOnOnePaintOff)
{
    field->changeSelection(2, 0, false);
    field->ThickInsertionPoint(true);
    field->CaretColor(0xFF0000);
    int32_t x = 0, y = 0;
    field->XYAtCharPos(2, x, y);
    const QRect caret(x - 3, y - th + 2, 5, th - 4);
    ASSERT_TRUE(field->CaretState);
    EXPECT_GT(count(shot(), caret, 0xFF0000), 0);
    EXPECT_EQ(count(shot(), caret, 0xFF0000), 0);
    EXPECT_GT(count(shot(), caret, 0xFF0000), 0);
    // With a selection no caret is drawn and the phase stays.
    field->changeSelection(1, 3, false);
    const bool phase = field->CaretState;
    EXPECT_EQ(count(shot(), caret, 0xFF0000), 0);
    EXPECT_EQ(field->CaretState, phase);
}

TEST_F(PaintTest, ZeroSizedControlPaintsNothingAndKeepsItsMarks)
{
    field->InvalidateLine(3);
    field->resize(0, 0);
    QImage image(1, 1, QImage::Format_ARGB32);
    field->render(&image);
    EXPECT_TRUE(field->mInvalidlines.count(3));
    field->resize(300, 200);
    (void)shot();
    EXPECT_TRUE(field->mInvalidlines.empty());
    EXPECT_FALSE(field->fullRefresh);
}
