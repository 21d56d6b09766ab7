/*
 * Keeps one editor's undo and redo stacks and replays the delete and replace records pushed onto
 * them. Push puts a record on the undo stack and empties the redo stack. Undo and Redo move
 * records from the top of one stack to the other and replay each one with the undoing flag raised.
 * Every move changes undoStackIndex by one, up onto the undo stack and down onto the redo stack,
 * and IsDirty reads that count.
 */
#include "editor/model/UndoManager.h"

#include "editor/model/LineManager.h"

#include <algorithm>

namespace {

// Clears the replay flag even when a record's replay throws.
class ReplayScope {
public:
    explicit ReplayScope(bool &flag) : mFlag(flag) { mFlag = true; }
    ~ReplayScope() { mFlag = false; }

private:
    bool &mFlag;
};

// Clamps into 0..TextLength: 15 in a 10-character text becomes 10, and -3 becomes 0. The max with
// 0 keeps the upper bound from falling below the lower one, as std::clamp requires.
void moveCaret(UndoOwner &owner, int32_t offset)
{
    owner.SelStart(std::clamp(offset, 0, std::max(owner.TextLength(), 0)));
}

}  // namespace

void UndoManager::menusChanged()
{
    if (refreshMenus)
        refreshMenus();
}

void UndoManager::addActionToUndoStack(const UndoableActionPtr &record)
{
    UndoStack.push_back(record);
    ++undoStackIndex;
}

void UndoManager::addActionToRedoStack(const UndoableActionPtr &record)
{
    RedoStack.push_back(record);
    --undoStackIndex;
}

void UndoManager::Push(const UndoableActionPtr &record)
{
    // Edits made by a replay reach here while undoing is set and are dropped, so replaying never
    // adds records.
    if (undoing || !mEnabled || !record)
        return;
    addActionToUndoStack(record);
    // undoStackIndex - 1 is the count before this push. After a save and two undos it is -2, so
    // the saved state sits on the redo stack and is lost. At 0 the current state is the saved one.
    if (!RedoStack.empty()) {
        // Below 0 the saved state lies on the redo stack, which is about to go.
        if (undoStackIndex - 1 < 0)
            mSavedStateLost = true;
        RedoStack.clear();
    }
    menusChanged();
}

void UndoManager::Undo()
{
    if (CanUndo())
        Undo(UndoStack.back()->EventID());
}

void UndoManager::Undo(int32_t eventID)
{
    if (!CanUndo())
        return;
    // With eventID 0 only one record moves; otherwise the loop goes on while the new top shares
    // the id. top is a shared_ptr copy, which keeps the record alive after pop_back, and the
    // record has already changed stacks if its replay throws.
    for (;;) {
        bool moved = false;
        {
            ReplayScope replay(undoing);
            UndoableActionPtr top = UndoStack.back();
            if (top->EventID() == eventID) {
                UndoStack.pop_back();
                addActionToRedoStack(top);
                top->Undo();
                moved = true;
            }
        }
        if (eventID == 0 || !CanUndo() || !moved)
            break;
    }
    menusChanged();
}

void UndoManager::Redo()
{
    if (CanRedo())
        Redo(RedoStack.back()->EventID());
}

void UndoManager::Redo(int32_t eventID)
{
    if (!CanRedo())
        return;
    for (;;) {
        bool moved = false;
        {
            ReplayScope replay(undoing);
            UndoableActionPtr top = RedoStack.back();
            if (top->EventID() == eventID) {
                RedoStack.pop_back();
                addActionToUndoStack(top);
                top->Redo();
                moved = true;
            }
        }
        if (eventID == 0 || !CanRedo() || !moved)
            break;
    }
    menusChanged();
}

void UndoManager::Reset()
{
    UndoStack.clear();
    RedoStack.clear();
    undoStackIndex = 0;
    undoing = false;
    mSavedStateLost = false;
    menusChanged();
}

// Marks the current text as the saved state: the stacks stay, and later moves are counted from
// here.
void UndoManager::ResetDirtyFlag()
{
    undoStackIndex = 0;
    mSavedStateLost = false;
}

// ---- records ----

UndoableDelete::UndoableDelete(UndoOwner *owner_, int32_t offset_, int32_t length_, const QString &text_,
                               std::vector<TextLineAttributesPtr> attrs_, int32_t oldCaretPos_, int32_t eventID)
    : attrs(std::move(attrs_)),
      length(length_),
      offset(offset_),
      oldCaretPos(oldCaretPos_),
      Reference(owner_),
      text(text_)
{
    EventID(eventID);
}

void UndoableDelete::Undo()
{
    // Once the control is destroyed, the weak reference yields null and the record does nothing.
    UndoOwner *o = owner();
    if (!o)
        return;
    // The whole replay (text, lines and their attributes) is one step for the highlighter.
    LinesLock guard(o);
    // The text goes back first, then the line attributes saved for offset and length, then the
    // caret, which is clamped if it lies past the end.
    o->Insert(offset, text);
    if (LineManager *lines = o->private_lines())
        lines->setAttributesOfLinesInRange(offset, length, attrs);
    moveCaret(*o, oldCaretPos);
}

void UndoableDelete::Redo()
{
    UndoOwner *o = owner();
    if (!o)
        return;
    // The whole replay (text, lines and their attributes) is one step for the highlighter.
    LinesLock guard(o);
    o->private_remove(offset, int32_t(text.size()), true);
    moveCaret(*o, o->CaretPos());
}

UndoableReplace::UndoableReplace(UndoOwner *owner_, int32_t offset_, int32_t length_, const QString &originalText_,
                                 const QString &text_, std::vector<TextLineAttributesPtr> attrs_, int32_t oldCaretPos_,
                                 int32_t eventID)
    : attrs(std::move(attrs_)),
      length(length_),
      offset(offset_),
      oldCaretPos(oldCaretPos_),
      originalText(originalText_),
      Reference(owner_),
      text(text_)
{
    EventID(eventID);
}

void UndoableReplace::Undo()
{
    UndoOwner *o = owner();
    if (!o)
        return;
    // The whole replay (text, lines and their attributes) is one step for the highlighter.
    LinesLock guard(o);
    // The span replaced is the new text's length, so undo puts originalText back over exactly what
    // Redo wrote.
    o->private_replace(offset, int32_t(text.size()), originalText, true, -1, false, false);
    if (LineManager *lines = o->private_lines())
        lines->setAttributesOfLinesInRange(offset, length, attrs);
    moveCaret(*o, oldCaretPos);
}

void UndoableReplace::Redo()
{
    UndoOwner *o = owner();
    if (!o)
        return;
    // The whole replay (text, lines and their attributes) is one step for the highlighter.
    LinesLock guard(o);
    o->private_replace(offset, int32_t(originalText.size()), text, true, -1, false, false);
    moveCaret(*o, o->CaretPos());
}
