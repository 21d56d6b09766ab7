#pragma once
// Shared set-up of the robot data tests: the command module started as at start-up, the
// port tables and the settings globals back to their start values, and the user's
// Documents folder pointed into the test's own configuration folder (through the
// user-dirs file that the XDG folder lookup reads), so no test sees the real home.

#include "app/WinPosClass.h"
#include "platform/Ui.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"
#include "robotstate/RobotState.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QStandardPaths>
#include <gtest/gtest.h>

class RobotDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        ASSERT_FALSE(config.isEmpty());
        ASSERT_TRUE(config.startsWith(QDir::tempPath())) << "tests must not touch the real home folder";
        // A Documents folder of this test's own: folders made by one test stay out of the next.
        const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
        mDocuments = config + QStringLiteral("/documents-") + QString::fromLatin1(test->test_suite_name())
                     + QLatin1Char('.') + QString::fromLatin1(test->name());
        QDir().mkpath(mDocuments);
        QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(mDocuments) + "\"\n");
        dirs.close();
        ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), mDocuments);

        // A known selection colour, so the default written for it is known too.
        QPalette palette = QGuiApplication::palette();
        palette.setColor(QPalette::Highlight, QColor::fromRgb(0x3875D7));
        QGuiApplication::setPalette(palette);

        // The preferences file and any damaged copies an earlier test had kept aside.
        const QDir prefFolder(PreferModule::AppPrefFolder());
        for (const QString &name : prefFolder.entryList({QStringLiteral("Prefer.txt*")}, QDir::Files | QDir::Hidden))
            QFile::remove(prefFolder.filePath(name));
        resetRobotState();
        SerialModule::gPortPastName.clear();
        SerialModule::gPortPortName.clear();
        SerialModule::gPortSerialPort.clear();
        PreferModule::gPort.reset();
        PreferModule::gPortName.clear();
        PreferModule::gServoBlockOutOfRange = false;
        PreferModule::gServoErrorOutOfRange = false;
        PreferModule::gUseDLinkKnee = false;
        PreferModule::gMotionWindowFolderOpen = 0;
        QKModule::optionKeyDown = [] { return false; };
        Platform::setMessageHook([this](const QString &text) { mPrefMessages.append(text); });
    }
    void TearDown() override { Platform::setMessageHook({}); }

    // The line strings and the home and current positions as the board link's start-up
    // sets them.
    static void resetRobotState()
    {
        QKModule::gCrlf = QByteArray("\r\n");
        QKModule::gTab = QByteArray("\t");
        CMDModule::DefaultHomeSet();
        CMDModule::ResetHomeSet();
    }

    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    QString mDocuments;
    QStringList mPrefMessages;  // the messages shown, in order
};
