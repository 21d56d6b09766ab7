/*
 * Runs the colour dialog over one definition: a six-column tree in which each row keeps a shared
 * pointer to its context in column 0 under kContextRole, and every edit goes straight to that
 * context. ShowContexts adds rows under mExpanding, or at top level while it is null. Expanding a
 * row lists its sub-contexts through definitionColors_ExpandRow, which points mExpanding at that
 * row and restores it afterwards; collapsing deletes those rows. Colour clicks and check box
 * changes set result, which show() returns. After each listing, and shortly after each collapse
 * through the single-shot timer, fitHeight sizes the window to the rows at all depths.
 */
#include "editor/highlight/SyntaxColors.h"

#include "app/LocalizeModule.h"
#include "editor/highlight/ColorChooser.h"
#include "platform/Ui.h"

#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace {

// Height of each row and of the heading; kBelowList is the strip under the list that holds the
// buttons.
constexpr int kRowHeight = 24;
constexpr int kBelowList = 52;
constexpr int kWidth = 309;
// Role under which column 0 keeps the row's context, wrapped in a ContextHolder so it fits in a
// QVariant.
constexpr int kContextRole = Qt::UserRole + 1;

struct ContextHolder {
    HighlightContextPtr context;
};

QColor toQColor(Color c)
{
    // Color is taken as 0xRRGGBB; fromRgb ignores any alpha byte, so the swatch is opaque.
    return QColor::fromRgb(QRgb(c));
}

// Rows of a fixed height; the two colour columns painted as swatches.
class SwatchDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Keeps the default width but fixes the height, which matches the heading height and the
    // arithmetic in fitHeight.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int column = index.column();
        if (column != 1 && column != 2) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The colours are read from the context on every paint, not from item data, so a changed
        // context shows as soon as the viewport repaints.
        const HighlightContextPtr context = SyntaxColors::contextOf(
            static_cast<QTreeWidget *>(parent())->itemFromIndex(index.siblingAtColumn(0)));
        // A row without a context gets an empty cell.
        if (!context)
            return;
        painter->save();
        const int x = option.rect.left() + (option.rect.width() - 18) / 2;
        const int y = option.rect.top() + 2;
        const QRect box(x, y, 20, 20);
        if (column == 1) {
            painter->fillRect(box, toQColor(context->HighlightColor()));
        } else if (context->HasBackgroundColor()) {
            painter->fillRect(box, toQColor(context->BackgroundColor()));
        } else {
            painter->setPen(option.palette.color(QPalette::Text));
            // With no background colour, a diagonal stroke in the text colour marks the swatch as
            // empty.
            painter->drawLine(x, y, x + 19, y + 19);
        }
        painter->setPen(Qt::black);
        painter->setBrush(Qt::NoBrush);
        // Shrunk by one pixel so that the outline stays inside the 20-by-20 box.
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

} // namespace

// Lets ContextHolder travel in a QVariant, as setData and value<ContextHolder>() need.
Q_DECLARE_METATYPE(ContextHolder)

SyntaxColors::SyntaxColors(QWidget *parent) : QDialog(parent)
{
    // Stays as the title when prepare gets no definition.
    setWindowTitle(QStringLiteral("Untitled"));
    setSizeGripEnabled(false);
    setFixedWidth(kWidth);
    resize(kWidth, 300);

    mList = new QTreeWidget(this);
    mList->setObjectName(QStringLiteral("definitionColors"));
    mList->setColumnCount(6);
    mList->setHeaderLabels({LocalizeModule::kContextName(), LocalizeModule::kColor(), LocalizeModule::kBack(),
                            QStringLiteral("B"), QStringLiteral("I"), QStringLiteral("U")});
    QHeaderView *header = mList->header();
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    // Column 0 stretches, so its entry is unused; the other five widths add up to 152 pixels.
    const int widths[] = {0, 40, 40, 24, 24, 24};
    for (int c = 1; c < 6; ++c) {
        header->setSectionResizeMode(c, QHeaderView::Fixed);
        header->resizeSection(c, widths[c]);
    }
    // The heading counts as one more row in fitHeight.
    header->setFixedHeight(kRowHeight);
    header->setSortIndicatorShown(false);
    mList->setSortingEnabled(false);
    mList->setUniformRowHeights(true);
    mList->setItemDelegate(new SwatchDelegate(mList));
    mList->setSelectionMode(QAbstractItemView::SingleSelection);
    mList->setDragEnabled(false);
    mList->setFocusPolicy(Qt::NoFocus);
    mList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar appears only when the window had to stop short of the screen's bottom.
    mList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The small system font at 12 pixels, the size the columns and rows are measured for:
    // the headings then fit their 40- and 24-pixel columns.
    QFont small = font();
    small.setPixelSize(12);
    mList->setFont(small);

    mOk = new QPushButton(LocalizeModule::kClose(), this);
    mOk->setObjectName(QStringLiteral("btnOk"));
    mSave = new QPushButton(LocalizeModule::kSave(), this);
    mSave->setObjectName(QStringLiteral("btnSave"));
    // Neither button is the default, so Return presses neither; keyPressEvent also swallows it.
    for (QPushButton *b : {mOk, mSave}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    setTabOrder(mOk, mSave);

    mSizeTimer.setSingleShot(true);
    // A collapse refits the height 5 ms later through sizeTimer_Action rather than at once.
    mSizeTimer.setInterval(5);

    connect(mList, &QTreeWidget::itemExpanded, this, &SyntaxColors::definitionColors_ExpandRow);
    connect(mList, &QTreeWidget::itemCollapsed, this, &SyntaxColors::definitionColors_CollapseRow);
    connect(mList, &QTreeWidget::itemPressed, this, &SyntaxColors::definitionColors_CellClick);
    connect(mList, &QTreeWidget::itemChanged, this, &SyntaxColors::definitionColors_CellAction);
    connect(mOk, &QPushButton::clicked, this, &SyntaxColors::btnOk_Action);
    connect(mSave, &QPushButton::clicked, this, &SyntaxColors::btnSave_Action);
    connect(&mSizeTimer, &QTimer::timeout, this, &SyntaxColors::sizeTimer_Action);
}

HighlightContextPtr SyntaxColors::contextOf(const QTreeWidgetItem *item)
{
    if (!item)
        return nullptr;
    // A row set without kContextRole yields a default ContextHolder, so the result is nullptr, as
    // for a null item.
    return item->data(0, kContextRole).value<ContextHolder>().context;
}

bool SyntaxColors::show(const std::shared_ptr<HighlightDefinition> &def)
{
    prepare(def);
    exec();
    // result is never reset in this file, so it covers every change made since the dialog was
    // built.
    return result;
}

void SyntaxColors::prepare(const std::shared_ptr<HighlightDefinition> &def)
{
    definition = def;
    showDefinition();
    if (definition)
        setWindowTitle(definition->Name());
}

void SyntaxColors::showDefinition()
{
    if (definition)
        ShowContexts(definition->Contexts(), true);
}

void SyntaxColors::ShowContexts(const std::vector<HighlightContextPtr> &contexts, bool includePlaceholders)
{
    // Rows go under the row being expanded, or at top level when mExpanding is null, as in the
    // first listing.
    QTreeWidgetItem *parentRow = mExpanding;
    for (const HighlightContextPtr &context : contexts) {
        // Placeholders are listed at top level only; nested listings pass false.
        if (context->isPlaceholder && !includePlaceholders)
            continue;
        const auto subs = context->Contexts();
        // A row counts as a folder when it has sub-contexts and the first of them is no
        // placeholder; only folders get the expand indicator and are expanded.
        const bool folder = !subs.empty() && !subs.front()->isPlaceholder;
        auto *row = new QTreeWidgetItem();
        row->setText(0, context->Name());
        row->setData(0, kContextRole, QVariant::fromValue(ContextHolder{context}));
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Stays set until the row is in the tree, so check states set while listing are not taken
        // for user changes in definitionColors_CellAction.
        mFilling = true;
        row->setCheckState(3, context->Bold() ? Qt::Checked : Qt::Unchecked);
        row->setCheckState(4, context->Italic() ? Qt::Checked : Qt::Unchecked);
        row->setCheckState(5, context->Underline() ? Qt::Checked : Qt::Unchecked);
        row->setChildIndicatorPolicy(folder ? QTreeWidgetItem::ShowIndicator
                                            : QTreeWidgetItem::DontShowIndicatorWhenChildless);
        if (parentRow)
            parentRow->addChild(row);
        else
            mList->addTopLevelItem(row);
        mFilling = false;
        // Expanding emits itemExpanded, so definitionColors_ExpandRow lists this row's children
        // before the loop goes on; folders therefore open to their full depth.
        if (folder)
            row->setExpanded(true);  // lists the sub-contexts below it at once
    }
    // Whatever nested expansions did, mExpanding ends as it began.
    mExpanding = parentRow;
    // Refits after every listing, nested ones included.
    fitHeight();
}

void SyntaxColors::definitionColors_ExpandRow(QTreeWidgetItem *item)
{
    const HighlightContextPtr context = contextOf(item);
    if (!context)
        return;
    // Saved and restored so that an expansion inside this one, and the rest of the outer listing,
    // add their rows under the right parent.
    QTreeWidgetItem *outer = mExpanding;
    mExpanding = item;
    ShowContexts(context->Contexts(), false);
    mExpanding = outer;
}

void SyntaxColors::definitionColors_CollapseRow(QTreeWidgetItem *item)
{
    // The rows go away; they are listed anew, with current values, on the next expand.
    mFilling = true;
    // takeChildren detaches the rows and qDeleteAll frees them; mFilling is set so that any
    // itemChanged raised meanwhile writes nothing back.
    qDeleteAll(item->takeChildren());
    mFilling = false;
    mSizeTimer.start();
}

void SyntaxColors::definitionColors_CellClick(QTreeWidgetItem *item, int column)
{
    const HighlightContextPtr context = contextOf(item);
    // Only the two swatch columns open the chooser; the check box columns go through itemChanged.
    if (!context || (column != 1 && column != 2))
        return;
    if (column == 1) {
        QColor color = toQColor(context->HighlightColor());
        if (ColorChooser::SelectColor(color, context->Name() + QStringLiteral(" highlight color"), this)) {
            // QRgb is 0xAARRGGBB; the mask keeps red, green and blue and drops the alpha byte.
            context->HighlightColor(Color(color.rgb() & 0xFFFFFF));
            // Set only when the chooser reports a choice, so a cancelled chooser leaves result as
            // it was.
            result = true;
        }
    } else {
        QColor color = toQColor(context->BackgroundColor());
        if (ColorChooser::SelectColor(color, context->Name() + QStringLiteral(" back color"), this)) {
            context->BackgroundColor(Color(color.rgb() & 0xFFFFFF));
            result = true;
        }
    }
    // The swatches are painted from the context, so a repaint is all it takes to show the new
    // colour.
    mList->viewport()->update();
}

void SyntaxColors::definitionColors_CellAction(QTreeWidgetItem *item, int column)
{
    // Columns 3 to 5 are bold, italic and underline; changes to other columns, and changes made
    // while listing, are ignored.
    if (mFilling || column < 3 || column > 5)
        return;
    const HighlightContextPtr context = contextOf(item);
    if (!context)
        return;
    const bool on = item->checkState(column) == Qt::Checked;
    if (column == 3)
        context->Bold(on);
    else if (column == 4)
        context->Italic(on);
    else
        context->Underline(on);
    result = true;
}

void SyntaxColors::btnOk_Action()
{
    close();
}

void SyntaxColors::btnSave_Action()
{
    if (!definition)
        return;
    // The name only proposes a file name: it must not lead into another folder.
    QString name = definition->Name();
    // For example, a definition named "A/B" proposes "A_B_sdef.xml".
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    const QString path = ColorChooser::GetSaveFolderItem(QStringLiteral("Text"), name + QStringLiteral("_sdef.xml"), this);
    // An empty path means the user cancelled.
    if (path.isEmpty())
        return;
    QString reason;
    if (!definition->SaveAsXml(path, &reason)) {
        Platform::message(QStringLiteral("Error saving \"%1\": %2\nThe file is left as it was.")
                              .arg(QDir::toNativeSeparators(path), reason),
                          this);
    }
}

void SyntaxColors::sizeTimer_Action()
{
    fitHeight();
}

int SyntaxColors::rowCount() const
{
    int count = 0;
    // Counts rows at every depth, leaving out collapsed children because those are deleted; two
    // top-level rows with three children in all give 5.
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
        for (int i = 0; i < item->childCount(); ++i) {
            ++count;
            walk(item->child(i));
        }
    };
    walk(mList->invisibleRootItem());
    return count;
}

void SyntaxColors::fitHeight()
{
    // The extra row is the heading: 5 rows give (5 + 1) * 24 + 52 = 196 pixels.
    int height = (rowCount() + 1) * kRowHeight + kBelowList;
    // Past the screen's bottom the rows could not be reached: stop there and let the list
    // scroll instead.
    if (const QScreen *s = screen()) {
        const int available = s->availableGeometry().height();
        // The height is clamped only when the screen has room for at least the button strip and
        // two rows, that is more than 100 pixels.
        if (available > kBelowList + 2 * kRowHeight)
            height = std::min(height, available);
    }
    setFixedHeight(height);
    // Runs here as well as in resizeEvent, so the controls are placed even when the height did not
    // change.
    placeControls();
}

void SyntaxColors::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeControls();
}

void SyntaxColors::placeControls()
{
    // The list takes everything above the buttons; the buttons keep to the lower right. The
    // list's frame comes on top of its heading and rows, so that all of them are in view
    // without a scroll bar.
    const int w = width();
    const int h = height();
    // The list reaches down to 52 pixels above the bottom, lengthened by twice its frame width.
    mList->setGeometry(0, 0, w, h - kBelowList + 2 * mList->frameWidth());
    // Both buttons are 80 by 20 and sit 40 pixels above the bottom; Save ends 12 pixels to the
    // left of Close.
    mOk->setGeometry(w - 100, h - 40, 80, 20);
    mSave->setGeometry(w - 192, h - 40, 80, 20);
}

void SyntaxColors::keyPressEvent(QKeyEvent *event)
{
    // Return presses neither button; Escape closes the dialog as its Close button does
    // (every change is already in the definition, so nothing is undone).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        btnOk_Action();
        return;
    }
    // Escape with a modifier is swallowed as well, so only a plain Escape closes the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
