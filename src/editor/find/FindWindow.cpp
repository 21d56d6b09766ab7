/*
 * Runs a single find-and-replace window over whichever editor has the focus. The search and
 * replace texts, their lists of earlier terms, the two options and the window's last position live
 * in one program-wide state record. Because of that, the static find and replace operations work
 * from menus whether or not the window is open, and a reopened window starts where the last one
 * left off. While the window is open, its change handlers write every edit straight into that
 * record. Event_Open copies the record into new controls, and Event_Close saves the position and
 * unregisters the window.
 */
#include "editor/find/FindWindow.h"

#include "app/LocalizeModule.h"
#include "app/MenuBar1.h"
#include "editor/control/CustomEditField.h"
#include "platform/Ui.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>

namespace {

// What the class remembers while the program runs.
struct ClassState {
    // Null while no window is open; every operation that touches the window checks it first.
    QPointer<FindWindow> CurrentFindWindow;
    QStringList findTerms;     // used as ordered sets: each text once, in the order first used
    QStringList replaceTerms;
    QString lastSearchTerm;
    QString lastReplaceTerm;
    // Both start true, matching the check boxes that CreateControls makes checked.
    bool lastIgnoreCaseValue = true;
    bool lastWrapAroundValue = true;
    int lastLeft = -1;  // -1: the window has not closed yet
    int lastTop = -1;
};

ClassState &state()
{
    // Created on first use and kept for the life of the program; resetClassState replaces it
    // wholesale.
    static ClassState s;
    return s;
}

const QString kNotFound = QStringLiteral("Not Found");
const QString kReplaced = QStringLiteral(" Replaced");

QLabel *label(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}

QComboBox *comboBox(QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setEditable(true);
    // The lists are the class's term sets: typing neither completes nor adds rows.
    c->setCompleter(nullptr);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QPushButton *button(const QString &text, const QString &help, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setToolTip(help);
    // Not auto-default, which leaves Find Next as the window's only default button.
    b->setAutoDefault(false);
    return b;
}

// Appends text to an open window's list without touching what is typed in the box.
void appendRow(QComboBox *box, const QString &text)
{
    const QString typed = box->currentText();
    // Adding the first row to an empty editable box can change the text it shows. The blocker
    // keeps the change handler from copying that into the state, and the saved text is then put
    // back.
    const QSignalBlocker block(box);
    box->addItem(text);
    if (box->currentText() != typed)
        box->setEditText(typed);
}

}  // namespace

// ---------------------------------------------------------------- class operations

FindWindow *FindWindow::instance()
{
    // Reuses the open window; otherwise the constructor registers the new one in the state through
    // Event_Open.
    if (FindWindow *open = state().CurrentFindWindow)
        return open;
    auto *window = new FindWindow;
    window->show();
    return window;
}

FindWindow *FindWindow::CurrentFindWindow()
{
    return state().CurrentFindWindow;
}

void FindWindow::resetClassState()
{
    // Closing first lets Event_Close write its position into the old state before the reset
    // discards it. In the other order, the fresh state would get that position.
    if (FindWindow *open = state().CurrentFindWindow)
        open->close();
    state() = ClassState();
}

QString FindWindow::lastSearchTerm() { return state().lastSearchTerm; }
QString FindWindow::lastReplaceTerm() { return state().lastReplaceTerm; }
bool FindWindow::lastIgnoreCaseValue() { return state().lastIgnoreCaseValue; }
bool FindWindow::lastWrapAroundValue() { return state().lastWrapAroundValue; }
QStringList FindWindow::findTerms() { return state().findTerms; }
QStringList FindWindow::replaceTerms() { return state().replaceTerms; }

void FindWindow::showResult(const QString &text)
{
    // Has no effect without an open window.
    if (FindWindow *open = state().CurrentFindWindow)
        open->mResults->setText(text);
}

void FindWindow::addFindTerm()
{
    ClassState &s = state();
    // Terms already listed are skipped, so each list keeps the order of first use and holds no
    // duplicates.
    if (s.findTerms.contains(s.lastSearchTerm))
        return;
    s.findTerms.append(s.lastSearchTerm);
    // An open window's list is updated too, so the box and the state stay in step.
    if (FindWindow *open = s.CurrentFindWindow)
        appendRow(open->mTxtToFind, s.lastSearchTerm);
}

void FindWindow::addReplaceTerm()
{
    ClassState &s = state();
    if (s.replaceTerms.contains(s.lastReplaceTerm))
        return;
    s.replaceTerms.append(s.lastReplaceTerm);
    if (FindWindow *open = s.CurrentFindWindow)
        appendRow(open->mTxtToReplace, s.lastReplaceTerm);
}

bool FindWindow::findNext()
{
    ClassState &s = state();
    // With a window open, its check boxes are read into the state and an empty find box only
    // beeps. Without a window, the remembered term and options are used.
    if (FindWindow *open = s.CurrentFindWindow) {
        open->mResults->clear();
        s.lastIgnoreCaseValue = open->mIgnoreCase->isChecked();
        s.lastWrapAroundValue = open->mWrapAround->isChecked();
        if (open->mTxtToFind->currentText().isEmpty()) {
            Platform::beep();
            return false;
        }
    }
    return findNext(s.lastIgnoreCaseValue, s.lastWrapAroundValue, true, -1);
}

bool FindWindow::findNext(bool ignoreCase, bool wrapAround, bool redraw, int32_t startOffset)
{
    // Works on the focused editor; with none it returns false at once, without beeping or
    // recording the term.
    CustomEditField *editor = CustomEditField::CurrentFocusedField();
    if (!editor)
        return false;
    // The term is recorded before searching, so an unsuccessful search still enters the list.
    addFindTerm();
    if (editor->Find(state().lastSearchTerm, ignoreCase, wrapAround, redraw, startOffset) >= 0)
        return true;
    Platform::beep();
    // Only a miss writes to the result line.
    showResult(kNotFound);
    return false;
}

void FindWindow::replace()
{
    showResult(QString());
    CustomEditField *editor = CustomEditField::CurrentFocusedField();
    if (!editor)
        return;
    addReplaceTerm();
    // Whatever is selected is replaced with the remembered replacement text, whether or not it
    // matches the find term.
    editor->SelText(state().lastReplaceTerm);
    editor->Redraw(false);
}

void FindWindow::replaceAndFind()
{
    replace();
    findNext();
}

void FindWindow::replaceAll()
{
    // Held through a QPointer so that an editor destroyed during a replacement is noticed and the
    // loop stops without touching it.
    QPointer<CustomEditField> editor = CustomEditField::CurrentFocusedField();
    if (!editor)
        return;
    ClassState &s = state();
    // One id for the whole run, so one Undo takes it all back.
    const int32_t eventID = CustomEditField::Ticks();
    addFindTerm();
    addReplaceTerm();
    if (editor->ReadOnly()) {
        // The editor would refuse every replacement and leave the match selected, so the
        // same match would be found again and again.
        Platform::beep();
        showResult(QStringLiteral("0") + kReplaced);
        return;
    }
    // Painting is held off during the run, and one redraw follows at the end.
    editor->IgnoreRepaint(true);
    int32_t start = 0;
    int count = 0;
    // Matches never overlap and text the run inserts is not searched again, so there can
    // be no more matches than characters in the text it started with.
    const int maxCount = editor->TextLength();
    // Wrap-around is off so the search stops at the end of the text instead of coming back to text
    // before start; redraw is off for each step.
    while (findNext(s.lastIgnoreCaseValue, false, false, start)) {
        editor->private_replace(editor->SelStart(), editor->SelLength(), s.lastReplaceTerm, true, eventID, false,
                                false);
        if (!editor)
            return;
        // A refused replacement leaves the match selected: searching on would find it again.
        if (editor->SelLength() != 0)
            break;
        ++count;
        // The caret position after each replacement becomes the next start offset. For example,
        // replacing a with aa in aaa finds matches at 0, 2 and 4, and count ends at 3, which does
        // not exceed maxCount 3.
        start = editor->CaretPos();
        if (count > maxCount)
            break;
    }
    if (!editor)
        return;
    editor->IgnoreRepaint(false);
    editor->Redraw(false);
    // The last, failing search has already shown Not Found. A count of one or more replaces it, so
    // a run with no matches leaves Not Found showing.
    if (count >= 1)
        showResult(QString::number(count) + kReplaced);
}

bool FindWindow::isFindMenuItem(const QString &item)
{
    return item == QLatin1String("FindFind") || item == QLatin1String("FindFindNext") ||
           item == QLatin1String("FindReplace") || item == QLatin1String("FindReplaceFindNext");
}

bool FindWindow::FindMenuAction(const QString &item)
{
    // Shows and brings forward the window, creating it if needed; the other three items run the
    // static operations and need no window.
    if (item == QLatin1String("FindFind")) {
        FindWindow *window = instance();
        window->show();
        window->raise();
        window->activateWindow();
        return true;
    }
    if (item == QLatin1String("FindFindNext")) {
        findNext();
        return true;
    }
    if (item == QLatin1String("FindReplace")) {
        replace();
        return true;
    }
    if (item == QLatin1String("FindReplaceFindNext")) {
        replaceAndFind();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- the window

FindWindow::FindWindow()
{
    // The window is deleted once closed, and instance builds a new one next time. Layout must come
    // first so CreateControls has the central widget, and Event_Open needs the controls
    // CreateControls makes.
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    Event_Open();
}

FindWindow::~FindWindow()
{
    // A window destroyed without closing still hands back its place.
    Event_Close();
}

void FindWindow::Layout()
{
    setObjectName(QStringLiteral("FindWindow"));
    setWindowTitle(LocalizeModule::kFind());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    MenuBar1::instance()->installOn(menuBar());
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("content"));
    content->setFixedSize(445, 196);
    setCentralWidget(content);
    // The window height adds the menu bar's height for this width, so the content keeps its full
    // 196 pixels.
    setFixedSize(445, 196 + menuBar()->heightForWidth(445));
}

void FindWindow::CreateControls()
{
    using namespace LocalizeModule;
    QWidget *content = centralWidget();

    mStaticText1 = label(kFindC(), content);
    mStaticText1->setObjectName(QStringLiteral("StaticText1"));
    mStaticText1->setGeometry(18, 18, 100, 20);

    mStaticText2 = label(kReplaceWithC(), content);
    mStaticText2->setObjectName(QStringLiteral("StaticText2"));
    mStaticText2->setGeometry(18, 50, 100, 20);

    mTxtToFind = comboBox(content);
    mTxtToFind->setObjectName(QStringLiteral("txtToFind"));
    mTxtToFind->setGeometry(123, 15, 302, 20);
    // Each edit is stored at once, so the static operations see the typed text even after the
    // window closes.
    connect(mTxtToFind, &QComboBox::editTextChanged, this, &FindWindow::txtToFind_TextChanged);

    mTxtToReplace = comboBox(content);
    mTxtToReplace->setObjectName(QStringLiteral("txtToReplace"));
    mTxtToReplace->setGeometry(123, 47, 302, 20);
    connect(mTxtToReplace, &QComboBox::editTextChanged, this, &FindWindow::txtToReplace_TextChanged);

    mIgnoreCase = new QCheckBox(kIgnoreCase(), content);
    mIgnoreCase->setObjectName(QStringLiteral("ignoreCase"));
    mIgnoreCase->setGeometry(123, 79, 147, 20);
    mIgnoreCase->setChecked(true);
    connect(mIgnoreCase, &QCheckBox::toggled, this, &FindWindow::ignoreCase_Action);

    mWrapAround = new QCheckBox(kWrapAround(), content);
    mWrapAround->setObjectName(QStringLiteral("wrapAround"));
    mWrapAround->setGeometry(123, 111, 149, 20);
    mWrapAround->setChecked(true);
    connect(mWrapAround, &QCheckBox::toggled, this, &FindWindow::wrapAround_Action);

    mBtnReplaceAll = button(kReplaceAll(), QStringLiteral("Replace all occurrences of the find text"), content);
    mBtnReplaceAll->setObjectName(QStringLiteral("btnReplaceAll"));
    mBtnReplaceAll->setGeometry(10, 156, 93, 20);
    connect(mBtnReplaceAll, &QPushButton::clicked, this, &FindWindow::btnReplaceAll_Action);

    mBtnReplace = button(kReplace(), QStringLiteral("Replace selected text with the replacement text"), content);
    mBtnReplace->setObjectName(QStringLiteral("btnReplace"));
    mBtnReplace->setGeometry(115, 156, 80, 20);
    connect(mBtnReplace, &QPushButton::clicked, this, &FindWindow::btnReplace_Action);

    mBtnReplaceAndFind = button(
        kReplaceFind(), QStringLiteral("Replace selected text and find next occurrence of the find text"), content);
    mBtnReplaceAndFind->setObjectName(QStringLiteral("btnReplaceAndFind"));
    mBtnReplaceAndFind->setGeometry(205, 156, 118, 20);
    connect(mBtnReplaceAndFind, &QPushButton::clicked, this, &FindWindow::btnReplaceAndFind_Action);

    mBtnNext = button(kFindNext(), QStringLiteral("find next occurrence of the find text"), content);
    mBtnNext->setObjectName(QStringLiteral("btnNext"));
    mBtnNext->setGeometry(333, 156, 90, 20);
    mBtnNext->setDefault(true);
    connect(mBtnNext, &QPushButton::clicked, this, &FindWindow::btnNext_Action);

    mResults = new QLabel(content);
    mResults->setObjectName(QStringLiteral("results"));
    mResults->setGeometry(307, 79, 118, 20);
    mResults->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mResults->setStyleSheet(QStringLiteral("color: #888888;"));
    mResults->setTextInteractionFlags(Qt::NoTextInteraction);

    // Tab order runs down the boxes and check boxes, then along the buttons from left to right.
    setTabOrder(mTxtToFind, mTxtToReplace);
    setTabOrder(mTxtToReplace, mIgnoreCase);
    setTabOrder(mIgnoreCase, mWrapAround);
    setTabOrder(mWrapAround, mBtnReplaceAll);
    setTabOrder(mBtnReplaceAll, mBtnReplace);
    setTabOrder(mBtnReplace, mBtnReplaceAndFind);
    setTabOrder(mBtnReplaceAndFind, mBtnNext);
}

void FindWindow::Event_Open()
{
    ClassState &s = state();
    s.CurrentFindWindow = this;
    // Copies first: filling the boxes raises their change handlers, which write back.
    const QString search = s.lastSearchTerm;
    const QString replacement = s.lastReplaceTerm;
    const bool wrap = s.lastWrapAroundValue;
    const bool ignore = s.lastIgnoreCaseValue;
    // The lists go in before the texts: adding the first row of an editable box would
    // otherwise replace what it shows.
    for (const QString &term : std::as_const(s.findTerms))
        appendRow(mTxtToFind, term);
    for (const QString &term : std::as_const(s.replaceTerms))
        appendRow(mTxtToReplace, term);
    // No list row is selected, so the edit text set next stands on its own.
    mTxtToFind->setCurrentIndex(-1);
    mTxtToReplace->setCurrentIndex(-1);
    mTxtToFind->setEditText(search);
    mTxtToReplace->setEditText(replacement);
    mWrapAround->setChecked(wrap);
    mIgnoreCase->setChecked(ignore);
    // Writing the copies back undoes anything the handlers stored while the boxes were being
    // filled.
    s.lastSearchTerm = search;
    s.lastReplaceTerm = replacement;
    s.lastWrapAroundValue = wrap;
    s.lastIgnoreCaseValue = ignore;
    // Each coordinate is restored on its own; -1 leaves the place the system chose.
    if (s.lastLeft >= 0)
        move(s.lastLeft, y());
    if (s.lastTop >= 0)
        move(x(), s.lastTop);
}

void FindWindow::Event_Close()
{
    // Runs once per window, although both closeEvent and the destructor call it.
    if (mClosed)
        return;
    mClosed = true;
    ClassState &s = state();
    s.lastLeft = x();
    s.lastTop = y();
    // Only the registered window unregisters, so an older window going away cannot clear a newer
    // one.
    if (s.CurrentFindWindow == this)
        s.CurrentFindWindow = nullptr;
}

void FindWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    // Only an accepted close saves the position and unregisters the window.
    if (event->isAccepted())
        Event_Close();
}

bool FindWindow::Event_KeyDown(const QString &key)
{
    // Character 13 stands for Return and 3 for Enter, as keyPressEvent maps them; either one
    // clicks Find Next.
    if (key == QString(QChar(3)) || key == QString(QChar(13))) {
        mBtnNext->click();
        return true;
    }
    return false;
}

void FindWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the window, as Close in the File menu does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        _FileClose_Action();
        return;
    }
    QString key = event->text();
    // Return and Enter are turned into the characters Event_KeyDown checks; other keys pass their
    // own text.
    if (event->key() == Qt::Key_Return)
        key = QString(QChar(13));
    else if (event->key() == Qt::Key_Enter)
        key = QString(QChar(3));
    if (Event_KeyDown(key)) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool FindWindow::_FileClose_Action()
{
    close();
    return true;
}

bool FindWindow::menuAction(const QString &item)
{
    // Only File Close is handled here, the same single item that handlesMenuItem reports.
    if (item == QLatin1String("FileClose"))
        return _FileClose_Action();
    return false;
}

bool FindWindow::handlesMenuItem(const QString &item) const
{
    return item == QLatin1String("FileClose");
}

// ---------------------------------------------------------------- controls

void FindWindow::txtToFind_TextChanged(const QString &text)
{
    state().lastSearchTerm = text;
}

void FindWindow::txtToReplace_TextChanged(const QString &text)
{
    state().lastReplaceTerm = text;
}

void FindWindow::ignoreCase_Action(bool on)
{
    // Keeps the option current for callers of lastIgnoreCaseValue even before the next findNext
    // reads the boxes.
    state().lastIgnoreCaseValue = on;
}

void FindWindow::wrapAround_Action(bool on)
{
    state().lastWrapAroundValue = on;
}

void FindWindow::btnReplaceAll_Action()
{
    // Each button only forwards to the static operation with the same purpose.
    replaceAll();
}

void FindWindow::btnReplace_Action()
{
    replace();
}

void FindWindow::btnReplaceAndFind_Action()
{
    replaceAndFind();
}

void FindWindow::btnNext_Action()
{
    findNext();
}
