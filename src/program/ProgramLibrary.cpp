// The program library: the list of programs, the list file and the program text files.

#include "program/ProgramWindow.h"

#include "app/LocalizeModule.h"
#include "app/MyPicBtnClass.h"
#include "editor/control/CustomEditField.h"
#include "platform/Ui.h"
#include "platform/WholeFile.h"
#include "program/ProgramFiles.h"
#include "program/ProgramWidgets.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

namespace {

QString listFilePath()
{
    // The list file sits in the program data folder next to the programs it names, which is why
    // the list stores bare file names.
    return QDir(QKModule::ProgramDataFolder()).filePath(QLatin1String(ProgramList::kFileName));
}

QString textFilter()
{
    return QStringLiteral("Text files (*.txt *.TXT *.text);;All files (*)");
}

} // namespace

// ---------------------------------------------------------------- the list

void ProgramWindow::DoProgramListRead()
{
    const QString path = listFilePath();
    if (!QFileInfo::exists(path))
        return;
    QFile f(path);
    mPlb->clear();
    QByteArray bytes;
    // The comma expression reads the bytes and then tests the device error, so a file that opens
    // but fails partway through the read also counts as unreadable.
    const bool readOk = f.open(QIODevice::ReadOnly) && (bytes = f.readAll(), f.error() == QFileDevice::NoError);
    if (!readOk) {
        // Keep the file as it is: writing the empty list back would lose the library.
        mListReadFailed = true;
        showError(tr("The program list \"%1\" cannot be read: %2\nIt is left as it is, and changes to the list "
                     "are not saved in it during this session.")
                      .arg(QDir::toNativeSeparators(path), f.errorString()));
        return;
    }
    f.close();
    const ProgramList::Contents contents = ProgramList::parse(bytes);
    if (contents.damaged) {
        // Not a list this program can read (damaged, or another kind of file): it is moved
        // aside rather than replaced, so the names and notes in it are not lost.
        const QString bad = Platform::keepAside(path);
        if (bad.isEmpty()) {
            mListReadFailed = true;
            showError(tr("The program list \"%1\" is damaged or not a program list, and it could not be moved "
                         "aside. It is left as it is, and changes to the list are not saved in it during this "
                         "session.")
                          .arg(QDir::toNativeSeparators(path)));
        } else {
            // mListReadFailed stays false on this branch, so the next list write creates a fresh
            // file in place of the one moved aside.
            showError(tr("The program list \"%1\" is damaged or not a program list. It was kept as \"%2\", and "
                         "the library starts empty; the program files in the folder are untouched.")
                          .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(bad)));
        }
        return;
    }
    const QDir folder(QKModule::ProgramDataFolder());
    for (const ProgramList::Line &line : contents.lines) {
        const QString file = folder.filePath(line.file);
        // Rows whose program file is gone are not loaded, and they drop out of the file at the
        // next write.
        if (!QFileInfo(file).isFile())
            continue;
        // This is set before each append because DoProgramListSet clears it again; without it,
        // every loaded row would schedule a selection of itself.
        mNoChange = true;
        DoProgramListAppend(file, line.displayName, line.home, line.note);
    }
    // The index is compared only with the row count. For example, a saved 4 with one of five files
    // missing leaves four rows, and 4 is not below 4, so -1 is chosen; a saved -1 stays -1.
    mChangeProgramNum = contents.selected < mPlb->ListCount() ? contents.selected : -1;
    mChangeProgramTimer->start();
}

bool ProgramWindow::DoProgramListWrite()
{
    // After a failed read, the file on disk holds the only copy of the library, so no write is
    // attempted.
    if (mListReadFailed)
        return false;
    QList<ProgramFilePtr> kept;
    int32_t selected = -1;
    const int32_t chosen = mPlb->ListIndex();
    for (int32_t row = 0; row < mPlb->ListCount(); ++row) {
        const ProgramFilePtr e = GetProgramData(row);
        if (!e)
            continue;
        // The home checkbox is copied into the entry first, and this happens even for rows that
        // are skipped below.
        e->SetHome(mPlb->homeChecked(row));
        // A row whose file has vanished is left out of the file but stays in the list on screen.
        if (!QFileInfo(e->mFile).isFile())
            continue;
        // The selected index is remapped to the kept rows. With rows 0 to 2, row 1's file missing
        // and row 2 chosen, the file stores 1.
        if (row == chosen)
            selected = int32_t(kept.size());
        kept.append(e);
    }
    const QString path = listFilePath();
    QString reason;
    if (!Platform::writeWholeFile(path, ProgramList::write(kept, selected), &reason)) {
        // Written again at every change of the list: one message until a write succeeds.
        if (!Platform::takeUntold({{path, reason}}).isEmpty()) {
            showError(tr("The program list \"%1\" cannot be saved: %2\nThe file keeps the list as it was; the "
                         "names, notes, home marks and order changed since then are lost at the next start unless "
                         "a later save succeeds.")
                          .arg(QDir::toNativeSeparators(path), reason));
        }
        return false;
    }
    return true;
}

void ProgramWindow::DoProgramListAppend(const QString &file, const QString &displayName, const QString &home,
                                        const QString &note)
{
    auto entry = std::make_shared<ProgramFileClass>(file, displayName, home, note);
    // Creating the item with the tree as its parent appends it as the last top-level row, which is
    // the row DoProgramListSet then fills.
    new QTreeWidgetItem(mPlb);
    DoProgramListSet(mPlb->ListCount() - 1, entry);
}

void ProgramWindow::DoProgramListInsert(const QString &file, const QString &displayName, int32_t afterRow)
{
    auto entry = std::make_shared<ProgramFileClass>(file, displayName, QStringLiteral("0"), QString());
    // An afterRow of -1 inserts at the top. The number column of the rows below is not updated
    // here, so callers renumber with DoProgramListReorder.
    mPlb->insertTopLevelItem(afterRow + 1, new QTreeWidgetItem);
    DoProgramListSet(afterRow + 1, entry);
}

void ProgramWindow::DoProgramListSet(int32_t row, const ProgramFilePtr &entry)
{
    QTreeWidgetItem *item = mPlb->RowItem(row);
    if (item) {
        // Clearing ItemIsDropEnabled keeps dragged rows from being dropped onto this row as its
        // children, so reordering keeps the list flat.
        item->setFlags((item->flags() | Qt::ItemIsEditable | Qt::ItemIsUserCheckable) & ~Qt::ItemIsDropEnabled);
        mPlb->setEntry(row, entry);
        item->setText(0, QString::number(row + 1));
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(1, entry->DisplayName());
        item->setText(2, entry->Note());
        item->setCheckState(2, entry->IsHome() ? Qt::Checked : Qt::Unchecked);
        DoProgramListDateTime(row, entry);
        item->setTextAlignment(3, Qt::AlignCenter);
        item->setTextAlignment(4, Qt::AlignCenter);
    }
    // mNoChange is a one-shot flag: a caller sets it just before this call to keep the row from
    // being selected, and it is cleared either way.
    if (!mNoChange) {
        mChangeProgramNum = row;
        mChangeProgramTimer->start();
    }
    mNoChange = false;
}

void ProgramWindow::DoProgramListReorder()
{
    for (int32_t row = 0; row < mPlb->ListCount(); ++row)
        mPlb->setCell(row, 0, QString::number(row + 1));
    // Rows may have moved, so the shown program's row is found again by its entry pointer rather
    // than kept as an index.
    mSelProgram = rowOfEntry(mShown);
}

void ProgramWindow::DoProgramListDateTime(int32_t row, const ProgramFilePtr &entry)
{
    if (!entry)
        return;
    mPlb->setCell(row, 3, entry->ModificationDate());
    mPlb->setCell(row, 4, entry->ModificationTime());
}

void ProgramWindow::DoProgramListWide(int32_t mode)
{
    // Mode 0 narrows the list and hides the date and time columns by giving them width 0; facing 3
    // marks the narrow state that ListPA_MouseDown tests.
    if (mode == 0) {
        mWide = false;
        mPlb->setColumnWidths(QStringLiteral("30,140,*,0,0"));
        mListPA->setFacing(3);
        layoutPanels();
    } else if (mode == 1) {
        // Dates are refreshed only when widening, because the narrow layout hides them.
        for (int32_t row = 0; row < mPlb->ListCount(); ++row)
            DoProgramListDateTime(row, GetProgramData(row));
        mWide = true;
        layoutPanels();
        mPlb->setColumnWidths(QStringLiteral("30,180,*,100,100"));
        mListPA->setFacing(0);
    }
    mListPA->repaint();
}

ProgramFilePtr ProgramWindow::GetProgramData(int32_t row) const
{
    // Any row below -1, such as the -2 that DoFileExport passes, stands for the current row.
    if (row < -1)
        row = mPlb->ListIndex();
    return mPlb->entry(row);
}

QString ProgramWindow::GetProgramDisplayName() const
{
    return QKModule::GetListDisplayName(mPlb, QStringLiteral("Zprogram"), 1);
}

int32_t ProgramWindow::rowOfEntry(const ProgramFilePtr &entry) const
{
    if (!entry)
        return -1;
    // Entries are compared by pointer, so two rows that name the same file are still told apart.
    for (int32_t row = 0; row < mPlb->ListCount(); ++row)
        if (mPlb->entry(row) == entry)
            return row;
    return -1;
}

// ---------------------------------------------------------------- files

bool ProgramWindow::DoFileSave(const QString &fileIn)
{
    QString file = fileIn;
    QString displayName;
    // An empty path means a new program: a time-named file in the data folder, listed under the
    // name GetProgramDisplayName gives.
    const bool isNew = file.isEmpty();
    if (isNew) {
        file = ProgramFiles::newTimeNamedFile(QKModule::ProgramDataFolder());
        displayName = GetProgramDisplayName();
    }
    QString error;
    // A failed write returns before the dirty state and mFile change, so the editor still counts
    // as unsaved.
    if (!ProgramFiles::write(file, mTestField->Text(), error)) {
        showError(error);
        return false;
    }
    mTestField->ResetUndoDirtyFlag();
    // The saved text has no changed lines left to mark.
    mTestField->ClearDirtyLines();
    SetWindowModified(mTestField->IsDirty());
    mFile = file;
    // A new program gets its own row, and whether that row is then selected depends on mNoChange
    // as DoProgramListSet finds it.
    if (isNew) {
        DoProgramListAppend(file, displayName, QStringLiteral("0"), QString());
        mShown = GetProgramData(mPlb->ListCount() - 1);
    } else if (const int32_t row = rowOfEntry(mShown); row >= 0) {
        DoProgramListDateTime(row, mShown);
    }
    ButtonEnableDisable();
    return true;
}

QString ProgramWindow::LoadFileText(const QString &file, bool &ok)
{
    QString text;
    QString error;
    ok = ProgramFiles::read(file, text, error);
    if (!ok)
        showError(error);
    return text;
}

bool ProgramWindow::DoFileOpen(const QString &fileIn)
{
    QString file = fileIn;
    if (file.isEmpty()) {
        // When sOpenDialog is set, it replaces the Qt file dialog; a cancelled dialog gives an
        // empty name.
        file = sOpenDialog ? sOpenDialog(this) : QFileDialog::getOpenFileName(this, QString(), QString(), textFilter());
        if (file.isEmpty())
            return false;
    }
    // A missing file or a folder is refused without a message; plb_Change reports a vanished
    // program itself.
    if (!QFileInfo(file).isFile())
        return false;
    bool ok = false;
    const QString text = LoadFileText(file, ok);
    if (!ok)
        return false;  // the editor keeps its text, so nothing can overwrite the file with less
    mTestField->Text(text);
    mFile = file;
    SetWindowModified(false);
    return true;
}

bool ProgramWindow::DoFileImport(const QString &fileIn)
{
    QString file = fileIn;
    if (file.isEmpty()) {
        file = sOpenDialog ? sOpenDialog(this) : QFileDialog::getOpenFileName(this, QString(), QString(), textFilter());
        if (file.isEmpty())
            return false;
    }
    if (!QFileInfo(file).isFile())
        return false;
    bool ok = false;
    const QString text = LoadFileText(file, ok);
    if (!ok)
        return false;
    const int32_t kind = QKModule::CheckProgramData(QStringView(text));
    // Only kinds 1 and 2 are imported, and any other result rejects the file without a message.
    if (kind != 1 && kind != 2)
        return false;
    // Unsaved edits are settled before the editor's text is replaced, and a failed save stops the
    // import.
    if (!DoSaveChange())
        return false;
    const QString target = ProgramFiles::newTimeNamedFile(QKModule::ProgramDataFolder());
    QString programText = text;
    QString error;
    // Kind 1 is converted by MotionToProgramData and written as Shift_JIS; kind 2 is copied byte
    // for byte, so it keeps the source's own encoding.
    if (kind == 1) {
        programText = QKModule::MotionToProgramData(QStringView(text), true);
        if (!ProgramFiles::write(target, programText, error)) {
            showError(error);
            return false;
        }
    } else if (!ProgramFiles::copy(file, target, error)) {
        showError(error);
        return false;
    }
    mNoChange = true;  // the row is selected below, at once
    // The row is named after the source file without its extension.
    DoProgramListAppend(target, QKModule::RemoveExtention(QFileInfo(file).fileName()), QStringLiteral("0"), QString());
    mTestField->Text(programText);
    mFile = target;
    mShown.reset();  // the editor is clean: the selection change below just opens the new row
    mPlb->setListIndex(mPlb->ListCount() - 1);
    return true;
}

bool ProgramWindow::DoFileExport()
{
    const ProgramFilePtr entry = GetProgramData(-2);
    // When no row is selected, the proposed name falls back to the localized word for a program.
    const QString proposed = (entry ? entry->DisplayName() : LocalizeModule::kProgram()) + QStringLiteral(".TXT");
    const QString file = sSaveDialog ? sSaveDialog(this, proposed)
                                     : QFileDialog::getSaveFileName(this, QString(), proposed, textFilter());
    if (file.isEmpty())
        return false;
    // A copy: the editor's unsaved state and the library file stay as they are.
    QString error;
    if (!ProgramFiles::write(file, mTestField->Text(), error)) {
        showError(error);
        return false;
    }
    return true;
}

bool ProgramWindow::DoSaveChange()
{
    if (!mTestField->IsDirty())
        return true;
    // Any answer other than Save lets the caller go on with the edits unsaved; false comes back
    // only from a failed save.
    if (sSaveChangesPrompt(this, false) != SaveAnswer::Save)
        return true;
    // While the shown program still has a row, the edits go back to its own file.
    if (mShown && rowOfEntry(mShown) >= 0)
        return mShown->Save(*this);
    mFile.clear();
    const bool keep = mNoChange;
    mNoChange = true;  // the new program's row must not take the selection
    const bool saved = DoFileSave(QString());
    // A successful save used up the flag in DoProgramListSet, so it ends false; after a failure
    // the caller's value is put back.
    mNoChange = keep && !saved;
    return saved;
}

// ---------------------------------------------------------------- list events

void ProgramWindow::plb_Change()
{
    if (mTransferMode)
        CheckTransferEnableDisable();
    const int32_t a = mPlb->ListIndex();
    mProgramDeleteBtn->SetEnable(a >= 0);
    const ProgramFilePtr chosen = GetProgramData(a);
    if (chosen && chosen == mShown) {
        // The program already in the editor: nothing to save or reload.
        mSelProgram = a;
        return;
    }
    mNoChange = true;
    if (!DoSaveChange()) {
        // The edits could not be saved: stay on the program they belong to.
        const QSignalBlocker block(mPlb);
        // The signal blocker keeps this reset from running plb_Change again; rowOfEntry gives -1
        // when no program is shown.
        mPlb->setListIndex(rowOfEntry(mShown));
        mPlb->mSelCellNum = mPlb->ListIndex();
        return;
    }
    mSelProgram = a;
    if (a < 0) {
        mTestField->Text(QString());
        mFile.clear();
        mShown.reset();
        SetWindowModified(false);
    } else if (chosen) {
        // This is checked before opening because DoFileOpen refuses a missing file without a
        // message.
        const bool missing = !QFileInfo(chosen->mFile).isFile();
        if (chosen->Open(*this)) {
            mShown = chosen;
        } else {
            // Unreadable files were reported by the open; a vanished one is reported here.
            // The selection goes back to the program the editor still shows.
            if (missing)
                showError(tr("The program file \"%1\" no longer exists.").arg(QFileInfo(chosen->mFile).fileName()));
            const QSignalBlocker block(mPlb);
            mPlb->setListIndex(rowOfEntry(mShown));
            mPlb->mSelCellNum = mPlb->ListIndex();
            mSelProgram = mPlb->ListIndex();
            mProgramDeleteBtn->SetEnable(mSelProgram >= 0);
            return;
        }
    }
    // These are cleared only after a program change that either succeeded or emptied the editor.
    mRlb->clear();
    clearLineIcons();
}

void ProgramWindow::plb_CellEditEnded(int32_t, int32_t)
{
    const int32_t row = mPlb->ListIndex();
    const ProgramFilePtr entry = GetProgramData(row);
    if (!entry)
        return;
    // The setters clean the text as well. Cleaning twice gives the same result, because the
    // broken-up separator no longer matches kSeparator.
    entry->DisplayName(ProgramFileClass::cleanField(mPlb->Cell(row, 1)));
    entry->Note(ProgramFileClass::cleanField(mPlb->Cell(row, 2)));
    entry->SetHome(mPlb->homeChecked(row));
    mNoChange = true;  // redrawing the row must not move the selection
    DoProgramListSet(row, entry);
}

void ProgramWindow::plb_DropObject(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        // A missing path or a folder ends the whole drop, and files earlier in the drop have
        // already been imported.
        if (!info.exists() || info.isDir())
            return;
        DoFileImport(info.absoluteFilePath());
    }
}

void ProgramWindow::plb_DragReorderRows()
{
    mProgramNumReorderTimer->start();
}

QStringList ProgramWindow::plbContextMenuItems() const
{
    if (mPlb->ListIndex() < 0)
        return {LocalizeModule::kImportP()};
    return {LocalizeModule::kSave(), LocalizeModule::kImportP(), LocalizeModule::kExportP(), QStringLiteral("-"),
            LocalizeModule::kDuplicate()};
}

void ProgramWindow::plb_ContextMenu(const QPoint &globalPos)
{
    QMenu menu(this);
    for (const QString &text : plbContextMenuItems()) {
        // A "-" item from plbContextMenuItems becomes a separator rather than an action.
        if (text == QLatin1String("-"))
            menu.addSeparator();
        else
            menu.addAction(text);
    }
    if (QAction *chosen = menu.exec(globalPos))
        plb_ContextualMenuAction(chosen->text());
}

void ProgramWindow::plb_ContextualMenuAction(const QString &text)
{
    // Actions are matched by their localized text, so each label must stay unique among the menu
    // items.
    if (text == LocalizeModule::kSave()) {
        DoFileSave(mFile);
    } else if (text == LocalizeModule::kImportP()) {
        DoFileImport(QString());
    } else if (text == LocalizeModule::kExportP()) {
        DoFileExport();
    } else if (text == LocalizeModule::kDuplicate()) {
        const int32_t row = mPlb->ListIndex();
        const ProgramFilePtr entry = GetProgramData(row);
        if (!entry)
            return;
        // The copy goes into the original's own folder under a new time name, and its row is
        // placed right after the original.
        const QString target = ProgramFiles::newTimeNamedFile(QFileInfo(entry->mFile).absolutePath());
        QString error;
        if (!ProgramFiles::copy(entry->mFile, target, error)) {
            showError(error);
            return;
        }
        DoProgramListInsert(target, entry->DisplayName() + LocalizeModule::kCopy(), row);
        DoProgramListReorder();
    }
}

void ProgramWindow::ProgramAddBtn_Action()
{
    if (!DoSaveChange())
        return;
    const ProgramFilePtr before = mShown;
    mTestField->Text(QString());
    mFile.clear();
    mShown.reset();
    // The new program is the one in the editor: its row is selected, whatever an earlier
    // change of program left in the flag.
    mNoChange = false;
    // The empty editor text is saved as a new time-named file and appended as a row, which
    // DoProgramListSet then schedules for selection.
    if (DoFileSave(QString()))
        return;
    // No new program could be made (and the user was told): the editor goes back to the
    // program its selected row stands for, as it is on disk.
    if (before && rowOfEntry(before) >= 0 && before->Open(*this))
        mShown = before;
}

void ProgramWindow::ProgramDeleteBtn_Action()
{
    const int32_t s = mPlb->ListIndex();
    const ProgramFilePtr entry = GetProgramData(s);
    if (!entry)
        return;
    Platform::beep();
    if (!Platform::confirm(LocalizeModule::kDeleteProgram() + mPlb->Cell(s, 1), LocalizeModule::kDelete(),
                           LocalizeModule::kCancel(), this))
        return;
    QFile::remove(entry->mFile);
    if (entry == mShown) {
        // The program is gone: its text leaves the editor without a save question.
        mShown.reset();
        mFile.clear();
        mTestField->Text(QString());
        SetWindowModified(false);
    }
    {
        // Signals are blocked so that removing the row and clearing the selection do not run
        // plb_Change along the way.
        const QSignalBlocker block(mPlb);
        mPlb->RemoveRow(s);
        mPlb->clearSelection();
    }
    DoProgramListReorder();
    // The row above the removed one is chosen, or else the first row. Removing row 0 selects the
    // new row 0, removing row 2 selects row 1, and removing the last row gives -1.
    const int32_t next = std::min(std::max(0, s - 1), mPlb->ListCount() - 1);
    mPlb->setListIndex(next);
    // For the empty list, plb_Change is called directly so the editor and the buttons follow it.
    if (next < 0)
        plb_Change();
}

void ProgramWindow::ListPA_MouseDown()
{
    // Facing 3 is set by the narrow layout, so each click switches between the narrow and wide
    // layouts.
    DoProgramListWide(mListPA->facing() == 3 ? 1 : 0);
}

void ProgramWindow::EditorSettingBtn_Action()
{
    if (mListPA->facing() != 3)
        DoProgramListWide(0);
    showEditorSettings();
    // Page 1 shows the editor settings; BevelButton1_Action switches back to page 0.
    mPagePanel1->setCurrentIndex(1);
}

void ProgramWindow::BevelButton1_Action()
{
    mPagePanel1->setCurrentIndex(0);
}
