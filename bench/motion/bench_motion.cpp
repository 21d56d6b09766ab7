// Closing the motion editor on a library of 100,000 poses (10 folders of 100 motions of 100
// poses): with nothing changed since the library was read, and after one motion was renamed.
// Opening the window is not timed. Beside them what the check that nothing changed costs on
// its own, and comparing the library's bytes with a copy as the floor. Then a rename typed in
// the motion list of one folder of 100,000 poses (a 13 MB folder file), with the heap the
// open window holds. Runs on the offscreen platform with a private config folder.

#include "app/WinPosClass.h"
#include "board/CMDModule.h"
#include "library/MotionDataClass.h"
#include "library/MotionListBox.h"
#include "motion/MotionWindow.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"
#include "support/BenchLibrary.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

using benchlibrary::writeLibrary;

// Arg 0: closed as opened; arg 1: one motion of a folder not shown renamed first.
void BM_CloseMotionEditor(benchmark::State &state)
{
    writeLibrary();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MotionWindow *w = MotionWindow::instance();
        QCoreApplication::processEvents();
        if (state.range(0) == 1)
            w->mData->mFolder[5]->mMotion[0]->setName("renamed" + QByteArray::number(++n));
        state.ResumeTiming();
        w->close();
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CloseMotionEditor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// What a close with no change costs of its own: whether the library's files hold what would
// be written.
void BM_LibraryWritten(benchmark::State &state)
{
    writeLibrary();
    MotionDataClass data;
    for (auto _ : state)
        benchmark::DoNotOptimize(data.Written());
}
BENCHMARK(BM_LibraryWritten)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of any exact check: the library's bytes compared with a copy of them.
void BM_CompareLibraryBytes(benchmark::State &state)
{
    writeLibrary();
    QByteArray bytes;
    const QDir dir(QKModule::MotionDataFolder());
    for (const QString &name : dir.entryList({QStringLiteral("*.TXT")}, QDir::Files)) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::ReadOnly);
        bytes += f.readAll();
    }
    const QByteArray copy(bytes.constData(), bytes.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(bytes == copy);
}
BENCHMARK(BM_CompareLibraryBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

double heapMB()
{
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

// A motion renamed in place in the list of a folder of 1,000 motions of 100 poses: the time
// from the end of the edit to the folder written back (what the window freezes for). The
// counters give the heap before the window opened and while it is open, in MB.
void BM_RenameInABigFolder(benchmark::State &state)
{
    benchlibrary::writeLibrary(1, 1000);
    malloc_trim(0);
    const double before = heapMB();
    MotionWindow *w = MotionWindow::instance();
    QCoreApplication::processEvents();
    const double open = heapMB();
    MotionListBox *list = w->mlb();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        list->setCell(0, MotionListBox::kName, QStringLiteral("renamed%1").arg(++n));
        list->Event_CellLostFocus(0, MotionListBox::kName);
        w->MotionReorderTimer()->stop();
        state.ResumeTiming();
        w->MotionReorderTimer_Action();
    }
    state.counters["heap_before_MB"] = before;
    state.counters["heap_open_MB"] = open;
    state.counters["heap_after_MB"] = heapMB();
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
BENCHMARK(BM_RenameInABigFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CMDModule::Initilize();
    PreferModule::gWinMotion = std::make_shared<WinPosClass>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
