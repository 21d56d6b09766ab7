#include "motion/MotionToolbar.h"

#include "app/LocalizeModule.h"
#include "app/Resources.h"

#include <QAction>
#include <QEvent>
#include <QLayout>
#include <QPixmap>

namespace {

const QImage *pic(const Resources::Picture &p)
{
    return p ? p.get() : nullptr;
}

} // namespace

MotionToolbar::MotionToolbar(QWidget *parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("mtb"));
    setMovable(false);
    setFloatable(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Small enough that all six items fit the window at its narrowest, 270 pixels.
    setIconSize(QSize(24, 24));
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);

    namespace L = LocalizeModule;
    NewItem = addPush("NewItem", L::kAdd(), L::kReadPoseNewly(), pic(Resources::PoseLoadNew()));
    OverItem = addPush("OverItem", L::kOverwrite(), L::kOverwriteWithReadPose(), pic(Resources::PoseLoadOver()));
    ApplyItem = addPush("ApplyItem", L::kPose(), L::kApplyPoseToPoseEditor(), pic(Resources::PoseDataApply()));
    ToolItem5 = addSeparator();
    ToolItem5->setObjectName(QStringLiteral("ToolItem5"));
    ToolItem5->setText(QStringLiteral("名称未設定"));
    mItems.append(ToolItem5);
    ExecuteItem = addPush("ExecuteItem", L::kExecute(), QString(), pic(Resources::Execute()));
    StopItem = addPush("StopItem", L::kStop(), QString(), pic(Resources::StopBtn()));
}

void MotionToolbar::fitWithin(int width)
{
    // The captions are measured in the font they are drawn in: a font wider than the one
    // the bar was drawn for steps the captions' pixel size down (not below 8 pixels) until
    // every item stands in the bar, none in its overflow menu.
    QFont f = font();
    int size = f.pixelSize();
    if (size <= 0)
        return;
    auto needed = [this] {
        layout()->invalidate();
        return sizeHint().width();
    };
    while (size > 8 && needed() > width) {
        f.setPixelSize(--size);
        setFont(f);
    }
}

QAction *MotionToolbar::addPush(const char *name, const QString &caption, const QString &helpTag,
                                const QImage *icon)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    a->setEnabled(true);
    if (icon && !icon->isNull())
        a->setIcon(QIcon(QPixmap::fromImage(*icon)));
    a->setToolTip(helpTag);
    addAction(a);
    // An item without a help tag shows no tip at all (a tool button would show its caption).
    if (helpTag.isEmpty()) {
        if (QWidget *button = widgetForAction(a))
            button->installEventFilter(this);
    }
    connect(a, &QAction::triggered, this, [this, a] { emit Action(a); });
    mItems.append(a);
    return a;
}

bool MotionToolbar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip)
        return true;
    return QToolBar::eventFilter(watched, event);
}
