#include "editor/model/Graphics.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

namespace {
QColor toQColor(Color c)
{
    return QColor::fromRgb(QRgb(0xFF000000u | c));
}
}  // namespace

QPainterGraphics::QPainterGraphics(QPainter &painter, int width, int height)
    : mPainter(painter), mWidth(width), mHeight(height)
{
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
    return f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize();
}

void QPainterGraphics::setBold(bool on)
{
    QFont f = mPainter.font();
    f.setBold(on);
    mPainter.setFont(f);
}

void QPainterGraphics::setItalic(bool on)
{
    QFont f = mPainter.font();
    f.setItalic(on);
    mPainter.setFont(f);
}

void QPainterGraphics::setUnderline(bool on)
{
    QFont f = mPainter.font();
    f.setUnderline(on);
    mPainter.setFont(f);
}

double QPainterGraphics::textAscent() const
{
    return QFontMetricsF(mPainter.font()).ascent();
}

double QPainterGraphics::textHeight() const
{
    return QFontMetricsF(mPainter.font()).height();
}

double QPainterGraphics::stringWidth(const QString &text) const
{
    return QFontMetricsF(mPainter.font()).horizontalAdvance(text);
}

void QPainterGraphics::drawString(const QString &text, int x, int y)
{
    mPainter.drawText(QPointF(x, y), text);
}

void QPainterGraphics::fillRoundRect(int x, int y, int w, int h, int cornerWidth, int cornerHeight)
{
    mPainter.save();
    mPainter.setPen(Qt::NoPen);
    mPainter.setBrush(toQColor(mColor));
    mPainter.drawRoundedRect(QRectF(x, y, w, h), cornerWidth / 2.0, cornerHeight / 2.0);
    mPainter.restore();
}

void QPainterGraphics::drawRoundRect(int x, int y, int w, int h, int cornerWidth, int cornerHeight)
{
    mPainter.save();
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
    return QGuiApplication::palette().color(QPalette::Highlight).rgb() & 0xFFFFFFu;
}
