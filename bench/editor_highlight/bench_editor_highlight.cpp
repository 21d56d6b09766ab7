// Colouring a 10,000-line robot program with the shipped definition: one line at a time,
// and a whole highlighter run over every line.
#include "editor/highlight/LineHighlighter.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

// Returns nullptr when the resource file cannot be opened or when LoadFromXmlText reports failure,
// so the definition is either fully loaded or absent.
std::shared_ptr<HighlightDefinition> shippedDefinition()
{
    QFile file(QStringLiteral(ZORVANE_SOURCE_RESOURCES "/TQMBScript.txt"));
    auto def = std::make_shared<HighlightDefinition>();
    if (!file.open(QIODevice::ReadOnly) || !def->LoadFromXmlText(QString::fromUtf8(file.readAll())))
        return nullptr;
    return def;
}

// Cycles the five samples, so line i uses sample[i % 5] and gets i substituted where the sample
// holds %1, keeping labels unique: i = 0 gives ":WALK0 ;step\r", and i = 2 gives
// "JUMPIF(V01,>=,10,WALK2)\r". Every line ends with a bare CR.
QString program(int lines)
{
    const QString sample[] = {
        QStringLiteral(":WALK%1 ;step\r"), QStringLiteral("MOVE(100,-200,V05,R01,760) ;walk\r"),
        QStringLiteral("JUMPIF(V01,>=,10,WALK%1)\r"), QStringLiteral("V05=V01 exor V02*3\r"),
        QStringLiteral("WAIT(200)\r")};
    QString text;
    for (int i = 0; i < lines; ++i)
        text += sample[i % 5].contains(QLatin1String("%1")) ? sample[i % 5].arg(i) : sample[i % 5];
    return text;
}

// The least a LineHighlighter needs from its owner: no folding, no visual indent, a fixed 40-line
// view, and line invalidations ignored. lines must be set before the highlighter is built.
class Owner : public HighlighterOwner {
public:
    LineManager *lines = nullptr;
    LineManager *private_lines() override { return lines; }
    bool IndentVisually() const override { return false; }
    bool EnableLineFoldings() const override { return false; }
    DataRange VisibleLineRange() const override { return DataRange(0, 40); }
    int32_t MaxVisibleLines() const override { return 40; }
    void InvalidateLine(int32_t) override {}
};

void BM_StyleOneLine(benchmark::State &state)
{
    auto def = shippedDefinition();
    const QString line = QStringLiteral("MOVE(100,-200,V05,R01,760) ;walk: step\r");
    // Fresh output vectors each iteration, so no segments from an earlier pass carry over.
    for (auto _ : state) {
        std::vector<TextSegmentPtr> segments;
        std::vector<TextPlaceholderPtr> placeholders;
        benchmark::DoNotOptimize(def->Highlight(line, segments, placeholders, nullptr));
        benchmark::DoNotOptimize(def->ScanSymbols(line));
    }
}
BENCHMARK(BM_StyleOneLine);

void BM_HighlightWholeProgram(benchmark::State &state)
{
    auto def = shippedDefinition();
    GapBuffer buffer;
    const QString text = program(10000);
    buffer.setText(text);
    // The line index is built over the same buffer, and setText is given the full length of the
    // text just stored.
    LineManager lines(buffer, 4);
    lines.setText(int32_t(text.size()));
    ModifiedLineRangeManager changed;
    Owner owner;
    owner.lines = &lines;
    LineHighlighter highlighter(&owner, def, &changed, &buffer, &lines);
    for (auto _ : state) {
        // Marks the full line range as modified again before every run, so each iteration is
        // handed the whole program.
        changed.AddRange(0, lines.Count());
        highlighter.runNow();
    }
    // Items are lines, so the reported rate is lines highlighted per second.
    state.SetItemsProcessed(state.iterations() * lines.Count());
}
BENCHMARK(BM_HighlightWholeProgram)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
