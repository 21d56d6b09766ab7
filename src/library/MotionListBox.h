#pragma once
// The motion window's list of the motions and poses of the selected folder. Every row
// carries its document (a MotionFileClass) as its tag; a motion is an expandable row whose
// pose rows are built from its data each time it is expanded. The list tints each motion's
// rows, edits names and pose durations in place, sends a double-clicked pose to the pose
// editor, reorders rows by dragging, and handles the Edit, File and Tool menu commands on
// them, with motions travelling through the private clipboard type "MyMO".
//
// Every change, of structure or of a name or duration typed in place, asks the motion window
// to write the folder back (MotionReorder).

#include "app/MenuHandler.h"
#include "library/LibraryListBox.h"
#include "library/MotionFileClass.h"

#include <QByteArray>
#include <functional>
#include <optional>

class MotionWindowLink;
class QMenu;

class MotionListBox : public LibraryListBox, public MenuHandler {
    Q_OBJECT
public:
    explicit MotionListBox(QWidget *parent = nullptr);

    enum Column { kNo = 0, kName = 1, kDuration = 2, kNote = 3, kDate = 4, kTime = 5, kType = 6 };

    MotionWindowLink *mMw = nullptr;  // the window that owns the list; set when it builds it
    QByteArray mClipName;             // name of the row last copied
    bool mClipIsMotion = false;       // whether that row was a motion

    // ---- rows ----
    // The document of a row; a row below -1 stands for the selected row. nullptr when the
    // row does not exist or carries none.
    MotionFileClass::Ptr GetMotionData(int32_t row) const;
    bool Expanded(int32_t row) const;
    // Expanding raises ExpandRow, which builds the pose rows; collapsing removes them.
    void setRowExpanded(int32_t row, bool expanded);
    // Inserts a top-level row for the item before the row shown at that place (after the
    // pose rows of an expanded motion it falls among); returns the row it took.
    int32_t DoMotionListInsert(int32_t row, const MotionFileClass::Ptr &item, int32_t indent = 0);
    void DoMotionListAppend(const MotionFileClass::Ptr &item);
    void DoMotionListAppend(const QByteArray &data, const QByteArray &name, bool isMotion, const QByteArray &home,
                            const QByteArray &note);
    void DoMotionListSet(int32_t row, const MotionFileClass::Ptr &item);
    void DoMotionListDateTime(int32_t row, const MotionFileClass::Ptr &item);
    // Asks the registered motion window to write the folder back, 100 ms from now.
    void MotionReorder();

    // ---- commands ----
    void DoDuplicateMotion(const QByteArray &data, const QByteArray &name, bool isMotion);
    void DoCopyMotion();
    void DoDeleteMotion();
    void DoPaste();
    void DoExport();
    // One mirror step on a pose: type 1 Rn = -Rp, 2 Rp = -Rn, 3 both swapped and negated,
    // 4 Rn = -Rn; p = 25 - n.
    void DoLeftRightServoValue(const MotionFileClass::Ptr &pose, int32_t type, int32_t n);

    // ---- events ----
    bool Event_CellClick(int32_t row, int32_t column) override;
    void Event_CellLostFocus(int32_t row, int32_t column) override;
    bool Event_CellBackgroundPaint(QStyleOptionViewItem *option, int32_t row, int32_t column) const override;
    bool Event_CellTextPaint(QStyleOptionViewItem *option, int32_t row, int32_t column) const override;
    bool ExpandRow(int32_t row);
    bool CollapseRow(int32_t row);
    void DoubleClick();
    // The dragged row is the selected one; newPosition and parentRow count the rows as they
    // are once it (and the pose rows of an expanded dragged motion) left its place.
    bool DragReorderRows(int32_t newPosition, int32_t parentRow);
    void ConstructContextualMenu(QMenu *menu);
    bool ContextualMenuAction(QAction *item);
    void Event_EnableMenuItems();

    // ---- menu commands ----
    bool menuAction(const QString &item) override;
    bool handlesMenuItem(const QString &item) const override;
    void enableMenuItems() override;
    bool _EditCut_Action();
    bool _EditCopy_Action();
    bool _EditPaste_Action();
    bool _EditClear_Action();
    bool _EditDuplicate_Action();
    bool _EditUndo_Action();
    bool _FileExport_Action();
    bool _ToolMotionAddMenu_Action();
    bool _ToolMotionOverwriteMenu_Action();
    bool _ToolMotionPoseMenu_Action();
    bool _ToolExecuteMenu_Action();

    // The export's save dialog: the chosen path, "" when cancelled. Tests replace it.
    static std::function<QString(QWidget *parent, const QString &suggestedName)> saveDialog;

    // Where a drop at pos lands: the parent motion's row (-1 for the top level) and the
    // new position, in the numbers DragReorderRows takes; nullopt for a drop the list
    // refuses (onto the dragged row itself, into the dragged motion's own poses, or where
    // nothing would move).
    struct DropPlace {
        int32_t newPosition = -1;
        int32_t parentRow = -1;
    };
    std::optional<DropPlace> dropPlace(const QPoint &pos) const;

protected:
    bool canDropRow(const QPoint &pos) const override;
    void dropRow(const QPoint &pos) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    MotionWindowLink *registeredWindow() const;
    bool canPaste() const;
    void rebuildRow(int32_t row);  // collapse and expand again
    void showDuration(int32_t row, const MotionFileClass::Ptr &motion);
    int32_t defaultRowHeight() const;
    bool mSettingUp = false;  // expansion changes made by the list itself
};
