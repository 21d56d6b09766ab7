// Pose exchange (clipboard, motion text, program text, drops) and the undo history.

#include "PoseFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include "app/MyPicBtnClass.h"
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

namespace {

class ExchangeTest : public PoseFixture {
protected:
    // Runs before the window is opened, so it opens on these homes; with every home at 1500, a
    // relative value of 25 reads back as 1525.
    void beforeOpen() override
    {
        for (int i = 0; i < 24; ++i)
            CMDModule::gHm[i] = 1500;
        CMDModule::ResetHomeSet();
    }
    // Builds a tab-separated pose line: the fields "1", "P" and "DATA0001", then 24 servo values
    // with missing ones filled by "0", then "1" and a closing tab. That makes 3 + 24 + 1 = 28
    // tabs, the count checked further down; {"11", "22"} gives "1\tP\tDATA0001\t11\t22\t0\t…".
    static QString poseLine(const QStringList &values)
    {
        QString line = QStringLiteral("1\tP\tDATA0001\t");
        for (int i = 0; i < 24; ++i)
            line += values.value(i, QStringLiteral("0")) + u'\t';
        return line + QStringLiteral("1\t");
    }
    QStringList relatives() const
    {
        QStringList out;
        for (int i = 0; i < 24; ++i)
            out << rel(i);
        return out;
    }
    // Hands the data straight to the window's drop handler; the callers keep the data and delete
    // it themselves afterwards.
    void drop(QMimeData *data)
    {
        w->Event_DropObject(data);
    }
};

// Two copies carry the same servo values from the fourth field on, but a higher number at the end
// of the third. A paste then applies at once, so 1500 + 25 gives 1525, and it only queues the send
// without arming a typing pause.
TEST_F(ExchangeTest, CopyThenPasteRestoresThePoseWithOneSend)
{
    w->RelaEF(0)->setText(QStringLiteral("25"));
    w->RelaEF(23)->setText(QStringLiteral("-30"));
    ASSERT_TRUE(w->menuAction(QStringLiteral("EditCopy")));
    const QString first = QApplication::clipboard()->text();
    ASSERT_TRUE(w->menuAction(QStringLiteral("EditCopy")));
    const QString second = QApplication::clipboard()->text();
    EXPECT_EQ(first.section(u'\t', 3), second.section(u'\t', 3));
    EXPECT_LT(first.section(u'\t', 2, 2).mid(5).toInt(), second.section(u'\t', 2, 2).mid(5).toInt());

    w->RelaEF(0)->setText(QStringLiteral("0"));
    w->RelaEF(23)->setText(QStringLiteral("0"));
    // The zeros typed just above go through their typing pause first, and the queued send is
    // stopped, so the send seen after the paste can only come from the paste.
    flushPause();
    w->SliderTimer()->stop();
    ASSERT_TRUE(w->menuAction(QStringLiteral("EditPaste")));
    EXPECT_EQ(rel(0), QStringLiteral("25"));
    EXPECT_EQ(rel(23), QStringLiteral("-30"));
    EXPECT_EQ(gsv(0), 1525);  // applied at once as a bulk write
    EXPECT_TRUE(w->SliderTimer()->isActive());
    EXPECT_FALSE(w->EditSliderTimer()->isActive());
}

// On the clipboard the motion format is a name, separators, a count, then pose lines; only the
// first line (11, 22) is applied, never the 99s.
TEST_F(ExchangeTest, PastingACopiedMotionAppliesItsFirstPose)
{
    auto *data = new QMimeData;
    const QString motion = poseLine({"11", "22"}) + "\r\n" + poseLine({"99", "99"}) + "\r\n";
    data->setData(QStringLiteral("MyMO"), (QStringLiteral("walk<-- / -->1<-- / -->") + motion).toUtf8());
    QApplication::clipboard()->setMimeData(data);
    w->enableMenuItems();
    w->menuAction(QStringLiteral("EditPaste"));
    EXPECT_EQ(rel(0), QStringLiteral("11"));
    EXPECT_EQ(rel(1), QStringLiteral("22"));
}

// "X" keeps a servo's current value, blanks inside a value such as "- 4" still read as -4, a
// comment line is skipped, and only the first MOVE counts. Servos the MOVE does not reach keep
// their 7.
TEST_F(ExchangeTest, ProgramTextAppliesTheFirstMoveOnly)
{
    struct Case {
        const char *what;
        QString text;
        QStringList expectedStart;
    };
    const Case cases[] = {
        {"keep markers keep servos", QStringLiteral("MOVE(10,X,-5)"), {"10", "7", "-5", "7"}},
        {"blanks do not matter", QStringLiteral("MOVE( 12 , X , - 4 )"), {"12", "7", "-4", "7"}},
        {"comment first, second MOVE ignored", QStringLiteral(";start\r\nMOVE(1,2)\r\nMOVE(50,50)"), {"1", "2", "7", "7"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 4; ++i)
            w->RelaEF(i)->setText(QStringLiteral("7"));
        // Stopped here so that an active timer afterwards shows the apply itself queued the send.
        w->SliderTimer()->stop();
        w->DoApplyText(c.text);
        EXPECT_EQ(relatives().mid(0, 4), c.expectedStart);
        EXPECT_TRUE(w->SliderTimer()->isActive());
    }
}

// Text that is neither a program nor a pose moves no field and queues no send, but a program with
// no MOVE still queues one send.
TEST_F(ExchangeTest, TextsOfNoKindChangeNothing)
{
    w->RelaEF(0)->setText(QStringLiteral("7"));
    const QStringList before = relatives();
    w->SliderTimer()->stop();
    for (const QString &text : {QStringLiteral("1,2,3"), QString()}) {
        SCOPED_TRACE(text.toStdString());
        w->DoApplyText(text);
        w->DoApplyPose(text);
        EXPECT_EQ(relatives(), before);
        EXPECT_FALSE(w->SliderTimer()->isActive());
    }
    w->DoApplyProgram(QStringLiteral("WAIT(10)"));  // program without MOVE: still one send
    EXPECT_EQ(relatives(), before);
    EXPECT_TRUE(w->SliderTimer()->isActive());
}

// R1's "abc" stays in its field while its servo keeps home 1500; R2 applies normally, 1500 + 40 =
// 1540.
TEST_F(ExchangeTest, ANonNumericPoseValueStaysInItsFieldAndMovesNothing)
{
    w->DoApplyPose(poseLine({"abc", "40"}));
    EXPECT_EQ(rel(0), QStringLiteral("abc"));
    EXPECT_EQ(gsv(0), 1500);
    EXPECT_EQ(gsv(1), 1540);
    // The pose line written back never carries the leftover text.
    EXPECT_EQ(w->GetMotionData().section(u'\t', 3, 3), QStringLiteral("0"));
}

TEST_F(ExchangeTest, TabsBeforeProgramValuesNeverReachThePoseLine)
{
    // The servos already hold the values, so no field is rewritten by the pipeline.
    w->DoApplyText(QStringLiteral("MOVE(100,-50)"));
    // Records the first MOVE as a history entry, the one the step back below returns to.
    w->SliderTimer_Action();
    const int entries = int(w->mPoseData.size());
    w->DoApplyText(QStringLiteral("MOVE(\t100,\t-50\t,\t7)"));
    EXPECT_EQ(rel(0), QStringLiteral("100"));
    EXPECT_EQ(rel(1), QStringLiteral("-50"));
    EXPECT_EQ(rel(2), QStringLiteral("7"));
    w->SliderTimer_Action();

    // Whatever a field holds around its number, a pose line has 28 fields.
    w->RelaEF(3)->setText(QStringLiteral(" 8 "));
    const QString line = w->GetMotionData();
    EXPECT_EQ(line.count(u'\t'), 28);
    EXPECT_EQ(line.section(u'\t', 3, 6), QStringLiteral("100\t-50\t7\t8"));

    // One step back applies the pose as it was, not one shifted by a field.
    ASSERT_EQ(w->mPoseData.size(), entries + 1);
    EXPECT_EQ(w->mPoseData.last().count(u'\t'), 28);
    // Steps back to the entry recorded after the first MOVE, which had R3 and R4 at 0.
    w->DoUndoRedo(0);
    EXPECT_EQ(relatives().mid(0, 4), (QStringList{"100", "-50", "0", "0"}));
    EXPECT_EQ(gsv(2), 1500);
    flushPause();  // R4's typed 8 was overtaken by the step back
    EXPECT_EQ(gsv(3), 1500);
    EXPECT_EQ(rel(3), QStringLiteral("0"));
}

TEST_F(ExchangeTest, EmptyLinesAheadOfAPoseAreSkipped)
{
    // Each kind of leading line end is tried by paste and by drop; every servo is put back to 1500
    // first, so R2's -25 reads as 1475.
    for (const QString &lead : {QStringLiteral("\n"), QStringLiteral("\r\n\r\n"), QStringLiteral("\r")}) {
        SCOPED_TRACE(lead.toStdString());
        for (int i = 0; i < 24; ++i)
            bulkRot(i, QStringLiteral("1500"));
        auto *data = new QMimeData;
        data->setText(lead + poseLine({"15", "-25"}) + "\n");
        QApplication::clipboard()->setMimeData(data);
        w->menuAction(QStringLiteral("EditPaste"));
        EXPECT_EQ(relatives().mid(0, 3), (QStringList{"15", "-25", "0"}));
        EXPECT_EQ(gsv(1), 1475);
        auto *dropped = new QMimeData;
        dropped->setText(lead + poseLine({"16"}));
        drop(dropped);
        delete dropped;
        EXPECT_EQ(rel(0), QStringLiteral("16"));
    }
    // Nothing but line ends: no pose in it, nothing blanked.
    w->SliderTimer()->stop();
    w->DoApplyPose(QStringLiteral("\r\n\n"));
    EXPECT_EQ(rel(0), QStringLiteral("16"));
    EXPECT_FALSE(w->SliderTimer()->isActive());
}

TEST_F(ExchangeTest, UndoAfterHomeGoesBackToTheHomePose)
{
    // With no request counted as running, the home and undo commands are not dropped.
    ControllerWindow::instance()->mRequest = 0;
    w->RelaEF(0)->setText(QStringLiteral("120"));
    w->RelaEF(5)->setText(QStringLiteral("-60"));
    w->SliderTimer_Action();
    w->menuAction(QStringLiteral("ToolPoseHomeMenu"));
    EXPECT_EQ(relatives(), QStringList(24, QStringLiteral("0")));
    w->TargetServoEnter(2);
    ASSERT_TRUE(w->Event_KeyDown(QStringLiteral("f")));  // one nudge of R3
    w->EditSliderTimer_Action();
    w->SliderTimer_Action();
    EXPECT_EQ(gsv(2), 1510);

    // The first undo takes back only the +10 nudge of R3 and lands on the all-zero home pose. The
    // send in between records nothing, so the second undo reaches the 120 / -60 pose from before
    // going home.
    w->menuAction(QStringLiteral("EditUndo"));  // the nudge only
    EXPECT_EQ(relatives(), QStringList(24, QStringLiteral("0")));
    EXPECT_EQ(gsv(0), 1500);
    EXPECT_EQ(gsv(2), 1500);
    w->SliderTimer_Action();
    w->menuAction(QStringLiteral("EditUndo"));  // then going home
    EXPECT_EQ(rel(0), QStringLiteral("120"));
    EXPECT_EQ(rel(5), QStringLiteral("-60"));
}

// A value typed into an absolute field arms the typing pause; going home before it runs out means
// the 1800 is never applied.
TEST_F(ExchangeTest, HomeDropsAValueStillInItsTypingPause)
{
    w->RotEF(4)->setText(QStringLiteral("1800"));
    ASSERT_TRUE(w->EditSliderTimer()->isActive());
    w->DoGoHome();
    flushPause();
    EXPECT_EQ(gsv(4), 1500);
    EXPECT_EQ(rel(4), QStringLiteral("0"));
}

TEST_F(ExchangeTest, DropsOfTextAndFiles)
{
    auto *text = new QMimeData;
    text->setText(poseLine({"5"}));
    text->setUrls({QUrl::fromLocalFile(QStringLiteral("/nonexistent.txt"))});
    // The data carries both text and a file link to a missing file; the text is used.
    drop(text);  // text wins over the file
    EXPECT_EQ(rel(0), QStringLiteral("5"));
    delete text;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pose.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("MOVE(33,44)\r\n");
    f.close();
    auto *file = new QMimeData;
    file->setUrls({QUrl::fromLocalFile(path)});
    drop(file);
    delete file;
    EXPECT_EQ(rel(0), QStringLiteral("33"));
    EXPECT_EQ(rel(1), QStringLiteral("44"));

    const QString big = dir.filePath(QStringLiteral("big.txt"));
    QFile b(big);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    // One byte over the window's limit for dropped files, so the file is refused unread; a missing
    // file is refused too.
    ASSERT_TRUE(b.resize(PoseWindow::kMaxDroppedFile + 1));
    b.close();
    EXPECT_FALSE(w->DoApplyFile(big));
    EXPECT_FALSE(w->DoApplyFile(dir.filePath(QStringLiteral("missing.txt"))));
}

TEST_F(ExchangeTest, UndoHistoryStepsBackAndForwardAndForgetsTheFuture)
{
    // The bulk write applies R1 at once without arming a typing pause, and the direct send records
    // it as one history entry.
    auto send = [&](const char *value) {  // a change of R1 and the send that records it
        bulkRot(0, QString::fromLatin1(value));
        w->SliderTimer_Action();
    };
    send("1510");
    send("1520");
    send("1530");
    // The entry the window starts with plus the three sends gives 4 entries; the current index is
    // 3, the last one.
    ASSERT_EQ(w->mPoseData.size(), 4);
    EXPECT_EQ(w->mPoseNum, 3);
    EXPECT_TRUE(w->UndoRedoBtn(0)->isEnabled());
    EXPECT_FALSE(w->UndoRedoBtn(1)->isEnabled());

    w->menuAction(QStringLiteral("EditUndo"));
    w->SliderTimer_Action();
    w->menuAction(QStringLiteral("EditUndo"));
    w->SliderTimer_Action();
    EXPECT_EQ(w->mPoseNum, 1);
    EXPECT_EQ(gsv(0), 1510);
    EXPECT_TRUE(w->UndoRedoBtn(0)->isEnabled());
    EXPECT_TRUE(w->UndoRedoBtn(1)->isEnabled());
    EXPECT_EQ(w->mPoseData.size(), 4);  // steps record nothing

    // Sending after two steps back drops the entries ahead: entries 0 and 1 stay and the new one
    // becomes entry 2, holding 1590 - 1500 = 90.
    send("1590");
    EXPECT_EQ(w->mPoseData.size(), 3);
    EXPECT_EQ(w->mPoseNum, 2);
    EXPECT_EQ(w->mPoseData[2].section(u'\t', 3, 3), QStringLiteral("90"));
    EXPECT_FALSE(w->UndoRedoBtn(1)->isEnabled());

    // Redo at the last entry leaves the index where it is.
    w->DoUndoRedo(1);  // nothing after the last entry
    EXPECT_EQ(w->mPoseNum, 2);
}

} // namespace
