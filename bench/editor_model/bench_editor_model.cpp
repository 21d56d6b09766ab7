// The code editor's text model next to QTextDocument (the text store of Qt's own plain-text
// editor) doing the same work in the same run: loading a large program, single-character
// inserts at random positions, typing at one place, finding lines by offset and by number,
// and undoing edits. Sizes are in lines of a generated robot program with CR LF line ends.
// Each model row reports "heapMB": the heap it holds after the work (glibc mallinfo2).

#include "ModelFakes.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <random>

namespace {

// Repeats a six-line pattern with CR LF ends, reserving about 32 characters per line. Case 5 jumps
// back to the label five lines above: i = 5 gives "  JUMP(L0)" and i = 11 gives "  JUMP(L6)". For
// i = 7, case 1 gives "  MOVE(7,200,300,400,500,600,2400)".
QString program(int lines)
{
    QString text;
    text.reserve(qsizetype(lines) * 32);
    for (int i = 0; i < lines; ++i) {
        switch (i % 6) {
        case 0:
            text += QStringLiteral("L%1:\r\n").arg(i);
            break;
        case 1:
            text += QStringLiteral("  MOVE(%1,200,300,400,500,600,2400)\r\n").arg(i % 3000);
            break;
        case 2:
            text += QStringLiteral("  WAIT(%1)\r\n").arg(i % 100);
            break;
        case 3:
            text += QStringLiteral("  ; step %1 of the walk\r\n").arg(i);
            break;
        case 4:
            text += QStringLiteral("  V00 = V00 + 1\r\n");
            break;
        default:
            text += QStringLiteral("  JUMP(L%1)\r\n").arg(i - 5);
            break;
        }
    }
    return text;
}

// Generates each size once per process and keeps it in a static map. The returned reference stays
// valid after later sizes are added, because std::map never moves existing nodes.
const QString &programOf(int lines)
{
    static std::map<int, QString> cache;
    auto it = cache.find(lines);
    if (it == cache.end())
        it = cache.emplace(lines, program(lines)).first;
    return it->second;
}

// Heap in use in MiB: uordblks counts bytes in ordinary allocations and hblkhd counts bytes in
// mmap'd blocks, where large buffers go.
double heapMB()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// Yields count offsets in [0, length] inclusive, because the modulus is length + 1; length 10
// gives values 0..10. A fixed seed gives the model and the QTextDocument variants the same
// sequence whenever their lengths match.
std::vector<int32_t> positions(int count, int32_t length, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<int32_t> out(size_t(count), 0);
    for (auto &p : out)
        p = int32_t(rng() % uint32_t(length + 1));
    return out;
}

// ---- loading ----

void BM_Load_Model(benchmark::State &state)
{
    const QString &text = programOf(int(state.range(0)));
    double held = 0;
    for (auto _ : state) {
        // Only the growth across construction and load is kept, and only the last iteration's
        // value is reported.
        const double before = heapMB();
        auto field = std::make_unique<EditFieldStub>();
        field->setText(text);
        held = heapMB() - before;
        benchmark::DoNotOptimize(field->lines.Count());
        // Teardown is paused so the timing covers building and loading only.
        state.PauseTiming();
        field.reset();
        state.ResumeTiming();
    }
    state.counters["heapMB"] = held;
}

void BM_Load_QTextDocument(benchmark::State &state)
{
    const QString &text = programOf(int(state.range(0)));
    double held = 0;
    for (auto _ : state) {
        const double before = heapMB();
        auto doc = std::make_unique<QTextDocument>();
        doc->setPlainText(text);
        held = heapMB() - before;
        benchmark::DoNotOptimize(doc->blockCount());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["heapMB"] = held;
}

// ---- 10,000 single-character inserts at random positions (with undo recording) ----

void BM_RandomInserts_Model(benchmark::State &state)
{
    const QString &text = programOf(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto field = std::make_unique<EditFieldStub>();
        field->setText(text);
        // Positions are drawn from the text as loaded. Inserts only lengthen the text, so each
        // position stays in range.
        const auto at = positions(10000, int32_t(text.size()), 1);
        int32_t id = 1;
        state.ResumeTiming();
        for (int32_t p : at) {
            // A new event id before each insert, matching the undo benchmarks where that gives
            // each insert its own undo step.
            field->CurrentEventID = id++;
            field->Insert(p, QStringLiteral("x"));
        }
        state.PauseTiming();
        state.counters["heapMB"] = heapMB();
        field.reset();
        state.ResumeTiming();
    }
}

void BM_RandomInserts_QTextDocument(benchmark::State &state)
{
    const QString &text = programOf(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<QTextDocument>();
        doc->setPlainText(text);
        // characterCount() counts one more than the last valid cursor position, hence the - 1.
        const auto at = positions(10000, doc->characterCount() - 1, 1);
        state.ResumeTiming();
        // Building the cursor falls inside the timed region.
        QTextCursor cursor(doc.get());
        for (int32_t p : at) {
            cursor.setPosition(p);
            cursor.insertText(QStringLiteral("x"));
        }
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}

// ---- 10,000 characters typed at one place ----

void BM_TypingAtCaret_Model(benchmark::State &state)
{
    const QString &text = programOf(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto field = std::make_unique<EditFieldStub>();
        field->setText(text);
        // Starts mid-text; caret++ places each character after the previous one, as typing does.
        int32_t caret = int32_t(text.size() / 2);
        state.ResumeTiming();
        // One event id for all 10,000 inserts here.
        field->CurrentEventID = 1;
        for (int i = 0; i < 10000; ++i)
            field->Insert(caret++, QStringLiteral("x"));
        state.PauseTiming();
        field.reset();
        state.ResumeTiming();
    }
}

void BM_TypingAtCaret_QTextDocument(benchmark::State &state)
{
    const QString &text = programOf(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<QTextDocument>();
        doc->setPlainText(text);
        QTextCursor cursor(doc.get());
        // insertText leaves the cursor after the inserted text, so the loop needs no explicit
        // advance.
        cursor.setPosition((doc->characterCount() - 1) / 2);
        state.ResumeTiming();
        for (int i = 0; i < 10000; ++i)
            cursor.insertText(QStringLiteral("x"));
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}

// ---- finding lines ----

void BM_LineOfOffset_Model(benchmark::State &state)
{
    const QString &text = programOf(int(state.range(0)));
    EditFieldStub field;
    field.setText(text);
    field.Insert(int32_t(text.size() / 3), QStringLiteral("x"));  // a pending shift in the line starts
    // Drawn after the insert, so offsets cover the lengthened buffer.
    const auto at = positions(10000, field.buffer.Length(), 2);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t p : at)
            sum += field.lines.getLineNumberForOffset(p, 0);
        benchmark::DoNotOptimize(sum);
    }
    // Each iteration performs at.size() lookups, so items per second is lookups per second.
    state.SetItemsProcessed(state.iterations() * int64_t(at.size()));
}

void BM_LineOfOffset_QTextDocument(benchmark::State &state)
{
    const QString &text = programOf(int(state.range(0)));
    QTextDocument doc;
    doc.setPlainText(text);
    // A fresh cursor sits at position 0; this single edit gives the document one change after
    // loading, as the model side has.
    QTextCursor(&doc).insertText(QStringLiteral("x"));
    const auto at = positions(10000, doc.characterCount() - 1, 2);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t p : at)
            sum += doc.findBlock(p).blockNumber();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(at.size()));
}

void BM_LineByNumber_Model(benchmark::State &state)
{
    const QString &text = programOf(int(state.range(0)));
    EditFieldStub field;
    field.setText(text);
    // Count() - 1 as length yields line numbers 0..Count() - 1 inclusive.
    const auto at = positions(10000, field.lines.Count() - 1, 3);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t n : at)
            sum += field.lines.getLine(n)->Offset();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(at.size()));
}

void BM_LineByNumber_QTextDocument(benchmark::State &state)
{
    const QString &text = programOf(int(state.range(0)));
    QTextDocument doc;
    doc.setPlainText(text);
    const auto at = positions(10000, doc.blockCount() - 1, 3);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t n : at)
            sum += doc.findBlockByNumber(n).position();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(at.size()));
}

// ---- undoing 10,000 edits (each its own undo step) ----

void BM_Undo10000_Model(benchmark::State &state)
{
    const QString &text = programOf(int(state.range(0)));
    bool restored = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto field = std::make_unique<EditFieldStub>();
        field->setText(text);
        // Building the 10,000 edits is untimed; only the Undo calls are measured.
        const auto at = positions(10000, int32_t(text.size()), 4);
        int32_t id = 1;
        for (int32_t p : at) {
            field->CurrentEventID = id++;
            field->Insert(p, QStringLiteral("x"));
        }
        state.ResumeTiming();
        for (int i = 0; i < 10000; ++i)
            field->Undo();
        state.PauseTiming();
        // The outcome accumulates over iterations, and any failure is reported once after the loop
        // through SkipWithError.
        restored = restored && !field->undo.CanUndo() && field->text() == text;
        field.reset();
        state.ResumeTiming();
    }
    if (!restored)
        state.SkipWithError("undo did not restore the text");
}

void BM_Undo10000_QTextDocument(benchmark::State &state)
{
    const QString &text = programOf(int(state.range(0)));
    bool restored = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<QTextDocument>();
        doc->setPlainText(text);
        // Only the character count is compared after undoing, not the text itself.
        const int loaded = doc->characterCount();
        const auto at = positions(10000, loaded - 1, 4);
        QTextCursor cursor(doc.get());
        for (int32_t p : at) {
            cursor.setPosition(p);
            cursor.insertText(QStringLiteral("x"));
        }
        state.ResumeTiming();
        for (int i = 0; i < 10000; ++i)
            doc->undo();
        state.PauseTiming();
        restored = restored && !doc->isUndoAvailable() && doc->characterCount() == loaded;
        doc.reset();
        state.ResumeTiming();
    }
    if (!restored)
        state.SkipWithError("undo did not restore the text");
}

// ---- undoing 10,000 typed characters (each its own undo step) ----

void BM_UndoTyping10000_Model(benchmark::State &state)
{
    const QString &text = programOf(int(state.range(0)));
    bool restored = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto field = std::make_unique<EditFieldStub>();
        field->setText(text);
        int32_t caret = int32_t(text.size() / 2);
        for (int32_t id = 1; id <= 10000; ++id) {
            field->CurrentEventID = id;
            field->Insert(caret++, QStringLiteral("x"));
        }
        state.ResumeTiming();
        for (int i = 0; i < 10000; ++i)
            field->Undo();
        state.PauseTiming();
        restored = restored && !field->undo.CanUndo() && field->text() == text;
        field.reset();
        state.ResumeTiming();
    }
    if (!restored)
        state.SkipWithError("undo did not restore the text");
}

void BM_UndoTyping10000_QTextDocument(benchmark::State &state)
{
    const QString &text = programOf(int(state.range(0)));
    bool restored = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<QTextDocument>();
        doc->setPlainText(text);
        const int loaded = doc->characterCount();
        QTextCursor cursor(doc.get());
        cursor.setPosition((loaded - 1) / 2);
        for (int i = 0; i < 10000; ++i) {
            // Separate edit blocks, so that each character is its own undo step here too.
            cursor.beginEditBlock();
            cursor.insertText(QStringLiteral("x"));
            cursor.endEditBlock();
            // Re-setting the cursor to where it already is happens after each edit block closes.
            cursor.setPosition(cursor.position());
        }
        // The loop count is the number of steps the document reports, rather than 10,000. That
        // number is also published as undoSteps, so a merged step shows up in the output.
        const int steps = doc->availableUndoSteps();
        state.ResumeTiming();
        for (int i = 0; i < steps; ++i)
            doc->undo();
        state.PauseTiming();
        restored = restored && !doc->isUndoAvailable() && doc->characterCount() == loaded;
        state.counters["undoSteps"] = steps;
        doc.reset();
        state.ResumeTiming();
    }
    if (!restored)
        state.SkipWithError("undo did not restore the text");
}

// Every benchmark given sizes runs at 10,000, 100,000 and 1,000,000 lines, reported in
// milliseconds.
void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

// Fixed iteration counts: 3 for loads and typing, 1 for random inserts and undo, where each
// iteration rebuilds the whole document.
BENCHMARK(BM_Load_Model)->Apply(sizes)->Iterations(3);
BENCHMARK(BM_Load_QTextDocument)->Apply(sizes)->Iterations(3);
BENCHMARK(BM_RandomInserts_Model)->Apply(sizes)->Iterations(1);
BENCHMARK(BM_RandomInserts_QTextDocument)->Apply(sizes)->Iterations(1);
BENCHMARK(BM_TypingAtCaret_Model)->Apply(sizes)->Iterations(3);
BENCHMARK(BM_TypingAtCaret_QTextDocument)->Apply(sizes)->Iterations(3);
// The lookup benchmarks keep the library's automatic iteration count, since their setup sits
// outside the loop.
BENCHMARK(BM_LineOfOffset_Model)->Apply(sizes);
BENCHMARK(BM_LineOfOffset_QTextDocument)->Apply(sizes);
BENCHMARK(BM_LineByNumber_Model)->Apply(sizes);
BENCHMARK(BM_LineByNumber_QTextDocument)->Apply(sizes);
BENCHMARK(BM_Undo10000_Model)->Apply(sizes)->Iterations(1);
BENCHMARK(BM_Undo10000_QTextDocument)->Apply(sizes)->Iterations(1);
BENCHMARK(BM_UndoTyping10000_Model)->Apply(sizes)->Iterations(1);
BENCHMARK(BM_UndoTyping10000_QTextDocument)->Apply(sizes)->Iterations(1);

}  // namespace

int main(int argc, char **argv)
{
    // Offscreen is chosen only when no platform is already set in the environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object exists before any benchmark builds a QTextDocument.
    QGuiApplication app(argc, argv);
    // Consumes the benchmark flags from argc and argv before the run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
