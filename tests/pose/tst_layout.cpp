// The pose window's controls: where each stands, the order they are made in, and what the
// open handlers leave in them.

#include "PoseFixture.h"
#include "pose/PoseLayout.h"
#include "pose/PoseToolbar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include "app/MyPicBtnClass.h"
#include <QStackedWidget>
#include <QToolButton>

namespace {

using PoseLayout::Kind;

QRect inContent(PoseWindow *w, QWidget *c)
{
    return QRect(c->mapTo(w->content(), QPoint(0, 0)), c->size());
}

class LayoutTest : public PoseFixture {};

// Walks the layout table and the window's creation list side by side. Entry k of the table must be
// the k-th object made, with the same object name and "index" property, so the table fixes both
// where each control stands and the order the controls are made in.
TEST_F(LayoutTest, EveryControlStandsAtItsTableRow)
{
    const auto &table = PoseLayout::controls();
    // This is an ASSERT, not an EXPECT, because the loop indexes createdControls by table position
    // and a shorter list would be read past its end.
    ASSERT_EQ(w->createdControls().size(), qsizetype(table.size()));
    for (size_t k = 0; k < table.size(); ++k) {
        const PoseLayout::Control &c = table[k];
        SCOPED_TRACE(QStringLiteral("%1(%2)").arg(c.name).arg(c.index).toStdString());
        QObject *o = w->createdControls()[qsizetype(k)];
        EXPECT_EQ(o->objectName(), c.name);
        EXPECT_EQ(o->property("index").toInt(), c.index);
        auto *widget = qobject_cast<QWidget *>(o);
        // Only widgets with a non-null table rectangle have a position to compare. Toolbar entries
        // and lines are skipped here; the toolbar items are checked by name in
        // ToolbarItemsInOrderWithTheirStates.
        if (!widget || c.rect.isNull() || c.kind == Kind::Toolbar || c.kind == Kind::Line)
            continue;
        QRect expected = c.rect;
        // Only the height is replaced, by that servo's knobWidth(); position and width still come
        // from the table.
        if (c.kind == Kind::RoundSlider)  // the slider takes its height from its knob
            expected.setHeight(w->ServoRS(c.index)->knobWidth());
        EXPECT_EQ(inContent(w, widget), expected);
    }
}

// Rows written out by hand, independent of how the table is generated.
TEST_F(LayoutTest, ColumnsTemplateAndExceptionsAtTheirPixels)
{
    // Each case pairs a label for SCOPED_TRACE, a captureless lambda that picks the widget (it
    // converts to the plain function pointer), and the expected rectangle in content coordinates.
    struct Case {
        const char *what;
        QWidget *(*get)(PoseWindow *);
        QRect rect;
    };
    // Getter indexes are the servo number minus one. Panels step 40 pixels down from y 30, so
    // twelve slots run 30 to 470. In the right column at x 472, R6 is slot 0 and R1 is slot 1
    // (70). R12 at 390 is slot 9, and R11 at 470 is slot 11. The left column at x 5 opens with R19
    // and ends with R14.
    const Case cases[] = {
        {"R6 panel tops the right column", [](PoseWindow *w) -> QWidget * { return w->ServoPP(5); }, {472, 30, 200, 40}},
        {"R1 panel", [](PoseWindow *w) -> QWidget * { return w->ServoPP(0); }, {472, 70, 200, 40}},
        {"R12 between R9 and R10", [](PoseWindow *w) -> QWidget * { return w->ServoPP(11); }, {472, 390, 200, 40}},
        {"R11 at the bottom", [](PoseWindow *w) -> QWidget * { return w->ServoPP(10); }, {472, 470, 200, 40}},
        {"R19 tops the left column", [](PoseWindow *w) -> QWidget * { return w->ServoPP(18); }, {5, 30, 200, 40}},
        {"R14 at the bottom left", [](PoseWindow *w) -> QWidget * { return w->ServoPP(13); }, {5, 470, 200, 40}},
        {"R1 absolute field", [](PoseWindow *w) -> QWidget * { return w->RotEF(0); }, {595, 71, 40, 20}},
        {"R1 torque field", [](PoseWindow *w) -> QWidget * { return w->TorqEF(0); }, {523, 71, 30, 20}},
        {"R1 reset oval", [](PoseWindow *w) -> QWidget * { return w->ZeroOV(0); }, {478, 95, 10, 10}},
        {"R6 wide down arrow", [](PoseWindow *w) -> QWidget * { return w->ServoDW(5); }, {647, 56, 12, 10}},
        {"R19 adjust field one pixel up", [](PoseWindow *w) -> QWidget * { return w->AdjEF(18); }, {169, 30, 25, 20}},
        {"R20 adjust field", [](PoseWindow *w) -> QWidget * { return w->AdjEF(19); }, {169, 231, 25, 20}},
        {"robot picture", [](PoseWindow *w) -> QWidget * { return w->rbcv(); }, {205, 25, 267, 480}},
        {"countdown", [](PoseWindow *w) -> QWidget * { return w->CountTeachingLV(); }, {220, 161, 240, 200}},
        {"preset strip", [](PoseWindow *w) -> QWidget * { return w->PagePanel2(); }, {0, 0, 677, 25}},
        {"teaching menu", [](PoseWindow *w) -> QWidget * { return w->TeachPM(0); }, {50, 2, 120, 20}},
        {"slow button", [](PoseWindow *w) -> QWidget * { return w->SpeedBB(1); }, {631, 3, 40, 20}},
        {"redo button", [](PoseWindow *w) -> QWidget * { return w->UndoRedoBtn(1); }, {339, 5, 16, 16}},
        {"adjust -1 on page 3", [](PoseWindow *w) -> QWidget * { return w->AdjustBB(3); }, {335, 3, 25, 20}},
        {"knee link label", [](PoseWindow *w) -> QWidget * { return w->DLinkLV(); }, {480, 5, 100, 20}},
    };
    // inContent measures controls inside nested panels, such as the preset strip's pages, against
    // the same origin as top-level ones, so one loop covers them all.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(inContent(w, c.get(w)), c.rect);
    }
    // Parentage is checked as well as pixels. The case named "page 3" lives on stack index 2 of
    // the preset strip, so pages count from one and stack indexes from zero. The first popup arrow
    // is a child of the first kind label.
    EXPECT_EQ(w->AdjustBB(3)->parentWidget(), w->PagePanel2()->widget(2));
    EXPECT_EQ(w->ApplyCB(1)->parentWidget(), w->PagePanel2()->widget(1));
    EXPECT_EQ(w->PopupArrow1()->parentWidget(), w->TeachLV(0));
}

TEST_F(LayoutTest, CreationOrderFollowsTheColumnsAndRowTemplate)
{
    const QList<QObject *> &made = w->createdControls();
    // The lambda formats an entry the same way the table test traces it, as name(index), so a
    // mismatch prints both sides readably.
    auto at = [&](int position) {  // positions counted from 1
        QObject *o = made[position - 1];
        return QStringLiteral("%1(%2)").arg(o->objectName()).arg(o->property("index").toInt());
    };
    EXPECT_EQ(at(1), "CheckBox1(-1)");
    EXPECT_EQ(at(9), "CountTeachingLV(-1)");
    // R1's row runs from position 10 to 20, which makes eleven controls per row. Twelve rows
    // therefore fill positions 10 to 141. Position 142 (10 + 132) opens the left column, 153 (142
    // + 11) is its second row, 263 (142 + 11 × 11) is its twelfth, and 274 (142 + 132) follows the
    // last row.
    EXPECT_EQ(at(10), "ServoPP(0)");
    EXPECT_EQ(at(20), "ServoDW(0)");
    EXPECT_EQ(at(142), "ServoPP(13)");   // R14 opens the left column
    EXPECT_EQ(at(153), "ServoPP(23)");   // then R24 down to R15
    EXPECT_EQ(at(263), "ServoPP(12)");   // R13 last
    // Position 242 is the second control of the left column's row starting at 241, so R16's lock
    // box at 249 is the ninth control of that row.
    EXPECT_EQ(at(242), "AdjEF(15)");     // R16 makes its lock box after the oval
    EXPECT_EQ(at(249), "LockCB(15)");
    EXPECT_EQ(at(274), "PagePanel2(-1)");
    EXPECT_EQ(made.back()->objectName(), "EditSliderTimer");
}

TEST_F(LayoutTest, OpenHandlersReplaceTheDesignerTexts)
{
    // Index i is servo R(i+1). The relative field is compared against the servo value minus its
    // home, for example 1600 and 1500 give "100". The slider is compared against the servo value
    // as a float.
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(w->LockCB(i)->text(), QStringLiteral("R%1").arg(i + 1));
        EXPECT_TRUE(w->LockCB(i)->isChecked());
        EXPECT_EQ(w->RotEF(i)->toolTip(), QString());
        EXPECT_EQ(w->RelaEF(i)->toolTip(), QString());
        EXPECT_EQ(w->TorqEF(i)->toolTip(), QString());
        EXPECT_EQ(w->AdjEF(i)->toolTip(), QString());
        EXPECT_EQ(w->ZeroOV(i)->toolTip(), QStringLiteral("Go Home"));
        EXPECT_EQ(rot(i), CMDModule::gSv[i]->Ds());
        EXPECT_EQ(rel(i), QString::number(gsv(i) - CMDModule::gHm[i]));
        EXPECT_EQ(slider(i), float(gsv(i)));
        EXPECT_EQ(w->ServoRS(i)->valueType, 1);
        EXPECT_EQ(w->AdjBB(i)->menu()->actions().size(), 13);
    }
    // Beyond the rows: SliderActionName gives nothing for 24, one past the last servo. The first
    // speed button starts checked and undo starts disabled. The content area is 677 by 515, which
    // matches the preset strip width of 677 above. The pose history starts with one entry, at
    // mPoseNum 0.
    EXPECT_EQ(w->ServoPP(0)->toolTip(), QStringLiteral("Shoulder 伸展←→屈曲"));
    EXPECT_EQ(w->ServoPP(18)->toolTip(), QStringLiteral("Body 外旋←→内旋←→外旋"));
    EXPECT_EQ(w->SliderActionName(24), QString());
    EXPECT_EQ(w->TeachLV(3)->text(), QStringLiteral("Home:"));
    EXPECT_EQ(w->AdjustBB(0)->text(), QStringLiteral("Init"));
    EXPECT_EQ(w->TeachPM(1)->count(), 11);
    EXPECT_TRUE(w->SpeedBB(0)->isChecked());
    EXPECT_FALSE(w->SpeedBB(1)->isChecked());
    EXPECT_FALSE(w->UndoRedoBtn(0)->isEnabled());
    EXPECT_TRUE(w->CountTeachingLV()->isHidden());
    EXPECT_TRUE(w->DLinkLV()->isHidden());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Pose Editor"));
    EXPECT_EQ(w->content()->size(), QSize(677, 515));
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // gPw is held as a PoseWindowLink pointer, so the window is cast to that base type before the
    // comparison, which checks that opening registered this window.
    EXPECT_EQ(QKModule::gPw, static_cast<PoseWindowLink *>(w));
    EXPECT_EQ(w->mPoseData.size(), 1);
    EXPECT_EQ(w->mPoseNum, 0);
}

// Intervals are in milliseconds. None of the timers runs right after opening, so in the other
// tests an active timer shows that the test's own action started it.
TEST_F(LayoutTest, TimersHaveTheirPeriodsAndAreOff)
{
    EXPECT_EQ(w->SliderTimer()->interval(), 250);
    EXPECT_EQ(w->TeachingWaitTimer()->interval(), 250);
    EXPECT_EQ(w->TorqueOnOffTimer()->interval(), 1000);
    EXPECT_EQ(w->ChangeAdjustTimer()->interval(), 500);
    EXPECT_EQ(w->EditSliderTimer()->interval(), 800);
    // EditSliderTimer's accessor has a different type, so it is cast to fit this initializer list
    // of QTimer pointers.
    for (QTimer *t : {w->SliderTimer(), w->TeachingWaitTimer(), w->TorqueOnOffTimer(), w->ChangeAdjustTimer(),
                      static_cast<QTimer *>(w->EditSliderTimer())})
        EXPECT_FALSE(t->isActive());
}

TEST_F(LayoutTest, ToolbarItemsInOrderWithTheirStates)
{
    PoseToolbar *tb = w->ptb();
    const QStringList names{"NewItem", "OverItem", "ToolItem1", "TorqueOnItem", "TorqueOffItem", "ToolItem8",
                            "GoHomeItem", "ReadPosItem", "ToolItem7", "TeachingItem", "ToolItem11", "OnlineItem"};
    // Count() is asserted equal to the list size first, because the loop below indexes names by k.
    ASSERT_EQ(tb->Count(), names.size());
    for (int k = 0; k < tb->Count(); ++k)
        EXPECT_EQ(tb->Item(k)->objectName(), names[k]);
    EXPECT_TRUE(w->mNewItem->isEnabled());
    EXPECT_TRUE(w->mHomeItem->isEnabled());
    EXPECT_FALSE(w->mTorqueOnItem->isEnabled());  // offline
    // Teaching also starts disabled with the window offline, while New and Go Home stay usable.
    EXPECT_FALSE(w->mTeachItem->isEnabled());
    EXPECT_TRUE(w->mOnlineItem->isCheckable());
    EXPECT_FALSE(w->mOnlineItem->isChecked());
}

// The test relies on close() scheduling the window's deletion. sendPostedEvents delivers the
// DeferredDelete events before the QPointer is checked. The deletion must also clear gPw.
// instance() then builds a new window, and w is reassigned so that later uses of w refer to a live
// window.
TEST_F(LayoutTest, ClosingClearsTheGlobalAndTheNextUseBuildsANewWindow)
{
    w->show();
    QPointer<PoseWindow> first(w);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(QKModule::gPw, nullptr);
    w = PoseWindow::instance();
    EXPECT_NE(w, nullptr);
    EXPECT_EQ(QKModule::gPw, static_cast<PoseWindowLink *>(w));
}

// For each of the four kind labels, the label is grabbed with its arrow hidden. The colour of the
// bottom-left pixel is taken as the background, and pixels of any other colour count as text ink.
TEST_F(LayoutTest, KindLabelsAndTheirArrowsDoNotOverlap)
{
    const std::array<PosePopupArrow *, 4> arrows{w->PopupArrow1(), w->PopupArrow2(), w->PopupArrow3(),
                                                 w->PopupArrow4()};
    for (int k = 0; k < 4; ++k) {
        QLabel *label = w->TeachLV(k);
        SCOPED_TRACE(label->text().toStdString());
        ASSERT_EQ(arrows[k]->parentWidget(), label);
        // The label drawn alone: no ink of its text may lie where its arrow stands.
        arrows[k]->hide();
        const QImage alone = label->grab().toImage();
        arrows[k]->show();
        // The arrow's geometry is in label coordinates, because the arrow is a child of the label,
        // as asserted above. It is widened one pixel to the left to catch text touching the arrow,
        // and clipped to the image so the loops stay inside.
        const QRect under = arrows[k]->geometry().adjusted(-1, 0, 0, 0) & alone.rect();
        // An arrow lying fully outside the label would leave nothing to scan, and the ink check
        // would pass with nothing checked, so an empty area fails the test instead.
        ASSERT_FALSE(under.isEmpty());
        int ink = 0;
        const QColor back = alone.pixelColor(0, alone.height() - 1);
        for (int y = under.top(); y <= under.bottom(); ++y)
            for (int x = under.left(); x <= under.right(); ++x)
                if (alone.pixelColor(x, y) != back)
                    ++ink;
        EXPECT_EQ(ink, 0);
        // And the text is there, beside or above the arrow, not clipped away.
        int text = 0;
        for (int y = 0; y < alone.height(); ++y)
            for (int x = 0; x < alone.width(); ++x)
                if (alone.pixelColor(x, y) != back)
                    ++text;
        // More than 20 differing pixels shows that text was drawn at all, and an advance no wider
        // than the label shows that the full string fits.
        EXPECT_GT(text, 20);
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
    }
}

TEST_F(LayoutTest, Screenshot)
{
    // The waits let the show and the target change paint before the grab. The only expectation is
    // that the image file was saved.
    w->show();
    QTest::qWait(50);
    w->TargetServoEnter(2);
    QTest::qWait(20);
    EXPECT_TRUE(w->grab().save(QStringLiteral("/tmp/pose.png")));
}

} // namespace

namespace {

TEST_F(LayoutTest, TabGoesThroughTheRowsInServoOrder)
{
    QStringList order;
    QWidget *start = w->LockCB(0);
    QWidget *f = start;
    do {
        // Only tab-focusable widgets of this window that carry an "index" property are kept, so
        // the list holds just the row controls, in tab order.
        if ((f->focusPolicy() & Qt::TabFocus) && f->window() == w && f->property("index").isValid())
            order << QStringLiteral("%1(%2)").arg(f->objectName()).arg(f->property("index").toInt());
        f = f->nextInFocusChain();
    } while (f && f != start && order.size() < 200);
    // The first six entries show five tab stops per row, so 24 rows give at least 120 entries.
    ASSERT_GE(order.size(), 120);
    EXPECT_EQ(order.mid(0, 6), QStringList({"LockCB(0)", "AdjEF(0)", "RotEF(0)", "RelaEF(0)", "TorqEF(0)", "LockCB(1)"}));
    // Index 60 = 5 × 12 is the first stop after twelve full rows, and index 119 = 5 × 24 − 1 is
    // the last stop of the twenty-fourth row.
    EXPECT_EQ(order.value(5 * 12), QStringLiteral("LockCB(13)"));  // R14 follows R12
    const qsizetype r16 = order.indexOf(QStringLiteral("AdjEF(15)"));
    ASSERT_GE(r16, 0);
    EXPECT_EQ(order.value(r16 + 4), QStringLiteral("LockCB(15)"));  // R16's box comes last in its row
    EXPECT_EQ(order.value(5 * 24 - 1), QStringLiteral("TorqEF(12)"));  // R13 ends the rows
}

} // namespace
