// Completion: the inline hint at a line end, accepting it, the pop-up and its messages.
#include "FieldFixture.h"

#include "editor/model/MessageCenter.h"

namespace {

// A pop-up that only records where it was asked to show itself.
class FakeSuggestionWindow : public SuggestionWindowBase {
public:
    // The field answers the request during sendMessage by putting the option list in info 3. That
    // list is read straight back, so listed shows what the pop-up was given.
    void show(int x, int y) override
    {
        shownAt = QPoint(x, y);
        Message request(this, this);
        request.AddInfo(1, 2);
        MessageCenter::sendMessage(request);
        listed = request.Info(3).value<AutocompleteOptionsPtr>();
    }
    // Info 1 carries the code and info 2 the payload. The tests use 1 with true to cancel, 3 to
    // pass on a key, and 4 to submit a choice.
    void send(int code, const QVariant &info2)
    {
        Message m(this, this);
        m.AddInfo(1, code);
        m.AddInfo(2, info2);
        MessageCenter::sendMessage(m);
    }
    QPoint shownAt;
    AutocompleteOptionsPtr listed;
};

}  // namespace

class AutocompleteTest : public FieldTest {
protected:
    void SetUp() override
    {
        FieldTest::SetUp();
        field->EnableAutocomplete = true;
        // Logs each prefix, filters the options case-insensitively by the part after the last dot,
        // and shortens the longest common prefix against each option. For "m", both options match
        // and the prefix is "MO". For "mov", only "MOVE(" remains.
        field->events.AutocompleteOptionsForPrefix = [this](const QString &prefix) -> AutocompleteOptionsPtr {
            asked << prefix;
            auto o = std::make_shared<AutocompleteOptions>();
            // After a dot the owner offers the members of what stands before it.
            const QStringList all = prefix.contains('.') ? QStringList{"speed"} : QStringList{"MOVE(", "MOTORSPEED("};
            for (const QString &s : all)
                if (s.startsWith(prefix.section('.', -1), Qt::CaseInsensitive))
                    o->Options << s;
            o->LongestCommonPrefix = o->Options.isEmpty() ? QString() : o->Options.first();
            for (const QString &s : std::as_const(o->Options))
                o->LongestCommonPrefix.truncate(EditFieldGlobals::LongestCommonPrefixIndex(o->LongestCommonPrefix, s));
            return o;
        };
        // Only a Tab starts completion, and only when there is something to offer.
        field->events.ShouldTriggerAutocomplete = [](const QString &key, bool hasOptions) {
            return key == "\t" && hasOptions;
        };
        // The factory is static, so every field in the test gets the fake. It is cleared again in
        // TearDown so other tests get the default.
        CustomEditField::SuggestionWindowFactory = [this](CustomEditField *) {
            window = std::make_shared<FakeSuggestionWindow>();
            return window;
        };
    }
    void TearDown() override
    {
        CustomEditField::SuggestionWindowFactory = {};
        window.reset();
        FieldTest::TearDown();
    }
    QStringList asked;
    std::shared_ptr<FakeSuggestionWindow> window;
};

TEST_F(AutocompleteTest, HintAtTheLineEndAndAcceptingItWithAndWithoutStandardCase)
{
    // The first Tab extends "m" to the common prefix and opens no pop-up. Two options still
    // remain, so the hint shrinks to just the ellipsis.
    for (bool standardCase : {true, false}) {
        SCOPED_TRACE(standardCase);
        field->AutocompleteAppliesStandardCase = standardCase;
        field->Text("");
        type("m");
        EXPECT_EQ(field->trailingSuggestion, QString("O") + QChar(0x2026));
        key(Qt::Key_Tab);
        // Standard case takes the letters from the option. Without it, the typed "m" keeps its
        // case.
        EXPECT_EQ(field->Text(), standardCase ? "MO" : "mO");
        EXPECT_EQ(field->trailingSuggestion, QString(QChar(0x2026)));
        EXPECT_FALSE(field->currentSuggestionWindow);
    }
}

TEST_F(AutocompleteTest, SingleOptionHintAndNoHintInsideALine)
{
    field->Text("");
    type("mov");
    EXPECT_EQ(field->trailingSuggestion, "E(");
    key(Qt::Key_Tab);
    EXPECT_EQ(field->Text(), "MOVE(");

    field->Text("mov x");
    field->changeSelection(3, 0, false);
    EXPECT_TRUE(field->trailingSuggestion.isEmpty());
}

TEST_F(AutocompleteTest, PopUpListsTheOptionsAndASubmitInsertsTheChoice)
{
    field->Text("");
    type("MO");
    ASSERT_EQ(field->trailingSuggestion, QString(QChar(0x2026)));
    int proposedX = 0, proposedY = 0;
    // Returning false keeps the proposed place, so the changes to x and y must not reach the
    // window.
    field->events.ShouldDisplaySuggestionWindowAtPos = [&](int &x, int &y) {
        proposedX = x;
        proposedY = y;
        x = 1;
        y = 2;
        return false;  // moved but declined: the proposed place stays
    };
    key(Qt::Key_Tab);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->shownAt, QPoint(proposedX, proposedY));
    ASSERT_TRUE(window->listed);
    EXPECT_EQ(window->listed->Options, QStringList({"MOVE(", "MOTORSPEED("}));
    EXPECT_EQ(field->Text(), "MO");  // the Tab was not typed

    // Code 3 inserts the passed key into the text. Code 4 replaces the typed word with the choice
    // and closes the pop-up.
    window->send(3, QString("T"));  // a key passed on from the list
    EXPECT_EQ(field->Text(), "MOT");
    window->send(4, QString("MOTORSPEED("));
    EXPECT_EQ(field->Text(), "MOTORSPEED(");
    EXPECT_FALSE(field->currentSuggestionWindow);
}

TEST_F(AutocompleteTest, CancelLeavesTheTextAndEndsTheCompletion)
{
    field->Text("");
    type("MO");
    key(Qt::Key_Tab);
    ASSERT_TRUE(window);
    // After a cancel the field stops listening, so the later submit leaves "MO" unchanged.
    window->send(1, true);
    EXPECT_FALSE(field->currentSuggestionWindow);
    window->send(4, QString("MOVE("));  // no longer listened to
    EXPECT_EQ(field->Text(), "MO");
}

TEST_F(AutocompleteTest, DottedWordsReplaceOnlyTheTypedComponent)
{
    field->Text("");
    type("pose.sp");
    // The owner receives the whole dotted word, but only "sp" is matched and completed.
    EXPECT_EQ(asked.last(), "pose.sp");
    EXPECT_EQ(field->trailingSuggestion, "eed");
    key(Qt::Key_Tab);
    EXPECT_EQ(field->Text(), "pose.speed");
}

TEST_F(AutocompleteTest, ChoosingInTheMiddleOfAWordStaysInsideTheWord)
{
    // "ab MOxyz" with the caret after "MO": a typed component longer than what stands
    // before the caret must not reach back over the blank.
    field->Text("ab MOxyz");
    // Offset 5 is right after "MO" (a, b, blank, M, O). The longer component "xxMO" must replace
    // only those two letters.
    field->changeSelection(5, 0, false);
    auto options = std::make_shared<AutocompleteOptions>();
    options->Options = {"MOVE("};
    options->CurrentPathComponent = "xxMO";
    field->events.AutocompleteOptionsForPrefix = [options](const QString &) { return options; };
    key(Qt::Key_Tab);
    ASSERT_TRUE(window);
    field->AutocompleteOptionSelected("MOVE(");
    EXPECT_EQ(field->Text(), "ab MOVE(xyz");
}

TEST_F(AutocompleteTest, NothingWhenSwitchedOffOrAtTheStartOfAWord)
{
    field->EnableAutocomplete = false;
    field->Text("");
    type("m");
    EXPECT_TRUE(field->trailingSuggestion.isEmpty());
    key(Qt::Key_Tab);
    // While completion is disabled, the Tab is typed as a character and the options callback is
    // never asked.
    EXPECT_EQ(field->Text(), "m\t");
    EXPECT_TRUE(asked.isEmpty());

    field->EnableAutocomplete = true;
    field->Text("move");
    field->changeSelection(0, 0, false);
    // With the caret at offset 0 there is no word before it, so no hint appears.
    EXPECT_TRUE(field->trailingSuggestion.isEmpty());
}

TEST_F(AutocompleteTest, TheHintIsDrawnRightAfterTheCaret)
{
    field->Text("WAIT(1) ");
    field->CaretPos(field->TextLength());
    type("mov");
    ASSERT_EQ(field->trailingSuggestion, "E(");
    const QImage withHint = field->grab().toImage();
    int32_t caretX = 0, rowBottom = 0;
    field->XYAtCharPos(field->CaretPos(), caretX, rowBottom);  // after a paint has measured the gutter
    field->trailingSuggestion.clear();
    const QImage without = field->grab().toImage();
    // The hint's first column: the first one right of the caret the two pictures differ in.
    int first = -1;
    // The scan starts three pixels right of the caret so that the caret's own column is not
    // counted. It stops at the first column that differs.
    for (int x = caretX + 3; x < withHint.width() && first < 0; ++x) {
        // Only the caret's text row is compared, from just below its top down to the row above its
        // bottom.
        for (int y = rowBottom - field->TextHeight() + 1; y < rowBottom && first < 0; ++y) {
            if (withHint.pixel(x, y) != without.pixel(x, y))
                first = x;
        }
    }
    ASSERT_GE(first, 0);
    // A first difference under 12 pixels away shows the hint is drawn right after the caret.
    EXPECT_LT(first - caretX, 12);
}
