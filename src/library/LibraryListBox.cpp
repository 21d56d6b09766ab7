/*
 * Shows the library as a tree widget addressed by shown row numbers: the top-level items, each
 * followed by its children while it is open. shownRows keeps that list and RowOf keeps a map from
 * item back to row. Both are rebuilt lazily after any model or expansion signal marks them stale,
 * except that closed rows appended at the end extend them in place. Clicks, selection changes and
 * editor closes become Event_ calls and the Change signal, and only the one cell set by
 * setCellEditable opens an editor. Rows dragged within the list go through dropRow, and anything
 * else dropped is handed on through DropObject.
 */
#include "library/LibraryListBox.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace {

// Asks the list for each cell's background and font while it is drawn.
class CellStyleDelegate : public QStyledItemDelegate {
public:
    explicit CellStyleDelegate(LibraryListBox *list) : QStyledItemDelegate(list), mList(list) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Items not among the shown rows get -1 and keep the base style. The list's own paint
        // hooks here leave the option unchanged.
        const int32_t row = mList->RowOf(mList->itemFromIndex(index));
        if (row < 0)
            return;
        mList->Event_CellBackgroundPaint(option, row, index.column());
        mList->Event_CellTextPaint(option, row, index.column());
    }

private:
    LibraryListBox *mList;
};

} // namespace

LibraryListBox::LibraryListBox(QWidget *parent) : QTreeWidget(parent)
{
    mSelCellNum2 = 0;
    mEditModeTimer = new EditModeTimerClass(this);
    setItemDelegate(new CellStyleDelegate(this));
    setSortingEnabled(false);
    header()->setSortIndicatorShown(false);
    header()->setSectionsMovable(false);
    // An editor opens only on a click on a cell that is already selected, and edit() narrows that
    // to the one editable cell.
    setEditTriggers(QAbstractItemView::SelectedClicked);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Before anyone else hears of a change of rows, the shown rows are marked stale.
    QAbstractItemModel *m = model();
    connect(m, &QAbstractItemModel::rowsInserted, this, &LibraryListBox::onRowsInserted);
    connect(m, &QAbstractItemModel::rowsAboutToBeRemoved, this, &LibraryListBox::invalidateRows);
    connect(m, &QAbstractItemModel::rowsRemoved, this, &LibraryListBox::invalidateRows);
    connect(m, &QAbstractItemModel::rowsAboutToBeMoved, this, &LibraryListBox::invalidateRows);
    connect(m, &QAbstractItemModel::rowsMoved, this, &LibraryListBox::invalidateRows);
    connect(m, &QAbstractItemModel::modelAboutToBeReset, this, &LibraryListBox::invalidateRows);
    connect(m, &QAbstractItemModel::modelReset, this, &LibraryListBox::invalidateRows);
    connect(m, &QAbstractItemModel::layoutAboutToBeChanged, this, &LibraryListBox::invalidateRows);
    connect(m, &QAbstractItemModel::layoutChanged, this, &LibraryListBox::invalidateRows);
    connect(this, &QTreeView::expanded, this, &LibraryListBox::invalidateRows);
    connect(this, &QTreeView::collapsed, this, &LibraryListBox::invalidateRows);
    connect(this, &QTreeWidget::itemExpanded, this, &LibraryListBox::invalidateRows);
    connect(this, &QTreeWidget::itemCollapsed, this, &LibraryListBox::invalidateRows);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &LibraryListBox::onSelectionChanged);
    connect(header(), &QHeaderView::sectionPressed, this, &LibraryListBox::Event_HeaderPressed);
}

LibraryListBox::~LibraryListBox()
{
    // The timer is a child and goes with the list; it must not touch the list meanwhile.
    mEditModeTimer->stop();
    mEditModeTimer->mLb = mEditModeTimer->mFb = nullptr;
    // The tree widget clears and deletes its model after this part of the object is gone;
    // the model's reset signals must not reach our slots then.
    if (QAbstractItemModel *m = model())
        QObject::disconnect(m, nullptr, this, nullptr);
    // The list's connections to itself are removed too, so its own signals raised during the rest
    // of destruction reach no slot here.
    QObject::disconnect(this, nullptr, this, nullptr);
}

void LibraryListBox::invalidateRows()
{
    // Only flags are cleared; shownRows and RowOf rebuild on their next call.
    mRowsValid = false;
    mIndexValid = false;
}

void LibraryListBox::onRowsInserted(const QModelIndex &parent, int first, int last)
{
    // Rows added after the last top-level row are shown last, closed: the rows shown so
    // far keep their numbers, so filling a list costs one step per row.
    if (!mRowsValid || parent.isValid() || last != topLevelItemCount() - 1 || first > last)
        return invalidateRows();
    for (int i = first; i <= last; ++i) {
        QTreeWidgetItem *top = topLevelItem(i);
        if (!top || top->isExpanded())
            return invalidateRows();
        if (mIndexValid)
            mRowIndex.insert(top, int32_t(mRows.size()));
        mRows.append(top);
    }
}

const QList<QTreeWidgetItem *> &LibraryListBox::shownRows() const
{
    if (mRowsValid)
        return mRows;
    // A rebuild also marks the item map stale, since row numbers may shift. Children are listed
    // one level deep, and items under a closed row get no row, so RowOf gives them -1.
    mRows.clear();
    mIndexValid = false;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = topLevelItem(i);
        mRows.append(top);
        if (!top->isExpanded())
            continue;
        for (int k = 0; k < top->childCount(); ++k)
            mRows.append(top->child(k));
    }
    mRowsValid = true;
    return mRows;
}

int32_t LibraryListBox::ListCount() const
{
    return int32_t(shownRows().size());
}

int32_t LibraryListBox::ListIndex() const
{
    int32_t first = -1;
    const QList<QTreeWidgetItem *> selected = selectedItems();
    for (const QTreeWidgetItem *item : selected) {
        const int32_t row = RowOf(item);
        // The lowest shown row among the selected items; -1 when nothing is selected or no
        // selected item is shown.
        if (row >= 0 && (first < 0 || row < first))
            first = row;
    }
    return first;
}

void LibraryListBox::setListIndex(int32_t row)
{
    // A row out of range clears the selection. Either way, itemSelectionChanged can reach
    // Event_Change unless mQuietSelection is set.
    if (QTreeWidgetItem *item = RowItem(row))
        setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        clearSelection();
}

QTreeWidgetItem *LibraryListBox::RowItem(int32_t row) const
{
    const QList<QTreeWidgetItem *> &rows = shownRows();
    return row >= 0 && row < rows.size() ? rows[row] : nullptr;
}

int32_t LibraryListBox::RowOf(const QTreeWidgetItem *item) const
{
    if (!item)
        return -1;
    const QList<QTreeWidgetItem *> &rows = shownRows();
    // This is checked after shownRows(), because a rebuild there clears mIndexValid and the map
    // must follow the new rows.
    if (!mIndexValid) {
        mRowIndex.clear();
        mRowIndex.reserve(rows.size());
        for (int32_t r = 0; r < rows.size(); ++r)
            mRowIndex.insert(rows[r], r);
        mIndexValid = true;
    }
    return mRowIndex.value(item, -1);
}

QString LibraryListBox::Cell(int32_t row, int32_t column) const
{
    const QTreeWidgetItem *item = RowItem(row);
    return item ? item->text(column) : QString();
}

void LibraryListBox::setCell(int32_t row, int32_t column, const QString &text)
{
    if (QTreeWidgetItem *item = RowItem(row))
        item->setText(column, text);
}

void LibraryListBox::RemoveRow(int32_t row)
{
    // Deleting an item takes it out of the tree together with its children and fires the
    // row-removal signals that mark the rows stale. A row out of range deletes nothing.
    delete RowItem(row);
}

bool LibraryListBox::CellEditable(int32_t row, int32_t column) const
{
    const QTreeWidgetItem *item = RowItem(row);
    // The editable cell is a persistent index, so it follows its item when rows move and becomes
    // invalid once the item is gone.
    return item && mEditableCell.isValid() && mEditableCell == indexFromItem(item, column);
}

void LibraryListBox::setCellEditable(int32_t row, int32_t column)
{
    const QTreeWidgetItem *item = RowItem(row);
    // Only one cell is editable at a time; a row that does not exist clears it.
    mEditableCell = item ? QPersistentModelIndex(indexFromItem(item, column)) : QPersistentModelIndex();
}

void LibraryListBox::Event_Change()
{
    const int32_t row = ListIndex();
    // mSelCellNum2 equals mSelCellNum only when the same row is reported twice in a row. A click
    // on row 3 gives 3 and -1, a second click on row 3 gives 3 and 3, and any other row resets it
    // to -1.
    if (row == mSelCellNum) {
        mSelCellNum2 = row;
    } else {
        mSelCellNum = row;
        mSelCellNum2 = -1;
    }
    mEditModeTimer->start();
    emit Change();
}

bool LibraryListBox::Event_HeaderPressed(int32_t column)
{
    Q_UNUSED(column);
    // Sorting is off, so pressing a header only keeps the sort indicator hidden.
    header()->setSortIndicatorShown(false);
    return true;
}

bool LibraryListBox::Event_CellBackgroundPaint(QStyleOptionViewItem *, int32_t, int32_t) const
{
    return false;
}

bool LibraryListBox::Event_CellTextPaint(QStyleOptionViewItem *, int32_t, int32_t) const
{
    return false;
}

void LibraryListBox::onSelectionChanged()
{
    // mChangeSeen tells mousePressEvent that the base press did change the selection.
    mChangeSeen = true;
    if (!mQuietSelection)
        Event_Change();
}

void LibraryListBox::mousePressEvent(QMouseEvent *event)
{
    // The row is taken before the base handler runs, since that handler can change the selection
    // and which rows are open. Clicks outside any row stop after the base handler.
    const QModelIndex index = indexAt(event->position().toPoint());
    const int32_t row = RowOf(itemFromIndex(index));
    mChangeSeen = false;
    QTreeWidget::mousePressEvent(event);
    if (row < 0)
        return;
    // A click on the row that is already selected is the selection coming back onto it.
    if (!mChangeSeen && event->button() == Qt::LeftButton && row == ListIndex())
        Event_Change();
    // Every click on a row reaches Event_CellClick with the column pressed, after any
    // Event_Change.
    Event_CellClick(row, index.column());
}

bool LibraryListBox::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Only the cell a click made editable opens an editor; the other triggers still reach
    // the base, which stops a pending delayed edit on a double-click.
    const bool opens = trigger == SelectedClicked || trigger == AllEditTriggers || trigger == EditKeyPressed
                       || trigger == AnyKeyPressed;
    // Other triggers, such as a double-click, pass on. An editor that really opened is recorded so
    // that closeEditor can report it.
    if (opens && !(index.isValid() && mEditableCell.isValid() && index == mEditableCell))
        return false;
    const bool result = QTreeWidget::edit(index, trigger, event);
    if (result && state() == EditingState)
        mEditingCell = index;
    return result;
}

void LibraryListBox::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The cell is taken and cleared before the base closes the editor, so it is reported once. Its
    // row is -1 if it is no longer shown.
    const QPersistentModelIndex cell = mEditingCell;
    mEditingCell = QPersistentModelIndex();
    QTreeWidget::closeEditor(editor, hint);
    if (cell.isValid())
        Event_CellLostFocus(RowOf(itemFromIndex(cell)), cell.column());
}

QString LibraryListBox::rowDragFormat()
{
    return QStringLiteral("application/x-zorvane-library-row");
}

QStringList LibraryListBox::mimeTypes() const
{
    return {rowDragFormat()};
}

QMimeData *LibraryListBox::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    Q_UNUSED(items);
    // The rows themselves stay in the list: the drop only needs to know whose rows come.
    auto *data = new QMimeData;
    // The payload is this list's address as decimal text. isOwnRowDrag compares it, so rows
    // dragged from another list count as foreign objects.
    data->setData(rowDragFormat(), QByteArray::number(quintptr(this)));
    return data;
}

bool LibraryListBox::isOwnRowDrag(const QMimeData *data) const
{
    return data && data->data(rowDragFormat()) == QByteArray::number(quintptr(this));
}

void LibraryListBox::dragEnterEvent(QDragEnterEvent *event)
{
    if (isOwnRowDrag(event->mimeData())) {
        QTreeWidget::dragEnterEvent(event);
        return;
    }
    // Foreign data is accepted only when it carries URLs or text, and on drop it goes to
    // DropObject.
    if (event->mimeData()->hasUrls() || event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void LibraryListBox::dragMoveEvent(QDragMoveEvent *event)
{
    if (!isOwnRowDrag(event->mimeData())) {
        if (event->mimeData()->hasUrls() || event->mimeData()->hasText())
            event->acceptProposedAction();
        else
            event->ignore();
        return;
    }
    QTreeWidget::dragMoveEvent(event);  // drop indicator and auto-scroll
    // Whether a row may be dropped here is decided by canDropRow alone.
    if (canDropRow(event->position().toPoint()))
        event->accept();
    else
        event->ignore();
}

void LibraryListBox::dropEvent(QDropEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (isOwnRowDrag(event->mimeData())) {
        if (canDropRow(pos)) {
            dropRow(pos);
            // The list has moved the rows itself: a move action would make the drag
            // remove the dragged rows once more.
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
    } else {
        // Foreign drops are accepted with the proposed action, whatever the receivers of
        // DropObject do with them.
        emit DropObject(event->mimeData());
        event->acceptProposedAction();
    }
    QDragLeaveEvent leave;  // ends the drag state and the auto-scroll
    QTreeWidget::dragLeaveEvent(&leave);
}
