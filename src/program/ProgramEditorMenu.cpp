// The code editor's context menu: command templates, the program's labels, the home
// statement, two template programs, comment boxes, the servo range-check switch and the HTML
// copy. Items are told apart by what they carry, never by their captions, so a label named
// like a fixed item still inserts the label.

#include "program/ProgramWindow.h"

#include "app/LocalizeModule.h"
#include "board/CMDModule.h"
#include "editor/control/CustomEditField.h"
#include "editor/highlight/SymbolsDefinition.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"
#include "setup/SetupWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>

namespace {

enum class Kind { Text, Label, HomeSet, HomeSetHomePos, StartUp, Gyro, RangeCheck, CopyHtml, Box };

struct Choice {
    Kind kind = Kind::Text;
    QString text;
};

// The data is a two-string list: the Kind as a number, then the text.
// TestField_ContextualMenuAction ignores any data of another size, which covers the editor's own
// items.
void carry(QAction *a, Kind kind, const QString &text = {})
{
    a->setData(QVariant::fromValue(QStringList{QString::number(int(kind)), text}));
}

QString repeat(QChar c, int n)
{
    return QString(n, c);
}

} // namespace

// Item 0 gives a three-line closed box and 1 gives one line. Item 2 gives an opening line, and
// every other value gives the closing line. Each line starts with ";" and holds 35 characters
// between its end marks.
QStringList ProgramWindow::commentBoxLines(int item)
{
    const QString ideographicSpaces = repeat(QChar(0x3000), 35);
    switch (item) {
    case 0:
        return {QStringLiteral(";") + QChar(0x250F) + repeat(QChar(0x2501), 35) + QChar(0x2513),
                QStringLiteral(";") + QChar(0x2503) + ideographicSpaces + QChar(0x2503),
                QStringLiteral(";") + QChar(0x2517) + repeat(QChar(0x2501), 35) + QChar(0x251B)};
    case 1:
        return {QStringLiteral(";") + QChar(0x2193) + ideographicSpaces + QChar(0x2193)};
    case 2:
        // 2 + 1 + 24 + 1 + 7 = 35 characters between the corners, matching the width of the other
        // shapes.
        return {QStringLiteral(";") + QChar(0x250C) + repeat(QChar(0x2500), 2) + QChar(0xFF1C) + repeat(QChar(0x3000), 24)
                + QChar(0xFF1E) + repeat(QChar(0x2500), 7) + QChar(0x2510)};
    default:
        return {QStringLiteral(";") + QChar(0x2514) + repeat(QChar(0x2500), 35) + QChar(0x2518)};
    }
}

// The same four shapes shortened to 5 characters for the menu captions. Index i here inserts
// commentBoxLines(i).
QStringList ProgramWindow::commentBoxCaptions()
{
    return {QStringLiteral(";") + QChar(0x250F) + repeat(QChar(0x2501), 5) + QChar(0x2513),
            QStringLiteral(";") + QChar(0x2193) + repeat(QChar(0x3000), 5) + QChar(0x2193),
            QStringLiteral(";") + QChar(0x250C) + QChar(0x2500) + QChar(0xFF1C) + QChar(0x3000) + QChar(0xFF1E) + QChar(0x2500)
                + QChar(0x2510),
            QStringLiteral(";") + QChar(0x2514) + repeat(QChar(0x2500), 5) + QChar(0x2518)};
}

QStringList ProgramWindow::startUpLines()
{
    QStringList lines{"WAIT(200)", "V00=200", "MOTORSPEED"};
    // Two-digit numbers with zero padding, 24 lines in all. For example, v = 5 gives "V05=1".
    for (int v = 0; v <= 23; ++v)
        lines << QStringLiteral("V%1=1").arg(v, 2, 10, QLatin1Char('0'));
    lines << "POWER" << "WAIT(200)" << "WAIT(200)" << "WAIT(200)" << "V00=0" << "MOTORSPEED" << "WAIT(50)";
    return lines;
}

QStringList ProgramWindow::gyroLines()
{
    // Two labelled routines, each ending in RETURN, separated by an empty line. The insertion
    // joins them without a trailing line end.
    return {":GYROON",   "(N389=0", "(N393=74", "(N394=74", "(N396=0", "(N398=0", "(N397=5", "(N399=0-5",
            "(N401=0",   "(N403=0", "(N402=5",  "(N404=5",  "(N389=1", "RETURN",  "",        ":GYROOFF",
            "(N389=0",   "(N393=74", "(N394=74", "(N396=0", "(N398=0", "(N397=0", "(N399=0", "(N401=0",
            "(N403=0",   "(N402=0", "(N404=0",  "(N389=0", "RETURN"};
}

QMenu *ProgramWindow::GetCommandWithLabel(const QString &templ, const QStringList &labels, QMenu *parent)
{
    // The submenu title is the template up to "(", so "CALL(LABEL)" gives "CALL".
    auto *menu = new QMenu(templ.left(templ.indexOf(QLatin1Char('('))), parent);
    for (const QString &label : labels) {
        QString text = templ;
        // Drops the symbol name's first character, so a symbol ":LOOP" turns the template into
        // "CALL(LOOP)".
        text.replace(QLatin1String("LABEL"), label.mid(1));
        carry(menu->addAction(text), Kind::Text, text);
    }
    return menu;
}

bool ProgramWindow::TestField_ConstructContextualMenu(QMenu *base)
{
    QStringList labels;
    // With no symbols, labels stays empty. The label submenus and the label-insert menu are then
    // left out.
    if (const std::optional<std::vector<DocumentSymbol>> symbols = mTestField->DocumentSymbols())
        for (const DocumentSymbol &s : *symbols)
            labels << s.Name;

    QMenu *insert = base->addMenu(LocalizeModule::kInsert());
    QMenu *commands = insert->addMenu(LocalizeModule::kCommand());
    const char *plain[] = {"FJUMP", "GETSVSTATUS(n)", "HOMEPOS"};
    auto labelCommand = [&](const QString &templ) {
        if (labels.isEmpty())
            commands->addAction(templ);  // nothing to refer to: the item does nothing
        else
            commands->addMenu(GetCommandWithLabel(templ, labels, commands));
    };
    labelCommand(QStringLiteral("CALL(LABEL)"));
    for (const char *t : plain)
        carry(commands->addAction(QLatin1String(t)), Kind::Text, QLatin1String(t));
    carry(commands->addAction(QStringLiteral("HOMESET")), Kind::HomeSet);
    for (const char *t : {"Vn=INPUTADC(n)", "Vn=INPUTD", "IRTX"})
        carry(commands->addAction(QLatin1String(t)), Kind::Text, QLatin1String(t));
    labelCommand(QStringLiteral("JUMP(LABEL)"));
    labelCommand(QStringLiteral("JUMPIF(Vn,=,n,LABEL)"));
    for (const char *t : {"MOTIONCALL(n)", "MOTORSPEED(n)"})
        carry(commands->addAction(QLatin1String(t)), Kind::Text, QLatin1String(t));
    // The caption stays "MOVE", but the inserted text has 24 zero values followed by 760.
    carry(commands->addAction(QStringLiteral("MOVE")), Kind::Text,
          QStringLiteral("MOVE(") + QStringLiteral("0,").repeated(24) + QStringLiteral("760)"));
    for (const char *t : {"POWER", "RETURN", "SDREAD", "SDWRITE", "SOUND", "SVREAD", "TORQUESET", "WAIT(n)"})
        carry(commands->addAction(QLatin1String(t)), Kind::Text, QLatin1String(t));
    if (!labels.isEmpty()) {
        QMenu *labelMenu = insert->addMenu(LocalizeModule::kInsertLabel());
        for (const QString &label : labels)
            carry(labelMenu->addAction(label), Kind::Label, label.mid(1));
    }
    carry(insert->addAction(QStringLiteral("HOMESET / HOMEPOS")), Kind::HomeSetHomePos);
    carry(insert->addAction(LocalizeModule::kInsertStartUpProgram()), Kind::StartUp);
    carry(insert->addAction(LocalizeModule::kInsertGyroSensorProgram()), Kind::Gyro);
    insert->addSeparator();
    const QStringList captions = commentBoxCaptions();
    for (int i = 0; i < captions.size(); ++i)
        carry(insert->addAction(captions[i]), Kind::Box, QString::number(i));
    QMenu *servo = base->addMenu(LocalizeModule::kServo());
    QAction *range = servo->addAction(LocalizeModule::kAssumeOutOfRangeError());
    range->setCheckable(true);
    // The check mark shows the current setting. The handler toggles the setting instead of reading
    // the mark.
    range->setChecked(PreferModule::gServoErrorOutOfRange);
    carry(range, Kind::RangeCheck);
    base->addSeparator();
    carry(base->addAction(LocalizeModule::kCopyAsHTML()), Kind::CopyHtml);

    // Every item of the menu, the editor's own ones included, reaches the single handler below.
    connect(base, &QMenu::triggered, this, &ProgramWindow::TestField_ContextualMenuAction);
    return false;  // the editor adds its own editing items
}

void ProgramWindow::TestField_ContextualMenuAction(QAction *item)
{
    const QStringList data = item->data().toStringList();
    if (data.size() != 2)
        return;  // the editor's own items, and label commands with no label to go to
    const QString eol = mTestField->LineDelimiter();
    const QString &text = data[1];
    // The Kind number comes from carry, so it always matches one of the enum values.
    switch (Kind(data[0].toInt())) {
    case Kind::Text:
    case Kind::Label:
        mTestField->SelText(text);
        break;
    case Kind::HomeSet:
        mTestField->SelText(CMDModule::gHOMESET);
        break;
    case Kind::HomeSetHomePos:
        // Each inserted line ends with the editor's own line delimiter.
        mTestField->SelText(CMDModule::gHOMESET + eol + QStringLiteral("HOMEPOS") + eol);
        break;
    case Kind::StartUp:
        // HOMESET and HOMEPOS come first, then the start-up lines, with a line end after the last
        // one.
        mTestField->SelText(CMDModule::gHOMESET + eol + QStringLiteral("HOMEPOS") + eol + startUpLines().join(eol) + eol);
        break;
    case Kind::Gyro:
        // Unlike the other blocks, no line end follows the last RETURN.
        mTestField->SelText(gyroLines().join(eol));
        break;
    case Kind::Box:
        // A line end follows the last line of the box, so the caret lands on the next line.
        mTestField->SelText(commentBoxLines(text.toInt()).join(eol) + eol);
        break;
    case Kind::RangeCheck:
        PreferModule::gServoErrorOutOfRange = !PreferModule::gServoErrorOutOfRange;
        // An open setup window shows the switch too; its own handler sees the setting
        // already made and writes nothing.
        if (auto *setup = dynamic_cast<SetupWindow *>(QKModule::gSw))
            setup->ErrorRangeCB()->setChecked(PreferModule::gServoErrorOutOfRange);
        // The toggled setting is written to the preferences store at once.
        PreferModule::PreferWrite();
        break;
    case Kind::CopyHtml:
        DoCopyAsHTML();
        break;
    }
}
