// The completion pop-up: its messages to whoever registered for it, its keys and clicks, its
// size and place, its delayed close; then the whole road with a real editor and the trie.
#include "editor/control/CustomEditField.h"
#include "editor/find/PaTrie.h"
#include "editor/find/SuggestionWindow.h"
#include "editor/model/MessageCenter.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

// One message as the recorder saw it: its code from info key 1 and whatever info key 2 carried.
// Code 4 carries the chosen word, code 3 the typed text, and code 1 a true or false flag.
struct Sent {
    int code;
    QVariant info2;
};

// Stands in for the editor: answers options requests from a list it holds and records every
// message the pop-up sends.
class Recorder : public MessageReceiver {
public:
    // Logs each message before answering it. A code 2 request is answered by attaching the held
    // list as AutocompleteOptions under info key 3. If answer is empty, the request stays
    // unanswered. After a code 3, meaning a key was passed on, afterKey (when set) becomes the
    // answer, so the request that follows the key sees the narrowed list.
    void receiveMessage(Message &message) override
    {
        const int code = message.Info(1).toInt();
        log.push_back({code, message.Info(2)});
        if (code == 2 && answer) {
            auto options = std::make_shared<AutocompleteOptions>();
            options->Options = *answer;
            message.AddInfo(3, QVariant::fromValue(options));
        }
        if (code == 3 && afterKey)
            answer = afterKey;
    }
    // The codes alone, in sending order, for comparison with the expected sequences.
    QList<int> codes() const
    {
        QList<int> out;
        for (const Sent &s : log)
            out << s.code;
        return out;
    }
    std::vector<Sent> log;
    std::optional<QStringList> answer;    // nothing: the request goes unanswered
    std::optional<QStringList> afterKey;  // the options once a key was passed on
};

// The first screen's height. The pop-up's height is capped at half of it, and its bottom edge is
// kept inside it.
int screenHeight()
{
    return QGuiApplication::screens().first()->geometry().height();
}

}  // namespace

// Each test starts with a fresh pop-up whose message type the recorder is registered for. The
// QPointer turns null once the pop-up deletes itself, which the delayed-close checks rely on.
class SuggestionWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = new SuggestionWindow;
        MessageCenter::registerForMessage(&recorder, window->messageType());
    }
    void TearDown() override
    {
        // Also when the pop-up has already deleted itself: a registration left behind would
        // reach this recorder after it is gone, once a later pop-up reuses the address.
        MessageCenter::unregisterReceiver(&recorder);
        // When the pop-up already deleted itself, data() is null and the delete does nothing.
        delete window.data();
    }
    // The answer is set before show so that show's own options request is answered. The log is
    // then cleared, so a test sees only the messages that follow.
    void open(const QStringList &options, int x = 40, int y = 50)
    {
        recorder.answer = options;
        window->show(x, y);
        recorder.log.clear();
    }
    // The row texts in display order.
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < window->optionList()->count(); ++i)
            out << window->optionList()->item(i)->text();
        return out;
    }

    Recorder recorder;
    QPointer<SuggestionWindow> window;
};

// show sends exactly one code 2 request and selects row 0. The expected height is 3 rows of 14
// plus 4, which is 46. QTRY_VERIFY keeps processing events until the list has the focus or the
// wait times out.
TEST_F(SuggestionWindowTest, ShowAsksForTheOptionsListsThemAndTakesTheFocus)
{
    recorder.answer = QStringList{"MOTIONCALL", "MOTORSPEED", "MOVE"};
    window->show(40, 50);
    EXPECT_EQ(recorder.codes(), QList<int>{2});
    EXPECT_EQ(rows(), (QStringList{"MOTIONCALL", "MOTORSPEED", "MOVE"}));
    EXPECT_EQ(window->optionList()->currentRow(), 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pos(), QPoint(40, 50));
    EXPECT_EQ(window->height(), 3 * 14 + 4);
    EXPECT_EQ(window->width(), 120);
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    QTRY_VERIFY(window->optionList()->hasFocus());
}

// With no answer, show sends the request and then code 1 with true. The pop-up hides at once but
// is deleted only later.
TEST_F(SuggestionWindowTest, UnansweredShowCancelsInsteadOfHangingAround)
{
    window->show(40, 50);
    EXPECT_EQ(recorder.codes(), (QList<int>{2, 1}));
    EXPECT_EQ(recorder.log.back().info2, QVariant(true));
    EXPECT_FALSE(window->isVisible());
    QTRY_VERIFY(window.isNull());
}

// Each row gets a fresh pop-up holding JUMP and JUMPIF with row 0 current. Cancel keys send code 1
// with true. Submit keys send code 4 with the current row's text. Arrow keys send nothing.
TEST_F(SuggestionWindowTest, KeysCancelSubmitOrPassThrough)
{
    struct Row {
        const char *name;
        Qt::Key key;
        QList<int> codes;  // messages after the key
        QVariant last;     // info key 2 of the last of them
    };
    const Row table[] = {
        {"Escape", Qt::Key_Escape, {1}, true},
        {"Backspace", Qt::Key_Backspace, {1}, true},
        {"Delete", Qt::Key_Delete, {1}, true},
        {"Tab", Qt::Key_Tab, {4}, "JUMP"},
        {"Return", Qt::Key_Return, {4}, "JUMP"},
        {"Enter", Qt::Key_Enter, {4}, "JUMP"},
        {"Space", Qt::Key_Space, {4}, "JUMP"},
        {"Down", Qt::Key_Down, {}, {}},
        {"Left", Qt::Key_Left, {}, {}},
    };
    for (const Row &row : table) {
        SCOPED_TRACE(row.name);
        // The fixture is rebuilt by hand: unregister and delete the old pop-up, reset answer and
        // afterKey, then create and register a new one.
        TearDown();
        recorder = Recorder();
        SetUp();
        open({"JUMP", "JUMPIF"});
        QTest::keyClick(window->optionList(), row.key);
        EXPECT_EQ(recorder.codes(), row.codes);
        // Guarded because log.back() on an empty log would be undefined.
        if (!row.codes.isEmpty()) {
            EXPECT_EQ(recorder.log.back().info2, row.last);
        }
    }
}

// Down moves the choice to row 1, so Return submits JUMPIF. After that single end, an Escape, a
// click and a lost focus must send nothing more.
TEST_F(SuggestionWindowTest, ArrowsMoveTheChoiceAndOnlyOneEndIsEverSent)
{
    open({"JUMP", "JUMPIF"});
    QTest::keyClick(window->optionList(), Qt::Key_Down);
    QTest::keyClick(window->optionList(), Qt::Key_Return);
    ASSERT_EQ(recorder.codes(), QList<int>{4});
    EXPECT_EQ(recorder.log.back().info2, QVariant("JUMPIF"));
    // Finished: further keys, clicks and a lost focus send nothing.
    QTest::keyClick(window->optionList(), Qt::Key_Escape);
    window->optionList_CellClick(0);
    window->optionList_LostFocus();
    EXPECT_EQ(recorder.codes(), QList<int>{4});
}

TEST_F(SuggestionWindowTest, ATypedLetterGoesToTheEditorAndTheListIsRebuilt)
{
    recorder.afterKey = QStringList{"JUMPIF"};
    open({"JUMP", "JUMPIF"}, 40, 50);
    const QSize before = window->size();
    QTest::keyClick(window->optionList(), Qt::Key_I);
    ASSERT_EQ(recorder.codes(), (QList<int>{3, 2}));
    EXPECT_EQ(recorder.log[0].info2, QVariant("i"));
    EXPECT_EQ(rows(), QStringList{"JUMPIF"});
    EXPECT_EQ(window->optionList()->currentRow(), 0);
    EXPECT_EQ(window->pos(), QPoint(40, 50));  // only show places the window
    EXPECT_EQ(window->width(), before.width());
    EXPECT_EQ(window->height(), 18);

    // No option left: the pop-up ends and hands the focus back.
    recorder.log.clear();
    // An empty afterKey makes the rebuild find no options. That ends the pop-up with code 1 and
    // true.
    recorder.afterKey = QStringList{};
    QTest::keyClick(window->optionList(), Qt::Key_X);
    EXPECT_EQ(recorder.codes(), (QList<int>{3, 2, 1}));
    EXPECT_EQ(recorder.log.back().info2, QVariant(true));

    // An unanswered request after a key ends it as well.
    TearDown();
    recorder = Recorder();
    SetUp();
    open({"JUMP"});
    // The answer is cleared after open, so only the request that follows the key goes unanswered.
    recorder.answer.reset();
    QTest::keyClick(window->optionList(), Qt::Key_Q);
    EXPECT_EQ(recorder.codes(), (QList<int>{3, 2, 1}));
}

// A click on the second row submits HOMESET. A lost focus cancels with false rather than the true
// sent by Escape.
TEST_F(SuggestionWindowTest, AClickSubmitsTheClickedRowAndALostFocusCancelsWithoutRefocus)
{
    open({"HOMEPOS", "HOMESET"});
    QListWidget *list = window->optionList();
    const QRect second = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_EQ(recorder.codes(), QList<int>{4});
    EXPECT_EQ(recorder.log.back().info2, QVariant("HOMESET"));

    TearDown();
    recorder = Recorder();
    SetUp();
    open({"HOMEPOS", "HOMESET"});
    window->optionList_LostFocus();
    ASSERT_EQ(recorder.codes(), QList<int>{1});
    EXPECT_EQ(recorder.log.back().info2, QVariant(false));
}

// Escape only starts the 10 ms timer, and the pop-up is deleted when it fires. The test waits up
// to 5000 ms for that.
TEST_F(SuggestionWindowTest, ClosesFromItsTimerNeverInsideTheEndingEvent)
{
    open({"MOVE"});
    QTest::keyClick(window->optionList(), Qt::Key_Escape);
    // Still there right after the key: the close waits for the 10 ms timer.
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->Timer1()->isActive());
    EXPECT_EQ(window->Timer1()->interval(), 10);
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 5000);
}

// 200 rows would need 200 times 14 plus 4, which is 2804, so the height is the smaller of that and
// half the screen.
TEST_F(SuggestionWindowTest, SizeFollowsTheOptionsAndThePlaceStaysOnTheMainScreen)
{
    const int half = screenHeight() / 2;
    QStringList many;
    for (int i = 0; i < 200; ++i)
        many << QString("V%1").arg(i);
    open(many, 10, 10);
    EXPECT_EQ(window->height(), std::min(200 * 14 + 4, half));

    // A long option widens the window to its measure plus 10; a later shorter list keeps it.
    TearDown();
    recorder = Recorder();
    SetUp();
    const QString longWord = QString("GETSVSTATUS").repeated(4);
    const int measure = QFontMetrics(window->font()).horizontalAdvance(longWord);
    ASSERT_GT(measure, 120);
    // afterKey is set so that the key A rebuilds the list with only the short option "A". The
    // width measured for the long word must survive that rebuild.
    recorder.afterKey = QStringList{"A"};
    open({longWord, "B"});
    EXPECT_EQ(window->width(), measure + 10);
    QTest::keyClick(window->optionList(), Qt::Key_A);
    EXPECT_EQ(window->width(), measure + 10);

    // Near the bottom of the screen the box moves up until its bottom is the screen's;
    // near the right edge it is not moved.
    TearDown();
    recorder = Recorder();
    SetUp();
    const int right = QGuiApplication::screens().first()->geometry().width() - 20;
    // The box is 2 times 14 plus 4, 32 pixels, tall. Shown 5 pixels above the bottom, it moves up
    // to screen height minus 32. x stays 20 pixels from the right edge.
    open({"JUMP", "JUMPIF"}, right, screenHeight() - 5);
    EXPECT_EQ(window->pos(), QPoint(right, screenHeight() - (2 * 14 + 4)));
}

// ---------------------------------------------------------------- with a real editor

namespace {

// Makes AutocompleteManual and currentSuggestionWindow public so the tests can open and inspect
// the editor's pop-up.
class Editor : public CustomEditField {
public:
    using CustomEditField::AutocompleteManual;
    using CustomEditField::currentSuggestionWindow;
};

}  // namespace

// A real editor whose options callback asks a trie of nine words, so the pop-up's answers come
// from PaTrie. The editor is shown, activated and focused, and events are processed before each
// test starts.
class SuggestionEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SuggestionWindow::install();
        const QString words = "HOMESET HOMEPOS JUMP JUMPIF CALL RETURN MOVE MOTORSPEED MOTIONCALL";
        for (const QString &w : words.split(' '))
            trie.addKey(w, QVariant());
        editor = std::make_unique<Editor>();
        editor->EnableAutocomplete = true;
        editor->events.AutocompleteOptionsForPrefix = [this](const QString &prefix) {
            auto options = std::make_shared<AutocompleteOptions>();
            options->Prefix = prefix;
            options->Options = trie.wordsForPrefix(prefix, options->LongestCommonPrefix);
            return options;
        };
        editor->resize(400, 200);
        editor->show();
        QApplication::setActiveWindow(editor.get());
        editor->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        editor.reset();
        // Clears the static factory so that this fixture's setting does not carry into other
        // tests.
        CustomEditField::SuggestionWindowFactory = {};
    }
    // The editor's current pop-up, or null when there is none or it is of another type.
    SuggestionWindow *popup()
    {
        return dynamic_cast<SuggestionWindow *>(editor->currentSuggestionWindow.get());
    }
    // With the caret at the end of the text, the whole text is the completion prefix.
    void openFor(const QString &text)
    {
        editor->Text(text);
        editor->CaretPos(int32_t(text.size()));
        editor->AutocompleteManual();
    }

    PaTrie trie;
    std::unique_ptr<Editor> editor;
};

// "jump" matches JUMP and JUMPIF regardless of case. Down then Tab picks JUMPIF, and the editor
// text is replaced in the stored case. The editor lets go of the pop-up at once, while the pop-up
// deletes itself later.
TEST_F(SuggestionEditorTest, ChoosingACompletionPutsItIntoTheEditor)
{
    openFor("jump");
    QPointer<SuggestionWindow> window = popup();
    ASSERT_TRUE(window);
    ASSERT_EQ(window->optionList()->count(), 2);
    QTest::keyClick(window->optionList(), Qt::Key_Down);
    QTest::keyClick(window->optionList(), Qt::Key_Tab);
    EXPECT_EQ(editor->Text(), "JUMPIF");
    EXPECT_FALSE(editor->currentSuggestionWindow);
    QTRY_VERIFY(window.isNull());
}

// Both keys cancel. The text stays "MO", and the same fixture is reused for the second key.
TEST_F(SuggestionEditorTest, EscapeAndBackspaceLeaveTheTextAndGiveTheFocusBack)
{
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Backspace}) {
        SCOPED_TRACE(key);
        openFor("MO");
        QPointer<SuggestionWindow> window = popup();
        ASSERT_TRUE(window);
        QTest::keyClick(window->optionList(), key);
        EXPECT_EQ(editor->Text(), "MO");
        EXPECT_FALSE(editor->currentSuggestionWindow);
        QTRY_VERIFY(window.isNull());
    }
}

// The letter reaches the editor as lower-case "t". The trie ignores case, so "MOt" still matches
// two words, and "MOtz" matches none, which ends the pop-up.
TEST_F(SuggestionEditorTest, TypingInThePopUpTypesIntoTheEditorAndNarrowsTheList)
{
    openFor("MO");
    QPointer<SuggestionWindow> window = popup();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->optionList()->count(), 3);
    QTest::keyClick(window->optionList(), Qt::Key_T);
    EXPECT_EQ(editor->Text(), "MOt");
    EXPECT_EQ(window->optionList()->count(), 2);  // MOTIONCALL, MOTORSPEED
    QTest::keyClick(window->optionList(), Qt::Key_Z);
    EXPECT_EQ(editor->Text(), "MOtz");
    EXPECT_FALSE(editor->currentSuggestionWindow);  // nothing left: ended
    QTRY_VERIFY(window.isNull());
}

// The editor is itself the top-level window here. The pop-up, a separate window parented to it, is
// destroyed together with it.
TEST_F(SuggestionEditorTest, ThePopUpGoesWithItsEditorsWindow)
{
    openFor("HOME");
    QPointer<SuggestionWindow> window = popup();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->parentWidget(), editor->window());
    editor.reset();
    EXPECT_TRUE(window.isNull());
}

// Once unregistered, the S key's code 3 and its options request reach nobody. The unanswered
// request cancels, so Return finds the pop-up already ended, and nothing is ever logged.
TEST_F(SuggestionWindowTest, KeysAfterTheEditorLetGoReachNobodyAndEndThePopUp)
{
    open({"HOMEPOS", "HOMESET"});
    MessageCenter::unregisterForMessage(&recorder, window->messageType());
    QTest::keyClick(window->optionList(), Qt::Key_S);  // unanswered: cancels
    QTest::keyClick(window->optionList(), Qt::Key_Return);
    EXPECT_TRUE(recorder.log.empty());
    QTRY_VERIFY(window.isNull());
}
