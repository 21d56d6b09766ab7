// The folder list: the bold selected row, renaming a folder in place (armed by a second
// click, written to the folder's file at once), the Cut and Copy enabling, the folder of a
// row, header clicks and reordering by dragging.

#include "FakeMotionWindow.h"
#include "app/MenuBar1.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <gtest/gtest.h>

namespace {

using namespace LibraryTest;

// Fixture whose helpers all read the fake window's folder box, so openWith must run before any of
// them.
class FolderList : public ListTest {
protected:
    MotionFolderBox *folders() const { return window->flb; }
    // Centre of a row's visual rect in viewport coordinates, the point the mouse helpers click or
    // drop on.
    QPoint rowCenter(int32_t row) const { return folders()->visualItemRect(folders()->RowItem(row)).center(); }
    // Column 0 of every row in display order, so one comparison checks both the names and their
    // order.
    QStringList folderNames() const
    {
        QStringList out;
        for (int32_t r = 0; r < folders()->ListCount(); ++r)
            out << folders()->Cell(r, 0);
        return out;
    }
    // True while an in-place editor is open: a QLineEdit inside the folder box holds focus only
    // during editing.
    bool renaming() const
    {
        QWidget *focus = QApplication::focusWidget();
        return qobject_cast<QLineEdit *>(focus) && folders()->isAncestorOf(focus);
    }
};

TEST_F(FolderList, TheSelectedRowIsBoldAndNamesItsFolder)
{
    openWith({pose("p")}, {"Second", "Third"});
    MotionFolderBox *f = folders();
    // openWith puts its own folder "F" first, and the extra names follow in the order given.
    EXPECT_EQ(folderNames(), (QStringList{"F", "Second", "Third"}));
    f->setListIndex(1);
    for (int32_t row = 0; row < 3; ++row) {
        QStyleOptionViewItem option;
        f->Event_CellTextPaint(&option, row, 0);
        EXPECT_EQ(option.font.bold(), row == 1) << row;
    }
    // -2 asks for the selected row's folder, so with row 1 selected it gives "Second". Row 3 is
    // past the last row and -1 is no row, so both give null.
    EXPECT_EQ(f->GetFolderData(-2)->mName, "Second");
    EXPECT_EQ(f->GetFolderData(2)->mID, "3");
    EXPECT_EQ(f->GetFolderData(3), nullptr);
    EXPECT_EQ(f->GetFolderData(-1), nullptr);

    f->Event_EnableMenuItems();
    EXPECT_TRUE(EditCut()->isEnabled());
    EXPECT_TRUE(EditCopy()->isEnabled());
    // With nothing selected, the -2 lookup is null and Cut and Copy turn off. The box then does
    // not claim EditCut at all.
    f->setListIndex(-1);
    EXPECT_EQ(f->GetFolderData(-2), nullptr);
    f->Event_EnableMenuItems();
    EXPECT_FALSE(EditCut()->isEnabled());
    EXPECT_FALSE(EditCopy()->isEnabled());
    EXPECT_FALSE(f->handlesMenuItem("EditCut"));
    EXPECT_FALSE(f->menuAction("EditCut"));
}

TEST_F(FolderList, RenamingInPlaceWritesTheFolderFile)
{
    openWith({pose("p")}, {"Second"});
    MotionFolderBox *f = folders();
    // The first click only selects: mSelCellNum takes the row while mSelCellNum2 stays -1, which
    // is the unarmed value.
    QTest::mouseClick(f->viewport(), Qt::LeftButton, {}, rowCenter(1));
    EXPECT_EQ(f->mSelCellNum, 1);
    EXPECT_EQ(f->mSelCellNum2, -1);
    // A second click on the same row arms it. The editor opens later, so the test waits for focus
    // to reach it.
    QTest::mouseClick(f->viewport(), Qt::LeftButton, {}, rowCenter(1));
    EXPECT_EQ(f->mSelCellNum2, 1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return renaming(); }, 2000));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    editor->selectAll();
    // The typed name contains the separator with its spaces. The stored name loses those inner
    // spaces, as the checks below show.
    editor->insert(QStringLiteral("ダンス<-- / -->x"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !renaming(); }, 2000));

    const MotionFolderClass::Ptr folder = f->GetFolderData(1);
    EXPECT_EQ(folder->mName, "ダンス<--/-->x");
    EXPECT_EQ(f->Cell(1, 0), "ダンス<--/-->x");
    // The commit clears both tracking fields, so a further click starts again from selection.
    EXPECT_EQ(f->mSelCellNum, -1);
    EXPECT_EQ(f->mSelCellNum2, -1);
    // The folder's own file for ID "2" exists at once, with no explicit write call.
    EXPECT_TRUE(QFileInfo::exists(motionFile("2")));
    // The name itself lives in the library index, written with the library.
    window->mData->DataWrite();
    EXPECT_TRUE(readFile(motionFolder() + "/MotionFolderList.TXT").contains("ダンス<--/-->x<-- / -->2<-- / -->\r\n"));
}

TEST_F(FolderList, AnEmptyNameIsStoredAndTheFileRewritten)
{
    openWith({pose("p")});
    MotionFolderBox *f = folders();
    // The file is removed first, so finding it again proves Event_CellLostFocus rewrote it.
    QFile::remove(motionFile("1"));
    // An empty name is kept as it is, not refused or replaced.
    f->setCell(0, 0, QString());
    f->Event_CellLostFocus(0, 0);
    EXPECT_EQ(f->GetFolderData(0)->mName, "");
    EXPECT_TRUE(readFile(motionFile("1")).startsWith("p<-- / -->"));  // its entries, from memory
}

TEST_F(FolderList, ArmingStateMachine)
{
    openWith({pose("p")}, {"Second"});
    MotionFolderBox *f = folders();
    // Each row sets mSelCellNum2 directly and then clicks. Only a click on the armed row opens the
    // cell, and the timer restarts only for rows that exist.
    struct Row {
        const char *what;
        int32_t armed;
        int32_t row;
        bool editable;
    } rows[] = {{"not armed", -1, 0, false}, {"armed", 1, 1, true}, {"another row", 1, 0, false},
                {"past the last row", 1, 5, false}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        f->mSelCellNum2 = r.armed;
        // The timer is stopped first so isActive reflects this click alone.
        f->mEditModeTimer->stop();
        f->Event_CellClick(r.row, 0);
        EXPECT_EQ(f->CellEditable(r.row, 0), r.editable);
        EXPECT_EQ(f->mEditModeTimer->isActive(), r.row < f->ListCount());
    }
    // Here the timer fires for real and resets mSelCellNum2 to -1. After that, a click on the
    // formerly armed row no longer opens.
    f->mSelCellNum2 = 1;
    f->mEditModeTimer->start();
    ASSERT_TRUE(QTest::qWaitFor([f] { return f->mSelCellNum2 == -1; }, 2000));
    f->Event_CellClick(1, 0);
    EXPECT_FALSE(f->CellEditable(1, 0));
}

TEST_F(FolderList, HeaderClicksNeverSort)
{
    openWith({pose("p")}, {"B", "A"});
    const QHeaderView *header = folders()->header();
    // The click lands 10 pixels into the header. Order staying as loaded shows that sorting is
    // off.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(10, header->height() / 2));
    EXPECT_EQ(folderNames(), (QStringList{"F", "B", "A"}));
}

TEST_F(FolderList, DraggingARowToANewPlace)
{
    openWith({pose("p")}, {"B", "C"});
    MotionFolderBox *f = folders();
    // Counts DragReorderRows, which is emitted only when a drop actually moves a row.
    QSignalSpy reordered(f, &MotionFolderBox::DragReorderRows);
    // Selects the row and asks the model for its drag payload. It then drops the payload at the
    // point with copy and move both allowed, and returns whether the drop was accepted.
    auto drop = [&](int32_t row, QPoint to) {
        f->setListIndex(row);
        std::unique_ptr<QMimeData> data(f->model()->mimeData(f->selectionModel()->selectedIndexes()));
        return dropOn(f->viewport(), to, data.get(), Qt::CopyAction | Qt::MoveAction);
    };
    // A quarter row height from a centre stays inside that row but picks its lower or upper half.
    const int h = f->visualItemRect(f->RowItem(0)).height();
    // Worked example: F at row 0, dropped in C's lower half, moves to the end as B, C, F. The
    // selection follows it to row 2, and its ID is still "1".
    ASSERT_TRUE(drop(0, rowCenter(2) + QPoint(0, h / 4)));  // below C
    EXPECT_EQ(folderNames(), (QStringList{"B", "C", "F"}));
    EXPECT_EQ(f->ListIndex(), 2);
    EXPECT_EQ(f->GetFolderData(2)->mID, "1");
    EXPECT_EQ(reordered.count(), 1);

    // Both drops would leave row 1 where it already is, so they are refused and emit nothing.
    EXPECT_FALSE(drop(1, rowCenter(1)));                       // onto itself
    EXPECT_FALSE(drop(1, rowCenter(2) - QPoint(0, h / 4)));    // just above the next row: where it is
    EXPECT_EQ(folderNames(), (QStringList{"B", "C", "F"}));
    EXPECT_EQ(reordered.count(), 1);

    // Renamed before the window rebuilt its folder order: the row's own folder is renamed.
    f->setCell(0, 0, QStringLiteral("Bee"));
    f->Event_CellLostFocus(0, 0);
    EXPECT_EQ(f->GetFolderData(0)->mName, "Bee");
    EXPECT_EQ(window->mData->mFolder[1]->mName, "Bee");
    EXPECT_EQ(window->mData->mFolder[0]->mName, "F");
}

} // namespace
