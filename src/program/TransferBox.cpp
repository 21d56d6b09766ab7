/*
 * Keeps one row per board slot from kFirstSlot onward and moves each row's name, note and infrared
 * cells to and from TransferList::Row by position. Editing is gated per cell: a click first closes
 * any editable cell and reopens one only on the row held in mSelCellNum2. Losing focus closes it
 * again and signals the end of a name or note edit. Drags, drops and row moves are all refused, so
 * row i always stands for slot kFirstSlot + i.
 */
#include "program/TransferBox.h"

#include "program/ProgramWidgets.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QStyleOptionViewItem>

bool TransferBox::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // The one-line editor setup is applied only when the base really opened an editor and the view
    // is now editing.
    const bool opened = LibraryListBox::edit(index, trigger, event);
    if (opened && state() == EditingState)
        keepCellEditorOneLine(indexWidget(index));
    return opened;
}

TransferBox::TransferBox(QWidget *parent) : LibraryListBox(parent)
{
    mEditModeTimer->mTb = this;
    setColumnCount(4);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setDragEnabled(false);
    setAcceptDrops(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    header()->setStretchLastSection(false);
    setColumnWidth(0, 30);
    setColumnWidth(1, 160);
    setColumnWidth(3, 120);
    // Creates exactly kRowCount rows, with column 0 showing the slot number, e.g. 5, 6 and so on.
    for (int slot = TransferList::kFirstSlot; slot < TransferList::kFirstSlot + TransferList::kRowCount; ++slot) {
        auto *item = new QTreeWidgetItem(this);
        item->setText(0, QString::number(slot));
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        // The whole row is flagged editable, but Event_CellClick decides which cell actually
        // opens.
        item->setFlags((item->flags() | Qt::ItemIsEditable) & ~(Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled));
    }
}

QList<TransferList::Row> TransferBox::rows() const
{
    QList<TransferList::Row> out;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = topLevelItem(i);
        // Column 0 is left out, so the list's position carries the slot.
        out << TransferList::Row{item->text(1), item->text(2), item->text(3)};
    }
    return out;
}

void TransferBox::setRows(const QList<TransferList::Row> &rows)
{
    // Stops at the shorter of the two, so extra input rows are dropped.
    for (int i = 0; i < rows.size() && i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = topLevelItem(i);
        item->setText(1, rows[i].name);
        item->setText(2, rows[i].note);
        item->setText(3, rows[i].ir);
    }
}

int32_t TransferBox::selectedRow() const
{
    return ListIndex();
}

bool TransferBox::Event_CellClick(int32_t row, int32_t column)
{
    if (row < 0 || row >= ListCount())
        return false;
    if (column == 1 || column == 2) {
        // Closes any open cell first, so a click on another row never leaves an editor behind.
        setCellEditable(-1, -1);
        if (row == mSelCellNum2)
            setCellEditable(row, column);
    }
    // The timer restarts on every click in range, whatever the column.
    mEditModeTimer->start();
    return false;
}

void TransferBox::Event_CellLostFocus(int32_t row, int32_t column)
{
    if (row < 0 || row >= ListCount())
        return;
    setCellEditable(-1, -1);
    // Only name and note edits are reported, and both selection fields are reset afterwards.
    if (column == 1 || column == 2)
        emit CellEditEnded(row, column);
    mSelCellNum = -1;
    mSelCellNum2 = -1;
}

bool TransferBox::Event_CellBackgroundPaint(QStyleOptionViewItem *option, int32_t row, int32_t) const
{
    // Rows 0, 2, 4 and so on get the tint, and the base is still allowed to paint.
    if (row % 2 == 0)
        option->backgroundBrush = QColor(0xFE, 0xFD, 0xED);
    return false;
}

void *TransferBox::GetFolderData(int32_t) const
{
    return nullptr;
}

void TransferBox::dragEnterEvent(QDragEnterEvent *event)
{
    event->ignore();
}

void TransferBox::contextMenuEvent(QContextMenuEvent *event)
{
    emit ContextMenuWanted(event->globalPos());
}

void TransferBox::resizeEvent(QResizeEvent *event)
{
    // With the three fixed widths of 30, 160 and 120, a viewport of 250 gives the note max(0, -60)
    // = 0 rather than a negative width.
    LibraryListBox::resizeEvent(event);
    // The note takes what the other columns leave, at the widths the header really gives
    // them (no narrower than its font needs), so the last column ends inside the list.
    setColumnWidth(2, std::max(0, viewport()->width() - columnWidth(0) - columnWidth(1) - columnWidth(3)));
}
