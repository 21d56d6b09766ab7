#pragma once
// Small controls of the program window: the pop-up arrow, the busy wheel, the splitter bar
// between the editor and the result list, the toolbar, the program library list and the helper that
// keeps absolutely placed controls anchored to the edges of their container.

#include "library/LibraryListBox.h"

#include <QHash>
#include <QPointer>
#include <QRect>
#include <QToolBar>
#include <QWidget>
#include <cstdint>
#include <memory>

class QAction;
class ProgramFileClass;

// Keeps an in-place cell editor of a list whose cells become lines of a list file on one
// line: what is typed or pasted into it shows at once as it will be written, each line
// break and other control character a blank. Does nothing for an editor that is no line edit.
void keepCellEditorOneLine(QWidget *editor);

// A small triangle; facing 3 points down, 0 to the right.
class PopupArrow : public QWidget {
    Q_OBJECT
public:
    explicit PopupArrow(QWidget *parent = nullptr);
    int32_t facing() const { return mFacing; }
    void setFacing(int32_t facing);

signals:
    void MouseDown();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int32_t mFacing = 3;
};

// The busy wheel: a ring of spokes, one dark, the others fading behind it, turning while
// the wheel is shown. It tells the user that work goes on without saying how much is left.
class ProgressWheel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpokes = 12;
    explicit ProgressWheel(QWidget *parent = nullptr);
    // The spoke drawn darkest, 0 at twelve o'clock, counting clockwise.
    int leadSpoke() const { return mLead; }
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    int mLead = 0;
    int mTimer = 0;
};

// A horizontal bar: dragging it by dy grows the controls above it and moves down and
// shrinks the controls below it (never below zero height), then reports SplitterMoved.
// When the first control below it is moved by anything else (the window is resized), the
// bar follows at the distance it had when that control was added.
class WindowSplitter : public QWidget {
    Q_OBJECT
public:
    explicit WindowSplitter(QWidget *parent = nullptr);
    void AddControl(QWidget *control, bool before);
    // Moves the bar by dy as a drag would.
    void moveBy(int dy);

signals:
    void SplitterMoved(int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int topOf(const QWidget *control) const;

    QList<QPointer<QWidget>> mBefore;
    QList<QPointer<QWidget>> mAfter;
    int mPressY = 0;
    int mGapToAfter = 0;  // from the bar's top to the first control below it
};

// Keeps each registered control at its designed distance from the edges it is locked to
// when its container is resized. Locks: any of the letters L, T, R, B.
class Anchors : public QObject {
    Q_OBJECT
public:
    explicit Anchors(QObject *parent = nullptr) : QObject(parent) {}
    // rect is in the container's coordinates at the container's designed size.
    void add(QWidget *container, QSize designed, QWidget *control, QRect rect, const char *locks);
    // The control was placed in code: its designed rect follows, so a resize keeps it there.
    void setRect(QWidget *control, QRect rectNow);
    void apply(QWidget *container);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Item {
        QPointer<QWidget> control;
        QRect rect;
        bool l = false, t = false, r = false, b = false;
    };
    struct Box {
        QSize designed;
        QList<Item> items;
    };
    QHash<QObject *, Box> mBoxes;
};

// The program window's toolbar: seventeen items (twelve commands, five separators).
class TestToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit TestToolbar(QWidget *parent = nullptr);
    QAction *SaveItem, *ToolItem1, *RedoItem, *UndoItem, *ToolItem2, *CutItem, *CopyItem, *PasteItem, *ToolItem3,
        *PoseItem, *ToolItem6, *DebugItem, *ExecItem, *StopItem, *DeleteItem, *ToolItem7, *TransferItem;
    // The items in bar order.
    QList<QAction *> items() const;
};

// The program library list: row number, name, note with the home check, date and time.
// Column 0 of each row carries the row's ProgramFileClass.
class ProgramBox : public LibraryListBox {
    Q_OBJECT
public:
    explicit ProgramBox(QWidget *parent = nullptr);
    static constexpr int kEntryRole = Qt::UserRole + 1;

    std::shared_ptr<ProgramFileClass> entry(int32_t row) const;
    void setEntry(int32_t row, const std::shared_ptr<ProgramFileClass> &entry);
    // Column widths from a width string such as "30,140,*,0,0".
    void setColumnWidths(const QString &widths);
    bool homeChecked(int32_t row) const;

    bool Event_CellClick(int32_t row, int32_t column) override;
    void Event_CellLostFocus(int32_t row, int32_t column) override;
    bool Event_CellBackgroundPaint(QStyleOptionViewItem *option, int32_t row, int32_t column) const override;
    // Always none: the program list holds no motion folders.
    void *GetFolderData(int32_t row) const;

signals:
    void DragReorderRows();
    void CellEditEnded(int32_t row, int32_t column);
    void ContextMenuWanted(const QPoint &globalPos);

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    bool canDropRow(const QPoint &pos) const override;
    void dropRow(const QPoint &pos) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int32_t dropTarget(const QPoint &pos) const;
    QString mWidths;
};
