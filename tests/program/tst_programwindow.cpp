// The program window as a user meets it: the frame and toolbar, the program library with
// its files, the save questions, the check results and the navigation history.

#include "ProgramFixture.h"

#include "app/App.h"
#include "board/CMDModule.h"
#include "pose/PoseWindow.h"
#include <QStyleOptionViewItem>
#include "app/MenuBar1.h"
#include "app/MyPicBtnClass.h"
#include "library/MotionClipboard.h"
#include "editor/find/PaTrie.h"
#include "program/GoBackForwardClass.h"
#include "robotdata/PreferModule.h"
#include "app/WinPosClass.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QLineEdit>
#include <QScrollBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <optional>
#include <string_view>

using namespace std::string_view_literals;

namespace {
const QByteArray kPoseLine = QByteArray("0\tP\tstand\t") + QByteArray("1\t").repeated(23) + "5\t0.5\t\r\n";
}

class ProgramWindowTest : public ProgramFixture {};

TEST_F(ProgramWindowTest, OpensWithItsPanesToolbarAndRegistersItself)
{
    open();
    EXPECT_EQ(QKModule::gCw, static_cast<ProgramWindowLink *>(w));
    EXPECT_EQ(w->windowTitle(), "Program Editor[*]");
    EXPECT_EQ(w->centralWidget()->size(), QSize(900, 700));
    EXPECT_EQ(w->PagePanel1()->currentIndex(), 0);
    EXPECT_EQ(w->PagePanel2()->currentIndex(), 0);
    EXPECT_EQ(w->PagePanel1()->geometry(), QRect(0, 0, 240, 684));
    EXPECT_EQ(w->TestField()->geometry().translated(w->PagePanel2()->pos()), QRect(240, 39, 643, 520));
    EXPECT_EQ(w->InfoST()->text(), "");
    EXPECT_FALSE(w->ProgramDeleteBtn()->isEnabled());
    EXPECT_EQ(w->ListPA()->facing(), 3);

    QStringList names, captions;
    for (QAction *a : w->ttb()->items()) {
        names << a->objectName();
        if (!a->isSeparator())
            captions << a->text();
    }
    EXPECT_EQ(names, QStringList({"SaveItem", "ToolItem1", "RedoItem", "UndoItem", "ToolItem2", "CutItem", "CopyItem",
                                  "PasteItem", "ToolItem3", "PoseItem", "ToolItem6", "DebugItem", "ExecItem",
                                  "StopItem", "DeleteItem", "ToolItem7", "TransferItem"}));
    EXPECT_EQ(captions, QStringList({"Save", "Redo", "Undo", "Cut", "Copy", "Paste", "Pose", "Check", "Execute",
                                     "Stop", "Erase", "Transfer"}));
    EXPECT_TRUE(w->ttb()->TransferItem->isCheckable());

    // The first refresh of a clean, empty editor with nothing on the clipboard.
    QApplication::clipboard()->clear();
    w->ButtonEnableDisable();
    for (QAction *a : {w->mSaveItem, w->mUndoItem, w->mRedoItem, w->mCutItem, w->mCopyItem, w->mPasteItem,
                       w->mPoseItem, w->mDeleteItem})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    for (QAction *a : {w->mTransferItem, w->mCheckItem, w->mExecuteItem, w->mStopItem})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();

    // The completion words: the 77 words of the language, each once.
    ASSERT_TRUE(w->MyAutocomplete);
    QString lcp;
    EXPECT_EQ(w->MyAutocomplete->wordsForPrefix("", lcp).size(), 77);
    EXPECT_EQ(w->MyAutocomplete->wordsForPrefix("INPUT", lcp), QStringList({"INPUTADC", "INPUTD"}));
    EXPECT_EQ(w->MyAutocomplete->wordsForPrefix("TORQUE", lcp), QStringList{"TORQUESET"});
    EXPECT_EQ(ProgramWindow::keywordList().size(), 77);

    closeWindow();
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(QKModule::gCw, nullptr);
}

TEST_F(ProgramWindowTest, TheFrameIsStoredOnceAMoveHasSettledAndRestoredNextTime)
{
    open();
    w->move(123, 87);
    ASSERT_TRUE(QTest::qWaitFor([] { return PreferModule::gWinProgram && PreferModule::gWinProgram->isValid(); }, 10000));
    EXPECT_TRUE(readFile(PreferModule::AppPrefFile()).contains("WinProgram="));
    const QRect stored(PreferModule::gWinProgram->mLeft, PreferModule::gWinProgram->mTop,
                       PreferModule::gWinProgram->mWidth, PreferModule::gWinProgram->mHeight);
    closeWindow();
    ProgramWindow::sScreenHeight = [] { return 600; };  // a valid frame is not capped
    open();
    EXPECT_EQ(w->geometry().size(), stored.size());
}

TEST_F(ProgramWindowTest, HeightIsCappedToTheMainScreenWithoutAStoredFrame)
{
    const struct {
        int screen;
        int content;
    } cases[] = {{768, 668}, {900, 700}, {1200, 700}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.screen);
        ProgramWindow::sScreenHeight = [&] { return c.screen; };
        open();
        EXPECT_EQ(w->centralWidget()->height(), c.content);
        EXPECT_EQ(w->centralWidget()->width(), 900);
        closeWindow();
    }
}

TEST_F(ProgramWindowTest, ToolbarFollowsTheEditorWithinTheRefreshDelay)
{
    open();
    QApplication::clipboard()->setText("WAIT(1)");
    typeText("x");
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->mSaveItem->isEnabled(); }, 10000));
    EXPECT_FALSE(w->mTransferItem->isEnabled());
    EXPECT_TRUE(w->mUndoItem->isEnabled());
    EXPECT_TRUE(w->mPasteItem->isEnabled());
    EXPECT_TRUE(w->isWindowModified());
    w->TestField()->Undo();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->mSaveItem->isEnabled(); }, 10000));
    EXPECT_TRUE(w->mTransferItem->isEnabled());
    EXPECT_FALSE(w->isWindowModified());

    // Pose follows "MOVE(" on the caret's line, in any case, also in a comment.
    const struct {
        const char *text;
        bool pose;
        bool commented;
    } lines[] = {{"move(0,0)", true, false}, {";MOVE(1)", true, true}, {" ;WAIT(1)", false, false}, {"", false, false}};
    for (const auto &l : lines) {
        SCOPED_TRACE(l.text);
        w->TestField()->Text(l.text);
        w->TestField()->SelStart(0);
        w->lastLine = 0;
        w->ButtonEnableDisable();
        EXPECT_EQ(w->mPoseItem->isEnabled(), l.pose);
        EXPECT_EQ(w->CommentCnvUn()->isVisibleTo(w), l.commented);
        EXPECT_EQ(w->CommentCnvCom()->isVisibleTo(w), !l.commented);
        EXPECT_EQ(w->CommentST()->text(), l.commented ? "Line to uncomment" : "Line to comment");
    }
}

TEST_F(ProgramWindowTest, MenuItemsFollowTheEditor)
{
    open();
    auto enabled = [](const char *name) {
        MenuBar1::instance()->enableMenuItems();
        return MenuBar1::instance()->item(name)->isEnabled();
    };
    w->activateWindow();
    w->enableMenuItems();
    EXPECT_FALSE(MenuBar1::instance()->item("FileSave")->isEnabled());
    EXPECT_FALSE(MenuBar1::instance()->item("FileExport")->isEnabled());
    for (const char *always : {"FileImport", "ToolProgramCheckMenu", "ToolExecuteMenu", "ToolStopMenu"})
        EXPECT_TRUE(MenuBar1::instance()->item(always)->isEnabled()) << always;
    typeText("W");
    w->enableMenuItems();
    EXPECT_TRUE(MenuBar1::instance()->item("FileSave")->isEnabled());
    EXPECT_TRUE(MenuBar1::instance()->item("FileExport")->isEnabled());
    EXPECT_TRUE(MenuBar1::instance()->item("EditUndo")->isEnabled());
    (void)enabled;
}

TEST_F(ProgramWindowTest, ReadsTheLibraryDroppingMissingFilesAndSelectsTheStoredRow)
{
    writeFile(path("a.TXT"), "WAIT(1)\r\n");
    writeFile(path("c.TXT"), "\x83\x65\x83\x58\x83\x67\r\nWAIT(3)\r\n");
    writeFile(path("ProgramList.TXT"), "3\r\n1\r\n" + listLine("a.TXT", "Alpha", "1", "first") + "\r\n"
                                           + listLine("b.TXT", "Beta") + "\r\n" + listLine("c.TXT", "Gamma") + "\r\n");
    open();
    EXPECT_EQ(column(w->plb(), 0), QStringList({"1", "2"}));
    EXPECT_EQ(column(w->plb(), 1), QStringList({"Alpha", "Gamma"}));
    EXPECT_EQ(w->plb()->topLevelItem(0)->checkState(2), Qt::Checked);
    // The stored index applies to the rows as read: the third program, now row 1.
    ASSERT_TRUE(waitRow(1));
    EXPECT_EQ(w->TestField()->Text(), QString::fromUtf8("テスト\r\nWAIT(3)\r\n"));
    EXPECT_EQ(w->mFile, path("c.TXT"));
    EXPECT_FALSE(w->isWindowModified());
    EXPECT_TRUE(w->ProgramDeleteBtn()->isEnabled());

    closeWindow();
    EXPECT_EQ(readFile(path("ProgramList.TXT")),
              "2\n1\n" + listLine("a.TXT", "Alpha", "1", "first") + "\n" + listLine("c.TXT", "Gamma") + "\n");
}

TEST_F(ProgramWindowTest, ADamagedListFileIsNeverOverwritten)
{
    // Stands where the list file belongs but cannot be read as one.
    ASSERT_TRUE(QDir(folder).mkdir("ProgramList.TXT"));
    open();
    EXPECT_EQ(w->plb()->topLevelItemCount(), 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("ProgramList.TXT"));
    typeText("WAIT(1)");
    w->DoFileSave(QString());
    EXPECT_EQ(w->plb()->topLevelItemCount(), 1);
    closeWindow();
    EXPECT_TRUE(QFileInfo(path("ProgramList.TXT")).isDir());
    EXPECT_EQ(messages.size(), 1);
}

// Files that hold no list this program can read: moved aside whole, the user told once, and
// the library goes on with a list file of its own.
TEST_F(ProgramWindowTest, AListFileThatIsNoListIsKeptAsideAndNeverWrittenOver)
{
    const QByteArray list = "1\n0\n" + listLine("w.TXT", "Walk", "1", "note") + "\n";
    const QByteArray utf16(reinterpret_cast<const char *>(QString::fromLatin1(list).utf16()), list.size() * 2);
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"first line not a number", "Walk\n" + list},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR", 16)},
        {"UTF-16", "\xff\xfe" + utf16},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        messages.clear();
        writeFile(path("w.TXT"), "WAIT(9)\r\n");
        writeFile(path("ProgramList.TXT"), c.bytes);
        open();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains("ProgramList.TXT.bad")) << messages[0].toStdString();
        EXPECT_EQ(w->plb()->topLevelItemCount(), 0);
        EXPECT_EQ(readFile(path("ProgramList.TXT.bad")), c.bytes);

        // The library is used and closed: a new list file, the kept one untouched.
        typeText("WAIT(1)");
        ASSERT_TRUE(w->DoFileSave(QString()));
        closeWindow();
        EXPECT_EQ(readFile(path("ProgramList.TXT.bad")), c.bytes);
        EXPECT_TRUE(readFile(path("ProgramList.TXT")).startsWith("1\n"));
        EXPECT_EQ(messages.size(), 1);
    }
}

TEST_F(ProgramWindowTest, ADamagedListThatCannotBeMovedAsideIsLeftAsItIs)
{
    const QByteArray damaged = "Walk\n1\n0\n" + listLine("w.TXT", "Walk") + "\n";
    writeFile(path("w.TXT"), "WAIT(9)\r\n");
    writeFile(path("ProgramList.TXT"), damaged);
    {
        ImmutableFolder locked(folder);
        if (!locked.ok())
            GTEST_SKIP() << "the file system cannot lock a folder against root";
        open();
    }
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("left as it is")) << messages[0].toStdString();
    // The folder takes files again, but this list is still never written over.
    typeText("WAIT(1)");
    ASSERT_TRUE(w->DoFileSave(QString()));
    closeWindow();
    EXPECT_EQ(readFile(path("ProgramList.TXT")), damaged);
    EXPECT_FALSE(QFileInfo::exists(path("ProgramList.TXT.bad")));
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(ProgramWindowTest, OlderShiftJisListsAndShortLinesKeepEveryRowThroughARewrite)
{
    writeFile(path("a.TXT"), "WAIT(1)\r\n");
    writeFile(path("b.TXT"), "WAIT(2)\r\n");
    writeFile(path("ProgramList.TXT"), "2\r\n1\r\n"
                                       "a.TXT<---////--->\x95\xe0\x82\xad<---////--->1<---////--->\x91\x4f\x82\xd6\r\n"
                                       "b.TXT<---////--->Beta\r\n");
    open();
    EXPECT_EQ(column(w->plb(), 1), QStringList({QString::fromUtf8("歩く"), "Beta"}));
    EXPECT_EQ(column(w->plb(), 2), QStringList({QString::fromUtf8("前へ"), ""}));
    EXPECT_EQ(w->plb()->topLevelItem(0)->checkState(2), Qt::Checked);
    ASSERT_TRUE(waitRow(1));
    EXPECT_TRUE(messages.isEmpty());
    closeWindow();
    // Written back as UTF-8, as every list is written; the short line now has its four fields.
    EXPECT_EQ(readFile(path("ProgramList.TXT")),
              "2\n1\n" + QString::fromUtf8("a.TXT<---////--->歩く<---////--->1<---////--->前へ\n").toUtf8()
                  + listLine("b.TXT", "Beta") + "\n");
}

// Writers that fail (a full disk part way, a folder nothing can be written into; file modes
// do not stop root): the old file stays byte for byte, the user is told why, and the edits
// stay in the window.
TEST_F(ProgramWindowTest, WritesThatFailKeepTheOldFileAndTheEdits)
{
    const QByteArray old = QByteArray("WAIT(1)\r\n").repeated(30);  // 270 bytes
    writeFile(path("a.TXT"), old);
    writeFile(path("ProgramList.TXT"), "1\n0\n" + listLine("a.TXT", "A") + "\n");
    QTemporaryDir outside;
    const QString program = outside.filePath("dance.TXT");
    writeFile(program, old);
    open();
    ASSERT_TRUE(waitRow(0));
    w->TestField()->Text(QString::fromLatin1(old + old));
    typeText("X");
    QTest::qWait(300);
    ASSERT_TRUE(listWritten());  // the list file has caught up with the selection
    const QByteArray list = readFile(path("ProgramList.TXT"));

    const struct {
        const char *what;
        ProgramWindow::SaveAnswer answer;
        std::function<bool()> act;  // true when the action claims success
    } cases[] = {
        {"Save", ProgramWindow::SaveAnswer::Save, [&] { return w->DoFileSave(w->mFile); }},
        {"the list's Save", ProgramWindow::SaveAnswer::Save,
         [&] { w->plb_ContextualMenuAction(LocalizeModule::kSave()); return false; }},
        {"the close question's Save", ProgramWindow::SaveAnswer::Save, [&] { return !w->Event_CancelClose(false); }},
        {"New after Save", ProgramWindow::SaveAnswer::Save,
         [&] { w->ProgramAddBtn_Action(); return w->plb()->topLevelItemCount() != 1; }},
        {"Duplicate", ProgramWindow::SaveAnswer::Save,
         [&] { w->plb_ContextualMenuAction(LocalizeModule::kDuplicate()); return w->plb()->topLevelItemCount() != 1; }},
        {"Import", ProgramWindow::SaveAnswer::DontSave, [&] { return w->DoFileImport(program); }},
    };
    for (const bool fullDisk : {true, false}) {
        SCOPED_TRACE(fullDisk ? "full disk" : "read-only folder");
        std::optional<FileSizeLimit> full;
        std::optional<ImmutableFolder> locked;
        if (fullDisk) {
            full.emplace(200);
        } else {
            locked.emplace(folder);
            if (!locked->ok())
                continue;  // the file system cannot lock a folder against root
        }
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            messages.clear();
            answer = c.answer;
            EXPECT_FALSE(c.act());
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(".TXT\" cannot be written: ")) << messages[0].toStdString();
            EXPECT_FALSE(messages[0].endsWith(": "));  // the system's reason follows
            if (fullDisk) {
                EXPECT_TRUE(messages[0].contains("File too large")) << messages[0].toStdString();
            }
            EXPECT_EQ(readFile(path("a.TXT")), old);
            EXPECT_EQ(w->plb()->topLevelItemCount(), 1);
            EXPECT_TRUE(w->TestField()->Text().startsWith("XWAIT(1)"));
            EXPECT_TRUE(w->TestField()->IsDirty());
            EXPECT_TRUE(w->isWindowModified());
        }
    }
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, QStringList({"ProgramList.TXT", "a.TXT"}));  // no new program, no temporary file
    EXPECT_EQ(readFile(path("ProgramList.TXT")), list);

    // With room again the same Save goes through.
    messages.clear();
    EXPECT_TRUE(w->DoFileSave(w->mFile));
    EXPECT_EQ(readFile(path("a.TXT")), "X" + old + old);
    EXPECT_FALSE(w->isWindowModified());
    EXPECT_TRUE(messages.isEmpty());
}

// New in a folder that takes no new file: the message, and the editor back on the program
// its selected row stands for, rather than an empty text that no row stands for.
TEST_F(ProgramWindowTest, ANewProgramThatCannotBeMadeLeavesTheShownProgram)
{
    writeFile(path("a.TXT"), "WAIT(1)\r\n");
    writeFile(path("ProgramList.TXT"), "1\n0\n" + listLine("a.TXT", "A") + "\n");
    open();
    ASSERT_TRUE(waitRow(0));
    typeText("X");
    answer = ProgramWindow::SaveAnswer::DontSave;
    {
        ImmutableFolder locked(folder);
        if (!locked.ok())
            GTEST_SKIP() << "the file system cannot lock a folder against root";
        w->ProgramAddBtn_Action();
    }
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(w->plb()->topLevelItemCount(), 1);
    EXPECT_EQ(w->plb()->ListIndex(), 0);
    EXPECT_EQ(w->shownEntry(), w->GetProgramData(0));
    EXPECT_EQ(w->TestField()->Text(), "WAIT(1)\r\n");
    EXPECT_EQ(w->mFile, path("a.TXT"));
    EXPECT_FALSE(w->isWindowModified());
}

// The list file is written shortly after every change: a disk that refuses it is said once,
// not once per change, and again only after a write got through in between.
TEST_F(ProgramWindowTest, AListFileThatCannotBeSavedIsReportedOnceAndKeptWhole)
{
    writeFile(path("w.TXT"), "WAIT(9)\r\n");
    const QByteArray stored = "1\n0\n" + listLine("w.TXT", "Walk") + "\n";
    writeFile(path("ProgramList.TXT"), stored);
    open();
    ASSERT_TRUE(waitRow(0));
    QTest::qWait(400);
    ASSERT_TRUE(messages.isEmpty());
    auto rename = [&](const QString &name) {
        w->plb()->setCell(0, 1, name);
        w->plb_CellEditEnded(0, 1);
        QTest::qWait(400);
        ASSERT_TRUE(listWritten());
    };
    {
        FileSizeLimit full(stored.size() + 4);
        rename("Walk a long way");
        rename("Walk a longer way round");
        rename("Walk the longest way home");
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains("ProgramList.TXT")) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains("File too large"));
        EXPECT_EQ(readFile(path("ProgramList.TXT")), stored);
    }
    rename("Walk far");
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(path("ProgramList.TXT")).contains("Walk far"); }, 10000));
    const QByteArray farList = readFile(path("ProgramList.TXT"));
    {
        FileSizeLimit full(farList.size() + 2);
        rename("Walk even further away");
        EXPECT_EQ(messages.size(), 2);
        closeWindow();  // the close's write fails too, without another message about the list
        EXPECT_EQ(messages.filter("ProgramList.TXT").size(), 2) << messages.join("\n").toStdString();
    }
    EXPECT_EQ(readFile(path("ProgramList.TXT")), farList);
}

TEST_F(ProgramWindowTest, SavingANewProgramMakesAShiftJisFileAndARow)
{
    writeFile(path("x.TXT"), "");
    writeFile(path("ProgramList.TXT"), "1\n-1\n" + listLine("x.TXT", "Zprogram0000") + "\n");
    open();
    w->TestField()->Text(QString::fromUtf8("；歩く\r\nMOVE(0)\r\n"));
    typeText("X");
    ASSERT_TRUE(w->TestField()->IsDirty());
    auto lineChanged = [&](int32_t i) {
        LineManager *lines = w->TestField()->private_lines();
        LinesLock guard(lines);
        return lines->getLine(i)->isDirty;
    };
    EXPECT_TRUE(lineChanged(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->mSaveItem->isEnabled(); }, 10000));
    w->ttb()->SaveItem->trigger();
    ASSERT_EQ(w->plb()->topLevelItemCount(), 2);
    EXPECT_EQ(w->plb()->topLevelItem(1)->text(1), "Zprogram0001");
    EXPECT_EQ(w->plb()->topLevelItem(1)->checkState(2), Qt::Unchecked);
    EXPECT_TRUE(QRegularExpression("^\\d{14}\\.TXT$").match(QFileInfo(w->mFile).fileName()).hasMatch());
    EXPECT_EQ(readFile(w->mFile), QByteArray("X\x81\x47\x95\xe0\x82\xad\r\nMOVE(0)\r\n"));
    EXPECT_FALSE(w->TestField()->IsDirty());
    EXPECT_FALSE(lineChanged(0));  // the gutter's changed-line marks go with the save
    EXPECT_FALSE(w->isWindowModified());
    EXPECT_FALSE(w->mSaveItem->isEnabled());
    // The new row is selected half a second later without asking anything.
    ASSERT_TRUE(waitRow(1));
    EXPECT_TRUE(prompts.isEmpty());
}

// Backspace and Delete over the CR LF line ends of a new program, typed as a user does, and
// what the saved file then holds.
TEST_F(ProgramWindowTest, KeysJoinAndSplitCrLfLinesWholeInTheSavedFile)
{
    open();
    auto press = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(w->TestField(), k, m); };
    typeText("HOMEPOS");
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    press(Qt::Key_Backspace);  // the empty line goes, not half its line end
    typeText("WAIT(1)");
    EXPECT_EQ(w->TestField()->Text(), "HOMEPOS\r\nWAIT(1)");
    press(Qt::Key_Left, Qt::ControlModifier);
    press(Qt::Key_Left);
    press(Qt::Key_Delete);  // joins the two lines
    EXPECT_EQ(w->TestField()->Text(), "HOMEPOSWAIT(1)");
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    press(Qt::Key_Backspace);
    press(Qt::Key_Backspace);
    EXPECT_EQ(w->TestField()->Text(), "HOMEPOSWAIT(1)");
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->mSaveItem->isEnabled(); }, 5000));
    w->ttb()->SaveItem->trigger();
    ASSERT_FALSE(w->mFile.isEmpty());
    EXPECT_EQ(readFile(w->mFile), QByteArray("HOMEPOS\r\nWAIT(1)"));
}

TEST_F(ProgramWindowTest, AFailedSaveIsReportedAndKeepsTheEdits)
{
    open();
    w->TestField()->Text(QString::fromUtf8("MOVE(\xf0\x9f\x98\x80)"));
    typeText("1");
    EXPECT_FALSE(w->DoFileSave(QString()));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(w->plb()->topLevelItemCount(), 0);
    EXPECT_TRUE(w->TestField()->IsDirty());
    EXPECT_TRUE(QDir(folder).entryList({"*.TXT"}, QDir::Files).isEmpty());

    // The close question's Save fails too: the window stays open with the text.
    answer = ProgramWindow::SaveAnswer::Save;
    EXPECT_TRUE(w->Event_CancelClose(false));
    EXPECT_TRUE(w->Event_CancelClose(true));  // also while quitting
    EXPECT_EQ(prompts, QList<bool>({true, false}));
    EXPECT_TRUE(w->TestField()->Text().startsWith("1MOVE("));
}

TEST_F(ProgramWindowTest, ChangingProgramAsksAboutUnsavedEdits)
{
    writeFile(path("a.TXT"), "WAIT(1)\r\n");
    writeFile(path("b.TXT"), "WAIT(2)\r\n");
    writeFile(path("ProgramList.TXT"), "2\n0\n" + listLine("a.TXT", "A") + "\n" + listLine("b.TXT", "B") + "\n");
    open();
    ASSERT_TRUE(waitRow(0));

    // Don't Save: nothing written, the other program opens.
    typeText("Z");
    answer = ProgramWindow::SaveAnswer::DontSave;
    w->plb()->setListIndex(1);
    EXPECT_EQ(prompts, QList<bool>{false});
    EXPECT_EQ(readFile(path("a.TXT")), "WAIT(1)\r\n");
    EXPECT_EQ(w->TestField()->Text(), "WAIT(2)\r\n");

    // Save: the edits go into the program they belong to first.
    typeText("Y");
    answer = ProgramWindow::SaveAnswer::Save;
    w->plb()->setListIndex(0);
    EXPECT_EQ(readFile(path("b.TXT")), "YWAIT(2)\r\n");
    EXPECT_EQ(w->TestField()->Text(), "WAIT(1)\r\n");

    // A save that fails keeps the row and the edits.
    typeText("Q");
    QFile::remove(path("a.TXT"));
    ASSERT_TRUE(QDir(folder).mkdir("a.TXT"));
    w->plb()->setListIndex(1);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(w->plb()->ListIndex(), 0);
    EXPECT_EQ(w->TestField()->Text(), "QWAIT(1)\r\n");

    // A program whose file vanished or is damaged does not open; the editor keeps its
    // program and the selection stays with it.
    QDir(folder).rmdir("a.TXT");
    writeFile(path("a.TXT"), "WAIT(1)\r\n");
    w->TestField()->Text("WAIT(1)\r\n");
    writeFile(path("b.TXT"), "\x81\x20" "broken");
    messages.clear();
    w->plb()->setListIndex(1);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(w->plb()->ListIndex(), 0);
    EXPECT_EQ(w->TestField()->Text(), "WAIT(1)\r\n");
    QFile::remove(path("b.TXT"));
    w->plb()->setListIndex(1);
    EXPECT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages.last().contains("b.TXT"));
    EXPECT_EQ(w->plb()->ListIndex(), 0);

    // A click on the row already shown never reloads it.
    w->TestField()->Text("unsaved but clean");
    w->plb()->setListIndex(0);
    EXPECT_EQ(w->TestField()->Text(), "unsaved but clean");
}

TEST_F(ProgramWindowTest, CloseQuestionOffersCancelExceptWhileQuitting)
{
    open();
    EXPECT_FALSE(w->Event_CancelClose(false));  // clean: no question
    EXPECT_TRUE(prompts.isEmpty());
    typeText("W");
    answer = ProgramWindow::SaveAnswer::Cancel;
    EXPECT_TRUE(w->Event_CancelClose(false));
    EXPECT_TRUE(w->TestField()->IsDirty());
    answer = ProgramWindow::SaveAnswer::Save;
    EXPECT_FALSE(w->Event_CancelClose(true));
    EXPECT_EQ(prompts, QList<bool>({true, false}));
    // Saved as a new program with a row.
    ASSERT_EQ(w->plb()->topLevelItemCount(), 1);
    EXPECT_EQ(readFile(w->mFile), "W");
}

TEST_F(ProgramWindowTest, ContextMenuDuplicateAndDelete)
{
    writeFile(path("w.TXT"), "WAIT(9)\r\n");
    writeFile(path("s.TXT"), "WAIT(8)\r\n");
    writeFile(path("ProgramList.TXT"),
              "2\n0\n" + listLine("w.TXT", "Walk", "1", "n") + "\n" + listLine("s.TXT", "Sit") + "\n");
    open();
    ASSERT_TRUE(waitRow(0));
    EXPECT_EQ(w->plbContextMenuItems(), QStringList({"Save", "Import...", "Export...", "-", "Duplicate"}));

    w->plb_ContextualMenuAction("Duplicate");
    EXPECT_EQ(column(w->plb(), 1), QStringList({"Walk", "WalkCopy", "Sit"}));
    EXPECT_EQ(column(w->plb(), 0), QStringList({"1", "2", "3"}));
    const ProgramFilePtr copy = w->GetProgramData(1);
    EXPECT_NE(copy->mFile, path("w.TXT"));
    EXPECT_EQ(readFile(copy->mFile), "WAIT(9)\r\n");
    EXPECT_FALSE(copy->IsHome());
    EXPECT_EQ(copy->Note(), "");

    // Delete asks first; Cancel changes nothing.
    confirmAnswer = false;
    w->plb()->setListIndex(2);
    w->ProgramDeleteBtn_Action();
    EXPECT_EQ(confirms, QStringList{"Delete program...Sit"});
    EXPECT_EQ(w->plb()->topLevelItemCount(), 3);
    EXPECT_TRUE(QFileInfo::exists(path("s.TXT")));

    confirmAnswer = true;
    w->ProgramDeleteBtn_Action();
    EXPECT_FALSE(QFileInfo::exists(path("s.TXT")));
    EXPECT_EQ(column(w->plb(), 1), QStringList({"Walk", "WalkCopy"}));
    EXPECT_EQ(w->plb()->ListIndex(), 1);  // the row above
    EXPECT_EQ(w->TestField()->Text(), "WAIT(9)\r\n");

    w->plb()->setListIndex(0);
    w->ProgramDeleteBtn_Action();
    EXPECT_EQ(w->plb()->ListIndex(), 0);  // the new first row
    w->ProgramDeleteBtn_Action();
    EXPECT_EQ(w->plb()->ListIndex(), -1);
    EXPECT_EQ(w->TestField()->Text(), "");
    EXPECT_EQ(w->plbContextMenuItems(), QStringList{"Import..."});
    EXPECT_TRUE(prompts.isEmpty());
}

// The list file keeps up with the list while the window is open, so a program that ends
// without closing its windows (a crash, a kill) leaves no program outside the library.
TEST_F(ProgramWindowTest, TheListFileFollowsTheListWithoutWaitingForTheClose)
{
    writeFile(path("w.TXT"), "WAIT(9)\r\n");
    writeFile(path("s.TXT"), "WAIT(8)\r\n");
    const QByteArray stored = "2\n0\n" + listLine("w.TXT", "Walk", "1", "n") + "\n" + listLine("s.TXT", "Sit") + "\n";
    writeFile(path("ProgramList.TXT"), stored);
    open();
    ASSERT_TRUE(waitRow(0));
    QTest::qWait(400);
    EXPECT_EQ(readFile(path("ProgramList.TXT")), stored);  // opening alone rewrites nothing new

    auto listed = [&] {
        QStringList names;
        const QList<QByteArray> lines = readFile(path("ProgramList.TXT")).split('\n');
        for (qsizetype i = 2; i < lines.size(); ++i)
            if (!lines[i].isEmpty())
                names << QString::fromUtf8(lines[i]).section(QStringLiteral("<---////--->"), 1, 2);
        return names;
    };
    auto becomes = [&](const QStringList &expected) {
        return QTest::qWaitFor([&] { return listed() == expected; }, 3000);
    };

    w->plb_ContextualMenuAction("Duplicate");
    EXPECT_TRUE(becomes({"Walk<---////--->1", "WalkCopy<---////--->0", "Sit<---////--->0"})) << listed().join('|').toStdString();

    w->plb()->topLevelItem(2)->setCheckState(2, Qt::Checked);
    EXPECT_TRUE(becomes({"Walk<---////--->1", "WalkCopy<---////--->0", "Sit<---////--->1"})) << listed().join('|').toStdString();

    confirmAnswer = true;
    w->plb()->setListIndex(0);
    w->ProgramDeleteBtn_Action();
    EXPECT_TRUE(becomes({"WalkCopy<---////--->0", "Sit<---////--->1"})) << listed().join('|').toStdString();

    w->TestField()->Text("WAIT(1)\r\n");
    typeText("X");
    EXPECT_TRUE(w->DoFileSave(QString()));
    EXPECT_TRUE(becomes({"WalkCopy<---////--->0", "Sit<---////--->1", "Zprogram0000<---////--->0"}))
        << listed().join('|').toStdString();
    // The selected row follows too.
    w->plb()->setListIndex(2);
    ASSERT_TRUE(waitRow(2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(path("ProgramList.TXT")).startsWith("3\n2\n"); }, 10000));
}

TEST_F(ProgramWindowTest, InPlaceEditsKeepTheListFileInShape)
{
    writeFile(path("w.TXT"), "");
    writeFile(path("ProgramList.TXT"), "1\n0\n" + listLine("w.TXT", "Walk") + "\n");
    open();
    ASSERT_TRUE(waitRow(0));
    w->plb()->setCell(0, 1, "Run\nFast");
    w->plb()->setCell(0, 2, "a<---////--->b");
    w->plb_CellEditEnded(0, 1);
    EXPECT_EQ(w->GetProgramData(0)->DisplayName(), "Run Fast");
    EXPECT_EQ(w->plb()->topLevelItem(0)->text(1), "Run Fast");
    closeWindow();
    const QList<QByteArray> lines = readFile(path("ProgramList.TXT")).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[2].count("<---////--->"), 3);
    EXPECT_TRUE(lines[2].startsWith("w.TXT<---////--->Run Fast<---////--->0<---////--->a"));
}

// Control characters pasted into a program's name (a NUL among them) show as blanks at once
// and are written as blanks, so the library opens whole at the next start: no row is lost
// and nothing is kept aside as damaged.
TEST_F(ProgramWindowTest, PastedControlCharactersInANameKeepTheLibraryReadable)
{
    writeFile(path("w.TXT"), "");
    writeFile(path("s.TXT"), "");
    writeFile(path("ProgramList.TXT"), "2\n0\n" + listLine("w.TXT", "Walk") + "\n" + listLine("s.TXT", "Sit") + "\n");
    open();
    ASSERT_TRUE(waitRow(0));
    QTreeWidget *list = w->plb();
    const auto editor = [&]() -> QLineEdit * {
        for (QLineEdit *e : list->findChildren<QLineEdit *>()) {
            if (e->isVisible())
                return e;
        }
        return nullptr;
    };
    const QRect cell = list->visualRect(list->model()->index(0, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::qWait(50);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor() != nullptr; }, 10000));
    QLineEdit *edit = editor();
    QApplication::clipboard()->setText(QStringView(u"Run\u0000\u0001Fast\t\u001f!\r\n\u6b69"sv).toString());
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    const QString shown = QStringView(u"Run  Fast  ! \u6b69"sv).toString();
    EXPECT_EQ(edit->text(), shown);
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->GetProgramData(0)->DisplayName() == shown; }, 10000));
    closeWindow();

    const QByteArray bytes = readFile(path("ProgramList.TXT"));
    EXPECT_FALSE(std::any_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x20 && c != '\n'; }));
    open();
    ASSERT_EQ(w->plb()->ListCount(), 2);
    EXPECT_EQ(w->GetProgramData(0)->DisplayName(), shown);
    EXPECT_EQ(w->GetProgramData(1)->DisplayName(), "Sit");
    EXPECT_FALSE(QFileInfo::exists(path("ProgramList.TXT.bad")));
}

// The runs of drawn columns in one cell of a list, left to right: x ranges where some pixel
// differs from the cell's own background (its most common colour: a caption may reach the
// cell's end).
static QList<std::pair<int, int>> inkRuns(const QImage &img, const QRect &cell)
{
    QHash<QRgb, int> seen;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            ++seen[img.pixel(x, y)];
    QRgb most = 0;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        if (it.value() > seen.value(most))
            most = it.key();
    const QColor bg = QColor::fromRgb(most);
    auto differs = [&](int x, int y) {
        const QColor c = img.pixelColor(x, y);
        return std::abs(c.red() - bg.red()) + std::abs(c.green() - bg.green()) + std::abs(c.blue() - bg.blue()) > 90;
    };
    QList<std::pair<int, int>> runs;
    for (int x = cell.left() + 1; x < cell.right() - 1; ++x) {
        bool ink = false;
        for (int y = cell.top() + 1; y < cell.bottom() && !ink; ++y)
            ink = differs(x, y);
        if (!ink)
            continue;
        if (!runs.isEmpty() && x - runs.last().second <= 2)
            runs.last().second = x;
        else
            runs.append({x, x});
    }
    return runs;
}

// The Note cell is the home check with the note as its caption: a noted row shows both,
// a row without a note the check alone; narrow, narrow beside a scroll bar, and wide.
TEST_F(ProgramWindowTest, TheNoteColumnShowsTheHomeCheckCaptionedWithTheNote)
{
    const struct {
        const char *layout;
        int extraRows;
        bool wide;
    } layouts[] = {{"narrow", 0, false}, {"narrow with a scroll bar", 60, false}, {"wide", 0, true}};
    for (const auto &l : layouts) {
        SCOPED_TRACE(l.layout);
        QByteArray list = QByteArray::number(3 + l.extraRows) + "\n0\n" + listLine("a.TXT", "Walk", "1", "first") + "\n"
                          + listLine("b.TXT", "Sit") + "\n" + listLine("c.TXT", "Bow", "0", "お辞儀") + "\n";
        for (const char *f : {"a.TXT", "b.TXT", "c.TXT"})
            writeFile(path(f), "WAIT(1)\r\n");
        for (int i = 0; i < l.extraRows; ++i)
            list += listLine("b.TXT", "More") + "\n";
        writeFile(path("ProgramList.TXT"), list);
        open();
        ASSERT_TRUE(waitRow(0));
        if (l.wide)
            w->ListPA_MouseDown();
        QCoreApplication::processEvents();
        ProgramBox *plb = w->plb();
        EXPECT_EQ(plb->verticalScrollBar()->isVisible(), l.extraRows > 0);
        // The columns fill the list and the last one ends inside it (there is no sideways
        // scrolling), however wide the header's font makes the number column.
        int lastShown = -1;
        for (int c = 0; c < plb->columnCount(); ++c)
            if (!plb->isColumnHidden(c))
                lastShown = c;
        ASSERT_GE(lastShown, 2);
        EXPECT_LE(plb->header()->sectionViewportPosition(lastShown) + plb->header()->sectionSize(lastShown),
                  plb->viewport()->width());

        const QImage img = plb->viewport()->grab().toImage();
        const int left = plb->header()->sectionViewportPosition(2);
        const int right = std::min(left + plb->header()->sectionSize(2), plb->viewport()->width());
        auto cell = [&](int row) {
            const QRect r = plb->visualItemRect(plb->RowItem(row));
            return QRect(QPoint(left, r.top()), QPoint(right - 1, r.bottom()));
        };
        const QList<std::pair<int, int>> noted = inkRuns(img, cell(0)), bare = inkRuns(img, cell(1)),
                                         japanese = inkRuns(img, cell(2));
        // The check box at the cell's left, then the caption after it.
        ASSERT_FALSE(bare.isEmpty());
        const int box = plb->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, plb);
        EXPECT_LT(bare.first().first - left, 12);
        EXPECT_LE(bare.last().second - bare.first().first, box + 2);
        for (const auto &runs : {noted, japanese}) {
            ASSERT_FALSE(runs.isEmpty());
            EXPECT_EQ(runs.first().first, bare.first().first);
            EXPECT_GT(runs.last().second, bare.last().second + 4) << "no caption beside the check box";
        }
        closeWindow();
        w = nullptr;
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
}

TEST_F(ProgramWindowTest, ImportsMotionAndProgramFilesAndIgnoresOthers)
{
    QTemporaryDir outside;
    const QString motion = outside.filePath("wave.txt");
    writeFile(motion, kPoseLine + kPoseLine);
    const QString program = outside.filePath("dance.TXT");
    const QByteArray programBytes("\x83\x65\r\nWAIT(5)\nCALL(X)\r\n");
    writeFile(program, programBytes);
    const QString other = outside.filePath("notes.txt");
    writeFile(other, "shopping list, eggs, milk");
    open();

    EXPECT_FALSE(w->DoFileImport(other));
    EXPECT_EQ(w->plb()->topLevelItemCount(), 0);

    ASSERT_TRUE(w->DoFileImport(motion));
    ASSERT_EQ(w->plb()->topLevelItemCount(), 1);
    EXPECT_EQ(w->plb()->topLevelItem(0)->text(1), "wave");
    const QByteArray move = "MOVE(" + QByteArray("1,").repeated(23) + "5,1200)\r\n";
    EXPECT_EQ(readFile(w->mFile), ";stand\r\n" + move + ";stand\r\n" + move);
    EXPECT_EQ(w->plb()->ListIndex(), 0);

    // Dropping a program file imports it byte for byte; a folder first ends the drop.
    QMimeData folderFirst;
    folderFirst.setUrls({QUrl::fromLocalFile(outside.path()), QUrl::fromLocalFile(program)});
    w->plb_DropObject(&folderFirst);
    EXPECT_EQ(w->plb()->topLevelItemCount(), 1);
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(program), QUrl::fromLocalFile(motion)});
    w->plb_DropObject(&drop);
    EXPECT_EQ(column(w->plb(), 1), QStringList({"wave", "dance", "wave"}));
    EXPECT_EQ(readFile(w->GetProgramData(1)->mFile), programBytes);
    EXPECT_EQ(readFile(program), programBytes);
}

TEST_F(ProgramWindowTest, ExportWritesACopyAndLeavesTheEditorsState)
{
    QTemporaryDir outside;
    open();
    typeText("WAIT(1)");
    savePath = outside.filePath("out.TXT");
    EXPECT_TRUE(w->DoFileExport());
    EXPECT_EQ(proposedName, "Program.TXT");  // no row selected
    EXPECT_EQ(readFile(savePath), "WAIT(1)");
    EXPECT_TRUE(w->TestField()->IsDirty());
    EXPECT_EQ(w->plb()->topLevelItemCount(), 0);
    savePath.clear();
    EXPECT_FALSE(w->DoFileExport());
}

TEST_F(ProgramWindowTest, WideAndNarrowLibrary)
{
    writeFile(path("w.TXT"), "");
    writeFile(path("ProgramList.TXT"), "1\n0\n" + listLine("w.TXT", "Walk") + "\n");
    open();
    EXPECT_TRUE(w->plb()->isColumnHidden(3));
    w->ListPA_MouseDown();
    EXPECT_EQ(w->ListPA()->facing(), 0);
    EXPECT_EQ(w->PagePanel1()->width(), w->centralWidget()->width());
    EXPECT_FALSE(w->plb()->isColumnHidden(3));
    EXPECT_EQ(w->plb()->topLevelItem(0)->text(3).size(), 10);
    w->ListPA_MouseDown();
    EXPECT_EQ(w->ListPA()->facing(), 3);
    EXPECT_EQ(w->PagePanel1()->width(), 240);
    EXPECT_TRUE(w->plb()->isColumnHidden(4));
}

TEST_F(ProgramWindowTest, CheckListsDiagnosticsAndTheSizeRow)
{
    open();
    struct Case {
        const char *name;
        QString text;
        QStringList lines;
        QString last;
    };
    const Case cases[] = {
        {"clean", "WAIT(1)", {"", ""}, "ExportSize: 1536 Bytes..."},
        {"empty", "", {"", ""}, "ExportSize: 1536 Bytes..."},
        {"ten lines", QString("WAIT(1)\r\n").repeated(9) + "WAIT(1)", {"", ""}, "ExportSize: 6144 Bytes..."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        w->TestField()->Text(c.text);
        w->DoCheckCode(2);
        EXPECT_EQ(column(w->rlb(), 0), c.lines);
        ASSERT_EQ(w->rlb()->topLevelItemCount(), 2);
        EXPECT_EQ(w->rlb()->topLevelItem(0)->text(1), "Finished the check of the program! No error...");
        EXPECT_EQ(w->rlb()->topLevelItem(1)->text(1), c.last);
    }

    // A program with an error: its row names the line; a click jumps there.
    w->TestField()->Text("WAIT(1)\r\nWAIT(2)\r\nJUMP(NOWHERE)\r\nWAIT(3)\r\n");
    w->DoCheckCode(2);
    ASSERT_GE(w->rlb()->topLevelItemCount(), 2);
    EXPECT_EQ(w->rlb()->topLevelItem(0)->text(0), "3");
    EXPECT_FALSE(w->rlb()->topLevelItem(0)->icon(0).isNull());
    EXPECT_EQ(w->rlb()->topLevelItem(w->rlb()->topLevelItemCount() - 1)->text(1), "ExportSize: 3584 Bytes...");
    // The error's line carries the error icon in the gutter; the other lines none.
    EXPECT_EQ(w->TestField()->LineIcon(2), *Resources::errordata());
    EXPECT_TRUE(w->TestField()->LineIcon(0).isNull());
    EXPECT_TRUE(w->TestField()->LineIcon(3).isNull());
    w->lastLine = 0;
    w->rlb()->setCurrentItem(w->rlb()->topLevelItem(0));
    EXPECT_EQ(w->TestField()->SelText(), "JUMP(NOWHERE)");
    EXPECT_TRUE(w->GoBackForwardCnv(0)->isEnabled());
    EXPECT_FALSE(w->GoBackForwardCnv(1)->isEnabled());
    w->GoBackForwardCnv_Action(0);
    EXPECT_EQ(w->TestField()->SelText(), "WAIT(1)");
    EXPECT_TRUE(w->GoBackForwardCnv(1)->isEnabled());

    // A check after the fix leaves no icon behind.
    const QString fixed = w->TestField()->Text().replace("JUMP(NOWHERE)", "WAIT(2)");
    w->TestField()->Text(fixed);
    w->DoCheckCode(2);
    EXPECT_TRUE(w->TestField()->LineIcon(2).isNull());
    w->TestField()->Text("WAIT(1)\r\nWAIT(2)\r\nJUMP(NOWHERE)\r\nWAIT(3)\r\n");
    w->DoCheckCode(2);

    // Rows without a number do nothing.
    const int selStart = w->TestField()->SelStart();
    w->rlb()->setCurrentItem(w->rlb()->topLevelItem(w->rlb()->topLevelItemCount() - 1));
    EXPECT_EQ(w->TestField()->SelStart(), selStart);
}

TEST_F(ProgramWindowTest, NavigationHistoryRecordsJumps)
{
    open();
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QString("WAIT(%1)\r\n").arg(i);
    w->TestField()->Text(text);
    CustomEditField *f = w->TestField();
    GoBackForwardClass h(f, w->GoBackForwardCnv(0), w->GoBackForwardCnv(1));
    const int line50 = f->CharPosAtLineNum(50) + 3;
    h.SetPos(line50, 10);
    EXPECT_EQ(h.mHist, QList<int32_t>({f->CharPosAtLineNum(10), line50}));
    EXPECT_EQ(h.mCrrNum, 1);
    EXPECT_TRUE(h.mEnableBack);
    EXPECT_FALSE(h.mEnableForward);
    h.Go(0);
    EXPECT_EQ(f->LineNumAtCharPos(f->SelStart()), 10);
    EXPECT_FALSE(h.mEnableBack);
    EXPECT_TRUE(h.mEnableForward);
    // A jump to exactly the place ahead only steps forward.
    h.SetPos(line50, 10);
    EXPECT_EQ(h.mHist.size(), 2);
    EXPECT_EQ(h.mCrrNum, 1);
    // From another line: its start is recorded before the target, and the rest is cut.
    h.Go(0);
    h.SetPos(f->CharPosAtLineNum(30), 20);
    EXPECT_EQ(h.mHist, QList<int32_t>({f->CharPosAtLineNum(10), f->CharPosAtLineNum(20), f->CharPosAtLineNum(30)}));
    EXPECT_EQ(h.mCrrNum, 2);
    // Two jumps to the same offset from its own line keep it twice.
    h.SetPos(f->CharPosAtLineNum(30), 30);
    EXPECT_EQ(h.mHist.last(), f->CharPosAtLineNum(30));
    EXPECT_EQ(h.mHist[h.mHist.size() - 2], f->CharPosAtLineNum(30));
    h.Go(7);
    EXPECT_EQ(h.mCrrNum, 3);
    h.DataClear();
    EXPECT_EQ(h.mCrrNum, -1);
    EXPECT_FALSE(w->GoBackForwardCnv(0)->isEnabled());
    h.Back();  // guarded: nothing to step to
    EXPECT_EQ(h.mCrrNum, -1);

    // A new line in the editor clears the window's own history.
    w->mGoForward->SetPos(line50, 10);
    ASSERT_TRUE(w->GoBackForwardCnv(0)->isEnabled());
    f->SelStart(0);
    f->SelText("WAIT(0)\r\n");
    EXPECT_FALSE(w->GoBackForwardCnv(0)->isEnabled());
}

TEST_F(ProgramWindowTest, RunTextIsTheSelectedLinesWithOneLineEndEach)
{
    open();
    CustomEditField *f = w->TestField();
    f->Text("L1\r\nL2\nL3\r\nL4\r\nL5\r\nL6");
    EXPECT_EQ(w->textToRun(), "L1\r\nL2\nL3\r\nL4\r\nL5\r\nL6");
    f->SelStart(f->CharPosAtLineNum(2) + 1);
    f->SelLength(f->CharPosAtLineNum(4) + 1 - f->SelStart());
    EXPECT_EQ(w->textToRun(), "L3\r\nL4\r\nL5\r\n");
    f->SelStart(f->CharPosAtLineNum(1));
    f->SelLength(1);
    EXPECT_EQ(w->textToRun(), "L2\r\n");
}

TEST_F(ProgramWindowTest, PastedMotionsBecomeProgramText)
{
    QMimeData motion;
    motion.setData(MotionClipboard::kType, MotionClipboard::Encode("wave", true, kPoseLine));
    QString text;
    ASSERT_TRUE(ProgramWindow::motionPaste(motion, text));
    EXPECT_EQ(text, ";stand\r\nMOVE(" + QString("1,").repeated(23) + "5,1200)\r\n");
    QMimeData pose;
    pose.setText(QString::fromLatin1(kPoseLine));
    ASSERT_TRUE(ProgramWindow::motionPaste(pose, text));
    EXPECT_TRUE(text.startsWith(";stand\r\nMOVE("));
    QMimeData plain;
    plain.setText("WAIT(1)");
    EXPECT_FALSE(ProgramWindow::motionPaste(plain, text));
    // Line breaks alone pass the motion check but hold no pose: they are text.
    for (const char *breaks : {"\r\n", "\n", "\r", "\r\n\r\n", "\n\r"}) {
        QMimeData lineBreaks;
        lineBreaks.setText(breaks);
        EXPECT_FALSE(ProgramWindow::motionPaste(lineBreaks, text)) << QByteArray(breaks).toHex(' ').constData();
    }

    open();
    QApplication::clipboard()->setMimeData(new QMimeData);
    QApplication::clipboard()->mimeData(); // settle
    auto *data = new QMimeData;
    data->setData(MotionClipboard::kType, MotionClipboard::Encode("wave", true, kPoseLine));
    QApplication::clipboard()->setMimeData(data);
    w->TestField()->Paste();
    EXPECT_TRUE(w->TestField()->Text().startsWith(";stand\r\nMOVE("));
}

TEST_F(ProgramWindowTest, TransferModeSwitchesThePanelWhenTheTextIsClean)
{
    open();
    typeText("W");
    w->ttb()->TransferItem->setChecked(true);
    w->DoTransferMode(true);
    EXPECT_EQ(w->PagePanel2()->currentIndex(), 0);  // dirty: stays in the editor
    EXPECT_EQ(w->windowTitle(), "Save Program[*]");
    w->DoFileSave(QString());
    EXPECT_EQ(w->PagePanel2()->currentIndex(), 1);
    EXPECT_EQ(w->PagePanel1()->width(), 385);
    EXPECT_EQ(w->PagePanel2()->x(), 385);
    EXPECT_EQ(w->TransferBtn()->y() - 1, 190);
    EXPECT_FALSE(w->mSaveItem->isEnabled());
    EXPECT_FALSE(w->mCheckItem->isEnabled());
    EXPECT_EQ(w->tlb()->topLevelItemCount(), 59);
    w->ttb()->TransferItem->setChecked(false);
    w->DoTransferMode(false);
    EXPECT_EQ(w->PagePanel2()->currentIndex(), 0);
    EXPECT_EQ(w->PagePanel1()->width(), 240);
    EXPECT_TRUE(w->mCheckItem->isEnabled());
    EXPECT_FALSE(w->mDeleteItem->isEnabled());
    EXPECT_EQ(w->windowTitle(), "Program Editor[*]");
}

TEST_F(ProgramWindowTest, QuittingAsksWithoutCancelAndStopsWhileEditsCannotBeSaved)
{
    open();
    w->TestField()->Text(QString::fromUtf8("MOVE(\xf0\x9f\x98\x80)"));
    typeText("1");
    answer = ProgramWindow::SaveAnswer::Save;
    EXPECT_FALSE(App::closeOtherWindows(nullptr));
    EXPECT_FALSE(App::mQuitting);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(messages.size(), 1);

    answer = ProgramWindow::SaveAnswer::DontSave;
    QPointer<ProgramWindow> p(w);
    EXPECT_TRUE(App::closeOtherWindows(nullptr));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p.isNull());
    w = nullptr;
    EXPECT_EQ(prompts, QList<bool>({false, false}));
    App::mQuitting = false;
}

TEST_F(ProgramWindowTest, PoseSendsTheCaretsMoveLineToThePoseEditor)
{
    CMDModule::Initilize();
    QKModule::Initilaize();
    for (int i = 0; i < 24; ++i) {
        PreferModule::gServoMaxMinAngle[0][i] = 0;
        PreferModule::gServoMaxMinAngle[1][i] = 0;
        PreferModule::gServoMaxMinAngle[2][i] = 3000;
        PreferModule::gServoMaxMinAngle[3][i] = 3000;
    }
    std::unique_ptr<PoseWindow> pose(PoseWindow::instance());
    open();
    w->TestField()->Text("WAIT(1)\r\nMOVE(10,-20," + QString("0,").repeated(22) + "760)\r\n");
    w->TestField()->SelStart(w->TestField()->CharPosAtLineNum(1) + 2);
    w->ButtonEnableDisable();
    ASSERT_TRUE(w->mPoseItem->isEnabled());
    w->ttb()->PoseItem->trigger();
    EXPECT_EQ(pose->RelaEF(0)->text(), "10");
    EXPECT_EQ(pose->RelaEF(1)->text(), "-20");
    closeWindow();
}

TEST_F(ProgramWindowTest, DraggedRowsAreRenumberedASecondLaterAndKeepTheirPrograms)
{
    for (const char *f : {"a.TXT", "b.TXT", "c.TXT"})
        writeFile(path(f), QByteArray("WAIT(") + f[0] + ")");
    writeFile(path("ProgramList.TXT"), "3\n2\n" + listLine("a.TXT", "A") + "\n" + listLine("b.TXT", "B") + "\n"
                                           + listLine("c.TXT", "C") + "\n");
    open();
    ASSERT_TRUE(waitRow(2));
    // The row the user drags to the top, as the list moves it (quietly, still selected).
    {
        const QSignalBlocker quiet(w->plb());
        QTreeWidgetItem *moved = w->plb()->takeTopLevelItem(2);
        w->plb()->insertTopLevelItem(0, moved);
        w->plb()->setListIndex(0);
    }
    w->plb_DragReorderRows();
    EXPECT_EQ(column(w->plb(), 0), QStringList({"3", "1", "2"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return column(w->plb(), 0) == QStringList({"1", "2", "3"}); }, 10000));
    EXPECT_EQ(column(w->plb(), 1), QStringList({"C", "A", "B"}));
    EXPECT_EQ(w->mSelProgram, 0);  // still the program in the editor
    EXPECT_EQ(w->GetProgramData(0)->mFile, path("c.TXT"));

    // Even rows are tinted.
    QStyleOptionViewItem option;
    w->plb()->Event_CellBackgroundPaint(&option, 0, 1);
    EXPECT_EQ(option.backgroundBrush.color(), QColor(0xED, 0xF3, 0xFE));
    QStyleOptionViewItem odd;
    w->plb()->Event_CellBackgroundPaint(&odd, 1, 1);
    EXPECT_EQ(odd.backgroundBrush.style(), Qt::NoBrush);
}

TEST_F(ProgramWindowTest, NewProgramButtonSavesTheEditsAndSelectsTheNewRow)
{
    writeFile(path("a.TXT"), "WAIT(1)\r\n");
    writeFile(path("b.TXT"), "WAIT(2)\r\n");
    writeFile(path("ProgramList.TXT"), "2\n0\n" + listLine("a.TXT", "A") + "\n" + listLine("b.TXT", "B") + "\n");
    open();
    ASSERT_TRUE(waitRow(0));
    w->plb()->setListIndex(1);  // a change of program that saved nothing
    typeText("X");
    answer = ProgramWindow::SaveAnswer::Save;
    w->ProgramAddBtn_Action();
    EXPECT_EQ(readFile(path("b.TXT")), "XWAIT(2)\r\n");
    ASSERT_EQ(w->plb()->topLevelItemCount(), 3);
    EXPECT_EQ(w->plb()->topLevelItem(2)->text(1), "Zprogram0000");
    EXPECT_EQ(w->TestField()->Text(), "");
    EXPECT_TRUE(waitRow(2));
    EXPECT_EQ(w->shownEntry(), w->GetProgramData(2));
    EXPECT_EQ(readFile(w->GetProgramData(2)->mFile), "");
}

TEST_F(ProgramWindowTest, SplitterTradesHeightBetweenEditorAndResultList)
{
    open();
    const QRect editor = w->TestField()->geometry();
    const QRect list = w->rlb()->geometry();
    w->tfws()->moveBy(-100);
    EXPECT_EQ(w->TestField()->height(), editor.height() - 100);
    EXPECT_EQ(w->verticalSB()->height(), 536 - 100);
    EXPECT_EQ(w->rlb()->y(), list.y() - 100);
    EXPECT_EQ(w->rlb()->height(), list.height() + 100);
    const int bottom = w->TestField()->geometry().bottom() + 1;
    EXPECT_EQ(w->LineST()->y(), bottom + 2);
    EXPECT_EQ(w->LineJumpEF()->y(), bottom - 1);
    // Never below zero height, and a resize keeps the new division.
    w->tfws()->moveBy(10000);
    EXPECT_EQ(w->rlb()->height(), 0);
    w->tfws()->moveBy(-10000);
    EXPECT_EQ(w->TestField()->height(), 0);
    w->tfws()->moveBy(300);
    const int dividedAt = w->TestField()->height();
    w->resize(w->width() + 50, w->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(w->TestField()->height(), dividedAt);
    EXPECT_EQ(w->TestField()->width(), editor.width() + 50);
}

TEST_F(ProgramWindowTest, SplitterStaysBetweenEditorAndResultListWhenTheWindowIsResized)
{
    // A screen lower than the designed window makes it shorter: the result list moves up
    // with the bottom edge, and the bar must go with it instead of covering its first row.
    open();
    auto topIn = [&](QWidget *c) { return c->mapTo(w, QPoint()).y(); };
    for (int dh : {-40, 60, -120}) {
        SCOPED_TRACE(dh);
        w->resize(w->width(), w->height() + dh);
        QCoreApplication::processEvents();
        const int barTop = topIn(w->tfws());
        EXPECT_LE(barTop + w->tfws()->height(), topIn(w->rlb()));
        EXPECT_GE(barTop, topIn(w->TestField()) + w->TestField()->height());
    }
    // Dragging after a resize still trades height between the two.
    const int listTop = topIn(w->rlb());
    w->tfws()->moveBy(-30);
    EXPECT_EQ(topIn(w->rlb()), listTop - 30);
    EXPECT_LE(topIn(w->tfws()) + w->tfws()->height(), topIn(w->rlb()));
}

TEST_F(ProgramWindowTest, NewProgramsAreSavedWithCrLfAndReadFilesKeepTheirLineEnds)
{
    const struct {
        const char *name;
        std::function<void()> begin;
        QString typed;  // "\r" is a press of Return
        QByteArray saved;
    } cases[] = {
        {"typed into the window's first editor", [] {}, "WAIT(1)\rEND", "WAIT(1)\r\nEND"},
        {"typed into a program added to the library",
         [this] { w->ProgramAddBtn_Action(); }, "WAIT(1)\rEND", "WAIT(1)\r\nEND"},
        {"pasted into a new program, two CRs making one line end",
         [this] {
             w->ProgramAddBtn_Action();
             QApplication::clipboard()->setText("MOVE(1)\nWAIT(2)\r\rEND");
             w->TestField()->Paste();
         },
         "", "MOVE(1)\r\nWAIT(2)\r\nEND"},
        {"typed into a file read with CR line ends",
         [this] {
             writeFile(path("cr.TXT"), "WAIT(1)\rEND");
             ASSERT_TRUE(w->DoFileOpen(path("cr.TXT")));
         },
         "\rX", "WAIT(1)\rEND\rX"},
    };
    open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        w->TestField()->Text(QString());
        w->mFile.clear();
        c.begin();
        CustomEditField *field = w->TestField();
        field->setFocus();
        field->CaretPos(field->TextLength());
        for (const QChar ch : c.typed) {
            if (ch == QLatin1Char('\r'))
                QTest::keyClick(field, Qt::Key_Return);
            else
                QTest::keyClicks(field, QString(ch));
        }
        ASSERT_TRUE(w->DoFileSave(w->mFile));
        EXPECT_EQ(readFile(w->mFile), c.saved);
    }
}

TEST_F(ProgramWindowTest, ADoubleClickOnACheckResultLeavesTheKeyboardInTheEditorOnItsLine)
{
    open();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    CustomEditField *field = w->TestField();
    field->Text("WAIT(1)\r\nWAIT(2)\r\nJUMP(NOWHERE)\r\nWAIT(3)\r\n");
    w->DoCheckCode(2);
    QTreeWidgetItem *row = w->rlb()->topLevelItem(0);
    ASSERT_EQ(row->text(0), "3");
    const QPoint at = w->rlb()->visualItemRect(row).center();
    // Once on a row not yet selected, once on the selected row after the caret went elsewhere.
    for (const char *when : {"first", "again"}) {
        SCOPED_TRACE(when);
        field->setFocus();
        field->SelStart(field->CharPosAtLineNum(0));
        QTest::mouseDClick(w->rlb()->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(field->CaretLine(), 2);
        EXPECT_EQ(field->SelText(), "JUMP(NOWHERE)");
    }
    // Typing the fix goes into that line.
    QTest::keyClicks(QApplication::focusWidget(), "WAIT(4)");
    EXPECT_EQ(field->GetLine(2), "WAIT(4)\r\n");
}

// Clipboards of line breaks alone pasted with Ctrl+V into programs read with each kind of line
// end: they come in as the program's own line ends (two CRs in a row still make one), one
// Ctrl+Z takes the paste back, and a copied pose still becomes program text.
TEST_F(ProgramWindowTest, LineBreaksAlonePastedWithCtrlVTakeTheProgramsLineEnds)
{
    const struct {
        const char *text;
        int lineEnds;
    } clips[] = {
        {"\r\n", 1}, {"\n", 1}, {"\r", 1}, {"\r\n\r\n", 2}, {"\n\n", 2}, {"\r\n\n\r", 3}, {"\r\r", 1},
    };
    const struct {
        const char *kind;
        QByteArray bytes;
        QByteArray lineEnd;
    } documents[] = {
        {"CR LF", "WAIT(1)\r\nEND", "\r\n"},
        {"LF", "WAIT(1)\nEND", "\n"},
        {"CR", "WAIT(1)\rEND", "\r"},
    };
    open();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    CustomEditField *f = w->TestField();
    for (const auto &doc : documents) {
        writeFile(path("p.TXT"), doc.bytes);
        ASSERT_TRUE(w->DoFileOpen(path("p.TXT")));
        for (const auto &clip : clips) {
            SCOPED_TRACE(QString("%1 program, clipboard %2")
                             .arg(doc.kind, QByteArray(clip.text).toHex(' '))
                             .toStdString());
            f->setFocus();
            f->SelStart(4);
            f->SelLength(3);  // "(1)"
            QApplication::clipboard()->setText(QString::fromLatin1(clip.text));
            QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(f->Text().toLatin1(), "WAIT" + doc.lineEnd.repeated(clip.lineEnds) + doc.bytes.mid(7));
            QTest::keyClick(f, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(f->Text().toLatin1(), doc.bytes);
            // The toolbar's Paste button gives the same line ends. It is offered once the
            // window has seen the clipboard hold text.
            f->SelStart(4);
            f->SelLength(3);
            ASSERT_TRUE(QTest::qWaitFor([&] { return w->mPasteItem->isEnabled(); }, 10000));
            w->mPasteItem->trigger();
            EXPECT_EQ(f->Text().toLatin1(), "WAIT" + doc.lineEnd.repeated(clip.lineEnds) + doc.bytes.mid(7));
            QTest::keyClick(f, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(f->Text().toLatin1(), doc.bytes);
        }
    }

    f->CaretPos(f->TextLength());
    QApplication::clipboard()->setText(QString::fromLatin1(kPoseLine));
    QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f->Text(), "WAIT(1)\rEND;stand\r\nMOVE(" + QString("1,").repeated(23) + "5,1200)\r\n");
}

// The user's way of moving a line end: Shift+Right over it, Ctrl+X, Ctrl+V. The program saved
// afterwards holds the bytes it was read with, and Ctrl+Z takes back only the paste.
TEST_F(ProgramWindowTest, ALineEndCutAndPastedBackWithTheKeyboardIsSavedAsItWas)
{
    const struct {
        QByteArray bytes;
        int at;
    } cases[] = {
        {"WAIT(1)\r\nEND\r\n", 7}, {"WAIT(1)\nEND\n", 7},  {"WAIT(1)\rEND\r", 7},
        {"A\r\n\r\n\r\nB", 3},     {"A\n\n\nB", 2},        {"A\r\r\rB", 2},
        {"WAIT(1)\r\nEND\r\n", 12}, {"\r\n", 0},
    };
    open();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    CustomEditField *f = w->TestField();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.toHex(' ').toStdString());
        writeFile(path("p.TXT"), c.bytes);
        ASSERT_TRUE(w->DoFileOpen(path("p.TXT")));
        f->setFocus();
        f->CaretPos(c.at);
        QTest::keyClick(f, Qt::Key_Right, Qt::ShiftModifier);
        const QByteArray lineEnd = f->SelText().toLatin1();
        ASSERT_TRUE(lineEnd == "\r\n" || lineEnd == "\n" || lineEnd == "\r");
        QTest::keyClick(f, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text().toLatin1(), lineEnd);
        const QByteArray cut = f->Text().toLatin1();
        ASSERT_EQ(cut.size(), c.bytes.size() - lineEnd.size());
        // The cut and the paste are two undo steps only when they fall on different ticks.
        const int32_t cutTicks = CustomEditField::Ticks();
        ASSERT_TRUE(QTest::qWaitFor([&] { return CustomEditField::Ticks() != cutTicks; }, 5000));
        QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(f->Text().toLatin1(), c.bytes);
        EXPECT_EQ(f->SelStart(), c.at + lineEnd.size());
        ASSERT_TRUE(w->DoFileSave(path("p.TXT")));
        EXPECT_EQ(readFile(path("p.TXT")), c.bytes);
        QTest::keyClick(f, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(f->Text().toLatin1(), cut);
    }
}
