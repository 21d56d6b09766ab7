#pragma once
// The timer that makes an editor's caret blink: each tick asks the control to repaint its
// caret, and the control's caret painting shows and hides it in turn. The blinker holds the
// control weakly and does nothing once it is gone.

#include "editor/model/WeakTarget.h"

#include <QElapsedTimer>
#include <QTimer>

class CaretOwner : public WeakTarget {
public:
    virtual void RedrawCaret() = 0;
};

class CaretBlinker : public QTimer {
    Q_OBJECT
public:
    enum class Mode { Off, Single, Multiple };

    static constexpr int kDefaultPeriod = 500;

    // Starts at once: 500 ms, firing every period.
    explicit CaretBlinker(CaretOwner *owner, QObject *parent = nullptr);

    Mode mode() const;
    void setMode(Mode mode);
    int period() const { return interval(); }
    void setPeriod(int milliseconds) { setInterval(milliseconds); }
    // Keeps the caret shown at least a full period from now (a keystroke): the time is
    // noted, and a tick within a period of it passes without a blink.
    void Reset();

private:
    void action();

    QElapsedTimer mClock;
    qint64 mResetAt = -1;  // ms on mClock, -1 when no reset is pending

    WeakRef<CaretOwner> Reference;
};
