// Pictures of the code editor and the program checker: gutter markers, the symbol strip's
// background and pop-up arrow, and the three check-result markers.
#include "Art.h"

namespace {

QImage triangle(const QColor &colour, const QPointF &a, const QPointF &b, const QPointF &c, int w, int h)
{
    QImage img = art::canvas(w, h);
    QPainter p;
    art::begin(p, img);
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    p.setPen(QPen(colour, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(colour);
    p.drawPath(path);
    return img;
}

QImage roundMarker(const QColor &fill)
{
    QImage img = art::canvas(12, 12);
    QPainter p;
    art::begin(p, img);
    p.setBrush(fill);
    p.drawEllipse(QPointF(6, 6), 5.6, 5.6);
    return img;
}

} // namespace

namespace editor {

// A block that can fold: an open triangle pointing down.
QImage blockStart()
{
    return triangle(pal::greyDark, {1.8, 3}, {8.2, 3}, {5, 7.5}, 10, 10);
}

// The block's last line: a small triangle pointing up.
QImage blockEnd()
{
    return triangle(pal::grey, {2.5, 7}, {7.5, 7}, {5, 3.5}, 10, 10);
}

// A folded block: a triangle pointing right, in the accent colour.
QImage blockFolded()
{
    return triangle(pal::blue, {3, 1.8}, {3, 8.2}, {7.5, 5}, 10, 10);
}

// The trail after a folded line's text: a pill with three dots.
QImage blockFoldedTrail()
{
    QImage img = art::canvas(18, 10);
    QPainter p;
    art::begin(p, img);
    p.setPen(QPen(pal::grey, 1));
    p.setBrush(pal::greyLight);
    p.drawRoundedRect(QRectF(0.5, 0.5, 17, 9), 4.5, 4.5);
    p.setPen(Qt::NoPen);
    p.setBrush(pal::greyDark);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(5 + i * 4, 5), 1.1, 1.1);
    return img;
}

// A ribbon bookmark.
QImage bookmark()
{
    QImage img = art::canvas(10, 12);
    QPainter p;
    art::begin(p, img);
    QPainterPath ribbon;
    ribbon.moveTo(1.5, 1);
    ribbon.lineTo(8.5, 1);
    ribbon.lineTo(8.5, 11.5);
    ribbon.lineTo(5, 8.3);
    ribbon.lineTo(1.5, 11.5);
    ribbon.closeSubpath();
    p.setBrush(pal::blue);
    p.drawPath(ribbon);
    p.setBrush(pal::blueDark);
    p.drawRect(QRectF(1.5, 1, 7, 1.5));
    return img;
}

// The symbol pop-up's marker: two small triangles, up and down.
QImage knob()
{
    QImage img = art::canvas(8, 10);
    QPainter p;
    art::begin(p, img);
    p.setBrush(pal::inkSoft);
    QPainterPath up;
    up.moveTo(1, 4.2);
    up.lineTo(7, 4.2);
    up.lineTo(4, 1);
    up.closeSubpath();
    QPainterPath down;
    down.moveTo(1, 5.8);
    down.lineTo(7, 5.8);
    down.lineTo(4, 9);
    down.closeSubpath();
    p.drawPath(up);
    p.drawPath(down);
    return img;
}

// The symbol strip's background, stretched over the strip: a soft vertical gradient
// between a light top edge and a border line at the bottom.
QImage plasticBack()
{
    QImage img(8, 16, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 16);
    g.setColorAt(0, QColor(251, 252, 254));
    g.setColorAt(1, QColor(229, 234, 241));
    p.fillRect(img.rect(), g);
    p.fillRect(QRect(0, 0, 8, 1), QColor(255, 255, 255));
    p.fillRect(QRect(0, 15, 8, 1), pal::paperEdge);
    return img;
}

QImage warning()
{
    QImage img = art::canvas(12, 12);
    QPainter p;
    art::begin(p, img);
    QPainterPath tri;
    tri.moveTo(6, 0.8);
    tri.lineTo(11.4, 10.8);
    tri.lineTo(0.6, 10.8);
    tri.closeSubpath();
    p.setPen(QPen(pal::orange, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(pal::orange);
    p.drawPath(tri);
    p.setPen(QPen(pal::paper, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 4.2), QPointF(6, 7));
    p.setPen(Qt::NoPen);
    p.setBrush(pal::paper);
    p.drawEllipse(QPointF(6, 9.1), 0.95, 0.95);
    return img;
}

QImage error()
{
    QImage img = roundMarker(pal::red);
    QPainter p;
    art::begin(p, img);
    p.setPen(QPen(pal::paper, 1.7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(8, 8));
    p.drawLine(QPointF(8, 4), QPointF(4, 8));
    return img;
}

QImage marker()
{
    QImage img = roundMarker(pal::green);
    QPainter p;
    art::begin(p, img);
    art::check(p, QRectF(3.4, 4, 5.4, 4.2), pal::paper, 1.6);
    return img;
}

} // namespace editor
