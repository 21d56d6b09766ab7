// The motion editor's write-back as the user meets it: a change made a moment before another
// folder is clicked or the window closes reaches the folder's file, a name or duration typed
// in place is on disk while the window is still open (as a killed program would leave it),
// and a save the disk refuses is told once while nothing the user made is lost.

#include "FileSizeLimit.h"
#include "MotionFixture.h"

#include "app/MyPicBtnClass.h"
#include "pose/PoseWindow.h"

#include <QHeaderView>
#include <QLineEdit>
#include <cerrno>
#include <functional>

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
        ASSERT_TRUE(QTest::qWaitFor(editor, 3000));
        auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        field->selectAll();
        field->insert(text);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor(); }, 3000));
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
        ASSERT_EQ(messages.size(), 1);
        for (const QString &path : {motionFile("1"), indexFile()})
            EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(path) + QStringLiteral("\u201D: ") + qt_error_string(EFBIG)))
                << messages[0].toStdString();
        // More changes failing alike, and a folder shown meanwhile: no further word.
        w->MotionAddBtn_Action();
        clickFolder(1);
        typeInPlace(w->flb(), 1, 0, "Gee");
        settle();
        EXPECT_EQ(messages.size(), 1);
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
    EXPECT_EQ(messages.size(), 1);
}

} // namespace
