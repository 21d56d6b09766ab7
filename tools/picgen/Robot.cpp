// The pose editor's robot figure, its servo hit map, the legend drawn under it and the
// round slider's sprites.
#include "Art.h"

#include <QPainterPathStroker>
#include <array>

namespace {

// Where each servo sits on the figure: the pose editor's marker rectangles, in figure
// coordinates (the marker table counts y from 5 pixels below the figure's top).
struct Spot {
    int servo;  // 1 to 24
    int x, y, w, h;
    QRect rect() const { return QRect(x, y + 5, w, h); }
};

constexpr std::array<Spot, 24> kSpots{{
    {1, 152, 90, 33, 28},  {2, 202, 71, 33, 24},  {3, 219, 104, 36, 24}, {4, 229, 150, 36, 24},
    {5, 222, 193, 33, 42}, {6, 115, 138, 36, 21}, {7, 136, 179, 33, 21}, {8, 147, 200, 30, 36},
    {9, 152, 252, 30, 36}, {10, 162, 350, 30, 36}, {11, 150, 393, 53, 25}, {12, 158, 302, 30, 36},
    {13, 80, 302, 30, 36}, {14, 64, 393, 53, 25}, {15, 76, 350, 30, 36}, {16, 86, 252, 30, 36},
    {17, 92, 200, 30, 36}, {18, 99, 179, 33, 21}, {19, 119, 90, 30, 40}, {20, 13, 193, 33, 42},
    {21, 3, 150, 36, 24},  {22, 11, 104, 36, 24}, {23, 31, 71, 33, 24},  {24, 84, 90, 33, 28},
}};

QPainterPath capsule(QPointF a, QPointF b, qreal width)
{
    QPainterPath line;
    line.moveTo(a);
    line.lineTo(b);
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    return stroker.createStroke(line);
}

QPainterPath rounded(const QRectF &r, qreal radius)
{
    return art::roundedRect(r, radius);
}

QPointF mirror(QPointF p)
{
    return QPointF(268 - p.x(), p.y());
}

QRectF mirror(const QRectF &r)
{
    return QRectF(268 - r.right(), r.top(), r.width(), r.height());
}

// The shell of the robot as one outline: all parts are outlined first and filled after,
// so the outline runs only around the silhouette.
QPainterPath shell()
{
    QPainterPath s;
    s.setFillRule(Qt::WindingFill);
    s.addPath(rounded(QRectF(109, 12, 50, 52), 14));                    // head
    s.addRect(QRectF(125, 60, 18, 20));                                 // neck
    QPainterPath torso;
    torso.moveTo(98, 78);
    torso.lineTo(170, 78);
    torso.quadTo(188, 80, 188, 96);
    torso.lineTo(186, 128);
    torso.quadTo(184, 140, 164, 170);
    torso.lineTo(104, 170);
    torso.quadTo(84, 140, 82, 128);
    torso.lineTo(80, 96);
    torso.quadTo(80, 80, 98, 78);
    torso.closeSubpath();
    s.addPath(torso);
    s.addPath(rounded(QRectF(98, 168, 72, 44), 12));                    // pelvis

    // One side, then its mirror image.
    const auto side = [&s](bool right) {
        auto P = [right](qreal x, qreal y) { return right ? QPointF(x, y) : mirror(QPointF(x, y)); };
        auto R = [right](const QRectF &r) { return right ? r : mirror(r); };
        s.addPath(capsule(P(150, 90), P(218, 88), 24));                 // shoulder yoke
        s.addPath(capsule(P(219, 90), P(243, 164), 24));                // upper arm
        s.addPath(capsule(P(246, 168), P(239, 212), 22));               // forearm
        s.addPath(rounded(R(QRectF(225, 207, 27, 32)), 8));             // hand
        s.addPath(capsule(P(161, 206), P(168, 298), 30));               // thigh
        s.addPath(capsule(P(170, 300), P(177, 386), 28));               // shin
        s.addPath(rounded(R(QRectF(146, 392, 62, 32)), 8));             // foot
    };
    side(true);
    side(false);
    return s.simplified();
}

void drawServo(QPainter &p, const Spot &spot)
{
    const QRectF r = QRectF(spot.rect()).adjusted(2, 2, -2, -2);
    p.setPen(Qt::NoPen);
    p.setBrush(pal::slate);
    p.drawRoundedRect(r, 5, 5);
    const qreal radius = qMin(r.width(), r.height()) / 2 - 2;
    const QPointF c = r.center();
    p.setBrush(pal::blue);
    p.drawEllipse(c, radius, radius);
    p.setPen(pal::paper);
    p.setFont(art::font(spot.servo < 10 ? 9 : 8, true));
    p.drawText(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), Qt::AlignCenter,
               QString::number(spot.servo));
}

} // namespace

namespace robot {

QImage figure()
{
    QImage img = art::canvas(kWidth, kHeight);
    img.fill(pal::backdrop);
    QPainter p;
    art::begin(p, img);

    // Floor shadow under the feet.
    QRadialGradient shadow(QPointF(134, 424), 90);
    shadow.setColorAt(0, QColor(45, 55, 72, 40));
    shadow.setColorAt(1, QColor(45, 55, 72, 0));
    p.setBrush(shadow);
    p.drawEllipse(QPointF(134, 424), 96, 9);

    const QPainterPath body = shell();
    p.setPen(QPen(pal::inkSoft, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(pal::body);
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.drawPath(body);

    // Panels and details on the shell.
    p.setPen(QPen(pal::blue, 1.4));
    p.setBrush(pal::blueLight);
    p.drawRoundedRect(QRectF(100, 86, 68, 52), 10, 10);                 // chest plate
    p.setPen(QPen(pal::paperEdge, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(118, 212), QPointF(150, 212));
    p.setPen(Qt::NoPen);

    // Head: visor, eyes, antenna and ear lights.
    p.setBrush(pal::ink);
    p.drawRoundedRect(QRectF(116, 27, 36, 19), 8, 8);
    p.setBrush(pal::cyan);
    p.drawEllipse(QPointF(126, 36.5), 4, 4);
    p.drawEllipse(QPointF(142, 36.5), 4, 4);
    p.setBrush(pal::paperEdge);
    p.drawRoundedRect(QRectF(124, 52, 20, 4), 2, 2);
    p.setPen(QPen(pal::inkSoft, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(134, 12), QPointF(134, 5));
    p.setPen(Qt::NoPen);
    p.setBrush(pal::orange);
    p.drawEllipse(QPointF(134, 5), 3.4, 3.4);
    p.setBrush(pal::blue);
    p.drawRoundedRect(QRectF(105.5, 29, 5, 15), 2.5, 2.5);
    p.drawRoundedRect(QRectF(157.5, 29, 5, 15), 2.5, 2.5);

    // Soles.
    p.setBrush(pal::greyLight);
    p.drawRoundedRect(QRectF(148, 417, 58, 5), 2.5, 2.5);
    p.drawRoundedRect(QRectF(62, 417, 58, 5), 2.5, 2.5);

    for (const Spot &spot : kSpots)
        drawServo(p, spot);
    p.end();
    return img.convertToFormat(QImage::Format_RGB32);
}

QImage hitMap()
{
    // Hard edges: a servo's spot is exactly its marker rectangle.
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (const Spot &spot : kSpots)
        p.fillRect(spot.rect(), QColor(0, spot.servo * 10 + 5, 0));
    return img;
}

QImage legend()
{
    // The four keys sit beside the captions that the pose editor writes at x 110 on the
    // baselines 434, 447, 460 and 473 (the legend is drawn at 84, 421). Each key shows the
    // background of the servo row's field it names.
    const std::array<QColor, 4> keys{QColor(255, 0, 0), QColor(255, 255, 255), QColor(128, 255, 0),
                                     QColor(102, 204, 255)};
    QImage img = art::canvas(24, 56);
    QPainter p;
    art::begin(p, img);
    for (int i = 0; i < 4; ++i) {
        const QRectF r(3.5, 4.5 + 13 * i, 18, 9);
        p.setPen(QPen(pal::inkSoft, 1));
        p.setBrush(keys[i]);
        p.drawRoundedRect(r, 2, 2);
    }
    return img;
}

QImage sliderSprite(int b, int m)
{
    QImage img = art::canvas(b, b + 5);
    QPainter p;
    art::begin(p, img);
    // Knob: a blue disc with a white centre.
    const QPointF c(b / 2.0, b / 2.0);
    const qreal r = b / 2.0 - 0.8;
    p.setBrush(pal::blueDark);
    p.drawEllipse(c, r, r);
    p.setBrush(pal::blue);
    p.drawEllipse(c, r - 1.2, r - 1.2);
    p.setBrush(pal::paper);
    p.drawEllipse(c, r * 0.42, r * 0.42);
    // Track: a rounded bar 2m + 1 wide, cut by the slider into its two caps and the middle
    // column that it stretches.
    p.setPen(QPen(pal::grey, 1));
    p.setBrush(pal::greyLight);
    p.drawRoundedRect(QRectF(0.5, b + 0.5, 2 * m, 4), 2, 2);
    p.end();
    return art::strip(img);
}

} // namespace robot
