/*
 * Builds the pose window's toolbar in a fixed order of push and toggle actions, three separators
 * and one expanding spacer. Every item is recorded in mItems, so Count and Item index them in
 * toolbar order. addPush names each action, sets its icon when the picture is present and
 * non-null, and reports clicks through the single Action signal. Separators and the spacer are
 * appended to mItems by hand, because addPush does not make them.
 */
#include "pose/PoseToolbar.h"

#include "app/LocalizeModule.h"
#include "app/Resources.h"

#include <QAction>
#include <QPixmap>
#include <QSizePolicy>
#include <QWidgetAction>

namespace {

const QImage *pic(const Resources::Picture &p)
{
    // A missing picture becomes nullptr, so addPush skips the icon.
    return p ? p.get() : nullptr;
}

} // namespace

PoseToolbar::PoseToolbar(QWidget *parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("ptb"));
    setMovable(false);
    setFloatable(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(32, 32));

    namespace L = LocalizeModule;
    NewItem = addPush("NewItem", L::kAdd(), pic(Resources::PoseLoadNew()), true);
    OverItem = addPush("OverItem", L::kOverwrite(), pic(Resources::PoseLoadOver()), true);
    ToolItem1 = addSeparator();
    ToolItem1->setObjectName(QStringLiteral("ToolItem1"));
    mItems.append(ToolItem1);
    TorqueOnItem = addPush("TorqueOnItem", QStringLiteral("ON"), pic(Resources::ZorvaneServoOn()), false);
    TorqueOffItem = addPush("TorqueOffItem", QStringLiteral("OFF"), pic(Resources::ZorvaneServoOff()), false);
    ToolItem8 = addSeparator();
    ToolItem8->setObjectName(QStringLiteral("ToolItem8"));
    mItems.append(ToolItem8);
    GoHomeItem = addPush("GoHomeItem", L::kHome(), pic(Resources::HomePose32x32()), true);
    ReadPosItem = addPush("ReadPosItem", L::kRead(), pic(Resources::boardLoad()), false);
    ToolItem7 = addSeparator();
    ToolItem7->setObjectName(QStringLiteral("ToolItem7"));
    mItems.append(ToolItem7);
    TeachingItem = addPush("TeachingItem", L::kTeaching(), pic(Resources::cairoclock()), false);
    auto *space = new QWidget(this);
    // The expanding size policy lets the spacer take the free width, pushing OnlineItem to the far
    // end of the bar.
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ToolItem11 = addWidget(space);
    ToolItem11->setObjectName(QStringLiteral("ToolItem11"));
    mItems.append(ToolItem11);
    // OnlineItem is the only checkable item.
    OnlineItem = addPush("OnlineItem", L::kOnline(), pic(Resources::USBgray()), true, true);
}

QAction *PoseToolbar::addPush(const char *name, const QString &caption, const QImage *icon, bool enabled,
                              bool toggle)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    // A picture that is present but null also leaves the action without an icon.
    if (icon && !icon->isNull())
        a->setIcon(QIcon(QPixmap::fromImage(*icon)));
    a->setCheckable(toggle);
    a->setEnabled(enabled);
    a->setToolTip(QString());
    addAction(a);
    // Capturing a lets the one signal carry which item was clicked. QAction emits triggered after
    // a checkable action has toggled its state.
    connect(a, &QAction::triggered, this, [this, a] { emit Action(a); });
    // Appending here keeps mItems in the same order as the actions were added to the bar.
    mItems.append(a);
    return a;
}
