// The plain view: painting lines, selection, caret and gutter, and colouring by the
// background highlighter with the robot language's definition.
#include "FieldFixture.h"

#include "editor/highlight/TQMBModule.h"

#include <QFile>
#include <QImage>

namespace {

int countPixels(const QImage &image, const QRect &area, QRgb colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++n;
    return n;
}

}  // namespace

TEST_F(FieldTest, PaintsTextSelectionAndGutter)
{
    field->Text("MOVE(1,2,3)\r;second line\rthird");
    field->TextSelectionColor(0x00FF00);
    field->GutterBackgroundColor(0x0000FF);
    field->DisplayLineNumbers(true);
    const int th = field->TextHeight();
    QImage before = field->grab().toImage();
    const QRect firstLine(field->GutterWidth() + 2, 0, 150, th);
    EXPECT_GT(countPixels(before, firstLine, qRgb(255, 255, 255)), 0);
    EXPECT_LT(countPixels(before, firstLine, qRgb(255, 255, 255)), firstLine.width() * firstLine.height());
    EXPECT_GT(countPixels(before, QRect(0, 0, field->GutterWidth(), th * 3), qRgb(0, 0, 255)), 0);

    field->SelectLine(1, true);
    QImage selected = field->grab().toImage();
    EXPECT_GT(countPixels(selected, QRect(field->GutterWidth(), th, 60, th), qRgb(0, 255, 0)), 0);
    EXPECT_EQ(countPixels(selected, QRect(field->GutterWidth(), 0, 60, th), qRgb(0, 255, 0)), 0);
}

TEST_F(FieldTest, HighlighterColoursTheLinesAndReportsCompletion)
{
    QFile file(QStringLiteral(ZORVANE_SOURCE_RESOURCES) + QStringLiteral("/TQMBScript.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(TQMBModule::InstallDefinition(file.readAll()));
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("MOVE(1,2,3) ;comment %1\r").arg(i);
    field->Text(text);
    QSignalSpy done(field.get(), &CustomEditField::HighlightingComplete);
    field->SyntaxDefinition(TQMBModule::gTQMBScriptDef);
    ASSERT_TRUE(done.wait(10000) || done.count() > 0);
    EXPECT_TRUE(field->textLine(0)->isHighlighted());
    EXPECT_TRUE(field->textLine(299)->isHighlighted());

    // Typing keeps colouring the edited line; replacing the text while it runs is safe.
    done.clear();
    field->changeSelection(0, 0, false);
    type("x");
    field->Text(text + text);
    ASSERT_TRUE(done.wait(10000) || done.count() > 0);
    EXPECT_TRUE(field->textLine(599)->isHighlighted());

    field->SyntaxDefinition(nullptr);
    EXPECT_GE(done.count(), 2);
    TQMBModule::gTQMBScriptDef.reset();
}
