// The pose editor's robot picture and left and right mirroring.

#include "pose/PoseWindow.h"
#include "pose/PoseWindowSupport.h"

#include "app/LocalizeModule.h"
#include "board/CMDModule.h"
#include "pose/PoseControls.h"
#include "pose/RoundSlider.h"
#include "robotdata/QKModule.h"

#include <QAction>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

using namespace PoseSupport;

namespace {

// A marker rectangle: offset and size of the ring drawn over one servo in the robot picture.
struct Marker {
    int x, y, w, h;
};

// Where the marker ring sits over each servo, relative to (205, 30) in the window.
constexpr std::array<Marker, 24> kMarkers{{
    {152, 90, 33, 28}, {202, 71, 33, 24}, {219, 104, 36, 24}, {229, 150, 36, 24}, {222, 193, 33, 42},
    {115, 138, 36, 21}, {136, 179, 33, 21}, {147, 200, 30, 36}, {152, 252, 30, 36}, {162, 350, 30, 36},
    {150, 393, 53, 25}, {158, 302, 30, 36}, {80, 302, 30, 36}, {64, 393, 53, 25}, {76, 350, 30, 36},
    {86, 252, 30, 36}, {92, 200, 30, 36}, {99, 179, 33, 21}, {119, 90, 30, 40}, {13, 193, 33, 42},
    {3, 150, 36, 24}, {11, 104, 36, 24}, {31, 71, 33, 24}, {84, 90, 33, 28},
}};

} // namespace

// ---------------------------------------------------------------------------------------
// Robot picture

QString PoseWindow::SliderActionName(int32_t servo) const
{
    namespace L = LocalizeModule;
    using Fn = QString (*)();
    // Indexed by servo, each pair gives a joint name and a motion name, joined with a blank.
    static const std::array<std::pair<Fn, Fn>, 24> names{{
        {&L::kShoulder, &L::kS伸展屈曲}, {&L::kShoulder, &L::kS内転外転}, {&L::kUpperArm, &L::kS内旋外旋},
        {&L::kElbow, &L::kS屈曲伸展},    {&L::kHand, &L::kS伸展屈曲},     {&L::kBody, &L::kS屈曲伸展},
        {&L::kHip, &L::kS外転内転},      {&L::kHip, &L::kS伸展屈曲},      {&L::kKnee, &L::kS伸展屈曲},
        {&L::kAnkle, &L::kS背屈底屈},    {&L::kAnkle, &L::kS内反外反},    {&L::kKnee, &L::kS屈曲伸展},
        {&L::kKnee, &L::kS伸展屈曲},     {&L::kAnkle, &L::kS外反内反},    {&L::kAnkle, &L::kS底屈背屈},
        {&L::kKnee, &L::kS屈曲伸展},     {&L::kHip, &L::kS屈曲伸展},      {&L::kHip, &L::kS内転外転},
        {&L::kBody, &L::kS外旋内旋外旋}, {&L::kHand, &L::kS屈曲伸展},     {&L::kElbow, &L::kS伸展屈曲},
        {&L::kUpperArm, &L::kS外旋内旋}, {&L::kShoulder, &L::kS外転内転}, {&L::kShoulder, &L::kS屈曲伸展},
    }};
    if (servo < 0 || servo >= kServos)
        return {};
    // For example, servo 0 gives kShoulder followed by kS伸展屈曲.
    return names[servo].first() + u' ' + names[servo].second();
}

void PoseWindow::TargetServoEnter(int32_t servo)
{
    mTagSrv = servo;
    if (servo < 0 || servo >= kServos)
        return;
    const Marker &m = kMarkers[servo];
    // kMarkers are relative to (205, 30) in the window, so the canvas's own offset inside mContent
    // is subtracted. For example, marker 0 at (152, 90) with the canvas at (200, 25) puts the ring
    // at (157, 95).
    const QPoint inRbcv = QPoint(205 + m.x, 30 + m.y) - mRbcv->mapTo(mContent, QPoint(0, 0));
    mServoPosCV->setGeometry(QRect(inRbcv, QSize(m.w, m.h)));
    // The ring is drawn into a transparent image of the marker's size with a 4-pixel pen, so it
    // sits over the picture without hiding it.
    QImage ring(m.w, m.h, QImage::Format_ARGB32);
    ring.fill(Qt::transparent);
    QPainter p(&ring);
    p.setPen(QPen(mSevoPosColor, 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRect(0, 0, m.w, m.h));
    p.end();
    mServoPosCV->setBackdrop(ring);
    repaintRow(servo);
}

void PoseWindow::TargetServoExit(int32_t servo)
{
    // Calling this with nothing targeted does nothing, so callers may call it freely.
    if (mTagSrv < 0)
        return;
    mTagSrv = -1;
    mServoPosCV->setBackdrop(QImage());
    repaintRow(servo);
}

void PoseWindow::RobocanvasMouseMove(int32_t x, int32_t y)
{
    // FindMousePosServo returns a 1-based servo number, below 1 when the pointer is over no servo.
    const int n = QKModule::FindMousePosServo(x, y);
    if (n < 1) {
        TargetServoExit(mTagSrv);
        unsetCursor();
        return;
    }
    // Staying on the same servo keeps the ring and cursor unchanged.
    if (n - 1 == mTagSrv)
        return;
    if (mTagSrv >= 0)
        TargetServoExit(mTagSrv);
    mTagSrv = n - 1;
    TargetServoEnter(n - 1);
    // The ring carries the same tooltip as that servo's position control.
    mServoPosCV->setToolTip(mServoPP[n - 1]->toolTip());
    setCursor(Qt::SizeHorCursor);
}

bool PoseWindow::rbcv_MouseDown(int x, int y, bool contextual)
{
    mContent->setFocus();
    QPointer<PoseWindow> self(this);
    if (contextual) {
        // A contextual press opens the mirror menu first; the window can close while that menu is
        // up, so the guard returns before any member is touched.
        DoLeftRightServoValue();
        if (!self)
            return false;
    }
    if (mTagSrv < 0) {
        // Away from the servos a press drags the pose out as text; the drag starts once
        // the pointer moves with the button held (DragPoseOut), so a plain click on the
        // picture only takes the focus and leaves no drag waiting for a drop.
        if (!contextual)
            mRbcv->armDragOut(QPoint(x, y));
        return false;
    }
    // The press point and target servo feed rbcv_MouseDrag; mMDt fixes the servo even if the
    // pointer leaves its marker.
    mMDx = x;
    mMDy = y;
    mMDt = mTagSrv;
    return true;
}

void PoseWindow::DragPoseOut()
{
    auto *drag = new QDrag(mRbcv);
    auto *data = new QMimeData;
    data->setText(GetMotionData());
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

void PoseWindow::rbcv_MouseDrag(int x, int y)
{
    const int px = mMDx;
    const int py = mMDy;
    mMDx = x;
    mMDy = y;
    if ((x == px && y == py) || mMDt < 0 || mMDt >= kServos)
        return;
    const int dx = x - px;
    const int dy = py - y;
    // The larger axis wins, with upward counting as positive. From (100, 100) to (103, 95), dx is
    // 3 and dy is 5, so d is 5 and the value moves by 25 before clamping to 0 to kMaxPosition and
    // passing through floorTen.
    const int d = std::abs(dy) < std::abs(dx) ? dx : dy;
    RoundSlider *s = mServoRS[mMDt];
    const int v = floorTen(std::clamp(toInt32(s->value()) + 5 * d, 0, kMaxPosition) + 5.0);
    // The slider is written only when the value changes, which avoids needless updates.
    if (float(v) != s->value())
        s->setValue(float(v));
}

void PoseWindow::rbcv_MouseUp(int x, int y)
{
    // -99999 and -1 mark no press in progress; the hover state is then refreshed from the release
    // point.
    mMDx = mMDy = -99999;
    mMDt = -1;
    RobocanvasMouseMove(x, y);
}

void PoseWindow::rbcv_MouseExit()
{
    mMDx = mMDy = -99999;
    mMDt = -1;
}

bool PoseWindow::ServoPosCV_MouseDown(int, int)
{
    mContent->setFocus();
    return false;
}

bool PoseWindow::ServoPosCV_MouseWheel(int, int, int deltaX, int deltaY)
{
    // A wheel turn with no targeted servo changes nothing.
    if (mTagSrv < 0 || mTagSrv >= kServos)
        return false;
    RoundSlider *s = mServoRS[mTagSrv];
    const int cur = toInt32(s->value());
    // The new value is held within the slider's own range, not kMaxPosition.
    const int v = std::clamp(GetWheelValue(cur, deltaX, deltaY), toInt32(s->minimum()), toInt32(s->maximum()));
    if (v != cur) {
        const int i = mTagSrv;
        s->setValue(float(v));
        mRotEF[i]->setText(QString::number(v));
        // The relative field is the value minus home: 7600 with home 7500 shows 100.
        mRelaEF[i]->setText(QString::number(v - CMDModule::gHm[i]));
    }
    // Returns false in every case.
    return false;
}

// ---------------------------------------------------------------------------------------
// Left and right mirroring

namespace {
// The pair number (the right-column member, 1 to 12) of a targeted servo, 0 for none.
int pairNumber(int tagSrv)
{
    // t is the 1-based servo number; right-side numbers are returned as is and left-side numbers
    // map to 25-t, so servo index 20 (t 21) gives pair 4. t of 0 (no servo), 6 and 19 give 0.
    const int t = tagSrv + 1;
    if ((t >= 1 && t <= 5) || (t >= 7 && t <= 12))
        return t;
    if ((t >= 13 && t <= 18) || (t >= 20 && t <= 24))
        return 25 - t;
    return 0;
}
} // namespace

QList<PoseWindow::MirrorItem> PoseWindow::mirrorMenuItems() const
{
    namespace L = LocalizeModule;
    const int c = pairNumber(mTagSrv);
    QList<MirrorItem> items;
    // Each group adds three items with tags group+1 to group+3 (copy one way, copy the other way,
    // swap) and a separator with tag 0.
    auto three = [&items](const QString &a, const QString &b, int group) {
        items.append({a + QStringLiteral(" => ") + b, group + 1});
        items.append({a + QStringLiteral(" <= ") + b, group + 2});
        items.append({a + QStringLiteral(" <> ") + b, group + 3});
        items.append({QStringLiteral("-"), 0});
    };
    auto joint = [&](const QString &j, int group) { three(L::kRight() + j, L::kLeft() + j, group); };
    // With c 4, the pair items read R21 => R4 and carry tags 901 to 903.
    if (c > 0)
        three(QStringLiteral("R%1").arg(25 - c), QStringLiteral("R%1").arg(c), 900);
    if (c == 1 || c == 2)
        joint(L::kShoulder(), 400);
    else if (c == 3 || c == 4)
        joint(L::kElbow(), 500);
    else if (c == 7 || c == 8)
        joint(L::kHip(), 600);
    else if (c == 9 || c == 12)
        joint(L::kKnee(), 700);
    else if (c == 10 || c == 11)
        joint(L::kAnkle(), 800);
    // The arm and legs groups appear for a servo on that limb or when no servo is targeted.
    if ((c >= 1 && c <= 5) || c == 0)
        joint(L::kArm(), 200);
    if ((c >= 7 && c <= 12) || c == 0)
        joint(L::kLegs(), 300);
    // Only with no target does the whole-body group appear, with the waist reversal as tag 1003.
    if (c == 0) {
        three(L::kRight(), L::kLeft(), 100);
        items.append({L::kReverseWaist(), 1003});
    }
    return items;
}

void PoseWindow::DoLeftRightServoValue()
{
    const int c = pairNumber(mTagSrv);
    QPointer<PoseWindow> self(this);
    QMenu menu;
    for (const MirrorItem &item : mirrorMenuItems()) {
        if (item.tag == 0)
            menu.addSeparator();
        else
            menu.addAction(item.text)->setData(item.tag);
    }
    QAction *chosen = popUp(&menu);
    if (!self || !chosen)
        return;
    doMirrorItem(chosen->data().toInt(), c);
}

void PoseWindow::doMirrorItem(int tag, int c)
{
    // The last digit chooses the mirror type and the rest the group. Tag 303 gives type 3 on pairs
    // 10 and 11, 9 and 12, and 7 and 8, then type 4 on servo 19; tag 1003 matches no group test
    // and only reverses servo 19.
    const int t = tag % 10;
    const int g = tag - t;
    bool changed = false;
    auto apply = [&](int type, int n) {
        // mStopAngle is held true during each field write and cleared afterwards, when the
        // single-shot slider timer is started once for the whole batch.
        mStopAngle = true;
        changed = true;
        DoLeftRightServoValue(type, n);
    };
    if (g == 800 || g == 300 || g == 100) { apply(t, 10); apply(t, 11); }
    if (g == 700 || g == 300 || g == 100) { apply(t, 9); apply(t, 12); }
    if (g == 600 || g == 300 || g == 100) { apply(t, 7); apply(t, 8); }
    if (g == 500 || g == 200 || g == 100) { apply(t, 3); apply(t, 4); }
    if (g == 400 || g == 200 || g == 100) { apply(t, 1); apply(t, 2); }
    if (tag == 103 || tag == 203 || tag == 303 || tag == 1003)
        apply(4, 19);
    if (g == 200 || g == 100)
        apply(t, 5);
    else if (g == 900)
        apply(t, c);
    if (changed) {
        mStopAngle = false;
        mSliderTimer->setSingleShot(true);
        mSliderTimer->start();
    }
}

void PoseWindow::DoLeftRightServoValue(int32_t type, int32_t servo)
{
    // servo is 1-based; its partner is the field at index kServos - servo, so servo 4 of 24 pairs
    // with index 20.
    if (servo < 1 || servo > kServos)
        return;
    PoseField *self = mRelaEF[servo - 1];
    PoseField *partner = mRelaEF[kServos - servo];
    switch (type) {
    case 1:
        // Values are mirrored by negation: type 1 copies the partner into self, type 2 self into
        // the partner, type 3 swaps them, and type 4 negates self alone.
        self->setText(QString::number(-leadingInt(partner->text())));
        break;
    case 2:
        partner->setText(QString::number(-leadingInt(self->text())));
        break;
    case 3: {
        // The partner's negated value is taken before the partner is overwritten, so the swap uses
        // both old values.
        const QString kept = QString::number(-leadingInt(partner->text()));
        partner->setText(QString::number(-leadingInt(self->text())));
        self->setText(kept);
        break;
    }
    case 4:
        self->setText(QString::number(-leadingInt(self->text())));
        break;
    default:
        break;
    }
}
