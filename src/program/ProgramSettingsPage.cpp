// The editor settings page: the editor's font and sizes, the print size, seven colours and
// three display switches, each applied to the editor at once and kept in the preferences.

#include "program/ProgramWindow.h"

#include "editor/control/CustomEditField.h"
#include "editor/highlight/ColorPicker.h"
#include "robotdata/PreferModule.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QStackedWidget>

namespace {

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
    ed->TextFont(QString::fromUtf8(gProgEditTextFont));
    ed->TextSize(gProgEditTextSize);
    {
        const QSignalBlocker block(font);
        font->clear();
        font->addItems({QStringLiteral("System"), QStringLiteral("SmallSystem")});
        int chosen = -1;
        for (const QString &family : sFontFamilies()) {
            font->addItem(family);
            if (family.compare(ed->TextFont(), Qt::CaseInsensitive) == 0)
                chosen = font->count() - 1;
        }
        font->setCurrentIndex(chosen >= 0 ? chosen : 0);
        font->setEnabled(true);
    }
    textFont_Change();

    auto selectSize = [](QComboBox *box, int value) {
        const int i = box->findText(QString::number(value));
        box->setEnabled(true);
        if (i < 0)
            return false;
        const QSignalBlocker block(box);
        box->setCurrentIndex(i);
        return true;
    };
    if (selectSize(settingsPopup("textSize"), ed->TextSize()))
        textSize_Change();
    selectSize(settingsPopup("printSize"), gProgEditPrintSize);

    showEditorSettings();
    connect(font, &QComboBox::currentIndexChanged, this, &ProgramWindow::textFont_Change);
    connect(settingsPopup("textSize"), &QComboBox::currentIndexChanged, this, &ProgramWindow::textSize_Change);
    connect(settingsPopup("printSize"), &QComboBox::currentIndexChanged, this, [this] {
        PreferModule::gProgEditPrintSize = settingsPopup("printSize")->currentText().toInt();
    });
    auto onColour = [this](const char *name, std::function<void(Color)> apply) {
        ColorPicker *picker = settingsSwatch(name);
        connect(picker, &ColorPicker::ColorChanged, this, [picker, apply] { apply(picker->SelectedColor); });
    };
    onColour("textColor", [this](Color c) {
        mTestField->TextColor(c);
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
}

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

void ProgramWindow::textFont_Change()
{
    const QString name = settingsPopup("textFont")->currentText();
    mTestField->TextFont(name);
    mTestField->LineNumbersTextFont(name);
    PreferModule::gProgEditTextFont = name.toUtf8();
}

void ProgramWindow::textSize_Change()
{
    const int size = settingsPopup("textSize")->currentText().toInt();
    mTestField->TextSize(size);
    mTestField->LineNumbersTextSize(size);
    PreferModule::gProgEditTextSize = size;
}
