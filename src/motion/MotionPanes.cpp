// The motion window's two panes (folders, motion list), the pose exchange with the pose
// editor, import and export, playing on the board and the move-time bubble.

#include "motion/MotionWindow.h"

#include "app/LocalizeModule.h"
#include "app/MyPicBtnClass.h"
#include "board/CMDModule.h"
#include "board/ControllerWindow.h"
#include "compiler/ErrCmtClass.h"
#include "compiler/ProgClass.h"
#include "library/MotionDataClass.h"
#include "library/MotionFolderBox.h"
#include "library/MotionListBox.h"
#include "platform/ShiftJis.h"
#include "platform/Ui.h"
#include "pose/PoseControls.h"
#include "pose/PoseWindow.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <algorithm>

namespace {

// Lets the event loop run for a while; false when the window went away meanwhile.
bool waitAlive(const QPointer<MotionWindow> &window, int ms)
{
    // Polls events in slices of at most 20 ms until `ms` have passed or the guarded window is
    // deleted, so callers learn from the return value whether they may still touch `this`.
    QElapsedTimer clock;
    clock.start();
    while (window && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return bool(window);
}

// The arguments of the first MOVE( of a pose line's program text, blanks removed.
QByteArray moveArguments(const QByteArray &poseLine)
{
    // Converts the pose line to program text and then drops every blank, so spacing in the program
    // text does not matter. For example, "A MOVE( 1, 2 )" becomes "AMOVE(1,2)"; `start` is 1,
    // `from` is 6, `end` is 9, and the result is "1,2".
    QByteArray program = QKModule::MotionToProgramData(QByteArrayView(poseLine), true);
    program.replace(' ', QByteArray());
    const qsizetype start = program.indexOf("MOVE(");
    if (start < 0)
        return {};
    // 5 is the length of "MOVE(".
    const qsizetype from = start + 5;
    const qsizetype end = program.indexOf(')', from);
    // With no closing parenthesis, a length of -1 makes `mid` take everything after "MOVE(". A
    // line with no MOVE( at all gives an empty array.
    return program.mid(from, end < 0 ? -1 : end - from);
}

QString defaultOpenDialog(QWidget *parent)
{
    // Used by `DoFileImport` only while the static `openDialog` hook is empty.
    return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                        QStringLiteral("Text (*.txt *.TXT *.text);;All files (*)"));
}

} // namespace

// ---- folder pane ----

void MotionWindow::flb_Open()
{
    mFlb->setHeaderLabels({LocalizeModule::kFolder()});
    DoDataRead();
    mData->AddDefault();
    // While `mFilling` is set, `flb_Change` ignores the selection signals that adding rows may
    // raise. Otherwise each `AddRow` could save and switch folders part way through the fill.
    mFilling = true;
    for (qsizetype i = 0; i < mData->mFolder.size(); ++i) {
        mFlb->AddRow(QString::fromUtf8(mData->mFolder[i]->mName));
        mFlb->setRowTag(int32_t(i), mData->mFolder[i]);
    }
    mFilling = false;
    // Restores the folder that was selected when the library was last used. An index that selects
    // nothing falls back to the first row.
    mFlb->setListIndex(mData->mListIndex);
    if (mFlb->ListIndex() < 0)
        mFlb->setListIndex(0);
}

void MotionWindow::flb_Change()
{
    // Ignores changes made while the folder list is being filled or while a row is being removed.
    if (mFilling)
        return;
    const int32_t f = mFlb->ListIndex();
    // With no selection, the first row is selected again if any rows exist, so a folder stays
    // selected whenever the list is not empty.
    if (f < 0) {
        if (mFlb->ListCount() > 0)
            mFlb->setListIndex(0);
        return;
    }
    // A refused save is told in a message box, whose event loop may outlive the window.
    QPointer<MotionWindow> self(this);
    // `mShownFolder` still names the old folder here, so a list edit that is still waiting on its
    // timer is written to the folder it belongs to. It must be written before `DoChangeFolder`
    // replaces that folder's rows.
    writePendingList();
    if (!self)
        return;
    // Delete is enabled only with two or more folders, which matches the check in
    // `FolderDeleteBtn_Action`.
    mFolderDeleteBtn->SetEnable(mFlb->ListCount() > 1);
    mFolderNameLV->setText(mFlb->Cell(f, 0));
    DoChangeFolder(f);
    // Takes a snapshot of the folder as it is now shown. `DoMotionWrite` turns this snapshot into
    // the undo copy when it next writes. Clearing `mBackFolder` below means an undo never crosses
    // a folder switch.
    if (MotionFolderClass::Ptr folder = mFlb->GetFolderData(f))
        mPrevFolder = folder->Duplicate();
    mPrevListIndex = mMlb->ListIndex();
    mBackFolder = nullptr;
    mBackListIndex = -1;
}

void MotionWindow::numberTopRows()
{
    // Numbers only top-level rows, which have an empty `ParentID`. Motions get "[n]" and poses get
    // "(n)". For example, the rows motion, its child pose, pose are numbered "[1]", skipped,
    // "(2)".
    int32_t counter = 0;
    for (int32_t r = 0; r < mMlb->ListCount(); ++r) {
        const MotionFileClass::Ptr entry = mMlb->GetMotionData(r);
        if (!entry || !entry->ParentID.isEmpty())
            continue;
        ++counter;
        mMlb->setCell(r, MotionListBox::kNo,
                      entry->IsMotion() ? QStringLiteral("[%1]").arg(counter) : QStringLiteral("(%1)").arg(counter));
    }
}

void MotionWindow::DoChangeFolder(int32_t row)
{
    // Stores the shown folder's row in the library, so `flb_Open` and `SelFolderTimer_Action` can
    // select it again.
    if (mData)
        mData->mListIndex = row;
    const MotionFolderClass::Ptr folder = mFlb->GetFolderData(row);
    mMlb->clear();
    mShownFolder = folder;
    // A row with no folder leaves the list empty and `mShownFolder` null, so
    // `MotionReorderTimer_Action` then writes nothing.
    if (!folder)
        return;
    for (const MotionFileClass::Ptr &entry : std::as_const(folder->mMotion)) {
        if (entry) {
            // Each stored entry is added as a top-level row, so its `ParentID` is cleared first.
            entry->ParentID.clear();
            mMlb->DoMotionListAppend(entry);
        }
    }
    numberTopRows();
    // Walks from the last row up, so rows that an expansion adds below a motion do not shift the
    // rows still to be visited.
    for (int32_t r = mMlb->ListCount() - 1; r >= 0; --r) {
        const MotionFileClass::Ptr entry = mMlb->GetMotionData(r);
        if (entry && entry->IsMotion() && entry->mExpanded)
            mMlb->setRowExpanded(r, true);
    }
}

void MotionWindow::FolderAddBtn_Action()
{
    DoNewFolder(QKModule::GetListDisplayName(mFlb, LocalizeModule::kUntitled(), 0));
}

void MotionWindow::DoNewFolder(const QString &name)
{
    if (!mData)
        return;
    // The row's own folder goes into the library, so a write before the reorder below
    // stores this folder and no second one.
    auto folder = mData->NewFolder(name.toUtf8());
    // The folder is appended to the library and tagged on its row. The reorder timer then rebuilds
    // `mData->mFolder` from the rows and writes it, 100 ms later.
    mData->mFolder.append(folder);
    mFlb->AddRow(QString::fromUtf8(folder->mName));
    const int32_t row = mFlb->ListCount() - 1;
    mFlb->setRowTag(row, folder);
    mFlb->setListIndex(row);
    mFolderReorderTimer->start();
}

void MotionWindow::FolderDeleteBtn_Action()
{
    const int32_t row = mFlb->ListIndex();
    // The last remaining folder cannot be deleted.
    if (row < 0 || mFlb->ListCount() < 2)
        return;
    Platform::beep();
    const QString text = LocalizeModule::kDelete() + QStringLiteral("...") + mFlb->Cell(row, 0);
    if (!Platform::confirm(text, LocalizeModule::kDelete(), LocalizeModule::kCancel(), this))
        return;
    DoDeleteFolder();
}

void MotionWindow::DoDeleteFolder()
{
    const int32_t b = mFlb->ListIndex();
    if (b < 0 || !mData)
        return;
    // Drops any pending list write, because that write would belong to the folder being deleted.
    mMotionReorderTimer->stop();
    mData->DeleteFolder(b);
    // Keeps `flb_Change` from reacting to the row removal and the cleared selection.
    mFilling = true;
    mFlb->RemoveRow(b);
    mFlb->clearSelection();
    mFilling = false;
    mMlb->clear();
    mShownFolder = nullptr;
    // Rebuilds the library's folder order from the remaining rows and writes it at once.
    DoFolderReorder();
    // Selects the row above the deleted one, clamped to the list. Deleting row 0 of 3 gives max(0,
    // min(-1, 1)) = 0. Deleting row 2 of 3 gives min(1, 1) = 1.
    mFlb->setListIndex(std::max(0, std::min(b - 1, mFlb->ListCount() - 1)));
}

bool MotionWindow::flb_DragReorderRows()
{
    // The single-shot timer delays the write until the drag has finished reordering the rows.
    mFolderReorderTimer->start();
    return false;
}

void MotionWindow::FolderReorderTimer_Action()
{
    DoFolderReorder();
}

void MotionWindow::DoFolderReorder()
{
    if (!mData)
        return;
    // Stopped so that a direct call is not followed by a second, timer-driven write.
    mFolderReorderTimer->stop();
    takeFolderOrder();
    mData->DataWrite();
    tellUnsaved();
}

void MotionWindow::takeFolderOrder()
{
    if (!mData)
        return;
    // The library's order becomes the row order. Rows without a folder tag are left out.
    mData->mFolder.clear();
    for (int32_t r = 0; r < mFlb->ListCount(); ++r) {
        if (MotionFolderClass::Ptr folder = mFlb->GetFolderData(r))
            mData->mFolder.append(folder);
    }
}

void MotionWindow::flb_DropObject(const QMimeData *data)
{
    // Only the first dropped URL counts, and it must be a local directory. Its name becomes the
    // new folder's name, and its entries are imported in name order. Subdirectories fail the
    // `isFile` check in `DoFileImport` and add nothing.
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return;
    const QUrl first = data->urls().first();
    if (!first.isLocalFile())
        return;
    const QFileInfo dir(first.toLocalFile());
    if (!dir.isDir())
        return;
    DoNewFolder(dir.fileName());
    const QFileInfoList items =
        QDir(dir.absoluteFilePath()).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &item : items) {
        if (item.exists())
            DoFileImport(item.absoluteFilePath());
    }
}

void MotionWindow::SelFolderTimer_Action()
{
    // Selects the folder row recorded in the library again.
    if (mData)
        mFlb->setListIndex(mData->mListIndex);
}

void MotionWindow::UndoFolderData()
{
    // A change still waiting for its write is the one undone.
    QPointer<MotionWindow> self(this);
    // Writing the pending change first makes `mBackFolder` the state from just before that change.
    writePendingList();
    if (!self)
        return;
    const int32_t a = mFlb->ListIndex();
    // `mBackFolder` is null until a write has happened in the current folder, so there is nothing
    // to undo then.
    if (a < 0 || !mBackFolder || !mData || a >= mData->mFolder.size())
        return;
    // The backup replaces the folder in both the row tag and the library before the library is
    // written and the list is shown again.
    mFlb->setRowTag(a, mBackFolder);
    mData->mFolder[a] = mBackFolder;
    mData->DataWrite();
    DoChangeFolder(a);
    mMlb->setListIndex(mBackListIndex);
    tellUnsaved();
}

// ---- motion list pane ----

void MotionWindow::mlb_Open()
{
    // Gives the list its back pointer to this window before anything else uses the list.
    mMlb->mMw = this;
    QTreeWidgetItem *heading = mMlb->headerItem();
    heading->setText(MotionListBox::kName, LocalizeModule::kName());
    heading->setText(MotionListBox::kDuration, LocalizeModule::kDurationSec());
    heading->setText(MotionListBox::kNote, LocalizeModule::kNote());
    heading->setText(MotionListBox::kDate, LocalizeModule::kDate());
    heading->setText(MotionListBox::kTime, LocalizeModule::kTime());
}

void MotionWindow::mlb_Change()
{
    // The delete button, the hidden bevels and the toolbar all follow whether a row is selected.
    // The pose editor is told as well, since its buttons depend on this window.
    const bool selected = mMlb->ListIndex() >= 0;
    mMotionDeleteBtn->SetEnable(selected);
    mDuplicateBB->setEnabled(selected);
    mExcuteBB->setEnabled(selected);
    ButtonEnableDisable(false);
    if (QKModule::gPw)
        QKModule::gPw->ButtonEnableDisable();
}

void MotionWindow::MotionAddBtn_Action()
{
    // Adds a new, empty motion row. The reorder timer then stores the list in the shown folder.
    const QString name = QKModule::GetListDisplayName(mMlb, QStringLiteral("Zmotion"), 1);
    mMlb->DoMotionListAppend(QByteArray(), name.toUtf8(), true, "0", QByteArray());
    mMotionReorderTimer->start();
}

void MotionWindow::MotionDeleteBtn_Action()
{
    const int32_t row = mMlb->ListIndex();
    if (row < 0)
        return;
    Platform::beep();
    // A motion or a pose, not a program: asked as the folder list asks.
    const QString text = LocalizeModule::kDelete() + QStringLiteral("...") + mMlb->Cell(row, MotionListBox::kName);
    if (!Platform::confirm(text, LocalizeModule::kDelete(), LocalizeModule::kCancel(), this))
        return;
    mMlb->DoDeleteMotion();
}

void MotionWindow::mlb_DropObject(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return;
    // Non-local URLs are skipped. A missing file or a directory ends the loop, so the URLs after
    // it are not imported.
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo file(url.toLocalFile());
        if (!file.exists() || file.isDir())
            return;
        DoFileImport(file.absoluteFilePath());
    }
}

void MotionWindow::MotionReorderTimer_Action()
{
    if (mShownFolder)
        DoMotionWrite(mShownFolder);
}

void MotionWindow::writePendingList()
{
    // Writes a waiting list change immediately. When the timer is not running there is nothing to
    // write.
    if (!mMotionReorderTimer->isActive())
        return;
    mMotionReorderTimer->stop();
    MotionReorderTimer_Action();
}

void MotionWindow::DoMotionWrite(const MotionFolderClass::Ptr &folder)
{
    if (!folder || !mData)
        return;
    // The snapshot taken at the last write or folder switch becomes the one-step undo copy for
    // `UndoFolderData`.
    mBackFolder = mPrevFolder;
    mBackListIndex = mPrevListIndex;
    folder->mMotion.clear();
    for (int32_t r = 0; r < mMlb->ListCount(); ++r) {
        const MotionFileClass::Ptr entry = mMlb->GetMotionData(r);
        // Child pose rows are skipped; only top-level entries are stored in the folder.
        if (!entry || !entry->ParentID.isEmpty())
            continue;
        if (entry->IsMotion())
            entry->mExpanded = mMlb->Expanded(r);
        folder->mMotion.append(entry);
    }
    numberTopRows();
    // The folder's own file first: it is kept even when the index cannot be written.
    QString reason;
    const bool saved = folder->DataWrite(&reason);
    mData->DataWrite(folder.get());
    const QString path = folder->FilePath();
    // A folder kept because the library as a whole is not written is in the library's one
    // word about that.
    if (!saved && folder->mKeptBecause.isEmpty() && std::none_of(mData->mUnsaved.cbegin(), mData->mUnsaved.cend(),
                               [&path](const Platform::UnsavedFile &f) { return f.path == path; }))
        mData->mUnsaved.prepend({path, reason});
    // The state just written becomes the base for the next undo.
    mPrevFolder = folder->Duplicate();
    mPrevListIndex = mMlb->ListIndex();
    tellUnsaved();
}

// ---- import and export ----

bool MotionWindow::DoFileImport(const QString &path)
{
    QString file = path;
    if (file.isEmpty()) {
        // An empty path means the user is asked for a file.
        file = (openDialog ? openDialog : defaultOpenDialog)(this);
        if (file.isEmpty())
            return false;
    }
    const QFileInfo info(file);
    // A directory or a file that cannot be read holds no motion: nothing is added.
    if (!info.exists() || !info.isFile())
        return false;
    // Opening and closing the file checks that it can be read before it is loaded.
    QFile probe(file);
    if (!probe.open(QIODevice::ReadOnly))
        return false;
    probe.close();
    QString error;
    const QString text = QKModule::LoadMotionData(file, &error);
    // A load error, or a check result other than 1, rejects the file without adding a row.
    if (!error.isEmpty())
        return false;
    if (QKModule::CheckProgramData(QStringView(text)) != 1)
        return false;
    // The row is named after the file, without its extension.
    const QString name = QKModule::RemoveExtention(info.fileName());
    mMlb->DoMotionListAppend(text.toUtf8(), name.toUtf8(), false, "0", QByteArray());
    mMotionReorderTimer->start();
    return true;
}

void MotionWindow::DoFileExport()
{
    // File > Export writes the selected row, wherever the focus is.
    mMlb->DoExport();
}

// ---- pose exchange ----

void MotionWindow::DoNewReadPose()
{
    // Works only while the pose editor is a `PoseWindow`. Its current pose is added as a new row
    // with a "DATA" name that is unique in the list.
    auto *pose = dynamic_cast<PoseWindow *>(QKModule::gPw);
    if (!pose)
        return;
    const QString name = QKModule::GetListDisplayName(mMlb, QStringLiteral("DATA"), 1);
    const QByteArray line = pose->GetMotionData().toUtf8();
    mMlb->DoDuplicateMotion(line, name.toUtf8(), false);
    mMotionReorderTimer->start();
}

void MotionWindow::DoOverwritePose()
{
    auto *pose = dynamic_cast<PoseWindow *>(QKModule::gPw);
    if (!pose || mMlb->ListIndex() < 0)
        return;
    const MotionFileClass::Ptr entry = mMlb->GetMotionData(-2);
    // A motion row would lose all its poses to the one line.
    if (!entry || entry->IsMotion())
        return;
    // The row's name and duration are saved before `SetData` and put back after it, so only the
    // pose values are replaced.
    const QByteArray name = entry->PoseName();
    const double duration = entry->PoseDuration();
    entry->SetData(pose->GetMotionData().toUtf8());
    entry->setPoseName(name);
    entry->setPoseDuration(duration);
    entry->Modify();
    mMotionReorderTimer->start();
}

void MotionWindow::DoApplyPose()
{
    // With no pose editor open, one is shown, and up to 500 ms are spent letting it register. The
    // method returns if this window is deleted during that wait.
    QPointer<MotionWindow> self(this);
    if (!QKModule::gPw) {
        PoseWindow *pose = PoseWindow::instance();
        pose->show();
        pose->raise();
        pose->activateWindow();
        if (!waitAlive(self, 500))
            return;
    }
    // The pose editor may still not have registered, or this window may have closed while events
    // were running.
    if (!QKModule::gPw || mClosed)
        return;
    const MotionFileClass::Ptr entry = mMlb->GetMotionData(-2);
    if (!entry || entry->IsMotion())
        return;
    if (auto *pose = dynamic_cast<PoseApplyLink *>(QKModule::gPw))
        pose->DoApplyPose(entry->GetData());
}

// ---- playing on the board ----

QByteArray MotionWindow::RunText(int32_t *taken) const
{
    // Collects every selected row plus the current row, each followed by CRLF. An expanded motion
    // skips its pose rows. For example, with motion row 0 expanded over two poses and pose row 3
    // selected, row 0 is taken, `row` jumps to 2 and then steps to 3, and `count` ends at 2.
    QByteArray text;
    int32_t count = 0;
    const int32_t index = mMlb->ListIndex();
    for (int32_t row = 0; row <= mMlb->ListCount() - 1; ++row) {
        QTreeWidgetItem *item = mMlb->RowItem(row);
        if (!(item && item->isSelected()) && row != index)
            continue;
        const MotionFileClass::Ptr entry = mMlb->GetMotionData(row);
        if (!entry)
            continue;
        ++count;
        text += entry->GetData();
        text += "\r\n";
        if (entry->IsMotion() && mMlb->Expanded(row))
            row += entry->PoseCount();
    }
    if (taken)
        *taken = count;
    return text;
}

QString MotionWindow::ProgramText() const
{
    int32_t taken = 0;
    const QByteArray run = RunText(&taken);
    // Two or more rows are turned into one program. A single row uses the current entry's own
    // program data. No rows give an empty string.
    if (taken >= 2)
        return QString::fromUtf8(QKModule::MotionToProgramData(QByteArrayView(run), true));
    const MotionFileClass::Ptr entry = mMlb->GetMotionData(-2);
    if (taken == 0 || !entry)
        return QString();
    return QString::fromUtf8(entry->GetProgramData());
}

void MotionWindow::DoExecute()
{
    ControllerWindow *cw = ControllerWindow::instance();
    // A nonzero `mRequest` means the board is busy, so nothing is started.
    if (cw->mRequest != 0)
        return;
    // When not online, this asks for the online state and starts the 250 ms wait timer.
    // `WaitOnlineTimer_Action` calls this method again once the board is online.
    if (!CMDModule::gServoInited && !CMDModule::gOnlineInited) {
        CMDModule::gSpeed = 0;
        QKModule::gTQMBInfo = "dummy";
        cw->Cmd_Online(true);
        mWaitOnlineCount = 0;
        mWaitOnlineTimer->start();
        return;
    }
    // The online flag is used up by this run.
    CMDModule::gOnlineInited = false;
    QPointer<MotionWindow> self(this);
    // The token from `userAction` lets `reportFailedAction` report this action's failure.
    const uint64_t told = cw->userAction();
    if (!cw->CheckConnect()) {
        cw->reportFailedAction(told, this);
        return;
    }
    // The toolbar stays in its busy state while the program is compiled and sent. Every path out
    // of here restores it, except the returns taken after the window is deleted.
    ButtonEnableDisable(true);
    const QString program = ProgramText();
    if (program.isEmpty()) {
        ButtonEnableDisable(false);
        return;
    }
    ProgClass prog;
    prog.CompileExecute(program);
    // The window can be deleted while the compiler runs, so `this` is checked before it is used
    // again.
    if (!self)
        return;
    // A program the compiler refused, or a compilation the user aborted, never reaches
    // the robot; the compiler has shown why. Warnings still run.
    const bool errors = std::any_of(prog.mErrCmt.cbegin(), prog.mErrCmt.cend(),
                                    [](const ErrCmtClass &e) { return e.mType == ErrCmtClass::kError; });
    if (!errors && !prog.aborted()) {
        const bool sent = cw->Cmd_Execute(prog);
        if (!self)
            return;
        if (!sent)
            cw->reportFailedAction(told, this);  // cut off on its way (the port went away)
    }
    ButtonEnableDisable(false);
}

void MotionWindow::WaitOnlineTimer_Action()
{
    ++mWaitOnlineCount;
    // The elapsed wait is the timer period times the number of ticks. At 250 ms per tick and a
    // limit of 5000 ms, the 21st tick is overdue.
    const bool overdue = int64_t(mWaitOnlineTimer->interval()) * mWaitOnlineCount > kWaitOnlineLimitMs;
    switch (ControllerWindow::instance()->onlineWaitStep(CMDModule::gOnlineInited, overdue)) {
    case ControllerWindow::OnlineWait::Run:
        DoExecute();
        return;
    case ControllerWindow::OnlineWait::GiveUp:
        ButtonEnableDisable(false);
        Platform::message(LocalizeModule::kConnectError(), this);
        return;
    case ControllerWindow::OnlineWait::LinkGaveUp:
        ButtonEnableDisable(false);
        return;
    case ControllerWindow::OnlineWait::KeepWaiting:
        // The timer is single-shot, so it is restarted for each further check.
        mWaitOnlineTimer->start();
        return;
    }
}

void MotionWindow::DoExecuteStop()
{
    ControllerWindow::instance()->Cmd_StopExec();
}

// ---- move-time bubble ----

void MotionWindow::mlb_MouseMove(int32_t x, int32_t y)
{
    // Repeated events at the same point do nothing. The left 200 pixels of the list never show the
    // bubble.
    if (x == mMMX && y == mMMY)
        return;
    mMMX = x;
    mMMY = y;
    if (x <= 200) {
        hideBubble();
        return;
    }
    // `x` and `y` are in list coordinates, so the viewport offset added by the event filter is
    // taken off again to find the row.
    const QPoint viewportPos = QPoint(x, y) - mMlb->viewport()->pos();
    const int32_t row = mMlb->RowOf(mMlb->itemAt(viewportPos));
    if (row < 0 || row >= mMlb->ListCount()) {
        hideBubble();
        return;
    }
    const MotionFileClass::Ptr entry = mMlb->GetMotionData(row);
    if (!entry || entry->IsMotion()) {
        hideBubble();
        return;
    }
    QByteArray prev;
    // Without the option key, the time is from the pose row above to this pose. The first row has
    // none, so the bubble is hidden. With the key held, or with a motion row above, `prev` stays
    // empty.
    if (!QKModule::optionKeyDown()) {
        if (row - 1 < 0) {
            hideBubble();
            return;
        }
        const MotionFileClass::Ptr above = mMlb->GetMotionData(row - 1);
        if (above && !above->IsMotion())
            prev = moveArguments(above->PoseData());
    }
    const QByteArray next = moveArguments(entry->PoseData());
    mRNum = PreferModule::CalcOptimizeSpeed(QByteArrayView(prev), QByteArrayView(next));
    placeBubble(x, y);
}

void MotionWindow::placeBubble(int32_t x, int32_t y)
{
    // The bubble is placed in the central widget, which is its parent, 5 pixels left of and 12
    // pixels below the pointer.
    const QPoint listTopLeft = mMlb->mapTo(centralWidget(), QPoint(0, 0));
    QFont f = font();
    f.setPixelSize(11);
    f.setBold(true);
    // The width is the text's width plus 4 pixels of margin, measured in the same bold 11-pixel
    // font that `RnCnv_Paint` uses.
    const int width = QFontMetrics(f).horizontalAdvance(mRNum) + 4;
    int left = listTopLeft.x() + x - 5;
    const int windowWidth = centralWidget()->width();
    // Kept inside the window's right edge, at the width of the text it shows now.
    if (windowWidth < left + width)
        left = windowWidth - width;
    mRnCnv->setGeometry(left, listTopLeft.y() + y + 12, width, 16);
    mRnCnv->raise();
    mRnCnv->update();
}

void MotionWindow::hideBubble()
{
    // The bubble keeps its height but is moved to `kHiddenLeft`, out of view.
    mRnCnv->move(kHiddenLeft, mRnCnv->y());
}

void MotionWindow::RnCnv_Paint(QPainter &g)
{
    QFont f = font();
    f.setPixelSize(11);
    f.setBold(true);
    g.setFont(f);
    // The background is painted even with no text, so an empty bubble shows as a plain box.
    g.fillRect(mRnCnv->rect(), QColor(254, 255, 218));
    if (mRNum.isEmpty())
        return;
    g.setPen(Qt::black);
    g.drawText(2, 12, mRNum);
    // Each paint with text restarts a 2500 ms countdown, so `RnTimer_Action` hides the bubble 2.5
    // s after it was last drawn.
    mRnTimer->stop();
    mRnTimer->setInterval(2500);
    mRnTimer->start();
}

void MotionWindow::mlb_MouseExit()
{
    mRNum.clear();
    hideBubble();
}

void MotionWindow::RnTimer_Action()
{
    mRNum.clear();
    hideBubble();
}
