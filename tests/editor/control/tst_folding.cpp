// Folding, bookmarks, line icons, changed-line marks, document symbols, the events the
// program window listens to, and the colour and picture utilities of the view.
#include "FieldFixture.h"

#include "editor/control/EditFieldGlobals.h"
#include "editor/highlight/TQMBModule.h"

#include <QFile>
#include <thread>

namespace {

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

// Lines as '.' visible, '-' hidden, 'F' folded.
QString dump(TestField &field)
{
    QString out;
    for (int i = 0; i < field.LineCount(); ++i) {
        auto l = field.textLine(i);
        out += !l->visible ? QLatin1Char('-') : (l->folded ? QLatin1Char('F') : QLatin1Char('.'));
    }
    return out;
}

}  // namespace

TEST_F(FieldTest, FoldingFromTheGutterTheCaretAndForAllBlocks)
{
    // Blocks 1..6 and 3..5.
    field->Text(QStringLiteral("a\r{\rb\r{\rc\r}\r}\rd"));
    field->markBlocks(*braceBlocks());
    QSignalSpy counts(field.get(), &CustomEditField::LineCountChanged);

    field->ToggleLineFold(1);
    EXPECT_EQ(dump(*field), QStringLiteral("........")) << "folding is off";
    field->EnableLineFoldings(true);

    // The caret inside the block goes to the start of its first line.
    field->changeSelection(field->CharPosAtLineNum(4) + 1, 0, false);
    field->ToggleLineFold(3);
    EXPECT_EQ(dump(*field), QStringLiteral("...F--.."));
    EXPECT_EQ(field->CaretPos(), field->CharPosAtLineNum(3));
    EXPECT_GE(counts.count(), 1);
    EXPECT_EQ(counts.last().at(0).toInt(), 8);
    // The caret's line opens a block inside another: the outer block is the one folded.
    field->FoldBlockAtCaretPos();
    EXPECT_EQ(dump(*field), QStringLiteral(".F-----."));
    EXPECT_EQ(field->CaretLine(), 1);
    field->UnfoldAllLines();
    EXPECT_EQ(dump(*field), QStringLiteral("........"));
    // Inside the inner block: that block folds.
    field->changeSelection(field->CharPosAtLineNum(4), 0, false);
    field->FoldBlockAtCaretPos();
    EXPECT_EQ(dump(*field), QStringLiteral("...F--.."));
    field->ToggleLineFold(3);
    EXPECT_EQ(dump(*field), QStringLiteral("........"));
    // A block end folds the block it closes; folding elsewhere leaves the caret.
    field->changeSelection(0, 0, false);
    field->ToggleLineFold(6);
    EXPECT_EQ(dump(*field), QStringLiteral(".F-----."));
    EXPECT_EQ(field->CaretPos(), 0);
    field->UnfoldAllLines();
    EXPECT_EQ(dump(*field), QStringLiteral("........"));
    // Folding all leaves the caret where it is, also on a hidden line.
    field->changeSelection(field->CharPosAtLineNum(4), 0, false);
    field->FoldAllLines();
    EXPECT_EQ(dump(*field), QStringLiteral(".F-----."));
    EXPECT_EQ(field->CaretLine(), 4);
    field->UnfoldAllLines();
    // A line in no block: nothing folds.
    field->changeSelection(0, 0, false);
    field->FoldBlockAtCaretPos();
    EXPECT_EQ(dump(*field), QStringLiteral("........"));
    // Switching folding off opens every block.
    field->ToggleLineFold(1);
    field->EnableLineFoldings(false);
    EXPECT_EQ(dump(*field), QStringLiteral("........"));
}

TEST_F(FieldTest, ClickingTheFoldMarkerFoldsAndHoveringOutlinesTheBlock)
{
    field->Text(QStringLiteral("a\r{\rb\r}\rd"));
    field->markBlocks(*braceBlocks());
    field->DisplayLineNumbers(true);
    field->EnableLineFoldings(true);
    field->HighlightBlocksOnMouseOverGutter = true;
    QSignalSpy gutter(field.get(), &CustomEditField::GutterClicked);
    const int th = field->TextHeight();
    const QPoint marker(field->GutterWidth() - 4, th + th / 2);
    QTest::mouseMove(field.get(), marker);
    ASSERT_TRUE(field->MouseOverBlock);
    EXPECT_EQ(field->MouseOverBlock->startLine, 1);
    QTest::mouseClick(field.get(), Qt::LeftButton, Qt::NoModifier, marker);
    EXPECT_EQ(dump(*field), QStringLiteral(".F--."));
    EXPECT_EQ(gutter.count(), 0);
    QTest::mouseClick(field.get(), Qt::LeftButton, Qt::NoModifier, marker);
    EXPECT_EQ(dump(*field), QStringLiteral("....."));
    // Into the text area: the outline goes.
    QTest::mouseMove(field.get(), QPoint(field->GutterWidth() + 30, th / 2));
    EXPECT_FALSE(field->MouseOverBlock);
    // A click on a number still selects the line.
    QTest::mouseClick(field.get(), Qt::LeftButton, Qt::NoModifier, QPoint(2, th / 2));
    EXPECT_EQ(gutter.count(), 1);
}

TEST_F(FieldTest, BookmarksAreLineNumbersIconsBelongToLines)
{
    field->Text(QStringLiteral("0\r1\r2\r3\r4\r5\r6"));
    for (int line : {9, 2, 5, 5})
        field->AddBookmark(line);
    EXPECT_EQ(field->BookmarkList(), (std::vector<int32_t>{2, 5, 9}));
    // Lines inserted above do not move a bookmark.
    field->changeSelection(0, 0, false);
    type("x");
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    EXPECT_TRUE(field->LineHasBookmark(5));
    EXPECT_EQ(field->GetLine(5).trimmed(), QStringLiteral("3"));
    field->ClearBookmark(5);
    field->ClearBookmark(5);
    EXPECT_EQ(field->BookmarkList(), (std::vector<int32_t>{2, 9}));
    field->ClearBookmarks();
    EXPECT_TRUE(field->BookmarkList().empty());

    QImage icon(8, 8, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    field->LineIcon(3, icon);
    field->LineIcon(field->LineCount(), icon);  // no such line: ignored
    EXPECT_EQ(field->LineIcon(3), icon);
    EXPECT_TRUE(field->LineIcon(field->LineCount()).isNull());
    field->ClearLineIcons();
    EXPECT_TRUE(field->LineIcon(3).isNull());

    // Changed-line marks go with ClearDirtyLines.
    field->changeSelection(field->CharPosAtLineNum(6), 0, false);
    type("y");
    EXPECT_TRUE(field->textLine(6)->isDirty);
    field->ClearDirtyLines();
    EXPECT_FALSE(field->textLine(6)->isDirty);
}

// Line icons stay on the lines they mark when the user deletes or opens lines with the keys,
// come back with Undo, and Redo gives the same lines as the edit did.
TEST_F(FieldTest, LineIconsFollowDeletionsReturnUndoAndRedo)
{
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(4, 4, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    auto icons = [&] {
        QString out;
        for (int32_t i = 0; i < field->LineCount(); ++i) {
            const QImage icon = field->LineIcon(i);
            out += icon.isNull() ? QLatin1Char('-') : icon == red ? QLatin1Char('R') : QLatin1Char('B');
        }
        return out;
    };
    struct Case {
        const char *name;
        int32_t selStart, selLength;
        std::vector<Qt::Key> keys;
        const char *after;
    } cases[] = {
        {"line selected, Backspace", 6, 3, {Qt::Key_Backspace}, "--B-"},
        {"line selected, Delete", 6, 3, {Qt::Key_Delete}, "--B-"},
        {"line above selected", 3, 3, {Qt::Key_Backspace}, "-RB-"},
        {"line emptied, then its line end deleted", 6, 0,
         {Qt::Key_Delete, Qt::Key_Delete, Qt::Key_Delete}, "--B-"},
        {"two lines selected", 3, 6, {Qt::Key_Backspace}, "-B-"},
        {"Return at the start of a marked line", 6, 0, {Qt::Key_Return}, "---RB-"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        field->Text(QStringLiteral("l0\nl1\nl2\nl3\nl4"));
        field->LineIcon(2, red);
        field->LineIcon(3, blue);
        field->changeSelection(c.selStart, c.selLength, false);
        for (Qt::Key k : c.keys)
            key(k);
        EXPECT_EQ(icons(), QLatin1String(c.after));
        while (field->CanUndo())
            field->Undo();
        EXPECT_EQ(field->Text(), QStringLiteral("l0\nl1\nl2\nl3\nl4"));
        EXPECT_EQ(icons(), QStringLiteral("--RB-"));
        while (field->CanRedo())
            field->Redo();
        EXPECT_EQ(icons(), QLatin1String(c.after));
        field->Undo();
        EXPECT_EQ(icons(), QStringLiteral("--RB-"));
    }
}

TEST_F(FieldTest, DocumentSymbolsOfTheRobotProgram)
{
    QFile file(QStringLiteral(ZORVANE_SOURCE_RESOURCES) + QStringLiteral("/TQMBScript.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(TQMBModule::InstallDefinition(file.readAll()));
    field->Text(QStringLiteral(":start\rMOVE(1,2)\r:loop\rWAIT(5)\rJUMP loop"));
    EXPECT_FALSE(field->DocumentSymbols());
    EXPECT_EQ(field->SymbolCount(), 0);
    QSignalSpy done(field.get(), &CustomEditField::HighlightingComplete);
    field->SyntaxDefinition(TQMBModule::gTQMBScriptDef);
    ASSERT_TRUE(done.wait(10000) || done.count() > 0);

    auto symbols = field->DocumentSymbols();
    ASSERT_TRUE(symbols);
    ASSERT_EQ(symbols->size(), 2u);
    std::sort(symbols->begin(), symbols->end(), [](auto &a, auto &b) { return a.Offset < b.Offset; });
    EXPECT_EQ(symbols->at(0).Name, QStringLiteral(":start"));
    EXPECT_EQ(symbols->at(0).Offset, 0);
    EXPECT_EQ(symbols->at(1).Name, QStringLiteral(":loop"));
    EXPECT_EQ(symbols->at(1).Offset, field->CharPosAtLineNum(2));
    EXPECT_EQ(field->SymbolCount(), 2);
    EXPECT_EQ(field->SymbolAtLine(2)->Name, QStringLiteral(":loop"));
    EXPECT_FALSE(field->SymbolAtLine(-1));
    EXPECT_FALSE(field->SymbolAtLine(3));  // in no block and carrying none

    // Lines typed above move the symbols' offsets with them.
    done.clear();
    field->changeSelection(0, 0, false);
    type("WAIT(1)");
    key(Qt::Key_Return);
    ASSERT_TRUE(done.wait(10000) || done.count() > 0);
    symbols = field->DocumentSymbols();
    ASSERT_TRUE(symbols);
    for (const DocumentSymbol &s : *symbols)
        EXPECT_EQ(field->Text(s.Offset, int32_t(s.Name.size())), s.Name);

    // Removing a line removes its symbol; a new definition forgets them all.
    done.clear();
    field->SelectLine(3, false);
    key(Qt::Key_Backspace);
    ASSERT_TRUE(done.wait(10000) || done.count() > 0);
    EXPECT_EQ(field->SymbolCount(), 1);
    field->ReHighlight();
    EXPECT_TRUE(done.wait(10000) || done.count() > 0);
    field->SyntaxDefinition(nullptr);
    EXPECT_EQ(field->SymbolCount(), 0);
    TQMBModule::gTQMBScriptDef.reset();
}

TEST_F(FieldTest, RepaintMarksAndTheBlinkSpeed)
{
    field->Text(QStringLiteral("a\rb"));
    (void)field->grab();
    field->InvalidateLine(7);
    EXPECT_FALSE(field->fullRefresh);
    field->InvalidateLine(-1);
    EXPECT_TRUE(field->fullRefresh);
    EXPECT_TRUE(field->mInvalidlines.count(-1));
    // Redraw(false) asks nothing while repaints are held back; Redraw(true) ends that.
    field->IgnoreRepaint(true);
    field->Redraw(false);
    EXPECT_TRUE(field->IgnoreRepaint());
    field->Redraw(true);
    EXPECT_FALSE(field->IgnoreRepaint());

    ASSERT_TRUE(field->caretBlinker);
    field->changeSelection(0, 1, false);  // a selection stops the blinker
    EXPECT_FALSE(field->caretBlinker->isActive());
    field->CaretBlinkSpeed(500);  // unchanged speed: stays stopped
    EXPECT_FALSE(field->caretBlinker->isActive());
    field->CaretBlinkSpeed(1250);
    EXPECT_TRUE(field->caretBlinker->isActive());
    EXPECT_EQ(field->caretBlinker->period(), 1250);
    field->ReadOnly(true);
    field->changeSelection(0, 0, false);
    EXPECT_FALSE(field->caretBlinker->isActive());
}

TEST(EditFieldGlobals, ColoursAndMaskedPictures)
{
    using namespace EditFieldGlobals;
    EXPECT_EQ(DarkerColor(0x0A3250, 20), 0x001E3Cu);
    EXPECT_EQ(DarkerColor(0x0A3250, 0), 0x0A3250u);
    EXPECT_EQ(LighterColor(0xF0F0F0, 10), 0xFAFAFAu);
    EXPECT_EQ(LighterColor(0xFAFAFA, 10), 0xFFFFFFu);
    EXPECT_EQ(InvertColor(0x000000), 0xFFFFFFu);
    EXPECT_EQ(InvertColor(0x336699), 0xCC9966u);

    EXPECT_TRUE(loadMaskedPicture(QImage()).isNull());
    // A 30 x 10 strip: columns 0..14 the image, 15..29 its mask (white clear, black solid).
    QImage strip(30, 10, QImage::Format_RGB32);
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 10; ++y)
            strip.setPixel(x, y, x < 15 ? qRgb(x * 10, 0, 200) : (x < 20 ? qRgb(0, 0, 0) : qRgb(255, 255, 255)));
    strip.setPixel(16, 3, qRgb(0x88, 0x88, 0x88));
    const QImage picture = loadMaskedPicture(strip);
    ASSERT_EQ(picture.size(), QSize(15, 10));
    EXPECT_EQ(picture.pixel(2, 0), qRgba(20, 0, 200, 255));
    EXPECT_EQ(qAlpha(picture.pixel(10, 0)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(1, 3)), 255 - 0x88);
    EXPECT_EQ(loadMaskedPicture(strip.copy(0, 0, 31 - 2, 10)).width(), 14);  // odd width: truncated

    EXPECT_FALSE(BlockFoldedTrailImage().isNull());
    EXPECT_EQ(BlockFoldedTrailImage().constBits(), BlockFoldedTrailImage().constBits());
    EXPECT_EQ(CustomEditField::RightMarginLineImage().size(), QSize(1, 1));
    EXPECT_EQ(CustomEditField::BlockStartImage().constBits(), CustomEditField::BlockStartImage().constBits());
}

TEST_F(FieldTest, RedrawsFromTheHighlighterThreadCoalesce)
{
    field->Text(QStringLiteral("a\rb"));
    field->changeSelection(0, 1, false);  // no blinking caret to add paints
    for (int i = 0; i < 200 && field->HighLighterTaskBusy(); ++i)
        QTest::qWait(5);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QSignalSpy paints(field.get(), &CustomEditField::PaintOver);
    std::thread worker([this] {
        for (int i = 0; i < 3; ++i)
            field->Redraw(false);
    });
    worker.join();
    EXPECT_EQ(paints.count(), 0);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(paints.count(), 1);
}

TEST_F(FieldTest, BadInputPaintsAndMapsWithoutHarm)
{
    auto def = braceBlocks();
    const QString texts[] = {
        QString(),
        QStringLiteral("a\rb\nc\r\nd\n\re"),  // CR, LF and CR LF mixed
        QStringLiteral("((((\r]]]\r{"),       // brackets without partners
        QStringLiteral("\r\r\r"),
    };
    field->DisplayLineNumbers(true);
    field->EnableLineFoldings(true);
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        field->Text(text);
        (void)field->grab();
        for (int32_t offset = 0; offset <= field->TextLength(); ++offset) {
            int32_t x = -1, y = -1;
            field->XYAtCharPos(offset, x, y);
            const int32_t back = field->CharPosAtXY(x + 1, y - 2);
            EXPECT_EQ(field->LineNumAtCharPos(back), field->LineNumAtCharPos(offset)) << offset;
        }
        field->HighlightOpeningBlock(QStringLiteral(")"), field->TextLength());
        field->FoldAllLines();
        (void)field->grab();
    }
    // Folding across edits: typing into a folded block's first line keeps the table sound.
    field->Text(QStringLiteral("a\r{\rb\r}\rc"));
    field->markBlocks(*def);
    field->ToggleLineFold(1);
    field->changeSelection(field->CharPosAtLineNum(1) + 1, 0, false);
    type("x");
    key(Qt::Key_Return);
    (void)field->grab();
    for (int i = 0; i < field->LineCount(); ++i)
        ASSERT_TRUE(field->textLine(i));
    // With folded blocks above, the caret's row is brought into view by rows.
    QStringList many;
    for (int i = 0; i < 60; ++i)
        many << (i % 10 == 0 ? QStringLiteral("{") : i % 10 == 8 ? QStringLiteral("}") : QStringLiteral("x"));
    field->Text(many.join(QLatin1Char('\r')));
    field->markBlocks(*def);
    field->resize(300, 8 * field->TextHeight());
    field->FoldAllLines();
    field->changeSelection(field->CharPosAtLineNum(59), 0, false);
    const int row = field->VisibleLineRange().Offset();
    (void)row;
    int32_t x = 0, y = 0;
    field->XYAtCharPos(field->CaretPos(), x, y);
    EXPECT_GT(y, 0);
    EXPECT_LE(y, field->height());
}
