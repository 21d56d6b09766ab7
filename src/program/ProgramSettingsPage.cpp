// The editor settings page: the editor's font and sizes, the print size, seven colours and
// three display switches, each applied to the editor at once and kept in the preferences.

#include "program/ProgramWindow.h"

#include "app/Resources.h"
#include "editor/control/CustomEditField.h"
#include "editor/highlight/ColorPicker.h"
#include "robotdata/PreferModule.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>

namespace {

// The alpha byte is dropped and the 24-bit RGB is kept: QColor(255, 0, 0) gives 0xFF0000. toQColor
// turns it back into an opaque colour.
Color toColor(const QColor &c)
{
    return Color(c.rgb() & 0xFFFFFF);
}

QColor toQColor(Color c)
{
    return QColor::fromRgb(QRgb(c & 0xFFFFFF));
}

} // namespace

// Every installed font family, in the platform's order (tests may replace it).
std::function<QStringList()> ProgramWindow::sFontFamilies = [] { return QFontDatabase::families(); };

// The controls are found by object name on page 1 of the panel. findChild returns null when no
// such name exists.
ColorPicker *ProgramWindow::settingsSwatch(const char *name) const
{
    return mPagePanel1->widget(1)->findChild<ColorPicker *>(QLatin1String(name));
}

QCheckBox *ProgramWindow::settingsCheck(const char *name) const
{
    return mPagePanel1->widget(1)->findChild<QCheckBox *>(QLatin1String(name));
}

QComboBox *ProgramWindow::settingsPopup(const char *name) const
{
    return mPagePanel1->widget(1)->findChild<QComboBox *>(QLatin1String(name));
}

// The order matters. Preferences go into the editor first, the font and size lists are filled,
// showEditorSettings reads the values back from the editor, and only then are the handlers
// connected. Loading therefore writes no preference back, except through the explicit
// textFont_Change and textSize_Change calls.
void ProgramWindow::settingsPage_Open()
{
    using namespace PreferModule;
    // The editor takes the stored colours and switches first; the page then shows them.
    CustomEditField *ed = mTestField;
    ed->TextColor(toColor(gProgEditTextColor));
    ed->BackColor(toColor(gProgEditBackColor));
    ed->CaretColor(toColor(gProgEditCaretColor));
    ed->TextSelectionColor(toColor(gProgEditTextSelectionColor));
    ed->DisplayDirtyLines(gProgEditDisplayDirtyLines);
    ed->DirtyLinesColor(toColor(gProgEditDirtyLinesColor));
    ed->DisplayLineNumbers(gProgEditDisplayLineNumbers);
    ed->LineNumbersColor(toColor(gProgEditLineNumberColor));
    ed->GutterBackgroundColor(toColor(gProgEditGutterBackgroundColor));
    ed->DisplayInvisibleCharacters(gProgEditDisplayInvisibleCharacters);

    // The font list: the two system names, then the installed fonts; the last installed font
    // named like the stored one is chosen, else "System", and the choice is applied.
    QComboBox *font = settingsPopup("textFont");
    // The stored font is given to the editor first, so that ed->TextFont() is the name the
    // installed families are compared with.
    ed->TextFont(QString::fromUtf8(gProgEditTextFont));
    ed->TextSize(gProgEditTextSize);
    {
        // The blocker keeps the rebuild of the list from running a font handler connected on an
        // earlier open.
        const QSignalBlocker block(font);
        font->clear();
        font->addItems({QStringLiteral("System"), QStringLiteral("SmallSystem")});
        int chosen = -1;
        for (const QString &family : sFontFamilies()) {
            font->addItem(family);
            if (family.compare(ed->TextFont(), Qt::CaseInsensitive) == 0)
                chosen = font->count() - 1;
        }
        // Index 0 is "System", used when no installed family matches.
        font->setCurrentIndex(chosen >= 0 ? chosen : 0);
        font->setEnabled(true);
    }
    // The chosen entry is applied and stored, so a stored font that is no longer installed is
    // replaced by "System" in the preferences.
    textFont_Change();

    // The box is enabled whether or not the value is listed. If the value is missing, for example
    // a size of 13 in a list without "13", the current entry is left unchanged and false is
    // returned. A found entry is selected silently under a blocker.
    auto selectSize = [](QComboBox *box, int value) {
        const int i = box->findText(QString::number(value));
        box->setEnabled(true);
        if (i < 0)
            return false;
        const QSignalBlocker block(box);
        box->setCurrentIndex(i);
        return true;
    };
    // Only a listed size runs textSize_Change, which also sizes the line numbers and stores the
    // size.
    if (selectSize(settingsPopup("textSize"), ed->TextSize()))
        textSize_Change();
    // The print size is only shown here; printTo reads it from the preferences.
    selectSize(settingsPopup("printSize"), gProgEditPrintSize);

    showEditorSettings();
    connect(font, &QComboBox::currentIndexChanged, this, &ProgramWindow::textFont_Change);
    connect(settingsPopup("textSize"), &QComboBox::currentIndexChanged, this, &ProgramWindow::textSize_Change);
    connect(settingsPopup("printSize"), &QComboBox::currentIndexChanged, this, [this] {
        PreferModule::gProgEditPrintSize = settingsPopup("printSize")->currentText().toInt();
    });
    // Each named swatch, when its colour changes, passes the picker's SelectedColor to the given
    // action.
    auto onColour = [this](const char *name, std::function<void(Color)> apply) {
        ColorPicker *picker = settingsSwatch(name);
        connect(picker, &ColorPicker::ColorChanged, this, [picker, apply] { apply(picker->SelectedColor); });
    };
    onColour("textColor", [this](Color c) {
        mTestField->TextColor(c);
        // The preference takes the colour the editor reports back, not the raw value that was
        // passed in.
        PreferModule::gProgEditTextColor = toQColor(mTestField->TextColor());
    });
    onColour("fieldbackColor", [this](Color c) {
        mTestField->BackColor(c);
        PreferModule::gProgEditBackColor = toQColor(c);
    });
    onColour("caretColor", [this](Color c) {
        mTestField->CaretColor(c);
        PreferModule::gProgEditCaretColor = toQColor(c);
    });
    onColour("textSelectionColor", [this](Color c) {
        // Black stands for the system's highlight colour, which the swatch then shows.
        mTestField->TextSelectionColor(c);
        PreferModule::gProgEditTextSelectionColor = toQColor(c);
        // The preference keeps 0, and the swatch is repainted with the colour the editor now uses.
        if (c == 0) {
            settingsSwatch("textSelectionColor")->SelectedColor = mTestField->TextSelectionColor();
            settingsSwatch("textSelectionColor")->update();
        }
    });
    onColour("dirtyLinesColor", [this](Color c) {
        mTestField->DirtyLinesColor(c);
        PreferModule::gProgEditDirtyLinesColor = toQColor(c);
    });
    onColour("lineNums", [this](Color c) {
        mTestField->LineNumbersColor(c);
        PreferModule::gProgEditLineNumberColor = toQColor(c);
    });
    onColour("gutterColor", [this](Color c) {
        mTestField->GutterBackgroundColor(c);
        PreferModule::gProgEditGutterBackgroundColor = toQColor(c);
    });
    // These use clicked, which user clicks emit but setChecked does not, so showEditorSettings can
    // load the boxes without running these handlers.
    connect(settingsCheck("CheckBox10"), &QCheckBox::clicked, this, [this](bool on) {
        mTestField->DisplayDirtyLines(on);
        PreferModule::gProgEditDisplayDirtyLines = on;
    });
    connect(settingsCheck("CheckBox1"), &QCheckBox::clicked, this, [this](bool on) {
        mTestField->DisplayLineNumbers(on);
        PreferModule::gProgEditDisplayLineNumbers = on;
    });
    connect(settingsCheck("CheckBox4"), &QCheckBox::clicked, this, [this](bool on) {
        mTestField->DisplayInvisibleCharacters(on);
        PreferModule::gProgEditDisplayInvisibleCharacters = on;
    });
    // The editor-only options are bound last, after the settings page is complete.
    editorOptions_Open();
}

void ProgramWindow::editorOptions_Open()
{
    // The group's controls work on the editor alone; none of them is kept in the preferences.
    // Each is bound first and then loaded, so a loaded value runs its action as a changed value
    // does (which also enables the controls that depend on it).
    CustomEditField *ed = mTestField;
    QGroupBox *group = mGroupBox1;
    auto check = [group](const char *name) { return group->findChild<QCheckBox *>(QLatin1String(name)); };
    auto swatch = [group](const char *name) { return group->findChild<ColorPicker *>(QLatin1String(name)); };
    auto field = [group](const char *name) { return group->findChild<QLineEdit *>(QLatin1String(name)); };

    auto *slider = group->findChild<QSlider *>(QStringLiteral("Slider1"));
    auto *marginLabel = group->findChild<QLabel *>(QStringLiteral("StaticText1"));
    // The label follows the slider: a value of 12 shows "Left Margin: 12px".
    connect(slider, &QSlider::valueChanged, this, [ed, marginLabel](int value) {
        ed->LeftMarginOffset(value);
        marginLabel->setText(QStringLiteral("Left Margin: ") + QString::number(value) + QStringLiteral("px"));
    });
    // QSlider emits valueChanged only when the value differs from its current one. An equal value
    // leaves the label as designed.
    slider->setValue(ed->LeftMarginOffset());

    // The button toggles the marker icon on the first line and does nothing when the editor has no
    // lines.
    connect(group->findChild<QPushButton *>(QStringLiteral("PushButton1")), &QPushButton::clicked, this, [this] {
        if (mTestField->LineCount() == 0)
            return;
        if (!mTestField->LineIcon(0).isNull())
            mTestField->LineIcon(0, QImage());
        else
            setLineIcon(0, Resources::markerdata());
    });

    // A Return in a number field takes its number; an empty field reads as 0.
    QLineEdit *rightMargin = field("EditField4");
    // Text that is not a number, such as "abc", also reads as 0.
    connect(rightMargin, &QLineEdit::returnPressed, this,
            [ed, rightMargin] { ed->RightMarginAtPixel(rightMargin->text().toInt()); });
    // setText does not emit returnPressed, so loading the field leaves the editor as it is.
    rightMargin->setText(QString::number(ed->RightMarginAtPixel()));
    QLineEdit *tabWidth = field("EditField3");
    connect(tabWidth, &QLineEdit::returnPressed, this, [ed, tabWidth] { ed->TabWidth(tabWidth->text().toInt()); });
    tabWidth->setText(QString::number(ed->TabWidth()));

    // The colours table pairs each swatch name with a getter and a setter. The bracket colour is a
    // plain field, so its setter has to redraw the editor itself.
    const struct {
        const char *name;
        std::function<Color()> get;
        std::function<void(Color)> set;
    } colours[] = {
        {"frameColor", [ed] { return ed->BorderColor(); }, [ed](Color c) { ed->BorderColor(c); }},
        {"gutterSepColor", [ed] { return ed->GutterSeparationLineColor(); },
         [ed](Color c) { ed->GutterSeparationLineColor(c); }},
        {"bracketHighlightColor", [ed] { return ed->BracketHighlightColor; },
         [ed](Color c) {
             ed->BracketHighlightColor = c;
             ed->Redraw(true);
         }},
    };
    for (const auto &c : colours) {
        ColorPicker *picker = swatch(c.name);
        connect(picker, &ColorPicker::ColorChanged, this, [picker, set = c.set] { set(picker->SelectedColor); });
        picker->SelectedColor = c.get();
        picker->update();
    }

    auto *bracketMode = group->findChild<QComboBox *>(QStringLiteral("HighlightMatchingMode"));
    QLineEdit *marginField = rightMargin;
    const struct {
        const char *name;
        std::function<bool()> get;
        std::function<void(bool)> set;
    } switches[] = {
        {"CheckBox6", [ed] { return ed->AutoIndentNewLines; }, [ed](bool on) { ed->AutoIndentNewLines = on; }},
        {"CheckBox7", [ed] { return ed->AutoCloseBrackets; }, [ed](bool on) { ed->AutoCloseBrackets = on; }},
        {"CheckBox5", [ed] { return ed->HighlightMatchingBrackets; },
         [ed, bracketMode](bool on) {
             ed->HighlightMatchingBrackets = on;
             bracketMode->setEnabled(on);
         }},
        {"CheckBox3", [ed] { return ed->Border(); }, [ed](bool on) { ed->Border(on); }},
        {"CheckBox9", [ed] { return ed->DisplayRightMarginMarker(); },
         [ed, marginField](bool on) {
             ed->DisplayRightMarginMarker(on);
             marginField->setEnabled(on);
         }},
        {"CheckBox11", [ed] { return ed->AutocompleteAppliesStandardCase; },
         [ed](bool on) { ed->AutocompleteAppliesStandardCase = on; }},
        // The completion switch is not loaded from the editor: it keeps its designed state
        // until it is changed.
        {"CheckBox2", nullptr, [ed](bool on) { ed->EnableAutocomplete = on; }},
        {"CheckBox8", [ed] { return ed->ThickInsertionPoint(); }, [ed](bool on) { ed->ThickInsertionPoint(on); }},
        {"enableFoldings", [ed] { return ed->EnableLineFoldings(); }, [ed](bool on) { ed->EnableLineFoldings(on); }},
    };
    // toggled fires on setChecked when the state actually changes, so loading runs the setter and
    // enables the dependent field or popup. A box already in the loaded state emits nothing.
    // Entries without a getter are bound but not loaded.
    for (const auto &s : switches) {
        QCheckBox *box = check(s.name);
        connect(box, &QCheckBox::toggled, this, s.set);
        if (s.get)
            box->setChecked(s.get());
    }

    auto *bracketColour = swatch("bracketHighlightColor");
    // The bracket colour swatch is shown only for mode 1, and the popup's index is stored as the
    // mode.
    connect(bracketMode, &QComboBox::currentIndexChanged, this, [ed, bracketColour](int index) {
        bracketColour->setVisible(index == 1);
        ed->HighlightMatchingBracketsMode = index;
        ed->Redraw(true);
    });
    // The stored mode is clamped to the popup's two entries: 3 becomes 1 and -1 becomes 0.
    bracketMode->setCurrentIndex(std::clamp(ed->HighlightMatchingBracketsMode, 0, 1));
}

// Copies the editor's current colours into the seven swatches and its three switches into the
// check boxes, enabling each one. Any name that is not found is skipped.
void ProgramWindow::showEditorSettings()
{
    const struct {
        const char *name;
        Color color;
    } colors[] = {{"fieldbackColor", mTestField->BackColor()},
                  {"caretColor", mTestField->CaretColor()},
                  {"dirtyLinesColor", mTestField->DirtyLinesColor()},
                  {"textSelectionColor", mTestField->TextSelectionColor()},
                  {"gutterColor", mTestField->GutterBackgroundColor()},
                  {"lineNums", mTestField->LineNumbersColor()},
                  {"textColor", mTestField->TextColor()}};
    for (const auto &c : colors) {
        if (ColorPicker *picker = settingsSwatch(c.name)) {
            picker->SelectedColor = c.color;
            picker->setEnabled(true);
            picker->update();
        }
    }
    const struct {
        const char *name;
        bool on;
    } checks[] = {{"CheckBox1", mTestField->DisplayLineNumbers()},
                  {"CheckBox10", mTestField->DisplayDirtyLines()},
                  {"CheckBox4", mTestField->DisplayInvisibleCharacters()}};
    for (const auto &c : checks) {
        if (QCheckBox *box = settingsCheck(c.name)) {
            box->setChecked(c.on);
            box->setEnabled(true);
        }
    }
}

// The same font name is given to the text and to the line numbers, and it is stored as UTF-8
// bytes.
void ProgramWindow::textFont_Change()
{
    const QString name = settingsPopup("textFont")->currentText();
    mTestField->TextFont(name);
    mTestField->LineNumbersTextFont(name);
    PreferModule::gProgEditTextFont = name.toUtf8();
}

void ProgramWindow::textSize_Change()
{
    // Text that does not parse gives 0, which is passed on and stored as it is.
    const int size = settingsPopup("textSize")->currentText().toInt();
    mTestField->TextSize(size);
    mTestField->LineNumbersTextSize(size);
    PreferModule::gProgEditTextSize = size;
}
