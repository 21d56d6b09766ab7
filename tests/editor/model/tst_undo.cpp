// Undo: grouping by event id, the dirty state across save, undo and new edits, replay
// through the control, and records whose control is gone.
#include "ModelFakes.h"

#include <gtest/gtest.h>

namespace {

// A record that only notes what happened to it.
class NoteRecord : public UndoableAction {
public:
    // mLog is a reference, so the QStringList passed in must outlive the record.
    NoteRecord(QString name, int32_t id, QStringList &log) : mName(std::move(name)), mId(id), mLog(log) {}
    int32_t EventID() const override { return mId; }
    void EventID(int32_t id) override { mId = id; }
    void Redo() override { mLog << QStringLiteral("redo ") + mName; }
    void Undo() override { mLog << QStringLiteral("undo ") + mName; }

private:
    QString mName;
    int32_t mId;
    QStringList &mLog;
};

// History pairs a manager with the log that its records write to.
struct History {
    void push(const char *name, int32_t id) { undo.Push(std::make_shared<NoteRecord>(QString::fromLatin1(name), id, log)); }
    UndoManager undo;
    QStringList log;
};

// Consecutive records with the same nonzero id undo as one group, while id 0 never groups. In "A B
// A" the second A is separated by B, so a single undo takes only a2.
TEST(Undo, RunsOfOneIdUndoTogether)
{
    struct Case {
        const char *name;
        std::vector<std::pair<const char *, int32_t>> pushes;
        int undos;
        const char *log;
    } cases[] = {
        {"typing run", {{"a", 5}, {"b", 5}, {"c", 5}}, 1, "undo c,undo b,undo a"},
        {"id 0 is one record each", {{"a", 0}, {"b", 0}, {"c", 0}}, 1, "undo c"},
        {"A A B", {{"a1", 1}, {"a2", 1}, {"b", 2}}, 2, "undo b,undo a2,undo a1"},
        {"A B A", {{"a1", 1}, {"b", 2}, {"a2", 1}}, 1, "undo a2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        History h;
        for (auto [name, id] : c.pushes)
            h.push(name, id);
        for (int i = 0; i < c.undos; ++i)
            h.undo.Undo();
        EXPECT_EQ(h.log.join(QLatin1Char(',')), QString::fromLatin1(c.log));
    }
}

TEST(Undo, RedoReappliesOldestFirstAndANewEditDropsRedo)
{
    History h;
    h.push("a", 5);
    h.push("b", 5);
    h.undo.Undo();
    h.log.clear();
    h.undo.Redo();
    // Redo replays a group oldest first, the reverse of undo's order.
    EXPECT_EQ(h.log.join(QLatin1Char(',')), QStringLiteral("redo a,redo b"));
    h.undo.Undo();
    EXPECT_TRUE(h.undo.CanRedo());
    // Pushing a new record after an undo drops the redo history.
    h.push("c", 6);
    EXPECT_FALSE(h.undo.CanRedo());
}

TEST(Undo, DirtyCounterAcrossSave)
{
    // Dirty tracks the distance from the saved point: one undo back to it is clean, one further is
    // dirty, and a redo returns to clean.
    History h;
    h.push("earlier", 1);
    h.undo.ResetDirtyFlag();
    EXPECT_FALSE(h.undo.IsDirty());
    h.push("edit", 2);
    EXPECT_TRUE(h.undo.IsDirty());
    h.undo.Undo();
    EXPECT_FALSE(h.undo.IsDirty());
    h.undo.Undo();
    EXPECT_TRUE(h.undo.IsDirty());
    h.undo.Redo();
    EXPECT_FALSE(h.undo.IsDirty());
}

// Save, undo, then a different edit: the counter is back at 0 but the saved text is gone
// for good, so the document must still count as changed.
TEST(Undo, SavedStateDroppedByANewEditStaysDirty)
{
    History h;
    h.push("a", 1);
    h.undo.ResetDirtyFlag();  // saved after "a"
    h.undo.Undo();
    h.push("b", 2);
    EXPECT_TRUE(h.undo.IsDirty());
    h.undo.Undo();
    EXPECT_TRUE(h.undo.IsDirty());
    h.undo.ResetDirtyFlag();
    EXPECT_FALSE(h.undo.IsDirty());
    h.push("c", 3);
    // Reset clears the dirty state even with an unsaved record on top.
    h.undo.Reset();
    EXPECT_FALSE(h.undo.IsDirty());
}

TEST(Undo, DisabledDropsRecordsButKeepsStored)
{
    History h;
    h.push("a", 1);
    // While disabled, pushes are dropped and Undo does nothing, but record "a" from before stays
    // and undoes once the manager is enabled again.
    h.undo.Enabled(false);
    h.push("b", 2);
    EXPECT_FALSE(h.undo.CanUndo());
    h.undo.Undo();
    EXPECT_TRUE(h.log.isEmpty());
    h.undo.Enabled(true);
    h.undo.Undo();
    EXPECT_EQ(h.log, QStringList{QStringLiteral("undo a")});
    // A null push leaves nothing to undo.
    h.undo.Push(nullptr);
    EXPECT_FALSE(h.undo.CanUndo());
}

TEST(Undo, MenusRefreshedOnChange)
{
    History h;
    int refreshes = 0;
    h.undo.refreshMenus = [&] { ++refreshes; };
    h.push("a", 1);
    h.undo.Undo();
    h.undo.Undo();  // nothing to undo: no refresh
    // The total of 3 comes from the push, the first undo and Redo(99); the empty undo adds
    // nothing.
    h.undo.Redo(99);  // wrong id: moves nothing, still refreshes
    EXPECT_EQ(refreshes, 3);
}

TEST(Undo, ReplaysThroughTheControl)
{
    EditFieldStub field;
    field.setText(QStringLiteral("hello\nworld"));
    field.CurrentEventID = 10;
    // Both inserts share id 10 and group together; the removal under id 11 cuts "\nworld" (offset
    // 7, length 6).
    field.Insert(5, QStringLiteral("!"));
    field.Insert(6, QStringLiteral("!"));
    field.CurrentEventID = 11;
    field.private_remove(7, 6, true);
    EXPECT_EQ(field.text(), QStringLiteral("hello!!"));

    // The first undo restores the removal, including the second line.
    field.undo.Undo();
    EXPECT_EQ(field.text(), QStringLiteral("hello!!\nworld"));
    EXPECT_EQ(field.lines.Count(), 2);
    field.undo.Undo();
    EXPECT_EQ(field.text(), QStringLiteral("hello\nworld"));
    EXPECT_FALSE(field.undo.CanUndo());
    field.undo.Redo();
    field.undo.Redo();
    EXPECT_EQ(field.text(), QStringLiteral("hello!!"));
    EXPECT_EQ(field.lines.checkInvariants(), QString());
    // After replay finishes, the manager no longer reports that it is undoing.
    EXPECT_FALSE(field.undo.IsUndoing());
}

TEST(Undo, UndoingARemovalRestoresIconsAndCaret)
{
    EditFieldStub field;
    field.setText(QStringLiteral("one\ntwo\nthree"));
    QImage icon(2, 2, QImage::Format_RGB32);
    field.lines.getLine(1)->icon(icon);
    field.caret = 99;  // beyond the text: clamped on undo
    field.private_remove(3, 5, true);
    ASSERT_EQ(field.lines.Count(), 1);
    EXPECT_TRUE(field.lines.getLine(0)->icon().isNull());
    field.undo.Undo();
    EXPECT_EQ(field.text(), QStringLiteral("one\ntwo\nthree"));
    EXPECT_EQ(field.lines.getLine(1)->icon().size(), icon.size());
    EXPECT_EQ(field.caret, field.buffer.Length());
}

TEST(Undo, RecordsOfAClosedControlDoNothing)
{
    UndoManager undo;
    {
        auto field = std::make_unique<EditFieldStub>();
        field->setText(QStringLiteral("abc"));
        // Both records point at a control that is destroyed at the end of this block.
        undo.Push(std::make_shared<UndoableReplace>(field.get(), 0, 0, QString(), QStringLiteral("x"),
                                                    std::vector<TextLineAttributesPtr>(), 0, 1));
        undo.Push(std::make_shared<UndoableDelete>(field.get(), 0, 1, QStringLiteral("a"),
                                                   std::vector<TextLineAttributesPtr>(), 0, 2));
    }
    // The records do nothing against the gone control, but the stack still moves: redo stays
    // possible and the manager stays dirty.
    undo.Undo();
    undo.Undo();
    undo.Redo();
    EXPECT_TRUE(undo.CanRedo());
    EXPECT_TRUE(undo.IsDirty());
}

}  // namespace
