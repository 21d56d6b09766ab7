#pragma once
// The typing pause of the servo fields: a change waits until no further change of the
// same servo has come for one period. A change of another servo applies the waiting one
// at once, so nothing typed is lost.

#include <QTimer>
#include <functional>

class SliderChangeTimer : public QTimer {
    Q_OBJECT
public:
    explicit SliderChangeTimer(QObject *parent = nullptr);

    int32_t mIndex = 0;
    int32_t mValue = 0;
    int32_t mType = 0;

    // Applies a waiting change (index, value, type).
    std::function<void(int32_t, int32_t, int32_t)> apply;

    void Change(int32_t index, int32_t value, int32_t type);
    bool pending() const { return isActive(); }

private:
    void fire();
};
