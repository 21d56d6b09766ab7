// Folding and visible lines. A dump shows each line as '.' (visible), '-' (hidden) or
// 'F' (visible and folded), so each case reads as one line.
#include "ModelFakes.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <random>

namespace {

// Lines holding "{" open a block, "}" close one, "} {" do both.
struct Blocks {
    // Builds the fixture in the order the table needs: the buffer gets the joined text first, the
    // line table is then built from its length, and only after that can each line's block marks be
    // set.
    explicit Blocks(const QStringList &lineTexts) : lines(buffer, 4), recorder(&lines)
    {
        const QString text = lineTexts.join(QLatin1Char('\n'));
        buffer.setText(text);
        lines.setText(int32_t(text.size()));
        // Each line's indentation state comes from its own text without the newline, so the fake
        // definition sees "{", "}" or "} {" and sets the block marks that folding depends on.
        for (int i = 0; i < lineTexts.size(); ++i)
            lines.getLine(i)->UpdateIndentationState(&def, QString(), lineTexts[i]);
        // Clears the messages recorded during setup, so a test's summary holds only what its own
        // calls sent.
        recorder.clear();
    }
    QString dump()
    {
        QString out;
        for (int i = 0; i < lines.Count(); ++i) {
            auto l = lines.getLine(i);
            // A hidden line shows '-' even when it is folded itself, so a folded block inside a
            // hidden region cannot be seen in the dump.
            out += !l->visible ? QLatin1Char('-') : (l->folded ? QLatin1Char('F') : QLatin1Char('.'));
        }
        return out;
    }

    FakeDefinition def;
    GapBuffer buffer;
    LineManager lines;
    MessageRecorder recorder;
};

// Blocks 1..10 and 3..6 in twelve lines.
QStringList nested()
{
    return {QStringLiteral("a"), QStringLiteral("{"), QStringLiteral("b"), QStringLiteral("{"), QStringLiteral("c"),
            QStringLiteral("d"), QStringLiteral("}"), QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g"),
            QStringLiteral("}"), QStringLiteral("h")};
}

TEST(Folding, NoHiddenLinesMapsOneToOne)
{
    Blocks b(nested());
    // With no line hidden, all four mappings give back their input unchanged, even the
    // out-of-range -3 and 40.
    for (int i : {-3, 0, 5, 11, 40}) {
        EXPECT_EQ(b.lines.getNumberOfLinesNeededToView(i), i);
        EXPECT_EQ(b.lines.getNumberOfVisibleLinesUpToLine(i), i);
        EXPECT_EQ(b.lines.nextVisibleLine(i), i);
        EXPECT_EQ(b.lines.previousVisibleLine(i), i);
    }
}

TEST(Folding, NestedBlocksFoldAndUnfold)
{
    Blocks b(nested());
    EXPECT_EQ(b.lines.toggleLineFolding(3), 3);
    EXPECT_EQ(b.dump(), QStringLiteral("...F---.....")) ;
    EXPECT_EQ(b.lines.toggleLineFolding(1), 1);
    EXPECT_EQ(b.dump(), QStringLiteral(".F---------."));
    EXPECT_EQ(b.lines.toggleLineFolding(1), 1);
    EXPECT_EQ(b.dump(), QStringLiteral("...F---....."));
    // The outer end line toggles the outer block.
    EXPECT_EQ(b.lines.toggleLineFolding(10), 1);
    EXPECT_EQ(b.dump(), QStringLiteral(".F---------."));
    // Each of the four toggles records one message with the same summary.
    EXPECT_EQ(b.recorder.summary(), QStringLiteral("1:12 1:12 1:12 1:12"));
}

TEST(Folding, UnfoldingAnInnerBlockInsideAFoldedOuterKeepsItHidden)
{
    Blocks b(nested());
    b.lines.toggleLineFolding(3);
    b.lines.toggleLineFolding(1);
    b.lines.toggleLineFolding(3);
    EXPECT_EQ(b.dump(), QStringLiteral(".F---------."));
    b.lines.toggleLineFolding(1);
    EXPECT_EQ(b.dump(), QStringLiteral("............"));
}

TEST(Folding, UnpairedMarksAreCleared)
{
    Blocks b({QStringLiteral("{"), QStringLiteral("x"), QStringLiteral("y")});
    // A "{" with no matching "}" cannot fold, so the call returns -1 and also clears the line's
    // block-start mark.
    EXPECT_EQ(b.lines.toggleLineFolding(0), -1);
    EXPECT_FALSE(b.lines.getLine(0)->isBlockStart());
    EXPECT_EQ(b.lines.toggleLineFolding(1), -1);
    Blocks e({QStringLiteral("x"), QStringLiteral("}")});
    EXPECT_EQ(e.lines.toggleLineFolding(1), -1);
    EXPECT_FALSE(e.lines.getLine(1)->isBlockEnd);
    // -1, 2 (equal to Count) and 99 are outside the table and are refused with -1.
    for (int bad : {-1, 2, 99})
        EXPECT_EQ(e.lines.toggleLineFolding(bad), -1);
}

TEST(Folding, LineThatBothClosesAndOpens)
{
    Blocks b({QStringLiteral("{"), QStringLiteral("a"), QStringLiteral("} {"), QStringLiteral("b"), QStringLiteral("}")});
    EXPECT_EQ(b.lines.nextBlockEndLine(0, false), 2);
    EXPECT_EQ(b.lines.nextBlockEndLine(2, false), 4);
    EXPECT_EQ(b.lines.previousBlockStartLine(4, false), 2);
    Blocks deeper({QStringLiteral("{"), QStringLiteral("{"), QStringLiteral("} {"), QStringLiteral("}"), QStringLiteral("}")});
    EXPECT_EQ(deeper.lines.nextBlockEndLine(0, false), 4);
    EXPECT_EQ(deeper.lines.nextBlockEndLine(1, false), 2);
    EXPECT_EQ(deeper.lines.nextBlockEndLine(1, true), 2);
    EXPECT_EQ(deeper.lines.nextBlockEndLine(3, false), -1);
}

TEST(Folding, RevealLineUnfoldsEverythingAbove)
{
    Blocks b(nested());
    b.lines.toggleLineFolding(3);
    b.lines.toggleLineFolding(1);
    b.lines.revealLine(5);
    EXPECT_EQ(b.dump(), QStringLiteral("............"));
    // Out-of-range lines are ignored.
    for (int bad : {-1, 12})
        b.lines.revealLine(bad);
}

TEST(Folding, FoldAllUnfoldAll)
{
    Blocks b(nested());
    b.lines.foldAll();
    EXPECT_EQ(b.dump(), QStringLiteral(".F---------."));
    b.recorder.clear();
    b.lines.unfoldAll();
    EXPECT_EQ(b.dump(), QStringLiteral("............"));
    // Unfolding everything sends one message; the second unfoldAll finds nothing folded and sends
    // none.
    EXPECT_EQ(b.recorder.summary(), QStringLiteral("1:12"));
    b.recorder.clear();
    b.lines.unfoldAll();
    EXPECT_EQ(b.recorder.summary(), QString());
}

TEST(Folding, RowsAndLinesWithHiddenLines)
{
    Blocks b(nested());
    b.lines.toggleLineFolding(3);  // hides 4..6
    EXPECT_EQ(b.lines.invisibleLines(), 3);
    struct Case {
        int row, line;
    } rowToLine[] = {{0, 0}, {3, 3}, {4, 7}, {8, 11}, {9, 11}, {50, 11}};
    for (const auto &c : rowToLine)
        EXPECT_EQ(b.lines.getNumberOfLinesNeededToView(c.row), c.line) << c.row;
    struct LineCase {
        int line, row;
    } lineToRow[] = {{3, 3}, {5, 3}, {7, 4}, {11, 8}, {40, 8}, {-2, -2}};
    for (const auto &c : lineToRow)
        EXPECT_EQ(b.lines.getNumberOfVisibleLinesUpToLine(c.line), c.row) << c.line;
    EXPECT_EQ(b.lines.nextVisibleLine(4), 7);
    EXPECT_EQ(b.lines.previousVisibleLine(5), 3);
    EXPECT_EQ(b.lines.nextVisibleLine(-5), 0);
    EXPECT_EQ(b.lines.nextVisibleLine(99), 11);
    EXPECT_EQ(b.lines.previousVisibleLine(99), 11);
    EXPECT_EQ(b.lines.previousVisibleLine(-1), -1);
}

// After an edit adds lines while some are hidden, rows must map to the lines as they are now.
TEST(Folding, EditsRefreshTheRowCaches)
{
    Blocks b(nested());
    b.lines.toggleLineFolding(3);
    EXPECT_EQ(b.lines.getNumberOfLinesNeededToView(4), 7);
    EXPECT_EQ(b.lines.getNumberOfVisibleLinesUpToLine(7), 4);
    b.buffer.insert(0, QStringLiteral("new\n"));
    b.lines.insert(0, QStringLiteral("new\n"), true);
    EXPECT_EQ(b.lines.getNumberOfLinesNeededToView(4), 4);
    EXPECT_EQ(b.lines.getNumberOfLinesNeededToView(5), 8);
    EXPECT_EQ(b.lines.getNumberOfVisibleLinesUpToLine(8), 5);
}

// Random folds, unfolds and edits (the block marks refreshed after each edit, as the
// highlighter does): the hidden-line count and both row <-> line mappings always agree with
// the lines' own visible flags, and out-of-range requests stay in range.
TEST(Folding, RowMappingsFollowRandomFoldsAndEdits)
{
    // A fixed seed makes any failing step repeat the same way on every run.
    std::mt19937 rng(1217);
    // pick(n) gives 0..n-1, and 0 for n <= 0 so that an empty range never divides by zero.
    auto pick = [&rng](int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); };
    const QStringList pieces{QStringLiteral("{\n"), QStringLiteral("}\n"), QStringLiteral("x"),
                             QStringLiteral("\n"), QStringLiteral("} {\n"), QStringLiteral("a\nb\n")};
    Blocks b(nested());
    int foldedSteps = 0;
    for (int step = 0; step < 3000; ++step) {
        LineManager &lm = b.lines;
        // Values 0..3 toggle, 4 reveals, 5..6 remove up to five characters, and 7..9 insert one
        // piece.
        const int r = pick(10);
        if (r < 4) {
            // The line ranges from -1 to Count, so one line past each end of the table is also
            // tried.
            lm.toggleLineFolding(pick(lm.Count() + 2) - 1);
        } else if (r < 5) {
            lm.revealLine(pick(lm.Count()));
        } else {
            const int32_t length = b.buffer.Length();
            const int32_t pos = pick(length + 1);
            // The removal is cut so it never runs past the end of the text.
            const int32_t removed = r < 7 ? std::min(pick(6), length - pos) : 0;
            const QString text = r < 7 ? QString() : pieces[pick(int(pieces.size()))];
            b.buffer.replace(pos, removed, text);
            lm.replace(pos, removed, text, true);
            // Every line's block marks are set again from the buffer's text, without the line end,
            // before the checks run.
            for (int32_t i = 0; i < lm.Count(); ++i) {
                const TextLinePtr line = lm.getLine(i);
                line->UpdateIndentationState(&b.def, QString(),
                                             b.buffer.getText(line->Offset(), line->Length() - line->delimiterLength));
            }
        }
        // An empty string from checkInvariants means the table found itself consistent.
        ASSERT_EQ(lm.checkInvariants(), QString()) << "step " << step;
        std::vector<bool> shown;
        for (int32_t i = 0; i < lm.Count(); ++i)
            shown.push_back(lm.getLine(i)->visible);
        const int32_t hidden = int32_t(std::count(shown.begin(), shown.end(), false));
        ASSERT_EQ(lm.invisibleLines(), hidden) << "step " << step;
        foldedSteps += hidden > 0 ? 1 : 0;
        // row counts the visible lines seen so far; each visible line must map to that row, and
        // the row must map back to the line.
        int32_t row = 0;
        for (int32_t i = 0; i < lm.Count(); ++i) {
            if (shown[size_t(i)]) {
                ASSERT_EQ(lm.getNumberOfVisibleLinesUpToLine(i), row) << "step " << step << " line " << i;
                ASSERT_EQ(lm.getNumberOfLinesNeededToView(row), i) << "step " << step << " row " << row;
                ++row;
            }
            const LineIndex next = lm.nextVisibleLine(i);
            ASSERT_TRUE(next >= 0 && next < lm.Count() && shown[size_t(next)]) << "step " << step;
            const LineIndex previous = lm.previousVisibleLine(i);
            // previousVisibleLine may give -1 when no visible line lies at or before i.
            ASSERT_TRUE(previous == -1 || (previous <= i && shown[size_t(previous)])) << "step " << step;
        }
        if (hidden > 0) {  // with every line shown, a line number is its own row and is returned
            ASSERT_GE(lm.nextVisibleLine(lm.Count() + 3), 0);
            ASSERT_LT(lm.nextVisibleLine(lm.Count() + 3), lm.Count());
        }
    }
    EXPECT_GT(foldedSteps, 300);  // the run spent real time with hidden lines
}

TEST(Folding, EditAtTheEndOfAFoldedLineUnfoldsIt)
{
    Blocks b(nested());
    b.lines.toggleLineFolding(3);
    // Return at the end of "{" (line 3 spans 6..7, its text ends at 7).
    b.buffer.insert(7, QStringLiteral("\n"));
    b.lines.insert(7, QStringLiteral("\n"), true);
    EXPECT_EQ(b.dump().left(8), QStringLiteral("........"));

    Blocks t(nested());
    t.lines.toggleLineFolding(3);
    // A single typed character keeps the fold.
    t.buffer.insert(6, QStringLiteral("x"));
    t.lines.insert(6, QStringLiteral("x"), true);
    EXPECT_EQ(t.dump(), QStringLiteral("...F---....."));
}

TEST(Folding, ReindentationRange)
{
    Blocks b(nested());
    // With nothing waiting, the range is empty: the first line is Count (12) and the last is -1.
    b.lines.IndentationFinished();
    EXPECT_EQ(b.lines.FirstLineForIndentation(), 12);
    EXPECT_EQ(b.lines.LastLineForIndentation(), -1);
    b.lines.LineNeedsIndentation(5);
    b.lines.LineNeedsIndentation(2);
    b.lines.LineNeedsIndentation(40);
    EXPECT_EQ(b.lines.FirstLineForIndentation(), 2);
    EXPECT_EQ(b.lines.LastLineForIndentation(), 5);
    // A line marked for indentation has its indent reset to -1.
    EXPECT_EQ(b.lines.getLine(5)->indent(), -1);
    b.lines.LineIsIndented(2);
    EXPECT_EQ(b.lines.FirstLineForIndentation(), 3);
    b.lines.LineIsIndented(4);
    EXPECT_EQ(b.lines.FirstLineForIndentation(), 3);
}

}  // namespace
