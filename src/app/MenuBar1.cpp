/*
 * Builds one application-wide set of four menus (File, Edit, Tool, Help) and routes each menu
 * command, by the item's object name, along a chain of handlers until one accepts it. The
 * singleton constructor builds the menus in order and then keeps every item's enabled state
 * current: it recomputes them when a menu is about to show, when focus moves, and before a Ctrl
 * shortcut is matched. Each pass first enables a plain item if any handler in the chain handles
 * its name, then lets each handler adjust states itself. The free functions at the end fetch
 * single items by name so other code can set their state.
 */
#include "app/MenuBar1.h"

#include "app/App.h"
#include "app/LocalizeModule.h"
#include "app/MenuHandler.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace {

// The chain a menu command travels: focused control and its parents, the active window,
// then the application object.
QList<MenuHandler *> handlerChain()
{
    // Order matters: dispatch gives the first entry the first chance, so the focused control comes
    // before its window, and the window before the application.
    QList<MenuHandler *> chain;
    auto add = [&](QObject *o) {
        // The contains check keeps one entry per handler; the active window is usually the same
        // object the focus walk already reached. A null or non-handler object fails the
        // dynamic_cast and is skipped.
        if (auto *h = dynamic_cast<MenuHandler *>(o); h && !chain.contains(h))
            chain.append(h);
    };
    for (QObject *o = QApplication::focusWidget(); o; o = o->parent()) {
        add(o);
        // Stopping after the first window keeps a dialog's parent windows out of the chain; the
        // walk ends at the focused control's own window.
        if (o->isWidgetType() && static_cast<QWidget *>(o)->isWindow())
            break;
    }
    if (QWidget *window = QApplication::activeWindow())
        add(window);
    add(App::instance());
    return chain;
}

// Turns the "Cmd+" spelling used in the menu tables into Qt's portable form, e.g. "Cmd+Shift+Z"
// becomes "Ctrl+Shift+Z". Any other text, including an empty string, passes through unchanged.
QKeySequence cmd(const QString &shortcut)
{
    QString s = shortcut;
    s.replace(QStringLiteral("Cmd+"), QStringLiteral("Ctrl+"));
    return QKeySequence(s);
}

// Nothing on this desktop renames the quit item for the user's language, so the menu
// bar names it in the language the interface shows: a Japanese interface has always read
// "終了" here, any other one its own word for Quit.
QString quitText()
{
    if (LocalizeModule::interfaceLanguage() == QLatin1String("ja"))
        return QStringLiteral("終了");
    return LocalizeModule::kQuit();
}

} // namespace

MenuBar1 *MenuBar1::instance()
{
    // Built on first use and never deleted, so every caller shares the same menus and handler
    // state.
    static MenuBar1 *bar = new MenuBar1;
    return bar;
}

MenuBar1::MenuBar1()
{
    setObjectName(QStringLiteral("MenuBar1"));
    // The order of these four calls sets the order of the menus in mMenus, and so their
    // left-to-right order when installed on a bar.
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
    // Only the top-level menus are connected here; addSubmenu connects each submenu as it is
    // created.
    for (QMenu *menu : std::as_const(mMenus))
        connect(menu, &QMenu::aboutToShow, this, &MenuBar1::enableMenuItems);
    connect(qApp, &QApplication::focusChanged, this, &MenuBar1::enableMenuItems);
    // A disabled action swallows its shortcut: bring the states up to date first.
    qApp->installEventFilter(this);
}

// The filter only watches: it always returns the base result, so no event is consumed here.
bool MenuBar1::eventFilter(QObject *watched, QEvent *event)
{
    // Every menu shortcut holds Ctrl: plain typing costs nothing here.
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() &&
        static_cast<QKeyEvent *>(event)->modifiers().testFlag(Qt::ControlModifier))
        enableMenuItems();
    return QObject::eventFilter(watched, event);
}

QMenu *MenuBar1::addMenu(const QString &name, const QString &text)
{
    // The menu is created without a parent and is kept only through mMenus.
    auto *menu = new QMenu(text);
    menu->setObjectName(name);
    // The menu action carries the same name, so the entry that stands for the menu on a bar can be
    // found by name as well.
    menu->menuAction()->setObjectName(name);
    mMenus.append(menu);
    return menu;
}

QAction *MenuBar1::addItem(QMenu *menu, const QString &name, const QString &text, const QString &shortcut,
                           bool autoEnable)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(name);
    if (!shortcut.isEmpty())
        action->setShortcut(cmd(shortcut));
    // A manual item is switched off on every enabling pass, and only a handler's own
    // enableMenuItems can switch it back on.
    if (!autoEnable)
        mManualEnable.append(action);
    // The name is captured by value, so the triggered item is dispatched by its object name.
    // Whether any handler took the command is not used.
    connect(action, &QAction::triggered, this, [this, name] { dispatch(name); });
    return action;
}

QMenu *MenuBar1::addSubmenu(QMenu *menu, const QString &name, const QString &text)
{
    // The submenu's action is placed in the parent's action list, which is how items() reaches the
    // submenu's entries.
    QMenu *sub = menu->addMenu(text);
    sub->setObjectName(name);
    sub->menuAction()->setObjectName(name);
    connect(sub, &QMenu::aboutToShow, this, &MenuBar1::enableMenuItems);
    return sub;
}

QAction *MenuBar1::addSeparator(QMenu *menu, const QString &name)
{
    QAction *separator = menu->addSeparator();
    separator->setObjectName(name);
    return separator;
}

void MenuBar1::Untitled0()
{
    using namespace LocalizeModule;
    QMenu *m = addMenu(QStringLiteral("FileMenu"), kFile());
    QMenu *open = addSubmenu(m, QStringLiteral("FileOpen"), kOpen());
    addItem(open, QStringLiteral("FilePoseEditor"), kPoseEditor());
    addItem(open, QStringLiteral("FileMotionEditor"), kMotionEditor());
    addItem(open, QStringLiteral("FileProgramEditor"), kProgramEditor());
    addItem(m, QStringLiteral("FileClose"), kClose(), QStringLiteral("Cmd+W"));
    addSeparator(m, QStringLiteral("UntitledSeparator2"));
    addItem(m, QStringLiteral("FileSave"), kSave(), QStringLiteral("Cmd+S"), false);
    addSeparator(m, QStringLiteral("UntitledSeparator3"));
    addItem(m, QStringLiteral("FileImport"), kImportP());
    addItem(m, QStringLiteral("FileExport"), kExportP());
    addSeparator(m, QStringLiteral("UntitledSeparator5"));
    addItem(m, QStringLiteral("FilePageSetup"), kPageSetupP(), QStringLiteral("Cmd+Shift+P"));
    addItem(m, QStringLiteral("FilePrint"), kPrintP(), QStringLiteral("Cmd+P"));
    addSeparator(m, QStringLiteral("UntitledSeparator0"));
    QAction *quit = addItem(m, QStringLiteral("FileQuit"), quitText(), QStringLiteral("Cmd+Q"));
    // The quit role lets platforms that keep Quit in a system application menu move the item
    // there.
    quit->setMenuRole(QAction::QuitRole);
}

void MenuBar1::Untitled1()
{
    using namespace LocalizeModule;
    QMenu *m = addMenu(QStringLiteral("EditMenu"), kEdit());
    addItem(m, QStringLiteral("EditUndo"), kUndo(), QStringLiteral("Cmd+Z"));
    addItem(m, QStringLiteral("EditRedo"), kRedo(), QStringLiteral("Cmd+Shift+Z"));
    addSeparator(m, QStringLiteral("UntitledMenu1"));
    addItem(m, QStringLiteral("EditCut"), kCut(), QStringLiteral("Cmd+X"));
    addItem(m, QStringLiteral("EditCopy"), kCopy(), QStringLiteral("Cmd+C"));
    addItem(m, QStringLiteral("EditPaste"), kPaste(), QStringLiteral("Cmd+V"));
    addItem(m, QStringLiteral("EditClear"), kClear());
    addSeparator(m, QStringLiteral("UntitledMenu0"));
    addItem(m, QStringLiteral("EditSelectAll"), kSelectAll(), QStringLiteral("Cmd+A"));
    addItem(m, QStringLiteral("EditDuplicate"), kDuplicate(), QStringLiteral("Cmd+D"));
    addSeparator(m, QStringLiteral("UntitledSeparator"));
    QMenu *find = addSubmenu(m, QStringLiteral("EditFind"), kFind());
    addItem(find, QStringLiteral("FindFind"), kFind1(), QStringLiteral("Cmd+F"));
    addItem(find, QStringLiteral("FindFindNext"), kFindNext(), QStringLiteral("Cmd+G"));
    addItem(find, QStringLiteral("FindReplace"), kReplace(), QStringLiteral("Cmd+="));
    // No shortcut string is passed here, so the two sequences set just below are the item's only
    // shortcuts.
    QAction *replaceNext = addItem(find, QStringLiteral("FindReplaceFindNext"), kReplaceFindNext());
    // Shift+= arrives as "+" on most layouts.
    replaceNext->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal),
                               QKeySequence(Qt::CTRL | Qt::Key_Plus)});
    addSeparator(m, QStringLiteral("UntitledSeparator1"));
    addItem(m, QStringLiteral("EditSyntaxColor"), kSyntaxColor());
    addSeparator(m, QStringLiteral("UntitledSeparator4"));
    addItem(m, QStringLiteral("EditSetPoseAsHOME"), kSetPoseAsHome());
}

void MenuBar1::Untitled2()
{
    using namespace LocalizeModule;
    QMenu *m = addMenu(QStringLiteral("ToolMenu"), kTool());
    addItem(m, QStringLiteral("ToolMotionAddMenu"), kAdd());
    addItem(m, QStringLiteral("ToolMotionOverwriteMenu"), kOverwrite());
    addItem(m, QStringLiteral("ToolMotionPoseMenu"), kPose());
    addSeparator(m, QStringLiteral("ToolMotionSep"));
    addItem(m, QStringLiteral("ToolProgramCheckMenu"), kCheck(), QStringLiteral("Cmd+K"));
    addItem(m, QStringLiteral("ToolExecuteMenu"), kExecute(), QStringLiteral("Cmd+R"));
    addItem(m, QStringLiteral("ToolStopMenu"), kStop());
    addSeparator(m, QStringLiteral("ToolPoseSep1"));
    addItem(m, QStringLiteral("ToolPoseTorqueONMenu"), kTorqueON());
    addItem(m, QStringLiteral("ToolPoseTorqueOFFMenu"), kTorqueOFF());
    addSeparator(m, QStringLiteral("ToolPoseSep2"));
    addItem(m, QStringLiteral("ToolPoseHomeMenu"), kHome());
    addItem(m, QStringLiteral("ToolPoseReadMenu"), kRead());
    addSeparator(m, QStringLiteral("ToolPoseSep3"));
    addItem(m, QStringLiteral("ToolPoseTeachingMenu"), kTeaching());
    addSeparator(m, QStringLiteral("ToolPoseSep4"));
    addItem(m, QStringLiteral("ToolPoseOnlineMenu"), kOnline());
}

void MenuBar1::Untitled3()
{
    using namespace LocalizeModule;
    QMenu *m = addMenu(QStringLiteral("HelpMenu"), kHelp());
    // The about and preferences roles let a platform move these items to its application menu.
    addItem(m, QStringLiteral("HelpAboutZorvaneMenu"), kAboutZorvane())->setMenuRole(QAction::AboutRole);
    addItem(m, QStringLiteral("HelpSetupMenu"), kSetUpM())->setMenuRole(QAction::PreferencesRole);
    addItem(m, QStringLiteral("HelpShowZorvaneWebpage"), kShowZorvaneWebpage());
    addItem(m, QStringLiteral("HelpShowKELMORAblog"), kShowKELMORAblog());
}

void MenuBar1::installOn(QMenuBar *bar) const
{
    // The same QMenu objects are added, not copies.
    for (QMenu *menu : mMenus)
        bar->addMenu(menu);
}

QList<QAction *> MenuBar1::items() const
{
    QList<QAction *> all;
    // std::function lets the lambda call itself for nested submenus. The list is built depth-first
    // in menu order and includes separators and submenu actions.
    std::function<void(QMenu *)> walk = [&](QMenu *menu) {
        const auto actions = menu->actions();
        for (QAction *a : actions) {
            all.append(a);
            if (a->menu())
                walk(a->menu());
        }
    };
    for (QMenu *menu : mMenus)
        walk(menu);
    return all;
}

QAction *MenuBar1::item(const QString &name) const
{
    // The list is rebuilt on every call, so each lookup walks every menu. The first match in menu
    // order wins, and an unknown name yields nullptr.
    const QList<QAction *> all = items();
    for (QAction *a : all)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

// Returns true as soon as one handler's menuAction accepts the item, so later handlers never see
// it. Returns false when no handler does, and the command is dropped.
bool MenuBar1::dispatch(const QString &item)
{
    const QList<MenuHandler *> chain = handlerChain();
    for (MenuHandler *h : chain)
        if (h->menuAction(item))
            return true;
    return false;
}

void MenuBar1::enableMenuItems()
{
    const QList<MenuHandler *> chain = handlerChain();
    const QList<QAction *> all = items();
    for (QAction *a : all) {
        // Separators and submenu entries keep whatever state they already have.
        if (a->isSeparator() || a->menu())
            continue;
        bool on = false;
        // An item is on if any handler says it handles the name; the || stops asking once one has.
        // For example, FileSave is registered as manual, so it is always set off here, whatever
        // the handlers report.
        if (!mManualEnable.contains(a)) {
            for (MenuHandler *h : chain)
                on = on || h->handlesMenuItem(a->objectName());
        }
        a->setEnabled(on);
    }
    // The window's enabler first, then the focused control's, so the control has the
    // last word on its own items.
    for (auto it = chain.crbegin(); it != chain.crend(); ++it)
        (*it)->enableMenuItems();
}

namespace {
// Each call searches every menu again; a name that matches nothing yields nullptr.
QAction *menuItem(const char *name)
{
    return MenuBar1::instance()->item(QString::fromLatin1(name));
}
} // namespace

// Each accessor returns the live item, so a change made through it shows at once. It can be
// overwritten by the next enabling pass.
QAction *FileSave() { return menuItem("FileSave"); }
QAction *FileImport() { return menuItem("FileImport"); }
QAction *FileExport() { return menuItem("FileExport"); }
QAction *EditUndo() { return menuItem("EditUndo"); }
QAction *EditRedo() { return menuItem("EditRedo"); }
QAction *EditCut() { return menuItem("EditCut"); }
QAction *EditCopy() { return menuItem("EditCopy"); }
QAction *EditPaste() { return menuItem("EditPaste"); }
QAction *EditClear() { return menuItem("EditClear"); }
QAction *EditSelectAll() { return menuItem("EditSelectAll"); }
QAction *EditDuplicate() { return menuItem("EditDuplicate"); }
QAction *ToolMotionAddMenu() { return menuItem("ToolMotionAddMenu"); }
QAction *ToolMotionOverwriteMenu() { return menuItem("ToolMotionOverwriteMenu"); }
QAction *ToolMotionPoseMenu() { return menuItem("ToolMotionPoseMenu"); }
QAction *ToolProgramCheckMenu() { return menuItem("ToolProgramCheckMenu"); }
QAction *ToolExecuteMenu() { return menuItem("ToolExecuteMenu"); }
QAction *ToolStopMenu() { return menuItem("ToolStopMenu"); }
QAction *ToolPoseTorqueONMenu() { return menuItem("ToolPoseTorqueONMenu"); }
QAction *ToolPoseTorqueOFFMenu() { return menuItem("ToolPoseTorqueOFFMenu"); }
QAction *ToolPoseHomeMenu() { return menuItem("ToolPoseHomeMenu"); }
QAction *ToolPoseReadMenu() { return menuItem("ToolPoseReadMenu"); }
QAction *ToolPoseTeachingMenu() { return menuItem("ToolPoseTeachingMenu"); }
QAction *ToolPoseOnlineMenu() { return menuItem("ToolPoseOnlineMenu"); }
