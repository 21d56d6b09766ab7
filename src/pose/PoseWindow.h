#pragma once
// The pose editor: one window in which the user sets the 24 servo positions of one pose,
// live on the robot or offline. Each servo has a row (absolute field, relative field,
// round slider, torque field, lock box and buttons); the value pipeline keeps the row's
// views, CMDModule::gSv and the board in step, with a typing pause of 800 ms and one angle
// request 250 ms after the last change.

#include "app/MenuHandler.h"
#include "library/MotionWindowLink.h"
#include "pose/PoseControls.h"
#include "pose/PoseLayout.h"
#include "robotdata/WindowLinks.h"

#include <QColor>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>

class MyPicBtnClass;
class PoseCanvas;
class PoseField;
class PoseLine;
class PoseOval;
class PosePopupArrow;
class PoseRowPanel;
class PoseToolbar;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QStackedWidget;
class QTimer;
class QToolButton;
class RoundSlider;
class SliderChangeTimer;

// What the teaching countdown needs of a speech engine: speak a text and return when it
// has been spoken.
class MySpeech {
public:
    virtual ~MySpeech() = default;
    virtual void SpeechText(const QString &text) = 0;
};

class PoseWindow : public QMainWindow, public MenuHandler, public PoseWindowLink, public PoseApplyLink {
    Q_OBJECT
public:
    static constexpr int kServos = 24;
    template <typename T> using Row = std::array<T *, kServos>;

    // The open window, built when there is none.
    static PoseWindow *instance();
    // The open window or nullptr; never builds one.
    static PoseWindow *current();
    ~PoseWindow() override;

    // The speech engine of the teaching countdown; none speaks nothing.
    static MySpeech *gSpeech;

    // ---- properties ----
    double mTeachingStartTime = 0;
    int32_t mTagSrv = -1;
    int32_t mMDx = -99999;
    int32_t mMDy = -99999;
    int32_t mMDt = -1;
    QColor mSevoPanelColor{0, 0, 255};
    QColor mSevoPosColor{255, 255, 0};
    QStringList mPoseData;
    int32_t mPoseNum = -1;
    QAction *mNewItem = nullptr;
    QAction *mOverItem = nullptr;
    QAction *mTorqueOnItem = nullptr;
    QAction *mTorqueOffItem = nullptr;
    QAction *mHomeItem = nullptr;
    QAction *mReadPosItem = nullptr;
    QAction *mTeachItem = nullptr;
    QAction *mOnlineItem = nullptr;
    bool mUndoRedo = false;
    bool mChangeAjustment = false;

    // ---- control accessors ----
    QCheckBox *CheckBox1() const { return mCheckBox1; }
    QTimer *SliderTimer() override { return mSliderTimer; }
    QTimer *TeachingWaitTimer() const { return mTeachingWaitTimer; }
    PoseToolbar *ptb() const { return mPtb; }
    PoseLine *Line1() const { return mLine1; }
    QStackedWidget *PagePanel1() const { return mPagePanel1; }
    PoseCanvas *rbcv() const { return mRbcv; }
    PoseCanvas *ServoPosCV() const { return mServoPosCV; }
    QLabel *CountTeachingLV() const { return mCountTeachingLV; }
    PoseRowPanel *ServoPP(int i) const { return mServoPP.at(i); }
    QCheckBox *LockCB(int i) const { return mLockCB.at(i); }
    PoseField *AdjEF(int i) const { return mAdjEF.at(i); }
    PoseField *RotEF(int i) const { return mRotEF.at(i); }
    PoseField *RelaEF(int i) const { return mRelaEF.at(i); }
    PoseField *TorqEF(int i) const { return mTorqEF.at(i); }
    RoundSlider *ServoRS(int i) const { return mServoRS.at(i); }
    QToolButton *AdjBB(int i) const { return mAdjBB.at(i); }
    PoseOval *ZeroOV(int i) const { return mZeroOV.at(i); }
    PosePopupArrow *ServoUp(int i) const { return mServoUp.at(i); }
    PosePopupArrow *ServoDW(int i) const { return mServoDW.at(i); }
    QStackedWidget *PagePanel2() const { return mPagePanel2; }
    QToolButton *AdjustBB(int i) const { return mAdjustBB.at(i); }
    QCheckBox *AdjustCB() const { return mAdjustCB; }
    QComboBox *TeachPM(int k) const { return mTeachPM.at(k); }
    QLabel *TeachLV(int k) const { return mTeachLV.at(k); }
    PosePopupArrow *PopupArrow1() const { return mPopupArrow[0]; }
    PosePopupArrow *PopupArrow2() const { return mPopupArrow[1]; }
    PosePopupArrow *PopupArrow3() const { return mPopupArrow[2]; }
    PosePopupArrow *PopupArrow4() const { return mPopupArrow[3]; }
    MyPicBtnClass *ApplyCB(int k) const { return mApplyCB.at(k); }
    MyPicBtnClass *SaveCB(int k) const { return mSaveCB.at(k); }
    QToolButton *TeachingDurationBB() const { return mTeachingDurationBB; }
    QToolButton *SpeedBB(int k) const { return mSpeedBB.at(k); }
    MyPicBtnClass *UndoRedoBtn(int k) const { return mUndoRedoBtn.at(k); }
    QLabel *DLinkLV() const { return mDLinkLV; }
    QToolButton *ValtageBB() const { return mValtageBB; }
    QLineEdit *VoltageEF() const { return mVoltageEF; }
    QTimer *TorqueOnOffTimer() const { return mTorqueOnOffTimer; }
    MyPicBtnClass *HomeCB() const { return mHomeCB; }
    QTimer *ChangeAdjustTimer() const { return mChangeAdjustTimer; }
    SliderChangeTimer *EditSliderTimer() const { return mEditSliderTimer; }

    // Every control in the order it was made (objectName = control name, property "index").
    const QList<QObject *> &createdControls() const { return mCreated; }
    QWidget *content() const { return mContent; }

    // ---- value pipeline ----
    void ChangeServoValue(int32_t servo, int32_t value, int32_t kind);
    void DoSetAngleFieldColor(int32_t servo, int32_t value);
    void RotEF_TextChange(int i);
    void RelaEF_TextChange(int i);
    void TorqEF_TextChange(int i);
    void ServoRS_valueChanged(int i, float value);
    void EditSliderTimer_Action();
    void SliderTimer_Action();

    // ---- row controls ----
    int32_t GetWheelValue(int32_t value, int32_t deltaX, int32_t deltaY) const;
    void RotEF_MouseWheel(int i, int deltaX, int deltaY);
    void RelaEF_MouseWheel(int i, int deltaX, int deltaY);
    void ServoRS_MouseWheel(int i, int deltaX, int deltaY);
    void AdjEF_MouseWheel(int i, int deltaX, int deltaY);
    void ServoPP_MouseEnter(int i);
    void ServoPP_MouseExit(int i);
    void LockCB_Action(int i);
    void AdjBB_Action(int i, int menuValue);
    // Marks the coefficient menu's row of the coefficient that AdjEF(i) holds.
    void markCoefficientRow(int i);
    void ZeroOV_MouseDown(int i);
    void ServoUp_MouseDown(int i);
    void ServoDW_MouseDown(int i);
    void AdjustBB_Action(int index);
    bool Event_KeyDown(const QString &key);

    // ---- robot picture ----
    QString SliderActionName(int32_t servo) const;
    void TargetServoEnter(int32_t servo);
    void TargetServoExit(int32_t servo);
    void RobocanvasMouseMove(int32_t x, int32_t y);
    bool rbcv_MouseDown(int x, int y, bool contextual);
    void rbcv_MouseDrag(int x, int y);
    void DragPoseOut();
    void rbcv_MouseUp(int x, int y);
    void rbcv_MouseExit();
    bool ServoPosCV_MouseDown(int x, int y);
    bool ServoPosCV_MouseWheel(int x, int y, int deltaX, int deltaY);

    // ---- left and right mirroring ----
    struct MirrorItem {
        QString text;  // "-" for a separator
        int tag = 0;
    };
    // The mirror menu for the current target servo, in menu order.
    QList<MirrorItem> mirrorMenuItems() const;
    void DoLeftRightServoValue();
    void DoLeftRightServoValue(int32_t type, int32_t servo);
    // Carries out a mirror menu item; c is the pair number the menu was built for.
    void doMirrorItem(int tag, int c);

    // ---- angle limits menu ----
    struct LimitSubmenu {
        QString title;
        QList<MirrorItem> items;
    };
    // The submenus of RotEF(servo)'s contextual menu; the block item follows them.
    QList<LimitSubmenu> limitMenu(int servo) const;
    void RotEF_ConstructContextualMenu(int servo);
    void RotEF_ContextualMenuAction(int servo, int tag);

    // ---- board operations ----
    void ptb_Action(QAction *item);
    void DoOnline(bool on);
    void DoTorque(bool on);
    void DoGoHome();
    void DoReadPos();
    void DoTeachingStart();
    void ButtonEnableDisable() override;
    // Add (false) or Overwrite (true) in the motion editor, which opens when closed.
    void addToMotionEditor(bool overwrite);
    void StartTeachingWait() override;
    void TeachingWaitTimer_Action();
    void TeachingDurationBB_Action(int row);
    void SpeedBB_Action(int k);
    void TorqueOnOffTimer_Action();
    void ApplyTeachingTorque(int32_t kind);

    // ---- presets ----
    void TeachPM_Change(int kind);
    void TeachLV_MouseDown(int kind);
    void ApplyCB_Action(int kind);
    void SaveCB_Action(int kind);
    // The preset string of a kind built from the window's fields.
    QByteArray presetString(int kind) const;
    // The home a home preset stores for a servo.
    int32_t homeToStore(int servo) const;
    // The name dialog (with a note on what saving also does, or none) and the pop-up
    // menu; tests replace them.
    static std::function<QString(const QString &name, const QString &note)> askName;
    static std::function<QAction *(QMenu *menu)> popUp;

    // ---- pose lines and history ----
    QString GetMotionData();
    void DoApplyPose(const QString &poseText);
    void DoApplyPose(const QByteArray &motionText) override;
    void DoApplyProgram(const QString &text);
    void DoApplyText(const QString &text);
    // False when the file cannot be read or is larger than any pose text.
    bool DoApplyFile(const QString &path);
    void DoPaste(const QMimeData *data);
    // Dropped text, or else the first dropped file when it is plain text.
    void Event_DropObject(const QMimeData *data);
    static bool canPaste(const QMimeData *data);
    static bool isPlainTextFile(const QString &path);
    static constexpr qint64 kMaxDroppedFile = 16 * 1024 * 1024;
    void SetSliderValue();
    void DoUndoRedo(int32_t direction);

    // ---- board link ----
    bool onlineItemPushed() const override;
    void setLockCB(int servo, bool ticked) override;
    void setRotEF(int servo, const QString &text) override;
    void setTorqEF(int servo, const QString &text) override;
    void setTeachingDurationBB(const QString &caption) override;
    void setDLinkLVVisible(bool visible) override;

    // ---- menus ----
    bool menuAction(const QString &item) override;
    bool handlesMenuItem(const QString &item) const override;
    void enableMenuItems() override;

    // The tick counter of the teaching countdown (60 per second). Tests replace it.
    static std::function<double()> ticks;

protected:
    PoseWindow();
    void closeEvent(QCloseEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    void CreateControls();
    QObject *makeControl(const PoseLayout::Control &spec);
    QWidget *parentOf(const PoseLayout::Control &spec) const;
    void openControls();
    void Event_Open();
    void Event_Close();
    void paintRowFrame();
    void bindRow(int i);
    void chainTabOrder();
    void repaintRow(int servo);
    void refreshUndoButtons();
    bool requestIdle() const;

    QWidget *mContent = nullptr;
    QList<QObject *> mCreated;
    bool mOpened = false;
    bool mClosed = false;
    bool mSpeaking = false;
    bool mShowingPositions = false;
    // An absolute value is being applied: the knee link moves the partner with it.
    bool mApplyingAbsolute = false;

    QCheckBox *mCheckBox1 = nullptr;
    QTimer *mSliderTimer = nullptr;
    QTimer *mTeachingWaitTimer = nullptr;
    PoseToolbar *mPtb = nullptr;
    PoseLine *mLine1 = nullptr;
    QStackedWidget *mPagePanel1 = nullptr;
    PoseCanvas *mRbcv = nullptr;
    PoseCanvas *mServoPosCV = nullptr;
    QLabel *mCountTeachingLV = nullptr;
    Row<PoseRowPanel> mServoPP{};
    Row<QCheckBox> mLockCB{};
    Row<PoseField> mAdjEF{};
    Row<PoseField> mRotEF{};
    Row<PoseField> mRelaEF{};
    Row<PoseField> mTorqEF{};
    Row<RoundSlider> mServoRS{};
    Row<QToolButton> mAdjBB{};
    Row<PoseOval> mZeroOV{};
    Row<PosePopupArrow> mServoUp{};
    Row<PosePopupArrow> mServoDW{};
    QStackedWidget *mPagePanel2 = nullptr;
    std::array<QToolButton *, 7> mAdjustBB{};
    QCheckBox *mAdjustCB = nullptr;
    std::array<QComboBox *, 4> mTeachPM{};
    std::array<QLabel *, 4> mTeachLV{};
    std::array<PosePopupArrow *, 4> mPopupArrow{};
    std::array<MyPicBtnClass *, 4> mApplyCB{};
    std::array<MyPicBtnClass *, 4> mSaveCB{};
    QToolButton *mTeachingDurationBB = nullptr;
    std::array<QToolButton *, 2> mSpeedBB{};
    std::array<MyPicBtnClass *, 2> mUndoRedoBtn{};
    QLabel *mDLinkLV = nullptr;
    QToolButton *mValtageBB = nullptr;
    QLineEdit *mVoltageEF = nullptr;
    QTimer *mTorqueOnOffTimer = nullptr;
    MyPicBtnClass *mHomeCB = nullptr;
    QTimer *mChangeAdjustTimer = nullptr;
    SliderChangeTimer *mEditSliderTimer = nullptr;
    std::array<WheelSteps, kServos> mSliderWheel{};
};
