// Completion lookups in the program editor's word trie, and Replace All over robot programs
// of growing length (every line holds one match).
#include "editor/control/CustomEditField.h"
#include "editor/find/FindWindow.h"
#include "editor/find/PaTrie.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <benchmark/benchmark.h>

namespace {

// 77 words: 21 command words, V00 to V23, V120 to V127 and R01 to R24.
QStringList programWords()
{
    QStringList words = QStringLiteral("HOMESET HOMEPOS JUMP JUMPIF CALL RETURN INPUTD INPUTADC WAIT MOVE FJUMP SVREAD "
                                       "MOTORSPEED POWER TORQUESET SOUND MOTIONCALL GETSVSTATUS IRTX SDREAD SDWRITE")
                            .split(QLatin1Char(' '));
    // The width of 2 with a '0' fill pads single digits, so 5 becomes V05 and 12 stays V12.
    for (int i = 0; i <= 23; ++i)
        words << QStringLiteral("V%1").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 120; i <= 127; ++i)
        words << QStringLiteral("V%1").arg(i);
    for (int i = 1; i <= 24; ++i)
        words << QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0'));
    return words;
}

void BM_TrieBuild(benchmark::State &state)
{
    const QStringList words = programWords();
    for (auto _ : state) {
        // A fresh trie each iteration, so every insertion is timed.
        PaTrie trie;
        for (const QString &w : words)
            trie.addKey(w);
        benchmark::DoNotOptimize(trie);
    }
}
BENCHMARK(BM_TrieBuild);

void BM_TrieLookup(benchmark::State &state)
{
    PaTrie trie;
    for (const QString &w : programWords())
        trie.addKey(w);
    // One prefix that many words share, one in lower case, one no word starts with, and the empty
    // prefix.
    const QStringList prefixes = {QStringLiteral("M"), QStringLiteral("jumpi"), QStringLiteral("V1"),
                                  QStringLiteral("X"), QString()};
    for (auto _ : state) {
        for (const QString &p : prefixes) {
            QString lcp;
            benchmark::DoNotOptimize(trie.wordsForPrefix(p, lcp));
        }
    }
}
BENCHMARK(BM_TrieLookup);

void BM_ReplaceAll(benchmark::State &state)
{
    const int lines = int(state.range(0));
    QString text;
    // Each line holds exactly one "MOVE(G6A", and lines end in '\r'.
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("MOVE(G6A,100,76,145,93,100,100) ;line %1\r").arg(i);
    CustomEditField editor;
    editor.resize(600, 400);
    editor.show();
    // The editor is made the active, focused window, with pending events handled, before the find
    // window is used.
    QApplication::setActiveWindow(&editor);
    editor.setFocus();
    QApplication::processEvents();
    FindWindow *window = FindWindow::instance();
    window->txtToFind()->setEditText(QStringLiteral("MOVE(G6A"));
    window->txtToReplace()->setEditText(QStringLiteral("MOVE(G6B"));
    for (auto _ : state) {
        state.PauseTiming();
        // The text is restored outside the timed part, because each Replace All leaves no
        // "MOVE(G6A" behind.
        editor.Text(text);
        state.ResumeTiming();
        window->btnReplaceAll()->click();
    }
    // One match per line, so items equal lines per iteration.
    state.SetItemsProcessed(state.iterations() * lines);
    window->close();
}
BENCHMARK(BM_ReplaceAll)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    // Offscreen is used only when no platform is set, so a display can still be chosen from the
    // environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
