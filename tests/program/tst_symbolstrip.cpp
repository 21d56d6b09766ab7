// The symbol strip above the program editor: its layout (selection read-out, separator,
// type picture, name, arrow, separator), the type pictures, the press areas, the pop-up
// menu of symbols in text order, and on the real window the jump to a chosen label.

#include "ProgramFixture.h"

#include "app/MyPicBtnClass.h"
#include "app/Resources.h"
#include "editor/control/EditFieldGlobals.h"
#include "editor/highlight/TQMBModule.h"
#include "program/EditFieldControls.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <algorithm>
#include <functional>

namespace {

// The separator grey, compared exactly against pixels of the grabbed image.
const QRgb kSeparator = qRgb(0xCC, 0xCC, 0xCC);

// RGB16 keeps 5 or 6 bits of each channel.
bool near(QRgb a, QRgb b, int tolerance = 8)
{
    // Each channel is checked on its own; with the default 8, qRgb(0x88, 0x88, 0x88) matches any
    // channel from 0x80 to 0x90.
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Counts pixels at least 30 grey levels above the fill's grey, so a square of plain fill gives 0
// and a drawn letter gives more.
int lighterPixels(const QImage &image, QRgb fill)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) >= qGray(fill) + 30;
    return n;
}

// Highest qGray value in the image, 0 for an empty image; it shows whether a letter reaches near
// white rather than only soft edges.
int brightest(const QImage &image)
{
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            most = std::max(most, qGray(image.pixel(x, y)));
    return most;
}

// Expected widths are computed from this font's metrics: the application font at a 10-pixel size.
QFont stripFont()
{
    QFont f = QApplication::font();
    f.setPixelSize(10);
    return f;
}

// Width of the knob picture as the strip's globals load it, or 0 when Resources gives none, so the
// expected symbol-area width can be computed either way.
int knobWidth()
{
    const Resources::Picture strip = Resources::knobImage();
    return strip ? EditFieldGlobals::loadMaskedPicture(*strip).width() : 0;
}

// While it lives: once a pop-up menu shows, 'pick' reads it and names the item to choose;
// nullptr dismisses the menu.
class PopupWatch {
public:
    // Polling every 10 ms lets the watch act while a menu is open inside a blocking call such as
    // showSymbolMenu, which only returns once the menu closes.
    explicit PopupWatch(std::function<QAction *(QMenu *)> pick) : mPick(std::move(pick))
    {
        QObject::connect(&mTimer, &QTimer::timeout, [this] {
            // Ticks with no pop-up open do nothing, and a pop-up that is not a QMenu is skipped.
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Counts every menu seen, so a test can prove that no menu appeared because shown
            // stays 0.
            ++shown;
            if (QAction *a = mPick(menu)) {
                // Making the action active and pressing Return triggers it as a user's choice
                // would; Escape closes the menu with no choice.
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                QTest::keyClick(menu, Qt::Key_Escape);
            }
        });
        // The timer is a member, so it stops when the watch goes out of scope; braces around a
        // watch keep it from answering later menus.
        mTimer.start(10);
    }

    int shown = 0;

private:
    std::function<QAction *(QMenu *)> mPick;
    QTimer mTimer;
};

// A left press and release at x, sent straight to the widget.
void press(QWidget *w, int x)
{
    // Only x decides which area is hit; y is the vertical middle.
    const QPointF at(x, w->height() / 2);
    // sendEvent delivers both events at once, so any handler and any menu they open have finished
    // by the time press returns.
    QMouseEvent down(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}

// Fixture holding a bare strip widget that belongs to no window.
class SymbolStripTest : public ::testing::Test {
protected:
    EditFieldControls strip;

    void SetUp() override
    {
        // The 16-pixel height is what the layout test's rows 0, 8 and 15 and its centring (16 -
        // 11) / 2 rely on.
        strip.resize(643, 16);
        // Gives every test a known read-out before anything is painted.
        strip.TextSelectionInfo("12:4 (7)");
    }

    // grab() paints the widget, and the strip's widths are only set by a paint (see the press
    // test); converting to RGB32 makes pixel() values comparable with qRgb constants.
    QImage paint()
    {
        return strip.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

} // namespace

TEST_F(SymbolStripTest, LaysOutReadOutSymbolAndArrowBetweenTwoSeparators)
{
    const QFontMetrics fm(stripFont());
    struct Case {
        const char *name;
        QString selection;
        std::optional<DocumentSymbol> symbol;
    } cases[] = {
        {"no symbol", "12:4 (7)", std::nullopt},
        {"empty read-out", "", std::nullopt},
        {"a label", "3:0", DocumentSymbol(":WALK", 12, "Label")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        strip.TextSelectionInfo(c.selection);
        strip.currentSymbol(c.symbol);
        const QImage image = paint();
        // The read-out area is the text's advance plus 10, so an empty read-out still puts the
        // first separator at x = 10.
        const int first = fm.horizontalAdvance(c.selection) + 10;
        EXPECT_EQ(strip.selectionInfoWidth(), first);
        // Without a symbol the name slot shows the placeholder, and its width counts like a
        // name's.
        const QString name = c.symbol ? c.symbol->Name : QStringLiteral("<No selected symbol>");
        EXPECT_EQ(strip.Text(), name);
        // A symbol adds its 11-pixel type square plus 2 pixels of gap; without one no picture
        // space is taken.
        const int picture = c.symbol ? 11 + 2 : 0;
        EXPECT_EQ(strip.symbolsWidth(), fm.horizontalAdvance(name) + 10 + knobWidth() + 5 + picture);
        // The second separator sits at the end of the symbol area, which starts at the first
        // separator's column.
        const int second = first + strip.symbolsWidth();
        // Top, middle and bottom rows, so each separator spans the full height.
        for (int y : {0, 8, 15}) {
            EXPECT_EQ(image.pixel(first, y), kSeparator) << y;
            EXPECT_EQ(image.pixel(second, y), kSeparator) << y;
        }
        // The type square stands 5 pixels after the first separator, centred in height.
        const QRgb corner = image.pixel(first + 5, (16 - 11) / 2);
        // Labels are drawn on the 0x88 grey; with no symbol that pixel must not be that grey, so
        // no square is drawn.
        if (c.symbol)
            EXPECT_TRUE(near(corner, qRgb(0x88, 0x88, 0x88))) << std::hex << corner;
        else
            EXPECT_FALSE(near(corner, qRgb(0x88, 0x88, 0x88))) << std::hex << corner;
    }
}

TEST_F(SymbolStripTest, TypePicturesTakeTheirColourAndFirstLetter)
{
    struct Case {
        const char *type;
        QRgb fill;
        bool letter;
    } cases[] = {
        {"Class", qRgb(0x93, 0x93, 0xC0), true},
        {"method", qRgb(0x82, 0xA3, 0xD5), true},
        {"METHOD", qRgb(0x82, 0xA3, 0xD5), true},
        {"label", qRgb(0x88, 0x88, 0x88), true},
        {"", qRgb(0x88, 0x88, 0x88), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // ImageForSymbol is static: the picture depends on the type string alone.
        const QImage image = EditFieldControls::ImageForSymbol(c.type);
        ASSERT_EQ(image.size(), QSize(11, 11));
        // The 16-bit depth is why near() is used instead of exact comparison.
        EXPECT_EQ(image.depth(), 16);
        // Both opposite corners hold the fill, so the square covers the full 11 by 11.
        EXPECT_TRUE(near(image.pixel(0, 0), c.fill));
        EXPECT_TRUE(near(image.pixel(10, 10), c.fill));
        // "method" and "METHOD" share one colour, so the colour lookup ignores case, while an
        // empty type draws no letter.
        EXPECT_EQ(lighterPixels(image, c.fill) > 0, c.letter);
    }
    // Whatever face the machine gives, each letter stands out white against its square: a
    // stroke, not a faint smear of edge pixels. The thin ones ("l", "i", "1") come first.
    for (const char *type : {"l", "label", "Label", "i", "1", "f", "t", "Class", "method", "W"}) {
        SCOPED_TRACE(type);
        const QImage image = EditFieldControls::ImageForSymbol(type);
        EXPECT_GE(brightest(image), 230);
        EXPECT_GE(lighterPixels(image, image.pixel(0, 0)), 6);
    }
    // Only the first character is drawn, in its own letter case.
    EXPECT_EQ(EditFieldControls::ImageForSymbol("Class"), EditFieldControls::ImageForSymbol("CLASS"));
    EXPECT_NE(EditFieldControls::ImageForSymbol("Class"), EditFieldControls::ImageForSymbol("class"));
    // "loop" is drawn in the same colour as "label", and both pictures show l.
    EXPECT_EQ(EditFieldControls::ImageForSymbol("label"), EditFieldControls::ImageForSymbol("loop"));
}

TEST_F(SymbolStripTest, OnlyPressesWithinTheSymbolAreaAskForSymbols)
{
    int asked = 0;
    // GetSymbols is asked once per press the strip treats as a symbol-area press, so counting
    // calls counts those presses.
    strip.GetSymbols = [&] {
        ++asked;
        // An empty list keeps the menu from showing, so no press blocks.
        return EditFieldControls::SymbolList(std::vector<DocumentSymbol>{});
    };
    // Before the first paint both widths are 0: only the very left column counts.
    press(&strip, 1);
    EXPECT_EQ(asked, 0);
    press(&strip, 0);
    EXPECT_EQ(asked, 1);

    // After painting, the widths are real and the area runs from left to right inclusive.
    paint();
    const int left = strip.selectionInfoWidth();
    const int right = left + strip.symbolsWidth();
    struct Case {
        int x;
        bool asks;
    } cases[] = {{left - 1, false}, {left, true}, {(left + right) / 2, true}, {right, true}, {right + 1, false}};
    for (const Case &c : cases) {
        asked = 0;
        press(&strip, c.x);
        EXPECT_EQ(asked, c.asks ? 1 : 0) << c.x;
    }
    // None of the presses left a pop-up open.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(SymbolStripTest, WithoutSymbolsNoMenuShows)
{
    // Three ways to have nothing: no handler, a default SymbolList and an empty vector; each
    // returns false, and none sets a current symbol.
    EXPECT_FALSE(strip.showSymbolMenu()) << "no handler";
    strip.GetSymbols = [] { return EditFieldControls::SymbolList(); };
    EXPECT_FALSE(strip.showSymbolMenu()) << "no symbols highlighted yet";
    strip.GetSymbols = [] { return EditFieldControls::SymbolList(std::vector<DocumentSymbol>{}); };
    EXPECT_FALSE(strip.showSymbolMenu()) << "an empty list";
    EXPECT_FALSE(strip.currentSymbol().has_value());
}

TEST_F(SymbolStripTest, MenuListsSymbolsInTextOrderAndChoosingOneMakesItCurrent)
{
    strip.GetSymbols = [] {
        // Given out of offset order and with mixed type case, so the menu must sort them itself.
        return EditFieldControls::SymbolList(std::vector<DocumentSymbol>{
            {":RUN", 40, "Label"}, {"walk", 5, "Method"}, {":TOP", 0, "Label"}, {"Turn", 22, "METHOD"}});
    };
    // Makes "walk" current, which the menu must show as its checked entry.
    strip.currentSymbol(DocumentSymbol("walk", 5, "Method"));
    std::vector<DocumentSymbol> chosen;
    // Records every SymbolSelected emission, so a dismissed menu can be shown to emit nothing.
    QObject::connect(&strip, &EditFieldControls::SymbolSelected, [&](const DocumentSymbol &s) { chosen.push_back(s); });

    QStringList captions;
    QList<bool> checks;
    bool icons = true;
    {
        // Reads every action while the menu is open, then picks the fourth, which after sorting is
        // ":RUN" at offset 40.
        PopupWatch watch([&](QMenu *menu) -> QAction * {
            for (QAction *a : menu->actions()) {
                captions << a->text();
                checks << a->isChecked();
                icons = icons && !a->icon().isNull();
            }
            // value(3) gives nullptr when there are fewer than four actions, which dismisses the
            // menu.
            return menu->actions().value(3);
        });
        EXPECT_TRUE(strip.showSymbolMenu());
    }
    // Sorted by offsets 0, 5, 22, 40; methods are indented by four spaces, labels are not.
    EXPECT_EQ(captions, QStringList({":TOP", "    walk", "    Turn", ":RUN"}));
    // Only the current symbol, "walk" at offset 5, is checked.
    EXPECT_EQ(checks, QList<bool>({false, true, false, false}));
    EXPECT_TRUE(icons);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].Name, ":RUN");
    EXPECT_EQ(chosen[0].Offset, 40);
    ASSERT_TRUE(strip.currentSymbol());
    EXPECT_EQ(strip.currentSymbol()->Name, ":RUN");
    // Choosing updates both currentSymbol and the displayed name.
    EXPECT_EQ(strip.Text(), ":RUN");

    // Dismissing the menu changes nothing.
    PopupWatch dismiss([](QMenu *) -> QAction * { return nullptr; });
    // Still true: a menu was shown even though nothing was chosen.
    EXPECT_TRUE(strip.showSymbolMenu());
    EXPECT_EQ(dismiss.shown, 1);
    EXPECT_EQ(chosen.size(), 1u);
    EXPECT_EQ(strip.currentSymbol()->Offset, 40);
}

namespace {

// Fixture on the real window, with the script definition installed so the editor reports symbols.
class SymbolStripWindowTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        open();
        QFile definition(QStringLiteral(ZORVANE_SOURCE_RESOURCES) + QStringLiteral("/TQMBScript.txt"));
        ASSERT_TRUE(definition.open(QIODevice::ReadOnly));
        // A fatal failure in SetUp skips the test body, so no window test runs without a
        // definition.
        ASSERT_TRUE(TQMBModule::InstallDefinition(definition.readAll()));
        w->TestField()->SyntaxDefinition(TQMBModule::gTQMBScriptDef);
    }

    // Paints the strip and presses the middle of its symbol area.
    void pressSymbolArea()
    {
        EditFieldControls *strip = w->fieldInfo();
        // Painting first makes selectionInfoWidth and symbolsWidth real before the press position
        // is computed.
        strip->grab();
        press(strip, strip->selectionInfoWidth() + strip->symbolsWidth() / 2);
    }
};

} // namespace

TEST_F(SymbolStripWindowTest, ChoosingALabelSelectsItsLineAndAddsAHistoryStep)
{
    const QString text = "WAIT(1)\r\n:WALK\r\nMOVE(0)\r\nCALL(TURN)\r\n:TURN\r\nRETURN\r\n";
    w->TestField()->Text(text);
    // Symbols arrive later than the text; waits up to 5 seconds until both labels are reported.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto symbols = w->TestField()->DocumentSymbols();
        return symbols && symbols->size() == 2;
    }, 5000));
    // Caret at the very start with no selection, the place the history step must lead back to.
    w->TestField()->SelStart(0);
    w->TestField()->SelLength(0);
    QCoreApplication::processEvents();
    // No back step exists before the jump.
    EXPECT_FALSE(w->GoBackForwardCnv(0)->isEnabled());

    QStringList captions;
    PopupWatch watch([&](QMenu *menu) -> QAction * {
        for (QAction *a : menu->actions())
            captions << a->text();
        // The second entry, ":TURN", since labels are listed in text order.
        return menu->actions().value(1);
    });
    pressSymbolArea();
    ASSERT_EQ(captions.size(), 2);
    EXPECT_EQ(captions[1], ":TURN");
    const int line = text.indexOf(":TURN");
    // The selection covers the 5 characters of ":TURN", starting at its offset.
    EXPECT_EQ(w->TestField()->SelStart(), line);
    EXPECT_EQ(w->TestField()->SelLength(), 5);
    EXPECT_EQ(w->TestField()->LineNumAtCharPos(w->TestField()->SelStart()), 4);
    ASSERT_TRUE(w->fieldInfo()->currentSymbol());
    EXPECT_EQ(w->fieldInfo()->currentSymbol()->Offset, line);
    EXPECT_EQ(w->fieldInfo()->TextSelectionInfo(), "5:0 (5)");

    // The history step leads back to where the caret was.
    ASSERT_TRUE(w->GoBackForwardCnv(0)->isEnabled());
    w->GoBackForwardCnv_Action(0);
    EXPECT_EQ(w->TestField()->LineNumAtCharPos(w->TestField()->SelStart()), 0);
}

TEST_F(SymbolStripWindowTest, AnEmptyProgramShowsNoMenu)
{
    // Any menu that did show would be dismissed and counted in shown.
    PopupWatch watch([](QMenu *) -> QAction * { return nullptr; });
    // An empty program and a program without labels.
    for (const QString &text : {QString(), QStringLiteral("WAIT(1)\r\n")}) {
        w->TestField()->Text(text);
        // Gives the highlighter 300 ms before pressing.
        QTest::qWait(300);
        pressSymbolArea();
        // Asks directly as well as through the press; neither shows a menu.
        EXPECT_FALSE(w->fieldInfo()->showSymbolMenu()) << text.toStdString();
        EXPECT_FALSE(w->fieldInfo()->currentSymbol().has_value());
    }
    EXPECT_EQ(watch.shown, 0);
    // No press selected any text.
    EXPECT_EQ(w->TestField()->SelLength(), 0);
}
