/*
 * Builds the setup window and ties its controls to the PreferModule settings, the serial port
 * tables and the board controller. The constructor lays out fixed-pixel controls, fills them from
 * the settings and registers the window as QKModule::gSw. The checkbox and teaching-time handlers
 * store a setting and call PreferWrite only when the value changed, and several of them push the
 * change to the pose window through QKModule::gPw when one exists. The port list mirrors
 * SerialModule's parallel name and port tables, and a double-click or Return records the chosen
 * port. The SD button picks a data folder and a card and hands both to MakeSDWin.
 */
#include "setup/SetupWindow.h"

#include "app/LocalizeModule.h"
#include "app/MenuBar1.h"
#include "app/Resources.h"
#include "app/WinPosClass.h"
#include "board/CMDModule.h"
#include "board/ControllerWindow.h"
#include "board/SerialModule.h"
#include "setup/MakeSDWin.h"
#include "robotdata/NumberText.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"
#include "setup/SettingsWidgets.h"
#include "setup/SpeedOptimizeWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>

// Points at the open window. Event_Close clears it, so instance() builds a new window after each
// close.
QPointer<SetupWindow> SetupWindow::sInstance;

namespace {

// The name cell stores the port's location and name under these roles. A valid location role marks
// a row whose port is present.
constexpr int kTagLocationRole = Qt::UserRole;
constexpr int kTagNameRole = Qt::UserRole + 1;
// Grey text for remembered names whose port is not connected now.
const QColor kAbsentPortColour = QColor::fromRgb(0x555555);

// The port list's cells: the check picture centred in its narrow column, and a thin
// dotted line between the two columns.
class PortListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // For the check column, the style draws the cell without its icon. The picture is then painted
    // centred over the whole cell, and a dotted line in the Mid colour marks the border with the
    // name column.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() == SetupWindow::kCheckColumn) {
            QStyleOptionViewItem cell(option);
            initStyleOption(&cell, index);
            const QIcon picture = cell.icon;
            cell.icon = QIcon();
            cell.features &= ~QStyleOptionViewItem::HasDecoration;
            const QWidget *view = option.widget;
            // With no view widget there is no style, and only the picture and line are drawn.
            QStyle *style = view ? view->style() : nullptr;
            if (style)
                style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
            if (!picture.isNull())
                picture.paint(painter, cell.rect, Qt::AlignCenter);
            painter->save();
            painter->setPen(QPen(option.palette.color(QPalette::Mid), 1, Qt::DotLine));
            painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
            painter->restore();
            return;
        }
        // The name column keeps the standard painting.
        QStyledItemDelegate::paint(painter, option, index);
    }
};

QPushButton *bevelButton(const QString &caption, int textSize, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    // Never a default button, so pressing Return does not trigger it.
    button->setAutoDefault(false);
    button->setDefault(false);
    SettingsWidgets::setTextSize(button, textSize);
    return button;
}

QLabel *label(const QString &text, Qt::Alignment alignment, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text keeps a caption from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignVCenter);
    SettingsWidgets::setTextSize(label, 11);
    return label;
}

QCheckBox *checkBox(const QString &text, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    SettingsWidgets::setTextSize(box, 11);
    return box;
}

// Returns the first selected folder, or an empty string when the dialog is cancelled.
QString askForFolder(const QString &title, const QString &prompt, const QString &start)
{
    QFileDialog dialog(nullptr, title, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, LocalizeModule::kSelect());
    dialog.setLabelText(QFileDialog::LookIn, prompt);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Where the card dialog starts: the folder under which removable volumes are mounted.
QString firstVolumeFolder()
{
    const QString user = qEnvironmentVariable("USER");
    const QStringList candidates{QStringLiteral("/media/") + user, QStringLiteral("/run/media/") + user,
                                 QStringLiteral("/media")};
    // With USER unset, every candidate is skipped, "/media" included, and the home folder is used.
    for (const QString &folder : candidates)
        if (!user.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    return QDir::homePath();
}

bool folderExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

// Tests may replace this chooser; both folder prompts of the SD button go through it.
SetupWindow::FolderChooser SetupWindow::chooseFolder = askForFolder;

SetupWindow *SetupWindow::instance()
{
    if (!sInstance)
        sInstance = new SetupWindow;
    return sInstance;
}

SetupWindow::SetupWindow()
{
    // Closing deletes the window. The destructor and Event_Close both clear the global pointers
    // that could still name it.
    setAttribute(Qt::WA_DeleteOnClose);
    // Layout must come first, because CreateControls places everything on the central widget it
    // creates. The _Open steps then fill the controls, and Event_Open comes last.
    Layout();
    CreateControls();
    TeachEF_Open();
    slb_Open();
    ErrorRangeCB_Open();
    BlockRangeCB_Open();
    DoubleKneeCB_Open();
    Event_Open();
}

SetupWindow::~SetupWindow()
{
    // Cleared only if gSw still names this window, so a newer registration is left alone.
    if (QKModule::gSw == this)
        QKModule::gSw = nullptr;
}

void SetupWindow::Layout()
{
    setObjectName(QStringLiteral("SetupWindow"));
    setWindowTitle(LocalizeModule::kSetUp());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint);
    MenuBar1::instance()->installOn(menuBar());
    auto *content = new QWidget(this);
    content->setFixedSize(510, 270);
    setCentralWidget(content);
    // The menu bar's height is added so the 510×270 content area stays whole below it.
    setFixedSize(510, 270 + menuBar()->heightForWidth(510));
}

void SetupWindow::CreateControls()
{
    QWidget *content = centralWidget();

    mLabel1 = label(LocalizeModule::kPortCSelectDoubleClick(), Qt::AlignLeft, content);
    mLabel1->setGeometry(11, 10, 240, 20);

    mBevelButton2 = bevelButton(LocalizeModule::kFirmVer(), 9, content);
    mBevelButton2->setGeometry(263, 10, 88, 20);
    connect(mBevelButton2, &QPushButton::clicked, this, &SetupWindow::BevelButton2_Action);

    mLabel2 = label(LocalizeModule::kTime4TeachingC(), Qt::AlignRight, content);
    mLabel2->setGeometry(371, 10, 86, 20);

    mTeachEF = new QLineEdit(content);
    mTeachEF->setGeometry(460, 8, 30, 20);
    mTeachEF->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mTeachEF->setFrame(true);
    SettingsWidgets::setTextSize(mTeachEF, 11);
    // Only the user's edits count: filling the field when the window opens stores nothing.
    connect(mTeachEF, &QLineEdit::textEdited, this, &SetupWindow::TeachEF_TextChange);

    mBevelButton3 = bevelButton(LocalizeModule::kMakeSDCard(), 11, content);
    mBevelButton3->setGeometry(263, 43, 227, 22);
    connect(mBevelButton3, &QPushButton::clicked, this, &SetupWindow::BevelButton3_Action);

    mSaveTimer = new QTimer(this);
    // Each edit restarts this single-shot timer, so the value is saved once the typing pauses, not
    // on every keystroke.
    mSaveTimer->setInterval(kSaveDelayMs);
    mSaveTimer->setSingleShot(true);
    connect(mSaveTimer, &QTimer::timeout, this, &SetupWindow::SaveTimer_Action);

    mSlb = new QTableWidget(0, 2, content);
    mSlb->setTabKeyNavigation(false);  // Tab moves on to the next control, arrows walk the rows
    mSlb->setObjectName(QStringLiteral("slb"));
    mSlb->setGeometry(11, 35, 240, 215);
    mSlb->horizontalHeader()->hide();
    mSlb->verticalHeader()->hide();
    SettingsWidgets::setCompactRows(mSlb);
    mSlb->horizontalHeader()->setMinimumSectionSize(0);
    mSlb->horizontalHeader()->setSectionResizeMode(kCheckColumn, QHeaderView::Fixed);
    mSlb->horizontalHeader()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    // A fixed 24-pixel check column; the name column takes the rest of the width.
    mSlb->setColumnWidth(kCheckColumn, 24);
    mSlb->setSelectionMode(QAbstractItemView::SingleSelection);
    mSlb->setSelectionBehavior(QAbstractItemView::SelectRows);
    mSlb->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mSlb->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mSlb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mSlb->setShowGrid(false);
    mSlb->setSortingEnabled(false);
    mSlb->setItemDelegate(new PortListDelegate(mSlb));
    connect(mSlb, &QTableWidget::cellDoubleClicked, this, &SetupWindow::slb_DoubleClick);
    // Return on the selected row chooses it as a double-click does, for the keyboard.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        // WidgetShortcut makes Return act only while the list has focus.
        auto *choose = new QShortcut(key, mSlb, nullptr, nullptr, Qt::WidgetShortcut);
        connect(choose, &QShortcut::activated, this, &SetupWindow::slb_DoubleClick);
    }

    mBevelButton4 = bevelButton(LocalizeModule::kCmdReset(), 9, content);
    mBevelButton4->setGeometry(263, 77, 110, 20);
    connect(mBevelButton4, &QPushButton::clicked, this, &SetupWindow::BevelButton4_Action);

    mGroupBox1 = new QGroupBox(LocalizeModule::kRangeOfServoAngle(), content);
    mGroupBox1->setGeometry(263, 139, 227, 109);
    SettingsWidgets::setTextSize(mGroupBox1, 11);

    // The boxes sit in the group box; their places are given in the window's coordinates.
    const QPoint group = mGroupBox1->pos();
    mErrorRangeCB = checkBox(LocalizeModule::kAssumeOutOfRangeError(), mGroupBox1);
    // Example: the group box sits at (263,139), so (274,189) becomes (11,50) inside it.
    mErrorRangeCB->setGeometry(QRect(QPoint(274, 189) - group, QSize(200, 20)));
    connect(mErrorRangeCB, &QCheckBox::toggled, this, &SetupWindow::ErrorRangeCB_Action);
    mBlockRangeCB = checkBox(LocalizeModule::kBlockOutOfRange(), mGroupBox1);
    mBlockRangeCB->setGeometry(QRect(QPoint(274, 167) - group, QSize(180, 20)));
    connect(mBlockRangeCB, &QCheckBox::toggled, this, &SetupWindow::BlockRangeCB_Action);
    mDoubleKneeCB = checkBox(LocalizeModule::kUseDLinkKnee(), mGroupBox1);
    mDoubleKneeCB->setGeometry(QRect(QPoint(274, 211) - group, QSize(200, 20)));
    connect(mDoubleKneeCB, &QCheckBox::toggled, this, &SetupWindow::DoubleKneeCB_Action);

    mHomeResetBB = bevelButton(LocalizeModule::kHomeReset(), 9, content);
    mHomeResetBB->setGeometry(385, 77, 105, 20);
    connect(mHomeResetBB, &QPushButton::clicked, this, &SetupWindow::HomeResetBB_Action);

    mBevelButton5 = bevelButton(LocalizeModule::kSpeedOptimization(), 9, content);
    mBevelButton5->setGeometry(263, 109, 110, 20);
    connect(mBevelButton5, &QPushButton::clicked, this, &SetupWindow::BevelButton5_Action);
}

// ---- opening and closing ----

void SetupWindow::TeachEF_Open()
{
    mTeachEF->setText(QString::number(PreferModule::gTeachingTime));
}

void SetupWindow::slb_Open()
{
    // Refreshes the port tables before the list is built from them.
    SerialModule::USBNotifyUpdate();
    MakeSerialPortList();
}

void SetupWindow::ErrorRangeCB_Open()
{
    mErrorRangeCB->setChecked(PreferModule::gServoErrorOutOfRange);
}

void SetupWindow::BlockRangeCB_Open()
{
    mBlockRangeCB->setChecked(PreferModule::gServoBlockOutOfRange);
}

void SetupWindow::DoubleKneeCB_Open()
{
    mDoubleKneeCB->setChecked(PreferModule::gUseDLinkKnee);
}

void SetupWindow::Event_Open()
{
    QKModule::gSw = this;
    // The saved position is applied before mOpened is set, so the move this causes is not written
    // back at once.
    if (PreferModule::gWinSetup)
        PreferModule::gWinSetup->SetPos(this, false);
    mOpened = true;
}

void SetupWindow::closeEvent(QCloseEvent *event)
{
    Event_Close();
    QMainWindow::closeEvent(event);
}

void SetupWindow::Event_Close()
{
    // Event_Close does its work once; a second close returns here.
    if (!mOpened)
        return;
    mOpened = false;
    // A teaching time typed less than a second ago is stored as the timer would have.
    // Otherwise the field may be stale (the pose editor may have changed the setting
    // since), and it is left alone.
    if (mSaveTimer->isActive()) {
        mSaveTimer->stop();
        SaveTimer_Action();
    }
    // Settings are written on every close, changed or not.
    PreferModule::PreferWrite();
    if (QKModule::gSw == this)
        QKModule::gSw = nullptr;
    // The closed window is deleted later; the next opening builds a new one.
    if (sInstance == this)
        sInstance = nullptr;
}

void SetupWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // Moves before the window is open or shown are not stored.
    if (mOpened && isVisible())
        Event_Moved();
}

void SetupWindow::Event_Moved()
{
    if (PreferModule::gWinSetup)
        PreferModule::gWinSetup->GetPos(this);
    // Each move both stores the position and writes the preferences file.
    PreferModule::PreferWrite();
}

bool SetupWindow::_FileClose_Action()
{
    close();
    return true;
}

bool SetupWindow::menuAction(const QString &item)
{
    // Returns true only for items this window handles; any other item returns false.
    if (item == QLatin1String("FileClose"))
        return _FileClose_Action();
    return false;
}

bool SetupWindow::handlesMenuItem(const QString &item) const
{
    return item == QLatin1String("FileClose");
}

// ---- the port list ----

void SetupWindow::MakeSerialPortList()
{
    // The list is rebuilt from scratch. Rows follow gPortSerialPort, and names.value(i) yields an
    // empty name when the name table is shorter.
    mSlb->setRowCount(0);
    const auto &ports = SerialModule::gPortSerialPort;
    const auto &names = SerialModule::gPortPortName;
    const QString &chosen = PreferModule::gPortName;
    int chosenRow = -1;
    for (int i = 0; i < ports.size(); ++i) {
        mSlb->insertRow(i);
        auto *check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        mSlb->setItem(i, kCheckColumn, check);
        auto *name = new QTableWidgetItem(names.value(i));
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // Rows with no present port get no tags, so rowTag returns nullopt for them and their name
        // is greyed.
        if (ports[i]) {
            name->setData(kTagLocationRole, ports[i]->location);
            name->setData(kTagNameRole, ports[i]->name);
        }
        mSlb->setItem(i, kNameColumn, name);
        if (const QColor colour = slb_CellTextPaint(i, kNameColumn); colour.isValid())
            name->setForeground(colour);
        // The chosen port is matched by name, so a remembered port that is absent still shows the
        // check.
        if (!chosen.isEmpty() && names.value(i) == chosen) {
            chosenRow = i;
            setCheckPicture(i, true);
        }
    }
    if (chosenRow >= 0)
        mSlb->selectRow(chosenRow);
    else if (mSlb->rowCount() > 0)
        mSlb->selectRow(0);
}

// Rebuilds the port reference from the roles stored on the name cell. Returns nullopt for a
// missing row or an absent port.
std::optional<SerialPortRef> SetupWindow::rowTag(int row) const
{
    const QTableWidgetItem *name = mSlb->item(row, kNameColumn);
    if (!name || !name->data(kTagLocationRole).isValid())
        return std::nullopt;
    return SerialPortRef{name->data(kTagNameRole).toString(), name->data(kTagLocationRole).toString()};
}

QColor SetupWindow::slb_CellTextPaint(int row, int column) const
{
    if (row >= 0 && column == kNameColumn && !rowTag(row))
        return kAbsentPortColour;
    return {};
}

void SetupWindow::setCheckPicture(int row, bool shown)
{
    QTableWidgetItem *check = mSlb->item(row, kCheckColumn);
    if (!check)
        return;
    // Clearing the decoration removes the picture. If the resource is missing, the cell stays
    // empty.
    if (!shown) {
        check->setData(Qt::DecorationRole, QVariant());
        return;
    }
    if (const Resources::Picture picture = Resources::SelectCheck())
        check->setData(Qt::DecorationRole, QIcon(QPixmap::fromImage(*picture)));
}

void SetupWindow::slb_DoubleClick()
{
    // Works from the selection rather than the clicked cell, so the Return shortcuts can share
    // this slot.
    const QModelIndexList selected = mSlb->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    const int row = selected.first().row();
    // gPort becomes nullopt when the chosen port is absent; the name is still kept.
    PreferModule::gPort = rowTag(row);
    PreferModule::gPortName = mSlb->item(row, kNameColumn)->text();
    // A name that is already in the past list keeps its current place.
    if (!PreferModule::gPortName.isEmpty() && !SerialModule::gPortPastName.contains(PreferModule::gPortName))
        SerialModule::gPortPastName.prepend(PreferModule::gPortName);
    PreferModule::PreferWrite();
    for (int i = 0; i < mSlb->rowCount(); ++i)
        setCheckPicture(i, i == row);
    mSlb->viewport()->update();
    ControllerWindow *cw = ControllerWindow::instance();
    cw->portChosen();
    cw->SetOnlineIndicator(false);
}

// ---- board buttons ----

void SetupWindow::BevelButton2_Action()
{
    ControllerWindow::instance()->Cmd_FirmVersion();
}

void SetupWindow::BevelButton4_Action()
{
    ControllerWindow::instance()->CommandForceReset();
}

// ---- settings ----

void SetupWindow::TeachEF_TextChange()
{
    mSaveTimer->start();
}

void SetupWindow::SaveTimer_Action()
{
    // The number at the start of the field, as NumberText::leadingInt reads it. An unchanged value
    // stores nothing and leaves the pose window alone.
    const int32_t n = NumberText::leadingInt(mTeachEF->text());
    if (n == PreferModule::gTeachingTime)
        return;
    PreferModule::gTeachingTime = n;
    PreferModule::PreferWrite();
    if (PoseWindowLink *pw = QKModule::gPw)
        pw->setTeachingDurationBB(QString::number(n));
}

void SetupWindow::BlockRangeCB_Action()
{
    // setChecked in the _Open steps fires toggled. This equality test makes that echo return
    // without writing.
    if (mBlockRangeCB->isChecked() == PreferModule::gServoBlockOutOfRange)
        return;
    PreferModule::gServoBlockOutOfRange = mBlockRangeCB->isChecked();
    PreferModule::PreferWrite();
}

void SetupWindow::ErrorRangeCB_Action()
{
    if (mErrorRangeCB->isChecked() == PreferModule::gServoErrorOutOfRange)
        return;
    PreferModule::gServoErrorOutOfRange = mErrorRangeCB->isChecked();
    PreferModule::PreferWrite();
}

void SetupWindow::DoubleKneeCB_Action()
{
    if (mDoubleKneeCB->isChecked() == PreferModule::gUseDLinkKnee)
        return;
    PreferModule::gUseDLinkKnee = mDoubleKneeCB->isChecked();
    PreferModule::PreferWrite();
    if (PoseWindowLink *pw = QKModule::gPw)
        pw->setDLinkLVVisible(PreferModule::gUseDLinkKnee);
}

void SetupWindow::HomeResetBB_Action()
{
    // Homes must be reset before ResetHomeSet, so that HOMESET and gSv are built from the new
    // values.
    CMDModule::DefaultHomeSet();
    CMDModule::ResetHomeSet();
    PreferModule::PreferWrite();
    // The pose window's fields show the new homes only if a pose window is open.
    if (PoseWindowLink *pw = QKModule::gPw)
        for (int i = 0; i < CMDModule::kServoCount; ++i)
            pw->setRotEF(i, QString::number(CMDModule::gHm[i]));
}

// ---- SD card and speed table ----

void SetupWindow::BevelButton3_Action()
{
    QString &stored = PreferModule::gTQMB4DATAFolder;
    // A stored folder that no longer exists is forgotten.
    if (!stored.isEmpty() && !folderExists(stored))
        stored.clear();

    const QString candidate =
        !stored.isEmpty() ? stored : documentsFolder() + QStringLiteral("/TQMB04FDAT");
    QString source = candidate;
    // Holding the option key forces the folder prompt even when the candidate exists.
    if (!folderExists(candidate) || QKModule::optionKeyDown()) {
        source = chooseFolder(LocalizeModule::kMakeSDCard(), LocalizeModule::kSelectTQMB4FDATAFolder(),
                              documentsFolder());
        if (source.isEmpty())
            return;
    }

    // cleanPath lets "a/b/" and "a/b" count as the same folder, so no needless write happens.
    if (stored.isEmpty() || QDir::cleanPath(stored) != QDir::cleanPath(source)) {
        stored = source;
        PreferModule::PreferWrite();
    }

    const QString card = chooseFolder(LocalizeModule::kMicroSDCard(), LocalizeModule::kSelectMicroSDCard(),
                                      firstVolumeFolder());
    // Cancelling the card prompt keeps the newly stored data folder but copies nothing.
    if (card.isEmpty())
        return;
    MakeSDWin::instance()->CopyFile(source, card);
}

void SetupWindow::BevelButton5_Action()
{
    // Runs modally; returns once the speed window is closed.
    SpeedOptimizeWindow::instance()->exec();
}
