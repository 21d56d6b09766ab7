/*
 * Holds the waiting servo changes in a vector and fires flush once, 100 ms after the latest
 * Change. flush hands each entry to apply and empties the list; cancel and drop remove entries
 * without applying them.
 */
#include "pose/SliderChangeTimer.h"

#include <algorithm>
#include <utility>

SliderChangeTimer::SliderChangeTimer(QObject *parent) : QTimer(parent)
{
    stop();
    setInterval(100);
    setSingleShot(true);
    connect(this, &QTimer::timeout, this, &SliderChangeTimer::flush);
}

void SliderChangeTimer::Change(int32_t index, int32_t value, int32_t type)
{
    stop();
    mIndex = index;
    mValue = value;
    mType = type;
    // A second change to the same servo overwrites its entry in place, so the list keeps the order
    // in which servos were first changed.
    auto same = std::find_if(mWaiting.begin(), mWaiting.end(), [index](const Waiting &w) { return w.index == index; });
    if (same != mWaiting.end())
        *same = {index, value, type};
    else
        mWaiting.push_back({index, value, type});
    setSingleShot(true);
    start();
}

void SliderChangeTimer::flush()
{
    stop();
    // Applying may run the pipeline, which can queue a change again: take the list first.
    const std::vector<Waiting> waiting = std::exchange(mWaiting, {});
    // Without apply, the changes just taken out are discarded.
    if (!apply)
        return;
    for (const Waiting &w : waiting)
        apply(w.index, w.value, w.type);
}

void SliderChangeTimer::cancel()
{
    stop();
    mWaiting.clear();
}

void SliderChangeTimer::drop(int32_t index)
{
    // The timer keeps running while other servos still wait.
    std::erase_if(mWaiting, [index](const Waiting &w) { return w.index == index; });
    if (mWaiting.empty())
        stop();
}
