#pragma once
// The transfer list: 59 rows for the board's program slots 5 to 63, each with the name and
// note of the program last transferred into it and its infrared code. The name and note open
// for in-place editing on a second click of the selected row; rows are never moved, dropped
// or sorted.

#include "library/LibraryListBox.h"
#include "program/TransferList.h"

class TransferBox : public LibraryListBox {
    Q_OBJECT
public:
    explicit TransferBox(QWidget *parent = nullptr);

    QList<TransferList::Row> rows() const;
    // Fills the rows the list names; the others keep their cells.
    void setRows(const QList<TransferList::Row> &rows);
    // The selected slot's row, -1 for none.
    int32_t selectedRow() const;

    bool Event_CellClick(int32_t row, int32_t column) override;
    void Event_CellLostFocus(int32_t row, int32_t column) override;
    bool Event_CellBackgroundPaint(QStyleOptionViewItem *option, int32_t row, int32_t column) const override;
    // Always none: the transfer list holds no motion folders.
    void *GetFolderData(int32_t row) const;

signals:
    // An in-place edit of a name or note ended: the list file is to be written.
    void CellEditEnded(int32_t row, int32_t column);
    void ContextMenuWanted(const QPoint &globalPos);

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    bool canDropRow(const QPoint &) const override { return false; }
    void dropRow(const QPoint &) override {}
    void dragEnterEvent(QDragEnterEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
