#pragma once
// The undo history of one code editor. The control pushes one record per elementary change
// just before making it; records carry an event id (a tick count, 0 = no group) and one undo
// or redo command handles the run of records on top of a stack that share the top's id.
// Records replay through the control's own edit steps; what those steps push while a
// record replays is dropped.
//
// Dirty state: undoStackIndex counts records moved onto the undo stack since the last save.
// Once an edit drops a redo stack that held the saved state, that state can never come back,
// so the text stays dirty until the next save or reset even if the count returns to 0.

#include "editor/model/DataRange.h"
#include "editor/model/LinesLock.h"
#include "editor/model/WeakTarget.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class UndoableAction {
public:
    virtual ~UndoableAction() = default;
    virtual int32_t EventID() const = 0;
    virtual void EventID(int32_t id) = 0;
    virtual void Redo() = 0;
    virtual void Undo() = 0;
};

using UndoableActionPtr = std::shared_ptr<UndoableAction>;

class UndoManager {
public:
    void Push(const UndoableActionPtr &record);
    void Undo();
    void Undo(int32_t eventID);
    void Redo();
    void Redo(int32_t eventID);
    void Reset();
    void ResetDirtyFlag();
    bool IsDirty() const { return undoStackIndex != 0 || mSavedStateLost; }
    bool IsUndoing() const { return undoing; }
    bool CanUndo() const { return mEnabled && !UndoStack.empty(); }
    bool CanRedo() const { return mEnabled && !RedoStack.empty(); }
    bool Enabled() const { return mEnabled; }
    void Enabled(bool on) { mEnabled = on; }

    // Asks the windows to enable their menu items again (Undo and Redo follow CanUndo/CanRedo).
    std::function<void()> refreshMenus;

protected:
    void addActionToRedoStack(const UndoableActionPtr &record);
    void addActionToUndoStack(const UndoableActionPtr &record);

    std::vector<UndoableActionPtr> RedoStack;
    bool undoing = false;
    std::vector<UndoableActionPtr> UndoStack;
    int32_t undoStackIndex = 0;

private:
    void menusChanged();

    bool mEnabled = true;
    bool mSavedStateLost = false;
};

// What undo records need of the editor control; the records hold it weakly.
// A replay must write back exactly the text it recorded: while the manager IsUndoing,
// Insert and private_replace must not turn a lone CR (or character 3) into the document's
// line ending as they do for a typed Return, or undoing the deletion of a lone CR in a
// document whose line ending has since changed would put back a different character.
class UndoOwner : public LinesOwner, public WeakTarget {
public:
    virtual void Insert(int32_t offset, const QString &text) = 0;
    virtual void private_replace(int32_t offset, int32_t length, const QString &text, bool reindent, int32_t eventID,
                                 bool keepSelection, bool noBracketHighlight) = 0;
    virtual void private_remove(int32_t offset, int32_t length, bool caretBack) = 0;
    virtual void SelStart(int32_t offset) = 0;
    virtual int32_t CaretPos() const = 0;
    virtual int32_t TextLength() const = 0;
};

class UndoableDelete : public UndoableAction {
public:
    UndoableDelete(UndoOwner *owner, int32_t offset, int32_t length, const QString &text,
                   std::vector<TextLineAttributesPtr> attrs, int32_t oldCaretPos, int32_t eventID);
    int32_t EventID() const override { return EventDesc; }
    void EventID(int32_t id) override { EventDesc = id; }
    void Redo() override;
    void Undo() override;

private:
    UndoOwner *owner() const { return Reference.get(); }

    std::vector<TextLineAttributesPtr> attrs;
    int32_t EventDesc = 0;
    int32_t length = 0;
    int32_t offset = 0;
    int32_t oldCaretPos = 0;
    WeakRef<UndoOwner> Reference;
    QString text;
};

class UndoableReplace : public UndoableAction {
public:
    UndoableReplace(UndoOwner *owner, int32_t offset, int32_t length, const QString &originalText, const QString &text,
                    std::vector<TextLineAttributesPtr> attrs, int32_t oldCaretPos, int32_t eventID);
    int32_t EventID() const override { return EventDesc; }
    void EventID(int32_t id) override { EventDesc = id; }
    void Redo() override;
    void Undo() override;

private:
    UndoOwner *owner() const { return Reference.get(); }

    std::vector<TextLineAttributesPtr> attrs;
    int32_t EventDesc = 0;
    int32_t length = 0;
    int32_t offset = 0;
    int32_t oldCaretPos = 0;
    QString originalText;
    WeakRef<UndoOwner> Reference;
    QString text;
};
