// A worker thread plays the background highlighter: it takes queued lines under the lines
// lock, colours them and reports each on the bus, while the main thread edits, undoes,
// paints and registers receivers. Run it under ThreadSanitizer to see races.
#include "ModelFakes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace {

// Counts bus messages by the value under info key 1: 1 means one line styled and 0 means a run
// ended. The counters are atomic because messages are sent from the worker thread while the main
// thread reads the counts.
class Counter : public MessageReceiver {
public:
    std::atomic<int> lineDone{0};
    std::atomic<int> runDone{0};
    void receiveMessage(Message &m) override
    {
        if (m.Info(1).toInt() == 1)
            ++lineDone;
        else if (m.Info(1).toInt() == 0)
            ++runDone;
    }
};

TEST(TextModelThreads, HighlighterThreadStylesLinesWhileTheMainThreadEdits)
{
    EditFieldStub field;
    FakeDefinition def;
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("MOVE(%1,\"x\") @L%1 {\r\n}\n").arg(i);
    field.setText(text);
    // Queues every line as modified, so the worker has work from the first moment.
    field.lines.MarkAllLinesAsChanged();

    // Only the address of this local is used, as the sender and key on the bus.
    const char highlighter = 0;  // the highlighter's identity on the bus
    Counter counter;
    MessageCenter::registerForMessage(&counter, &highlighter);

    std::atomic<bool> stop{false};
    std::thread worker([&] {
        while (!stop.load()) {
            int32_t line = -1;
            bool got = false;
            {
                // The lock is held for the whole step (taking the line, colouring it, updating
                // block ends and sending the message) so no edit can interleave.
                LinesLock guard(&field);
                got = field.modifiedLines.RemoveNextLine(line);
                if (got) {
                    if (auto l = field.lines.getLine(line)) {
                        auto prev = field.lines.getLine(line - 1);
                        l->Highlight(&def, field.buffer, prev ? prev->Context : nullptr, 0);
                        field.lines.nextBlockEndLine(line, true);
                        Message m(&highlighter, &highlighter);
                        m.AddInfo(1, 1);
                        m.AddInfo(2, line);
                        MessageCenter::sendMessage(m);
                    }
                }
            }
            // When nothing is queued, one end-of-run message is queued, unless one is still
            // waiting, so idle spinning does not flood the queue.
            if (!got) {
                if (!MessageCenter::isMessageInQueue(&highlighter, 1, 0)) {
                    auto done = std::make_shared<Message>(&highlighter, &highlighter);
                    done->AddInfo(1, 0);
                    MessageCenter::queueMessage(done);
                }
                std::this_thread::yield();
            }
        }
    });

    std::mt19937 rng(99);
    RecordingGraphics g;
    Counter extra;
    for (int step = 0; step < 3000; ++step) {
        const int32_t length = field.buffer.Length();
        const int32_t pos = int32_t(rng() % uint32_t(length + 1));
        // Random steps give single inserts, line breaks or an unclosed block and string, short
        // removals, undo, and a paint of the first 20 lines under the lock.
        switch (rng() % 6) {
        case 0:
        case 1:
            field.Insert(pos, QStringLiteral("a"));
            break;
        case 2:
            field.Insert(pos, rng() % 2 ? QStringLiteral("\n") : QStringLiteral("{ \"q\r\n"));
            break;
        case 3:
            field.private_remove(pos, 1 + int32_t(rng() % 5), true);
            break;
        case 4:
            field.Undo();
            break;
        default: {
            LinesLock guard(&field);
            for (int32_t i = 0; i < 20 && i < field.lines.Count(); ++i)
                field.lines.getLine(i)->Paint(field.buffer, g, 0, 14.0 * (i + 1), 0, true, 0, 0, true, false);
            break;
        }
        }
        // A second receiver is registered and removed on alternate 25-step phases, so the receiver
        // table changes while the worker is sending.
        if (step % 50 == 0)
            MessageCenter::registerForMessage(&extra, &highlighter);
        if (step % 50 == 25)
            MessageCenter::unregisterReceiver(&extra);
        // Delivers the queued messages on the main thread from time to time.
        if (step % 20 == 0)
            QCoreApplication::processEvents();
    }
    // On a loaded machine the worker may barely have run during the edits: give it the
    // time to style the lines still queued and to end a run, within a generous bound.
    QElapsedTimer waited;
    waited.start();
    // The wait ends once both kinds of message have arrived, or after 20 seconds at most.
    while ((counter.lineDone.load() == 0 || counter.runDone.load() == 0) && waited.elapsed() < 20000) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Stop is raised only after the wait; after the join, queued messages are flushed before the
    // receivers are removed.
    stop = true;
    worker.join();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();

    MessageCenter::unregisterReceiver(&counter);
    MessageCenter::unregisterReceiver(&extra);
    EXPECT_EQ(field.lines.checkInvariants(), QString());
    // Once the worker has stopped, the line table must still match one rebuilt from the final
    // text.
    EXPECT_EQ(tableLines(field.lines), referenceLines(field.text()));
    EXPECT_GT(counter.lineDone.load(), 0);
    EXPECT_GT(counter.runDone.load(), 0);
}

}  // namespace
