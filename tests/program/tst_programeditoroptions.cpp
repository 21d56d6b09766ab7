// The program editor's further options in the hidden group above the window, and completion
// of the robot language's words in the real program editor.

#include "ProgramFixture.h"

#include "editor/control/CustomEditField.h"
#include "editor/find/SuggestionWindow.h"
#include "editor/highlight/ColorPicker.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

namespace {

class EditorOptionsTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // The window is made only after the base SetUp has installed the prompt and dialog hooks
        // and removed the preference folder, so it opens from that state.
        open();
    }
    // Finds a control by object name anywhere below the hidden group box and casts it to T; the
    // result is null when no descendant has that name or it is not a T, so callers that
    // dereference it rely on both being right.
    template <typename T = QWidget>
    T *option(const char *name) const
    {
        return w->GroupBox1()->findChild<T *>(QLatin1String(name));
    }
};

} // namespace

TEST_F(EditorOptionsTest, TheHiddenGroupHoldsEveryOptionAtItsPlaceAboveTheWindow)
{
    QGroupBox *group = w->GroupBox1();
    EXPECT_EQ(group->title(), QString::fromUtf8("名称未設定"));
    // The group's top is at -337 and its height 233, so its bottom row is -337 + 233 - 1 = -105,
    // well above the window's client area.
    EXPECT_EQ(group->geometry(), QRect(-53, -337, 747, 233));
    EXPECT_TRUE(group->isHidden());

    // Places in window coordinates; the caption or text a control shows.
    const struct {
        const char *name;
        QRect place;
        const char *text;
    } controls[] = {
        {"Slider1", {-37, -168, 196, 20}, nullptr},
        {"StaticText1", {3, -136, 104, 20}, "Left Margin: 4px"},
        {"PushButton1", {-37, -209, 121, 20}, "Add LineIcon(0)"},
        {"CheckBox6", {390, -192, 142, 20}, "Autoindent new lines"},
        {"EditField4", {390, -218, 38, 22}, nullptr},
        {"StaticText14", {432, -217, 100, 20}, "px (0 for default)"},
        {"EditField3", {436, -159, 28, 22}, nullptr},
        {"StaticText13", {355, -159, 69, 20}, "Tab Spaces:"},
        {"bookmarks", {586, -296, 90, 160}, nullptr},
        {"frameColor", {64, -273, 20, 20}, nullptr},
        {"StaticText6", {-37, -273, 96, 20}, "Border Color: "},
        {"gutterSepColor", {120, -241, 20, 20}, nullptr},
        {"StaticText11", {-25, -241, 141, 20}, "Gutter Separation Color:"},
        {"CheckBox7", {390, -252, 181, 20}, "Automatically close brackets"},
        {"CheckBox5", {390, -276, 181, 20}, "Highlight matching brackets"},
        {"CheckBox3", {172, -252, 181, 20}, "Border"},
        {"CheckBox9", {172, -284, 181, 20}, "Display Right Margin Line at:"},
        {"CheckBox11", {172, -230, 181, 20}, "Apply standard case"},
        {"CheckBox2", {390, -296, 142, 20}, "Enable autocomplete"},
        {"CheckBox8", {184, -168, 142, 20}, "Thick Insertion Point"},
        {"enableFoldings", {184, -145, 142, 20}, "Enable Line Foldings"},
        {"HighlightMatchingMode", {184, -192, 85, 20}, nullptr},
        {"bracketHighlightColor", {273, -192, 20, 20}, nullptr},
    };
    // Each row names a child by object name, the rectangle it must occupy in window coordinates,
    // and the caption that buttons and labels must show.
    for (const auto &c : controls) {
        SCOPED_TRACE(c.name);
        QWidget *control = option(c.name);
        ASSERT_TRUE(control);
        EXPECT_EQ(control->parentWidget(), group);
        // geometry() is relative to the group, so it is shifted by the group's position; Slider1,
        // for example, sits at (16, 169) inside the group, as -37 - (-53) = 16 and -168 - (-337) =
        // 169.
        EXPECT_EQ(control->geometry().translated(group->pos()), c.place);
        // QRect::bottom is top + height - 1; the lowest row here, StaticText1, ends at -136 + 20 -
        // 1 = -117, still above the window.
        EXPECT_LT(c.place.bottom(), 0);  // nothing of the group can ever show in the window
        // Check boxes and push buttons share QAbstractButton, so one cast covers both; only
        // buttons and labels have their caption compared.
        if (auto *button = qobject_cast<QAbstractButton *>(control)) {
            EXPECT_EQ(button->text(), c.text);
        }
        if (auto *label = qobject_cast<QLabel *>(control)) {
            EXPECT_EQ(label->text(), c.text);
        }
        // Only the bracket colour is hidden on its own; the rest hide with the group.
        EXPECT_EQ(control->isHidden(), QLatin1String(c.name) == QLatin1String("bracketHighlightColor"));
    }
    // The window's accessors must hand back the very widgets found by name, so the window and the
    // option group work on one object.
    EXPECT_EQ(w->bookmarks(), option("bookmarks"));
    EXPECT_EQ(w->enableFoldings(), option("enableFoldings"));
    // With a range of 0 to 100 and a page step of 20, a page move changes the left margin by 20
    // pixels.
    auto *slider = option<QSlider>("Slider1");
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 100);
    EXPECT_EQ(slider->pageStep(), 20);
    // Index 0 must be Circle and 1 Highlight: the next test sets these indexes and reads them back
    // as the editor's bracket-highlight mode.
    auto *mode = option<QComboBox>("HighlightMatchingMode");
    ASSERT_EQ(mode->count(), 2);
    EXPECT_EQ(mode->itemText(0), "Circle");
    EXPECT_EQ(mode->itemText(1), "Highlight");
}

TEST_F(EditorOptionsTest, TheOptionsShowTheEditorsValuesAndChangeThem)
{
    CustomEditField *ed = w->TestField();
    const struct {
        const char *name;
        std::function<bool()> editor;
    } switches[] = {
        {"CheckBox6", [ed] { return ed->AutoIndentNewLines; }},
        {"CheckBox7", [ed] { return ed->AutoCloseBrackets; }},
        {"CheckBox5", [ed] { return ed->HighlightMatchingBrackets; }},
        {"CheckBox3", [ed] { return ed->Border(); }},
        {"CheckBox9", [ed] { return ed->DisplayRightMarginMarker(); }},
        {"CheckBox11", [ed] { return ed->AutocompleteAppliesStandardCase; }},
        {"CheckBox8", [ed] { return ed->ThickInsertionPoint(); }},
        {"enableFoldings", [ed] { return ed->EnableLineFoldings(); }},
    };
    // Two clicks per switch toggle the box away and back; after each one the editor must follow,
    // so both directions are checked and the box ends as it started.
    for (const auto &s : switches) {
        SCOPED_TRACE(s.name);
        auto *box = option<QCheckBox>(s.name);
        EXPECT_EQ(box->isChecked(), s.editor());
        for (int i = 0; i < 2; ++i) {
            box->click();
            EXPECT_EQ(s.editor(), box->isChecked());
        }
    }
    // Two switches enable the control that depends on them.
    option<QCheckBox>("CheckBox5")->setChecked(false);
    // setChecked emits a change only when the state differs, so this also relies on the switch
    // loop having left the box in a state the combo already matches.
    EXPECT_FALSE(option("HighlightMatchingMode")->isEnabled());
    option<QCheckBox>("CheckBox5")->setChecked(true);
    EXPECT_TRUE(option("HighlightMatchingMode")->isEnabled());
    option<QCheckBox>("CheckBox9")->setChecked(true);
    EXPECT_TRUE(option("EditField4")->isEnabled());
    option<QCheckBox>("CheckBox9")->setChecked(false);
    EXPECT_FALSE(option("EditField4")->isEnabled());
    // Right-margin display is left on, so EditField4 is enabled while the number fields below are
    // typed into.
    option<QCheckBox>("CheckBox9")->setChecked(true);

    // The slider shows the left margin it sets.
    auto *slider = option<QSlider>("Slider1");
    EXPECT_EQ(slider->value(), ed->LeftMarginOffset());
    // setValue emits valueChanged, which must update both the editor's margin and the label's
    // text.
    slider->setValue(12);
    EXPECT_EQ(ed->LeftMarginOffset(), 12);
    EXPECT_EQ(option<QLabel>("StaticText1")->text(), "Left Margin: 12px");

    // The number fields take their number on Return.
    EXPECT_EQ(option<QLineEdit>("EditField3")->text(), QString::number(ed->TabWidth()));
    EXPECT_EQ(option<QLineEdit>("EditField4")->text(), QString::number(ed->RightMarginAtPixel()));
    const struct {
        const char *name;
        const char *typed;
        std::function<int()> editor;
        int value;
    } fields[] = {
        {"EditField3", "8", [ed] { return ed->TabWidth(); }, 8},
        {"EditField4", "300", [ed] { return ed->RightMarginAtPixel(); }, 300},
        {"EditField4", "12345", [ed] { return ed->RightMarginAtPixel(); }, 123},  // three digits at most
    };
    // Each row clears the field, types, and expects no change until Return; the third row expects
    // 123 right after the second row set 300, so its pre-Return check still holds.
    for (const auto &f : fields) {
        SCOPED_TRACE(f.typed);
        auto *field = option<QLineEdit>(f.name);
        field->clear();
        QTest::keyClicks(field, f.typed);
        EXPECT_NE(f.editor(), f.value);  // nothing before Return
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(f.editor(), f.value);
    }

    // "Highlight" shows the bracket colour, "Circle" hides it again.
    auto *mode = option<QComboBox>("HighlightMatchingMode");
    // Index 1 is Highlight; the bracket colour picker is shown only in that mode.
    mode->setCurrentIndex(1);
    EXPECT_EQ(ed->HighlightMatchingBracketsMode, 1);
    EXPECT_FALSE(option("bracketHighlightColor")->isHidden());
    mode->setCurrentIndex(0);
    EXPECT_EQ(ed->HighlightMatchingBracketsMode, 0);
    EXPECT_TRUE(option("bracketHighlightColor")->isHidden());

    // The swatches start with the editor's colours.
    EXPECT_EQ(option<ColorPicker>("frameColor")->SelectedColor, ed->BorderColor());
    EXPECT_EQ(option<ColorPicker>("gutterSepColor")->SelectedColor, ed->GutterSeparationLineColor());
    EXPECT_EQ(option<ColorPicker>("bracketHighlightColor")->SelectedColor, ed->BracketHighlightColor);

    // The button puts an icon on line 0 and takes it away again.
    auto *iconButton = option<QPushButton>("PushButton1");
    iconButton->click();
    EXPECT_FALSE(ed->LineIcon(0).isNull());
    iconButton->click();
    EXPECT_TRUE(ed->LineIcon(0).isNull());

    // A bookmark row selects its line.
    ed->Text("WAIT(1)\r\nWAIT(2)\r\nWAIT(3)\r\nWAIT(4)\r\n");
    ed->AddBookmark(1);
    ed->AddBookmark(3);
    w->reloadBookmarks();
    ASSERT_EQ(w->bookmarks()->count(), 2);
    w->bookmarks()->setCurrentRow(1);
    EXPECT_EQ(ed->SelText(), "WAIT(4)");
}

// The box starts checked while completion is off; unchecking keeps it off, and only the next
// click, which checks the box, turns completion on.
TEST_F(EditorOptionsTest, TheCompletionSwitchStartsCheckedWhileCompletionStaysOffUntilItIsChanged)
{
    auto *box = option<QCheckBox>("CheckBox2");
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(w->TestField()->EnableAutocomplete);
    box->click();
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(w->TestField()->EnableAutocomplete);
    box->click();
    EXPECT_TRUE(w->TestField()->EnableAutocomplete);
    box->click();
    EXPECT_FALSE(w->TestField()->EnableAutocomplete);
}

// ---------------------------------------------------------------- completion

namespace {

// Adds the suggestion window and an active window to the option fixture, so Tab in the editor can
// open a completion list.
class ProgramCompletionTest : public EditorOptionsTest {
protected:
    void SetUp() override
    {
        // Installed before the base SetUp, so the suggestion window is in place before the window
        // and its editor are made.
        SuggestionWindow::install();
        EditorOptionsTest::SetUp();
        // The window is made active and waited for before any keys are sent, so the key clicks and
        // focus calls reach an active window.
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    void TearDown() override
    {
        EditorOptionsTest::TearDown();
        // Emptied after the base TearDown has closed the window, so tests that run later start
        // without a suggestion factory.
        CustomEditField::SuggestionWindowFactory = {};
    }
    // setChecked first puts the box in the opposite state, then click() flips it to the wanted
    // one, so the wanted state always arrives as a real click, whatever the box held before.
    void completion(bool on)
    {
        auto *box = option<QCheckBox>("CheckBox2");
        box->setChecked(!on);
        box->click();
        ASSERT_EQ(w->TestField()->EnableAutocomplete, on);
    }
    // Types a word into an empty program and presses Tab.
    void typeThenTab(const QString &word, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        CustomEditField *field = w->TestField();
        field->Text(QString());
        field->setFocus();
        // The 10,000-character case goes through Text() with the caret moved to the end, which
        // leaves the field as typing it would.
        if (word.size() > 100) {
            // A huge word is put in whole: typed key by key it only makes the test slow.
            field->Text(word);
            field->CaretPos(field->TextLength());
        } else {
            QTest::keyClicks(field, word);
        }
        QTest::keyClick(field, Qt::Key_Tab, mods);
        QCoreApplication::processEvents();
    }
    // Searches the top-level widgets for a visible suggestion window; null means no list is open.
    static SuggestionWindow *shownList()
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *popup = qobject_cast<SuggestionWindow *>(top);
            if (popup && popup->isVisible())
                return popup;
        }
        return nullptr;
    }
    static QStringList rows(SuggestionWindow *popup)
    {
        QStringList out;
        for (int i = 0; i < popup->optionList()->count(); ++i)
            out << popup->optionList()->item(i)->text();
        return out;
    }
};

} // namespace

TEST_F(ProgramCompletionTest, TabListsTheWordsOfTheRobotLanguageAndInsertsTheOneChosen)
{
    completion(true);
    typeThenTab("mo");
    SuggestionWindow *popup = shownList();
    ASSERT_TRUE(popup);
    // Typed in lower case, the prefix is still matched, and the list shows the language's words in
    // upper case.
    EXPECT_EQ(rows(popup), QStringList({"MOTIONCALL", "MOTORSPEED", "MOVE"}));
    // Down moves from the first row to the second, so Return inserts MOTORSPEED in place of the
    // typed prefix.
    QTest::keyClick(popup->optionList(), Qt::Key_Down);
    QTest::keyClick(popup->optionList(), Qt::Key_Return);
    EXPECT_EQ(w->TestField()->Text(), "MOTORSPEED");
    // The list may close only once the event loop runs, so QTRY_VERIFY keeps polling for it.
    QTRY_VERIFY(!shownList());

    // A word with one completion is completed at once, in its own case.
    typeThenTab("jumpi");
    EXPECT_FALSE(shownList());
    EXPECT_EQ(w->TestField()->Text(), "JUMPIF");
}

TEST_F(ProgramCompletionTest, WithoutWordsToOfferOrWithTheSwitchOffTabIsTyped)
{
    const struct {
        const char *name;
        bool on;
        QString word;
        Qt::KeyboardModifiers mods;
    } cases[] = {
        {"switch off", false, "MO", Qt::NoModifier},
        {"Alt held", true, "MO", Qt::AltModifier},
        {"no word", true, "", Qt::NoModifier},
        {"a word nothing begins with", true, "MOX", Qt::NoModifier},
        {"a word of 10,000 characters", true, QString(10000, 'M'), Qt::NoModifier},
    };
    // In every case Tab is inserted as a plain tab after the word and no list opens; with the
    // empty word, the text is just the tab.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        completion(c.on);
        typeThenTab(c.word, c.mods);
        EXPECT_FALSE(shownList());
        EXPECT_EQ(w->TestField()->Text(), c.word + "\t");
    }
}
