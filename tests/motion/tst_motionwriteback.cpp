// The motion editor's write-back as the user meets it: a change made a moment before another
// folder is clicked or the window closes reaches the folder's file, a name or duration typed
// in place is on disk while the window is still open (as a killed program would leave it),
// a save the disk refuses is told once while nothing the user made is lost, and a close
// writes the library exactly when something in it is not yet on disk.

#include "FileSizeLimit.h"
#include "MotionFixture.h"

#include "app/MyPicBtnClass.h"
#include "pose/PoseWindow.h"

#include <QHeaderView>
#include <QLineEdit>
#include <cerrno>
#include <functional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace MotionTest;

namespace {

class WriteBackTest : public MotionWindowTest {
protected:
    // Two folders: F (file 1) shows "one", G (file 2) shows "two".
    void openTwoFolders()
    {
        writeLibrary({{"F", entry("one", "11", false, {poseLine("one")})},
                      {"G", entry("two", "21", false, {poseLine("two")})}});
        open();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }

    // Two folders: F (file 1) with the motion "walk" (collapsed) and the pose "one", G (file 2)
    // with the motion "two".
    void openMotions()
    {
        writeLibrary({{"F", entry("walk", "11", true, {poseLine("a"), poseLine("b")}) + entry("one", "12", false, {poseLine("one")})},
                      {"G", entry("two", "21", true, {poseLine("c")})}});
        open();
    }

    void closeWindow()
    {
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void clickFolder(int32_t row)
    {
        MotionFolderBox *f = w->flb();
        QTest::mouseClick(f->viewport(), Qt::LeftButton, {}, f->visualItemRect(f->RowItem(row)).center());
    }

    // Renames as the user does: a click selects the row, a second click opens the cell's
    // editor, the new text is typed and Return ends it.
    void typeInPlace(LibraryListBox *box, int32_t row, int column, const QString &text)
    {
        const QHeaderView *header = box->header();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        box->visualItemRect(box->RowItem(row)).center().y());
        const auto editor = [box] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()) && box->isAncestorOf(QApplication::focusWidget()); };
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(QTest::qWaitFor(editor, 10000));
        auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        field->selectAll();
        field->insert(text);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor(); }, 10000));
    }
};

TEST_F(WriteBackTest, AChangeMadeJustBeforeAnotherFolderIsShownOrTheWindowClosesIsKept)
{
    QTemporaryDir dir;
    const QString poseFile = dir.filePath("hop.txt");
    ASSERT_TRUE(writeFile(poseFile, poseLine("hop") + "\r\n"));
    // Each change, then what the folder F must hold and no longer hold.
    const struct {
        const char *what;
        std::function<void(MotionWindow *)> change;
        QByteArray added;
        QByteArray gone;
    } changes[] = {
        {"a new motion", [](MotionWindow *w) { w->MotionAddBtn_Action(); }, "Zmotion0000<-- / -->", ""},
        {"a pose taken from the pose editor", [](MotionWindow *w) { w->DoNewReadPose(); }, "\tP\tDATA0000\t", ""},
        {"a pose imported", [&](MotionWindow *w) { w->DoFileImport(poseFile); }, "hop<-- / -->", ""},
        {"a deleted row", [](MotionWindow *w) {
             w->mlb()->setListIndex(0);
             w->MotionDeleteBtn_Action();
         }, "", "one<-- / -->"},
    };
    for (const bool closing : {false, true}) {
        for (const auto &c : changes) {
            SCOPED_TRACE(std::string(c.what) + (closing ? ", then closing" : ", then another folder"));
            PoseWindow::instance()->show();
            openTwoFolders();
            c.change(w);
            ASSERT_TRUE(w->MotionReorderTimer()->isActive());  // still within the write-back delay
            if (closing) {
                w->close();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            } else {
                clickFolder(1);
                EXPECT_EQ(column(1), QStringList{"two"});
            }
            // On disk at once, as a program killed now would leave it.
            const QByteArray f = readFile(motionFile("1"));
            EXPECT_TRUE(c.added.isEmpty() || f.contains(c.added)) << f.constData();
            EXPECT_TRUE(c.gone.isEmpty() || !f.contains(c.gone)) << f.constData();
            if (!closing) {
                settle();
                EXPECT_EQ(readFile(motionFile("2")), entry("two", "21", false, {poseLine("two")}));
                clickFolder(0);  // and shown when the folder is shown again
                const QStringList names = column(1);
                EXPECT_EQ(names.contains("one"), c.gone.isEmpty());
                EXPECT_EQ(names.size(), c.gone.isEmpty() ? 2 : 0);
                w->close();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
    }
}

TEST_F(WriteBackTest, WhatIsTypedInPlaceIsOnDiskWhileTheWindowIsOpen)
{
    writeLibrary({{"F", entry("walk", "11", true, {poseLine("a"), poseLine("b", {}, "1")}, true)
                            + entry("one", "12", false, {poseLine("one")})}});
    open();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    ASSERT_EQ(column(1), (QStringList{"walk", "a", "b", "one"}));
    w->DoMotionListWide(0);  // the list alone, wide enough to show the durations
    const struct {
        const char *what;
        int32_t row;
        int column;
        QString typed;
        QByteArray onDisk;  // in the folder file, as the program was killed
    } edits[] = {
        {"a motion's name", 0, MotionListBox::kName, "stroll", "stroll<-- / -->11<-- / -->1"},
        {"a pose's name in a motion", 2, MotionListBox::kName, "bee", "\tP\tbee\t"},
        {"a pose's duration", 2, MotionListBox::kDuration, "2.5", "\t2.5\t\r\n"},
        {"a single pose's name", 3, MotionListBox::kName, "uno", "uno<-- / -->12<-- / -->0"},
    };
    for (const auto &e : edits) {
        SCOPED_TRACE(e.what);
        typeInPlace(list(), e.row, e.column, e.typed);
        EXPECT_EQ(list()->Cell(e.row, e.column), e.typed);
        settle();
        const QByteArray f = readFile(motionFile("1"));
        EXPECT_TRUE(f.contains(e.onDisk)) << f.constData();
    }

    // The folder's name lives in the library index.
    w->DoMotionListWide(1);
    typeInPlace(w->flb(), 0, 0, "Dances");
    settle();
    EXPECT_TRUE(readFile(indexFile()).contains("Dances<-- / -->1<-- / -->\r\n"));
    EXPECT_TRUE(messages.isEmpty());
}

// Counts the files of the motion data folder written from now on, by name: a whole write
// ends with its copy renamed to the file's name, an in-place write with the file closed.
class WriteCounter {
public:
    WriteCounter() : mFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        inotify_add_watch(mFd, QFile::encodeName(QKModule::MotionDataFolder()).constData(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~WriteCounter() { ::close(mFd); }
    QMap<QString, int> counts()
    {
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = ::read(mFd, buffer, sizeof buffer)) > 0;) {
            for (char *p = buffer; p < buffer + n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(p);
                const QString name = QFile::decodeName(event->len ? event->name : "");
                if (name.endsWith(QLatin1String(".TXT")))
                    ++mCounts[name];
                p += sizeof(inotify_event) + event->len;
            }
        }
        return mCounts;
    }

private:
    int mFd;
    QMap<QString, int> mCounts;
};

// One change writes the one file it changed, once; the close after it has nothing to write.
TEST_F(WriteBackTest, AChangeWritesTheFileItChangedOnce)
{
    const struct {
        const char *what;
        LibraryListBox *(*box)(MotionWindow *);
        int32_t row;
        int column;
        QMap<QString, int> written;
    } cases[] = {
        {"a motion renamed", [](MotionWindow *w) -> LibraryListBox * { return w->mlb(); }, 0, MotionListBox::kName,
         {{"1.TXT", 1}}},
        {"a pose renamed", [](MotionWindow *w) -> LibraryListBox * { return w->mlb(); }, 1, MotionListBox::kName,
         {{"1.TXT", 1}}},
        {"a folder renamed", [](MotionWindow *w) -> LibraryListBox * { return w->flb(); }, 1, 0,
         {{"MotionFolderList.TXT", 1}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        openMotions();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        settle();
        WriteCounter writes;
        typeInPlace(c.box(w), c.row, c.column, "renamed");
        settle();
        EXPECT_EQ(writes.counts(), c.written);
        closeWindow();
        EXPECT_EQ(writes.counts(), c.written);
        EXPECT_TRUE(messages.isEmpty());
    }
}

// A control character pasted into a name in place is stored as a blank: the next start
// shows every folder under its name, and the files read back whole.
TEST_F(WriteBackTest, ControlCharactersPastedIntoNamesAreStoredAsBlanks)
{
    openTwoFolders();
    const QString nul(QChar(0));
    typeInPlace(w->flb(), 1, 0, "G" + nul + "ee\x1B\u20AC");
    typeInPlace(list(), 0, MotionListBox::kName, "o\x01n" + nul + "e");
    settle();
    EXPECT_EQ(w->flb()->Cell(1, 0), "G ee \u20AC");
    EXPECT_EQ(list()->Cell(0, MotionListBox::kName), "o n e");
    closeWindow();
    open();
    QCoreApplication::processEvents();
    EXPECT_EQ(folderNames(), (QStringList{"F", "G ee \u20AC"}));
    EXPECT_EQ(column(1), QStringList{"o n e"});
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(WriteBackTest, ASaveTheDiskRefusesIsToldOnceAndNothingIsLost)
{
    openTwoFolders();
    const QByteArray folderBefore = readFile(motionFile("1"));
    const QByteArray indexBefore = readFile(indexFile());
    messages.clear();
    {
        FileSizeLimit full(16);
        w->MotionAddBtn_Action();
        settle();
        const auto tells = [this](int message, const QString &path) {
            return messages.value(message).contains(QDir::toNativeSeparators(path) + QStringLiteral("\u201D: ")
                                                    + qt_error_string(EFBIG));
        };
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(tells(0, motionFile("1"))) << messages[0].toStdString();
        EXPECT_FALSE(messages[0].contains(QDir::toNativeSeparators(indexFile())));  // unchanged, so not written
        // More changes failing alike, and a folder shown meanwhile: no further word.
        w->MotionAddBtn_Action();
        clickFolder(1);
        settle();
        EXPECT_EQ(messages.size(), 1);
        // A folder renamed changes the index: that file's failure is news, told once too.
        typeInPlace(w->flb(), 1, 0, "Gee");
        settle();
        ASSERT_EQ(messages.size(), 2);
        EXPECT_TRUE(tells(1, indexFile())) << messages[1].toStdString();
        EXPECT_FALSE(messages[1].contains(QDir::toNativeSeparators(motionFile("1"))));
        EXPECT_EQ(readFile(motionFile("1")), folderBefore);
        EXPECT_EQ(readFile(indexFile()), indexBefore);
        clickFolder(0);
        EXPECT_EQ(column(1), (QStringList{"one", "Zmotion0000", "Zmotion0001"}));  // kept in memory
    }
    // The next change, with room again, saves everything the user made.
    w->MotionAddBtn_Action();
    settle();
    const QByteArray folder = readFile(motionFile("1"));
    for (const char *name : {"Zmotion0000<", "Zmotion0001<", "Zmotion0002<"})
        EXPECT_TRUE(folder.contains(name)) << name;
    EXPECT_TRUE(readFile(indexFile()).contains("Gee<-- / -->2"));
    EXPECT_EQ(messages.size(), 2);
}

// Every file of the motion data folder with its bytes and its inode: a file written again
// is replaced by a new one, so the inode tells a write even within one tick of the clock.
QMap<QString, std::pair<QByteArray, ino_t>> filesOnDisk()
{
    QMap<QString, std::pair<QByteArray, ino_t>> files;
    const QDir dir(QKModule::MotionDataFolder());
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        struct stat info {};
        const QString path = dir.filePath(name);
        ::stat(QFile::encodeName(path).constData(), &info);
        files.insert(name, {readFile(path), info.st_ino});
    }
    return files;
}

TEST_F(WriteBackTest, AClosingWithNothingChangedLeavesEveryFileAlone)
{
    const struct {
        const char *what;
        std::function<void()> before;
    } cases[] = {
        {"as opened", [] {}},
        {"after a motion was expanded and collapsed again", [this] {
             list()->setRowExpanded(0, true);
             list()->setRowExpanded(0, false);
         }},
        {"after a change already written", [this] {
             w->MotionAddBtn_Action();
             settle();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        openMotions();
        c.before();
        const auto before = filesOnDisk();
        closeWindow();
        EXPECT_EQ(filesOnDisk(), before);
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    }
}

// Changes that nothing writes while the window is open reach the files when it closes.
TEST_F(WriteBackTest, WhatOnlyTheCloseWritesIsWritten)
{
    const struct {
        const char *what;
        std::function<void(MotionWindow *)> change;
        QString file;
        QByteArray onDisk;
    } changes[] = {
        {"a motion expanded in the list", [](MotionWindow *w) { w->mlb()->setRowExpanded(0, true); },
         motionFile("1"), "walk<-- / -->11<-- / -->1<-- / -->0<-- / --><-- / -->1<-- / -->1\r\n"},
        {"a motion renamed in a folder not shown",
         [](MotionWindow *w) { w->mData->mFolder[1]->mMotion[0]->setName("stroll"); }, motionFile("2"),
         "stroll<-- / -->21<-- / -->"},
        {"a pose's duration in a folder not shown",
         [](MotionWindow *w) { w->mData->mFolder[1]->mMotion[0]->mData[0]->setPoseDuration(2.5); }, motionFile("2"),
         "\t2.5\t\r\n"},
        {"a folder renamed", [](MotionWindow *w) { w->mData->mFolder[1]->mName = "Gee"; }, indexFile(),
         "Gee<-- / -->2<-- / -->\r\n"},
        {"the folders' order", [](MotionWindow *w) { w->mData->mFolder.swapItemsAt(0, 1); }, indexFile(),
         "G<-- / -->2<-- / -->\r\nF<-- / -->1<-- / -->\r\n"},
        {"a folder put back by undo after its change was written", [](MotionWindow *w) {
             MotionDataClass &data = *w->mData;
             const MotionFolderClass::Ptr earlier = data.mFolder[1]->Duplicate();
             data.mFolder[1]->mMotion.clear();
             ASSERT_TRUE(data.DataWrite());
             data.mFolder[1] = earlier;
         }, motionFile("2"), entry("two", "21", true, {poseLine("c")})},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.what);
        openMotions();
        c.change(w);
        closeWindow();
        const QByteArray f = readFile(c.file);
        EXPECT_TRUE(f.contains(c.onDisk)) << f.constData();
    }
}

TEST_F(WriteBackTest, ASaveTheDiskRefusedIsMadeAtClose)
{
    openTwoFolders();
    {
        FileSizeLimit full(16);
        w->MotionAddBtn_Action();
        settle();
        ASSERT_EQ(messages.size(), 1);
    }
    closeWindow();
    EXPECT_TRUE(readFile(motionFile("1")).contains("Zmotion0000<"));
    EXPECT_EQ(messages.size(), 1);
}

// The library lives with the window: closing while its files still cannot be written asks
// first. Cancel keeps the window and what is in it; Close Anyway leaves the files as they were.
TEST_F(WriteBackTest, ClosingWhileTheDiskStillRefusesAsksBeforeTheChangesAreLost)
{
    for (const bool closeAnyway : {false, true}) {
        SCOPED_TRACE(closeAnyway ? "close anyway" : "cancel");
        openTwoFolders();
        const QByteArray folderBefore = readFile(motionFile("1"));
        messages.clear();
        questions.clear();
        {
            FileSizeLimit full(16);
            w->MotionAddBtn_Action();
            settle();
            ASSERT_EQ(messages.size(), 1);
            confirmAnswer = closeAnyway;
            closeWindow();
            ASSERT_EQ(questions.size(), 1);
            EXPECT_TRUE(questions[0].contains(QDir::toNativeSeparators(motionFile("1")) + QStringLiteral("\u201D: ")
                                              + qt_error_string(EFBIG)))
                << questions[0].toStdString();
            EXPECT_TRUE(questions[0].contains(QStringLiteral("what was not saved is lost")));
            EXPECT_EQ(readFile(motionFile("1")), folderBefore);
            EXPECT_EQ(bool(w), !closeAnyway);
        }
        if (!closeAnyway) {
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(column(1), (QStringList{"one", "Zmotion0000"}));
            // With room again the close writes it all and asks nothing.
            closeWindow();
            EXPECT_FALSE(w);
            EXPECT_TRUE(readFile(motionFile("1")).contains("Zmotion0000<"));
        }
        EXPECT_EQ(questions.size(), 1);
        // The library was told about once; a settings file refused on the way out is its own.
        EXPECT_EQ(messages.filter(QStringLiteral("The motion library")).size(), 1);
        confirmAnswer = true;
    }
}

} // namespace
