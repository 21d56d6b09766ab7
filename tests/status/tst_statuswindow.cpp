// The status window against the real controller window and the board simulator on a
// pseudo-terminal: what the user sees after each read and what went over the wire.

#include "app/Startup.h"
#include "app/WinPosClass.h"
#include "board/CMDModule.h"
#include "board/ControllerWindow.h"
#include "board/USBNotificationClass.h"
#include "boardsim/BoardSim.h"
#include "platform/Ui.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"
#include "status/StatusWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using boardsim::BoardSim;
using boardsim::Frame;

namespace {

// Runs the status window end to end against the controller window and a simulated board, checking
// both the shown texts and the frames the simulator recorded. The fixture starts the simulator,
// points the port globals at its device and replaces StatusWindow::microseconds with a clock the
// tests move by hand, so a once-a-second repeat happens only when a test adds 1e6 to clockUs.
// Tests click the window's buttons, wait for cw->mRequest to return to 0, and compare the recorded
// command letters in order. kC is the degree sign plus C that ends every temperature text.
const QString kC = QString(QChar(0x00B0)) + QLatin1Char('C');

// Reduces the recorded frames to their command letters so a whole request sequence can be compared
// as one list.
QList<QByteArray> lettersOf(const QList<Frame> &frames)
{
    QList<QByteArray> out;
    for (const Frame &f : frames)
        out.append(f.letters);
    return out;
}

// Counts the recorded frames whose letters match, for checks such as how many memory reads went
// out.
int countOf(const QList<Frame> &frames, const QByteArray &letters)
{
    return int(std::count_if(frames.begin(), frames.end(), [&](const Frame &f) { return f.letters == letters; }));
}

// Each test gets a fresh simulator, controller and status window. lw is a QPointer because closing
// the window deletes it, which the closing test reads through lw.isNull().
class StatusWindowTest : public ::testing::Test {
protected:
    BoardSim sim;
    USBNotificationClass notify;
    ControllerWindow *cw = nullptr;
    QPointer<StatusWindow> lw;
    // The hand-driven clock starts at five seconds; a test adds 1e6 to let one repeat interval
    // pass.
    double clockUs = 5e6;
    // Kept so TearDown can put the real clock back: microseconds is static, and the lambda set in
    // SetUp captures this fixture, so it must not outlive the test.
    std::function<double()> realClock = StatusWindow::microseconds;

    void SetUp() override
    {
        QString error;
        // Everything after this needs the simulator's device, so a failed start ends the test
        // here.
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        CMDModule::Initilize();
        PreferModule::gUsbNotify = &notify;
        // Both port globals name the simulator's device, so every read the windows send reaches
        // it.
        PreferModule::gPortName = sim.devicePath();
        PreferModule::gPort = SerialPortRef{sim.devicePath(), sim.devicePath()};
        // A hook that drops every text replaces the user-facing messages; one test swaps in a hook
        // that collects them.
        Platform::setMessageHook([](const QString &) {});
        StatusWindow::microseconds = [this] { return clockUs; };
        cw = ControllerWindow::instance();
        lw = StatusWindow::instance();
        lw->show();
    }

    void TearDown() override
    {
        // delete on a null pointer does nothing, so this also covers a window that already deleted
        // itself on closing.
        delete lw.data();
        delete cw;
        QKModule::gLw = nullptr;
        PreferModule::gUsbNotify = nullptr;
        Platform::setMessageHook({});
        StatusWindow::microseconds = realClock;
    }

    // Window content coordinates of a control, as the layout gives them.
    QRect placed(const QWidget *w) const
    {
        return QRect(w->mapTo(lw->centralWidget(), QPoint()), w->size());
    }
    // The tests treat mRequest 0 as no request pending; 200, 201 and 212 appear while an analog,
    // digital or memory read is in flight.
    bool waitIdle(int ms = 3000)
    {
        return QTest::qWaitFor([this] { return cw->mRequest == 0; }, ms);
    }
    bool waitFrames(int count, int ms = 3000)
    {
        return QTest::qWaitFor([&] { return sim.frames().size() >= count; }, ms);
    }
    // Connects first and then clears the record, so frame counts in the test exclude the connect
    // exchange.
    void connectAndForget()
    {
        ASSERT_TRUE(cw->CheckConnect());
        sim.clearRecord();
    }
};

// ---------------------------------------------------------------------------------------

TEST_F(StatusWindowTest, OpensOnceWithItsFrameAndOpeningTexts)
{
    // instance() hands back the window made in SetUp, and that window is registered as
    // QKModule::gLw.
    EXPECT_EQ(StatusWindow::instance(), lw.data());
    EXPECT_EQ(QKModule::gLw, static_cast<StatusWindowLink *>(lw.data()));
    EXPECT_EQ(lw->windowTitle(), QStringLiteral("Status Check"));
    // The content area is fixed at 900 × 490 with equal minimum and maximum sizes, so the window
    // can't be resized.
    EXPECT_EQ(lw->centralWidget()->size(), QSize(900, 490));
    EXPECT_EQ(lw->minimumSize(), lw->maximumSize());
    EXPECT_FALSE(lw->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(lw->mStartTime, 0);

    // Cards 0 to 23 are servos R1 to R24 and card 24 is the total, labelled AVE.; an index of 25
    // or −1 returns null.
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lw->rvLv(i)->text(), QStringLiteral("R%1").arg(i + 1));
        EXPECT_EQ(lw->denRyuEF(i)->text(), QStringLiteral("0mA"));
        EXPECT_EQ(lw->onDoEF(i)->text(), "0" + kC);
        EXPECT_EQ(lw->denAtsuEF(i)->text(), QStringLiteral("0.00V"));
        EXPECT_TRUE(lw->denRyuEF(i)->isReadOnly());
    }
    EXPECT_EQ(lw->rvLv(24)->text(), QStringLiteral("AVE."));
    EXPECT_EQ(lw->denRyuEF(24)->text(), QStringLiteral("0mA"));
    EXPECT_EQ(lw->onDoEF(24)->text(), "0" + kC);
    EXPECT_EQ(lw->denAtsuEF(24)->text(), QStringLiteral("0.00V"));
    EXPECT_EQ(lw->rvLv(25), nullptr);
    EXPECT_EQ(lw->D1EF(-1), nullptr);

    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(lw->D1EF(k)->text().isEmpty());
        // Digital fields 8, 13, 14 and 15 and analog fields 0 and 5 start hidden.
        EXPECT_EQ(lw->D1EF(k)->isVisible(), !(k == 8 || k >= 13));
    }
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lw->A1EF(i)->text(), QStringLiteral("0"));
        EXPECT_EQ(lw->A1EF(i)->isVisible(), !(i == 0 || i == 5));
    }
    for (int row : {0, 1}) {
        // Neither port row repeats at first, so its button is a plain push button until the box is
        // checked.
        EXPECT_FALSE(lw->ADInputCB(row)->isChecked());
        EXPECT_FALSE(lw->ADInputBB(row)->isCheckable());
        EXPECT_FALSE(lw->ADInputBB(row)->isChecked());
        EXPECT_EQ(lw->ADInputCB(row)->toolTip(), QStringLiteral("Continuation: Interval = 1sec."));
    }
    EXPECT_EQ(lw->Label3()->text(), QStringLiteral("Digital Port: "));
    EXPECT_EQ(lw->Label4()->text(), QStringLiteral("Analog Port: "));
    EXPECT_EQ(lw->Label5()->text(), QStringLiteral("State of Servo"));
    EXPECT_EQ(lw->StatusLinkBB()->text(), QStringLiteral("Acquire"));
    // All three repeat timers are single-shot 200 ms polls, idle until a repeat starts.
    for (QTimer *t : {lw->AInputTimer(), lw->DInputTimer(), lw->VdxTimer()}) {
        EXPECT_FALSE(t->isActive());
        EXPECT_TRUE(t->isSingleShot());
        EXPECT_EQ(t->interval(), 200);
    }

    // Rows 0 to 720 make 721 rows; the memory Acquire button stays disabled until a row is
    // selected.
    EXPECT_EQ(lw->vlb()->rowCount(), 721);
    EXPECT_FALSE(lw->vlb()->selectionModel()->hasSelection());
    EXPECT_FALSE(lw->VdxBB()->isEnabled());
    EXPECT_EQ(lw->VdxPM()->count(), 16);
    EXPECT_EQ(lw->VdxPM()->currentText(), QStringLiteral("User Select"));
}

TEST_F(StatusWindowTest, ControlsStandAtTheirPlaces)
{
    struct Case {
        const char *name;
        QWidget *w;
        QRect rect;
    };
    // Rectangles are in central-widget coordinates from placed(). Servo cards fill two 170-pixel
    // columns either side of Canvas1, which spans x 170 to 355, each card 25 pixels high; the
    // total card sits under the canvas.
    const Case cases[] = {
        {"PagePanel1", lw->PagePanel1(), {0, 0, 525, 395}},
        {"card R1", lw->StatusLinkPP(0), {355, 51, 170, 25}},
        {"R1 current", lw->denRyuEF(0), {355, 53, 53, 22}},
        {"R1 temperature", lw->onDoEF(0), {408, 53, 47, 22}},
        {"R1 voltage", lw->denAtsuEF(0), {455, 53, 46, 22}},
        {"R1 label", lw->rvLv(0), {501, 56, 24, 20}},
        {"card R6 on top", lw->StatusLinkPP(5), {355, 26, 170, 25}},
        {"card R12 between R9 and R10", lw->StatusLinkPP(11), {355, 271, 170, 25}},
        {"R12 label", lw->rvLv(11), {501, 276, 24, 20}},
        {"card R19", lw->StatusLinkPP(18), {0, 26, 170, 25}},
        {"R24 label", lw->rvLv(23), {0, 56, 24, 20}},
        {"R24 current", lw->denRyuEF(23), {24, 53, 53, 22}},
        {"R14 voltage", lw->denAtsuEF(13), {124, 328, 46, 22}},
        {"total card", lw->StatusLinkPP(24), {170, 356, 185, 26}},
        {"total current", lw->denRyuEF(24), {171, 358, 58, 22}},
        {"total label", lw->rvLv(24), {229, 361, 32, 20}},
        {"total temperature", lw->onDoEF(24), {261, 358, 47, 22}},
        {"total voltage", lw->denAtsuEF(24), {308, 358, 47, 22}},
        {"Canvas1", lw->Canvas1(), {170, 26, 185, 330}},
        {"StatusLinkBB", lw->StatusLinkBB(), {211, 326, 110, 22}},
        {"Label5", lw->Label5(), {201, 6, 120, 20}},
        {"PagePanel2", lw->PagePanel2(), {0, 403, 368, 40}},
        {"D1EF(15)", lw->D1EF(15), {200, 403, 20, 20}},
        {"D1EF(12)", lw->D1EF(12), {260, 403, 20, 20}},
        {"D1EF(0)", lw->D1EF(0), {340, 423, 20, 20}},
        {"digital box", lw->ADInputCB(1), {110, 413, 20, 20}},
        {"digital button", lw->ADInputBB(1), {132, 413, 60, 22}},
        {"Label3", lw->Label3(), {0, 416, 105, 20}},
        {"PagePanel3", lw->PagePanel3(), {0, 451, 450, 30}},
        {"A1EF(7)", lw->A1EF(7), {200, 456, 30, 20}},
        {"A1EF(1)", lw->A1EF(1), {380, 456, 30, 20}},
        {"analog box", lw->ADInputCB(0), {110, 456, 20, 20}},
        {"analog button", lw->ADInputBB(0), {132, 455, 60, 22}},
        {"Label4", lw->Label4(), {0, 459, 105, 20}},
        {"vlb", lw->vlb(), {534, 0, 360, 440}},
        {"Separator1", lw->Separator1(), {5, 396, 515, 4}},
        {"Separator2", lw->Separator2(), {5, 445, 515, 4}},
        {"Separator3", lw->Separator3(), {526, 0, 4, 490}},
        {"VdxPM", lw->VdxPM(), {542, 451, 204, 20}},
        {"VdxCB", lw->VdxCB(), {765, 454, 20, 20}},
        {"VdxBB", lw->VdxBB(), {792, 453, 70, 22}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.w, nullptr);
        EXPECT_EQ(placed(c.w), c.rect);
    }
    // Left card i stands level with right card 23 - i; no two cards of a column overlap.
    for (int i = 12; i < 24; ++i)
        EXPECT_EQ(placed(lw->StatusLinkPP(i)).top(), placed(lw->StatusLinkPP(23 - i)).top()) << i;
    // All 276 pairs among the 24 servo cards are checked for overlap.
    for (int a = 0; a < 24; ++a)
        for (int b = a + 1; b < 24; ++b)
            EXPECT_FALSE(placed(lw->StatusLinkPP(a)).intersects(placed(lw->StatusLinkPP(b)))) << a << "," << b;
}

TEST_F(StatusWindowTest, MemoryMapRowsStripesAndPresets)
{
    QTableWidget *list = lw->vlb();
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), QStringLiteral("Addr."));
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), QStringLiteral("Value"));
    EXPECT_EQ(list->horizontalHeaderItem(2)->text(), QStringLiteral("Contents"));
    EXPECT_EQ(list->item(720, 0)->text(), QStringLiteral("720"));
    EXPECT_EQ(list->item(720, 2)->text(), QStringLiteral("Communication buffer with the PC071"));
    // Even rows carry the stripe colour in all three columns and odd rows don't.
    for (int row : {0, 1, 2, 719, 720})
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(list->item(row, col)->background().color() == QColor(237, 243, 254), row % 2 == 0)
                << row << "," << col;

    // Pressing a heading never sorts.
    QTest::mouseClick(list->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(list->horizontalHeader()->sectionPosition(2) + 5, 5));
    EXPECT_EQ(list->item(0, 0)->text(), QStringLiteral("0"));
    EXPECT_EQ(list->item(1, 0)->text(), QStringLiteral("1"));

    // The Gyro preset selects its 20 rows and scrolls so that 388, the row above the first, is at
    // the top; with rows selected, the memory Acquire button is enabled.
    lw->VdxPM()->setCurrentIndex(10);  // Gyro
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    EXPECT_EQ(rows.size(), 20);
    EXPECT_TRUE(list->selectionModel()->isRowSelected(389, {}));
    EXPECT_TRUE(list->selectionModel()->isRowSelected(408, {}));
    EXPECT_FALSE(list->selectionModel()->isRowSelected(409, {}));
    EXPECT_EQ(list->rowAt(0), 388);
    EXPECT_TRUE(lw->VdxBB()->isEnabled());

    // "User Select" leaves the selection as it is.
    lw->VdxPM()->setCurrentIndex(0);
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 20);

    // A click on a cell puts the presets back on "User Select".
    lw->VdxPM()->setCurrentIndex(4);  // Count up Timer
    // The Count up Timer preset selects row 127 and scrolls 126 to the top, so the clicked cell is
    // on screen.
    EXPECT_EQ(list->rowAt(0), 126);
    const QRect cell = list->visualRect(list->model()->index(127, 2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(lw->VdxPM()->currentIndex(), 0);
    EXPECT_TRUE(list->selectionModel()->isRowSelected(127, {}));

    // Emptying the selection leaves row 0 selected and Acquire enabled.
    list->clearSelection();
    // The window reselects row 0 when the selection is emptied, so a memory read always has at
    // least one row.
    EXPECT_TRUE(list->selectionModel()->isRowSelected(0, {}));
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(lw->VdxBB()->isEnabled());
}

// ---------------------------------------------------------------------------------------

// Whether the whole text fits the field's text area (a line edit keeps 2 pixels on either
// side inside its frame and cuts a longer text on the left when it is right-aligned).
bool textFits(const QLineEdit *field, const QString &text)
{
    // contentsRect already leaves out the frame; the text margins and the 4 fixed pixels come off
    // its width, and a text wider than what remains would be cut.
    const QMargins m = field->textMargins();
    const int room = field->contentsRect().width() - m.left() - m.right() - 4;
    return field->fontMetrics().horizontalAdvance(text) <= room;
}

TEST_F(StatusWindowTest, TheWidestValuesFitTheirFieldsWithTheirUnits)
{
    // Every word at its largest (16383): 16383 mA, 16383 degrees and 163.83 V each, and
    // the total card's sum of 24 currents (393192 mA) with the averages.
    lw->SetStatusData(QByteArray(288, char(0xFF)));
    EXPECT_EQ(lw->denRyuEF(0)->text(), QStringLiteral("16383mA"));
    EXPECT_EQ(lw->onDoEF(0)->text(), QStringLiteral("16383") + kC);
    EXPECT_EQ(lw->denAtsuEF(0)->text(), QStringLiteral("163.83V"));
    EXPECT_EQ(lw->denRyuEF(24)->text(), QStringLiteral("393192mA"));
    // The loop runs to 25 so the total card's fields are checked too.
    for (int i = 0; i < 25; ++i) {
        SCOPED_TRACE(i);
        for (const QLineEdit *field : {lw->denRyuEF(i), lw->onDoEF(i), lw->denAtsuEF(i)}) {
            EXPECT_TRUE(textFits(field, field->text())) << field->objectName().toStdString() << " "
                                                        << field->text().toStdString();
            // Shown values take no focus from the keyboard, so none opens with a focus frame.
            EXPECT_FALSE(field->focusPolicy() & Qt::TabFocus);
        }
        EXPECT_LE(lw->rvLv(i)->fontMetrics().horizontalAdvance(lw->rvLv(i)->text()), lw->rvLv(i)->width());
    }
    // A four-digit current, the case that once lost its first digit.
    lw->denRyuEF(3)->setText(QStringLiteral("1050mA"));
    EXPECT_TRUE(textFits(lw->denRyuEF(3), lw->denRyuEF(3)->text()));
}

TEST_F(StatusWindowTest, TabLeavesTheMemoryList)
{
    lw->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(lw));
    // With a current cell set, Tab must move focus out of the table rather than step to the next
    // cell, and the current row stays 3.
    lw->vlb()->setFocus();
    lw->vlb()->setCurrentCell(3, 0);
    ASSERT_TRUE(lw->vlb()->hasFocus());
    QTest::keyClick(lw->vlb(), Qt::Key_Tab);
    EXPECT_FALSE(lw->vlb()->hasFocus());
    EXPECT_EQ(lw->vlb()->currentRow(), 3);
}

TEST_F(StatusWindowTest, AcquireReadsTheServoStatusIntoTheCards)
{
    // Distinct positions 700, 710 … 930 let every expected text be traced back to one board word.
    BoardSim::Positions board{};
    for (int i = 0; i < 24; ++i)
        board[i] = 700 + 10 * i;
    sim.setPositions(board);

    lw->StatusLinkBB()->click();
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return lw->denRyuEF(0)->text() != QStringLiteral("0mA"); }, 2000));
    const QList<Frame> frames = sim.frames();
    // One SV frame before and one after, with six CA requests between them, matching the six
    // groups of four servos that word() below assumes.
    EXPECT_EQ(lettersOf(frames), (QList<QByteArray>{"SV", "CA", "CA", "CA", "CA", "CA", "CA", "SV"}));

    // The simulated board answers each group with the positions from its first servo on.
    auto word = [&](int servo, int j) { return board[size_t((4 * (servo / 4) + 6 * (servo % 4) + j) % 24)]; };
    int currentSum = 0;
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lw->denRyuEF(i)->text(), QString::number(word(i, 2)) + "mA");
        EXPECT_EQ(lw->onDoEF(i)->text(), QString::number(word(i, 3)) + kC);
        EXPECT_EQ(lw->denAtsuEF(i)->text(), QString::number(word(i, 4) / 100.0, 'f', 2) + "V");
        currentSum += word(i, 2);
    }
    EXPECT_EQ(lw->denRyuEF(24)->text(), QString::number(currentSum) + "mA");
}

TEST_F(StatusWindowTest, AcquireIsIgnoredWhileAnotherRequestRuns)
{
    connectAndForget();
    // The withheld AI reply keeps the analog read pending at 200, so the status Acquire after it
    // sends no frame and the cards keep their opening 0mA.
    boardsim::Rule silent;
    silent.withhold = true;
    sim.setRule("AI", silent);
    lw->ADInputBB(0)->click();
    ASSERT_TRUE(waitFrames(1));
    EXPECT_EQ(cw->mRequest, 200);

    lw->StatusLinkBB()->click();
    QTest::qWait(100);
    EXPECT_EQ(lettersOf(sim.frames()), (QList<QByteArray>{"AI"}));
    EXPECT_EQ(lw->denRyuEF(0)->text(), QStringLiteral("0mA"));
}

TEST_F(StatusWindowTest, SingleInputReadsFillTheirRows)
{
    // The analog payload splits into eight three-character fields and the digital one into sixteen
    // characters stored in reverse: D1EF(15) gets the first character, 0, D1EF(8) the eighth, 7,
    // and D1EF(0) the last, F.
    sim.setAnalogPayload("101202303404505606707808");
    sim.setDigitalPayload("0123456789ABCDEF");

    lw->ADInputBB(0)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lw->A1EF(1)->text() == QStringLiteral("202"); }, 3000));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(lw->A1EF(0)->text(), QStringLiteral("101"));
    EXPECT_EQ(lw->A1EF(7)->text(), QStringLiteral("808"));

    lw->ADInputBB(1)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lw->D1EF(15)->text() == QStringLiteral("0"); }, 3000));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(lw->D1EF(0)->text(), QStringLiteral("F"));
    EXPECT_EQ(lw->D1EF(8)->text(), QStringLiteral("7"));

    // Only the last two frames are compared, since the record was not cleared before the first
    // click.
    EXPECT_EQ(lettersOf(sim.frames()).mid(lettersOf(sim.frames()).size() - 2), (QList<QByteArray>{"AI", "DI"}));
    EXPECT_EQ(lw->mStartTime, 0);  // single reads keep the grid where it is
    // Without the continuation box neither timer is started, even after its 200 ms interval has
    // passed.
    QTest::qWait(300);
    EXPECT_FALSE(lw->AInputTimer()->isActive());
    EXPECT_FALSE(lw->DInputTimer()->isActive());
}

TEST_F(StatusWindowTest, RepeatingRowsReadOnceASecondFromTheirOwnTimers)
{
    connectAndForget();
    sim.setAnalogPayload("111111111111111111111111");
    sim.setDigitalPayload("AAAAAAAAAAAAAAAA");

    // Both rows repeat: each second the analog reply chains the digital read, whose reply
    // must be shown, so it went out after the analog hand-over had ended.
    lw->ADInputCB(0)->click();
    lw->ADInputBB(0)->click();
    ASSERT_TRUE(lw->ADInputBB(0)->isChecked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return lw->A1EF(1)->text() == QStringLiteral("111"); }, 3000));
    // Waits for the analog timer to be armed with the link idle before enabling the digital row,
    // so that row's first read starts from a quiet link.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lw->AInputTimer()->isActive() && cw->mRequest == 0; }, 3000));
    lw->ADInputCB(1)->click();
    lw->ADInputBB(1)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lw->D1EF(0)->text() == QStringLiteral("A"); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lw->AInputTimer()->isActive() && cw->mRequest == 0; }, 3000));
    EXPECT_FALSE(lw->DInputTimer()->isActive());
    // Frames counted here; none may be added until the clock has moved a full second.
    const int before = int(sim.frames().size());

    // Before the second is over the timers only look at the clock.
    sim.setAnalogPayload("222222222222222222222222");
    sim.setDigitalPayload("BBBBBBBBBBBBBBBB");
    // 600 ms spans three 200 ms polls, yet no frame goes out because the test clock has not moved.
    QTest::qWait(600);
    EXPECT_EQ(sim.frames().size(), before);

    const double start = lw->mStartTime;
    clockUs += 1e6;
    ASSERT_TRUE(QTest::qWaitFor([&] { return lw->D1EF(0)->text() == QStringLiteral("B"); }, 3000));
    EXPECT_EQ(lw->A1EF(1)->text(), QStringLiteral("222"));
    EXPECT_EQ(lw->mStartTime, start + 1e6);  // the grid moves by exactly one second
    const QList<Frame> next = sim.frames().mid(before);
    EXPECT_EQ(lettersOf(next), (QList<QByteArray>{"AI", "DI"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lw->AInputTimer()->isActive(); }, 1000));
    EXPECT_FALSE(lw->DInputTimer()->isActive());  // the analog timer paces both rows

    // Releasing the analog row hands the pacing to the digital row.
    lw->ADInputBB(0)->click();
    EXPECT_FALSE(lw->AInputTimer()->isActive());
    EXPECT_TRUE(lw->DInputTimer()->isActive());
    // After clearing, the next frame is the only one recorded: the digital timer alone sends DI
    // once another second passes.
    sim.clearRecord();
    clockUs += 1e6;
    ASSERT_TRUE(waitFrames(1));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(lettersOf(sim.frames()), (QList<QByteArray>{"DI"}));
}

TEST_F(StatusWindowTest, MemoryRangeReadEndToEnd)
{
    // Rows 389 to 408 (the gyro preset) are the bytes 1900 to 1939.
    QByteArray memory;
    for (int w = 0; w < 20; ++w) {
        // Word 0 is 0xFFFF, which reads back as −1; every other word w holds w × 1000, stored low
        // byte first.
        const quint16 v = quint16(w == 0 ? 0xFFFF : w * 1000);
        memory.append(char(v & 0xFF));
        memory.append(char(v >> 8));
    }
    sim.setMemory(1900, memory);
    lw->VdxPM()->setCurrentIndex(10);
    // Row 388 lies outside the preset, so its marker must survive the read.
    lw->vlb()->item(388, 1)->setText(QStringLiteral("old"));

    lw->VdxBB()->click();
    // Row 389 shows "-" straight after the click, before any reply has come.
    EXPECT_EQ(lw->vlb()->item(389, 1)->text(), QStringLiteral("-"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lw->vlb()->item(408, 1)->text() != QStringLiteral("-"); }, 3000));
    ASSERT_TRUE(waitIdle());

    const QList<Frame> frames = sim.frames();
    // The 40 bytes come in four MD requests; their address fields, bytes 6 to 9 of each frame, are
    // compared as the simulator received them.
    ASSERT_EQ(countOf(frames, "MD"), 4);
    QList<QByteArray> addresses;
    for (const Frame &f : frames)
        if (f.letters == "MD")
            addresses.append(f.bytes.mid(6, 4));
    EXPECT_EQ(addresses, (QList<QByteArray>{"076<", "077<", "078<", "079<"}));
    EXPECT_EQ(lw->vlb()->item(389, 1)->text(), QStringLiteral("-1"));
    for (int w = 1; w < 20; ++w)
        EXPECT_EQ(lw->vlb()->item(389 + w, 1)->text(), QString::number(w * 1000)) << w;
    EXPECT_EQ(lw->vlb()->item(388, 1)->text(), QStringLiteral("old"));
    EXPECT_TRUE(lw->vlb()->item(409, 1)->text().isEmpty());
    // A read without the continuation box leaves VdxTimer stopped.
    EXPECT_FALSE(lw->VdxTimer()->isActive());
}

TEST_F(StatusWindowTest, MemoryRowsApartReadTheirRangeAndFillOnlyTheirRows)
{
    QTableWidget *list = lw->vlb();
    // Rows 5 and 12 are selected with a gap between them; their addresses are 1122 + 2 × 5 = 1132
    // and 1122 + 2 × 12 = 1146, holding 0x1234 = 4660 and 0x03E8 = 1000.
    list->selectRow(5);
    list->selectionModel()->select(list->model()->index(12, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sim.setMemory(1122 + 10, QByteArray("\x34\x12", 2));
    sim.setMemory(1122 + 24, QByteArray("\xE8\x03", 2));

    lw->VdxBB()->click();
    EXPECT_EQ(list->item(5, 1)->text(), QStringLiteral("-"));
    // Row 6 is unselected, so it gets no "-" marker even though the range read covers it.
    EXPECT_TRUE(list->item(6, 1)->text().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->item(12, 1)->text() != QStringLiteral("-"); }, 3000));
    EXPECT_EQ(countOf(sim.frames(), "MD"), 2);  // the second block is fetched but not used
    EXPECT_EQ(list->item(5, 1)->text(), QStringLiteral("4660"));
    EXPECT_EQ(list->item(12, 1)->text(), QStringLiteral("1000"));
    EXPECT_TRUE(list->item(6, 1)->text().isEmpty());
    // mSelected marks the rows that receive values out of the range read.
    EXPECT_EQ(lw->mSelected[5], true);
    EXPECT_EQ(lw->mSelected[6], false);
}

TEST_F(StatusWindowTest, ShortMemoryReplyShowsZeroPastItsEnd)
{
    // The text of a read of rows 127 and 128 that came back with only 6 hex digits.
    CMDModule::gAddressStart = 1376;
    CMDModule::gAddressLast = 1378;  // as if rows 127 and 128 were read
    lw->mSelected[127] = true;
    lw->mSelected[128] = true;
    // Row 127's characters 1000 give low byte 0x10 = 16; row 128 gets only 20, a low byte 0x20 =
    // 32 with the high byte counted as zero.
    lw->SetAddressData(QByteArray("100020"));
    EXPECT_EQ(lw->vlb()->item(127, 1)->text(), QStringLiteral("16"));
    EXPECT_EQ(lw->vlb()->item(128, 1)->text(), QStringLiteral("32"));
    // An empty text leaves nothing to read, so both selected rows show 0.
    lw->SetAddressData(QByteArray());
    EXPECT_EQ(lw->vlb()->item(127, 1)->text(), QStringLiteral("0"));
    EXPECT_EQ(lw->vlb()->item(128, 1)->text(), QStringLiteral("0"));
}

TEST_F(StatusWindowTest, RepeatingMemoryReadFollowsTheSecondAndEndsThePortRows)
{
    connectAndForget();
    lw->ADInputCB(0)->click();
    lw->ADInputBB(0)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lw->AInputTimer()->isActive() && cw->mRequest == 0; }, 3000));

    // 1376 holds row 127, the only row of the Count up Timer preset chosen next; checking VdxCB
    // turns VdxBB into a toggle.
    sim.setMemory(1376, QByteArray("\x05\x00", 2));
    lw->VdxPM()->setCurrentIndex(4);
    lw->VdxCB()->click();
    ASSERT_TRUE(lw->VdxBB()->isCheckable());
    lw->VdxBB()->click();
    ASSERT_TRUE(lw->VdxBB()->isChecked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return lw->vlb()->item(127, 1)->text() == QStringLiteral("5"); }, 3000));

    // The memory read released the analog row without counting as a press.
    EXPECT_TRUE(lw->ADInputCB(0)->isChecked());
    EXPECT_FALSE(lw->ADInputBB(0)->isChecked());
    EXPECT_FALSE(lw->AInputTimer()->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return lw->VdxTimer()->isActive(); }, 1000));

    // New memory value, then 400 ms with the clock still: two polls pass and no MD frame goes out.
    sim.setMemory(1376, QByteArray("\x06\x00", 2));
    const int before = countOf(sim.frames(), "MD");
    QTest::qWait(400);
    EXPECT_EQ(countOf(sim.frames(), "MD"), before);
    clockUs += 1e6;
    ASSERT_TRUE(QTest::qWaitFor([&] { return lw->vlb()->item(127, 1)->text() == QStringLiteral("6"); }, 3000));
    // The single AI frame is the one from the start; the analog row stayed released through the
    // memory repeats.
    EXPECT_EQ(countOf(sim.frames(), "AI"), 1);

    // Released: no further read.
    lw->VdxBB()->click();
    EXPECT_FALSE(lw->VdxBB()->isChecked());
    EXPECT_FALSE(lw->VdxTimer()->isActive());
    ASSERT_TRUE(waitIdle());
    const int after = countOf(sim.frames(), "MD");
    // Three more test seconds and two polls send no MD once the button is up.
    clockUs += 3e6;
    QTest::qWait(400);
    EXPECT_EQ(countOf(sim.frames(), "MD"), after);
}

TEST_F(StatusWindowTest, ClosingDropsRepliesAndTheNextOpeningStartsAfresh)
{
    connectAndForget();
    boardsim::Rule slow;
    // The AI reply is held back 150 ms so the window can be closed while the read is in flight.
    slow.delayMs = 150;
    sim.setRule("AI", slow);
    // A changed text shows that the next window is newly built rather than the old one shown
    // again.
    lw->denRyuEF(3)->setText(QStringLiteral("99mA"));
    lw->ADInputBB(0)->click();
    ASSERT_TRUE(waitFrames(1));
    lw->close();
    // Closing unregisters the window at once; after the link goes idle the window is gone, which
    // lw.isNull() shows.
    EXPECT_EQ(QKModule::gLw, nullptr);
    ASSERT_TRUE(waitIdle());  // the link finishes the read and is free again
    QTest::qWait(50);
    EXPECT_TRUE(lw.isNull());

    lw = StatusWindow::instance();
    EXPECT_EQ(QKModule::gLw, static_cast<StatusWindowLink *>(lw.data()));
    EXPECT_EQ(lw->denRyuEF(3)->text(), QStringLiteral("0mA"));
    EXPECT_EQ(lw->A1EF(1)->text(), QStringLiteral("0"));
}

TEST_F(StatusWindowTest, LauncherOpensTheOneWindow)
{
    // WinBB(4) opens the status window; two clicks must reuse the one instance with its 25mA text
    // and leave exactly one StatusWindow among the top-level widgets.
    Startup::registerWindows();
    lw->denRyuEF(0)->setText(QStringLiteral("25mA"));
    cw->WinBB(4)->click();
    cw->WinBB(4)->click();
    EXPECT_EQ(StatusWindow::instance(), lw.data());
    EXPECT_EQ(lw->denRyuEF(0)->text(), QStringLiteral("25mA"));  // shown again, not reset
    int windows = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        windows += qobject_cast<StatusWindow *>(w) != nullptr;
    EXPECT_EQ(windows, 1);
}

TEST_F(StatusWindowTest, StartUpGivesEveryWindowTheProgramIcon)
{
    // No icon is set before _EarlyStartup, so the icon checked afterwards comes from that call;
    // equal cache keys show both windows share the application's icon.
    ASSERT_TRUE(QApplication::windowIcon().isNull());
    Startup::_EarlyStartup();
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QSize size = icon.availableSizes().value(0);
    EXPECT_EQ(size.width(), size.height());
    for (QWidget *window : {static_cast<QWidget *>(lw.data()), static_cast<QWidget *>(cw)})
        EXPECT_EQ(window->windowIcon().cacheKey(), icon.cacheKey()) << window->objectName().toStdString();
}

TEST_F(StatusWindowTest, PositionIsRestoredOnOpenAndStoredOnEveryMove)
{
    // Closing first makes instance() build a new window, which takes its position from gWinStatus
    // when opened.
    lw->close();
    QTest::qWait(10);
    *PreferModule::gWinStatus = WinPosClass{};
    // The test expects this stored text to place the window at 120, 140.
    PreferModule::gWinStatus->ReadPos(QStringLiteral("120<-- / -->140<-- / -->900<-- / -->490<-- / -->0"));
    // With the preference file removed, the test can tell whether showing the window writes it.
    QFile::remove(PreferModule::AppPrefFile());

    lw = StatusWindow::instance();
    lw->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(lw->geometry().topLeft(), QPoint(120, 140));
    EXPECT_EQ(lw->centralWidget()->size(), QSize(900, 490));  // the size is never restored
    EXPECT_FALSE(QFile::exists(PreferModule::AppPrefFile()));  // showing it is no move

    // A move updates gWinStatus and writes the preference file, whose WinStatus entry starts with
    // the new left edge.
    lw->move(300, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(PreferModule::gWinStatus->mLeft, lw->geometry().left());
    EXPECT_EQ(PreferModule::gWinStatus->mTop, lw->geometry().top());
    QFile prefs(PreferModule::AppPrefFile());
    ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
    EXPECT_TRUE(prefs.readAll().contains("WinStatus=" + QByteArray::number(lw->geometry().left())));
}

TEST_F(StatusWindowTest, UncheckingWhileARepeatWaitsGivesOneMoreReadThenNone)
{
    connectAndForget();
    lw->ADInputCB(0)->click();
    lw->ADInputBB(0)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lw->AInputTimer()->isActive() && cw->mRequest == 0; }, 3000));
    // Unchecking the box while the timer waits makes the button a plain push button again, yet the
    // armed timer still sends one more AI after the next second, then stops.
    lw->ADInputCB(0)->click();
    EXPECT_FALSE(lw->ADInputBB(0)->isCheckable());
    EXPECT_FALSE(lw->ADInputBB(0)->isChecked());

    clockUs += 1e6;
    ASSERT_TRUE(QTest::qWaitFor([&] { return countOf(sim.frames(), "AI") == 2; }, 3000));
    ASSERT_TRUE(waitIdle());
    clockUs += 2e6;
    QTest::qWait(400);
    EXPECT_EQ(countOf(sim.frames(), "AI"), 2);
    EXPECT_FALSE(lw->AInputTimer()->isActive());
}

// Going online again (Go Home (Reconnect)) while the port rows repeat: the repeats wait for
// the link's own requests instead of replacing them, and a read that reopened the port
// after the disconnect does not keep the sequence from going online.
TEST_F(StatusWindowTest, ReconnectWithRepeatingReadsEndsOnline)
{
    StatusWindow::microseconds = realClock;  // the repeats follow the real second
    connectAndForget();
    lw->ADInputCB(0)->click();
    lw->ADInputBB(0)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return countOf(sim.frames(), "AI") >= 2; }, 4000));
    // The beep count is taken here so the reconnect can be checked to add no beep.
    const int beeps = Platform::beepCount();

    cw->DoReconnect();
    // The test treats step 3 with no request pending as the end of the reconnect sequence.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cw->mReconnectStep == 3 && cw->mRequest == 0; }, 15000));
    EXPECT_TRUE(CMDModule::gServoInited);
    EXPECT_EQ(notify.mStatus, 1);
    EXPECT_EQ(cw->indicatorPicture(), QStringLiteral("ZorvaneOnline"));
    EXPECT_EQ(Platform::beepCount(), beeps);

    QList<QByteArray> letters = lettersOf(sim.frames());
    // The last MR frame marks going online; the five requests after it must follow in this order,
    // with no AI between them.
    const qsizetype online = letters.lastIndexOf("MR");
    ASSERT_GE(online, 0);
    EXPECT_EQ(letters.mid(online, 6), (QList<QByteArray>{"MR", "HS", "SR", "TM", "GS", "TM"}));
}

TEST_F(StatusWindowTest, AReadThatGetsNoReplyStopsTheRepeats)
{
    connectAndForget();
    boardsim::Rule silent;
    silent.withhold = true;
    sim.setRule("AI", silent);
    lw->ADInputCB(0)->click();
    lw->ADInputBB(0)->click();
    ASSERT_TRUE(lw->ADInputBB(0)->isChecked());
    // The withheld reply keeps mRequest at 200 until the link gives up within the 8 s allowed;
    // then the button is released, the timer stopped and notify's status set to −1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cw->mRequest == 200; }, 2000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cw->mRequest == 0; }, 8000));
    EXPECT_FALSE(lw->ADInputBB(0)->isChecked());
    EXPECT_FALSE(lw->AInputTimer()->isActive());
    EXPECT_EQ(notify.mStatus, -1);
}

TEST_F(StatusWindowTest, ARepeatingReadReplacedByAnotherRequestReleasesItsButton)
{
    // The board answers the reads late, so another request can replace one in flight. Its
    // reply never comes, the repeats stop, and the button must come up to show it. A port
    // read replaced by the other port's read is no such case: that reply goes on pacing.
    connectAndForget();
    boardsim::Rule slow;
    // A 400 ms delay on every read keeps each one in flight long enough for another request to
    // take the link.
    slow.delayMs = 400;
    sim.setRule("AI", slow);
    sim.setRule("DI", slow);
    sim.setRule("MD", slow);

    lw->ADInputCB(0)->click();
    lw->ADInputBB(0)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cw->mRequest == 200; }, 2000));
    lw->ADInputBB(1)->click();  // a single digital read replaces the analog one
    // 201 shows the digital read took the link; the analog button stays down because a port read
    // replaced by the other port's read keeps pacing.
    EXPECT_EQ(cw->mRequest, 201);
    EXPECT_TRUE(lw->ADInputBB(0)->isChecked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return lw->AInputTimer()->isActive() && cw->mRequest == 0; }, 3000));
    EXPECT_TRUE(lw->ADInputBB(0)->isChecked());

    // Going home replaces the next analog read.
    clockUs += 1e6;
    ASSERT_TRUE(QTest::qWaitFor([&] { return cw->mRequest == 200; }, 3000));
    // Going home takes the link from the analog read in flight; its reply never comes, so the
    // button is released while the box keeps its check.
    cw->Cmd_GoHome();
    EXPECT_FALSE(lw->ADInputBB(0)->isChecked());
    EXPECT_TRUE(lw->ADInputCB(0)->isChecked());
    ASSERT_TRUE(waitIdle());
    const int reads = countOf(sim.frames(), "AI");
    // Two more test seconds and 600 ms of polling send no AI.
    clockUs += 2e6;
    QTest::qWait(600);
    EXPECT_EQ(countOf(sim.frames(), "AI"), reads);
    EXPECT_FALSE(lw->AInputTimer()->isActive());

    // A repeating memory read replaced by a port read, and one ended by a reset.
    lw->VdxPM()->setCurrentIndex(4);
    lw->VdxCB()->click();
    // Two cases, a port read replacing the memory read and a forced reset, must each release VdxBB
    // and stop VdxTimer.
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset);
        lw->VdxBB()->click();
        ASSERT_TRUE(lw->VdxBB()->isChecked());
        // 212 shows the memory read is in flight before it is replaced.
        ASSERT_TRUE(QTest::qWaitFor([&] { return cw->mRequest == 212; }, 2000));
        if (reset)
            cw->CommandForceReset();
        else
            lw->ADInputBB(1)->click();
        EXPECT_FALSE(lw->VdxBB()->isChecked());
        EXPECT_FALSE(lw->VdxTimer()->isActive());
        ASSERT_TRUE(waitIdle());
    }

    // Going offline closes the port under a port read that waits for its reply. The late
    // memory reply of the reset read comes first and goes nowhere.
    QTest::qWait(600);
    // A 1500 ms delay keeps the AI reply pending long enough for DoDisconnect to close the port
    // under it.
    boardsim::Rule slower;
    slower.delayMs = 1500;
    sim.setRule("AI", slower);
    lw->ADInputBB(0)->click();
    ASSERT_TRUE(lw->ADInputBB(0)->isChecked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return cw->mRequest == 200; }, 2000));
    cw->DoDisconnect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cw->mConnected; }, 3000));
    EXPECT_FALSE(lw->ADInputBB(0)->isChecked());
    EXPECT_FALSE(lw->AInputTimer()->isActive());
}

TEST_F(StatusWindowTest, EachPressOnAPortThatWillNotOpenIsToldOnce)
{
    QStringList messages;
    Platform::setMessageHook([&](const QString &text) { messages << text; });
    // A path that does not exist makes every attempt to open the port fail.
    PreferModule::gPort = SerialPortRef{"/dev/zorvane-no-such-port", "/dev/zorvane-no-such-port"};
    // Two Acquire presses in a row check that the message comes on each press, not just the first;
    // every press, whichever button, must give exactly one message naming the port.
    const std::function<void()> presses[] = {
        [&] { lw->StatusLinkBB()->click(); },
        [&] { lw->StatusLinkBB()->click(); },
        [&] { lw->ADInputBB(0)->click(); },
        [&] {
            lw->VdxPM()->setCurrentIndex(4);
            lw->VdxBB()->click();
        },
    };
    for (size_t i = 0; i < std::size(presses); ++i) {
        SCOPED_TRACE(i);
        messages.clear();
        presses[i]();
        QTest::qWait(50);
        ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
        EXPECT_TRUE(messages[0].contains("zorvane-no-such-port")) << messages[0].toStdString();
    }
    Platform::setMessageHook([](const QString &) {});
}

TEST_F(StatusWindowTest, Screenshot)
{
    // An empty block sets the servo cards to "-" and the Gyro preset selects rows, so the saved
    // image shows both.
    lw->SetStatusData(QByteArray());
    lw->VdxPM()->setCurrentIndex(10);
    QCoreApplication::processEvents();
    const QImage shot = lw->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    shot.save(QStringLiteral("/tmp/status.png"));
}

} // namespace
