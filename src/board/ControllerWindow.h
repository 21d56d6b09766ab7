#pragma once
// The controller window owns the one serial connection to the board and runs one board
// request at a time: a request code in mRequest with a step counter in mStep. Each step
// sends one frame; the reply poll (10 ms after the last chunk of data) hands each complete
// reply to the window that asked for it and then sends the next frame or ends the request.
// Program transfer, start and delete write straight to the port while holding a busy code.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <chrono>
#include <cstdint>
#include <array>
#include <functional>
#include <memory>

class ProgramCode;
class QComboBox;
class QPushButton;
class QSerialPort;
class QTimer;

// The connection indicator: a canvas showing its backdrop picture.
class LogoCanvas : public QWidget {
    Q_OBJECT
public:
    explicit LogoCanvas(QWidget *parent);
    void setBackdrop(const QImage &picture);
    QImage backdrop() const { return mBackdrop; }

signals:
    void mouseDown(QMouseEvent *event);
    void contextClick();
    void mouseEnter();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void enterEvent(QEnterEvent *event) override;

private:
    QImage mBackdrop;
};

class ControllerWindow : public QMainWindow {
    Q_OBJECT
public:
    // Compiles robot-language text for the run-now slot. Installed at start-up by the
    // program compiler.
    using RunNowCompiler = std::function<std::unique_ptr<ProgramCode>(const QString &text)>;
    static RunNowCompiler sCompileForRunNow;

    static constexpr std::chrono::milliseconds kReplyPoll{10};
    static constexpr std::chrono::milliseconds kDisconnectDelay{500};
    static constexpr std::chrono::milliseconds kPortCheckTimeout{3000};
    static constexpr std::chrono::milliseconds kReconnectTick{1000};
    static constexpr int kLinePauseMs = 50;
    static constexpr int kEndLinePauseMs = 100;

    // The one controller window, created on first use.
    static ControllerWindow *instance();
    ~ControllerWindow() override;

    bool mConnected = false;
    int32_t mRequest = 0;
    int32_t mStep = 0;
    QByteArray mStatusData;
    QByteArray mAddressData;
    int32_t mReconnectStep = 0;
    int32_t mReconnectRepeat = 0;

    LogoCanvas *LogoCV() const { return mLogo; }
    QPushButton *WinBB(int index) const;
    QSerialPort *MySerial() const { return mSerial; }
    QComboBox *BaudPM() const { return mBaud; }
    QTimer *ConnectedTimer() const { return mConnectedTimer; }
    QTimer *ReturnTimer() const { return mReturnTimer; }
    QTimer *SerialCheckTimer() const { return mSerialCheckTimer; }
    QTimer *ReconnectTimer() const { return mReconnectTimer; }

    void DoConnect();
    void DoDisconnect();
    void DoSend(const QByteArray &frame);
    void Cmd_Online(bool online);
    void DoCMD();
    void Cmd_Torque(bool on);
    void Cmd_FirmVersion();
    bool CheckConnect();
    void Cmd_Speed(bool fast);
    void Cmd_GoHome();
    void Cmd_Angle();
    void Cmd_ServoRead();
    void Cmd_Teaching(int32_t code);
    void Cmd_TorquePower();
    void SetOnlineIndicator(bool refreshPortList);
    void Cmd_StopExec();
    // The user chose a port (in Setup). A link that is not online lets go at once of
    // another port it holds: a check still waiting there ends without a word, since its
    // silence says nothing about the chosen port, and the next connect opens the chosen
    // one. An online link, or one writing a program, keeps its port until it next connects.
    void portChosen();

    // One tick of a window's wait for the board before it runs a program: run once the
    // board is online and the link is free; give up at once when the link is down (the
    // port did not open, the board did not answer, the cable came out); otherwise keep
    // waiting, and when the wait is overdue free the link and give up. GiveUp leaves the
    // telling to the caller; LinkGaveUp means the link has already told the user why.
    enum class OnlineWait { Run, KeepWaiting, GiveUp, LinkGaveUp };
    OnlineWait onlineWaitStep(bool online, bool overdue);
    void Cmd_CheckSerial();
    // True when the program went out and its start frame was written.
    bool Cmd_Execute(ProgramCode &prog);
    bool Cmd_Delete(int32_t slot);
    // True when the start frame was written.
    bool Cmd_ExecuteFileNo(int32_t slot);
    bool Cmd_Transfer(ProgramCode &prog);
    // The last Cmd_Transfer got as far as writing to the board, so after a failure the
    // slot may hold part of the program rather than the one it held before.
    bool transferReachedBoard() const { return mTransferReachedBoard; }
    void Cmd_StatusLink();
    void Cmd_Cmd(int32_t code);
    void Cmd_AddressData(int32_t code);
    void CommandForceReset();
    void Cmd_PlaySound(const QByteArray &frame);
    void DoSitdown(bool powerOff);
    void DoReconnect();

    // The sit-down program: a move, a wait and, with powerOff, the 24 variables and POWER.
    static QString sitDownProgram(bool powerOff);
    // The connection menu's items for the current state, in order.
    QStringList connectionMenuItems() const;
    // Carries out the connection menu item with this text.
    void connectionMenuChosen(const QString &text);

    // A program transfer, start or delete is on the wire. Meanwhile replies are not
    // dispatched and new requests wait, so nothing is written between program lines.
    bool isWriting() const { return mWriting > 0; }
    // Runs the action now, or once the program write in progress has ended.
    void runWhenIdleOfWrites(std::function<void()> action);

    // What the user is told when a port does not open, from the error the port reported.
    // location is the device file, whose group is the one a user needs to belong to.
    static QString openFailureText(int serialPortError, const QString &port, const QString &location,
                                   const QString &errorString);

    // A board action the user started: trouble with the link is told again even when it
    // was told before. The mark it returns lets the caller ask afterwards whether the link
    // has told the user why the action failed, so one failure shows one message box.
    uint64_t userAction()
    {
        userAskedForLink();
        return mToldCount;
    }
    bool toldSince(uint64_t mark) const { return mToldCount != mark; }
    // The action started at `mark` failed on the link: a beep, and a box over parent only
    // when the link has not said why since: that the port is not there when its device
    // vanished meanwhile, otherwise the general "can't connect".
    void reportFailedAction(uint64_t mark, QWidget *parent);

    // The picture the connection indicator shows ("" until the first status is known).
    QString indicatorPicture() const { return mIndicatorPicture; }

    // The board has answered on the port as it is open now. Opening the port is not enough
    // for the link to count as online: anything that opens (a modem line, a board that is
    // switched off) would look online otherwise.
    bool boardAnswered() const { return mBoardAnswered; }
    // The link is online: the port is open and the board on it has answered.
    bool boardOnline() const;
    // The port is open and has not been given up (closed, pulled out, no answer in time).
    bool linkUp() const;

    // The board's acknowledgement and refusal bytes, first in a reply.
    static constexpr char kAck = 0x06;
    static constexpr char kNak = 0x15;
    // A complete reply (it holds its line end) that starts with the acknowledgement.
    static bool isAcknowledgement(const QByteArray &reply);

    // A reply that never comes ends its request after this long, as the port check does.
    static constexpr std::chrono::milliseconds kReplyTimeout = kPortCheckTimeout;

protected:
    ControllerWindow();
    void closeEvent(QCloseEvent *event) override;
    // True keeps the window open (the user cancelled the quit question).
    bool Event_CancelClose(bool appQuitting);
    void Event_Close();

private slots:
    void MySerial_DataAvailable();
    void MySerial_ErrorOccurred();
    void ReturnTimer_Action();
    void ConnectedTimer_Action();
    void SerialCheckTimer_Action();
    void ReconnectTimer_Action();
    void LogoCV_MouseDown(QMouseEvent *event);
    void LogoCV_ContextClick();
    void LogoCV_MouseEnter();
    void WinBB_Action(int index);

private:
    class WriteScope;

    // Why the link could not be used, as the user is told about it.
    QString noPortText() const;
    QString noAnswerText() const;
    // The board took the online sequence with a refusal or an answer that is not its own.
    QString onlineRefusedText(const QByteArray &reply) const;
    QString chosenPortName() const;
    // Shows the text once: the same trouble is not reported again until the board has
    // answered or the user has asked for the link again, so automatic retries (USB events,
    // repeating reads) never pile up boxes. The box opens from the event loop, never
    // inside the caller.
    void tellOnce(const QString &text);
    // The user asked for the link: the next trouble is worth a word again.
    void userAskedForLink() { mToldAbout.clear(); }
    // A delayed disconnect that only releases the port after a port check or firmware
    // query; it gives way to any request that started after it was scheduled.
    void releaseAfterCheck();
    bool waitsForReply(int32_t code) const;
    void replyTimedOut();
    // A reply in the online sequence that is not the board's acknowledgement: the sequence
    // ends there, the board counts as not found, and the user is told.
    void onlineRefused(const QByteArray &reply);

    // Makes `code` the running request (the one it replaces is told); startRequest also
    // sends its first frame.
    void beginRequest(int32_t code);
    void startRequest(int32_t code);
    // Tells the window whose read is still waiting for its reply that `next` replaces it.
    void replacing(int32_t next);
    bool deferWhileWriting(std::function<void()> action);
    void handleReply(int32_t code, const QByteArray &rx);
    bool writeRaw(const QByteArray &bytes);
    bool linkUsable() const;
    bool transferLines(ProgramCode &prog);
    bool writeStartFrame(int32_t slot);
    void runDeferred();

    LogoCanvas *mLogo = nullptr;
    std::array<QPushButton *, 9> mWinBB{};
    QSerialPort *mSerial = nullptr;
    QComboBox *mBaud = nullptr;
    QTimer *mConnectedTimer = nullptr;
    QTimer *mReturnTimer = nullptr;
    QTimer *mSerialCheckTimer = nullptr;
    QTimer *mReconnectTimer = nullptr;

    QByteArray mRx;              // everything received since the last frame went out
    QString mOpenLocation;       // the device the port was last opened on
    uint64_t mGeneration = 0;    // changes with every request that starts or is reset
    bool mDispatching = false;   // the dispatcher is inside a hand-over
    bool mPollMissed = false;    // a poll fired meanwhile and must run again afterwards
    int mWriting = 0;            // nesting depth of program writes
    QList<std::function<void()>> mDeferred;
    QString mIndicatorPicture;
    bool mTransferReachedBoard = false;
    bool mBoardAnswered = false;      // a reply came from the board since the port was opened
    uint64_t mRequestsStarted = 0;    // counts requests that went out on the wire
    bool mReleaseOnly = false;        // the pending delayed disconnect only releases a check
    uint64_t mReleaseScheduledAt = 0; // mRequestsStarted when that release was scheduled
    QString mToldAbout;               // the trouble the user was last told about
    uint64_t mToldCount = 0;          // counts the troubles told
    uint64_t mToldAtOnline = 0;       // mToldCount when the user last asked to go online

    static QPointer<ControllerWindow> sInstance;
};
