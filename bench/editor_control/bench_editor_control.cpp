// The code editor control beside QPlainTextEdit with a QSyntaxHighlighter that uses the same
// patterns as the robot language's definition, in the same run:
// - loading and colouring a 1 MB robot program (16,000 lines): time, and the heap the
//   loaded, coloured editor holds ("heap_bytes");
// - typing one character at the caret in the middle of that program and taking it back,
//   counting everything the keys cause before the next paint (wall time): for the control
//   a colouring run a key started on its thread and the queued calls that follow it (the
//   run's end, the caret line's colouring), for the plain widget its queued calls; the
//   paint itself is left out of both.
// Run with QT_QPA_PLATFORM=offscreen.
#include "editor/control/CustomEditField.h"
#include "support/BenchPrograms.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSyntaxHighlighter>
#include <QTest>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

std::shared_ptr<HighlightDefinition> shippedDefinition()
{
    QFile file(QStringLiteral(ZORVANE_SOURCE_RESOURCES "/TQMBScript.txt"));
    auto def = std::make_shared<HighlightDefinition>();
    if (!file.open(QIODevice::ReadOnly) || !def->LoadFromXmlText(QString::fromUtf8(file.readAll())))
        return nullptr;
    return def;
}

const QString &theProgram()
{
    static const QString text = benchprograms::megabyteProgram();
    return text;
}

size_t heapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The same patterns as the definition, later rules painting over earlier ones as the
// definition's earlier contexts win.
class RobotHighlighter : public QSyntaxHighlighter {
public:
    explicit RobotHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
    {
        auto rule = [this](const QString &pattern, const QColor &colour, bool bold, bool italic) {
            QTextCharFormat format;
            format.setForeground(colour);
            if (bold)
                format.setFontWeight(QFont::Bold);
            format.setFontItalic(italic);
            rules.prepend({QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption), format});
        };
        rule(QStringLiteral(";[^\\r\\n]*"), QColor(0x3F7F3F), false, true);
        rule(QStringLiteral(":[^ \\t\\r\\n;:]*"), QColor(0xB35C00), true, false);
        rule(QStringLiteral("\\b(MOVE|HOMESET|HOMEPOS|MOTORSPEED|POWER|TORQUESET|MOTIONCALL)\\b"), QColor(0x0033B3), true, false);
        rule(QStringLiteral("\\b(JUMP|JUMPIF|CALL|RETURN|WAIT|FJUMP)\\b"), QColor(0x871094), true, false);
        rule(QStringLiteral("\\b(SOUND|SVREAD|GETSVSTATUS|IRTX|SDWRITE|SDREAD|INPUTD|INPUTADC)\\b"), QColor(0x00627A), true, false);
        rule(QStringLiteral("\\b(and|exor|or)\\b"), QColor(0x871094), false, false);
        rule(QStringLiteral("\\bV[0-9]+\\b|(?<![\\w \\t])\\([NV][0-9]+\\)?"), QColor(0xA31515), false, false);
        rule(QStringLiteral("\\bR[0-9]+\\b"), QColor(0x7F6000), false, false);
        rule(QStringLiteral("\\b[0-9]+\\b"), QColor(0x1750EB), false, false);
        rule(QStringLiteral("<=|>=|[-+*/=<>#]"), QColor(0x555555), false, false);
        symbol = QRegularExpression(QStringLiteral("^[ \\t]*:[^ \\t\\r\\n;:]+"));
    }

protected:
    void highlightBlock(const QString &text) override
    {
        for (const auto &[re, format] : rules) {
            auto it = re.globalMatch(text);
            while (it.hasNext()) {
                const auto m = it.next();
                setFormat(int(m.capturedStart()), int(m.capturedLength()), format);
            }
        }
        // The label list the program window shows, as the control collects it.
        if (symbol.match(text).hasMatch())
            setCurrentBlockState(1);
    }

private:
    struct Rule {
        QRegularExpression re;
        QTextCharFormat format;
    };
    QList<Rule> rules;
    QRegularExpression symbol;
};

struct QtEditor {
    QPlainTextEdit edit;
    RobotHighlighter *highlighter = nullptr;
    QtEditor()
    {
        edit.resize(800, 600);
        edit.show();
        highlighter = new RobotHighlighter(edit.document());
    }
    void load(const QString &text)
    {
        edit.setPlainText(text);
        QApplication::processEvents();
    }
};

struct OurEditor {
    CustomEditField field;
    OurEditor()
    {
        field.resize(800, 600);
        field.show();
        QApplication::processEvents();
    }
    void load(const QString &text, const std::shared_ptr<HighlightDefinition> &def)
    {
        QSignalSpy done(&field, &CustomEditField::HighlightingComplete);
        field.Text(text);
        field.SyntaxDefinition(def);
        while (done.isEmpty())
            done.wait(1000);
        QApplication::processEvents();
    }
};

void BM_LoadAndColour_Control(benchmark::State &state)
{
    const auto def = shippedDefinition();
    const QString &text = theProgram();
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const size_t before = heapInUse();
        state.ResumeTiming();
        auto editor = std::make_unique<OurEditor>();
        editor->load(text, def);
        state.PauseTiming();
        bytes = heapInUse() - before;
        editor.reset();
        state.ResumeTiming();
    }
    state.counters["heap_bytes"] = double(bytes);
}
BENCHMARK(BM_LoadAndColour_Control)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadAndColour_QPlainTextEdit(benchmark::State &state)
{
    const QString &text = theProgram();
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const size_t before = heapInUse();
        state.ResumeTiming();
        auto editor = std::make_unique<QtEditor>();
        editor->load(text);
        state.PauseTiming();
        bytes = heapInUse() - before;
        editor.reset();
        state.ResumeTiming();
    }
    state.counters["heap_bytes"] = double(bytes);
}
BENCHMARK(BM_LoadAndColour_QPlainTextEdit)->Unit(benchmark::kMillisecond)->Iterations(5);

// The work a key leaves for after its own handling, up to the paint.
void settle(CustomEditField &field)
{
    do {
        while (field.HighLighterTaskBusy())
            QThread::yieldCurrentThread();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    } while (field.HighLighterTaskBusy());
}

void BM_TypeAtCaret_Control(benchmark::State &state)
{
    OurEditor editor;
    editor.load(theProgram(), shippedDefinition());
    editor.field.setFocus();
    editor.field.CaretPos(editor.field.CharPosAtLineNum(8001) + 5);
    settle(editor.field);
    // A character typed and taken back, so the line keeps its length over the run.
    for (auto _ : state) {
        QTest::keyClick(&editor.field, Qt::Key_X);
        settle(editor.field);
        QTest::keyClick(&editor.field, Qt::Key_Backspace);
        settle(editor.field);
    }
}
BENCHMARK(BM_TypeAtCaret_Control)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TypeAtCaret_QPlainTextEdit(benchmark::State &state)
{
    QtEditor editor;
    editor.load(theProgram());
    editor.edit.setFocus();
    QTextCursor cursor(editor.edit.document()->findBlockByNumber(8001));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 5);
    editor.edit.setTextCursor(cursor);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    for (auto _ : state) {
        QTest::keyClick(&editor.edit, Qt::Key_X);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QTest::keyClick(&editor.edit, Qt::Key_Backspace);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
}
BENCHMARK(BM_TypeAtCaret_QPlainTextEdit)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
