/*
 * Draws and drives a horizontal slider built from one sprite picture. The sprite's left half holds
 * the knob above a bar strip, and its right half holds a mask that is turned into transparency.
 * open() builds the knob and bar images; before that, setValue only stores the value and mouse
 * presses are ignored. Each repaint combines bar and knob into a backdrop image that paintEvent
 * copies to the widget. Dragging moves the knob, valueOf turns its position back into a value, and
 * changes are reported through valueChanged.
 */
#include "pose/RoundSlider.h"

#include "app/Resources.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Image with the mask's brightness taken as transparency (white transparent).
QImage masked(const QImage &image, const QImage &mask)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const QImage m = mask.convertToFormat(QImage::Format_RGB32);
    // Only the area that both images cover is changed; pixels beyond the mask keep the alpha they
    // got from the conversion.
    for (int y = 0; y < out.height() && y < m.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        const auto *ml = reinterpret_cast<const QRgb *>(m.constScanLine(y));
        for (int x = 0; x < out.width() && x < m.width(); ++x)
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), 255 - qGray(ml[x]));
    }
    return out;
}

// A plain sprite for a missing picture: the slider still works and shows a grey bar.
QImage fallbackSprite(int b)
{
    // Laid out like a real sprite: the knob and its mask side by side in the top b rows, and the
    // bar strip and its mask in the 5 rows below.
    QImage img(2 * b, b + 5, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::darkBlue);
    p.drawEllipse(QRect(0, 0, b, b));
    p.fillRect(0, b + 1, 9, 3, Qt::gray);
    p.setBrush(Qt::black);
    p.drawEllipse(QRect(b, 0, b, b));
    p.fillRect(b, b + 1, 9, 3, Qt::black);
    return img;
}

} // namespace

RoundSlider::RoundSlider(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

float RoundSlider::store(float v) const
{
    // With valueType 1 only whole numbers are kept, rounded down: 12.7 is stored as 12.
    return valueType == 1 ? std::floor(v) : v;
}

float RoundSlider::positionOf(float v) const
{
    // Maps a value linearly onto the knob's travel, which is the width minus the knob width. For
    // range 0..3000 and travel 300, the value 1500 gives 150. A zero span or zero travel puts the
    // knob at 0.
    const float span = mmaximum - mminimum;
    const float room = float(width() - knob.width());
    if (span == 0 || room == 0)
        return 0;
    const float d = v - mminimum;
    return float(double(d) * double(room) / double(span));
}

float RoundSlider::valueOf(float p) const
{
    const float span = mmaximum - mminimum;
    const float room = float(width() - knob.width());
    if (room == 0)
        return mminimum;
    // The inverse of positionOf. With zero travel, every position means the minimum.
    const float product = p * span;
    return float(double(product) / double(room) + double(mminimum));
}

void RoundSlider::setValue(float x)
{
    mvalue = store(x);
    if (!isOpen())
        return;
    // The position is taken from the raw x, not the stored value, and a change is reported only
    // when the knob actually moves.
    const float pos = positionOf(x);
    if (pos != knobX) {
        knobX = pos;
        repaintSlider();
        lastValue = mvalue;
        emit valueChanged(mvalue);
    }
}

void RoundSlider::open()
{
    if (isOpen())
        return;
    Resources::Picture pic = size == 0 ? Resources::normal() : size == 1 ? Resources::small() : Resources::mini();
    const QImage sprite = pic && !pic->isNull() ? *pic : fallbackSprite(15);
    // b is half the sprite width and serves as both the knob size and the widget's new height.
    const int b = sprite.width() / 2;
    const int m = size == 2 ? 3 : 4;
    resize(width(), b);

    knob = masked(sprite.copy(0, 0, b, b), sprite.copy(b, 0, b, b));

    const int f = sprite.height() - b;
    // f is the number of sprite rows below the knob square; the strip is centred vertically using
    // f.
    const int top = int(std::lround(height() / 2.0 - f / 2.0));
    const int w = width();
    QImage bar(w, b, QImage::Format_ARGB32);
    bar.fill(Qt::transparent);
    const QImage strip = masked(sprite.copy(0, b, b, 5), sprite.copy(b, b, b, 5));
    QPainter p(&bar);
    // The left cap comes from the strip's first m columns and the right cap from column m+1
    // onward. The middle is stretched from the single column m.
    p.drawImage(QRect(0, top, m, 5), strip, QRect(0, 0, m, 5));
    p.drawImage(QRect(w - m, top, m, 5), strip, QRect(m + 1, 0, m, 5));
    p.drawImage(QRect(m, top, std::max(0, w - 2 * m), 5), strip, QRect(m, 0, 1, 5));
    p.end();
    sliderBody = bar;
    knobX = positionOf(mvalue);
    // The last value reported starts at the value shown, so a first drag to 0 is reported.
    lastValue = mvalue;
    repaintSlider();
    emit Open();
}

void RoundSlider::repaintSlider()
{
    if (sliderBody.isNull())
        return;
    QImage pic(QWidget::size(), QImage::Format_ARGB32);
    pic.fill(Qt::transparent);
    QPainter p(&pic);
    p.drawImage(0, 0, sliderBody);
    p.drawImage(int(knobX), 0, knob);
    p.end();
    mBackdrop = pic;
    update();
}

void RoundSlider::paintEvent(QPaintEvent *)
{
    if (mBackdrop.isNull())
        return;
    QPainter p(this);
    p.drawImage(0, 0, mBackdrop);
}

void RoundSlider::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !isOpen())
        return;
    // xDown remembers where the knob started, so a cancelled drag can put it back.
    xDown = knobX;
    mTracking = true;
}

void RoundSlider::mouseMoveEvent(QMouseEvent *e)
{
    if (!mTracking)
        return;
    const float x = float(e->position().x());
    const float y = float(e->position().y());
    const float k = float(knob.width());
    // The knob's centre follows the pointer while the knob stays within the track.
    knobX = std::clamp(x - k / 2, 0.0f, std::max(0.0f, float(width()) - k));
    // When cancelling is allowed, dragging more than 5 pixels outside the widget puts the knob
    // back at its start. Without live scrolling, the value changes only on release.
    if (shouldCancel(x, y))
        knobX = xDown;
    else if (liveScroll)
        doValueChange();
    else
        repaintSlider();
}

void RoundSlider::mouseReleaseEvent(QMouseEvent *e)
{
    if (!mTracking)
        return;
    mTracking = false;
    if (shouldCancel(float(e->position().x()), float(e->position().y())))
        knobX = xDown;
    // This runs even after a cancel, so the value matches the knob position that was put back.
    doValueChange();
    emit MouseUp();
    repaintSlider();
}

void RoundSlider::doValueChange()
{
    setValue(valueOf(knobX));
    // setValue already reports a change when the knob moves. This check reports a value change
    // with no knob movement, and lastValue prevents a second report.
    if (mvalue != lastValue) {
        emit valueChanged(mvalue);
        lastValue = mvalue;
        repaintSlider();
    }
}

bool RoundSlider::shouldCancel(float x, float y) const
{
    return allowCancel && (x < -5 || x > width() + 5 || y < -5 || y > height() + 5);
}
