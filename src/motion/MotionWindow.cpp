/*
 * Builds the motion editor as one shared window. It creates two stacked panes holding the motion
 * and folder lists with their buttons, the toolbar, single-shot timers and a floating move-time
 * canvas, runs the Open handlers in a fixed order, and registers itself as `QKModule::gMw`. An
 * event filter places the panes again when the content area is resized, opens or closes the folder
 * pane from the name label, and turns hover moves over the motion list into bubble updates.
 * Closing puts the shown list and any dragged folder order into the library and writes it, asking
 * before unwritable changes are lost. Moves and resizes after opening store the frame in
 * preferences, and toolbar and menu items are dispatched by object name.
 */
#include "motion/MotionWindow.h"

#include "app/LocalizeModule.h"
#include "app/MenuBar1.h"
#include "app/MyPicBtnClass.h"
#include "app/Resources.h"
#include "app/WinPosClass.h"
#include "board/CMDModule.h"
#include "board/ControllerWindow.h"
#include "compiler/ErrCmtClass.h"
#include "compiler/ProgClass.h"
#include "library/LibraryFile.h"
#include "library/MotionDataClass.h"
#include "library/MotionFolderBox.h"
#include "library/MotionListBox.h"
#include "motion/MotionToolbar.h"
#include "platform/Ui.h"
#include "pose/PoseControls.h"
#include "pose/PoseWindow.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QMenuBar>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <utility>

// The pointer becomes null when the window is deleted on close, so `instance()` builds a new
// window next time.
QPointer<MotionWindow> MotionWindow::sInstance;
// A hook for the import file dialog. While it is empty, `DoFileImport` uses the default open
// dialog.
std::function<QString(QWidget *)> MotionWindow::openDialog;

namespace {

QFont pixelFont(int size, bool bold = false)
{
    QFont f = QApplication::font();
    f.setPixelSize(size);
    f.setBold(bold);
    return f;
}

// Each pane is a two-page stack that shows page 0, where the controls are placed.
QStackedWidget *pane(const char *name, QWidget *parent)
{
    auto *p = new QStackedWidget(parent);
    p->setObjectName(QLatin1String(name));
    for (int page = 0; page < 2; ++page) {
        auto *w = new QWidget(p);
        w->setObjectName(QStringLiteral("%1.page%2").arg(QLatin1String(name)).arg(page));
        p->addWidget(w);
    }
    p->setCurrentIndex(0);
    return p;
}

MyPicBtnClass *picButton(const char *name, QWidget *parent, int left, int top, const Resources::Picture &pic,
                         const QString &help)
{
    auto *b = new MyPicBtnClass(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(left, top, 16, 16);
    b->setToolTip(help);
    b->setBackdrop(pic);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QToolButton *hiddenBevel(const char *name, const QString &caption, QWidget *parent, int left)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    // Placed at a top of -81, above the visible area. The button still follows the selection
    // through `mlb_Change`.
    b->setGeometry(left, -81, 16, 16);
    b->setEnabled(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Single-shot timers: `start()` on a running timer restarts its countdown, so several starts
// within one period lead to one timeout.
QTimer *windowTimer(const char *name, int period, QObject *parent)
{
    auto *t = new QTimer(parent);
    t->setObjectName(QLatin1String(name));
    t->setInterval(period);
    t->setSingleShot(true);
    return t;
}

} // namespace

// ---- move-time canvas ----

MoveTimeCanvas::MoveTimeCanvas(QWidget *parent) : QWidget(parent)
{
    // The bubble lets mouse events through, so hovering stays with the list beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void MoveTimeCanvas::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    if (paint)
        paint(g);
}

// ---- the window ----

MotionWindow *MotionWindow::instance()
{
    // Creates and shows the window on first use, or again after the last one was closed and
    // deleted.
    if (!sInstance) {
        sInstance = new MotionWindow;
        sInstance->show();
    }
    return sInstance;
}

MotionWindow *MotionWindow::current()
{
    return sInstance;
}

MotionWindow::MotionWindow()
{
    // Closing deletes the window. The destructor then clears the global pointers that still name
    // it.
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    // The Open events, once every control exists: the lists, then the toolbar, then the
    // window. The folder list fills before the window registers itself, so the expansions
    // of the first folder ask for no write.
    mlb_Open();
    flb_Open();
    mtb_Open();
    // The content area starts at its designed 270 x 400, below the menu bar and toolbar.
    layout()->activate();
    // The window height is 400 plus the menu bar and toolbar height. For example, a 400-pixel
    // window with a 340-pixel content area becomes 460 pixels tall.
    resize(kMinWidth, 400 + height() - centralWidget()->height());
    Event_Open();
}

MotionWindow::~MotionWindow()
{
    // Each pointer is cleared only while it still names this window.
    if (QKModule::gMw == this)
        QKModule::gMw = nullptr;
    if (sInstance == this)
        sInstance = nullptr;
}

void MotionWindow::Layout()
{
    setObjectName(QStringLiteral("MotionWindow"));
    setWindowTitle(LocalizeModule::kMotionEditor());
    // The window has close and minimize buttons and no maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint);
    MenuBar1::instance()->installOn(menuBar());
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("content"));
    content->setMinimumSize(kMinWidth, kMinHeight);
    content->setMaximumSize(kMaxWidth, kMaxHeight);
    setCentralWidget(content);
    // Content resizes reach `eventFilter`, which places the panes again.
    content->installEventFilter(this);
    resize(kMinWidth, 400);
}

void MotionWindow::CreateControls()
{
    QWidget *content = centralWidget();
    namespace L = LocalizeModule;

    mDuplicateBB = hiddenBevel("DuplicateBB", QStringLiteral("D"), content, 480);
    mExcuteBB = hiddenBevel("ExcuteBB", QStringLiteral(">"), content, 452);

    mMtb = new MotionToolbar(this);
    addToolBar(Qt::TopToolBarArea, mMtb);
    // The toolbar's captions shrink until all items fit the narrowest window.
    mMtb->fitWithin(kMinWidth);

    mMotionPP = pane("MotionPP", content);
    QWidget *motionPage = mMotionPP->widget(0);
    mMotionAddBtn = picButton("MotionAddBtn", motionPage, 105, 5, Resources::RowAddGreen(), L::kNewMotion());
    mMotionDeleteBtn = picButton("MotionDeleteBtn", motionPage, 125, 5, Resources::RowDeletePinck(), L::kDelete());
    // Stays disabled until a motion row is selected.
    mMotionDeleteBtn->setEnabled(false);
    mListPA = new PosePopupArrow(motionPage, PosePopupArrow::Right);
    mListPA->setObjectName(QStringLiteral("ListPA"));
    mListPA->setGeometry(3, 9, 10, 10);
    mListPA->setCursor(Qt::PointingHandCursor);
    mMlb = new MotionListBox(motionPage);
    mMlb->setObjectName(QStringLiteral("mlb"));
    mMlb->setFont(pixelFont(12));
    mMlb->viewport()->setMouseTracking(true);
    mMlb->viewport()->installEventFilter(this);
    mFolderNameLV = new QLabel(QStringLiteral("名称未設定"), motionPage);
    mFolderNameLV->setObjectName(QStringLiteral("FolderNameLV"));
    mFolderNameLV->setGeometry(15, 7, 85, 16);
    mFolderNameLV->setFont(pixelFont(10));
    mFolderNameLV->setStyleSheet(QStringLiteral("QLabel { color: #000000; }"));
    mFolderNameLV->setCursor(Qt::PointingHandCursor);
    mFolderNameLV->installEventFilter(this);

    mDataPP = pane("DataPP", content);
    QWidget *dataPage = mDataPP->widget(0);
    mFolderAddBtn = picButton("FolderAddBtn", dataPage, 5, 5, Resources::RowAddGreen(), L::kNewFolder());
    mFolderDeleteBtn = picButton("FolderDeleteBtn", dataPage, 25, 5, Resources::RowDeletePinck(), L::kDelete());
    mFolderDeleteBtn->setEnabled(false);
    mFlb = new MotionFolderBox(dataPage);
    mFlb->setObjectName(QStringLiteral("flb"));
    mFlb->setFont(pixelFont(12));

    mListPA1 = new PosePopupArrow(content, PosePopupArrow::Left);
    mListPA1->setObjectName(QStringLiteral("ListPA1"));
    // Starts out at negative coordinates, outside the content area.
    mListPA1->setGeometry(-34, -22, 10, 10);
    mListPA1->setFocusPolicy(Qt::NoFocus);

    mFolderReorderTimer = windowTimer("FolderReorderTimer", 100, this);
    mMotionReorderTimer = windowTimer("MotionReorderTimer", 100, this);
    mSelFolderTimer = windowTimer("SelFolderTimer", 100, this);
    mWaitOnlineTimer = windowTimer("WaitOnlineTimer", 250, this);
    mRnCnv = new MoveTimeCanvas(content);
    mRnCnv->setObjectName(QStringLiteral("RnCnv"));
    // The bubble starts out of view until `placeBubble` moves it next to the pointer.
    mRnCnv->setGeometry(-119, -103, 30, 16);
    // The 1500 ms period is replaced by 2500 ms in `RnCnv_Paint` before the timer is started.
    mRnTimer = windowTimer("RnTimer", 1500, this);

    // Tab order inside the motion pane: the arrow, the list; the buttons take no focus.
    mListPA->setFocusPolicy(Qt::NoFocus);
    setTabOrder(mMlb, mFlb);
    placeAnchored();

    // ---- events ----
    connect(mMtb, &MotionToolbar::Action, this, &MotionWindow::mtb_Action);
    connect(mMotionAddBtn, &MyPicBtnClass::Action, this, &MotionWindow::MotionAddBtn_Action);
    // On Open, each delete button is turned off until a selection enables it.
    connect(mMotionDeleteBtn, &MyPicBtnClass::Open, this, [this] { mMotionDeleteBtn->SetEnable(false); });
    connect(mMotionDeleteBtn, &MyPicBtnClass::Action, this, &MotionWindow::MotionDeleteBtn_Action);
    mListPA->mouseDown = [this] { ListPA_MouseDown(); };
    connect(mMlb, &LibraryListBox::DropObject, this, &MotionWindow::mlb_DropObject);
    connect(mMlb, &LibraryListBox::Change, this, &MotionWindow::mlb_Change);
    connect(mFolderAddBtn, &MyPicBtnClass::Action, this, &MotionWindow::FolderAddBtn_Action);
    connect(mFolderDeleteBtn, &MyPicBtnClass::Open, this, [this] { mFolderDeleteBtn->SetEnable(false); });
    connect(mFolderDeleteBtn, &MyPicBtnClass::Action, this, &MotionWindow::FolderDeleteBtn_Action);
    connect(mFlb, &LibraryListBox::Change, this, &MotionWindow::flb_Change);
    // An in-place rename changes the selected folder's name without a selection change:
    // the label over the motion list follows it.
    connect(mFlb, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        const int32_t row = mFlb->ListIndex();
        if (column == 0 && row >= 0 && item == mFlb->RowItem(row))
            mFolderNameLV->setText(mFlb->Cell(row, 0));
    });
    connect(mFlb, &MotionFolderBox::DragReorderRows, this, &MotionWindow::flb_DragReorderRows);
    // A rename goes through the folder reorder timer, which writes the library 100 ms later.
    connect(mFlb, &MotionFolderBox::FolderRenamed, mFolderReorderTimer, qOverload<>(&QTimer::start));
    connect(mFlb, &LibraryListBox::DropObject, this, &MotionWindow::flb_DropObject);
    mListPA1->mouseDown = [this] { ListPA1_MouseDown(); };
    connect(mFolderReorderTimer, &QTimer::timeout, this, &MotionWindow::FolderReorderTimer_Action);
    connect(mMotionReorderTimer, &QTimer::timeout, this, &MotionWindow::MotionReorderTimer_Action);
    connect(mSelFolderTimer, &QTimer::timeout, this, &MotionWindow::SelFolderTimer_Action);
    connect(mWaitOnlineTimer, &QTimer::timeout, this, &MotionWindow::WaitOnlineTimer_Action);
    mRnCnv->paint = [this](QPainter &g) { RnCnv_Paint(g); };
    connect(mRnTimer, &QTimer::timeout, this, &MotionWindow::RnTimer_Action);
}

// The panes follow the content: the motion pane from its left edge to the right edge and
// the full height, the folder pane the full height; each list fills its pane below the
// 25-pixel header strip and ends 15 pixels above the pane's bottom.
void MotionWindow::placeAnchored()
{
    // Sizes below the minimum are clamped to it. With the folder pane open, the motion pane starts
    // at `kFolderPaneWidth`. At a content height of 400, each list is 360 pixels tall: a 25-pixel
    // header and 15 pixels below.
    const QSize size = centralWidget()->size();
    const int w = std::max(size.width(), kMinWidth);
    const int h = std::max(size.height(), kMinHeight);
    mMotionPP->setGeometry(mMotionLeft, 0, std::max(w - mMotionLeft, 0), h);
    mDataPP->setGeometry(mDataLeft, 0, kFolderPaneWidth, h);
    mMlb->setGeometry(0, 25, mMotionPP->width(), std::max(h - 40, 0));
    mFlb->setGeometry(0, 25, kFolderPaneWidth, std::max(h - 40, 0));
    // Raised again after the panes are placed, so the bubble stays above them.
    mRnCnv->raise();
}

bool MotionWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == centralWidget() && event->type() == QEvent::Resize) {
        placeAnchored();
        // Returning false lets the content widget handle its own resize too.
        return false;
    }
    if (watched == mFolderNameLV && event->type() == QEvent::MouseButtonPress) {
        FolderNameLV_MouseDown();
        // The press is consumed after the folder pane is toggled.
        return true;
    }
    if (mMlb && watched == mMlb->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            const auto *m = static_cast<QMouseEvent *>(event);
            // Only hover moves count, so a drag in the list does not show the bubble. The point is
            // changed from viewport to list coordinates.
            if (m->buttons() == Qt::NoButton) {
                const QPoint p = m->position().toPoint() + mMlb->viewport()->pos();
                mlb_MouseMove(p.x(), p.y());
            }
        } else if (event->type() == QEvent::Leave) {
            mlb_MouseExit();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- open, close, frame ----

void MotionWindow::mtb_Open()
{
    // Finds the toolbar actions by object name. The separator matches no name and is not kept.
    for (int i = 0; i < mMtb->Count(); ++i) {
        QAction *item = mMtb->Item(i);
        const QString name = item->objectName();
        if (name == QLatin1String("NewItem"))
            mNewItem = item;
        else if (name == QLatin1String("OverItem"))
            mOverItem = item;
        else if (name == QLatin1String("ApplyItem"))
            mApplyItem = item;
        else if (name == QLatin1String("ExecuteItem"))
            mExecuteItem = item;
        else if (name == QLatin1String("StopItem"))
            mStopItem = item;
    }
    // Sets the first enabled state now that the actions are known.
    ButtonEnableDisable(false);
}

void MotionWindow::mtb_Action(QAction *item)
{
    // A null action gives an empty name, which matches nothing, so nothing runs.
    const QString name = item ? item->objectName() : QString();
    if (name == QLatin1String("NewItem"))
        DoNewReadPose();
    else if (name == QLatin1String("OverItem"))
        DoOverwritePose();
    else if (name == QLatin1String("ApplyItem"))
        DoApplyPose();
    else if (name == QLatin1String("ExecuteItem"))
        DoExecute();
    else if (name == QLatin1String("StopItem"))
        DoExecuteStop();
}

void MotionWindow::Event_Open()
{
    QKModule::gMw = this;
    // The library was already read by `flb_Open`, so this keeps the existing data.
    DoDataRead();
    if (QKModule::gPw)
        QKModule::gPw->ButtonEnableDisable();
    // Restores the stored window position, if one was saved.
    if (PreferModule::gWinMotion && PreferModule::gWinMotion->isValid())
        PreferModule::gWinMotion->SetPos(this, true);
    DoMotionListWide(PreferModule::gMotionWindowFolderOpen);
    // `storeFrame` ignores the moves and resizes that happen before this point, so setting up the
    // window does not overwrite the stored frame.
    mOpened = true;
    // Told once the window stands, so the message has its window behind it.
    QTimer::singleShot(0, this, &MotionWindow::reportDamagedFiles);
}

void MotionWindow::reportDamagedFiles()
{
    if (!mData)
        return;
    QPointer<MotionWindow> self(this);
    if (!mData->mDamageReport.isEmpty()) {
        const QString text = mData->mDamageReport;
        // The damage report is shown once and then cleared.
        mData->mDamageReport.clear();
        // That message already says which files are left unwritten.
        QList<Platform::UnsavedFile> told;
        if (mData->mReadFailed)
            told.append({LibraryFile::indexPath(), QString()});
        for (const MotionFolderClass::Ptr &folder : std::as_const(mData->mFolder)) {
            if (folder && (!folder->mDamage.isEmpty() || !folder->mOpenError.isEmpty()))
                told.append({folder->FilePath(), QString()});
        }
        // The files that the message names are passed on as already told, so a later `tellUnsaved`
        // does not list them again.
        Platform::takeUntold(told);
        Platform::message(text, this);
    }
    // What the first write of a new library could not save.
    if (self)
        tellUnsaved();
}

void MotionWindow::tellUnsaved()
{
    if (!mData || mData->mUnsaved.isEmpty())
        return;
    // `std::exchange` empties the list, so each unsaved file is reported once.
    const QList<Platform::UnsavedFile> files = std::exchange(mData->mUnsaved, {});
    Platform::tellUnsaved(QStringLiteral("The motion library"), files, this);
}

bool MotionWindow::saveForClose()
{
    // Pending list and folder-order changes are copied into the library directly, with no separate
    // write. The single `DataWrite` below then stores them.
    mMotionReorderTimer->stop();
    // A folder order dragged a moment ago is written too.
    if (mFolderReorderTimer->isActive()) {
        mFolderReorderTimer->stop();
        takeFolderOrder();
    }
    // The list's last in-place edit and order reach the library before it is written.
    if (MotionFolderClass::Ptr folder = mShownFolder; folder && mData) {
        folder->mMotion.clear();
        for (int32_t r = 0; r < mMlb->ListCount(); ++r) {
            const MotionFileClass::Ptr entry = mMlb->GetMotionData(r);
            if (entry && entry->ParentID.isEmpty()) {
                // Poses are stored as not expanded. A motion keeps its row's current expansion.
                entry->mExpanded = entry->IsMotion() && mMlb->Expanded(r);
                folder->mMotion.append(entry);
            }
        }
    }
    // Nothing changed since the library was last read or written leaves its files alone.
    if (!mData || mData->Written() || mData->DataWrite())
        return true;
    // The library lives with this window: what could not be written is lost when it closes.
    // A file left as it was read, with nothing changed in it, loses nothing; it was told at
    // opening.
    QList<Platform::UnsavedFile> lost;
    // Files still as they were read are dropped from the list. Any other file needs the user's
    // consent, and a refusal makes `closeEvent` ignore the close.
    for (const Platform::UnsavedFile &file : std::exchange(mData->mUnsaved, {})) {
        if (!mData->LeftAsRead(file.path))
            lost.append(file);
    }
    return lost.isEmpty() || Platform::confirmCloseUnsaved(QStringLiteral("The motion library"), lost, this);
}

void MotionWindow::Event_Close()
{
    // Runs only once, even if close is attempted again.
    if (mClosed)
        return;
    mClosed = true;
    // Stops the online wait so that `DoExecute` cannot run after closing.
    mWaitOnlineTimer->stop();
    if (QKModule::gMw == this)
        QKModule::gMw = nullptr;
    if (QKModule::gPw)
        QKModule::gPw->ButtonEnableDisable();
    PreferModule::PreferWrite();
    tellUnsaved();
}

void MotionWindow::closeEvent(QCloseEvent *e)
{
    // Once `mClosed` is set, the save step is skipped.
    if (!mClosed && !saveForClose()) {
        e->ignore();
        return;
    }
    Event_Close();
    QMainWindow::closeEvent(e);
}

void MotionWindow::storeFrame()
{
    // Stores the frame only while the window is open, not yet closed and visible. The preference
    // object is created on first use.
    if (!mOpened || mClosed || !isVisible())
        return;
    if (!PreferModule::gWinMotion)
        PreferModule::gWinMotion = std::make_shared<WinPosClass>();
    PreferModule::gWinMotion->GetPos(this);
    PreferModule::PreferWrite();
}

void MotionWindow::moveEvent(QMoveEvent *e)
{
    QMainWindow::moveEvent(e);
    storeFrame();
}

void MotionWindow::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    storeFrame();
}

// ---- menus ----

bool MotionWindow::_FileClose_Action()
{
    close();
    return true;
}

bool MotionWindow::_FileImport_Action()
{
    DoFileImport();
    return true;
}

bool MotionWindow::_FileExport_Action()
{
    DoFileExport();
    return true;
}

bool MotionWindow::_ToolStopMenu_Action()
{
    DoExecuteStop();
    return true;
}

bool MotionWindow::handlesMenuItem(const QString &item) const
{
    // Names the same four items that `menuAction` handles.
    return item == QLatin1String("FileClose") || item == QLatin1String("FileImport")
           || item == QLatin1String("FileExport") || item == QLatin1String("ToolStopMenu");
}

bool MotionWindow::menuAction(const QString &item)
{
    if (item == QLatin1String("FileClose"))
        return _FileClose_Action();
    if (item == QLatin1String("FileImport"))
        return _FileImport_Action();
    if (item == QLatin1String("FileExport"))
        return _FileExport_Action();
    if (item == QLatin1String("ToolStopMenu"))
        return _ToolStopMenu_Action();
    return false;
}

void MotionWindow::enableMenuItems()
{
    Event_EnableMenuItems();
}

void MotionWindow::Event_EnableMenuItems()
{
    FileImport()->setEnabled(true);
    // Export needs a selected row.
    FileExport()->setEnabled(mMlb->ListIndex() >= 0);
    ToolStopMenu()->setEnabled(true);
}

// ---- toolbar state ----

void MotionWindow::ButtonEnableDisable(bool busy)
{
    // Before `mtb_Open` has found the actions, this does nothing. A request of 170, or the busy
    // flag, counts as executing. "Idle" means no request at all. For example, with request 0, not
    // busy, the pose editor open and a pose row selected, all five items are enabled.
    if (!mNewItem)
        return;
    const int32_t request = ControllerWindow::instance()->mRequest;
    const bool poseEditorOpen = QKModule::gPw != nullptr;
    const bool rowSelected = mMlb->ListIndex() >= 0;
    const bool idle = request == 0 && !busy;
    const bool executing = request == 170 || busy;
    const MotionFileClass::Ptr entry = rowSelected ? mMlb->GetMotionData(-2) : nullptr;
    const bool poseSelected = entry && !entry->IsMotion();
    mNewItem->setEnabled(poseEditorOpen && !executing);
    mOverItem->setEnabled(poseEditorOpen && poseSelected && !executing);
    mApplyItem->setEnabled(poseSelected && !executing);
    mExecuteItem->setEnabled(rowSelected && idle);
    mStopItem->setEnabled(idle);
}

bool MotionWindow::toolItemEnabled(ToolItem item) const
{
    QAction *a = nullptr;
    switch (item) {
    case ToolItem::New: a = mNewItem; break;
    case ToolItem::Overwrite: a = mOverItem; break;
    case ToolItem::Apply: a = mApplyItem; break;
    case ToolItem::Execute: a = mExecuteItem; break;
    }
    // An item whose action was not found counts as disabled.
    return a && a->isEnabled();
}

// ---- folder pane shown or hidden ----

void MotionWindow::DoMotionListWide(int32_t open)
{
    // 0 hides the folder pane by moving it to x -1000 and shrinks the window to its minimum width.
    // 1 puts the pane at the left and shifts the motion pane right. Any other value changes only
    // the stored preference.
    PreferModule::gMotionWindowFolderOpen = open;
    if (open == 0) {
        mListPA->facing = PosePopupArrow::Right;
        mListPA->update();
        mDataLeft = -1000;
        mMotionLeft = 0;
        placeAnchored();
        resize(kMinWidth, height());
    } else if (open == 1) {
        mListPA->facing = PosePopupArrow::Left;
        mListPA->update();
        mDataLeft = 0;
        mMotionLeft = kFolderPaneWidth;
        placeAnchored();
    }
    PreferModule::PreferWrite();
}

void MotionWindow::toggleFolderPane()
{
    // The arrow's direction shows the current state: pointing right means the pane is hidden, so
    // the pane is opened.
    if (mListPA->facing == PosePopupArrow::Right)
        DoMotionListWide(1);
    else if (mListPA->facing == PosePopupArrow::Left)
        DoMotionListWide(0);
}

bool MotionWindow::ListPA_MouseDown()
{
    toggleFolderPane();
    return true;
}

bool MotionWindow::FolderNameLV_MouseDown()
{
    toggleFolderPane();
    return true;
}

bool MotionWindow::ListPA1_MouseDown()
{
    DoMotionListWide(0);
    return false;
}

void MotionWindow::DoDataRead()
{
    // The library is created once; later calls keep the existing data.
    if (!mData)
        mData = std::make_unique<MotionDataClass>();
}
