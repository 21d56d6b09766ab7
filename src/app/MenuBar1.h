#pragma once
// The one menu bar: File, Edit, Tools and Help with their named items. The same menus
// (and so the same actions) are added to every top-level window's own QMenuBar, so an
// item's enabled state and text are one thing everywhere.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

class MenuBar1 : public QObject {
    Q_OBJECT
public:
    static MenuBar1 *instance();

    QList<QMenu *> menus() const { return mMenus; }
    // Adds the four menus to a window's menu bar.
    void installOn(QMenuBar *bar) const;
    // The item of that name anywhere in the menus (submenu items included), or nullptr.
    QAction *item(const QString &name) const;
    QList<QAction *> items() const;

    // Offers the item to the chain: focused control and its parents, the active window,
    // then the application object. True when a handler took it.
    bool dispatch(const QString &item);
    // Recomputes every item's enabled state from the chain and the enablers.
    void enableMenuItems();

private:
    MenuBar1();
    void Untitled0();
    void Untitled1();
    void Untitled2();
    void Untitled3();
    QMenu *addMenu(const QString &name, const QString &text);
    QAction *addItem(QMenu *menu, const QString &name, const QString &text, const QString &shortcut = {},
                     bool autoEnable = true);
    QMenu *addSubmenu(QMenu *menu, const QString &name, const QString &text);
    QAction *addSeparator(QMenu *menu, const QString &name);
    bool eventFilter(QObject *watched, QEvent *event) override;

    QList<QMenu *> mMenus;
    QList<QAction *> mManualEnable;  // items only an enabler turns on (FileSave)
};

// The 23 item accessors.
QAction *FileSave();
QAction *FileImport();
QAction *FileExport();
QAction *EditUndo();
QAction *EditRedo();
QAction *EditCut();
QAction *EditCopy();
QAction *EditPaste();
QAction *EditClear();
QAction *EditSelectAll();
QAction *EditDuplicate();
QAction *ToolMotionAddMenu();
QAction *ToolMotionOverwriteMenu();
QAction *ToolMotionPoseMenu();
QAction *ToolProgramCheckMenu();
QAction *ToolExecuteMenu();
QAction *ToolStopMenu();
QAction *ToolPoseTorqueONMenu();
QAction *ToolPoseTorqueOFFMenu();
QAction *ToolPoseHomeMenu();
QAction *ToolPoseReadMenu();
QAction *ToolPoseTeachingMenu();
QAction *ToolPoseOnlineMenu();
