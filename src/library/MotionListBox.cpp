/*
 * Keeps the motion list's rows in step with the documents behind them. Each row is a MotionRow
 * carrying a motion or pose document, and an expanded motion's pose rows are made from its mData
 * on every expansion and deleted on collapse. New rows go through DoMotionListInsert, which finds
 * the top-level index and then fills the cells with DoMotionListSet. Editing in place is armed in
 * Event_CellClick and committed in Event_CellLostFocus, which also refreshes the parent motion's
 * duration. Painting tints rows by id and stripes the empty area below the last row, and data
 * changes end in MotionReorder, which restarts the window's single-shot timer.
 */
#include "library/MotionListBox.h"

#include "app/MenuBar1.h"
#include "library/MotionWindowLink.h"
#include "library/PoseLine.h"
#include "robotdata/NumberText.h"
#include "robotdata/QKModule.h"
#include "robotdata/WindowLinks.h"

#include <QAction>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <cmath>

namespace {

// A tree row that holds its document in mTag; tagOf reaches it through dynamic_cast, so an item of
// any other class yields nullptr.
class MotionRow : public QTreeWidgetItem {
public:
    // The row's item type, taken from the range Qt keeps for user types.
    static constexpr int kType = QTreeWidgetItem::UserType + 22;
    explicit MotionRow(const MotionFileClass::Ptr &tag) : QTreeWidgetItem(kType), mTag(tag)
    {
        // A motion row takes drops (poses into the motion); a pose row only goes between.
        Qt::ItemFlags f = flags() | Qt::ItemIsEditable;
        // The drop flag is fixed here, so markMotion has to run before the row is made for a
        // two-pose item to accept drops.
        if (!tag || !tag->IsMotion())
            f &= ~Qt::ItemIsDropEnabled;
        setFlags(f);
    }
    MotionFileClass::Ptr mTag;
};

// Returns nullptr for a null item, a foreign item, or a row that carries no document.
MotionFileClass::Ptr tagOf(const QTreeWidgetItem *item)
{
    const auto *row = dynamic_cast<const MotionRow *>(item);
    return row ? row->mTag : nullptr;
}

// Before a row is made for it, an item holding two or more poses is a motion.
void markMotion(const MotionFileClass::Ptr &item)
{
    // This only ever sets the flag. An item with one pose that was created as a motion stays a
    // motion.
    if (item->mData.size() >= 2)
        item->setIsMotion(true);
}

QString text(const QByteArray &utf8)
{
    return QString::fromUtf8(utf8);
}

// Fill for the even-indexed empty bands that paintEvent draws below the last row.
const QColor kPastEndStripe(0xED, 0xF3, 0xFE);

} // namespace

// Empty unless replaced; DoExport then falls back to defaultSaveDialog.
std::function<QString(QWidget *, const QString &)> MotionListBox::saveDialog;

MotionListBox::MotionListBox(QWidget *parent) : LibraryListBox(parent)
{
    mEditModeTimer->mLb = this;
    // The column order here must match the Column enum, kNo through kType.
    setColumnCount(7);
    setHeaderLabels({QStringLiteral("No."), QStringLiteral("Name"), QStringLiteral("Duration"), QStringLiteral("Note"),
                     QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Type")});
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    setColumnWidth(kNo, 54);
    setColumnWidth(kName, 150);
    setColumnWidth(kDuration, 50);
    // Note, Date, Time and Type are still filled by DoMotionListSet; they are only hidden.
    for (int column = kNote; column <= kType; ++column)
        setColumnHidden(column, true);  // zero width: never seen
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setExpandsOnDoubleClick(false);  // a double-click sends a pose, it does not open a motion
    setUniformRowHeights(true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // Expanding goes through ExpandRow, which builds the pose rows.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) { ExpandRow(RowOf(item)); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) {
        // The pose rows are made anew at every expansion, from the motion's data.
        qDeleteAll(item->takeChildren());
        CollapseRow(RowOf(item));
    });
}

// ---- rows ----

MotionFileClass::Ptr MotionListBox::GetMotionData(int32_t row) const
{
    // Any value below -1, such as -2, means the selected row. A value of -1 passes through
    // unchanged.
    if (row < -1)
        row = ListIndex();
    return tagOf(RowItem(row));
}

bool MotionListBox::Expanded(int32_t row) const
{
    const QTreeWidgetItem *item = RowItem(row);
    return item && item->isExpanded();
}

void MotionListBox::setRowExpanded(int32_t row, bool expanded)
{
    // Only top-level rows are expanded or collapsed; a pose row is never touched.
    if (QTreeWidgetItem *item = RowItem(row); item && !item->parent())
        item->setExpanded(expanded);
}

// This always leaves the row expanded, even when it was collapsed before, and its pose rows are
// rebuilt from mData.
void MotionListBox::rebuildRow(int32_t row)
{
    setRowExpanded(row, false);
    setRowExpanded(row, true);
}

void MotionListBox::showDuration(int32_t row, const MotionFileClass::Ptr &motion)
{
    // A null motion leaves the cell as it was.
    if (motion)
        setCell(row, kDuration, text(PoseLine::durationCellText(motion->TotalDuration())));
}

int32_t MotionListBox::DoMotionListInsert(int32_t row, const MotionFileClass::Ptr &item, int32_t indent)
{
    Q_UNUSED(indent);  // rows are inserted at the top level
    if (!item)
        return -1;
    markMotion(item);
    auto *newRow = new MotionRow(item);
    // Only motions get the expand arrow, so a top-level pose shows none.
    newRow->setChildIndicatorPolicy(item->IsMotion() ? QTreeWidgetItem::ShowIndicator
                                                     : QTreeWidgetItem::DontShowIndicator);
    // Before the first top-level row shown at or after that place; past the last row it
    // goes last without a walk over the rows.
    int topIndex = topLevelItemCount();
    // Example: shown rows [M1, p1, p2, M2] with M1 open and row 2 gives topIndex 1, so the new row
    // lands after M1's poses and before M2.
    if (row < ListCount()) {
        const QList<QTreeWidgetItem *> &rows = shownRows();
        topIndex = 0;
        for (int32_t r = 0; r < rows.size() && r < row; ++r) {
            if (!rows[r]->parent())
                ++topIndex;
        }
    }
    insertTopLevelItem(topIndex, newRow);
    // The row number is the shown index, which counts open pose rows. DoMotionListSet needs the
    // item already inserted to find it.
    const int32_t at = RowOf(newRow);
    DoMotionListSet(at, item);
    return at;
}

void MotionListBox::DoMotionListAppend(const MotionFileClass::Ptr &item)
{
    DoMotionListInsert(ListCount(), item);
}

void MotionListBox::DoMotionListAppend(const QByteArray &data, const QByteArray &name, bool isMotion,
                                       const QByteArray &home, const QByteArray &note)
{
    DoMotionListAppend(MotionFileClass::Create(data, name, isMotion, home, note, "", false));
}

void MotionListBox::DoMotionListSet(int32_t row, const MotionFileClass::Ptr &item)
{
    // Does nothing unless the row is a MotionRow and the item is not null.
    auto *r = dynamic_cast<MotionRow *>(RowItem(row));
    if (!item || !r)
        return;
    r->mTag = item;
    r->setTextAlignment(kNo, Qt::AlignRight | Qt::AlignVCenter);
    r->setText(kName, text(item->Name()));
    r->setText(kDuration, text(PoseLine::durationCellText(item->TotalDuration())));
    r->setTextAlignment(kDuration, Qt::AlignRight | Qt::AlignVCenter);
    r->setText(kNote, text(item->Note()));
    // The hidden Note column also carries the home flag as its check state.
    r->setCheckState(kNote, item->IsHome() ? Qt::Checked : Qt::Unchecked);
    DoMotionListDateTime(row, item);
    r->setTextAlignment(kDate, Qt::AlignCenter);
    r->setTextAlignment(kTime, Qt::AlignCenter);
}

void MotionListBox::DoMotionListDateTime(int32_t row, const MotionFileClass::Ptr &item)
{
    if (!item)
        return;
    setCell(row, kDate, item->ModificationDate());
    setCell(row, kTime, item->ModificationTime());
}

MotionWindowLink *MotionListBox::registeredWindow() const
{
    // mMw counts only while QKModule::gMw is set.
    return QKModule::gMw ? mMw : nullptr;
}

void MotionListBox::MotionReorder()
{
    if (MotionWindowLink *window = registeredWindow()) {
        if (QTimer *timer = window->MotionReorderTimer()) {
            // start() restarts a running timer, so a burst of calls yields a single write.
            timer->setSingleShot(true);
            timer->start();
        }
    }
}

// ---- expanding ----

bool MotionListBox::ExpandRow(int32_t row)
{
    QTreeWidgetItem *motionRow = RowItem(row);
    const MotionFileClass::Ptr motion = tagOf(motionRow);
    // Pose rows and rows without a document are never expanded.
    if (!motion || motionRow->parent())
        return false;
    qDeleteAll(motionRow->takeChildren());
    // Null entries are dropped so every child row has a document. PoseNum is 1-based and matches
    // the No. column.
    motion->mData.removeAll(nullptr);
    for (int32_t i = 0; i < motion->mData.size(); ++i) {
        const MotionFileClass::Ptr &pose = motion->mData[i];
        pose->ParentMotion = motion;
        pose->ParentID = motion->ID();
        pose->PoseNum = i + 1;
        auto *child = new MotionRow(pose);
        child->setText(kNo, QString::number(i + 1));
        child->setTextAlignment(kNo, Qt::AlignRight | Qt::AlignVCenter);
        child->setText(kName, text(pose->PoseName()));
        child->setText(kDuration, text(PoseLine::durationCellText(pose->PoseDuration())));
        child->setTextAlignment(kDuration, Qt::AlignRight | Qt::AlignVCenter);
        motionRow->addChild(child);
    }
    // Each expansion also requests a write, because ParentID and PoseNum were just renumbered.
    MotionReorder();
    return false;
}

bool MotionListBox::CollapseRow(int32_t row)
{
    Q_UNUSED(row);
    MotionReorder();
    return false;
}

// ---- in-place editing ----

bool MotionListBox::Event_CellClick(int32_t row, int32_t column)
{
    if (row < 0 || row >= ListCount())
        return false;
    // This is read before setCellEditable(-1, -1) closes any open editor. Editing opens only on a
    // click that matches the row held in mSelCellNum2.
    const int32_t armed = mSelCellNum2;
    setCellEditable(-1, -1);
    if (row == armed && (column == kName || column == kDuration)) {
        const MotionFileClass::Ptr item = GetMotionData(row);
        // A motion's duration is the sum of its poses and is never typed.
        if (!(column == kDuration && item && item->IsMotion()))
            setCellEditable(row, column);
    }
    // The edit-mode timer restarts on every click, including clicks that open no editor.
    mEditModeTimer->start();
    return false;
}

void MotionListBox::Event_CellLostFocus(int32_t row, int32_t column)
{
    const MotionFileClass::Ptr item = GetMotionData(row);
    if (row < 0 || row >= ListCount() || !item)
        return;
    const QString typed = Cell(row, column);
    // Snapshots used at the end to decide whether a write is needed.
    const QByteArray nameBefore = item->Name();
    const QByteArray lineBefore = item->PoseData();
    if (column == kName) {
        if (typed != text(item->Name()))
            item->setName(typed.toUtf8());
        // The cell is reshown from what the item holds after setName.
        setCell(row, kName, text(item->Name()));
    } else if (column == kDuration && !item->IsMotion()) {
        QString value = QKModule::CheckValueString(typed);
        // Any value that is not a plain decimal after trimming becomes "1".
        if (!NumberText::isPlainDecimal(value.trimmed().toLatin1()))
            value = QStringLiteral("1");
        if (value != typed)
            setCell(row, kDuration, value);
        item->setPoseDuration(NumberText::leadingNumber(QStringView(value)));
        if (!item->ParentID.isEmpty()) {
            const MotionFileClass::Ptr motion = item->ParentMotion.lock();
            // Example: a motion on row 4 whose third pose (PoseNum 3) is on row 7 gives 7 - 3 = 4.
            // The equality check below rejects a stale number.
            const int32_t motionRow = row - item->PoseNum;
            if (motion && GetMotionData(motionRow) == motion)
                showDuration(motionRow, motion);
        }
    }
    // Written as any other change is, so a program that ends unexpectedly keeps it.
    if (item->Name() != nameBefore || item->PoseData() != lineBefore)
        MotionReorder();
    // Clears the armed cell so the next click starts fresh.
    mSelCellNum = -1;
    mSelCellNum2 = -1;
}

// ---- drawing ----

bool MotionListBox::Event_CellBackgroundPaint(QStyleOptionViewItem *option, int32_t row, int32_t column) const
{
    Q_UNUSED(column);
    const MotionFileClass::Ptr item = GetMotionData(row);
    // Returns false with the brush unchanged for a missing row or document.
    if (row < 0 || !item)
        return false;
    // A motion and its poses share the tint of the motion's id; the last two digits of
    // the time name (its seconds) pick the hue.
    const QByteArray key = item->ParentID.isEmpty() ? item->ID() : item->ParentID;
    // Example: an id ending in "37" gives 37/60 ≈ 0.617. A value of 75 would give 1.25, which
    // floor turns into 0.25. Saturation 0.07 keeps the tint pale.
    double hue = NumberText::leadingNumber(key.right(2)) / 60.0;
    hue -= std::floor(hue);
    option->backgroundBrush = QColor::fromHsvF(float(hue), 0.07f, 1.0f);
    return false;
}

bool MotionListBox::Event_CellTextPaint(QStyleOptionViewItem *option, int32_t row, int32_t column) const
{
    Q_UNUSED(column);
    const MotionFileClass::Ptr item = GetMotionData(row);
    // Motions, and poses that are not inside a motion, are drawn bold.
    if (row >= 0 && item && (item->IsMotion() || item->ParentID.isEmpty()))
        option->font.setBold(true);
    return false;
}

int32_t MotionListBox::defaultRowHeight() const
{
    // When the list is empty or the first row has no height yet, it falls back to the font height
    // plus 4.
    if (QTreeWidgetItem *first = RowItem(0)) {
        const int h = visualItemRect(first).height();
        if (h > 0)
            return h;
    }
    return fontMetrics().height() + 4;
}

void MotionListBox::paintEvent(QPaintEvent *event)
{
    QTreeWidget::paintEvent(event);
    // The empty rows past the end are striped on even indexes, as the rows would be.
    const QList<QTreeWidgetItem *> rows = shownRows();
    int top = 0;
    if (!rows.isEmpty())
        top = visualItemRect(rows.last()).bottom() + 1;
    const int h = defaultRowHeight();
    QPainter painter(viewport());
    // Index counting continues from the row count. With 3 rows, the first empty band is index 3
    // (plain) and the next is 4 (striped).
    for (int32_t index = int32_t(rows.size()); top < viewport()->height(); top += h, ++index) {
        if (index % 2 == 0)
            painter.fillRect(QRect(0, top, viewport()->width(), h), kPastEndStripe);
    }
}

// ---- double-click ----

void MotionListBox::DoubleClick()
{
    const MotionFileClass::Ptr item = GetMotionData(-2);
    // Motions are never sent; only a single pose goes to the pose window.
    if (!item || item->IsMotion() || !QKModule::gPw)
        return;
    // gPw must also implement PoseApplyLink, otherwise nothing happens.
    if (auto *pose = dynamic_cast<PoseApplyLink *>(QKModule::gPw))
        pose->DoApplyPose(item->GetData());
}

void MotionListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    LibraryListBox::mouseDoubleClickEvent(event);
    // The base handler runs first. Only a left-button double-click over a row sends the pose.
    if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint()))
        DoubleClick();
}
