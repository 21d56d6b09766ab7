// The background line highlighter: the order in which it colours lines, carrying an open
// region into the following lines and clearing it again, its messages, and the thread
// colouring while the main thread edits, then stopping.
#include "editor/highlight/LineHighlighter.h"
#include "editor/model/MessageCenter.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <mutex>

namespace {

const char *const kDefinition =
    "<highlightDefinition><name>T</name>"
    "<blockStartMarker indent=\"1\">\\{</blockStartMarker><blockEndMarker>\\}</blockEndMarker>"
    "<contexts>"
    "<highlightContext name=\"Comment\" highlightColor=\"#00AA00\"><startRegEx>/\\*</startRegEx><endRegEx>\\*/</endRegEx></highlightContext>"
    "<highlightContext name=\"Key\" highlightColor=\"#0000FF\"><keywords><string>MOVE</string></keywords></highlightContext>"
    "</contexts></highlightDefinition>";

// Loads a definition, kDefinition by default. A failed load is reported, but the definition is
// still returned.
std::shared_ptr<HighlightDefinition> makeDefinition(const char *xml = kDefinition)
{
    auto def = std::make_shared<HighlightDefinition>();
    EXPECT_TRUE(def->LoadFromXmlText(QString::fromUtf8(xml)));
    return def;
}

// A stand-in editor: text, lines, the queue of changed lines and what the highlighter told it.
class Editor : public HighlighterOwner, public MessageReceiver {
public:
    // The editor listens to the line manager before the highlighter exists and to the highlighter
    // once it does, so changed ranges reach the queue from the start.
    explicit Editor(const std::shared_ptr<IHighlightDefinition> &def) : lines(buffer, 4)
    {
        MessageCenter::registerForMessage(this, &lines);
        highlighter = std::make_unique<LineHighlighter>(this, def, &changed, &buffer, &lines);
        MessageCenter::registerForMessage(this, highlighter.get());
    }
    // Unregistering comes only after the highlighter is gone, so a message it sends while stopping
    // still finds the editor registered.
    ~Editor() override
    {
        highlighter.reset();  // stops and waits before the lines go
        MessageCenter::unregisterReceiver(this);
    }

    // Replaces all text under the lines lock and queues every line, dropping what was queued
    // before, so the next run colours the whole text.
    void setText(const QString &text)
    {
        LinesLock guard(&lines);
        buffer.setText(text);
        lines.setText(int32_t(text.size()));
        changed.Clear();
        changed.AddRange(0, lines.Count());
    }
    // Buffer and line table change under one hold of the lines lock, so the highlighter thread
    // never sees them out of step.
    void replace(int32_t offset, int32_t length, const QString &text)
    {
        LinesLock guard(&lines);
        buffer.replace(offset, length, text);
        lines.replace(offset, length, text, true);
    }
    QString lineText(int32_t i)
    {
        LinesLock guard(&lines);
        return buffer.getText(lines.lineStart(i), lines.lineLength(i));
    }
    HighlightContextPtr contextOf(int32_t i)
    {
        LinesLock guard(&lines);
        return lines.getLine(i)->Context;
    }

    // HighlighterOwner
    LineManager *private_lines() override { return &lines; }
    bool IndentVisually() const override { return indentVisually; }
    bool EnableLineFoldings() const override { return true; }
    DataRange VisibleLineRange() const override { return visible; }
    int32_t MaxVisibleLines() const override { return maxVisible; }
    // Called from the highlighter's thread as well, hence the mutex.
    void InvalidateLine(int32_t line) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        invalidated.push_back(line);
    }

    // Line-manager messages carrying LinesChanged queue their range, with Info(2) and Info(3)
    // passed to AddRange as they stand. Every other message is taken as the highlighter's and
    // logged.
    void receiveMessage(Message &message) override
    {
        if (message.MessageType() == &lines) {
            if (message.Info(1).toInt() == LineManager::LinesChanged)
                changed.AddRange(message.Info(2).toInt(), message.Info(3).toInt());
            return;
        }
        std::lock_guard<std::mutex> guard(mutex);
        const int code = message.Info(1).toInt();
        // Line numbers are never negative, so mapping the other codes below -10 keeps them apart
        // from lines.
        events.push_back(code == 1 ? message.Info(2).toInt() : -10 - code);  // -10 run done, -12 screen done
    }

    // Hands over the events logged so far and leaves the list empty, under the writers' mutex.
    std::vector<int> takeEvents()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return std::exchange(events, {});
    }

    // buffer is declared before lines because the constructor builds lines over it, and members
    // are built in declaration order.
    GapBuffer buffer;
    LineManager lines;
    ModifiedLineRangeManager changed;
    std::unique_ptr<LineHighlighter> highlighter;
    DataRange visible{0, 0};
    int32_t maxVisible = 0;
    bool indentVisually = false;
    // Guards events and invalidated, which the highlighter's thread writes while the test reads
    // them.
    std::mutex mutex;
    std::vector<int> events;
    std::vector<int> invalidated;
};

QString numberedLines(int count, const QString &extra = {})
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("MOVE %1%2\r").arg(i).arg(extra);
    return text;
}

// Lets the event loop deliver queued messages for at most ten rounds, so a bus that never empties
// cannot hang the test.
void drainBus()
{
    for (int i = 0; i < 10 && MessageCenter::queuedMessageCount() > 0; ++i)
        QCoreApplication::processEvents();
}

TEST(LineHighlighter, VisibleLinesFirstThenTheRestInOrder)
{
    Editor editor(makeDefinition());
    editor.setText(numberedLines(200));
    editor.visible = DataRange(100, 40);
    editor.maxVisible = 30;

    // runNow colours on this thread. The screen-done message arrives during the run, while the
    // run-done message is still queued on the bus afterwards.
    editor.highlighter->runNow();

    std::vector<int> expected;
    for (int i = 100; i <= 141; ++i)
        expected.push_back(i);
    expected.push_back(-12);
    for (int i = 0; i <= 200; ++i) {
        if (i < 100 || i > 141)
            expected.push_back(i);
    }
    EXPECT_EQ(editor.takeEvents(), expected);
    EXPECT_EQ(editor.changed.RangeCount(), 0);
    EXPECT_EQ(MessageCenter::queuedMessageCount(), 1);

    // A second run before the bus has delivered leaves one end message waiting.
    editor.highlighter->runNow();
    // Nothing is queued, so this run colours no line, and its end message does not add a second
    // one to the bus.
    EXPECT_EQ(MessageCenter::queuedMessageCount(), 1);
    drainBus();
    EXPECT_EQ(editor.takeEvents(), std::vector<int>{-10});
}

TEST(LineHighlighter, AnOpenedRegionIsCarriedAndClearedAgain)
{
    Editor editor(makeDefinition());
    // Eight lines of text give nine lines, 0 to 8.
    editor.setText(numberedLines(8));
    editor.highlighter->runNow();
    editor.takeEvents();

    // Typing an opener colours the following lines at once, up to the one that closes it.
    editor.replace(editor.lines.lineStart(5) + 3, 0, QStringLiteral("*/"));
    editor.replace(editor.lines.lineStart(2), 0, QStringLiteral("/*"));
    // Drops what the edits queued, so changed shows only what HighlightLine queues itself.
    editor.changed.Clear();
    editor.highlighter->HighlightLine(2);
    EXPECT_EQ(editor.takeEvents(), (std::vector<int>{2, 3, 4, 5}));
    const HighlightContextPtr comment = editor.contextOf(2);
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(editor.contextOf(4), comment);
    EXPECT_EQ(editor.contextOf(5), nullptr);
    EXPECT_EQ(editor.changed.ranges().size(), 1u);
    EXPECT_EQ(editor.changed.ranges()[0].Offset(), 6);  // the line after is queued again

    // Lines that already end inside the region are left alone.
    editor.changed.Clear();
    editor.highlighter->HighlightLine(2);
    EXPECT_EQ(editor.takeEvents(), (std::vector<int>{2, 5}));

    // Removing the opener clears the region from the lines that ended in it.
    editor.replace(editor.lines.lineStart(2), 2, QString());
    editor.changed.Clear();
    editor.highlighter->HighlightLine(2);
    EXPECT_EQ(editor.takeEvents(), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(editor.contextOf(3), nullptr);
    ASSERT_EQ(editor.changed.ranges().size(), 1u);
    EXPECT_EQ(editor.changed.ranges()[0].Offset(), 5);

    // Out of range: nothing.
    editor.highlighter->HighlightLine(-1);
    editor.highlighter->HighlightLine(100);
    EXPECT_TRUE(editor.takeEvents().empty());
}

TEST(LineHighlighter, ABadPatternEndsTheRunButNotTheProgram)
{
    // The nested Bad context's pattern "(" cannot compile, and the line "[b]" enters Outer, where
    // that pattern is used.
    auto def = makeDefinition("<highlightDefinition><name>B</name><contexts>"
                              "<highlightContext name=\"Outer\"><startRegEx>\\[</startRegEx><endRegEx>\\]</endRegEx>"
                              "<highlightContext name=\"Bad\"><entryRegEx>(</entryRegEx></highlightContext></highlightContext>"
                              "</contexts></highlightDefinition>");
    Editor editor(def);
    editor.setText(QStringLiteral("a\r[b]\rc\r"));
    editor.highlighter->start();
    // wait returning true within ten seconds shows the thread ended rather than dying or hanging
    // on the error.
    ASSERT_TRUE(editor.highlighter->wait(10000));
    // A second run can start; the caret line's direct colouring does not throw either.
    editor.changed.AddRange(0, 3);
    editor.highlighter->start();
    ASSERT_TRUE(editor.highlighter->wait(10000));
    EXPECT_NO_THROW(editor.highlighter->HighlightLine(1));
}

TEST(LineHighlighter, ColoursOnItsThreadWhileTheMainThreadEditsAndStopsWhenAsked)
{
    // Both settings of indentVisually run the same edits on 300 lines that each hold a block.
    for (bool indentVisually : {false, true}) {
        SCOPED_TRACE(indentVisually);
        Editor editor(makeDefinition());
        editor.indentVisually = indentVisually;
        editor.setText(numberedLines(300, QStringLiteral(" { }")));
        editor.visible = DataRange(0, 30);
        editor.maxVisible = 30;
        QRandomGenerator random(7);
        const QString pieces[] = {QStringLiteral("/*"), QStringLiteral("*/"), QStringLiteral("\r"),
                                  QStringLiteral("MOVE "), QStringLiteral("{\r"), QStringLiteral("}")};
        for (int i = 0; i < 400; ++i) {
            // A finished run is started again, so the thread is mostly busy while this thread
            // edits.
            if (!editor.highlighter->isRunning())
                editor.highlighter->start();
            {
                // replace takes LinesLock again inside this guard, so the lock must let the thread
                // that holds it enter a second time.
                LinesLock guard(&editor.lines);
                const int32_t length = editor.buffer.Length();
                const int32_t at = int32_t(random.bounded(length + 1));
                // With more than 10 units, one edit in three deletes up to 3 units, never past the
                // end. Otherwise a piece such as a line break, a region marker or a brace is
                // inserted at a random place.
                if (random.bounded(3) == 0 && length > 10)
                    editor.replace(at, std::min(length - at, 3), QString());
                else
                    editor.replace(at, 0, pieces[random.bounded(6)]);
                // The caret line is coloured at once, on this thread.
                editor.highlighter->HighlightLine(editor.lines.getLineNumberForOffset(at, 0));
                // checkInvariants returns an empty string when the line table is consistent and a
                // description otherwise.
                ASSERT_EQ(editor.lines.checkInvariants(), QString());
            }
            if (i % 50 == 0) {
                // Stopping while this thread holds the lines lock must not wait forever.
                LinesLock guard(&editor.lines);
                editor.highlighter->Stop();
                EXPECT_FALSE(editor.highlighter->isRunning());
            }
            // Every seventh round the bus is drained, so queued messages do not pile up.
            if (i % 7 == 0)
                drainBus();
        }
        editor.highlighter->Stop();
        EXPECT_FALSE(editor.highlighter->isRunning());

        // Let one last run finish: every line is then coloured as a fresh pass would.
        editor.highlighter->start();
        ASSERT_TRUE(editor.highlighter->wait(30000));
        editor.changed.AddRange(0, editor.lines.Count());
        editor.highlighter->runNow();
        Editor fresh(makeDefinition());
        fresh.setText(editor.buffer.getText(0, editor.buffer.Length()));
        fresh.highlighter->runNow();
        // Only whether a line has a context is compared, since each editor's definition has its
        // own context objects and their pointers differ.
        for (int32_t i = 0; i < fresh.lines.Count(); ++i)
            ASSERT_EQ(editor.contextOf(i) != nullptr, fresh.contextOf(i) != nullptr) << "line " << i;
        // Delivers the last messages while both editors still exist.
        drainBus();
    }
}

} // namespace
