#pragma once
// The setup window: the serial port of the board (chosen by a double-click in the list
// of known ports), the board's firmware version, a reset of a hanging board request, the
// teaching time, the servo range and knee-link options, the built-in home positions, the
// SD card of the board and the speed table. It blocks no other window and has no OK:
// every change is stored in the preferences at once. While open it is QKModule::gSw.

#include "app/MenuHandler.h"
#include "platform/SerialPorts.h"
#include "robotdata/WindowLinks.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

class SetupWindow : public QMainWindow, public MenuHandler, public SetupWindowLink {
    Q_OBJECT
public:
    // The open window, or a new one that reads every setting afresh. Show it to open it;
    // it deletes itself when it closes.
    static SetupWindow *instance();
    ~SetupWindow() override;

    QLabel *Label1() const { return mLabel1; }
    QPushButton *BevelButton2() const { return mBevelButton2; }  // firmware version
    QLabel *Label2() const { return mLabel2; }
    QLineEdit *TeachEF() const { return mTeachEF; }
    QPushButton *BevelButton3() const { return mBevelButton3; }  // SD card
    QTimer *SaveTimer() const { return mSaveTimer; }
    QTableWidget *slb() const { return mSlb; }
    QPushButton *BevelButton4() const { return mBevelButton4; }  // command reset
    QGroupBox *GroupBox1() const { return mGroupBox1; }
    // The pose and program editors set these two to a value they have already stored.
    QCheckBox *ErrorRangeCB() const { return mErrorRangeCB; }
    QCheckBox *BlockRangeCB() const { return mBlockRangeCB; }
    QCheckBox *DoubleKneeCB() const { return mDoubleKneeCB; }
    QPushButton *HomeResetBB() const { return mHomeResetBB; }
    QPushButton *BevelButton5() const { return mBevelButton5; }  // speed table

    // Refills the port list from the port tables; changes no setting.
    void MakeSerialPortList() override;
    // The port of a row of the port list, or none when that port is not present.
    std::optional<SerialPortRef> rowTag(int row) const;

    bool menuAction(const QString &item) override;
    bool handlesMenuItem(const QString &item) const override;

    // Asks for a folder: the dialog's title, its prompt and the folder it starts in; ""
    // when the user cancels. Tests answer in its place.
    using FolderChooser = std::function<QString(const QString &title, const QString &prompt, const QString &start)>;
    static FolderChooser chooseFolder;

    static constexpr int kSaveDelayMs = 1000;
    static constexpr int kCheckColumn = 0;
    static constexpr int kNameColumn = 1;

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private slots:
    void BevelButton2_Action();
    void TeachEF_TextChange();
    void BevelButton3_Action();
    void SaveTimer_Action();
    void slb_DoubleClick();
    void BevelButton4_Action();
    void ErrorRangeCB_Action();
    void BlockRangeCB_Action();
    void DoubleKneeCB_Action();
    void HomeResetBB_Action();
    void BevelButton5_Action();

private:
    SetupWindow();
    void Layout();
    void CreateControls();
    void TeachEF_Open();
    void slb_Open();
    void ErrorRangeCB_Open();
    void BlockRangeCB_Open();
    void DoubleKneeCB_Open();
    void Event_Open();
    void Event_Close();
    void Event_Moved();
    bool _FileClose_Action();
    void setCheckPicture(int row, bool shown);
    // The colour of a cell's text: grey for the name of a port that is not plugged in,
    // invalid (the list's own colour) otherwise.
    QColor slb_CellTextPaint(int row, int column) const;

    QLabel *mLabel1 = nullptr;
    QPushButton *mBevelButton2 = nullptr;
    QLabel *mLabel2 = nullptr;
    QLineEdit *mTeachEF = nullptr;
    QPushButton *mBevelButton3 = nullptr;
    QTimer *mSaveTimer = nullptr;
    QTableWidget *mSlb = nullptr;
    QPushButton *mBevelButton4 = nullptr;
    QGroupBox *mGroupBox1 = nullptr;
    QCheckBox *mErrorRangeCB = nullptr;
    QCheckBox *mBlockRangeCB = nullptr;
    QCheckBox *mDoubleKneeCB = nullptr;
    QPushButton *mHomeResetBB = nullptr;
    QPushButton *mBevelButton5 = nullptr;
    bool mOpened = false;

    static QPointer<SetupWindow> sInstance;
};
