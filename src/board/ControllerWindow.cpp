#include "board/ControllerWindow.h"

#include "app/App.h"
#include "app/LocalizeModule.h"
#include "app/MenuBar1.h"
#include "app/Resources.h"
#include "app/WindowAccessors.h"
#include "board/CMDModule.h"
#include "board/ProgramCode.h"
#include "board/USBNotificationClass.h"
#include "platform/Ui.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"
#include "robotdata/WindowLinks.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSerialPort>
#include <QTimer>

#include <unistd.h>

namespace {

// A board that floods the line without ever ending a reply must not grow the buffer
// without bound; a new frame empties it anyway. The newest bytes are kept: the reply
// ends the stream, so noise before it is what gives way.
constexpr qsizetype kMaxReceived = 64 * 1024;
constexpr int kWriteTimeoutMs = 2000;

QTimer *singleShotTimer(QObject *parent, std::chrono::milliseconds period)
{
    auto *timer = new QTimer(parent);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(period);
    return timer;
}

} // namespace

QPointer<ControllerWindow> ControllerWindow::sInstance;
ControllerWindow::RunNowCompiler ControllerWindow::sCompileForRunNow;

// ---- the connection indicator canvas ----

LogoCanvas::LogoCanvas(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

void LogoCanvas::setBackdrop(const QImage &picture)
{
    mBackdrop = picture;
    update();
}

void LogoCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!mBackdrop.isNull())
        painter.drawImage(0, 0, mBackdrop);
}

void LogoCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit mouseDown(event);
}

void LogoCanvas::contextMenuEvent(QContextMenuEvent *)
{
    emit contextClick();
}

void LogoCanvas::enterEvent(QEnterEvent *)
{
    emit mouseEnter();
}

// Marks the window as writing a program for the scope's life; when the outermost scope
// ends, the requests that waited for the write run.
class ControllerWindow::WriteScope {
public:
    explicit WriteScope(ControllerWindow *w) : mWindow(w) { ++w->mWriting; }
    ~WriteScope()
    {
        if (mWindow && --mWindow->mWriting == 0)
            mWindow->runDeferred();
    }
    WriteScope(const WriteScope &) = delete;
    WriteScope &operator=(const WriteScope &) = delete;

private:
    QPointer<ControllerWindow> mWindow;
};

ControllerWindow *ControllerWindow::instance()
{
    if (!sInstance)
        sInstance = new ControllerWindow;
    return sInstance;
}

ControllerWindow::ControllerWindow()
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QString());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    MenuBar1::instance()->installOn(menuBar());

    auto *content = new QWidget(this);
    content->setFixedSize(170, 265);
    setCentralWidget(content);

    mLogo = new LogoCanvas(content);
    if (Resources::Picture logo = Resources::ZorvaneLogo())
        mLogo->setBackdrop(*logo);
    mLogo->setGeometry(5, 5, 160, 80);
    connect(mLogo, &LogoCanvas::mouseDown, this, &ControllerWindow::LogoCV_MouseDown);
    connect(mLogo, &LogoCanvas::contextClick, this, &ControllerWindow::LogoCV_ContextClick);
    connect(mLogo, &LogoCanvas::mouseEnter, this, &ControllerWindow::LogoCV_MouseEnter);

    // Launcher buttons: Sound (5) stands above Status (4); there are no members 6 and 7.
    struct Launcher {
        int index;
        int top;
        QString caption;
    };
    const Launcher launchers[] = {
        {0, 85, LocalizeModule::kSetUp()},          {1, 110, LocalizeModule::kPoseEditor()},
        {2, 135, LocalizeModule::kMotionEditor()},  {3, 160, LocalizeModule::kProgramEditor()},
        {4, 210, LocalizeModule::kStatusCheck()},   {5, 185, LocalizeModule::kSoundEditor()},
        {8, 235, LocalizeModule::kQuit()},
    };
    auto makeButton = [&](const Launcher &l) {
        auto *button = new QPushButton(l.caption, content);
        QFont font = button->font();
        font.setPointSize(12);
        button->setFont(font);
        button->setGeometry(5, l.top, 160, 25);
        button->setObjectName(QStringLiteral("WinBB%1").arg(l.index));
        connect(button, &QPushButton::clicked, this, [this, i = l.index] { WinBB_Action(i); });
        mWinBB[l.index] = button;
    };
    for (int i = 0; i < 6; ++i)
        makeButton(launchers[i]);

    mSerial = new QSerialPort(this);
    mSerial->setDataBits(QSerialPort::Data8);
    mSerial->setParity(QSerialPort::NoParity);
    mSerial->setStopBits(QSerialPort::OneStop);
    mSerial->setFlowControl(QSerialPort::NoFlowControl);
    connect(mSerial, &QSerialPort::readyRead, this, &ControllerWindow::MySerial_DataAvailable);
    connect(mSerial, &QSerialPort::errorOccurred, this, &ControllerWindow::MySerial_ErrorOccurred);

    // The baud rate pop-up sits above the content area: the rate is always 115200.
    mBaud = new QComboBox(content);
    mBaud->addItems({"9600", "14400", "19200", "28800", "38400", "57600", "115200"});
    mBaud->setCurrentIndex(6);
    QFont small = mBaud->font();
    small.setPointSize(11);
    mBaud->setFont(small);
    mBaud->setGeometry(70, -54, 100, 20);
    mBaud->hide();

    mConnectedTimer = singleShotTimer(this, kDisconnectDelay);
    mReturnTimer = singleShotTimer(this, kReplyPoll);
    makeButton(launchers[6]);
    mSerialCheckTimer = singleShotTimer(this, kPortCheckTimeout);
    mReconnectTimer = singleShotTimer(this, kReconnectTick);
    connect(mConnectedTimer, &QTimer::timeout, this, &ControllerWindow::ConnectedTimer_Action);
    connect(mReturnTimer, &QTimer::timeout, this, &ControllerWindow::ReturnTimer_Action);
    connect(mSerialCheckTimer, &QTimer::timeout, this, &ControllerWindow::SerialCheckTimer_Action);
    connect(mReconnectTimer, &QTimer::timeout, this, &ControllerWindow::ReconnectTimer_Action);

    setFixedSize(170, 265 + menuBar()->heightForWidth(170));
}

ControllerWindow::~ControllerWindow()
{
    if (mSerial->isOpen())
        mSerial->close();
    // The link goes with the window: a later controller window starts offline.
    CMDModule::gOnlineInited = false;
    CMDModule::gServoInited = false;
}

// ---- connecting ----

bool ControllerWindow::CheckConnect()
{
    if (!mConnected)
        DoConnect();
    return mConnected;
}

void ControllerWindow::DoConnect()
{
    if (!PreferModule::gPort) {
        Platform::beep();
        mConnected = false;
        // The indicator agrees with the message: no port, no board found. The port list
        // has not changed, so an open setup window keeps its own.
        if (PreferModule::gUsbNotify)
            PreferModule::gUsbNotify->CheckStatus();
        SetOnlineIndicator(false);
        tellOnce(noPortText());
        return;
    }
    // A link marked down may still hold the port open (after a port-check time-out or an
    // unplug); close it so the port can be opened afresh.
    if (mSerial->isOpen())
        mSerial->close();
    mOpenLocation = PreferModule::gPort->location;
    mSerial->setPortName(mOpenLocation);
    mSerial->setBaudRate(mBaud->currentText().toInt());
    mRx.clear();
    mBoardAnswered = false;
    if (mSerial->open(QIODevice::ReadWrite)) {
        mSerial->setDataTerminalReady(false);  // fails harmlessly on a pseudo-terminal
        mConnected = true;
    } else {
        Platform::beep();
        mConnected = false;
        tellOnce(openFailureText(mSerial->error(), PreferModule::gPort->name, PreferModule::gPort->location,
                                 mSerial->errorString()));
    }
    if (PreferModule::gUsbNotify)
        PreferModule::gUsbNotify->CheckStatus();
    SetOnlineIndicator(true);
}

void ControllerWindow::portChosen()
{
    if (boardOnline() || isWriting() || !mSerial->isOpen())
        return;
    if (PreferModule::gPort && PreferModule::gPort->location == mOpenLocation)
        return;  // the same port: a check under way goes on
    mReturnTimer->stop();
    mSerialCheckTimer->stop();
    mConnectedTimer->stop();
    replacing(0);
    mRequest = 0;
    mStep = 0;
    ++mGeneration;
    mSerial->close();
    mRx.clear();
    mConnected = false;
    mBoardAnswered = false;
    if (PreferModule::gUsbNotify)
        PreferModule::gUsbNotify->CheckStatus();
    if (ProgramWindowLink *cw = QKModule::gCw)
        cw->disableStopItem();
}

void ControllerWindow::DoDisconnect()
{
    mReleaseOnly = false;
    mConnectedTimer->start();
}

void ControllerWindow::releaseAfterCheck()
{
    // A disconnect the user asked for stays one even when a check's release follows it.
    if (!mConnectedTimer->isActive()) {
        mReleaseOnly = true;
        mReleaseScheduledAt = mRequestsStarted;
    }
    mConnectedTimer->start();
}

void ControllerWindow::ConnectedTimer_Action()
{
    // The release after a check never closes the port under a request that started later
    // (a USB event's port check while the firmware box was open, a user going online):
    // that request owns the link now, and a port check schedules its own release.
    if (mReleaseOnly && mRequestsStarted != mReleaseScheduledAt && mRequest != 0)
        return;
    if (mSerial->isOpen())
        mSerial->close();
    mConnected = false;
    mBoardAnswered = false;
    // A request still waiting for its reply gets none on the closed port; the status check
    // below drops it.
    replacing(0);
    if (PreferModule::gUsbNotify)
        PreferModule::gUsbNotify->CheckStatus();
    SetOnlineIndicator(true);
}

void ControllerWindow::MySerial_ErrorOccurred()
{
    // The adapter was pulled out (or the line hung up, which reads as an endless read
    // error): the descriptor is dead, so the link is down and the board no longer known.
    const QSerialPort::SerialPortError error = mSerial->error();
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
        return;
    mSerial->close();
    mConnected = false;
    mBoardAnswered = false;
    QKModule::gTQMBInfo.clear();
    if (StatusWindowLink *lw = QKModule::gLw)
        lw->boardStoppedAnswering();
    if (PreferModule::gUsbNotify)
        PreferModule::gUsbNotify->CheckStatus();
    SetOnlineIndicator(true);
}

void ControllerWindow::reportFailedAction(uint64_t mark, QWidget *parent)
{
    Platform::beep();
    if (toldSince(mark))
        return;
    const bool portVanished = !mOpenLocation.isEmpty() && !mSerial->isOpen() && PreferModule::gPort
                              && PreferModule::gPort->location == mOpenLocation && !QFile::exists(mOpenLocation);
    Platform::message(portVanished ? noPortText() : LocalizeModule::kConnectError(), parent);
}

bool ControllerWindow::boardOnline() const
{
    return mConnected && mSerial->isOpen() && mBoardAnswered && !QKModule::gTQMBInfo.isEmpty();
}

bool ControllerWindow::linkUp() const
{
    return mConnected && mSerial->isOpen();
}

bool ControllerWindow::isAcknowledgement(const QByteArray &reply)
{
    return !reply.isEmpty() && reply.front() == kAck && reply.contains("\r\n");
}

QString ControllerWindow::noPortText() const
{
    if (PreferModule::gPortName.isEmpty())
        return QStringLiteral("No serial port is chosen for the board.\n\nOpen Setup and double-click the "
                              "board's port in the port list, then choose Online from the menu of the "
                              "picture in this window (right-click it).");
    return QStringLiteral("The board's port %1 is not there.\n\nPlug in the board's USB cable, or open "
                          "Setup and double-click the port the board is on.")
        .arg(PreferModule::gPortName);
}

QString ControllerWindow::openFailureText(int serialPortError, const QString &port, const QString &location,
                                          const QString &errorString)
{
    // The serial layer also reports a port locked by another program as a permission
    // error; when the device file itself is open to us, the lock is the cause.
    if (serialPortError == QSerialPort::PermissionError
        && ::access(QFile::encodeName(location).constData(), R_OK | W_OK) == 0)
        serialPortError = QSerialPort::OpenError;
    switch (serialPortError) {
    case QSerialPort::PermissionError: {
        QString group = QFileInfo(location).group();
        if (group.isEmpty() || group == QLatin1String("root"))
            group = QStringLiteral("dialout");
        return QStringLiteral("The port %1 cannot be opened: no permission.\n\nYour user must belong to the "
                              "group that owns the device (%2). Add it with \"sudo usermod -aG %2 $USER\", "
                              "then log out and in again.")
            .arg(port, group);
    }
    case QSerialPort::OpenError:
        return QStringLiteral("The port %1 cannot be opened: it is busy or locked by another program.\n\n"
                              "Close the other program that uses it (a serial terminal, another copy of "
                              "Zorvane) and try again.")
            .arg(port);
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("The port %1 cannot be opened: the device is gone.\n\nPlug in the board's USB "
                              "cable again, or open Setup and choose the port the board is on.")
            .arg(port);
    default:
        return QStringLiteral("The port %1 cannot be opened: %2.").arg(port, errorString);
    }
}

QString ControllerWindow::chosenPortName() const
{
    return PreferModule::gPort ? PreferModule::gPort->name : PreferModule::gPortName;
}

namespace {

const char kCheckTheBoard[] = "\n\nCheck that the board is switched on and its cable is plugged in, and that the "
                              "port chosen in Setup is the board's. Then choose Online from the menu of the "
                              "picture in this window (right-click it).";

} // namespace

QString ControllerWindow::noAnswerText() const
{
    return QStringLiteral("The board does not answer on the port %1.").arg(chosenPortName())
        + QLatin1String(kCheckTheBoard);
}

QString ControllerWindow::onlineRefusedText(const QByteArray &reply) const
{
    const QString what = !reply.isEmpty() && reply.front() == kNak
        ? QStringLiteral("The board on the port %1 refused to go online.")
        : QStringLiteral("The board on the port %1 answered going online with something other than its "
                         "acknowledgement.");
    return what.arg(chosenPortName()) + QLatin1String(kCheckTheBoard);
}

void ControllerWindow::tellOnce(const QString &text)
{
    if (text == mToldAbout)
        return;
    mToldAbout = text;
    ++mToldCount;
    QPointer<ControllerWindow> self(this);
    QTimer::singleShot(0, this, [self, text] {
        if (self)
            Platform::message(text, self);
    });
}

void ControllerWindow::SetOnlineIndicator(bool refreshPortList)
{
    USBNotificationClass *notify = PreferModule::gUsbNotify;
    if (!notify)
        return;
    Resources::Picture picture;
    switch (notify->mStatus) {
    case 1:
        mIndicatorPicture = QStringLiteral("ZorvaneOnline");
        picture = Resources::ZorvaneOnline();
        break;
    case 0:
        mIndicatorPicture = QStringLiteral("ZorvaneOffLine");
        picture = Resources::ZorvaneOffLine();
        break;
    case -1:
        mIndicatorPicture = QStringLiteral("ZorvaneNotFound");
        picture = Resources::ZorvaneNotFound();
        break;
    default: break;
    }
    if (picture)
        mLogo->setBackdrop(*picture);
    mLogo->repaint();
    if (PoseWindowLink *pw = QKModule::gPw)
        pw->ButtonEnableDisable();
    if (SetupWindowLink *sw = QKModule::gSw; sw && refreshPortList)
        sw->MakeSerialPortList();
    if (ProgramWindowLink *cw = QKModule::gCw)
        cw->ButtonOnlineStatus();
}

// ---- requests ----

bool ControllerWindow::deferWhileWriting(std::function<void()> action)
{
    if (!isWriting())
        return false;
    mDeferred.append(std::move(action));
    return true;
}

void ControllerWindow::runWhenIdleOfWrites(std::function<void()> action)
{
    if (!deferWhileWriting(action))
        action();
}

void ControllerWindow::runDeferred()
{
    QPointer<ControllerWindow> self(this);
    while (self && !isWriting() && !mDeferred.isEmpty())
        mDeferred.takeFirst()();
}

void ControllerWindow::replacing(int32_t next)
{
    if (mRequest != 0 && mRequest != next) {
        if (StatusWindowLink *lw = QKModule::gLw)
            lw->readReplaced(mRequest, next);
    }
}

void ControllerWindow::beginRequest(int32_t code)
{
    replacing(code);
    mRequest = code;
    mStep = 0;
    ++mGeneration;
    ++mRequestsStarted;
}

void ControllerWindow::startRequest(int32_t code)
{
    beginRequest(code);
    DoCMD();
}

void ControllerWindow::Cmd_Cmd(int32_t code)
{
    if (deferWhileWriting([this, code] { Cmd_Cmd(code); }))
        return;
    if (!CheckConnect())
        return;
    startRequest(code);
}

void ControllerWindow::Cmd_Teaching(int32_t code) { Cmd_Cmd(code); }
void ControllerWindow::Cmd_Torque(bool on) { Cmd_Cmd(on ? 10 : 20); }
void ControllerWindow::Cmd_FirmVersion() { Cmd_Cmd(30); }
void ControllerWindow::Cmd_Speed(bool fast) { Cmd_Cmd(fast ? 40 : 50); }
void ControllerWindow::Cmd_GoHome() { Cmd_Cmd(70); }
void ControllerWindow::Cmd_Angle() { Cmd_Cmd(80); }
void ControllerWindow::Cmd_ServoRead() { Cmd_Cmd(100); }
void ControllerWindow::Cmd_TorquePower() { Cmd_Cmd(130); }
void ControllerWindow::Cmd_StopExec() { Cmd_Cmd(140); }

ControllerWindow::OnlineWait ControllerWindow::onlineWaitStep(bool online, bool overdue)
{
    // A request still running when the online sequence has finished is waited for within
    // the same time limit, so the program is not dropped.
    if (online && mRequest == 0)
        return OnlineWait::Run;
    if (!online && !mConnected) {
        // The online sequence cannot finish on a link that is down: the wait ends now.
        if (mRequest == 1000) {
            replacing(0);
            mRequest = 0;
        }
        return mToldCount != mToldAtOnline ? OnlineWait::LinkGaveUp : OnlineWait::GiveUp;
    }
    if (!overdue)
        return OnlineWait::KeepWaiting;
    replacing(0);
    mRequest = 0;
    return OnlineWait::GiveUp;
}

void ControllerWindow::Cmd_StatusLink()
{
    mStatusData.clear();
    Cmd_Cmd(190);
}

void ControllerWindow::Cmd_AddressData(int32_t code)
{
    mAddressData.clear();
    Cmd_Cmd(code);
}

void ControllerWindow::Cmd_CheckSerial()
{
    if (deferWhileWriting([this] { Cmd_CheckSerial(); }))
        return;
    if (!CheckConnect())
        return;
    beginRequest(35);
    mSerialCheckTimer->start();
    DoCMD();
}

void ControllerWindow::Cmd_PlaySound(const QByteArray &frame)
{
    if (deferWhileWriting([this, frame] { Cmd_PlaySound(frame); }))
        return;
    if (!CheckConnect())
        return;
    beginRequest(250);
    DoSend(frame);
}

void ControllerWindow::Cmd_Online(bool online)
{
    if (deferWhileWriting([this, online] { Cmd_Online(online); }))
        return;
    if (online) {
        userAskedForLink();
        mToldAtOnline = mToldCount;
        // Going online overrides a disconnect still pending from before.
        mConnectedTimer->stop();
        if (!mConnected)
            DoConnect();
        if (mConnected)
            startRequest(1000);
    } else if (mConnected) {
        DoDisconnect();
    }
}

void ControllerWindow::CommandForceReset()
{
    mReturnTimer->stop();
    mSerialCheckTimer->stop();
    replacing(0);
    mRequest = 0;
    mStep = 0;
    ++mGeneration;
}

void ControllerWindow::DoCMD()
{
    if (mRequest > 0) {
        const QByteArray frame = CMDModule::GetCMD(mRequest, mStep);
        if (!frame.isEmpty()) {
            DoSend(frame);
            return;
        }
    }
    mRequest = 0;
    mStep = 0;
    mSerialCheckTimer->stop();
    if (ProgramWindowLink *cw = QKModule::gCw)
        cw->disableStopItem();
}

void ControllerWindow::DoSend(const QByteArray &frame)
{
    // A reply is everything received after its frame went out.
    mSerial->clear(QSerialPort::Input);
    mSerial->readAll();
    mRx.clear();
    // Every frame of a request that waits for the board's reply starts the reply time-out
    // afresh; the port check's own 3 s are the same timer.
    if (waitsForReply(mRequest))
        mSerialCheckTimer->start();
    else
        mSerialCheckTimer->stop();  // a replaced request's time-out is not this one's
    writeRaw(frame);
}

bool ControllerWindow::waitsForReply(int32_t code) const
{
    // Infrared learning waits for the user to press a remote's key and has its own cancel;
    // program writes (170, 180, 190 while writing) await no reply at all.
    return code != 0 && code != 230 && !isWriting();
}

bool ControllerWindow::writeRaw(const QByteArray &bytes)
{
    if (!mSerial->isOpen())
        return false;
    if (mSerial->write(bytes) != bytes.size())
        return false;
    while (mSerial->bytesToWrite() > 0) {
        if (!mSerial->waitForBytesWritten(kWriteTimeoutMs))
            return false;
    }
    return true;
}

void ControllerWindow::MySerial_DataAvailable()
{
    mRx += mSerial->readAll();
    if (mRx.size() > kMaxReceived)
        mRx.remove(0, mRx.size() - kMaxReceived);
    mReturnTimer->start();
}

void ControllerWindow::ReturnTimer_Action()
{
    if (mDispatching) {
        // A hand-over is running a nested event loop; look again once it has returned.
        mPollMissed = true;
        return;
    }
    if (isWriting())
        return;  // replies to program lines are not awaited

    const QByteArray rx = mRx;
    // A block of the infrared table goes on only on a whole acknowledgement; the start of
    // one is waited for like any reply, anything else ends the write at once.
    if (!rx.contains("\r\n") && (mRequest != 240 || rx.isEmpty() || rx.front() == kAck))
        return;

    // The reply came: its time-out ends here (the next frame starts its own).
    if (mRequest != 0)
        mSerialCheckTimer->stop();
    const bool firstAnswer = !mBoardAnswered && mConnected && rx.contains("\x06*A01");
    if (firstAnswer) {
        mBoardAnswered = true;
        mToldAbout.clear();
    }

    QPointer<ControllerWindow> self(this);
    const uint64_t generation = mGeneration;
    const int32_t code = mRequest;
    mDispatching = true;
    handleReply(code, rx);
    if (!self)
        return;
    mDispatching = false;
    // A hand-over that waited may have seen another request start meanwhile: that one is
    // stepped by its own replies, never as the request this reply belonged to.
    if (generation == mGeneration)
        DoCMD();
    // The indicator and the editors' buttons turn online once the board has answered, and
    // follow a board info text that came back; not while a release after a check is pending,
    // which would only flash them.
    const bool identified = code == 30 || code == 35 || code == 1000;
    if ((firstAnswer || identified) && !mConnectedTimer->isActive() && PreferModule::gUsbNotify) {
        const int32_t before = PreferModule::gUsbNotify->mStatus;
        if (PreferModule::gUsbNotify->CheckStatus() != before || firstAnswer)
            SetOnlineIndicator(true);
    }
    if (mPollMissed) {
        mPollMissed = false;
        mReturnTimer->start();
    }
}

void ControllerWindow::handleReply(int32_t code, const QByteArray &rx)
{
    switch (code) {
    case 30:
    case 35: {
        mSerialCheckTimer->stop();
        QKModule::gTQMBInfo = CMDModule::BoardInfo(rx);
        PoseWindowLink *pw = QKModule::gPw;
        if (!(pw && pw->onlineItemPushed()))
            releaseAfterCheck();
        if (code == 30)
            Platform::message(QString::fromLatin1(QKModule::gTQMBInfo), this);
        break;  // ends when GetCMD has no second frame
    }
    case 10: case 20: case 40: case 50: case 70: case 80: case 90: case 130: case 140: case 220:
        break;  // no data; single-frame requests end when GetCMD has no next frame
    case 100:
        CMDModule::ResultSR(rx);
        mRequest = 0;
        break;
    case 110:
        if (mStep == 1) {
            CMDModule::ResultSR(rx);
        } else if (mStep == 2) {
            mRequest = 0;
            mStep = 0;
            if (PoseWindowLink *pw = QKModule::gPw)
                pw->StartTeachingWait();
        }
        break;
    case 120:
        if (mStep == 1)
            CMDModule::ResultSR(rx);
        break;
    case 190:
        if (mStep >= 2 && mStep <= 7) {
            mStatusData += rx.mid(7, 48);
        } else if (mStep == 8) {
            mRequest = 0;
            mStep = 0;
            if (StatusWindowLink *lw = QKModule::gLw)
                lw->SetStatusData(mStatusData);
        }
        break;
    case 200:
        if (StatusWindowLink *lw = QKModule::gLw)
            lw->SetAInputData(rx);
        mRequest = 0;
        break;
    case 201:
        if (StatusWindowLink *lw = QKModule::gLw)
            lw->SetDInputData(rx);
        mRequest = 0;
        break;
    case 210:
    case 211:
    case 212: {
        // A short reply fills its own block with non-hex filler (read as 0), so the blocks
        // after it keep their places in the text.
        QByteArray block = rx.mid(11, 32);
        block.append(QByteArray(32 - block.size(), ' '));
        mAddressData += block;
        if (CMDModule::gAddressRequest >= CMDModule::gAddressLast) {
            mRequest = 0;
            mStep = 0;
            if (StatusWindowLink *lw = QKModule::gLw)
                lw->SetAddressData(mAddressData);
        }
        CMDModule::gAddressRequest += 16;
        break;
    }
    case 230:
        if (ProgramWindowLink *cw = QKModule::gCw) {
            // A reply that is only a line end carries no code.
            const qsizetype end = rx.indexOf("\r\n");
            cw->SetIRCode(end > 1 ? rx.mid(1, end - 1) : QByteArray());
        }
        break;
    case 240:
        if (!isAcknowledgement(rx)) {
            // A refusal, garbage or a cut reply: the board may hold only the blocks before.
            const int32_t block = mStep;
            mRequest = 0;
            mStep = 0;
            if (ProgramWindowLink *cw = QKModule::gCw) {
                cw->irTableWriteStopped(block, rx);
                cw->hideTransferWheel();
            }
        } else if (mStep >= 5) {
            mRequest = 0;
            mStep = 0;
            if (ProgramWindowLink *cw = QKModule::gCw)
                cw->hideTransferWheel();
        }
        break;
    case 1000:
        // Every step is acknowledged, the first with the board's info text.
        if (!isAcknowledgement(rx) || (mStep == 1 && CMDModule::BoardInfo(rx).isEmpty())) {
            onlineRefused(rx);
        } else if (mStep == 1) {
            QKModule::gTQMBInfo = CMDModule::BoardInfo(rx);
        } else if (mStep == 3) {
            CMDModule::ResultSR(rx);
        } else if (mStep == 6) {
            CMDModule::gOnlineInited = true;
            CMDModule::gServoInited = true;
            mRequest = 0;
        }
        break;
    default:  // idle (0), 250 and every code without frames of its own
        mRequest = 0;
        break;
    }
}

void ControllerWindow::onlineRefused(const QByteArray &reply)
{
    // As after a silence: the port stays open and the next connect opens it afresh. The
    // windows waiting for the sequence see the link down and give up at once; the
    // dispatcher ends the request and shows the status.
    QKModule::gTQMBInfo.clear();
    mConnected = false;
    mBoardAnswered = false;
    mRequest = 0;
    mStep = 0;
    tellOnce(onlineRefusedText(reply));
}

void ControllerWindow::SerialCheckTimer_Action()
{
    // The request already ended some other way (reset, replaced, the link dropped).
    if (mRequest == 0 || isWriting())
        return;
    // A complete reply is waiting behind a hand-over that holds the dispatcher (the
    // firmware box): it came in time and is handled once the hand-over returns.
    if (mDispatching && (mPollMissed || mRx.contains("\r\n"))) {
        mSerialCheckTimer->start();
        return;
    }
    replyTimedOut();
}

void ControllerWindow::replyTimedOut()
{
    // The board did not answer: the request ends and the board counts as not found, as
    // after a port check that got no answer. The port stays open; the next connect
    // closes and reopens it.
    const int32_t code = mRequest;
    const int32_t step = mStep;
    const QByteArray rx = mRx;
    QKModule::gTQMBInfo.clear();
    mConnected = false;
    mBoardAnswered = false;
    mRequest = 0;
    if (ProgramWindowLink *cw = QKModule::gCw)
        cw->disableStopItem();
    if (StatusWindowLink *lw = QKModule::gLw)
        lw->boardStoppedAnswering();
    QPointer<ControllerWindow> self(this);
    if (PreferModule::gUsbNotify) {
        PreferModule::gUsbNotify->CheckStatus();
        SetOnlineIndicator(true);
    }
    if (!self)
        return;
    if (code == 240) {
        if (ProgramWindowLink *cw = QKModule::gCw) {
            // The program window says in one message what the silence means for the
            // infrared table; the link adds no box of its own.
            cw->irTableWriteStopped(step, rx);
            cw->hideTransferWheel();
            return;
        }
    }
    tellOnce(noAnswerText());
}

// ---- program transfer, start and delete ----

bool ControllerWindow::linkUsable() const
{
    return mSerial->isOpen() && !App::mQuitting;
}

bool ControllerWindow::transferLines(ProgramCode &prog)
{
    QPointer<ControllerWindow> self(this);
    replacing(190);
    mRequest = 190;
    mStep = 0;
    ++mGeneration;

    auto writeAndPause = [&](const QByteArray &line, int pauseMs) {
        if (!writeRaw(line))
            return false;
        App::DoEvents(pauseMs);
        return self && linkUsable();
    };

    bool ok = true;
    const QList<QByteArray> lines = prog.lineCode();
    for (const QByteArray &line : lines) {
        if (line.isEmpty())
            continue;
        if (!(ok = writeAndPause(line, kLinePauseMs)))
            break;
    }
    if (ok)
        ok = writeAndPause(prog.TERMINATED(), kEndLinePauseMs);
    if (self)
        mRequest = 0;
    return ok;
}

bool ControllerWindow::Cmd_Transfer(ProgramCode &prog)
{
    mTransferReachedBoard = false;
    if (isWriting() || prog.aborted())
        return false;  // one program on the wire at a time, and never a half-compiled one
    if (!CheckConnect())
        return false;
    WriteScope scope(this);
    mTransferReachedBoard = true;
    return transferLines(prog);
}

bool ControllerWindow::writeStartFrame(int32_t slot)
{
    replacing(170);
    mRequest = 170;
    mStep = 0;
    const bool ok = writeRaw(QByteArray("*C01IP") + char(48 + slot) + QKModule::gCrlf);
    mRequest = 0;
    return ok;
}

bool ControllerWindow::Cmd_ExecuteFileNo(int32_t slot)
{
    if (deferWhileWriting([this, slot] { Cmd_ExecuteFileNo(slot); }))
        return false;
    if (!CheckConnect())
        return false;
    WriteScope scope(this);
    return writeStartFrame(slot);
}

bool ControllerWindow::Cmd_Execute(ProgramCode &prog)
{
    if (isWriting() || prog.aborted())
        return false;
    if (!CheckConnect())
        return false;
    // One scope for both writes, so nothing waiting for the link slips in between the
    // program's end line and its start frame.
    QPointer<ControllerWindow> self(this);
    WriteScope scope(this);
    return transferLines(prog) && self && CheckConnect() && writeStartFrame(2);
}

bool ControllerWindow::Cmd_Delete(int32_t slot)
{
    if (isWriting())
        return false;
    if (!CheckConnect())
        return false;
    WriteScope scope(this);
    replacing(180);
    mRequest = 180;
    mStep = 0;
    const bool ok = writeRaw(QByteArray("*C01CW0") + char(48 + slot) + "000000" + char(22) + QKModule::gCrlf);
    mRequest = 0;
    return ok;
}

// ---- the window around the link ----

QPushButton *ControllerWindow::WinBB(int index) const
{
    return index >= 0 && index < int(mWinBB.size()) ? mWinBB[index] : nullptr;
}

void ControllerWindow::WinBB_Action(int index)
{
    using WindowAccessors::Window;
    switch (index) {
    case 0: WindowAccessors::show(Window::Setup); break;
    case 1: WindowAccessors::show(Window::Pose); break;
    case 2: WindowAccessors::show(Window::Motion); break;
    case 3: WindowAccessors::show(Window::Program); break;
    case 4: WindowAccessors::show(Window::Status); break;
    case 5: WindowAccessors::show(Window::Sound); break;
    case 8: close(); break;
    default: break;
    }
}

void ControllerWindow::closeEvent(QCloseEvent *event)
{
    if (Event_CancelClose(App::mQuitting)) {
        event->ignore();
        return;
    }
    event->accept();
    Event_Close();
}

bool ControllerWindow::Event_CancelClose(bool appQuitting)
{
    if (appQuitting)
        return false;
    if (!Platform::confirm(LocalizeModule::kQuitZorvane(), LocalizeModule::kQuit(), LocalizeModule::kCancel(), this))
        return true;
    // The other windows close first; one whose unsaved work could not be saved keeps the
    // program running.
    return !App::closeOtherWindows(this);
}

void ControllerWindow::Event_Close()
{
    if (mConnected)
        mSerial->close();
    App::mQuitting = true;  // transfers that are yielding stop
    QCoreApplication::exit(0);
}

QStringList ControllerWindow::connectionMenuItems() const
{
    using namespace LocalizeModule;
    const bool idle = mRequest == 0;
    const bool inited = CMDModule::gServoInited;
    QStringList items;
    if (!mConnected)
        items << kConnect();
    if (!inited && idle)
        items << kOnline();
    items << kReconnectGoHome();
    if (inited && idle)
        items << kGoHome() << kSitDown() + QLatin1Char('(') + kPowerOFF() + QLatin1Char(')') << kPowerON()
              << kOffline();
    if (mConnected)
        items << kDisconnect();
    return items;
}

void ControllerWindow::connectionMenuChosen(const QString &text)
{
    using namespace LocalizeModule;
    userAskedForLink();
    if (text == kConnect()) {
        DoConnect();
    } else if (text == kOnline()) {
        QKModule::gTQMBInfo = "dummy";
        Cmd_Online(true);
    } else if (text == kOffline()) {
        QKModule::gTQMBInfo = "dummy";
        Cmd_Online(false);
    } else if (text == kGoHome()) {
        Cmd_GoHome();
    } else if (text == kDisconnect()) {
        DoDisconnect();
    } else if (text == kSitDown() + QLatin1Char('(') + kPowerOFF() + QLatin1Char(')')) {
        DoSitdown(true);
    } else if (text == kReconnectGoHome()) {
        DoReconnect();
    }
    // Power ON has no board operation of its own.
}

void ControllerWindow::LogoCV_ContextClick()
{
    QMenu menu(this);
    const QStringList items = connectionMenuItems();
    for (const QString &item : items)
        menu.addAction(item);
    QPointer<ControllerWindow> self(this);
    QAction *chosen = menu.exec(QCursor::pos());
    if (self && chosen)
        connectionMenuChosen(chosen->text());
}

void ControllerWindow::LogoCV_MouseDown(QMouseEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods.testFlag(Qt::ShiftModifier) && mods.testFlag(Qt::AltModifier))
        DoReconnect();
    else if (mods.testFlag(Qt::AltModifier) && mConnected)
        DoDisconnect();
}

void ControllerWindow::LogoCV_MouseEnter()
{
    if (mConnected) {
        mLogo->setCursor(Qt::PointingHandCursor);
        mLogo->setToolTip(QStringLiteral("Option or ALT + Click for Disconnect..."));
    } else {
        mLogo->setCursor(Qt::ArrowCursor);
        // The connection menu is only a right-click away, which nothing else shows.
        mLogo->setToolTip(QStringLiteral("Right-click for the connection menu (Online, Connect). "
                                         "Choose the board's port in Setup first."));
    }
}

QString ControllerWindow::sitDownProgram(bool powerOff)
{
    QString text = QStringLiteral("Move(128,-226,2,333,1,141,-9,768,589,-1000,-36,-1095,1065,92,979,-623,-818,97,"
                                  "13,-1,-385,-17,217,-166,3000)\r\nWAIT(200)\r\n");
    if (powerOff) {
        for (int v = 0; v < 24; ++v)
            text += QStringLiteral("V%1=0\r\n").arg(v, 2, 10, QLatin1Char('0'));
        text += QStringLiteral("POWER\r\n");
    }
    return text;
}

void ControllerWindow::DoSitdown(bool powerOff)
{
    if (!sCompileForRunNow)
        return;
    std::unique_ptr<ProgramCode> prog = sCompileForRunNow(sitDownProgram(powerOff));
    if (prog)
        Cmd_Execute(*prog);
}

void ControllerWindow::DoReconnect()
{
    mReconnectStep = 0;
    mReconnectRepeat = 0;
    mReconnectTimer->start();
}

void ControllerWindow::ReconnectTimer_Action()
{
    // A tick that would write while a program is going out waits for the write to end.
    if (deferWhileWriting([this] { ReconnectTimer_Action(); }))
        return;

    bool acted = false;
    switch (mReconnectStep) {
    case 0:
        if (mConnected) {
            QKModule::gTQMBInfo = "dummy";
            Cmd_Online(false);
        }
        acted = true;  // this phase never waits
        break;
    case 1:
        // Go online once the disconnect of phase 0 has run. A read of another window (the
        // status window's repeating reads) may have opened the port again meanwhile; the
        // online sequence then runs on that open port instead of waiting for a close that
        // never comes.
        if (!mConnectedTimer->isActive()) {
            QKModule::gTQMBInfo = "dummy";
            Cmd_Online(true);
            acted = true;
        }
        break;
    case 2:
        if (CMDModule::gServoInited) {
            Cmd_GoHome();
            acted = true;
        }
        break;
    default:
        return;
    }

    if (mReconnectRepeat < 5) {
        if (acted) {
            mReconnectRepeat = 0;
            ++mReconnectStep;
        } else {
            ++mReconnectRepeat;
        }
        if (mReconnectStep <= 2)
            mReconnectTimer->start();
    } else {
        Platform::beep();
    }
}
