/*
 * Paints each picture on a transparent, anti-aliased canvas, then turns the finished art into the
 * stored forms. canvas and begin prepare the image and the painter; the drawing code must set its
 * own pen or brush, because begin leaves both empty. flatten blends the art over an opaque colour.
 * dataPart and maskPart split the art into straight colours and a grey mask, and strip places the
 * two side by side. font, roundedRect, arrow and check are shared pieces; arrow and check save and
 * restore the painter, so the caller's state survives.
 */
#include "Art.h"

#include <QFont>
#include <QLineF>
#include <cmath>

namespace art {

QImage canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // Unpainted pixels keep alpha 0, which dataPart and maskPart both turn into white.
    image.fill(Qt::transparent);
    return image;
}

void begin(QPainter &p, QImage &image)
{
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Pen and brush start empty, so a shape shows only after the caller sets one of them.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::NoBrush);
}

QImage flatten(const QImage &art, const QColor &background)
{
    QImage out(art.size(), QImage::Format_RGB32);
    out.fill(background);
    QPainter p(&out);
    // Normal blending is used, so a half-covered edge pixel mixes with the background colour
    // instead of keeping its alpha.
    p.drawImage(0, 0, art);
    return out;
}

QImage dataPart(const QImage &art)
{
    // Straight (not premultiplied) colours, so that a partly covered edge pixel keeps the
    // colour of the shape; the mask decides how much of it shows.
    const QImage straight = art.convertToFormat(QImage::Format_ARGB32);
    QImage out(art.size(), QImage::Format_RGB32);
    for (int y = 0; y < art.height(); ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(straight.constScanLine(y));
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        // Example: a red pixel at alpha 128 stays pure red with its alpha forced to 255, while its
        // mask pixel becomes grey 127; a pixel at alpha 0 becomes white.
        for (int x = 0; x < art.width(); ++x)
            dst[x] = qAlpha(src[x]) == 0 ? qRgb(255, 255, 255) : (src[x] | 0xff000000u);
    }
    return out;
}

QImage maskPart(const QImage &art)
{
    const QImage straight = art.convertToFormat(QImage::Format_ARGB32);
    QImage out(art.size(), QImage::Format_RGB32);
    for (int y = 0; y < art.height(); ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(straight.constScanLine(y));
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < art.width(); ++x) {
            // An opaque pixel gives 0 (black) and a transparent one gives 255 (white).
            const int grey = 255 - qAlpha(src[x]);
            dst[x] = qRgb(grey, grey, grey);
        }
    }
    return out;
}

QImage strip(const QImage &art)
{
    QImage out(art.width() * 2, art.height(), QImage::Format_RGB32);
    QPainter p(&out);
    p.drawImage(0, 0, dataPart(art));
    // The mask half starts at x = art.width(). Both halves are opaque RGB32 and together cover the
    // whole output, so the unfilled image shows nowhere.
    p.drawImage(art.width(), 0, maskPart(art));
    return out;
}

QFont font(qreal pixelSize, bool bold)
{
    // The pictures are painted on whatever machine builds the program: a named face first,
    // then the system's sans serif, so a missing face never leaves a picture without letters.
    QFont f;
    f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans"), QStringLiteral("Liberation Sans")});
    f.setStyleHint(QFont::SansSerif);
    // The size is rounded to whole pixels and kept at least 1: 9.5 becomes 10, and 0.3 would
    // become 1.
    f.setPixelSize(qMax(1, int(std::lround(pixelSize))));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QPainterPath roundedRect(const QRectF &r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

void arrow(QPainter &p, QPointF a, QPointF b, qreal width, qreal head)
{
    // The colour comes from the caller's pen, so the pen must be set first; save/restore gives it
    // back afterwards.
    const QColor colour = p.pen().color();
    const QLineF line(a, b);
    const QLineF unit = line.unitVector();
    const QPointF dir(unit.dx(), unit.dy());
    const QPointF normal(-dir.y(), dir.x());
    // Example from buttons::apply: a=(8,3.5), b=(8,10.5) and head 3 give base (8,7.5). The shaft
    // runs to (8,8), half a pixel into the head, so no gap shows; the head's back corners lie 2.55
    // px to either side of the base.
    const QPointF base = b - dir * head;

    p.save();
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(a, base + dir * 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    QPainterPath tip;
    tip.moveTo(b);
    tip.lineTo(base + normal * head * 0.85);
    tip.lineTo(base - normal * head * 0.85);
    tip.closeSubpath();
    p.drawPath(tip);
    p.restore();
}

void check(QPainter &p, const QRectF &box, const QColor &colour, qreal width)
{
    p.save();
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    // The stroke starts 55% down the left edge, dips to the bottom at 38% of the width, then rises
    // to the top-right corner; round caps stick out half the width beyond the box.
    path.moveTo(box.left(), box.top() + box.height() * 0.55);
    path.lineTo(box.left() + box.width() * 0.38, box.bottom());
    path.lineTo(box.right(), box.top());
    p.drawPath(path);
    p.restore();
}

} // namespace art
