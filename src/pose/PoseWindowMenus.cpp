// The pose editor's menus: the angle limits menu and the menu bar items.

#include "pose/PoseWindow.h"
#include "pose/PoseWindowSupport.h"

#include "app/LocalizeModule.h"
#include "app/MenuBar1.h"
#include "app/WindowAccessors.h"
#include "board/CMDModule.h"
#include "pose/PoseControls.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"
#include "setup/SetupWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMenu>

using namespace PoseSupport;

// ---------------------------------------------------------------------------------------
// Angle limits menu

QList<PoseWindow::LimitSubmenu> PoseWindow::limitMenu(int servo) const
{
    namespace L = LocalizeModule;
    // The field text is kept whole for the Set-to item labels, while v is only its leading integer
    // and is compared against the home value h of this servo.
    const QString t = mRotEF[servo]->text();
    const int v = leadingInt(t);
    const int h = CMDModule::gHm[servo];
    // Rows of lim follow the label order: 0 caution minimum, 1 safe minimum, 2 safe maximum, 3
    // caution maximum. For example, with h 7500, v 7000, lim[0] 6000 and lim[1] 7200, both minimum
    // rows offer Set-to and neither maximum row does.
    const auto &lim = PreferModule::gServoMaxMinAngle;
    const std::array<QString, 4> labels{L::kCautionMinimunAngle(), L::kSafelyMinimunAngle(),
                                        L::kSafelyMaximunAngle(), L::kCautionMaximunAngle()};
    // Set-to items: only on the side of home where the value lies, and never past the
    // neighbouring limit of that side.
    const std::array<bool, 4> setTo{v < h && v <= lim[1][servo], v < h && v >= lim[0][servo],
                                    v > h && v <= lim[3][servo], v > h && v >= lim[2][servo]};
    QList<LimitSubmenu> menu;
    for (int k = 0; k < 4; ++k) {
        // Each submenu title shows the label and the limit value it currently holds.
        LimitSubmenu sub{labels[k] + u'=' + QString::number(lim[k][servo]), {}};
        if (setTo[k])
            sub.items.append({L::kSetToPre() + t + L::kSetToPost(), k + 1});
        // Tags 1 to 4 mean set that limit from the field and 11 to 14 mean move the field to that
        // limit; RotEF_ContextualMenuAction decodes them by these ranges, so the two methods must
        // agree.
        sub.items.append({L::kMoveThere(), k + 11});
        menu.append(sub);
    }
    return menu;
}

void PoseWindow::RotEF_ConstructContextualMenu(int servo)
{
    // An out-of-range servo gets no menu at all.
    if (servo < 0 || servo >= kServos)
        return;
    // The popup runs modally, and the window may be destroyed meanwhile; the guard stops the
    // action from running on a dead object.
    QPointer<PoseWindow> self(this);
    QMenu menu;
    for (const LimitSubmenu &sub : limitMenu(servo)) {
        QMenu *m = menu.addMenu(sub.title);
        for (const MirrorItem &item : sub.items)
            m->addAction(item.text)->setData(item.tag);
    }
    menu.addSeparator();
    QAction *block = menu.addAction(LocalizeModule::kBlockOutOfRange());
    // Tag 100 is outside both limit ranges and selects the block-out-of-range toggle.
    block->setData(100);
    block->setCheckable(true);
    block->setChecked(PreferModule::gServoBlockOutOfRange);
    // A dismissed menu yields no action, and nothing is done.
    QAction *chosen = popUp(&menu);
    if (self && chosen)
        RotEF_ContextualMenuAction(servo, chosen->data().toInt());
}

void PoseWindow::RotEF_ContextualMenuAction(int servo, int tag)
{
    if (servo < 0 || servo >= kServos)
        return;
    // Tags 1 to 4 store the field's leading integer into limit row tag-1, recolour the field
    // against the new limits and persist the preferences.
    if (tag >= 1 && tag <= 4) {
        const int v = leadingInt(mRotEF[servo]->text());
        PreferModule::gServoMaxMinAngle[tag - 1][servo] = v;
        DoSetAngleFieldColor(servo, v);
        PreferModule::PreferWrite();
    } else if (tag >= 11 && tag <= 14) {
        // Tags 11 to 14 only change the field text; no preference is written.
        mRotEF[servo]->setText(QString::number(PreferModule::gServoMaxMinAngle[tag - 11][servo]));
    } else if (tag == 100) {
        // The global flag is flipped rather than read from the action, and the setup window's
        // checkbox is updated only when QKModule::gSw is a SetupWindow.
        PreferModule::gServoBlockOutOfRange = !PreferModule::gServoBlockOutOfRange;
        if (auto *setup = dynamic_cast<SetupWindow *>(QKModule::gSw))
            setup->BlockRangeCB()->setChecked(PreferModule::gServoBlockOutOfRange);
        PreferModule::PreferWrite();
    }
}

// ---------------------------------------------------------------------------------------
// Menus

namespace {
const QStringList &menuItems()
{
    // handlesMenuItem answers from this list, and menuAction dispatches on the same names, so an
    // item added to one must be added to the other.
    static const QStringList items{
        "FileClose", "EditCopy", "EditUndo", "EditRedo", "EditPaste", "ToolMotionAddMenu",
        "ToolMotionOverwriteMenu", "ToolPoseTorqueONMenu", "ToolPoseTorqueOFFMenu", "ToolPoseHomeMenu",
        "ToolPoseReadMenu", "ToolPoseTeachingMenu", "ToolPoseOnlineMenu", "EditSetPoseAsHOME"};
    return items;
}
} // namespace

bool PoseWindow::handlesMenuItem(const QString &item) const
{
    return menuItems().contains(item);
}

bool PoseWindow::menuAction(const QString &item)
{
    // Unknown names return false so the caller can route them elsewhere.
    if (item == QLatin1String("FileClose"))
        close();
    else if (item == QLatin1String("EditCopy"))
        QApplication::clipboard()->setText(GetMotionData());
    else if (item == QLatin1String("EditUndo"))
        DoUndoRedo(0);
    else if (item == QLatin1String("EditRedo"))
        DoUndoRedo(1);
    else if (item == QLatin1String("EditPaste"))
        DoPaste(QApplication::clipboard()->mimeData());
    else if (item == QLatin1String("ToolMotionAddMenu"))
        addToMotionEditor(false);
    else if (item == QLatin1String("ToolMotionOverwriteMenu"))
        addToMotionEditor(true);
    else if (item == QLatin1String("ToolPoseTorqueONMenu"))
        DoTorque(true);
    else if (item == QLatin1String("ToolPoseTorqueOFFMenu"))
        DoTorque(false);
    else if (item == QLatin1String("ToolPoseHomeMenu"))
        DoGoHome();
    else if (item == QLatin1String("ToolPoseReadMenu"))
        DoReadPos();
    else if (item == QLatin1String("ToolPoseTeachingMenu"))
        DoTeachingStart();
    else if (item == QLatin1String("ToolPoseOnlineMenu"))
        DoOnline(!mOnlineItem->isChecked());
    else if (item == QLatin1String("EditSetPoseAsHOME"))
        QKModule::SetPoseAsHome(CMDModule::gSv);
    else
        return false;
    // Every name matched above counts as handled, even when the action it calls does nothing.
    return true;
}

void PoseWindow::enableMenuItems()
{
    // Items the menu bar does not have are skipped silently.
    auto set = [](const char *name, bool on) {
        if (QAction *a = MenuBar1::instance()->item(QLatin1String(name)))
            a->setEnabled(on);
    };
    set("EditUndo", mPoseNum >= 1 && mPoseNum <= mPoseData.size() - 1);
    set("EditRedo", mPoseNum < mPoseData.size() - 1);
    set("EditCopy", true);
    set("EditPaste", canPaste(QApplication::clipboard()->mimeData()));
    set("ToolMotionAddMenu", true);
    set("ToolMotionOverwriteMenu", mOverItem->isEnabled());
    set("ToolPoseTorqueONMenu", mTorqueOnItem->isEnabled());
    set("ToolPoseTorqueOFFMenu", mTorqueOffItem->isEnabled());
    set("ToolPoseHomeMenu", mHomeItem->isEnabled());
    set("ToolPoseReadMenu", mReadPosItem->isEnabled());
    set("ToolPoseTeachingMenu", mTeachItem->isEnabled());
    set("ToolPoseOnlineMenu", mOnlineItem->isEnabled());
    // The online item's label names the state it switches to, so a checked online item reads
    // Offline.
    if (QAction *a = MenuBar1::instance()->item(QStringLiteral("ToolPoseOnlineMenu")))
        a->setText(mOnlineItem->isChecked() ? LocalizeModule::kOffline() : LocalizeModule::kOnline());
}
