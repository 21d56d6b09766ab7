// The 16 x 16 art of the picture buttons; the generator saves each as a strip (image on
// the left, mask on the right).
#include "Art.h"

namespace {

// Side of every button canvas. Round buttons use a disc of radius 7.3 centred at (8,8), which
// leaves about 0.7 px for the anti-aliased rim.
constexpr int kSize = 16;
const QColor kPink{232, 93, 128};

QImage roundButton(const QColor &fill)
{
    // Callers open a second painter on the returned image to paint their sign over the disc.
    QImage img = art::canvas(kSize, kSize);
    QPainter p;
    art::begin(p, img);
    p.setBrush(fill);
    p.drawEllipse(QPointF(8, 8), 7.3, 7.3);
    return img;
}

void line(QPainter &p, QPointF a, QPointF b, const QColor &c, qreal w)
{
    // save/restore leaves the caller's pen as it was.
    p.save();
    p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(a, b);
    p.restore();
}

QImage arrowButton(bool forward)
{
    QImage img = roundButton(pal::blue);
    QPainter p;
    art::begin(p, img);
    // The mirror maps x to 16 - x, so the back arrow is the forward one flipped: the shaft from
    // 4.5 to 11 becomes 11.5 to 5.
    if (!forward) {
        p.translate(kSize, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(pal::paper, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(4.5, 8), QPointF(11, 8));
    // The head is an open chevron; begin left the brush empty, so only the pen stroke is drawn.
    QPainterPath head;
    head.moveTo(8, 4.5);
    head.lineTo(11.5, 8);
    head.lineTo(8, 11.5);
    p.drawPath(head);
    return img;
}

QImage slashes(const QColor &colour)
{
    QImage img = art::canvas(kSize, kSize);
    QPainter p;
    art::begin(p, img);
    // Both strokes slant the same way, 5 px apart.
    line(p, QPointF(6, 2.5), QPointF(2.5, 13.5), colour, 2.2);
    line(p, QPointF(11, 2.5), QPointF(7.5, 13.5), colour, 2.2);
    return img;
}

} // namespace

namespace buttons {

QImage rowAdd()
{
    QImage img = roundButton(pal::green);
    QPainter p;
    art::begin(p, img);
    line(p, QPointF(4.5, 8), QPointF(11.5, 8), pal::paper, 2.2);
    // A white plus on green; rowDelete keeps only the horizontal bar, on pink.
    line(p, QPointF(8, 4.5), QPointF(8, 11.5), pal::paper, 2.2);
    return img;
}

QImage rowDelete()
{
    QImage img = roundButton(kPink);
    QPainter p;
    art::begin(p, img);
    line(p, QPointF(4.5, 8), QPointF(11.5, 8), pal::paper, 2.2);
    return img;
}

QImage apply()
{
    QImage img = art::canvas(kSize, kSize);
    QPainter p;
    art::begin(p, img);
    p.setBrush(pal::blue);
    p.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
    // arrow takes its colour from the pen, so the pen is set here before the call.
    p.setPen(pal::paper);
    art::arrow(p, QPointF(8, 3.5), QPointF(8, 10.5), 1.9, 3.0);
    line(p, QPointF(4, 12.3), QPointF(12, 12.3), pal::paper, 1.6);
    return img;
}

QImage saveFile()
{
    QImage img = art::canvas(kSize, kSize);
    QPainter p;
    art::begin(p, img);
    QPainterPath disk;
    // quadTo rounds every corner except the top-right one, which is cut off on a diagonal from
    // (12,1.5) to (14.5,4).
    disk.moveTo(1.5, 2.5);
    disk.quadTo(1.5, 1.5, 2.5, 1.5);
    disk.lineTo(12, 1.5);
    disk.lineTo(14.5, 4);
    disk.lineTo(14.5, 13.5);
    disk.quadTo(14.5, 14.5, 13.5, 14.5);
    disk.lineTo(2.5, 14.5);
    disk.quadTo(1.5, 14.5, 1.5, 13.5);
    disk.closeSubpath();
    p.setBrush(pal::blue);
    p.drawPath(disk);
    p.setBrush(pal::paper);
    p.drawRoundedRect(QRectF(3.5, 8.5, 9, 5), 0.8, 0.8);
    p.setBrush(pal::blueDark);
    // A dark shutter at the top; the white slot drawn next sits over it.
    p.drawRect(QRectF(4.5, 1.5, 6.5, 4.5));
    p.setBrush(pal::paper);
    p.drawRect(QRectF(8.5, 2.3, 1.5, 2.8));
    return img;
}

QImage goHome()
{
    QImage img = art::canvas(kSize, kSize);
    QPainter p;
    art::begin(p, img);
    p.setBrush(pal::blue);
    p.drawRect(QRectF(3.5, 7.5, 9, 7));
    QPainterPath roof;
    roof.moveTo(8, 1.5);
    roof.lineTo(15, 8);
    roof.lineTo(1, 8);
    roof.closeSubpath();
    // The roof is outlined in its own fill colour with round joins, so its points are rounded and
    // it grows by 0.7 px all round.
    p.setPen(QPen(pal::blueDark, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(pal::blueDark);
    p.drawPath(roof);
    // The pen is cleared again so the door gets no outline.
    p.setPen(Qt::NoPen);
    p.setBrush(pal::paper);
    p.drawRect(QRectF(6.8, 10, 2.6, 4.5));
    return img;
}

QImage goBack()
{
    return arrowButton(false);
}

QImage goForward()
{
    return arrowButton(true);
}

QImage search()
{
    QImage img = art::canvas(kSize, kSize);
    QPainter p;
    art::begin(p, img);
    p.setBrush(pal::paper);
    p.setPen(QPen(pal::ink, 1.9));
    // A white lens with an ink ring; the handle starts near the ring's lower right.
    p.drawEllipse(QPointF(6.5, 6.5), 4.6, 4.6);
    line(p, QPointF(10, 10), QPointF(14, 14), pal::ink, 2.6);
    return img;
}

QImage deleteFind()
{
    QImage img = roundButton(pal::grey);
    QPainter p;
    art::begin(p, img);
    line(p, QPointF(5.3, 5.3), QPointF(10.7, 10.7), pal::paper, 1.9);
    line(p, QPointF(10.7, 5.3), QPointF(5.3, 10.7), pal::paper, 1.9);
    return img;
}

QImage comment()
{
    return slashes(pal::green);
}

QImage uncomment()
{
    QImage img = slashes(pal::grey);
    QPainter p;
    art::begin(p, img);
    // The white disc is 0.8 px wider than the red one drawn over it, which leaves a ring that
    // separates the badge from the slashes.
    p.setBrush(pal::paper);
    p.drawEllipse(QPointF(12, 12), 4.2, 4.2);
    p.setBrush(pal::red);
    p.drawEllipse(QPointF(12, 12), 3.4, 3.4);
    line(p, QPointF(10.5, 10.5), QPointF(13.5, 13.5), pal::paper, 1.2);
    line(p, QPointF(13.5, 10.5), QPointF(10.5, 13.5), pal::paper, 1.2);
    return img;
}

QImage fontStyle()
{
    QImage img = art::canvas(kSize, kSize);
    QPainter p;
    art::begin(p, img);
    p.setFont(art::font(13, true));
    p.setPen(pal::ink);
    // Both text boxes end at y 15 and align to the bottom, so the small "a" stands beside the "A"
    // on the same base; the box starting at -0.5 pulls the "A" to the left edge.
    p.drawText(QRectF(-0.5, 0, 11, 15), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("A"));
    p.setFont(art::font(9.5, true));
    p.setPen(pal::blue);
    p.drawText(QRectF(8.5, 3, 8, 12), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("a"));
    return img;
}

} // namespace buttons
