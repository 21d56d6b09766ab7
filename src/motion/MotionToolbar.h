#pragma once
// The motion window's toolbar: add the pose editor's pose, overwrite the selected pose with
// it, apply the selected pose to the pose editor, then play and stop on the board. Items
// are named actions, the separator included, so the window finds them by name.

#include <QList>
#include <QToolBar>

class QAction;

class MotionToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit MotionToolbar(QWidget *parent = nullptr);

    QAction *NewItem = nullptr;
    QAction *OverItem = nullptr;
    QAction *ApplyItem = nullptr;
    QAction *ToolItem5 = nullptr;
    QAction *ExecuteItem = nullptr;
    QAction *StopItem = nullptr;

    int Count() const { return int(mItems.size()); }
    QAction *Item(int i) const { return mItems.value(i); }
    QWidget *buttonOf(QAction *item) const { return widgetForAction(item); }
    // Makes every item fit a bar of this width, the window's narrowest.
    void fitWithin(int width);

signals:
    void Action(QAction *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *addPush(const char *name, const QString &caption, const QString &helpTag, const QImage *icon);
    QList<QAction *> mItems;
};
