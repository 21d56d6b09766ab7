// Window frames kept between runs: the text form, the validity rule, the top-left kept on
// the desktop and Alt leaving a window where its layout puts it.

#include "app/WinPosClass.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Points WinPosClass's static screen and Alt providers at this fixture's fields, so each test sets
// the desktop and the key state just by assigning screens or alt before calling into the class.
class WinPosTest : public ::testing::Test {
protected:
    QList<QRect> screens{QRect(0, 0, 1920, 1080)};
    bool alt = false;
    void SetUp() override
    {
        WinPosClass::screensProvider = [this] { return screens; };
        WinPosClass::altHeldProvider = [this] { return alt; };
    }
};

TEST_F(WinPosTest, TextFormReadsAndWritesBack)
{
    // Each row gives the text read, the five fields it should yield and the text written back. The
    // rows show a negative width and non-numbers read as 0, leading digits kept (12abc gives 12,
    // 7.9 gives 7), a missing fifth field read as 0 and a sixth ignored; the written form always
    // has five fields.
    struct Case {
        const char *text;
        int left, top, width, height, opened;
        const char *written;
    } cases[] = {
        {"100<-- / -->80<-- / -->640<-- / -->480<-- / -->0", 100, 80, 640, 480, 0,
         "100<-- / -->80<-- / -->640<-- / -->480<-- / -->0"},
        {"100<-- / -->80<-- / -->-5<-- / -->480", 100, 80, 0, 480, 0,
         "100<-- / -->80<-- / -->0<-- / -->480<-- / -->0"},
        {"", 0, 0, 0, 0, 0, "0<-- / -->0<-- / -->0<-- / -->0<-- / -->0"},
        {"-300<-- / -->12abc<-- / -->x<-- / -->7.9<-- / -->3", -300, 12, 0, 7, 3,
         "-300<-- / -->12<-- / -->0<-- / -->7<-- / -->3"},
        {"1<-- / -->2<-- / -->3<-- / -->4<-- / -->5<-- / -->6", 1, 2, 3, 4, 5,
         "1<-- / -->2<-- / -->3<-- / -->4<-- / -->5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        WinPosClass pos;
        pos.ReadPos(QString::fromUtf8(c.text));
        EXPECT_EQ(pos.mLeft, c.left);
        EXPECT_EQ(pos.mTop, c.top);
        EXPECT_EQ(pos.mWidth, c.width);
        EXPECT_EQ(pos.mHeight, c.height);
        EXPECT_EQ(pos.mOpened, c.opened);
        EXPECT_EQ(pos.WritePos(), QString::fromUtf8(c.written));
    }
    EXPECT_EQ(WinPosClass().WritePos(), QStringLiteral("0<-- / -->0<-- / -->0<-- / -->0<-- / -->0"));
}

TEST_F(WinPosTest, TopLeftIsKeptOnTheDesktop)
{
    // Only a top-left that lies off every screen is pulled in, to 8: -300 left of the single
    // screen becomes 8, and -20 above it becomes 8. A second screen spanning x -1280 to 0 keeps
    // -300, and 5000 past the right edge is left alone.
    struct Case {
        const char *name;
        QList<QRect> screens;
        int left, top;
        int expectedLeft, expectedTop;
    } cases[] = {
        {"left of the only screen", {QRect(0, 0, 1920, 1080)}, -300, 50, 8, 50},
        {"above the only screen", {QRect(0, 0, 1920, 1080)}, 50, -20, 50, 8},
        {"a screen further left keeps it", {QRect(0, 0, 1920, 1080), QRect(-1280, 0, 1280, 1024)}, -300, 50, -300, 50},
        {"beyond the right edge stays", {QRect(0, 0, 1920, 1080)}, 5000, 50, 5000, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WinPosClass pos;
        pos.mLeft = c.left;
        pos.mTop = c.top;
        pos.CheckTopLeft(c.screens);
        EXPECT_EQ(pos.mLeft, c.expectedLeft);
        EXPECT_EQ(pos.mTop, c.expectedTop);
    }
}

TEST_F(WinPosTest, SetPosAppliesOnlyAValidFrameAndGetPosSkipsTheScreenEdge)
{
    QWidget window;
    window.setGeometry(40, 60, 300, 200);

    WinPosClass pos;
    // The stored left of -300 lies off the desktop, so SetPos moves the window to 8 and writes 8
    // back into the stored frame, as the WritePos check below shows.
    pos.ReadPos("-300<-- / -->80<-- / -->640<-- / -->480<-- / -->0");
    pos.SetPos(&window, false);  // moves, keeps its own size
    EXPECT_EQ(window.geometry(), QRect(8, 80, 300, 200));
    EXPECT_EQ(pos.WritePos(), QStringLiteral("8<-- / -->80<-- / -->640<-- / -->480<-- / -->0"));
    EXPECT_TRUE(pos.mInited);

    pos.SetPos(&window, true);
    EXPECT_EQ(window.geometry(), QRect(8, 80, 640, 480));

    WinPosClass invalid;
    // Width -5 is read as 0, which makes the frame invalid: the window keeps its previous
    // geometry, yet mInited is still set.
    invalid.ReadPos("100<-- / -->80<-- / -->-5<-- / -->480");
    invalid.SetPos(&window, true);
    EXPECT_EQ(window.geometry(), QRect(8, 80, 640, 480));
    EXPECT_TRUE(invalid.mInited);

    // A window at the left edge is not recorded: the stored frame stays.
    window.setGeometry(0, 90, 500, 400);
    pos.GetPos(&window);
    EXPECT_EQ(pos.mLeft, 8);
    // Away from the edge, GetPos takes the window's whole geometry, size included, as the new
    // frame.
    window.setGeometry(30, 90, 500, 400);
    pos.GetPos(&window);
    EXPECT_EQ(pos.WritePos(), QStringLiteral("30<-- / -->90<-- / -->500<-- / -->400<-- / -->0"));
}

// With Alt held, SetPos neither moves nor resizes the window and leaves the stored left at 100,
// yet still marks the object inited.
TEST_F(WinPosTest, AltHeldLeavesTheWindowWhereItsLayoutPutsIt)
{
    alt = true;
    QWidget window;
    window.setGeometry(40, 60, 300, 200);
    WinPosClass pos;
    pos.ReadPos("100<-- / -->80<-- / -->640<-- / -->480<-- / -->0");
    pos.SetPos(&window, true);
    EXPECT_EQ(window.geometry(), QRect(40, 60, 300, 200));
    EXPECT_TRUE(pos.mInited);
    EXPECT_EQ(pos.mLeft, 100);
}

} // namespace
