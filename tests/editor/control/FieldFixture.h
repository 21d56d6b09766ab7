/*
 * Shows a TestField at 400 by 300, makes it the active window and gives it focus, so every editor
 * test starts from a live, focused control. SetUp makes the editor read its clock from gTestTicks,
 * reset to 1000, and tests move time by changing that value. TearDown destroys the field before
 * removing the tick source. TestField re-exports protected members of CustomEditField, so tests
 * can call its event handlers, read caret, drag and highlight state, and convert between offsets
 * and coordinates directly. pointAt, type and key turn offsets and text into mouse points and key
 * events.
 */
#pragma once
// A shown, focused editor control with a clock the test moves by hand.
#include "editor/control/CustomEditField.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

// Opens the protected machinery the tests drive directly.
class TestField : public CustomEditField {
public:
    using CustomEditField::changeSelection;
    using CustomEditField::CurrentEventID;
    using CustomEditField::DragSource;
    using CustomEditField::DragTextOnDrag;
    using CustomEditField::DragTextPos;
    using CustomEditField::DragTextSelection;
    using CustomEditField::Event_DragOver;
    using CustomEditField::Event_DropObject;
    using CustomEditField::Event_ConstructContextualMenu;
    using CustomEditField::Event_MouseDown;
    using CustomEditField::Event_MouseDrag;
    using CustomEditField::Event_MouseUp;
    using CustomEditField::Event_MouseWheel;
    using CustomEditField::CurrentAutocompleteOptions;
    using CustomEditField::AutocompleteManual;
    using CustomEditField::AutocompleteOptionSelected;
    using CustomEditField::trailingSuggestion;
    using CustomEditField::currentSuggestionWindow;
    using CustomEditField::hasFocus;
    using CustomEditField::typing;
    using CustomEditField::XYAtCharPos;
    using CustomEditField::XposForOffset;
    using CustomEditField::TextHeight;
    using CustomEditField::SelectedTextDragImage;
    using CustomEditField::makeTextDrag;
    using CustomEditField::IsBlockChar;
    using CustomEditField::blockBeginPosX;
    using CustomEditField::blockBeginPosY;
    using CustomEditField::MatchingBlockHighlight;
    using CustomEditField::HighlightedRanges;
    using CustomEditField::textQFont;
    using CustomEditField::CaretState;
    using CustomEditField::FoldingOffset;
    using CustomEditField::CharPosAtXY;
    using CustomEditField::ViewToCharPos;
    using CustomEditField::changeScrollValues;
    using CustomEditField::caretBlinker;
    using CustomEditField::mInvalidlines;
    using CustomEditField::fullRefresh;
    using CustomEditField::Dragging;
    using CustomEditField::highLighterTask;
    using CustomEditField::modifiedLines;
    using CustomEditField::StopHighlighter;
    // Fetches the line while LinesLock is held. The returned pointer is used after the guard is
    // released.
    TextLinePtr textLine(int32_t i)
    {
        LinesLock guard(lines());
        return lines()->getLine(i);
    }
    // Block flags as the indentation pass leaves them, from a definition's block markers.
    void markBlocks(HighlightDefinition &definition)
    {
        LinesLock guard(lines());
        // The lock is held across the whole loop, so Count() and every getLine() see the same set
        // of lines.
        for (int32_t i = 0; i < lines()->Count(); ++i)
            lines()->getLine(i)->UpdateIndentationState(&definition, QString(), GetLine(i));
    }
};

// Declared inline so that every test file including this header shares one counter.
inline int32_t gTestTicks = 1000;

class FieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gTestTicks = 1000;
        // The lambda reads the global on every call, so later changes to gTestTicks take effect
        // without reinstalling it.
        CustomEditField::setTickSource([] { return gTestTicks; });
        field = std::make_unique<TestField>();
        field->resize(400, 300);
        field->show();
        QApplication::setActiveWindow(field.get());
        field->setFocus();
        // Pending show and focus events are handled before the test body runs.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The field is destroyed first, so it never exists while the tick source is empty.
        field.reset();
        CustomEditField::setTickSource({});
    }

    // The point of the middle of a character's cell.
    QPoint pointAt(int32_t offset)
    {
        int32_t x = 0, y = 0;
        field->XYAtCharPos(offset, x, y);
        // XYAtCharPos gives the character's left edge and its row bottom. x + 1 lands just inside
        // the character, and y minus half the text height is the row's middle: a bottom of 40 with
        // a height of 16 gives 32.
        return QPoint(x + 1, y - field->TextHeight() / 2);
    }

    void type(const QString &text) { QTest::keyClicks(field.get(), text); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(field.get(), k, m); }

    std::unique_ptr<TestField> field;
};
