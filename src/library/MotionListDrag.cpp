// Reordering the motion list by dragging: where a drop lands, and the move itself on the
// rows and on the documents behind them.

#include "library/MotionListBox.h"

#include <QTreeWidgetItem>
#include <algorithm>

namespace {

MotionFileClass::Ptr tagOfRow(const MotionListBox *list, const QTreeWidgetItem *item)
{
    return list->GetMotionData(list->RowOf(item));
}

QTreeWidgetItem *nextTopLevelRow(const QTreeWidget *list, QTreeWidgetItem *item)
{
    const int i = list->indexOfTopLevelItem(item);
    return i >= 0 && i + 1 < list->topLevelItemCount() ? list->topLevelItem(i + 1) : nullptr;
}

QTreeWidgetItem *nextPoseRow(QTreeWidgetItem *item)
{
    QTreeWidgetItem *parent = item->parent();
    const int i = parent ? parent->indexOfChild(item) : -1;
    return parent && i + 1 < parent->childCount() ? parent->child(i + 1) : nullptr;
}

// Removes the pose from its motion's poses, by identity.
void takePose(const MotionFileClass::Ptr &motion, const MotionFileClass::Ptr &pose)
{
    if (motion)
        motion->mData.removeOne(pose);
}

} // namespace

std::optional<MotionListBox::DropPlace> MotionListBox::dropPlace(const QPoint &pos) const
{
    const QList<QTreeWidgetItem *> rows = shownRows();
    const int32_t r = ListIndex();
    if (r < 0)
        return std::nullopt;
    QTreeWidgetItem *dragged = rows[r];
    QTreeWidgetItem *parent = nullptr;  // the motion row dropped into; none: the top level
    QTreeWidgetItem *before = nullptr;  // the row it goes in front of; none: at the end

    if (QTreeWidgetItem *over = itemAt(pos)) {
        if (over == dragged)
            return std::nullopt;
        const QRect rect = visualItemRect(over);
        const int y = pos.y();
        const MotionFileClass::Ptr overItem = tagOfRow(this, over);
        if (!over->parent() && overItem && overItem->IsMotion()) {
            // Near its edges a motion row takes the row between; its middle takes the pose.
            const int margin = std::clamp(int(rect.height() / 5.5), 2, 12);
            if (y - rect.top() < margin) {
                before = over;
            } else if (rect.bottom() - y < margin) {
                if (over->isExpanded() && over->childCount() > 0) {
                    parent = over;
                    before = over->child(0);
                } else {
                    before = nextTopLevelRow(this, over);
                }
            } else {
                parent = over;
            }
        } else if (!over->parent()) {
            before = y < rect.center().y() ? over : nextTopLevelRow(this, over);
        } else {
            parent = over->parent();
            before = y < rect.center().y() ? over : nextPoseRow(over);
        }
    }

    // A motion never goes into its own poses, and a drop that moves nothing is refused.
    if (parent == dragged)
        return std::nullopt;
    const bool sameParent = parent == dragged->parent();
    if (sameParent && (before == dragged || before == (parent ? nextPoseRow(dragged) : nextTopLevelRow(this, dragged))))
        return std::nullopt;

    // The rows as they are once the dragged row (with the pose rows of an open motion) left.
    QList<QTreeWidgetItem *> after = rows;
    after.removeOne(dragged);
    if (!dragged->parent()) {
        for (int k = 0; k < dragged->childCount(); ++k)
            after.removeOne(dragged->child(k));
    }
    DropPlace place;
    if (!parent) {
        place.parentRow = -1;
        place.newPosition = before ? int32_t(after.indexOf(before)) : int32_t(after.size());
    } else {
        place.parentRow = int32_t(after.indexOf(parent));
        if (!parent->isExpanded()) {
            place.newPosition = place.parentRow;
        } else if (before) {
            place.newPosition = int32_t(after.indexOf(before));
        } else {
            int32_t last = place.parentRow;
            for (int k = 0; k < parent->childCount(); ++k)
                last = std::max(last, int32_t(after.indexOf(parent->child(k))));
            place.newPosition = last + 1;
        }
    }
    return place;
}

bool MotionListBox::canDropRow(const QPoint &pos) const
{
    return dropPlace(pos).has_value();
}

void MotionListBox::dropRow(const QPoint &pos)
{
    if (const std::optional<DropPlace> place = dropPlace(pos))
        DragReorderRows(place->newPosition, place->parentRow);
}

bool MotionListBox::DragReorderRows(int32_t newPosition, int32_t parentRow)
{
    mSelCellNum = -1;
    mSelCellNum2 = -2;  // nothing stays armed for editing
    const int32_t r = ListIndex();
    QTreeWidgetItem *draggedRow = RowItem(r);
    const bool wasExpanded = Expanded(r);
    const MotionFileClass::Ptr item = GetMotionData(r);

    if (item && parentRow < 0) {
        // To the top level. A pose leaving its motion is taken out of the motion's poses.
        QTreeWidgetItem *oldMotionRow = draggedRow->parent();
        const int32_t oldRow = oldMotionRow ? RowOf(oldMotionRow) : -1;
        const MotionFileClass::Ptr old = oldMotionRow ? GetMotionData(oldRow) : nullptr;
        if (old) {
            takePose(old, item);
            showDuration(oldRow, old);
        }
        RemoveRow(r);  // an open motion's pose rows go with it
        if (old)
            rebuildRow(oldRow);
        item->ParentID.clear();
        item->ParentMotion.reset();
        item->PoseNum = 0;
        const int32_t at = DoMotionListInsert(std::clamp(newPosition, 0, ListCount()), item);
        setListIndex(at);
        setCellEditable(-1, -1);
        if (wasExpanded)
            setRowExpanded(at, true);  // its pose rows again, under its new place
    } else if (item) {
        // Into the motion on the parent row.
        QTreeWidgetItem *oldMotionRow = draggedRow->parent();
        if (wasExpanded)
            setRowExpanded(r, false);
        const MotionFileClass::Ptr oldMotion = oldMotionRow ? tagOfRow(this, oldMotionRow) : nullptr;
        RemoveRow(r);
        const MotionFileClass::Ptr target = GetMotionData(parentRow);
        if (target && target->IsMotion() && target != item) {
            const bool open = Expanded(parentRow);
            const qsizetype place = std::clamp<qsizetype>(newPosition - parentRow - 1, 0, target->mData.size());
            if (!item->IsMotion()) {
                if (oldMotion == target) {
                    takePose(target, item);
                } else if (oldMotion) {
                    const int32_t oldRow = RowOf(oldMotionRow);
                    takePose(oldMotion, item);
                    showDuration(oldRow, oldMotion);
                    rebuildRow(oldRow);
                }
                if (open) {
                    target->mData.insert(std::min(place, target->mData.size()), item);
                    rebuildRow(parentRow);
                    viewport()->update();
                } else {
                    target->mData.append(item);
                }
                setListIndex(newPosition);
            } else {
                // A motion dropped into a motion hands over its poses and leaves the folder.
                qsizetype i = 0;
                for (const MotionFileClass::Ptr &pose : std::as_const(item->mData)) {
                    if (!pose)
                        continue;
                    if (open)
                        target->mData.insert(std::min(place + i, target->mData.size()), pose);
                    else
                        target->mData.append(pose);
                    ++i;
                }
                if (open) {
                    rebuildRow(parentRow);
                    viewport()->update();
                }
            }
        }
    }

    for (int32_t row = 0; row < ListCount(); ++row) {
        const MotionFileClass::Ptr motion = GetMotionData(row);
        if (motion && motion->IsMotion() && !RowItem(row)->parent())
            showDuration(row, motion);
    }
    mEditModeTimer->start();
    MotionReorder();
    return false;
}
