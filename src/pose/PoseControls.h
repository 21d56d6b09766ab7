#pragma once
// The small controls of the pose window that Qt has no class for: a canvas with a backdrop
// picture and mouse callbacks, the row panel, the reset oval, the step arrows, the
// separator line and the servo text field. Each reports its events through callbacks that
// the window sets, so the window keeps the behaviour and these keep only the drawing.

#include <QImage>
#include <QLineEdit>
#include <QWidget>
#include <functional>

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
};

// The wheel amounts of an event in this program's units: one notch is 10, and a turn
// away from the user (a positive vertical delta) lowers a value.
QPoint wheelDeltas(const QWheelEvent *e);
