// The folder pane and the motion list pane over real library files, the exchange of poses
// with the pose editor, motion file import and the move-time bubble.

#include "MotionFixture.h"

#include "app/MyPicBtnClass.h"
#include "pose/PoseControls.h"
#include "pose/PoseWindow.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMimeData>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QUrl>

using namespace MotionTest;

namespace {

QMimeData *urls(const QStringList &paths)
{
    // The caller owns the returned object; the tests wrap it in a unique_ptr.
    auto *data = new QMimeData;
    QList<QUrl> list;
    for (const QString &p : paths)
        list << QUrl::fromLocalFile(p);
    data->setUrls(list);
    return data;
}

// The SHA-256 of every file of the motion data folder ("<dir>" for a folder in a file's place).
QMap<QString, QByteArray> motionFolderHashes()
{
    // Maps each path to its hex hash, with "<dir>" for directories. A file that is added, removed
    // or changed makes two maps differ.
    QMap<QString, QByteArray> hashes;
    QDirIterator it(QKModule::MotionDataFolder(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        hashes.insert(path, it.fileInfo().isDir()
                                ? QByteArray("<dir>")
                                : QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256).toHex());
    }
    return hashes;
}

void drop(QWidget *viewport, const QMimeData *data)
{
    // The drag enter comes first, as in a real drag, then the drop at the same point with the copy
    // action.
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDropEvent d(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &d);
}

QList<QByteArray> indexFolderNames()
{
    QList<QByteArray> names;
    const QList<QByteArray> lines = readFile(indexFile()).split('\n');
    // The first three lines hold the format number, the selected folder and the count. Each later
    // non-blank line gives its text up to the first '<', so a name holding '<' is cut there.
    for (qsizetype i = 3; i < lines.size(); ++i) {
        if (!lines[i].trimmed().isEmpty())
            names << lines[i].split('<').first();
    }
    return names;
}

} // namespace

// ---- folder pane ----

TEST_F(MotionWindowTest, FoldersAreAddedNamedDeletedAndReordered)
{
    open();  // an empty library opens with its default folder
    EXPECT_EQ(folderNames(), QStringList{"Untitled"});
    // With only one folder, Delete is off.
    EXPECT_FALSE(w->FolderDeleteBtn()->isEnabled());

    w->FolderAddBtn_Action();
    w->FolderAddBtn_Action();
    // New folder names append a four-digit number to Untitled, counting from 0000.
    EXPECT_EQ(folderNames(), (QStringList{"Untitled", "Untitled0000", "Untitled0001"}));
    // The added folder becomes selected, and its name shows in the label.
    EXPECT_EQ(w->flb()->ListIndex(), 2);
    EXPECT_EQ(w->FolderNameLV()->text(), "Untitled0001");
    EXPECT_TRUE(w->FolderDeleteBtn()->isEnabled());
    settle();
    EXPECT_EQ(indexFolderNames(), (QList<QByteArray>{"Untitled", "Untitled0000", "Untitled0001"}));
    EXPECT_EQ(w->mData->mFolder.size(), 3);
    for (int r = 0; r < 3; ++r)  // the rows and the library hold the same folders
        EXPECT_EQ(w->flb()->GetFolderData(r), w->mData->mFolder[r]);

    // Delete asks first; Cancel keeps the folder.
    w->flb()->setListIndex(1);
    const QString file = w->flb()->GetFolderData(1)->FilePath();
    confirmAnswer = false;
    w->FolderDeleteBtn_Action();
    // The question names the folder being deleted.
    EXPECT_EQ(questions, QStringList{"Delete...Untitled0000"});
    EXPECT_EQ(folderNames().size(), 3);
    confirmAnswer = true;
    w->FolderDeleteBtn_Action();
    EXPECT_EQ(folderNames(), (QStringList{"Untitled", "Untitled0001"}));
    // With row 1 gone, the selection moves to row 0.
    EXPECT_EQ(w->flb()->ListIndex(), 0);
    // Deleting removes both the folder's own file and its index line.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(indexFolderNames(), (QList<QByteArray>{"Untitled", "Untitled0001"}));

    // A reorder stores the new order 100 ms later.
    QTreeWidgetItem *moved = w->flb()->takeTopLevelItem(1);
    w->flb()->insertTopLevelItem(0, moved);
    w->flb_DragReorderRows();
    settle();
    EXPECT_EQ(indexFolderNames(), (QList<QByteArray>{"Untitled0001", "Untitled"}));
}

TEST_F(MotionWindowTest, TheFolderLabelFollowsAnInPlaceRename)
{
    // The second argument, 1, makes Dances the stored selected folder.
    writeLibrary({{"Walks", entry("w", "11", false, {poseLine("w")})}, {"Dances", ""}}, 1);
    open();
    MotionFolderBox *f = w->flb();
    ASSERT_EQ(f->ListIndex(), 1);
    EXPECT_EQ(w->FolderNameLV()->text(), "Dances");

    // A second click on the selected row opens its name for editing.
    const QPoint at = f->visualItemRect(f->RowItem(1)).center();
    QTest::mouseClick(f->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseClick(f->viewport(), Qt::LeftButton, {}, at);
    auto editing = [f] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()) &&
                                f->isAncestorOf(QApplication::focusWidget()); };
    // Editing has begun once a QLineEdit inside the folder list holds the focus.
    ASSERT_TRUE(QTest::qWaitFor(editing, 10000));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    editor->selectAll();
    // The new name holds the list separator, spaces included.
    editor->insert(QStringLiteral("ダンス<-- / -->2"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editing(); }, 10000));
    // It is stored without the separator's spaces, so the index still splits into the same fields.
    EXPECT_EQ(f->Cell(1, 0), "ダンス<--/-->2");
    EXPECT_EQ(w->FolderNameLV()->text(), "ダンス<--/-->2");  // as stored, without waiting for another folder

    // Renaming a row that is not the selected one leaves the label to the selected folder.
    f->setCell(0, 0, QStringLiteral("Runs"));
    // Ends an edit of row 0 while row 1 stays selected.
    f->Event_CellLostFocus(0, 0);
    EXPECT_EQ(w->FolderNameLV()->text(), "ダンス<--/-->2");
    f->setListIndex(0);
    // Selecting row 0 shows its new name.
    EXPECT_EQ(w->FolderNameLV()->text(), "Runs");
}

TEST_F(MotionWindowTest, ADroppedDirectoryBecomesAFolderOfItsMotionFiles)
{
    open();
    QTemporaryDir dir;
    const QString sub = dir.path() + "/walks\nand runs";  // a name with a line break
    // inner is a subdirectory, and it adds no motion.
    ASSERT_TRUE(QDir().mkpath(sub + "/inner"));
    ASSERT_TRUE(writeFile(sub + "/a.txt", poseLine("p1") + "\r\n" + poseLine("p2") + "\r\n"));
    ASSERT_TRUE(writeFile(sub + "/b.txt", "MOVE(1,2,3)\r\n"));  // a program: not imported
    ASSERT_TRUE(writeFile(sub + "/c.txt", poseLine("p3") + "\r\n"));
    std::unique_ptr<QMimeData> data(urls({sub}));
    drop(w->flb()->viewport(), data.get());
    // The line break in the directory name becomes a space.
    EXPECT_EQ(folderNames().last(), "walks and runs");
    // Only a.txt and c.txt, which hold pose lines, become motions, each named after its file.
    EXPECT_EQ(column(1), (QStringList{"a", "c"}));
    settle();
    const MotionFolderClass::Ptr folder = w->flb()->GetFolderData(-2);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->mMotion.size(), 2);
    // The new folder's file begins with the header of its first motion.
    EXPECT_TRUE(readFile(folder->FilePath()).startsWith("a<-- / -->"));
    EXPECT_EQ(indexFolderNames().last(), "walks and runs");

    // A file dropped on the folder list is not a folder: nothing happens.
    std::unique_ptr<QMimeData> file(urls({sub + "/a.txt"}));
    drop(w->flb()->viewport(), file.get());
    // The list still holds just Untitled and the dropped folder.
    EXPECT_EQ(folderNames().size(), 2);
}

TEST_F(MotionWindowTest, UndoPutsBackTheFolderAsItWasBeforeTheLastWrite)
{
    writeLibrary({{"F", entry("one", "11", false, {poseLine("one")})}});
    open();
    // No copy exists before the first write.
    EXPECT_FALSE(w->hasUndoCopy());
    w->MotionAddBtn_Action();
    settle();
    EXPECT_EQ(column(1), (QStringList{"one", "Zmotion0000"}));
    // The write for the added motion kept a copy of the folder as it was.
    ASSERT_TRUE(w->hasUndoCopy());
    w->UndoFolderData();
    EXPECT_EQ(column(1), QStringList{"one"});
    // The restored folder is written back to its file as well.
    EXPECT_FALSE(readFile(motionFile("1")).contains("Zmotion0000"));
}

// ---- motion list pane ----

TEST_F(MotionWindowTest, MotionsAreAddedNumberedAndDeletedAfterAQuestion)
{
    writeLibrary({{"F", entry("single", "11", false, {poseLine("single")})
                            + entry("walk", "12", true, {poseLine("a"), poseLine("b")}, true)
                            + entry("last", "13", false, {poseLine("last")})}});
    open();
    // The stored expanded motion comes back expanded; its poses take no top-level number.
    EXPECT_EQ(column(0), (QStringList{"(1)", "[2]", "1", "2", "(3)"}));
    EXPECT_FALSE(w->MotionReorderTimer()->isActive());  // opening writes nothing

    w->MotionAddBtn_Action();
    w->MotionAddBtn_Action();
    settle();
    // New motions take Zmotion names numbered from 0000 and are appended at the end.
    EXPECT_EQ(column(1).mid(5), (QStringList{"Zmotion0000", "Zmotion0001"}));
    EXPECT_EQ(column(0).mid(5), (QStringList{"[4]", "[5]"}));
    QByteArray stored = readFile(motionFile("1"));
    // walk is stored with 1 as its pose count less one and 1 as its expanded flag.
    EXPECT_TRUE(stored.contains("walk<-- / -->12<-- / -->1<-- / -->0<-- / --><-- / -->1<-- / -->1\r\n"));
    EXPECT_TRUE(stored.contains("Zmotion0001<-- / -->"));

    // The question names what goes, a motion or a pose, as the folder list's does.
    const struct {
        int32_t row;
        const char *question;
    } asked[] = {{5, "Delete...Zmotion0000"}, {0, "Delete...single"}, {2, "Delete...a"}};
    // Each question is answered Cancel, so nothing is deleted.
    confirmAnswer = false;
    for (const auto &a : asked) {
        SCOPED_TRACE(a.question);
        questions.clear();
        list()->setListIndex(a.row);
        w->MotionDeleteBtn_Action();
        EXPECT_EQ(questions, QStringList{a.question});
        // Five rows from the file plus the two added.
        EXPECT_EQ(list()->ListCount(), 7);
    }
    list()->setListIndex(5);
    confirmAnswer = true;
    w->MotionDeleteBtn_Action();
    settle();
    // Row 5, Zmotion0000, is gone from the list and from the file.
    EXPECT_EQ(list()->ListCount(), 6);
    EXPECT_FALSE(readFile(motionFile("1")).contains("Zmotion0000"));
}

TEST_F(MotionWindowTest, FilesDroppedOnTheListAreImportedUntilADirectory)
{
    open();
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.path() + "/first.txt", poseLine("x") + "\r\n"));
    ASSERT_TRUE(writeFile(dir.path() + "/third.txt", poseLine("y") + "\r\n"));
    std::unique_ptr<QMimeData> data(urls({dir.path() + "/first.txt", dir.path(), dir.path() + "/third.txt"}));
    // Import runs in drop order and stops at the directory, so third.txt, which comes after it, is
    // not taken.
    drop(list()->viewport(), data.get());
    EXPECT_EQ(column(1), QStringList{"first"});
}

TEST_F(MotionWindowTest, ImportTakesMotionFilesNamedAfterTheFile)
{
    open();
    QTemporaryDir dir;
    // Shift_JIS text: the pose names hold Japanese.
    QStringEncoder sjis("Shift_JIS");
    // The UTF-8 text is re-encoded as Shift_JIS bytes for the file.
    const QByteArray walk = sjis.encode(QString::fromUtf8(poseLine("歩く1") + "\r\n" + poseLine("歩く2") + "\r\n"
                                                          + poseLine("歩く3") + "\r\n"));
    struct Case {
        const char *file;
        QByteArray bytes;
        bool added;
        const char *name;
    } cases[] = {
        {"walk.txt", walk, true, "walk"},
        {"a.b.txt", poseLine("one") + "\r\n", true, "a.b"},
        {"dot.", poseLine("one") + "\r\n", true, "dot."},
        {"plain", poseLine("one") + "\r\n", true, "plain"},
        {"empty.txt", "", true, "empty"},
        {"prog.txt", "MOVE(1,2)\r\n", false, ""},
        {"other.txt", "1,2,3\r\n", false, ""},
    };
    // Each file goes through the dialog path, with importAnswer as the dialog's answer.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(writeFile(dir.path() + "/" + c.file, c.bytes));
        const int before = list()->ListCount();
        importAnswer = dir.path() + "/" + c.file;
        EXPECT_EQ(w->DoFileImport(), c.added);
        // A file adds one new row or nothing.
        EXPECT_EQ(list()->ListCount(), before + (c.added ? 1 : 0));
        if (c.added) {
            // Names drop the last extension: a.b.txt gives a.b, while dot. and plain keep their
            // whole names.
            EXPECT_EQ(list()->Cell(list()->ListCount() - 1, 1), QString::fromUtf8(c.name));
        }
    }
    const MotionFileClass::Ptr first = list()->GetMotionData(0);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->IsMotion());
    // walk.txt's three pose lines make one motion of three poses, with names decoded from
    // Shift_JIS.
    EXPECT_EQ(first->PoseCount(), 3);
    EXPECT_EQ(QString::fromUtf8(first->mData[0]->PoseName()), "歩く1");

    // A directory, a missing file, an unreadable file and a cancelled dialog add nothing.
    const QString locked = dir.path() + "/locked.txt";
    ASSERT_TRUE(writeFile(locked, poseLine("z") + "\r\n"));
    // Takes away every permission from the file.
    QFile::setPermissions(locked, QFileDevice::Permissions());
    const int before = list()->ListCount();
    QStringList refused{dir.path(), dir.path() + "/missing.txt"};
    // The locked file counts as refused only if this process really cannot open it.
    if (!QFile(locked).open(QIODevice::ReadOnly))  // (a superuser reads it all the same)
        refused << locked;
    for (const QString &path : refused)
        EXPECT_FALSE(w->DoFileImport(path)) << path.toStdString();
    // An empty answer from the dialog imports nothing.
    importAnswer.clear();
    EXPECT_FALSE(w->DoFileImport());
    EXPECT_EQ(list()->ListCount(), before);
    // Lets the writes of the added rows finish before the window closes.
    settle();
}

// ---- pose exchange ----

class MotionPoseTest : public MotionWindowTest {
protected:
    PoseWindow *pose = nullptr;
    void openBoth()
    {
        // The pose window is shown before the motion window opens.
        pose = PoseWindow::instance();
        pose->show();
        open();
    }
    void setRelative(const std::array<int, 24> &values)
    {
        // RelaEF(i) is the pose window's field for value i; the motion window reads these fields.
        for (int i = 0; i < 24; ++i)
            pose->RelaEF(i)->setText(QString::number(values[i]));
        // Lets the pose window take in the typed values.
        QCoreApplication::processEvents();
    }
};

TEST_F(MotionPoseTest, AddTakesThePoseEditorsPoseAsANewRow)
{
    writeLibrary({{"F", entry("DATA0000", "11", false, {poseLine("DATA0000")})
                            + entry("DATA0002", "12", false, {poseLine("DATA0002")})}});
    openBoth();
    std::array<int, 24> values{};
    values[0] = 10;
    values[23] = -7;
    setRelative(values);

    // -1 clears the selection.
    list()->setListIndex(-1);
    w->DoNewReadPose();  // no row selected: appended at the end, nothing selected
    // DATA0000 and DATA0002 exist, so the new pose takes the unused DATA0001.
    EXPECT_EQ(column(1), (QStringList{"DATA0000", "DATA0002", "DATA0001"}));
    EXPECT_EQ(list()->ListIndex(), -1);
    const MotionFileClass::Ptr added = list()->GetMotionData(2);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->GetPoseValue(0), 10);
    EXPECT_EQ(added->GetPoseValue(23), -7);
    settle();
    EXPECT_TRUE(readFile(motionFile("1")).contains("DATA0001"));

    list()->setListIndex(0);  // after the selected row, and selected
    w->DoNewReadPose();
    // The next unused name is DATA0003, and the pose goes right after the selected row 0.
    EXPECT_EQ(column(1).mid(0, 2), (QStringList{"DATA0000", "DATA0003"}));
    EXPECT_EQ(list()->ListIndex(), 1);
}

TEST_F(MotionPoseTest, OverwriteKeepsNameAndDurationAndLeavesMotionsAlone)
{
    writeLibrary({{"F", entry("mine", "11", false, {poseLine("mine", {}, "0.5")})
                            + entry("walk", "12", true, {poseLine("a"), poseLine("b")})}});
    openBoth();
    std::array<int, 24> values{};
    values[4] = 123;
    setRelative(values);
    list()->setListIndex(0);
    w->DoOverwritePose();
    const MotionFileClass::Ptr row = list()->GetMotionData(0);
    // Only the 24 values change.
    EXPECT_EQ(row->PoseName(), "mine");
    EXPECT_DOUBLE_EQ(row->PoseDuration(), 0.5);
    EXPECT_EQ(row->GetPoseValue(4), 123);
    // The change starts the timed write.
    EXPECT_TRUE(w->MotionReorderTimer()->isActive());
    settle();

    list()->setListIndex(1);  // a motion keeps its poses
    const QByteArray before = list()->GetMotionData(1)->GetData();
    w->DoOverwritePose();
    EXPECT_EQ(list()->GetMotionData(1)->GetData(), before);
    // Nothing changed, so no write is started.
    EXPECT_FALSE(w->MotionReorderTimer()->isActive());
}

TEST_F(MotionPoseTest, ThePoseEditorsToolbarAddsThroughTheMotionEditor)
{
    pose = PoseWindow::instance();
    pose->show();
    // The motion editor is closed: Overwrite is off; Add opens it and adds the pose.
    EXPECT_FALSE(pose->mOverItem->isEnabled());
    pose->ptb_Action(pose->mNewItem);
    // Add opened the motion window; current() returns it.
    w = MotionWindow::current();
    ASSERT_TRUE(w);
    // The empty default folder now holds the one new pose.
    EXPECT_EQ(column(1), QStringList{"DATA0000"});
    list()->setListIndex(0);
    EXPECT_TRUE(pose->mOverItem->isEnabled());  // follows the motion editor's own item
    std::array<int, 24> values{};
    values[1] = 55;
    setRelative(values);
    // Overwrite through the pose window's menu reaches the row selected in the motion window.
    pose->menuAction("ToolMotionOverwriteMenu");
    EXPECT_EQ(list()->GetMotionData(0)->GetPoseValue(1), 55);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With the motion window gone, Overwrite turns off again.
    EXPECT_FALSE(pose->mOverItem->isEnabled());
}

TEST_F(MotionPoseTest, ApplyOpensThePoseEditorAndSendsTheSelectedPose)
{
    std::array<int, 24> values{};
    values[2] = 42;
    writeLibrary({{"F", entry("p", "11", false, {poseLine("p", values)})
                            + entry("walk", "12", true, {poseLine("a"), poseLine("b")})}});
    open();
    list()->setListIndex(0);
    // A pose row opens the pose window and fills in its fields.
    w->DoApplyPose();
    pose = PoseWindow::current();
    ASSERT_TRUE(pose);
    EXPECT_EQ(pose->RelaEF(2)->text(), "42");

    list()->setListIndex(1);  // a motion row applies nothing
    pose->RelaEF(2)->setText("0");
    w->DoApplyPose();
    // A motion row leaves the fields as they were.
    EXPECT_EQ(pose->RelaEF(2)->text(), "0");
}

TEST_F(MotionPoseTest, ClosingTheWindowDuringTheApplyWaitIsHarmless)
{
    writeLibrary({{"F", entry("p", "11", false, {poseLine("p")})}});
    open();
    list()->setListIndex(0);
    // w must be gone right after DoApplyPose returns, so this 100 ms timer fires during the wait
    // inside it.
    QTimer::singleShot(100, w, [this] { w->close(); });
    w->DoApplyPose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    // The shared window pointer is cleared along with the window.
    EXPECT_EQ(QKModule::gMw, nullptr);
}

// ---- move-time bubble ----

TEST_F(MotionWindowTest, BubbleShowsTheMoveTimeOverAPose)
{
    std::array<int, 24> far{};
    // b differs from a by 600 in its first value, so moving from a to b takes time.
    far[0] = 600;
    writeLibrary({{"F", entry("a", "11", false, {poseLine("a")}) + entry("b", "12", false, {poseLine("b", far)})
                            + entry("m", "13", true, {poseLine("m1"), poseLine("m2")})}});
    open();
    list()->resize(list()->width(), list()->height());
    const QRect second = list()->visualItemRect(list()->RowItem(1));
    // The centre of row 1, b, shifted by the viewport's own y, at x 230.
    const QPoint over(230, second.center().y() + list()->viewport()->y());
    w->mlb_MouseMove(over.x(), over.y());
    EXPECT_FALSE(w->mRNum.isEmpty());
    EXPECT_TRUE(w->mRNum.contains("sec [MOVE="));
    EXPECT_GE(w->RnCnv()->x(), 0);
    // The bubble stays inside the central widget.
    EXPECT_LE(w->RnCnv()->geometry().right(), w->centralWidget()->width());

    w->mlb_MouseMove(over.x(), over.y());  // the same point again changes nothing
    w->mlb_MouseMove(150, over.y());       // left of x 200: hidden
    EXPECT_EQ(w->RnCnv()->x(), MotionWindow::kHiddenLeft);
    const QRect first = list()->visualItemRect(list()->RowItem(0));
    // The top row has no pose before it, so it shows no time.
    w->mlb_MouseMove(230, first.center().y() + list()->viewport()->y());  // the top row: none
    EXPECT_EQ(w->RnCnv()->x(), MotionWindow::kHiddenLeft);
    const QRect motion = list()->visualItemRect(list()->RowItem(2));
    // Row 2 is a motion, so no bubble shows.
    w->mlb_MouseMove(230, motion.center().y() + list()->viewport()->y());
    EXPECT_EQ(w->RnCnv()->x(), MotionWindow::kHiddenLeft);

    // One pixel over is a new point, and the bubble shows again.
    w->mlb_MouseMove(over.x() + 1, over.y());
    EXPECT_GE(w->RnCnv()->x(), 0);
    // Leaving the list clears the text and hides the bubble.
    w->mlb_MouseExit();
    EXPECT_TRUE(w->mRNum.isEmpty());
    EXPECT_EQ(w->RnCnv()->x(), MotionWindow::kHiddenLeft);
}

// ---- damaged library ----

TEST_F(MotionWindowTest, ADamagedIndexKeepsEveryFolderAndIsKeptBesideTheNewOne)
{
    // A good index of two folders (count less one is 1) whose ids are also their file names.
    const QByteArray good = "000200\r\n0\r\n1\r\nWalks<-- / -->20240101000001<-- / -->\r\n"
                            "Runs<-- / -->20240101000002<-- / -->\r\n";
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringEncoder::Flag::WriteBom);
    struct Case {
        const char *what;
        QByteArray index;
        QStringList folders;
    } cases[] = {
        {"cut after the first folder", good.left(good.indexOf("Runs")), {"Walks", "20240101000002"}},
        {"saved as UTF-16", utf16.encode(QString::fromUtf8(good)), {"Walks", "Runs"}},
        {"not an index at all", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), {"20240101000001", "20240101000002"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(QKModule::MotionDataFolder()).removeRecursively();
        QDir().mkpath(QKModule::MotionDataFolder());
        // Both folder files exist, whatever the index holds.
        ASSERT_TRUE(writeFile(motionFile("20240101000001"), entry("w", "11", false, {poseLine("w")})));
        ASSERT_TRUE(writeFile(motionFile("20240101000002"), entry("r", "12", false, {poseLine("r")})));
        ASSERT_TRUE(writeFile(indexFile(), c.index));
        messages.clear();
        open();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !messages.isEmpty(); }, 10000));
        ASSERT_EQ(messages.size(), 1);
        // The message names the copy kept beside the index.
        EXPECT_TRUE(messages[0].contains("MotionFolderList.TXT.damaged"));
        // Folders that the damaged index does not name still appear, under their file ids.
        EXPECT_EQ(folderNames(), c.folders);
        EXPECT_EQ(readFile(indexFile() + ".damaged"), c.index);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The new index lists both folders; the copy stays as it was found.
        const QByteArray written = readFile(indexFile());
        EXPECT_TRUE(written.contains("20240101000001") && written.contains("20240101000002"));
        // The new write leaves the copy as it was found.
        EXPECT_EQ(readFile(indexFile() + ".damaged"), c.index);
    }
}

// A folder file cut short: one message at opening, the file kept as found beside and never
// written over, while the other folder is saved as ever. Closing asks nothing while the
// damaged folder is as it was read, and asks before changes made in it are lost.
TEST_F(MotionWindowTest, ADamagedFolderFileIsToldOnceAndKeptAsFound)
{
    // Each pose line of this entry is 58 bytes with its CRLF, so cutting 20 leaves the second one
    // broken.
    const QByteArray cut = entry("w", "11", true, {poseLine("a"), poseLine("b")}).chopped(20);
    for (const bool changeIt : {false, true}) {
        SCOPED_TRACE(changeIt ? "changed in the damaged folder" : "changed elsewhere only");
        messages.clear();
        questions.clear();
        writeLibrary({{"Walks", cut}, {"Runs", entry("r", "21", false, {poseLine("r")})}});
        // Removes the previous pass's copy, so the copy checked is this pass's own.
        QFile::remove(motionFile("1") + ".damaged");
        open();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !messages.isEmpty(); }, 10000));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains("\"Walks\"") && messages[0].contains("\"1.TXT.damaged\""))
            << messages[0].toStdString();
        EXPECT_EQ(readFile(motionFile("1") + ".damaged"), cut);
        EXPECT_EQ(column(1), QStringList{"w"});  // what could be read

        if (changeIt) {
            w->MotionAddBtn_Action();  // in the damaged folder: kept in memory only
            settle();
        }
        w->flb()->setListIndex(1);
        w->MotionAddBtn_Action();
        settle();
        // The undamaged folder still writes.
        EXPECT_TRUE(readFile(motionFile("2")).contains("Zmotion0000<"));
        confirmAnswer = false;  // Cancel keeps the window and what was changed
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The window stays only when the damaged folder holds unsaved changes.
        EXPECT_EQ(w.isNull(), !changeIt);
        if (changeIt) {
            ASSERT_EQ(questions.size(), 1);
            EXPECT_TRUE(questions[0].contains("1.TXT") && questions[0].contains("is not saved"))
                << questions[0].toStdString();
            confirmAnswer = true;  // Close Anyway
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(w.isNull());
            // Close Anyway followed a second question and closed the window.
            EXPECT_EQ(questions.size(), 2);
        } else {
            EXPECT_TRUE(questions.isEmpty());
        }
        // The damaged folder's file is never written.
        EXPECT_EQ(readFile(motionFile("1")), cut);
        EXPECT_EQ(messages.size(), 1);
    }
}

// A library a newer version saved, of 30 folders: one short message at opening and no copy
// of any file. Closed unchanged it asks nothing; changed, closing asks first, Cancel keeps
// the window and Close Anyway closes; nothing of the library is ever written.
TEST_F(MotionWindowTest, ALibraryOfANewerVersionIsToldOnceAndClosingAsksBeforeChangesAreLost)
{
    const struct {
        const char *what;
        void (MotionWindow::*change)();
    } cases[] = {
        {"nothing changed", nullptr},
        {"a motion added", &MotionWindow::MotionAddBtn_Action},
        {"a folder added", &MotionWindow::FolderAddBtn_Action},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(QKModule::MotionDataFolder()).removeRecursively();
        QDir().mkpath(QKModule::MotionDataFolder());
        messages.clear();
        questions.clear();
        QList<std::pair<QByteArray, QByteArray>> folders;
        for (int i = 1; i <= 30; ++i) {
            const QByteArray n = QByteArray::number(i);
            folders.append({"Folder " + n, entry("m" + n, "1" + n, false, {poseLine("p" + n)})});
        }
        writeLibrary(folders);
        // Replaces the six-character format number at the start of the index with 000300.
        ASSERT_TRUE(writeFile(indexFile(), "000300" + readFile(indexFile()).mid(6)));
        // Hashes taken before opening; an equal map afterwards shows that no file was written,
        // added or removed.
        const QMap<QString, QByteArray> before = motionFolderHashes();

        open();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !messages.isEmpty(); }, 10000));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_FALSE(messages[0].contains('\n')) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains("(000300)") && messages[0].contains("nothing in the library will be written"))
            << messages[0].toStdString();
        EXPECT_EQ(folderNames().size(), 30);
        // Only the first folder's one motion shows.
        EXPECT_EQ(column(1), QStringList{"m1"});
        EXPECT_EQ(motionFolderHashes(), before);  // no copy kept of anything

        if (c.change) {
            (w.data()->*c.change)();
            settle();
            EXPECT_EQ(messages.size(), 1);  // said at opening already
            confirmAnswer = false;
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_EQ(questions.size(), 1);
            EXPECT_TRUE(questions[0].contains(QDir::toNativeSeparators(indexFile()))
                        && questions[0].contains("saved by a newer version of Zorvane (000300) and is not written "
                                                 "over, so the changes are not saved")
                        && questions[0].contains("what was not saved is lost"))
                << questions[0].toStdString();
            ASSERT_TRUE(w);  // Cancel: the window stays with what was changed
            EXPECT_TRUE(w->isVisible());
            confirmAnswer = true;
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(questions.size(), 2);
        } else {
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(questions.isEmpty());
        }
        EXPECT_TRUE(w.isNull());
        EXPECT_EQ(motionFolderHashes(), before);
        EXPECT_EQ(messages.size(), 1);
    }
}

// A folder file that cannot be opened at all (a folder in its place) is told when the window
// opens, with the file and the reason; its folder shows empty, and neither a change in it nor
// the close writes that empty folder over it: closing asks before the change is lost.
TEST_F(MotionWindowTest, AFolderFileThatCannotBeOpenedIsToldAtOpeningAndNeverWrittenOver)
{
    writeLibrary({{"Walks", ""}, {"Runs", entry("r", "21", false, {poseLine("r")})}});
    ASSERT_TRUE(QFile::remove(motionFile("1")));
    // A directory takes the folder file's place, with a file inside it.
    ASSERT_TRUE(QDir().mkpath(motionFile("1")));
    ASSERT_TRUE(writeFile(motionFile("1") + "/inside", "data"));
    open();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !messages.isEmpty(); }, 10000));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("\"Walks\" (its file \"1.TXT\": it is a folder, not a file)"))
        << messages[0].toStdString();
    // The folder shows empty.
    EXPECT_TRUE(column(1).isEmpty());

    w->MotionAddBtn_Action();
    settle();
    w->flb()->setListIndex(1);
    w->MotionAddBtn_Action();
    settle();
    EXPECT_TRUE(readFile(motionFile("2")).contains("Zmotion0000<"));  // the other folder is saved as ever
    confirmAnswer = false;
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QDir::toNativeSeparators(motionFile("1"))) && questions[0].contains("is not saved"))
        << questions[0].toStdString();
    ASSERT_TRUE(w);
    confirmAnswer = true;
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    // The directory and its content are left as they were.
    EXPECT_TRUE(QFileInfo(motionFile("1")).isDir());
    EXPECT_EQ(readFile(motionFile("1") + "/inside"), "data");
    EXPECT_EQ(messages.size(), 1);
}
