// The pose editor's value pipeline and the controls of a servo row.

#include "pose/PoseWindow.h"
#include "pose/PoseWindowSupport.h"

#include "robotstate/AngleClass.h"
#include "board/CMDModule.h"
#include "board/ControllerWindow.h"
#include "pose/PoseControls.h"
#include "pose/RoundSlider.h"
#include "pose/SliderChangeTimer.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace PoseSupport;

// ---------------------------------------------------------------------------------------
// Value pipeline

void PoseWindow::RotEF_TextChange(int i)
{
    PoseField *f = mRotEF[i];
    const QString cleaned = QKModule::CheckValueString(f->text());
    if (!isNumber(cleaned))
        return;
    // Only a field whose text is already clean is applied; when cleaning changes the text, the
    // clean form is written back and nothing else is done with the old text.
    if (cleaned != f->text()) {
        f->setText(cleaned);
        return;
    }
    const int32_t v = toInt32(cleaned.trimmed().toDouble());
    if (mStopAngle) {
        // A whole pose written at once (undo, paste, a reply) overtakes a value of this
        // servo still in its typing pause.
        mEditSliderTimer->drop(i);
        ChangeServoValue(i, v, 0);
    } else
        mEditSliderTimer->Change(i, v, 0);
    // The colour is judged from the number in the text, not from the clamped value that
    // ChangeServoValue may store.
    DoSetAngleFieldColor(i, leadingInt(f->text()));
}

void PoseWindow::RelaEF_TextChange(int i)
{
    PoseField *f = mRelaEF[i];
    const QString cleaned = QKModule::CheckValueString(f->text());
    if (!isNumber(cleaned))
        return;
    if (cleaned != f->text()) {
        f->setText(cleaned);
        return;
    }
    ChangeServoValue(i, toInt32(cleaned.trimmed().toDouble()), 1);
}

void PoseWindow::TorqEF_TextChange(int i)
{
    const int32_t n = leadingInt(mTorqEF[i]->text());
    if (n < 0)
        mTorqEF[i]->setText(QStringLiteral("0"));
    else if (n > 100)
        mTorqEF[i]->setText(QStringLiteral("100"));
}

void PoseWindow::ServoRS_valueChanged(int i, float value)
{
    ChangeServoValue(i, toInt32(value), 2);
}

void PoseWindow::EditSliderTimer_Action()
{
    mEditSliderTimer->flush();
}

// kind picks the source of the value: 0 is an absolute position from the position field, 1 is a
// value relative to home from the relative field, and 2 is the slider's value, which only rewrites
// the position field.
void PoseWindow::ChangeServoValue(int32_t servo, int32_t value, int32_t kind)
{
    if (servo < 0 || servo >= kServos)
        return;
    const int home = CMDModule::gHm[servo];
    int lo = 0;
    int hi = kMaxPosition;
    // With out-of-range blocking on, the allowed range is the stored outer limits widened by 100
    // on each side and kept within 0..kMaxPosition. For example, limits 500 and 2500 allow
    // 400..2600.
    if (PreferModule::gServoBlockOutOfRange) {
        lo = std::max(0, PreferModule::gServoMaxMinAngle[0][servo] - 100);
        hi = std::min(kMaxPosition, PreferModule::gServoMaxMinAngle[3][servo] + 100);
    }
    if (kind == 0) {
        mSliderTimer->stop();
        // The clamped n is the value that is stored. The slider timer starts only when the stored
        // value really changes and no whole-pose write is in progress.
        const int n = std::min(hi, std::max(lo, value));
        if (n != CMDModule::gSv[servo]->Dv()) {
            CMDModule::gSv[servo]->Dv(n);
            if (!mStopAngle) {
                mSliderTimer->setSingleShot(true);
                mSliderTimer->start();
            }
        }
        // The flag is held while the relative field is rewritten, so the knee linking in nested
        // calls can see that the change came from an absolute value. The outer value is restored
        // afterwards, so nested calls do not clear it early.
        const bool outer = mApplyingAbsolute;
        mApplyingAbsolute = true;
        setIfDifferent(mRelaEF[servo], QString::number(n - home));
        mApplyingAbsolute = outer;
        if (mServoRS[servo]->value() != float(n))
            mServoRS[servo]->setValue(float(n));
    } else if (kind == 1) {
        // Clamping is done relative to home: with home 1500, hi 2600 and value 1500, min(1100,
        // 1500) + 1500 gives 2600.
        const int n = std::min(hi - home, std::max(lo - home, value)) + home;
        setIfDifferent(mRotEF[servo], QString::number(n));
        if (mServoRS[servo]->value() != float(n))
            mServoRS[servo]->setValue(float(n));
    } else {
        setIfDifferent(mRotEF[servo], QString::number(value));
    }

    // Kind 2 is left out because the relative field has not been updated yet on that path.
    if (PreferModule::gUseDLinkKnee && kind != 2 && !mShowingPositions) {
        const int partner = kneePartner(servo);
        if (partner >= 0) {
            // The partner's relative value is the negative of this one, so 120 sets the partner to
            // -120. The inequality test stops the two knees from rewriting each other endlessly.
            const int r = -leadingInt(mRelaEF[servo]->text());
            if (leadingInt(mRelaEF[partner]->text()) != r) {
                // A value that has passed its typing pause already takes its partner with
                // it at once instead of leaving it a pause of its own, so that both knees
                // go out in the same send.
                const bool together = (kind == 0 || mApplyingAbsolute) && !mStopAngle;
                const int before = CMDModule::gSv[partner]->Dv();
                // The partner's nested kind 0 call stops the slider timer. Its earlier state is
                // therefore saved here, and the timer is started again once afterwards.
                const bool armed = mSliderTimer->isActive();
                if (together)
                    mStopAngle = true;
                mRelaEF[partner]->setText(QString::number(r));
                if (together) {
                    mStopAngle = false;
                    if (armed || CMDModule::gSv[partner]->Dv() != before) {
                        mSliderTimer->setSingleShot(true);
                        mSliderTimer->start();
                    }
                }
            }
        }
    }
}

void PoseWindow::SliderTimer_Action()
{
    ControllerWindow *cw = controller();
    if (cw->mConnected) {
        // While the controller still has a request pending, the timer is started again and retries
        // later instead of sending. Without a connection nothing is sent, but SetSliderValue still
        // runs.
        if (cw->mRequest != 0) {
            mSliderTimer->setSingleShot(true);
            mSliderTimer->start();
            return;
        }
        if (!mStopAngle)
            cw->Cmd_Angle();
    }
    if (!mStopAngle)
        SetSliderValue();
}

void PoseWindow::DoSetAngleFieldColor(int32_t servo, int32_t value)
{
    if (servo < 0 || servo >= kServos)
        return;
    const int home = CMDModule::gHm[servo];
    // Rows 0 and 1 of the limits are the lower red and yellow bounds, and rows 2 and 3 are the
    // upper yellow and red bounds. A value above home is judged by the upper pair; any other
    // value, home included, is judged by the lower pair.
    const auto &L = PreferModule::gServoMaxMinAngle;
    static const QColor red(255, 0, 0), yellow(255, 255, 0), green(0, 255, 0);
    QColor c = green;
    if (value > home) {
        if (value > L[3][servo])
            c = red;
        else if (value > L[2][servo])
            c = yellow;
    } else {
        if (value < L[0][servo])
            c = red;
        else if (value < L[1][servo])
            c = yellow;
    }
    setBackColor(mRotEF[servo], c);
}

// ---------------------------------------------------------------------------------------
// Row controls

int32_t PoseWindow::GetWheelValue(int32_t value, int32_t deltaX, int32_t deltaY) const
{
    // Worked out in 64 bits: a value or delta at the ends of the range must not overflow.
    int64_t v = value;
    // The larger of the two deltas wins: a horizontal delta is added and a vertical one is
    // subtracted.
    if (std::abs(int64_t(deltaY)) < std::abs(int64_t(deltaX)))
        v += deltaX;
    else
        v -= deltaY;
    // Without the option key the result is rounded to the nearest ten, with halves going up: 1234
    // gives 1230, 1235 gives 1240 and -15 gives -10.
    if (!QKModule::optionKeyDown())
        v = int64_t(std::floor((double(v) + 5.0) / 10.0)) * 10;
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void PoseWindow::RotEF_MouseWheel(int i, int dx, int dy)
{
    const int cur = leadingInt(mRotEF[i]->text());
    // The value is clamped before the comparison, so a wheel turn at the end of the range changes
    // nothing and writes no text.
    const int v = std::clamp(GetWheelValue(cur, dx, dy), 0, kMaxPosition);
    if (v == cur)
        return;
    const int home = CMDModule::gHm[i];
    mRotEF[i]->setText(QString::number(v));
    mRelaEF[i]->setText(QString::number(v - home));
    if (mServoRS[i]->value() != float(v))
        mServoRS[i]->setValue(float(v));
}

void PoseWindow::RelaEF_MouseWheel(int i, int dx, int dy)
{
    const int home = CMDModule::gHm[i];
    const int cur = leadingInt(mRelaEF[i]->text());
    // The relative range is shifted by home so that home + r stays within 0..kMaxPosition. With
    // home 1000 the range is -1000..2000.
    const int r = std::clamp(GetWheelValue(cur, dx, dy), -home, kMaxPosition - home);
    if (r == cur)
        return;
    mRelaEF[i]->setText(QString::number(r));
    mRotEF[i]->setText(QString::number(home + r));
    if (mServoRS[i]->value() != float(home + r))
        mServoRS[i]->setValue(float(home + r));
}

void PoseWindow::ServoRS_MouseWheel(int i, int dx, int dy)
{
    RoundSlider *s = mServoRS[i];
    const int cur = toInt32(s->value());
    const int v = std::clamp(GetWheelValue(cur, dx, dy), toInt32(s->minimum()), toInt32(s->maximum()));
    if (v == cur)
        return;
    s->setValue(float(v));
    mRotEF[i]->setText(QString::number(v));
    mRelaEF[i]->setText(QString::number(v - CMDModule::gHm[i]));
}

void PoseWindow::AdjEF_MouseWheel(int i, int dx, int dy)
{
    const int cur = leadingInt(mAdjEF[i]->text());
    const int c = std::clamp(GetWheelValue(cur, dx, dy), -10, 10);
    if (c != cur)
        mAdjEF[i]->setText(QString::number(c));
}

void PoseWindow::ServoPP_MouseEnter(int i)
{
    // The previous target is left first, so only one row is the target at a time.
    if (mTagSrv >= 0 && mTagSrv != i)
        TargetServoExit(mTagSrv);
    TargetServoEnter(i);
}

void PoseWindow::ServoPP_MouseExit(int i)
{
    TargetServoExit(i);
}

void PoseWindow::LockCB_Action(int)
{
    // The flag swallows exactly one tick and then clears itself.
    if (mStopTorqueChange) {
        mStopTorqueChange = false;
        return;
    }
    // A tick made while the board is busy is sent as soon as it is idle again: the timer's
    // action waits for the link instead of dropping the pattern.
    mTorqueOnOffTimer->setSingleShot(true);
    mTorqueOnOffTimer->start();
}

void PoseWindow::markCoefficientRow(int i)
{
    // A coefficient with no row of its own (7, from the wheel with Option held) marks none.
    const int c = leadingInt(mAdjEF[i]->text());
    for (QAction *a : mAdjBB[i]->menu()->actions())
        a->setChecked(leadingInt(a->text()) == c);
}

void PoseWindow::AdjBB_Action(int i, int menuValue)
{
    // Menu rows 0 to 12 map to -10, then -5..5, then 10. For example, row 3 gives -3, and row 0
    // gives -10 rather than -6.
    int c = menuValue - 6;
    if (menuValue == 0)
        c = -10;
    else if (menuValue == 12)
        c = 10;
    mAdjEF[i]->setText(QString::number(c));
    // Choosing the marked row again takes its mark away and leaves the text as it was, so
    // no text change puts it back: the mark is set again here.
    markCoefficientRow(i);
}

void PoseWindow::ZeroOV_MouseDown(int i)
{
    mRotEF[i]->setText(QString::number(CMDModule::gHm[i]));
}

void PoseWindow::ServoUp_MouseDown(int i)
{
    mServoRS[i]->setValue(float(QKModule::ServoValueChange(toInt32(mServoRS[i]->value()), true)));
}

void PoseWindow::ServoDW_MouseDown(int i)
{
    mServoRS[i]->setValue(float(QKModule::ServoValueChange(toInt32(mServoRS[i]->value()), false)));
}

void PoseWindow::AdjustBB_Action(int index)
{
    if (index == 0) {
        for (PoseField *f : mAdjEF)
            f->setText(QStringLiteral("0"));
        return;
    }
    // The step s comes from the button's text. Each servo with a nonzero coefficient c moves its
    // relative value by s*c, so s 5 and c -2 move it by -10.
    const int s = leadingInt(mAdjustBB[index]->text());
    bool changed = false;
    // mStopAngle is held during the loop so that each row's value is applied at once without its
    // own pause. A single timer start afterwards sends all the rows together.
    mStopAngle = true;
    for (int i = 0; i < kServos; ++i) {
        const int c = leadingInt(mAdjEF[i]->text());
        if (c == 0)
            continue;
        mRelaEF[i]->setText(QString::number(leadingInt(mRelaEF[i]->text()) + s * c));
        changed = true;
    }
    mStopAngle = false;
    if (changed) {
        mSliderTimer->setSingleShot(true);
        mSliderTimer->start();
    }
}

bool PoseWindow::Event_KeyDown(const QString &key)
{
    if (mTagSrv < 0 || mTagSrv >= kServos)
        return false;
    // The q/r, a/f and z/v keys nudge the target servo by 50, 10 and 1, down and up. Any other key
    // adds nothing.
    static const std::array<std::pair<const char *, int>, 6> nudges{
        {{"q", -50}, {"r", 50}, {"a", -10}, {"f", 10}, {"z", -1}, {"v", 1}}};
    int change = 0;
    for (const auto &[letter, step] : nudges) {
        if (key == QLatin1String(letter)) {
            change = step;
            break;
        }
    }
    RoundSlider *s = mServoRS[mTagSrv];
    const int v = toInt32(s->value()) + change;
    if (float(v) == s->value())
        return false;
    // The unclamped sum is compared first, so pressing r at 3000 still counts as handled even
    // though the clamped value stays the same.
    s->setValue(float(std::clamp(v, 0, kMaxPosition)));
    return true;
}

void PoseWindow::keyPressEvent(QKeyEvent *e)
{
    if (!Event_KeyDown(e->text()))
        QMainWindow::keyPressEvent(e);
}
