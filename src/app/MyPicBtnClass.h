#pragma once
// A small clickable picture made from one strip (image on the left half, its mask on the
// right half): normal, hover (brighter), pressed (darker) and disabled (grey) images, a
// pointing hand while the pointer is over it, and Action when a press is released inside.

#include "app/Resources.h"

#include <QImage>
#include <QWidget>

class MyPicBtnClass : public QWidget {
    Q_OBJECT
public:
    explicit MyPicBtnClass(QWidget *parent = nullptr);

    // Designer properties. No button toggles; Toggle and Value are kept for the layouts.
    bool Toggle = false;
    bool Over = true;
    bool Value = false;

    // The four images (ARGB with the strip's mask as transparency), the one painted, the
    // strip they came from, and the strip made for a backdrop as wide as the button.
    QImage mUp;
    QImage mOvr;
    QImage mDwn;
    QImage mPic;
    QImage BtnPic;
    QImage mDis;
    QImage mQic;

    // The strip the button takes when it opens. Windows set it right after creating the
    // button; a missing picture (null) gives the default strip.
    void setBackdrop(const QImage &strip);
    void setBackdrop(const Resources::Picture &strip);
    QImage backdrop() const { return mBackdrop; }

    // Keeps the strip, rebuilds the four images from it and shows the one that matches
    // the enabled state.
    virtual void SetPic(const QImage &strip);
    // Enables or disables the button and shows the normal or the disabled image.
    virtual void SetEnable(bool enabled);

    // The image drawn over the button right now (hover or pressed), or null.
    QImage overlay() const { return mOverlay; }
    bool isOpened() const { return mOpened; }

signals:
    // A press of the enabled button was released inside it.
    void Action();
    // The button is opening, before its images exist: the moment to give it a help tag or
    // to disable it.
    void Open();

protected:
    // The button opens once, when its window is first polished or shown.
    virtual void Event_Open();
    virtual void Event_Paint(QPainter &g);
    virtual void Event_MouseEnter();
    virtual void Event_MouseExit();
    virtual bool Event_MouseDown(int x, int y);
    virtual void Event_MouseUp(int x, int y);

    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void openOnce();
    // Shows mPic again: drops whatever was drawn over it.
    void repaintButton();
    void drawOver(const QImage &image);
    QImage defaultStrip() const;

    QImage mBackdrop;
    QImage mOverlay;
    bool mOpened = false;
};
