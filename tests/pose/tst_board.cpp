// What the pose window puts on the wire, through the real controller window and serial
// port, against the board simulator.

#include "PoseFixture.h"
#include "board/USBNotificationClass.h"
#include "boardsim/BoardSim.h"
#include "pose/PoseToolbar.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QScopeGuard>
#include <QToolButton>

using boardsim::BoardSim;
using boardsim::Frame;

namespace {

QList<QByteArray> lettersOf(const QList<Frame> &frames)
{
    QList<QByteArray> out;
    for (const Frame &f : frames)
        out.append(f.letters);
    return out;
}

// The 24 positions an angle frame carries.
QList<int> framePositions(const Frame &f)
{
    QList<int> out;
    const QByteArray codes = f.bytes.mid(6, 48);
    for (int i = 0; i + 1 < codes.size(); i += 2)
        out.append(AngleClass(codes.mid(i, 2)).Dv());
    return out;
}

QByteArray positionCodes()
{
    QByteArray out;
    for (int i = 0; i < 24; ++i)
        out += CMDModule::gSv[i]->HL();
    return out;
}

struct FakeSpeech : MySpeech {
    QStringList spoken;
    void SpeechText(const QString &text) override { spoken.append(text); }
};

class BoardTest : public PoseFixture {
protected:
    BoardSim sim;
    ControllerWindow *cw = nullptr;

    void beforeOpen() override
    {
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        PreferModule::gPortName = sim.devicePath();
        PreferModule::gPort = SerialPortRef{sim.devicePath(), sim.devicePath()};
        cw = ControllerWindow::instance();
        ASSERT_TRUE(cw->CheckConnect());
        QKModule::gTQMBInfo = "A01MR+ZRV-CTRL V1.00";
        // The link counts as online once the board has answered on the open port.
        cw->Cmd_Torque(true);
        ASSERT_TRUE(waitIdle());
        ASSERT_TRUE(cw->boardOnline());
        sim.clearRecord();
    }
    void TearDown() override
    {
        PoseFixture::TearDown();
        PoseWindow::gSpeech = nullptr;
        delete cw;
    }
    bool waitIdle(int ms = 10000)
    {
        return QTest::qWaitFor([this] { return cw->mRequest == 0; }, ms);
    }
    bool waitFrames(int count, int ms = 10000)
    {
        return QTest::qWaitFor([&] { return sim.frames().size() >= count; }, ms);
    }
};

TEST_F(BoardTest, TypedValueIsSentOnceAfterThePauseAndTheSendDelay)
{
    sim.clearRecord();
    QElapsedTimer clock;
    clock.start();
    w->RotEF(0)->setText(QStringLiteral("16"));
    w->RotEF(0)->setText(QStringLiteral("1600"));
    QTest::qWait(700);
    if (clock.elapsed() < 1000) {  // a loaded machine may oversleep past the send
        EXPECT_TRUE(sim.frames().isEmpty());
    }
    ASSERT_TRUE(waitFrames(1, 10000));
    // 800 ms pause, then 250 ms send delay; Qt's coarse timers may each fire up to 5% early.
    EXPECT_GE(clock.elapsed(), (800 + 250) * 95 / 100);
    ASSERT_TRUE(waitIdle());
    QTest::qWait(300);
    const QList<Frame> frames = sim.frames();
    ASSERT_EQ(lettersOf(frames), QList<QByteArray>{"SS"});
    EXPECT_EQ(frames[0].bytes, "*C01SS" + positionCodes() + "\r\n");
    EXPECT_EQ(sim.positions()[0], 1600);
    EXPECT_EQ(w->mPoseData.size(), 2);  // the sent pose is in the history
}

TEST_F(BoardTest, TypingIntoAKneeWithTheLinkOnSendsBothKneesTogether)
{
    PreferModule::gUseDLinkKnee = true;
    const int home9 = CMDModule::gHm[8], home12 = CMDModule::gHm[11];
    struct Case {
        const char *what;
        PoseField *field;
        QString typed;
        int rel9;
    };
    const Case cases[] = {
        {"relative field of R9", w->RelaEF(8), QStringLiteral("120"), 120},
        {"absolute field of R12", w->RotEF(11), QString::number(home12 + 60), -60},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(waitIdle());
        sim.clearRecord();
        c.field->setText(QString());
        c.field->setFocus();
        QTest::keyClicks(c.field, c.typed);
        QElapsedTimer sinceLastKey;
        sinceLastKey.start();
        QTest::qWait(500);
        if (sinceLastKey.elapsed() < 800) {  // still in the typing pause (unless the machine overslept)
            EXPECT_TRUE(sim.frames().isEmpty());
        }
        ASSERT_TRUE(waitFrames(1, 10000));
        ASSERT_TRUE(waitIdle());
        QTest::qWait(1200);  // anything still on its way
        const QList<Frame> frames = sim.frames();
        ASSERT_FALSE(frames.isEmpty());
        for (const Frame &f : frames) {
            ASSERT_EQ(f.letters, "SS");
            const QList<int> p = framePositions(f);
            ASSERT_EQ(p.size(), 24);
            EXPECT_EQ(p[8] - home9, -(p[11] - home12)) << "the knees out of step in a frame";
        }
        EXPECT_EQ(framePositions(frames.last())[8], home9 + c.rel9);
        EXPECT_EQ(framePositions(frames.last())[11], home12 - c.rel9);
        EXPECT_EQ(frames.last().bytes, "*C01SS" + positionCodes() + "\r\n");
    }
    PreferModule::gUseDLinkKnee = false;
}

TEST_F(BoardTest, UndoAfterHomeAndANudgeSendsTheHomePose)
{
    bulkRot(0, QStringLiteral("1800"));
    bulkRot(6, QStringLiteral("1200"));
    w->SliderTimer_Action();
    ASSERT_TRUE(waitIdle());
    w->menuAction(QStringLiteral("ToolPoseHomeMenu"));
    ASSERT_TRUE(waitIdle());
    QByteArray home;
    for (int i = 0; i < 24; ++i)
        home += AngleClass(CMDModule::gHm[i]).HL();

    w->TargetServoEnter(2);
    ASSERT_TRUE(w->Event_KeyDown(QStringLiteral("f")));  // one nudge of R3, sent
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.positions()[2] == CMDModule::gHm[2] + 10; }, 10000));
    ASSERT_TRUE(waitIdle());
    QTest::qWait(300);
    sim.clearRecord();
    w->menuAction(QStringLiteral("EditUndo"));
    ASSERT_TRUE(waitFrames(1));
    EXPECT_EQ(sim.frames()[0].bytes, "*C01SS" + home + "\r\n");
}

TEST_F(BoardTest, ToolbarCommandsGoOnTheWire)
{
    w->ButtonEnableDisable();
    ASSERT_TRUE(w->mTorqueOnItem->isEnabled());
    ASSERT_TRUE(w->mOnlineItem->isChecked());
    struct Case {
        QAction *item;
        QList<QByteArray> letters;
        QByteArray firstFrame;
    };
    const Case cases[] = {
        {w->mTorqueOnItem, {"GS"}, "*C01GS" + QByteArray(24, '1') + "\r\n"},
        {w->mTorqueOffItem, {"GS"}, "*C01GS" + QByteArray(24, '0') + "\r\n"},
        {w->mReadPosItem, {"SR"}, "*C01SR\r\n"},
        {w->mHomeItem, {"TM", "HS", "SS", "TM"}, "*C01TM1\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item->objectName().toStdString());
        sim.clearRecord();
        c.item->trigger();
        ASSERT_TRUE(waitIdle());
        ASSERT_TRUE(waitFrames(int(c.letters.size())));
        EXPECT_EQ(lettersOf(sim.frames()), c.letters);
        EXPECT_EQ(sim.frames()[0].bytes, c.firstFrame);
    }
    for (int i = 0; i < 24; ++i)  // go home reset the fields first
        EXPECT_EQ(w->RelaEF(i)->text(), QStringLiteral("0"));
}

TEST_F(BoardTest, CommandsGivenWhileARequestRunsAreDropped)
{
    bulkRot(0, QStringLiteral("1111"));
    sim.clearRecord();
    cw->mRequest = 999;  // a request of its own is running
    w->DoTorque(true);
    w->DoReadPos();
    w->DoGoHome();
    w->SpeedBB_Action(1);
    EXPECT_EQ(w->RotEF(0)->text(), QStringLiteral("1111"));  // go home did not even reset
    EXPECT_EQ(CMDModule::gSpeed, 2);                          // the flag is still stored
    w->SliderTimer()->start();
    QTest::qWait(400);
    EXPECT_TRUE(w->SliderTimer()->isActive());  // the send keeps waiting
    EXPECT_TRUE(sim.frames().isEmpty());
    cw->mRequest = 0;
    ASSERT_TRUE(waitFrames(1, 10000));
    EXPECT_EQ(lettersOf(sim.frames()), QList<QByteArray>{"SS"});
}

TEST_F(BoardTest, TorqueHoldBoxSendsThePatternASecondLater)
{
    sim.clearRecord();
    QElapsedTimer clock;
    clock.start();
    w->LockCB(2)->click();
    QTest::qWait(600);
    if (clock.elapsed() < 1000) {
        EXPECT_TRUE(sim.frames().isEmpty());
    }
    ASSERT_TRUE(waitFrames(1, 10000));
    QByteArray pattern(24, '1');
    pattern[2] = '0';
    EXPECT_EQ(sim.frames()[0].bytes, "*C01GS" + pattern + "\r\n");
    EXPECT_EQ(CMDModule::gTorqueOnOffData, pattern);
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(w->LockCB(2)->isChecked());
    EXPECT_FALSE(w->TorqueOnOffTimer()->isActive());  // the board's echo armed nothing
}

TEST_F(BoardTest, SpeedButtonsStayExclusiveAndSend)
{
    sim.clearRecord();
    w->SpeedBB(1)->click();
    EXPECT_FALSE(w->SpeedBB(0)->isChecked());
    EXPECT_TRUE(w->SpeedBB(1)->isChecked());
    EXPECT_EQ(CMDModule::gSpeed, 2);
    ASSERT_TRUE(waitIdle());
    w->SpeedBB(1)->click();  // already down: stays down, sends again
    EXPECT_TRUE(w->SpeedBB(1)->isChecked());
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(waitFrames(2));
    EXPECT_EQ(sim.frames()[0].bytes, QByteArray("*C01TM1\r\n"));
    EXPECT_EQ(sim.frames()[1].bytes, QByteArray("*C01TM1\r\n"));
}

TEST_F(BoardTest, TeachingCountsDownSpeaksAndReadsThePoseBack)
{
    FakeSpeech speech;
    PoseWindow::gSpeech = &speech;
    PreferModule::gTeachingTime = 1;
    QByteArray preset(24, '1');
    preset[0] = '0';
    PreferModule::gTeachingPriset[0][0] = preset;
    w->ButtonEnableDisable();
    sim.clearRecord();

    w->mTeachItem->trigger();
    EXPECT_FALSE(w->mTeachItem->isEnabled());
    EXPECT_FALSE(w->LockCB(0)->isChecked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->CountTeachingLV()->isVisible() || !speech.spoken.isEmpty(); }, 10000));
    EXPECT_EQ(speech.spoken.value(0), QStringLiteral("1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.frames().size() >= 6; }, 10000));
    EXPECT_EQ(lettersOf(sim.frames()), (QList<QByteArray>{"SR", "GS", "SG", "SS", "GS", "SR"}));
    EXPECT_EQ(sim.frames()[1].bytes, "*C01GS" + preset + "\r\n");
    // "1" at the start, "0" from the first tick on (a badly delayed tick may miss it).
    EXPECT_TRUE(speech.spoken == QStringList({"1", "0"}) || speech.spoken == QStringList({"1"}))
        << speech.spoken.join(u',').toStdString();
    EXPECT_TRUE(w->CountTeachingLV()->isHidden());
    EXPECT_TRUE(w->mTeachItem->isEnabled());
}

// The pose editor's Online answered by a refusal or by bytes that are not the board's
// acknowledgement: the online sequence stops there, the button does not stay pushed, and the
// user is told once, naming the port.
TEST_F(BoardTest, OnlineRefusedOrAnsweredWithGarbageIsToldOnce)
{
    constexpr int kLateMs = 4000;  // how late a loaded machine may fire a timer
    // The connection status, which the link refreshes the editor's buttons from.
    USBNotificationClass notify;
    PreferModule::gUsbNotify = &notify;
    const auto noStatus = qScopeGuard([] { PreferModule::gUsbNotify = nullptr; });
    struct Case {
        const char *what;
        QByteArray letters;  // the frame answered badly
        QByteArray reply;
        QString says;
        int frames;  // what went out, the badly answered frame last
    };
    const Case cases[] = {
        {"the info query refused", "MR", QByteArray("\x15\r\n"), QStringLiteral("refused to go online"), 1},
        {"the info query answered with garbage", "MR", QByteArray("?#\xff garbage\r\n"),
         QStringLiteral("something other than its acknowledgement"), 1},
        {"a later step refused", "SR", QByteArray("\x15\r\n"), QStringLiteral("refused to go online"), 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sim.clearRules();
        if (cw->mConnected)
            w->mOnlineItem->trigger();  // offline first
        ASSERT_TRUE(QTest::qWaitFor([&] { return !cw->linkUp() && cw->mRequest == 0; }, 1500 + kLateMs));
        ASSERT_FALSE(w->mOnlineItem->isChecked());
        messages.clear();
        sim.clearRecord();
        boardsim::Rule bad;
        bad.replaceWith = c.reply;
        sim.setRule(c.letters, bad);

        w->mOnlineItem->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 3000 + kLateMs));
        ASSERT_TRUE(waitIdle());
        QTest::qWait(200);  // no second box follows
        ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
        EXPECT_TRUE(messages[0].contains(c.says)) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(sim.devicePath())) << messages[0].toStdString();
        EXPECT_FALSE(cw->boardOnline());
        EXPECT_FALSE(CMDModule::gServoInited);
        EXPECT_FALSE(w->mOnlineItem->isChecked());
        EXPECT_FALSE(w->mTorqueOnItem->isEnabled());
        ASSERT_EQ(sim.frames().size(), c.frames) << "nothing goes out after the bad answer";
        EXPECT_EQ(sim.frames().last().letters, c.letters);
    }

    // A good answer afterwards goes online as ever.
    sim.clearRules();
    messages.clear();
    w->mOnlineItem->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return CMDModule::gServoInited && cw->mRequest == 0; }, 3000 + kLateMs));
    EXPECT_TRUE(w->mOnlineItem->isChecked());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

class NoBoardTest : public PoseFixture {};

TEST_F(NoBoardTest, OnlineButtonIsReleasedWhenThereIsNoPortToOpen)
{
    const auto port = PreferModule::gPort;
    ControllerWindow *cw = ControllerWindow::instance();
    for (const std::optional<SerialPortRef> &p :
         {std::optional<SerialPortRef>{}, std::optional<SerialPortRef>{SerialPortRef{"/nonexistent/tty", "/nonexistent/tty"}}}) {
        PreferModule::gPort = p;
        w->mOnlineItem->setChecked(false);
        w->mOnlineItem->trigger();  // pushes the button, then asks to go online
        EXPECT_FALSE(cw->mConnected);
        EXPECT_FALSE(w->mOnlineItem->isChecked());
    }
    PreferModule::gPort = port;
    // The link window made here goes too: left behind, it would try the port for the tests
    // that follow and tell about it in message boxes nobody answers.
    delete cw;
}

} // namespace
