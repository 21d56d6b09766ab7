// Toolbar and status icons, 32 x 32, flat shapes on a transparent ground.
#include "Art.h"

#include <QtMath>

namespace {

// Side of every icon here except selectCheck, which is 16.
constexpr int kIcon = 32;

// A round badge with a thin white ring, so it stands off whatever lies beneath.
void badge(QPainter &p, QPointF centre, qreal r, const QColor &colour)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(pal::paper);
    // The white disc is drawn first and is 1.5 wider, so a badge of radius 7 covers radius 8.5.
    p.drawEllipse(centre, r + 1.5, r + 1.5);
    p.setBrush(colour);
    p.drawEllipse(centre, r, r);
    p.restore();
}

void plus(QPainter &p, QPointF c, qreal half, const QColor &colour, qreal width)
{
    // half is the arm length from the centre: half 3.6 gives a plus 7.2 px across.
    p.save();
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x() - half, c.y()), QPointF(c.x() + half, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - half), QPointF(c.x(), c.y() + half));
    p.restore();
}

// A sheet of paper with a folded corner and a few text lines.
void page(QPainter &p, const QRectF &r, const QColor &lines, int lineCount = 4)
{
    // The folded corner is 30% of the width, and the lines fill the height below it. Example from
    // copy(): r = (11.5, 8.5, 16, 20.5) with 4 lines gives fold 4.8, step (20.5 - 4.8 - 4) / 4 =
    // 2.925, and the first line at y = 8.5 + 4.8 + 2 + 1.46 ≈ 16.76.
    const qreal fold = r.width() * 0.3;
    QPainterPath sheet;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    p.save();
    p.setPen(QPen(pal::paperEdge, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(pal::paper);
    p.drawPath(sheet);
    // An open path: filling closes it back to its start, while the pen strokes only the fold's two
    // inner edges.
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    p.setBrush(pal::greyLight);
    p.drawPath(corner);
    p.setPen(QPen(lines, 1.6, Qt::SolidLine, Qt::RoundCap));
    const qreal left = r.left() + 3.5;
    // qMax keeps the divisor at least 1; with no lines the loop draws nothing.
    const qreal step = (r.height() - fold - 4) / qMax(1, lineCount);
    for (int i = 0; i < lineCount; ++i) {
        const qreal y = r.top() + fold + 2 + step * i + step / 2;
        // Every second line is shorter by a fifth of the width, so the text looks ragged.
        const qreal right = r.right() - 3.5 - (i % 2 ? r.width() * 0.2 : 0);
        p.drawLine(QPointF(left, y), QPointF(right, y));
    }
    p.restore();
}

// A small robot pictogram standing in a card: the pose icons.
void poseCard(QPainter &p)
{
    // Fixed coordinates in the 32 px canvas; the card leaves the lower-right corner free for the
    // badge that the pose icons put at (24, 24).
    p.save();
    p.setPen(QPen(pal::blue, 1.2));
    p.setBrush(pal::blueLight);
    p.drawRoundedRect(QRectF(3.5, 2.5, 21, 26), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(pal::blueDark);
    p.drawRoundedRect(QRectF(10, 5.5, 8, 6.5), 2, 2);        // head
    p.drawRoundedRect(QRectF(9, 13, 10, 7.5), 2, 2);         // torso
    p.setPen(QPen(pal::blueDark, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 14.5), QPointF(5.8, 19.5));        // arms, one raised
    p.drawLine(QPointF(20, 14.5), QPointF(23, 10.5));
    p.drawLine(QPointF(11.8, 21.5), QPointF(10.8, 26));      // legs
    p.drawLine(QPointF(16.2, 21.5), QPointF(17.5, 26));
    p.setPen(Qt::NoPen);
    p.setBrush(pal::cyan);
    p.drawEllipse(QPointF(12.6, 8.7), 1.1, 1.1);
    p.drawEllipse(QPointF(15.4, 8.7), 1.1, 1.1);
    p.restore();
}

// A controller board seen from above: a chip with pins on a slate card.
void board(QPainter &p, const QRectF &r)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(pal::slate);
    p.drawRoundedRect(r, 2.5, 2.5);
    p.setPen(QPen(pal::grey, 1.2, Qt::SolidLine, Qt::RoundCap));
    // One pin per 4 px of width, rounded down and centred on the card. Example: width 24 at left 4
    // gives 6 pins and offset (24 - 20) / 2 = 2, so the pins sit at x = 6, 10 … 26, each 1.5 px
    // long just outside the top and bottom edges.
    const int pins = int(r.width() / 4);
    for (int i = 0; i < pins; ++i) {
        const qreal x = r.left() + (r.width() - (pins - 1) * 4) / 2 + i * 4;
        p.drawLine(QPointF(x, r.top() - 2), QPointF(x, r.top() - 0.5));
        p.drawLine(QPointF(x, r.bottom() + 0.5), QPointF(x, r.bottom() + 2));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(pal::greyDark);
    // The chip is the card inset by 30% of its width and 25% of its height on each side.
    p.drawRoundedRect(r.adjusted(r.width() * 0.3, r.height() * 0.25, -r.width() * 0.3, -r.height() * 0.25), 1, 1);
    p.setBrush(pal::green);
    p.drawEllipse(QPointF(r.left() + 3, r.top() + 3), 1.2, 1.2);
    p.restore();
}

// A circular arrow: an arc of the given span with a head at its end.
void circularArrow(QPainter &p, QPointF c, qreal r, qreal startDeg, qreal spanDeg, const QColor &colour,
                   qreal width)
{
    p.save();
    QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath arc;
    // Angles follow Qt: degrees counter-clockwise from three o'clock, and a negative span runs
    // clockwise.
    arc.arcMoveTo(box, startDeg);
    arc.arcTo(box, startDeg, spanDeg);
    p.drawPath(arc);
    const qreal end = qDegreesToRadians(startDeg + spanDeg);
    // Screen y grows downwards, hence the minus before the sine.
    const QPointF tip(c.x() + r * qCos(end), c.y() - r * qSin(end));
    // Tangent in screen coordinates, along the direction of travel.
    const qreal sign = spanDeg > 0 ? 1 : -1;
    // Example from poseLoadOver: start 200 and span -250 end at -50°, which gives tip (26.44,
    // 26.91) and tangent (-0.77, 0.64), pointing down and left as a clockwise turn does there.
    const QPointF tangent(-qSin(end) * sign, -qCos(end) * sign);
    const QPointF normal(-tangent.y(), tangent.x());
    // The head's point lies 1.7 stroke widths ahead of the arc's end, and its back corners lie
    // that far to either side. The flat cap stops the stroke exactly at the end.
    const qreal head = width * 1.7;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    QPainterPath h;
    h.moveTo(tip + tangent * head);
    h.lineTo(tip + normal * head);
    h.lineTo(tip - normal * head);
    h.closeSubpath();
    p.drawPath(h);
    p.restore();
}

void power(QPainter &p, QPointF c, qreal r, const QColor &colour, qreal width)
{
    p.save();
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // Qt arcs take sixteenths of a degree. The arc runs from 118° over 304° and ends at 62°,
    // leaving a 56° gap centred on the top for the stem.
    p.drawArc(box, 118 * 16, 304 * 16);
    // The stem starts 0.8 px above the ring and stops just short of the centre.
    p.drawLine(QPointF(c.x(), c.y() - r - 0.8), QPointF(c.x(), c.y() - 0.5));
    p.restore();
}

} // namespace

namespace icons {

QImage poseLoadNew()
{
    QImage img = art::canvas(kIcon, kIcon);
    QPainter p;
    art::begin(p, img);
    poseCard(p);
    // The badge overlaps the card's lower-right corner, and its white ring keeps it apart from the
    // card.
    badge(p, QPointF(24, 24), 7, pal::green);
    plus(p, QPointF(24, 24), 3.6, pal::paper, 2.2);
    return img;
}

QImage poseLoadOver()
{
    QImage img = art::canvas(kIcon, kIcon);
    QPainter p;
    art::begin(p, img);
    poseCard(p);
    badge(p, QPointF(24, 24), 7, pal::orange);
    // The negative span makes the arc turn clockwise, so its head ends at the lower right, as
    // traced in circularArrow.
    circularArrow(p, QPointF(24, 24), 3.8, 200, -250, pal::paper, 1.8);
    return img;
}

QImage poseDataApply()
{
    QImage img = art::canvas(kIcon, kIcon);
    QPainter p;
    art::begin(p, img);
    poseCard(p);
    badge(p, QPointF(24, 24), 7, pal::blue);
    p.setPen(pal::paper);
    // The pen colour is set first because arrow reads it; the arrow points left, into the card.
    art::arrow(p, QPointF(28, 24), QPointF(19.5, 24), 2.0, 3.6);
    return img;
}

QImage servo(bool on)
{
    QImage img = art::canvas(kIcon, kIcon);
    QPainter p;
    art::begin(p, img);
    // Both states use the same shape; only the colours and the badge (green when on, red when off)
    // change.
    const QColor caseColour = on ? pal::slate : pal::grey;
    const QColor edge = on ? pal::ink : pal::greyDark;
    p.setBrush(caseColour);
    p.drawRoundedRect(QRectF(1.5, 17, 27, 4.5), 1.5, 1.5);   // mounting ears
    p.drawRoundedRect(QRectF(4.5, 11, 21, 17), 3, 3);        // case
    p.setBrush(on ? pal::greyDark : pal::greyLight);
    p.drawRoundedRect(QRectF(8, 23, 11, 2.5), 1, 1);         // label
    p.setBrush(caseColour);
    p.drawRect(QRectF(9.5, 7.5, 5, 4));                      // output shaft
    p.setPen(QPen(edge, 1.2));
    p.setBrush(pal::paper);
    p.drawRoundedRect(QRectF(2.5, 3.5, 20, 5), 2.5, 2.5);    // horn
    p.setPen(Qt::NoPen);
    p.setBrush(edge);
    p.drawEllipse(QPointF(12.5, 6), 1.4, 1.4);
    badge(p, QPointF(24.5, 24.5), 6.5, on ? pal::green : pal::red);
    power(p, QPointF(24.5, 25), 3.2, pal::paper, 1.6);
    return img;
}

QImage homePose()
{
    QImage img = art::canvas(kIcon, kIcon);
    QPainter p;
    art::begin(p, img);
    p.setBrush(pal::blue);
    p.drawRoundedRect(QRectF(7, 14, 18, 14), 1.5, 1.5);
    QPainterPath roof;
    roof.moveTo(16, 3.5);
    roof.lineTo(29, 15.5);
    roof.lineTo(3, 15.5);
    roof.closeSubpath();
    // Stroking the roof in its own colour with round joins rounds its points and widens it by 1.25
    // px.
    p.setPen(QPen(pal::blueDark, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(pal::blueDark);
    p.drawPath(roof);
    p.setPen(Qt::NoPen);
    p.setBrush(pal::blueDark);
    p.drawRect(QRectF(21, 5, 3.5, 6));                       // chimney
    p.setBrush(pal::paper);
    p.drawRoundedRect(QRectF(13.5, 19, 5.5, 9), 1.2, 1.2);   // door
    p.setBrush(pal::yellow);
    p.drawRoundedRect(QRectF(9, 17.5, 3.5, 3.5), 0.6, 0.6);  // window
    return img;
}

QImage boardLoad()
{
    QImage img = art::canvas(kIcon, kIcon);
    QPainter p;
    art::begin(p, img);
    board(p, QRectF(4, 18, 24, 10));
    p.setPen(pal::blue);
    // The arrow starts just above the board and points up, away from it; transfer points the other
    // way.
    art::arrow(p, QPointF(16, 17), QPointF(16, 2), 3.4, 5.5);
    return img;
}

QImage clock()
{
    QImage img = art::canvas(kIcon, kIcon);
    QPainter p;
    art::begin(p, img);
    const QPointF c(16, 16.5);
    p.setBrush(pal::paper);
    p.setPen(QPen(pal::ink, 2.4));
    p.drawEllipse(c, 13, 13);
    p.setPen(QPen(pal::inkSoft, 1.4, Qt::SolidLine, Qt::RoundCap));
    // Twelve ticks 30° apart, starting at twelve o'clock and going clockwise, since (sin, -cos)
    // points up at 0°. Ticks 0, 3, 6 and 9 start at radius 8 instead of 9.5, so they are longer;
    // all of them end at 10.8.
    for (int i = 0; i < 12; ++i) {
        const qreal a = qDegreesToRadians(i * 30.0);
        const qreal inner = i % 3 == 0 ? 8.0 : 9.5;
        p.drawLine(c + QPointF(qSin(a), -qCos(a)) * inner, c + QPointF(qSin(a), -qCos(a)) * 10.8);
    }
    p.setPen(QPen(pal::ink, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, c + QPointF(0, -7.5));
    p.drawLine(c, c + QPointF(5.2, 2.5));
    p.setPen(QPen(pal::red, 1.2, Qt::SolidLine, Qt::RoundCap));
    // A red second hand passes through the centre, and a red hub then covers the point where the
    // hands meet.
    p.drawLine(c + QPointF(-2.5, 3.5), c + QPointF(5.5, -8));
    p.setPen(Qt::NoPen);
    p.setBrush(pal::red);
    p.drawEllipse(c, 1.8, 1.8);
    return img;
}

QImage execute()
{
    QImage img = art::canvas(kIcon, kIcon);
    QPainter p;
    art::begin(p, img);
    p.setBrush(pal::green);
    p.drawEllipse(QPointF(16, 16), 14, 14);
    QPainterPath play;
    play.moveTo(12.5, 9);
    play.lineTo(23.5, 16);
    play.lineTo(12.5, 23);
    play.closeSubpath();
    // The triangle is outlined in its fill colour with round joins to round its corners.
    p.setPen(QPen(pal::paper, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(pal::paper);
    p.drawPath(play);
    return img;
}

QImage stop()
{
    QImage img = art::canvas(kIcon, kIcon);
    QPainter p;
    art::begin(p, img);
    p.setBrush(pal::red);
    p.drawEllipse(QPointF(16, 16), 14, 14);
    p.setBrush(pal::paper);
    p.drawRoundedRect(QRectF(10.5, 10.5, 11, 11), 1.8, 1.8);
    return img;
}

QImage saveFile()
{
    QImage img = art::canvas(kIcon, kIcon);
    QPainter p;
    art::begin(p, img);
    QPainterPath disk;
    disk.moveTo(4, 6);
    disk.quadTo(4, 4, 6, 4);
    disk.lineTo(23, 4);
    disk.lineTo(28, 9);
    disk.lineTo(28, 26);
    disk.quadTo(28, 28, 26, 28);
    disk.lineTo(6, 28);
    disk.quadTo(4, 28, 4, 26);
    disk.closeSubpath();
    p.setBrush(pal::blue);
    p.drawPath(disk);
    p.setBrush(pal::paper);
    p.drawRoundedRect(QRectF(8, 16, 16, 10), 1.5, 1.5);     // label
    p.setBrush(pal::blueDark);
    p.drawRoundedRect(QRectF(9, 4, 13, 8), 1, 1);           // shutter
    p.setBrush(pal::paper);
    p.drawRect(QRectF(17.5, 5.5, 2.8, 5));
    p.setPen(QPen(pal::blueLight, 1.3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.5, 19.5), QPointF(21.5, 19.5));
    p.drawLine(QPointF(10.5, 22.5), QPointF(18.5, 22.5));
    return img;
}

QImage undo(bool redo)
{
    QImage img = art::canvas(kIcon, kIcon);
    QPainter p;
    art::begin(p, img);
    if (redo) {
        // As in arrowButton, x becomes 32 - x, so redo is undo mirrored.
        p.translate(kIcon, 0);
        p.scale(-1, 1);
    }
    // The hook is an open path and is only stroked, since begin left the brush empty; the head on
    // the left is a filled triangle.
    QPainterPath path;
    path.moveTo(9, 12);
    path.lineTo(19, 12);
    path.cubicTo(25.5, 12, 28, 16.5, 28, 19.5);
    path.cubicTo(28, 23.5, 25, 27, 19, 27);
    path.lineTo(14, 27);
    p.setPen(QPen(pal::blue, 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    QPainterPath head;
    head.moveTo(2.5, 12);
    head.lineTo(11, 4.5);
    head.lineTo(11, 19.5);
    head.closeSubpath();
    p.setPen(QPen(pal::blue, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(pal::blue);
    p.drawPath(head);
    return img;
}

QImage cut()
{
    QImage img = art::canvas(kIcon, kIcon);
    QPainter p;
    art::begin(p, img);
    // Blades.
    p.setPen(QPen(pal::greyDark, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12.5, 19.5), QPointF(23, 3));
    p.drawLine(QPointF(19.5, 19.5), QPointF(9, 3));
    p.setPen(Qt::NoPen);
    p.setBrush(pal::ink);
    p.drawEllipse(QPointF(16, 14.5), 1.5, 1.5);
    // Handles.
    p.setPen(QPen(pal::red, 3));
    // The handles are rings, so the brush set for the pivot is cleared.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(9.5, 24), 4.5, 4.5);
    p.drawEllipse(QPointF(22.5, 24), 4.5, 4.5);
    return img;
}

QImage copy()
{
    QImage img = art::canvas(kIcon, kIcon);
    QPainter p;
    art::begin(p, img);
    p.setPen(QPen(pal::grey, 1.2));
    p.setBrush(pal::greyLight);
    p.drawRoundedRect(QRectF(4.5, 3.5, 16, 20), 2, 2);
    // The front page is drawn after the back sheet and offset down and to the right, so it covers
    // part of it.
    page(p, QRectF(11.5, 8.5, 16, 20.5), pal::blue);
    return img;
}

QImage paste()
{
    QImage img = art::canvas(kIcon, kIcon);
    QPainter p;
    art::begin(p, img);
    p.setBrush(pal::orange);
    p.drawRoundedRect(QRectF(4, 5, 20, 24), 2.5, 2.5);
    p.setBrush(pal::slate);
    p.drawRoundedRect(QRectF(9, 2.5, 10, 5.5), 1.8, 1.8);
    page(p, QRectF(13.5, 11.5, 14.5, 18), pal::blue, 3);
    return img;
}

QImage debug()
{
    QImage img = art::canvas(kIcon, kIcon);
    QPainter p;
    art::begin(p, img);
    page(p, QRectF(4.5, 2.5, 19, 25), pal::grey, 5);
    badge(p, QPointF(23.5, 23.5), 7.5, pal::green);
    art::check(p, QRectF(19.8, 20.5, 7.6, 5.8), pal::paper, 2.1);
    return img;
}

QImage clear()
{
    QImage img = art::canvas(kIcon, kIcon);
    QPainter p;
    art::begin(p, img);
    // The eraser is drawn in a frame turned -40° about (16, 15); restore brings back the plain
    // frame, so the floor line stays level.
    p.save();
    p.translate(16, 15);
    p.rotate(-40);
    p.setBrush(pal::red);
    p.drawRoundedRect(QRectF(-3, -6.5, 13, 13), 2.5, 2.5);
    p.setPen(QPen(pal::grey, 1.2));
    p.setBrush(pal::greyLight);
    p.drawRoundedRect(QRectF(-11, -6.5, 10, 13), 2.5, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(pal::red);
    // The grey sleeve overlaps the red body from -3 to -1; repainting the red band from -3 to 1
    // puts red back on top with a straight seam.
    p.drawRect(QRectF(-3, -6.5, 4, 13));
    p.restore();
    p.setPen(QPen(pal::grey, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 28.5), QPointF(28, 28.5));
    return img;
}

QImage saveProgram()
{
    QImage img = art::canvas(kIcon, kIcon);
    QPainter p;
    art::begin(p, img);
    page(p, QRectF(2.5, 2.5, 16, 21), pal::blue);
    board(p, QRectF(14, 21, 15, 8));
    p.setPen(pal::green);
    art::arrow(p, QPointF(20, 8), QPointF(23, 18.5), 2.8, 4.8);
    return img;
}

QImage usb(const QColor &tile)
{
    QImage img = art::canvas(kIcon, kIcon);
    QPainter p;
    art::begin(p, img);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
    // The darker band spans y 26 to 30; repainting the tile from 24 to 27 hides its upper part,
    // leaving a 3 px darker band at the bottom.
    p.setBrush(tile.darker(115));
    p.drawRoundedRect(QRectF(2, 26, 28, 4), 2, 2);
    p.setBrush(tile);
    p.drawRect(QRectF(2, 24, 28, 3));

    const QColor w = pal::paper;
    p.setPen(QPen(w, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // A trident: a stem and two bent branches, then an arrow tip at the top, a round end at the
    // base, a circle on the left branch and a square on the right.
    p.drawLine(QPointF(16, 23), QPointF(16, 9));              // stem
    QPainterPath left;
    left.moveTo(16, 20);
    left.lineTo(10.5, 16.5);
    left.lineTo(10.5, 13.5);
    p.drawPath(left);
    QPainterPath right;
    right.moveTo(16, 18);
    right.lineTo(21.5, 14.5);
    right.lineTo(21.5, 12.5);
    p.drawPath(right);
    p.setPen(Qt::NoPen);
    p.setBrush(w);
    QPainterPath tip;
    tip.moveTo(16, 4.5);
    tip.lineTo(19.5, 10);
    tip.lineTo(12.5, 10);
    tip.closeSubpath();
    p.drawPath(tip);
    p.drawEllipse(QPointF(16, 24), 2.6, 2.6);
    p.drawEllipse(QPointF(10.5, 12.5), 2.0, 2.0);
    p.drawRect(QRectF(19.6, 9.6, 3.8, 3.8));
    return img;
}

QImage transfer(const QColor &accent)
{
    QImage img = art::canvas(kIcon, kIcon);
    QPainter p;
    art::begin(p, img);
    board(p, QRectF(4, 20, 24, 9));
    p.setPen(accent);
    // The arrow runs down into the board, the opposite way to boardLoad.
    art::arrow(p, QPointF(16, 2.5), QPointF(16, 18.5), 4.2, 6.0);
    return img;
}

QImage selectCheck()
{
    QImage img = art::canvas(16, 16);
    QPainter p;
    art::begin(p, img);
    // A 16 px canvas, unlike the 32 px icons; the green check fills most of it.
    art::check(p, QRectF(3, 4, 10, 8), pal::green, 2.4);
    return img;
}

} // namespace icons
