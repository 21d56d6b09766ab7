#include "compiler/PrgWin.h"

#include "app/App.h"
#include "app/LocalizeModule.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

QPointer<PrgWin> PrgWin::sInstance;

namespace {

// Lets the event loop handle what is pending, without waiting: the Abort button,
// timers and serial data are served here during a compilation.
void yieldOnce()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Forwards to whichever window is open, opening one when none is (after the last one
// closed, the next message opens a fresh window).
class WindowProgress : public CompileProgress {
public:
    void Start(const QString &title) override { PrgWin::instance()->Restart(title); }
    void SetMsg(const QString &text) override { PrgWin::instance()->SetMsg(text); }
    void SetMsg(const QString &text, int32_t value) override { PrgWin::instance()->SetMsg(text, value); }
    void SetLine(const QByteArray &utf8, int32_t value) override { PrgWin::instance()->SetLine(utf8, value); }
    void SetMaximum(int32_t maximum) override
    {
        PrgWin::instance()->SetMaximum(maximum);
    }
    bool AbortRequested() const override
    {
        const PrgWin *w = PrgWin::openInstance();
        return w && w->mDoCancel;
    }
    void DoClose() override
    {
        if (PrgWin *w = PrgWin::openInstance())
            w->DoClose();
    }
};

} // namespace

CompileProgress *defaultCompileProgress()
{
    return PrgWin::progress();
}

CompileProgress *PrgWin::progress()
{
    static WindowProgress progress;
    return &progress;
}

PrgWin *PrgWin::instance()
{
    if (!sInstance) {
        sInstance = new PrgWin;
        sInstance->show();
        sInstance->MsgEF_Open();
    }
    return sInstance;
}

PrgWin::PrgWin()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Progress..."));
    setFixedSize(360, 100);

    mPb = new QProgressBar(this);
    mPb->setGeometry(10, 34, 340, 20);
    mPb->setRange(0, 0);
    mPb->setValue(0);
    mPb->setTextVisible(false);

    mMsgEF = new QLabel(QStringLiteral("Msg..."), this);
    mMsgEF->setGeometry(13, 9, 337, 20);
    mMsgEF->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    mMsgEF->setWordWrap(false);
    mMsgEF->setTextInteractionFlags(Qt::NoTextInteraction);
    mMsgEF->setTextFormat(Qt::PlainText);  // a source line is shown as written
    QPalette black = mMsgEF->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    mMsgEF->setPalette(black);

    mPushButton1 = new QPushButton(this);
    mPushButton1->setGeometry(141, 66, 80, 20);
    mPushButton1->setText(LocalizeModule::kAbort());
    mPushButton1->setAutoDefault(false);
    mPushButton1->setDefault(false);
    connect(mPushButton1, &QPushButton::clicked, this, &PrgWin::PushButton1_Action);

    mCloseTimer = new QTimer(this);
    mCloseTimer->setInterval(kCloseDelay);
    mCloseTimer->setSingleShot(true);
    connect(mCloseTimer, &QTimer::timeout, this, &PrgWin::CloseTimer_Action);
    mClock.start();
}

void PrgWin::MsgEF_Open()
{
    mMsgEF->setText(LocalizeModule::kCheck() + QStringLiteral("..."));
}

void PrgWin::Restart(const QString &title)
{
    mCloseTimer->stop();
    mDoCancel = false;
    mPb->setRange(0, 0);
    mPb->setValue(0);
    mMsgEF->setUpdatesEnabled(true);
    mValue = 0;
    mMessages = 0;
    mClock.start();
    mLastYield = 0;
    mLastShown = -kShowEvery.count();  // the first message shows at once
    setWindowTitle(title);
}

void PrgWin::SetMsg(const QString &text)
{
    mText = text;
    mTextIsLine = false;
    progressed();
}

void PrgWin::SetMsg(const QString &text, int32_t value)
{
    mText = text;
    mTextIsLine = false;
    mValue = value;
    progressed();
}

void PrgWin::SetLine(const QByteArray &utf8, int32_t value)
{
    mLineBytes = utf8;
    mTextIsLine = true;
    mValue = value;
    progressed();
}

void PrgWin::progressed()
{
    const bool eager = mMessages < kEagerMessages;
    ++mMessages;
    // Lines come a few microseconds apart: the clock is read for every eighth only.
    if (!eager && ((mMessages & 7) != 0 || mClock.elapsed() - mLastYield < kYieldEvery.count()))
        return;

    // As the user sees it: what was shown while the loop ran (and Abort was pressed) is
    // the message before this one; this one shows after.
    QPointer<PrgWin> self(this);
    yieldOnce();
    if (!self)
        return;
    mLastYield = mClock.elapsed();
    showProgress(mLastYield - mLastShown >= kShowEvery.count());
}

void PrgWin::showProgress(bool paint)
{
    const QString text = mTextIsLine ? QString::fromUtf8(mLineBytes) : mText;
    if (!paint) {
        // The label holds the latest message at once; painting it (and the bar) waits for
        // the clock, even among the first messages, as each paint costs a trip to the
        // display.
        mMsgEF->setUpdatesEnabled(false);
        mMsgEF->setText(text);
        return;
    }
    mMsgEF->setUpdatesEnabled(true);
    mMsgEF->setText(text);
    if (mPb->value() != mValue)
        mPb->setValue(mValue);
    mMsgEF->repaint();
    mLastShown = mClock.elapsed();
}

void PrgWin::SetMaximum(int32_t maximum)
{
    // A bar with maximum 0 shows a busy animation; an empty program shows an empty bar.
    mPb->setMaximum(std::max(1, maximum));
    mPb->setValue(0);
    mValue = 0;
}

void PrgWin::DoClose()
{
    // The end is what stays on screen for the close delay, whether or not its time to show
    // had come; the caller may keep the event loop from running for a while yet.
    if (mMessages > 0)
        showProgress(true);
    mPb->repaint();
    mCloseTimer->start();
}

void PrgWin::PushButton1_Action()
{
    mDoCancel = true;
}

void PrgWin::CloseTimer_Action()
{
    mClosing = true;
    close();
}

void PrgWin::closeEvent(QCloseEvent *event)
{
    // Only the close timer closes the window, or the application quitting.
    if (mClosing || App::mQuitting)
        event->accept();
    else
        event->ignore();
}
