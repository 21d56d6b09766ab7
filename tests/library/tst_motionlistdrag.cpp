// Reordering the motion list by dragging: poses within and between motions and out to the
// top level, poses and motions dropped into motions, open motions moved, and the drops the
// list refuses. Drops are real drop events at the places a user would drop.

#include "FakeMotionWindow.h"
#include "library/PoseLine.h"

#include <QDropEvent>
#include <QMimeData>
#include <QStyleOptionViewItem>
#include <gtest/gtest.h>

namespace {

using namespace LibraryTest;

// Where in a row's height a drop lands. at() turns each one into a point: the edges sit one pixel
// inside the row, and the halves sit a quarter of the row's height in from its top or bottom.
enum class Spot { TopEdge, UpperHalf, Middle, LowerHalf, BottomEdge };

// Builds the drop point for a row and a Spot, drags a row there through the model's own drag data,
// and reads back a motion's poses and its duration cells. Rows come from openWith and are read
// with names() and Cell().
class MotionDrag : public ListTest {
protected:
    // x is the centre of the row's column-1 cell, so every drop lands over the name column. For a
    // row from y 100 to 119 (height 20): TopEdge is 101, UpperHalf 100 + 5 + 1 = 106, Middle 109,
    // LowerHalf 119 - 5 - 1 = 113, and BottomEdge 118.
    QPoint at(int32_t row, Spot spot) const
    {
        const QRect r = list()->visualItemRect(list()->RowItem(row));
        const int x = list()->visualRect(list()->indexFromItem(list()->RowItem(row), 1)).center().x();
        switch (spot) {
        case Spot::TopEdge: return {x, r.top() + 1};
        case Spot::UpperHalf: return {x, r.top() + r.height() / 4 + 1};
        case Spot::Middle: return {x, r.center().y()};
        case Spot::LowerHalf: return {x, r.bottom() - r.height() / 4 - 1};
        case Spot::BottomEdge: return {x, r.bottom() - 1};
        }
        // Reached only by a value outside the five Spots; it gives a null point.
        return {};
    }
    // Drags the row to the point and drops it there; true when the list took the drop.
    bool drag(int32_t row, QPoint to)
    {
        // Selecting the row first makes it the one selectedIndexes() returns, so the drag data
        // names exactly that row.
        list()->setListIndex(row);
        // Stopped before the drop, so a reorder timer running afterwards was started by this drop
        // alone.
        window->reorderTimer.stop();
        // The caller owns what mimeData() returns, hence the unique_ptr. Both actions are offered,
        // as a drag from the list itself would offer them.
        std::unique_ptr<QMimeData> data(list()->model()->mimeData(list()->selectionModel()->selectedIndexes()));
        return dropOn(viewport(), to, data.get(), Qt::CopyAction | Qt::MoveAction);
    }
    QStringList poseNames(int32_t row) const
    {
        QStringList out;
        // Reads the motion's own pose list rather than the rows shown, so it also works for a
        // closed motion.
        for (const MotionFileClass::Ptr &p : list()->GetMotionData(row)->mData)
            out << QString::fromUtf8(p->Name());
        return out;
    }
    // Every motion row shows the sum of its poses.
    void expectDurationsAreSums() const
    {
        // For each motion row, column 2 must show the cell text of its pose durations' total. The
        // row number streamed after the check names the row that failed.
        for (int32_t r = 0; r < list()->ListCount(); ++r) {
            const MotionFileClass::Ptr m = list()->GetMotionData(r);
            if (m->IsMotion()) {
                EXPECT_EQ(list()->Cell(r, 2), QString::fromLatin1(PoseLine::durationCellText(m->TotalDuration())))
                    << r;
            }
        }
    }
};

TEST_F(MotionDrag, APoseWithinItsOpenMotion)
{
    openWith({motion("M", {"1", "0.5", "0.25"}, "", true), pose("P")});
    // Rows are M, M1, M2, M3, P; the lower half of M3 puts M1 after it.
    ASSERT_TRUE(drag(1, at(3, Spot::LowerHalf)));  // M1 after M3
    EXPECT_EQ(names(), (QStringList{"M", "M2", "M3", "M1", "P"}));
    EXPECT_EQ(poseNames(0), (QStringList{"M2", "M3", "M1"}));
    // Pose numbers follow the place within the motion: M2 is now first and reads 1, and the moved
    // M1 is third.
    EXPECT_EQ(list()->Cell(1, 0), "1");
    EXPECT_EQ(list()->Cell(3, 0), "3");
    // 1 + 0.5 + 0.25 = 1.75: a move inside one motion leaves its total as it was.
    EXPECT_EQ(list()->Cell(0, 2), "1.75");
    // The selection follows the moved row to row 3.
    EXPECT_EQ(list()->ListIndex(), 3);
    EXPECT_EQ(list()->GetMotionData(3)->PoseNum, 3);
    EXPECT_TRUE(saveRequested());
    const QByteArray file = writtenFolder();
    // Names appear tab-bounded in the written folder text, so their offsets give the stored order.
    EXPECT_LT(file.indexOf("\tM3\t"), file.indexOf("\tM1\t"));
}

TEST_F(MotionDrag, APoseFromOneMotionIntoAnother)
{
    openWith({motion("A", {"1", "2"}, "", true), motion("B", {"0.5", "0.25"}, "", true)});
    // Rows: A, A1, A2, B, B1, B2. A1 goes between B1 and B2.
    ASSERT_TRUE(drag(1, at(5, Spot::UpperHalf)));
    // The upper half of B2 places A1 before B2, that is, after B1.
    EXPECT_EQ(names(), (QStringList{"A", "A2", "B", "B1", "A1", "B2"}));
    EXPECT_EQ(poseNames(0), (QStringList{"A2"}));
    EXPECT_EQ(poseNames(2), (QStringList{"B1", "A1", "B2"}));
    EXPECT_EQ(list()->Cell(0, 2), "2");
    // A keeps only its 2; B now holds 0.5 + 1 + 0.25 = 1.75.
    EXPECT_EQ(list()->Cell(2, 2), "1.75");
    EXPECT_EQ(list()->Cell(4, 0), "2");
    EXPECT_EQ(list()->ListIndex(), 4);
    // The moved pose now belongs to B, at row 2.
    EXPECT_EQ(list()->GetMotionData(4)->ParentMotion.lock(), list()->GetMotionData(2));
    expectDurationsAreSums();
}

TEST_F(MotionDrag, APoseDroppedOntoAClosedMotionComesLast)
{
    openWith({motion("A", {"1", "2"}, "", true), motion("B", {"0.5"})});
    // One row height below A2's centre is the centre of row 3, B, so A2 is dropped onto the closed
    // motion itself.
    ASSERT_TRUE(drag(2, at(2, Spot::Middle) + QPoint(0, list()->visualItemRect(list()->RowItem(2)).height())));
    EXPECT_EQ(names(), (QStringList{"A", "A1", "B"}));
    EXPECT_EQ(poseNames(2), (QStringList{"B1", "A2"}));
    // A drop onto a closed motion appends the pose without opening the motion.
    EXPECT_FALSE(list()->Expanded(2));
    EXPECT_EQ(list()->Cell(2, 2), "2.5");
    list()->setRowExpanded(2, true);
    // Once expanded, B's rows are B1 then A2, which puts A2 at row 4.
    EXPECT_EQ(list()->Cell(4, 1), "A2");
    expectDurationsAreSums();
}

TEST_F(MotionDrag, APoseOutToTheTopLevel)
{
    openWith({motion("A", {"1", "2"}, "", true), pose("P")});
    ASSERT_TRUE(drag(1, at(3, Spot::LowerHalf)));  // A1 after P
    // Rows were A, A1, A2, P; the lower half of P puts A1 after it, outside any motion.
    EXPECT_EQ(names(), (QStringList{"A", "A2", "P", "A1"}));
    const MotionFileClass::Ptr moved = list()->GetMotionData(3);
    EXPECT_TRUE(moved->ParentID.isEmpty());
    EXPECT_EQ(moved->ParentMotion.lock(), nullptr);
    // A pose outside a motion has no parent id, no parent, and pose number 0.
    EXPECT_EQ(moved->PoseNum, 0);
    EXPECT_EQ(list()->Cell(0, 2), "2");
    QStyleOptionViewItem option;
    list()->Event_CellTextPaint(&option, 3, 1);
    EXPECT_TRUE(option.font.bold());
    writtenFolder();
    // A is top-level 1 and P is 2, so A1 takes the third top-level number, shown in parentheses.
    EXPECT_EQ(list()->Cell(3, 0), "(3)");
}

TEST_F(MotionDrag, ATopLevelPoseIntoAMotion)
{
    openWith({pose("P"), motion("A", {"1", "2"}, "", true)});
    // The point lands on the centre of row 1, the open motion A. A drop on a motion's middle
    // appends P after its poses, even while the motion is open.
    ASSERT_TRUE(drag(0, at(0, Spot::Middle) + QPoint(0, list()->visualItemRect(list()->RowItem(0)).height())));
    EXPECT_EQ(names(), (QStringList{"A", "A1", "A2", "P"}));
    EXPECT_EQ(poseNames(0), (QStringList{"A1", "A2", "P"}));
    EXPECT_EQ(list()->GetMotionData(3)->ParentMotion.lock(), list()->GetMotionData(0));
    // 1 + 2 + P's duration = 4, so P carried a duration of 1.
    EXPECT_EQ(list()->Cell(0, 2), "4");
    const QByteArray file = writtenFolder();
    // Folder entries begin with a header of the name and the separator; P now stands only as a
    // pose line under A.
    EXPECT_FALSE(file.contains("P<-- / -->"));  // no longer an entry of its own
    EXPECT_TRUE(file.contains("A<-- / -->"));
}

TEST_F(MotionDrag, AMotionIntoAMotionHandsOverItsPoses)
{
    openWith({motion("A", {"1", "2"}, "", true), motion("B", {"0.5", "0.25"})});
    // Rows are A, A1, A2, and the closed B; the lower half of A1 puts B between A1 and A2.
    ASSERT_TRUE(drag(3, at(1, Spot::LowerHalf)));  // B between A1 and A2
    EXPECT_EQ(names(), (QStringList{"A", "A1", "B1", "B2", "A2"}));
    // B's poses join A in their own order, and B itself is gone.
    EXPECT_EQ(poseNames(0), (QStringList{"A1", "B1", "B2", "A2"}));
    // 1 + 0.5 + 0.25 + 2 = 3.75.
    EXPECT_EQ(list()->Cell(0, 2), "3.75");
    const QByteArray file = writtenFolder();
    EXPECT_FALSE(file.contains("B<-- / -->"));
    EXPECT_TRUE(file.contains("A<-- / -->"));
}

TEST_F(MotionDrag, AnOpenMotionMovesWithItsPoseRows)
{
    openWith({motion("A", {"1", "2"}, "", true), pose("P"), pose("Q")});
    // Rows are A, A1, A2, P, Q; dragging the open motion's row takes its pose rows along.
    ASSERT_TRUE(drag(0, at(4, Spot::LowerHalf)));  // A after Q
    EXPECT_EQ(names(), (QStringList{"P", "Q", "A", "A1", "A2"}));
    EXPECT_TRUE(list()->Expanded(2));
    EXPECT_EQ(list()->ListIndex(), 2);
    // Pose numbers count from 1: A1 is still A's first pose.
    EXPECT_EQ(list()->GetMotionData(3)->PoseNum, 1);
    expectDurationsAreSums();
    EXPECT_TRUE(writtenFolder().contains("A<-- / -->"));
}

// Drops that would lose data or move nothing are refused: no row moves, nothing is written.
TEST_F(MotionDrag, RefusedDrops)
{
    openWith({motion("A", {"1", "2"}, "", true), pose("P"), pose("Q")});
    struct Row {
        const char *what;
        int32_t row;
        int32_t target;
        Spot spot;
    } rows[] = {
        {"a motion onto itself", 0, 0, Spot::Middle},
        {"an open motion into its own poses", 0, 1, Spot::UpperHalf},
        {"an open motion after its first pose", 0, 2, Spot::LowerHalf},
        {"a pose onto itself", 3, 3, Spot::UpperHalf},
        {"a pose to where it is", 3, 4, Spot::UpperHalf},
        {"a pose of a motion to where it is", 1, 2, Spot::UpperHalf},
    };
    // Taken once: every case must leave the same order, so a case that does move rows also fails
    // the cases after it.
    const QStringList before = names();
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(drag(r.row, at(r.target, r.spot)));
        EXPECT_EQ(names(), before);
        EXPECT_FALSE(saveRequested());
    }
    EXPECT_EQ(poseNames(0), (QStringList{"A1", "A2"}));
}

TEST_F(MotionDrag, DropPlacesInTheHandlersNumbers)
{
    // Each expected number is counted with the dragged rows taken out. Without P the rows are A,
    // A1, A2, B, so the end is 4, after A1 is 2, and B is row 3. Without A and its poses the rows
    // are P, B, so after P is 1.
    openWith({motion("A", {"1", "2"}, "", true), pose("P"), motion("B", {"1"})});
    // Rows: A, A1, A2, P, B.
    struct Row {
        const char *what;
        int32_t row;
        int32_t target;
        Spot spot;
        int32_t newPosition;
        int32_t parentRow;
    } rows[] = {
        {"pose to the end", 3, 4, Spot::BottomEdge, 4, -1},
        {"pose before A", 3, 0, Spot::TopEdge, 0, -1},
        {"pose into A after A1", 3, 1, Spot::LowerHalf, 2, 0},
        {"pose onto closed B", 3, 4, Spot::Middle, 3, 3},
        {"A2 onto closed B", 2, 4, Spot::Middle, 3, 3},
        {"open A after P", 0, 3, Spot::LowerHalf, 1, -1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        list()->setListIndex(r.row);
        // dropPlace only works out where a drop at that point would go.
        const auto place = list()->dropPlace(at(r.target, r.spot));
        ASSERT_TRUE(place.has_value());
        EXPECT_EQ(place->newPosition, r.newPosition);
        EXPECT_EQ(place->parentRow, r.parentRow);
    }
    // Working out the places moved no row.
    EXPECT_EQ(names(), (QStringList{"A", "A1", "A2", "P", "B"}));
}

TEST_F(MotionDrag, OnlyTheListsOwnRowsAreMovedOtherDropsGoToTheWindow)
{
    openWith({pose("P"), pose("Q")});
    QList<QByteArray> dropped;
    // A drop that is not this list's own rows leaves through DropObject; the handler records the
    // first url.
    QObject::connect(list(), &LibraryListBox::DropObject,
                     [&](const QMimeData *data) { dropped << data->urls().value(0).toString().toUtf8(); });
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/walk.txt")});
    // A file url dropped on a row is taken and handed on, not treated as a row move.
    EXPECT_TRUE(dropOn(viewport(), at(0, Spot::Middle), &files, Qt::CopyAction));
    EXPECT_EQ(dropped, (QList<QByteArray>{"file:///tmp/walk.txt"}));
    EXPECT_EQ(names(), (QStringList{"P", "Q"}));

    MotionListBox other;  // rows dragged from another list are not this list's to move
    QMimeData foreign;
    // The row-drag format carries a list's address as a number. Here it names the other list, so
    // the drop is refused.
    foreign.setData(LibraryListBox::rowDragFormat(), QByteArray::number(quintptr(&other)));
    list()->setListIndex(0);
    EXPECT_FALSE(dropOn(viewport(), at(1, Spot::LowerHalf), &foreign, Qt::CopyAction | Qt::MoveAction));
    EXPECT_EQ(names(), (QStringList{"P", "Q"}));
}

} // namespace
