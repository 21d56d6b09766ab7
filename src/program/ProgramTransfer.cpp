// The transfer page: the transfer list of the chosen SD card and its files, transferring the
// checked program into a board slot, and the slots' infrared codes.

#include "program/ProgramWindow.h"

#include "app/LocalizeModule.h"
#include "board/CMDModule.h"
#include "board/ControllerWindow.h"
#include "compiler/ProgClass.h"
#include "platform/Ui.h"
#include "platform/WholeFile.h"
#include "program/ProgramFiles.h"
#include "program/ProgramWidgets.h"
#include "program/TransferBox.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

// Runs an action when the watched widget is pressed with the left button.
class PressFilter : public QObject {
public:
    // The filter is parented to the widget it watches, so it is deleted along with that widget.
    PressFilter(QObject *parent, std::function<void()> action) : QObject(parent), mAction(std::move(action)) {}

protected:
    // A left press is consumed by returning true, so the watched label gets no press of its own.
    // Every other event, right presses and releases included, goes on to the default handling.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            mAction();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> mAction;
};

// Shows a checkable menu of card numbers 1 to 10 at the cursor, with the current one checked, and
// blocks until it closes. Returns the chosen number, or 0 when the menu is dismissed.
int32_t askSdNumber(QWidget *parent, int32_t current)
{
    QMenu menu(parent);
    for (int n = 1; n <= 10; ++n) {
        QAction *a = menu.addAction(QString::number(n));
        a->setData(n);
        a->setCheckable(true);
        a->setChecked(n == current);
    }
    const QAction *chosen = menu.exec(QCursor::pos());
    return chosen ? chosen->data().toInt() : 0;
}

QString textFilter()
{
    return QStringLiteral("Text files (*.txt *.text *.TXT)");
}

// Fails at either of two points, opening or reading, with the same message and the native form of
// the path. An empty file still returns true with bytes empty, which DoTransListRead takes as
// nothing to show.
bool readWhole(const QString &path, QByteArray &bytes, QString &error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("The transfer list \"%1\" cannot be read: %2").arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        error = QStringLiteral("The transfer list \"%1\" cannot be read: %2").arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    return true;
}

} // namespace

// A replaceable hook that DoTransChangeSD calls for the card number; an empty function counts as a
// dismissed menu.
std::function<int32_t(QWidget *, int32_t)> ProgramWindow::sSdNumberMenu = askSdNumber;
// Reads the Alt modifier at the moment of the call rather than from an event, so
// TransferBtn_Action sees whether the key is held as its action runs.
std::function<bool()> ProgramWindow::sOptionDown = [] {
    return (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) != 0;
};

// Each call adds another connection for every signal and another timer, so it belongs once per
// window. The card number can be changed in three ways, by pressing the list label, the number
// label or the popup arrow, and all of them end in DoTransChangeSD. The 100 ms timer is only
// created here: IR learning and IR writing start it, and their end functions stop it.
void ProgramWindow::bindTransferEvents()
{
    connect(mTlb, &LibraryListBox::Change, this, &ProgramWindow::tlb_Change);
    connect(mTlb, &TransferBox::CellEditEnded, this, &ProgramWindow::tlb_CellEditEnded);
    connect(mTlb, &TransferBox::ContextMenuWanted, this, &ProgramWindow::tlb_ContextMenu);
    connect(mTlb->header(), &QHeaderView::sectionPressed, this, [this](int c) { mTlb->Event_HeaderPressed(c); });
    for (QWidget *w : {static_cast<QWidget *>(mTlbLabel), static_cast<QWidget *>(mSdnumLb)}) {
        w->setCursor(Qt::PointingHandCursor);
        w->installEventFilter(new PressFilter(w, [this] { DoTransChangeSD(); }));
    }
    mSdnumPa->setCursor(Qt::PointingHandCursor);
    connect(mSdnumPa, &PopupArrow::MouseDown, this, [this] { DoTransChangeSD(); });
    connect(mTransferBtn, &QToolButton::clicked, this, &ProgramWindow::TransferBtn_Action);
    connect(mIRCodeRegistBB, &QPushButton::clicked, this, &ProgramWindow::IRCodeRegistBB_Action);
    connect(mIRCodeSaveBB, &QPushButton::clicked, this, &ProgramWindow::IRCodeSaveBB_Action);
    connect(mIRCodeDeleteBB, &QPushButton::clicked, this, &ProgramWindow::IRCodeDeleteBB_Action);
    connect(mIRCodeDeleteAllBB, &QPushButton::clicked, this, &ProgramWindow::IRCodeDeleteAllBB_Action);
    mIRWatchTimer = new QTimer(this);
    mIRWatchTimer->setObjectName(QStringLiteral("IRWatchTimer"));
    mIRWatchTimer->setInterval(100);
    connect(mIRWatchTimer, &QTimer::timeout, this, &ProgramWindow::IRWatch_Action);
}

// ---------------------------------------------------------------- the list

void ProgramWindow::tlb_Open()
{
    // The labels are set before the read, so the columns are named even when the read stops early.
    mTlb->setHeaderLabels({QStringLiteral("No."), LocalizeModule::kProgram(), LocalizeModule::kNote(),
                           LocalizeModule::kIRCode()});
    DoTransListRead();
}

// Execute needs a selected row with a program name in column 1. Stop also stays on while
// boardProgramMayRun holds. Delete and the two per-slot IR buttons need only a selected row, so
// choosing an empty slot leaves Execute off but Delete on.
void ProgramWindow::tlb_Change()
{
    CheckTransferEnableDisable();
    const int32_t r = mTlb->selectedRow();
    const bool hasProgram = r >= 0 && !mTlb->Cell(r, 1).isEmpty();
    setItemEnabled(mExecuteItem, hasProgram);
    setItemEnabled(mStopItem, hasProgram || boardProgramMayRun());
    setItemEnabled(mDeleteItem, r >= 0);
    mIRCodeRegistBB->setEnabled(r >= 0);
    mIRCodeDeleteBB->setEnabled(r >= 0);
}

void ProgramWindow::tlb_CellEditEnded(int32_t row, int32_t column)
{
    // Each cell is one line of the list file: a pasted line break would shift every later slot.
    const QString typed = mTlb->Cell(row, column);
    // The cleaned text is put back only when it differs, so an ordinary edit leaves the cell as
    // typed.
    const QString clean = TransferList::cleanCell(typed);
    if (clean != typed)
        mTlb->setCell(row, column, clean);
    // The list is saved after every finished edit, changed or not.
    DoTransListWrite();
}

// tlb_ContextualMenuAction dispatches by comparing the chosen action's text with these same
// strings, so the two must name the same items.
QStringList ProgramWindow::tlbContextMenuItems() const
{
    return {LocalizeModule::kImportP(), LocalizeModule::kExportP()};
}

void ProgramWindow::tlb_ContextMenu(const QPoint &globalPos)
{
    QMenu menu(this);
    for (const QString &text : tlbContextMenuItems())
        menu.addAction(text);
    // A dismissed menu yields null and nothing runs.
    if (const QAction *chosen = menu.exec(globalPos))
        tlb_ContextualMenuAction(chosen->text());
}

void ProgramWindow::tlb_ContextualMenuAction(const QString &text)
{
    if (text == LocalizeModule::kImportP())
        DoTransListFileImport();
    else if (text == LocalizeModule::kExportP())
        DoTransListFileExport();
}

// ---------------------------------------------------------------- the files

namespace {
// The transfer list file of the chosen SD card.
QString cardListPath()
{
    // The path follows the current gSDCardNum, so it names the old card's file only until that
    // number changes.
    return QDir(QKModule::TransferDataFolder()).filePath(TransferList::fileName(PreferModule::gSDCardNum));
}
} // namespace

bool ProgramWindow::DoTransListWrite()
{
    const QString file = cardListPath();
    // mTransListKept holds the path of a list DoTransListRead could not read and left in place.
    // Writing it would put the empty rows shown over its unknown rows, so every save to that path
    // returns false without touching the file. The marker is cleared at each read, so re-reading
    // or switching cards lifts it.
    if (!mTransListKept.isEmpty() && file == mTransListKept) {
        // Written at every change of the list: one message, not one per edit.
        const QString why = tr("it could not be read");
        if (!Platform::takeUntold({{file, why}}).isEmpty()) {
            showError(tr("The transfer list \"%1\" could not be read, so the changes are not saved in it; the "
                         "file is left as it is.")
                          .arg(QDir::toNativeSeparators(file)));
        }
        return false;
    }
    return DoTransListWrite(file, true);
}

// With tellOnce false the failure is always shown; with it true, it is shown only when
// Platform::takeUntold returns something for this file and reason. On failure the rows stay as
// shown and false is returned.
bool ProgramWindow::DoTransListWrite(const QString &file, bool tellOnce)
{
    QString reason;
    if (!Platform::writeWholeFile(file, TransferList::encode(mTlb->rows()), &reason)) {
        if (!tellOnce || !Platform::takeUntold({{file, reason}}).isEmpty()) {
            showError(tr("The transfer list \"%1\" cannot be saved: %2\nThe file keeps the list as it was before "
                         "this change; the changes since are lost at the next start unless a later save succeeds.")
                          .arg(QDir::toNativeSeparators(file), reason));
        }
        return false;
    }
    return true;
}

void ProgramWindow::DoTransListRead()
{
    // Card numbers outside 0 to 10 fall back to 1 before the label and the path are derived from
    // them.
    if (PreferModule::gSDCardNum < 0 || PreferModule::gSDCardNum > 10)
        PreferModule::gSDCardNum = 1;
    mSdnumLb->setText(QString::number(PreferModule::gSDCardNum));
    const QString path = cardListPath();
    // Each read decides afresh whether this card's file is held back from writes.
    mTransListKept.clear();
    if (!QFileInfo::exists(path))
        return;  // a card without a file keeps the rows shown
    // A list this window cannot read is never written over: its rows would be lost at the
    // next change. The card shows empty rows, since its own are not known.
    const auto refused = [&](const QString &why, bool moveAside) {
        mTlb->setRows(QList<TransferList::Row>(TransferList::kRowCount));
        const QString bad = moveAside ? Platform::keepAside(path) : QString();
        if (bad.isEmpty()) {
            mTransListKept = path;
            // Told here; the changes refused later are not told again one by one.
            Platform::takeUntold({{path, why}});
            showError(tr("%1\nThe file is left as it is, and changes to the list of micro SD #%2 are not saved.")
                          .arg(why)
                          .arg(PreferModule::gSDCardNum));
        } else {
            showError(tr("%1\nIt was kept as \"%2\", and the list of micro SD #%3 starts empty.")
                          .arg(why, QDir::toNativeSeparators(bad))
                          .arg(PreferModule::gSDCardNum));
        }
    };
    QByteArray bytes;
    QString error;
    // An open or read error never moves the file aside; only content that fails the check does.
    if (!readWhole(path, bytes, error)) {
        refused(error, false);
        return;
    }
    if (bytes.isEmpty())
        return;  // nothing in it to lose or to show
    const TransferList::Parsed parsed = TransferList::decode(bytes);
    // The whole decoded list is checked before any row is shown. The read passes false as the
    // second argument, and import passes true.
    const QString problem = TransferList::problem(parsed, false);
    if (!problem.isEmpty()) {
        refused(tr("The transfer list \"%1\" cannot be read. %2").arg(QDir::toNativeSeparators(path), problem), true);
        return;
    }
    DoTransListSetData(parsed);
}

void ProgramWindow::DoTransListSetData(const TransferList::Parsed &parsed)
{
    // At most kRowCount rows are shown; extra decoded rows are dropped.
    mTlb->setRows(parsed.rows.mid(0, TransferList::kRowCount));
}

bool ProgramWindow::DoTransChangeSD()
{
    // An empty hook counts as 0, the same as a dismissed menu.
    const int32_t chosen = sSdNumberMenu ? sSdNumberMenu(this, PreferModule::gSDCardNum) : 0;
    if (chosen <= 0)
        return false;
    // Choosing the card already shown changes nothing and still returns true.
    if (chosen != PreferModule::gSDCardNum) {
        // The shown rows are replaced by the other card's: they must be in their file first
        // (a list that could not be read takes no changes and has been said so).
        if (cardListPath() != mTransListKept && !DoTransListWrite(cardListPath()))
            return false;
        // The save above used the old card's path, and a failed save has already returned, leaving
        // the old rows shown. Numbers above 10 fall back to 1. The new card is read before the
        // preferences are written, so gSDCardNum already holds the new number when it is saved.
        PreferModule::gSDCardNum = chosen > 10 ? 1 : chosen;
        DoTransListRead();
        PreferModule::PreferWrite();
    }
    return true;
}

bool ProgramWindow::DoTransListFileImport()
{
    // sOpenDialog, when set, replaces the file dialog; an empty path means the choice was
    // cancelled.
    const QString file = sOpenDialog ? sOpenDialog(this) : QFileDialog::getOpenFileName(this, QString(), QString(), textFilter());
    if (file.isEmpty())
        return false;
    QByteArray bytes;
    QString error;
    if (!readWhole(file, bytes, error)) {
        showError(error);
        return false;
    }
    // The whole file is checked first: a damaged list changes nothing.
    const TransferList::Parsed parsed = TransferList::decode(bytes);
    const QString problem = TransferList::problem(parsed, true);
    if (!problem.isEmpty()) {
        showError(problem);
        return false;
    }
    // The imported rows replace the shown ones and go straight into the current card's file,
    // unless that file is the one held back after a failed read.
    DoTransListSetData(parsed);
    DoTransListWrite();
    return true;
}

bool ProgramWindow::DoTransListFileExport()
{
    // The suggested name comes from the card number. Only the rows shown are written to the chosen
    // file; the card's own file and mTransListKept stay as they are.
    const QString proposed = TransferList::exportName(PreferModule::gSDCardNum);
    const QString file = sSaveDialog ? sSaveDialog(this, proposed)
                                     : QFileDialog::getSaveFileName(this, QString(), proposed, textFilter());
    if (file.isEmpty())
        return false;
    return DoTransListWrite(file);
}

// ---------------------------------------------------------------- transfer

void ProgramWindow::TransferBtn_Action()
{
    ControllerWindow *cw = ControllerWindow::instance();
    const int32_t row = mTlb->selectedRow();
    const ProgramFilePtr entry = GetProgramData(-2);
    // Nothing happens without both a selected slot row and the entry GetProgramData returns.
    if (row < 0 || !entry)
        return;
    // What the row records is the program pressed for, whatever is selected later.
    const int32_t libraryRow = mPlb->ListIndex();
    const QString name = mPlb->Cell(libraryRow, 1);
    const QString note = mPlb->Cell(libraryRow, 2);
    // self turns null if the window is destroyed during DoCheckCode or Cmd_Transfer, and each
    // later member access waits behind that check.
    const QPointer<ProgramWindow> self(this);
    // The lists and the button are locked while the transfer runs. finish unlocks them and
    // recomputes the button states through ButtonEnableDisable and CheckTransferEnableDisable
    // rather than restoring earlier ones.
    mTransferWheel->show();
    mPlb->setEnabled(false);
    mTlb->setEnabled(false);
    mTransferBtn->setEnabled(false);
    auto finish = [&] {
        mTransferWheel->hide();
        mPlb->setEnabled(true);
        mTlb->setEnabled(true);
        ButtonEnableDisable();
        CheckTransferEnableDisable();
    };

    // Holding Alt while another request is pending forces a link reset before the transfer is
    // tried.
    if (sOptionDown && sOptionDown() && cw->mRequest != 0)
        cw->CommandForceReset();
    // told is handed to reportFailedAction when the transfer fails without reaching the board.
    const uint64_t told = cw->userAction();
    if (!cw->mConnected)
        cw->CheckConnect();
    // The program is checked for the slot it goes into, the row index plus kFirstSlot.
    DoCheckCode(row + TransferList::kFirstSlot);
    if (!self || mClosed)
        return;
    bool hasError = false;
    // Only entries of type kError stop the transfer; other entry types do not.
    for (const ErrCmtClass &d : std::as_const(mProg->mErrCmt))
        hasError = hasError || d.mType == ErrCmtClass::kError;
    if (hasError) {
        finish();
        showError(LocalizeModule::kHasCompileError());
        // A compile error also unchecks the Transfer toolbar item and applies the mode that
        // results.
        mTransferItem->setChecked(false);
        DoTransferMode(mTransferItem->isChecked());
        return;
    }
    if (mProg->mCompileAbort) {
        finish();
        showError(LocalizeModule::kAbortedCompile());
        return;
    }
    // A request still pending on the link stops the transfer here, after the compile.
    if (cw->mRequest != 0) {
        finish();
        showError(LocalizeModule::kOtherProcessingIsWorking());
        return;
    }
    const bool ok = cw->Cmd_Transfer(*mProg);
    if (!self)
        return;
    finish();
    // Only a successful transfer records the program's name and note in the slot row and saves the
    // list; a failure leaves the row as it was.
    if (ok) {
        mTlb->setCell(row, 1, name);
        mTlb->setCell(row, 2, note);
        DoTransListWrite();
    } else if (cw->transferReachedBoard()) {
        // Cut off part-way (the cable came out, the port went away): whatever the link says
        // about the port, the user has to know what became of the slot.
        showError(QStringLiteral("The transfer into slot %1 stopped before its end, so the slot may hold an "
                                 "incomplete program. Check the connection and transfer the program again.")
                      .arg(row + TransferList::kFirstSlot));
    } else {
        // A failure that never reached the board is reported through the link's own report for
        // this action.
        cw->reportFailedAction(told, this);
    }
    // Refreshes the menu and button states for the selected row after every outcome that gets
    // here.
    tlb_Change();
}

// ---------------------------------------------------------------- infrared codes

QString ProgramWindow::irWriteStoppedText()
{
    return QStringLiteral("The board stopped answering while the infrared codes were written. The table on the "
                          "board may be only partly written: write the codes again.");
}

// Picks the wording from the reply: nothing at all, a first byte of kNak, a first byte of kAck
// with no CR LF anywhere, or anything else. For example, a reply of kAck alone counts as cut
// short, while kAck followed by CR LF falls into the last case.
QString ProgramWindow::irTableStoppedText(int32_t block, const QByteArray &reply)
{
    QString what;
    if (reply.isEmpty())
        what = QStringLiteral("The board did not answer block %1 of 5 of the infrared codes.");
    else if (reply.front() == ControllerWindow::kNak)
        what = QStringLiteral("The board refused block %1 of 5 of the infrared codes.");
    else if (reply.front() == ControllerWindow::kAck && !reply.contains("\r\n"))
        what = QStringLiteral("The board's answer to block %1 of 5 of the infrared codes was cut short.");
    else
        what = QStringLiteral("The board answered block %1 of 5 of the infrared codes with something other than "
                              "its acknowledgement.");
    return what.arg(block)
        + QStringLiteral(" The table on the board may be only partly written: write the codes again.");
}

// Reports only while a write is under way; a stop reported after the write has ended is ignored.
void ProgramWindow::irTableWriteStopped(int32_t block, const QByteArray &reply)
{
    if (mIRWriting)
        endIRWriting(irTableStoppedText(block, reply));
}

// The Assign button toggles: while learning, a press cancels; otherwise it starts learning for the
// selected row with request 230.
void ProgramWindow::IRCodeRegistBB_Action()
{
    ControllerWindow *cw = ControllerWindow::instance();
    if (mIRLearning) {
        // Cancel: the request is dropped on this side; a late reply goes nowhere.
        if (cw->mRequest == 230)
            cw->mRequest = 0;
        // Learning ends whether or not the request was still pending; the pending request is
        // cleared only if it is still 230, so any other request is kept.
        endIRLearning();
        return;
    }
    // Learning needs an idle link, no IR write in progress and a selected row.
    if (cw->mRequest != 0 || mIRWriting || mTlb->selectedRow() < 0)
        return;
    // The slot list is locked, so the selected row where SetIRCode puts the code cannot change
    // while waiting.
    mTlb->setEnabled(false);
    mIRCodeRegistBB->setText(LocalizeModule::kStop());
    mIRLearning = true;
    const uint64_t told = cw->userAction();
    cw->Cmd_Cmd(230);
    // SetIRCode may run inside Cmd_Cmd and end learning before it returns.
    if (!mIRLearning)
        return;  // a reply came at once
    // A request that is not left pending did not go out, so learning ends and the failure is
    // reported.
    if (cw->mRequest != 230) {
        endIRLearning();
        cw->reportFailedAction(told, this);
        return;
    }
    // The watch starts from the link's current step with no idle ticks counted.
    mIRWatchStep = cw->mStep;
    mIRWatchIdleTicks = 0;
    mIRWatchTimer->start();
}

// The timer is shared with IR writing, so it keeps running while a write still needs it.
void ProgramWindow::endIRLearning()
{
    mIRLearning = false;
    if (!mIRWriting)
        mIRWatchTimer->stop();
    mIRCodeRegistBB->setText(LocalizeModule::kRegist());
    mTlb->setEnabled(true);
}

// A code that arrives after learning was cancelled or given up is ignored.
void ProgramWindow::SetIRCode(const QByteArray &code)
{
    if (!mIRLearning)
        return;
    // The row is read before endIRLearning unlocks the list.
    const int32_t row = mTlb->selectedRow();
    endIRLearning();
    const QString text = QString::fromLatin1(code);
    // An unusable code leaves the slot as it was, and at most its first 16 characters are shown.
    if (!TransferList::isBoardCode(text)) {
        showError(text.isEmpty() ? QStringLiteral("The board sent an empty infrared code. The slot keeps its code; "
                                                  "press Assign to try again.")
                                 : QStringLiteral("The board sent an infrared code that cannot be used (\"%1\"). The slot "
                                                  "keeps its code; press Assign to try again.")
                                       .arg(text.left(16)));
        return;
    }
    if (row < 0)
        return;
    // irCell gives the form of the code shown in column 3.
    mTlb->setCell(row, 3, TransferList::irCell(text));
    DoTransListWrite();  // a learned code is kept even if nothing else changes
}

void ProgramWindow::IRCodeSaveBB_Action()
{
    ControllerWindow *cw = ControllerWindow::instance();
    // Writing needs an idle link, with no learning and no write already running.
    if (cw->mRequest != 0 || mIRLearning || mIRWriting)
        return;
    // Every code is checked before anything goes out, so the board never gets half a table.
    std::array<QByteArray, TransferList::kRowCount> codes;
    for (int i = 0; i < TransferList::kRowCount; ++i) {
        // boardCode fills codes[i] from the cell and fails for a cell it cannot convert; the
        // message names the slot as the row plus kFirstSlot.
        if (!TransferList::boardCode(mTlb->Cell(i, 3), codes[size_t(i)])) {
            showError(QStringLiteral("The infrared code of slot %1 (\"%2\") is not eight hexadecimal digits. Delete or "
                                     "assign it again; nothing was written to the board.")
                          .arg(i + TransferList::kFirstSlot)
                          .arg(mTlb->Cell(i, 3)));
            return;
        }
    }
    // CMDModule::gIRCode is replaced only after every row has passed, just before request 240 is
    // sent.
    for (int i = 0; i < TransferList::kRowCount; ++i)
        CMDModule::gIRCode[size_t(i)] = codes[size_t(i)];
    mTransferWheel->show();
    mIRWriting = true;
    const uint64_t told = cw->userAction();
    cw->Cmd_Cmd(240);
    // The write may already have ended inside Cmd_Cmd.
    if (!mIRWriting)
        return;
    if (cw->mRequest != 240) {
        // The link's own message, when it gave one, says what went wrong.
        if (cw->toldSince(told)) {
            Platform::beep();
            endIRWriting(QString());
        } else {
            endIRWriting(LocalizeModule::kConnectError());
        }
        return;
    }
    // Starts the same watch as learning; IRWatch_Action then follows the write's steps.
    mIRWatchStep = cw->mStep;
    mIRWatchIdleTicks = 0;
    mIRWatchTimer->start();
}

void ProgramWindow::hideTransferWheel()
{
    if (mIRWriting) {
        // The link ends a write after the fifth answer with its step back at 0; a write it
        // gives up (no answer in time) ends on the step that went unanswered.
        const ControllerWindow *cw = ControllerWindow::instance();
        endIRWriting(cw->mStep == 0 ? QString() : irWriteStoppedText());
    }
    mTransferWheel->hide();
}

// An empty problem ends the write with no message; the wheel is hidden either way.
void ProgramWindow::endIRWriting(const QString &problem)
{
    mIRWriting = false;
    // As in endIRLearning, the timer keeps running while learning still needs it.
    if (!mIRLearning)
        mIRWatchTimer->stop();
    mTransferWheel->hide();
    if (!problem.isEmpty())
        showError(problem);
}

// Runs every 100 ms while learning or writing. Learning only checks that request 230 is still
// pending; writing also follows the link's step.
void ProgramWindow::IRWatch_Action()
{
    ControllerWindow *cw = ControllerWindow::instance();
    if (mIRLearning && cw->mRequest != 230) {
        // The link gave the request up (the board went away): no code came.
        endIRLearning();
        showError(QStringLiteral("No infrared code came from the board; the slot keeps its code."));
    }
    if (!mIRWriting)
        return;
    // If request 240 is gone while the write is still marked as running, the write is taken as
    // stopped.
    if (cw->mRequest != 240) {
        endIRWriting(irWriteStoppedText());
        return;
    }
    // Any change of step counts as progress and restarts the idle count.
    if (cw->mStep != mIRWatchStep) {
        mIRWatchStep = cw->mStep;
        mIRWatchIdleTicks = 0;
        return;
    }
    // Idle time is ticks times the 100 ms interval, so the tenth unchanged tick is 1000 ms. Once
    // that reaches kIRWriteStallMs, the link is reset and the write is reported as stopped.
    if (++mIRWatchIdleTicks * mIRWatchTimer->interval() >= kIRWriteStallMs) {
        cw->CommandForceReset();
        endIRWriting(irWriteStoppedText());
    }
}

// Clears the code in the selected slot and saves the list; nothing is sent to the board.
void ProgramWindow::IRCodeDeleteBB_Action()
{
    const int32_t row = mTlb->selectedRow();
    if (row < 0)
        return;
    mTlb->setCell(row, 3, QString());
    DoTransListWrite();
}

// Clears column 3 of every slot row without needing a selection, then saves once.
void ProgramWindow::IRCodeDeleteAllBB_Action()
{
    for (int i = 0; i < TransferList::kRowCount; ++i)
        mTlb->setCell(i, 3, QString());
    DoTransListWrite();
}
