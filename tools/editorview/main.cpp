// Shows the code editor control in a test window: the robot program coloured with the
// shipped language definition, line numbers, a folded block, a bookmark, a changed line, a
// line icon and the partner of a typed bracket. Usage:
//   zorvane-editorview [picture.png]
// With a file name the control's own picture is saved right after the bracket is typed (the
// partner mark lasts one paint), and the window stays open for a screenshot of the screen.
#include "app/Resources.h"
#include "editor/control/CustomEditField.h"
#include "editor/highlight/TQMBModule.h"

#include <QApplication>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Block markers for this window only: ";{" opens a block, ";}" closes it.
    QByteArray definition = Resources::TQMBScript();
    definition.replace("</name>", "</name>\n\t<blockStartMarker indent=\"1\">;\\s*\\{</blockStartMarker>"
                                  "\n\t<blockEndMarker>;\\s*\\}</blockEndMarker>");
    if (!TQMBModule::InstallDefinition(definition))
        return 1;

    QWidget window;
    window.setWindowTitle(QStringLiteral("Code editor view"));
    auto *layout = new QVBoxLayout(&window);
    auto *field = new CustomEditField;
    auto *vertical = new QScrollBar(Qt::Vertical);
    layout->addWidget(field);
    window.resize(640, 420);
    field->SetScrollbars(nullptr, vertical);
    field->BackColor(0xFFFFFF);
    field->TextColor(0x000000);
    field->GutterBackgroundColor(0xE8E8F0);
    field->GutterSeparationLineColor(0xB0B0C0);
    field->LineNumbersColor(0x606070);
    field->DisplayLineNumbers(true);
    field->DisplayDirtyLines(true);
    field->EnableLineFoldings(true);
    field->DisplayRightMarginMarker(true);
    field->RightMarginAtPixel(480);
    field->TextFont(QStringLiteral("DejaVu Sans Mono"));
    field->TextSize(11);
    field->Text(QStringLiteral(
        ":start\r\n"
        "POWER(1)\r\n"
        "HOMEPOS\r\n"
        "; { stand up\r\n"
        "MOVE(0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,2400)\r\n"
        "WAIT(500)\r\n"
        "; }\r\n"
        "; { wave the right arm\r\n"
        "MOVE(0,0,300,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1200)\r\n"
        "MOVE(0,0,-300,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1200)\r\n"
        "; }\r\n"
        ":loop\r\n"
        "IF(INPUTD(1)=1) JUMP start\r\n"
        "WAIT(100)\r\n"
        "JUMP loop\r\n"));
    field->SyntaxDefinition(TQMBModule::gTQMBScriptDef);
    window.show();
    field->setFocus();

    const QString picture = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QTimer::singleShot(800, field, [field, picture] {
        // Block flags come from indenting the text: fold the first block, mark a line.
        field->ReindentText();
        field->ToggleLineFold(3);
        field->AddBookmark(11);
        QImage icon(10, 10, QImage::Format_ARGB32);
        icon.fill(QColor(0xE0, 0x40, 0x40));
        field->LineIcon(12, icon);
        // Type a closing bracket after "WAIT(100": its partner is circled in the next paint.
        const int32_t at = field->CharPosAtLineNum(13) + 8;
        field->SelStart(at);
        field->SelLength(1);
        field->SelText(QStringLiteral(")"));
        field->HighlightCharacterRange(field->CharPosAtLineNum(12), 12, 0xFFE0A0, true);
        field->Redraw(true);
        if (!picture.isEmpty())
            field->grab().save(picture);
    });
    return app.exec();
}
