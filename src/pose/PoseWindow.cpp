// The pose editor: the one window, opening and closing, and its events.

#include "pose/PoseWindow.h"
#include "pose/PoseWindowSupport.h"

#include "app/LocalizeModule.h"
#include "app/MenuBar1.h"
#include "app/WinPosClass.h"
#include "pose/PoseControls.h"
#include "pose/SaveWindow.h"
#include "pose/RoundSlider.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"

#include <QAction>
#include <QCursor>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>

using namespace PoseSupport;

namespace {
// The one shared window behind instance() and current(). QPointer becomes null by itself once the
// window is deleted, which WA_DeleteOnClose does after a close, so the next instance() call builds
// a fresh window.
QPointer<PoseWindow> sInstance;
} // namespace

// The default name dialog passes the name, the note and the open window (or nullptr) to
// SaveWindow::Rename and returns its result.
std::function<QString(const QString &, const QString &)> PoseWindow::askName =
    [](const QString &name, const QString &note) { return SaveWindow::Rename(name, PoseWindow::current(), note); };
// The default pop-up runs the menu at the pointer's current screen position and returns the chosen
// action, or nullptr when the menu is dismissed.
std::function<QAction *(QMenu *)> PoseWindow::popUp = [](QMenu *menu) { return menu->exec(QCursor::pos()); };

// The window is built on the first call, and again after the previous one has been deleted.
PoseWindow *PoseWindow::instance()
{
    if (!sInstance)
        sInstance = new PoseWindow;
    return sInstance;
}

PoseWindow *PoseWindow::current()
{
    return sInstance;
}

PoseWindow::PoseWindow()
{
    setObjectName(QStringLiteral("PoseWindow"));
    // Closing the window deletes it. sInstance then clears itself, and the destructor clears
    // QKModule::gPw.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(LocalizeModule::kPoseEditor());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    MenuBar1::instance()->installOn(menuBar());
    // The hit map that finds the servo under the pointer (loaded once, on first open).
    QKModule::Initilaize();

    // mContent has a fixed size from the layout table, and every row control lies on it. The event
    // filter lets paint events reach eventFilter, so the selected row's frame is drawn over the
    // content.
    mContent = new QWidget(this);
    mContent->setObjectName(QStringLiteral("content"));
    mContent->setFixedSize(PoseLayout::kWidth, PoseLayout::kHeight);
    mContent->setFocusPolicy(Qt::ClickFocus);
    mContent->installEventFilter(this);
    setCentralWidget(mContent);

    // The order matters. CreateControls makes every control, openControls fills them and sets the
    // toolbar action pointers, and Event_Open then uses those actions and mDLinkLV.
    CreateControls();
    openControls();
    Event_Open();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

PoseWindow::~PoseWindow()
{
    // The global is cleared only while it still points at this window.
    if (QKModule::gPw == this)
        QKModule::gPw = nullptr;
}

// ---------------------------------------------------------------------------------------
// Opening and closing

void PoseWindow::Event_Open()
{
    QKModule::gPw = this;
    // mOpened is still false here, so the move this causes is not written back by moveEvent.
    if (PreferModule::gWinPose && PreferModule::gWinPose->isValid())
        PreferModule::gWinPose->SetPos(this, false);
    setAcceptDrops(true);
    // The history restarts with a single entry, the current pose, at index 0.
    mPoseData.clear();
    mPoseData.append(GetMotionData());
    mPoseNum = 0;
    refreshUndoButtons();
    mDLinkLV->setVisible(PreferModule::gUseDLinkKnee);
    ButtonEnableDisable();
    mOpened = true;
    // The motion editor refreshes its own buttons now that a pose window is registered.
    if (QKModule::gMw)
        QKModule::gMw->ButtonEnableDisable(false);
}

void PoseWindow::Event_Close()
{
    // The close work runs once per window, even if closeEvent arrives again.
    if (mClosed)
        return;
    mClosed = true;
    if (QKModule::gPw == this)
        QKModule::gPw = nullptr;
    // The teaching countdown must not tick on a closing window.
    mTeachingWaitTimer->stop();
    if (QKModule::gMw)
        QKModule::gMw->ButtonEnableDisable(false);
    PreferModule::PreferWrite();
}

void PoseWindow::closeEvent(QCloseEvent *e)
{
    Event_Close();
    QMainWindow::closeEvent(e);
}

void PoseWindow::moveEvent(QMoveEvent *e)
{
    QMainWindow::moveEvent(e);
    // Moves are ignored before Event_Open, while the window is hidden, and after the close. This
    // keeps the constructor's own placement from being saved back.
    if (!mOpened || !isVisible() || mClosed)
        return;
    if (!PreferModule::gWinPose)
        PreferModule::gWinPose = std::make_shared<WinPosClass>();
    PreferModule::gWinPose->GetPos(this);
    PreferModule::PreferWrite();
}

bool PoseWindow::eventFilter(QObject *watched, QEvent *e)
{
    // Returning false lets the paint event continue to mContent as usual.
    if (watched == mContent && e->type() == QEvent::Paint) {
        paintRowFrame();
        return false;
    }
    // A click on one of the four kind labels is consumed here, so the label never handles it
    // itself.
    if (e->type() == QEvent::MouseButtonPress) {
        for (int k = 0; k < 4; ++k) {
            if (watched == mTeachLV[k]) {
                TeachLV_MouseDown(k);
                return true;
            }
        }
    }
    if (e->type() == QEvent::Wheel) {
        for (int i = 0; i < kServos; ++i) {
            if (watched == mServoRS[i]) {
                // The wheel delta is handed to mSliderWheel[i]. A null result means there is no
                // step to apply for this event.
                const QPoint d = mSliderWheel[i].take(static_cast<QWheelEvent *>(e));
                if (!d.isNull())
                    ServoRS_MouseWheel(i, d.x(), d.y());
                e->ignore();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

void PoseWindow::paintRowFrame()
{
    // When no servo is targeted (mTagSrv is -1), no frame is drawn.
    if (mTagSrv < 0 || mTagSrv >= kServos)
        return;
    const QRect panel(mServoPP[mTagSrv]->mapTo(mContent, QPoint(0, 0)), mServoPP[mTagSrv]->size());
    QPainter p(mContent);
    p.setPen(QPen(mSevoPanelColor, 2));
    p.setBrush(Qt::NoBrush);
    // The frame reaches one pixel above and below the panel, using a 2 px pen in mSevoPanelColor.
    p.drawRect(QRect(panel.left(), panel.top() - 1, panel.width(), panel.height() + 2));
}

void PoseWindow::repaintRow(int servo)
{
    if (servo < 0 || servo >= kServos)
        return;
    const QRect panel(mServoPP[servo]->mapTo(mContent, QPoint(0, 0)), mServoPP[servo]->size());
    // The update area is widened to cover the frame paintRowFrame draws. For a panel at (10,20) of
    // size 100x30, the frame rect (10,19,100,32) with its 2 px pen covers x 9..110 and y 18..51,
    // and the update rect (8,17,104,36) covers all of it.
    mContent->update(panel.adjusted(-2, -3, 2, 3));
    mServoPP[servo]->update();
}
