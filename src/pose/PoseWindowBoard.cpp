// The pose editor's board operations, the teaching countdown and the link's writes.

#include "pose/PoseWindow.h"
#include "pose/PoseWindowSupport.h"

#include "app/Resources.h"
#include "app/WindowAccessors.h"
#include "robotstate/AngleClass.h"
#include "board/CMDModule.h"
#include "board/ControllerWindow.h"
#include "board/USBNotificationClass.h"
#include "pose/PlatformSpeech.h"
#include "pose/PoseControls.h"
#include "pose/SliderChangeTimer.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <cmath>

using namespace PoseSupport;

namespace {

QElapsedTimer &clock60()
{
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t;
}

MySpeech *speech()
{
    static PlatformSpeech platform;
    return PoseWindow::gSpeech ? PoseWindow::gSpeech : &platform;
}

} // namespace

MySpeech *PoseWindow::gSpeech = nullptr;

std::function<double()> PoseWindow::ticks = [] { return double(clock60().elapsed()) * 60.0 / 1000.0; };

// ---------------------------------------------------------------------------------------
// Board operations

bool PoseWindow::requestIdle() const
{
    return controller()->mRequest == 0;
}

void PoseWindow::ptb_Action(QAction *item)
{
    const QString name = item->objectName();
    if (name == QLatin1String("NewItem"))
        addToMotionEditor(false);
    else if (name == QLatin1String("OverItem"))
        addToMotionEditor(true);
    else if (name == QLatin1String("TorqueOnItem"))
        DoTorque(true);
    else if (name == QLatin1String("TorqueOffItem"))
        DoTorque(false);
    else if (name == QLatin1String("GoHomeItem"))
        DoGoHome();
    else if (name == QLatin1String("ReadPosItem"))
        DoReadPos();
    else if (name == QLatin1String("TeachingItem"))
        DoTeachingStart();
    else if (name == QLatin1String("OnlineItem"))
        DoOnline(item->isChecked());
}

void PoseWindow::DoOnline(bool on)
{
    if (!requestIdle())
        return;
    QKModule::gTQMBInfo = "dummy";
    controller()->Cmd_Online(on);
    // No port, or one that would not open: the Online button must not stay pushed.
    if (on && !controller()->mConnected)
        ButtonEnableDisable();
}

void PoseWindow::DoTorque(bool on)
{
    if (requestIdle())
        controller()->Cmd_Torque(on);
}

void PoseWindow::DoReadPos()
{
    if (requestIdle())
        controller()->Cmd_ServoRead();
}

void PoseWindow::DoGoHome()
{
    if (!requestIdle())
        return;
    // A value still in its typing pause would move its servo away from home afterwards,
    // and a send still waiting is overtaken by going home.
    mEditSliderTimer->cancel();
    mSliderTimer->stop();
    mStopAngle = true;
    for (int i = 0; i < kServos; ++i) {
        CMDModule::gSv[i]->Dv(CMDModule::gHm[i]);
        setRotEF(i, QString::number(CMDModule::gHm[i]));
    }
    mStopAngle = false;
    // Going home is an edit of the pose like any other: the history gets it, so that an
    // undo after it goes back to the home pose and not past it.
    mUndoRedo = false;
    SetSliderValue();
    if (controller()->mConnected)
        controller()->Cmd_GoHome();
}

void PoseWindow::DoTeachingStart()
{
    if (!requestIdle())
        return;
    mTeachItem->setEnabled(false);
    ApplyTeachingTorque(0);
    controller()->Cmd_Teaching(110);
}

void PoseWindow::ButtonEnableDisable()
{
    ControllerWindow *cw = controller();
    const bool online = cw->boardOnline();  // the board has answered on the open port
    for (QAction *a : {mTorqueOnItem, mTorqueOffItem, mReadPosItem, mTeachItem})
        if (a->isEnabled() != online)
            a->setEnabled(online);
    if (mOnlineItem->isChecked() != online)
        mOnlineItem->setChecked(online);
    if (USBNotificationClass *notify = PreferModule::gUsbNotify) {
        Resources::Picture icon;
        switch (notify->mStatus) {
        case 1: icon = Resources::USBgreen(); break;
        case 0: icon = Resources::USBgray(); break;
        case -1: icon = Resources::USBred(); break;
        default: break;
        }
        if (icon)
            mOnlineItem->setIcon(QIcon(QPixmap::fromImage(*icon)));
    }
    // Overwrite follows the motion editor's own Overwrite item.
    mOverItem->setEnabled(QKModule::gMw && QKModule::gMw->toolItemEnabled(MotionWindowLink::ToolItem::Overwrite));
}

void PoseWindow::addToMotionEditor(bool overwrite)
{
    // The motion editor opens when it is closed; then it takes the current pose.
    WindowAccessors::show(WindowAccessors::Window::Motion);
    if (!QKModule::gMw)
        return;
    if (overwrite)
        QKModule::gMw->DoOverwritePose();
    else
        QKModule::gMw->DoNewReadPose();
}

bool PoseWindow::onlineItemPushed() const
{
    return mOnlineItem && mOnlineItem->isChecked();
}

void PoseWindow::StartTeachingWait()
{
    const QString s = QString::number(PreferModule::gTeachingTime);
    mCountTeachingLV->setText(s);
    {
        QPointer<PoseWindow> self(this);
        mSpeaking = true;
        speech()->SpeechText(s);
        if (!self)
            return;
        mSpeaking = false;
    }
    mCountTeachingLV->show();
    mTeachingStartTime = ticks();
    mTeachingWaitTimer->setSingleShot(false);
    mTeachingWaitTimer->start();
}

void PoseWindow::TeachingWaitTimer_Action()
{
    // A tick that comes while a number is still being spoken is skipped: the next one
    // computes the number from the clock anyway.
    if (mSpeaking)
        return;
    const double total = double(PreferModule::gTeachingTime) * 60.0;
    const double now = ticks();
    if (now < mTeachingStartTime + total) {
        const double remaining = total - (now - mTeachingStartTime);
        const QString n = QString::number(toInt32(std::floor(remaining / 60.0)));
        if (n != mCountTeachingLV->text()) {
            mCountTeachingLV->setText(n);
            {
                QPointer<PoseWindow> self(this);
                mSpeaking = true;
                speech()->SpeechText(n);
                if (!self)
                    return;
                mSpeaking = false;
            }
        }
        return;
    }
    mTeachingWaitTimer->stop();
    mCountTeachingLV->hide();
    controller()->Cmd_Teaching(120);
    mTeachItem->setEnabled(true);
}

void PoseWindow::TeachingDurationBB_Action(int row)
{
    const QList<QAction *> rows = mTeachingDurationBB->menu()->actions();
    if (row >= 0 && row < rows.size()) {
        mTeachingDurationBB->setText(rows[row]->text());
        for (int r = 0; r < rows.size(); ++r)
            rows[r]->setChecked(r == row);
    }
    const int t = leadingInt(mTeachingDurationBB->text());
    if (t != PreferModule::gTeachingTime) {
        PreferModule::gTeachingTime = t;
        PreferModule::PreferWrite();
    }
}

void PoseWindow::setTeachingDurationBB(const QString &caption)
{
    mTeachingDurationBB->setText(caption);
}

void PoseWindow::setDLinkLVVisible(bool visible)
{
    mDLinkLV->setVisible(visible);
}

void PoseWindow::SpeedBB_Action(int k)
{
    mSpeedBB[0]->setChecked(k == 0);
    mSpeedBB[1]->setChecked(k == 1);
    CMDModule::gSpeed = k == 0 ? 0 : 2;
    if (requestIdle())
        controller()->Cmd_Speed(k == 0);
}

void PoseWindow::TorqueOnOffTimer_Action()
{
    QByteArray pattern;
    for (QCheckBox *cb : mLockCB)
        pattern += cb->isChecked() ? '1' : '0';
    CMDModule::gTorqueOnOffData = pattern;
    if (!requestIdle()) {
        // Busy: try again shortly, so the user's change reaches the board.
        mTorqueOnOffTimer->start();
        return;
    }
    controller()->Cmd_Cmd(220);
}

// ---------------------------------------------------------------------------------------
// Board link writes

void PoseWindow::setLockCB(int servo, bool ticked)
{
    if (servo < 0 || servo >= kServos)
        return;
    // A program write: the box's handler must not send it back. The mark is cleared right
    // after, so the user's next click on a box is sent.
    mStopTorqueChange = true;
    mLockCB[servo]->setChecked(ticked);
    mStopTorqueChange = false;
}

void PoseWindow::setRotEF(int servo, const QString &text)
{
    if (servo < 0 || servo >= kServos)
        return;
    if (mRotEF[servo]->text() != text) {
        mRotEF[servo]->setText(text);
        return;
    }
    // The same text raises no change, yet the home may have moved under it (Set as home,
    // a home preset): run the field's change anyway so that the relative field and the
    // slider agree with the new home.
    RotEF_TextChange(servo);
}

void PoseWindow::setTorqEF(int servo, const QString &text)
{
    if (servo >= 0 && servo < kServos)
        mTorqEF[servo]->setText(text);
}
