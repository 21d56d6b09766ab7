// The Edit menu through the application's dispatch, its enabler, the contextual menu and
// the clipboard.
#include "FieldFixture.h"

#include "app/MenuBar1.h"
#include "platform/Ui.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>

// Each test starts with the menu bar created, the field asserted to hold the focus the dispatch
// tests assume, and "clip" on the clipboard. The clipboard value shows whether a command wrote to
// it.
class MenuTest : public FieldTest {
protected:
    void SetUp() override
    {
        FieldTest::SetUp();
        MenuBar1::instance();
        ASSERT_EQ(QApplication::focusWidget(), field.get());
        QGuiApplication::clipboard()->setText("clip");
    }
    // Returns whether the menu bar handled the named item.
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

    // The clock moves before each changing command so that each one becomes its own undo step.
    gTestTicks += 10;
    EXPECT_TRUE(dispatch("EditCut"));
    EXPECT_EQ(field->Text(), " two");
    EXPECT_EQ(clipboard(), "one");

    field->changeSelection(4, 0, false);
    gTestTicks += 10;
    // The caret at 4 is the end of " two", so "one" is appended there and the caret ends at 7.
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
    // Cut and Copy with nothing selected still count as handled, but they neither write the
    // clipboard nor change the text.
    EXPECT_TRUE(dispatch("EditCut"));
    EXPECT_EQ(clipboard(), "clip");
    EXPECT_EQ(field->Text(), "abc");
    EXPECT_TRUE(dispatch("EditCopy"));
    EXPECT_EQ(clipboard(), "clip");
}

TEST_F(MenuTest, EnablerFollowsSelectionTextAndClipboard)
{
    // The spy counts EnableMenuItems signals emitted while the field updates the items.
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
    // Paste stays enabled because the clipboard still holds "clip", even though the text is empty.
    // After the clipboard is cleared below, only Paste is disabled.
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
    // Paste stays enabled for a read-only field. Using it beeps exactly once and leaves the text
    // unchanged.
    EXPECT_TRUE(EditPaste()->isEnabled());
    const int beeps = Platform::beepCount();
    dispatch("EditPaste");
    EXPECT_EQ(field->Text(), "abc");
    EXPECT_EQ(Platform::beepCount(), beeps + 1);
}

TEST_F(MenuTest, ContextualMenuAppendsTheEditItemsAfterTheOwnersOwn)
{
    QMenu plain;
    // With no owner handler, the call returns true and the menu gets the five edit items plus one
    // separator.
    EXPECT_TRUE(field->Event_ConstructContextualMenu(&plain, 0, 0));
    QStringList names;
    for (QAction *a : plain.actions())
        names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(names, QStringList({"EditCut", "EditCopy", "EditPaste", "EditClear", "-", "EditSelectAll"}));

    QMenu owned;
    // An owner that adds its own item and returns false gets a separator and the six edit entries
    // after it: 1 + 1 + 6 = 8.
    field->events.ConstructContextualMenu = [](QMenu *base, int, int) {
        base->addAction("Template");
        return false;
    };
    field->Event_ConstructContextualMenu(&owned, 0, 0);
    ASSERT_EQ(owned.actions().size(), 8);
    EXPECT_TRUE(owned.actions().at(1)->isSeparator());

    QMenu taken;
    // An owner that returns true keeps the menu to itself, and no edit items are added.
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
    // setMimeData gives the data to the clipboard, which owns it from then on. Data in the motion
    // format alone inserts nothing without a converter.
    auto *data = new QMimeData;
    data->setData("MyMO", "name<-- / -->1<-- / -->pose");
    QGuiApplication::clipboard()->setMimeData(data);
    field->Paste();
    EXPECT_EQ(field->Text(), "");  // no converter installed: nothing to insert

    // The converter declines data without its format. Otherwise it writes the program text that
    // Paste then inserts.
    field->MotionPasteHook = [](const QMimeData &d, QString &program) {
        if (!d.hasFormat("MyMO"))
            return false;
        program = ";pose\r\nMOVE(1)\r\n";
        return true;
    };
    field->Paste();
    EXPECT_EQ(field->Text(), ";pose\r\nMOVE(1)\r\n");
}

// Clipboards of line breaks alone, and how many line ends each pastes as: two CRs in a row
// still make one.
struct LineBreakClip {
    // The number of line ends each clipboard pastes as. For example, "\n\r\n\r\r" is LF, CR LF and
    // then two CRs counted as one, which makes 3.
    const char *text;
    int lineEnds;
};
constexpr LineBreakClip kLineBreakClips[] = {
    {"\r\n", 1}, {"\n", 1}, {"\r", 1}, {"\r\n\r\n", 2}, {"\n\n", 2}, {"\r\n\n\r", 3}, {"\n\r\n\r\r", 3},
    {"\r\r", 1}, {"\r\r\r", 2},
};

// A document kind with its text and its line end, which builds the expected text after a paste.
struct LineEndDocument {
    const char *kind;
    const char *text;
    const char *lineEnd;
};
constexpr LineEndDocument kLineEndDocuments[] = {
    {"CR LF", "ab\r\ncd", "\r\n"},
    {"LF", "ab\ncd", "\n"},
    {"CR", "ab\rcd", "\r"},
};

// Line breaks alone are text even where a motion converter is installed (one that takes any
// text for a motion and finds no pose in it is not asked), they replace the selection as the
// document's own line ends, and one Undo takes the paste back.
TEST_F(MenuTest, LineBreaksAlonePasteAsTheDocumentsLineEnds)
{
    int asked = 0;
    // The converter claims any clipboard and returns an empty program, and it counts how often it
    // is asked. The final count of 0 shows that text made only of line breaks never reaches it.
    const auto greedy = [&asked](const QMimeData &, QString &program) {
        ++asked;
        program.clear();
        return true;
    };
    for (const bool withConverter : {false, true}) {
        field->MotionPasteHook = withConverter ? std::function<bool(const QMimeData &, QString &)>(greedy) : nullptr;
        for (const LineEndDocument &doc : kLineEndDocuments) {
            for (const LineBreakClip &clip : kLineBreakClips) {
                // The clipboard bytes are shown as hex in the trace because they are control
                // characters.
                SCOPED_TRACE(QString("%1 document, clipboard %2, converter %3")
                                 .arg(doc.kind, QString::fromLatin1(clip.text).toUtf8().toHex(' '))
                                 .arg(withConverter)
                                 .toStdString());
                field->Text(QString::fromLatin1(doc.text));
                // The selection covers "b". The expected text is "a", the document's line end
                // repeated, then the text from offset 2. In the CR LF document with "\r\n\n\r",
                // the caret ends at 1 + 2 * 3 = 7.
                field->changeSelection(1, 1, false);
                QGuiApplication::clipboard()->setText(QString::fromLatin1(clip.text));
                gTestTicks += 10;
                EXPECT_TRUE(dispatch("EditPaste"));
                const QString rest = QString::fromLatin1(doc.text).mid(2);
                EXPECT_EQ(field->Text(), "a" + QString::fromLatin1(doc.lineEnd).repeated(clip.lineEnds) + rest);
                EXPECT_EQ(field->SelStart(), 1 + int(strlen(doc.lineEnd)) * clip.lineEnds);
                field->Undo();
                EXPECT_EQ(field->Text(), QString::fromLatin1(doc.text));
            }
        }
    }
    EXPECT_EQ(asked, 0);

    // Text with more than line breaks, and a copied motion beside line-break text, still go
    // to the converter.
    QGuiApplication::clipboard()->setText(" \r\n");
    dispatch("EditPaste");
    EXPECT_EQ(asked, 1);
    auto *data = new QMimeData;
    data->setData("MyMO", "name<-- / -->1<-- / -->pose");
    data->setText("\r\n");
    QGuiApplication::clipboard()->setMimeData(data);
    dispatch("EditPaste");
    EXPECT_EQ(asked, 2);
}

// A line end selected with Shift+Right, cut and pasted back gives the original text, in
// every kind of document and where blank lines meet; one Undo takes back only the paste.
TEST_F(MenuTest, ACutLineEndPastesBackAsItWas)
{
    const struct {
        const char *text;
        int at;
    } cases[] = {
        {"ab\r\ncd", 2}, {"ab\ncd", 2}, {"ab\rcd", 2}, {"ab\n\n\ncd", 3},
        {"ab\r\r\rcd", 3}, {"ab\r\n\r\ncd", 4}, {"ab\r\n", 2}, {"ab\n", 2}, {"\r", 0},
    };
    for (const auto &c : cases) {
        const QString original = QString::fromLatin1(c.text);
        SCOPED_TRACE(original.toUtf8().toHex(' ').toStdString());
        field->Text(original);
        field->changeSelection(c.at, 0, false);
        key(Qt::Key_Right, Qt::ShiftModifier);
        const QString lineEnd = field->SelText();
        ASSERT_TRUE(lineEnd == "\r\n" || lineEnd == "\n" || lineEnd == "\r");
        gTestTicks += 10;
        dispatch("EditCut");
        EXPECT_EQ(clipboard(), lineEnd);
        const QString cut = field->Text();
        EXPECT_EQ(cut.size(), original.size() - lineEnd.size());
        gTestTicks += 10;
        dispatch("EditPaste");
        EXPECT_EQ(field->Text(), original);
        // After the paste the caret stands just past the restored line end. The first Undo takes
        // back only the paste and the second takes back the cut.
        EXPECT_EQ(field->SelStart(), c.at + lineEnd.size());
        field->Undo();
        EXPECT_EQ(field->Text(), cut);
        field->Undo();
        EXPECT_EQ(field->Text(), original);
    }
}
