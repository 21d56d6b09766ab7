/*
 * Turns one strip picture into four button images and paints the one that fits the button's state.
 * On its first polish or show, the button takes its backdrop strip, or a drawn default when there
 * is none, and emits Open so listeners can act. SetPic then splits the strip into an image half
 * and a mask half. From these it builds normal, darker, brighter and grey copies, each using the
 * mask as transparency. mPic holds the normal or disabled image, while hover and press images sit
 * over it in mOverlay until repaintButton drops them.
 */
#include "app/MyPicBtnClass.h"

#include <QColor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

// The left half of the strip (or, with dx = -w, the right half) on a white w x h picture.
QImage half(const QImage &strip, int w, int h, int dx)
{
    // The white fill matters: any part of the w x h area that the shifted strip does not cover
    // stays white, which as a mask means transparent. For a 64x32 strip w is 32, so dx 0 keeps
    // columns 0-31 and dx -32 moves columns 32-63 to the origin.
    QImage out(w, h, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(dx, 0, strip);
    return out;
}

// The mask's grey becomes the image's transparency: black opaque, white transparent.
QImage withMask(const QImage &image, const QImage &mask)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        const auto *m = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        for (int x = 0; x < out.width(); ++x)
            row[x] = (row[x] & 0x00ffffffu) | (QRgb(255 - qGray(m[x])) << 24);
    }
    return out;
}

template <typename F>
QImage mapPixels(const QImage &image, F f)
{
    QImage out = image;
    for (int y = 0; y < out.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            row[x] = f(row[x]) | 0xff000000u;
    }
    return out;
}

QRgb darker(QRgb c)
{
    // Halves each channel: (200, 100, 50) becomes (100, 50, 25).
    return qRgb(int(qRed(c) * 0.5), int(qGreen(c) * 0.5), int(qBlue(c) * 0.5));
}

QRgb brighter(QRgb c)
{
    float h = 0, s = 0, v = 0;
    QColor(c).getHsvF(&h, &s, &v);
    // A value pushed past 1 would make an invalid colour; the brightest grey or hue wins.
    return QColor::fromHsvF(h, s, std::min(1.0f, v * 1.2f)).rgb();
}

QRgb grey(QRgb c)
{
    // The brightest channel becomes a grey: (200, 100, 50) becomes (200, 200, 200).
    const int v = std::max({qRed(c), qGreen(c), qBlue(c)});
    return qRgb(v, v, v);
}

} // namespace

MyPicBtnClass::MyPicBtnClass(QWidget *parent) : QWidget(parent)
{
    // No background of its own: the window shows through the mask's transparent parts.
    setAutoFillBackground(false);
}

void MyPicBtnClass::setBackdrop(const QImage &strip)
{
    mBackdrop = strip;
}

void MyPicBtnClass::setBackdrop(const Resources::Picture &strip)
{
    mBackdrop = strip ? *strip : QImage();
}

void MyPicBtnClass::SetPic(const QImage &strip)
{
    BtnPic = strip;
    // An odd width drops the last column: a 33-wide strip gives w = 16, image columns 0-15 and
    // mask columns 16-31.
    const int w = int(strip.width() / 2.0);
    const int h = strip.height();
    if (w <= 0 || h <= 0) {
        // An empty or one-column strip leaves every image null, so Event_Paint then draws nothing.
        mUp = mOvr = mDwn = mDis = QImage();
    } else {
        const QImage image = half(strip, w, h, 0);
        const QImage mask = half(strip, w, h, -w);
        mUp = withMask(image, mask);
        mDwn = withMask(mapPixels(image, darker), mask);
        mOvr = withMask(mapPixels(image, brighter), mask);
        mDis = withMask(mapPixels(image, grey), mask);
    }
    // Chooses mPic from the new images and clears any overlay left over from the old ones.
    SetEnable(isEnabled());
    update();
}

void MyPicBtnClass::SetEnable(bool enabled)
{
    setEnabled(enabled);
    mPic = enabled ? mUp : mDis;
    // A button disabled under the pointer must not keep the hand it showed while enabled.
    if (!enabled)
        setCursor(Qt::ArrowCursor);
    repaintButton();
}

void MyPicBtnClass::Event_Open()
{
    BtnPic = mBackdrop;
    if (!BtnPic.isNull() && BtnPic.width() == width()) {
        // A single image without its mask half: show it whole.
        mQic = QImage(BtnPic.width() * 2, BtnPic.height(), QImage::Format_RGB32);
        mQic.fill(Qt::black);
        QPainter p(&mQic);
        p.fillRect(0, 0, BtnPic.width(), BtnPic.height(), Qt::white);
        p.drawImage(0, 0, BtnPic);
        p.end();
        BtnPic = mQic;
    }
    mBackdrop = QImage();
    // BtnPic is already set but the images are not built yet. A listener that disables the button
    // still takes effect, because SetPic below reads isEnabled() again.
    emit Open();
    if (BtnPic.isNull())
        BtnPic = defaultStrip();
    SetPic(BtnPic);
}

QImage MyPicBtnClass::defaultStrip() const
{
    // A white rounded rectangle with a black outline and transparent corners.
    const int w = width();
    const int h = height();
    QImage strip(2 * w, h, QImage::Format_RGB32);
    strip.fill(Qt::white);
    if (w < 2 || h < 2)
        return strip;
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    // The rectangle is 2 pixels smaller so the pen stays inside the half. The filled copy in the
    // right half is the mask, so only the rounded area is opaque.
    p.drawRoundedRect(QRect(0, 0, w - 2, h - 2), 4, 4);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRect(w, 0, w - 2, h - 2), 4, 4);
    return strip;
}

void MyPicBtnClass::Event_Paint(QPainter &g)
{
    const QImage &shown = mOverlay.isNull() ? mPic : mOverlay;
    if (!shown.isNull())
        g.drawImage(0, 0, shown);
}

void MyPicBtnClass::Event_MouseEnter()
{
    // With Over off, the button shows neither the hover image nor the hand cursor.
    if (!Over || !isEnabled())
        return;
    setCursor(Qt::PointingHandCursor);
    if (!mOvr.isNull())
        drawOver(mOvr);
}

void MyPicBtnClass::Event_MouseExit()
{
    if (!Over || !isEnabled())
        return;
    repaintButton();
    setCursor(Qt::ArrowCursor);
}

bool MyPicBtnClass::Event_MouseDown(int, int)
{
    if (!isEnabled())
        return false;
    if (!mDwn.isNull())
        drawOver(mDwn);
    return true;
}

void MyPicBtnClass::Event_MouseUp(int x, int y)
{
    // Release replaces the pressed image: with Over on it shows the hover image, otherwise the
    // plain mPic.
    if (Over) {
        if (!mOvr.isNull())
            drawOver(mOvr);
    } else {
        repaintButton();
    }
    // The first row and column do not count as inside.
    if (x > 0 && x < width() && y > 0 && y < height())
        emit Action();
}

void MyPicBtnClass::openOnce()
{
    if (mOpened)
        return;
    mOpened = true;
    Event_Open();
}

void MyPicBtnClass::repaintButton()
{
    mOverlay = QImage();
    update();
}

void MyPicBtnClass::drawOver(const QImage &image)
{
    mOverlay = image;
    update();
}

bool MyPicBtnClass::event(QEvent *e)
{
    const bool result = QWidget::event(e);
    // The base class runs first. openOnce is also called from showEvent, and it runs Event_Open
    // only the first time.
    if (e->type() == QEvent::Polish)
        openOnce();
    return result;
}

void MyPicBtnClass::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    openOnce();
}

void MyPicBtnClass::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    Event_Paint(g);
}

void MyPicBtnClass::enterEvent(QEnterEvent *e)
{
    QWidget::enterEvent(e);
    Event_MouseEnter();
}

void MyPicBtnClass::leaveEvent(QEvent *e)
{
    QWidget::leaveEvent(e);
    Event_MouseExit();
}

void MyPicBtnClass::mousePressEvent(QMouseEvent *e)
{
    // Other mouse buttons are ignored so the event goes on to the parent widget.
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    const QPoint at = e->position().toPoint();
    if (Event_MouseDown(at.x(), at.y()))
        e->accept();
    else
        e->ignore();
}

void MyPicBtnClass::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    const QPoint at = e->position().toPoint();
    Event_MouseUp(at.x(), at.y());
}
