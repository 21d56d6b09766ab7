#pragma once
// The motion window's list of motion folders: one row per folder of the library, showing
// its name, the folder object as the row's tag. The selected row is drawn bold; a second
// click on the selected row renames the folder in place; rows are reordered by dragging.

#include "app/MenuHandler.h"
#include "library/LibraryListBox.h"
#include "library/MotionFolderClass.h"

class MotionFolderBox : public LibraryListBox, public MenuHandler {
    Q_OBJECT
public:
    explicit MotionFolderBox(QWidget *parent = nullptr);

    // ---- rows (the window fills them) ----
    void AddRow(const QString &name);
    void InsertRow(int32_t row, const QString &name);
    void setRowTag(int32_t row, const MotionFolderClass::Ptr &folder);

    // The folder of a row; a row below -1 stands for the selected row. nullptr when the
    // row does not exist or carries no folder.
    MotionFolderClass::Ptr GetFolderData(int32_t row) const;

    // ---- events ----
    void Event_Change() override;
    bool Event_CellClick(int32_t row, int32_t column) override;
    void Event_CellLostFocus(int32_t row, int32_t column) override;
    bool Event_CellTextPaint(QStyleOptionViewItem *option, int32_t row, int32_t column) const override;
    void Event_EnableMenuItems();

    // ---- MenuHandler: the list takes no item; it only enables Cut and Copy ----
    bool menuAction(const QString &item) override;
    bool handlesMenuItem(const QString &item) const override;
    void enableMenuItems() override;

signals:
    // The user dropped a dragged row at a new place; the list has moved it.
    void DragReorderRows();
    // The user gave a folder a new name in place; the name lives in the library index,
    // which the window writes.
    void FolderRenamed();

protected:
    bool canDropRow(const QPoint &pos) const override;
    void dropRow(const QPoint &pos) override;

private:
    // The row the dragged row takes when dropped at pos, -1 when it would not move.
    int32_t dropTarget(const QPoint &pos) const;
};
