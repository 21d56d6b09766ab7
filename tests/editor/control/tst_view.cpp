// The plain view: painting lines, selection, caret and gutter, and colouring by the
// background highlighter with the robot language's definition.
#include "FieldFixture.h"

#include "editor/highlight/TQMBModule.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThread>
#include <atomic>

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

// The robot language's definition as shipped; nullptr when it cannot be read.
std::shared_ptr<HighlightDefinition> robotDefinition()
{
    QFile file(QStringLiteral(ZORVANE_SOURCE_RESOURCES) + QStringLiteral("/TQMBScript.txt"));
    auto def = std::make_shared<HighlightDefinition>();
    if (!file.open(QIODevice::ReadOnly) || !def->LoadFromXmlText(QString::fromUtf8(file.readAll())))
        return nullptr;
    return def;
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

TEST_F(FieldTest, ATypedKeyColoursItsLineAtOnceAndARegionItOpensReachesTheLinesBelow)
{
    auto def = std::make_shared<HighlightDefinition>();
    ASSERT_TRUE(def->LoadFromXmlText(QStringLiteral(
        "<highlightDefinition><name>R</name><contexts>"
        "<highlightContext name=\"Str\" highlightColor=\"#00FF00\"><startRegEx>\"</startRegEx>"
        "<endRegEx>\"</endRegEx></highlightContext>"
        "<highlightContext name=\"Key\" highlightColor=\"#0000FF\" bold=\"true\"><keywords><string>MOVE</string>"
        "</keywords></highlightContext></contexts></highlightDefinition>")));
    field->Text("ab\rcd MOVE\ref");
    QSignalSpy done(field.get(), &CustomEditField::HighlightingComplete);
    // Runs end on their own, and one that leaves lines queued starts the next: wait for the
    // thread itself, not for a time (a run reports completion just before its thread ends,
    // and a key typed in between finds it still busy).
    auto settle = [this] {
        while (LineHighlighter *h = field->highLighterTask(false)) {
            h->wait();
            QApplication::processEvents();
            if (!h->isRunning())
                break;
        }
    };
    field->SyntaxDefinition(def);
    settle();
    ASSERT_TRUE(done.count() > 0 || done.wait(10000));
    QApplication::processEvents();
    done.clear();
    auto colourAt = [this](int32_t line, int32_t offset) -> Color {
        for (const StyledRun &r : field->textLine(line)->runs())
            if (offset >= r.offset && offset < r.offset + r.length)
                return r.textColor;
        return 0xFFFFFFFF;
    };

    // The key's own line is coloured before the key returns, and no run is left behind.
    field->changeSelection(0, 0, false);
    type("MOVE ");
    EXPECT_EQ(colourAt(0, 1), Color(0x0000FF));
    EXPECT_FALSE(field->HighLighterTaskBusy());
    // Completion is still reported, as after a run.
    ASSERT_TRUE(done.wait(10000) || done.count() > 0);

    // An opened region colours the lines it now covers.
    field->changeSelection(0, 0, false);
    type("\"");
    settle();
    EXPECT_EQ(colourAt(1, 3), Color(0x00FF00));
    EXPECT_EQ(colourAt(2, 0), Color(0x00FF00));
    // Closed again, the keyword below is a keyword again.
    key(Qt::Key_Backspace);
    settle();
    EXPECT_EQ(colourAt(1, 3), Color(0x0000FF));
    EXPECT_EQ(colourAt(2, 0), Color(0));
    field->SyntaxDefinition(nullptr);
}

// A key recolours its line; the widths measured for the runs before and after the edit are
// kept, the rest measured afresh. Every caret position must then measure as in a field that
// was given the edited text from the start.
TEST_F(FieldTest, AKeyKeepsTheWidthsOfTheRunsItLeftAlone)
{
    const auto def = robotDefinition();
    ASSERT_TRUE(def);
    const QString line = QStringLiteral("MOVE(100,-200,0) ;walk the robot");
    auto load = [&def](TestField &f, const QString &text) {
        QSignalSpy done(&f, &CustomEditField::HighlightingComplete);
        f.Text(text + QStringLiteral("\rWAIT(200)"));
        f.SyntaxDefinition(def);
        ASSERT_TRUE(done.wait(10000) || done.count() > 0);
        f.grab();  // painting measures every run
    };
    struct Case {
        int column;
        const char *typed;  // then as many Backspaces as given
        int backspaces;
        const char *result;
    };
    const Case cases[] = {
        {0, "x", 0, "xMOVE(100,-200,0) ;walk the robot"},
        {3, "x", 0, "MOVxE(100,-200,0) ;walk the robot"},
        {5, "7", 0, "MOVE(7100,-200,0) ;walk the robot"},
        {9, "x", 0, "MOVE(100,x-200,0) ;walk the robot"},
        {16, " ", 0, "MOVE(100,-200,0)  ;walk the robot"},
        {32, "!", 0, "MOVE(100,-200,0) ;walk the robot!"},
        {1, "", 1, "OVE(100,-200,0) ;walk the robot"},
        {6, "", 1, "MOVE(00,-200,0) ;walk the robot"},
        {10, "", 1, "MOVE(100,200,0) ;walk the robot"},
        {18, "", 1, "MOVE(100,-200,0) walk the robot"},
        {32, "", 1, "MOVE(100,-200,0) ;walk the robo"},
        {5, "ab", 0, "MOVE(ab100,-200,0) ;walk the robot"},
        {5, "x", 1, "MOVE(100,-200,0) ;walk the robot"},
        {13, "", 5, "MOVE(100,0) ;walk the robot"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result);
        load(*field, line);
        field->changeSelection(c.column, 0, false);
        type(QString::fromLatin1(c.typed));
        for (int i = 0; i < c.backspaces; ++i)
            key(Qt::Key_Backspace);
        ASSERT_EQ(field->GetLine(0), QString::fromLatin1(c.result) + QStringLiteral("\r"));
        field->grab();

        TestField fresh;
        fresh.resize(field->size());
        fresh.show();
        load(fresh, QString::fromLatin1(c.result));
        const TextLinePtr edited = field->textLine(0);
        const TextLinePtr expected = fresh.textLine(0);
        for (int32_t offset = 0; offset <= edited->Length(); ++offset)
            ASSERT_EQ(field->XposForOffset(edited, offset), fresh.XposForOffset(expected, offset)) << offset;
        ASSERT_EQ(edited->runs().size(), expected->runs().size());
        for (size_t i = 0; i < edited->runs().size(); ++i)
            EXPECT_EQ(edited->runs()[i].width, expected->runs()[i].width) << i;
    }
    field->SyntaxDefinition(nullptr);
}

// Counts the lines a highlighter reports coloured (on whichever thread colours them).
class ColouredLines : public MessageReceiver {
public:
    explicit ColouredLines(const LineHighlighter *highlighter) { MessageCenter::registerForMessage(this, highlighter); }
    ~ColouredLines() override { MessageCenter::unregisterReceiver(this); }
    void receiveMessage(Message &message) override
    {
        if (message.Info(1).toInt() == LineHighlighter::LineDone)
            ++count;
    }
    std::atomic<int> count{0};
};

TEST_F(FieldTest, TheCaretMovesAndMeasuresWhileARunRecoloursItsLine)
{
    // With visual indentation a run gives the lines lock up between lines. The test holds the
    // lock only where a run is known to be under way with lines still queued, puts the caret
    // on the next line the run will colour, moves and measures it there, and lets the run
    // colour at least one more line before the next step: the caret's reads interleave with
    // the run rebuilding the same lines' runs however fast or slow the machine is (a sanitizer
    // build reports any unguarded read). Nothing waits for the run to end in some time: what
    // it has left is coloured on this thread at the end of each round.
    const auto def = robotDefinition();
    ASSERT_TRUE(def);
    field->IndentVisually(true);
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("MOVE(%1,-20,30,40) ;step %1\r").arg(i);
    field->Text(text);
    field->SyntaxDefinition(def);
    field->StopHighlighter();
    LineHighlighter *highlighter = field->highLighterTask(true);
    ColouredLines coloured(highlighter);
    QSignalSpy done(field.get(), &CustomEditField::HighlightingComplete);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        int movesDuringRun = 0;
        {
            // The run starts while this thread holds the lock, so it waits before its first line.
            LinesLock hold(field->private_lines());
            field->ReHighlight();
            ASSERT_TRUE(field->HighLighterTaskBusy());
        }
        for (int step = 0; step < 30; ++step) {
            const int before = coloured.count;
            {
                LinesLock hold(field->private_lines());
                const std::vector<DataRange> queued = field->modifiedLines().ranges();
                if (step > 0 && (!field->HighLighterTaskBusy() || queued.empty()))
                    break;  // the run is over: it outran the steps
                const int32_t next = queued.empty() ? step : queued.front().Offset();
                field->changeSelection(field->CharPosAtLineNum(next) + step % 15, 0, false);
                int32_t x = 0, y = 0;
                field->XYAtCharPos(field->CaretPos(), x, y);
                EXPECT_GE(x, 0);
                key(step % 2 ? Qt::Key_Right : Qt::Key_Down);
                EXPECT_TRUE(field->CaretLine() == next || field->CaretLine() == next + 1) << field->CaretLine();
                ++movesDuringRun;
            }
            // The run colours at least one more line before the next step: progress, not time
            // (the bound only keeps a broken run from hanging the test).
            QElapsedTimer waited;
            waited.start();
            while (coloured.count == before && field->HighLighterTaskBusy() && waited.elapsed() < 60000)
                QThread::msleep(1);
        }
        EXPECT_GE(movesDuringRun, 1);
        // A run still under way stops between lines; its queue is finished here.
        field->StopHighlighter();
        highlighter->runNow();
        ASSERT_TRUE(done.count() > 0 || done.wait(30000));
        done.clear();
    }
    EXPECT_GT(coloured.count, 0);
    EXPECT_TRUE(field->textLine(0)->isHighlighted());
    EXPECT_TRUE(field->textLine(399)->isHighlighted());
    field->SyntaxDefinition(nullptr);
}

TEST_F(FieldTest, PlaceholdersAreSelectedAndDeletedWhole)
{
    auto def = std::make_shared<HighlightDefinition>();
    ASSERT_TRUE(def->LoadFromXmlText(QStringLiteral(
        "<highlightDefinition><name>P</name><placeholders>&lt;#(.*?)#&gt;</placeholders>"
        "<contexts><highlightContext name=\"Str\" highlightColor=\"#00FF00\"><startRegEx>\"</startRegEx>"
        "<endRegEx>\"</endRegEx></highlightContext></contexts></highlightDefinition>")));
    field->Text("ab<#x#>cd");
    QSignalSpy done(field.get(), &CustomEditField::HighlightingComplete);
    field->SyntaxDefinition(def);
    ASSERT_TRUE(done.wait(10000) || done.count() > 0);

    field->changeSelection(2, 0, false);
    QSignalSpy sel(field.get(), &CustomEditField::SelChanged);
    QSignalSpy placeholder(field.get(), &CustomEditField::PlaceholderSelected);
    key(Qt::Key_Right);
    EXPECT_EQ(field->SelStart(), 2);
    EXPECT_EQ(field->SelLength(), 5);
    ASSERT_EQ(placeholder.count(), 1);
    EXPECT_EQ(placeholder.at(0).at(0).toString(), "x");
    EXPECT_FALSE(placeholder.at(0).at(4).toBool());
    ASSERT_EQ(sel.count(), 1);
    EXPECT_EQ(sel.at(0).at(2).toInt(), 5);

    field->changeSelection(7, 0, false);
    key(Qt::Key_Backspace);
    EXPECT_EQ(field->Text(), "abcd");
    field->SyntaxDefinition(nullptr);
}
