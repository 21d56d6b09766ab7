#pragma once
// @file The small window a compilation shows while it runs: what the compiler is doing,
// a progress bar over the source lines and an Abort button. It is application-modal, has
// no close button and closes itself one second after the compilation ends, so the last
// message stays readable.

#include "compiler/CompileProgress.h"

#include <QDialog>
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

    QProgressBar *mPb = nullptr;
    QLabel *mMsgEF = nullptr;
    QPushButton *mPushButton1 = nullptr;
    QTimer *mCloseTimer = nullptr;
    bool mClosing = false;

    static QPointer<PrgWin> sInstance;
};
