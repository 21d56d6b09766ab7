#include "editor/highlight/LineHighlighter.h"

#include "editor/model/MessageCenter.h"
#include "editor/model/ThreadHandOver.h"

#include <exception>

// The lines lock as the highlighter thread takes it: it gives up waiting when the editor
// asks the run to stop, so an editor that holds the lock while it stops the highlighter
// never waits for a thread that waits for it.
class LineHighlighter::RunLock {
public:
    RunLock(const LineHighlighter &owner, LineManager *lines)
    {
        if (!lines)
            return;
        mLock = lines->linesLock();
        while (!mLock->try_lock()) {
            owner.checkpoint();
            QThread::usleep(100);
        }
        mLocked = true;
    }
    RunLock(const RunLock &) = delete;
    RunLock &operator=(const RunLock &) = delete;
    ~RunLock()
    {
        if (mLocked)
            mLock->unlock();
    }

private:
    std::shared_ptr<std::recursive_mutex> mLock;
    bool mLocked = false;
};

LineHighlighter::LineHighlighter(HighlighterOwner *owner_, const std::shared_ptr<IHighlightDefinition> &definition_,
                                 ModifiedLineRangeManager *changedLines_, GapBuffer *buffer_, LineManager *lines)
    : definition(definition_), buffer(buffer_), changedLines(changedLines_), mLines(lines), mOwner(owner_)
{
}

LineHighlighter::~LineHighlighter()
{
    Stop();
    MessageCenter::discardQueuedMessages(this);
}

void LineHighlighter::Stop()
{
    if (isRunning()) {
        requestInterruption();
        wait();
    }
    // Also a run that ended on its own is over now: what it wrote is the caller's to read.
    ThreadHandOver::takeOver(this);
}

void LineHighlighter::checkpoint() const
{
    if (QThread::currentThread() == this && isInterruptionRequested())
        throw Stopped();
}

void LineHighlighter::run()
{
    // Nothing may leave a thread's run: a failure ends this run, and the next run starts
    // afresh (lines not reached stay plainly coloured meanwhile).
    try {
        Event_Run();
    } catch (...) {
    }
    ThreadHandOver::handOver(this);
}

void LineHighlighter::Event_Run()
{
    HighlighterOwner *o = owner();
    if (!o)
        return;
    try {
        std::unique_ptr<RunLock> runLock;
        if (!o->IndentVisually())
            runLock = std::make_unique<RunLock>(*this, mLines);
        for (;;) {
            ProcessVisibleLines(*o);
            ProcessDirtyLines(*o);
            if (changedLines->RangeCount() == 0)
                break;
            checkpoint();
            QThread::yieldCurrentThread();
        }
    } catch (const Stopped &) {
        return;  // stopped: no further line, no end message; the editor restarts us itself
    }
    HighlightingDone();
}

void LineHighlighter::ProcessVisibleLines(HighlighterOwner &o)
{
    RunLock lock(*this, mLines);
    const DataRange visible = o.VisibleLineRange();
    const int32_t first = visible.Offset();
    const int32_t n = std::max(o.MaxVisibleLines(), visible.Length());
    bool coloured = false;
    for (int32_t line = first; line <= first + n + 1; ++line) {
        if (changedLines->RemoveLine(line)) {
            highlightLine(line, true);
            coloured = true;
        }
        checkpoint();
    }
    if (coloured)
        DoneWithScreenLines();
}

void LineHighlighter::ProcessDirtyLines(HighlighterOwner &)
{
    for (;;) {
        {
            RunLock lock(*this, mLines);
            int32_t line = 0;
            if (!changedLines->RemoveNextLine(line))
                return;
            highlightLine(line, true);
        }
        checkpoint();
        QThread::yieldCurrentThread();
    }
}

void LineHighlighter::HighlightLine(int32_t line)
{
    try {
        highlightLine(line, QThread::currentThread() == this);
    } catch (const Stopped &) {
        throw;
    } catch (const std::exception &) {
        // A pattern the engine rejects: the line keeps what it had.
    }
}

bool LineHighlighter::RunForSingleLine()
{
    if (isRunning() || !mLines)
        return false;
    int32_t line = 0;
    {
        LinesLock guard(mLines);
        if (!changedLines->RemoveOnlyLine(line))
            return false;
        HighlightLine(line);
    }
    if (changedLines->RangeCount() > 0)
        return false;
    HighlightingDone();
    return true;
}

HighlightContextPtr LineHighlighter::colour(TextLine &line, const HighlightContextPtr &entering)
{
    return line.Highlight(definition.get(), *buffer, entering, 0);
}

void LineHighlighter::highlightLine(int32_t lineNumber, bool onWorker)
{
    HighlighterOwner *o = owner();
    std::unique_ptr<RunLock> workerLock;
    std::unique_ptr<LinesLock> mainLock;
    if (onWorker)
        workerLock = std::make_unique<RunLock>(*this, mLines);
    else
        mainLock = std::make_unique<LinesLock>(mLines);
    if (!mLines)
        return;
    const bool folding = o && o->EnableLineFoldings();
    LineManager &lines = *mLines;

    const TextLinePtr line = lines.getLine(lineNumber);
    if (!line)
        return;
    const TextLinePtr previous = lines.getLine(lineNumber - 1);
    const HighlightContextPtr entering = previous ? previous->Context : nullptr;
    const HighlightContextPtr oldContext = line->Context;
    const HighlightContextPtr newContext = colour(*line, entering);

    // A folded line whose block no longer matches its fold state is set straight.
    if (folding && (line->isBlockStart() || line->folded)) {
        const int32_t endLine = lines.nextBlockEndLine(lineNumber, true);
        const TextLinePtr end = endLine >= 0 ? lines.getLine(endLine) : nullptr;
        if (end && (line->folded == end->visible || (line->folded && !line->isBlockStart()))) {
            line->isBlockStart(true);
            lines.toggleLineFolding(lineNumber);
        }
    }
    LineHighlighted(lineNumber);

    if (newContext) {
        // Carry the open context on until a line closes it; lines that already end in it
        // are left alone.
        HighlightContextPtr carried = newContext;
        int32_t last = lineNumber;
        for (int32_t next = lineNumber + 1; carried; ++next) {
            const TextLinePtr l = lines.getLine(next);
            if (!l)
                break;
            last = next;
            if (l->Context != carried) {
                carried = colour(*l, carried);
                LineHighlighted(next);
            }
        }
        if (lines.getLine(last + 1)) {
            if (o)
                o->InvalidateLine(last + 1);
            changedLines->AddRange(last + 1, 1);
        }
    } else if (oldContext) {
        // The line no longer leaves a context open: clear it from the lines that ended in it.
        HighlightContextPtr entry;
        int32_t next = lineNumber + 1;
        for (TextLinePtr l = lines.getLine(next); l && l->Context == oldContext; l = lines.getLine(++next)) {
            entry = colour(*l, entry);
            LineHighlighted(next);
        }
        if (lines.getLine(next)) {
            changedLines->AddRange(next, 1);
            if (o)
                o->InvalidateLine(next);
        }
    }
}

void LineHighlighter::LineHighlighted(int32_t line)
{
    Message message(this, this);
    message.AddInfo(1, int32_t(LineDone));
    message.AddInfo(2, line);
    MessageCenter::sendMessage(message);
}

void LineHighlighter::DoneWithScreenLines()
{
    Message message(this, this);
    message.AddInfo(1, int32_t(ScreenLinesDone));
    MessageCenter::sendMessage(message);
}

void LineHighlighter::HighlightingDone()
{
    if (MessageCenter::isMessageInQueue(this, 1, int32_t(RunDone)))
        return;
    auto message = std::make_shared<Message>(this, this);
    message->AddInfo(1, int32_t(RunDone));
    MessageCenter::queueMessage(message);
}
