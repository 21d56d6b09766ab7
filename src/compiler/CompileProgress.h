#pragma once
// @file How a compilation reports its progress and learns of an abort, without knowing
// about windows. The progress window implements it; a compilation with no progress object
// (benchmarks, batch use) runs without yielding to the event loop.

#include <QByteArray>
#include <QString>
#include <cstdint>

class CompileProgress {
public:
    virtual ~CompileProgress() = default;

    // A compilation starts: show the title, with no abort pending, no close pending and an
    // empty progress bar, whatever an earlier compilation left behind.
    virtual void Start(const QString &title) = 0;
    // A message may first let the event loop run (that is when Abort can be pressed); the
    // window does so for a check's first messages and then every few hundredths of a
    // second, not for every message.
    virtual void SetMsg(const QString &text) = 0;
    virtual void SetMsg(const QString &text, int32_t value) = 0;
    // A source line as the compiler holds it (UTF-8) and its number counted from 1: the
    // message of SetMsg(text, value), left in bytes for a window that shows only some lines.
    virtual void SetLine(const QByteArray &utf8, int32_t value) { SetMsg(QString::fromUtf8(utf8), value); }
    // The line loop begins: the bar goes to 0 out of maximum.
    virtual void SetMaximum(int32_t maximum) = 0;
    virtual bool AbortRequested() const = 0;
    // The compilation has ended (normally or aborted).
    virtual void DoClose() = 0;
};

// The compile progress window; what a new ProgClass reports to.
CompileProgress *defaultCompileProgress();
