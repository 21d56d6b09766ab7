#include "editor/model/CaretBlinker.h"

CaretBlinker::CaretBlinker(CaretOwner *owner, QObject *parent) : QTimer(parent), Reference(owner)
{
    mClock.start();
    connect(this, &QTimer::timeout, this, &CaretBlinker::action);
    setInterval(kDefaultPeriod);
    setMode(Mode::Multiple);
}

CaretBlinker::Mode CaretBlinker::mode() const
{
    if (!isActive())
        return Mode::Off;
    return isSingleShot() ? Mode::Single : Mode::Multiple;
}

void CaretBlinker::setMode(Mode mode)
{
    if (mode == Mode::Multiple && isActive() && !isSingleShot()) {
        // Already blinking (every caret move asks again): the phase starts from now.
        Reset();
        return;
    }
    mResetAt = -1;
    if (mode == Mode::Off) {
        stop();
        return;
    }
    setSingleShot(mode == Mode::Single);
    start();
}

void CaretBlinker::Reset()
{
    // Restarting the timer on every key costs more than the key itself.
    if (isActive())
        mResetAt = mClock.elapsed();
}

void CaretBlinker::action()
{
    if (mResetAt >= 0) {
        const qint64 since = mClock.elapsed() - mResetAt;
        mResetAt = -1;
        if (since < interval()) {
            if (isSingleShot())
                start();
            return;
        }
    }
    if (CaretOwner *owner = Reference.get())
        owner->RedrawCaret();
}
