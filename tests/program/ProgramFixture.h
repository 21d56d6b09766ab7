#pragma once
// A program window on a fresh configuration folder, with the questions, messages and
// dialogs answered by the test.

#include "app/LocalizeModule.h"
#include "editor/control/CustomEditField.h"
#include "platform/Ui.h"
#include "program/ProgramWidgets.h"
#include "app/WinPosClass.h"
#include "program/ProgramWindow.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"

#include "FileSizeLimit.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// While it lives, nothing in the folder can be made, replaced, renamed or removed, also by
// root (the immutable attribute). ok() is false where the file system or the rights do not
// allow it; the test then skips that part.
class ImmutableFolder {
public:
    explicit ImmutableFolder(const QString &path)
    {
        mFd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (mFd >= 0 && ::ioctl(mFd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            mOk = ::ioctl(mFd, FS_IOC_SETFLAGS, &flags) == 0;
        }
    }
    ~ImmutableFolder()
    {
        int flags = 0;
        if (mOk && ::ioctl(mFd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(mFd, FS_IOC_SETFLAGS, &flags);
        }
        if (mFd >= 0)
            ::close(mFd);
    }
    ImmutableFolder(const ImmutableFolder &) = delete;
    ImmutableFolder &operator=(const ImmutableFolder &) = delete;
    bool ok() const { return mOk; }

private:
    int mFd = -1;
    bool mOk = false;
};

class ProgramFixture : public ::testing::Test {
protected:
    ProgramWindow *w = nullptr;
    QString folder;
    QStringList messages;
    QStringList confirms;
    bool confirmAnswer = true;
    QList<bool> prompts;  // one per save question: whether it offered Cancel
    ProgramWindow::SaveAnswer answer = ProgramWindow::SaveAnswer::DontSave;
    QString openPath;
    QString savePath;
    QString proposedName;
    std::function<int()> screenHeight;  // the screen's own, put back after each test

    void SetUp() override
    {
        ProgramWindow::sShowCompileProgress = false;
        ProgramWindow::sSaveChangesPrompt = [this](QWidget *, bool withCancel) {
            prompts << withCancel;
            return answer;
        };
        ProgramWindow::sOpenDialog = [this](QWidget *) { return openPath; };
        ProgramWindow::sSaveDialog = [this](QWidget *, const QString &proposed) {
            proposedName = proposed;
            return savePath;
        };
        Platform::setMessageHook([this](const QString &text) { messages << text; });
        Platform::setConfirmHook([this](const QString &text) {
            confirms << text;
            return confirmAnswer;
        });
        // Each test starts without programs, lists or settings files, whatever ran before it.
        QDir(PreferModule::AppPrefFolder()).removeRecursively();
        PreferModule::gWinProgram = std::make_shared<WinPosClass>();
        screenHeight = ProgramWindow::sScreenHeight;
        folder = QKModule::ProgramDataFolder();
    }

    void TearDown() override
    {
        closeWindow();
        Platform::setMessageHook({});
        Platform::setConfirmHook({});
        ProgramWindow::sScreenHeight = screenHeight;
    }

    void open()
    {
        w = ProgramWindow::instance();
        w->show();
    }

    void closeWindow()
    {
        if (!w)
            return;
        answer = ProgramWindow::SaveAnswer::DontSave;
        QPointer<ProgramWindow> p(w);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w = p;
    }

    QString path(const QString &name) const { return QDir(folder).filePath(name); }

    static void writeFile(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    static QByteArray readFile(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

    static QByteArray listLine(const char *file, const char *name, const char *home = "0", const char *note = "")
    {
        return QByteArray(file) + "<---////--->" + name + "<---////--->" + home + "<---////--->" + note;
    }

    bool waitRow(int row, int ms = 10000)
    {
        return QTest::qWaitFor([&] { return w->plb()->ListIndex() == row; }, ms);
    }

    // The list file is written a moment after the list changes; true once that write is done
    // (a busy machine only makes it late).
    bool listWritten(int ms = 10000)
    {
        const QTimer *timer = w->findChild<QTimer *>(QStringLiteral("ListWriteTimer"));
        if (!timer)
            return false;
        const bool done = QTest::qWaitFor([&] { return !timer->isActive(); }, ms);
        QCoreApplication::processEvents();  // a box about a failed write opens from the event loop
        return done;
    }

    void typeText(const QString &text)
    {
        w->TestField()->setFocus();
        QTest::keyClicks(w->TestField(), text);
    }

    QStringList column(QTreeWidget *list, int c) const
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(c);
        return out;
    }
};
