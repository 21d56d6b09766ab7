#pragma once
// The motion editor's window: the folders of the motion library on the left (shown or
// hidden by the small arrow), the motions and poses of the selected folder in the motion
// list, the toolbar that exchanges poses with the pose editor and plays the selected rows
// on the robot, and the move-time bubble over the list. One window at a time; it stores
// itself in QKModule::gMw while it is open and writes the library when it closes.

#include "app/MenuHandler.h"
#include "library/MotionFolderClass.h"
#include "library/MotionWindowLink.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class MotionDataClass;
class MotionFolderBox;
class MotionListBox;
class MotionToolbar;
class MyPicBtnClass;
class PosePopupArrow;
class QAction;
class QLabel;
class QMimeData;
class QStackedWidget;
class QTimer;
class QToolButton;

// The move-time bubble: a pale yellow box with one line of bold text.
class MoveTimeCanvas : public QWidget {
    Q_OBJECT
public:
    explicit MoveTimeCanvas(QWidget *parent = nullptr);
    std::function<void(QPainter &)> paint;

protected:
    void paintEvent(QPaintEvent *e) override;
};

class MotionWindow : public QMainWindow, public MenuHandler, public MotionWindowLink {
    Q_OBJECT
public:
    // The open window, or a new one, shown. It deletes itself when it closes.
    static MotionWindow *instance();
    // The open window or nullptr; never makes one.
    static MotionWindow *current();
    ~MotionWindow() override;

    static constexpr int kMinWidth = 270;
    static constexpr int kMaxWidth = 390;
    static constexpr int kMinHeight = 100;
    static constexpr int kMaxHeight = 32000;
    static constexpr int kFolderPaneWidth = 120;
    static constexpr int kWaitOnlineLimitMs = 40000;
    static constexpr int kHiddenLeft = -99999;

    // ---- properties ----
    QAction *mStopItem = nullptr;
    QAction *mNewItem = nullptr;
    QAction *mOverItem = nullptr;
    QAction *mExecuteItem = nullptr;
    QAction *mApplyItem = nullptr;
    std::unique_ptr<MotionDataClass> mData;
    MotionFolderClass::Ptr mBackFolder;
    MotionFolderClass::Ptr mPrevFolder;
    int32_t mPrevListIndex = 0;
    int32_t mBackListIndex = 0;
    int32_t mWaitOnlineCount = 0;
    QString mRNum;
    int32_t mMMX = 0;
    int32_t mMMY = 0;

    // ---- control accessors ----
    QToolButton *DuplicateBB() const { return mDuplicateBB; }
    QToolButton *ExcuteBB() const { return mExcuteBB; }
    MotionToolbar *mtb() const { return mMtb; }
    QStackedWidget *MotionPP() const { return mMotionPP; }
    MyPicBtnClass *MotionAddBtn() const { return mMotionAddBtn; }
    MyPicBtnClass *MotionDeleteBtn() const { return mMotionDeleteBtn; }
    PosePopupArrow *ListPA() const { return mListPA; }
    MotionListBox *mlb() const { return mMlb; }
    QLabel *FolderNameLV() const { return mFolderNameLV; }
    QStackedWidget *DataPP() const { return mDataPP; }
    MyPicBtnClass *FolderAddBtn() const { return mFolderAddBtn; }
    MyPicBtnClass *FolderDeleteBtn() const { return mFolderDeleteBtn; }
    MotionFolderBox *flb() const { return mFlb; }
    PosePopupArrow *ListPA1() const { return mListPA1; }
    QTimer *FolderReorderTimer() const { return mFolderReorderTimer; }
    QTimer *MotionReorderTimer() override { return mMotionReorderTimer; }
    QTimer *SelFolderTimer() const { return mSelFolderTimer; }
    QTimer *WaitOnlineTimer() const { return mWaitOnlineTimer; }
    MoveTimeCanvas *RnCnv() const { return mRnCnv; }
    QTimer *RnTimer() const { return mRnTimer; }

    // ---- handlers ----
    void mtb_Open();
    void mtb_Action(QAction *item);
    void MotionAddBtn_Action();
    void MotionDeleteBtn_Action();
    bool ListPA_MouseDown();
    void mlb_Open();
    void mlb_DropObject(const QMimeData *data);
    void mlb_Change();
    void mlb_MouseExit();
    void mlb_MouseMove(int32_t x, int32_t y);
    bool FolderNameLV_MouseDown();
    void FolderAddBtn_Action();
    void FolderDeleteBtn_Action();
    void flb_Open();
    void flb_Change();
    bool flb_DragReorderRows();
    void flb_DropObject(const QMimeData *data);
    bool ListPA1_MouseDown();
    void FolderReorderTimer_Action();
    void MotionReorderTimer_Action();
    void SelFolderTimer_Action();
    void WaitOnlineTimer_Action();
    void RnCnv_Paint(QPainter &g);
    void RnTimer_Action();
    void Event_EnableMenuItems();
    void Event_Open();
    void Event_Close();
    // Writes what changed in the library before the window closes. False when it could not
    // be written and the user keeps the window open.
    bool saveForClose();

    // ---- menu handlers ----
    bool _FileClose_Action();
    bool _FileImport_Action();
    bool _FileExport_Action();
    bool _ToolStopMenu_Action();
    bool menuAction(const QString &item) override;
    bool handlesMenuItem(const QString &item) const override;
    void enableMenuItems() override;

    // ---- commands ----
    // Imports a motion file (an empty path asks for one); true when a row was added.
    bool DoFileImport(const QString &path = QString());
    void DoFileExport();
    void ButtonEnableDisable(bool busy) override;
    void DoExecute() override;
    void DoNewReadPose() override;
    void DoOverwritePose() override;
    void DoExecuteStop();
    void DoApplyPose() override;
    void DoMotionListWide(int32_t open);
    void DoDataRead();
    void DoDeleteFolder();
    void DoMotionWrite(const MotionFolderClass::Ptr &folder);
    void DoFolderReorder();
    void UndoFolderData() override;
    void DoChangeFolder(int32_t row);
    void DoNewFolder(const QString &name);

    // ---- MotionWindowLink ----
    bool hasUndoCopy() const override { return bool(mBackFolder); }
    bool toolItemEnabled(ToolItem item) const override;

    // The run text of the selected rows and the number of rows taken (the collection of
    // an execution), and the program text made of it; "" when no row is taken.
    QByteArray RunText(int32_t *taken = nullptr) const;
    QString ProgramText() const;

    // The file dialog of File > Import: the chosen path, "" when cancelled. Tests replace it.
    static std::function<QString(QWidget *parent)> openDialog;

protected:
    void closeEvent(QCloseEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MotionWindow();
    void Layout();
    void CreateControls();
    void placeAnchored();
    void placeBubble(int32_t x, int32_t y);
    void hideBubble();
    void storeFrame();
    void numberTopRows();
    // The folder pane's arrow faces 0 (hidden) or 1 (shown): toggles it.
    void toggleFolderPane();
    // Tells the user, in one message, about the library files that were not read whole.
    void reportDamagedFiles();
    // The folders in the folder list's order, taken into the library (not written).
    void takeFolderOrder();
    // Tells the user what the library's last write could not save.
    void tellUnsaved();
    // A change of the motion list still waiting for the write-back is written now, into
    // the folder the list shows, before the list shows another folder or the window goes.
    void writePendingList();

    MotionToolbar *mMtb = nullptr;
    QToolButton *mDuplicateBB = nullptr;
    QToolButton *mExcuteBB = nullptr;
    QStackedWidget *mMotionPP = nullptr;
    MyPicBtnClass *mMotionAddBtn = nullptr;
    MyPicBtnClass *mMotionDeleteBtn = nullptr;
    PosePopupArrow *mListPA = nullptr;
    MotionListBox *mMlb = nullptr;
    QLabel *mFolderNameLV = nullptr;
    QStackedWidget *mDataPP = nullptr;
    MyPicBtnClass *mFolderAddBtn = nullptr;
    MyPicBtnClass *mFolderDeleteBtn = nullptr;
    MotionFolderBox *mFlb = nullptr;
    PosePopupArrow *mListPA1 = nullptr;
    QTimer *mFolderReorderTimer = nullptr;
    QTimer *mMotionReorderTimer = nullptr;
    QTimer *mSelFolderTimer = nullptr;
    QTimer *mWaitOnlineTimer = nullptr;
    MoveTimeCanvas *mRnCnv = nullptr;
    QTimer *mRnTimer = nullptr;

    int mMotionLeft = 0;     // the motion pane's left edge (0, or 120 with the folder pane)
    int mMotionRightGap = 0; // its distance from the content's right edge, kept on resizes
    int mDataLeft = -130;
    bool mOpened = false;
    bool mClosed = false;
    bool mFilling = false;   // the folder list is being filled: no selection handling yet
    MotionFolderClass::Ptr mShownFolder;  // the folder whose entries the motion list shows

    static QPointer<MotionWindow> sInstance;
};
