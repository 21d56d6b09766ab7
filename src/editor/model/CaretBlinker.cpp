#include "editor/model/CaretBlinker.h"

CaretBlinker::CaretBlinker(CaretOwner *owner, QObject *parent) : QTimer(parent), Reference(owner)
{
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
    if (mode == Mode::Off) {
        stop();
        return;
    }
    setSingleShot(mode == Mode::Single);
    start();
}

void CaretBlinker::Reset()
{
    if (isActive())
        start();
}

void CaretBlinker::action()
{
    if (CaretOwner *owner = Reference.get())
        owner->RedrawCaret();
}
