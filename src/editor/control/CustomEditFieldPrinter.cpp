/*
 * Prints the editor's text onto a painter's device one page block at a time. The constructor wraps
 * the device in a QPainterGraphics of its size, and DrawBlock lays out lines from the shared line
 * table through it while holding the lines lock. `CustomEditField::CustomEditFieldPrinter` first
 * sets a plain, unshaped copy of the text font on the painter, then builds the printer from the
 * control's storage, lines, text colour and invisible-character setting. `DrawBlock` returns the
 * last line it started, so the caller begins the next block after that line.
 */
#include "editor/control/CustomEditFieldPrinter.h"

#include "editor/control/CustomEditField.h"
#include "editor/model/LinesLock.h"

#include <QPaintDevice>
#include <QPainter>

CustomEditFieldPrinter::CustomEditFieldPrinter(QPainter *painter_, GapBuffer &storage, LineManager &lines_,
                                               Color defaultColor_, bool displayInvisible_)
    : defaultColor(defaultColor_), displayInvisible(displayInvisible_), painter(painter_), lines(lines_),
      TextStorage(storage)
{
    // Without a painter or a device, g stays empty and every DrawBlock call returns -1.
    if (painter && painter->device())
        g = std::make_unique<QPainterGraphics>(*painter, painter->device()->width(), painter->device()->height());
}

void CustomEditFieldPrinter::SetTextSize(int32_t size)
{
    if (!painter)
        return;
    QFont f = painter->font();
    // A size of zero or less falls back to 12 points.
    f.setPointSize(size > 0 ? size : 12);
    painter->setFont(f);
}

int32_t CustomEditFieldPrinter::DrawBlock(bool draw, int32_t left, int32_t top, int32_t width, int32_t height,
                                          const DataRange *range, bool wrap, bool lineNumbers)
{
    if (!g)
        return -1;
    LinesLock guard(&lines);
    const int32_t first = range ? range->Offset() : 0;
    const int32_t last = range ? range->Offset() + range->Length() : lines.Count() - 1;
    const int32_t numberColumn =
        lineNumbers ? int32_t(g->stringWidth(QString::number(last + 1) + QLatin1Char('.')) + 4) : 0;
    const double rowHeight = g->textHeight();
    const double descent = rowHeight - g->textAscent();
    const double bottom = std::min<double>(top + height, g->height());
    double baseline = top + g->textAscent();

    for (int32_t i = first; i <= last; ++i) {
        TextLinePtr line = lines.getLine(i);
        if (!line)
            continue;
        const double x = left + numberColumn;
        // A line that would run past the bottom waits for the next page, so none is cut.
        if (i != first) {
            // This pass has draw set to false and only yields the row count. Rows 3, row height
            // 12, baseline 100 and descent 3 end at 127; past the bottom, the block ends with the
            // previous line.
            const int32_t rows =
                line->PrinterPaint(false, TextStorage, *g, x, baseline, width - numberColumn, defaultColor,
                                   displayInvisible, wrap);
            if (baseline + (rows - 1) * rowHeight + descent > bottom)
                return i - 1;
        }
        const int32_t rows = line->PrinterPaint(draw, TextStorage, *g, x, baseline, width - numberColumn,
                                                defaultColor, displayInvisible, wrap);
        if (lineNumbers && draw) {
            const QString number = QString::number(i + 1);
            const Color pen = g->foreColor();
            g->setForeColor(0x888888);
            g->setBold(false);
            g->setItalic(false);
            g->setUnderline(false);
            g->drawString(number, int(x - g->stringWidth(number + QLatin1Char('.')) - 2), int(baseline));
            // Saving and restoring the painter keeps the grey separator pen out of later text.
            painter->save();
            painter->setPen(QColor::fromRgb(0xCCCCCC));
            painter->drawLine(QPointF(x - 2, baseline - g->textAscent()),
                              QPointF(x - 2, baseline - g->textAscent() + rows * rowHeight));
            painter->restore();
            g->setForeColor(pen);
        }
        baseline += rows * rowHeight;
        // The line that pushes the baseline past the block or the device is still returned as
        // started.
        if (baseline > top + height || baseline > g->height())
            return i;
    }
    return last;
}

std::unique_ptr<CustomEditFieldPrinter> CustomEditField::CustomEditFieldPrinter(QPainter &painter)
{
    QFont f = textQFont();
    f.setBold(false);
    f.setItalic(false);
    f.setUnderline(false);
    // Unshaped text keeps every glyph one the font's character map names. Shaping lets a
    // Japanese face swap in alternate digits inside words ("MOVE(10"), which a PDF printout
    // then carries with no character behind them: they print, but cannot be searched or
    // copied. Scripts that need shaping are shaped all the same.
    f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::PreferNoShaping));
    painter.setFont(f);
    // The `::` is needed because this member function's name hides the class name.
    return std::make_unique<::CustomEditFieldPrinter>(&painter, TextStorage(), *lines(), mTextColor,
                                                      mDisplayInvisibleCharacters);
}
