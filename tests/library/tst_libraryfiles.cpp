// The library index and the motion folder files: byte-for-byte round trips against golden
// files, the first start, damaged and foreign files, and files that cannot be read or
// written, which are never replaced by less.

#include "FileSizeLimit.h"
#include "library/MotionDataClass.h"
#include "library/PoseLine.h"
#include "LibraryTestSupport.h"
#include "robotdata/QKModule.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace LibraryTest;

const QByteArray kFolder1 = "20230101000001";
const QByteArray kFolder2 = "20230101000002";

std::array<int, 24> armValues()
{
    std::array<int, 24> v{};
    v[0] = 100;
    v[18] = 40;
    v[23] = -30;
    return v;
}

// The entries of the golden folder file, built from scratch.
QList<MotionFileClass::Ptr> goldenEntries()
{
    std::array<int, 24> ramp{};
    for (int i = 0; i < 24; ++i)
        ramp[i] = i - 12;
    std::array<int, 24> fives;
    fives.fill(5);
    const QByteArray walk = poseLine("歩く1", armValues(), "0.5") + "\r\n" + poseLine("右腕−上", ramp, "1") + "\r\n"
                            + poseLine("Zpose0003", fives, "0.25", "2") + "\r\n";
    return {
        MotionFileClass::Create(walk, "歩行", true, "0", "", "20240102030405", true),
        MotionFileClass::Create(poseLine("Zpose0007", {}, "1.5"), "Zpose0007", false, "1", "メモ, 注意",
                                "20240102030500", false),
        MotionFileClass::Create(poseLine("片足", armValues(), "2") + "\r\n", "一歩", true, "0", "", "20240102030510",
                                false),
        MotionFileClass::Create("", "Zmotion0000", true, "0", "", "20240102030520", false),
    };
}

class LibraryFiles : public MotionFolderTest {
protected:
    void installGolden()
    {
        writeFile(indexFile(), golden("index_two_folders.TXT"));
        writeFile(motionFile(kFolder1), golden("folder_entries.TXT"));
        writeFile(motionFile(kFolder2), "");
    }
    static QString indexFile() { return motionFolder() + "/MotionFolderList.TXT"; }
};

TEST_F(LibraryFiles, WritesTheGoldenFilesFromScratch)
{
    auto folder = std::make_shared<MotionFolderClass>("作業", kFolder1);
    folder->mMotion = goldenEntries();
    EXPECT_EQ(folder->FileText(), golden("folder_entries.TXT"));

    MotionDataClass library;  // no index yet: the default folder is made and written
    library.mFolder = {folder, std::make_shared<MotionFolderClass>("ダンス", kFolder2)};
    library.mFolder[1]->mNote = "お気に入り";
    library.mListIndex = 1;
    ASSERT_TRUE(library.DataWrite());
    EXPECT_EQ(readFile(indexFile()), golden("index_two_folders.TXT"));
    EXPECT_EQ(readFile(motionFile(kFolder1)), golden("folder_entries.TXT"));
    EXPECT_EQ(readFile(motionFile(kFolder2)), "");
}

TEST_F(LibraryFiles, ReadsTheGoldenFilesAndWritesThemBackUnchanged)
{
    installGolden();
    MotionDataClass library;
    ASSERT_EQ(library.mFolder.size(), 2);
    EXPECT_EQ(library.mVer, "000200");
    EXPECT_EQ(library.mListIndex, 1);
    EXPECT_EQ(library.mFolder[0]->mName, "作業");
    EXPECT_EQ(library.mFolder[0]->mNote, "");
    EXPECT_EQ(library.mFolder[1]->mNote, "お気に入り");
    EXPECT_TRUE(library.mFolder[1]->mMotion.isEmpty());

    const QList<MotionFileClass::Ptr> &entries = library.mFolder[0]->mMotion;
    const QList<MotionFileClass::Ptr> expected = goldenEntries();
    ASSERT_EQ(entries.size(), expected.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i]->Name(), expected[i]->Name());
        EXPECT_EQ(entries[i]->ID(), expected[i]->ID());
        EXPECT_EQ(entries[i]->IsMotion(), expected[i]->IsMotion());
        EXPECT_EQ(entries[i]->IsHome(), expected[i]->IsHome());
        EXPECT_EQ(entries[i]->Note(), expected[i]->Note());
        EXPECT_EQ(entries[i]->mExpanded, expected[i]->mExpanded);
        EXPECT_EQ(entries[i]->PoseCount(), expected[i]->PoseCount());
        EXPECT_EQ(entries[i]->GetData(), expected[i]->GetData());
    }
    EXPECT_EQ(entries[0]->mData[1]->Name(), "右腕−上");
    EXPECT_EQ(entries[2]->PoseCount(), 1);  // a motion of one pose keeps it as its child

    ASSERT_TRUE(library.DataWrite());
    EXPECT_EQ(readFile(indexFile()), golden("index_two_folders.TXT"));
    EXPECT_EQ(readFile(motionFile(kFolder1)), golden("folder_entries.TXT"));
    EXPECT_EQ(readFile(motionFile(kFolder2)), "");

    // An index of an earlier version is read, and written in this one.
    installGolden();
    writeFile(indexFile(), golden("index_two_folders.TXT").replace("000200", "000100"));
    MotionDataClass older;
    EXPECT_EQ(older.mFolder.size(), 2);
    EXPECT_TRUE(older.mDamageReport.isEmpty());
    EXPECT_FALSE(older.Written());
    ASSERT_TRUE(older.DataWrite());
    EXPECT_EQ(readFile(indexFile()), golden("index_two_folders.TXT"));  // the version is always 000200
}

TEST_F(LibraryFiles, TheWriterReadsWhatOlderLineEndsHeld)
{
    // Files with LF or CR line ends read the same and come back with CR LF.
    for (const char *lineEnd : {"\n", "\r"}) {
        SCOPED_TRACE(lineEnd[0] == '\n' ? "LF" : "CR");
        QByteArray index = golden("index_two_folders.TXT");
        QByteArray folder = golden("folder_entries.TXT");
        writeFile(indexFile(), index.replace("\r\n", lineEnd));
        writeFile(motionFile(kFolder1), folder.replace("\r\n", lineEnd));
        writeFile(motionFile(kFolder2), "");
        MotionDataClass library;
        ASSERT_TRUE(library.DataWrite());
        EXPECT_EQ(readFile(indexFile()), golden("index_two_folders.TXT"));
        EXPECT_EQ(readFile(motionFile(kFolder1)), golden("folder_entries.TXT"));
    }
}

TEST_F(LibraryFiles, TheFirstStartWritesTheDefaultFolder)
{
    MotionDataClass library;
    ASSERT_EQ(library.mFolder.size(), 1);
    const QByteArray id = library.mFolder[0]->mID;
    EXPECT_EQ(library.mFolder[0]->mName, "Untitled");
    EXPECT_EQ(readFile(indexFile()), "000200\r\n0\r\n0\r\nUntitled<-- / -->" + id + "<-- / -->\r\n");
    EXPECT_EQ(readFile(motionFile(id)), "");
    EXPECT_EQ(folderEntries(), (QStringList{QString::fromLatin1(id) + ".TXT", "MotionFolderList.TXT"}));

    MotionDataClass again;
    ASSERT_EQ(again.mFolder.size(), 1);
    EXPECT_EQ(again.mFolder[0]->mID, id);
    EXPECT_EQ(again.mFolder[0]->mName, "Untitled");
}

// Damaged and foreign files: never a crash or a hang, nothing outside the motion data
// folder touched, and what can be read is kept.
TEST_F(LibraryFiles, DamagedAndForeignFiles)
{
    const QByteArray pose = poseLine("p");
    QByteArray binary;
    for (int i = 0; i < 512; ++i)
        binary += char((i * 37) & 0xFF);
    struct Row {
        const char *what;
        QByteArray index;
        QList<std::pair<QByteArray, QByteArray>> folders;  // id, file content
        QStringList names;                                  // the folders read
        QList<int> entries;                                 // entries per folder
    } rows[] = {
        {"index line without its file", "000200\r\n0\r\n1\r\nA<-- / -->1<-- / -->\r\nB<-- / -->2<-- / -->\r\n",
         {{"2", ""}}, {"B"}, {0}},
        {"no line left: the default folder", "000200\r\n0\r\n0\r\nA<-- / -->1<-- / -->\r\n", {}, {"Untitled"}, {0}},
        {"short index", "000200", {}, {"Untitled"}, {0}},
        {"empty lines skipped", "000200\r\n0\r\n0\r\n\r\n\r\nA<-- / -->1<-- / -->\r\n\r\n", {{"1", ""}}, {"A"}, {0}},
        {"ids that climb out of the folder",
         "000200\r\n0\r\n0\r\nX<-- / -->../outside<-- / -->\r\nY<-- / -->/tmp<-- / -->\r\nZ<-- / -->..<-- / -->\r\n"
         "A<-- / -->1<-- / -->\r\n",
         {{"1", ""}}, {"A"}, {0}},
        {"two lines naming one file", "000200\r\n0\r\n1\r\nA<-- / -->1<-- / -->\r\nB<-- / -->1<-- / -->\r\n",
         {{"1", ""}}, {"A"}, {1 - 1}},
        {"a count past the end of the file",
         "000200\r\n0\r\n0\r\nA<-- / -->1<-- / -->\r\n",
         {{"1", "m<-- / -->7<-- / -->1<-- / -->0<-- / --><-- / -->2147483647<-- / -->0\r\n" + pose + "\r\n" + pose}},
         {"A"}, {1}},
        {"a negative count and empty lines",
         "000200\r\n0\r\n0\r\nA<-- / -->1<-- / -->\r\n",
         {{"1", "\r\n\r\nneg<-- / -->7<-- / -->0<-- / -->0<-- / --><-- / -->-5<-- / -->0\r\n\r\n"
                "p<-- / -->8<-- / -->0<-- / -->0<-- / --><-- / -->0<-- / -->0\r\n" + pose + "\r\n"}},
         {"A"}, {2}},
        {"a binary folder file", "000200\r\n0\r\n0\r\nA<-- / -->1<-- / -->\r\n", {{"1", binary}}, {"A"}, {-1}},
        {"a binary index", binary, {}, {"Untitled"}, {0}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        SetUp();
        const QString outside = QFileInfo(motionFolder()).absolutePath() + "/outside.TXT";
        writeFile(outside, "keep me");
        writeFile(indexFile(), r.index);
        for (const auto &[id, content] : r.folders)
            writeFile(motionFile(id), content);

        QElapsedTimer clock;
        clock.start();
        MotionDataClass library;
        EXPECT_LT(clock.elapsed(), 5000);
        QStringList names;
        for (const auto &folder : library.mFolder)
            names << QString::fromUtf8(folder->mName);
        EXPECT_EQ(names, r.names);
        for (qsizetype i = 0; i < r.entries.size() && i < library.mFolder.size(); ++i) {
            if (r.entries[i] >= 0) {
                EXPECT_EQ(library.mFolder[i]->mMotion.size(), r.entries[i]);
            }
        }
        library.DataWrite();
        EXPECT_EQ(readFile(outside), "keep me");
        QFile::remove(outside);
    }
}

// A folder file that cannot be read in full shows what can be read, is kept beside as
// "<name>.damaged" byte for byte, is told in the one message about the library's files and is
// never written over; the other folders are read and saved as ever.
TEST_F(LibraryFiles, ADamagedFolderFileIsKeptAsFoundAndNotWrittenOver)
{
    const QByteArray a = poseLine("a"), b = poseLine("b"), c = poseLine("c");
    const auto header = [](const QByteArray &name, const QByteArray &count) {
        return name + "<-- / -->7<-- / -->1<-- / -->0<-- / --><-- / -->" + count + "<-- / -->0\r\n";
    };
    const QByteArray index = "000200\r\n0\r\n1\r\nA<-- / -->1<-- / -->\r\nB<-- / -->2<-- / -->\r\n";
    const QByteArray healthy = header("h", "0") + c + "\r\n";
    QByteArray binary;
    for (int i = 0; i < 512; ++i)
        binary += char((i * 37) & 0xFF);
    const struct {
        const char *what;
        QByteArray index;
        QByteArray folder;   // folder A's file
        QStringList entries; // the names folder A shows
        QList<int> poses;    // and their poses
    } cases[] = {
        {"cut short inside a pose line", index, header("m", "1") + a + "\r\n" + b.left(9), {"m"}, {2}},
        {"cut short after a line", index, header("m", "2") + a + "\r\n" + b + "\r\n", {"m"}, {2}},
        {"a count too large would swallow the next motion", index,
         header("m", "2") + a + "\r\n" + b + "\r\n" + header("n", "0") + c + "\r\n", {"m", "n"}, {2, 1}},
        {"a count too small", index, header("m", "0") + a + "\r\n" + b + "\r\n" + header("n", "0") + c + "\r\n",
         {"m", "b", "n"}, {1, 1, 1}},
        {"a count that is no number", index, header("m", "x") + a + "\r\n" + b + "\r\n", {"m"}, {2}},
        {"a count past any file", index, header("m", "2147483647") + a + "\r\n" + b + "\r\n", {"m"}, {2}},
        {"a first line of too few fields", index, "m<-- / -->7<-- / -->1\r\n" + a + "\r\n", {"m"}, {1}},
        {"binary bytes", index, binary, {}, {}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        writeFile(indexFile(), k.index);
        writeFile(motionFile("1"), k.folder);
        writeFile(motionFile("2"), healthy);
        for (int start = 0; start < 2; ++start) {  // a second start keeps no second copy
            SCOPED_TRACE(start);
            MotionDataClass library;
            ASSERT_EQ(library.mFolder.size(), 2);
            const MotionFolderClass &damaged = *library.mFolder[0];
            if (!k.entries.isEmpty()) {
                QStringList names;
                QList<int> poses;
                for (const auto &entry : damaged.mMotion) {
                    names << QString::fromUtf8(entry->Name());
                    poses << entry->PoseCount();
                }
                EXPECT_EQ(names, k.entries);
                EXPECT_EQ(poses, k.poses);
            }
            EXPECT_TRUE(damaged.mReadFailed);
            EXPECT_FALSE(damaged.mDamage.isEmpty());
            EXPECT_TRUE(library.mDamageReport.contains("\"1.TXT.damaged\"")) << library.mDamageReport.toStdString();
            EXPECT_FALSE(library.mDamageReport.contains("2.TXT"));
            EXPECT_EQ(readFile(motionFile("1") + ".damaged"), k.folder);

            for (const auto &folder : library.mFolder)
                folder->mMotion.append(MotionFileClass::Create(poseLine("new"), "new", false, "0", "", "9", false));
            EXPECT_FALSE(library.DataWrite());
            ASSERT_FALSE(library.mUnsaved.isEmpty());
            // The new motion in the damaged folder is said to be unsaved.
            EXPECT_EQ(library.mUnsaved.back().reason, LibraryFile::unreadChangedReason());
            EXPECT_EQ(readFile(motionFile("1")), k.folder);
            EXPECT_EQ(readFile(motionFile("2")), healthy + "new<-- / -->9<-- / -->0<-- / -->0<-- / --><-- / -->0<-- / -->0\r\n"
                                                   + poseLine("new") + "\r\n");
            writeFile(motionFile("2"), healthy);
        }
        EXPECT_EQ(folderEntries(), (QStringList{"1.TXT", "1.TXT.damaged", "2.TXT", "MotionFolderList.TXT"}));
    }

    // A file read whole gives no word and no copy.
    SetUp();
    writeFile(indexFile(), index);
    writeFile(motionFile("1"), header("m", "1") + a + "\r\n" + b + "\r\n" + header("e", "0") + "\r\n\r\n");
    writeFile(motionFile("2"), healthy);
    MotionDataClass library;
    EXPECT_TRUE(library.mDamageReport.isEmpty()) << library.mDamageReport.toStdString();
    EXPECT_FALSE(library.mFolder[0]->mReadFailed);
    EXPECT_EQ(folderEntries(), (QStringList{"1.TXT", "2.TXT", "MotionFolderList.TXT"}));
}

// Every file of the motion data folder and its bytes (a folder in a file's place as "<dir>").
QMap<QString, QByteArray> motionFolderState()
{
    QMap<QString, QByteArray> state;
    QDirIterator it(motionFolder(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        state.insert(path, it.fileInfo().isDir() ? QByteArray("<dir>") : readFile(path));
    }
    return state;
}

// A library a newer version saved: one paragraph says so, with the version found; no file is
// copied aside, since none is written over; and whatever is changed, nothing is written,
// while an unchanged library has nothing to lose by that.
TEST_F(LibraryFiles, ALibraryOfANewerVersionIsToldOnceAndNothingOfItIsWritten)
{
    const auto header = [](const QByteArray &name, const QByteArray &count) {
        return name + "<-- / -->7<-- / -->1<-- / -->0<-- / --><-- / -->" + count + "<-- / -->0\r\n";
    };
    const auto writeNewerLibrary = [&](int folders) {
        QByteArray index = "000300\r\n0\r\n" + QByteArray::number(folders - 1) + "\r\n";
        for (int i = 1; i <= folders; ++i) {
            const QByteArray id = QByteArray::number(i);
            index += "F" + id + "<-- / -->" + id + "<-- / -->note " + id + "\r\n";
            writeFile(motionFile(id), header("m" + id, "0") + poseLine("p" + id) + "\r\n");
        }
        writeFile(motionFile("5"), header("m5", "2") + poseLine("p5").left(7));  // cut short
        writeFile(indexFile(), index);
    };
    const auto addMotion = [](MotionDataClass &l) {
        l.mFolder[3]->mMotion.append(MotionFileClass::Create(poseLine("new"), "new", false, "0", "", "9", false));
    };
    const struct {
        const char *what;
        std::function<void(MotionDataClass &)> change;  // none: nothing the user made
    } cases[] = {
        {"nothing changed", {}},
        {"another folder chosen", [](MotionDataClass &l) { l.mListIndex = 7; }},
        {"a motion added", addMotion},
        {"the folder read only in part emptied", [](MotionDataClass &l) { l.mFolder[4]->mMotion.clear(); }},
        {"a folder renamed", [](MotionDataClass &l) { l.mFolder[0]->mName = "renamed"; }},
        {"a note changed", [](MotionDataClass &l) { l.mFolder[1]->mNote = "changed"; }},
        {"folders reordered", [](MotionDataClass &l) { l.mFolder.move(0, 29); }},
        {"a folder deleted", [](MotionDataClass &l) { l.DeleteFolder(2); }},
        {"a folder added", [](MotionDataClass &l) { l.AddRow("added"); }},
        {"a folder added and filled",
         [](MotionDataClass &l) {
             l.mFolder.append(l.NewFolder("filled"));
             l.mFolder.back()->mMotion.append(
                 MotionFileClass::Create(poseLine("x"), "x", false, "0", "", "8", false));
             EXPECT_FALSE(l.mFolder.back()->DataWrite());
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        writeNewerLibrary(30);
        const QMap<QString, QByteArray> before = motionFolderState();

        MotionDataClass library;
        ASSERT_EQ(library.mFolder.size(), 30);
        EXPECT_EQ(library.mFolder[4]->mMotion.size(), 1);  // shown as far as it goes
        const QString report = library.mDamageReport;
        EXPECT_FALSE(report.contains('\n')) << report.toStdString();
        EXPECT_TRUE(report.contains("(000300)") && report.contains("nothing in the library will be written")
                    && report.contains("The folder \"F5\" could be read only in part."))
            << report.toStdString();
        EXPECT_LT(report.size(), 400);
        EXPECT_TRUE(library.Written());

        const bool changed = c.change && std::string(c.what) != "another folder chosen";
        if (c.change)
            c.change(library);
        EXPECT_EQ(library.Written(), !changed);
        EXPECT_FALSE(library.DataWrite());
        ASSERT_EQ(library.mUnsaved.size(), 1);  // one word for the whole library
        EXPECT_EQ(library.mUnsaved[0].path, indexFile());
        EXPECT_EQ(library.mUnsaved[0].reason, changed ? LibraryFile::newerChangedReason("000300")
                                                      : LibraryFile::newerReason("000300"));
        EXPECT_EQ(library.LeftAsRead(indexFile()), !changed);
        for (const auto &folder : library.mFolder)
            EXPECT_FALSE(folder->DataWrite());
        EXPECT_EQ(motionFolderState(), before);
    }

    // A library this version wrote, its version line as this version writes it, is no news.
    SetUp();
    writeFile(indexFile(), "000200\r\n0\r\n0\r\nA<-- / -->1<-- / -->\r\n");
    writeFile(motionFile("1"), "");
    MotionDataClass library;
    EXPECT_TRUE(library.mDamageReport.isEmpty());
    EXPECT_FALSE(library.mNewer);
    EXPECT_FALSE(library.mFolder[0]->mReadFailed);
}

// A folder file that exists but cannot be read is never replaced by an empty folder, nor
// deleted with its folder.
TEST_F(LibraryFiles, AnUnreadableFolderFileIsLeftAlone)
{
    writeFile(indexFile(), "000200\r\n0\r\n1\r\nA<-- / -->1<-- / -->note\r\nB<-- / -->2<-- / -->\r\n");
    ASSERT_TRUE(QDir().mkpath(motionFile("1")));  // a directory where the file should be
    writeFile(motionFile("1") + "/inside", "data");
    writeFile(motionFile("2"), "");

    MotionDataClass library;
    ASSERT_EQ(library.mFolder.size(), 2);
    EXPECT_TRUE(library.mFolder[0]->mReadFailed);
    EXPECT_FALSE(library.mFolder[1]->mReadFailed);
    // Told when the library is opened, with the file and the reason.
    EXPECT_TRUE(library.mDamageReport.contains("\"A\" (its file \"1.TXT\": it is a folder, not a file)")
                && library.mDamageReport.contains("not be written over"))
        << library.mDamageReport.toStdString();
    EXPECT_TRUE(library.Written());
    EXPECT_TRUE(library.LeftAsRead(motionFile("1")));
    EXPECT_FALSE(library.mFolder[0]->DataWrite());
    EXPECT_FALSE(library.mFolder[0]->Duplicate()->DataWrite());  // nor through the undo copy
    library.mFolder[1]->mMotion.append(MotionFileClass::Create(poseLine("x"), "x", false, "0", "", "5", false));
    EXPECT_FALSE(library.DataWrite());  // not everything could be written ...
    EXPECT_EQ(readFile(indexFile()),  // ... but the index and the readable folder were
              "000200\r\n0\r\n1\r\nA<-- / -->1<-- / -->note\r\nB<-- / -->2<-- / -->\r\n");
    EXPECT_EQ(readFile(motionFile("2")), "x<-- / -->5<-- / -->0<-- / -->0<-- / --><-- / -->0<-- / -->0\r\n" + poseLine("x") + "\r\n");

    // A motion added to the unread folder is not saved, and that is not left unsaid.
    library.mFolder[0]->mMotion.append(MotionFileClass::Create(poseLine("y"), "y", false, "0", "", "6", false));
    EXPECT_FALSE(library.Written());
    EXPECT_FALSE(library.LeftAsRead(motionFile("1")));
    EXPECT_FALSE(library.DataWrite());
    ASSERT_EQ(library.mUnsaved.size(), 1);
    EXPECT_EQ(library.mUnsaved[0].reason, LibraryFile::unreadChangedReason());

    library.DeleteFolder(0);
    EXPECT_EQ(library.mFolder.size(), 1);
    EXPECT_EQ(readFile(motionFile("1") + "/inside"), "data");

    // Many such folders make one paragraph that names the first few.
    SetUp();
    QByteArray index = "000200\r\n0\r\n6\r\n";
    for (int i = 1; i <= 7; ++i) {
        index += "D" + QByteArray::number(i) + "<-- / -->" + QByteArray::number(i) + "<-- / -->\r\n";
        ASSERT_TRUE(QDir().mkpath(motionFile(QByteArray::number(i))));
    }
    writeFile(indexFile(), index);
    MotionDataClass many;
    EXPECT_TRUE(many.mDamageReport.startsWith("7 motion folders could not be opened."));
    EXPECT_TRUE(many.mDamageReport.contains("\"D5\" (its file \"5.TXT\"") && !many.mDamageReport.contains("\"D6\"")
                && many.mDamageReport.endsWith("... and 2 more."))
        << many.mDamageReport.toStdString();
    EXPECT_FALSE(many.mDamageReport.contains("\n\n"));
}

TEST_F(LibraryFiles, AnUnreadableIndexIsNeverReplaced)
{
    ASSERT_TRUE(QDir().mkpath(indexFile()));
    writeFile(indexFile() + "/inside", "data");
    writeFile(motionFile("1"), "");

    MotionDataClass library;
    EXPECT_TRUE(library.mReadFailed);
    ASSERT_EQ(library.mFolder.size(), 1);  // the default folder, in memory only
    EXPECT_FALSE(library.DataWrite());
    EXPECT_EQ(readFile(indexFile() + "/inside"), "data");
    EXPECT_EQ(folderEntries(), (QStringList{"1.TXT", "MotionFolderList.TXT"}));
}

TEST_F(LibraryFiles, AFailedWriteKeepsTheOldFiles)
{
    MotionDataClass library;
    const QByteArray id = library.mFolder[0]->mID;
    library.mFolder[0]->mMotion.append(MotionFileClass::Create(poseLine("a"), "a", false, "0", "", "9", false));
    ASSERT_TRUE(library.mFolder[0]->DataWrite());
    const QByteArray folderBefore = readFile(motionFile(id));

    // The index cannot be replaced: nothing is written, the folder file included.
    ASSERT_TRUE(QFile::remove(indexFile()));
    ASSERT_TRUE(QDir().mkpath(indexFile()));
    library.mFolder[0]->mMotion.clear();
    EXPECT_FALSE(library.DataWrite());
    EXPECT_EQ(readFile(motionFile(id)), folderBefore);
    EXPECT_EQ(library.mFolder[0]->mMotion.size(), 0);  // memory is as the caller left it
}

// A write lists each file it could not save with the reason, for the window to tell the
// user; those files keep their bytes and the library in memory stays as it was.
TEST_F(LibraryFiles, AFailedWriteNamesTheFilesNotSavedAndWhy)
{
    const QByteArray index = "000200\r\n0\r\n1\r\nA<-- / -->1<-- / -->\r\nB<-- / -->2<-- / -->\r\n";
    const QByteArray folderA = "a<-- / -->5<-- / -->0<-- / -->0<-- / --><-- / -->0<-- / -->0\r\n" + poseLine("a") + "\r\n";
    // A directory where the file must go: no write replaces it, even for root.
    const auto block = [](const QString &path) {
        QFile::remove(path);
        QDir().mkpath(path + "/x");
    };
    const struct {
        const char *what;
        QString path;
        bool beforeReading;  // then the file was never read, and is never written over
    } cases[] = {
        {"index in the way", indexFile(), false},
        {"folder file in the way", motionFile("2"), false},
        {"folder file unread", motionFile("2"), true},
        {"index unread", indexFile(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(motionFolder()).removeRecursively();
        QDir().mkpath(motionFolder());
        writeFile(indexFile(), index);
        writeFile(motionFile("1"), folderA);
        writeFile(motionFile("2"), "");
        if (c.beforeReading)
            block(c.path);
        MotionDataClass library;
        if (!c.beforeReading)
            block(c.path);
        library.mFolder[0]->mName = "A2";
        library.mFolder.back()->mMotion.append(MotionFileClass::Create(poseLine("b"), "b", false, "0", "", "6", false));

        for (int attempt = 0; attempt < 2; ++attempt) {  // each write lists afresh
            EXPECT_FALSE(library.DataWrite());
            ASSERT_EQ(library.mUnsaved.size(), 1);
            EXPECT_EQ(library.mUnsaved[0].path, c.path);
            EXPECT_FALSE(library.mUnsaved[0].reason.isEmpty());
            // An unread folder file given a motion says that change is not saved.
            EXPECT_EQ(library.mUnsaved[0].reason.startsWith(LibraryFile::unreadReason()), c.beforeReading);
        }
        EXPECT_TRUE(QFileInfo(c.path).isDir());
        EXPECT_EQ(readFile(motionFile("1")), folderA);
        if (c.path != indexFile()) {
            EXPECT_TRUE(readFile(indexFile()).contains("A2<-- / -->1"));  // what could be saved was
        }
        EXPECT_EQ(library.mFolder[0]->mName, "A2");
        EXPECT_EQ(library.mFolder.back()->mMotion.size(), 1);
    }
}

// Closing the motion editor writes the library only when its files do not hold it as it is
// now: every kind of change, and a file changed or removed by something else, must count.
TEST_F(LibraryFiles, TheFilesHoldTheLibraryUntilAnythingInItChanges)
{
    const struct {
        const char *what;
        std::function<void(MotionDataClass &)> change;
    } changes[] = {
        {"a servo value", [](MotionDataClass &l) { l.mFolder[0]->mMotion[0]->mData[1]->SetPoseValue(3, 77); }},
        {"a pose's duration", [](MotionDataClass &l) { l.mFolder[0]->mMotion[0]->mData[0]->setPoseDuration(3); }},
        {"a motion's name", [](MotionDataClass &l) { l.mFolder[0]->mMotion[0]->setName("走る"); }},
        {"a note", [](MotionDataClass &l) { l.mFolder[0]->mMotion[1]->setNote("x"); }},
        {"the home mark", [](MotionDataClass &l) { l.mFolder[0]->mMotion[1]->setHome("0"); }},
        {"a motion collapsed", [](MotionDataClass &l) { l.mFolder[0]->mMotion[0]->mExpanded = false; }},
        {"a motion's poses reordered", [](MotionDataClass &l) { l.mFolder[0]->mMotion[0]->mData.swapItemsAt(0, 1); }},
        {"entries reordered", [](MotionDataClass &l) { l.mFolder[0]->mMotion.swapItemsAt(1, 2); }},
        {"an entry deleted", [](MotionDataClass &l) { l.mFolder[0]->mMotion.removeLast(); }},
        {"an entry pasted", [](MotionDataClass &l) { l.mFolder[1]->mMotion.append(l.mFolder[0]->mMotion[1]->Duplicate()); }},
        {"a folder renamed", [](MotionDataClass &l) { l.mFolder[1]->mName = "舞"; }},
        {"a folder's note", [](MotionDataClass &l) { l.mFolder[0]->mNote = "x"; }},
        {"folders reordered", [](MotionDataClass &l) { l.mFolder.swapItemsAt(0, 1); }},
        {"another folder selected", [](MotionDataClass &l) { l.mListIndex = 0; }},
        {"a folder added", [](MotionDataClass &l) { l.AddRow("新"); }},
        {"a folder file touched by another program", [](MotionDataClass &) {
             QFile file(motionFile(kFolder1));
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5)), QFileDevice::FileModificationTime));
         }},
        {"the index removed", [](MotionDataClass &) { ASSERT_TRUE(QFile::remove(indexFile())); }},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.what);
        installGolden();
        MotionDataClass library;
        EXPECT_TRUE(library.Written());  // as read
        c.change(library);
        EXPECT_FALSE(library.Written());
        ASSERT_TRUE(library.DataWrite());
        EXPECT_TRUE(library.Written());
    }
}

TEST_F(LibraryFiles, TheFilesHoldTheLibraryOnlyAfterAWriteThatHappened)
{
    // A file holding a line end where memory holds it inside a pose line: it would be
    // written as a space, so the file does not hold that.
    installGolden();
    const QByteArray motion = "m<-- / -->7<-- / -->1<-- / -->0<-- / --><-- / -->0<-- / -->0\r\n";
    writeFile(motionFile(kFolder2), "m<-- / -->7<-- / -->1<-- / -->0<-- / --><-- / -->1<-- / -->0\r\n1\tP\tX\rY\t\r\n");
    {
        MotionDataClass library;
        QList<MotionFileClass::Ptr> &entries = library.mFolder[1]->mMotion;
        ASSERT_EQ(entries.size(), 1);
        ASSERT_EQ(entries[0]->mData.size(), 2);  // the line end splits the line in two
        entries[0]->mData.removeLast();
        entries[0]->mData[0]->mPoseData = "1\tP\tX\rY\t";
        EXPECT_FALSE(library.Written());
        ASSERT_TRUE(library.DataWrite());
        EXPECT_EQ(readFile(motionFile(kFolder2)), motion + "1\tP\tX Y\t\r\n");
    }

    installGolden();
    MotionDataClass library;
    MotionFileClass &pose = *library.mFolder[0]->mMotion[0]->mData[0];
    // Line ends inside a pose line are written as spaces, and then held.
    pose.mPoseData.replace("歩く1", "歩く\r\n1");
    EXPECT_FALSE(library.Written());
    ASSERT_TRUE(library.DataWrite());
    EXPECT_TRUE(readFile(motionFile(kFolder1)).contains("\t歩く  1\t"));
    EXPECT_TRUE(library.Written());
    pose.mPoseData.replace("歩く\r\n1", "歩く  1");
    EXPECT_TRUE(library.Written());

    // The index fits, the folder file does not: it keeps its bytes and is not held, even
    // once memory is back to what that file holds.
    const QByteArray folderBefore = readFile(motionFile(kFolder1));
    const int32_t value = pose.GetPoseValue(5);
    pose.SetPoseValue(5, value + 1);
    {
        FileSizeLimit full(rlim_t(readFile(indexFile()).size()));
        EXPECT_FALSE(library.DataWrite());
    }
    EXPECT_EQ(readFile(motionFile(kFolder1)), folderBefore);
    EXPECT_FALSE(library.Written());
    pose.SetPoseValue(5, value);
    EXPECT_FALSE(library.Written());
    ASSERT_TRUE(library.DataWrite());
    EXPECT_TRUE(library.Written());
    EXPECT_EQ(readFile(motionFile(kFolder1)), folderBefore);
}

TEST_F(LibraryFiles, DuplicateKeepsTheNoteSoUndoDoesNotEraseIt)
{
    installGolden();
    MotionDataClass library;
    const auto copy = library.mFolder[1]->Duplicate();
    EXPECT_EQ(copy->mID, kFolder2);
    EXPECT_EQ(copy->mName, "ダンス");
    EXPECT_EQ(copy->mNote, "お気に入り");

    const auto entries = library.mFolder[0]->Duplicate();
    ASSERT_EQ(entries->mMotion.size(), 4);
    EXPECT_NE(entries->mMotion[0].get(), library.mFolder[0]->mMotion[0].get());
    EXPECT_EQ(entries->mMotion[0]->ID(), library.mFolder[0]->mMotion[0]->ID());

    // The undo puts the copy in place and writes the library.
    library.mFolder[1] = copy;
    ASSERT_TRUE(library.DataWrite());
    EXPECT_EQ(readFile(indexFile()), golden("index_two_folders.TXT"));
}

TEST_F(LibraryFiles, NewFolderIdsPassOverFilesAndFoldersInUse)
{
    MotionDataClass library;
    // A clock that an earlier run ran ahead of: its folder files already hold the next ids.
    const QDateTime base(QDate(2031, 5, 6), QTime(7, 8, 9));
    QKModule::gLastTotalseconds = double(base.toSecsSinceEpoch());
    auto name = [&](int plus) { return base.addSecs(plus).toString("yyyyMMddhhmmss").toLatin1(); };
    writeFile(motionFile(name(1)), "other folder");
    writeFile(motionFile(name(2)), "other folder");
    library.mFolder.append(std::make_shared<MotionFolderClass>("in use", name(4)));

    library.AddRow("new");
    library.AddRow("newer");
    EXPECT_EQ(library.mFolder[2]->mID, name(3));
    EXPECT_EQ(library.mFolder[3]->mID, name(5));
    EXPECT_EQ(std::make_shared<MotionFolderClass>("x", "")->mID, name(6));
    ASSERT_TRUE(library.DataWrite());
    EXPECT_EQ(readFile(motionFile(name(1))), "other folder");
    EXPECT_EQ(readFile(motionFile(name(2))), "other folder");
}

TEST_F(LibraryFiles, DeleteFolder)
{
    installGolden();
    MotionDataClass library;
    const QByteArray indexBefore = readFile(indexFile());
    library.DeleteFolder(-1);
    library.DeleteFolder(2);
    EXPECT_EQ(library.mFolder.size(), 2);
    EXPECT_EQ(folderEntries().size(), 3);

    library.DeleteFolder(0);
    ASSERT_EQ(library.mFolder.size(), 1);
    EXPECT_EQ(library.mFolder[0]->mID, kFolder2);
    EXPECT_FALSE(QFileInfo::exists(motionFile(kFolder1)));
    EXPECT_EQ(readFile(indexFile()), indexBefore);  // the window writes the library after
}

TEST_F(LibraryFiles, NamesAndNotesThatWouldBreakTheIndex)
{
    MotionDataClass library;
    library.mFolder[0]->mName = "a<-- / -->b\r\nc";  // set directly, as the folder list does
    library.mFolder[0]->mNote = "x\ty";
    ASSERT_TRUE(library.DataWrite());
    MotionDataClass again;
    ASSERT_EQ(again.mFolder.size(), 1);
    EXPECT_EQ(again.mFolder[0]->mName, "a<--/-->b  c");
    EXPECT_EQ(again.mFolder[0]->mNote, "x y");
}

// Every control character in a name or note, set through the library's setters or straight
// into its fields, goes into the files as a blank, and the files read back whole and as
// written; a character Shift_JIS cannot hold comes back as it was.
TEST_F(LibraryFiles, ControlCharactersInNamesAndNotesComeBackAsBlanks)
{
    const QByteArray other = "\xF0\x9F\xA4\x96\xE2\x82\xAC";  // a robot face and the euro sign
    for (int c = 0; c < 0x20; ++c) {
        SCOPED_TRACE(c);
        SetUp();
        const QByteArray typed = "a" + QByteArray(1, char(c)) + "b" + other;
        const QByteArray stored = "a b" + other;
        QByteArray rawLine = poseLine("raw");
        if (c != '\t')  // a TAB inside a pose line is its field separator
            rawLine.replace("raw", typed);
        {
            MotionDataClass library;
            MotionFolderClass &folder = *library.mFolder[0];
            folder.mName = typed;  // as the folder list and the index reader store them
            folder.mNote = typed;
            library.AddRow(typed);
            auto motion = MotionFileClass::Create(poseLine("p") + "\r\n" + poseLine("q"), typed, true, "0", typed, "", false);
            motion->mData[0]->setPoseName(typed);
            motion->mData[1]->mPoseData = rawLine;
            folder.mMotion.append(motion);
            folder.mMotion.append(MotionFileClass::Create(poseLine("x"), typed, false, "1", typed, "", false));
            ASSERT_TRUE(library.DataWrite());
        }
        for (const QString &file : folderEntries()) {
            const QByteArray bytes = readFile(motionFolder() + "/" + file);
            EXPECT_FALSE(std::any_of(bytes.begin(), bytes.end(), [](char b) {
                return uchar(b) < 0x20 && b != '\t' && b != '\r' && b != '\n';
            })) << file.toStdString();
        }
        MotionDataClass again;
        EXPECT_TRUE(again.mDamageReport.isEmpty()) << again.mDamageReport.toStdString();
        ASSERT_EQ(again.mFolder.size(), 2);
        EXPECT_EQ(again.mFolder[0]->mName, stored);
        EXPECT_EQ(again.mFolder[0]->mNote, stored);
        EXPECT_EQ(again.mFolder[1]->mName, stored);
        const QList<MotionFileClass::Ptr> &entries = again.mFolder[0]->mMotion;
        ASSERT_EQ(entries.size(), 2);
        EXPECT_EQ(entries[0]->Name(), stored);
        EXPECT_EQ(entries[0]->Note(), stored);
        ASSERT_EQ(entries[0]->PoseCount(), 2);
        EXPECT_EQ(entries[0]->mData[0]->PoseName(), stored);
        EXPECT_EQ(entries[0]->mData[1]->PoseName(), c == '\t' ? QByteArray("raw") : stored);
        EXPECT_EQ(entries[1]->Name(), stored);
        EXPECT_EQ(entries[1]->Note(), stored);
        EXPECT_TRUE(again.Written());  // read back exactly as written: nothing left to write
    }
}

} // namespace
