#pragma once
// One window's frame kept between runs: five integers joined by "<-- / -->" in the
// preferences file, restored with the window's top-left corner kept on the desktop.

#include <QList>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>

class QWidget;

class WinPosClass {
public:
    int32_t mLeft = 0;
    int32_t mTop = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mOpened = 0;  // read and written back unchanged
    bool mInited = false;

    // Records the window's frame (client area) unless its left or top is 0 or its size empty.
    void GetPos(const QWidget *window);
    // Puts the window at the stored place (and size, when sizeToo), unless Alt is held.
    void SetPos(QWidget *window, bool sizeToo);
    void ReadPos(const QString &text);
    QString WritePos() const;
    // Keeps a stored left or top from lying left of or above every screen.
    void CheckTopLeft();
    void CheckTopLeft(const QList<QRect> &screens);

    bool isValid() const { return mLeft != 0 && mTop != 0 && mWidth > 0 && mHeight > 0; }

    // Seams for tests: the screens of the desktop and whether Alt is held right now.
    static std::function<QList<QRect>()> screensProvider;
    static std::function<bool()> altHeldProvider;
};
