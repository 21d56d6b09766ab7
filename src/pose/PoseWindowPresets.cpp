// The pose editor's presets: hold boxes, torques, adjustments and homes.

#include "pose/PoseWindow.h"
#include "pose/PoseWindowSupport.h"

#include "app/LocalizeModule.h"
#include "robotstate/AngleClass.h"
#include "board/CMDModule.h"
#include "board/ControllerWindow.h"
#include "pose/PoseControls.h"
#include "pose/SliderChangeTimer.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"
#include "platform/Ui.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <algorithm>

using namespace PoseSupport;

// ---------------------------------------------------------------------------------------
// Presets

void PoseWindow::ApplyTeachingTorque(int32_t kind)
{
    if (kind < 0 || kind > 3)
        return;
    const int slot = std::max(0, mTeachPM[kind]->currentIndex());
    const QByteArray s = PreferModule::gTeachingPriset[kind][slot];
    CMDModule::gTeachData[kind] = s;
    // A damaged (short) slot leaves the servos it does not reach as they are.
    const int n = std::min<int>(kServos, int(s.size()));
    switch (kind) {
    case 0:
        for (int i = 0; i < n; ++i)
            setLockCB(i, s[i] == '1');
        break;
    case 1:
    case 2:
        for (int i = 0; i < n; ++i)
            (kind == 1 ? mTorqEF : mAdjEF)[i]->setText(QString::number(int(uint8_t(s[i])) - 48));
        break;
    case 3: {
        // Homes drive every servo: take them only from a whole slot of 24 numbers.
        const QList<QByteArray> fields = s.split(',');
        std::array<int32_t, kServos> homes{};
        for (int i = 0; i < kServos; ++i) {
            bool ok = false;
            const double v = i < fields.size() ? fields[i].trimmed().toDouble(&ok) : 0.0;
            if (!ok) {
                QApplication::beep();
                return;
            }
            homes[i] = std::clamp(toInt32(v), 0, kMaxPosition);
        }
        for (int i = 0; i < kServos; ++i)
            CMDModule::gHm[i] = homes[i];
        QKModule::HomeResetWriteMove();
        break;
    }
    }
}

void PoseWindow::TeachPM_Change(int kind)
{
    const int row = mTeachPM[kind]->currentIndex();
    if (row >= 0 && row < PreferModule::kPresetSlots)
        CMDModule::gTeachData[kind] = PreferModule::gTeachingPriset[kind][row];
}

void PoseWindow::ApplyCB_Action(int kind)
{
    if (!requestIdle())
        return;
    ApplyTeachingTorque(kind);
    if (kind == 0)
        controller()->Cmd_Teaching(90);
    else if (kind == 1)
        controller()->Cmd_TorquePower();
}

// The number, not the text as shown: a blank or a stray letter would break the slot, and
// a field that holds no number ("abc" left after a typo) did not move its servo, so the
// servo's current position stands for it.
int32_t PoseWindow::homeToStore(int servo) const
{
    const QString text = QKModule::CheckValueString(mRotEF[servo]->text());
    if (!isNumber(text))
        return CMDModule::gSv[servo]->Dv();
    return std::clamp(toInt32(text.trimmed().toDouble()), 0, kMaxPosition);
}

QByteArray PoseWindow::presetString(int kind) const
{
    QByteArray s;
    for (int i = 0; i < kServos; ++i) {
        switch (kind) {
        case 0: s += mLockCB[i]->isChecked() ? '1' : '0'; break;
        case 1: s += char(std::clamp(leadingInt(mTorqEF[i]->text()), 0, 100) + 48); break;
        case 2: s += char(std::clamp(leadingInt(mAdjEF[i]->text()), -10, 10) + 48); break;
        case 3: s += QByteArray::number(homeToStore(i)) + ','; break;
        default: break;
        }
    }
    return s;
}

void PoseWindow::SaveCB_Action(int kind)
{
    // A home preset also makes the current pose the home of every servo: the dialog says so.
    const QString note = kind == 3 ? tr("Saving also makes the current pose the home position of all 24 servos.")
                                   : QString();
    QPointer<PoseWindow> self(this);
    const QString name = Platform::oneLine(askName(mTeachPM[kind]->currentText(), note));
    if (!self)
        return;
    if (name.isEmpty())
        return;
    if (name.contains(QStringLiteral("<-- / -->"))) {
        // The stored name list is joined by this mark; such a name would split it.
        QApplication::beep();
        return;
    }
    const int slot = mTeachPM[kind]->currentIndex();
    if (slot < 0 || slot >= PreferModule::kPresetSlots)
        return;
    // A value typed a moment ago is applied first, so that the stored homes and the home
    // positions made from the current pose are the same numbers.
    if (kind == 3)
        mEditSliderTimer->flush();
    const QByteArray s = presetString(kind);
    if (kind == 3)
        QKModule::SetPoseAsHome(CMDModule::gSv);
    CMDModule::gTeachData[kind] = s;
    PreferModule::gTeachingPriset[kind][slot] = s;
    PreferModule::gTeachingPrisetName[kind][slot] = name.toUtf8();
    QKModule::Rename(mTeachPM[kind], name);
    PreferModule::PreferWrite();
}

void PoseWindow::TeachLV_MouseDown(int kind)
{
    if (mChangeAjustment)
        return;
    mChangeAjustment = true;
    QPointer<PoseWindow> self(this);
    QMenu menu;
    const std::array<QString, 4> texts{LocalizeModule::kTorqueOnOffPriset(), LocalizeModule::kTorquePowerPriset(),
                                       LocalizeModule::kServoAdjustPriset(), LocalizeModule::kHomeAdjustPriset()};
    for (int k = 0; k < 4; ++k) {
        QAction *a = menu.addAction(texts[k]);
        a->setCheckable(true);
        a->setChecked(k == kind);
    }
    QAction *chosen = popUp(&menu);
    if (!self)
        return;
    if (chosen) {
        for (int k = 0; k < 4; ++k) {
            if (chosen->text() == texts[k]) {
                mPagePanel2->setCurrentIndex(k);
                break;
            }
        }
    }
    mChangeAdjustTimer->setSingleShot(true);
    mChangeAdjustTimer->start();
}
