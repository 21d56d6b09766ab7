/*
 * Implements the pose window's small custom widgets, which draw themselves and forward mouse and
 * wheel input to std::function callbacks the window assigns. An unset callback simply means the
 * event is not passed on. WheelSteps adds up wheel deltas per axis so that touchpad fragments make
 * whole steps; PoseCanvas and PoseField each own one. PoseCanvas follows a press from mouseDown
 * through mouseDrag to mouseUp. If armDragOut is called during the press and the pointer then
 * moves far enough, it starts a drag-out instead.
 */
#include "pose/PoseControls.h"

#include "robotdata/QKModule.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {
// Adds one axis's delta to its rest and takes the whole steps out of it.
int takeSteps(int &rest, int delta, int unit)
{
    // A delta against the sign of the rest discards the rest, so reversing direction starts from
    // zero: rest 100 followed by delta -30 leaves -30, not 70.
    if ((rest > 0 && delta < 0) || (rest < 0 && delta > 0))
        rest = 0;
    rest += delta;
    // Integer division truncates toward zero, so negative rests give steps symmetrically: rest
    // -250 with unit 120 gives -2 steps and keeps -10.
    const int steps = rest / unit;
    rest -= steps * unit;
    return steps;
}
} // namespace

QPoint WheelSteps::take(QPoint angleDelta, bool fine)
{
    // Without Option a value moves in tens, so only whole notches count.
    const int unit = fine ? 12 : 120;
    const int perStep = fine ? 1 : 10;
    // rx and ry return references, so each axis's leftover stays in mRest for the next event.
    const int x = takeSteps(mRest.rx(), angleDelta.x(), unit);
    const int y = takeSteps(mRest.ry(), angleDelta.y(), unit);
    // The vertical amount is negated so a positive delta lowers a value: a coarse (0, 240) gives
    // (0, -20), and a fine (0, 36) gives (0, -3).
    return {x * perStep, -y * perStep};
}

QPoint WheelSteps::take(const QWheelEvent *e)
{
    // Fine mode follows whatever QKModule::optionKeyDown reports while this event is handled.
    return take(e->angleDelta(), QKModule::optionKeyDown());
}

PoseCanvas::PoseCanvas(QWidget *parent) : QWidget(parent)
{
    // Tracking delivers moves with no button held, which the hover path to mouseMove needs.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void PoseCanvas::setBackdrop(const QImage &picture)
{
    mBackdrop = picture;
    update();
}

void PoseCanvas::paintEvent(QPaintEvent *)
{
    if (mBackdrop.isNull())
        return;
    QPainter p(this);
    p.drawImage(0, 0, mBackdrop);
}

void PoseCanvas::armDragOut(QPoint from)
{
    mDragOutArmed = true;
    mDragOutFrom = from;
}

void PoseCanvas::mousePressEvent(QMouseEvent *e)
{
    const bool contextual = e->button() == Qt::RightButton
        || (e->button() == Qt::LeftButton && e->modifiers().testFlag(Qt::ControlModifier));
    const QPoint p = e->position().toPoint();
    // Both drag-out flags reset on every press; the mouseDown callback may re-arm through
    // armDragOut before the accept decision below reads the flag.
    mDragOutArmed = false;
    mAfterDragOut = false;
    // Without a mouseDown callback nothing is tracked, so drag and up are never reported for this
    // press.
    mTracking = mouseDown ? mouseDown(p.x(), p.y(), contextual) : false;
    // An armed drag-out needs the moves of this press, so the press is kept here.
    e->setAccepted(mTracking || mDragOutArmed);
}

void PoseCanvas::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    if (mDragOutArmed) {
        // Moving without the left button held disarms the drag-out without starting it.
        if (!(e->buttons() & Qt::LeftButton)) {
            mDragOutArmed = false;
        } else if ((p - mDragOutFrom).manhattanLength() >= QApplication::startDragDistance()) {
            mDragOutArmed = false;
            if (dragOut)
                dragOut();
            // The drag took the button's release, so the platform may go on reporting the
            // button as held; until the next press the pointer only hovers here.
            mAfterDragOut = true;
            return;
        } else {
            // Below the distance, moves are swallowed, so neither drag nor hover reaches the
            // window.
            return;
        }
    }
    // While tracking, any held button makes a move a drag. Otherwise hover is reported when no
    // button is held, or after a drag-out even if a button still appears held.
    if (mTracking && e->buttons() != Qt::NoButton) {
        if (mouseDrag)
            mouseDrag(p.x(), p.y());
    } else if ((e->buttons() == Qt::NoButton || mAfterDragOut) && mouseMove) {
        mouseMove(p.x(), p.y());
    }
}

void PoseCanvas::mouseReleaseEvent(QMouseEvent *e)
{
    mDragOutArmed = false;
    // Releases of presses that mouseDown did not claim are not reported.
    if (!mTracking)
        return;
    mTracking = false;
    const QPoint p = e->position().toPoint();
    if (mouseUp)
        mouseUp(p.x(), p.y());
}

void PoseCanvas::leaveEvent(QEvent *)
{
    if (mouseExit)
        mouseExit();
}

void PoseCanvas::wheelEvent(QWheelEvent *e)
{
    const QPoint d = mWheel.take(e);
    const QPoint p = e->position().toPoint();
    // Only nonzero step amounts reach the callback. The event is accepted only when the callback
    // returns true, so an unhandled wheel goes on to the parent.
    const bool handled = mouseWheel && !d.isNull() ? mouseWheel(p.x(), p.y(), d.x(), d.y()) : false;
    e->setAccepted(handled);
}

void PoseRowPanel::enterEvent(QEnterEvent *)
{
    if (mouseEnter)
        mouseEnter();
}

void PoseRowPanel::leaveEvent(QEvent *)
{
    if (mouseExit)
        mouseExit();
}

PoseOval::PoseOval(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void PoseOval::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(borderColor, 1));
    p.setBrush(fillColor);
    // Insetting by half a pixel keeps the antialiased 1-pixel border inside the widget.
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void PoseOval::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && mouseDown)
        mouseDown();
}

PosePopupArrow::PosePopupArrow(QWidget *parent, int f) : QWidget(parent), facing(f)
{
    setFocusPolicy(Qt::NoFocus);
}

void PosePopupArrow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 60));
    // The triangle points left for Left, down for SmallDown, and right for any other facing value.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPolygonF tri;
    if (facing == Left)
        tri << QPointF(r.right(), r.top()) << QPointF(r.left(), r.center().y()) << QPointF(r.right(), r.bottom());
    else if (facing == SmallDown)
        tri << r.topLeft() << r.topRight() << QPointF(r.center().x(), r.bottom());
    else
        tri << r.topLeft() << QPointF(r.right(), r.center().y()) << r.bottomLeft();
    p.drawPolygon(tri);
}

void PosePopupArrow::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && mouseDown)
        mouseDown();
    else
        e->ignore();
}

PoseLine::PoseLine(QWidget *parent) : QWidget(parent)
{
    // Mouse-transparent, so the line never blocks the controls beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PoseLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QPen(QColor(0xB3, 0xB3, 0xB3), 1));
    p.drawLine(0, 0, width(), 0);
}

PoseField::PoseField(QWidget *parent) : QLineEdit(parent)
{
    setTextMargins(0, 0, 0, 0);
}

void PoseField::wheelEvent(QWheelEvent *e)
{
    const QPoint d = mWheel.take(e);
    const QPoint p = e->position().toPoint();
    if (mouseWheel && !d.isNull())
        mouseWheel(p.x(), p.y(), d.x(), d.y());
    // The event is ignored even after the callback, so it still propagates to the parent.
    e->ignore();
}
