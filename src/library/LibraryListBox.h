#pragma once
// What the motion window's two lists share: rows counted as shown (a motion's pose rows
// follow it while it is expanded), the in-place editing armed by a second click on the
// selected row and disarmed by the 500 ms edit timer, per-cell editability, cell styles,
// no sorting by header clicks, and drops of their own rows or of files.
//
// The order of a click: the press selects (or, on the row that is already selected, counts
// as a selection change back onto it), the selection change arms the row, then CellClick
// makes the clicked cell of an armed row editable. The editor opens on release after the
// double-click interval, so a double-click never opens it.

#include "app/EditModeTimerClass.h"

#include <QHash>
#include <QPersistentModelIndex>
#include <QTreeWidget>
#include <cstdint>

class QMimeData;
class QStyleOptionViewItem;

class LibraryListBox : public QTreeWidget, public ArmedRowList {
    Q_OBJECT
public:
    explicit LibraryListBox(QWidget *parent = nullptr);
    ~LibraryListBox() override;

    int32_t mSelCellNum = 0;  // the row selected at the last selection change; -1 none
    // The 500 ms one-shot timer that disarms the list; made with the list, which owns it.
    EditModeTimerClass *mEditModeTimer = nullptr;

    // ---- rows, counted as shown from 0 ----
    int32_t ListCount() const;
    int32_t ListIndex() const;            // the first selected row, -1 for none
    void setListIndex(int32_t row);       // selects that row alone; -1 selects none
    QTreeWidgetItem *RowItem(int32_t row) const;
    int32_t RowOf(const QTreeWidgetItem *item) const;  // -1 when not shown
    QString Cell(int32_t row, int32_t column) const;
    void setCell(int32_t row, int32_t column, const QString &text);
    void RemoveRow(int32_t row);

    // ---- in-place editing ----
    // The cell a click made editable (the list's "editable" cell type); at most one.
    bool CellEditable(int32_t row, int32_t column) const;
    // The selection changed, or the selected row was clicked again: the row is armed when
    // it is the one remembered, else it is remembered; the edit timer starts. Then the
    // Change signal goes to the window.
    virtual void Event_Change();
    virtual bool Event_CellClick(int32_t row, int32_t column) = 0;
    // The in-place edit of a cell ended (committed or not).
    virtual void Event_CellLostFocus(int32_t row, int32_t column) = 0;
    // A header click never sorts: the rows keep the folder's order.
    bool Event_HeaderPressed(int32_t column);

    // Cell styles, asked for while a cell is drawn; both answer false (the list draws).
    virtual bool Event_CellBackgroundPaint(QStyleOptionViewItem *option, int32_t row, int32_t column) const;
    virtual bool Event_CellTextPaint(QStyleOptionViewItem *option, int32_t row, int32_t column) const;

    // The format of a drag of this list's own rows.
    static QString rowDragFormat();

signals:
    void Change();
    // Something other than the list's own rows was dropped (files, text): the window's.
    void DropObject(const QMimeData *data);

protected:
    // Makes one cell editable and every other cell default; (-1, -1) resets them all.
    void setCellEditable(int32_t row, int32_t column);
    // The rows as shown, kept between changes of the tree: rows added at the end extend
    // it, any other change of rows or of an expansion makes it anew when next asked for.
    const QList<QTreeWidgetItem *> &shownRows() const;
    bool isOwnRowDrag(const QMimeData *data) const;
    // A drop of the list's own rows at pos; false when the list refuses it.
    virtual bool canDropRow(const QPoint &pos) const = 0;
    virtual void dropRow(const QPoint &pos) = 0;

    void mousePressEvent(QMouseEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    bool mChangeSeen = false;     // a selection change happened during the current press
    bool mQuietSelection = false; // selection changes made inside a move are not reported

private:
    void onSelectionChanged();
    void invalidateRows();
    void onRowsInserted(const QModelIndex &parent, int first, int last);

    mutable QList<QTreeWidgetItem *> mRows;
    mutable QHash<const QTreeWidgetItem *, int32_t> mRowIndex;
    mutable bool mRowsValid = false;
    mutable bool mIndexValid = false;

    QPersistentModelIndex mEditableCell;
    QPersistentModelIndex mEditingCell;
};
