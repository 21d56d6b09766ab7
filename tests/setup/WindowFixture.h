#pragma once
// Shared set-up of the settings window tests: the robot data fixture with the default
// preferences installed, a stand-in pose window that records what the settings windows
// show in it, and the messages and beeps the windows give.

#include "RobotDataFixture.h"

#include "board/ControllerWindow.h"
#include "board/USBNotificationClass.h"
#include "platform/Ui.h"
#include "robotdata/WindowLinks.h"

#include <QStringList>
#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

// Records what the settings windows write into the pose editor.
struct FakePoseWindow : PoseWindowLink {
    struct RotWrite {
        int servo;
        QString text;
        bool stopAngle;  // mStopAngle at the time of the write
    };
    std::vector<RotWrite> rotWrites;
    QStringList teachingCaptions;
    std::vector<bool> dlinkVisible;

    void ButtonEnableDisable() override {}
    void StartTeachingWait() override {}
    bool onlineItemPushed() const override { return false; }
    void setLockCB(int, bool) override {}
    void setRotEF(int servo, const QString &text) override { rotWrites.push_back({servo, text, mStopAngle}); }
    void setTorqEF(int, const QString &) override {}
    void setTeachingDurationBB(const QString &caption) override { teachingCaptions.append(caption); }
    void setDLinkLVVisible(bool visible) override { dlinkVisible.push_back(visible); }
};

class SettingsWindowTest : public RobotDataTest {
protected:
    void SetUp() override
    {
        RobotDataTest::SetUp();
        mNotify = std::make_unique<USBNotificationClass>();
        PreferModule::gUsbNotify = mNotify.get();
        PreferModule::PreferRead();  // no file yet: the defaults are installed and written
        mBeepsBefore = Platform::beepCount();
        Platform::setMessageHook([this](const QString &text) { mMessages.append(text); });
    }
    void TearDown() override
    {
        Platform::setMessageHook({});
        QKModule::gPw = nullptr;
        delete ControllerWindow::instance();
        PreferModule::gUsbNotify = nullptr;
        mNotify.reset();
        qunsetenv("ZORVANE_EXTRA_PORTS");
    }

    int beeps() const { return Platform::beepCount() - mBeepsBefore; }

    // The preferences file's value of a key, "" when the line is missing.
    static QByteArray preference(const QByteArray &key)
    {
        const QList<QByteArray> lines = readFile(PreferModule::AppPrefFile()).split('\n');
        for (const QByteArray &line : lines)
            if (line.startsWith(key + '='))
                return line.mid(key.size() + 1);
        return {};
    }

    std::unique_ptr<USBNotificationClass> mNotify;
    QStringList mMessages;
    int mBeepsBefore = 0;
};
