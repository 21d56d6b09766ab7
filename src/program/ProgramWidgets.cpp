/*
 * Holds the small widgets of the program window and the list box of programs. PopupArrow draws a
 * filled triangle and signals left presses, and ProgressWheel animates a spoke wheel only while it
 * is visible. WindowSplitter is a bar dragged vertically: it grows the panes before it, shifts and
 * shrinks the panes after it, and follows the first of those when that one moves. Anchors stores
 * each control's rectangle in its container's designed size and, on every resize of the container,
 * moves or stretches the control by the size difference. TestToolbar builds a fixed row of
 * actions, and ProgramBox keeps a shared program entry on each row, reorders rows by drag and
 * edits the name and note cells.
 */
#include "program/ProgramWidgets.h"

#include "app/LocalizeModule.h"
#include "app/Resources.h"
#include "program/ProgramFileClass.h"
#include "program/ProgramFiles.h"
#include "platform/Ui.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionViewItem>
#include <QTimerEvent>

#include <algorithm>

// Cell editors that are not a QLineEdit are left alone.
void keepCellEditorOneLine(QWidget *editor)
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        Platform::keepOneLine(line);
}

// ---------------------------------------------------------------- PopupArrow

PopupArrow::PopupArrow(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void PopupArrow::setFacing(int32_t facing)
{
    mFacing = facing;
    update();
}

void PopupArrow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // One pixel is kept clear on every side, so the antialiased edge is not clipped.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    // Facing 3 draws a triangle pointing down, from 20% below the top to 10% above the bottom;
    // every other value draws one pointing right.
    if (mFacing == 3) {
        path.moveTo(r.left(), r.top() + r.height() * 0.2);
        path.lineTo(r.right(), r.top() + r.height() * 0.2);
        path.lineTo(r.center().x(), r.bottom() - r.height() * 0.1);
    } else {
        path.moveTo(r.left() + r.width() * 0.2, r.top());
        path.lineTo(r.left() + r.width() * 0.2, r.bottom());
        path.lineTo(r.right() - r.width() * 0.1, r.center().y());
    }
    path.closeSubpath();
    // The grey tone follows the enabled state, and a disabled arrow also ignores presses.
    p.fillPath(path, isEnabled() ? QColor(0x444444) : QColor(0xAAAAAA));
}

void PopupArrow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && isEnabled())
        emit MouseDown();
}

// ---------------------------------------------------------------- ProgressWheel

ProgressWheel::ProgressWheel(QWidget *parent) : QWidget(parent) {}

// The timer is started only when none is running, so repeated show events do not stack timers.
void ProgressWheel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!mTimer)
        mTimer = startTimer(80);
}

void ProgressWheel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A hidden wheel costs nothing.
    if (mTimer) {
        killTimer(mTimer);
        mTimer = 0;
    }
}

// Other timers go to the base handler; each tick of this one moves the lead spoke one place on,
// wrapping at kSpokes.
void ProgressWheel::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != mTimer)
        return QWidget::timerEvent(event);
    mLead = (mLead + 1) % kSpokes;
    update();
}

void ProgressWheel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The shorter side sets the size, so the wheel stays round; spokes run from half the outer
    // radius to 1.5 pixels inside the edge and are at least 2 pixels thick.
    const qreal side = std::min(width(), height());
    const qreal outer = side / 2 - 1.5;
    const qreal inner = outer * 0.5;
    p.translate(QRectF(rect()).center());
    const QColor ink = isEnabled() ? QColor(0x40, 0x40, 0x40) : QColor(0x99, 0x99, 0x99);
    for (int k = 0; k < kSpokes; ++k) {
        // Spoke k stands k steps clockwise from twelve o'clock; the lead spoke is opaque,
        // the ones behind it fade out, the rest stay faint.
        const int behind = (mLead - k + kSpokes) % kSpokes;
        QColor c = ink;
        // Alpha drops 0.12 per step behind the lead and stops at 0.15: 3 behind gives 0.64, 7
        // behind gives 0.16, and 8 or more give 0.15.
        c.setAlphaF(std::max(0.15, 1.0 - 0.12 * behind));
        p.save();
        p.rotate(360.0 * k / kSpokes);
        p.setPen(QPen(c, std::max<qreal>(2.0, side / 12), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -inner), QPointF(0, -outer));
        p.restore();
    }
}

// ---------------------------------------------------------------- WindowSplitter

WindowSplitter::WindowSplitter(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::SplitVCursor);
}

// Only the first control after the bar is watched: the gap between the bar and that control's top
// is recorded here, and eventFilter keeps that gap when the control moves. Null controls are
// stored but never measured or watched.
void WindowSplitter::AddControl(QWidget *control, bool before)
{
    (before ? mBefore : mAfter).append(control);
    if (!before && mAfter.size() == 1 && control) {
        mGapToAfter = topOf(control) - y();
        control->installEventFilter(this);
    }
}

// Both positions are mapped to the top-level window and subtracted, which gives the control's top
// in the coordinates of the bar's parent even when the two sit in different widgets.
int WindowSplitter::topOf(const QWidget *control) const
{
    // The control's top in the bar's own parent, whichever page holds it.
    const QWidget *top = window();
    return control->mapTo(top, QPoint()).y() - parentWidget()->mapTo(top, QPoint()).y();
}

bool WindowSplitter::eventFilter(QObject *watched, QEvent *event)
{
    // Only moves of the first after-control reposition the bar; the event still goes on to the
    // base filter.
    if (event->type() == QEvent::Move && !mAfter.isEmpty() && watched == mAfter.first().data())
        move(x(), topOf(mAfter.first()) - mGapToAfter);
    return QWidget::eventFilter(watched, event);
}

// For example, a before-pane 50 px high turns a drag of -80 into -50, and an after-pane 30 px high
// turns a drag of +40 into +30.
void WindowSplitter::moveBy(int dy)
{
    // No pane may go below zero height.
    for (const QPointer<QWidget> &w : std::as_const(mBefore))
        if (w)
            dy = std::max(dy, -w->height());
    for (const QPointer<QWidget> &w : std::as_const(mAfter))
        if (w)
            dy = std::min(dy, w->height());
    // A drag clamped down to nothing changes nothing and emits no signal.
    if (dy == 0)
        return;
    for (const QPointer<QWidget> &w : std::as_const(mBefore))
        if (w)
            w->resize(w->width(), w->height() + dy);
    // After-panes keep their bottom edge: they move down by dy and lose dy of height.
    for (const QPointer<QWidget> &w : std::as_const(mAfter))
        if (w)
            w->setGeometry(w->x(), w->y() + dy, w->width(), w->height() - dy);
    move(x(), y() + dy);
    // SplitterMoved carries the bar's new position in its parent.
    emit SplitterMoved(x(), y());
}

void WindowSplitter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xE4E4E4));
    p.setPen(QColor(0xB0B0B0));
    p.drawLine(0, 0, width(), 0);
    p.drawLine(0, height() - 1, width(), height() - 1);
    const int cx = width() / 2;
    for (int k = -1; k <= 1; ++k)
        p.drawPoint(cx + 4 * k, height() / 2);
}

void WindowSplitter::mousePressEvent(QMouseEvent *event)
{
    // Global coordinates are used because the bar itself moves under the pointer during the drag.
    mPressY = int(event->globalPosition().y());
}

void WindowSplitter::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const int y = int(event->globalPosition().y());
    const int before = this->y();
    moveBy(y - mPressY);
    // The press point advances only by how far the bar really moved. A drag held past a clamp
    // therefore builds up no offset, and the bar moves again only once the pointer comes back past
    // the point where it was held.
    mPressY += this->y() - before;
}

// ---------------------------------------------------------------- Anchors

void Anchors::add(QWidget *container, QSize designed, QWidget *control, QRect rect, const char *locks)
{
    // The first add for a container records its designed size and installs this filter on it.
    // Later adds reuse that entry. locks is read letter by letter as L, T, R and B. rect is taken
    // in designed coordinates and set as it is.
    auto it = mBoxes.find(container);
    if (it == mBoxes.end()) {
        it = mBoxes.insert(container, Box{designed, {}});
        container->installEventFilter(this);
    }
    const QByteArray l(locks);
    it->items.append(Item{control, rect, l.contains('L'), l.contains('T'), l.contains('R'), l.contains('B')});
    control->setGeometry(rect);
}

// Turns a rectangle meant for the container's current size back into designed coordinates by
// undoing what apply adds, then places the control at rectNow. For example, with designed width
// 400 and container width 500 (dx 100) and only R locked, left 350 is stored as 250, and apply
// later puts it back at 350. A control found in no container is only placed.
void Anchors::setRect(QWidget *control, QRect rectNow)
{
    for (auto it = mBoxes.begin(); it != mBoxes.end(); ++it) {
        auto *container = qobject_cast<QWidget *>(it.key());
        for (Item &i : it->items) {
            if (i.control != control)
                continue;
            const int dx = container->width() - it->designed.width();
            const int dy = container->height() - it->designed.height();
            QRect r = rectNow;
            if (i.r) {
                if (i.l)
                    r.setWidth(r.width() - dx);
                else
                    r.moveLeft(r.left() - dx);
            }
            if (i.b) {
                if (i.t)
                    r.setHeight(r.height() - dy);
                else
                    r.moveTop(r.top() - dy);
            }
            i.rect = r;
            // Only the first matching item is updated.
            control->setGeometry(rectNow);
            return;
        }
    }
    control->setGeometry(rectNow);
}

// R alone moves the control right by the width change, and with L as well it stretches instead; B
// and T do the same vertically, and stretches never go below 0. For example, with designed size
// 400 by 300, container 520 by 300 and a rect at x 10 with width 100: locks LR give width 220, R
// gives x 130, and L or T alone leave it in place.
void Anchors::apply(QWidget *container)
{
    const auto it = mBoxes.constFind(container);
    if (it == mBoxes.constEnd())
        return;
    const int dx = container->width() - it->designed.width();
    const int dy = container->height() - it->designed.height();
    for (const Item &i : it->items) {
        // Controls already destroyed are skipped.
        if (!i.control)
            continue;
        QRect r = i.rect;
        if (i.r) {
            if (i.l)
                r.setWidth(std::max(0, r.width() + dx));
            else
                r.moveLeft(r.left() + dx);
        }
        if (i.b) {
            if (i.t)
                r.setHeight(std::max(0, r.height() + dy));
            else
                r.moveTop(r.top() + dy);
        }
        i.control->setGeometry(r);
    }
}

bool Anchors::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize)
        apply(qobject_cast<QWidget *>(watched));
    // Returns false, so the container still handles its own resize.
    return false;
}

// ---------------------------------------------------------------- TestToolbar

namespace {

// A null picture gives an empty icon.
QIcon iconOf(const Resources::Picture &picture)
{
    return picture ? QIcon(QPixmap::fromImage(*picture)) : QIcon();
}

QAction *addCommand(QToolBar *bar, const char *name, const QString &caption, const Resources::Picture &icon,
                    bool enabled)
{
    // Each action is parented to the bar and named, and it starts with no tooltip; enabled sets
    // its starting state.
    auto *a = new QAction(iconOf(icon), caption, bar);
    a->setObjectName(QLatin1String(name));
    a->setEnabled(enabled);
    a->setToolTip(QString());
    bar->addAction(a);
    return a;
}

QAction *addSeparatorItem(QToolBar *bar, const char *name)
{
    QAction *a = bar->addSeparator();
    a->setObjectName(QLatin1String(name));
    a->setText(QStringLiteral("名称未設定"));
    return a;
}

} // namespace

// Actions are added in a fixed order that items() repeats. PoseItem and DeleteItem start disabled,
// and TransferItem is the only checkable one.
TestToolbar::TestToolbar(QWidget *parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("ttb"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(32, 32));
    SaveItem = addCommand(this, "SaveItem", LocalizeModule::kSave(), Resources::SaveFileBtn(), true);
    ToolItem1 = addSeparatorItem(this, "ToolItem1");
    RedoItem = addCommand(this, "RedoItem", LocalizeModule::kRedo(), Resources::RedoBtn(), true);
    UndoItem = addCommand(this, "UndoItem", LocalizeModule::kUndo(), Resources::UndoBtn(), true);
    ToolItem2 = addSeparatorItem(this, "ToolItem2");
    CutItem = addCommand(this, "CutItem", LocalizeModule::kCut(), Resources::CutBtn(), true);
    CopyItem = addCommand(this, "CopyItem", LocalizeModule::kCopy(), Resources::CopyBtn(), true);
    PasteItem = addCommand(this, "PasteItem", LocalizeModule::kPaste(), Resources::PasteBtn(), true);
    ToolItem3 = addSeparatorItem(this, "ToolItem3");
    PoseItem = addCommand(this, "PoseItem", LocalizeModule::kPose(), Resources::PoseDataApply(), false);
    ToolItem6 = addSeparatorItem(this, "ToolItem6");
    DebugItem = addCommand(this, "DebugItem", LocalizeModule::kCheck(), Resources::debugBtn(), true);
    ExecItem = addCommand(this, "ExecItem", LocalizeModule::kExecute(), Resources::Execute(), true);
    StopItem = addCommand(this, "StopItem", LocalizeModule::kStop(), Resources::StopBtn(), true);
    DeleteItem = addCommand(this, "DeleteItem", LocalizeModule::kErase(), Resources::clearBtn32(), false);
    ToolItem7 = addSeparatorItem(this, "ToolItem7");
    TransferItem = addCommand(this, "TransferItem", LocalizeModule::kTransfer(), Resources::SaveProgram(), true);
    TransferItem->setCheckable(true);
}

// Lists every action, separators included, in toolbar order.
QList<QAction *> TestToolbar::items() const
{
    return {SaveItem, ToolItem1, RedoItem, UndoItem, ToolItem2, CutItem, CopyItem, PasteItem, ToolItem3,
            PoseItem, ToolItem6, DebugItem, ExecItem, StopItem, DeleteItem, ToolItem7, TransferItem};
}

// ---------------------------------------------------------------- ProgramBox

ProgramBox::ProgramBox(QWidget *parent) : LibraryListBox(parent)
{
    mEditModeTimer->mPb = this;
    setColumnCount(5);
    setHeaderLabels({QStringLiteral("No."), QStringLiteral("Program"), QStringLiteral("Note"), QStringLiteral("Date"),
                     QStringLiteral("time")});
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    header()->setStretchLastSection(false);
    // Two fixed columns of 30 and 140, a star column that takes the rest, and two hidden columns:
    // with a 400 pixel viewport and 170 taken by the fixed ones, Note gets 230.
    setColumnWidths(QStringLiteral("30,140,*,0,0"));
}

// Returns null for a row that does not exist or whose column 0 holds no entry under kEntryRole.
std::shared_ptr<ProgramFileClass> ProgramBox::entry(int32_t row) const
{
    const QTreeWidgetItem *item = RowItem(row);
    if (!item)
        return nullptr;
    return item->data(0, kEntryRole).value<std::shared_ptr<ProgramFileClass>>();
}

void ProgramBox::setEntry(int32_t row, const std::shared_ptr<ProgramFileClass> &e)
{
    if (QTreeWidgetItem *item = RowItem(row))
        item->setData(0, kEntryRole, QVariant::fromValue(e));
}

// Reads the check box of column 2; a missing row counts as unchecked.
bool ProgramBox::homeChecked(int32_t row) const
{
    const QTreeWidgetItem *item = RowItem(row);
    return item && item->checkState(2) == Qt::Checked;
}

// Parts are matched to columns by position: extra parts are ignored, and columns without a part
// keep their width. A part that is 0, negative or not a number hides its column.
void ProgramBox::setColumnWidths(const QString &widths)
{
    mWidths = widths;
    const QStringList parts = widths.split(QLatin1Char(','));
    const int count = std::min<int>(columnCount(), parts.size());
    // The fixed columns first. The header keeps a column no narrower than its font needs
    // (a Japanese face makes the 30 pixel number column wider), so the "*" columns share
    // what the fixed ones really leave, and the last column still ends inside the list.
    int fixed = 0;
    int stars = 0;
    for (int c = 0; c < count; ++c) {
        const QString p = parts[c].trimmed();
        if (p == QLatin1String("*")) {
            ++stars;
            continue;
        }
        const int w = p.toInt();
        setColumnHidden(c, w <= 0);
        if (w > 0) {
            setColumnWidth(c, w);
            fixed += columnWidth(c);
        }
    }
    // The leftover width is split evenly between star columns with integer division, so 231 pixels
    // over two stars gives 115 each. With nothing left, they are hidden.
    const int share = stars ? std::max(0, viewport()->width() - fixed) / stars : 0;
    for (int c = 0; c < count; ++c) {
        if (parts[c].trimmed() != QLatin1String("*"))
            continue;
        setColumnHidden(c, share == 0);
        if (share > 0)
            setColumnWidth(c, share);
    }
}

// Star columns are recomputed from the new viewport width on every resize.
void ProgramBox::resizeEvent(QResizeEvent *event)
{
    LibraryListBox::resizeEvent(event);
    setColumnWidths(mWidths);
}

bool ProgramBox::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // The editor is held to one line only when the base edit actually opened one.
    const bool opened = LibraryListBox::edit(index, trigger, event);
    if (opened && state() == EditingState)
        keepCellEditorOneLine(indexWidget(index));
    return opened;
}

bool ProgramBox::Event_CellClick(int32_t row, int32_t column)
{
    if (row < 0 || row >= ListCount())
        return false;
    // A click makes a Program or Note cell editable only when its row is the one held in
    // mSelCellNum2; any other click just turns editing off. The edit timer restarts on every click
    // within range, and false is returned in every case.
    const bool armed = row == mSelCellNum2;
    setCellEditable(-1, -1);
    if (armed && (column == 1 || column == 2))
        setCellEditable(row, column);
    mEditModeTimer->start();
    return false;
}

void ProgramBox::Event_CellLostFocus(int32_t row, int32_t column)
{
    if (row < 0 || row >= ListCount())
        return;
    setCellEditable(-1, -1);
    // Only the Program and Note columns report an ended edit; both remembered selections are then
    // cleared.
    if (column == 1 || column == 2)
        emit CellEditEnded(row, column);
    mSelCellNum = -1;
    mSelCellNum2 = -1;
}

bool ProgramBox::Event_CellBackgroundPaint(QStyleOptionViewItem *option, int32_t row, int32_t column) const
{
    Q_UNUSED(column);
    // Even rows, counting from 0, get a pale blue background.
    if (row % 2 == 0)
        option->backgroundBrush = QColor(0xED, 0xF3, 0xFE);
    return false;
}

void *ProgramBox::GetFolderData(int32_t) const
{
    return nullptr;
}

// Returns the index the selected row would have after the drop, or -1 when nothing is selected or
// the row would not move. The lower half of a row means after it. With row 2 selected, the lower
// half of row 4 gives before 5 and so 4. The upper half of row 3 gives before 3, then 2, the same
// place, so -1. Below the last row, before is ListCount.
int32_t ProgramBox::dropTarget(const QPoint &pos) const
{
    const int32_t from = ListIndex();
    if (from < 0)
        return -1;
    int32_t before = ListCount();
    if (QTreeWidgetItem *over = itemAt(pos)) {
        const QRect rect = visualItemRect(over);
        before = RowOf(over) + (pos.y() >= rect.center().y() ? 1 : 0);
    }
    const int32_t to = before > from ? before - 1 : before;
    return to == from ? -1 : to;
}

bool ProgramBox::canDropRow(const QPoint &pos) const
{
    return dropTarget(pos) >= 0;
}

void ProgramBox::dropRow(const QPoint &pos)
{
    const int32_t from = ListIndex();
    const int32_t to = dropTarget(pos);
    if (to < 0)
        return;
    // mQuietSelection is true while the item is taken out and put back, so the selection changes
    // this causes happen under it; mSelCellNum then follows the moved row.
    mQuietSelection = true;
    QTreeWidgetItem *item = takeTopLevelItem(from);
    insertTopLevelItem(to, item);
    setListIndex(to);
    mQuietSelection = false;
    mSelCellNum = to;
    emit DragReorderRows();
}

void ProgramBox::contextMenuEvent(QContextMenuEvent *event)
{
    // The box opens no menu of its own; its owner gets the global position.
    emit ContextMenuWanted(event->globalPos());
}
