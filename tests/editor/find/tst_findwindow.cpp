// The find and replace window on a real editor control: the window as built, every find and
// replace operation with its beeps and result texts, undo of Replace All, the remembered
// texts and place, the keys and menu items, and the bad cases (empty term, pattern
// characters, read-only editor, the editor going away, a replacement holding the term).
#include "app/MenuBar1.h"
#include "app/MenuHandler.h"
#include "editor/control/CustomEditField.h"
#include "editor/find/FindWindow.h"
#include "platform/Ui.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The clock the editor reads once SetUp installs it with setTickSource; load() and several tests
// advance it by one before an edit, and in the undo tests each later Undo then reverts exactly one
// of those edits.
int32_t gTicks = 1000;

// The window an editor lives in, handing the Find menu items to the find window as an
// editor's window does.
class EditorWindow : public QMainWindow, public MenuHandler {
public:
    // Installing the shared menu bar on this window's own bar is what lets MenuBar1::dispatch
    // reach menuAction below while this window is active.
    EditorWindow()
    {
        MenuBar1::instance()->installOn(menuBar());
        editor = new CustomEditField(this);
        setCentralWidget(editor);
        resize(500, 300);
    }
    // Each Find menu item is passed to FindWindow's class-level handler, so the items work whether
    // or not a find window exists; handlesMenuItem claims only the items FindWindow reports as its
    // own.
    bool menuAction(const QString &item) override { return FindWindow::FindMenuAction(item); }
    bool handlesMenuItem(const QString &item) const override { return FindWindow::isFindMenuItem(item); }
    CustomEditField *editor;
};

// Reads the remembered rows of a combo box in list order; currentText is the edit text and is
// checked apart from the rows, because an edit text is not a row until it is used.
QStringList listRows(QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

}  // namespace

class FindWindowTest : public ::testing::Test {
protected:
    // FindWindow keeps class-wide state (the single window, remembered terms, options and place),
    // so it is reset before each test; the final assertion matters because every find and replace
    // acts on CurrentFocusedField, which is only the editor once the window is active and the
    // focus events have been processed.
    void SetUp() override
    {
        gTicks = 1000;
        CustomEditField::setTickSource([] { return gTicks; });
        FindWindow::resetClassState();
        host = new EditorWindow;
        host->show();
        QApplication::setActiveWindow(host);
        host->editor->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(CustomEditField::CurrentFocusedField(), host->editor);
    }
    // delete on a null pointer does nothing, so this still works when a test has already deleted
    // the host and the QPointer has gone null; sending the deferred deletes destroys windows
    // closed with deleteLater before the next test, and the empty function removes the tick hook.
    void TearDown() override
    {
        FindWindow::resetClassState();
        delete host.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CustomEditField::setTickSource({});
    }
    CustomEditField *editor() { return host->editor; }
    // Setting the text puts the caret first; the tick is advanced afterwards.
    void load(const QString &text, int32_t caret = 0)
    {
        editor()->Text(text);
        editor()->CaretPos(caret);
        ++gTicks;
    }
    // Only the edit texts are set, not the remembered rows: a term joins the list when an
    // operation uses it, not when it is typed.
    FindWindow *openWindow(const QString &find, const QString &replace = QString())
    {
        FindWindow *w = FindWindow::instance();
        w->txtToFind()->setEditText(find);
        w->txtToReplace()->setEditText(replace);
        return w;
    }
    QPair<int, int> selection() { return {editor()->SelStart(), editor()->SelLength()}; }

    // A QPointer, so that TearDown and the editor-less test see null after the host has been
    // deleted.
    QPointer<EditorWindow> host;
};

TEST_F(FindWindowTest, TheWindowAsBuiltAndAtFirstUse)
{
    FindWindow *w = FindWindow::instance();
    EXPECT_EQ(FindWindow::CurrentFindWindow(), w);
    EXPECT_EQ(FindWindow::instance(), w);  // one window
    EXPECT_EQ(w->windowTitle(), "Find");
    EXPECT_EQ(w->centralWidget()->size(), QSize(445, 196));
    struct Row {
        QWidget *widget;
        const char *name;
        QRect geometry;
        QString text;
        QString help;
    };
    // Each row gives the object name, the geometry inside the central widget, the shown text and
    // the tool tip; the "&&" in one button label is how QAbstractButton shows a single ampersand.
    const Row table[] = {
        {w->StaticText1(), "StaticText1", {18, 18, 100, 20}, "Find:", ""},
        {w->StaticText2(), "StaticText2", {18, 50, 100, 20}, "Replace With:", ""},
        {w->txtToFind(), "txtToFind", {123, 15, 302, 20}, "", ""},
        {w->txtToReplace(), "txtToReplace", {123, 47, 302, 20}, "", ""},
        {w->ignoreCase(), "ignoreCase", {123, 79, 147, 20}, "Ignore Case", ""},
        {w->wrapAround(), "wrapAround", {123, 111, 149, 20}, "Wrap Around", ""},
        {w->btnReplaceAll(), "btnReplaceAll", {10, 156, 93, 20}, "Replace All",
         "Replace all occurrences of the find text"},
        {w->btnReplace(), "btnReplace", {115, 156, 80, 20}, "Replace",
         "Replace selected text with the replacement text"},
        {w->btnReplaceAndFind(), "btnReplaceAndFind", {205, 156, 118, 20}, "Replace && Find",
         "Replace selected text and find next occurrence of the find text"},
        {w->btnNext(), "btnNext", {333, 156, 90, 20}, "Find Next", "find next occurrence of the find text"},
        {w->results(), "results", {307, 79, 118, 20}, "", ""},
    };
    for (const Row &row : table) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.widget, nullptr);
        EXPECT_EQ(row.widget->objectName(), row.name);
        EXPECT_EQ(row.widget->geometry(), row.geometry);
        EXPECT_EQ(row.widget->toolTip(), row.help);
        QString text;
        // Labels and buttons are read through text() and combo boxes through currentText(), so the
        // empty text expected for the two boxes means their edit texts start empty.
        if (auto *l = qobject_cast<QLabel *>(row.widget))
            text = l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(row.widget))
            text = b->text();
        else if (auto *c = qobject_cast<QComboBox *>(row.widget))
            text = c->currentText();
        EXPECT_EQ(text, row.text);
    }
    // Before first use both options are on, neither box has rows, Find Next is the default button
    // and the result label is grey.
    EXPECT_TRUE(w->ignoreCase()->isChecked());
    EXPECT_TRUE(w->wrapAround()->isChecked());
    EXPECT_EQ(w->txtToFind()->count(), 0);
    EXPECT_EQ(w->txtToReplace()->count(), 0);
    EXPECT_TRUE(w->btnNext()->isDefault());
    EXPECT_EQ(w->results()->palette().color(QPalette::WindowText), QColor(0x888888));
}

TEST_F(FindWindowTest, FindNextSelectsMatchesWithItsOptionsBeepsAndResult)
{
    struct Row {
        const char *name;
        QString text;
        int32_t caret;
        QString term;
        bool ignoreCase, wrap;
        int start, length;  // the selection afterwards; start -1: unchanged
        int beeps;
        QString result;
    };
    // Find Next searches forward from the caret: for "from the caret", the caret at 3 skips the
    // MOVE at 0 and, ignoring case, selects "move" at 5. For "only before the caret", the caret at
    // 6 finds JUMP at 0 only by wrapping, and that wrap beeps once; "absent, wrap on" beeps twice,
    // once for the wrap and once for not finding anything. In the Japanese row the match starts at
    // 3, after the semicolon, the space and one letter.
    const Row table[] = {
        {"ignoring case", "MOVE move MOVE", 0, "move", true, true, 0, 4, 0, ""},
        {"case-sensitive", "MOVE move MOVE", 0, "move", false, true, 5, 4, 0, ""},
        {"from the caret", "MOVE move MOVE", 3, "MOVE", true, true, 5, 4, 0, ""},
        {"dot is literal", "axb a.b", 0, "a.b", true, false, 4, 3, 0, ""},
        {"brackets are literal", "x (x) [x]", 0, "(x)", true, false, 2, 3, 0, ""},
        {"pattern characters", "1+1 ^$ \\d *?|{2}", 0, "\\d *?|{2}", true, false, 7, 9, 0, ""},
        {"an invalid pattern is still text", "a[ b(", 0, "b(", true, false, 3, 2, 0, ""},
        {"only before the caret, wrap on", "JUMP MOVE", 6, "JUMP", true, true, 0, 4, 1, ""},
        {"absent, wrap off", "JUMP MOVE", 0, "CALL", true, false, -1, 0, 1, "Not Found"},
        {"absent, wrap on", "JUMP MOVE", 0, "CALL", true, true, -1, 0, 2, "Not Found"},
        {"Japanese text", "; 右足を上げる\nMOVE", 0, "足を", true, false, 3, 2, 0, ""},
    };
    FindWindow *w = FindWindow::instance();
    for (const Row &row : table) {
        SCOPED_TRACE(row.name);
        load(row.text, row.caret);
        w->txtToFind()->setEditText(row.term);
        w->ignoreCase()->setChecked(row.ignoreCase);
        w->wrapAround()->setChecked(row.wrap);
        const int beeps = Platform::beepCount();
        // findNext returns true exactly when something was selected.
        EXPECT_EQ(FindWindow::findNext(), row.start >= 0);
        EXPECT_EQ(Platform::beepCount() - beeps, row.beeps);
        EXPECT_EQ(w->results()->text(), row.result);
        if (row.start >= 0) {
            EXPECT_EQ(selection(), qMakePair(row.start, row.length));
            EXPECT_EQ(editor()->SelText(), row.text.mid(row.start, row.length));
        } else {
            // When nothing is found the selection is left as it was: the caret, with length 0.
            EXPECT_EQ(selection(), qMakePair(int(row.caret), 0));
        }
    }
}

TEST_F(FindWindowTest, RepeatedFindNextWalksThroughTheMatchesAndWraps)
{
    // Lines are 8, 5 and 8 characters long with their line ends, so "MOVE(" starts at 0, 13 and
    // 21; wrap is on after the reset, so the fourth click returns to 0.
    load("MOVE(1)\nWAIT\nMOVE(2)\nMOVE(3)\n");
    FindWindow *w = openWindow("MOVE(");
    QList<int> starts;
    for (int i = 0; i < 4; ++i) {
        w->btnNext()->click();
        starts << editor()->SelStart();
    }
    EXPECT_EQ(starts, (QList<int>{0, 13, 21, 0}));
}

TEST_F(FindWindowTest, EmptyTermBeepsOnceAndTouchesNothing)
{
    load("MOVE", 2);
    FindWindow *w = openWindow("");
    w->results()->setText("old");
    const int beeps = Platform::beepCount();
    // An empty term fails at once with a single beep, clears the result text, is not remembered
    // and leaves the selection where it was.
    EXPECT_FALSE(FindWindow::findNext());
    EXPECT_EQ(Platform::beepCount() - beeps, 1);
    EXPECT_EQ(w->results()->text(), "");
    EXPECT_TRUE(FindWindow::findTerms().isEmpty());
    EXPECT_EQ(selection(), qMakePair(2, 0));

    // Replace All has no empty-term test: the empty text is recorded and nothing is found.
    w->btnReplaceAll()->click();
    // Replace All has no empty-term check, so it gives the second beep, reports Not Found and does
    // record the empty term.
    EXPECT_EQ(Platform::beepCount() - beeps, 2);
    EXPECT_EQ(w->results()->text(), "Not Found");
    EXPECT_EQ(FindWindow::findTerms(), QStringList{""});
    EXPECT_EQ(editor()->Text(), "MOVE");
}

TEST_F(FindWindowTest, ReplaceAndReplaceAndFindAreOneUndoStepEach)
{
    load("MOVE a\nMOVE b\nMOVE c");
    FindWindow *w = openWindow("MOVE", "WAIT");
    w->btnNext()->click();
    ++gTicks;
    // Replace and Find puts WAIT over the selection made by Find Next at 0 and then selects the
    // next MOVE, which now starts at 7, just after "WAIT a" and its line end; the second click
    // selects 14. Each Undo reverts one click.
    w->btnReplaceAndFind()->click();
    EXPECT_EQ(editor()->Text(), "WAIT a\nMOVE b\nMOVE c");
    EXPECT_EQ(selection(), qMakePair(7, 4));
    ++gTicks;
    w->btnReplaceAndFind()->click();
    EXPECT_EQ(editor()->Text(), "WAIT a\nWAIT b\nMOVE c");
    EXPECT_EQ(selection(), qMakePair(14, 4));
    ++gTicks;
    editor()->Undo();
    EXPECT_EQ(editor()->Text(), "WAIT a\nMOVE b\nMOVE c");
    editor()->Undo();
    EXPECT_EQ(editor()->Text(), "MOVE a\nMOVE b\nMOVE c");

    // With nothing selected, Replace inserts at the caret; an empty replacement deletes the
    // selection; Replace does not check what is selected.
    load("AB", 1);
    // With the caret at 1 in "AB" and nothing selected, "x" is inserted, giving "AxB" with the
    // caret after it at 2; the empty replacement then deletes the selected "Ax", leaving "B".
    w->txtToReplace()->setEditText("x");
    w->btnReplace()->click();
    EXPECT_EQ(editor()->Text(), "AxB");
    EXPECT_EQ(selection(), qMakePair(2, 0));
    editor()->SelStart(0);
    editor()->SelLength(2);
    w->txtToReplace()->setEditText("");
    w->btnReplace()->click();
    EXPECT_EQ(editor()->Text(), "B");
    // Each replacement text is remembered once, in the order of first use: WAIT was used twice but
    // is listed once, and the empty text is a row of its own.
    EXPECT_EQ(FindWindow::replaceTerms(), (QStringList{"WAIT", "x", ""}));
}

TEST_F(FindWindowTest, ReplaceAllIsOneUndoStepAndEndsWithOneBeep)
{
    struct Row {
        const char *name;
        QString text;
        QString term, replacement;
        bool ignoreCase;
        QString after;
        QString result;
    };
    // The replacement is never searched again: "aaa" with "a" replaced by "aa" gives six a's from
    // three replacements. Matches are taken left to right without overlap, so "aaaa" with "aa"
    // yields two replacements; a term can span a line end; and the wide-letter row matches
    // full-width capitals against their lower-case forms when case is ignored.
    const Row table[] = {
        {"three matches", "MOVE move Move", "move", "WAIT", true, "WAIT WAIT WAIT", "3 Replaced"},
        {"case-sensitive", "MOVE move Move", "move", "WAIT", false, "MOVE WAIT Move", "1 Replaced"},
        {"no match", "MOVE", "CALL", "X", true, "MOVE", "Not Found"},
        {"replacement holds the term", "aaa", "a", "aa", true, "aaaaaa", "3 Replaced"},
        {"replacement is the term", "V1 V1", "V1", "V1", true, "V1 V1", "2 Replaced"},
        {"empty replacement", "a;b;c", ";", "", true, "abc", "2 Replaced"},
        {"matches never overlap", "aaaa", "aa", "b", true, "bb", "2 Replaced"},
        {"term across line ends", "x;\ry;\rz", ";\r", "\r", true, "x\ry\rz", "2 Replaced"},
        {"wide letters, ignoring case", QString::fromUtf16(u"\uFF2D\uFF2F \uFF4D\uFF4F \u6B69"), QString::fromUtf16(u"\uFF4D\uFF4F"),
         QString::fromUtf16(u"\u6B69"), true, QString::fromUtf16(u"\u6B69 \u6B69 \u6B69"), "2 Replaced"},
    };
    FindWindow *w = FindWindow::instance();
    for (const Row &row : table) {
        SCOPED_TRACE(row.name);
        // The caret is put at the end and wrap is off, yet every match is still replaced, so
        // Replace All searches the whole text regardless of either.
        load(row.text, int32_t(row.text.size()));  // the caret and wrap play no part
        w->wrapAround()->setChecked(false);
        w->ignoreCase()->setChecked(row.ignoreCase);
        w->txtToFind()->setEditText(row.term);
        w->txtToReplace()->setEditText(row.replacement);
        const int beeps = Platform::beepCount();
        w->btnReplaceAll()->click();
        EXPECT_EQ(editor()->Text(), row.after);
        EXPECT_EQ(w->results()->text(), row.result);
        // Replace All beeps exactly once, whether or not it replaced anything.
        EXPECT_EQ(Platform::beepCount() - beeps, 1);
        // The editor's IgnoreRepaint flag is off again once Replace All returns.
        EXPECT_FALSE(editor()->IgnoreRepaint());
        // One Undo restores the whole text and one Redo reapplies every replacement; rows that
        // change nothing are skipped because they have nothing to undo.
        if (row.after != row.text) {
            ++gTicks;
            editor()->Undo();
            EXPECT_EQ(editor()->Text(), row.text);
            editor()->Redo();
            EXPECT_EQ(editor()->Text(), row.after);
        }
    }
}

TEST_F(FindWindowTest, ReplaceAllOfATermByTextHoldingItEndsOnALargeText)
{
    // 2000 lines, each holding the term once; since the replacement contains the term, finishing
    // with exactly 2000 replacements shows that the search continues after each inserted text
    // instead of finding it again.
    load(QString("MOVE(1)\n").repeated(2000));
    FindWindow *w = openWindow("MOVE", "MOVEMOVE");
    w->btnReplaceAll()->click();
    EXPECT_EQ(w->results()->text(), "2000 Replaced");
    EXPECT_EQ(editor()->Text(), QString("MOVEMOVE(1)\n").repeated(2000));
    ++gTicks;
    editor()->Undo();
    EXPECT_EQ(editor()->Text(), QString("MOVE(1)\n").repeated(2000));
}

TEST_F(FindWindowTest, AReadOnlyEditorRefusesEveryReplacementAndReplaceAllEnds)
{
    load("MOVE MOVE", 0);
    editor()->ReadOnly(true);
    FindWindow *w = openWindow("MOVE", "WAIT");
    w->btnNext()->click();
    ASSERT_EQ(selection(), qMakePair(0, 4));

    int beeps = Platform::beepCount();
    // The read-only editor refuses the replacement with one beep, yet the replacement text is
    // still remembered.
    w->btnReplace()->click();
    EXPECT_EQ(editor()->Text(), "MOVE MOVE");
    EXPECT_EQ(Platform::beepCount() - beeps, 1);
    EXPECT_EQ(FindWindow::replaceTerms(), QStringList{"WAIT"});

    // Replace and Find searches on after the refusal.
    w->btnReplaceAndFind()->click();
    // After the refusal the search goes on from the selected MOVE at 0 to the one at 5.
    EXPECT_EQ(selection(), qMakePair(5, 4));

    beeps = Platform::beepCount();
    w->btnReplaceAll()->click();
    EXPECT_EQ(editor()->Text(), "MOVE MOVE");
    EXPECT_EQ(Platform::beepCount() - beeps, 1);
    // Replace All on a read-only editor reports "0 Replaced", beeps once and leaves nothing to
    // undo.
    EXPECT_EQ(w->results()->text(), "0 Replaced");
    EXPECT_FALSE(editor()->CanUndo());
}

TEST_F(FindWindowTest, WithoutAnEditorNothingHappensAndNothingCrashes)
{
    // Each pass rebuilds the fixture by calling TearDown and SetUp itself; in one pass the editor
    // is deleted together with its window, in the other only the editor is closed, and either way
    // no field has the focus afterwards.
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "editor destroyed" : "editor's window closed");
        TearDown();
        SetUp();
        load("MOVE MOVE");
        FindWindow *w = openWindow("MOVE", "WAIT");
        w->btnNext()->click();
        if (destroy) {
            delete host.data();
        } else {
            host->editor->close();
        }
        ASSERT_EQ(CustomEditField::CurrentFocusedField(), nullptr);
        w->results()->setText("old");
        const int beeps = Platform::beepCount();
        // With no focused field, each operation beeps nothing and records no replacement; findNext
        // returns false, and findNext and Replace clear the result text.
        EXPECT_FALSE(FindWindow::findNext());
        EXPECT_EQ(w->results()->text(), "");
        w->results()->setText("old");
        w->btnReplace()->click();
        EXPECT_EQ(w->results()->text(), "");
        w->results()->setText("old");
        w->btnReplaceAll()->click();
        w->btnReplaceAndFind()->click();
        EXPECT_EQ(Platform::beepCount(), beeps);
        EXPECT_EQ(FindWindow::replaceTerms(), QStringList{});
    }
}

TEST_F(FindWindowTest, TextsOptionsListsAndPlaceAreRememberedAcrossClosing)
{
    load("MOVE JUMP CALL");
    FindWindow *w = openWindow("JUMP", "WAIT");
    w->ignoreCase()->setChecked(false);
    w->wrapAround()->setChecked(false);
    w->btnNext()->click();
    w->txtToFind()->setEditText("CALL");
    w->btnNext()->click();
    w->txtToFind()->setEditText("JUMP");
    w->btnNext()->click();  // used twice: listed once
    // Rows are added when a term is used, newest first and without repeats: JUMP, CALL, then JUMP
    // again give {"JUMP", "CALL"}.
    EXPECT_EQ(listRows(w->txtToFind()), (QStringList{"JUMP", "CALL"}));
    EXPECT_EQ(w->txtToFind()->currentText(), "JUMP");  // a new row does not change the box
    w->move(60, 70);
    const QPoint place = w->pos();
    QPointer<FindWindow> first = w;
    // Closing deletes the window once the deferred deletes are sent; the next instance() builds a
    // new window that gets back the place, both texts, both options and the find rows, and the
    // replace list stays empty because nothing was replaced.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(FindWindow::CurrentFindWindow(), nullptr);

    w = FindWindow::instance();
    EXPECT_EQ(w->pos(), place);
    EXPECT_EQ(w->txtToFind()->currentText(), "JUMP");
    EXPECT_EQ(w->txtToReplace()->currentText(), "WAIT");
    EXPECT_FALSE(w->ignoreCase()->isChecked());
    EXPECT_FALSE(w->wrapAround()->isChecked());
    EXPECT_EQ(listRows(w->txtToFind()), (QStringList{"JUMP", "CALL"}));
    EXPECT_EQ(listRows(w->txtToReplace()), QStringList{});
    EXPECT_EQ(FindWindow::lastSearchTerm(), "JUMP");
    EXPECT_EQ(FindWindow::lastReplaceTerm(), "WAIT");
}

TEST_F(FindWindowTest, ReturnAndEnterInTheWindowAreFindNextAndCloseClosesIt)
{
    load("MOVE MOVE");
    // Return and Enter act as Find Next both in the find box and on a check box: with the caret at
    // 0 they select 0 and then 5. The caret is reset on each pass.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        FindWindow *w = openWindow("MOVE");
        editor()->CaretPos(0);
        QTest::keyClick(w->txtToFind()->lineEdit(), key);
        EXPECT_EQ(selection(), qMakePair(0, 4));
        QTest::keyClick(w->ignoreCase(), key);
        EXPECT_EQ(selection(), qMakePair(5, 4));
    }
    QPointer<FindWindow> w = FindWindow::instance();
    QApplication::setActiveWindow(w);
    w->txtToFind()->setFocus();
    // With the find window active, the menu bar's FileClose item is enabled and closes the find
    // window.
    MenuBar1::instance()->enableMenuItems();
    EXPECT_TRUE(MenuBar1::instance()->item("FileClose")->isEnabled());
    EXPECT_TRUE(MenuBar1::instance()->dispatch("FileClose"));
    EXPECT_EQ(FindWindow::CurrentFindWindow(), nullptr);
}

TEST_F(FindWindowTest, EscapeClosesTheWindowFromEveryControlAndKeepsItsTexts)
{
    load("MOVE MOVE");
    // Each entry returns the control that gets the focus and the Escape key.
    const struct {
        const char *name;
        QWidget *(*control)(FindWindow *);
    } places[] = {
        {"find box", [](FindWindow *w) -> QWidget * { return w->txtToFind()->lineEdit(); }},
        {"replace box", [](FindWindow *w) -> QWidget * { return w->txtToReplace()->lineEdit(); }},
        {"check box", [](FindWindow *w) -> QWidget * { return w->wrapAround(); }},
        {"button", [](FindWindow *w) -> QWidget * { return w->btnReplace(); }},
    };
    for (const auto &place : places) {
        SCOPED_TRACE(place.name);
        QPointer<FindWindow> w = openWindow("MOVE");
        w->txtToReplace()->setEditText(QStringLiteral("WAIT"));
        QWidget *control = place.control(w);
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Escape);
        EXPECT_EQ(FindWindow::CurrentFindWindow(), nullptr);
        // After Escape the window is either gone or hidden, and the texts typed into both boxes
        // are still remembered even though nothing was found or replaced.
        EXPECT_TRUE(!w || !w->isVisible());
        EXPECT_EQ(editor()->Text(), QStringLiteral("MOVE MOVE"));  // nothing found or replaced
        EXPECT_EQ(FindWindow::lastSearchTerm(), "MOVE");
        EXPECT_EQ(FindWindow::lastReplaceTerm(), "WAIT");
        // Deletes the closed window before the next pass opens one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(FindWindowTest, TheFindMenuOfAnEditorsWindowWorksWithTheWindowClosed)
{
    load("MOVE move MOVE");
    MenuBar1 *bar = MenuBar1::instance();
    bar->enableMenuItems();
    for (const char *item : {"FindFind", "FindFindNext", "FindReplace", "FindReplaceFindNext"}) {
        SCOPED_TRACE(item);
        EXPECT_TRUE(bar->item(item)->isEnabled());
    }
    // Remembered values from an earlier window: case-sensitive, no wrap.
    FindWindow *w = openWindow("MOVE", "WAIT");
    // These options outlive the window, so the menu items below search case-sensitively and
    // without wrap.
    w->ignoreCase()->setChecked(false);
    w->wrapAround()->setChecked(false);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(FindWindow::CurrentFindWindow(), nullptr);

    // The editor's window is made active and the editor focused again, because the items act on
    // the focused field.
    QApplication::setActiveWindow(host);
    host->editor->setFocus();
    // Case-sensitive, the search skips "move" at 5 and selects the MOVE at 0. Replace and Find
    // Next then replaces it and selects the MOVE at 10, and Replace replaces that one.
    EXPECT_TRUE(bar->dispatch("FindFindNext"));
    EXPECT_EQ(selection(), qMakePair(0, 4));
    ++gTicks;
    EXPECT_TRUE(bar->dispatch("FindReplaceFindNext"));
    EXPECT_EQ(editor()->Text(), "WAIT move MOVE");
    EXPECT_EQ(selection(), qMakePair(10, 4));
    ++gTicks;
    EXPECT_TRUE(bar->dispatch("FindReplace"));
    EXPECT_EQ(editor()->Text(), "WAIT move WAIT");
    const int beeps = Platform::beepCount();
    // No MOVE is left and wrap is off, so the search ends with one beep.
    EXPECT_TRUE(bar->dispatch("FindFindNext"));  // no wrap: the end
    EXPECT_EQ(Platform::beepCount() - beeps, 1);

    // FindFind shows a new window holding the remembered term.
    EXPECT_TRUE(bar->dispatch("FindFind"));
    ASSERT_NE(FindWindow::CurrentFindWindow(), nullptr);
    EXPECT_TRUE(FindWindow::CurrentFindWindow()->isVisible());
    EXPECT_EQ(FindWindow::CurrentFindWindow()->txtToFind()->currentText(), "MOVE");
}

TEST_F(FindWindowTest, TheEditorsOwnFindForEmptyAndOutOfRangeInput)
{
    load("MOVE WAIT MOVE", 2);
    const int beeps = Platform::beepCount();
    // An empty text returns -1 without a beep and leaves the selection at the caret.
    EXPECT_EQ(editor()->Find("", true, true, true, 0), -1);
    EXPECT_EQ(Platform::beepCount(), beeps);  // an empty text is no search at all
    EXPECT_EQ(selection(), qMakePair(2, 0));
    // The last argument is where the search starts: a match right at 10 is found there, while a
    // start past the end finds nothing unless the third argument is true; the call below then
    // returns the match at 0 and gives the test's only beep.
    EXPECT_EQ(editor()->Find("MOVE", true, false, false, 10), 10);
    EXPECT_EQ(editor()->Find("MOVE", true, false, false, 1000), -1);  // past the end: no match
    EXPECT_EQ(editor()->Find("MOVE", true, true, false, 1000), 0);    // then wraps to the start
    EXPECT_EQ(Platform::beepCount(), beeps + 1);
}

TEST_F(FindWindowTest, PastingATermIntoTheFindBoxWithTheKeyboard)
{
    FindWindow *w = FindWindow::instance();
    QApplication::setActiveWindow(w);
    w->txtToFind()->setFocus();
    QApplication::clipboard()->setText("MOTORSPEED");
    // Pasting with Ctrl+V into the box's line edit updates lastSearchTerm straight away, without
    // any find.
    QTest::keyClick(w->txtToFind()->lineEdit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w->txtToFind()->currentText(), "MOTORSPEED");
    EXPECT_EQ(FindWindow::lastSearchTerm(), "MOTORSPEED");
}
