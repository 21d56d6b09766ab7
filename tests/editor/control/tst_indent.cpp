// Indentation by block and continuation markers: one line, whole texts, visual indentation,
// Return, undo, and Backspace and Delete inside a kept indentation.
#include "FieldFixture.h"

#include "platform/Ui.h"

namespace {

// Makes three protected members of CustomEditField public so the tests can call them directly. It
// adds no data, and f() views the fixture's field through it.
class IndentField : public TestField {
public:
    using CustomEditField::LTrimLines;
    using CustomEditField::private_indentline;
    using CustomEditField::updateIndentation;
};

// Blocks open with "{" and close with "}"; a line ending in "_" continues on the next, two
// levels deeper.
std::shared_ptr<HighlightDefinition> blocks()
{
    // The markers are regular expressions: escaped braces match literal "{" and "}", and "_\\s*$"
    // matches an underscore followed only by blanks at the line's end. The indent attributes give
    // one level for a block and two for a continuation. EXPECT_TRUE reports a failed load, but the
    // definition is returned either way.
    auto def = std::make_shared<HighlightDefinition>();
    EXPECT_TRUE(def->LoadFromXmlText(QStringLiteral(
        "<highlightDefinition><name>B</name>"
        "<blockStartMarker indent=\"1\">\\{</blockStartMarker><blockEndMarker>\\}</blockEndMarker>"
        "<lineContinuationMarker indent=\"2\">_\\s*$</lineContinuationMarker>"
        "<contexts></contexts></highlightDefinition>")));
    return def;
}

class IndentTest : public FieldTest {
protected:
    IndentField &f() { return static_cast<IndentField &>(*field); }
    // Sets the text first and then installs the definition, so each call starts from fresh text
    // under the block rules.
    void withBlocks(const QString &text)
    {
        field->Text(text);
        field->SyntaxDefinition(blocks());
    }
    // Collects each line's indent() in line order. These are levels normally and pixels under
    // visual indentation, as the visual test expects.
    QList<int32_t> indents()
    {
        QList<int32_t> out;
        for (int32_t i = 0; i < field->LineCount(); ++i)
            out << field->textLine(i)->indent();
        return out;
    }
};

}  // namespace

// Zero and negative counts give no tabs, and the count is capped at 256, so 300 gives 256. The tab
// width does not change how many tabs are returned.
TEST_F(IndentTest, IndentStrCutsTheCachedTabs)
{
    EXPECT_EQ(field->indentStr(0), "");
    EXPECT_EQ(field->indentStr(-1), "");
    EXPECT_EQ(field->indentStr(3), "\t\t\t");
    EXPECT_EQ(field->indentStr(300), QString(256, '\t'));
    field->TabWidth(8);
    EXPECT_EQ(field->indentStr(2), "\t\t");
}

TEST_F(IndentTest, ReindentTextFollowsBlocksAndContinuations)
{
    // In "s _\rt _\ru\rv", "s" ends in the marker, so "t" goes two levels deep. "t" also ends in
    // the marker but stays at 2 rather than 4, "u" ends the statement at 2, and "v" goes back to
    // 0. Leading blanks are replaced by tabs for the computed level.
    struct Case {
        const char *name;
        QString text;
        QString expected;
        QList<int32_t> levels;
    } cases[] = {
        {"blocks nest and an end takes its start's level", "a {\rb {\rc\r}\r    }\rd",
         "a {\r\tb {\r\t\tc\r\t}\r}\rd", {0, 1, 2, 1, 0, 0}},
        {"continuations go two deeper and the statement's end comes back", "s _\rt _\ru\rv",
         "s _\r\t\tt _\r\t\tu\rv", {0, 2, 2, 0}},
        {"a first line that ends a block stays at 0", "}\r  x", "}\rx", {0, 0}},
        {"blanks become tabs", "a {\r    b", "a {\r\tb", {0, 1}},
    };
    for (const Case &c : cases) {
        withBlocks(c.text);
        field->ReindentText();
        EXPECT_EQ(field->Text(), c.expected) << c.name;
        EXPECT_EQ(indents(), c.levels) << c.name;
    }
    withBlocks("s _\rt _\ru\rv");
    field->ReindentText();
    const int32_t from[] = {-1, 0, 0, -1};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(field->textLine(i)->isContinuedFromLine, from[i]) << i;
}

TEST_F(IndentTest, OneLineWithAndWithoutReplacingItsBlanks)
{
    withBlocks("a {\r    b");
    QString state;
    f().private_indentline(0, true, state);
    QString keep = state;
    EXPECT_TRUE(f().private_indentline(1, false, keep));
    // With the second argument false, the old blanks stay after the new tab.
    EXPECT_EQ(field->GetLine(1), "\t    b");
    withBlocks("a {\r    b");
    // The state is cleared so the second round does not start from what the first round left in
    // it.
    state = QString();
    f().private_indentline(0, true, state);
    EXPECT_TRUE(f().private_indentline(1, true, state));
    EXPECT_EQ(field->GetLine(1), "\tb");
    // A line that does not exist counts as changed; without a definition nothing changes.
    EXPECT_TRUE(f().private_indentline(9, true, state));
    // Without a definition the call reports no change and sets the line's indent to 0. It leaves
    // the tab written earlier in the text.
    field->SyntaxDefinition(nullptr);
    EXPECT_FALSE(f().private_indentline(1, true, state));
    EXPECT_EQ(field->textLine(1)->indent(), 0);
    EXPECT_EQ(field->GetLine(1), "\tb");
}

TEST_F(IndentTest, VisualIndentationIsPixelsAndTheTextLosesItsBlanks)
{
    withBlocks("a {\r\tb {\r  c\r}\r}");
    // Visual indentation strips leading blanks from the text and keeps the levels as pixels, 16
    // per level here, so the level-2 line gets 32. Turning it off writes one tab per level back
    // into the text.
    field->IndentVisually(true);
    EXPECT_EQ(field->Text(), "a {\rb {\rc\r}\r}");
    EXPECT_EQ(indents(), (QList<int32_t>{0, 16, 32, 16, 0}));
    field->IndentVisually(false);
    EXPECT_EQ(field->Text(), "a {\r\tb {\r\t\tc\r\t}\r}");
}

TEST_F(IndentTest, ReturnIndentsTheNewLineAndOneUndoTakesBothBack)
{
    withBlocks("a {");
    field->CaretPos(3);
    // Return after "a {" starts the new line one level deep. A "}" typed alone on a line returns
    // to the level of its block's start. One Undo goes all the way back to "a {".
    key(Qt::Key_Return);
    type("b");
    EXPECT_EQ(field->Text(), "a {\r\tb");
    key(Qt::Key_Return);
    type("}");
    EXPECT_EQ(field->Text(), "a {\r\tb\r}");  // a typed block end goes back to its start's level
    field->Undo();
    EXPECT_EQ(field->Text(), "a {");

    // Under visual indentation the new line gets no tab, because the indentation is kept as
    // pixels.
    field->IndentVisually(true);
    field->CaretPos(3);
    key(Qt::Key_Return);
    EXPECT_EQ(field->Text(), "a {\r");
}

TEST_F(IndentTest, KeptIndentationBeforePaintAndInsideTheBlanks)
{
    withBlocks("a {\rb\rc");
    // Turning kept indentation on reindents at once. After an edit the text is brought back in
    // line by updateIndentation, which is called here by hand.
    field->KeepEntireTextIndented(true);
    EXPECT_EQ(field->Text(), "a {\r\tb\r\tc");
    field->Replace(0, 0, "x", true);
    f().updateIndentation();
    EXPECT_EQ(field->Text(), "xa {\r\tb\r\tc");

    struct Case {
        const char *name;
        QString text;
        int32_t caret;
        Qt::Key key;
        QString expected;
        bool beeps;
    } cases[] = {
        {"Backspace after blanks joins to the line before (CR)", "a\r  b", 4, Qt::Key_Backspace, "ab", false},
        {"Backspace after blanks joins to the line before (CR LF)", "a\r\n  b", 5, Qt::Key_Backspace, "ab", false},
        {"Backspace at column 0 is an ordinary Backspace", "a\r  b", 2, Qt::Key_Backspace, "a  b", false},
        {"Delete before a blank of the indentation beeps", "a\r  b", 2, Qt::Key_Delete, "a\r  b", true},
        {"Delete after the indentation deletes", "a\r  b", 4, Qt::Key_Delete, "a\r  ", false},
    };
    // With the definition removed, the cases test only how keys treat leading blanks. In "a\r  b",
    // caret 4 follows both blanks, so Backspace takes the blanks and the CR together. Caret 2 is
    // at column 0, where Backspace removes only the CR and Delete before the blanks is refused
    // with a beep.
    field->SyntaxDefinition(nullptr);
    for (const Case &c : cases) {
        field->Text(c.text);
        field->CaretPos(c.caret);
        // The count is read before each key so that a growth of one or more shows this key beeped.
        const int beeps = Platform::beepCount();
        key(c.key);
        EXPECT_EQ(field->Text(), c.expected) << c.name;
        EXPECT_EQ(Platform::beepCount() > beeps, c.beeps) << c.name;
    }
}

TEST_F(IndentTest, LTrimLinesTrimsEveryLineAndUsesTheDocumentsLineEnd)
{
    field->Text("x\r\ny");
    // Each line loses its leading blanks, and the lines are joined with the document's CR LF, so a
    // lone CR also becomes CR LF. Empty input gives empty output.
    EXPECT_EQ(f().LTrimLines("  a\r\n\tb\rc"), "a\r\nb\r\nc");
    EXPECT_EQ(f().LTrimLines(QString()), QString());
}
