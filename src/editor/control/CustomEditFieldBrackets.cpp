// Bracket partners, highlighted character ranges and the outline of the block under the
// pointer in the fold-marker zone. These only record what is to be shown; the painter draws it.
#include "editor/control/CustomEditField.h"

#include "platform/Ui.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {

// kOpening and kClosing pair by index, so the bracket at position i in one has its partner at
// position i in the other: '(' at 0 pairs with ')' at 0, '{' at 2 with '}' at 2.
const QString kOpening = QStringLiteral("([{");
const QString kClosing = QStringLiteral(")]}");

// Walks from 'from' in steps of 'step' until the partner is met at nesting depth 0. Only the
// bracket and its own partner count; other bracket kinds, strings and comments do not.
int32_t scanForPartner(const GapBuffer &text, int32_t from, int step, QChar bracket, QChar partner)
{
    // depth counts brackets of the same kind met during the scan and not yet closed, and the
    // partner is only accepted at depth 0. Scanning forward from just after the first '(' in
    // "(a(b))", the inner '(' raises depth to 1, the ')' at 4 lowers it to 0, and the ')' at 5 is
    // returned.
    int depth = 0;
    const int32_t length = text.Length();
    // The loop stops at either end of the text, so a scan that starts at -1 or at the text length
    // returns -1 without reading anything.
    for (int32_t p = from; p >= 0 && p < length; p += step) {
        const QChar c = text.charAt(p);
        if (c == partner) {
            if (depth == 0)
                return p;
            --depth;
        } else if (c == bracket) {
            ++depth;
        }
    }
    return -1;
}

}  // namespace

int32_t CustomEditField::NextBlockChar(const QString &bracket, int32_t offset, QString &partner)
{
    partner.clear();
    // Only a one-character string can name a bracket; an empty or longer string gives -1 and
    // leaves partner empty.
    const int i = bracket.size() == 1 ? int(kOpening.indexOf(bracket)) : -1;
    if (i < 0)
        return -1;
    partner = kClosing.at(i);
    // partner is already filled at this point, so a caller passing a negative offset still learns
    // the closing kind but gets no position.
    if (offset < 0)
        return -1;
    // The scan starts one past the opening bracket so that the bracket itself does not raise
    // depth.
    return scanForPartner(TextStorage(), offset + 1, 1, bracket.at(0), partner.at(0));
}

int32_t CustomEditField::PreviousBlockChar(const QString &bracket, int32_t offset, QString &partner)
{
    partner.clear();
    const int i = bracket.size() == 1 ? int(kClosing.indexOf(bracket)) : -1;
    if (i < 0)
        return -1;
    partner = kOpening.at(i);
    // Clamping offset to the text length keeps the backward scan inside the text, and starting at
    // offset - 1 skips the closing bracket itself; an offset of 0 starts at -1 and yields -1.
    return scanForPartner(TextStorage(), std::min(offset, TextLength()) - 1, -1, bracket.at(0), partner.at(0));
}

void CustomEditField::HighlightClosingBlock(const QString &bracket, int32_t offset)
{
    QString partner;
    const int32_t position = NextBlockChar(bracket, offset, partner);
    if (position < 0)
        return;
    // Mode 0 only records the partner's position for the ellipse in PaintHighlightedBlock; any
    // other mode stores a one-character selection on the partner's line and repaints that line.
    if (HighlightMatchingBracketsMode == 0) {
        XYAtCharPos(position, blockBeginPosX, blockBeginPosY);
    } else {
        const int32_t line = LineNumAtCharPos(position);
        MatchingBlockHighlight = std::make_shared<CharSelection>(position, 1, line, line, BracketHighlightColor);
        InvalidateLine(line);
    }
    // The signal carries the opening bracket and its offset first, then the closing one, the same
    // order HighlightOpeningBlock uses after swapping its arguments.
    emit BlockCharsMatched(bracket, offset, partner, position);
}

void CustomEditField::HighlightOpeningBlock(const QString &bracket, int32_t offset)
{
    QString partner;
    const int32_t position = PreviousBlockChar(bracket, offset, partner);
    // Only an unmatched closing bracket beeps; an unmatched opening bracket returns silently.
    if (position < 0) {
        Platform::beep();
        return;
    }
    if (HighlightMatchingBracketsMode == 0) {
        XYAtCharPos(position, blockBeginPosX, blockBeginPosY);
    } else {
        const int32_t line = LineNumAtCharPos(position);
        MatchingBlockHighlight = std::make_shared<CharSelection>(position, 1, line, line, BracketHighlightColor);
        InvalidateLine(line);
    }
    emit BlockCharsMatched(partner, position, bracket, offset);
}

void CustomEditField::PaintHighlightedBlock(QPainter &painter)
{
    if (!HighlightMatchingBrackets)
        return;
    const QFontMetricsF metrics(painter.font());
    const double textHeight = metrics.height();
    // The square box starts 2 pixels plus half the width of "(" left of blockBeginPosX and one
    // text height plus 1 above blockBeginPosY. With a height of 16 and a "(" width of 8, it starts
    // 6 left and 17 up, with sides of 20.
    const int left = int(blockBeginPosX - 2 - metrics.horizontalAdvance(QStringLiteral("(")) / 2);
    const int top = int(blockBeginPosY - textHeight - 1);
    const int size = int(textHeight + 4);
    // save and restore keep the pen, brush and antialiasing from carrying over into later
    // painting.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor::fromRgb(0x4444FF), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRect(left, top, size, size));
    painter.restore();
}

void CustomEditField::HighlightCharacterRange(int32_t offset, int32_t length, Color colour, bool rounded)
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    // A negative offset or length names no characters.
    if (offset < 0 || length <= 0 || offset >= TextLength())
        return;
    // A range running past the end is cut to the text: with length 10, offset 7 and length 5,
    // length becomes 3.
    if (offset + length >= TextLength())
        length = TextLength() - offset;
    LineManager &lm = *lines();
    auto range = std::make_shared<CharSelection>(offset, length, lm.getLineNumberForOffset(offset, 0),
                                                 lm.getLineNumberForOffset(offset + length, 0), colour);
    range->Rounded = rounded;
    range->LosesFocus = false;
    // When AddSelection returns no selection nothing is repainted; otherwise the repainted lines
    // come from the returned selection rather than from range.
    CharSelectionPtr stored = HighlightedRanges().AddSelection(range);
    if (!stored)
        return;
    for (int32_t line = stored->StartLine; line <= stored->EndLine; ++line)
        InvalidateLine(line);
}

void CustomEditField::ClearHighlightedCharacterRanges()
{
    // With nothing stored, the full repaint is skipped.
    if (HighlightedRanges().SelectionCount() == 0)
        return;
    HighlightedRanges().Clear();
    InvalidateAllLines();
}

int32_t CustomEditField::OpeningBlockLineForLine(int32_t line)
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    LineManager &lm = *lines();
    if (line < 0 || line >= lm.Count())
        return -1;
    // If no enclosing block start is found, the line itself counts when it starts a block;
    // otherwise the result is -1.
    const int32_t start = lm.previousBlockStartLine(line, true);
    if (start < 0) {
        TextLinePtr l = lm.getLine(line);
        return l && l->isBlockStart() ? line : -1;
    }
    return start;
}

void CustomEditField::CreateMouseOverBlockHighlight(int32_t line)
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    LineManager &lm = *lines();
    TextLinePtr l = lm.getLine(line);
    if (!l)
        return;
    // A line that starts a block outlines its own block; any other line outlines the block that
    // encloses it.
    const int32_t start = l->isBlockStart() ? line : OpeningBlockLineForLine(line);
    TextLinePtr startLine = lm.getLine(start);
    if (start < 0 || !startLine)
        return;
    const int32_t end = lm.nextBlockEndLine(start, false);
    TextLinePtr endLine = lm.getLine(end);
    if (end < 0 || !endLine)
        return;
    int32_t x = 0, y1 = 0, y2 = 0;
    XYAtCharPos(startLine->Offset(), start, x, y1);
    XYAtCharPos(endLine->Offset(), end, x, y2);
    const int32_t th = TextHeight();
    // The outline runs from one text height plus 2 above the start line's y to 2 below the end
    // line's y. With a height of 14, y1 100 and y2 160, top is 84 and h is 78.
    const int32_t top = y1 - th - 2;
    const int32_t h = (y2 - y1) + th + 4;
    // An outline with the same top and height as the one shown is left alone, which avoids a
    // redraw on every pointer move within the block.
    if (MouseOverBlock && MouseOverBlock->y == top && MouseOverBlock->h == h)
        return;
    MouseOverBlock = BlockOutline{start, LeftMarginOffset() - 3, top, width() - LineNumOffset() - LeftMarginOffset(), h};
    Redraw(false);
}
