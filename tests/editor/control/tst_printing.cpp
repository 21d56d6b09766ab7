// Printing the editor's text: pages printed to a PDF and read back with pdftotext, measure
// and draw giving the same page ends, and no line cut at the bottom of a page.
#include "FieldFixture.h"

#include "ProgramOutput.h"
#include "editor/control/CustomEditFieldPrinter.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

QString pdfText(const QString &pdf)
{
    return testsupport::programOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// Prints every page the way the program's print command does; returns the first line of
// each page.
std::vector<int> printAll(CustomEditField &field, QPrinter &printerDevice, int left, int top, int width, int height,
                          bool wrap, bool numbers)
{
    QPainter painter(&printerDevice);
    auto printer = field.CustomEditFieldPrinter(painter);
    printer->SetTextSize(10);
    std::vector<int> firsts;
    int next = 0;
    const int last = field.LineCount() - 1;
    while (next <= last && firsts.size() < 1000) {
        if (!firsts.empty())
            printerDevice.newPage();
        firsts.push_back(next);
        DataRange range(next, last - next);
        next = printer->DrawBlock(true, left, top, width, height, &range, wrap, numbers) + 1;
    }
    return firsts;
}

}  // namespace

TEST_F(FieldTest, PrintedPagesReadBackWithNumbersAndNothingLost)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QStringList program;
    for (int i = 0; i < 120; ++i)
        program << QStringLiteral("MOVE(%1,-20,30) ;step %2").arg(i).arg(i);
    program << QStringLiteral("WAIT(100) ") + QStringLiteral("LONGWORD").repeated(12);
    const QString japanese = QStringLiteral("MOVE(12,34) ;お辞儀を１０回");
    program << japanese;
    field->Text(program.join(QStringLiteral("\r\n")));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("listing.pdf"));
    std::vector<int> firsts;
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setFullPage(true);
        const int w = printer.width(), h = printer.height();
        const int margin = printer.resolution() / 2;
        firsts = printAll(*field, printer, margin, margin, w - 2 * margin, h - 2 * margin, true, true);
    }
    ASSERT_GT(firsts.size(), 1u);
    const QString text = pdfText(pdf);
    ASSERT_FALSE(text.isEmpty());
    const QStringList pages = text.split(QChar(0x0C), Qt::SkipEmptyParts);
    EXPECT_EQ(size_t(pages.size()), firsts.size());
    // Every line once, in order, with its number (counted from 1, continued across pages).
    int searchFrom = 0;
    for (int i = 0; i < 120; ++i) {
        const QString expected = QStringLiteral("MOVE(%1,-20,30) ;step %2").arg(i).arg(i);
        const int at = text.indexOf(expected, searchFrom);
        ASSERT_GE(at, 0) << i;
        const QString before = text.mid(text.lastIndexOf(QLatin1Char('\n'), at) + 1, at - text.lastIndexOf(QLatin1Char('\n'), at) - 1);
        EXPECT_EQ(before.trimmed(), QString::number(i + 1)) << i;
        searchFrom = at + 1;
    }
    // The wrapped long line arrives whole: no row of it was cut off.
    EXPECT_EQ(QString(text).remove(QRegularExpression(QStringLiteral("\\s"))).count(QStringLiteral("LONGWORD")), 12);
    // Japanese text and the digits beside it read back as written.
    EXPECT_TRUE(text.contains(japanese)) << text.right(200).toStdString();
    // The second page starts with the line after the first page's last.
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("%1").arg(firsts[1] + 1)));
}

TEST_F(FieldTest, MeasuringGivesTheSamePageEndsAsDrawing)
{
    QStringList program;
    for (int i = 0; i < 40; ++i)
        program << (i % 7 == 3 ? QStringLiteral("MOVE(1,2,3) ;a comment long enough to wrap in a narrow block")
                               : QStringLiteral("WAIT(%1)").arg(i));
    field->Text(program.join(QLatin1Char('\r')));
    QImage page(400, 1000, QImage::Format_ARGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    auto printer = field->CustomEditFieldPrinter(painter);
    for (bool wrap : {false, true}) {
        for (bool numbers : {false, true}) {
            int next = 0;
            while (next < 40) {
                DataRange range(next, 39 - next);
                const QImage before = page;
                const int measured = printer->DrawBlock(false, 10, 10, 180, 120, &range, wrap, numbers);
                EXPECT_EQ(page, before) << "measuring drew";
                const int drawn = printer->DrawBlock(true, 10, 10, 180, 120, &range, wrap, numbers);
                ASSERT_EQ(measured, drawn) << next;
                ASSERT_GE(drawn, next);
                next = drawn + 1;
            }
        }
    }
    // Line numbers widen the column with the last line's number; the block is tall enough
    // for both ranges in the font used.
    const int tall = int(QFontMetricsF(field->textQFont(), &page).height() * 12);
    ASSERT_LE(tall, page.height());
    DataRange nine(0, 8), ten(0, 9);
    EXPECT_EQ(printer->DrawBlock(false, 0, 0, 400, tall, &nine, false, true), 8);
    EXPECT_EQ(printer->DrawBlock(false, 0, 0, 400, tall, &ten, false, true), 9);
}

TEST_F(FieldTest, NarrowAndShortBlocksStillMakeProgress)
{
    field->Text(QStringLiteral("MOVE(1,2,3)\rVERYLONGWORDWITHOUTANYBREAK\r\rEND"));
    QImage page(300, 2000, QImage::Format_ARGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    auto printer = field->CustomEditFieldPrinter(painter);
    const int th = int(QFontMetricsF(painter.font()).height());
    // A block narrower than a word: each line wraps into many rows but ends.
    DataRange all(0, 3);
    EXPECT_EQ(printer->DrawBlock(true, 0, 0, 5, 2000, &all, true, false), 3);
    // A block shorter than one row: the first line is drawn all the same.
    for (int start = 0; start <= 3; ++start) {
        DataRange rest(start, 3 - start);
        EXPECT_EQ(printer->DrawBlock(true, 0, 0, 200, th / 2, &rest, true, true), start);
    }
    // A line that would not fit below the first is left whole for the next block.
    DataRange twoLines(0, 1);
    EXPECT_EQ(printer->DrawBlock(true, 0, 0, 60, th * 2, &twoLines, true, false), 0);
    // Line numbers past the text are skipped; an inverted range prints nothing.
    DataRange beyond(2, 10);
    EXPECT_EQ(printer->DrawBlock(false, 0, 0, 300, 300, &beyond, false, false), 12);
    DataRange inverted(3, -2);
    EXPECT_EQ(printer->DrawBlock(false, 0, 0, 300, 300, &inverted, false, false), 1);
}
