// The control's properties and set-up, the edit pipeline, undo and changeSelection.
#include "FieldFixture.h"

#include "platform/Ui.h"

TEST(CustomEditFieldSetup, DefaultsAndOpeningSettleFontSizeAndSelectionColour)
{
    // Before the control is shown, IgnoreRepaint is set and the defaults below hold.
    TestField f;
    EXPECT_TRUE(f.IgnoreRepaint());
    EXPECT_TRUE(f.AutocompleteAppliesStandardCase);
    EXPECT_TRUE(f.AutoIndentNewLines);
    EXPECT_EQ(f.BracketHighlightColor, 0xFFFF00u);
    EXPECT_EQ(f.DirtyLinesColor(), 0xFF9999u);
    EXPECT_EQ(f.LineNumbersTextFont(), "System");
    EXPECT_EQ(f.LineNumbersTextSize(), 9);
    EXPECT_EQ(f.TabWidth(), 4);
    EXPECT_EQ(f.TextSize(), 16);
    EXPECT_EQ(f.RightScrollMargin, 150);
    EXPECT_TRUE(f.ThickInsertionPoint());

    bool openRan = false;
    // The Open signal fires during show(), while repaints are still held back; they are released
    // after it.
    QObject::connect(&f, &CustomEditField::Open, [&] {
        openRan = true;
        EXPECT_TRUE(f.IgnoreRepaint());
    });
    f.show();
    EXPECT_TRUE(openRan);
    EXPECT_FALSE(f.IgnoreRepaint());
    EXPECT_EQ(f.TextFont(), "System");
    EXPECT_EQ(f.TextSize(), 16);
    EXPECT_NE(f.TextSelectionColor(), 0u);

    TestField zero;
    // Settings made inside Open are kept, except a text size of 0, which ends as 12.
    QObject::connect(&zero, &CustomEditField::Open, [&] {
        zero.TextSize(0);
        zero.TextFont("Courier");
        zero.TextSelectionColor(0x123456);
    });
    zero.show();
    EXPECT_EQ(zero.TextSize(), 12);
    EXPECT_EQ(zero.TextFont(), "Courier");
    EXPECT_EQ(zero.TextSelectionColor(), 0x123456u);
}

TEST(CustomEditFieldSetup, TabWidthAtLeastOneAndGutterWidthFollowsLineNumbers)
{
    TestField f;
    // Tab widths below 1 are raised to 1; the gutter has no width until line numbers are shown.
    f.TabWidth(0);
    EXPECT_EQ(f.TabWidth(), 1);
    f.TabWidth(-3);
    EXPECT_EQ(f.TabWidth(), 1);
    EXPECT_EQ(f.GutterWidth(), 0);
    f.DisplayLineNumbers(true);
    EXPECT_GT(f.GutterWidth(), 0);
}

TEST(CustomEditFieldSetup, CurrentFocusedFieldIsClearedOnlyByItsOwnClose)
{
    auto a = std::make_unique<TestField>();
    auto b = std::make_unique<TestField>();
    a->show();
    b->show();
    QApplication::setActiveWindow(a.get());
    a->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(CustomEditField::CurrentFocusedField(), a.get());
    QSignalSpy closed(b.get(), &CustomEditField::Close);
    // Destroying a control that does not hold the focus leaves the focused one recorded; only a's
    // own Event_Close clears it.
    b.reset();
    EXPECT_EQ(CustomEditField::CurrentFocusedField(), a.get());
    a->Event_Close();
    EXPECT_EQ(CustomEditField::CurrentFocusedField(), nullptr);
}

TEST_F(FieldTest, TextAssignmentResetsUndoUnlessDisableResetIsSetOnce)
{
    field->Text("abc");
    field->SelText("X");
    EXPECT_TRUE(field->CanUndo());
    // Assigning Text discards the undo history and puts the caret at 0.
    field->Text("new");
    EXPECT_FALSE(field->CanUndo());
    EXPECT_EQ(field->CaretPos(), 0);

    // disableReset is used once: this assignment becomes an undoable step and the flag is cleared,
    // so the next assignment resets again.
    field->disableReset = true;
    field->Text("second");
    EXPECT_FALSE(field->disableReset);
    ASSERT_TRUE(field->CanUndo());
    field->Undo();
    EXPECT_EQ(field->Text(), "new");
    field->Text("third");
    EXPECT_FALSE(field->CanUndo());
}

TEST_F(FieldTest, ReplacementRaisesRemovedThenInsertedAndKeepsCaretAfterText)
{
    field->Text("one two");
    QStringList order;
    QObject::connect(field.get(), &CustomEditField::TextRemoved,
                     [&](int off, const QString &t) { order << QString("removed %1 %2").arg(off).arg(t); });
    QObject::connect(field.get(), &CustomEditField::TextInserted,
                     [&](int off, const QString &t) { order << QString("inserted %1 %2").arg(off).arg(t); });
    field->changeSelection(4, 3, false);
    // Replacing with an empty string still raises TextInserted, with empty text, after TextRemoved
    // at the same offset.
    field->SelText("");
    EXPECT_EQ(order, QStringList({"removed 4 two", "inserted 4 "}));
    order.clear();
    // The caret, at 4 before, ends right after the inserted ">" at 1.
    field->Insert(0, ">");
    EXPECT_EQ(order, QStringList({"inserted 0 >"}));
    EXPECT_EQ(field->Text(), ">one ");
    EXPECT_EQ(field->CaretPos(), 1);
}

TEST_F(FieldTest, ReadOnlyEditsBeepAndChangeNothing)
{
    field->Text("abc");
    field->ReadOnly(true);
    const int beeps = Platform::beepCount();
    // Insert, SelText and typing are each refused with a beep, hence at least three more;
    // SelectAll is not an edit.
    field->Insert(0, "x");
    field->SelectAll();
    field->SelText("y");
    type("z");
    EXPECT_EQ(field->Text(), "abc");
    EXPECT_FALSE(field->CanUndo());
    EXPECT_GE(Platform::beepCount(), beeps + 3);
}

TEST_F(FieldTest, UndoAndRedoRaiseOneTextChangedAndSelChangedAndNoTextEvents)
{
    field->Text("abc");
    field->changeSelection(3, 0, false);
    type("de");
    QSignalSpy changed(field.get(), &CustomEditField::TextChanged);
    QSignalSpy sel(field.get(), &CustomEditField::SelChanged);
    QSignalSpy inserted(field.get(), &CustomEditField::TextInserted);
    // Undo restores text and selection with one TextChanged and one SelChanged, without the
    // per-edit TextInserted; the dirty flag follows back to clean.
    field->Undo();
    EXPECT_EQ(field->Text(), "abc");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(sel.count(), 1);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_FALSE(field->IsDirty());
    field->Redo();
    EXPECT_EQ(field->Text(), "abcde");
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(sel.count(), 2);
    EXPECT_TRUE(field->IsDirty());
}

TEST_F(FieldTest, UndoWhileReadOnlyKeepsTheHistory)
{
    field->Text("abc");
    field->SelectAll();
    field->SelText("x");
    field->ReadOnly(true);
    // Undo while read-only changes nothing and keeps the step for later.
    field->Undo();
    EXPECT_EQ(field->Text(), "x");
    EXPECT_TRUE(field->CanUndo());
    field->ReadOnly(false);
    field->Undo();
    EXPECT_EQ(field->Text(), "abc");
}

TEST_F(FieldTest, UndoOfADeletedLoneCrPutsBackACrInALfDocument)
{
    field->Text("a\nb\rc");  // the first line end makes this an LF document
    ASSERT_EQ(field->LineDelimiter(), "\n");
    // Offset 3 is the lone CR; Undo must put back that CR, not the document's LF.
    field->changeSelection(3, 1, false);
    key(Qt::Key_Backspace);
    EXPECT_EQ(field->Text(), "a\nbc");
    field->Undo();
    EXPECT_EQ(field->Text(), "a\nb\rc");
}

TEST_F(FieldTest, ChangeSelectionClampsAndSkipsTheInsideOfALineEnd)
{
    field->Text(QString(100, 'x'));
    // Start is clamped to [0, 100] and the end to 100: 95 + 20 keeps 5 characters; a negative
    // length selects backwards, 10 - 3 = 7 for 3.
    struct Case {
        int32_t start, length, wantStart, wantLength;
    } cases[] = {{-5, 0, 0, 0}, {110, 0, 100, 0}, {95, 20, 95, 5}, {10, -3, 7, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        field->changeSelection(c.start, c.length, false);
        EXPECT_EQ(field->SelStart(), c.wantStart);
        EXPECT_EQ(field->SelLength(), c.wantLength);
    }

    field->Text("ab\r\ncd");
    field->changeSelection(1, 0, false);
    // In "ab\r\ncd", offset 3 lies between the CR at 2 and the LF; the caret moves past the line
    // end in the direction it came from: to 4 from before, to 2 from after.
    field->changeSelection(3, 0, false);  // between CR and LF, coming from before
    EXPECT_EQ(field->CaretPos(), 4);
    EXPECT_EQ(field->CaretLine(), 1);
    field->changeSelection(5, 0, false);
    field->changeSelection(3, 0, false);  // coming from after
    EXPECT_EQ(field->CaretPos(), 2);
    EXPECT_EQ(field->CaretLine(), 0);
}

TEST_F(FieldTest, SelChangedReportsOneBasedLineAndColumnAndNothingForAnEqualCall)
{
    field->Text("ab\rcdef");
    field->changeSelection(1, 0, false);
    QSignalSpy sel(field.get(), &CustomEditField::SelChanged);
    // Offset 4 is one character into the second line, which starts at 3 after the lone CR; a
    // repeated equal call raises no further SelChanged.
    field->changeSelection(4, 2, false);
    ASSERT_EQ(sel.count(), 1);
    EXPECT_EQ(sel.at(0).at(0).toInt(), 2);
    EXPECT_EQ(sel.at(0).at(1).toInt(), 1);
    EXPECT_EQ(sel.at(0).at(2).toInt(), 2);
    field->changeSelection(4, 2, false);
    EXPECT_EQ(sel.count(), 1);
    EXPECT_EQ(field->CaretColumn(), 1);
}

TEST_F(FieldTest, AppendTextJoinsTheCurrentUndoGroup)
{
    type("x");
    // AppendText joins the undo group of the typed "x", so one Undo removes all three characters.
    field->AppendText("a");
    field->AppendText("b");
    EXPECT_EQ(field->Text(), "xab");
    EXPECT_EQ(field->CaretPos(), 3);
    field->Undo();
    EXPECT_EQ(field->Text(), "");
}

TEST_F(FieldTest, ClosingStopsTheHighlighterBeforeTheLinesGo)
{
    auto def = std::make_shared<HighlightDefinition>();
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += "MOVE(1,2,3) ;comment\r";
    field->Text(text);
    field->SyntaxDefinition(def);
    // 2000 lines leave the highlighter, started by SyntaxDefinition, still at work; Event_Close
    // must stop it while the text is intact, before the field is destroyed.
    field->Event_Close();
    EXPECT_EQ(field->Text().size(), text.size());
    field.reset();
}

TEST_F(FieldTest, VeryLongTextsSwitchFoldingOffAndShorterOnesBackOn)
{
    field->EnableLineFoldings(true);
    // n CRs make n + 1 lines; 15001 lines switch folding off while enableLineFoldingSetting stays
    // true, so 15000 lines switch it back on.
    field->Text(QString(15001 - 1, '\r'));  // 15001 lines
    EXPECT_FALSE(field->EnableLineFoldings());
    EXPECT_TRUE(field->enableLineFoldingSetting);
    field->Text(QString(15000 - 1, '\r'));
    EXPECT_TRUE(field->EnableLineFoldings());
}
