#pragma once
// The servo rows' horizontal slider with a round knob. It draws itself from one sprite
// (knob and bar in the left half, their masks in the right half), keeps its range and
// value as single-precision numbers and reports value changes with valueChanged.

#include <QImage>
#include <QWidget>

class RoundSlider : public QWidget {
    Q_OBJECT
public:
    explicit RoundSlider(QWidget *parent = nullptr);

    int32_t size = 0;          // 0 "normal.png", 1 "small.png", 2 "mini.png"
    bool liveScroll = false;   // report changes while the knob is dragged
    bool allowCancel = false;  // a drag more than 5 pixels outside puts the knob back
    int32_t valueType = 0;     // 1: whole numbers

    float minimum() const { return mminimum; }
    void setMinimum(float v) { mminimum = store(v); }
    float maximum() const { return mmaximum; }
    void setMaximum(float v) { mmaximum = store(v); }
    float value() const { return mvalue; }
    void setValue(float x);

    // Builds the pictures from the sprite and places the knob; runs once.
    void open();
    bool isOpen() const { return !sliderBody.isNull(); }

    float knobPosition() const { return knobX; }
    int knobWidth() const { return knob.width(); }
    // The knob position of a value and the value of a knob position.
    float positionOf(float v) const;
    float valueOf(float p) const;
    // The picture shown (bar and knob).
    QImage backdrop() const { return mBackdrop; }

signals:
    void valueChanged(float value);
    void Open();
    void MouseUp();

protected:
    virtual void repaintSlider();
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

    QImage sliderBody;
    QImage knob;
    float knobX = 0;

private:
    float store(float v) const;
    void doValueChange();
    bool shouldCancel(float x, float y) const;

    float mminimum = 0;
    float mmaximum = 0;
    float mvalue = 0;
    float xDown = 0;
    float lastValue = 0;
    bool mTracking = false;
    QImage mBackdrop;
};
