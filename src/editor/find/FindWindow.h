#pragma once
// The find and replace window: one small non-modal window that searches and replaces in the
// code editor that last had the keyboard focus (CustomEditField::CurrentFocusedField). It
// holds no editor of its own, so the editor's window may close while it is open.
//
// What it remembers lives in the class until the program ends: the find and replacement
// texts, the two options, the sets of texts used so far (the drop-down lists) and where the
// window was when it last closed. Find Next, Replace and Replace and Find Next are class
// operations that also work from the Find menu while the window is closed.
//
// Messages are fixed texts in `results`: "Not Found", or the count and " Replaced".

#include "app/MenuHandler.h"

#include <QMainWindow>
#include <QStringList>

class CustomEditField;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class FindWindow : public QMainWindow, public MenuHandler {
    Q_OBJECT
public:
    // The open find window, or a new one (shown) that restores what the class remembers.
    static FindWindow *instance();
    // The open window, or nullptr.
    static FindWindow *CurrentFindWindow();

    // Find Next: true when a match was found and selected.
    static bool findNext();
    // Replace: the editor's selection (or nothing, at the caret) becomes the replacement text.
    static void replace();
    // Replace, then Find Next from just after the inserted text.
    static void replaceAndFind();

    // The Find submenu items that an editor's window hands here: "FindFind", "FindFindNext",
    // "FindReplace" and "FindReplaceFindNext".
    static bool isFindMenuItem(const QString &item);
    // Runs one of them (Find... brings the window to the front); true when it was one.
    static bool FindMenuAction(const QString &item);

    // Back to the state at program start (no texts, both options on, default placement).
    static void resetClassState();
    static QString lastSearchTerm();
    static QString lastReplaceTerm();
    static bool lastIgnoreCaseValue();
    static bool lastWrapAroundValue();
    static QStringList findTerms();
    static QStringList replaceTerms();

    QLabel *StaticText1() const { return mStaticText1; }
    QLabel *StaticText2() const { return mStaticText2; }
    QComboBox *txtToFind() const { return mTxtToFind; }
    QComboBox *txtToReplace() const { return mTxtToReplace; }
    QCheckBox *ignoreCase() const { return mIgnoreCase; }
    QCheckBox *wrapAround() const { return mWrapAround; }
    QPushButton *btnReplaceAll() const { return mBtnReplaceAll; }
    QPushButton *btnReplace() const { return mBtnReplace; }
    QPushButton *btnReplaceAndFind() const { return mBtnReplaceAndFind; }
    QPushButton *btnNext() const { return mBtnNext; }
    QLabel *results() const { return mResults; }

    bool menuAction(const QString &item) override;
    bool handlesMenuItem(const QString &item) const override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // One search in the focused editor (startOffset below 0: the end of its selection).
    static bool findNext(bool ignoreCase, bool wrapAround, bool redraw, int32_t startOffset);
    // Replaces every match from the start of the text as one undo step.
    static void replaceAll();
    static void addFindTerm();
    static void addReplaceTerm();

private:
    FindWindow();
    ~FindWindow() override;
    void Layout();
    void CreateControls();
    void Event_Open();
    void Event_Close();
    bool Event_KeyDown(const QString &key);
    bool _FileClose_Action();

    void txtToFind_TextChanged(const QString &text);
    void txtToReplace_TextChanged(const QString &text);
    void ignoreCase_Action(bool on);
    void wrapAround_Action(bool on);
    void btnReplaceAll_Action();
    void btnReplace_Action();
    void btnReplaceAndFind_Action();
    void btnNext_Action();

    static void showResult(const QString &text);

    QLabel *mStaticText1 = nullptr;
    QLabel *mStaticText2 = nullptr;
    QComboBox *mTxtToFind = nullptr;
    QComboBox *mTxtToReplace = nullptr;
    QCheckBox *mIgnoreCase = nullptr;
    QCheckBox *mWrapAround = nullptr;
    QPushButton *mBtnReplaceAll = nullptr;
    QPushButton *mBtnReplace = nullptr;
    QPushButton *mBtnReplaceAndFind = nullptr;
    QPushButton *mBtnNext = nullptr;
    QLabel *mResults = nullptr;
    bool mClosed = false;
};
