// The motion library at scale: reading a library of 1,000 motions of 100 poses against
// reading its files' bytes and splitting them into lines, and filling the motion list with
// 10,000 and 100,000 rows against a plain QTreeWidget given the same texts. Each pair runs
// in the same process, so the ratios hold on whatever machine runs them.

#include "library/MotionDataClass.h"
#include "library/MotionListBox.h"
#include "library/PoseLine.h"
#include "robotdata/QKModule.h"
#include "support/BenchLibrary.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>

namespace {

using benchlibrary::poseLine;

// Writes the library once for the whole run.
void writeLibrary()
{
    static bool written = false;
    if (!written)
        benchlibrary::writeLibrary();
    written = true;
}

void BM_ReadLibrary(benchmark::State &state)
{
    writeLibrary();
    double ahead = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QKModule::gLastTotalseconds = 0;  // a read as at start-up
        state.ResumeTiming();
        MotionDataClass data;
        benchmark::DoNotOptimize(data.mFolder.size());
        ahead = std::max(0.0, QKModule::gLastTotalseconds - double(QDateTime::currentSecsSinceEpoch()));
    }
    state.counters["names_ahead_s"] = ahead;
}
BENCHMARK(BM_ReadLibrary)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// The plain reference: every file of the library read and split into lines.
void BM_ReadAndSplitBytes(benchmark::State &state)
{
    writeLibrary();
    const QDir dir(QKModule::MotionDataFolder());
    const QStringList files = dir.entryList({QStringLiteral("*.TXT")}, QDir::Files);
    for (auto _ : state) {
        qsizetype lines = 0;
        for (const QString &name : files) {
            QFile f(dir.filePath(name));
            f.open(QIODevice::ReadOnly);
            const QList<QByteArray> split = f.readAll().split('\n');
            lines += split.size();
        }
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_ReadAndSplitBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

QList<MotionFileClass::Ptr> poseEntries(int n)
{
    QList<MotionFileClass::Ptr> entries;
    for (int i = 0; i < n; ++i)
        entries << MotionFileClass::Create(poseLine(i), "pose" + QByteArray::number(i), false, "0", "", "1", false);
    return entries;
}

void BM_FillMotionList(benchmark::State &state)
{
    const QList<MotionFileClass::Ptr> entries = poseEntries(int(state.range(0)));
    MotionListBox list;
    list.resize(270, 360);
    list.show();
    for (auto _ : state) {
        list.clear();
        for (const MotionFileClass::Ptr &entry : entries)
            list.DoMotionListAppend(entry);
        benchmark::DoNotOptimize(list.ListCount());
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_FillMotionList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The plain reference: a QTreeWidget of the same columns given the same texts.
void BM_FillPlainTreeWidget(benchmark::State &state)
{
    const QList<MotionFileClass::Ptr> entries = poseEntries(int(state.range(0)));
    QTreeWidget list;
    list.setColumnCount(7);
    list.resize(270, 360);
    list.show();
    for (auto _ : state) {
        list.clear();
        int n = 0;
        for (const MotionFileClass::Ptr &entry : entries) {
            auto *row = new QTreeWidgetItem;
            row->setText(0, QStringLiteral("(%1)").arg(++n));
            row->setText(1, QString::fromUtf8(entry->Name()));
            row->setText(2, QString::fromUtf8(PoseLine::durationCellText(entry->TotalDuration())));
            row->setText(3, QString::fromUtf8(entry->Note()));
            row->setCheckState(3, Qt::Unchecked);
            row->setText(4, entry->ModificationDate());
            row->setText(5, entry->ModificationTime());
            list.addTopLevelItem(row);
        }
        benchmark::DoNotOptimize(list.topLevelItemCount());
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_FillPlainTreeWidget)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
