#pragma once
// The code editor's background colouring: a thread that works through the editor's queue of
// changed lines, has each line style itself with the syntax definition, carries a context
// left open at a line end into the following lines, repairs the fold state of block-start
// lines and reports on the editor message bus (type and sender: the highlighter; info 1 the
// code): 1 a line was coloured (info 2 the line; sent at once, on the colouring thread),
// 2 the visible lines are done (sent at once), 0 the run is over (queued to the main thread,
// at most one waiting).
//
// Stopping is cooperative: Stop() asks the thread to end and waits for it. The thread looks
// at the request between lines and while it waits for the lines lock, so it gives the lock
// up promptly and colours no further line. The editor stops the highlighter before it
// replaces its text, definition or line table, and before it goes away: the highlighter
// holds those by plain pointer.

#include "editor/highlight/HighlightDefinition.h"
#include "editor/model/GapBuffer.h"
#include "editor/model/LineManager.h"
#include "editor/model/LinesLock.h"
#include "editor/model/ModifiedLineRangeManager.h"
#include "editor/model/WeakTarget.h"

#include <QThread>
#include <atomic>
#include <memory>

// What the highlighter needs of its editor. Called from the highlighter thread:
// everything here must be safe there (plain reads of values the editor keeps, and
// InvalidateLine only noting a repaint to be done on the main thread).
class HighlighterOwner : public LinesOwner, public WeakTarget {
public:
    virtual bool IndentVisually() const = 0;
    virtual bool EnableLineFoldings() const = 0;
    // The lines last drawn: first line and count (-1 right after a definition change).
    virtual DataRange VisibleLineRange() const = 0;
    virtual int32_t MaxVisibleLines() const = 0;
    // A negative line asks for a full repaint.
    virtual void InvalidateLine(int32_t line) = 0;
};

class LineHighlighter : public QThread {
public:
    enum Code : int32_t { RunDone = 0, LineDone = 1, ScreenLinesDone = 2 };

    LineHighlighter(HighlighterOwner *owner, const std::shared_ptr<IHighlightDefinition> &definition,
                    ModifiedLineRangeManager *changedLines, GapBuffer *buffer, LineManager *lines);
    ~LineHighlighter() override;

    // Colours the line now and follows up on the lines after it. Safe on the main thread
    // (the caret line) while a run works; a definition whose pattern the engine rejects
    // leaves the line plainly coloured.
    void HighlightLine(int32_t line);

    // Stands in for a run when no run is active and a single line is queued (a typed key):
    // colours it on the calling thread, with what a run does after a line (the context carried
    // on, the fold state, the messages), and reports the run over as a run would. False, and
    // nothing done, when a run is needed; also when more lines were queued by the colouring,
    // which is then left to a run.
    bool RunForSingleLine();

    // Asks a run to end and waits until it has; the lines lock is free of it afterwards.
    void Stop();

    // The definition of the next run. Set only while no run is active.
    std::shared_ptr<IHighlightDefinition> definition;

    // Runs one run on the calling thread (tests).
    void runNow() { Event_Run(); }

protected:
    void run() override;
    virtual void Event_Run();

private:
    struct Stopped {};
    class RunLock;

    HighlighterOwner *owner() const { return mOwner.get(); }
    void checkpoint() const;
    void ProcessVisibleLines(HighlighterOwner &owner);
    void ProcessDirtyLines(HighlighterOwner &owner);
    void highlightLine(int32_t line, bool onWorker);
    HighlightContextPtr colour(TextLine &line, const HighlightContextPtr &entering);
    void LineHighlighted(int32_t line);
    void DoneWithScreenLines();
    void HighlightingDone();

    GapBuffer *buffer;
    ModifiedLineRangeManager *changedLines;
    LineManager *mLines;
    WeakRef<HighlighterOwner> mOwner;
};
