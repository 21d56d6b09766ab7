#pragma once
// Checks shared by the windows that wait for the board to come online before they run
// something on it (motion, program and sound windows). The window type needs
// WaitOnlineTimer() and WaitOnlineTimer_Action().

#include "app/LocalizeModule.h"
#include "board/ControllerWindow.h"
#include "boardsim/BoardSim.h"

#include <QStringList>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// The board stays connected but answers nothing at all.
inline void silenceBoard(boardsim::BoardSim &sim)
{
    boardsim::Rule silent;
    silent.withhold = true;
    sim.setRule("*", silent);
}

// Driven tick by tick: 160 ticks of 250 ms pass quietly, the 161st gives up with the
// window's own message and leaves the link idle.
template <typename Window>
void expectWaitGivesUpOnTick161(Window *w, const QStringList &messages, const ControllerWindow *cw)
{
    w->WaitOnlineTimer()->stop();
    for (int tick = 1; tick <= 160; ++tick)
        w->WaitOnlineTimer_Action();
    EXPECT_TRUE(messages.isEmpty());
    w->WaitOnlineTimer()->stop();
    w->WaitOnlineTimer_Action();
    EXPECT_EQ(messages, QStringList{LocalizeModule::kConnectError()});
    EXPECT_EQ(cw->mRequest, 0);
    EXPECT_FALSE(w->WaitOnlineTimer()->isActive());
}

// Left to run on a silent board: the wait ends as soon as the link has given up, the
// link's box (which says what to do) is the only message, and nothing was started.
template <typename Window>
void expectWaitEndsWithTheLink(Window *w, const QStringList &messages, const ControllerWindow *cw,
                               const boardsim::BoardSim &sim)
{
    ASSERT_EQ(cw->mRequest, 1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->WaitOnlineTimer()->isActive(); }, 10000));
    QTest::qWait(50);
    EXPECT_EQ(cw->mRequest, 0);
    ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
    EXPECT_TRUE(messages[0].contains("does not answer")) << messages[0].toStdString();
    for (const boardsim::Frame &f : sim.frames())
        EXPECT_NE(f.letters, QByteArray("IP"));
}
