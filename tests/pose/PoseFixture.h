#pragma once
// A freshly opened pose window over default robot data: homes at the program's defaults,
// limits wide open, knee link and out-of-range blocking off.

#include "robotstate/AngleClass.h"
#include "board/CMDModule.h"
#include "board/ControllerWindow.h"
#include "platform/Ui.h"
#include "pose/PoseControls.h"
#include "pose/PoseWindow.h"
#include "pose/RoundSlider.h"
#include "pose/SliderChangeTimer.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

class PoseFixture : public ::testing::Test {
protected:
    PoseWindow *w = nullptr;
    QStringList messages;

    void SetUp() override
    {
        CMDModule::Initilize();
        QKModule::Initilaize();
        QKModule::optionKeyDown = [] { return false; };
        PreferModule::gUseDLinkKnee = false;
        PreferModule::gServoBlockOutOfRange = false;
        for (int i = 0; i < 24; ++i) {
            PreferModule::gServoMaxMinAngle[0][i] = 0;
            PreferModule::gServoMaxMinAngle[1][i] = 0;
            PreferModule::gServoMaxMinAngle[2][i] = 3000;
            PreferModule::gServoMaxMinAngle[3][i] = 3000;
        }
        // A message box would wait for a click that never comes: messages are kept instead,
        // also those a board operation posts for later.
        Platform::setMessageHook([this](const QString &text) { messages << text; });
        beforeOpen();
        w = PoseWindow::instance();
    }
    void TearDown() override
    {
        delete w;
        QCoreApplication::sendPostedEvents();
        Platform::setMessageHook({});
        QKModule::optionKeyDown = [] { return false; };
    }
    virtual void beforeOpen() {}

    int gsv(int i) const { return CMDModule::gSv[i]->Dv(); }
    QString rot(int i) const { return w->RotEF(i)->text(); }
    QString rel(int i) const { return w->RelaEF(i)->text(); }
    float slider(int i) const { return w->ServoRS(i)->value(); }
    QColor rotColor(int i) const { return w->RotEF(i)->palette().color(QPalette::Base); }
    // A change made under the bulk-write mark, applied at once and not sent.
    void bulkRot(int i, const QString &text)
    {
        w->mStopAngle = true;
        w->RotEF(i)->setText(text);
        w->mStopAngle = false;
    }
    // Lets the typing pause run out and its change be applied (late on a busy machine).
    void flushPause()
    {
        QTest::qWait(900);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->EditSliderTimer()->isActive(); }, 5000));
    }
};
