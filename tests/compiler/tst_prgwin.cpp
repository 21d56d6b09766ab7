// The compile progress window, driven by real compilations: what it shows, its Abort
// button (pressed with a mouse click while the event loop runs inside a compilation), and
// its close one second after the end.

#include "CompilerTestSupport.h"

#include "compiler/PrgWin.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace compilertest;

namespace {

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

} // namespace
