/*
 * Builds the modal speed-table dialog: two two-column tables with one row per servo, one showing
 * the stored default previous positions and the other the stored maximum speeds. instance()
 * returns the live dialog or builds one. The constructor sets the window's size and title, then
 * CreateControls makes both lists and fills them from PreferModule's arrays through plb_Open and
 * slb_Open. Home rewrites only the shown positions. OK first commits any cell still being edited,
 * then stores every row's position and speed and writes the preferences once before accepting.
 * Cancel rejects without touching the stored tables.
 */
#include "setup/SpeedOptimizeWindow.h"

#include "app/LocalizeModule.h"
#include "robotdata/NumberText.h"
#include "robotdata/PreferModule.h"
#include "setup/SettingsWidgets.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

// A QPointer becomes null once the dialog has deleted itself, so the next instance() builds a
// fresh dialog from the stored tables instead of returning a dangling pointer.
QPointer<SpeedOptimizeWindow> SpeedOptimizeWindow::sInstance;

namespace {

// One row per servo. Every loop below indexes PreferModule's arrays from 0 to kRows - 1 and reads
// row i as servo i.
constexpr int kRows = PreferModule::kServos;
constexpr int kNumberColumn = 0;
constexpr int kValueColumn = 1;

// Plain-text format keeps a localized heading from being read as rich-text markup.
QLabel *underlinedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    SettingsWidgets::setTextSize(label, 12);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    return label;
}

QLabel *multiLineLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SettingsWidgets::setTextSize(label, 11);
    return label;
}

// No button is default or auto-default, so pressing Return in the dialog presses none of them;
// only a click on OK stores anything.
QPushButton *plainButton(const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

SpeedOptimizeWindow *SpeedOptimizeWindow::instance()
{
    // The pointer is the only check, so a dialog that is still open is handed back as it is, with
    // any unsaved edits.
    if (!sInstance)
        sInstance = new SpeedOptimizeWindow;
    return sInstance;
}

SpeedOptimizeWindow::SpeedOptimizeWindow()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // Deleting on close makes each new opening reread the stored tables, rather than reuse cells
    // left from an earlier Cancel.
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
}

void SpeedOptimizeWindow::Layout()
{
    setObjectName(QStringLiteral("SpeedOptimizeWindow"));
    setWindowTitle(LocalizeModule::kSpeedOptimization());
    setWindowModality(Qt::ApplicationModal);
    // Every control is placed by absolute geometry in CreateControls, so the window cannot be
    // resized.
    setFixedSize(437, 527);
}

QTableWidget *SpeedOptimizeWindow::makeList(int left, const QString &valueHeading)
{
    // Column kNumberColumn holds the servo number and column kValueColumn holds the editable
    // value. Both lists are built here so they share one look and behaviour.
    auto *list = new QTableWidget(kRows, 2, this);
    list->setTabKeyNavigation(false);  // Tab moves on to the next control, arrows walk the rows
    list->setGeometry(left, 30, 120, 373);
    list->setHorizontalHeaderLabels({QStringLiteral("#"), valueHeading});
    list->verticalHeader()->hide();
    SettingsWidgets::setCompactRows(list);
    // Without a zero minimum section size, the style's minimum could stop the number column from
    // being as narrow as the 30 pixels set below.
    list->horizontalHeader()->setMinimumSectionSize(0);
    list->horizontalHeader()->setSectionResizeMode(kNumberColumn, QHeaderView::Fixed);
    list->horizontalHeader()->setSectionResizeMode(kValueColumn, QHeaderView::Stretch);
    list->horizontalHeader()->setHighlightSections(false);
    list->horizontalHeader()->setSortIndicatorShown(false);
    list->setColumnWidth(kNumberColumn, 30);
    // The rows always stand in servo order: a click on a heading sorts nothing.
    list->setSortingEnabled(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setShowGrid(false);
    list->setDragEnabled(false);
    list->setFrameShape(QFrame::StyledPanel);
    // Any key typed in a selected row starts an edit of the current cell, but only the value cells
    // carry ItemIsEditable, so the numbers never change.
    list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                          | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    for (int row = 0; row < kRows; ++row) {
        // The numbers are 1-based: row 0 shows "1".
        auto *number = new QTableWidgetItem(QString::number(row + 1));
        number->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        list->setItem(row, kNumberColumn, number);
        // Value cells start empty. plb_Open and slb_Open fill them, and they must run after
        // makeList, because they use item(i, kValueColumn) without a null check.
        auto *value = new QTableWidgetItem;
        value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        list->setItem(row, kValueColumn, value);
    }
    return list;
}

void SpeedOptimizeWindow::CreateControls()
{
    mLabel1 = underlinedLabel(LocalizeModule::kDefaultPreviousPosition(), this);
    mLabel1->setGeometry(12, 10, 194, 20);
    mLabel2 = underlinedLabel(LocalizeModule::kServoMaxSpeed(), this);
    mLabel2->setGeometry(243, 10, 194, 20);

    // The headings "Position" and "Speed" are fixed English text, unlike the localized labels
    // above them.
    mPlb = makeList(12, QStringLiteral("Position"));
    mPlb->setObjectName(QStringLiteral("plb"));
    mSlb = makeList(250, QStringLiteral("Speed"));
    mSlb->setObjectName(QStringLiteral("slb"));
    plb_Open();
    slb_Open();

    mPushButton1 = plainButton(LocalizeModule::kHome(), this);
    mPushButton1->setGeometry(20, 415, 80, 20);
    mLabel4 = multiLineLabel(LocalizeModule::kBlankMeansHomePosition(), this);
    mLabel4->setGeometry(20, 447, 150, 51);
    mLabel3 = multiLineLabel(QStringLiteral("RS304,306=0.16sec/60\u00B0\nRS303=0.11sec/60\u00B0"), this);
    mLabel3->setGeometry(250, 415, 143, 48);
    mPushButton3 = plainButton(LocalizeModule::kCancel(), this);
    mPushButton3->setGeometry(218, 487, 80, 20);
    mPushButton2 = plainButton(QStringLiteral("OK"), this);
    mPushButton2->setGeometry(320, 487, 80, 20);

    connect(mPushButton1, &QPushButton::clicked, this, &SpeedOptimizeWindow::PushButton1_Action);
    connect(mPushButton2, &QPushButton::clicked, this, &SpeedOptimizeWindow::PushButton2_Action);
    connect(mPushButton3, &QPushButton::clicked, this, &SpeedOptimizeWindow::PushButton3_Action);
}

void SpeedOptimizeWindow::plb_Open()
{
    // Positions are shown as decimal integers.
    for (int i = 0; i < kRows; ++i)
        mPlb->item(i, kValueColumn)->setText(QString::number(PreferModule::gSpeedOptimizeDefault[i]));
}

void SpeedOptimizeWindow::slb_Open()
{
    // Speeds are stored as UTF-8 bytes and shown unparsed, so any text stored earlier reappears
    // exactly.
    for (int i = 0; i < kRows; ++i)
        mSlb->item(i, kValueColumn)->setText(QString::fromUtf8(PreferModule::gSpeedOptimizeSpeed[i]));
}

void SpeedOptimizeWindow::SetHome()
{
    // Only the shown cells change. The stored positions are replaced at OK, and after Cancel they
    // stay as they were.
    for (int i = 0; i < kRows; ++i)
        mPlb->item(i, kValueColumn)->setText(QStringLiteral("0"));
}

// Only the listed characters change, and every other character is kept. For example "0,16\r\n"
// becomes "0.16", and "a=1" becomes "a1".
QByteArray SpeedOptimizeWindow::storableSpeed(const QString &typed)
{
    QString speed = typed;
    speed.replace(QLatin1Char(','), QLatin1Char('.'));
    speed.remove(QLatin1Char('='));
    speed.remove(QLatin1Char('\r'));
    speed.remove(QLatin1Char('\n'));
    return speed.toUtf8();
}

// A cell still being typed in when OK is pressed counts with what it shows.
void SpeedOptimizeWindow::commitOpenEdits()
{
    // While a cell is being edited, the focus widget is that cell's editor inside one list's
    // viewport. The loop finds which list owns it.
    QWidget *editor = QApplication::focusWidget();
    for (QTableWidget *list : {mPlb, mSlb}) {
        if (editor && list->viewport()->isAncestorOf(editor)) {
            // commitData and closeEditor are protected slots of the item view, so they are called
            // by name. Until commitData runs, the typed text is only in the editor and not in the
            // item that PushButton2_Action reads.
            QMetaObject::invokeMethod(list, "commitData", Q_ARG(QWidget *, editor));
            QMetaObject::invokeMethod(list, "closeEditor", Q_ARG(QWidget *, editor),
                                      Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
        }
    }
}

void SpeedOptimizeWindow::PushButton1_Action()
{
    SetHome();
}

void SpeedOptimizeWindow::PushButton2_Action()
{
    // This must come first: the loop below reads item text, which would miss a value still being
    // typed.
    commitOpenEdits();
    for (int i = 0; i < kRows; ++i) {
        // Each shown position is converted to an integer by NumberText::leadingInt and replaces
        // the stored default for servo i.
        PreferModule::gSpeedOptimizeDefault[i] = NumberText::leadingInt(mPlb->item(i, kValueColumn)->text());
        // Each speed is cleaned by storableSpeed before it is handed to
        // PreferModule::ServoSpeedSet for servo i.
        PreferModule::ServoSpeedSet(i, storableSpeed(mSlb->item(i, kValueColumn)->text()));
    }
    // The preferences are written once, after all rows have been stored.
    PreferModule::PreferWrite();
    accept();
}

void SpeedOptimizeWindow::PushButton3_Action()
{
    reject();
}
