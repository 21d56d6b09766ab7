#include "pose/SliderChangeTimer.h"

SliderChangeTimer::SliderChangeTimer(QObject *parent) : QTimer(parent)
{
    stop();
    setInterval(100);
    setSingleShot(true);
    connect(this, &QTimer::timeout, this, &SliderChangeTimer::fire);
}

void SliderChangeTimer::Change(int32_t index, int32_t value, int32_t type)
{
    if (isActive() && index != mIndex) {
        stop();
        fire();
    }
    stop();
    mIndex = index;
    mValue = value;
    mType = type;
    setSingleShot(true);
    start();
}

void SliderChangeTimer::fire()
{
    if (apply)
        apply(mIndex, mValue, mType);
}
