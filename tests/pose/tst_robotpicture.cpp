// The robot picture: the hit map finds the servo under the pointer, the marker and the row
// frame follow it, and a drag on a servo spot moves that servo.

#include "PoseFixture.h"

#include <QMouseEvent>

namespace {

class RobotPictureTest : public PoseFixture {
protected:
    void beforeOpen() override
    {
        for (int i = 0; i < 24; ++i)
            CMDModule::gHm[i] = 1500;
        CMDModule::ResetHomeSet();
    }
    void move(int x, int y)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), w->rbcv()->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->rbcv(), &e);
    }
    // The centre of a servo's spot in canvas coordinates (the marker table counts y from
    // 5 pixels below the canvas top).
    static QPoint spot(int x, int y, int wdt, int h) { return {x + wdt / 2, y + 5 + h / 2}; }
};

TEST_F(RobotPictureTest, HitMapNamesTheServoUnderThePointer)
{
    ASSERT_FALSE(QKModule::gSlps.isNull());
    struct Case {
        QPoint at;
        int servo;
    };
    const Case cases[] = {
        {spot(152, 90, 33, 28), 1}, {spot(202, 71, 33, 24), 2}, {spot(150, 393, 53, 25), 11},
        {spot(64, 393, 53, 25), 14}, {spot(84, 90, 33, 28), 24}, {QPoint(2, 2), 0}, {QPoint(500, 500), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.servo);
        EXPECT_EQ(QKModule::FindMousePosServo(c.at.x(), c.at.y()), c.servo);
    }
}

TEST_F(RobotPictureTest, HoverPlacesTheMarkerAndFramesTheRow)
{
    w->show();
    QTest::qWait(20);
    const QPoint r3 = spot(219, 104, 36, 24);
    move(r3.x(), r3.y());
    EXPECT_EQ(w->mTagSrv, 2);
    const QRect marker(w->ServoPosCV()->mapTo(w->content(), QPoint(0, 0)), w->ServoPosCV()->size());
    EXPECT_EQ(marker, QRect(205 + 219, 30 + 104, 36, 24));
    EXPECT_FALSE(w->ServoPosCV()->backdrop().isNull());
    EXPECT_EQ(w->ServoPosCV()->toolTip(), w->ServoPP(2)->toolTip());

    // The frame is drawn 1 pixel above the row panel, in blue.
    const QImage shot = w->content()->grab().toImage();
    const QPoint panel = w->ServoPP(2)->mapTo(w->content(), QPoint(0, 0));
    const QColor blue(0, 0, 255);
    EXPECT_TRUE(QColor(shot.pixel(panel.x() + 100, panel.y() - 1)) == blue
                || QColor(shot.pixel(panel.x() + 100, panel.y() - 2)) == blue);

    const QPoint r4 = spot(229, 150, 36, 24);
    move(r4.x(), r4.y());
    EXPECT_EQ(w->mTagSrv, 3);
    move(2, 2);
    EXPECT_EQ(w->mTagSrv, -1);
    EXPECT_TRUE(w->ServoPosCV()->backdrop().isNull());
}

TEST_F(RobotPictureTest, DraggingOnASpotMovesThatServoInTens)
{
    w->show();
    QTest::qWait(20);
    const QPoint r1 = spot(152, 90, 33, 28);
    move(r1.x(), r1.y());
    ASSERT_EQ(w->mTagSrv, 0);
    ASSERT_TRUE(w->rbcv_MouseDown(r1.x(), r1.y(), false));
    for (int k = 1; k <= 3; ++k)
        w->rbcv_MouseDrag(r1.x(), r1.y() - k);  // one pixel up each time
    EXPECT_EQ(slider(0), 1530.0f);
    EXPECT_EQ(rot(0), QStringLiteral("1530"));
    w->rbcv_MouseDrag(r1.x(), r1.y() - 2);  // one pixel down: no change
    EXPECT_EQ(slider(0), 1530.0f);
    w->rbcv_MouseDrag(r1.x(), r1.y());  // two pixels down
    EXPECT_EQ(slider(0), 1520.0f);
    w->rbcv_MouseUp(r1.x(), r1.y());
    EXPECT_EQ(w->mMDt, -1);
}

// Away from the servos a press drags the pose out, but only once the pointer moves with
// the button held: a plain click must not leave a drag waiting for a drop, which would
// swallow the hover, the keys and the next click.
TEST_F(RobotPictureTest, PoseDragOutStartsOnlyWhenThePointerMovesAfterThePress)
{
    w->show();
    QTest::qWait(20);
    int drags = 0;
    w->rbcv()->dragOut = [&drags] { ++drags; };
    auto send = [this](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), w->rbcv()->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(w->rbcv(), &e);
    };
    const QPoint empty(4, 4);
    move(empty.x(), empty.y());
    ASSERT_EQ(w->mTagSrv, -1);
    const int far = QApplication::startDragDistance() + 1;

    send(QEvent::MouseButtonPress, empty, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, empty, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(drags, 0) << "a click";
    EXPECT_EQ(w->focusWidget(), w->content());

    send(QEvent::MouseButtonPress, empty, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, empty + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(drags, 0) << "a jitter of one pixel";
    send(QEvent::MouseMove, empty + QPoint(far, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, empty + QPoint(far + 5, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(drags, 1) << "one drag per press";

    // The drag took the release; moves that still say the button is held only hover.
    const QPoint r1 = spot(152, 90, 33, 28);
    send(QEvent::MouseMove, r1, Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(w->mTagSrv, 0);

    // A servo press is a servo drag, never a pose drag-out.
    send(QEvent::MouseButtonPress, r1, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, r1 - QPoint(0, far), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, r1 - QPoint(0, far), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(drags, 1);
    EXPECT_GT(slider(0), 1500.0f);
}

TEST_F(RobotPictureTest, WheelOverTheMarkerStepsTheTargetServo)
{
    w->TargetServoEnter(4);
    w->ServoPosCV_MouseWheel(0, 0, 0, -10);
    EXPECT_EQ(slider(4), 1510.0f);
    EXPECT_EQ(rot(4), QStringLiteral("1510"));
    EXPECT_EQ(rel(4), QStringLiteral("10"));
    bulkRot(4, QStringLiteral("3000"));
    w->ServoPosCV_MouseWheel(0, 0, 0, -10);
    EXPECT_EQ(slider(4), 3000.0f);
}

} // namespace
