/*
 * Builds and runs the program editor window, a single window made on demand by instance(). The
 * constructor lays out the controls and connects their signals; Event_Open then reads the program
 * list, opens the transfer and settings pages, loads the completion words and places the window.
 * The left panel switches between the library list and the editor settings. The right panel
 * switches between the source editor with its result list and the transfer panel, and
 * ButtonEnableDisable picks the pages from the transfer toolbar item and the editor's dirty state.
 * Anchors keeps each control at its designed distance from its page edges, and single-shot timers
 * delay list writes, frame storing and button refreshes until changes stop. Closing asks about
 * unsaved edits first; Event_Close then stops the timers and writes the list and preferences once.
 */
#include "program/ProgramWindow.h"

#include "app/App.h"
#include "app/LocalizeModule.h"
#include "app/MenuBar1.h"
#include "app/MyPicBtnClass.h"
#include "app/WinPosClass.h"
#include "board/ControllerWindow.h"
#include "board/USBNotificationClass.h"
#include "compiler/ProgClass.h"
#include "editor/control/CustomEditField.h"
#include "editor/highlight/ColorPicker.h"
#include "editor/highlight/SyntaxColors.h"
#include "editor/highlight/TQMBModule.h"
#include "editor/find/FindWindow.h"
#include "editor/find/PaTrie.h"
#include "library/MotionClipboard.h"
#include "platform/Ui.h"
#include "program/GoBackForwardClass.h"
#include "program/ProgramWidgets.h"
#include "program/TransferBox.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

// A QPointer, so it turns null when the window is deleted after an accepted close
// (WA_DeleteOnClose). The next instance() call then builds and opens a fresh window.
QPointer<ProgramWindow> ProgramWindow::sInstance;
bool ProgramWindow::sShowCompileProgress = true;

namespace {

// Designed content area, 900 x 700 pixels. Rects below are given in these content coordinates
// unless a page translates them.
constexpr int kContentWidth = 900;
constexpr int kContentHeight = 700;
// The left panel is 240 wide. Both panels are 684 high, which leaves the bottom 16 pixels of the
// 700 for the message line at 686.
constexpr int kLeftWidth = 240;
constexpr int kPanelHeight = 684;
// The right panel starts one pixel above the content top. A window rect such as (240, 23) becomes
// (0, 24) on its page once this origin is subtracted.
const QPoint kPanel2Origin(240, -1);

// Designed sizes are points of a 72 dpi screen, that is pixels.
QFont systemFont(int size = 13)
{
    // Uses pixel size rather than point size, so a designed size of 13 is 13 screen pixels
    // whatever the screen's dpi.
    QFont f = QApplication::font();
    f.setPixelSize(size);
    return f;
}

QFont smallSystemFont(int size = 11)
{
    // Same as systemFont, only with a default of 11 pixels for labels and small controls.
    QFont f = QApplication::font();
    f.setPixelSize(size);
    return f;
}

// Every label made here is centred vertically; the caller only picks the horizontal alignment.
QLabel *makeLabel(const char *name, const QString &text, QWidget *parent, const QFont &font,
                  Qt::Alignment align = Qt::AlignLeft)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(font);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

// The picture becomes the button's backdrop and the help text its tooltip; the object name lets
// other code find the button by name.
MyPicBtnClass *makePicBtn(const char *name, const Resources::Picture &picture, const QString &help, QWidget *parent)
{
    auto *b = new MyPicBtnClass(parent);
    b->setObjectName(QLatin1String(name));
    b->setBackdrop(picture);
    b->setToolTip(help);
    return b;
}

// Returns Save unless Don't Save or Cancel was clicked. Without a cancel button, Escape falls on
// Save, so quitting can never silently drop the edits.
ProgramWindow::SaveAnswer askSaveChanges(QWidget *parent, bool withCancel)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setText(LocalizeModule::kDoyouwanttosavechanges());
    box.setInformativeText(LocalizeModule::kIfyoudontsaveyourchangeswillbelost());
    QPushButton *save = box.addButton(LocalizeModule::kSave(), QMessageBox::AcceptRole);
    QPushButton *cancel = withCancel ? box.addButton(LocalizeModule::kCancel(), QMessageBox::RejectRole) : nullptr;
    QPushButton *discard = box.addButton(LocalizeModule::kDontSave(), QMessageBox::DestructiveRole);
    box.setDefaultButton(save);
    // Escape cancels when cancelling is possible; otherwise it must not pick Don't Save.
    box.setEscapeButton(cancel ? static_cast<QAbstractButton *>(cancel) : static_cast<QAbstractButton *>(save));
    box.exec();
    // Checked first, so the destructive choice is recognised however the other two buttons are set
    // up.
    if (box.clickedButton() == discard)
        return ProgramWindow::SaveAnswer::DontSave;
    if (cancel && box.clickedButton() == cancel)
        return ProgramWindow::SaveAnswer::Cancel;
    // Any other outcome, including Escape when no cancel button exists, counts as Save.
    return ProgramWindow::SaveAnswer::Save;
}

// The menu items this window answers, checked by handlesMenuItem. The Find entries are routed to
// FindWindow inside menuAction.
const QStringList &menuItems()
{
    static const QStringList items{"EditRedo",        "EditUndo",          "FileSave",           "FilePageSetup",
                                   "FindFind",        "FindFindNext",      "FindReplace",        "FindReplaceFindNext",
                                   "EditSyntaxColor", "FileClose",         "FileImport",         "FileExport",
                                   "ToolMotionPoseMenu", "ToolProgramCheckMenu", "ToolExecuteMenu", "ToolStopMenu",
                                   "FilePrint"};
    return items;
}

} // namespace

// Replaceable hooks: the save prompt defaults to askSaveChanges, and the open and save dialogs
// start empty.
std::function<ProgramWindow::SaveAnswer(QWidget *, bool)> ProgramWindow::sSaveChangesPrompt = askSaveChanges;
std::function<QString(QWidget *)> ProgramWindow::sOpenDialog;
std::function<QString(QWidget *, const QString &)> ProgramWindow::sSaveDialog;
// Yields 0 when there is no primary screen. Event_Open takes 0 as an unknown height and keeps the
// designed size.
std::function<int()> ProgramWindow::sScreenHeight = [] {
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
};

// Ignores its argument and returns the localized text, or the built-in English text when no
// translation exists.
QString ProgramWindow::kCheckProgNoError(const QString &)
{
    return LocalizeModule::lookup("ProgramWindow.kCheckProgNoError", "Finished the check of the program! No error...");
}

// Builds one space-separated string and splits it into the completion words.
QStringList ProgramWindow::keywordList()
{
    // The 21 command words of the program language come first, before the generated variable
    // names.
    QString words = QStringLiteral("HOMESET HOMEPOS JUMP JUMPIF CALL RETURN INPUTD INPUTADC WAIT MOVE FJUMP SVREAD "
                                   "MOTORSPEED POWER TORQUESET SOUND MOTIONCALL GETSVSTATUS IRTX SDREAD SDWRITE");
    // Pads to two digits, so 5 becomes "05" and the loops below give V05 and R05.
    auto two = [](int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); };
    // V00 to V23 padded, then V120 to V127 unpadded, then R01 to R24.
    for (int i = 0; i <= 23; ++i)
        words += QStringLiteral(" V") + two(i);
    for (int i = 120; i <= 127; ++i)
        words += QStringLiteral(" V") + QString::number(i);
    for (int i = 1; i <= 24; ++i)
        words += QStringLiteral(" R") + two(i);
    return words.split(QLatin1Char(' '));
}

ProgramWindow *ProgramWindow::instance()
{
    // Creates and opens the window only when none exists; later calls return the same window until
    // it is deleted.
    if (!sInstance) {
        sInstance = new ProgramWindow;
        sInstance->Event_Open();
    }
    return sInstance;
}

bool ProgramWindow::isOpen()
{
    // True from creation until the window object is deleted, whether or not it is currently shown.
    return !sInstance.isNull();
}

ProgramWindow::ProgramWindow()
{
    // An accepted close deletes the window, and the destructor then runs Event_Close.
    setAttribute(Qt::WA_DeleteOnClose);
    // The order matters: Layout makes mContent and mAnchors, which CreateControls needs, and
    // bindEvents needs every control to exist.
    Layout();
    CreateControls();
    bindEvents();
}

ProgramWindow::~ProgramWindow()
{
    // Does nothing when closeEvent already closed the window or when Event_Open never ran.
    Event_Close();
}

void ProgramWindow::Layout()
{
    // Qt shows the "[*]" placeholder as a modified mark only while setWindowModified(true) is in
    // effect.
    setWindowTitle(LocalizeModule::kProgramEditor() + QStringLiteral("[*]"));
    setObjectName(QStringLiteral("ProgramWindow"));
    mContent = new QWidget(this);
    mContent->setObjectName(QStringLiteral("content"));
    setCentralWidget(mContent);
    // The window gets the shared menu bar rather than a menu bar of its own.
    MenuBar1::instance()->installOn(menuBar());
    mAnchors = new Anchors(this);
    // The content area starts at its designed size so the anchored rects below match it.
    mContent->resize(kContentWidth, kContentHeight);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
}

void ProgramWindow::CreateControls()
{
    mTtb = new TestToolbar(this);
    // The toolbar is added before the resize so chromeHeight can include its height.
    addToolBar(Qt::TopToolBarArea, mTtb);
    // Window height is the 700-pixel content plus the menu bar and toolbar heights.
    resize(kContentWidth, kContentHeight + chromeHeight());
    mButtonEnableDisableTimer = new QTimer(this);
    mButtonEnableDisableTimer->setObjectName(QStringLiteral("ButtonEnableDisableTimer"));
    // Single shot: each armRefresh restarts it, so a burst of edits leads to one
    // ButtonEnableDisable 500 ms after the last one.
    mButtonEnableDisableTimer->setInterval(500);
    mButtonEnableDisableTimer->setSingleShot(true);

    mPagePanel1 = new QStackedWidget(mContent);
    mPagePanel1->setObjectName(QStringLiteral("PagePanel1"));
    // Page 0 holds the program library and page 1 the editor settings.
    mPagePanel1->addWidget(new QWidget);
    mPagePanel1->addWidget(new QWidget);
    mPagePanel1->setGeometry(0, 0, kLeftWidth, kPanelHeight);
    createLibraryPane();
    createSettingsPage();

    mInfoST = makeLabel("InfoST", QStringLiteral("Messages"), mContent, smallSystemFont());
    // Locked left, right and bottom: it keeps its 16-pixel height, widens with the window and
    // stays with the bottom edge.
    mAnchors->add(mContent, QSize(kContentWidth, kContentHeight), mInfoST, QRect(241, 686, 638, 16), "LRB");
    mDoubleClickTimer = new QTimer(this);
    mDoubleClickTimer->setObjectName(QStringLiteral("DoubleClickTimer"));
    mDoubleClickTimer->setInterval(50);

    mPagePanel2 = new QStackedWidget(mContent);
    mPagePanel2->setObjectName(QStringLiteral("PagePanel2"));
    // Page 0 holds the source editor and page 1 the transfer panel.
    mPagePanel2->addWidget(new QWidget);
    mPagePanel2->addWidget(new QWidget);
    mPagePanel2->setGeometry(QRect(kPanel2Origin, QSize(kContentWidth - kLeftWidth, kPanelHeight)));
    createEditorPane();
    createTransferPanel();
    createTimers();
    // The window opens on the library list and the editor.
    mPagePanel1->setCurrentIndex(0);
    mPagePanel2->setCurrentIndex(0);
    mInfoST->raise();
    // The splitter sits on mContent over the right panel, which was created later; without raise()
    // the panel's pages would cover it.
    mTfws->raise();
}

void ProgramWindow::createLibraryPane()
{
    QWidget *page = mPagePanel1->widget(0);
    const QSize designed(kLeftWidth, kPanelHeight);
    // The list fills the page below a 24-pixel button strip and is locked to all four edges, so it
    // grows with the page.
    mPlb = new ProgramBox(page);
    mPlb->setObjectName(QStringLiteral("plb"));
    mPlb->setFont(systemFont(12));
    mAnchors->add(page, designed, mPlb, QRect(0, 24, 240, 659), "LTRB");
    mEditorSettingBtn = makePicBtn("EditorSettingBtn", Resources::fontstyle2(), LocalizeModule::kEditorSetting(), page);
    mAnchors->add(page, designed, mEditorSettingBtn, QRect(198, 5, 16, 16), "LT");
    mProgramAddBtn = makePicBtn("ProgramAddBtn", Resources::RowAddGreen(), LocalizeModule::kNewProgram(), page);
    mAnchors->add(page, designed, mProgramAddBtn, QRect(3, 5, 16, 16), "LT");
    mProgramDeleteBtn = makePicBtn("ProgramDeleteBtn", Resources::RowDeletePinck(), LocalizeModule::kDeleteProgram(), page);
    mAnchors->add(page, designed, mProgramDeleteBtn, QRect(23, 5, 16, 16), "LT");
    // Starts disabled; a program has to be chosen before one can be deleted.
    mProgramDeleteBtn->SetEnable(false);
    mListPA = new PopupArrow(page);
    mListPA->setObjectName(QStringLiteral("ListPA"));
    // The arrow at the right end of the strip; its facing is read by ButtonEnableDisable.
    mAnchors->add(page, designed, mListPA, QRect(222, 9, 10, 10), "LT");
}

void ProgramWindow::createSettingsPage()
{
    // The editor settings page. Its controls show the designed values; their work on the
    // editor comes with the source pane's tools.
    QWidget *page = mPagePanel1->widget(1);
    const QSize designed(kLeftWidth, kPanelHeight);
    // Unless told otherwise, each settings control keeps its distance from the page's right edge.
    auto place = [&](QWidget *w, QRect r, const char *locks = "R") { mAnchors->add(page, designed, w, r, locks); };
    const QFont small = smallSystemFont();
    auto *textFont = new QComboBox(page);
    textFont->setObjectName(QStringLiteral("textFont"));
    textFont->setFont(small);
    place(textFont, QRect(74, 37, 154, 20));
    place(makeLabel("StaticText2", LocalizeModule::kFontC(), page, small, Qt::AlignRight), QRect(9, 40, 60, 20));
    auto *textSize = new QComboBox(page);
    textSize->setObjectName(QStringLiteral("textSize"));
    textSize->setFont(small);
    // The first entry is "0"; the size list differs from the print size list only in lacking "6".
    textSize->addItems({"0", "8", "9", "10", "11", "12", "13", "14", "16", "18", "20", "24", "30", "36", "72"});
    place(textSize, QRect(121, 68, 105, 20));
    place(makeLabel("StaticText3", LocalizeModule::kSizeC(), page, small, Qt::AlignRight), QRect(9, 72, 107, 20));
    mBtnSyntaxColors = new QPushButton(LocalizeModule::kSyntaxColor(), page);
    mBtnSyntaxColors->setObjectName(QStringLiteral("btnSyntaxColors"));
    mBtnSyntaxColors->setFont(systemFont(11));
    place(mBtnSyntaxColors, QRect(47, 419, 164, 20));
    struct Swatch {
        const char *name;
        int top;
        const char *label;
        QString text;
        QRect labelRect;
    };
    // Each picker sits at x 191 on its row's top. The dirty-lines and line-number pickers get no
    // label here, because their labels are placed with their check boxes below.
    const Swatch swatches[] = {
        {"fieldbackColor", 166, "StaticText7", LocalizeModule::kBackColorC(), QRect(25, 167, 160, 20)},
        {"caretColor", 198, "StaticText9", LocalizeModule::kCaretColorC(), QRect(25, 199, 160, 20)},
        {"dirtyLinesColor", 264, nullptr, {}, {}},
        {"textSelectionColor", 230, "StaticText15", LocalizeModule::kSelectionColorC(), QRect(25, 232, 160, 20)},
        {"gutterColor", 327, "StaticText10", LocalizeModule::kLineNumbersBackC(), QRect(66, 330, 121, 20)},
        {"lineNums", 295, nullptr, {}, {}},
        {"textColor", 134, "StaticText5", LocalizeModule::kDefaultTextColorC(), QRect(25, 138, 160, 20)},
    };
    for (const Swatch &s : swatches) {
        auto *picker = new ColorPicker(page);
        picker->setObjectName(QLatin1String(s.name));
        place(picker, QRect(191, s.top, 20, 20));
        // Only pickers with a label name get a right-aligned label beside them.
        if (s.label)
            place(makeLabel(s.label, s.text, page, small, Qt::AlignRight), s.labelRect);
    }
    // Makes a check box with no caption next to a separate right-aligned label, placed with the
    // same right lock as the rest of the page.
    auto check = [&](const char *name, const QString &caption, QRect r, bool on) {
        auto *c = new QCheckBox(caption, page);
        c->setObjectName(QLatin1String(name));
        c->setFont(small);
        c->setChecked(on);
        place(c, r);
        return c;
    };
    // CheckBox1 shares the line-number row at 296 and CheckBox10 the dirty-lines row at 264.
    check("CheckBox1", QString(), QRect(164, 296, 20, 20), true);
    place(makeLabel("StaticText81", LocalizeModule::kDirtyLinesC(), page, small, Qt::AlignRight), QRect(84, 266, 74, 20));
    check("CheckBox10", QString(), QRect(164, 264, 20, 20), true);
    place(makeLabel("StaticText8", LocalizeModule::kLineNumbersC(), page, small, Qt::AlignRight), QRect(47, 298, 110, 20));
    check("CheckBox4", QString(), QRect(191, 361, 20, 20), false);
    place(makeLabel("StaticText101", LocalizeModule::kInvisibleCharsC(), page, small, Qt::AlignRight),
          QRect(62, 364, 121, 20));
    // Sits in the top strip locked top-left like the library page's buttons; it never takes
    // keyboard focus.
    mBevelButton1 = new QPushButton(LocalizeModule::kReturnBtn(), page);
    mBevelButton1->setObjectName(QStringLiteral("BevelButton1"));
    mBevelButton1->setFont(smallSystemFont(9));
    mBevelButton1->setFocusPolicy(Qt::NoFocus);
    place(mBevelButton1, QRect(183, 5, 50, 16), "LT");
    place(makeLabel("StaticText31", LocalizeModule::kPrintSizeC(), page, small, Qt::AlignRight), QRect(9, 102, 107, 20));
    auto *printSize = new QComboBox(page);
    printSize->setObjectName(QStringLiteral("printSize"));
    printSize->setFont(small);
    printSize->addItems({"0", "6", "8", "9", "10", "11", "12", "13", "14", "16", "18", "20", "24", "30", "36", "72"});
    place(printSize, QRect(121, 98, 105, 20));

    // The group of further editor options lies above the content area and is never seen;
    // its controls are laid out in window coordinates like the rest of the window.
    mGroupBox1 = new QGroupBox(QStringLiteral("名称未設定"), mContent);
    mGroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    mGroupBox1->setFont(systemFont());
    mGroupBox1->setGeometry(-53, -337, 747, 233);
    mGroupBox1->hide();
    QWidget *group = mGroupBox1;
    // Converts a window rect to group coordinates: Slider1 at window (-37, -168) lands at (16,
    // 169) in the group at (-53, -337).
    auto put = [group](QWidget *w, const char *name, QRect windowRect) {
        w->setObjectName(QLatin1String(name));
        w->setGeometry(windowRect.translated(-group->pos()));
        return w;
    };
    auto groupLabel = [&](const char *name, const QString &text, QRect r, Qt::Alignment align = Qt::AlignLeft) {
        put(makeLabel(name, text, group, small, align), name, r);
    };
    auto groupCheck = [&](const char *name, const QString &caption, QRect r, bool on) {
        auto *c = new QCheckBox(caption, group);
        c->setFont(small);
        c->setChecked(on);
        put(c, name, r);
        return c;
    };
    auto groupSwatch = [&](const char *name, QRect r) { put(new ColorPicker(group), name, r); };
    // The validator accepts zero up to `digits` decimal digits, so EditField4 takes at most 3 and
    // EditField3 at most 2. An empty field passes.
    auto numberField = [&](const char *name, int digits, QRect r) {
        auto *f = new QLineEdit(group);
        f->setFont(small);
        f->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("\\d{0,%1}").arg(digits)), f));
        put(f, name, r);
    };
    auto *slider = new QSlider(Qt::Horizontal, group);
    slider->setRange(0, 100);
    slider->setValue(0);
    slider->setSingleStep(1);
    slider->setPageStep(20);
    slider->setTracking(true);
    slider->setTickPosition(QSlider::NoTicks);
    put(slider, "Slider1", QRect(-37, -168, 196, 20));
    groupLabel("StaticText1", QStringLiteral("Left Margin: 4px"), QRect(3, -136, 104, 20));
    auto *lineIconButton = new QPushButton(QStringLiteral("Add LineIcon(0)"), group);
    lineIconButton->setFont(small);
    lineIconButton->setAutoDefault(false);
    lineIconButton->setDefault(false);
    put(lineIconButton, "PushButton1", QRect(-37, -209, 121, 20));
    groupCheck("CheckBox6", QStringLiteral("Autoindent new lines"), QRect(390, -192, 142, 20), false);
    numberField("EditField4", 3, QRect(390, -218, 38, 22));
    groupLabel("StaticText14", QStringLiteral("px (0 for default)"), QRect(432, -217, 100, 20));
    numberField("EditField3", 2, QRect(436, -159, 28, 22));
    groupLabel("StaticText13", QStringLiteral("Tab Spaces:"), QRect(355, -159, 69, 20), Qt::AlignRight);
    mBookmarks = new QListWidget(group);
    mBookmarks->setFont(small);
    mBookmarks->setSelectionMode(QAbstractItemView::SingleSelection);
    mBookmarks->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mBookmarks->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mBookmarks->setDragEnabled(false);
    put(mBookmarks, "bookmarks", QRect(586, -296, 90, 160));
    groupSwatch("frameColor", QRect(64, -273, 20, 20));
    groupLabel("StaticText6", QStringLiteral("Border Color: "), QRect(-37, -273, 96, 20), Qt::AlignRight);
    groupSwatch("gutterSepColor", QRect(120, -241, 20, 20));
    groupLabel("StaticText11", QStringLiteral("Gutter Separation Color:"), QRect(-25, -241, 141, 20), Qt::AlignRight);
    groupCheck("CheckBox7", QStringLiteral("Automatically close brackets"), QRect(390, -252, 181, 20), false);
    groupCheck("CheckBox5", QStringLiteral("Highlight matching brackets"), QRect(390, -276, 181, 20), false);
    groupCheck("CheckBox3", QStringLiteral("Border"), QRect(172, -252, 181, 20), true);
    groupCheck("CheckBox9", QStringLiteral("Display Right Margin Line at:"), QRect(172, -284, 181, 20), false);
    groupCheck("CheckBox11", QStringLiteral("Apply standard case"), QRect(172, -230, 181, 20), true);
    groupCheck("CheckBox2", QStringLiteral("Enable autocomplete"), QRect(390, -296, 142, 20), true);
    groupCheck("CheckBox8", QStringLiteral("Thick Insertion Point"), QRect(184, -168, 142, 20), false);
    // Kept so that Event_Open can mirror the editor's folding state in this box.
    mEnableFoldings = groupCheck("enableFoldings", QStringLiteral("Enable Line Foldings"), QRect(184, -145, 142, 20), false);
    auto *bracketMode = new QComboBox(group);
    bracketMode->setFont(small);
    bracketMode->addItems({QStringLiteral("Circle"), QStringLiteral("Highlight")});
    bracketMode->setCurrentIndex(0);
    put(bracketMode, "HighlightMatchingMode", QRect(184, -192, 85, 20));
    groupSwatch("bracketHighlightColor", QRect(273, -192, 20, 20));
    // The bracket colour picker created just above is hidden from the start.
    group->findChild<ColorPicker *>(QStringLiteral("bracketHighlightColor"))->hide();
}


void ProgramWindow::createEditorPane()
{
    QWidget *page = mPagePanel2->widget(0);
    // The page is 660 x 684, the content width less the library column.
    const QSize designed(kContentWidth - kLeftWidth, kPanelHeight);
    // Rects are designed in window coordinates; the page sits at the panel's origin.
    auto place = [&](QWidget *w, QRect windowRect, const char *locks) {
        // Subtracts the page origin (240, -1), so the vertical scroll bar at window (883, 23) sits
        // at (643, 24) on the page.
        mAnchors->add(page, designed, w, windowRect.translated(-kPanel2Origin), locks);
    };
    const QFont small10 = smallSystemFont(10);
    mVerticalSB = new QScrollBar(Qt::Vertical, page);
    mVerticalSB->setObjectName(QStringLiteral("verticalSB"));
    // Locked top, right and bottom: it follows the right edge and stretches with the page's
    // height.
    place(mVerticalSB, QRect(883, 23, 16, 536), "TRB");
    mHorizontalSB = new QScrollBar(Qt::Horizontal, page);
    mHorizontalSB->setObjectName(QStringLiteral("horizontalSB"));
    place(mHorizontalSB, QRect(336, 558, 547, 16), "LRB");
    for (QScrollBar *sb : {mVerticalSB, mHorizontalSB}) {
        // Both scroll bars start with an empty range; the editor gets them through SetScrollbars
        // below.
        sb->setRange(0, 0);
        sb->setSingleStep(1);
        sb->setPageStep(20);
    }
    mFieldInfo = new EditFieldControls(page);
    mFieldInfo->setObjectName(QStringLiteral("fieldInfo"));
    mFieldInfo->setFocusPolicy(Qt::NoFocus);
    place(mFieldInfo, QRect(240, 23, 643, 16), "LR");
    mLineJumpEF = new QLineEdit(page);
    mLineJumpEF->setObjectName(QStringLiteral("LineJumpEF"));
    mLineJumpEF->setFont(small10);
    // Accepts up to four digits, so line numbers up to 9999 can be typed.
    mLineJumpEF->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), mLineJumpEF));
    place(mLineJumpEF, QRect(286, 558, 50, 15), "LB");
    mLineST = makeLabel("LineST", LocalizeModule::kLineC(), page, small10, Qt::AlignRight);
    place(mLineST, QRect(240, 561, 40, 14), "LB");
    mRlb = new QTreeWidget(page);
    mRlb->setObjectName(QStringLiteral("rlb"));
    mRlb->setFont(systemFont(12));
    mRlb->setColumnCount(2);
    mRlb->setHeaderLabels({QStringLiteral("Line"), QStringLiteral("Message")});
    mRlb->setRootIsDecorated(false);
    mRlb->setSortingEnabled(false);
    mRlb->setSelectionMode(QAbstractItemView::SingleSelection);
    mRlb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mRlb->header()->setSectionsMovable(false);
    mRlb->header()->setStretchLastSection(true);
    mRlb->setIconSize(QSize(12, 12));
    // The line column is 50 pixels, or wider where the font needs it to show a
    // five-digit line number beside its icon without cutting it.
    mRlb->setColumnWidth(0, std::max(50, QFontMetrics(mRlb->font()).horizontalAdvance(QStringLiteral("99999"))
                                             + mRlb->iconSize().width() + 20));
    // Locked left, right and bottom: it keeps its 96-pixel height, widens with the page and stays
    // at the bottom.
    place(mRlb, QRect(240, 586, 660, 96), "LRB");
    // Index 1 is forward and index 0 back; both stay disabled until there is history to move
    // through.
    mGoBackForwardCnv[1] = makePicBtn("GoBackForwardCnv(1)", Resources::GoForwardsmalls(), LocalizeModule::kGoForward(), page);
    place(mGoBackForwardCnv[1], QRect(262, 4, 16, 16), "L");
    mGoBackForwardCnv[0] = makePicBtn("GoBackForwardCnv(0)", Resources::GoBacksmallb(), LocalizeModule::kGoBack(), page);
    place(mGoBackForwardCnv[0], QRect(244, 4, 16, 16), "L");
    mGoBackForwardCnv[0]->SetEnable(false);
    mGoBackForwardCnv[1]->SetEnable(false);
    mFindClearCnv = makePicBtn("FindClearCnv", Resources::Deletesmall(), LocalizeModule::kClear(), page);
    place(mFindClearCnv, QRect(464, 4, 16, 16), "L");
    mFindClearCnv->SetEnable(false);
    mSearchBox = new QComboBox(page);
    mSearchBox->setObjectName(QStringLiteral("SearchBox"));
    // The typed text is used for searching only: no completer is attached and Enter adds no item
    // to the list.
    mSearchBox->setEditable(true);
    mSearchBox->setCompleter(nullptr);
    mSearchBox->setInsertPolicy(QComboBox::NoInsert);
    mSearchBox->setFont(smallSystemFont(11));
    mSearchBox->setToolTip(LocalizeModule::kこのソースコード内のワードについて検索を行います());
    place(mSearchBox, QRect(317, 0, 140, 20), "L");
    mFindCnv = makePicBtn("FindCnv", Resources::Searchsmall(), LocalizeModule::kFind(), page);
    place(mFindCnv, QRect(300, 4, 16, 16), "L");
    // The comment and uncomment buttons share one rect. ButtonEnableDisable shows only the one
    // that fits the current line.
    mCommentCnvCom = makePicBtn("CommentCnvCom", Resources::Commentsmall(), LocalizeModule::k非実行文に置換する(), page);
    place(mCommentCnvCom, QRect(506, 4, 16, 16), "L");  // on the uncomment button's place
    mCommentCnvCom->SetEnable(false);
    mCommentCnvUn = makePicBtn("CommentCnvUn", Resources::Uncommentsmall(), LocalizeModule::k実行文に戻す(), page);
    place(mCommentCnvUn, QRect(506, 4, 16, 16), "L");
    mCommentCnvUn->SetEnable(false);
    mCommentCnvUn->hide();
    mCommentST = makeLabel("CommentST", LocalizeModule::kLineComment(), page, systemFont(10));
    place(mCommentST, QRect(528, 6, 138, 16), "L");
    mCommentST->setEnabled(false);

    mTestField = new CustomEditField(page);
    mTestField->setObjectName(QStringLiteral("TestField"));
    // Locked to all four edges, so the text area takes up every change of the page size.
    place(mTestField, QRect(240, 39, 643, 520), "LTRB");
    // Colours are given as 0xRRGGBB values: white background, grey border and gutter lines, light
    // red dirty lines.
    mTestField->BackColor(0xFFFFFF);
    mTestField->Border(true);
    mTestField->BorderColor(0x888888);
    mTestField->CaretColor(0x000000);
    mTestField->DirtyLinesColor(0xFF9999);
    mTestField->GutterBackgroundColor(0xEEEEEE);
    mTestField->GutterSeparationLineColor(0x888888);
    mTestField->HighlightBlocksOnMouseOverGutter = true;
    mTestField->LeftMarginOffset(4);
    mTestField->LineNumbersColor(0x888888);
    mTestField->LineNumbersTextFont(QStringLiteral("System"));
    mTestField->LineNumbersTextSize(9);
    mTestField->DisplayLineNumbers(true);
    mTestField->TabWidth(0);
    mTestField->TextColor(0x000000);
    mTestField->EnableAutocomplete = false;
    mTestField->IndentPixels = 16;
    mTestField->RightScrollMargin = 150;
    mTestField->SetScrollbars(mHorizontalSB, mVerticalSB);
    // Lets the editor's paste turn motion clipboard data into program text before it falls back to
    // plain text.
    mTestField->MotionPasteHook = &ProgramWindow::motionPaste;
    // Program files end their lines with CR LF; a program begun from nothing does the same.
    mTestField->DefaultLineDelimiter(QStringLiteral("\r\n"));

    // Placed on mContent in window coordinates, in the 6-pixel gap between the horizontal scroll
    // bar (558 to 574) and the result list (586).
    mTfws = new WindowSplitter(mContent);
    mTfws->setObjectName(QStringLiteral("tfws"));
    mTfws->setGeometry(240, 577, 660, 6);
    // The text field and vertical scroll bar lie above the bar and grow when it is dragged down.
    // The result list lies below, and its moves on a resize pull the bar along.
    mTfws->AddControl(mTestField, true);
    mTfws->AddControl(mVerticalSB, true);
    mTfws->AddControl(mRlb, false);
}

void ProgramWindow::createTransferPanel()
{
    // The transfer panel's frame; transfer, the SD-card files and infrared codes work on it
    // with the source pane's transfer tools.
    QWidget *page = mPagePanel2->widget(1);
    const QSize designed(kContentWidth - kLeftWidth, kPanelHeight);
    // Same translation as the editor page: window rects less the panel origin (240, -1).
    auto place = [&](QWidget *w, QRect windowRect, const char *locks) {
        mAnchors->add(page, designed, w, windowRect.translated(-kPanel2Origin), locks);
    };
    mTlb = new TransferBox(page);
    mTlb->setObjectName(QStringLiteral("tlb"));
    mTlb->setFont(systemFont(12));
    mTlb->setHeaderLabels({QStringLiteral("No."), QStringLiteral("Program"), QStringLiteral("Note"),
                           QStringLiteral("IR code")});
    // The transfer list at window (338, 23) sits at (98, 24) on the page, and the column to its
    // left holds the transfer controls.
    place(mTlb, QRect(338, 23, 562, 659), "LTRB");
    QFont underlined = smallSystemFont(10);
    underlined.setBold(true);
    underlined.setUnderline(true);
    mTlbLabel = makeLabel("tlbLabel", QStringLiteral("micro SD #"), page, underlined, Qt::AlignRight);
    // The label is right-aligned, so its text ends at the same point however wide the bold text
    // gets.
    place(mTlbLabel, QRect(312, 6, 90, 16), "LT");  // room for the bold text; its right edge stays
    mTransferBtn = new QToolButton(page);
    mTransferBtn->setObjectName(QStringLiteral("TransferBtn"));
    mTransferBtn->setText(LocalizeModule::kTransfer());
    mTransferBtn->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    mTransferBtn->setFocusPolicy(Qt::NoFocus);
    mTransferBtn->setFont(smallSystemFont(11));
    // The grey icon is set only when the picture loaded. ButtonOnlineStatus swaps it later for the
    // link state.
    if (Resources::Picture p = Resources::transferBtnGray())
        mTransferBtn->setIcon(QIcon(QPixmap::fromImage(*p)));
    mTransferBtn->setIconSize(QSize(32, 32));
    // Stays disabled until CheckTransferEnableDisable finds a program and a transfer row selected.
    mTransferBtn->setEnabled(false);
    place(mTransferBtn, QRect(249, 219, 80, 64), "LT");
    mSdnumPa = new PopupArrow(page);
    mSdnumPa->setObjectName(QStringLiteral("sdnumPa"));
    place(mSdnumPa, QRect(427, 8, 10, 10), "LT");
    QFont bold = smallSystemFont(10);
    bold.setBold(true);
    mSdnumLb = makeLabel("sdnumLb", QStringLiteral("1"), page, bold, Qt::AlignHCenter);
    place(mSdnumLb, QRect(407, 6, 20, 16), "LT");
    mTransferWheel = new ProgressWheel(page);
    mTransferWheel->setObjectName(QStringLiteral("TransferWheel"));
    place(mTransferWheel, QRect(272, 294, 32, 32), "LT");
    // Hidden until a transfer runs.
    mTransferWheel->hide();
    mIRCodePP = new QStackedWidget(page);
    mIRCodePP->setObjectName(QStringLiteral("IRCodePP"));
    mIRCodePP->addWidget(new QWidget);
    mIRCodePP->addWidget(new QWidget);
    place(mIRCodePP, QRect(245, 349, 90, 154), "LT");
    QWidget *ir = mIRCodePP->widget(0);
    auto irButton = [&](const char *name, const QString &caption, QRect windowRect, int points, bool enabled) {
        auto *b = new QPushButton(caption, ir);
        b->setObjectName(QLatin1String(name));
        b->setFont(systemFont(points));
        b->setFocusPolicy(Qt::NoFocus);
        b->setEnabled(enabled);
        // Converts window rects to the IR panel at (245, 349), so Delete All at (249, 470) lands
        // at (4, 121).
        b->setGeometry(windowRect.translated(-245, -349));
        return b;
    };
    mIRCodeDeleteAllBB = irButton("IRCodeDeleteAllBB", LocalizeModule::kDeleteAll(), QRect(249, 470, 80, 22), 11, true);
    mIRCodeDeleteBB = irButton("IRCodeDeleteBB", LocalizeModule::kDelete(), QRect(249, 445, 80, 22), 11, false);
    mIRCodeSaveBB = irButton("IRCodeSaveBB", LocalizeModule::kWrite(), QRect(249, 407, 80, 26), 12, true);
    mIRCodeRegistBB = irButton("IRCodeRegistBB", LocalizeModule::kAssign(), QRect(249, 375, 80, 26), 12, false);
    QFont irLabel = systemFont(12);
    irLabel.setBold(true);
    irLabel.setUnderline(true);
    makeLabel("IRCodeLB", LocalizeModule::kIRCode(), ir, irLabel, Qt::AlignHCenter)->setGeometry(4, 7, 80, 20);
}

void ProgramWindow::createTimers()
{
    // Every timer here is single shot, so restarting a running one pushes its timeout back and
    // bursts of triggers fold into one.
    auto timer = [this](const char *name, int ms) {
        auto *t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(ms);
        t->setSingleShot(true);
        return t;
    };
    mSearchStartTimer = timer("SearchStartTimer", 250);
    mChangeProgramTimer = timer("ChangeProgramTimer", 500);
    mProgramNumReorderTimer = timer("ProgramNumReorderTimer", 1000);
    mWaitOnlineTimer = timer("WaitOnlineTimer", kWaitOnlinePeriodMs);
    mRnTimer = timer("RnTimer", 1500);
    mFrameTimer = timer("FrameTimer", 250);
    mListWriteTimer = timer("ListWriteTimer", 200);
}

void ProgramWindow::bindEvents()
{
    connect(mTtb, &QToolBar::actionTriggered, this, &ProgramWindow::ttb_Action);
    connect(mButtonEnableDisableTimer, &QTimer::timeout, this, &ProgramWindow::ButtonEnableDisable);
    connect(mPlb, &LibraryListBox::Change, this, &ProgramWindow::plb_Change);
    connect(mPlb, &ProgramBox::CellEditEnded, this, &ProgramWindow::plb_CellEditEnded);
    connect(mPlb, &LibraryListBox::DropObject, this, &ProgramWindow::plb_DropObject);
    connect(mPlb, &ProgramBox::DragReorderRows, this, &ProgramWindow::plb_DragReorderRows);
    connect(mPlb, &ProgramBox::ContextMenuWanted, this, &ProgramWindow::plb_ContextMenu);
    // The list file follows every change of the list shortly after it, so programs made,
    // renamed or removed stay in the library even when the program does not end normally.
    QAbstractItemModel *listModel = mPlb->model();
    // Only schedules a write between Event_Open and Event_Close. The list read inside Event_Open
    // therefore does not trigger a write-back.
    auto listChanged = [this] {
        if (mOpened && !mClosed)
            mListWriteTimer->start();
    };
    connect(listModel, &QAbstractItemModel::rowsInserted, this, listChanged);
    connect(listModel, &QAbstractItemModel::rowsRemoved, this, listChanged);
    connect(listModel, &QAbstractItemModel::rowsMoved, this, listChanged);
    connect(listModel, &QAbstractItemModel::dataChanged, this, listChanged);
    // A new selection counts as a change too, because the list file stores the selected row.
    connect(mPlb, &QTreeWidget::itemSelectionChanged, this, listChanged);  // the stored row
    // Checks again at timeout in case the window closed while the write was pending.
    connect(mListWriteTimer, &QTimer::timeout, this, [this] {
        if (mOpened && !mClosed)
            DoProgramListWrite();
    });
    connect(mProgramAddBtn, &MyPicBtnClass::Action, this, &ProgramWindow::ProgramAddBtn_Action);
    connect(mProgramDeleteBtn, &MyPicBtnClass::Action, this, &ProgramWindow::ProgramDeleteBtn_Action);
    connect(mListPA, &PopupArrow::MouseDown, this, &ProgramWindow::ListPA_MouseDown);
    connect(mEditorSettingBtn, &MyPicBtnClass::Action, this, &ProgramWindow::EditorSettingBtn_Action);
    connect(mBevelButton1, &QPushButton::clicked, this, &ProgramWindow::BevelButton1_Action);
    connect(mBtnSyntaxColors, &QPushButton::clicked, this, &ProgramWindow::_EditSyntaxColor_Action);
    connect(mRlb, &QTreeWidget::itemSelectionChanged, this, &ProgramWindow::rlb_Change);
    // Pressing a header hides the sort indicator; the list itself is never sorted.
    connect(mRlb->header(), &QHeaderView::sectionPressed, this, [this] { mRlb->header()->setSortIndicatorShown(false); });
    for (int i = 0; i < 2; ++i)
        connect(mGoBackForwardCnv[size_t(i)], &MyPicBtnClass::Action, this, [this, i] { GoBackForwardCnv_Action(i); });
    connect(mTestField, &CustomEditField::SelChanged, this, &ProgramWindow::TestField_SelChanged);
    connect(mTestField, &CustomEditField::TextChanged, this, &ProgramWindow::TestField_TextChanged);
    connect(mTestField, &CustomEditField::LineCountChanged, this, [this](int) {
        // Offsets in the history no longer name the same places.
        if (!mGoForward)
            mGoForward = std::make_unique<GoBackForwardClass>(mTestField, mGoBackForwardCnv[0], mGoBackForwardCnv[1]);
        mGoForward->DataClear();
    });
    connect(mTfws, &WindowSplitter::SplitterMoved, this, [this](int, int) {
        // geometry().bottom() is the field's last pixel row. For a field at top 40 with height 520
        // it is 559, giving 560; the label then moves to 562 and the line field and scroll bar to
        // 559.
        const int bottom = mTestField->geometry().bottom() + 1;
        mLineST->move(mLineST->x(), bottom + 2);
        mLineJumpEF->move(mLineJumpEF->x(), bottom - 1);
        mHorizontalSB->move(mHorizontalSB->x(), bottom - 1);
        for (QWidget *w : {static_cast<QWidget *>(mTestField), static_cast<QWidget *>(mVerticalSB),
                           static_cast<QWidget *>(mRlb), static_cast<QWidget *>(mLineST),
                           static_cast<QWidget *>(mLineJumpEF), static_cast<QWidget *>(mHorizontalSB)})
            mAnchors->setRect(w, w->geometry());
    });
    // After the delay, selects the row whose number was stored in mChangeProgramNum.
    connect(mChangeProgramTimer, &QTimer::timeout, this, [this] { mPlb->setListIndex(mChangeProgramNum); });
    connect(mProgramNumReorderTimer, &QTimer::timeout, this, &ProgramWindow::DoProgramListReorder);
    connect(mWaitOnlineTimer, &QTimer::timeout, this, &ProgramWindow::WaitOnlineTimer_Action);
    connect(mFrameTimer, &QTimer::timeout, this, &ProgramWindow::storeFrame);
    // Transfer, source tool, editor and hover bindings are connected after the controls above.
    bindTransferEvents();
    bindSourceTools();
    bindEditorEvents();
    bindHoverHints();
}

// ---------------------------------------------------------------- life

void ProgramWindow::Event_Open()
{
    // Registers this window as the current one; Event_Close clears it only if it still points
    // here.
    QKModule::gCw = this;
    mInfoST->setText(QString());
    // The toolbar's items, by name.
    for (QAction *a : mTtb->items()) {
        const QString n = a->objectName();
        if (n == QLatin1String("TransferItem")) mTransferItem = a;
        else if (n == QLatin1String("SaveItem")) mSaveItem = a;
        else if (n == QLatin1String("UndoItem")) mUndoItem = a;
        else if (n == QLatin1String("RedoItem")) mRedoItem = a;
        else if (n == QLatin1String("CutItem")) mCutItem = a;
        else if (n == QLatin1String("CopyItem")) mCopyItem = a;
        else if (n == QLatin1String("PasteItem")) mPasteItem = a;
        else if (n == QLatin1String("PoseItem")) mPoseItem = a;
        else if (n == QLatin1String("DebugItem")) mCheckItem = a;
        else if (n == QLatin1String("ExecItem")) mExecuteItem = a;
        else if (n == QLatin1String("StopItem")) mStopItem = a;
        else if (n == QLatin1String("DeleteItem")) mDeleteItem = a;
    }
    mTestField->Text(QString());
    mRlb->setHeaderLabels({LocalizeModule::kLine(), LocalizeModule::kMessage()});
    mPlb->setHeaderLabels({QStringLiteral("No."), LocalizeModule::kProgram(), LocalizeModule::kNote(),
                           LocalizeModule::kDate(), LocalizeModule::kTime()});
    // mOpened is still false here, so the rows this read adds do not schedule a list write.
    DoProgramListRead();
    tlb_Open();
    settingsPage_Open();
    // Called directly rather than through armRefresh, so the buttons are right before the window
    // first shows.
    ButtonEnableDisable();

    const std::shared_ptr<HighlightDefinition> def = TQMBModule::gTQMBScriptDef;
    mBtnSyntaxColors->setEnabled(def != nullptr);
    // Runs when no definition is loaded, or when the editor does not yet hold the loaded one.
    if (!def || mTestField->SyntaxDefinition() != def) {
        if (def)
            mTestField->SyntaxDefinition(def);
        mTestField->EnableLineFoldings(false);
        mEnableFoldings->setChecked(mTestField->EnableLineFoldings());
        mTestField->setFocus();
        // The completion words, each once.
        MyAutocomplete = std::make_unique<PaTrie>();
        QSet<QString> added;
        for (const QString &word : keywordList()) {
            const QString w = word.trimmed();
            if (added.contains(w))
                continue;
            MyAutocomplete->addKey(w);
            added.insert(w);
        }
        if (!mGoForward)
            mGoForward = std::make_unique<GoBackForwardClass>(mTestField, mGoBackForwardCnv[0], mGoBackForwardCnv[1]);
        armRefresh();
        const std::shared_ptr<WinPosClass> &pos = PreferModule::gWinProgram;
        // A stored valid frame is reused. Otherwise the window is 900 wide with the content height
        // cut to 100 pixels less than the screen when needed: a 768-pixel screen gives 668.
        if (pos && pos->isValid()) {
            pos->SetPos(this, true);
        } else {
            int contentHeight = kContentHeight;
            const int screenH = sScreenHeight ? sScreenHeight() : 0;
            if (screenH > 0 && screenH - 100 < kContentHeight)
                contentHeight = screenH - 100;
            resize(kContentWidth, contentHeight + chromeHeight());
        }
    }
    layoutPanels();
    ButtonOnlineStatus();
    // Set last: from here on, list writes, frame storing and Event_Close take effect.
    mOpened = true;
}

bool ProgramWindow::Event_CancelClose(bool appQuitting)
{
    // Returning false lets the close go ahead; true cancels it. A clean editor never asks.
    if (!mTestField->IsDirty())
        return false;
    // While the application quits the prompt offers no Cancel, so the only choices are Save and
    // Don't Save.
    const SaveAnswer answer = sSaveChangesPrompt(this, !appQuitting);
    if (answer == SaveAnswer::Cancel)
        return true;
    if (answer == SaveAnswer::DontSave)
        return false;
    // A save that fails keeps the window open with its edits, also while quitting.
    const bool saved = mShown ? mShown->Save(*this) : DoFileSave(QString());
    return !saved;
}

void ProgramWindow::Event_Close()
{
    // Runs at most once, and only after Event_Open.
    if (mClosed || !mOpened)
        return;
    mClosed = true;
    // Stops the pending timers so none of them fire on a closed window.
    mWaitOnlineTimer->stop();
    mChangeProgramTimer->stop();
    mListWriteTimer->stop();
    // Writes the list now instead of waiting for a list write that may still be pending.
    DoProgramListWrite();
    if (QKModule::gCw == this)
        QKModule::gCw = nullptr;
    PreferModule::PreferWrite();
}

void ProgramWindow::closeEvent(QCloseEvent *event)
{
    // Once closed, the window does not ask again. A cancelled answer keeps the window open and
    // undeleted.
    if (!mClosed && Event_CancelClose(App::mQuitting)) {
        event->ignore();
        return;
    }
    Event_Close();
    QMainWindow::closeEvent(event);
}

void ProgramWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    if (mOpened && !mClosed && isVisible())
        mFrameTimer->start();
}

void ProgramWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    layoutPanels();
    if (mOpened && !mClosed && isVisible())
        mFrameTimer->start();
}

void ProgramWindow::storeFrame()
{
    if (mClosed)
        return;
    // Creates the stored frame on first use, reads this window's position into it and writes the
    // preferences.
    if (!PreferModule::gWinProgram)
        PreferModule::gWinProgram = std::make_shared<WinPosClass>();
    PreferModule::gWinProgram->GetPos(this);
    PreferModule::PreferWrite();
}

void ProgramWindow::layoutPanels()
{
    if (!mPagePanel1 || !mContent)
        return;
    const int w = mContent->width();
    // Panel height is the content height less the 16-pixel message strip: a content height of 668
    // gives 652.
    const int h = std::max(0, mContent->height() - (kContentHeight - kPanelHeight));
    // On the transfer page only the heights change here, and SetTransferPanelSize then sets the
    // widths.
    if (mPagePanel2->currentIndex() == 1) {
        mPagePanel1->resize(mPagePanel1->width(), h);
        mPagePanel2->resize(mPagePanel2->width(), h);
        SetTransferPanelSize();
    } else if (mWide) {
        // In wide mode the library takes the whole width and the right panel is pushed to x = w,
        // beyond the right edge.
        mPagePanel1->setGeometry(0, 0, w, h);
        mPagePanel2->setGeometry(w, kPanel2Origin.y(), std::max(0, w - kLeftWidth), h);
    } else {
        mPagePanel1->setGeometry(0, 0, kLeftWidth, h);
        mPagePanel2->setGeometry(kLeftWidth, kPanel2Origin.y(), std::max(0, w - kLeftWidth), h);
    }
}

int ProgramWindow::chromeHeight() const
{
    // Menu bar and toolbar stand above the 900 x 700 content area.
    return menuBar()->sizeHint().height() + mTtb->sizeHint().height();
}

void ProgramWindow::SetWindowModified(bool modified)
{
    // Feeds the "[*]" mark in the title.
    setWindowModified(modified);
}

// ---------------------------------------------------------------- toolbar and states

void ProgramWindow::armRefresh()
{
    // Restarting the single-shot timer delays the refresh until 500 ms after the last call.
    mButtonEnableDisableTimer->start();
}

void ProgramWindow::setItemEnabled(QAction *item, bool on, bool onlyWhenChanged)
{
    // A missing item is ignored. With onlyWhenChanged set, an item already in the wanted state is
    // left alone.
    if (!item || (onlyWhenChanged && item->isEnabled() == on))
        return;
    item->setEnabled(on);
}

void ProgramWindow::ttb_Action(QAction *item)
{
    // Items are told apart by object name, the same names Event_Open uses.
    const QString name = item->objectName();
    if (name == QLatin1String("TransferItem")) {
        // Being checkable, the item carries its new on or off state into DoTransferMode.
        DoTransferMode(item->isChecked());
    } else if (name == QLatin1String("SaveItem")) {
        DoFileSave(mFile);
    } else if (name == QLatin1String("RedoItem")) {
        mTestField->Redo();
    } else if (name == QLatin1String("UndoItem")) {
        mTestField->Undo();
    } else if (name == QLatin1String("CutItem")) {
        // Cut is a copy followed by replacing the selection with nothing.
        mTestField->Copy();
        mTestField->SelText(QString());
    } else if (name == QLatin1String("CopyItem")) {
        mTestField->Copy();
    } else if (name == QLatin1String("PasteItem")) {
        // Plain text only: a copied motion is converted by the editor's own paste. Its line
        // ends become the program's, as they do with Ctrl+V.
        if (const QMimeData *data = QApplication::clipboard()->mimeData(); data && data->hasText())
            mTestField->SelText(mTestField->lineEndsToDocument(data->text()));
    } else if (name == QLatin1String("DebugItem")) {
        DoCheckCode(2);
    } else if (name == QLatin1String("PoseItem")) {
        DoProgramApply();
    } else if (name == QLatin1String("ExecItem")) {
        // The stop item is enabled before the run starts, so the program can be stopped while it
        // runs.
        setItemEnabled(mStopItem, true);
        DoExecute();
    } else if (name == QLatin1String("StopItem")) {
        DoExecuteStop();
    } else if (name == QLatin1String("DeleteItem")) {
        DoDeleteFile();
    }
}

void ProgramWindow::ButtonEnableDisable()
{
    // Does nothing until Event_Open has picked out the toolbar items.
    if (!mTransferItem)
        return;
    const bool dirty = mTestField->IsDirty();
    const bool pushed = mTransferItem->isChecked();
    // Transfer mode can only be switched while the editor holds no unsaved edits.
    setItemEnabled(mTransferItem, !dirty, true);
    // A pushed transfer item with unsaved edits keeps the editor page; only a clean editor
    // switches to the transfer page.
    if (pushed && !dirty) {
        const QTreeWidgetItem *row = mTlb->currentItem();
        // Execute and delete need a selected transfer row whose program column is not empty.
        const bool hasProgram = row && row->isSelected() && !row->text(1).isEmpty();
        for (QAction *a : {mSaveItem, mRedoItem, mUndoItem, mCutItem, mCopyItem, mPoseItem, mPasteItem, mCheckItem})
            setItemEnabled(a, false);
        setItemEnabled(mExecuteItem, hasProgram);
        // Stop also stays available while a program started on the board may still be running.
        setItemEnabled(mStopItem, hasProgram || boardProgramMayRun());
        setItemEnabled(mDeleteItem, hasProgram);
        mProgramAddBtn->SetEnable(false);
        mProgramDeleteBtn->SetEnable(false);
        mEditorSettingBtn->SetEnable(false);
        mListPA->setEnabled(false);
        // The page switch and panel resizing happen only when the transfer page is not already
        // showing.
        if (mPagePanel2->currentIndex() != 1) {
            CheckTransferEnableDisable();
            // When the list arrow does not face down, DoProgramListWide(0) is called before the
            // panel is resized.
            if (mListPA->facing() != 3)
                DoProgramListWide(0);
            SetTransferPanelSize();
            mPagePanel2->setCurrentIndex(1);
            mTfws->hide();  // the editor's splitter has nothing to divide on the transfer page
        }
        return;
    }
    mProgramAddBtn->SetEnable(true);
    mEditorSettingBtn->SetEnable(true);
    mListPA->setEnabled(true);
    // Coming back from the transfer page re-enables the run items, disables delete and restores
    // the splitter and panel sizes.
    if (mPagePanel2->currentIndex() != 0) {
        setItemEnabled(mCheckItem, true);
        setItemEnabled(mExecuteItem, true);
        setItemEnabled(mStopItem, true);
        setItemEnabled(mDeleteItem, false);
        CheckTransferEnableDisable();
        mPagePanel2->setCurrentIndex(0);
        mTfws->show();
        layoutPanels();
    }
    setItemEnabled(mSaveItem, dirty, true);
    setItemEnabled(mRedoItem, mTestField->CanRedo(), true);
    setItemEnabled(mUndoItem, mTestField->CanUndo(), true);
    // Cut and copy follow the selection length on every refresh, not only on a change.
    setItemEnabled(mCutItem, mTestField->SelLength() > 0);
    setItemEnabled(mCopyItem, mTestField->SelLength() > 0);
    const QString caretLine = mTestField->GetLine(mTestField->LineNumAtCharPos(mTestField->SelStart()));
    // Matches case-insensitively, so a caret line such as "move(1,2)" enables the pose item.
    setItemEnabled(mPoseItem, caretLine.contains(QLatin1String("MOVE("), Qt::CaseInsensitive));
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    setItemEnabled(mPasteItem, clip && clip->hasText(), true);
    // lastLine below 0 means no current line, so all comment controls are disabled.
    if (lastLine < 0) {
        mCommentCnvUn->SetEnable(false);
        mCommentCnvCom->SetEnable(false);
        mCommentST->setEnabled(false);
    } else {
        // A line starting with ';' counts as commented, so the uncomment button and its text are
        // shown.
        const bool commented = mTestField->GetLine(lastLine).startsWith(QLatin1Char(';'));
        mCommentCnvUn->SetEnable(true);
        mCommentCnvCom->SetEnable(true);
        mCommentCnvUn->setVisible(commented);
        mCommentCnvCom->setVisible(!commented);
        mCommentST->setEnabled(true);
        mCommentST->setText(commented ? LocalizeModule::kLineUncomment() : LocalizeModule::kLineComment());
    }
}

void ProgramWindow::DoTransferMode(bool on)
{
    mTransferMode = on;
    // The title names the save mode while transfer is on and the editor otherwise.
    setWindowTitle((on ? LocalizeModule::kSaveProgram() : LocalizeModule::kProgramEditor()) + QStringLiteral("[*]"));
    ButtonEnableDisable();
}

void ProgramWindow::SetTransferPanelSize()
{
    const int w = mContent->width();
    // The strip is the part of the right panel left of the transfer list, where the button, wheel
    // and IR panel sit.
    const int strip = mPagePanel2->width() - mTlb->width();
    // Centres the list: with w 900, a 660 panel and a 562 list, the strip is 98 and left = (900 -
    // 98) / 2 - 16 = 385.
    const int left = int((double(w) - strip) / 2.0 - 16);
    const int h = mPagePanel2->height();
    mPagePanel1->setGeometry(0, 0, left, h);
    mPagePanel2->setGeometry(left, kPanel2Origin.y(), w - left, h);
    // Window-coordinate tops as designed, centred in the panel's height.
    const QRect btn = mTransferBtn->geometry().translated(kPanel2Origin);
    const QRect pp = mIRCodePP->geometry().translated(kPanel2Origin);
    // Centres the block from the button top to the IR panel bottom. With the button at 219 (height
    // 64), the panel at 349 (height 154) and h 684, btnTop = 342 - 142 - 10 = 190.
    const int btnTop = int(h / 2.0 - (pp.top() + pp.height() - btn.top()) / 2.0 - 10);
    // The wheel sits 8 pixels below the button and the IR panel 55 below the wheel's top; 190
    // gives 262 and 317.
    const int wheelTop = btnTop + btn.height() + 8;
    const int ppTop = wheelTop + 55;
    mAnchors->setRect(mTransferBtn, QRect(btn.left(), btnTop, btn.width(), btn.height()).translated(-kPanel2Origin));
    mAnchors->setRect(mTransferWheel, QRect(mTransferWheel->x(), wheelTop - kPanel2Origin.y(), 32, 32));
    mAnchors->setRect(mIRCodePP, QRect(mIRCodePP->x(), ppTop - kPanel2Origin.y(), pp.width(), pp.height()));
}

void ProgramWindow::CheckTransferEnableDisable()
{
    ButtonOnlineStatus();
    const QTreeWidgetItem *t = mTlb->currentItem();
    // Transfer needs a program chosen in the library and a selected row in the transfer list.
    mTransferBtn->setEnabled(mPlb->ListIndex() >= 0 && t && t->isSelected());
}

void ProgramWindow::ButtonOnlineStatus()
{
    // Without USB notification nothing changes.
    if (!PreferModule::gUsbNotify)
        return;
    Resources::Picture picture;
    switch (PreferModule::gUsbNotify->mStatus) {
    case 1: picture = Resources::transferBtnGreen(); break;
    case 0: picture = Resources::transferBtnGray(); break;
    case -1: picture = Resources::transferBtnRed(); break;
    // A status other than 1, 0 or -1 leaves the icon and the stop item as they were.
    default: return;
    }
    // The link went down: nothing more can be said about a program started on the board.
    if (forgetBoardProgramIfLinkDown())
        setItemEnabled(mStopItem, false);
    // A picture that failed to load keeps the current icon, while the name property still records
    // the status.
    if (picture)
        mTransferBtn->setIcon(QIcon(QPixmap::fromImage(*picture)));
    mTransferBtn->setProperty("iconName", PreferModule::gUsbNotify->mStatus == 1   ? "transferBtnGreen"
                                          : PreferModule::gUsbNotify->mStatus == 0 ? "transferBtnGray"
                                                                                   : "transferBtnRed");
}

void ProgramWindow::disableStopItem()
{
    // A request ending says nothing about a program running on the board.
    forgetBoardProgramIfLinkDown();
    // Stop stays enabled while a board program may still be running.
    if (!boardProgramMayRun())
        setItemEnabled(mStopItem, false);
}

// ---------------------------------------------------------------- editor events

void ProgramWindow::TestField_TextChanged()
{
    // The modified mark follows the editor's dirty state, so undoing back to the saved text clears
    // it.
    SetWindowModified(mTestField->IsDirty());
    armRefresh();
    // With a search term present, searching starts 250 ms after the last edit.
    if (!mSearchBox->currentText().isEmpty())
        mSearchStartTimer->start();  // the hits follow the edits
}

void ProgramWindow::setLineIcon(int32_t line, const Resources::Picture &picture)
{
    // An empty picture clears the line's icon by passing a null image.
    mTestField->LineIcon(line, picture ? *picture : QImage());
}

void ProgramWindow::clearLineIcons()
{
    mTestField->ClearLineIcons();
}

bool ProgramWindow::motionPaste(const QMimeData &data, QString &programText)
{
    // Data in the motion clipboard format is decoded and always converted, with no text check.
    if (data.hasFormat(QLatin1String(MotionClipboard::kType))) {
        const MotionClipboard::Payload p = MotionClipboard::Decode(data.data(QLatin1String(MotionClipboard::kType)));
        programText = QString::fromUtf8(QKModule::MotionToProgramData(QByteArrayView(p.data), true));
        return true;
    }
    if (!data.hasText())
        return false;
    const QString text = data.text();
    // Plain text is taken only when the motion check returns 1; false leaves the paste to the
    // editor as ordinary text.
    if (text.isEmpty() || QKModule::CheckProgramData(QStringView(text)) != 1)
        return false;
    // Text without a single pose line (line breaks alone pass the motion check) is no motion:
    // it stays text for the editor to paste.
    QString converted = QKModule::MotionToProgramData(QStringView(text), true);
    if (converted.isEmpty())
        return false;
    programText = std::move(converted);
    return true;
}

// ---------------------------------------------------------------- menus

bool ProgramWindow::handlesMenuItem(const QString &item) const
{
    // A plain lookup in the fixed list of item names.
    return menuItems().contains(item);
}

// Returns true when the item was handled. A save returns its own success instead.
bool ProgramWindow::menuAction(const QString &item)
{
    if (item == QLatin1String("EditUndo"))
        mTestField->Undo();
    else if (item == QLatin1String("EditRedo"))
        mTestField->Redo();
    else if (item == QLatin1String("FileSave"))
        return DoFileSave(mFile);
    else if (item == QLatin1String("FilePageSetup"))
        _FilePageSetup_Action();
    else if (item == QLatin1String("FilePrint"))
        print();
    else if (FindWindow::isFindMenuItem(item))
        FindWindow::FindMenuAction(item);
    else if (item == QLatin1String("EditSyntaxColor"))
        _EditSyntaxColor_Action();
    else if (item == QLatin1String("FileClose"))
        close();
    else if (item == QLatin1String("FileImport"))
        DoFileImport(QString());
    else if (item == QLatin1String("FileExport"))
        DoFileExport();
    else if (item == QLatin1String("ToolMotionPoseMenu"))
        DoProgramApply();
    else if (item == QLatin1String("ToolProgramCheckMenu"))
        DoCheckCode(2);
    else if (item == QLatin1String("ToolExecuteMenu"))
        DoExecute();
    else if (item == QLatin1String("ToolStopMenu"))
        DoExecuteStop();
    else
        return false;
    return true;
}

void ProgramWindow::enableMenuItems()
{
    auto set = [](const char *name, bool on) {
        // Items missing from the shared menu bar are skipped.
        if (QAction *a = MenuBar1::instance()->item(QLatin1String(name)))
            a->setEnabled(on);
    };
    set("EditUndo", mTestField->CanUndo());
    set("EditRedo", mTestField->CanRedo());
    set("FileSave", mTestField->IsDirty());
    set("FileImport", true);
    set("FilePrint", true);
    set("FileExport", mTestField->TextLength() > 0);
    set("ToolMotionPoseMenu", mPoseItem && mPoseItem->isEnabled());
    set("ToolExecuteMenu", true);
    set("ToolStopMenu", true);
    set("ToolProgramCheckMenu", true);
}

void ProgramWindow::_FilePageSetup_Action()
{
    QPrinter printer;
    // The dialog opens on the stored settings, and nothing is kept unless it is accepted.
    applyPageSetup(printer);
    QPageSetupDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QPageLayout l = printer.pageLayout();
    const QMarginsF m = l.margins(QPageLayout::Point);
    // Stored as page size id; orientation; left; top; right; bottom margins in points, separated
    // by semicolons.
    PrinterSetupString = QStringLiteral("%1;%2;%3;%4;%5;%6")
                             .arg(int(l.pageSize().id()))
                             .arg(int(l.orientation()))
                             .arg(m.left())
                             .arg(m.top())
                             .arg(m.right())
                             .arg(m.bottom());
    // The margin line falls at the printable width in points: a 612-point page with 72-point
    // margins gives 468.
    mTestField->RightMarginAtPixel(int32_t(l.paintRect(QPageLayout::Point).width()));
}

void ProgramWindow::_EditSyntaxColor_Action()
{
    SyntaxColors dialog(this);
    // Highlighting is redone only when the dialog reports a change.
    if (dialog.show(mTestField->SyntaxDefinition()))
        mTestField->ReHighlight();
}

void ProgramWindow::showError(const QString &text)
{
    // Beeps, then shows the text in a message attached to this window.
    Platform::beep();
    Platform::message(text, this);
}
