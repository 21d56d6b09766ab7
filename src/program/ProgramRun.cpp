// Checking the program, the result list and running programs on the board.

#include "program/ProgramWindow.h"

#include "app/App.h"
#include "app/LocalizeModule.h"
#include "app/WindowAccessors.h"
#include "board/CMDModule.h"
#include "board/ControllerWindow.h"
#include "compiler/ProgClass.h"
#include "editor/control/CustomEditField.h"
#include "platform/Ui.h"
#include "pose/PoseWindow.h"
#include "program/GoBackForwardClass.h"
#include "program/TransferBox.h"
#include "robotdata/QKModule.h"

#include <QAction>
#include <QTimer>
#include <QTreeWidget>

namespace {

QIcon iconOf(const Resources::Picture &picture)
{
    return picture ? QIcon(QPixmap::fromImage(*picture)) : QIcon();
}

std::unique_ptr<ProgClass> newCompiler()
{
    auto prog = std::make_unique<ProgClass>();
    if (!ProgramWindow::sShowCompileProgress)
        prog->setProgress(nullptr);
    return prog;
}

} // namespace

void ProgramWindow::addResultRow(const QString &line, const QString &text, const Resources::Picture &picture)
{
    auto *item = new QTreeWidgetItem(mRlb);
    item->setText(0, line);
    item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(1, text);
    if (picture)
        item->setIcon(0, iconOf(picture));
}

// Clears the result list and the line icons, checks the editor text for the given slot, then lists
// each message and ends with a size row. The compiler in mProg is made on first use and reused by
// later checks. The list is cleared under a signal blocker so that removing the selected row does
// not run rlb_Change.
void ProgramWindow::DoCheckCode(int32_t slot)
{
    {
        const QSignalBlocker block(mRlb);
        mRlb->clear();
    }
    // Column 1's header is set back to the message title because SearchBoxTextChange renames it
    // for search hits.
    mRlb->headerItem()->setText(1, LocalizeModule::kMessage());
    clearLineIcons();
    if (!mProg) {
        mProg = newCompiler();
    }
    // The guard turns null if the window is destroyed during CompileCheck. It is tested together
    // with mClosed before anything else is touched.
    const QPointer<ProgramWindow> self(this);
    mProg->CompileCheck(slot, mTestField->Text());
    if (!self || mClosed)
        return;  // the window closed while the compiler let the event loop run
    // The blocker stays up until the end of the method, so adding rows never reaches the selection
    // handler.
    const QSignalBlocker block(mRlb);
    if (mProg->mErrCmt.isEmpty()) {
        // With no messages, a clean compile gets one no-error row. An aborted compile with no
        // messages gets only the abort row below.
        if (!mProg->mCompileAbort)
            addResultRow(QString(), kCheckProgNoError(), Resources::markerdata());
    } else {
        for (const ErrCmtClass &d : std::as_const(mProg->mErrCmt)) {
            // Warnings get the row icon and errors the error icon. Any other message type stays
            // without a picture, so it gets neither a row icon nor a gutter icon.
            Resources::Picture picture;
            if (d.mType == ErrCmtClass::kWarning)
                picture = Resources::rowicondata();
            else if (d.mType == ErrCmtClass::kError)
                picture = Resources::errordata();
            // Message lines are zero-based and shown one-based: mLine 4 appears as "5". rlb_Change
            // subtracts the 1 again.
            addResultRow(QString::number(d.mLine + 1), d.mCmt, picture);
            if (picture)
                setLineIcon(d.mLine, picture);
        }
    }
    if (mProg->mCompileAbort)
        addResultRow(QString(), LocalizeModule::kAbortedCompile(), Resources::errordata());
    // The line count plus 3 is taken, at least 3, times 512. For example, mLineLast 10 gives 13 *
    // 512 = 6656, and mLineLast 0 or below gives 1536. The cast to qint64 comes before the
    // multiplication, so the product is not computed in int.
    const qint64 size = qint64(std::max(3, mProg->mLineLast + 3)) * 512;
    addResultRow(QString(),
                 LocalizeModule::kExport() + LocalizeModule::kSizeC() + QLatin1Char(' ') + QString::number(size)
                     + QLatin1Char(' ') + LocalizeModule::kByte() + QStringLiteral("..."),
                 mProg->mCompileAbort ? Resources::rowicondata() : Resources::markerdata());
}

// Only rows whose first column parses as an integer lead anywhere. The no-error, abort and size
// rows have an empty first column and are ignored. The go-back history records the move from
// lastLine before the selection changes.
void ProgramWindow::rlb_Change()
{
    const QTreeWidgetItem *item = mRlb->currentItem();
    if (!item || !item->isSelected())
        return;
    bool ok = false;
    const int n = item->text(0).trimmed().toInt(&ok);
    if (!ok)
        return;
    const int32_t t = n - 1;
    if (mGoForward)
        mGoForward->SetLine(t, lastLine);
    mTestField->SelectLine(t, true);
    // The user came here to work on that line.
    mTestField->setFocus();
}

void ProgramWindow::GoBackForwardCnv_Action(int index)
{
    if (mGoForward)
        mGoForward->Go(index);
}

// ---------------------------------------------------------------- running

QString ProgramWindow::textToRun()
{
    if (mTestField->SelLength() == 0)
        return mTestField->Text();
    const int32_t a = mTestField->LineNumAtCharPos(mTestField->SelStart());
    const int32_t b = mTestField->LineNumAtCharPos(mTestField->SelStart() + mTestField->SelLength());
    QString text;
    for (int32_t line = a; line <= b; ++line) {
        QString s = mTestField->GetLine(line);
        while (s.endsWith(QLatin1Char('\n')) || s.endsWith(QLatin1Char('\r')))
            s.chop(1);
        text += s + QStringLiteral("\r\n");
    }
    return text;
}

// If neither servo nor online state is set up, the first call only puts the link online and
// returns. WaitOnlineTimer_Action calls DoExecute again once the wait ends with Run. Any nonzero
// mRequest stops the method before anything is sent.
void ProgramWindow::DoExecute()
{
    ControllerWindow *cw = ControllerWindow::instance();
    if (cw->mRequest != 0)
        return;
    if (!CMDModule::gServoInited && !CMDModule::gOnlineInited) {
        CMDModule::gSpeed = 0;
        QKModule::gTQMBInfo = "dummy";
        cw->Cmd_Online(true);
        if (cw->mRequest != 1000)
            return;  // the port could not be opened, and the link has said why
        // The tick count restarts at zero, so the overdue limit is measured from this attempt.
        mWaitOnlineCount = 0;
        mWaitOnlineTimer->start();
        return;
    }
    // Clearing this means that, unless the servos are set up, a later run goes through the online
    // step again.
    CMDModule::gOnlineInited = false;
    // The token from userAction is handed to reportFailedAction on every failure path below.
    const uint64_t told = cw->userAction();
    if (!cw->CheckConnect()) {
        cw->reportFailedAction(told, this);
        return;
    }
    // In transfer mode the selected stored file runs instead of the editor text.
    if (mTransferMode) {
        DoExecuteFileNo();
        return;
    }
    const QString text = textToRun();
    // An empty editor, or a selection inside one empty line (which yields just "\r\n"), gives
    // nothing to run.
    if (text.isEmpty() || text == QLatin1String("\r\n"))
        return;
    const QPointer<ProgramWindow> self(this);
    // Each run uses its own compiler, so the messages of the last check in mProg stay as they
    // were.
    std::unique_ptr<ProgClass> prog = newCompiler();
    prog->CompileExecute(text);
    if (!self || mClosed || prog->mCompileAbort)
        return;
    // A program with errors would run with its faults clamped away: check it instead.
    for (const ErrCmtClass &d : std::as_const(prog->mErrCmt)) {
        if (d.mType == ErrCmtClass::kError) {
            showError(LocalizeModule::kHasCompileError());
            return;
        }
    }
    // The request state is checked again because compiling may have let the event loop run.
    if (cw->mRequest != 0)
        return;
    const bool started = cw->Cmd_Execute(*prog);
    if (!self || mClosed)
        return;
    if (started)
        boardProgramStarted();
    else
        cw->reportFailedAction(told, this);  // cut off on its way (the port went away)
}

void ProgramWindow::WaitOnlineTimer_Action()
{
    ++mWaitOnlineCount;
    // The product is computed in 64 bits. For example, with a 100 ms interval and a 5000 ms limit,
    // tick 51 is the first to be overdue (5100 > 5000). Only the KeepWaiting case starts the timer
    // again.
    const bool overdue = int64_t(mWaitOnlineTimer->interval()) * mWaitOnlineCount > kWaitOnlineLimitMs;
    switch (ControllerWindow::instance()->onlineWaitStep(CMDModule::gOnlineInited || CMDModule::gServoInited, overdue)) {
    case ControllerWindow::OnlineWait::Run:
        DoExecute();
        return;
    case ControllerWindow::OnlineWait::GiveUp:
        ButtonEnableDisable();
        Platform::message(LocalizeModule::kConnectError(), this);
        return;
    case ControllerWindow::OnlineWait::LinkGaveUp:
        ButtonEnableDisable();
        return;
    case ControllerWindow::OnlineWait::KeepWaiting:
        mWaitOnlineTimer->start();
        return;
    }
}

// The selected row's position plus 5 is the file number sent: the first row sends 5. The row must
// be selected, not merely current.
void ProgramWindow::DoExecuteFileNo()
{
    ControllerWindow *cw = ControllerWindow::instance();
    const QTreeWidgetItem *row = mTlb->currentItem();
    if (cw->mRequest != 0 || !row || !row->isSelected())
        return;
    const uint64_t told = cw->userAction();
    if (cw->Cmd_ExecuteFileNo(mTlb->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(row)) + 5))
        boardProgramStarted();
    else
        cw->reportFailedAction(told, this);
}

void ProgramWindow::DoExecuteStop()
{
    // Stopped by the user: Stop has done its work until the next start. The stop request
    // still goes out (or tries to) however the link stands.
    mBoardProgramStarted = false;
    setItemEnabled(mStopItem, false);
    ControllerWindow::instance()->Cmd_StopExec();
}

void ProgramWindow::boardProgramStarted()
{
    mBoardProgramStarted = true;
    // Stop stays enabled only while a started program is being tracked.
    setItemEnabled(mStopItem, true);
}

bool ProgramWindow::boardProgramMayRun() const
{
    return mBoardProgramStarted && ControllerWindow::instance()->linkUp();
}

bool ProgramWindow::forgetBoardProgramIfLinkDown()
{
    // Once the link has been down, a link that comes back does not bring the program back:
    // the board may have been switched off or reset meanwhile.
    if (!mBoardProgramStarted || ControllerWindow::instance()->linkUp())
        return false;
    mBoardProgramStarted = false;
    // It returns true only on the call that drops the program, so the caller reacts once per link
    // loss.
    return true;
}

// On success the row's columns 1 and 2 are blanked and the list is written back. The buttons are
// refreshed afterwards, but not when a pending request returned early.
void ProgramWindow::DoDeleteFile()
{
    ControllerWindow *cw = ControllerWindow::instance();
    if (cw->mRequest != 0)
        return;
    QTreeWidgetItem *row = mTlb->currentItem();
    if (row && row->isSelected()) {
        const uint64_t told = cw->userAction();
        if (cw->Cmd_Delete(mTlb->indexOfTopLevelItem(row) + 5)) {
            row->setText(1, QString());
            row->setText(2, QString());
            DoTransListWrite();
        } else {
            cw->reportFailedAction(told, this);
        }
    }
    ButtonEnableDisable();
}

void ProgramWindow::DoProgramApply()
{
    // The caret's line is read before the pose window is shown, since showing it and pumping
    // events may move focus.
    const QString line = mTestField->GetLine(mTestField->LineNumAtCharPos(mTestField->SelStart()));
    if (!QKModule::gPw) {
        WindowAccessors::show(WindowAccessors::Window::Pose);
        const QPointer<ProgramWindow> self(this);
        // Events run for 500 ms so the pose window can come up. This window may be destroyed
        // meanwhile.
        App::DoEvents(500);
        if (!self)
            return;
    }
    // The line is applied only if the global now holds a PoseWindow; if it is still null, nothing
    // happens.
    if (auto *pose = dynamic_cast<PoseWindow *>(QKModule::gPw))
        pose->DoApplyProgram(line);
}
