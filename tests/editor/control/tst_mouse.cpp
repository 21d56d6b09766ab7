// Pointer input: clicks, Shift-clicks, drags, double and triple clicks, the gutter, wheel.
#include "FieldFixture.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QWheelEvent>

class MouseTest : public FieldTest {
protected:
    void SetUp() override
    {
        FieldTest::SetUp();
        field->Text("alpha beta gamma\rsecond line\rthird");
    }
    void click(const QPoint &p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mouseClick(field.get(), Qt::LeftButton, m, p);
    }
};

TEST_F(MouseTest, ClickPlacesTheCaretAndShiftClickExtendsFromIt)
{
    QSignalSpy up(field.get(), &CustomEditField::MouseUp);
    click(pointAt(6));
    EXPECT_EQ(field->CaretPos(), 6);
    EXPECT_EQ(field->SelLength(), 0);
    EXPECT_EQ(up.count(), 1);
    // Moving the test clock 100 ticks keeps the next click from counting as a double click, as the
    // single-click test below relies on.
    gTestTicks += 100;
    click(pointAt(20), Qt::ShiftModifier);
    EXPECT_EQ(field->SelStart(), 6);
    // From the anchor at 6 to the click at 20 gives 20 - 6 = 14 characters.
    EXPECT_EQ(field->SelLength(), 14);
    EXPECT_EQ(field->CaretPos(), 6);  // the anchor stays
    gTestTicks += 100;
    // A Shift-click before the anchor selects 2 to 6, so the start moves to 2 and the length is 6
    // - 2 = 4 while the anchor stays at 6.
    click(pointAt(2), Qt::ShiftModifier);
    EXPECT_EQ(field->SelStart(), 2);
    EXPECT_EQ(field->SelLength(), 4);
}

TEST_F(MouseTest, DraggingSelectsFromThePressPoint)
{
    const QPoint from = pointAt(6);
    const QPoint to = pointAt(10);
    QTest::mousePress(field.get(), Qt::LeftButton, {}, from);
    // The move carries LeftButton only in the held-buttons mask and none as the changing button,
    // which is how a drag with the button down arrives.
    QMouseEvent move(QEvent::MouseMove, to, field->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field.get(), &move);
    QTest::mouseRelease(field.get(), Qt::LeftButton, {}, to);
    EXPECT_EQ(field->SelStart(), 6);
    EXPECT_EQ(field->SelLength(), 4);
    EXPECT_EQ(field->SelText(), "beta");
}

TEST_F(MouseTest, SmallMovesBelowFourPixelsDoNothing)
{
    // Calls the handlers directly, without Qt events; a move of 3 pixels on each axis stays under
    // the four-pixel threshold, so no selection starts.
    field->Event_MouseDown(pointAt(6).x(), pointAt(6).y());
    field->Event_MouseDrag(pointAt(6).x() + 3, pointAt(6).y() + 3);
    EXPECT_EQ(field->SelLength(), 0);
}

TEST_F(MouseTest, DoubleClickSelectsAWordAndATripleClickTheLine)
{
    const QPoint p = pointAt(7);
    click(p);
    // Five ticks and a 4-pixel offset on each axis still count as the same spot, so the second
    // click is a double click; the next test shows 5 pixels on one axis already breaks it.
    gTestTicks += 5;
    QSignalSpy up(field.get(), &CustomEditField::MouseUp);
    click(p + QPoint(4, 4));
    EXPECT_EQ(field->SelText(), "beta");
    // The spy starts after the first click, so it counts only the double and triple clicks, and
    // neither of them emits MouseUp.
    EXPECT_EQ(up.count(), 0);
    gTestTicks += 5;
    click(p);
    EXPECT_EQ(field->SelText(), "alpha beta gamma");
    EXPECT_EQ(up.count(), 0);
}

TEST_F(MouseTest, ClicksFivePixelsApartOrTooLateAreSingleClicks)
{
    const QPoint p = pointAt(7);
    QSignalSpy up(field.get(), &CustomEditField::MouseUp);
    click(p);
    gTestTicks += 5;
    click(p + QPoint(5, 0));
    EXPECT_EQ(field->SelLength(), 0);
    gTestTicks += 100;
    click(p + QPoint(5, 0));
    EXPECT_EQ(field->SelLength(), 0);
    // Each of the three clicks, none of which is a double click, emits MouseUp once.
    EXPECT_EQ(up.count(), 3);
}

TEST_F(MouseTest, PressInsideTheSelectionKeepsItAndAReleaseThereDropsIt)
{
    // Selects "beta" (6 to 10), so the press at 8 lands inside the selection.
    field->changeSelection(6, 4, false);
    const QPoint p = pointAt(8);
    QTest::mousePress(field.get(), Qt::LeftButton, {}, p);
    EXPECT_EQ(field->SelLength(), 4);
    EXPECT_TRUE(field->DragTextOnDrag);
    QTest::mouseRelease(field.get(), Qt::LeftButton, {}, p);
    EXPECT_EQ(field->SelLength(), 0);
    EXPECT_EQ(field->CaretPos(), 8);
    EXPECT_FALSE(field->DragTextOnDrag);
}

TEST_F(MouseTest, AMouseDownHandlerThatTakesThePressLeavesTheCaret)
{
    field->changeSelection(3, 0, false);
    // Returning true from the owner's handler takes the press, so the field leaves the caret at 3.
    field->events.MouseDown = [](int, int) { return true; };
    QTest::mousePress(field.get(), Qt::LeftButton, {}, pointAt(10));
    EXPECT_EQ(field->CaretPos(), 3);
}

TEST_F(MouseTest, GutterPressSelectsTheLineAndReportsIt)
{
    field->DisplayLineNumbers(true);
    QSignalSpy gutter(field.get(), &CustomEditField::GutterClicked);
    const int y = pointAt(20).y();
    QTest::mousePress(field.get(), Qt::LeftButton, {}, QPoint(2, y));
    EXPECT_EQ(field->SelText(), "second line");
    ASSERT_EQ(gutter.count(), 1);
    // The signal's first argument is the zero-based line index.
    EXPECT_EQ(gutter.at(0).at(0).toInt(), 1);
    QSignalSpy up(field.get(), &CustomEditField::MouseUp);
    QTest::mouseRelease(field.get(), Qt::LeftButton, {}, QPoint(2, y));
    EXPECT_EQ(up.count(), 0);  // a release over the gutter is not a click
}

TEST_F(MouseTest, WheelScrollsOneLinePerStepAndIsNotConsumed)
{
    QString text;
    for (int i = 0; i < 100; ++i)
        text += QString("line %1\r").arg(i);
    field->Text(text);
    QSignalSpy scrolled(field.get(), &CustomEditField::VerticalScrollValueChanged);
    // False means the wheel event is not consumed; a delta of 3 moves the view 3 lines.
    EXPECT_FALSE(field->Event_MouseWheel(10, 10, 0, 3));
    EXPECT_EQ(field->ScrollPosition(), 3);
    EXPECT_EQ(scrolled.count(), 1);

    // Wheel events as they arrive: a notch is 120, a touchpad sends small parts of one, which
    // add up to whole steps in either direction.
    auto turn = [&](QPoint angle) {
        QWheelEvent wheel(QPointF(10, 10), field->mapToGlobal(QPointF(10, 10)), QPoint(), angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(field.get(), &wheel);
    };
    struct Step {
        QPoint angle;
        int line;
    } const steps[] = {
        {{0, -120}, 4},                                   // one notch down
        {{0, -40}, 4}, {{0, -40}, 4}, {{0, -40}, 5},      // a third of a notch at a time
        {{0, -250}, 7},                                   // two notches and a part kept
        {{0, -110}, 8},                                   // the kept part completes a step
        {{0, 120}, 7}, {{0, 60}, 7}, {{0, 60}, 6},        // and back up
    };
    for (const Step &step : steps) {
        turn(step.angle);
        EXPECT_EQ(field->ScrollPosition(), step.line) << step.angle.y();
    }
}

TEST_F(MouseTest, ASelectionDraggedPastTheBottomKeepsScrollingWhileTheButtonIsHeldStill)
{
    QString text;
    for (int i = 0; i < 100; ++i)
        text += QString("line %1\r").arg(i);
    field->Text(text);
    const QPoint from = pointAt(2);
    // Five pixels below the control's bottom edge, which starts the auto-scroll.
    const QPoint below(from.x(), field->height() + 5);
    QTest::mousePress(field.get(), Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, below, field->mapToGlobal(below), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field.get(), &move);
    const int32_t afterMove = field->ScrollPosition();
    auto endLine = [&] { return field->LineNumAtCharPos(field->SelStart() + field->SelLength()); };
    const int32_t endAfterMove = endLine();

    // No further move: the view goes on scrolling and the selection follows it down, its
    // end on the view's bottom line or the one below it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Advances the test clock on each poll so scrolling paced by ticks sees time pass
            // while qWaitFor runs the event loop.
            gTestTicks += 10;
            return field->ScrollPosition() >= afterMove + 3;
        },
        5000))
        << field->ScrollPosition();
    EXPECT_EQ(field->SelStart(), 2);
    EXPECT_GE(endLine(), endAfterMove + 3);
    // The selection's end reaches at least the last fully visible line of the view.
    EXPECT_GE(endLine(), field->ScrollPosition() + field->MaxVisibleLines() - 1);

    // Released, it stops; also when the release went to another window.
    auto staysAt = [&](int32_t line) {
        // Five rounds of ticks and real waits give any scroll timer time to fire before the
        // position is checked.
        for (int i = 0; i < 5; ++i) {
            gTestTicks += 10;
            QTest::qWait(60);
        }
        EXPECT_EQ(field->ScrollPosition(), line);
    };
    QTest::mouseRelease(field.get(), Qt::LeftButton, {}, below);
    staysAt(field->ScrollPosition());

    field->SelStart(0);
    field->ScrollPosition(0);
    // Resets the selection and scroll position, then advances the clock so the new press is not
    // taken as a double click.
    gTestTicks += 100;  // no double click
    QTest::mousePress(field.get(), Qt::LeftButton, {}, from);
    // Sends the same out-of-view move again to restart the drag past the bottom.
    QApplication::sendEvent(field.get(), &move);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            gTestTicks += 10;
            return field->ScrollPosition() >= 3;
        },
        5000));
    QWidget other;
    other.resize(50, 50);
    other.show();
    // The release goes to another widget, so the field never receives it and must still stop
    // scrolling.
    QTest::mouseRelease(&other, Qt::LeftButton, {}, QPoint(5, 5));
    staysAt(field->ScrollPosition());
}

TEST_F(MouseTest, DragPictureShowsAtMostTheControlsWidth)
{
    field->SelectAll();
    // The drag picture is built from the whole selection.
    const QPixmap small = field->SelectedTextDragImage();
    EXPECT_GT(small.width(), 0);
    EXPECT_LE(small.width(), field->width());
    field->Text(QString(500, 'w'));
    field->SelectAll();
    const QPixmap large = field->SelectedTextDragImage();
    EXPECT_LE(large.width(), field->width());
    // Five hundred 'w' characters cannot fit the width, so the label wraps into more rows.
    EXPECT_GT(large.height(), small.height());  // the long label wraps
}

TEST_F(MouseTest, TheDraggedTextShowsAsOpaqueBlackTextCentredUnderThePointer)
{
    const struct {
        const char *name;
        QString text;
    } cases[] = {{"one short line", QStringLiteral("MOVE(1,2)")}, {"a huge selection", QString(100000, 'w')}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        field->Text(c.text);
        field->SelectAll();
        // The unique_ptr owns the returned drag, which is never executed, so it is deleted at the
        // end of each case.
        std::unique_ptr<QDrag> drag(field->makeTextDrag());
        ASSERT_TRUE(drag);
        EXPECT_EQ(drag->mimeData()->text(), c.text);
        const QImage picture = drag->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(picture.isNull());
        EXPECT_LE(picture.width(), field->width());
        EXPECT_LT(picture.height(), 40 * field->TextHeight());  // only the first 200 characters
        // The hot spot is the picture's centre, which places the text centred under the pointer.
        EXPECT_EQ(drag->hotSpot(), QPoint(picture.width() / 2, picture.height() / 2));
        int darkest = 255;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb px = picture.pixel(x, y);
                // Every pixel must be fully opaque, so the picture has no see-through background.
                ASSERT_EQ(qAlpha(px), 255) << "at " << x << "," << y;
                darkest = std::min(darkest, qGray(px));
            }
        }
        EXPECT_LT(darkest, 64);  // the text itself, in black
        // The bottom-right corner is plain white background.
        EXPECT_EQ(picture.pixel(picture.width() - 1, picture.height() - 1), qRgb(255, 255, 255));
    }
}
