/*
 * Shows SelectedColor as a filled swatch in a one-pixel black frame; a press opens the colour
 * chooser seeded with it, and a confirmed choice is stored, repainted and signalled.
 */
#include "editor/highlight/ColorPicker.h"

#include "editor/highlight/ColorChooser.h"

#include <QMouseEvent>
#include <QPainter>

ColorPicker::ColorPicker(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ColorPicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgb(QRgb(SelectedColor)));
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ColorPicker::mousePressEvent(QMouseEvent *event)
{
    // The press is not claimed: the window still sees it.
    event->ignore();
    QColor color = QColor::fromRgb(QRgb(SelectedColor));
    if (!ColorChooser::SelectColor(color, QStringLiteral("Choose Color"), this))
        return;
    // The mask drops the alpha byte, e.g. 0xFF336699 is stored as 0x336699.
    SelectedColor = Color(color.rgb() & 0xFFFFFF);
    update();
    emit ColorChanged();
}
