// The sound window as the user meets it: its controls, the time fields, the speech and
// sound-file groups writing their files, and what Play puts on the wire to the board.

#include "app/LocalizeModule.h"
#include "board/CMDModule.h"
#include "board/ControllerWindow.h"
#include "board/USBNotificationClass.h"
#include "boardsim/BoardSim.h"
#include "OnlineWaitChecks.h"
#include "compiler/ProgClass.h"
#include "platform/SoundFile.h"
#include "platform/Speech.h"
#include "platform/Ui.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"
#include "sound/ClipPlayer.h"
#include "sound/SoundWindow.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QApplication>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolTip>
#include <QStyleOptionViewItem>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

using boardsim::BoardSim;

namespace {

// Drives the sound window through its accessors and action slots, with a fixture that routes every
// user message into a list and answers the open and save dialogs from fields, so each test can
// read what the user would be told. The window comes from SoundWindow::instance(); closing it and
// flushing deferred deletes gives a fresh one, which several tests use to rebuild it. Static
// helpers for times, play frames, programs and record names are checked by tables, and board tests
// read the frames that reach a BoardSim. tone() makes a mono 440 Hz sine of amplitude 8000 with
// rate times seconds samples, truncated to a whole count.
SoundFile::Clip tone(int rate, double seconds)
{
    SoundFile::Clip c;
    c.sampleRate = rate;
    c.channels = 1;
    for (qint64 i = 0; i < qint64(rate * seconds); ++i)
        c.samples.append(int16_t(8000 * std::sin(2 * M_PI * 440 * double(i) / rate)));
    return c;
}

// Writes the tone as a mono 16-bit WAV at 22050 Hz; the byte length is the sample count times 2
// because each int16_t sample takes two bytes, so 2.0 s gives 44100 samples and 88200 data bytes.
bool writeTone(const QString &path, double seconds)
{
    const SoundFile::Clip c = tone(22050, seconds);
    return SoundFile::writeWav(path, QByteArray(reinterpret_cast<const char *>(c.samples.constData()), c.samples.size() * 2),
                               c.sampleRate, 1, 16);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, which parseWav can then reject instead
    // of the test failing here.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fixture shared by all window tests; its fields hold what the hooks installed in SetUp record or
// answer.
class SoundWindowTest : public ::testing::Test {
protected:
    SoundWindow *w = nullptr;
    // Every text the window shows the user through the platform message hook, in order; tests
    // clear it between steps.
    QStringList messages;
    QTemporaryDir dir;
    // Path handed back by the save dialog; tests clear it to stand for a cancelled dialog.
    QString saveAnswer;
    // Each name the window proposed to the save dialog, so a test can check what was suggested.
    QStringList proposed;
    // Path handed back by the open dialog when the window asks for a sound file.
    QString openAnswer;

    void SetUp() override
    {
        CMDModule::Initilize();
        Platform::setMessageHook([this](const QString &t) { messages.append(t); });
        // The first lambda answers the open dialog; the second logs the proposed name before
        // returning the save answer.
        SoundWindow::setDialogs([this] { return openAnswer; },
                                [this](const QString &name) {
                                    proposed.append(name);
                                    return saveAnswer;
                                });
        w = SoundWindow::instance();
    }
    void TearDown() override
    {
        if (w)
            w->close();
        // The closed window is only deleted once deferred deletions run; flushing them here lets
        // the next test's instance() build a new window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Hooks are reset because their lambdas capture this fixture, which is gone after the
        // test.
        SoundWindow::setDialogs({}, {});
        Platform::setMessageHook({});
    }
    QRect windowRect(QWidget *c) const
    {
        // Maps the control's top-left into the central widget, so the expected rectangles are
        // measured inside the 375 x 360 client area, not the outer frame.
        return QRect(c->mapTo(w->centralWidget(), QPoint(0, 0)), c->size());
    }
};

} // namespace

// ---- the frame ----

TEST_F(SoundWindowTest, OpensAtItsDesignedPlacesWithItsInitialState)
{
    EXPECT_EQ(w->windowTitle(), "SOUND");
    EXPECT_EQ(w->centralWidget()->size(), QSize(375, 360));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());

    const struct {
        QWidget *control;
        QRect rect;
    } places[] = {
        {w->GroupBox1(), {15, 10, 340, 90}},     {w->Label1(), {25, 37, 30, 20}},
        {w->fnumPM(), {55, 34, 60, 22}},         {w->playBB(), {27, 64, 80, 22}},
        {w->timeLV(1), {274, 67, 75, 20}},       {w->timePM(1), {168, 65, 80, 20}},
        {w->timeUD(0), {254, 35, 13, 23}},       {w->TextToSoundGB(), {15, 111, 340, 120}},
        {w->soundEF(), {28, 135, 310, 50}},      {w->recordBB(), {268, 194, 70, 22}},
        {w->voicePM(), {30, 194, 140, 20}},      {w->GroupBox3(), {15, 240, 340, 105}},
        {w->soundMP(), {32, 282, 220, 16}},      {w->convertBB(), {175, 310, 160, 22}},
        {w->fnameLV(), {30, 263, 146, 18}},      {w->pasteBB(), {117, 312, 50, 18}},
    };
    for (const auto &p : places) {
        // Names the control in a failure, since the table rows otherwise look alike.
        SCOPED_TRACE(p.control->objectName().toStdString());
        EXPECT_EQ(windowRect(p.control), p.rect);
    }

    EXPECT_EQ(w->GroupBox1()->title(), "Play the sound file in TQMB");
    EXPECT_EQ(w->Label1()->text(), "No.: ");
    EXPECT_EQ(w->convertBB()->text(), "Convert to WAV for TQMB ");
    EXPECT_EQ(w->fnameLV()->text(), "not selected");
    EXPECT_EQ(w->timeLV(0)->text(), "sec (0)");
    EXPECT_EQ(w->timeLV(1)->text(), "sec (0)");
    // 59 entries: "0" followed by 6 through 63, which is 58 more.
    ASSERT_EQ(w->fnumPM()->count(), 59);
    EXPECT_EQ(w->fnumPM()->itemText(0), "0");
    EXPECT_EQ(w->fnumPM()->itemText(1), "6");
    EXPECT_EQ(w->fnumPM()->itemText(58), "63");
    EXPECT_EQ(w->fnumPM()->currentIndex(), 0);
    for (QPushButton *b : {w->convertBB(), w->cutBB(), w->copyBB(), w->pasteBB(), w->recordBB(), w->speechBB()})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(w->playBB()->isEnabled());
    EXPECT_FALSE(w->WaitOnlineTimer()->isActive());
    // 250 ms per tick; the online-wait test gives up on tick 161, after 160 ticks or 40 seconds.
    EXPECT_EQ(w->WaitOnlineTimer()->interval(), 250);

    // Opening again brings the same window; closing and opening gives a fresh one.
    QTest::keyClicks(w->soundEF(), "hi");
    EXPECT_EQ(SoundWindow::instance(), w);
    EXPECT_EQ(w->soundEF()->toPlainText(), "hi");
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = SoundWindow::instance();
    EXPECT_TRUE(w->soundEF()->toPlainText().isEmpty());
    EXPECT_FALSE(w->speechBB()->isEnabled());
}

// ---- times ----

TEST(SoundTimes, BlockCountsAndArrows)
{
    const struct {
        const char *text;
        int32_t blocks;
    } counts[] = {{"0", 0},     {"0.1", 2},     {"1", 21},  {"1.5", 32},         {"2", 42},   {"10", 214},
                  {"20", 429},  {"-1", -22},    {"3051", 65547}, {"abc", 0},     {"", 0},     {" 2x", 42},
                  {"inf", 0},   {"nan", 0},     {"1e999", 21}, {"99999999999", 2147483647}};
    for (const auto &c : counts) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SoundWindow::BlockCount(c.text), c.blocks);
    }
    const struct {
        const char *from;
        bool up;
        const char *to;
    } steps[] = {{"1.55", true, "1.6"}, {"1.55", false, "1.4"}, {"0.05", false, "0"}, {"0", false, "0"},
                 {"20", true, "20.1"},  {"2.9", true, "3"},      {"x", true, "0.1"}};
    for (const auto &s : steps) {
        SCOPED_TRACE(std::string(s.from) + (s.up ? " up" : " down"));
        EXPECT_EQ(SoundWindow::StepTime(s.from, s.up), QString(s.to));
    }
}

TEST_F(SoundWindowTest, TypingAndArrowsRewriteTheRowsLabel)
{
    // Setting the edit text alone rewrites the label: 1 s becomes 21 blocks.
    w->timePM(0)->setEditText("1");
    EXPECT_EQ(w->timeLV(0)->text(), "sec (21)");
    // The arrow control's up button is found as its child named "up" and clicked like a user
    // would.
    QTest::mouseClick(w->timeUD(1)->findChild<QWidget *>("up"), Qt::LeftButton);
    EXPECT_EQ(w->timePM(1)->currentText(), "0.1");
    EXPECT_EQ(w->timeLV(1)->text(), "sec (2)");
    // Two downs from 0.1: the first reaches 0 and the second stays there at the floor.
    w->timeUD_Down(1);
    w->timeUD_Down(1);
    EXPECT_EQ(w->timePM(1)->currentText(), "0");
    // Row 0's label is untouched by row 1's arrows, so each row rewrites only its own label.
    EXPECT_EQ(w->timeLV(0)->text(), "sec (21)");
}

// ---- the play frame and program ----

TEST(SoundPlayFormats, FrameAndProgram)
{
    CMDModule::Initilize();
    // After "*C01PL" come one 0, then start and duration as six uppercase hex digits each: 21 is
    // 000015 and 42 is 00002A.
    EXPECT_EQ(SoundWindow::PlayFrame(21, 42), QByteArray("*C01PL000001500002A\r\n"));
    EXPECT_EQ(SoundWindow::PlayFrame(0, 0), QByteArray("*C01PL") + QByteArray(13, '0') + "\r\n");
    // 65547 is 0x1000B, written as 01000B.
    EXPECT_EQ(SoundWindow::PlayFrame(65547, 1), QByteArray("*C01PL001000B000001\r\n"));
    // Counts the field cannot hold are brought into its range, so the frame keeps 21 bytes.
    EXPECT_EQ(SoundWindow::PlayFrame(-22, 0x1000000), QByteArray("*C01PL0000000FFFFFF\r\n"));

    // V0 holds the file number, V1 and V2 the low and high 16 bits of the start, V3 and V4 the
    // same halves of the duration.
    EXPECT_EQ(SoundWindow::PlayProgram("6", 21, 42), "V0=6\r\nV1=21\r\nV2=0\r\nV3=42\r\nV4=0\r\nSOUND\r\nWAIT(100)\r\n");
    // 65547 is 0x1000B, giving 11 and 1; -22 splits as two's complement into 65514 (0xFFEA) and
    // 65535 (0xFFFF).
    EXPECT_EQ(SoundWindow::PlayProgram("63", 65547, -22),
              "V0=63\r\nV1=11\r\nV2=1\r\nV3=65514\r\nV4=65535\r\nSOUND\r\nWAIT(100)\r\n");
}

// Adds a simulated board: the preferred port points at the simulator before the window exists, and
// the controller window's state is read to follow a play request.
class SoundBoardTest : public SoundWindowTest {
protected:
    BoardSim sim;
    USBNotificationClass notify;
    ControllerWindow *cw = nullptr;

    void SetUp() override
    {
        QString error;
        // A simulator that cannot start ends the test here, before any port is set.
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        // The notifier is a fixture member, so TearDown clears this global before the member is
        // destroyed.
        PreferModule::gUsbNotify = &notify;
        PreferModule::gPortName = sim.devicePath();
        PreferModule::gPort = SerialPortRef{sim.devicePath(), sim.devicePath()};
        SoundWindowTest::SetUp();
        cw = ControllerWindow::instance();
    }
    void TearDown() override
    {
        // The sound window is closed first, then the controller window it used is deleted.
        SoundWindowTest::TearDown();
        delete cw;
        PreferModule::gUsbNotify = nullptr;
    }
    void setTimes(const char *start, const char *duration)
    {
        // Setting both edit texts also recounts both rows' blocks, as the typing test shows.
        w->timePM(0)->setEditText(start);
        w->timePM(1)->setEditText(duration);
    }
};

TEST_F(SoundBoardTest, FileZeroSendsThePlayFrameAtOnce)
{
    setTimes("1", "2");
    QTest::mouseClick(w->playBB(), Qt::LeftButton);
    // Right after the click the controller window's request field reads 250, and it must fall back
    // to 0 within 3 s once the frame is out.
    EXPECT_EQ(cw->mRequest, 250);
    ASSERT_TRUE(sim.waitForFrames(1, 3000));
    EXPECT_EQ(sim.frames()[0].bytes, QByteArray("*C01PL000001500002A\r\n"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return cw->mRequest == 0; }, 3000));
    // File 0 sends its frame without running the online sequence, and no sound program is left
    // queued.
    EXPECT_FALSE(CMDModule::gOnlineInited);
    EXPECT_TRUE(w->mSoundPlayCode.isEmpty());
}

TEST_F(SoundBoardTest, EachPlayOnAPortThatWillNotOpenShowsTheLinksBoxOnce)
{
    // A port path that cannot exist, so every open fails and the message must name it.
    PreferModule::gPort = SerialPortRef{"/dev/zorvane-no-such-port", "/dev/zorvane-no-such-port"};
    setTimes("1", "2");
    // The play frame of file 0, then a sound program of file 6 on a board that was online.
    for (int file : {0, 0, 1, 1}) {
        SCOPED_TRACE(file);
        // Files 0 then 6, twice each; file 6 runs with the board marked as online, so it tries to
        // send its program at once.
        CMDModule::gServoInited = file != 0;
        w->fnumPM()->setCurrentIndex(file);
        messages.clear();
        QTest::mouseClick(w->playBB(), Qt::LeftButton);
        // A short wait lets queued events deliver any second message, which would fail the count
        // of one.
        QTest::qWait(50);
        ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
        EXPECT_TRUE(messages[0].contains("zorvane-no-such-port")) << messages[0].toStdString();
        EXPECT_EQ(cw->mRequest, 0);
    }
}

TEST_F(SoundBoardTest, FileSixRunsTheCompiledProgramInSlotTwo)
{
    CMDModule::gServoInited = true;
    setTimes("1", "2");
    w->fnumPM()->setCurrentIndex(1);
    w->playBB_Action();
    EXPECT_FALSE(CMDModule::gOnlineInited);

    ProgClass expected;
    expected.setProgress(nullptr);
    // The same program the window builds for file 6 with 1 s and 2 s, compiled here so its lines
    // are the frames to expect.
    expected.CompileExecute("V0=6\r\nV1=21\r\nV2=0\r\nV3=42\r\nV4=0\r\nSOUND\r\nWAIT(100)\r\n");
    QList<QByteArray> lines = expected.mLineCode;
    // Empty compiled lines are not sent to the board, so they are dropped before comparing.
    lines.removeAll(QByteArray());
    ASSERT_GE(lines.size(), 7);
    EXPECT_TRUE(expected.mErrCmt.isEmpty());
    const int n = int(lines.size());
    // n program lines, then the terminator frame and the run frame for slot 2.
    ASSERT_TRUE(sim.waitForFrames(n + 2, 5000));
    const QList<boardsim::Frame> frames = sim.frames();
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].bytes, lines[i]);
    }
    EXPECT_EQ(frames[n].bytes, expected.TERMINATED());
    EXPECT_EQ(frames[n + 1].bytes, QByteArray("*C01IP2\r\n"));
}

TEST_F(SoundBoardTest, OnlineWaitGivesUpAfterFortySecondsOnASilentBoard)
{
    // The simulator stops answering, so the online sequence never completes.
    silenceBoard(sim);
    CMDModule::gServoInited = false;
    CMDModule::gOnlineInited = false;
    w->fnumPM()->setCurrentIndex(1);
    w->playBB_Action();
    // Starting the wait sets the request field to 1000, the speed to 0 and the board info to
    // "dummy", and arms the 250 ms timer.
    EXPECT_EQ(cw->mRequest, 1000);
    EXPECT_EQ(CMDModule::gSpeed, 0);
    EXPECT_EQ(QKModule::gTQMBInfo, QByteArray("dummy"));
    EXPECT_TRUE(w->WaitOnlineTimer()->isActive());
    ASSERT_NO_FATAL_FAILURE(expectWaitGivesUpOnTick161(w, messages, cw));
    // After giving up, a short wait shows that no run frame ("IP") went out late.
    QTest::qWait(100);
    for (const boardsim::Frame &f : sim.frames())
        EXPECT_NE(f.letters, QByteArray("IP"));
}

TEST_F(SoundBoardTest, OnlineWaitEndsAsSoonAsTheLinkGivesUp)
{
    silenceBoard(sim);
    CMDModule::gServoInited = false;
    CMDModule::gOnlineInited = false;
    w->fnumPM()->setCurrentIndex(1);
    w->playBB_Action();
    // The helper asserts the wait stops as soon as the link gives up rather than running to its
    // tick limit.
    ASSERT_NO_FATAL_FAILURE(expectWaitEndsWithTheLink(w, messages, cw, sim));
}

TEST_F(SoundBoardTest, ProgramWaitsForTheOnlineSequenceThenRuns)
{
    CMDModule::gServoInited = false;
    CMDModule::gOnlineInited = false;
    w->fnumPM()->setCurrentIndex(1);
    w->playBB_Action();
    // With an answering board, the online sequence finishes and then the slot-2 run frame arrives
    // within 8 s.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const boardsim::Frame &f : sim.frames())
            if (f.bytes == "*C01IP2\r\n")
                return true;
        return false;
    }, 8000));
    // No message is shown on success, and the online flag is cleared again afterwards.
    EXPECT_FALSE(CMDModule::gOnlineInited);
    EXPECT_TRUE(messages.isEmpty());
}

// ---- text to sound ----

TEST_F(SoundWindowTest, SpeechAndRecordFollowTheText)
{
    QTest::keyClicks(w->soundEF(), "a");
    EXPECT_TRUE(w->speechBB()->isEnabled());
    EXPECT_TRUE(w->recordBB()->isEnabled());
    QTest::keyClick(w->soundEF(), Qt::Key_Backspace);
    EXPECT_FALSE(w->speechBB()->isEnabled());
    EXPECT_FALSE(w->recordBB()->isEnabled());
    QTest::keyClicks(w->soundEF(), "  ");
    // Text of spaces only still counts as text, so the buttons come back.
    EXPECT_TRUE(w->speechBB()->isEnabled());
}

TEST(SoundRecordNames, TextCleanUpAndNamesStayInTheirFolder)
{
    const struct {
        const char *text;
        const char *record;
    } texts[] = {{"Hello world.\n", "Hello world"}, {"Good bye..", "Good bye"}, {"a\r\nb\rc\nd", "a b c d"},
                 {"  x. ", "x"},                    {"", ""}};
    for (const auto &t : texts) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(SoundWindow::RecordText(t.text), QString(t.record));
    }
    // 300 characters are cut to 251.
    EXPECT_EQ(SoundWindow::RecordText(QString(300, 'a')).size(), 251);
    EXPECT_EQ(SoundWindow::ProposedName("Hello world"), "Hello worldSCR.txt");

    // A typed name never becomes a path, and never exceeds what a file name can hold.
    const QString sneaky = SoundWindow::ProposedName("../../etc/passwd\x01");
    EXPECT_FALSE(sneaky.contains('/'));
    EXPECT_EQ(QFileInfo(QDir("/tmp/box").filePath(sneaky)).absolutePath(), "/tmp/box");
    const QString wide = SoundWindow::ProposedName(QString(251, QChar(0x3042)));
    // 251 hiragana characters are 753 UTF-8 bytes; the name is cut so that, with "SCR.txt"
    // appended, it stays within 255 bytes.
    EXPECT_LE(wide.toUtf8().size(), 255);
    EXPECT_TRUE(wide.endsWith("SCR.txt"));

    // The board sound file is the file the dialog names; the speech and the temporary
    // file take other names beside it.
    const struct {
        const char *chosen;
        const char *aif, *scrWav;
    } names[] = {{"TalkSCR.txt", "Talk.aif", "TalkSCR.wav"},
                 {"talkscr.TXT", "talk.aif", "talkSCR.wav"},
                 {"Talk.wav", "Talk.aif", "TalkSCR.wav"},
                 {"Talk.wav.wav", "Talk.aif", "TalkSCR.wav"},
                 {"TALK.WAV", "TALK.aif", "TALKSCR.wav"},
                 {"Talk.aif", "Talk.aif.aif", "Talk.aifSCR.wav"},
                 {"TalkSCR.wav", "TalkSCR.aif", "TalkSCRSCR.wav"},
                 {"Talk", "Talk.aif", "TalkSCR.wav"}};
    for (const auto &n : names) {
        SCOPED_TRACE(n.chosen);
        const SoundWindow::RecordFiles f = SoundWindow::RecordFilesFor(QString("/tmp/box/") + n.chosen);
        EXPECT_TRUE(f.ok);
        EXPECT_EQ(f.scrTxt, QString("/tmp/box/") + n.chosen);
        EXPECT_EQ(f.aif, QString("/tmp/box/") + n.aif);
        EXPECT_EQ(f.scrWav, QString("/tmp/box/") + n.scrWav);
        // The temporary WAV never takes the name of the board file it is converted into.
        EXPECT_NE(f.scrWav, f.scrTxt);
    }
    const SoundWindow::RecordFiles climbing = SoundWindow::RecordFilesFor("/tmp/box/../../x.wav");
    // "/tmp/box/../../" resolves to the root folder, so the .aif lands there rather than in a
    // folder named by the dots.
    EXPECT_EQ(QFileInfo(climbing.aif).absolutePath(), "/");
    // A base of 250 bytes is refused; with SCR.wav added it would reach 257 bytes.
    EXPECT_FALSE(SoundWindow::RecordFilesFor(QString("/tmp/") + QString(250, 'n') + ".wav").ok);
}

TEST_F(SoundWindowTest, RecordWritesTheSpeechAndTheBoardFile)
{
    QString reason;
    // Without speech data there is nothing to record, so the test is skipped rather than failed.
    if (!Speech::shared()->available(&reason))
        GTEST_SKIP() << "speech data missing: " << reason.toStdString();
    w->soundEF()->setPlainText("Hello.\nGood bye..");
    QTextCursor c = w->soundEF()->textCursor();
    // Positions 7 to 17 select "Good bye..", the second line, since "Hello.\n" takes 7 characters.
    c.setPosition(7);
    c.setPosition(17, QTextCursor::KeepAnchor);
    w->soundEF()->setTextCursor(c);

    saveAnswer = dir.filePath("TalkSCR.txt");
    w->recordBB_Action();
    // The proposed name comes from the selection, not the whole text, with its trailing dots
    // dropped.
    EXPECT_EQ(proposed, QStringList{"Good byeSCR.txt"});
    // The file the dialog named is written, and the user is told where both files are.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(dir.filePath("TalkSCR.txt"))))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("Talk.aif"));
    messages.clear();
    EXPECT_TRUE(QFile::exists(dir.filePath("Talk.aif")));
    EXPECT_FALSE(QFile::exists(dir.filePath("TalkSCR.wav")));
    // Only the speech and the board file remain: the temporary WAV is removed after conversion.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"Talk.aif", "TalkSCR.txt"}));
    const SoundFile::WavInfo board = SoundFile::parseWav(readAll(dir.filePath("TalkSCR.txt")));
    ASSERT_TRUE(board.valid);
    // The board file is a WAV at 11025 Hz, mono and 8-bit despite its .txt name, and holds more
    // than a quarter second.
    EXPECT_EQ(board.sampleRate, 11025);
    EXPECT_EQ(board.channels, 1);
    EXPECT_EQ(board.bits, 8);
    EXPECT_GT(board.data.size(), 11025 / 4);

    // A second recording cannot replace the board file: the user is told where it went.
    w->recordBB_Action();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("TalkSCR.txt"));
    // The message names the board file, and the converted TalkSCR.wav stays beside it.
    EXPECT_TRUE(QFile::exists(dir.filePath("TalkSCR.wav")));

    // A cancelled dialog writes nothing; a busy synthesiser neither.
    saveAnswer.clear();
    w->recordBB_Action();
    saveAnswer = dir.filePath("OtherSCR.txt");
    Speech::shared()->setBusyForTest(true);
    // While the synthesiser reports busy, neither recording nor speaking writes the new speech
    // file.
    w->recordBB_Action();
    w->speechBB_Action();
    Speech::shared()->setBusyForTest(false);
    EXPECT_FALSE(QFile::exists(dir.filePath("Other.aif")));
}

TEST_F(SoundWindowTest, OpeningShowsTheVoiceInUseAndOnlyAPickChangesIt)
{
    // At least two voices are needed to pick one other than the current.
    if (w->voicePM()->count() < 2)
        GTEST_SKIP() << "fewer than two voices installed";
    Speech *speech = Speech::shared();
    // The program speaks English, the interface's language, and the menu shows that voice.
    const QList<Speech::Voice> voices = speech->voices();
    const auto voice = std::find_if(voices.begin(), voices.end(),
                                    [&](const Speech::Voice &v) { return v.identifier == speech->voice(); });
    ASSERT_NE(voice, voices.end());
    EXPECT_TRUE(voice->language == "en" || voice->language.startsWith("en-")) << voice->language.toStdString();
    EXPECT_EQ(w->voicePM()->currentData().toString(), speech->voice());

    // A pick changes the voice for the whole program; reopening shows the pick, unchanged.
    const int other = w->voicePM()->currentIndex() == 0 ? 1 : 0;
    w->voicePM()->setCurrentIndex(other);
    const QString picked = w->voicePM()->itemData(other).toString();
    EXPECT_EQ(speech->voice(), picked);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = SoundWindow::instance();
    // Rebuilding the window does not reset the shared voice, and its menu selects the picked one.
    EXPECT_EQ(speech->voice(), picked);
    EXPECT_EQ(w->voicePM()->currentData().toString(), picked);
}

// A row as the open list draws it, at the given width.
QImage paintRow(QAbstractItemView *list, const QModelIndex &index, int width)
{
    // Starts from the list's own palette and font, then clears selection, hover and focus so that
    // two renderings differ only by their width.
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.font = list->font();
    option.rect = QRect(0, 0, width, list->visualRect(index).height());
    option.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus);
    option.decorationSize = list->iconSize();
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    // A white background means unpainted pixels compare equal across both images.
    image.fill(Qt::white);
    QPainter painter(&image);
    list->itemDelegate()->paint(&painter, option, index);
    return image;
}

TEST_F(SoundWindowTest, TheOpenVoiceListShowsEveryNameWhole)
{
    // The installed voices plus names longer than any of them, as other engines give, in the
    // pop-up of each style at hand (a menu-like list or a plain list as wide as the box).
    const QString styleBefore = QApplication::style()->name();
    // Each style's combo pop-up is laid out differently, so both are checked when present.
    for (const QString &styleName : {QStringLiteral("Fusion"), QStringLiteral("Windows")}) {
        SCOPED_TRACE(styleName.toStdString());
        // A style name that is not available makes setStyle return null, and that style is
        // skipped.
        if (!QApplication::setStyle(styleName))
            continue;
        // The window is rebuilt so its controls are made under the new style.
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w = SoundWindow::instance();
        QComboBox *box = w->voicePM();
        {
            // Blocking signals while adding rows keeps a change of the current entry from setting
            // the speech voice.
            const QSignalBlocker block(box);
            box->addItem(QStringLiteral("English (Great Britain)"), QStringLiteral("test/en-gb"));
            box->addItem(QStringLiteral("Portuguese (Brazil) with a Very Long Variant Name"), QStringLiteral("test/pt"));
            for (int i = 0; i < 20; ++i)
                box->addItem(QStringLiteral("Voice %1").arg(i), QStringLiteral("test/%1").arg(i));
        }
        const QString current = Speech::shared()->voice();
        box->showPopup();
        QAbstractItemView *list = box->view();
        ASSERT_TRUE(list->isVisible());
        const int shown = list->viewport()->width();
        for (int row = 0; row < box->count(); ++row) {
            const QModelIndex index = box->model()->index(row, 0);
            SCOPED_TRACE(box->itemText(row).toStdString());
            // Drawn at its width, the row is what it is with all the room it could want:
            // nothing of the name is cut or replaced by an ellipsis.
            const QImage atItsWidth = paintRow(list, index, shown);
            // Rendered with 400 px to spare and cropped back; if the narrow rendering equals it,
            // leaving out the last 12 pixels of each, no text was cut or elided.
            const QImage withRoom = paintRow(list, index, shown + 400).copy(0, 0, shown - 12, atItsWidth.height());
            EXPECT_EQ(atItsWidth.copy(0, 0, shown - 12, atItsWidth.height()), withRoom);
        }
        box->hidePopup();
        // Opening the pop-up must not widen the box from its designed 140 px.
        EXPECT_EQ(box->width(), 140);  // the box itself keeps its place
        EXPECT_EQ(Speech::shared()->voice(), current);  // looking is no pick

        // Closed, the box shows a long name cut short and whole in its tip; a short one
        // needs no tip.
        const auto tipFor = [box](const QString &name) {
            const QSignalBlocker block(box);
            box->setCurrentIndex(box->findText(name));
            QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(box, &help);
            QToolTip::hideText();
            return box->toolTip();
        };
        const QString longName = QStringLiteral("Portuguese (Brazil) with a Very Long Variant Name");
        EXPECT_EQ(tipFor(longName), longName);
        EXPECT_EQ(tipFor(QStringLiteral("Voice 1")), QString());
    }
    QApplication::setStyle(styleBefore);
}

TEST_F(SoundWindowTest, SpeakingAloudWithoutASoundOutputIsReportedNotFatal)
{
    SoundFile::Clip played;
    // A playback hook that always fails, standing for a machine with no sound output.
    SoundOutput::setPlaybackHook([&](const SoundFile::Clip &c, QString *error) {
        played = c;
        *error = "There is no sound output to play through.";
        return false;
    });
    w->soundEF()->setPlainText("Hi");
    w->speechBB_Action();
    SoundOutput::setPlaybackHook({});
    // Without speech data nothing is rendered or played, so only then are the clip and message
    // checked.
    if (Speech::shared()->available()) {
        EXPECT_FALSE(played.isEmpty());
        EXPECT_EQ(messages, QStringList{"There is no sound output to play through."});
    }
}

// ---- sound file ----

TEST_F(SoundWindowTest, ChosenFileConvertsBesideItWithTheUsersCuts)
{
    const QString voice = dir.filePath("voice.wav");
    ASSERT_TRUE(writeTone(voice, 2.0));
    openAnswer = voice;
    QTest::mouseClick(w->selectBB(), Qt::LeftButton);
    EXPECT_EQ(w->fnameLV()->text(), "voice.wav");
    EXPECT_EQ(w->mPlayFile, voice);
    for (QPushButton *b : {w->convertBB(), w->cutBB(), w->copyBB(), w->pasteBB()})
        EXPECT_TRUE(b->isEnabled());
    ASSERT_TRUE(w->soundMP()->clip().has_value());
    // 2 s at 22050 Hz is 44100 frames.
    EXPECT_EQ(w->soundMP()->clip()->frames(), 44100);

    // Cut the first half, paste it twice at the end: 1 s + 2 x 1 s.
    w->soundMP()->setSelection(0, 22050);
    w->cutBB_Action();
    w->soundMP()->setSelection(22050, 0);
    w->pasteBB_Action();
    w->pasteBB_Action();
    // 22050 left plus two pastes of 22050 gives 66150 frames.
    EXPECT_EQ(w->soundMP()->clip()->frames(), 3 * 22050);

    // A leftover temporary file from before must not survive the conversion.
    QFile stale(dir.filePath("TempSCR.wav"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    w->convertBB_Action();
    // The user is told where the board file went.
    ASSERT_EQ(messages.size(), 1);
    // Native separators so the message shows the platform's own path form.
    EXPECT_EQ(messages[0], QString("The board sound file was saved as \"%1\".")
                               .arg(QDir::toNativeSeparators(dir.filePath("voiceSCR.txt"))));
    messages.clear();
    EXPECT_FALSE(QFile::exists(dir.filePath("TempSCR.wav")));
    const SoundFile::WavInfo board = SoundFile::parseWav(readAll(dir.filePath("voiceSCR.txt")));
    ASSERT_TRUE(board.valid);
    // 3 s at 11025 Hz with one byte per mono 8-bit frame is about 33075 bytes; 64 bytes of slack
    // allow for resampling.
    EXPECT_NEAR(board.data.size(), 3 * 11025, 64);
    // A 44-byte header plus 88200 bytes, exactly as writeTone wrote it.
    EXPECT_EQ(readAll(voice).size(), 44 + 2 * 44100);  // the source is never written

    // Converting again cannot replace the board file; the user is told.
    w->convertBB_Action();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("voiceSCR.txt"));
    // The temporary WAV from this refused conversion is left beside the existing board file.
    EXPECT_TRUE(QFile::exists(dir.filePath("TempSCR.wav")));
}

TEST_F(SoundWindowTest, ASourceNamedLikeTheTemporaryFileIsKept)
{
    const QString source = dir.filePath("TempSCR.wav");
    ASSERT_TRUE(writeTone(source, 0.5));
    const QByteArray before = readAll(source);
    // DoSetPlayFile loads a path directly, as the open dialog would.
    w->DoSetPlayFile(source);
    w->convertBB_Action();
    // A source bearing the temporary file's name is not overwritten or removed by the conversion.
    EXPECT_EQ(readAll(source), before);
    EXPECT_TRUE(SoundFile::parseWav(readAll(dir.filePath("TempSCRSCR.txt"))).valid);
}

TEST_F(SoundWindowTest, AFileWithoutSoundIsRefusedWithAMessage)
{
    const QString good = dir.filePath("a.wav");
    ASSERT_TRUE(writeTone(good, 0.2));
    w->DoSetPlayFile(good);
    QFile text(dir.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("hello");
    text.close();
    w->DoSetPlayFile(text.fileName());
    // Refusing a file also clears the one loaded before it: label, path, clip and buttons all go
    // back to the start state.
    EXPECT_EQ(w->fnameLV()->text(), "not selected");
    EXPECT_TRUE(w->mPlayFile.isEmpty());
    EXPECT_FALSE(w->soundMP()->clip().has_value());
    for (QPushButton *b : {w->convertBB(), w->cutBB(), w->copyBB(), w->pasteBB()})
        EXPECT_FALSE(b->isEnabled());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("\"notes.txt\" holds no sound")) << messages[0].toStdString();
    w->convertBB_Action();
    // Converting with no file writes nothing: only a.wav and notes.txt remain.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(SoundWindowTest, DroppingFilesOnTheGroupTakesTheFirst)
{
    const QString first = dir.filePath("first.wav");
    const QString second = dir.filePath("second.wav");
    ASSERT_TRUE(writeTone(first, 0.2));
    ASSERT_TRUE(writeTone(second, 0.2));
    // A drag enters, then drops, as the system delivers them.
    const auto dropAt = [this](QWidget *target, const QList<QUrl> &urls) {
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = target->mapTo(w, QPoint(20, 20));
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &drop);
        return enter.isAccepted();
    };
    EXPECT_TRUE(dropAt(w->GroupBox3(), {QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}));
    // Of the two dropped files only the first is loaded.
    EXPECT_EQ(w->fnameLV()->text(), "first.wav");

    // Outside the group nothing is taken.
    EXPECT_FALSE(dropAt(w->GroupBox1(), {QUrl::fromLocalFile(second)}));
    EXPECT_EQ(w->fnameLV()->text(), "first.wav");
}

TEST_F(SoundWindowTest, PasteBeforeAnyCutDoesNothing)
{
    const QString f = dir.filePath("a.wav");
    ASSERT_TRUE(writeTone(f, 0.2));
    w->DoSetPlayFile(f);
    const qint64 frames = w->soundMP()->clip()->frames();
    // Paste with nothing cut leaves the clip length as it was.
    w->pasteBB_Action();
    EXPECT_EQ(w->soundMP()->clip()->frames(), frames);
    w->soundMP()->setSelection(0, 100);
    // Copy stores the selection without changing the clip.
    w->copyBB_Action();
    w->pasteBB_Action();
    EXPECT_EQ(w->soundMP()->clip()->frames(), frames);
    ASSERT_TRUE(w->mMv.has_value());
    // The copied 100 frames are held in mMv for a later paste.
    EXPECT_EQ(w->mMv->frames(), 100);
}
