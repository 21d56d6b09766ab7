// The product logo and the controller window's three connection pictures (160 x 80).
#include "Art.h"

#include <QFontMetricsF>

namespace {

struct Look {
    QColor accent;
    QString word;
};

Look lookOf(logo::State state)
{
    switch (state) {
    case logo::State::Online: return {pal::green, QStringLiteral("ONLINE")};
    case logo::State::Offline: return {pal::grey, QStringLiteral("OFFLINE")};
    case logo::State::NotFound: return {pal::red, QStringLiteral("NOT FOUND")};
    case logo::State::Plain: break;
    }
    return {pal::blue, QString()};
}

// The robot head of the logo, 44 x 48, with its eyes in the state's colour.
void head(QPainter &p, QPointF origin, const QColor &eyes)
{
    p.save();
    p.translate(origin);
    p.setPen(QPen(pal::inkSoft, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(22, 9), QPointF(22, 3));
    p.setPen(Qt::NoPen);
    p.setBrush(pal::orange);
    p.drawEllipse(QPointF(22, 3.5), 3.3, 3.3);
    p.setBrush(pal::blue);
    p.drawRoundedRect(QRectF(0, 20, 5, 14), 2.5, 2.5);
    p.drawRoundedRect(QRectF(39, 20, 5, 14), 2.5, 2.5);
    p.setPen(QPen(pal::inkSoft, 2));
    p.setBrush(pal::body);
    p.drawRoundedRect(QRectF(4, 9, 36, 38), 11, 11);
    p.setPen(Qt::NoPen);
    p.setBrush(pal::ink);
    p.drawRoundedRect(QRectF(9, 18, 26, 14), 6, 6);
    p.setBrush(eyes);
    p.drawEllipse(QPointF(16, 25), 3.2, 3.2);
    p.drawEllipse(QPointF(28, 25), 3.2, 3.2);
    p.setBrush(pal::paperEdge);
    p.drawRoundedRect(QRectF(15, 38, 14, 3), 1.5, 1.5);
    p.restore();
}

} // namespace

namespace logo {

QImage card(State state)
{
    const Look look = lookOf(state);
    QImage img = art::canvas(160, 80);
    QPainter p;
    art::begin(p, img);

    p.setPen(QPen(pal::paperEdge, 1));
    p.setBrush(pal::paper);
    p.drawRoundedRect(QRectF(0.5, 0.5, 159, 79), 10, 10);
    // An accent band along the left edge, clipped to the card's rounded corner.
    p.save();
    p.setClipPath(art::roundedRect(QRectF(0.5, 0.5, 159, 79), 10));
    p.setPen(Qt::NoPen);
    p.setBrush(look.accent);
    p.drawRect(QRectF(0, 0, 5, 80));
    p.restore();

    head(p, QPointF(13, 14), state == State::Plain ? pal::cyan : look.accent);

    // The product name, fitted to the space right of the head.
    const QString name = QStringLiteral("Zorvane");
    const qreal left = 66;
    const qreal room = 160 - left - 8;
    QFont nameFont = art::font(24, true);
    while (QFontMetricsF(nameFont).horizontalAdvance(name) > room && nameFont.pixelSize() > 10)
        nameFont.setPixelSize(nameFont.pixelSize() - 1);
    p.setFont(nameFont);
    p.setPen(pal::ink);
    const qreal baseline = look.word.isEmpty() ? 46 : 38;
    p.drawText(QPointF(left, baseline), name);

    if (look.word.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal::blue);
        p.drawRoundedRect(QRectF(left + 1, 53, 40, 3.5), 1.75, 1.75);
        return img;
    }

    // The state: a pill with a dot and one short word.
    const QFont wordFont = art::font(9.5, true);
    const qreal wordWidth = QFontMetricsF(wordFont).horizontalAdvance(look.word);
    const QRectF pill(left, 47, wordWidth + 22, 17);
    p.setPen(Qt::NoPen);
    p.setBrush(look.accent);
    p.drawRoundedRect(pill, 8.5, 8.5);
    p.setBrush(pal::paper);
    p.drawEllipse(QPointF(pill.left() + 8.5, pill.center().y()), 3, 3);
    p.setFont(wordFont);
    p.setPen(pal::paper);
    p.drawText(QRectF(pill.left() + 15, pill.top(), wordWidth + 2, pill.height()), Qt::AlignVCenter | Qt::AlignLeft,
               look.word);
    return img;
}

} // namespace logo
