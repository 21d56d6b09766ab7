// Painting of the code editor control. Every paint redraws the whole view: the gutter (fold
// strip, separator, caret-line cell, line numbers, changed-line marks, bookmarks, line icons
// and fold markers), each visible line with its background, range highlights and text, the
// blank area below the text, then the overlays (frame, bracket partner oval, right margin,
// caret, the owner's PaintOver, the veil around the block under the pointer).
#include "editor/control/CustomEditField.h"

#include "app/Resources.h"
#include "editor/control/EditFieldGlobals.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

using EditFieldGlobals::DarkerColor;
using EditFieldGlobals::LighterColor;

namespace {

// OR-ing in 0xFF000000 forces full opacity, so a Color that holds only red, green and blue bits,
// such as 0xF0F0F0, becomes an opaque QColor of that shade.
QColor qc(Color c)
{
    return QColor::fromRgb(QRgb(0xFF000000u | c));
}

// Loads a marker picture into the caller's cache the first time it is needed and then returns the
// cached image. If the resource function gives no picture, the cache stays null and the next call
// tries again.
QImage markerPicture(QImage &cache, Resources::Picture (*strip)())
{
    // A null cache is the only trigger for loading. Once a picture has been loaded it is never
    // reloaded.
    if (cache.isNull()) {
        if (const Resources::Picture p = strip())
            cache = EditFieldGlobals::loadMaskedPicture(*p);
    }
    return cache;
}

}  // namespace

// ---------------------------------------------------------------- marker pictures

QImage CustomEditField::BlockStartImage()
{
    // Each marker getter keeps its own function-local static cache, so the four pictures load
    // independently and each is shared by every control.
    static QImage cache;
    return markerPicture(cache, &Resources::blockStartMarker);
}

QImage CustomEditField::BlockEndImage()
{
    static QImage cache;
    return markerPicture(cache, &Resources::blockEndMarker);
}

QImage CustomEditField::BlockFoldedImage()
{
    static QImage cache;
    return markerPicture(cache, &Resources::blockFoldedMarker);
}

QImage CustomEditField::BookmarkImage()
{
    static QImage cache;
    return markerPicture(cache, &Resources::bookmarksimg);
}

QImage CustomEditField::RightMarginLineImage()
{
    // One red pixel, mostly transparent: stretched into a faint line.
    static const QImage image = [] {
        // The image is built once by the static initializer. drawImage later stretches this single
        // pixel into a rectangle one pixel wide and as tall as the control.
        QImage i(1, 1, QImage::Format_ARGB32);
        i.setPixel(0, 0, qRgba(0xFF, 0, 0, 0x55));
        return i;
    }();
    return image;
}

// ---------------------------------------------------------------- colours

// A control whose owner set no colours would paint black on black: until the owner picks a
// background, a black text is shown on white, and the gutter on a light grey.
Color CustomEditField::paintBackColor() const
{
    // Worked case: background 0 and text 0 give white 0xFFFFFF. If the text colour is set to
    // nonzero, a background of 0 stays black, because only the both-zero pair is treated as unset.
    return (mBackColor == 0 && mTextColor == 0) ? 0xFFFFFF : mBackColor;
}

Color CustomEditField::paintGutterColor() const
{
    // The same rule applies to the gutter: only a zero gutter colour together with a zero
    // line-number colour falls back to 0xF0F0F0.
    return (mGutterBackgroundColor == 0 && mLineNumbersColor == 0) ? 0xF0F0F0 : mGutterBackgroundColor;
}

// ---------------------------------------------------------------- paint

void CustomEditField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A closed control paints only its background colour. It skips the caret-line colouring, the
    // lines lock and all layout work.
    if (mClosed) {
        painter.fillRect(rect(), qc(paintBackColor()));
        return;
    }
    // The pending caret line is coloured before drawing, so the painted line already carries its
    // new highlighting.
    colourWaitingCaretLine();
    drawContents(painter);
}

void CustomEditField::colourWaitingCaretLine()
{
    // The request is taken and cleared before highlighting, so each request is handled once. A
    // value of -1 means there is nothing pending.
    const int32_t line = mCaretLineToColour;
    mCaretLineToColour = -1;
    if (line >= 0 && mHighlighter)
        mHighlighter->HighlightLine(line);
}

void CustomEditField::drawContents(QPainter &p)
{
    if (!TextLine::BlockFoldedTrailImage)
        TextLine::BlockFoldedTrailImage = &EditFieldGlobals::BlockFoldedTrailImage;
    // The lock is held for the rest of drawContents. The line list therefore cannot change between
    // measuring lines and painting them.
    LinesLock guard(lines());
    // Lines waiting for re-indentation are indented before they are drawn.
    updateIndentation();
    const int W = width();
    const int H = height();
    // A zero-sized control still gets its indentation updated, but it skips the scrollbar and
    // painting work.
    if (W < 1 || H < 1)
        return;
    CalculateMaxHorizontalSB();
    CalculateMaxVerticalSB();
    InvalidateAllLines();

    LineManager &lm = *lines();
    const int32_t gutter = LineNumOffset();
    const int32_t fold = FoldingOffset();
    const Color back = paintBackColor();
    const Color gutterBack = paintGutterColor();
    const bool numbers = mDisplayLineNumbers;

    p.setFont(textQFont());
    QPainterGraphics g(p, W, H);

    // Gutter layout, with gutter 40 and fold 12: the number area covers x 0–27, the fold strip
    // starts at x 28 and is 12 wide, and the separator is drawn at x 39.
    if (numbers) {
        g.setForeColor(LighterColor(gutterBack, 10));
        g.fillRect(gutter - fold, 0, fold, H);
        g.setForeColor(gutterBack);
        g.fillRect(0, 0, gutter - fold, H);
        p.setPen(qc(mGutterSeparationLineColor));
        p.drawLine(gutter - 1, 0, gutter - 1, H);
    }

    // A selection object is always built. With no selection its lines stay -1, so
    // paintRangeHighlights skips it on every row.
    auto selection = std::make_shared<CharSelection>(-1, -1, -1, -1, mTextselectioncolor);
    if (mSelLength > 0) {
        selection->Offset(mSelStart);
        selection->Length(mSelLength);
        selection->StartLine = lm.getLineNumberForOffset(mSelStart, 0);
        selection->EndLine = lm.getLineNumberForOffset(mSelStart + mSelLength, 0);
    }

    const int32_t th = TextHeight();
    const double gth = g.textHeight();
    const double origin = double(LeftMarginOffset() + gutter - ScrollPositionX());
    // y tracks the bottom of the current row. It starts one text height down, so the first row's
    // top is 0.
    double y = gth;

    int32_t first, last;
    // With folding enabled, the scroll position counts visible lines and is converted to a line
    // index. The loop then runs toward the last line and relies on the height check below to stop.
    // Without folding, the index equals the scroll position and the range is capped by
    // MaxVisibleLines.
    if (EnableLineFoldings()) {
        first = lm.getNumberOfLinesNeededToView(mscrollPosition);
        last = lm.Count() - 1;
    } else {
        first = mscrollPosition;
        last = std::min(lm.Count() - 1, mscrollPosition + MaxVisibleLines());
    }

    // An empty font name or "System" selects the application font. The size falls back to 9 points
    // when it is unset or not positive.
    QFont numberFont = (mLinenumberstextfont.isEmpty() || mLinenumberstextfont == QLatin1String("System"))
                           ? QApplication::font()
                           : QFont(mLinenumberstextfont);
    numberFont.setPointSize(mLinenumberstextsize > 0 ? mLinenumberstextsize : 9);

    // examined counts every index the loop visits, hidden lines included. mVisibleCount is
    // therefore a span of line indexes, not a count of drawn rows.
    int32_t examined = 0;
    for (int32_t i = first; i <= last; ++i) {
        ++examined;
        TextLinePtr line = lm.getLine(i);
        // Hidden lines do not advance y, so the next visible line takes their place on screen.
        if (!line || !line->visible)
            continue;
        // Example: with gth 16, ascent 12 and y 32, rowTop is 16 and the baseline is 28, which is
        // rowTop plus the ascent.
        const int32_t rowTop = int32_t(y - gth);
        const double baseline = y - (gth - g.textAscent());

        Color rowColour = back;
        // The callback may write into rowColour. If it is absent or returns false, the colour is
        // reset, discarding anything it wrote.
        if (!(events.UseBackgroundColorForLine && events.UseBackgroundColorForLine(i, rowColour)))
            rowColour = back;
        g.setForeColor(rowColour);
        g.fillRect(gutter, rowTop, W - gutter, th);

        // Order per row: background, then range highlights, then PaintBelowLine, then the text,
        // then PaintAboveLine. This keeps highlights beneath the glyphs.
        paintRangeHighlights(p, g, i, line, rowTop, selection);
        emit PaintBelowLine(i, &g, gutter, rowTop, W - gutter - 1, th);
        line->Paint(TextStorage(), g, origin, baseline, mTextColor, mDisplayInvisibleCharacters, mSelStart, mSelLength,
                    true, IndentVisually());
        emit PaintAboveLine(i, &g, gutter, rowTop, W - gutter - 1, th);
        if (line->folded)
            paintFoldedEndText(g, i, line, origin, baseline);
        // The completion suggestion is drawn only on the caret line and only when nothing is
        // selected.
        if (mSelLength == 0 && i == mCaretline && !trailingSuggestion.isEmpty()) {
            // The greyed rest of the word stands right after the caret.
            int32_t cx = 0, cy = 0;
            XYAtCharPos(mCaretPos, mCaretline, cx, cy);
            g.setForeColor(0xAAAAAA);
            g.drawString(trailingSuggestion, cx + AutocompleteSuggestionInsertionX, int(baseline));
        }

        // The gutter cells are painted after the text. Text scrolled left, which starts at origin
        // = margin + gutter − scrollX, is therefore covered by the gutter.
        if (numbers) {
            if (EnableLineFoldings()) {
                g.setForeColor(LighterColor(gutterBack, 10));
                g.fillRect(gutter - fold - 1, rowTop, fold, th);
            }
            const bool caretLine = i == mCaretline;
            // The caret line's number cell is darkened by 20, and its number is drawn in bold
            // below.
            g.setForeColor(caretLine ? DarkerColor(gutterBack, 20) : gutterBack);
            g.fillRect(0, rowTop, gutter - 1 - fold, th);
            // The changed-line mark is a 3-pixel strip ending just left of the separator at gutter
            // − 1.
            if (mDisplaydirtylines && line->isDirty) {
                g.setForeColor(mDirtylinescolor);
                g.fillRect(gutter - 4, rowTop, 3, th);
            }
            // The owner's callback may supply a bookmark icon. A null result falls back to the
            // shared picture, and if both are null nothing is drawn.
            if (mBookmarktable.count(i)) {
                QImage mark = events.UseBookmarkIconForLine ? events.UseBookmarkIconForLine(i) : QImage();
                if (mark.isNull())
                    mark = BookmarkImage();
                if (!mark.isNull())
                    g.drawPicture(mark, 0, int(rowTop + (gth - mark.height()) / 2));
            }
            // A line icon takes the place of the line number; the two are never drawn together.
            const QImage icon = line->icon();
            if (!icon.isNull()) {
                g.drawPicture(icon, gutter - icon.width() - 2 - fold, int(rowTop + (gth - icon.height()) / 2));
            } else {
                QFont f = numberFont;
                f.setBold(caretLine);
                p.setFont(f);
                g.setForeColor(mLineNumbersColor);
                const QString text = QString::number(i + 1);
                const QFontMetricsF m(f);
                // The number is right-aligned. With gutter 40, fold 12 and a text width of 14, x
                // is 12, so the text ends at 26, just left of the fold strip.
                g.drawString(text, int(gutter - 2 - m.horizontalAdvance(text) - fold), int(y - (th - m.ascent()) / 2));
                p.setFont(textQFont());
            }
            QImage marker;
            // A line that starts a block shows the start or folded marker, even if it also ends a
            // block.
            if (EnableLineFoldings() && line->isBlockStart())
                marker = line->folded ? BlockFoldedImage() : BlockStartImage();
            else if (EnableLineFoldings() && line->isBlockEnd)
                marker = BlockEndImage();
            if (!marker.isNull())
                g.drawPicture(marker, gutter - marker.width() - 2, int(y - th + (th - marker.height()) / 2.0 + 1));
        }

        y += th;
        // The loop stops once the top of the next row lies below the control's bottom edge.
        if (y - gth > H)
            break;
    }
    mVisibleFirst = first;
    mVisibleCount = examined;

    // y now becomes the top of the first unused row. The blank space from there down is filled
    // with the unmodified background.
    y -= gth;
    if (y < H) {
        g.setForeColor(back);
        g.fillRect(gutter, int(y), W - gutter, int(H - y));
    }

    {
        // mInvalidMutex guards the invalid-line list. All entries are dropped because the whole
        // view was just redrawn.
        std::lock_guard<std::mutex> lock(mInvalidMutex);
        mInvalidlines.clear();
    }
    fullRefresh = false;
    // The matching-block highlight lasts for one paint only. Its line is invalidated so the next
    // paint redraws it, and the highlight is then released.
    if (MatchingBlockHighlight) {
        InvalidateLine(MatchingBlockHighlight->StartLine);
        MatchingBlockHighlight.reset();
    }
    paintOverlays(p, g, gutter);
    mRedrawEverything = false;
    mRedrawCaret = false;
}

void CustomEditField::paintRangeHighlights(QPainter &, Graphics &g, int32_t i, const TextLinePtr &line,
                                           int32_t rowTop, const CharSelectionPtr &selection)
{
    // Highlight layers are painted in list order: owner ranges, then highlighted words, then the
    // selection, then the matching block. Later layers cover earlier ones.
    std::vector<CharSelectionPtr> ranges;
    if (mHighlightedranges)
        ranges = mHighlightedranges->SelectionsForLine(i);
    line->AppendHighlightedWords(ranges, i);
    ranges.push_back(selection);
    if (MatchingBlockHighlight)
        ranges.push_back(MatchingBlockHighlight);

    const int32_t th = TextHeight();
    const int W = g.width();
    const int32_t gutter = LineNumOffset();
    auto X = [&](int32_t offset) {
        int32_t x = 0, y = 0;
        XYAtCharPos(offset, i, x, y);
        return x;
    };
    for (const CharSelectionPtr &h : ranges) {
        // Null ranges and ranges whose line span excludes row i are skipped. This includes the
        // empty selection with lines −1.
        if (!h || h->StartLine > i || i > h->EndLine)
            continue;
        // Ranges marked LosesFocus turn into a dimmed background shade while the control has no
        // focus.
        g.setForeColor(hasFocus || !h->LosesFocus ? h->SelectionColor : DarkerColor(paintBackColor(), 30));
        const int32_t start = h->Offset();
        const int32_t end = h->Offset() + h->Length();
        // There are four cases: a middle line of a multi-line range, its first line, its last
        // line, and a range within one line. X converts a text offset to a pixel position on row
        // i.
        if (h->StartLine < i && i < h->EndLine) {
            g.fillRect(gutter, rowTop, W - line->VisualIndent(IndentVisually()), th);
        } else if (i == h->StartLine && h->StartLine != h->EndLine) {
            const int32_t left = X(start);
            // The rounded first-line fill extends 10 pixels past the right edge, so only its left
            // corners show as rounded.
            if (h->Rounded)
                g.fillRoundRect(left, rowTop, W - left + 10, th, 8, 8);
            else
                g.fillRect(left, rowTop, W - left, th);
        } else if (i == h->EndLine && h->StartLine != h->EndLine) {
            const int32_t right = X(end);
            // The last-line fill starts 10 pixels inside the gutter. The gutter is painted later
            // and covers those corners, so only the right end appears rounded.
            if (h->Rounded)
                g.fillRoundRect(gutter - 10, rowTop, right - gutter + 10, th, 8, 8);
            else
                g.fillRect(gutter, rowTop, right - gutter, th);
        } else {
            const int32_t left = X(start);
            const int32_t w = X(end) - left;
            if (h->Rounded)
                g.fillRoundRect(left, rowTop, w, th, 8, 8);
            else
                g.fillRect(left, rowTop, w, th);
        }
    }
}

// For a folded line, the text of the block's end line is appended after the folded line's own
// text. It is drawn 6 pixels beyond the fold-trail marker.
void CustomEditField::paintFoldedEndText(Graphics &g, int32_t i, const TextLinePtr &line, double origin,
                                         double baseline)
{
    // The block's last line is shown in italics after the fold-trail marker.
    TextLinePtr end = lines()->getLine(lines()->nextBlockEndLine(i, false));
    if (!end)
        return;
    // Italic is set only for this call and cleared afterwards, so the end line's normal painting
    // stays upright.
    end->Italic = true;
    end->Paint(TextStorage(), g, origin + line->TotalWidth() + EditFieldGlobals::BlockFoldedTrailImage().width() + 6,
               baseline, mTextColor, false, mSelStart, mSelLength, false, IndentVisually());
    end->Italic = false;
}

void CustomEditField::paintOverlays(QPainter &p, Graphics &g, int32_t gutterWidth)
{
    const int W = width();
    const int H = height();
    if (mDrawFrame) {
        p.setPen(qc(mFrameColor));
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, W - 1, H - 1);
    }
    // blockBeginPosX ≥ 0 is a one-shot request. It is reset to −1 after the highlighted block is
    // painted.
    if (blockBeginPosX >= 0) {
        PaintHighlightedBlock(p);
        blockBeginPosX = -1;
        blockBeginPosY = -1;
    }
    if (mDisplayrightmarginmarker && RightMarginAtPixel() > 0) {
        // The margin position is in text coordinates. It is shifted by the horizontal scroll and
        // by the left margin plus gutter to get widget coordinates.
        const int x = RightMarginAtPixel() - ScrollPositionX() + LeftMarginOffset() + LineNumOffset();
        p.drawImage(QRect(x, 0, 1, H), RightMarginLineImage());
    }
    // While dragging, the caret is drawn at the drop position instead of the insertion point.
    PaintCaret(DragSource ? DragTextPos : mCaretPos, p, gutterWidth);
    emit PaintOver(&g, gutterWidth);

    if (MouseOverBlock) {
        const BlockOutline &b = *MouseOverBlock;
        // Black at the mask's grey AAAAAA (alpha 0x55), clear inside the block, its outline at 888888.
        QImage veil(std::max(W - LineNumOffset(), 1), std::max(H, 1), QImage::Format_ARGB32);
        veil.fill(qRgba(0, 0, 0, 0x55));
        QPainter vp(&veil);
        // Source composition writes the brush's zero alpha straight into the veil instead of
        // blending it. This cuts a clear rounded hole for the block.
        vp.setCompositionMode(QPainter::CompositionMode_Source);
        vp.setRenderHint(QPainter::Antialiasing, true);
        vp.setPen(Qt::NoPen);
        vp.setBrush(QColor(0, 0, 0, 0));
        vp.drawRoundedRect(QRectF(b.x + 1, b.y + 1, b.w - 2, b.h - 2), 5, 5);
        vp.setPen(QPen(QColor(0, 0, 0, 0x77), 2));
        vp.setBrush(Qt::NoBrush);
        vp.drawRoundedRect(QRectF(b.x, b.y, b.w, b.h), 5, 5);
        vp.end();
        p.drawImage(LineNumOffset(), 0, veil);
    }
}

void CustomEditField::PaintCaret(int32_t pos, QPainter &p, int32_t leftEdge)
{
    // The caret is hidden without focus unless this control is a drag source. It is also hidden
    // when text is selected, unless that selection is being dragged.
    if (!hasFocus && !DragSource)
        return;
    if (!(mSelLength <= 0 || DragTextSelection))
        return;
    // The phase flips with every paint that gets this far: shown, hidden, shown...
    const bool shown = CaretState;
    // Blinking depends on repeated paints. Any paint that reaches this point flips the phase, so
    // extra repaints also change the blink.
    CaretState = !CaretState;
    if (!shown)
        return;
    int32_t x = 0, y = 0;
    // For the insertion point, the known caret line is passed along. Other positions, such as a
    // drag target, are located from the offset alone.
    if (pos == mCaretPos)
        XYAtCharPos(pos, mCaretline, x, y);
    else
        XYAtCharPos(pos, x, y);
    // A caret scrolled left into the gutter, or one above the view, is not drawn.
    if (x < leftEdge || y < 0)
        return;
    const int th = TextHeight();
    // y is the row's bottom, so the bar spans from y − th + 1 down th − 1 pixels. The thick caret
    // is 2 pixels wide, ending at x; the thin one is the single column at x − 1.
    if (mThickInsertionPoint)
        p.fillRect(QRect(x - 2, y - th + 1, 2, th - 1), qc(mCaretColor));
    else
        p.fillRect(QRect(x - 1, y - th + 1, 1, th - 1), qc(mCaretColor));
}
