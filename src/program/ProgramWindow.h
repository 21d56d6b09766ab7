#pragma once
// The program editor: the program library on the left, the code editor with its result list
// on the right (or the transfer panel in transfer mode), a toolbar of editing and board
// commands. It keeps programs as Shift_JIS files in the "Program" folder, checks them with
// the program compiler and runs them on the board through the controller window.

#include "app/MenuHandler.h"
#include "app/Resources.h"
#include "program/EditFieldControls.h"
#include "program/ProgramFileClass.h"
#include "program/TransferBox.h"
#include "robotdata/WindowLinks.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Anchors;
class AutocompleteOptions;
class CustomEditField;
class GoBackForwardClass;
class MyPicBtnClass;
class PaTrie;
class PopupArrow;
class ProgClass;
class ProgramBox;
class ProgressWheel;
class QAction;
class QCheckBox;
class ColorPicker;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPrinter;
class QMimeData;
class QPushButton;
class QScrollBar;
class QStackedWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TestToolbar;
class WindowSplitter;

class ProgramWindow : public QMainWindow, public MenuHandler, public ProgramWindowLink {
    Q_OBJECT
public:
    // The open window, or a new one (it deletes itself when it closes).
    static ProgramWindow *instance();
    static bool isOpen();
    ~ProgramWindow() override;

    // The no-error row's text, looked up as "ProgramWindow.kCheckProgNoError".
    static QString kCheckProgNoError(const QString &language = {});
    // The completion words of the robot language, in order.
    static QStringList keywordList();

    // ---- seams for tests ----
    enum class SaveAnswer { Save, DontSave, Cancel };
    // The save-changes question; withCancel false while quitting and when changing programs.
    static std::function<SaveAnswer(QWidget *parent, bool withCancel)> sSaveChangesPrompt;
    // Open and save dialogs: the chosen path, "" when cancelled.
    static std::function<QString(QWidget *parent)> sOpenDialog;
    static std::function<QString(QWidget *parent, const QString &proposed)> sSaveDialog;
    // The height of the main screen.
    static std::function<int()> sScreenHeight;
    // Whether checks and runs show the compiler's progress window (tests switch it off).
    static bool sShowCompileProgress;

    static constexpr int kWaitOnlinePeriodMs = 250;
    static constexpr int kWaitOnlineLimitMs = 40000;

    // ---- properties ----
    int32_t mSelProgram = -1;
    bool mNoChange = false;
    int32_t mChangeProgramNum = 0;
    QString mFile;  // the file of the program in the editor; "" for none
    bool mTransferMode = false;
    int32_t mWaitOnlineCount = 0;
    int32_t lastLine = 0;
    int32_t mDoubleClickCount = 0;  // ticks spent waiting for the label jump's word
    QString mRNum;                   // the hover hint's text
    int32_t mMMX = 0, mMMY = 0;      // the last mouse point the hover hint handled
    QString PrinterSetupString;
    std::unique_ptr<ProgClass> mProg;
    std::unique_ptr<GoBackForwardClass> mGoForward;
    std::unique_ptr<PaTrie> MyAutocomplete;  // the completion words
    QAction *mSaveItem = nullptr, *mUndoItem = nullptr, *mRedoItem = nullptr, *mCutItem = nullptr,
            *mCopyItem = nullptr, *mPasteItem = nullptr, *mCheckItem = nullptr, *mExecuteItem = nullptr,
            *mStopItem = nullptr, *mPoseItem = nullptr, *mTransferItem = nullptr, *mDeleteItem = nullptr;

    // ---- controls ----
    TestToolbar *ttb() const { return mTtb; }
    QStackedWidget *PagePanel1() const { return mPagePanel1; }
    QStackedWidget *PagePanel2() const { return mPagePanel2; }
    ProgramBox *plb() const { return mPlb; }
    MyPicBtnClass *EditorSettingBtn() const { return mEditorSettingBtn; }
    MyPicBtnClass *ProgramAddBtn() const { return mProgramAddBtn; }
    MyPicBtnClass *ProgramDeleteBtn() const { return mProgramDeleteBtn; }
    PopupArrow *ListPA() const { return mListPA; }
    QLabel *InfoST() const { return mInfoST; }
    QPushButton *btnSyntaxColors() const { return mBtnSyntaxColors; }
    QCheckBox *enableFoldings() const { return mEnableFoldings; }
    QGroupBox *GroupBox1() const { return mGroupBox1; }
    QPushButton *BevelButton1() const { return mBevelButton1; }
    CustomEditField *TestField() const { return mTestField; }
    QScrollBar *verticalSB() const { return mVerticalSB; }
    QScrollBar *horizontalSB() const { return mHorizontalSB; }
    EditFieldControls *fieldInfo() const { return mFieldInfo; }
    QLineEdit *LineJumpEF() const { return mLineJumpEF; }
    QLabel *LineST() const { return mLineST; }
    QTreeWidget *rlb() const { return mRlb; }
    MyPicBtnClass *GoBackForwardCnv(int index) const { return mGoBackForwardCnv.at(size_t(index)); }
    MyPicBtnClass *FindClearCnv() const { return mFindClearCnv; }
    QComboBox *SearchBox() const { return mSearchBox; }
    MyPicBtnClass *FindCnv() const { return mFindCnv; }
    MyPicBtnClass *CommentCnvCom() const { return mCommentCnvCom; }
    MyPicBtnClass *CommentCnvUn() const { return mCommentCnvUn; }
    QLabel *CommentST() const { return mCommentST; }
    WindowSplitter *tfws() const { return mTfws; }
    TransferBox *tlb() const { return mTlb; }
    QLabel *sdnumLb() const { return mSdnumLb; }
    QPushButton *IRCodeRegistBB() const { return mIRCodeRegistBB; }
    QPushButton *IRCodeSaveBB() const { return mIRCodeSaveBB; }
    QPushButton *IRCodeDeleteBB() const { return mIRCodeDeleteBB; }
    QPushButton *IRCodeDeleteAllBB() const { return mIRCodeDeleteAllBB; }
    QToolButton *TransferBtn() const { return mTransferBtn; }
    ProgressWheel *TransferWheel() const { return mTransferWheel; }
    QStackedWidget *IRCodePP() const { return mIRCodePP; }
    QTimer *ButtonEnableDisableTimer() const { return mButtonEnableDisableTimer; }
    QTimer *DoubleClickTimer() const { return mDoubleClickTimer; }
    QTimer *SearchStartTimer() const { return mSearchStartTimer; }
    QTimer *ChangeProgramTimer() const { return mChangeProgramTimer; }
    QTimer *ProgramNumReorderTimer() const { return mProgramNumReorderTimer; }
    QTimer *WaitOnlineTimer() const { return mWaitOnlineTimer; }
    QTimer *RnTimer() const { return mRnTimer; }

    // ---- the program library ----
    void DoProgramListRead();
    bool DoProgramListWrite();
    void DoProgramListAppend(const QString &file, const QString &displayName, const QString &home, const QString &note);
    void DoProgramListInsert(const QString &file, const QString &displayName, int32_t afterRow);
    void DoProgramListSet(int32_t row, const ProgramFilePtr &entry);
    void DoProgramListReorder();
    void DoProgramListDateTime(int32_t row, const ProgramFilePtr &entry);
    void DoProgramListWide(int32_t mode);
    // The entry of a row; a row below -1 means the selected row. nullptr when none.
    ProgramFilePtr GetProgramData(int32_t row) const;
    QString GetProgramDisplayName() const;
    // The library entry whose program is in the editor (nullptr for none).
    ProgramFilePtr shownEntry() const { return mShown; }

    // ---- program files ----
    bool DoFileSave(const QString &file);
    bool DoFileOpen(const QString &file);
    bool DoFileImport(const QString &file);
    bool DoFileExport();
    // False when the user chose Save and the save failed: the edits are still in the editor.
    bool DoSaveChange();

    // ---- library list events ----
    void plb_Change();
    void plb_CellEditEnded(int32_t row, int32_t column);
    void plb_DropObject(const QMimeData *data);
    void plb_DragReorderRows();
    QStringList plbContextMenuItems() const;
    void plb_ContextualMenuAction(const QString &text);
    void ProgramAddBtn_Action();
    void ProgramDeleteBtn_Action();
    void ListPA_MouseDown();
    void EditorSettingBtn_Action();
    void BevelButton1_Action();

    // ---- check, history and the board ----
    void DoCheckCode(int32_t slot);
    void rlb_Change();
    void GoBackForwardCnv_Action(int index);
    void DoExecute();
    void WaitOnlineTimer_Action();
    void DoExecuteFileNo();
    void DoExecuteStop();
    void DoDeleteFile();
    void DoProgramApply();
    // The text a run sends: the selected lines, one CR LF each, or the whole text.
    QString textToRun();

    // ---- the transfer list, transfers and infrared codes ----
    // The SD card number menu: the number chosen, 0 when none was. Tests answer it.
    static std::function<int32_t(QWidget *parent, int32_t current)> sSdNumberMenu;
    // Whether Option or Alt is held down now.
    static std::function<bool()> sOptionDown;
    // Without a limit from the link, an infrared write whose board stops answering is given
    // up after this long without progress.
    static constexpr int kIRWriteStallMs = 5000;

    void tlb_Open();
    void tlb_Change();
    void tlb_CellEditEnded(int32_t row, int32_t column);
    QStringList tlbContextMenuItems() const;
    void tlb_ContextualMenuAction(const QString &text);
    // The chosen card's list, after each change: a failure is told once, until the file has
    // been written again.
    bool DoTransListWrite();
    // A failure is told each time (an export, a change of card that must wait for it), or
    // with tellOnce as above.
    bool DoTransListWrite(const QString &file, bool tellOnce = false);
    void DoTransListRead();
    bool DoTransChangeSD();
    bool DoTransListFileImport();
    bool DoTransListFileExport();
    void DoTransListSetData(const TransferList::Parsed &parsed);
    void TransferBtn_Action();
    void IRCodeRegistBB_Action();
    void IRCodeSaveBB_Action();
    void IRCodeDeleteBB_Action();
    void IRCodeDeleteAllBB_Action();

    // ---- the source pane's tools ----
    // The words the search box offers, in order.
    static const QStringList &searchWords();
    std::vector<int32_t> bookmarkIndexes;
    QListWidget *bookmarks() const { return mBookmarks; }
    void SearchBox_TextChanged();
    void SearchBoxTextChange();
    void FindClearCnv_Action();
    void CommentUncomment(bool comment);
    void toggleBookmark();
    void bookmarks_Change(int row);  // a bookmark row chosen: its line selected in the editor
    void reloadBookmarks();
    // Prints the program with the printer's page range; the number of pages drawn.
    int printTo(QPrinter &printer);
    void print();
    void DoCopyAsHTML();
    void applyPageSetup(QPrinter &printer) const;

    // ---- the editor's context menu ----
    // Appends the window's items to the editor's menu; false lets the editor add its own.
    bool TestField_ConstructContextualMenu(QMenu *base);
    void TestField_ContextualMenuAction(QAction *item);
    QMenu *GetCommandWithLabel(const QString &templ, const QStringList &labels, QMenu *parent);
    static QStringList commentBoxCaptions();
    static QStringList commentBoxLines(int item);
    static QStringList startUpLines();
    static QStringList gyroLines();

    // ---- the editor settings page ----
    static std::function<QStringList()> sFontFamilies;
    void settingsPage_Open();
    void textFont_Change();
    void textSize_Change();
    // The further editor options of GroupBox1: loaded from the editor, then bound to it.
    void editorOptions_Open();

    // ---- toolbar, states and modes ----
    void ttb_Action(QAction *item);
    void ButtonEnableDisable();
    void DoTransferMode(bool on);
    void SetTransferPanelSize();
    void CheckTransferEnableDisable();
    void SetWindowModified(bool modified);

    // ---- editor events ----
    void TestField_SelChanged(int line, int column, int length);
    void TestField_TextChanged();
    void TestField_HighlightingComplete();
    void TestField_DoubleClick();
    // Completion: the words of the robot language that begin with the prefix (never null),
    // and whether a key opens the completion list (Tab, with words to offer, without Alt).
    std::shared_ptr<AutocompleteOptions> TestField_AutocompleteOptionsForPrefix(const QString &prefix);
    static bool TestField_ShouldTriggerAutocomplete(const QString &key, bool hasOptions);
    void LineJumpEF_Return();  // Return in the line-jump field selects that line
    void rlb_DoubleClick(QTreeWidgetItem *item);  // a result row double-clicked: to the editor, on its line
    void DoubleClickTimer_Action();
    void TestField_MouseMove(int x, int y);
    // The symbol strip: the editor's symbols with offsets in the whole text (none before
    // a line with symbols has been highlighted), and the jump to a chosen symbol's line.
    std::optional<std::vector<DocumentSymbol>> fieldInfo_GetSymbols();
    void fieldInfo_SymbolSelected(const DocumentSymbol &symbol);
    QString MoveFastestSpeed(int32_t line, const QString &text);
    void DoRnTimer(int32_t ms);
    void RnTimer_Action();
    void hideHint();
    QWidget *RnCnv() const { return mRnCnv; }

    // ---- menus ----
    bool menuAction(const QString &item) override;
    bool handlesMenuItem(const QString &item) const override;
    void enableMenuItems() override;
    void _FilePageSetup_Action();
    void _EditSyntaxColor_Action();

    // ---- ProgramWindowLink ----
    void ButtonOnlineStatus() override;
    void SetIRCode(const QByteArray &code) override;
    void disableStopItem() override;
    void hideTransferWheel() override;
    void irTableWriteStopped(int32_t block, const QByteArray &reply) override;
    // What the user is told when the infrared table write stopped at that block.
    static QString irTableStoppedText(int32_t block, const QByteArray &reply);
    // A program or slot started on the board may still run there.
    bool boardProgramMayRun() const;
    void boardProgramStarted();
    // Forgets a started program once the link is down; true when it did.
    bool forgetBoardProgramIfLinkDown();

    // The gutter icon of a line (nullptr clears it); all of them.
    void setLineIcon(int32_t line, const Resources::Picture &picture);
    void clearLineIcons();

    // Motion data or pose-line text on the clipboard as program text; false for other data.
    static bool motionPaste(const QMimeData &data, QString &programText);

    // True keeps the window open.
    bool Event_CancelClose(bool appQuitting);

protected:
    ProgramWindow();
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Layout();
    void CreateControls();
    void createLibraryPane();
    void createSettingsPage();
    void showEditorSettings();
    void createEditorPane();
    void createTransferPanel();
    void createTimers();
    void bindEvents();
    void bindTransferEvents();
    void bindSourceTools();
    void bindEditorEvents();
    void bindHoverHints();
    ColorPicker *settingsSwatch(const char *name) const;
    QCheckBox *settingsCheck(const char *name) const;
    QComboBox *settingsPopup(const char *name) const;
    void tlb_ContextMenu(const QPoint &globalPos);
    void IRWatch_Action();
    static QString irWriteStoppedText();
    void endIRLearning();
    void endIRWriting(const QString &problem);
    void Event_Open();
    void Event_Close();
    void storeFrame();
    void layoutPanels();
    int chromeHeight() const;
    void armRefresh();
    void setItemEnabled(QAction *item, bool on, bool onlyWhenChanged = false);
    void showError(const QString &text);
    void addResultRow(const QString &line, const QString &text, const Resources::Picture &picture);
    int32_t rowOfEntry(const ProgramFilePtr &entry) const;
    void plb_ContextMenu(const QPoint &globalPos);
    QString LoadFileText(const QString &file, bool &ok);

    QWidget *mContent = nullptr;
    Anchors *mAnchors = nullptr;
    TestToolbar *mTtb = nullptr;
    QStackedWidget *mPagePanel1 = nullptr;
    QStackedWidget *mPagePanel2 = nullptr;
    ProgramBox *mPlb = nullptr;
    MyPicBtnClass *mEditorSettingBtn = nullptr;
    MyPicBtnClass *mProgramAddBtn = nullptr;
    MyPicBtnClass *mProgramDeleteBtn = nullptr;
    PopupArrow *mListPA = nullptr;
    QLabel *mInfoST = nullptr;
    QPushButton *mBtnSyntaxColors = nullptr;
    QCheckBox *mEnableFoldings = nullptr;
    QGroupBox *mGroupBox1 = nullptr;
    QPushButton *mBevelButton1 = nullptr;
    CustomEditField *mTestField = nullptr;
    QScrollBar *mVerticalSB = nullptr;
    QScrollBar *mHorizontalSB = nullptr;
    EditFieldControls *mFieldInfo = nullptr;
    QLineEdit *mLineJumpEF = nullptr;
    QLabel *mLineST = nullptr;
    QTreeWidget *mRlb = nullptr;
    std::array<MyPicBtnClass *, 2> mGoBackForwardCnv{};
    MyPicBtnClass *mFindClearCnv = nullptr;
    QComboBox *mSearchBox = nullptr;
    MyPicBtnClass *mFindCnv = nullptr;
    MyPicBtnClass *mCommentCnvCom = nullptr;
    MyPicBtnClass *mCommentCnvUn = nullptr;
    QLabel *mCommentST = nullptr;
    WindowSplitter *mTfws = nullptr;
    TransferBox *mTlb = nullptr;
    QListWidget *mBookmarks = nullptr;
    QPushButton *mIRCodeRegistBB = nullptr, *mIRCodeSaveBB = nullptr, *mIRCodeDeleteBB = nullptr,
                *mIRCodeDeleteAllBB = nullptr;
    QTimer *mIRWatchTimer = nullptr;  // follows a learn or a write of the infrared codes
    int32_t mIRWatchStep = -1;
    int mIRWatchIdleTicks = 0;
    bool mIRLearning = false;
    bool mIRWriting = false;
    // A program or slot was started on the board and not stopped since: the robot may run
    // it in a loop for ever, so Stop stays at hand while the link is up.
    bool mBoardProgramStarted = false;
    QLabel *mTlbLabel = nullptr;
    QToolButton *mTransferBtn = nullptr;
    PopupArrow *mSdnumPa = nullptr;
    QLabel *mSdnumLb = nullptr;
    ProgressWheel *mTransferWheel = nullptr;
    QStackedWidget *mIRCodePP = nullptr;
    QTimer *mButtonEnableDisableTimer = nullptr;
    QTimer *mDoubleClickTimer = nullptr;
    QTimer *mSearchStartTimer = nullptr;
    QTimer *mChangeProgramTimer = nullptr;
    QTimer *mProgramNumReorderTimer = nullptr;
    QTimer *mWaitOnlineTimer = nullptr;
    QTimer *mRnTimer = nullptr;
    QWidget *mRnCnv = nullptr;
    QTimer *mFrameTimer = nullptr;  // stores the frame once a move or resize has settled
    QTimer *mListWriteTimer = nullptr;  // writes the list file shortly after the list changed

    ProgramFilePtr mShown;          // the entry whose program is in the editor
    bool mListReadFailed = false;   // the list file exists but could not be read: never overwrite it
    QString mTransListKept;           // the shown card's transfer list could not be read or moved aside: never written
    bool mOpened = false;
    bool mClosed = false;
    bool mWide = false;

    static QPointer<ProgramWindow> sInstance;
};
