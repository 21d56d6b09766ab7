// The source pane's tools: quick search, comment and uncomment, gutter bookmarks, printing
// to PDF (read back with pdftotext) and the HTML copy.

#include "ProgramFixture.h"
#include "ProgramOutput.h"

#include "app/MyPicBtnClass.h"
#include "editor/control/CustomEditField.h"
#include "board/CMDModule.h"
#include "editor/highlight/ColorPicker.h"
#include "editor/highlight/TQMBModule.h"
#include "board/USBNotificationClass.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"
#include "setup/SetupWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QStackedWidget>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// SetUp opens the program window, so each test starts with the editor, search box and result list
// in place.
class ProgramSourceTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        open();
    }

    // Returns the result list's rows as (line number, line contents) pairs, taken from columns 0
    // and 1.
    QList<QPair<QString, QString>> hits() const
    {
        QList<QPair<QString, QString>> out;
        for (int i = 0; i < w->rlb()->topLevelItemCount(); ++i)
            out << qMakePair(w->rlb()->topLevelItem(i)->text(0), w->rlb()->topLevelItem(i)->text(1));
        return out;
    }

    void search(const QString &word)
    {
        w->SearchBox()->setEditText(word);
        // Typing starts the delayed search; it is run here at once rather than waited for.
        ASSERT_TRUE(w->SearchStartTimer()->isActive());
        w->SearchStartTimer()->stop();
        // Calls the slot the timer would have fired, so the results are there as soon as search()
        // returns.
        w->SearchBoxTextChange();
    }

    // Puts the caret at the start of the line with nothing selected. processEvents lets the window
    // react to the caret move. lastLine is also set directly, because CommentUncomment acts on the
    // line it holds.
    void caretOnLine(int line)
    {
        w->TestField()->SelStart(w->TestField()->CharPosAtLineNum(line));
        w->TestField()->SelLength(0);
        QCoreApplication::processEvents();
        w->lastLine = line;
    }

    // Returns what the external tool prints. The PDF test uses it for pdfinfo and pdftotext.
    static QString run(const QString &program, const QStringList &args)
    {
        return testsupport::programOutput(program, args);
    }
};

} // namespace

TEST_F(ProgramSourceTest, QuickSearchListsEveryOccurrenceWithItsLine)
{
    // The search box comes filled with 21 command words, from CALL at index 0 to WAIT at index 20.
    EXPECT_EQ(w->SearchBox()->count(), 21);
    EXPECT_EQ(w->SearchBox()->itemText(0), "CALL");
    EXPECT_EQ(w->SearchBox()->itemText(20), "WAIT");
    w->TestField()->Text("WAIT(1)\r\nMOVE(1) MOVE(2)\r\n:AAA\r\nmove(3)\r\n");
    search("MOVE");
    using Hit = QPair<QString, QString>;
    EXPECT_EQ(hits(), (QList<Hit>{{"2", "MOVE(1) MOVE(2)"}, {"2", "MOVE(1) MOVE(2)"}, {"4", "move(3)"}}));
    EXPECT_EQ(w->rlb()->headerItem()->text(1), LocalizeModule::kContents());
    EXPECT_TRUE(w->FindClearCnv()->isEnabled());
    search("AA");  // overlapping occurrences count
    EXPECT_EQ(hits(), (QList<Hit>{{"3", ":AAA"}, {"3", ":AAA"}}));
    search("NOWHERE");
    EXPECT_TRUE(hits().isEmpty());

    // Edits run the search again while the box holds a word.
    search("WAIT");
    // The re-run goes through the search timer, so the test waits for the two new hits.
    w->TestField()->Text("WAIT(1)\r\nWAIT(2)\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return hits().size() == 2; }, 10000));

    // Clearing empties the list once the timer has run and disables the clear button.
    w->FindClearCnv_Action();
    EXPECT_FALSE(w->FindClearCnv()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return hits().isEmpty(); }, 10000));
}

TEST_F(ProgramSourceTest, ResultListShowsFiveDigitLineNumbersBesideTheirIconWhole)
{
    // A check of a long program lists diagnostics far down: the line column must
    // show "16000" beside the error icon without cutting it to "16...".
    QString text;
    // 16000 WAIT lines put JUMP(NOWHERE) at index 16000, which the list shows as "16001".
    for (int i = 0; i < 16000; ++i)
        text += QStringLiteral("WAIT(1)\r\n");
    w->TestField()->Text(text + QStringLiteral("JUMP(NOWHERE)\r\n"));
    w->DoCheckCode(8);
    ASSERT_GE(w->rlb()->topLevelItemCount(), 1);
    EXPECT_EQ(w->rlb()->topLevelItem(0)->text(0), "16001");
    EXPECT_FALSE(w->rlb()->topLevelItem(0)->icon(0).isNull());
    QTreeWidget *list = w->rlb();
    // Column 0 must be at least as wide as its first cell needs for the icon plus five digits.
    EXPECT_GE(list->columnWidth(0), list->sizeHintForIndex(list->model()->index(0, 0)).width());
}

TEST_F(ProgramSourceTest, CommentChangesOnlyTheCaretsLineAndOnlyARealSemicolonIsRemoved)
{
    const int beeps = Platform::beepCount();
    w->TestField()->Text("WAIT(1)\r\n  ;indented\r\n;;twice\r\nWAIT(4)\r\nWAIT(5)\r\n");
    caretOnLine(1);
    w->CommentUncomment(true);
    // Commenting puts ';' at column 0, before the indentation, rather than in front of the
    // existing ';'.
    EXPECT_EQ(w->TestField()->GetLine(1), ";  ;indented\r\n");
    caretOnLine(2);
    w->CommentUncomment(false);
    // Uncommenting removes a single ';', so ";;twice" keeps one.
    EXPECT_EQ(w->TestField()->GetLine(2), ";twice\r\n");
    // A selection over lines 3 to 5 comments line 3 only.
    w->TestField()->SelStart(w->TestField()->CharPosAtLineNum(3));
    w->TestField()->SelLength(w->TestField()->CharPosAtLineNum(4) + 3 - w->TestField()->SelStart());
    QCoreApplication::processEvents();
    // With a selection, lastLine takes the line where the selection starts, and only that line is
    // commented.
    EXPECT_EQ(w->lastLine, 3);
    w->CommentUncomment(true);
    EXPECT_EQ(w->TestField()->Text(), "WAIT(1)\r\n;  ;indented\r\n;twice\r\n;WAIT(4)\r\nWAIT(5)\r\n");
    EXPECT_EQ(Platform::beepCount(), beeps);

    // The button state may be stale: a line without ";" or one that no longer exists changes nothing.
    caretOnLine(0);
    w->CommentUncomment(false);
    w->lastLine = 40;
    w->CommentUncomment(true);
    w->CommentUncomment(false);
    EXPECT_EQ(w->TestField()->Text(), "WAIT(1)\r\n;  ;indented\r\n;twice\r\n;WAIT(4)\r\nWAIT(5)\r\n");
    EXPECT_EQ(Platform::beepCount(), beeps + 3);

    // The buttons follow the line.
    caretOnLine(2);
    w->ButtonEnableDisable();
    EXPECT_TRUE(w->CommentCnvUn()->isVisible());
    EXPECT_FALSE(w->CommentCnvCom()->isVisible());
    EXPECT_EQ(w->CommentST()->text(), LocalizeModule::kLineUncomment());
    w->CommentUncomment(false);
    // The edit goes through the editor's undo history, and Undo brings ";twice" back.
    EXPECT_TRUE(w->TestField()->CanUndo());
    w->TestField()->Undo();
    EXPECT_EQ(w->TestField()->GetLine(2), ";twice\r\n");
}

TEST_F(ProgramSourceTest, GutterClicksAtTheLeftEdgeToggleBookmarks)
{
    QString text;
    for (int i = 0; i < 12; ++i)
        text += QString("WAIT(%1)\r\n").arg(i);
    w->TestField()->Text(text);
    auto clickGutter = [&](int line, int x) {
        caretOnLine(line);
        emit w->TestField()->GutterClicked(line, x, 3);
    };
    // A click at x 5 toggles a bookmark, while x 15 only moves the caret. The list stays ordered
    // by line, so 2 comes before 7 even though 7 was clicked first. Clicking 7 again removes it.
    clickGutter(7, 5);
    clickGutter(2, 5);
    clickGutter(4, 15);  // further right only selects
    QStringList rows;
    for (int i = 0; i < w->bookmarks()->count(); ++i)
        rows << w->bookmarks()->item(i)->text();
    EXPECT_EQ(rows, (QStringList{"Lineindex: 2", "Lineindex: 7"}));
    EXPECT_EQ(w->bookmarkIndexes, (std::vector<int32_t>{2, 7}));
    clickGutter(7, 5);
    EXPECT_EQ(w->bookmarkIndexes, (std::vector<int32_t>{2}));
    EXPECT_EQ(w->bookmarks()->count(), 1);
}

TEST_F(ProgramSourceTest, PrintsThePagesAskedForToPdf)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QString text;
    // 150 lines make the printout span at least two pages.
    for (int i = 1; i <= 150; ++i)
        text += QString("WAIT(%1) ;line %1\r\n").arg(i);
    w->TestField()->Text(text);
    QTemporaryDir dir;
    auto printPdf = [&](const QString &name, int from, int to) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(name));
        // A from/to of 0 and 0 prints the whole document. printTo returns the number of pages it
        // drew.
        printer.setFromTo(from, to);
        return w->printTo(printer);
    };
    const int pages = printPdf("all.pdf", 0, 0);
    ASSERT_GE(pages, 2);
    EXPECT_TRUE(run("pdfinfo", {dir.filePath("all.pdf")}).contains(QRegularExpression(QString("Pages:\\s+%1\\n").arg(pages))));
    const QString all = run("pdftotext", {"-layout", dir.filePath("all.pdf"), "-"});
    // pdftotext separates pages with form feeds, so each part is one page.
    const QStringList sheets = all.split(QChar('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(sheets.size(), 2);
    // Every line once, in order, across the pages.
    qsizetype at = 0;
    for (int i = 1; i <= 150; ++i) {
        // Each search starts where the previous line was found, so a missing or out-of-order line
        // gives -1 or a smaller index, and the ASSERT fails.
        const qsizetype next = all.indexOf(QString("WAIT(%1) ;line %1").arg(i), at);
        ASSERT_GE(next, at) << i;
        at = next;
    }
    // Exactly one copy of the last line shows that no line is printed twice across a page break.
    EXPECT_EQ(all.count("WAIT(150) ;line 150"), 1);

    // Page 2 alone draws exactly what page 2 of the whole printout holds.
    EXPECT_EQ(printPdf("two.pdf", 2, 2), 1);
    const QString two = run("pdftotext", {"-layout", dir.filePath("two.pdf"), "-"});
    EXPECT_EQ(two.split(QChar('\f'), Qt::SkipEmptyParts).value(0).simplified(), sheets[1].simplified());
    EXPECT_FALSE(two.contains("WAIT(1) ;line 1\n"));

    // No place to print to: a message, no crash.
    QPrinter nowhere;
    nowhere.setOutputFormat(QPrinter::PdfFormat);
    nowhere.setOutputFileName("/nonexistent-folder/x.pdf");
    // The folder does not exist: no pages are counted and one message is shown.
    EXPECT_EQ(w->printTo(nowhere), 0);
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(ProgramSourceTest, CopyAsHtmlTakesTheSelectionOnly)
{
    QApplication::clipboard()->setText("before");
    w->TestField()->Text("MOVE(1)\r\n<tag> & more\r\nWAIT(3)\r\nWAIT(4)\r\n");
    w->TestField()->SelLength(0);
    // With an empty selection nothing is copied, and the clipboard keeps "before".
    w->DoCopyAsHTML();
    EXPECT_EQ(QApplication::clipboard()->text(), "before");

    w->TestField()->SelStart(0);
    w->TestField()->SelLength(w->TestField()->CharPosAtLineNum(3));
    w->DoCopyAsHTML();
    const QString html = QApplication::clipboard()->text();
    EXPECT_TRUE(html.startsWith('<')) << html.toStdString();
    EXPECT_TRUE(html.contains("MOVE(1)<br>")) << html.toStdString();
    EXPECT_TRUE(html.contains("&lt;tag&gt; &amp; more")) << html.toStdString();
    EXPECT_TRUE(html.contains("WAIT(3)"));
    EXPECT_FALSE(html.contains("WAIT(4)"));
}

namespace {

// Unlike ProgramSourceTest, this fixture does not open the window in SetUp. Each test sets
// preferences first and then calls open().
class ProgramSettingsTest : public ProgramFixture {};

} // namespace

TEST_F(ProgramSettingsTest, StoredSettingsReachTheEditorAndChangesAreStored)
{
    // An unknown font name falls back to "System", and the fallback is written back to the
    // preference. A size of 15, which the list lacks, shows as "0" in the box while the editor
    // still uses 15.
    PreferModule::gProgEditTextFont = "no such font";
    PreferModule::gProgEditTextSize = 15;  // not an item
    PreferModule::gProgEditPrintSize = 9;
    PreferModule::gProgEditDisplayLineNumbers = false;
    PreferModule::gProgEditBackColor = QColor::fromRgb(0x102030);
    open();
    auto *page = w->PagePanel1()->widget(1);
    auto *font = page->findChild<QComboBox *>("textFont");
    auto *size = page->findChild<QComboBox *>("textSize");
    auto *print = page->findChild<QComboBox *>("printSize");
    auto *numbers = page->findChild<QCheckBox *>("CheckBox1");
    EXPECT_EQ(font->currentText(), "System");
    EXPECT_EQ(font->itemText(1), "SmallSystem");
    EXPECT_EQ(w->TestField()->TextFont(), "System");
    EXPECT_EQ(w->TestField()->LineNumbersTextFont(), "System");
    EXPECT_EQ(PreferModule::gProgEditTextFont, "System");
    EXPECT_EQ(w->TestField()->TextSize(), 15);
    EXPECT_EQ(size->currentText(), "0");
    EXPECT_EQ(print->currentText(), "9");
    EXPECT_FALSE(numbers->isChecked());
    EXPECT_FALSE(w->TestField()->DisplayLineNumbers());
    EXPECT_EQ(w->TestField()->BackColor(), 0x102030u);

    // Each change in the settings page reaches the editor and the stored preference at once. The
    // print size does not touch the editor's text size.
    numbers->click();
    EXPECT_TRUE(w->TestField()->DisplayLineNumbers());
    EXPECT_TRUE(PreferModule::gProgEditDisplayLineNumbers);
    size->setCurrentText("18");
    EXPECT_EQ(w->TestField()->TextSize(), 18);
    EXPECT_EQ(w->TestField()->LineNumbersTextSize(), 18);
    EXPECT_EQ(PreferModule::gProgEditTextSize, 18);
    print->setCurrentText("6");
    EXPECT_EQ(PreferModule::gProgEditPrintSize, 6);
    EXPECT_EQ(w->TestField()->TextSize(), 18);
    font->setCurrentIndex(font->count() - 1);
    EXPECT_EQ(w->TestField()->TextFont(), font->currentText());
    EXPECT_EQ(PreferModule::gProgEditTextFont, font->currentText().toUtf8());

    // Black as the selection colour stands for the system's highlight colour.
    auto *selection = page->findChild<ColorPicker *>("textSelectionColor");
    selection->SelectedColor = 0;
    emit selection->ColorChanged();
    // The stored colour stays black, while the editor gets a non-zero colour and the picker is
    // updated to show it.
    EXPECT_EQ(PreferModule::gProgEditTextSelectionColor.rgb() & 0xFFFFFF, 0u);
    EXPECT_NE(w->TestField()->TextSelectionColor(), 0u);
    EXPECT_EQ(selection->SelectedColor, w->TestField()->TextSelectionColor());
    auto *gutter = page->findChild<ColorPicker *>("gutterColor");
    gutter->SelectedColor = 0x00FF00;
    emit gutter->ColorChanged();
    EXPECT_EQ(w->TestField()->GutterBackgroundColor(), 0x00FF00u);
    EXPECT_EQ(PreferModule::gProgEditGutterBackgroundColor, QColor::fromRgb(0x00FF00));
}

TEST_F(ProgramSettingsTest, TheLastInstalledFontOfTheStoredNameIsChosen)
{
    // The list of installed fonts is replaced for this test. "MONO TEST" matches both "Mono Test"
    // and "mono test" regardless of case, and the last of them wins. After System and SmallSystem
    // come Alpha (2), Mono Test (3), Beta (4) and mono test (5), hence index 5. The preference
    // takes the installed spelling.
    ProgramWindow::sFontFamilies = [] { return QStringList{"Alpha", "Mono Test", "Beta", "mono test"}; };
    PreferModule::gProgEditTextFont = "MONO TEST";
    open();
    auto *font = w->PagePanel1()->widget(1)->findChild<QComboBox *>("textFont");
    EXPECT_EQ(font->currentIndex(), 5);
    EXPECT_EQ(w->TestField()->TextFont(), "mono test");
    EXPECT_EQ(PreferModule::gProgEditTextFont, "mono test");
}

namespace {

// Walks the menu by action text, one path element per level. The path must not be empty. A
// matching action without a submenu is skipped, so a later one with the same text can still match.
// The first matching submenu decides the result, even when it yields nullptr.
QAction *findAction(QMenu *menu, const QStringList &path)
{
    for (QAction *a : menu->actions()) {
        if (a->text() != path.first())
            continue;
        if (path.size() == 1)
            return a;
        if (a->menu())
            return findAction(a->menu(), path.mid(1));
    }
    return nullptr;
}

} // namespace

TEST_F(ProgramSourceTest, ContextMenuInsertsTemplatesLabelsAndBoxes)
{
    CMDModule::Initilize();
    QFile definition(QStringLiteral(ZORVANE_SOURCE_RESOURCES) + QStringLiteral("/TQMBScript.txt"));
    ASSERT_TRUE(definition.open(QIODevice::ReadOnly));
    // With the script definition installed, the editor finds the labels :WALK and :RUN as document
    // symbols. The wait covers their arrival after the text is set.
    ASSERT_TRUE(TQMBModule::InstallDefinition(definition.readAll()));
    w->TestField()->SyntaxDefinition(TQMBModule::gTQMBScriptDef);
    w->TestField()->Text("WAIT(1)\r\n:WALK\r\n:RUN\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto symbols = w->TestField()->DocumentSymbols();
        return symbols && symbols->size() == 2;
    }, 5000));
    auto choose = [&](const QStringList &path) {
        QMenu menu;
        EXPECT_FALSE(w->TestField_ConstructContextualMenu(&menu));
        QAction *a = findAction(&menu, path);
        EXPECT_TRUE(a) << path.join('>').toStdString();
        if (a)
            a->trigger();
    };
    const QString insert = LocalizeModule::kInsert(), command = LocalizeModule::kCommand();
    // The caret goes to the end of the text, so each insertion is appended and can be compared
    // with the text before it plus the expected string.
    auto typeAtEnd = [&] {
        w->TestField()->SelStart(w->TestField()->TextLength());
        w->TestField()->SelLength(0);
    };
    struct Case {
        QStringList path;
        QString inserted;
    } cases[] = {
        {{insert, command, "WAIT(n)"}, "WAIT(n)"},
        {{insert, command, "CALL", "CALL(WALK)"}, "CALL(WALK)"},
        {{insert, command, "JUMPIF", "JUMPIF(Vn,=,n,WALK)"}, "JUMPIF(Vn,=,n,WALK)"},
        {{insert, command, "MOVE"}, "MOVE(0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,760)"},
        {{insert, command, "HOMESET"}, CMDModule::gHOMESET},
        {{insert, LocalizeModule::kInsertLabel(), ":WALK"}, "WALK"},
        {{insert, "HOMESET / HOMEPOS"}, CMDModule::gHOMESET + "\r\nHOMEPOS\r\n"},
        {{insert, ProgramWindow::commentBoxCaptions()[3]}, ";└" + QString(35, QChar(0x2500)) + "┘\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.join('>').toStdString());
        const QString before = w->TestField()->Text();
        typeAtEnd();
        choose(c.path);
        EXPECT_EQ(w->TestField()->Text(), before + c.inserted);
    }
    EXPECT_TRUE(CMDModule::gHOMESET.startsWith("HOMESET("));
    EXPECT_EQ(ProgramWindow::commentBoxCaptions()[0].size(), 8);
    for (int i = 0; i < 4; ++i)
        for (const QString &line : ProgramWindow::commentBoxLines(i))
            EXPECT_EQ(line.size(), 38) << i;

    // The template programs: the start-up program ends with its line end, the gyro one does not.
    // They take the document's own line end.
    w->TestField()->Text("");
    choose({insert, LocalizeModule::kInsertStartUpProgram()});
    const QString startUp = w->TestField()->Text();
    // The start-up template is HOMESET, HOMEPOS and a few setup lines, then V00=1 to V23=1
    // (two-digit, zero-padded), then the closing lines. The final "" comes from its trailing line
    // end.
    QStringList expected{CMDModule::gHOMESET, "HOMEPOS", "WAIT(200)", "V00=200", "MOTORSPEED"};
    for (int v = 0; v <= 23; ++v)
        expected << QString("V%1=1").arg(v, 2, 10, QChar('0'));
    expected << "POWER" << "WAIT(200)" << "WAIT(200)" << "WAIT(200)" << "V00=0" << "MOTORSPEED" << "WAIT(50)" << "";
    EXPECT_EQ(startUp.split(QRegularExpression("\r\n|\r|\n")), expected);
    w->TestField()->Text("");
    choose({insert, LocalizeModule::kInsertGyroSensorProgram()});
    const QStringList gyro = w->TestField()->Text().split(QRegularExpression("\r\n|\r|\n"));
    // The gyro template splits into 29 parts with no empty part at the end, so its last line is
    // RETURN without a line end.
    ASSERT_EQ(gyro.size(), 29);
    EXPECT_EQ(gyro.first(), ":GYROON");
    EXPECT_EQ(gyro[14], "");
    EXPECT_EQ(gyro.last(), "RETURN");

    // The range check toggles and shows its state next time.
    const bool was = PreferModule::gServoErrorOutOfRange;
    // Choosing the item flips the setting. The menu built next time shows the new state as its
    // check mark.
    choose({LocalizeModule::kServo(), LocalizeModule::kAssumeOutOfRangeError()});
    EXPECT_EQ(PreferModule::gServoErrorOutOfRange, !was);
    QMenu menu;
    w->TestField_ConstructContextualMenu(&menu);
    EXPECT_EQ(findAction(&menu, {LocalizeModule::kServo(), LocalizeModule::kAssumeOutOfRangeError()})->isChecked(), !was);
}

TEST_F(ProgramSourceTest, RangeCheckSwitchIsFollowedByAnOpenSetupWindow)
{
    USBNotificationClass notify;
    PreferModule::gUsbNotify = &notify;
    QPointer<SetupWindow> setup = SetupWindow::instance();
    setup->show();
    ASSERT_EQ(QKModule::gSw, setup.data());
    auto toggle = [&] {
        QMenu menu;
        w->TestField_ConstructContextualMenu(&menu);
        QAction *a = findAction(&menu, {LocalizeModule::kServo(), LocalizeModule::kAssumeOutOfRangeError()});
        ASSERT_TRUE(a);
        a->trigger();
    };
    // Reads the stored value from the preference file: what follows the 21-character
    // "ServoErrorOutOfRange=". It reports the file or the line missing as text that can never
    // equal "1" or "0".
    auto stored = [] {
        QFile f(PreferModule::AppPrefFile());
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray("<no file>");
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("ServoErrorOutOfRange="))
                return line.mid(21).trimmed();
        return QByteArray("<no line>");
    };
    const bool start = PreferModule::gServoErrorOutOfRange;
    EXPECT_EQ(setup->ErrorRangeCB()->isChecked(), start);
    for (bool expected : {!start, start}) {
        SCOPED_TRACE(expected);
        // The file is removed before each toggle, so the value read back must come from the write
        // this toggle made.
        QFile::remove(PreferModule::AppPrefFile());
        toggle();
        EXPECT_EQ(PreferModule::gServoErrorOutOfRange, expected);
        EXPECT_EQ(setup->ErrorRangeCB()->isChecked(), expected);
        EXPECT_EQ(stored(), expected ? "1" : "0");
    }

    // With the setup window closed only the setting and the file change; the window opens
    // on the new value.
    delete setup.data();
    ASSERT_EQ(QKModule::gSw, nullptr);
    toggle();
    EXPECT_EQ(PreferModule::gServoErrorOutOfRange, !start);
    EXPECT_EQ(stored(), !start ? "1" : "0");
    setup = SetupWindow::instance();
    EXPECT_EQ(setup->ErrorRangeCB()->isChecked(), !start);
    delete setup.data();
    // A last toggle brings the setting back to its value at the start of the test.
    toggle();
    PreferModule::gUsbNotify = nullptr;
}

TEST_F(ProgramSourceTest, WithoutLabelsTheLabelCommandsAreSingleItems)
{
    w->TestField()->Text("WAIT(1)\r\n");
    // The wait gives the editor time to scan the text, which holds no labels.
    QTest::qWait(300);
    QMenu menu;
    w->TestField_ConstructContextualMenu(&menu);
    const QString insert = LocalizeModule::kInsert();
    EXPECT_EQ(findAction(&menu, {insert, LocalizeModule::kInsertLabel()}), nullptr);
    // With no labels, the label insert item is missing and CALL(LABEL) is a plain action without a
    // submenu. Triggering it leaves the text as it was.
    QAction *call = findAction(&menu, {insert, LocalizeModule::kCommand(), "CALL(LABEL)"});
    ASSERT_TRUE(call);
    EXPECT_EQ(call->menu(), nullptr);
    call->trigger();
    EXPECT_EQ(w->TestField()->Text(), "WAIT(1)\r\n");
}
