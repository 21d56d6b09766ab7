#pragma once
// @file The small window a compilation shows while it runs: what the compiler is doing,
// a progress bar over the source lines and an Abort button. It is application-modal, has
// no close button and closes itself one second after the compilation ends, so the last
// message stays readable.
//
// A compilation sends a message for every source line, tens of thousands a second. Letting
// the event loop run and repainting for each of them would cost many times the compilation
// itself, so past the first few messages the window goes by the clock: the event loop runs
// (and Abort is served) about every kYieldEvery, the label and the bar are painted with the
// latest message about every kShowEvery, and the end is painted at once.

#include "compiler/CompileProgress.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <chrono>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class PrgWin : public QDialog {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kCloseDelay{1000};
    static constexpr std::chrono::milliseconds kYieldEvery{20};
    static constexpr std::chrono::milliseconds kShowEvery{33};
    // A check's first messages each let the event loop run and put their text on the label
    // (painted by the clock like the rest): a short check stops right after the line
    // shown when Abort was pressed, and it costs next to nothing.
    static constexpr int kEagerMessages = 16;

    // The open window, or a new one that opens and shows itself.
    static PrgWin *instance();
    // The open window or nullptr; never opens one.
    static PrgWin *openInstance() { return sInstance; }
    // What a compilation reports to: every call goes to the window then open.
    static CompileProgress *progress();

    bool mDoCancel = false;

    QProgressBar *pb() const { return mPb; }
    QLabel *MsgEF() const { return mMsgEF; }
    QPushButton *PushButton1() const { return mPushButton1; }
    QTimer *CloseTimer() const { return mCloseTimer; }

    void SetMsg(const QString &text);
    void SetMsg(const QString &text, int32_t value);
    void SetLine(const QByteArray &utf8, int32_t value);
    // The line loop begins: the bar goes to 0 out of maximum.
    void SetMaximum(int32_t maximum);
    // Shows the last message and value at once, then closes kCloseDelay later.
    void DoClose();
    // A new compilation starts in this window: no abort and no close pending, bar empty.
    void Restart(const QString &title);

    // Esc and the window manager's close do nothing: the window closes by its timer.
    void reject() override {}

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void PushButton1_Action();
    void CloseTimer_Action();

private:
    PrgWin();
    void MsgEF_Open();
    void progressed();
    void showProgress(bool paint);

    QProgressBar *mPb = nullptr;
    QLabel *mMsgEF = nullptr;
    QPushButton *mPushButton1 = nullptr;
    QTimer *mCloseTimer = nullptr;
    bool mClosing = false;

    // The latest message, shown or not yet shown, and when the loop last ran and the
    // window last showed it with the bar (milliseconds on mClock).
    QString mText;
    QByteArray mLineBytes;  // in place of mText when mTextIsLine
    bool mTextIsLine = false;
    int32_t mValue = 0;
    int mMessages = 0;
    QElapsedTimer mClock;
    qint64 mLastYield = 0;
    qint64 mLastShown = 0;

    static QPointer<PrgWin> sInstance;
};
