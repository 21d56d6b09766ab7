// The control's geometry and repaint bookkeeping: line pitch, gutter width, rows that fit,
// the scroll positions and the lent scroll bars, points to offsets and back, repaint
// requests from either thread, the caret blink, and the hub that turns the messages of the
// line table, the highlighter and the completion pop-up into calls of the control.
#include "editor/control/CustomEditField.h"

#include "editor/control/EditFieldGlobals.h"
#include "platform/Fonts.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QScrollBar>
#include <QThread>
#include <algorithm>
#include <cmath>

namespace {

bool onMainThread()
{
    return QThread::currentThread() == qApp->thread();
}

QFont fontFor(const QString &name, int32_t size)
{
    // A stored name of a font this system lacks (the default names a Mac font) falls back to
    // an installed monospace font that writes Japanese.
    QFont f = (name.isEmpty() || name == QLatin1String("System")) ? QApplication::font()
                                                                   : QFont(Platform::installedMonospaceFamily(name));
    f.setPointSize(size > 0 ? size : 12);
    return f;
}

}  // namespace

// The scratch surface every measurement of the control is made on.
struct CustomEditField::MeasureSurface {
    QImage image{2, 2, QImage::Format_ARGB32};
    QPainter painter{&image};
    QPainterGraphics g{painter, 2, 2};
    bool fontSet = false;
    QString fontName;
    int32_t fontSize = 0;
};

QFont CustomEditField::textQFont() const
{
    return fontFor(mTextFont, mTextSize);
}

Graphics &CustomEditField::tmpPicture()
{
    if (!sharedTmpPicture)
        sharedTmpPicture = std::make_shared<MeasureSurface>();
    // Measuring never sets a font on the scratch painter, so it keeps the text font until
    // the font or size changes.
    MeasureSurface &s = *sharedTmpPicture;
    if (!s.fontSet || s.fontName != mTextFont || s.fontSize != mTextSize) {
        s.painter.setFont(textQFont());
        s.fontSet = true;
        s.fontName = mTextFont;
        s.fontSize = mTextSize;
    }
    // Every measurement starts from the plain text font.
    s.g.setBold(false);
    s.g.setItalic(false);
    s.g.setUnderline(false);
    return s.g;
}

// ---------------------------------------------------------------- metrics

int32_t CustomEditField::TextHeight()
{
    if (mTextHeight == 0)
        mTextHeight = int32_t(tmpPicture().textHeight());
    // One pixel of air between rows.
    return mTextHeight + 1;
}

int32_t CustomEditField::FoldingOffset()
{
    return EnableLineFoldings() ? BlockStartImage().width() + 2 : 0;
}

int32_t CustomEditField::LineNumOffset()
{
    if (!mDisplayLineNumbers)
        return 0;
    if (mlineNumOffset == 0) {
        QFont f = fontFor(mLinenumberstextfont, mLinenumberstextsize);
        f.setBold(true);
        const double digits = QFontMetricsF(f).horizontalAdvance(QString::number(lines()->Count()));
        mlineNumOffset = int32_t(digits + 10) + FoldingOffset();
    }
    return mlineNumOffset;
}

int32_t CustomEditField::MaxVisibleLines() const
{
    if (onMainThread()) {
        auto *self = const_cast<CustomEditField *>(this);
        const double fit = double(height()) / std::max(self->TextHeight(), 1);
        const int32_t count = mLines ? mLines->Count() : 0;
        mMaxVisibleLines = int32_t(std::min(fit, double(count)));
    }
    return mMaxVisibleLines;
}

void CustomEditField::estimateVisibleLineRange()
{
    if (!mLines)
        return;
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    LineManager &lm = *lines();
    const int32_t th = std::max(TextHeight(), 1);
    // A paint examines rows until one starts below the bottom edge.
    const int32_t rows = height() / th + 1;
    const int32_t first = EnableLineFoldings() ? lm.getNumberOfLinesNeededToView(mscrollPosition) : mscrollPosition;
    int32_t last = EnableLineFoldings() ? lm.getNumberOfLinesNeededToView(mscrollPosition + rows - 1)
                                        : mscrollPosition + rows - 1;
    last = std::min(last, lm.Count() - 1);
    mVisibleFirst = first;
    mVisibleCount = std::max(last - first + 1, 0);
}

// ---------------------------------------------------------------- scroll ranges

void CustomEditField::SetScrollbars(QScrollBar *horizontal, QScrollBar *vertical)
{
    horizontalSB = horizontal;
    verticalSB = vertical;
}

void CustomEditField::CalculateMaxHorizontalSB()
{
    if (!horizontalSB)
        return;
    const int32_t total = int32_t(lastLongestLinePixels + LineNumOffset() + RightScrollMargin);
    const int32_t overflow = total - width();
    if (overflow <= 0) {
        horizontalSB->setEnabled(false);
        horizontalSB->setMaximum(0);
        horizontalSB->setPageStep(0);
    } else {
        horizontalSB->setEnabled(true);
        horizontalSB->setMaximum(overflow);
        horizontalSB->setPageStep(width());
    }
    horizontalSB->setSingleStep(8);
}

void CustomEditField::CalculateMaxVerticalSB()
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    if (!verticalSB)
        return;
    int32_t maximum = lines()->Count() - MaxVisibleLines();
    if (EnableLineFoldings())
        maximum -= lines()->invisibleLines();
    // A negative maximum would drag the bar's minimum below 0.
    verticalSB->setMaximum(std::max(maximum, 0));
    verticalSB->setPageStep(std::max(MaxVisibleLines() - 1, 0));
}

void CustomEditField::handleLineCountChanged(int32_t)
{
    // The highlighter's fold repair can change the visible lines on its own thread: the
    // scroll bar and the owner hear of it on the main thread.
    if (!onMainThread()) {
        noteHighlighterNews(mLineCountNews);
        return;
    }
    mlineNumOffset = 0;
    estimateVisibleLineRange();
    emit LineCountChanged(lines()->Count());
    CalculateMaxVerticalSB();
    InvalidateAllLines();
}

void CustomEditField::handleMaxLineLengthChanged(int32_t longestLineIndex)
{
    if (!onMainThread()) {
        noteHighlighterNews(mLongestLineNews);
        return;
    }
    if (longestLineIndex < 0)
        return;
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    TextLinePtr line = lines()->getLine(longestLineIndex);
    if (!line)
        return;
    // A line growing one character at a time is measured at every second character.
    if (std::abs(line->Length() - lastLongestLineLength) < 2)
        return;
    lastLongestLineLength = line->Length();
    // Measured from the text itself: the line's styled words may still wait for the highlighter.
    QString text = TextStorage().getText(line->Offset(), line->Length() - line->delimiterLength);
    text.replace(QLatin1Char('\t'), QString(mTabwidth, QLatin1Char(' ')));
    if (mDisplayInvisibleCharacters && line->delimiterLength > 0)
        text += QLatin1Char(' ');
    const float pixels = float(tmpPicture().stringWidth(text));
    if (pixels != lastLongestLinePixels) {
        lastLongestLinePixels = pixels;
        emit MaxLineLengthChanged(double(pixels));
        CalculateMaxHorizontalSB();
    }
}

// ---------------------------------------------------------------- scrolling

void CustomEditField::changeScrollValues(int32_t x, int32_t row)
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    if (caretBlinker)
        caretBlinker->Reset();
    bool needsRedraw = false;
    bool changed = false;
    if (x != mScrollPositionX) {
        const double limit = lastLongestLinePixels - width() + LineNumOffset() + RightScrollMargin;
        const int32_t newX = int32_t(std::max(std::min(double(x), limit), 0.0));
        if (newX != mScrollPositionX)
            InvalidateAllLines();
        mScrollPositionX = newX;
        if (horizontalSB)
            horizontalSB->setValue(newX);
        else
            needsRedraw = true;
        changed = true;
        emit HorizontalScrollValueChanged();
    }
    if (row != mscrollPosition) {
        // The last page ends with the last line: never scroll past it.
        int32_t limit = lines()->Count() - MaxVisibleLines();
        if (EnableLineFoldings())
            limit -= lines()->invisibleLines();
        const int32_t newRow = std::max(std::min(row, limit), 0);
        if (newRow != mscrollPosition)
            InvalidateAllLines();
        mscrollPosition = newRow;
        if (verticalSB)
            verticalSB->setValue(newRow);
        else
            needsRedraw = true;
        changed = true;
        emit VerticalScrollValueChanged();
    }
    if (changed) {
        estimateVisibleLineRange();
        emit ScrollValuesChanged();
    }
    if (needsRedraw)
        Redraw(false);
}

void CustomEditField::PageUp() { ScrollPosition(std::max(ScrollPosition() - MaxVisibleLines(), 0)); }
void CustomEditField::PageDown() { ScrollPosition(std::min(lines()->Count(), ScrollPosition() + MaxVisibleLines())); }
void CustomEditField::ScrollHome() { ScrollPosition(0); }
void CustomEditField::ScrollEnd() { ScrollPosition(lines()->Count()); }

void CustomEditField::ViewToCharPos(int32_t offset)
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    const int32_t line = lines()->getLineNumberForOffset(offset, 0);
    LineManager &lm = *lines();
    if (line < 0 || line >= lm.Count())
        return;
    // Rows count visible lines with folding on; the line is compared and scrolled to by its row.
    const int32_t row = EnableLineFoldings() ? lm.getNumberOfVisibleLinesUpToLine(line) : line;
    const int32_t th = std::max(TextHeight(), 1);
    // Rows on screen, a partly shown last row included: the caret's row ends one row above it.
    const int32_t rowsOnScreen = std::max((height() + th - 1) / th, 1);
    int32_t newRow = mscrollPosition;
    if (row < mscrollPosition)
        newRow = row;
    else if (row > mscrollPosition + rowsOnScreen - 2)
        newRow = row - rowsOnScreen + 2;
    int32_t newX = mScrollPositionX;
    int32_t x = 0, y = 0;
    XYAtCharPos(offset, line, x, y);
    if (x < LineNumOffset() || x >= width())
        newX = mScrollPositionX + x - (width() - RightScrollMargin);
    changeScrollValues(newX, newRow);
}

// ---------------------------------------------------------------- points and offsets

double CustomEditField::XposForOffset(const TextLinePtr &line, int32_t offset)
{
    if (!line)
        return 0;
    // A colouring run may be rebuilding the line's runs meanwhile.
    LinesLock guard(lines());
    const int32_t count = std::clamp(offset - line->Offset(), 0, line->Length());
    return line->TextWidth(TextStorage(), tmpPicture(), mDisplayInvisibleCharacters, count) +
           line->VisualIndent(IndentVisually());
}

int32_t CustomEditField::offsetForXPos(const TextLinePtr &line, int32_t x)
{
    if (!line)
        return 0;
    LinesLock guard(lines());
    Graphics &g = tmpPicture();
    const int32_t u = std::max(0, x - line->VisualIndent(IndentVisually()));
    const int32_t textChars = line->Length() - line->delimiterLength;
    auto widthOf = [&](int32_t n) { return double(line->TextWidth(TextStorage(), g, mDisplayInvisibleCharacters, n)); };
    // The first prefix at least as wide as u; widths grow with the prefix, so halve the range.
    int32_t lo = 0, hi = line->Length();
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (widthOf(mid) >= u)
            hi = mid;
        else
            lo = mid + 1;
    }
    int32_t result = lo;
    if (result > 0 && widthOf(result) >= u) {
        // In the left half of the character before: the position before it.
        const double before = widthOf(result - 1);
        if (u < (before + widthOf(result)) / 2)
            result -= 1;
    }
    // A point on a placeholder's box lands in its middle, or at its nearer edge while dragging.
    for (int32_t at : {result + 1, result, result - 1}) {
        TextPlaceholderPtr p = at >= 0 ? line->PlaceholderForOffset(line->Offset() + at) : nullptr;
        if (!p)
            continue;
        const int32_t start = p->Offset();
        const double boxLeft = widthOf(start);
        const double boxRight = widthOf(start + p->Length());
        if (u < boxLeft || u >= boxRight)
            continue;
        if (Dragging)
            result = u < (boxLeft + boxRight) / 2 ? start : start + p->Length();
        else
            result = start + p->Length() / 2;
        break;
    }
    return line->Offset() + std::min(result, textChars);
}

int32_t CustomEditField::CharPosAtXY(int32_t x, int32_t y)
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    LineManager &lm = *lines();
    const int32_t th = std::max(TextHeight(), 1);
    const int32_t row = std::min(std::max(mscrollPosition + int32_t(std::floor(double(y) / th)), 0), lm.Count() - 1);
    const int32_t lineIndex = EnableLineFoldings() ? lm.getNumberOfLinesNeededToView(row) : row;
    TextLinePtr line = lm.getLine(lineIndex);
    if (!line)
        return -1;
    return offsetForXPos(line, x + ScrollPositionX() - LeftMarginOffset() - LineNumOffset());
}

void CustomEditField::XYAtCharPos(int32_t offset, int32_t &x, int32_t &y)
{
    XYAtCharPos(offset, lines()->getLineNumberForOffset(offset, 0), x, y);
}

void CustomEditField::XYAtCharPos(int32_t offset, int32_t lineIndex, int32_t &x, int32_t &y)
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    TextLinePtr line = lines()->getLine(lineIndex);
    if (!line)
        return;
    const int32_t row = EnableLineFoldings() ? lines()->getNumberOfVisibleLinesUpToLine(lineIndex) : lineIndex;
    const int32_t top = (row - mscrollPosition) * TextHeight();
    x = int32_t(LeftMarginOffset() + LineNumOffset() - ScrollPositionX() + XposForOffset(line, offset));
    y = top + TextHeight();
}

void CustomEditField::getFieldXY(int32_t &x, int32_t &y)
{
    const QPoint p = mapToGlobal(QPoint(0, 0));
    x = p.x();
    y = p.y();
}

void CustomEditField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    estimateVisibleLineRange();
    // Every paint recomputes the ranges; a resize also keeps the bars right before that paint.
    CalculateMaxVerticalSB();
    CalculateMaxHorizontalSB();
}

// ---------------------------------------------------------------- repaint requests

void CustomEditField::InvalidateLine(int32_t line)
{
    if (line < 0)
        fullRefresh = true;
    std::lock_guard<std::mutex> lock(mInvalidMutex);
    mInvalidlines.insert(line);
}

void CustomEditField::InvalidateAllLines()
{
    InvalidateLine(-1);
}

void CustomEditField::Redraw(bool force)
{
    if (!onMainThread()) {
        // From the highlighter: hand the request to the main thread; requests made before
        // it runs give one repaint.
        noteHighlighterNews(mRedrawPending);
        return;
    }
    if (mIgnorerepaint && !force)
        return;
    mIgnorerepaint = false;
    mRedrawEverything = true;
    update();
}

void CustomEditField::noteHighlighterNews(std::atomic<bool> &news)
{
    // Called by name: the queued call then carries nothing made on this thread (Qt's own
    // hand-over of it is invisible to a ThreadSanitizer build). A request made before the
    // main thread takes the news joins the one already on its way.
    if (!news.exchange(true))
        QMetaObject::invokeMethod(this, "takeHighlighterNews", Qt::QueuedConnection);
}

void CustomEditField::takeHighlighterNews()
{
    if (mLineCountNews.exchange(false))
        handleLineCountChanged(lines()->Count());
    if (mLongestLineNews.exchange(false))
        handleMaxLineLengthChanged(lines()->LongestLineIdx());
    if (mRedrawPending.exchange(false) && !mIgnorerepaint)
        update();
}

void CustomEditField::RedrawCaret()
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    if (mIgnorerepaint || !isVisible())
        return;
    const int32_t top = EnableLineFoldings() ? lines()->getNumberOfLinesNeededToView(mscrollPosition) : mscrollPosition;
    // A caret scrolled out of view costs no paint.
    if (top <= mCaretline && mCaretline <= top + VisibleLineRange().Length()) {
        mRedrawCaret = true;
        update();
    }
}

void CustomEditField::enableBlinker(bool on)
{
    if (!caretBlinker)
        return;
    if (on && !ReadOnly()) {
        caretBlinker->setMode(CaretBlinker::Mode::Multiple);
        CaretState = true;
    } else {
        caretBlinker->setMode(CaretBlinker::Mode::Off);
        CaretState = false;
    }
}

void CustomEditField::CaretBlinkSpeed(int32_t milliseconds)
{
    if (!caretBlinker || caretBlinker->period() == milliseconds)
        return;
    caretBlinker->setPeriod(milliseconds);
    caretBlinker->setMode(CaretBlinker::Mode::Multiple);
}

// ---------------------------------------------------------------- highlighter hub

bool CustomEditField::HighLighterTaskBusy() const
{
    return mHighlighter && mHighlighter->isRunning();
}

void CustomEditField::ReHighlight()
{
    {
        LinesLock guard(lines());
        lines()->MarkAllLinesAsChanged();
    }
    Highlight();
}

void CustomEditField::LineHighlighted(int32_t line)
{
    // Runs on the highlighter thread. A pass holds the lines lock unless lines are indented
    // visually, so the line is read under the lock in any case (it is re-entrant). No virtual
    // call: a subclass may be going away meanwhile.
    CustomEditField::InvalidateLine(line);
    if (!mLines)
        return;
    LinesLock guard(mLines.get());
    TextLinePtr l = mLines->getLine(line);
    if (!l || !l->LineSymbols || l->LineSymbols->isEmpty())
        return;
    std::lock_guard<std::mutex> lock(mSymbolsMutex);
    if (!CurrentDocumentSymbols)
        CurrentDocumentSymbols.emplace();
    CurrentDocumentSymbols->insert(l);
}

void CustomEditField::LineSymbolsRemoved(const TextLineList &removed)
{
    std::lock_guard<std::mutex> lock(mSymbolsMutex);
    if (!CurrentDocumentSymbols)
        return;
    for (const TextLinePtr &line : removed)
        CurrentDocumentSymbols->erase(line);
}

void CustomEditField::receiveMessage(Message &message)
{
    const void *sender = message.Sender();
    const int32_t code = message.Info(1).toInt();
    if (mLines && sender == mLines.get()) {
        switch (code) {
        case LineManager::LineCountChanged:
            handleLineCountChanged(message.Info(2).toInt());
            break;
        case LineManager::LinesChanged: {
            const int32_t first = message.Info(2).toInt();
            const int32_t count = message.Info(3).toInt();
            // While a pass runs, the caret's line is not left to wait for it: it is coloured
            // before the next paint (at once when the change comes from another thread).
            if (first == mCaretline && HighLighterTaskBusy()) {
                if (!onMainThread()) {
                    mHighlighter->HighlightLine(first);
                } else {
                    if (mCaretLineToColour >= 0 && mCaretLineToColour != first)
                        mHighlighter->HighlightLine(mCaretLineToColour);
                    // Right after the key's own handling, still before the paint.
                    if (mCaretLineToColour < 0)
                        QMetaObject::invokeMethod(this, [this] { colourWaitingCaretLine(); }, Qt::QueuedConnection);
                    mCaretLineToColour = first;
                }
            }
            if (!(loadingDocument && !mSyntaxDefinition))
                modifiedLines().AddRange(first, count);
            break;
        }
        case LineManager::LongestLineChanged:
            handleMaxLineLengthChanged(message.Info(2).toInt());
            break;
        case LineManager::LineSymbolsRemoved:
            if (auto removed = message.Info(2).value<TextLineListPtr>())
                LineSymbolsRemoved(*removed);
            break;
        default:
            break;
        }
        return;
    }
    if (currentSuggestionWindow && sender == currentSuggestionWindow.get()) {
        switch (code) {
        case 1:
            AutocompleteCancelled(message.Info(2).toBool());
            break;
        case 2:
            message.AddInfo(3, QVariant::fromValue(CurrentAutocompleteOptions()));
            break;
        case 3:
            HandleKeyDown(message.Info(2).toString());
            break;
        case 4:
            AutocompleteOptionSelected(message.Info(2).toString());
            break;
        default:
            break;
        }
        return;
    }
    if (mHighlighter && sender == mHighlighter.get()) {
        if (code == LineHighlighter::LineDone)
            LineHighlighted(message.Info(2).toInt());
        else if (code == LineHighlighter::ScreenLinesDone)
            Redraw(false);
        else if (code == LineHighlighter::RunDone)
            emit HighlightingComplete();
    }
}
