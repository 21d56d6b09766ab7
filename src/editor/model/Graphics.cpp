/*
 * QPainterGraphics carries out Graphics calls on a QPainter. Colours are kept as 24-bit RGB and
 * made opaque when handed to Qt. Bold, italic and underline are only recorded in a small bit set.
 * styledFont derives one font per recorded combination from a base font, which is the painter's
 * own font, and caches it; a font set on the painter from outside resets the base. Widths are
 * measured with the styled font through a per-thread cache keyed by font and logical DPI.
 * drawString hands the styled font to the painter only when it differs from the painter's current
 * font.
 */
#include "editor/model/Graphics.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>

#include <vector>

namespace {
QColor toQColor(Color c)
{
    // OR-ing in the top byte forces alpha to fully opaque, so a Color of 0x336699 becomes
    // 0xFF336699.
    return QColor::fromRgb(QRgb(0xFF000000u | c));
}
}  // namespace

QPainterGraphics::QPainterGraphics(QPainter &painter, int width, int height)
    : mPainter(painter), mWidth(width), mHeight(height)
{
    // Starting from the pen's colour with alpha dropped lets foreColor report a value before any
    // setForeColor call.
    mColor = mPainter.pen().color().rgb() & 0xFFFFFFu;
}

void QPainterGraphics::setForeColor(Color c)
{
    mColor = c & 0xFFFFFFu;
    mPainter.setPen(toQColor(mColor));
}

QString QPainterGraphics::textFont() const
{
    return mPainter.font().family();
}

double QPainterGraphics::textSize() const
{
    const QFont &f = mPainter.font();
    // Qt reports pointSizeF as -1 for a font sized in pixels, so the pixel size is returned in
    // that case.
    return f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize();
}

void QPainterGraphics::observePainterFont() const
{
    const QFont &current = mPainter.font();
    // A painter font that differs from the last one seen was set from outside. It becomes the new
    // base, and every noted style and cached styled font is dropped, because they belonged to the
    // old base.
    if (mObserved && current == mSeen)
        return;
    mSeen = current;
    mBase = current;
    mNoted = 0;
    mStyledMade = 0;
    mObserved = true;
}

namespace {
enum : unsigned { kBold = 1, kItalic = 2, kUnderline = 4 };
}  // namespace

void QPainterGraphics::noteStyle(unsigned bit, bool on)
{
    observePainterFont();
    // Bits 0-2 record that a style was noted and bits 3-5 hold its value. For example,
    // setBold(true) gives (0|1)&~8 = 1, then 1|8 = 9, and a later setBold(false) gives (9|1)&~8 =
    // 1. The result stays in 0..63, which is the size of mStyled.
    mNoted = (mNoted | bit) & ~(bit << 3);
    if (on)
        mNoted |= bit << 3;
}

const QFont &QPainterGraphics::styledFont() const
{
    observePainterFont();
    if (mNoted == 0)
        return mBase;
    std::optional<QFont> &slot = mStyled[mNoted];
    // One bit of mStyledMade per combination says that slot was built from the current base;
    // observePainterFont zeroes the mask so that stale slots are rebuilt.
    if (!(mStyledMade >> mNoted & 1u)) {
        slot = mBase;
        QFont &f = *slot;
        // As the painter's font would be after each noted style were set on it.
        if (mNoted & kBold) {
            const bool on = mNoted & (kBold << 3);
            if (f.weight() != (on ? QFont::Bold : QFont::Normal))
                f.setBold(on);
        }
        if (mNoted & kItalic) {
            const bool on = mNoted & (kItalic << 3);
            if (f.style() != (on ? QFont::StyleItalic : QFont::StyleNormal))
                f.setItalic(on);
        }
        if (mNoted & kUnderline) {
            const bool on = mNoted & (kUnderline << 3);
            if (f.underline() != on)
                f.setUnderline(on);
        }
        mStyledMade |= uint64_t(1) << mNoted;
    }
    return *slot;
}

void QPainterGraphics::setBold(bool on)
{
    noteStyle(kBold, on);
}

void QPainterGraphics::setItalic(bool on)
{
    noteStyle(kItalic, on);
}

void QPainterGraphics::setUnderline(bool on)
{
    noteStyle(kUnderline, on);
}

double QPainterGraphics::textAscent() const
{
    return QFontMetricsF(styledFont()).ascent();
}

double QPainterGraphics::textHeight() const
{
    return QFontMetricsF(styledFont()).height();
}

namespace {
// Shaping a run of text is the dear part of placing the caret and measuring lines, and the
// same short runs (keywords, numbers, commas) come back again and again: their widths are
// kept per font and resolution (a printer measures the same font far wider than the screen;
// fonts that differ only in resolution compare equal). Each thread keeps its own table.
class WidthCache {
public:
    double width(const QFont &font, int dotsPerInch, const QString &text)
    {
        // Runs longer than 64 characters are measured every time and never stored, so the table
        // holds only short runs.
        if (text.size() > kLongest)
            return QFontMetricsF(font).horizontalAdvance(text);
        Table &table = tableFor(font, dotsPerInch);
        const auto it = table.widths.constFind(text);
        if (it != table.widths.cend())
            return *it;
        // A full table of 16384 entries is emptied all at once instead of evicting single entries.
        if (table.widths.size() >= kMostEntries)
            table.widths.clear();
        const double w = QFontMetricsF(font).horizontalAdvance(text);
        table.widths.insert(text, w);
        return w;
    }

private:
    static constexpr qsizetype kLongest = 64;
    static constexpr qsizetype kMostEntries = 16384;
    static constexpr size_t kMostFonts = 8;
    struct Table {
        QFont font;
        int dotsPerInch;
        QHash<QString, double> widths;
        bool matches(const QFont &f, int dpi) const { return dotsPerInch == dpi && font == f; }
    };

    Table &tableFor(const QFont &font, int dotsPerInch)
    {
        // The table last used sits at the front, so repeated measuring in one font finds it on the
        // first comparison.
        if (!tables.empty() && tables.front().matches(font, dotsPerInch))
            return tables.front();
        for (size_t i = 1; i < tables.size(); ++i)
            if (tables[i].matches(font, dotsPerInch)) {
                // A hit further back is swapped to the front, and the former front table moves to
                // slot i; it is a swap, not a rotation.
                std::swap(tables[0], tables[i]);
                return tables.front();
            }
        // With 8 tables already held, the one at the back is dropped before a new table goes in at
        // the front.
        if (tables.size() >= kMostFonts)
            tables.pop_back();
        tables.insert(tables.begin(), Table{font, dotsPerInch, {}});
        return tables.front();
    }

    std::vector<Table> tables;
};
}  // namespace

double QPainterGraphics::stringWidth(const QString &text) const
{
    // Being thread_local, each thread has its own cache and no locking is involved.
    static thread_local WidthCache cache;
    const QPaintDevice *device = mPainter.device();
    // A painter without a device is keyed with a DPI of 0.
    return cache.width(styledFont(), device ? device->logicalDpiY() : 0, text);
}

void QPainterGraphics::drawString(const QString &text, int x, int y)
{
    const QFont &font = styledFont();
    if (!(mPainter.font() == font)) {
        mPainter.setFont(font);
        // Recording the painter's font as seen stops observePainterFont from mistaking this change
        // for an outside one, which would otherwise reset the base and the cached fonts.
        mSeen = mPainter.font();
    }
    mPainter.drawText(QPointF(x, y), text);
}

void QPainterGraphics::fillRoundRect(int x, int y, int w, int h, int cornerWidth, int cornerHeight)
{
    // The pen and brush are saved and restored so the change does not leak into later drawing.
    mPainter.save();
    mPainter.setPen(Qt::NoPen);
    mPainter.setBrush(toQColor(mColor));
    // drawRoundedRect takes corner radii, so a corner width of 10 becomes a radius of 5.
    mPainter.drawRoundedRect(QRectF(x, y, w, h), cornerWidth / 2.0, cornerHeight / 2.0);
    mPainter.restore();
}

void QPainterGraphics::drawRoundRect(int x, int y, int w, int h, int cornerWidth, int cornerHeight)
{
    mPainter.save();
    // The outline is drawn with the current pen, which setForeColor sets.
    mPainter.setBrush(Qt::NoBrush);
    mPainter.drawRoundedRect(QRectF(x, y, w, h), cornerWidth / 2.0, cornerHeight / 2.0);
    mPainter.restore();
}

void QPainterGraphics::fillRect(int x, int y, int w, int h)
{
    mPainter.fillRect(QRect(x, y, w, h), toQColor(mColor));
}

void QPainterGraphics::drawPicture(const QImage &picture, int x, int y)
{
    mPainter.drawImage(QPoint(x, y), picture);
}

Color QPainterGraphics::highlightColor() const
{
    // The colour comes from the application palette, with alpha dropped to match Color.
    return QGuiApplication::palette().color(QPalette::Highlight).rgb() & 0xFFFFFFu;
}
