// The compile progress window, driven by real compilations: what it shows, its Abort
// button (pressed with a mouse click while the event loop runs inside a compilation), and
// its close one second after the end.

#include "CompilerTestSupport.h"

#include "compiler/PrgWin.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>

using namespace compilertest;

namespace {

// Watches what a widget paints: how often, and what the label held or the bar stood at
// when it last painted, which is what the user sees on screen.
class PaintWatch : public QObject {
public:
    int paints = 0;
    QString lastText;
    int lastValue = -1;

    explicit PaintWatch(QWidget *w) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            ++paints;
            if (auto *label = qobject_cast<QLabel *>(o))
                lastText = label->text();
            if (auto *bar = qobject_cast<QProgressBar *>(o))
                lastValue = bar->value();
        }
        return false;
    }
};

class PrgWinTest : public CompilerTest {
protected:
    void SetUp() override
    {
        CompilerTest::SetUp();
        prog.setProgress(PrgWin::progress());
    }
    void TearDown() override
    {
        // Let a window a test left open close, so the next test starts without one.
        if (PrgWin::openInstance()) {
            EXPECT_TRUE(QTest::qWaitFor([] { return !PrgWin::openInstance(); }, 3000));
        }
        CompilerTest::TearDown();
    }

    static QString numberedWaits(int n)
    {
        QStringList lines;
        for (int i = 0; i < n; ++i)
            lines << QString("WAIT(%1)").arg(i + 1);
        return lines.join('\n');
    }
};

TEST_F(PrgWinTest, OpensWithItsDesignAndTheCheckText)
{
    PrgWin *w = PrgWin::instance();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(w->size(), QSize(360, 100));
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(w->windowTitle(), "Progress...");
    EXPECT_EQ(w->MsgEF()->text(), "Check...");
    EXPECT_EQ(w->MsgEF()->geometry(), QRect(13, 9, 337, 20));
    EXPECT_EQ(w->pb()->geometry(), QRect(10, 34, 340, 20));
    EXPECT_EQ(w->PushButton1()->geometry(), QRect(141, 66, 80, 20));
    EXPECT_EQ(w->PushButton1()->text(), "Abort");
    EXPECT_FALSE(w->PushButton1()->isDefault());
    EXPECT_FALSE(w->mDoCancel);

    // No close button, and neither Esc nor a close request closes it: only its timer does.
    QTest::keyClick(w, Qt::Key_Escape);
    w->close();
    EXPECT_TRUE(w->isVisible());
    w->DoClose();
    EXPECT_TRUE(QTest::qWaitFor([] { return !PrgWin::openInstance(); }, 3000));
}

TEST_F(PrgWinTest, ShowsTheLastLineThenClosesOneSecondAfterTheEnd)
{
    compile("POWER\nWAIT(5)");
    PrgWin *w = PrgWin::openInstance();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Program Check");
    EXPECT_EQ(w->MsgEF()->text(), "WAIT(5)");
    EXPECT_EQ(w->pb()->maximum(), 2);
    EXPECT_EQ(w->pb()->value(), 2);
    EXPECT_FALSE(prog.mCompileAbort);

    QElapsedTimer clock;
    clock.start();
    QTest::qWait(600);
    EXPECT_TRUE(PrgWin::openInstance()) << "closed before its second was up";
    ASSERT_TRUE(QTest::qWaitFor([] { return !PrgWin::openInstance(); }, 3000));
    EXPECT_GE(clock.elapsed(), 950);
}

TEST_F(PrgWinTest, AbortClickedWhileLineJIsShownStopsBeforeLineJPlusOne)
{
    const int j = 4;
    const QString source = numberedWaits(10);
    const QString lineJ = QString("WAIT(%1)").arg(j + 1);
    // Runs whenever the compilation lets the event loop run; it presses Abort the first
    // time it sees line j on the label, as a user would.
    QTimer presser;
    presser.setInterval(0);
    bool pressed = false;
    QObject::connect(&presser, &QTimer::timeout, [&] {
        PrgWin *w = PrgWin::openInstance();
        if (!pressed && w && w->MsgEF()->text() == lineJ) {
            pressed = true;
            QTest::mouseClick(w->PushButton1(), Qt::LeftButton);
        }
    });
    presser.start();
    compile(source);
    presser.stop();

    ASSERT_TRUE(pressed);
    EXPECT_TRUE(prog.mCompileAbort);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(prog.mLineCode[i].isEmpty(), i > j);
    }
    PrgWin *w = PrgWin::openInstance();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->mDoCancel);
    EXPECT_EQ(w->MsgEF()->text(), QString("WAIT(%1)").arg(j + 2));  // the message that saw it
    EXPECT_TRUE(QTest::qWaitFor([] { return !PrgWin::openInstance(); }, 3000));
}

TEST_F(PrgWinTest, AbortBeforeTheFirstLineStillClosesTheWindow)
{
    QTimer::singleShot(0, [] {
        if (PrgWin *w = PrgWin::openInstance())
            QTest::mouseClick(w->PushButton1(), Qt::LeftButton);
    });
    compile(numberedWaits(3));
    EXPECT_TRUE(prog.mCompileAbort);
    EXPECT_EQ(prog.mLineLast, -1);
    ASSERT_TRUE(PrgWin::openInstance());
    EXPECT_TRUE(QTest::qWaitFor([] { return !PrgWin::openInstance(); }, 3000));
}

TEST_F(PrgWinTest, ASecondCompilationSoonAfterAnAbortedOneStartsClean)
{
    QTimer::singleShot(0, [] {
        if (PrgWin *w = PrgWin::openInstance())
            QTest::mouseClick(w->PushButton1(), Qt::LeftButton);
    });
    compile(numberedWaits(3));
    ASSERT_TRUE(prog.mCompileAbort);
    PrgWin *first = PrgWin::openInstance();
    ASSERT_TRUE(first);

    QTest::qWait(200);
    // The second run takes 1 s of yields; the first run's close timer would have fired in
    // the middle of it.
    ProgClass second;
    second.setProgress(PrgWin::progress());
    QTimer slow;
    slow.setInterval(0);
    QString source;
    for (int i = 0; i < 40; ++i)
        source += "POWER\n";
    QObject::connect(&slow, &QTimer::timeout, [] { QTest::qSleep(25); });
    slow.start();
    second.CompileCheck(5, source);
    slow.stop();

    EXPECT_FALSE(second.mCompileAbort);
    EXPECT_EQ(second.mLineCode.size(), 41);
    EXPECT_EQ(second.mObj.right(17), endLine(41, 5));
    PrgWin *w = PrgWin::openInstance();
    ASSERT_EQ(w, first) << "the window was closed mid-run by the earlier timer";
    EXPECT_FALSE(w->mDoCancel);
    EXPECT_EQ(w->pb()->maximum(), 41);
    EXPECT_EQ(w->pb()->value(), 41);
    QTest::qWait(500);
    EXPECT_TRUE(PrgWin::openInstance());
    EXPECT_TRUE(QTest::qWaitFor([] { return !PrgWin::openInstance(); }, 3000));
}

TEST_F(PrgWinTest, AnEmptyProgramShowsAnEmptyBarNotABusyOne)
{
    compile("; nothing to do");
    PrgWin *w = PrgWin::openInstance();
    ASSERT_TRUE(w);
    EXPECT_GE(w->pb()->maximum(), 1);
    EXPECT_EQ(w->pb()->value(), 0);
}

TEST_F(PrgWinTest, ALongCheckEndsShowingItsLastLineAndAFullBar)
{
    const int n = 20000;
    PrgWin *w = PrgWin::instance();
    PaintWatch label(w->MsgEF());
    PaintWatch bar(w->pb());
    compile(numberedWaits(n));

    // Painted before the check returned: the caller may not let the event loop run for a
    // while (a transfer to the board follows), and this is what stays up until the close.
    ASSERT_EQ(PrgWin::openInstance(), w);
    EXPECT_FALSE(prog.mCompileAbort);
    EXPECT_EQ(w->MsgEF()->text(), QString("WAIT(%1)").arg(n));
    EXPECT_EQ(label.lastText, QString("WAIT(%1)").arg(n));
    EXPECT_EQ(w->pb()->maximum(), n);
    EXPECT_EQ(w->pb()->value(), n);
    EXPECT_EQ(bar.lastValue, n);
    EXPECT_TRUE(QTest::qWaitFor([] { return !PrgWin::openInstance(); }, 3000));
}

TEST_F(PrgWinTest, QuickMessagesNeitherRepaintNorRunTheEventLoopEachTime)
{
    const int calls = 10000;
    CompileProgress *progress = PrgWin::progress();
    progress->Start("Program Check");
    PrgWin *w = PrgWin::openInstance();
    ASSERT_TRUE(w);
    PaintWatch label(w->MsgEF());
    // Fires in every run of the event loop.
    int loops = 0;
    QTimer counter;
    counter.setInterval(0);
    QObject::connect(&counter, &QTimer::timeout, [&] { ++loops; });
    counter.start();

    QElapsedTimer clock;
    clock.start();
    progress->SetMaximum(calls);
    for (int i = 1; i <= calls; ++i)
        progress->SetMsg(QString("line %1").arg(i), i);
    const qint64 ms = clock.elapsed();
    const int paintsDuring = label.paints;
    const int loopsDuring = loops;
    progress->DoClose();
    counter.stop();

    // However slow the machine, at most one repaint per show interval (the first message
    // included) and one loop per yield interval past the first messages, with some slack
    // for the window's own first paint and a late clock.
    const qint64 allowedPaints = ms / PrgWin::kShowEvery.count() + 4;
    const qint64 allowedLoops = PrgWin::kEagerMessages + ms / PrgWin::kYieldEvery.count() + 3;
    EXPECT_LE(paintsDuring, allowedPaints) << ms << " ms";
    EXPECT_LE(loopsDuring, allowedLoops) << ms << " ms";
    EXPECT_LT(paintsDuring, calls / 10);
    EXPECT_LT(loopsDuring, calls / 10);
    EXPECT_EQ(label.lastText, QString("line %1").arg(calls));
    EXPECT_EQ(w->pb()->value(), calls);
}

// Abort pressed once the check is well into its lines, with the mouse or with the space
// bar on the button: the check stops at a line boundary, long before its end, and the
// window shows the line it stopped at.
TEST_F(PrgWinTest, AbortDuringALongCheckStopsIt)
{
    const int n = 200000;
    const QString source = numberedWaits(n);
    for (const bool withKey : {false, true}) {
        SCOPED_TRACE(withKey ? "key" : "mouse");
        bool pressed = false;
        QTimer presser;
        presser.setInterval(0);
        QObject::connect(&presser, &QTimer::timeout, [&] {
            PrgWin *w = PrgWin::openInstance();
            if (pressed || !w || w->pb()->maximum() != n || w->pb()->value() < 1000)
                return;
            pressed = true;
            if (withKey)
                QTest::keyClick(w->PushButton1(), Qt::Key_Space);
            else
                QTest::mouseClick(w->PushButton1(), Qt::LeftButton);
        });
        presser.start();
        compile(source);
        presser.stop();

        ASSERT_TRUE(pressed);
        EXPECT_TRUE(prog.mCompileAbort);
        ASSERT_EQ(prog.mLineCode.size(), n);
        const int stop = int(std::find_if(prog.mLineCode.cbegin(), prog.mLineCode.cend(),
                                          [](const QByteArray &c) { return c.isEmpty(); })
                             - prog.mLineCode.cbegin());
        EXPECT_GE(stop, 1000);
        EXPECT_LT(stop, n / 2) << "Abort was served late";
        EXPECT_TRUE(std::all_of(prog.mLineCode.cbegin() + stop, prog.mLineCode.cend(),
                                [](const QByteArray &c) { return c.isEmpty(); }));
        PrgWin *w = PrgWin::openInstance();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->MsgEF()->text(), QString("WAIT(%1)").arg(stop + 1));
        EXPECT_EQ(w->pb()->value(), stop + 1);
        ASSERT_TRUE(QTest::qWaitFor([] { return !PrgWin::openInstance(); }, 3000));
    }
}

} // namespace
