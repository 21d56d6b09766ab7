// The motion list's commands: duplicate, copy, paste, delete, export, the left/right
// mirror, the context menu and the menu-bar items.

#include "library/MotionListBox.h"

#include "app/FileTypes1.h"
#include "app/LocalizeModule.h"
#include "app/MenuBar1.h"
#include "library/MotionClipboard.h"
#include "library/MotionExport.h"
#include "library/MotionWindowLink.h"
#include "library/PoseLine.h"
#include "platform/Ui.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <limits>

namespace {

// The "" returned on cancel is what makes DoExport stop.
QString defaultSaveDialog(QWidget *parent, const QString &suggestedName)
{
    const FileType *type = FileTypes1::byName(QStringLiteral("text/plain"));
    // When no "text/plain" type is registered, a fixed text filter is used.
    const QString filter = type ? type->nameFilter() : QStringLiteral("text/plain (*.txt *.text)");
    return QFileDialog::getSaveFileName(parent, QString(), suggestedName, filter);
}

// Plain -v overflows for INT32_MIN, so that value maps to INT32_MAX instead.
int32_t negated(int32_t v)
{
    return v == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : -v;
}

// One table feeds both menuAction and handlesMenuItem, so what is claimed and what is run cannot
// drift apart.
struct MenuCommand {
    const char *item;
    bool (MotionListBox::*handler)();
};

const MenuCommand kCommands[] = {
    {"EditClear", &MotionListBox::_EditClear_Action},
    {"EditCopy", &MotionListBox::_EditCopy_Action},
    {"EditCut", &MotionListBox::_EditCut_Action},
    {"EditPaste", &MotionListBox::_EditPaste_Action},
    {"EditDuplicate", &MotionListBox::_EditDuplicate_Action},
    {"ToolExecuteMenu", &MotionListBox::_ToolExecuteMenu_Action},
    {"ToolMotionAddMenu", &MotionListBox::_ToolMotionAddMenu_Action},
    {"ToolMotionOverwriteMenu", &MotionListBox::_ToolMotionOverwriteMenu_Action},
    {"ToolMotionPoseMenu", &MotionListBox::_ToolMotionPoseMenu_Action},
    {"EditUndo", &MotionListBox::_EditUndo_Action},
    {"FileExport", &MotionListBox::_FileExport_Action},
};

// The mirror items of the context menu: text pieces and tags.
struct MirrorItem {
    // The hundreds digit picks the servo group in ContextualMenuAction (1 whole body, 2 arm, 3
    // legs). The units digit is the mirror type 1 to 3.
    int tag;
    QString (*part)();  // the limb ("" for the whole body)
    const char *arrow;
};

// Empty limb text, so the whole-body items read only right and left.
QString wholeBody()
{
    return QString();
}

// Each group opens with a tag ending in 1, which puts a separator in front of it.
const MirrorItem kMirrorItems[] = {
    {201, LocalizeModule::kArm, " => "},  {202, LocalizeModule::kArm, " <= "},  {203, LocalizeModule::kArm, " <> "},
    {301, LocalizeModule::kLegs, " => "}, {302, LocalizeModule::kLegs, " <= "}, {303, LocalizeModule::kLegs, " <> "},
    {101, wholeBody, " => "},             {102, wholeBody, " <= "},             {103, wholeBody, " <> "},
};

} // namespace

// ---- add, duplicate, copy, delete ----

void MotionListBox::DoDuplicateMotion(const QByteArray &data, const QByteArray &name, bool isMotion)
{
    // Non-empty data means a paste from that data. Empty data means a copy of the selected row.
    const int32_t row = ListIndex();
    MotionFileClass::Ptr entry;
    if (!data.isEmpty()) {
        if (row < 0) {
            // With no selection the pasted entry goes last. This path returns without calling
            // MotionReorder, so DoPaste requests the write itself.
            DoMotionListAppend(data, name, isMotion, "0", "");
            return;
        }
        entry = MotionFileClass::Create(data, name, isMotion, "0", "", "", false);
    } else if (row < 0) {
        return;
    }
    const MotionFileClass::Ptr source = GetMotionData(row);
    if (!source)
        return;
    if (!entry)  // a duplicate keeps the name and the poses, not the note or the home flag
        entry = MotionFileClass::Create(source->GetData(), source->Name(), source->IsMotion(), "0", "", "", false);

    int32_t newRow = row + 1;
    const MotionFileClass::Ptr enclosing = source->ParentID.isEmpty() ? nullptr : source->ParentMotion.lock();
    QTreeWidgetItem *sourceRow = RowItem(row);
    if (enclosing && sourceRow->parent()) {
        const int32_t motionRow = RowOf(sourceRow->parent());
        if (entry->IsMotion()) {
            // A motion inside a motion could not be stored: it goes after the enclosing
            // motion and its pose rows, at the top level.
            newRow = DoMotionListInsert(motionRow + 1 + sourceRow->parent()->childCount(), entry);
        } else {
            const qsizetype found = enclosing->mData.indexOf(source);
            // The position is found by identity, or from PoseNum (1-based, so it equals the index
            // after it) when not found. It is then clamped into the pose list.
            const qsizetype at = std::clamp<qsizetype>(found >= 0 ? found + 1 : source->PoseNum, 0,
                                                       enclosing->mData.size());
            enclosing->mData.insert(at, entry);
            showDuration(motionRow, enclosing);
            // The pose rows are rebuilt from mData so the new pose appears. Its row is motionRow +
            // 1 + at, e.g. 2 + 1 + 2 = 5.
            rebuildRow(motionRow);
            newRow = motionRow + 1 + int32_t(at);
        }
    } else if (source->IsMotion()) {
        // The copy goes after an open motion's pose rows, not among them.
        newRow = DoMotionListInsert(row + 1 + (Expanded(row) ? sourceRow->childCount() : 0), entry);
    } else {
        newRow = DoMotionListInsert(row + 1, entry);
    }
    setListIndex(newRow);
    MotionReorder();
}

void MotionListBox::DoCopyMotion()
{
    const MotionFileClass::Ptr item = GetMotionData(-2);
    if (!item)
        return;
    // mClipIsMotion is kept for DoPaste, which reuses it for converted program text.
    mClipIsMotion = item->IsMotion();
    mClipName = item->Name();
    auto *data = new QMimeData;
    // A motion travels as the private clipboard type; a pose travels as the plain text of its
    // data.
    if (mClipIsMotion)
        data->setData(QString::fromLatin1(MotionClipboard::kType),
                      MotionClipboard::Encode(mClipName, mClipIsMotion, item->GetData()));
    else
        data->setText(QString::fromUtf8(item->GetData()));
    QGuiApplication::clipboard()->setMimeData(data);
}

void MotionListBox::DoDeleteMotion()
{
    const int32_t row = ListIndex();
    if (row >= 0 && row < ListCount()) {
        const MotionFileClass::Ptr item = GetMotionData(row);
        // The parent is taken before RemoveRow, while the row still exists.
        QTreeWidgetItem *parentRow = RowItem(row)->parent();
        const int32_t motionRow = parentRow ? RowOf(parentRow) : -1;
        // Collapsing first deletes the pose rows together with the motion's row.
        if (Expanded(row))
            setRowExpanded(row, false);
        RemoveRow(row);
        // A deleted pose is also removed from its motion's data, and the motion's rows and
        // duration are redone.
        const MotionFileClass::Ptr motion = item && parentRow ? item->ParentMotion.lock() : nullptr;
        if (motion && GetMotionData(motionRow) == motion) {
            motion->mData.removeOne(item);
            rebuildRow(motionRow);
            showDuration(motionRow, motion);
        }
        // The selection moves to the previous row: deleting row 0 keeps 0. An emptied list gives
        // min(0, -1) = -1.
        setListIndex(std::min(std::max(0, row - 1), ListCount() - 1));
    }
    // Requested even when nothing was selected.
    MotionReorder();
}

// ---- clipboard ----

bool MotionListBox::canPaste() const
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return false;
    // When text is present, only the text decides; the private motion type is checked only without
    // text.
    if (data->hasText())
        return QKModule::CheckProgramData(QByteArrayView(data->text().toUtf8())) > 0;
    return MotionClipboard::HasMotion(data);
}

void MotionListBox::DoPaste()
{
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    if (!clip)
        return;
    QByteArray data, name;
    bool isMotion = false;
    // DoPaste checks the private motion type before text, the reverse of canPaste.
    if (MotionClipboard::HasMotion(clip)) {
        const MotionClipboard::Payload payload =
            MotionClipboard::Decode(clip->data(QString::fromLatin1(MotionClipboard::kType)));
        data = payload.data;
        name = payload.name;
        isMotion = payload.isMotion;
    } else {
        const QByteArray text = clip->text().toUtf8();
        switch (QKModule::CheckProgramData(QByteArrayView(text))) {
        case 1: {
            data = PoseLine::withCrlf(text);
            // Text with two or more pose lines becomes a motion named "Zmotion". A single line
            // keeps the name from its name field.
            if (PoseLine::motionLines(data).size() >= 2) {
                name = "Zmotion";
                isMotion = true;
            } else {
                name = PreferModule::ToUTF8(PoseLine::field(text, PoseLine::kNameField));
            }
            break;
        }
        case 2:
            data = QKModule::MotionFromProgramData(QByteArrayView(text));
            name = "Zmove";
            // Whether converted program data counts as a motion follows the last copy made from
            // this list.
            isMotion = mClipIsMotion;
            break;
        default:
            return;
        }
    }
    // Without a single pose line there is nothing to add; empty data would instead
    // duplicate the selected row.
    if (PoseLine::motionLines(data).isEmpty()) {
        Platform::beep();
        return;
    }
    DoDuplicateMotion(data, name, isMotion);
    // Covers the append path in DoDuplicateMotion, which returns without requesting a write.
    MotionReorder();
}

// ---- export ----

void MotionListBox::DoExport()
{
    const MotionFileClass::Ptr item = GetMotionData(-2);
    if (!item)
        return;
    // A replaced saveDialog, when set, wins over the file dialog.
    const QString path = (saveDialog ? saveDialog : defaultSaveDialog)(this, MotionExport::SuggestedName(*item));
    if (path.isEmpty())
        return;
    QString error;
    // A failed write is reported with its error text. A cancelled dialog reports nothing.
    if (!MotionExport::Write(path, *item, &error))
        Platform::message(error, this);
}

// ---- left/right mirror ----

void MotionListBox::DoLeftRightServoValue(const MotionFileClass::Ptr &pose, int32_t type, int32_t n)
{
    if (!pose || n < 1 || n > 24)
        return;
    // Servos pair from the ends: 1↔24, 2↔23 and so on. Values are indexed from 0, hence n - 1.
    const int32_t p = 25 - n;
    const int32_t vn = pose->GetPoseValue(n - 1);
    // Both values are read before any write. For type 3 with n = 1, servo 1 gets -old24 and servo
    // 24 gets -old1.
    const int32_t vp = pose->GetPoseValue(p - 1);
    switch (type) {
    case 1:
        pose->SetPoseValue(n - 1, negated(vp));
        break;
    case 2:
        pose->SetPoseValue(p - 1, negated(vn));
        break;
    case 3:
        pose->SetPoseValue(n - 1, negated(vp));
        pose->SetPoseValue(p - 1, negated(vn));
        break;
    case 4:
        pose->SetPoseValue(n - 1, negated(vn));
        break;
    // Any other type leaves the pose unchanged.
    default:
        break;
    }
}

// ---- context menu ----

void MotionListBox::ConstructContextualMenu(QMenu *menu)
{
    const char *const shared[] = {"EditCut", "EditCopy", "EditPaste", "-", "EditDuplicate", "-",
                                  "ToolMotionAddMenu", "ToolMotionOverwriteMenu", "ToolMotionPoseMenu", "-",
                                  "ToolExecuteMenu"};
    for (const char *name : shared) {
        // "-" marks a separator. Names MenuBar1 does not know are skipped.
        if (qstrcmp(name, "-") == 0)
            menu->addSeparator();
        else if (QAction *action = MenuBar1::instance()->item(QString::fromLatin1(name)))
            menu->addAction(action);
    }
    const MotionFileClass::Ptr item = GetMotionData(-2);
    // The mirror items are offered only when the selection is a single pose.
    if (!item || item->IsMotion())
        return;
    using namespace LocalizeModule;
    for (const MirrorItem &m : kMirrorItems) {
        if (m.tag % 100 == 1)
            menu->addSeparator();
        const QString text = kRight() + m.part() + QLatin1String(m.arrow) + kLeft() + m.part();
        // The tag rides in the action's data for ContextualMenuAction to read back.
        menu->addAction(text)->setData(m.tag);
    }
    menu->addSeparator();
    menu->addAction(kReverseWaist())->setData(1003);
}

bool MotionListBox::ContextualMenuAction(QAction *item)
{
    if (!item)
        return false;
    bool ok = false;
    const int tag = item->data().toInt(&ok);
    // Actions from the shared list carry no integer tag, so they fail here and return false.
    if (!ok || tag < 100)
        return false;  // a menu bar item: its own handler runs
    static const QList<int> kTags{101, 102, 103, 201, 202, 203, 301, 302, 303, 1003};
    // An unknown tag still counts as handled.
    if (!kTags.contains(tag))
        return true;
    static const QList<int> wholeBody{1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12};
    static const QList<int> arm{1, 2, 3, 4, 5};
    static const QList<int> legs{7, 8, 9, 10, 11, 12};
    // Tag 1003 gives 1003 / 100 = 10, so no servo list, and type 3. Its only effect is the waist
    // step below.
    const QList<int> servos = tag / 100 == 1 ? wholeBody : tag / 100 == 2 ? arm : tag / 100 == 3 ? legs : QList<int>();
    const int type = tag % 10;
    const bool waist = type == 3;  // every swap also turns the waist round
    const MotionFileClass::Ptr pose = GetMotionData(-2);
    if (!pose || pose->IsMotion())
        return true;
    for (int n : servos)
        DoLeftRightServoValue(pose, type, n);
    if (waist)
        DoLeftRightServoValue(pose, 4, 19);
    // This checks only mMw, not QKModule::gMw as MotionReorder does.
    if (mMw) {
        if (QTimer *timer = mMw->MotionReorderTimer()) {
            timer->setSingleShot(true);
            timer->start();
        }
    }
    return true;
}

void MotionListBox::contextMenuEvent(QContextMenuEvent *event)
{
    setFocus(Qt::PopupFocusReason);
    // Menu items are enabled before the menu is built, so the shared actions show the current
    // state.
    MenuBar1::instance()->enableMenuItems();
    QMenu menu(this);
    ConstructContextualMenu(&menu);
    // exec returns nullptr when the menu is dismissed, and ContextualMenuAction returns false for
    // it.
    ContextualMenuAction(menu.exec(event->globalPos()));
}

// ---- menu bar ----

bool MotionListBox::menuAction(const QString &item)
{
    // Names not in kCommands return false so another handler can take them.
    for (const MenuCommand &c : kCommands) {
        if (item == QLatin1String(c.item))
            return (this->*c.handler)();
    }
    return false;
}

bool MotionListBox::handlesMenuItem(const QString &item) const
{
    for (const MenuCommand &c : kCommands) {
        if (item == QLatin1String(c.item))
            return true;
    }
    return false;
}

void MotionListBox::enableMenuItems()
{
    Event_EnableMenuItems();
}

void MotionListBox::Event_EnableMenuItems()
{
    const bool selected = ListIndex() >= 0;
    MotionWindowLink *window = registeredWindow();
    auto tool = [window](MotionWindowLink::ToolItem item) { return window && window->toolItemEnabled(item); };
    FileExport()->setEnabled(selected);
    // Undo needs a registered window that holds an undo copy.
    EditUndo()->setEnabled(window && window->hasUndoCopy());
    EditCut()->setEnabled(selected);
    EditCopy()->setEnabled(selected);
    // Paste follows the clipboard contents, not the selection.
    EditPaste()->setEnabled(canPaste());
    EditClear()->setEnabled(selected);
    EditDuplicate()->setEnabled(selected);
    ToolMotionAddMenu()->setEnabled(tool(MotionWindowLink::ToolItem::New));
    ToolMotionOverwriteMenu()->setEnabled(tool(MotionWindowLink::ToolItem::Overwrite));
    ToolMotionPoseMenu()->setEnabled(tool(MotionWindowLink::ToolItem::Apply));
    ToolExecuteMenu()->setEnabled(tool(MotionWindowLink::ToolItem::Execute));
}

bool MotionListBox::_EditCut_Action()
{
    // Copying must come first, while the row is still selected.
    DoCopyMotion();
    DoDeleteMotion();
    return true;
}

bool MotionListBox::_EditCopy_Action()
{
    DoCopyMotion();
    return true;
}

bool MotionListBox::_EditPaste_Action()
{
    DoPaste();
    return true;
}

bool MotionListBox::_EditClear_Action()
{
    DoDeleteMotion();
    return true;
}

bool MotionListBox::_EditDuplicate_Action()
{
    // Empty data makes DoDuplicateMotion copy the selected row.
    DoDuplicateMotion(QByteArray(), QByteArray(), false);
    return true;
}

bool MotionListBox::_EditUndo_Action()
{
    // Without a registered window the command does nothing but still reports it as handled.
    if (MotionWindowLink *window = registeredWindow())
        window->UndoFolderData();
    return true;
}

bool MotionListBox::_FileExport_Action()
{
    DoExport();
    return true;
}

bool MotionListBox::_ToolMotionAddMenu_Action()
{
    if (MotionWindowLink *window = registeredWindow())
        window->DoNewReadPose();
    return true;
}

bool MotionListBox::_ToolMotionOverwriteMenu_Action()
{
    if (MotionWindowLink *window = registeredWindow())
        window->DoOverwritePose();
    return true;
}

bool MotionListBox::_ToolMotionPoseMenu_Action()
{
    if (MotionWindowLink *window = registeredWindow())
        window->DoApplyPose();
    return true;
}

bool MotionListBox::_ToolExecuteMenu_Action()
{
    if (MotionWindowLink *window = registeredWindow())
        window->DoExecute();
    return true;
}
