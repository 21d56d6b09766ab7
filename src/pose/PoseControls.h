#pragma once
// The small controls of the pose window that Qt has no class for: a canvas with a backdrop
// picture and mouse callbacks, the row panel, the reset oval, the step arrows, the
// separator line and the servo text field. Each reports its events through callbacks that
// the window sets, so the window keeps the behaviour and these keep only the drawing.

#include <QImage>
#include <QLineEdit>
#include <QPoint>
#include <QWidget>
#include <functional>

// Turns wheel events into this program's wheel amounts: one notch (120 units of Qt's
// angle delta) is 10, and a turn away from the user (a positive vertical delta) lowers a
// value. A high-resolution wheel or a touchpad sends a notch in small parts; they are
// added up, so that 120 units of any mix make one step of 10. With the Option key held
// a value moves by single units, one for every 12. A turn the other way starts afresh.
class WheelSteps {
public:
    // The amounts ready after adding angleDelta; (0, 0) while less than a step is in.
    QPoint take(QPoint angleDelta, bool fine);
    QPoint take(const QWheelEvent *e);

private:
    QPoint mRest;
};

class PoseCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PoseCanvas(QWidget *parent = nullptr);
    void setBackdrop(const QImage &picture);
    QImage backdrop() const { return mBackdrop; }

    // Coordinates are the canvas's own. mouseDown returns true to receive drag and up.
    std::function<bool(int, int, bool contextual)> mouseDown;
    std::function<void(int, int)> mouseDrag;
    std::function<void(int, int)> mouseUp;
    std::function<void(int, int)> mouseMove;
    std::function<void()> mouseExit;
    std::function<bool(int, int, int, int)> mouseWheel;
    // Called once the pointer has moved far enough with the button held after a press
    // that armed it (armDragOut); a plain click never starts a drag.
    std::function<void()> dragOut;
    void armDragOut(QPoint from);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    QImage mBackdrop;
    bool mTracking = false;
    bool mDragOutArmed = false;
    bool mAfterDragOut = false;
    QPoint mDragOutFrom;
    WheelSteps mWheel;
};

class PoseRowPanel : public QWidget {
    Q_OBJECT
public:
    explicit PoseRowPanel(QWidget *parent = nullptr) : QWidget(parent) {}
    std::function<void()> mouseEnter;
    std::function<void()> mouseExit;

protected:
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
};

class PoseOval : public QWidget {
    Q_OBJECT
public:
    explicit PoseOval(QWidget *parent = nullptr);
    QColor fillColor{255, 0, 0};
    QColor borderColor{0, 0, 0};
    std::function<void()> mouseDown;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
};

class PosePopupArrow : public QWidget {
    Q_OBJECT
public:
    enum Facing { Right = 0, Left = 1, SmallDown = 7 };
    explicit PosePopupArrow(QWidget *parent = nullptr, int facing = Right);
    int facing = Right;
    std::function<void()> mouseDown;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
};

class PoseLine : public QWidget {
    Q_OBJECT
public:
    explicit PoseLine(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *e) override;
};

class PoseField : public QLineEdit {
    Q_OBJECT
public:
    explicit PoseField(QWidget *parent = nullptr);
    std::function<void(int, int, int, int)> mouseWheel;

protected:
    void wheelEvent(QWheelEvent *e) override;

private:
    WheelSteps mWheel;
};
