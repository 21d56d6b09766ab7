// The Edit menu through the application's dispatch, its enabler, the contextual menu and
// the clipboard.
#include "FieldFixture.h"

#include "app/MenuBar1.h"
#include "platform/Ui.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>

class MenuTest : public FieldTest {
protected:
    void SetUp() override
    {
        FieldTest::SetUp();
        MenuBar1::instance();
        ASSERT_EQ(QApplication::focusWidget(), field.get());
        QGuiApplication::clipboard()->setText("clip");
    }
    bool dispatch(const char *item) { return MenuBar1::instance()->dispatch(QString::fromLatin1(item)); }
    QString clipboard() { return QGuiApplication::clipboard()->text(); }
};

TEST_F(MenuTest, CutCopyPasteClearAndSelectAllRunThroughTheDispatch)
{
    field->Text("one two");
    field->changeSelection(0, 3, false);
    EXPECT_TRUE(dispatch("EditCopy"));
    EXPECT_EQ(clipboard(), "one");
    EXPECT_EQ(field->Text(), "one two");

    gTestTicks += 10;
    EXPECT_TRUE(dispatch("EditCut"));
    EXPECT_EQ(field->Text(), " two");
    EXPECT_EQ(clipboard(), "one");

    field->changeSelection(4, 0, false);
    gTestTicks += 10;
    EXPECT_TRUE(dispatch("EditPaste"));
    EXPECT_EQ(field->Text(), " twoone");
    EXPECT_EQ(field->CaretPos(), 7);

    EXPECT_TRUE(dispatch("EditSelectAll"));
    EXPECT_EQ(field->SelLength(), 7);
    gTestTicks += 10;
    EXPECT_TRUE(dispatch("EditClear"));
    EXPECT_EQ(field->Text(), "");

    // Each command is one undo step.
    field->Undo();
    EXPECT_EQ(field->Text(), " twoone");
    field->Undo();
    EXPECT_EQ(field->Text(), " two");
    field->Undo();
    EXPECT_EQ(field->Text(), "one two");
}

TEST_F(MenuTest, CutWithNothingSelectedKeepsTheClipboard)
{
    field->Text("abc");
    EXPECT_TRUE(dispatch("EditCut"));
    EXPECT_EQ(clipboard(), "clip");
    EXPECT_EQ(field->Text(), "abc");
    EXPECT_TRUE(dispatch("EditCopy"));
    EXPECT_EQ(clipboard(), "clip");
}

TEST_F(MenuTest, EnablerFollowsSelectionTextAndClipboard)
{
    QSignalSpy enabled(field.get(), &CustomEditField::EnableMenuItems);
    field->Text("");
    MenuBar1::instance()->enableMenuItems();
    // With no text the control leaves Select All as the menu bar left it.
    EditSelectAll()->setEnabled(false);
    field->enableMenuItems();
    EXPECT_FALSE(EditCopy()->isEnabled());
    EXPECT_FALSE(EditCut()->isEnabled());
    EXPECT_FALSE(EditClear()->isEnabled());
    EXPECT_FALSE(EditSelectAll()->isEnabled());
    EXPECT_TRUE(EditPaste()->isEnabled());
    EXPECT_GE(enabled.count(), 1);

    field->Text("abc");
    field->changeSelection(0, 2, false);
    QGuiApplication::clipboard()->clear();
    MenuBar1::instance()->enableMenuItems();
    EXPECT_TRUE(EditCopy()->isEnabled());
    EXPECT_TRUE(EditCut()->isEnabled());
    EXPECT_TRUE(EditClear()->isEnabled());
    EXPECT_TRUE(EditSelectAll()->isEnabled());
    EXPECT_FALSE(EditPaste()->isEnabled());
}

TEST_F(MenuTest, PasteInReadOnlyIsEnabledButBeeps)
{
    field->Text("abc");
    field->ReadOnly(true);
    MenuBar1::instance()->enableMenuItems();
    EXPECT_TRUE(EditPaste()->isEnabled());
    const int beeps = Platform::beepCount();
    dispatch("EditPaste");
    EXPECT_EQ(field->Text(), "abc");
    EXPECT_EQ(Platform::beepCount(), beeps + 1);
}

TEST_F(MenuTest, ContextualMenuAppendsTheEditItemsAfterTheOwnersOwn)
{
    QMenu plain;
    EXPECT_TRUE(field->Event_ConstructContextualMenu(&plain, 0, 0));
    QStringList names;
    for (QAction *a : plain.actions())
        names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(names, QStringList({"EditCut", "EditCopy", "EditPaste", "EditClear", "-", "EditSelectAll"}));

    QMenu owned;
    field->events.ConstructContextualMenu = [](QMenu *base, int, int) {
        base->addAction("Template");
        return false;
    };
    field->Event_ConstructContextualMenu(&owned, 0, 0);
    ASSERT_EQ(owned.actions().size(), 8);
    EXPECT_TRUE(owned.actions().at(1)->isSeparator());

    QMenu taken;
    field->events.ConstructContextualMenu = [](QMenu *, int, int) { return true; };
    field->Event_ConstructContextualMenu(&taken, 0, 0);
    EXPECT_TRUE(taken.actions().isEmpty());
}

TEST_F(MenuTest, PastedLineEndsBecomeTheDocumentsOwn)
{
    struct Case {
        const char *document;
        const char *clip;
        const char *want;
    } cases[] = {
        {"x\r\ny", "a\r\rb", "a\r\nb"},
        {"x\r\ny", "a\nb\rc", "a\r\nb\r\nc"},
        {"x\ry", "a\r\nb\nc", "a\rb\rc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clip);
        field->Text(QString::fromLatin1(c.document));
        field->changeSelection(0, 0, false);
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.clip));
        field->Paste();
        EXPECT_EQ(field->Text(), QString::fromLatin1(c.want) + QString::fromLatin1(c.document));
    }
}

TEST_F(MenuTest, CopiedMotionsPasteThroughTheHook)
{
    field->Text("");
    auto *data = new QMimeData;
    data->setData("MyMO", "name<-- / -->1<-- / -->pose");
    QGuiApplication::clipboard()->setMimeData(data);
    field->Paste();
    EXPECT_EQ(field->Text(), "");  // no converter installed: nothing to insert

    field->MotionPasteHook = [](const QMimeData &d, QString &program) {
        if (!d.hasFormat("MyMO"))
            return false;
        program = ";pose\r\nMOVE(1)\r\n";
        return true;
    };
    field->Paste();
    EXPECT_EQ(field->Text(), ";pose\r\nMOVE(1)\r\n");
}
