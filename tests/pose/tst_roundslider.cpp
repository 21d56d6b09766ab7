// The round slider on its own: knob placement, value reports, drags.

#include "pose/RoundSlider.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A 150 × 15 slider over 0 to 3000, starting at 1500, placed inside a host widget. As the host's
// child it is destroyed with the host.
struct RowSlider {
    QWidget host;
    RoundSlider *s = new RoundSlider(&host);
    RowSlider()
    {
        host.resize(200, 40);
        s->setGeometry(0, 0, 150, 15);
        s->setMaximum(3000);
        s->setValue(1500);
        s->size = 1;
        s->liveScroll = true;
        s->valueType = 1;
    }
};

TEST(RoundSliderTest, KnobStartsCentredAndHeightFollowsTheKnob)
{
    RowSlider r;
    QSignalSpy spy(r.s, &RoundSlider::valueChanged);
    r.s->open();
    const int k = r.s->knobWidth();
    ASSERT_GT(k, 0);
    EXPECT_EQ(r.s->height(), k);
    // The knob's left edge is value × (width − knob) / maximum. With knob width k, 1500 × (150 −
    // k) / 3000 puts it at (150 − k) / 2, the centre. Opening must emit no valueChanged.
    EXPECT_FLOAT_EQ(r.s->knobPosition(), 1500.0f * float(150 - k) / 3000.0f);
    EXPECT_EQ(spy.count(), 0);
}

// Before open, setValue only stores the value. After open, a move is reported once as a whole
// number: 1500.7 reports 1500, and repeating it reports nothing. The setter does not clamp.
TEST(RoundSliderTest, SetterStoresBeforeOpenAndReportsOnlyRealMoves)
{
    RowSlider r;
    QSignalSpy spy(r.s, &RoundSlider::valueChanged);
    r.s->setValue(100);
    EXPECT_EQ(spy.count(), 0);  // not open yet: stored only
    EXPECT_EQ(r.s->value(), 100.0f);
    r.s->open();
    r.s->setValue(1500.7f);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toFloat(), 1500.0f);  // whole numbers only
    r.s->setValue(1500.7f);
    EXPECT_EQ(spy.count(), 1);  // same position: no second report
    r.s->setValue(-200);
    EXPECT_EQ(r.s->value(), -200.0f);  // no clamping in the setter
}

// Pressing mid-slider and dragging past either edge must give exactly 0 or 3000, and the release
// keeps 3000.
TEST(RoundSliderTest, DragToTheEndsGivesTheRangeEnds)
{
    RowSlider r;
    r.host.show();
    r.s->open();
    QSignalSpy spy(r.s, &RoundSlider::valueChanged);
    QTest::mousePress(r.s, Qt::LeftButton, {}, QPoint(75, 7));
    QMouseEvent far(QEvent::MouseMove, QPointF(-50, 7), r.s->mapToGlobal(QPointF(-50, 7)), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(r.s, &far);
    EXPECT_EQ(r.s->value(), 0.0f);
    ASSERT_EQ(spy.count(), 1);  // a first drag to 0 is reported too
    EXPECT_EQ(spy.at(0).at(0).toFloat(), 0.0f);
    QMouseEvent right(QEvent::MouseMove, QPointF(500, 7), r.s->mapToGlobal(QPointF(500, 7)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(r.s, &right);
    EXPECT_EQ(r.s->value(), 3000.0f);
    QTest::mouseRelease(r.s, Qt::LeftButton, {}, QPoint(500, 7));
    EXPECT_EQ(r.s->value(), 3000.0f);
    EXPECT_GE(spy.count(), 2);
}

// With the default range of 0 to 0, the knob stays at 0 rather than dividing by a zero span, even
// after setValue(10).
TEST(RoundSliderTest, EqualRangeEndsDoNotDivideByZero)
{
    QWidget host;
    auto *s = new RoundSlider(&host);
    s->setGeometry(0, 0, 150, 15);
    s->open();  // range 0 to 0
    EXPECT_EQ(s->knobPosition(), 0.0f);
    s->setValue(10);
    EXPECT_EQ(s->knobPosition(), 0.0f);
}

} // namespace
