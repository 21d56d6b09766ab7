// The motion list: its rows and cells, expanding and collapsing, tints and bold rows, the
// in-place editing armed by a second click and disarmed 500 ms later, the double-click that
// sends a pose to the pose editor, header clicks and the enabling of its menu items.

#include "FakeMotionWindow.h"
#include "app/MenuBar1.h"
#include "library/MotionClipboard.h"
#include "library/PoseLine.h"

#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QStyleOptionViewItem>
#include <gtest/gtest.h>

namespace {

using namespace LibraryTest;

// Fixture with no members of its own; list, names, cellCenter, viewport and editing come from
// ListTest.
class MotionList : public ListTest {};

TEST_F(MotionList, RowsCellsAndPoseRows)
{
    // Walk has three poses, Wave is a lone pose lasting "2", and Empty is a motion with no poses.
    openWith({motion("Walk", {"1", "0.5", "0.25"}), pose("Wave", "2"), motion("Empty", {})});
    MotionListBox *l = list();
    ASSERT_EQ(l->ListCount(), 3);
    EXPECT_EQ(names(), (QStringList{"Walk", "Wave", "Empty"}));
    // Top-level motions show their 1-based row number in brackets and lone poses in parentheses,
    // so rows 0, 1 and 2 give "[1]", "(2)" and "[3]".
    EXPECT_EQ(l->Cell(0, 0), "[1]");
    EXPECT_EQ(l->Cell(1, 0), "(2)");
    EXPECT_EQ(l->Cell(2, 0), "[3]");
    // A motion's duration cell is the sum of its poses, 1 + 0.5 + 0.25 = 1.75. A motion without
    // poses shows 0.
    EXPECT_EQ(l->Cell(0, 2), "1.75");
    EXPECT_EQ(l->Cell(1, 2), "2");
    EXPECT_EQ(l->Cell(2, 2), "0");
    EXPECT_EQ(l->RowItem(0)->textAlignment(0) & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(l->Cell(1, 4), l->GetMotionData(1)->ModificationDate());
    EXPECT_EQ(l->Cell(1, 5), l->GetMotionData(1)->ModificationTime());
    // Widths of the three visible columns. Columns 3 to 6, which include the date and time cells
    // read above, stay hidden.
    EXPECT_EQ(l->header()->sectionSize(0), 54);
    EXPECT_EQ(l->header()->sectionSize(1), 150);
    EXPECT_EQ(l->header()->sectionSize(2), 50);
    for (int c = 3; c <= 6; ++c)
        EXPECT_TRUE(l->isColumnHidden(c));

    // Expanding Walk inserts its three pose rows beneath it, raising the count from 3 to 6, and
    // also asks for a save.
    l->setRowExpanded(0, true);
    ASSERT_EQ(l->ListCount(), 6);
    EXPECT_TRUE(saveRequested());  // the folder records the motion as expanded
    const MotionFileClass::Ptr walk = l->GetMotionData(0);
    // Child rows are numbered 1 to 3 and named as the motion name plus the number. Each points
    // back to Walk through ParentMotion, ParentID and PoseNum.
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const MotionFileClass::Ptr p = l->GetMotionData(i);
        EXPECT_EQ(l->Cell(i, 0), QString::number(i));
        EXPECT_EQ(l->Cell(i, 1), "Walk" + QString::number(i));
        EXPECT_EQ(p->ParentMotion.lock(), walk);
        EXPECT_EQ(p->ParentID, walk->ID());
        EXPECT_EQ(p->PoseNum, i);
    }
    // Row 2 is Walk's second pose at 0.5, and the lone Wave moves down to row 4.
    EXPECT_EQ(l->Cell(2, 2), "0.5");
    EXPECT_EQ(l->Cell(3, 1), "Walk3");
    EXPECT_EQ(l->Cell(4, 1), "Wave");

    // reorderTimer is stopped before each step so the next saveRequested check reflects only that
    // step.
    window->reorderTimer.stop();
    l->setRowExpanded(5, true);  // a motion without poses: no rows, still a write-back
    EXPECT_EQ(l->ListCount(), 6);
    EXPECT_TRUE(l->Expanded(5));
    EXPECT_TRUE(saveRequested());

    window->reorderTimer.stop();
    // Collapsing removes the child items as well as the rows, returning to three rows.
    l->setRowExpanded(0, false);
    EXPECT_EQ(l->ListCount(), 3);
    EXPECT_EQ(l->RowItem(0)->childCount(), 0);
    EXPECT_TRUE(saveRequested());

    // -1 is no row. -2 is the selected row and is null when nothing is selected. 3 is past the end
    // once Walk is collapsed.
    EXPECT_EQ(l->GetMotionData(-1), nullptr);
    l->setListIndex(-1);
    EXPECT_EQ(l->GetMotionData(-2), nullptr);
    EXPECT_EQ(l->GetMotionData(3), nullptr);
    l->setListIndex(1);
    EXPECT_EQ(l->GetMotionData(-2)->Name(), "Wave");
}

TEST_F(MotionList, ExpandedMotionsAreShownExpandedAndWrittenSo)
{
    // Walk opens expanded because of the fourth argument, giving Walk, its two poses and Run: four
    // rows.
    openWith({motion("Walk", {"1", "1"}, "", true), motion("Run", {"1"})});
    EXPECT_TRUE(list()->Expanded(0));
    EXPECT_EQ(list()->ListCount(), 4);
    EXPECT_EQ(list()->Cell(3, 1), "Run");
    // Run sits at row 3 below Walk's poses. The two toggles leave Walk closed and Run open, and
    // that final state is what gets written.
    list()->setRowExpanded(3, true);
    list()->setRowExpanded(0, false);
    const QByteArray file = writtenFolder();
    EXPECT_TRUE(file.contains("Walk<-- / -->"));
    EXPECT_TRUE(file.contains("<-- / -->1<-- / -->0<-- / --><-- / -->1<-- / -->0\r\n"));  // Walk closed
    EXPECT_TRUE(file.contains("<-- / -->1<-- / -->0<-- / --><-- / -->0<-- / -->1\r\n"));  // Run open
}

// A motion of one pose read back from its folder file shows that pose under it, where its
// duration can be edited like any other.
TEST_F(MotionList, AMotionOfOnePoseShowsItsPose)
{
    // Opened expanded, a one-pose motion gives two rows: itself and its pose "One1".
    openWith({motion("One", {"0.5"}, "", true)});
    MotionListBox *l = list();
    ASSERT_EQ(l->ListCount(), 2);
    EXPECT_EQ(l->Cell(1, 1), "One1");
    EXPECT_EQ(l->Cell(0, 2), "0.5");
    // Retyping the pose's duration as 2 updates the motion's sum row at once.
    l->setCell(1, 2, "2");
    l->Event_CellLostFocus(1, 2);
    EXPECT_EQ(l->Cell(0, 2), "2");
    // MotionReorder writes the folder. A MotionDataClass built afterwards reads one motion of one
    // pose whose total is 2.
    l->MotionReorder();
    EXPECT_TRUE(writtenFolder().contains("One<-- / -->"));
    MotionDataClass again;
    ASSERT_EQ(again.mFolder[0]->mMotion.size(), 1);
    EXPECT_DOUBLE_EQ(again.mFolder[0]->mMotion[0]->TotalDuration(), 2);
}

TEST_F(MotionList, TintsAndBoldRows)
{
    openWith({motion("Walk", {"1", "1"}, "20240101000030", true), pose("Solo", "1", "20240101000045")});
    MotionListBox *l = list();
    // Runs both paint hooks on one option for column 1: background first, then text.
    auto style = [l](int32_t row) {
        QStyleOptionViewItem option;
        l->Event_CellBackgroundPaint(&option, row, 1);
        l->Event_CellTextPaint(&option, row, 1);
        return option;
    };
    // Child rows take their parent's tint, and only top-level rows are bold, as the table below
    // expects.
    const QColor walkTint = QColor::fromHsvF(30 / 60.0f, 0.07f, 1.0f);
    const QColor soloTint = QColor::fromHsvF(45 / 60.0f, 0.07f, 1.0f);
    struct Row {
        int32_t row;
        QColor tint;
        bool bold;
    } rows[] = {{0, walkTint, true}, {1, walkTint, false}, {2, walkTint, false}, {3, soloTint, true}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.row);
        const QStyleOptionViewItem option = style(r.row);
        EXPECT_EQ(option.backgroundBrush.color(), r.tint);
        EXPECT_EQ(option.font.bold(), r.bold);
    }

    // What the user sees: the tint in an unselected row, stripes past the end on even rows.
    l->setListIndex(-1);
    // Dropping the selection and focus keeps the highlight from covering the tint in the grab.
    l->clearFocus();
    const QImage shot = l->viewport()->grab().toImage();
    const QRect lastRow = l->visualItemRect(l->RowItem(3));
    // Samples the middle of Wave's name cell, whose painted pixel must equal its tint.
    EXPECT_EQ(QColor(shot.pixel(l->visualRect(l->indexFromItem(l->RowItem(3), 1)).center())).rgb(), soloTint.rgb());
    const int h = lastRow.height();
    // Half a row and one and a half rows below the last row fall in the first two empty row slots.
    const QPoint even(5, lastRow.bottom() + h / 2 + 1);      // row 4
    const QPoint odd(5, lastRow.bottom() + h + h / 2 + 1);   // row 5
    EXPECT_EQ(QColor(shot.pixel(even)), QColor(0xED, 0xF3, 0xFE));
    EXPECT_NE(QColor(shot.pixel(odd)), QColor(0xED, 0xF3, 0xFE));
}

// ---- in-place editing ----

TEST_F(MotionList, ArmingStateMachine)
{
    openWith({motion("Walk", {"1", "1"}, "", true), pose("Wave")});
    MotionListBox *l = list();
    // setListIndex records the row in mSelCellNum without arming it.
    l->setListIndex(3);
    EXPECT_EQ(l->mSelCellNum, 3);
    EXPECT_EQ(l->mSelCellNum2, -1);  // remembered, not armed

    struct Row {
        const char *what;
        int32_t armed;
        int32_t row;
        int column;
        bool editable;
    } rows[] = {
        {"not armed", -1, 3, 1, false},
        {"armed: name", 3, 3, 1, true},
        {"armed: pose duration", 3, 3, 2, true},
        {"armed: number column", 3, 3, 0, false},
        {"another row than the armed one", 3, 1, 1, false},
        {"armed motion: name", 0, 0, 1, true},
        {"armed motion: its duration is a sum", 0, 0, 2, false},
        {"armed pose of a motion: duration", 1, 1, 2, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        l->mSelCellNum2 = r.armed;
        // Stopped before each click so isActive proves that this click started the timer.
        l->mEditModeTimer->stop();
        l->Event_CellClick(r.row, r.column);
        EXPECT_EQ(l->CellEditable(r.row, r.column), r.editable);
        EXPECT_TRUE(l->mEditModeTimer->isActive());  // every click restarts the timer
        // Every other cell of the first three columns stays closed, so arming opens at most one
        // cell.
        for (int32_t other = 0; other < l->ListCount(); ++other)
            for (int c = 0; c < 3; ++c) {
                if (other != r.row || c != r.column) {
                    EXPECT_FALSE(l->CellEditable(other, c));
                }
            }
    }

    // Once the timer has fired, the row that was armed no longer opens.
    l->mSelCellNum2 = 3;
    l->mEditModeTimer->start();
    ASSERT_TRUE(QTest::qWaitFor([l] { return l->mSelCellNum2 == -1; }, 2000));
    l->Event_CellClick(3, 1);
    EXPECT_FALSE(l->CellEditable(3, 1));
}

TEST_F(MotionList, ASecondClickArmsAndOpensTheNameThenTheTimerDisarms)
{
    openWith({pose("Wave"), pose("Bow")});
    MotionListBox *l = list();
    // The first click on Bow's name cell selects row 1 without arming it.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, cellCenter(1));
    EXPECT_EQ(l->ListIndex(), 1);
    EXPECT_EQ(l->mSelCellNum2, -1);
    // The wait lets any editor that a stray arm would open appear before the check.
    QTest::qWait(100);
    EXPECT_FALSE(editing());  // the first click only selects

    // The clock starts at the second click, so elapsed measures arming to disarming.
    QElapsedTimer clock;
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, cellCenter(1));
    clock.start();
    EXPECT_EQ(l->mSelCellNum2, 1);  // armed
    ASSERT_TRUE(QTest::qWaitFor([this] { return editing(); }, 2000));
    ASSERT_TRUE(QTest::qWaitFor([l] { return l->mSelCellNum2 == -1; }, 2000));  // disarmed ...
    // 450 leaves slack below the 500 ms interval.
    EXPECT_GE(clock.elapsed(), 450);                                          // ... 500 ms later
    EXPECT_TRUE(editing());  // an open editor stays open

    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Curtsey");
    // The tab becomes a space in the stored name, and the count of tabs in PoseData stays as the
    // test expects.
    editor->insert("\tnow");  // a pasted tab
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !editing(); }, 2000));  // the commit is queued
    EXPECT_EQ(l->GetMotionData(1)->Name(), "Curtsey now");
    EXPECT_EQ(l->GetMotionData(1)->PoseData().count('\t'), 28);
    EXPECT_EQ(l->Cell(1, 1), "Curtsey now");
    // The commit clears both tracking fields.
    EXPECT_EQ(l->mSelCellNum, -1);
    EXPECT_EQ(l->mSelCellNum2, -1);
    // A rename is written back as any other change, without waiting for the next one.
    EXPECT_TRUE(saveRequested());
    EXPECT_TRUE(writtenFolder().contains("Curtsey now<-- / -->"));
}

TEST_F(MotionList, ADoubleClickOnTheSelectedRowSendsThePoseAndOpensNoEditor)
{
    // The fake pose window is installed through the global gPw and records each pose handed to it.
    FakePoseWindow poseWindow;
    QKModule::gPw = &poseWindow;
    openWith({pose("Wave"), motion("Walk", {"1", "1"})});
    MotionListBox *l = list();
    // This click selects row 0, so the double-click below lands on an already selected row.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, cellCenter(0));
    // A double-click: press, release, double-click, release.
    QTest::mousePress(viewport(), Qt::LeftButton, {}, cellCenter(0));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, cellCenter(0));
    // The double-click event is built by hand and sent straight to the viewport.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, cellCenter(0), viewport()->mapToGlobal(cellCenter(0)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport(), &dbl);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, cellCenter(0));
    // The wait runs past the point where an armed edit would open, so editing() being false means
    // none opened.
    QTest::qWait(150);
    EXPECT_FALSE(editing());
    ASSERT_EQ(poseWindow.applied.size(), 1);
    EXPECT_EQ(poseWindow.applied[0], l->GetMotionData(0)->PoseData());

    // A motion row sends nothing, nor does a pose row while the pose editor is closed.
    l->setListIndex(1);
    // Row 1 is the motion Walk. Then gPw is cleared before row 0's double-click, so neither call
    // adds to applied.
    l->DoubleClick();
    QKModule::gPw = nullptr;
    l->setListIndex(0);
    l->DoubleClick();
    EXPECT_EQ(poseWindow.applied.size(), 1);
}

TEST_F(MotionList, DurationsTypedInPlace)
{
    // Walk is expanded with poses of 1 and 0.5 at rows 1 and 2, and Wave lasting 2 is at row 3.
    openWith({motion("Walk", {"1", "0.5"}, "", true), pose("Wave", "2")});
    MotionListBox *l = list();
    struct Row {
        const char *typed;
        const char *cell;
        double seconds;
    } rows[] = {
        {"0.75", "0.75", 0.75},
        {"\uFF11.\uFF15", "1.5", 1.5},       // full-width digits
        {"\u30FC\uFF12", "-2", -2},          // the long vowel mark as minus
        {"", "1", 1},
        {"abc", "1", 1},
        {"1e3", "1", 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.typed);
        // Each row retypes the duration of Walk's first pose and commits it through lost focus.
        l->setCell(1, 2, QString::fromUtf8(r.typed));
        l->Event_CellLostFocus(1, 2);
        EXPECT_EQ(l->Cell(1, 2), r.cell);
        EXPECT_DOUBLE_EQ(l->GetMotionData(1)->PoseDuration(), r.seconds);
        // The motion's row shows the new sum at once.
        EXPECT_EQ(l->Cell(0, 2), QString::fromLatin1(PoseLine::durationCellText(r.seconds + 0.5)));
    }
    // The last value committed, 1, is the final tab-separated field of the pose data.
    EXPECT_TRUE(l->GetMotionData(1)->PoseData().endsWith("\t1\t"));

    // By mouse: second click in the duration cell of the top-level pose.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, cellCenter(3, 2));
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, cellCenter(3, 2));
    ASSERT_TRUE(QTest::qWaitFor([this] { return editing(); }, 2000));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    editor->insert(QStringLiteral("\uFF13"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !editing(); }, 2000));
    EXPECT_EQ(l->Cell(3, 2), "3");
    EXPECT_DOUBLE_EQ(l->GetMotionData(3)->PoseDuration(), 3);
}

TEST_F(MotionList, AHeaderClickNeverReorders)
{
    openWith({pose("b"), pose("a"), pose("c")});
    const QHeaderView *header = list()->header();
    // The click lands 10 pixels into column 1's header. The order stays as loaded while
    // Event_HeaderPressed reports true for that column.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionPosition(1) + 10, header->height() / 2));
    EXPECT_EQ(names(), (QStringList{"b", "a", "c"}));
    EXPECT_TRUE(list()->Event_HeaderPressed(1));
}

// ---- menu enabling ----

TEST_F(MotionList, MenuItemsFollowSelectionWindowAndClipboard)
{
    openWith({pose("Wave")});
    MotionListBox *l = list();
    // Reads the state that Event_EnableMenuItems sets on the menu bar singleton's items.
    auto enabled = [](const char *name) { return MenuBar1::instance()->item(name)->isEnabled(); };
    // These items need a selected row.
    const char *selectionItems[] = {"FileExport", "EditCut", "EditCopy", "EditClear", "EditDuplicate"};

    l->setListIndex(-1);
    l->Event_EnableMenuItems();
    for (const char *item : selectionItems)
        EXPECT_FALSE(enabled(item)) << item;
    // Undo follows mBackFolder, not the selection.
    EXPECT_FALSE(enabled("EditUndo"));
    l->setListIndex(0);
    // With only toolItems 1 and 3 set, exactly Overwrite and Execute come on.
    window->toolItems[1] = true;
    window->toolItems[3] = true;
    l->Event_EnableMenuItems();
    for (const char *item : selectionItems)
        EXPECT_TRUE(enabled(item)) << item;
    EXPECT_FALSE(enabled("ToolMotionAddMenu"));
    EXPECT_TRUE(enabled("ToolMotionOverwriteMenu"));
    EXPECT_FALSE(enabled("ToolMotionPoseMenu"));
    EXPECT_TRUE(enabled("ToolExecuteMenu"));

    // Giving the window a back folder is what turns Undo on.
    window->mBackFolder = std::make_shared<MotionFolderClass>("F", "1");
    l->Event_EnableMenuItems();
    EXPECT_TRUE(enabled("EditUndo"));

    struct Row {
        const char *what;
        QString text;        // "-" for no text at all
        bool motion;         // a "MyMO" item beside it
        bool paste;
    } rows[] = {
        {"nothing", "-", false, false},
        {"plain text", "hello", false, false},
        {"plain text beats MyMO", "hello", true, false},
        {"MyMO alone", "-", true, true},
        {"pose line", QString::fromUtf8(poseLine("p")), false, true},
        {"program text", "MOVE(0,0)", false, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // QClipboard::setMimeData takes ownership of the QMimeData.
        auto *data = new QMimeData;
        if (r.text != "-")
            data->setText(r.text);
        if (r.motion)
            data->setData("MyMO", MotionClipboard::Encode("m", true, poseLine("p") + "\r\n"));
        QGuiApplication::clipboard()->setMimeData(data);
        l->Event_EnableMenuItems();
        EXPECT_EQ(enabled("EditPaste"), r.paste);
    }
    // The list claims EditPaste but leaves EditSelectAll to other handlers.
    EXPECT_TRUE(l->handlesMenuItem("EditPaste"));
    EXPECT_FALSE(l->handlesMenuItem("EditSelectAll"));
}

} // namespace
