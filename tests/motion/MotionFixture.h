/*
 * Sets up a motion window over a library written to a motion data folder under the temp location,
 * with the message, confirm and open-file seams routed into the fixture. SetUp refuses to run
 * unless the config location lies under the temp folder. It then empties the motion data folder
 * and installs hooks: messages and questions are recorded, each question is answered with
 * confirmAnswer, and the open dialog returns importAnswer. A test writes files with writeLibrary,
 * entry and poseLine before open(), acts, and calls settle() so the timed writes happen. TearDown
 * closes and deletes the windows and removes the hooks.
 */
#pragma once
// A motion window opened on a library written for the test, with the message, confirm and
// file dialog seams recorded.

#include "app/WinPosClass.h"
#include "app/WindowAccessors.h"
#include "board/CMDModule.h"
#include "board/ControllerWindow.h"
#include "compiler/PrgWin.h"
#include "library/MotionDataClass.h"
#include "library/MotionFolderBox.h"
#include "library/MotionListBox.h"
#include "motion/MotionWindow.h"
#include "platform/Ui.h"
#include "pose/PoseWindow.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <array>
#include <gtest/gtest.h>

namespace MotionTest {

// A pose line holds 1, P, the name, 24 values and the duration, each closed by a tab.
// poseLine("a") is "1\tP\ta\t", then twenty-four "0\t", then "1\t".
inline QByteArray poseLine(const QByteArray &name, const std::array<int, 24> &values = {},
                           const QByteArray &duration = "1")
{
    QByteArray line = "1\tP\t" + name + "\t";
    for (int v : values)
        line += QByteArray::number(v) + "\t";
    return line + duration + "\t";
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as a marker text, so it never compares equal to empty
    // content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // True only when the whole of bytes was written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QString motionFile(const QByteArray &id)
{
    return QKModule::MotionDataFolder() + QLatin1Char('/') + QString::fromUtf8(id) + QStringLiteral(".TXT");
}

inline QString indexFile()
{
    return QKModule::MotionDataFolder() + QStringLiteral("/MotionFolderList.TXT");
}

// A folder file entry: header line and pose lines.
inline QByteArray entry(const QByteArray &name, const QByteArray &id, bool motion, const QList<QByteArray> &poses,
                        bool expanded = false)
{
    // The header fields are name, id, motion flag, 0, an empty field, the pose count less one, and
    // the expanded flag. entry("walk", "12", true, {a, b}, true) gives walk<-- / -->12<-- /
    // -->1<-- / -->0<-- / --><-- / -->1<-- / -->1 followed by CRLF.
    QByteArray text = name + "<-- / -->" + id + "<-- / -->" + (motion ? "1" : "0") + "<-- / -->0<-- / --><-- / -->"
                      + QByteArray::number(poses.size() - 1) + "<-- / -->" + (expanded ? "1" : "0") + "\r\n";
    for (const QByteArray &p : poses)
        text += p + "\r\n";
    return text;
}

class MotionWindowTest : public ::testing::Test {
protected:
    QPointer<MotionWindow> w;
    QStringList messages;
    QStringList questions;
    bool confirmAnswer = true;
    QString importAnswer;

    void SetUp() override
    {
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        ASSERT_TRUE(config.startsWith(QDir::tempPath())) << "tests must not touch the real home folder";
        // Each test starts from an empty motion data folder.
        QDir(QKModule::MotionDataFolder()).removeRecursively();
        QDir().mkpath(QKModule::MotionDataFolder());
        CMDModule::Initilize();
        PreferModule::gMotionWindowFolderOpen = 1;
        PreferModule::gWinMotion = std::make_shared<WinPosClass>();
        Platform::setMessageHook([this](const QString &t) { messages.append(t); });
        Platform::setConfirmHook([this](const QString &t) {
            questions.append(t);
            return confirmAnswer;
        });
        // The open dialog is not shown; it returns importAnswer.
        MotionWindow::openDialog = [this](QWidget *) { return importAnswer; };
        WindowAccessors::set(WindowAccessors::Window::Motion,
                             [] { return static_cast<QWidget *>(MotionWindow::instance()); });
    }
    void TearDown() override
    {
        if (w)
            w->close();
        if (PoseWindow *p = PoseWindow::current())
            p->close();
        // A compilation's window stays a second after it ends, application-modal: left open,
        // it would take the keyboard shortcuts of the next test's windows.
        if (PrgWin::openInstance()) {
            // Waits up to 5 s for the compilation window to go.
            EXPECT_TRUE(QTest::qWaitFor([] { return !PrgWin::openInstance(); }, 5000));
        }
        // Windows closed above are deleted now, before the next test opens its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MotionWindow::openDialog = {};
        Platform::setMessageHook({});
        Platform::setConfirmHook({});
        // Cleared so a link request set by one test does not carry into the next.
        ControllerWindow::instance()->mRequest = 0;
    }

    // Writes a library whose folders hold these folder-file texts (ids 1, 2, ...).
    void writeLibrary(const QList<std::pair<QByteArray, QByteArray>> &folders, int selected = 0)
    {
        // The index text is 000200, the selected folder, the folder count less one, then one
        // name<-- / -->id<-- / --> line per folder. Two folders with selected 1 begin 000200, 1,
        // 1. Folder n's text goes to n.TXT.
        QByteArray index = "000200\r\n" + QByteArray::number(selected) + "\r\n"
                           + QByteArray::number(folders.size() - 1) + "\r\n";
        int id = 1;
        for (const auto &[name, text] : folders) {
            index += name + "<-- / -->" + QByteArray::number(id) + "<-- / -->\r\n";
            ASSERT_TRUE(writeFile(motionFile(QByteArray::number(id++)), text));
        }
        ASSERT_TRUE(writeFile(indexFile(), index));
    }

    void open()
    {
        w = MotionWindow::instance();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        // Lets work queued while the window opens run before the test reads it.
        QCoreApplication::processEvents();
    }

    MotionListBox *list() const { return w->mlb(); }
    QStringList column(int c) const
    {
        QStringList out;
        for (int32_t r = 0; r < list()->ListCount(); ++r)
            out << list()->Cell(r, c);
        return out;
    }
    QStringList folderNames() const
    {
        QStringList out;
        for (int32_t r = 0; r < w->flb()->ListCount(); ++r)
            out << w->flb()->Cell(r, 0);
        return out;
    }
    // Lets the 100 ms write timers fire.
    void settle()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] {
            // Waits up to 10 s until both the motion and the folder write timers are idle.
            return !w->MotionReorderTimer()->isActive() && !w->FolderReorderTimer()->isActive();
        }, 10000));
    }
};

} // namespace MotionTest
