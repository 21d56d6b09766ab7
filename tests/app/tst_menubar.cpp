// The menu bar: its items, texts and shortcuts, the dispatch chain (focused control, its
// window, then the application object) and the enabling that shortcuts follow.

#include "app/App.h"
#include "app/LocalizeModule.h"
#include "app/MenuBar1.h"
#include "app/MenuHandler.h"
#include "app/WindowAccessors.h"
#include "platform/Ui.h"

#include <QAction>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHash>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

using namespace LocalizeModule;

// Lists every item by object name, with its expected text, its first shortcut in portable text and
// the object name of the menu holding it.
TEST(MenuBar, ItemsTextsAndShortcuts)
{
    struct Row {
        const char *name;
        QString text;
        QString shortcut;  // portable text, "" for none
        const char *menu;
    } rows[] = {
        {"FilePoseEditor", kPoseEditor(), "", "FileOpen"},
        {"FileMotionEditor", kMotionEditor(), "", "FileOpen"},
        {"FileProgramEditor", kProgramEditor(), "", "FileOpen"},
        {"FileClose", kClose(), "Ctrl+W", "FileMenu"},
        {"FileSave", kSave(), "Ctrl+S", "FileMenu"},
        {"FileImport", kImportP(), "", "FileMenu"},
        {"FileExport", kExportP(), "", "FileMenu"},
        {"FilePageSetup", kPageSetupP(), "Ctrl+Shift+P", "FileMenu"},
        {"FilePrint", kPrintP(), "Ctrl+P", "FileMenu"},
        {"FileQuit", QStringLiteral("Quit"), "Ctrl+Q", "FileMenu"},  // no translation: English
        {"EditUndo", kUndo(), "Ctrl+Z", "EditMenu"},
        {"EditRedo", kRedo(), "Ctrl+Shift+Z", "EditMenu"},
        {"EditCut", kCut(), "Ctrl+X", "EditMenu"},
        {"EditCopy", kCopy(), "Ctrl+C", "EditMenu"},
        {"EditPaste", kPaste(), "Ctrl+V", "EditMenu"},
        {"EditClear", kClear(), "", "EditMenu"},
        {"EditSelectAll", kSelectAll(), "Ctrl+A", "EditMenu"},
        {"EditDuplicate", QStringLiteral("Duplicate"), "Ctrl+D", "EditMenu"},
        {"FindFind", kFind1(), "Ctrl+F", "EditFind"},
        {"FindFindNext", kFindNext(), "Ctrl+G", "EditFind"},
        {"FindReplace", kReplace(), "Ctrl+=", "EditFind"},
        {"FindReplaceFindNext", kReplaceFindNext(), "Ctrl+Shift+=", "EditFind"},
        {"EditSyntaxColor", kSyntaxColor(), "", "EditMenu"},
        {"EditSetPoseAsHOME", kSetPoseAsHome(), "", "EditMenu"},
        {"ToolMotionAddMenu", kAdd(), "", "ToolMenu"},
        {"ToolMotionOverwriteMenu", kOverwrite(), "", "ToolMenu"},
        {"ToolMotionPoseMenu", kPose(), "", "ToolMenu"},
        {"ToolProgramCheckMenu", kCheck(), "Ctrl+K", "ToolMenu"},
        {"ToolExecuteMenu", kExecute(), "Ctrl+R", "ToolMenu"},
        {"ToolStopMenu", kStop(), "", "ToolMenu"},
        {"ToolPoseTorqueONMenu", kTorqueON(), "", "ToolMenu"},
        {"ToolPoseTorqueOFFMenu", kTorqueOFF(), "", "ToolMenu"},
        {"ToolPoseHomeMenu", kHome(), "", "ToolMenu"},
        {"ToolPoseReadMenu", kRead(), "", "ToolMenu"},
        {"ToolPoseTeachingMenu", kTeaching(), "", "ToolMenu"},
        {"ToolPoseOnlineMenu", kOnline(), "", "ToolMenu"},
        {"HelpAboutZorvaneMenu", kAboutZorvane(), "", "HelpMenu"},
        {"HelpSetupMenu", kSetUpM(), "", "HelpMenu"},
        {"HelpShowZorvaneWebpage", kShowZorvaneWebpage(), "", "HelpMenu"},
        {"HelpShowKELMORAblog", kShowKELMORAblog(), "", "HelpMenu"},
    };
    // The menu bar is a process-wide instance, and its items are found by object name.
    MenuBar1 *bar = MenuBar1::instance();
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        QAction *a = bar->item(QString::fromLatin1(r.name));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), r.text);
        // shortcut() gives only the first key sequence, so an item's extra sequences are checked
        // on their own, as FindReplaceFindNext is below.
        EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText), r.shortcut);
        bool inMenu = false;
        // associatedObjects() lists every widget the action was added to. At least one of them
        // must carry the expected menu's name, and the || keeps the flag set once it matches.
        for (QObject *w : a->associatedObjects())
            inMenu = inMenu || w->objectName() == QLatin1String(r.menu);
        EXPECT_TRUE(inMenu);
    }
    // Shift+= arrives as "+" on most keyboards; both reach Replace and Find Next.
    EXPECT_TRUE(bar->item("FindReplaceFindNext")->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Plus)));

    // The menus must come in this order, each titled with its localized constant.
    QStringList menus;
    for (QMenu *m : bar->menus())
        menus << m->objectName() + "=" + m->title();
    EXPECT_EQ(menus, (QStringList{"FileMenu=" + kFile(), "EditMenu=" + kEdit(), "ToolMenu=" + kTool(),
                                  "HelpMenu=" + kHelp()}));
    // Separators are collected in items() order, so the expected list fixes both their names and
    // their order, including the two named UntitledMenu.
    QStringList separators;
    for (QAction *a : bar->items())
        if (a->isSeparator())
            separators << a->objectName();
    EXPECT_EQ(separators, (QStringList{"UntitledSeparator2", "UntitledSeparator3", "UntitledSeparator5",
                                       "UntitledSeparator0", "UntitledMenu1", "UntitledMenu0", "UntitledSeparator",
                                       "UntitledSeparator1", "UntitledSeparator4", "ToolMotionSep", "ToolPoseSep1",
                                       "ToolPoseSep2", "ToolPoseSep3", "ToolPoseSep4"}));
}

// Each free accessor must return the item whose object name matches its table entry. The count of
// 23 catches an entry dropped from the table, and an unknown name must give nullptr.
TEST(MenuBar, TheTwentyThreeAccessorsFindTheirItems)
{
    const std::pair<const char *, QAction *(*)()> accessors[] = {
        {"FileSave", FileSave}, {"FileImport", FileImport}, {"FileExport", FileExport}, {"EditUndo", EditUndo},
        {"EditRedo", EditRedo}, {"EditCut", EditCut}, {"EditCopy", EditCopy}, {"EditPaste", EditPaste},
        {"EditClear", EditClear}, {"EditSelectAll", EditSelectAll}, {"EditDuplicate", EditDuplicate},
        {"ToolMotionAddMenu", ToolMotionAddMenu}, {"ToolMotionOverwriteMenu", ToolMotionOverwriteMenu},
        {"ToolMotionPoseMenu", ToolMotionPoseMenu}, {"ToolProgramCheckMenu", ToolProgramCheckMenu},
        {"ToolExecuteMenu", ToolExecuteMenu}, {"ToolStopMenu", ToolStopMenu},
        {"ToolPoseTorqueONMenu", ToolPoseTorqueONMenu}, {"ToolPoseTorqueOFFMenu", ToolPoseTorqueOFFMenu},
        {"ToolPoseHomeMenu", ToolPoseHomeMenu}, {"ToolPoseReadMenu", ToolPoseReadMenu},
        {"ToolPoseTeachingMenu", ToolPoseTeachingMenu}, {"ToolPoseOnlineMenu", ToolPoseOnlineMenu},
    };
    EXPECT_EQ(std::size(accessors), 23u);
    for (const auto &[name, accessor] : accessors) {
        SCOPED_TRACE(name);
        // Asserting first means the objectName() call below never runs on a null pointer.
        ASSERT_NE(accessor(), nullptr);
        EXPECT_EQ(accessor()->objectName(), QString::fromLatin1(name));
    }
    EXPECT_EQ(MenuBar1::instance()->item("NoSuchItem"), nullptr);
}

// A language's catalogue of interface texts, as an installed translation brings it.
class Catalogue : public QTranslator {
public:
    // Holds the catalogue as a map from source key to text.
    explicit Catalogue(QHash<QByteArray, QString> texts) : mTexts(std::move(texts)) {}
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // QHash::value gives a null QString for an absent key, and other contexts also get a null
        // string, so anything not listed falls back to its default.
        return QByteArray(context) == "LocalizeModule" ? mTexts.value(source) : QString();
    }

private:
    QHash<QByteArray, QString> mTexts;
};

// The menu bar names its items once, as it is built, so each language gets a process of
// its own (started afresh even when the whole program runs).
TEST(MenuBar, TheQuitItemSpeaksTheInterfaceLanguage)
{
    // Each case gives the default locale to set, the catalogue's entries and the text the Quit
    // item must show.
    struct Case {
        const char *locale;
        QHash<QByteArray, QString> catalogue;
        QString expected;
    } cases[] = {
        // Japanese catalogues need not name the item: it reads as it always has there.
        {"ja_JP", {{"LocalizeModule.kCancel", QStringLiteral("キャンセル")}}, QStringLiteral("終了")},
        {"ja_JP",
         {{"LocalizeModule.kCancel", QStringLiteral("キャンセル")}, {"LocalizeModule.kQuit", QStringLiteral("終了")}},
         QStringLiteral("終了")},
        {"de_DE",
         {{"LocalizeModule.kCancel", QStringLiteral("Abbrechen")}, {"LocalizeModule.kQuit", QStringLiteral("Beenden")}},
         QStringLiteral("Beenden")},
        // A system language without a catalogue shows the English interface.
        {"ja_JP", {}, QStringLiteral("Quit")},
    };
    // The threadsafe style runs each EXPECT_EXIT body in a freshly started copy of the test
    // binary, so the menu bar is built from scratch under that case's locale and catalogue.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale);
        // The child exits 0 only when both the text and the shortcut match. Its stderr line must
        // also contain "shortcut:Ctrl+Q", and the line shows the actual text when the check fails.
        // The catalogue is installed only when it has entries, so the last case runs with no
        // translator.
        EXPECT_EXIT(
            {
                QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
                Catalogue catalogue(c.catalogue);
                if (!c.catalogue.isEmpty())
                    QCoreApplication::installTranslator(&catalogue);
                const QAction *quit = MenuBar1::instance()->item(QStringLiteral("FileQuit"));
                const QString shortcut = quit->shortcut().toString(QKeySequence::PortableText);
                std::fprintf(stderr, "text:%s shortcut:%s\n", qPrintable(quit->text()), qPrintable(shortcut));
                std::exit(quit->text() == c.expected && shortcut == QLatin1String("Ctrl+Q") ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "shortcut:Ctrl\\+Q");
    }
}

// A window and a focused control, each of which may take items.
struct Recorder {
    // log is shared with the fixture; who labels the entries; takes lists the items accepted;
    // enables lists the items switched on when the handler is asked to enable.
    QStringList *log;
    QString who;
    QStringList takes;
    QStringList enables;
    // Returns false for items not listed, which lets dispatch move on down the chain. An accepted
    // item is logged as "who:item".
    bool take(const QString &item)
    {
        if (!takes.contains(item))
            return false;
        log->append(who + ":" + item);
        return true;
    }
};

// handlesMenuItem answers from the same list that menuAction uses, so enabling and dispatch agree
// about this control.
class HandlingEdit : public QLineEdit, public MenuHandler {
public:
    Recorder r;
    using QLineEdit::QLineEdit;
    bool menuAction(const QString &item) override { return r.take(item); }
    bool handlesMenuItem(const QString &item) const override { return r.takes.contains(item); }
    // Only ever enables items; it does nothing to items missing from enables.
    void enableMenuItems() override
    {
        for (const QString &e : r.enables)
            MenuBar1::instance()->item(e)->setEnabled(true);
    }
};

// The window handler answers the same way as the control and comes second in the chain.
class HandlingWindow : public QMainWindow, public MenuHandler {
public:
    Recorder r;
    bool menuAction(const QString &item) override { return r.take(item); }
    bool handlesMenuItem(const QString &item) const override { return r.takes.contains(item); }
    void enableMenuItems() override
    {
        for (const QString &e : r.enables)
            MenuBar1::instance()->item(e)->setEnabled(true);
    }
};

// Fixture: a window carrying the menu bar, with a focused line edit as its central widget. Both
// record into log, and both start out taking nothing.
class DispatchTest : public ::testing::Test {
protected:
    QStringList log;
    HandlingWindow window;
    HandlingEdit *edit = nullptr;

    void SetUp() override
    {
        App::_NewAppInstance();
        window.r = {&log, "window", {}, {}};
        // Puts the shared menus on this window's bar, so shortcuts typed in the window reach the
        // chain.
        MenuBar1::instance()->installOn(window.menuBar());
        edit = new HandlingEdit(&window);
        edit->r = {&log, "control", {}, {}};
        window.setCentralWidget(edit);
        window.show();
        QApplication::setActiveWindow(&window);
        edit->setFocus();
        // Activation and focus are awaited because dispatch starts at the focused control; without
        // them the key clicks and triggers below could miss the edit.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(QTest::qWaitFor([this] { return edit->hasFocus(); }));
    }
};

// Both handlers take EditCopy, but the control wins, so the window never logs it. FileClose falls
// through to the window. Neither handler takes FilePoseEditor, so it reaches the application,
// which opens the pose window through the accessor registered here.
TEST_F(DispatchTest, TheFocusedControlComesFirstThenItsWindowThenTheApplication)
{
    int poseOpened = 0;
    // Replaces the pose window factory with one that counts its calls and returns nullptr, so no
    // real window is made.
    WindowAccessors::set(WindowAccessors::Window::Pose, [&]() -> QWidget * {
        ++poseOpened;
        return nullptr;
    });
    edit->r.takes = {"EditCopy"};
    window.r.takes = {"EditCopy", "FileClose"};
    MenuBar1::instance()->enableMenuItems();  // as before a menu opens

    MenuBar1::instance()->item("EditCopy")->trigger();
    MenuBar1::instance()->item("FileClose")->trigger();
    MenuBar1::instance()->item("FilePoseEditor")->trigger();
    EXPECT_FALSE(MenuBar1::instance()->dispatch("EditDuplicate"));  // nobody takes it

    EXPECT_EQ(log, (QStringList{"control:EditCopy", "window:FileClose"}));
    EXPECT_EQ(poseOpened, 1);
}

// FindReplace and FindReplaceFindNext reach the window when it merely takes them, with no enabler
// naming them. Ctrl+S needs the window's enabler to list FileSave. The second Ctrl+S shows that
// the enabling runs again at the key press, and once it has, the same shortcut is dispatched.
TEST_F(DispatchTest, ShortcutsReachTheChainAndFollowTheEnabling)
{
    window.r.takes = {"FindReplace", "FindReplaceFindNext", "FileSave"};
    // Ctrl+= reaches FindReplace, and Ctrl with the plus key reaches FindReplaceFindNext through
    // its extra shortcut.
    QTest::keyClick(edit, Qt::Key_Equal, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Plus, Qt::ControlModifier);
    // The window can take FileSave, but no enabler turned it on: the shortcut does nothing.
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(log, (QStringList{"window:FindReplace", "window:FindReplaceFindNext"}));
    EXPECT_FALSE(FileSave()->isEnabled());

    window.r.enables = {"FileSave"};
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(log.last(), QStringLiteral("window:FileSave"));
    EXPECT_TRUE(FileSave()->isEnabled());
}

// Enabling follows the chain. The control's EditCut and the window's ToolExecuteMenu turn on;
// EditPaste, taken by nobody, stays off; the About item is on with neither handler taking it.
// Running the pass again after the control drops EditCut turns EditCut off, so each pass
// recomputes the state instead of only adding to it.
TEST_F(DispatchTest, ItemsAreEnabledWhenSomeoneInTheChainTakesThem)
{
    edit->r.takes = {"EditCut"};
    window.r.takes = {"ToolExecuteMenu"};
    MenuBar1::instance()->enableMenuItems();
    EXPECT_TRUE(EditCut()->isEnabled());
    EXPECT_TRUE(ToolExecuteMenu()->isEnabled());
    EXPECT_FALSE(EditPaste()->isEnabled());
    EXPECT_TRUE(MenuBar1::instance()->item("HelpAboutZorvaneMenu")->isEnabled());  // the application's
    EXPECT_FALSE(FileSave()->isEnabled());

    edit->r.takes.clear();
    MenuBar1::instance()->enableMenuItems();
    EXPECT_FALSE(EditCut()->isEnabled());
}

} // namespace

// Stands in for the desktop's web browser.
class FakeBrowser : public QObject {
    Q_OBJECT
public:
    // Each URL passed to open, in the order received.
    QList<QUrl> opened;
public slots:
    // A slot, because QDesktopServices::setUrlHandler calls the handler method by its name.
    void open(const QUrl &url) { opened << url; }
};

// With a handler for https, each web item opens its App URL exactly once and shows no message.
// With the handler removed, only the offscreen platform goes on: menuAction still returns true and
// shows one message containing the address. GTEST_SKIP ends the whole test, not just the current
// item.
TEST(MenuBar, TheWebPageItemsOpenTheirPagesOrGiveTheAddress)
{
    QStringList messages;
    // Collects the texts that would be shown to the user, so they can be counted.
    Platform::setMessageHook([&](const QString &text) { messages << text; });
    const struct {
        const char *item;
        QUrl url;
    } items[] = {{"HelpShowZorvaneWebpage", App::webPageUrl()}, {"HelpShowKELMORAblog", App::blogUrl()}};
    for (const auto &c : items) {
        SCOPED_TRACE(c.item);
        FakeBrowser browser;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
        messages.clear();
        EXPECT_TRUE(App::instance()->menuAction(QString::fromLatin1(c.item)));
        EXPECT_EQ(browser.opened, QList<QUrl>{c.url});
        EXPECT_TRUE(messages.isEmpty());

        // No browser: the user is told, with the address to open by hand.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            GTEST_SKIP() << "a real desktop would open its web browser";
        messages.clear();
        EXPECT_TRUE(App::instance()->menuAction(QString::fromLatin1(c.item)));
        ASSERT_EQ(messages.size(), 1);
        // Prints the message so a failure shows what was said.
        EXPECT_TRUE(messages[0].contains(c.url.toString())) << messages[0].toStdString();
    }
    // Clears the hook, so the lambda referring to this test's local list is not kept after the
    // test.
    Platform::setMessageHook({});
}

#include "tst_menubar.moc"
