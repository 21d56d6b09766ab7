// The motion window's frame: size limits, controls at their places, the toolbar and its
// enabling rules, the menus, the folder pane shown and hidden, one window at a time.

#include "MotionFixture.h"

#include "app/LocalizeModule.h"
#include "app/MenuBar1.h"
#include "app/MyPicBtnClass.h"
#include "motion/MotionToolbar.h"
#include "pose/PoseControls.h"
#include "robotdata/WindowLinks.h"

#include <QAction>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QToolTip>

using namespace MotionTest;

namespace {

// Stands in for the pose editor's link. It counts ButtonEnableDisable calls so the tests can see
// when the motion window asks the pose editor to refresh, ignores every other request, and reports
// that the online item is not pushed.
class FakePose : public PoseWindowLink {
public:
    int refreshes = 0;
    void ButtonEnableDisable() override { ++refreshes; }
    void StartTeachingWait() override {}
    bool onlineItemPushed() const override { return false; }
    void setLockCB(int, bool) override {}
    void setRotEF(int, const QString &) override {}
    void setTorqEF(int, const QString &) override {}
};

// Maps the control's top-left corner into central-widget coordinates and keeps its size, so
// expected rectangles do not depend on the frame or title bar. A negative right edge means the
// control lies wholly left of the visible area.
QRect inContent(MotionWindow *w, QWidget *c)
{
    return QRect(c->mapTo(w->centralWidget(), QPoint(0, 0)), c->size());
}

} // namespace

TEST_F(MotionWindowTest, OpensWithItsControlsAtTheirPlaces)
{
    // Set before open() so the window starts with the folder pane closed, which the placement
    // table below assumes.
    PreferModule::gMotionWindowFolderOpen = 0;
    open();
    EXPECT_EQ(w->windowTitle(), "Motion Editor");
    EXPECT_EQ(w->centralWidget()->size(), QSize(270, 400));
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(MotionWindow::instance(), w.data());

    // Each control is paired with its rectangle in central-widget coordinates. The hidden list
    // buttons and ListPA1 sit at negative coordinates, outside what the user sees.
    struct Case {
        QWidget *control;
        QRect rect;
    } cases[] = {
        {w->MotionPP(), {0, 0, 270, 400}},         {w->mlb(), {0, 25, 270, 360}},
        {w->ListPA(), {3, 9, 10, 10}},             {w->FolderNameLV(), {15, 7, 85, 16}},
        {w->MotionAddBtn(), {105, 5, 16, 16}},     {w->MotionDeleteBtn(), {125, 5, 16, 16}},
        {w->DuplicateBB(), {480, -81, 16, 16}},    {w->ExcuteBB(), {452, -81, 16, 16}},
        {w->ListPA1(), {-34, -22, 10, 10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        EXPECT_EQ(inContent(w, c.control), c.rect);
    }
    EXPECT_LT(inContent(w, w->DataPP()).right(), 0);  // the folder pane is out of sight
    EXPECT_EQ(w->FolderNameLV()->text(), "Untitled");
    EXPECT_FALSE(w->MotionDeleteBtn()->isEnabled());
    EXPECT_FALSE(w->DuplicateBB()->isEnabled());
    // None of the five timers may run straight after opening; the objectName in the message tells
    // which one failed.
    for (QTimer *t : {w->FolderReorderTimer(), w->MotionReorderTimer(), w->SelFolderTimer(), w->WaitOnlineTimer(),
                      w->RnTimer()})
        EXPECT_FALSE(t->isActive()) << t->objectName().toStdString();
    EXPECT_EQ(w->WaitOnlineTimer()->interval(), 250);

    // Headings are checked by column index; column 3, "Note", is present but hidden.
    const QStringList headings{"No.", "Name", "t (sec)", "Note", "Date", "Time", "Type"};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(list()->headerItem()->text(c), headings[c]);
    EXPECT_EQ(list()->columnWidth(1), 150);
    EXPECT_TRUE(list()->isColumnHidden(3));
    EXPECT_EQ(w->flb()->headerItem()->text(0), "Folder");

    // The user cannot make it narrower than 270, wider than 390 or lower than 100.
    w->resize(1000, 10);
    // Lets the resize be applied before sizes are read. Asking for 1000 by 10 clamps to 390 by
    // 100. The list keeps its 25-pixel top and 15-pixel bottom margins from the 400-high layout,
    // so 100 - 25 - 15 = 60.
    QCoreApplication::processEvents();
    EXPECT_EQ(w->centralWidget()->width(), 390);
    EXPECT_EQ(w->centralWidget()->height(), 100);
    EXPECT_EQ(w->mlb()->height(), 60);  // the list follows the window's bottom edge
    w->resize(10, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->centralWidget()->width(), 270);
}

TEST_F(MotionWindowTest, ToolbarHoldsItsSixItemsFoundByName)
{
    open();
    MotionToolbar *bar = w->mtb();
    ASSERT_EQ(bar->Count(), 6);
    const QStringList names{"NewItem", "OverItem", "ApplyItem", "ToolItem5", "ExecuteItem", "StopItem"};
    // The fourth entry is the separator, whose caption is compared as it stands.
    const QStringList captions{"Add", "Overwrite", "Pose", "名称未設定", "Execute", "Stop"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(bar->Item(i)->objectName(), names[i]);
        EXPECT_EQ(bar->Item(i)->text(), captions[i]);
    }
    EXPECT_TRUE(bar->Item(3)->isSeparator());
    EXPECT_EQ(w->mNewItem, bar->NewItem);
    EXPECT_EQ(w->mStopItem, bar->StopItem);
    EXPECT_EQ(bar->NewItem->toolTip(), "Read pose newly...");
    EXPECT_EQ(bar->ApplyItem->toolTip(), "Apply pose to pose editor...");
    // Execute and Stop show no tip at all, not even their caption.
    for (QAction *item : {bar->ExecuteItem, bar->StopItem}) {
        QWidget *button = bar->buttonOf(item);
        ASSERT_TRUE(button);
        // A ToolTip help event is sent straight to each button, the same event Qt sends on hover,
        // so the check does not depend on timing or mouse position.
        QHelpEvent tip(QEvent::ToolTip, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
        QCoreApplication::sendEvent(button, &tip);
        EXPECT_FALSE(QToolTip::isVisible());
    }
}

TEST_F(MotionWindowTest, ToolbarStateFollowsPoseEditorSelectionAndLink)
{
    // Folder F holds row 0, a pose with one line, and row 1, a motion with two lines; rows are
    // told apart by the flag passed to entry.
    writeLibrary({{"F", entry("pose", "11", false, {poseLine("pose")}) + entry("mot", "12", true, {poseLine("a"), poseLine("b")})}});
    open();
    FakePose pose;
    ControllerWindow *cw = ControllerWindow::instance();
    struct Case {
        const char *what;
        bool poseOpen;
        int row;
        int32_t request;
        bool busy;
        // The order matches the got array built below: New, Over, Apply, Execute, Stop.
        std::array<bool, 5> enabled;  // New, Over, Apply, Execute, Stop
    } cases[] = {
        {"no row, pose editor open, idle", true, -1, 0, false, {true, false, false, false, true}},
        {"pose row, pose editor closed", false, 0, 0, false, {false, false, true, true, true}},
        {"pose row, pose editor open", true, 0, 0, false, {true, true, true, true, true}},
        {"motion row", true, 1, 0, false, {true, false, false, true, true}},
        {"busy", true, 0, 0, true, {false, false, false, false, false}},
        {"another request running", true, 0, 100, false, {true, true, true, false, false}},
        {"execute command being sent", true, 0, 170, false, {false, false, false, false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every input is set again on each pass, so cases do not depend on one another. Request
        // 170 disables all five items like busy does, while request 100 disables only Execute and
        // Stop.
        QKModule::gPw = c.poseOpen ? &pose : nullptr;
        list()->setListIndex(c.row);
        cw->mRequest = c.request;
        w->ButtonEnableDisable(c.busy);
        const std::array<bool, 5> got{w->mNewItem->isEnabled(), w->mOverItem->isEnabled(), w->mApplyItem->isEnabled(),
                                      w->mExecuteItem->isEnabled(), w->mStopItem->isEnabled()};
        EXPECT_EQ(got, c.enabled);
    }
    // The globals are reset so that the checks below and later tests see no controller request and
    // no pose editor.
    cw->mRequest = 0;
    QKModule::gPw = nullptr;

    // The hidden list buttons and the delete button follow the selection.
    list()->setListIndex(0);
    EXPECT_TRUE(w->DuplicateBB()->isEnabled());
    EXPECT_TRUE(w->ExcuteBB()->isEnabled());
    EXPECT_TRUE(w->MotionDeleteBtn()->isEnabled());
    list()->setListIndex(-1);
    EXPECT_FALSE(w->DuplicateBB()->isEnabled());
    EXPECT_FALSE(w->MotionDeleteBtn()->isEnabled());
}

TEST_F(MotionWindowTest, MenusAreEnabledAndRoutedByTheWindow)
{
    writeLibrary({{"F", entry("pose", "11", false, {poseLine("pose")})}});
    open();
    w->setFocus();
    // Menu enabling is asked for explicitly. Import and Stop are on with no selection; Export
    // turns on only after a row is selected and enabling runs again.
    w->Event_EnableMenuItems();
    EXPECT_TRUE(FileImport()->isEnabled());
    EXPECT_TRUE(ToolStopMenu()->isEnabled());
    EXPECT_FALSE(FileExport()->isEnabled());
    list()->setListIndex(0);
    w->Event_EnableMenuItems();
    EXPECT_TRUE(FileExport()->isEnabled());

    // Export writes the selected row even when the list does not hold the focus.
    const QString path = QDir::tempPath() + "/zorvane-export-" + QString::number(QCoreApplication::applicationPid()) + ".txt";
    // The static dialog hook returns the temporary path so no dialog opens. It is cleared
    // afterwards so later tests get the default hook back.
    MotionListBox::saveDialog = [&](QWidget *, const QString &) { return path; };
    EXPECT_TRUE(w->menuAction("FileExport"));
    MotionListBox::saveDialog = {};
    EXPECT_EQ(readFile(path), poseLine("pose"));
    QFile::remove(path);
    // The window claims the stop menu item but leaves EditCopy to others.
    EXPECT_TRUE(w->handlesMenuItem("ToolStopMenu"));
    EXPECT_FALSE(w->handlesMenuItem("EditCopy"));
}

TEST_F(MotionWindowTest, FolderPaneShowsAndHidesAndTheChoiceIsKept)
{
    PreferModule::gMotionWindowFolderOpen = 0;
    open();
    EXPECT_EQ(w->ListPA()->facing, int(PosePopupArrow::Right));
    // A click on the folder name label opens the pane, stores 1 in the preference and turns the
    // arrow to face left.
    QTest::mouseClick(w->FolderNameLV(), Qt::LeftButton);
    EXPECT_EQ(PreferModule::gMotionWindowFolderOpen, 1);
    EXPECT_EQ(w->ListPA()->facing, int(PosePopupArrow::Left));
    EXPECT_EQ(inContent(w, w->DataPP()).topLeft(), QPoint(0, 0));
    // The pane is 120 wide and pushes the motion panel right by 120. The window stays 270 wide;
    // after widening to 390 the list gets 390 - 120 = 270.
    EXPECT_EQ(inContent(w, w->flb()), QRect(0, 25, 120, 360));
    EXPECT_EQ(inContent(w, w->FolderDeleteBtn()).topLeft(), QPoint(25, 5));
    EXPECT_EQ(inContent(w, w->MotionPP()).left(), 120);
    EXPECT_EQ(w->centralWidget()->width(), 270);  // showing does not widen the window
    w->resize(390, w->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(w->mlb()->width(), 270);

    // Passing 0 hides the pane and narrows the window back to 270. Passing 5 is stored unchanged,
    // the arrow faces right, and the preference key appears in the saved preference text.
    w->DoMotionListWide(0);  // hiding narrows the window back
    QCoreApplication::processEvents();
    EXPECT_EQ(w->centralWidget()->width(), 270);
    EXPECT_LT(inContent(w, w->DataPP()).right(), 0);
    w->DoMotionListWide(5);
    EXPECT_EQ(PreferModule::gMotionWindowFolderOpen, 5);
    EXPECT_EQ(w->ListPA()->facing, int(PosePopupArrow::Right));
    EXPECT_TRUE(PreferModule::PreferText().contains("MotionWindowFolderOpen"));
}

TEST_F(MotionWindowTest, OpeningAndClosingRegisterTheWindowAndWriteTheLibrary)
{
    FakePose pose;
    QKModule::gPw = &pose;
    open();
    // While the window is open the global motion-window link points at it, and opening has already
    // asked the pose editor to refresh.
    EXPECT_EQ(QKModule::gMw, static_cast<MotionWindowLink *>(w.data()));
    EXPECT_GE(pose.refreshes, 1);
    const int before = pose.refreshes;
    // Nothing changed, but the index removed meanwhile is no longer on disk: the close
    // writes it again.
    QFile::remove(indexFile());
    w->close();
    // Runs the pending deleteLater so the guarded pointer w becomes null. Closing also clears the
    // global link and asks the pose editor to refresh once more.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(QFile::exists(indexFile()));
    EXPECT_EQ(QKModule::gMw, nullptr);
    EXPECT_GT(pose.refreshes, before);
    EXPECT_TRUE(w.isNull());
    // Cleared so the reopened window and later tests see no pose editor.
    QKModule::gPw = nullptr;

    // A new request makes a new window that reads the library again.
    open();
    EXPECT_EQ(QKModule::gMw, static_cast<MotionWindowLink *>(w.data()));
}

TEST_F(MotionWindowTest, EveryToolbarItemFitsTheNarrowestWindow)
{
    PreferModule::gMotionWindowFolderOpen = 0;
    // With the pane closed the window is at its narrowest, 270; each of the five non-separator
    // buttons must be visible and end within the window's width.
    open();
    for (QAction *item : {w->mtb()->NewItem, w->mtb()->OverItem, w->mtb()->ApplyItem, w->mtb()->ExecuteItem,
                          w->mtb()->StopItem}) {
        QWidget *button = w->mtb()->buttonOf(item);
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->isVisible()) << item->objectName().toStdString();
        EXPECT_LE(button->geometry().right(), w->width()) << item->objectName().toStdString();
    }
}

TEST_F(MotionWindowTest, CloseShortcutClosesTheWindowFromItsList)
{
    writeLibrary({{"F", entry("pose", "11", false, {poseLine("pose")})}});
    open();
    w->activateWindow();
    // The window must really be active, or the key click would not reach the shortcut.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    list()->setFocus();
    list()->setListIndex(0);
    // The menu bar's enabling runs with the list focused and a row selected, and FileClose must
    // come out enabled before Ctrl+W is sent to the list.
    MenuBar1::instance()->enableMenuItems();
    ASSERT_TRUE(MenuBar1::instance()->item("FileClose")->isEnabled());
    QTest::keyClick(list(), Qt::Key_W, Qt::ControlModifier);
    // The close deletes the window later, so deferred deletions are run before the pointer is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}
