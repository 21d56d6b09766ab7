#pragma once
// The board status window: the current, temperature and voltage of the 24 servos as cards
// around a picture of the robot, the board's digital and analog inputs, and a monitor of
// the board's memory map. It never talks to the board itself: every read is a request of
// the controller window, whose replies come back through QKModule::gLw while it is open.
// Reads that repeat once a second are paced by the window's own timers on one shared
// one-second grid (mStartTime).

#include "app/MenuHandler.h"
#include "robotdata/WindowLinks.h"
#include "status/StatusDecode.h"

#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

// The robot picture: a canvas that paints its backdrop.
class StatusCanvas : public QWidget {
public:
    explicit StatusCanvas(QWidget *parent) : QWidget(parent) {}
    void setBackdrop(const QImage &picture);
    QImage backdrop() const { return mBackdrop; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage mBackdrop;
};

class StatusWindow : public QMainWindow, public MenuHandler, public StatusWindowLink {
    Q_OBJECT
public:
    static constexpr int kWidth = 900;
    static constexpr int kHeight = 490;
    static constexpr int kCards = StatusDecode::kServoCount + 1;
    static constexpr int kPaceMs = 200;          // pacing timers' single shot
    static constexpr int kSettleMs = 50;         // extra wait of a poll that came early
    static constexpr double kSecondUs = 1000000.0;

    // The open window, or a new one built from the designer values. It deletes itself
    // when it closes; the next call builds a fresh one.
    static StatusWindow *instance();
    ~StatusWindow() override;

    // The clock of the repeated reads, in microseconds. Tests replace it.
    static std::function<double()> microseconds;

    // The window's own texts, looked up under "StatusWindow.<name>" for the system language.
    static QString kV000126();
    static QString kV120126();
    static QString kV127127();
    static QString kV128128();
    static QString kV129129();
    static QString kV130131();
    static QString kV132132();
    static QString kV133388();
    static QString kV389389();
    static QString kV390392();
    static QString kV393395();
    static QString kV396408();
    static QString kV457480();
    static QString kV481504();
    static QString kV505648();
    static QString kReserve();
    static QString kV409456a();
    static QString kV409456b();
    static QString kV649720();
    static QString kCurrentPosition();
    static QString kCurrentSpeed();
    static QString kCurrentCurrent();
    static QString kCurrentTemperature();
    static QString kCurrentVoltage();
    static QString kGyro();
    static QString kServoParam();
    static QString kUserSelect();

    double mStartTime = 0;
    std::array<bool, StatusDecode::kMapRows> mSelected{};

    // Control accessors; nullptr for an index the window does not have.
    QWidget *PagePanel1() const { return mPagePanel1; }
    QWidget *StatusLinkPP(int index) const { return at(mStatusLinkPP, index); }
    QLineEdit *denAtsuEF(int index) const { return at(mDenAtsuEF, index); }
    QLineEdit *onDoEF(int index) const { return at(mOnDoEF, index); }
    QLineEdit *denRyuEF(int index) const { return at(mDenRyuEF, index); }
    QLabel *rvLv(int index) const { return at(mRvLv, index); }
    StatusCanvas *Canvas1() const { return mCanvas1; }
    QPushButton *StatusLinkBB() const { return mStatusLinkBB; }
    QLabel *Label5() const { return mLabel5; }
    QWidget *PagePanel2() const { return mPagePanel2; }
    QLineEdit *D1EF(int index) const { return at(mD1EF, index); }
    QCheckBox *ADInputCB(int index) const { return at(mADInputCB, index); }
    QPushButton *ADInputBB(int index) const { return at(mADInputBB, index); }
    QLabel *Label3() const { return mLabel3; }
    QWidget *PagePanel3() const { return mPagePanel3; }
    QLineEdit *A1EF(int index) const { return at(mA1EF, index); }
    QLabel *Label4() const { return mLabel4; }
    QTimer *DInputTimer() const { return mDInputTimer; }
    QTimer *AInputTimer() const { return mAInputTimer; }
    QTableWidget *vlb() const { return mVlb; }
    QFrame *Separator1() const { return mSeparator1; }
    QFrame *Separator2() const { return mSeparator2; }
    QFrame *Separator3() const { return mSeparator3; }
    QComboBox *VdxPM() const { return mVdxPM; }
    QPushButton *VdxBB() const { return mVdxBB; }
    QCheckBox *VdxCB() const { return mVdxCB; }
    QTimer *VdxTimer() const { return mVdxTimer; }

    // Replies handed over by the controller window. None of them starts a board request:
    // a follow-up read is started afterwards from one of the window's timers.
    void SetStatusData(const QByteArray &block) override;
    void SetAInputData(const QByteArray &reply) override;
    void SetDInputData(const QByteArray &reply) override;
    void SetAddressData(const QByteArray &text) override;
    void boardStoppedAnswering() override;
    void readReplaced(int32_t code, int32_t by) override;

    void DoADInput(int32_t kind);  // 0 analog, 1 digital
    void DoAddressData();
    void DoAddressData2();

    // A port row (0 analog, 1 digital) repeats while its box is ticked and its button down.
    bool rowRepeating(int row) const;
    bool memoryRepeating() const;

    bool menuAction(const QString &item) override;
    bool handlesMenuItem(const QString &item) const override;

protected:
    StatusWindow();
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void StatusLinkBB_Action();
    void ADInputCB_Action(int index);
    void ADInputBB_Action(int index);
    void DInputTimer_Action();
    void AInputTimer_Action();
    void vlb_Change();
    void vlb_HeaderPressed(int column);
    void VdxPM_Change();
    void VdxBB_Action();
    void VdxCB_Action();
    void VdxTimer_Action();

private:
    template <typename T, size_t N>
    static T *at(const std::array<T *, N> &controls, int index)
    {
        return index >= 0 && size_t(index) < N ? controls[size_t(index)] : nullptr;
    }

    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void _CreateControls2();
    void _CreateControls3();
    void _CreateControls4();
    void _CreateControls5();
    void makeCard(int i);
    void makeCardField(std::array<QLineEdit *, kCards> &fields, const char *name, int i);
    void makeCardLabel(int i);

    void Canvas1_Open();
    void D1EF_Open(int index);
    void A1EF_Open(int index);
    void vlb_Open();
    bool vlb_CellClick(int row, int column);
    void VdxPM_Open();
    void Event_Open();
    void Event_Close();
    void Event_Moved();
    bool _FileClose_Action();

    // One poll of a pacing timer: too early, it looks again a little later; else it
    // moves the grid on by one second and runs the read.
    void pace(QTimer *timer, const std::function<void()> &read);
    void setToggle(QPushButton *button, bool toggle);
    void setUp(QPushButton *button);

    QWidget *mContent = nullptr;
    QWidget *mPagePanel1 = nullptr;
    std::array<QWidget *, kCards> mStatusLinkPP{};
    std::array<QLineEdit *, kCards> mDenAtsuEF{};
    std::array<QLineEdit *, kCards> mOnDoEF{};
    std::array<QLineEdit *, kCards> mDenRyuEF{};
    std::array<QLabel *, kCards> mRvLv{};
    StatusCanvas *mCanvas1 = nullptr;
    QPushButton *mStatusLinkBB = nullptr;
    QLabel *mLabel5 = nullptr;
    QWidget *mPagePanel2 = nullptr;
    std::array<QLineEdit *, 16> mD1EF{};
    std::array<QCheckBox *, 2> mADInputCB{};
    std::array<QPushButton *, 2> mADInputBB{};
    QLabel *mLabel3 = nullptr;
    QWidget *mPagePanel3 = nullptr;
    std::array<QLineEdit *, 8> mA1EF{};
    QLabel *mLabel4 = nullptr;
    QTimer *mDInputTimer = nullptr;
    QTimer *mAInputTimer = nullptr;
    QTableWidget *mVlb = nullptr;
    QFrame *mSeparator1 = nullptr;
    QFrame *mSeparator2 = nullptr;
    QFrame *mSeparator3 = nullptr;
    QComboBox *mVdxPM = nullptr;
    QPushButton *mVdxBB = nullptr;
    QCheckBox *mVdxCB = nullptr;
    QTimer *mVdxTimer = nullptr;

    bool mOpened = false;

    static QPointer<StatusWindow> sInstance;
};
