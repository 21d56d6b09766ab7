#pragma once
// The pose window's toolbar: add and overwrite in the motion editor, torque on and off, go
// home, read positions, teaching and the Online toggle. Items are named actions; the
// separators and the flexible space are items too, so the list matches the window's.

#include <QList>
#include <QToolBar>

class QAction;

class PoseToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit PoseToolbar(QWidget *parent = nullptr);

    QAction *NewItem = nullptr;
    QAction *OverItem = nullptr;
    QAction *ToolItem1 = nullptr;
    QAction *TorqueOnItem = nullptr;
    QAction *TorqueOffItem = nullptr;
    QAction *ToolItem8 = nullptr;
    QAction *GoHomeItem = nullptr;
    QAction *ReadPosItem = nullptr;
    QAction *ToolItem7 = nullptr;
    QAction *TeachingItem = nullptr;
    QAction *ToolItem11 = nullptr;
    QAction *OnlineItem = nullptr;

    int Count() const { return int(mItems.size()); }
    QAction *Item(int i) const { return mItems.value(i); }
    // The tool button that shows an item (nullptr for separators and the space).
    QWidget *buttonOf(QAction *item) const { return widgetForAction(item); }

signals:
    // A push or toggle item was clicked; a toggle's checked state has already changed.
    void Action(QAction *item);

private:
    QAction *addPush(const char *name, const QString &caption, const QImage *icon, bool enabled,
                     bool toggle = false);
    QList<QAction *> mItems;
};
