#pragma once
// The completion pop-up: a small frameless box under the caret that lists the completions of
// the word being typed. It never touches the editor: it asks and tells over the editor message
// bus, with itself as type and sender and the code in info key 1 (1 cancel with "take the
// focus back" in key 2, 2 options request answered in key 3, 3 a key passed on in key 2,
// 4 submit with the chosen text in key 2). It sends at most one cancel or submit, then closes
// itself 10 ms later from its timer, never inside the event that ended it.
//
// The window owns itself (it deletes itself when it closes, or goes with the editor's window);
// the editor's handle to it does not own it.

#include "editor/control/AutocompleteOptions.h"

#include <QListWidget>
#include <QWidget>

class QTimer;
class CustomEditField;

class SuggestionWindow : public QWidget, public SuggestionWindowBase {
    Q_OBJECT
public:
    // owner: the window the pop-up belongs to (it stays above it and goes with it).
    explicit SuggestionWindow(QWidget *owner = nullptr);

    // Makes the editor control open this pop-up for its completions.
    static void install();
    static SuggestionWindowPtr create(CustomEditField *editor);

    // Asks for the options; when there are any, lists them, places the box with its top-left
    // corner at the screen point x, y (moved up to stay on the main screen) and takes the
    // keyboard focus.
    void show(int x, int y) override;

    QListWidget *optionList() const { return mOptionList; }
    QTimer *Timer1() const { return mTimer1; }
    // The pop-up as the message bus knows it (type and sender of its messages).
    const void *messageType() const { return static_cast<const SuggestionWindowBase *>(this); }

    // The list's events. KeyDown returns true when the key was consumed.
    bool optionList_KeyDown(const QString &key);
    void optionList_CellClick(int row);
    void optionList_LostFocus();
    void Timer1_Action();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Layout();
    void CreateControls();
    void cancel(bool refocus);
    void submit(const QString &text);
    void loadSuggestions(const QStringList &options);
    void StartTimer();
    AutocompleteOptionsPtr requestOptions();
    void send(int code, const QVariant &info2);

    QListWidget *mOptionList = nullptr;
    QTimer *mTimer1 = nullptr;
    bool optionSubmitted = false;
};

// The pop-up's list: hands its keys and its loss of focus to the window.
class SuggestionList : public QListWidget {
    Q_OBJECT
public:
    explicit SuggestionList(SuggestionWindow *window);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // Tab chooses a completion; it never moves the focus.
    bool focusNextPrevChild(bool) override { return false; }

private:
    SuggestionWindow *mWindow;
};
