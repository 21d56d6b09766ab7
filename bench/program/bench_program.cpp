// The program editor with a long program: opening a 5,000-line Shift_JIS program file into
// the editor, and checking it when every tenth line has an error (500 rows in the result
// list and 500 gutter icons). Runs on the offscreen platform with a private config folder.

#include "board/CMDModule.h"
#include "editor/control/CustomEditField.h"
#include "program/ProgramFiles.h"
#include "program/ProgramWindow.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QString longProgram(int lines)
{
    QString text = QStringLiteral(";\u6b69\u304f\r\n");
    for (int i = 1; i < lines; ++i) {
        if (i % 10 == 0)
            text += QStringLiteral("JUMP(NOWHERE%1)\r\n").arg(i);
        else if (i % 3 == 0)
            text += QStringLiteral("WAIT(%1)\r\n").arg(i % 200);
        else
            text += QStringLiteral("MOVE(10,-20,30,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,%1)\r\n").arg(i % 900 + 100);
    }
    return text;
}

ProgramWindow *window()
{
    ProgramWindow::sShowCompileProgress = false;
    return ProgramWindow::instance();
}

void BM_OpenLongProgram(benchmark::State &state)
{
    ProgramWindow *w = window();
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("long.TXT");
    QString error;
    ProgramFiles::write(file, longProgram(int(state.range(0))), error);
    for (auto _ : state) {
        w->DoFileOpen(file);
        benchmark::DoNotOptimize(w->TestField()->LineCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenLongProgram)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_CheckLongProgramWithErrors(benchmark::State &state)
{
    ProgramWindow *w = window();
    w->TestField()->Text(longProgram(int(state.range(0))));
    for (auto _ : state)
        w->DoCheckCode(2);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CheckLongProgramWithErrors)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    CMDModule::Initilize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
