/*
 * Implements the motion window's folder list as a one-column tree of top-level FolderRow items,
 * each carrying its folder in mTag. The window fills rows with AddRow or InsertRow and setRowTag,
 * and GetFolderData reads the tag back. Renaming relies on shared state: Event_CellClick makes
 * column 0 editable only on the row held in mSelCellNum2, and Event_CellLostFocus stores the typed
 * name and clears both markers. Dropping moves a row to dropTarget's index and then emits
 * DragReorderRows.
 */
#include "library/MotionFolderBox.h"

#include "app/MenuBar1.h"
#include "library/PoseLine.h"

#include <QAction>
#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <algorithm>

namespace {

class FolderRow : public QTreeWidgetItem {
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 21;
    FolderRow() : QTreeWidgetItem(kType)
    {
        // Editable only where a click made the cell so; rows go between rows, not into them.
        setFlags((flags() | Qt::ItemIsEditable) & ~Qt::ItemIsDropEnabled);
    }
    MotionFolderClass::Ptr mTag;
};

} // namespace

MotionFolderBox::MotionFolderBox(QWidget *parent) : LibraryListBox(parent)
{
    mEditModeTimer->mFb = this;
    setColumnCount(1);
    setHeaderLabels({QStringLiteral("Folder")});
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    header()->setSectionResizeMode(QHeaderView::Stretch);
}

void MotionFolderBox::AddRow(const QString &name)
{
    InsertRow(topLevelItemCount(), name);
}

void MotionFolderBox::InsertRow(int32_t row, const QString &name)
{
    auto *item = new FolderRow;
    item->setText(0, name);
    // An out-of-range row is clamped, so the item goes first or last.
    insertTopLevelItem(std::clamp(row, 0, topLevelItemCount()), item);
}

void MotionFolderBox::setRowTag(int32_t row, const MotionFolderClass::Ptr &folder)
{
    // Rows that are not FolderRow items are left untagged.
    if (auto *item = dynamic_cast<FolderRow *>(RowItem(row)))
        item->mTag = folder;
}

MotionFolderClass::Ptr MotionFolderBox::GetFolderData(int32_t row) const
{
    if (row < -1)
        row = ListIndex();
    const auto *item = dynamic_cast<const FolderRow *>(RowItem(row));
    return item ? item->mTag : nullptr;
}

void MotionFolderBox::Event_Change()
{
    // No row selected: the window selects row 0; nothing is remembered or armed meanwhile.
    if (ListIndex() < 0) {
        emit Change();
        return;
    }
    LibraryListBox::Event_Change();
}

bool MotionFolderBox::Event_CellClick(int32_t row, int32_t column)
{
    if (row < 0 || row >= ListCount())
        return false;
    // The armed row is read before editing is switched off everywhere; only a click in column 0 of
    // that same row makes the cell editable again.
    const int32_t armed = mSelCellNum2;
    setCellEditable(-1, -1);
    if (row == armed && column == 0)
        setCellEditable(row, 0);
    mEditModeTimer->start();
    return false;
}

void MotionFolderBox::Event_CellLostFocus(int32_t row, int32_t column)
{
    if (row < 0 || row >= ListCount())
        return;
    if (column == 0) {
        // The row's own folder: during the window's short wait before it rebuilds the
        // library's folder order after a drag, the library's index may still name another.
        if (MotionFolderClass::Ptr folder = GetFolderData(row)) {
            const QByteArray typed = Cell(row, 0).toUtf8();
            // Comparing the stored name with the cell text means an unchanged name is neither
            // cleaned nor signalled.
            const bool renamed = QString::fromUtf8(folder->mName) != Cell(row, 0);
            if (renamed)
                folder->mName = PoseLine::cleanName(typed);
            // The cell shows the stored name, which after a rename is the cleaned text.
            setCell(row, 0, QString::fromUtf8(folder->mName));
            // The folder file is written on every focus loss in column 0, whether the name changed
            // or not.
            folder->DataWrite();
            if (renamed)
                emit FolderRenamed();
        }
    }
    // Both rename markers are cleared for any column, so the next click starts over.
    mSelCellNum = -1;
    mSelCellNum2 = -1;
}

bool MotionFolderBox::Event_CellTextPaint(QStyleOptionViewItem *option, int32_t row, int32_t column) const
{
    Q_UNUSED(column);
    if (row >= 0 && row == ListIndex())
        option->font.setBold(true);
    return false;
}

void MotionFolderBox::Event_EnableMenuItems()
{
    const bool selected = ListIndex() >= 0;
    EditCut()->setEnabled(selected);
    EditCopy()->setEnabled(selected);
}

bool MotionFolderBox::menuAction(const QString &item)
{
    Q_UNUSED(item);
    return false;
}

bool MotionFolderBox::handlesMenuItem(const QString &item) const
{
    Q_UNUSED(item);
    return false;
}

void MotionFolderBox::enableMenuItems()
{
    Event_EnableMenuItems();
}

int32_t MotionFolderBox::dropTarget(const QPoint &pos) const
{
    const int32_t from = ListIndex();
    if (from < 0)
        return -1;
    int32_t before = ListCount();  // the row the dragged row goes in front of
    if (QTreeWidgetItem *over = itemAt(pos)) {
        const QRect rect = visualItemRect(over);
        // Example: dragging row 1 onto the lower half of row 3 gives before 4, then target 3 after
        // subtracting the removed row; onto the upper half of row 2 it gives before 2 and target
        // 1, the same row, so -1.
        before = RowOf(over) + (pos.y() >= rect.center().y() ? 1 : 0);
    }
    const int32_t to = before > from ? before - 1 : before;
    return to == from ? -1 : to;
}

bool MotionFolderBox::canDropRow(const QPoint &pos) const
{
    return dropTarget(pos) >= 0;
}

void MotionFolderBox::dropRow(const QPoint &pos)
{
    const int32_t from = ListIndex();
    const int32_t to = dropTarget(pos);
    if (to < 0)
        return;
    // mQuietSelection is set only while the item is taken out and reinserted; the new selection is
    // made after it is cleared.
    mQuietSelection = true;
    QTreeWidgetItem *item = takeTopLevelItem(from);
    insertTopLevelItem(to, item);
    mQuietSelection = false;
    setListIndex(to);
    emit DragReorderRows();
}
