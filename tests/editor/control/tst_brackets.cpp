// Bracket partners, highlighted character ranges and the outline of the block under the
// pointer.
#include "FieldFixture.h"

#include "platform/Ui.h"

namespace {

// Lines holding "{" open a block, lines holding "}" close one.
std::shared_ptr<HighlightDefinition> braceBlocks()
{
    auto def = std::make_shared<HighlightDefinition>();
    EXPECT_TRUE(def->LoadFromXmlText(QStringLiteral(
        "<highlightDefinition><name>B</name>"
        "<blockStartMarker indent=\"1\">\\{</blockStartMarker><blockEndMarker>\\}</blockEndMarker>"
        "<contexts><highlightContext name=\"W\" highlightColor=\"#000000\"><entryRegEx>x</entryRegEx>"
        "</highlightContext></contexts></highlightDefinition>")));
    return def;
}

}  // namespace

TEST_F(FieldTest, BracketPartnersAreFoundByKindAndNesting)
{
    struct Case {
        const char *text;
        const char *bracket;
        int offset;
        int expected;
        const char *partner;
    };
    const Case cases[] = {
        {"a(b[c)d]", "(", 1, 5, ")"},   // other kinds do not count
        {"((x)", "(", 0, -1, ")"},      // the inner pair takes the only ")"
        {"((x)", "(", 1, 3, ")"},
        {"a(b[c)d]", "]", 7, 3, "["},
        {"a(\"(\")b)", ")", 7, 1, "("},  // brackets inside a string count too
        {")x", ")", 0, -1, "("},         // nothing before it
        {"(x", "(", 1, -1, ")"},         // offset past the bracket: the rest holds no partner
        {"{a}", "x", 0, -1, ""},          // no bracket: no search and no partner
        {"{a}", "", 0, -1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2@%3").arg(c.text, c.bracket).arg(c.offset).toStdString());
        field->Text(QString::fromUtf8(c.text));
        QString partner = QStringLiteral("stale");
        const QString bracket = QString::fromUtf8(c.bracket);
        const bool closing = bracket == ")" || bracket == "]" || bracket == "}";
        const int got = closing ? field->PreviousBlockChar(bracket, c.offset, partner)
                                : field->NextBlockChar(bracket, c.offset, partner);
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(partner, QString::fromUtf8(c.partner));
    }
}

TEST_F(FieldTest, IsBlockCharLooksAtEveryCharacter)
{
    EXPECT_FALSE(field->IsBlockChar(QString()));
    EXPECT_FALSE(field->IsBlockChar(QStringLiteral("ab")));
    EXPECT_TRUE(field->IsBlockChar(QStringLiteral("a)")));
    for (QChar c : QStringLiteral("()[]{}"))
        EXPECT_TRUE(field->IsBlockChar(QString(c)));
}

TEST_F(FieldTest, HighlightingAPartnerReportsTheOpeningBracketFirst)
{
    field->Text(QStringLiteral("MOVE(1,(2),3)\rWAIT(5"));
    QSignalSpy matched(field.get(), &CustomEditField::BlockCharsMatched);
    const int beeps = Platform::beepCount();

    // Oval form: the partner's point is kept for the next paint; no line is marked.
    field->HighlightMatchingBracketsMode = 0;
    field->HighlightOpeningBlock(QStringLiteral(")"), 12);
    ASSERT_EQ(matched.count(), 1);
    EXPECT_EQ(matched[0], (QList<QVariant>{QStringLiteral("("), 4, QStringLiteral(")"), 12}));
    int32_t x = 0, y = 0;
    field->XYAtCharPos(4, x, y);
    EXPECT_EQ(field->blockBeginPosX, x);
    EXPECT_EQ(field->blockBeginPosY, y);
    EXPECT_FALSE(field->MatchingBlockHighlight);

    // Range form: one character in the bracket colour on the partner's line.
    field->HighlightMatchingBracketsMode = 1;
    field->BracketHighlightColor = 0x00FF00;
    field->HighlightClosingBlock(QStringLiteral("("), 7);
    ASSERT_EQ(matched.count(), 2);
    EXPECT_EQ(matched[1], (QList<QVariant>{QStringLiteral("("), 7, QStringLiteral(")"), 9}));
    ASSERT_TRUE(field->MatchingBlockHighlight);
    EXPECT_EQ(field->MatchingBlockHighlight->Offset(), 9);
    EXPECT_EQ(field->MatchingBlockHighlight->Length(), 1);
    EXPECT_EQ(field->MatchingBlockHighlight->SelectionColor, 0x00FF00u);
    EXPECT_EQ(Platform::beepCount(), beeps);

    // No partner: a closing bracket beeps, an opening one is silent; neither reports.
    field->HighlightClosingBlock(QStringLiteral("("), 18);
    EXPECT_EQ(Platform::beepCount(), beeps);
    field->Text(QStringLiteral("x)"));
    field->HighlightOpeningBlock(QStringLiteral(")"), 1);
    EXPECT_EQ(Platform::beepCount(), beeps + 1);
    EXPECT_EQ(matched.count(), 2);
}

TEST_F(FieldTest, HighlightedRangesAreClippedMergedAndCleared)
{
    field->Text(QStringLiteral("MOVE(1)\rWAIT(2)\rEND"));
    const int32_t n = field->TextLength();
    struct Case {
        int offset, length;
        int storedOffset, storedLength;  // -1: nothing stored
    };
    const Case cases[] = {
        {n, 1, -1, -1},
        {n - 2, 10, n - 2, 2},
        {-1, 3, -1, -1},
        {2, 0, -1, -1},
        {2, -4, -1, -1},
        {6, 4, 6, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset);
        field->ClearHighlightedCharacterRanges();
        field->HighlightCharacterRange(c.offset, c.length, 0xFF0000, false);
        const auto stored = field->HighlightedRanges().SelectionCount();
        if (c.storedOffset < 0) {
            EXPECT_EQ(stored, 0);
            continue;
        }
        ASSERT_EQ(stored, 1);
        auto range = field->HighlightedRanges().SelectionsForLine(field->LineNumAtCharPos(c.storedOffset)).at(0);
        EXPECT_EQ(range->Offset(), c.storedOffset);
        EXPECT_EQ(range->Length(), c.storedLength);
        EXPECT_FALSE(range->LosesFocus);
    }
    // The range across the line end spans two lines; an overlapping one of its colour merges.
    field->HighlightCharacterRange(3, 5, 0xFF0000, true);
    ASSERT_EQ(field->HighlightedRanges().SelectionCount(), 1);
    auto merged = field->HighlightedRanges().SelectionsForLine(1).at(0);
    EXPECT_EQ(merged->Offset(), 3);
    EXPECT_EQ(merged->Length(), 7);
    EXPECT_EQ(merged->StartLine, 0);
    EXPECT_EQ(merged->EndLine, 1);
    // Typing clears them by default.
    field->changeSelection(0, 0, false);
    type("x");
    EXPECT_EQ(field->HighlightedRanges().SelectionCount(), 0);
}

TEST_F(FieldTest, BlockOutlineFollowsTheBlockUnderThePointer)
{
    auto def = braceBlocks();
    field->Text(QStringLiteral("a\r{\rb\r{\rc\r}\r}\rd"));
    field->markBlocks(*def);
    struct Case {
        int line, opening;
    };
    // Line 3 opens a block inside the block of line 1: the outer block's first line.
    const Case cases[] = {{0, -1}, {1, 1}, {2, 1}, {3, 1}, {4, 3}, {5, 3}, {6, 1}, {7, -1}, {40, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(field->OpeningBlockLineForLine(c.line), c.opening) << c.line;

    const int th = field->TextHeight();
    field->CreateMouseOverBlockHighlight(4);
    ASSERT_TRUE(field->MouseOverBlock);
    EXPECT_EQ(field->MouseOverBlock->startLine, 3);
    EXPECT_EQ(field->MouseOverBlock->y, 3 * th - 2);
    EXPECT_EQ(field->MouseOverBlock->h, 3 * th + 4);
    EXPECT_EQ(field->MouseOverBlock->x, field->LeftMarginOffset() - 3);
    EXPECT_EQ(field->MouseOverBlock->w, field->width() - field->GutterWidth() - field->LeftMarginOffset());
    // A line in no block keeps the outline.
    field->CreateMouseOverBlockHighlight(0);
    EXPECT_EQ(field->MouseOverBlock->startLine, 3);
    field->CreateMouseOverBlockHighlight(2);
    EXPECT_EQ(field->MouseOverBlock->startLine, 1);
    EXPECT_EQ(field->MouseOverBlock->h, 6 * th + 4);
}
