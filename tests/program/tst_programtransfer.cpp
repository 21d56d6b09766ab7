// The transfer page on the board simulator: the SD card's transfer list file, import and
// export, transferring a program into a slot and the slots' infrared codes, byte for byte.

#include "ProgramFixture.h"

#include <QHeaderView>

#include "board/CMDModule.h"
#include "board/ControllerWindow.h"
#include "board/USBNotificationClass.h"
#include "boardsim/BoardSim.h"
#include "compiler/ProgClass.h"
#include "program/ProgramWidgets.h"
#include "VanishingBoard.h"
#include "robotdata/PreferModule.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

using boardsim::BoardSim;
using TransferList::Row;
using namespace std::string_view_literals;

namespace {

boardsim::Rule replacedOnce(const QByteArray &reply)
{
    boardsim::Rule rule;
    rule.replaceWith = reply;
    rule.times = 1;
    return rule;
}

boardsim::Rule withheld()
{
    boardsim::Rule rule;
    rule.withhold = true;
    return rule;
}

boardsim::Rule answeredTimes(int times)
{
    boardsim::Rule rule;
    rule.times = times;
    return rule;
}

class ProgramTransferTest : public ProgramFixture {
protected:
    BoardSim sim;
    USBNotificationClass notify;
    ControllerWindow *cw = nullptr;
    QList<int32_t> sdAnswers;

    void SetUp() override
    {
        CMDModule::Initilize();
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        PreferModule::gUsbNotify = &notify;
        PreferModule::gPortName = sim.devicePath();
        PreferModule::gPort = SerialPortRef{sim.devicePath(), sim.devicePath()};
        PreferModule::gSDCardNum = 1;
        ProgramFixture::SetUp();
        ProgramWindow::sSdNumberMenu = [this](QWidget *, int32_t) { return sdAnswers.isEmpty() ? 0 : sdAnswers.takeFirst(); };
        ProgramWindow::sOptionDown = [] { return false; };
        cw = ControllerWindow::instance();
    }
    void TearDown() override
    {
        ProgramFixture::TearDown();
        delete cw;
        PreferModule::gUsbNotify = nullptr;
    }

    static QString cardFile(int n) { return QDir(QKModule::TransferDataFolder()).filePath(TransferList::fileName(n)); }

    // The in-place editor of the transfer list, or null while none is open.
    QLineEdit *openCellEditor() const
    {
        for (QLineEdit *e : w->tlb()->findChildren<QLineEdit *>()) {
            if (e->isVisible())
                return e;
        }
        return nullptr;
    }

    // Opens the name cell of a row as a user does: a click selects the row, a second one on
    // the armed row opens the editor.
    QLineEdit *editNameInPlace(int row)
    {
        QTreeWidget *t = w->tlb();
        t->scrollToTop();
        const QRect cell = t->visualRect(t->model()->index(row, 1));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::qWait(50);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cell.center());
        return QTest::qWaitFor([&] { return openCellEditor() != nullptr; }, 3000) ? openCellEditor() : nullptr;
    }

    static QList<Row> rowsWith(std::initializer_list<std::pair<int, Row>> set)
    {
        QList<Row> rows(TransferList::kRowCount);
        for (const auto &[i, r] : set)
            rows[i] = r;
        return rows;
    }

    // Transfer mode with a library entry holding this program selected.
    void enterTransferMode(const QByteArray &programText, const char *name = "Walk", const char *note = "two steps")
    {
        writeFile(path("P1.TXT"), programText);
        writeFile(path("ProgramList.TXT"), "1\n0\n" + listLine("P1.TXT", name, "0", note) + "\n");
        open();
        ASSERT_TRUE(waitRow(0));
        w->ttb()->TransferItem->setChecked(true);
        w->DoTransferMode(true);
        ASSERT_EQ(w->PagePanel2()->currentIndex(), 1);
    }

    QList<QByteArray> wire() const
    {
        QList<QByteArray> out;
        for (const boardsim::Frame &f : sim.frames())
            out << f.bytes;
        return out;
    }

    static QList<QByteArray> compiledFor(int slot, const QString &text)
    {
        ProgClass prog;
        prog.setProgress(nullptr);
        prog.CompileCheck(slot, text);
        QList<QByteArray> lines = prog.mLineCode;
        lines.removeAll(QByteArray());
        lines << prog.TERMINATED();
        return lines;
    }
};

} // namespace

TEST_F(ProgramTransferTest, TheCardsFileFillsTheListAndANumberWithoutFileKeepsIt)
{
    const QList<Row> card1 = rowsWith({{0, {"Walk", "n1", "1234 ABCD"}}, {58, {"End", "", ""}}});
    writeFile(cardFile(1), TransferList::encode(card1));
    open();
    EXPECT_EQ(w->tlb()->topLevelItemCount(), 59);
    EXPECT_EQ(w->tlb()->Cell(0, 0), "5");
    EXPECT_EQ(w->tlb()->Cell(58, 0), "63");
    EXPECT_EQ(w->tlb()->rows(), card1);
    EXPECT_EQ(w->sdnumLb()->text(), "1");

    // The same number: nothing is written or read.
    QFile::remove(cardFile(1));
    sdAnswers = {1};
    EXPECT_TRUE(w->DoTransChangeSD());
    EXPECT_FALSE(QFile::exists(cardFile(1)));

    // Card 4 has no file: card 1's list is written, the rows stay and are card 4's next write.
    sdAnswers = {4};
    EXPECT_TRUE(w->DoTransChangeSD());
    EXPECT_EQ(readFile(cardFile(1)), TransferList::encode(card1));
    EXPECT_EQ(PreferModule::gSDCardNum, 4);
    EXPECT_EQ(w->sdnumLb()->text(), "4");
    EXPECT_EQ(w->tlb()->rows(), card1);
    w->IRCodeDeleteAllBB_Action();
    const QList<Row> cleared = rowsWith({{0, {"Walk", "n1", ""}}, {58, {"End", "", ""}}});
    EXPECT_EQ(readFile(cardFile(4)), TransferList::encode(cleared));

    // Back to card 1: its file is read again; nothing chosen does nothing.
    sdAnswers = {1};
    EXPECT_TRUE(w->DoTransChangeSD());
    EXPECT_EQ(w->tlb()->rows(), card1);
    EXPECT_FALSE(w->DoTransChangeSD());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ProgramTransferTest, ImportReplacesTheCardsListOnlyWhenTheWholeFileIsSound)
{
    const QList<Row> before = rowsWith({{3, {"Old", "kept", "AAAA BBBB"}}});
    writeFile(cardFile(1), TransferList::encode(before));
    open();
    const QList<Row> imported = rowsWith({{0, {"New", "from file", "0102 0304"}}});
    QByteArray v1 = "ver=000001\nZorvaneSDDataListFile\nDataName=Default\nItemNum=59\n";
    for (const Row &r : imported)
        v1 += r.name.toUtf8() + "\r\n" + r.note.toUtf8() + "\r\n" + r.ir.toUtf8() + "\r\n";

    const QString damaged = QDir(folder).filePath("damaged.txt");
    QByteArray newer = TransferList::encode(imported);
    newer.replace("ver=000002", "ver=000007");
    const QByteArray bad[] = {"ver=000002\nProgramList\n\n\n", newer, v1.left(v1.size() / 2), v1 + "x\ny\nz\n"};
    for (const QByteArray &bytes : bad) {
        writeFile(damaged, bytes);
        openPath = damaged;
        EXPECT_FALSE(w->DoTransListFileImport());
    }
    ASSERT_EQ(messages.size(), 4);
    EXPECT_TRUE(messages[0].contains("not a transfer list"));
    EXPECT_TRUE(messages[1].contains("newer version"));
    EXPECT_TRUE(messages[2].contains("instead of 59"));
    EXPECT_TRUE(messages[3].contains("more than 59"));
    EXPECT_EQ(w->tlb()->rows(), before);
    EXPECT_EQ(readFile(cardFile(1)), TransferList::encode(before));

    openPath = QDir(folder).filePath("missing.txt");
    EXPECT_FALSE(w->DoTransListFileImport());
    EXPECT_EQ(messages.size(), 5);

    writeFile(damaged, v1);
    openPath = damaged;
    EXPECT_TRUE(w->DoTransListFileImport());
    EXPECT_EQ(w->tlb()->rows(), imported);
    EXPECT_EQ(readFile(cardFile(1)), TransferList::encode(imported));

    // Export proposes the card's name and writes the same bytes.
    PreferModule::gSDCardNum = 10;
    savePath = QDir(folder).filePath("out.TXT");
    EXPECT_TRUE(w->DoTransListFileExport());
    EXPECT_EQ(proposedName, "SDDataList10.TXT");
    EXPECT_EQ(readFile(savePath), TransferList::encode(imported));
    // The context menu offers both.
    EXPECT_EQ(w->tlbContextMenuItems(), (QStringList{LocalizeModule::kImportP(), LocalizeModule::kExportP()}));
}

TEST_F(ProgramTransferTest, EditingANameInPlaceRewritesTheFile)
{
    open();
    w->ttb()->TransferItem->setChecked(true);
    w->DoTransferMode(true);
    QTreeWidget *t = w->tlb();
    QLineEdit *editor = editNameInPlace(2);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "Dance");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(cardFile(1)); }, 10000));
    EXPECT_EQ(readFile(cardFile(1)), TransferList::encode(rowsWith({{2, {"Dance", "", ""}}})));

    // Slot numbers and infrared codes never open for editing.
    for (int column : {0, 3}) {
        const QRect c = t->visualRect(t->model()->index(2, column));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, c.center());
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, c.center());
        QTest::qWait(300);
        EXPECT_EQ(openCellEditor(), nullptr) << column;
    }
}

// A card's list the window cannot take (a newer version, damaged, another kind of file) is
// moved aside whole and never replaced by the rows of the next write.
TEST_F(ProgramTransferTest, ACardsListThatCannotBeReadIsKeptAsideNeverWrittenOver)
{
    const QList<Row> card1 = rowsWith({{0, {"Walk", "n1", "1234 ABCD"}}});
    QByteArray newer = TransferList::encode(rowsWith({{1, {"Future", "", ""}}}));
    newer.replace("ver=000002", "ver=000003");
    const QByteArray utf16(reinterpret_cast<const char *>(QString::fromLatin1(TransferList::encode(card1)).utf16()),
                           TransferList::encode(card1).size() * 2);
    const struct {
        const char *what;
        QByteArray bytes;
        const char *says;
    } cases[] = {
        {"a newer version", newer, "newer version"},
        {"binary", QByteArray("\x00\x01\x02\xff\xfe", 5).repeated(500), "not text"},
        {"UTF-16", "\xff\xfe" + utf16, "not text"},
        {"another kind of file", "1\n0\nP1.TXT<---////--->Walk<---////--->0<---////--->\n", "not a transfer list"},
    };

    // Read when the window opens.
    writeFile(cardFile(1), newer);
    open();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("Transfer001.TXT.bad")) << messages[0].toStdString();
    EXPECT_EQ(readFile(cardFile(1) + ".bad"), newer);
    EXPECT_EQ(w->tlb()->rows(), QList<Row>(TransferList::kRowCount));
    // The card takes rows and a file of its own again.
    w->tlb()->setRows(card1);
    ASSERT_TRUE(w->DoTransListWrite());
    EXPECT_EQ(readFile(cardFile(1)), TransferList::encode(card1));

    // Read when another card is chosen; then the card is used and left.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        writeFile(cardFile(2), c.bytes);
        sdAnswers = {2};
        EXPECT_TRUE(w->DoTransChangeSD());
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(c.says)) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains("Transfer002.TXT.bad"));
        EXPECT_EQ(w->tlb()->rows(), QList<Row>(TransferList::kRowCount));  // not card 1's rows, not guessed ones
        w->tlb()->setCell(4, 1, "Bow");
        w->tlb_CellEditEnded(4, 1);
        EXPECT_EQ(readFile(cardFile(2)), TransferList::encode(rowsWith({{4, {"Bow", "", ""}}})));
        sdAnswers = {1};
        EXPECT_TRUE(w->DoTransChangeSD());
        EXPECT_EQ(w->tlb()->rows(), card1);
        EXPECT_EQ(readFile(cardFile(2) + ".bad"), c.bytes);
        EXPECT_EQ(messages.size(), 1);
        QFile::remove(cardFile(2) + ".bad");
    }

    // A folder in the file's place cannot be read nor moved aside: it is left alone, and the
    // card's changes are refused with a word rather than lost without one.
    ASSERT_TRUE(QDir().mkpath(cardFile(3)));
    messages.clear();
    sdAnswers = {3};
    EXPECT_TRUE(w->DoTransChangeSD());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("Transfer003.TXT")) << messages[0].toStdString();
    EXPECT_EQ(w->tlb()->rows(), QList<Row>(TransferList::kRowCount));
    EXPECT_TRUE(messages[0].contains("not saved")) << messages[0].toStdString();
    // Having been told, the user is not told again at each refused change.
    w->tlb()->setListIndex(0);
    w->IRCodeDeleteBB_Action();
    w->tlb()->setCell(1, 1, "Wave");
    w->tlb_CellEditEnded(1, 1);
    EXPECT_EQ(messages.size(), 1);
    sdAnswers = {1};
    EXPECT_TRUE(w->DoTransChangeSD());
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(w->tlb()->rows(), card1);
    EXPECT_TRUE(QFileInfo(cardFile(3)).isDir());

    closeWindow();
    EXPECT_EQ(readFile(cardFile(1) + ".bad"), newer);
    EXPECT_EQ(readFile(cardFile(1)), TransferList::encode(card1));
}

// A full disk refuses the card's file: it keeps its bytes, the user is told which list failed
// and why, and the card is not left while its rows are not in its file.
TEST_F(ProgramTransferTest, ACardsListThatCannotBeSavedKeepsItsFileAndItsRows)
{
    const QList<Row> card1 = rowsWith({{0, {"Walk", "n1", "1234 ABCD"}}, {1, {"Sit", "", "5678 9ABC"}}});
    const QByteArray stored = TransferList::encode(card1);
    writeFile(cardFile(1), stored);
    open();
    w->tlb()->setListIndex(0);
    {
        FileSizeLimit full(200);
        w->IRCodeDeleteBB_Action();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains("transfer list \"")) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains("Transfer001.TXT"));
        EXPECT_TRUE(messages[0].contains("File too large"));
        EXPECT_FALSE(messages[0].contains("program file"));
        EXPECT_EQ(readFile(cardFile(1)), stored);

        sdAnswers = {3};
        EXPECT_FALSE(w->DoTransChangeSD());
        EXPECT_EQ(messages.size(), 2);
        EXPECT_EQ(PreferModule::gSDCardNum, 1);
        EXPECT_EQ(w->tlb()->Cell(0, 3), "");  // the edit is still shown, so it can still be saved
        EXPECT_EQ(w->tlb()->Cell(1, 3), "5678 9ABC");
        EXPECT_EQ(readFile(cardFile(1)), stored);
    }
    EXPECT_EQ(QDir(QKModule::TransferDataFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"Transfer001.TXT"});

    // An export into a folder that is a file says so too.
    savePath = cardFile(1) + "/out.TXT";
    EXPECT_FALSE(w->DoTransListFileExport());
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[2].contains("out.TXT")) << messages[2].toStdString();

    sdAnswers = {3};
    EXPECT_TRUE(w->DoTransChangeSD());
    EXPECT_EQ(readFile(cardFile(1)), TransferList::encode(rowsWith({{0, {"Walk", "n1", ""}}, {1, {"Sit", "", "5678 9ABC"}}})));
}

// A list written at every change tells a failing write once, as the other lists do, until
// the file has been saved again; a change of card that must wait for the write still says
// why it does not happen.
TEST_F(ProgramTransferTest, AFailingListWriteIsToldOnceUntilTheListIsSavedAgain)
{
    writeFile(cardFile(1), TransferList::encode(rowsWith({{0, {"Walk", "n1", "1234 ABCD"}}})));
    open();
    const auto edit = [&](int row, const char *name) {
        w->tlb()->setCell(row, 1, name);
        w->tlb_CellEditEnded(row, 1);
    };
    {
        FileSizeLimit full(200);
        edit(1, "Sit");
        edit(2, "Bow");
        edit(3, "Wave");
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains("Transfer001.TXT")) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains("File too large"));
        sdAnswers = {2};
        EXPECT_FALSE(w->DoTransChangeSD());
        EXPECT_EQ(messages.size(), 2);
    }
    edit(4, "Kick");
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(readFile(cardFile(1)), TransferList::encode(w->tlb()->rows()));
    {
        FileSizeLimit full(200);
        edit(5, "Jump");
        edit(6, "Turn");
        EXPECT_EQ(messages.size(), 3);  // saved since, so news again
    }
}

// Control characters pasted into a cell (a NUL among them) show as blanks in the editor at
// once and are written as blanks, so the list reads back whole at the next opening and the
// later slots stay where they were.
TEST_F(ProgramTransferTest, PastedControlCharactersBecomeBlanksAndTheListReadsBack)
{
    const QList<Row> card1 = rowsWith({{0, {"Walk", "n1", "1234 ABCD"}}, {3, {"Sit", "down", "5678 9ABC"}}});
    writeFile(cardFile(1), TransferList::encode(card1));
    open();
    w->ttb()->TransferItem->setChecked(true);
    w->DoTransferMode(true);
    QLineEdit *editor = editNameInPlace(2);
    ASSERT_NE(editor, nullptr);
    QGuiApplication::clipboard()->setText(QStringView(u"a\u0000b\u0001c\td\u001f\u3042"sv).toString());
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor->text(), QStringView(u"a b c d \u3042"sv).toString());
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->tlb()->Cell(2, 1).startsWith("a"); }, 10000));
    w->tlb()->setCell(2, 2, QStringView(u"n\u0000o\u000bt\u001be"sv).toString());
    w->tlb_CellEditEnded(2, 2);

    QList<Row> expected = card1;
    expected[2] = {QStringView(u"a b c d \u3042"sv).toString(), "n o t e", ""};
    EXPECT_EQ(w->tlb()->rows(), expected);
    EXPECT_EQ(readFile(cardFile(1)), TransferList::encode(expected));
    closeWindow();
    open();
    EXPECT_EQ(w->tlb()->rows(), expected);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(cardFile(1) + ".bad"));
}

// A line break pasted into a name or note stays in its cell: the file keeps one line per
// cell, the later slots and their infrared codes stay where they were, and an exported
// list imports again.
TEST_F(ProgramTransferTest, APastedLineBreakStaysInItsCell)
{
    const QList<Row> card1 = rowsWith({{0, {"Walk", "n1", "1234 ABCD"}}, {3, {"Sit", "down", "5678 9ABC"}}});
    writeFile(cardFile(1), TransferList::encode(card1));
    open();
    w->ttb()->TransferItem->setChecked(true);
    w->DoTransferMode(true);
    QLineEdit *editor = editNameInPlace(2);
    ASSERT_NE(editor, nullptr);
    QGuiApplication::clipboard()->setText("two\nlines");
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->tlb()->Cell(2, 1).startsWith("two"); }, 10000));
    // The same for a note set by other means.
    w->tlb()->setCell(2, 2, "a\r\nb");
    w->tlb_CellEditEnded(2, 2);

    QList<Row> expected = card1;
    expected[2] = {"two lines", "a b", ""};
    EXPECT_EQ(w->tlb()->rows(), expected);
    const QByteArray bytes = readFile(cardFile(1));
    EXPECT_EQ(bytes.count('\n'), 4 + 59 * 6);
    EXPECT_EQ(bytes, TransferList::encode(expected));

    savePath = QDir(folder).filePath("out.TXT");
    ASSERT_TRUE(w->DoTransListFileExport());
    w->IRCodeDeleteAllBB_Action();
    openPath = savePath;
    EXPECT_TRUE(w->DoTransListFileImport());
    EXPECT_EQ(w->tlb()->rows(), expected);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ProgramTransferTest, TransferModeLayoutFollowsTheWindowWidth)
{
    open();
    w->ttb()->TransferItem->setChecked(true);
    w->DoTransferMode(true);
    EXPECT_EQ(w->windowTitle(), LocalizeModule::kSaveProgram() + "[*]");
    for (const auto &[width, left] : {std::pair{900, 385}, std::pair{901, 385}, std::pair{1000, 435}}) {
        w->resize(width, w->height());
        QCoreApplication::processEvents();
        w->SetTransferPanelSize();
        EXPECT_EQ(w->PagePanel1()->width(), left) << width;
        EXPECT_EQ(w->PagePanel2()->x(), left) << width;
        EXPECT_EQ(w->PagePanel2()->width(), width - left) << width;
        // The note column takes what the others leave: the last column ends inside the list
        // (there is no sideways scrolling), however wide the header's font makes the others.
        QTreeWidget *t = w->tlb();
        EXPECT_GT(t->columnWidth(2), 0) << width;
        EXPECT_LE(t->header()->sectionViewportPosition(3) + t->header()->sectionSize(3), t->viewport()->width())
            << width;
    }
}

TEST_F(ProgramTransferTest, TransferWritesTheSlotAndRecordsTheProgram)
{
    const QByteArray text = "WAIT(10)\r\n:L\r\nJUMP(L)\r\n";
    writeFile(cardFile(1), TransferList::encode(rowsWith({{3, {"Old", "old note", "1234 ABCD"}}})));
    enterTransferMode(text);
    w->tlb()->setListIndex(3);
    ASSERT_TRUE(w->TransferBtn()->isEnabled());
    QTest::mouseClick(w->TransferBtn(), Qt::LeftButton);
    const QList<QByteArray> expected = compiledFor(8, QString::fromLatin1(text));
    ASSERT_GE(expected.size(), 3);
    ASSERT_TRUE(sim.waitForFrames(int(expected.size()), 8000));
    EXPECT_EQ(wire(), expected);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->TransferWheel()->isHidden(); }, 15000));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    const Row slot8 = w->tlb()->rows()[3];
    EXPECT_EQ(slot8, (Row{"Walk", "two steps", "1234 ABCD"}));
    EXPECT_EQ(readFile(cardFile(1)), TransferList::encode(w->tlb()->rows()));
    EXPECT_TRUE(w->plb()->isEnabled());
    EXPECT_TRUE(w->tlb()->isEnabled());
    EXPECT_EQ(cw->mRequest, 0);
}

TEST_F(ProgramTransferTest, NothingIsSentForErrorsABusyLinkOrNoBoard)
{
    enterTransferMode("WAIT(1)\r\nJUMP(NOWHERE)\r\n");
    const QByteArray fileBefore = TransferList::encode(w->tlb()->rows());
    w->tlb()->setListIndex(0);
    w->TransferBtn_Action();
    EXPECT_EQ(messages, QStringList{LocalizeModule::kHasCompileError()});
    EXPECT_FALSE(w->ttb()->TransferItem->isChecked());
    EXPECT_EQ(w->PagePanel2()->currentIndex(), 0);  // back to the editor with the diagnostics
    EXPECT_GT(w->rlb()->topLevelItemCount(), 0);
    EXPECT_TRUE(w->TransferWheel()->isHidden());

    // A sound program while the link is busy.
    messages.clear();
    w->TestField()->Text("WAIT(1)\r\n");
    w->ttb()->TransferItem->setChecked(true);
    w->DoTransferMode(true);
    w->tlb()->setListIndex(0);
    cw->mRequest = 140;
    w->TransferBtn_Action();
    EXPECT_EQ(messages, QStringList{LocalizeModule::kOtherProcessingIsWorking()});
    EXPECT_EQ(cw->mRequest, 140);

    // Holding Option or Alt drops the hanging request first; this time no board answers.
    messages.clear();
    ProgramWindow::sOptionDown = [] { return true; };
    PreferModule::gPort.reset();
    cw->DoDisconnect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cw->mConnected; }, 10000));
    ASSERT_EQ(w->tlb()->selectedRow(), 0);
    ASSERT_TRUE(w->GetProgramData(-2));
    w->TransferBtn_Action();
    // One box: the link's, which says what to do; the window adds none of its own.
    QTest::qWait(200);
    ASSERT_EQ(messages.size(), 1) << cw->mConnected << cw->mRequest << messages.join('|').toStdString();
    EXPECT_TRUE(messages[0].contains("is not there")) << messages[0].toStdString();
    EXPECT_EQ(w->tlb()->Cell(0, 1), "");
    for (const boardsim::Frame &f : sim.frames())
        EXPECT_NE(f.letters, QByteArray("CW")) << f.bytes.toStdString();
    EXPECT_FALSE(QFile::exists(cardFile(1)) && readFile(cardFile(1)) != fileBefore);
}

// The cable pulled out part-way through a transfer: the slot is named as one that may now
// hold part of a program, and the row keeps what it recorded before.
TEST_F(ProgramTransferTest, ATransferCutByAVanishedPortSaysTheSlotMayHoldPartOfAProgram)
{
    VanishingBoard board;
    ASSERT_TRUE(board.start());
    writeFile(cardFile(1), TransferList::encode(rowsWith({{2, {"Old", "old note", ""}}})));
    enterTransferMode(QByteArray("WAIT(10)\r\n").repeated(40));
    const QByteArray fileBefore = readFile(cardFile(1));
    w->tlb()->setListIndex(2);

    board.pullOutDuring(3, [&] { w->TransferBtn_Action(); });
    ASSERT_TRUE(board.pulledOut()) << "the transfer ended before the port was pulled out";

    QTest::qWait(100);  // a box of the link's own would be on its way by now
    ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
    EXPECT_TRUE(messages[0].contains("slot 7")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("incomplete program")) << messages[0].toStdString();
    EXPECT_EQ(w->tlb()->rows()[2], (Row{"Old", "old note", ""}));
    EXPECT_EQ(readFile(cardFile(1)), fileBefore);
    EXPECT_FALSE(cw->mConnected);
    EXPECT_EQ(cw->mRequest, 0);
    EXPECT_TRUE(w->TransferWheel()->isHidden());
}

TEST_F(ProgramTransferTest, LearnsACodeIntoTheSelectedSlot)
{
    open();
    w->ttb()->TransferItem->setChecked(true);
    w->DoTransferMode(true);
    w->tlb()->setListIndex(4);
    EXPECT_TRUE(w->IRCodeRegistBB()->isEnabled());
    sim.setIrCode("1234ABCD");
    w->IRCodeRegistBB()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->tlb()->Cell(4, 3) == "1234 ABCD"; }, 5000));
    EXPECT_EQ(wire(), QList<QByteArray>{"*C01RR\r\n"});
    EXPECT_EQ(w->IRCodeRegistBB()->text(), QStringLiteral("Register"));
    EXPECT_TRUE(w->tlb()->isEnabled());
    EXPECT_EQ(readFile(cardFile(1)), TransferList::encode(w->tlb()->rows()));
    EXPECT_TRUE(messages.isEmpty());

    // Delete empties the selected slot's code only and rewrites the file.
    w->tlb()->setCell(0, 3, "AAAA BBBB");
    w->IRCodeDeleteBB()->click();
    EXPECT_EQ(w->tlb()->Cell(4, 3), "");
    EXPECT_EQ(w->tlb()->Cell(0, 3), "AAAA BBBB");
    EXPECT_EQ(readFile(cardFile(1)), TransferList::encode(w->tlb()->rows()));
}

TEST_F(ProgramTransferTest, EmptyOrMalformedCodeRepliesChangeNothing)
{
    open();
    w->ttb()->TransferItem->setChecked(true);
    w->DoTransferMode(true);
    w->tlb()->setListIndex(1);
    w->tlb()->setCell(1, 3, "AAAA BBBB");
    const QByteArray replies[] = {QByteArray("\x06\r\n"), QByteArray("\x06" "12\r\n"), QByteArray("\x06" "12345678ZZ\r\n"),
                                  QByteArray("\x06" "XYZW1234\r\n")};
    for (const QByteArray &reply : replies) {
        SCOPED_TRACE(reply.toStdString());
        messages.clear();
        sim.setRule("RR", replacedOnce(reply));
        w->IRCodeRegistBB()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 5000));
        EXPECT_TRUE(messages[0].contains("infrared code")) << messages[0].toStdString();
        EXPECT_EQ(w->tlb()->Cell(1, 3), "AAAA BBBB");
        EXPECT_EQ(w->IRCodeRegistBB()->text(), QStringLiteral("Register"));
        EXPECT_TRUE(w->tlb()->isEnabled());
        ASSERT_TRUE(QTest::qWaitFor([&] { return cw->mRequest == 0; }, 10000));
    }
}

TEST_F(ProgramTransferTest, CancellingALearnIgnoresALateCode)
{
    open();
    w->ttb()->TransferItem->setChecked(true);
    w->DoTransferMode(true);
    w->tlb()->setListIndex(2);
    sim.setRule("RR", withheld());
    w->IRCodeRegistBB()->click();
    ASSERT_TRUE(sim.waitForFrames(1, 10000));
    EXPECT_EQ(w->IRCodeRegistBB()->text(), LocalizeModule::kStop());
    EXPECT_FALSE(w->tlb()->isEnabled());
    QTest::qWait(300);
    w->IRCodeRegistBB()->click();
    EXPECT_EQ(w->IRCodeRegistBB()->text(), QStringLiteral("Register"));
    EXPECT_TRUE(w->tlb()->isEnabled());
    EXPECT_EQ(cw->mRequest, 0);
    sim.send(QByteArray("\x06" "CAFEBABE\r\n"));
    QTest::qWait(300);
    EXPECT_EQ(w->tlb()->Cell(2, 3), "");
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(QFile::exists(cardFile(1)));
}

TEST_F(ProgramTransferTest, WritesTheCodeTableInFiveFrames)
{
    open();
    w->ttb()->TransferItem->setChecked(true);
    w->DoTransferMode(true);
    w->tlb()->setCell(0, 3, "1234 ABCD");     // slot 5
    w->tlb()->setCell(12, 3, "12 34 ab cd");  // slot 17, blanks inside from an edited file
    w->tlb()->setCell(58, 3, "FFFF 0000");    // slot 63
    w->IRCodeSaveBB()->click();
    EXPECT_TRUE(w->TransferWheel()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.frames().size() >= 5; }, 20000)) << sim.frames().size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->TransferWheel()->isHidden(); }, 15000));
    const QByteArray zero = "00000000";
    const QList<QByteArray> expected{
        "*C01CW03000000" + QByteArray("1234ABCD") + zero.repeated(11) + "\r\n",
        "*C01CW03000001" + QByteArray("1234abcd") + zero.repeated(11) + "\r\n",
        "*C01CW03000002" + zero.repeated(12) + "\r\n",
        "*C01CW03000003" + zero.repeated(12) + "\r\n",
        "*C01CW03000004" + zero.repeated(10) + "FFFF0000" + "\r\n",  // element 59 is empty
    };
    EXPECT_EQ(wire(), expected);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(cw->mRequest, 0);
}

// How much darker than the wheel's background each spoke's sector is, summed over its pixels.
static QList<double> spokeInk(QWidget *wheel)
{
    const QImage img = wheel->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Over white, so a transparent background and an opaque one read alike.
    auto shade = [&](int x, int y) {
        const QColor c = img.pixelColor(x, y);
        return 255.0 - (c.red() * c.alphaF() + 255.0 * (1.0 - c.alphaF()));
    };
    const double background = shade(0, 0);
    const QPointF centre(img.width() / 2.0, img.height() / 2.0);
    const double side = std::min(img.width(), img.height());
    QList<double> ink(ProgressWheel::kSpokes, 0.0);
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QPointF d = QPointF(x + 0.5, y + 0.5) - centre;
            const double r = std::hypot(d.x(), d.y());
            if (r < side * 0.2 || r > side * 0.5)
                continue;
            // Clockwise from twelve o'clock, in spokes.
            const double turn = std::fmod(std::atan2(d.x(), -d.y()) / (2 * std::numbers::pi) + 1.0, 1.0) * ProgressWheel::kSpokes;
            const int spoke = int(std::lround(turn)) % ProgressWheel::kSpokes;
            ink[spoke] += std::max(0.0, shade(x, y) - background);
        }
    }
    return ink;
}

// The wheel shown while the board is busy is a turning ring of spokes, the lead one darkest,
// with nothing in its middle or corners.
TEST_F(ProgramTransferTest, TheWheelTurnsWhileTheBoardWorks)
{
    open();
    w->ttb()->TransferItem->setChecked(true);
    w->DoTransferMode(true);
    boardsim::Rule slow;
    slow.delayMs = 700;  // five frames: the wheel stays a few seconds
    sim.setRule("CW", slow);
    w->IRCodeSaveBB()->click();
    ProgressWheel *wheel = w->TransferWheel();
    ASSERT_TRUE(wheel->isVisible());
    EXPECT_EQ(wheel->size(), QSize(32, 32));

    const QImage img = wheel->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QColor corner = img.pixelColor(0, 0);
    for (const QPoint p : {QPoint(31, 0), QPoint(0, 31), QPoint(31, 31), QPoint(16, 16), QPoint(15, 15)})
        EXPECT_EQ(img.pixelColor(p), corner) << p.x() << "," << p.y();  // not a filled square

    auto checkSpokes = [&](int lead) {
        const QList<double> ink = spokeInk(wheel);
        SCOPED_TRACE(testing::PrintToString(std::vector<double>(ink.begin(), ink.end())));
        for (int k = 0; k < ProgressWheel::kSpokes; ++k)
            EXPECT_GT(ink[k], 0.0) << "spoke " << k;
        const int darkest = int(std::max_element(ink.begin(), ink.end()) - ink.begin());
        EXPECT_EQ(darkest, lead);
        EXPECT_GT(ink[lead], 2.5 * ink[(lead + 6) % ProgressWheel::kSpokes]);
    };
    const int first = wheel->leadSpoke();
    checkSpokes(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wheel->leadSpoke() != first; }, 10000));
    checkSpokes(wheel->leadSpoke());
    ASSERT_TRUE(QTest::qWaitFor([&] { return wheel->isHidden(); }, 20000));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(ProgramTransferTest, BadCellsOrASilentBoardNeverPassForAWrittenTable)
{
    open();
    w->ttb()->TransferItem->setChecked(true);
    w->DoTransferMode(true);
    w->tlb()->setCell(7, 3, "1234 ABC");  // slot 12: seven characters
    w->IRCodeSaveBB()->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("slot 12")) << messages[0].toStdString();
    QTest::qWait(200);
    EXPECT_TRUE(sim.frames().isEmpty());
    EXPECT_TRUE(w->TransferWheel()->isHidden());

    // The board answers two frames, then nothing more: one box, which says what the
    // silence means for the table.
    messages.clear();
    w->tlb()->setCell(7, 3, "");
    sim.setRule("CW", answeredTimes(2));  // answered as usual
    sim.setRule("*", withheld());
    w->IRCodeSaveBB()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.frames().size() >= 3; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 20000));
    QTest::qWait(300);  // a second box would have come by now
    EXPECT_EQ(messages, QStringList{ProgramWindow::irTableStoppedText(3, QByteArray())});
    EXPECT_TRUE(messages[0].contains("did not answer block 3 of 5")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("may be only partly written")) << messages[0].toStdString();
    EXPECT_TRUE(w->TransferWheel()->isHidden());
    EXPECT_EQ(cw->mRequest, 0);
    EXPECT_EQ(sim.frames().size(), 3);
}

// Block n goes out only after the board acknowledged block n - 1; a refusal, garbage or a
// cut answer stops the write at once with one message that names the block.
TEST_F(ProgramTransferTest, TheTableGoesOnOnlyOnTheBoardsAcknowledgement)
{
    const auto answering = [](const char *bytes) {
        boardsim::Rule r;
        r.replaceWith = QByteArray(bytes);
        return r;
    };
    const auto cutTo = [](int bytes) {
        boardsim::Rule r;
        r.truncateTo = bytes;
        return r;
    };
    struct Case {
        const char *name;
        int badBlock;  // the block whose answer is spoilt, 1 to 5
        boardsim::Rule rule;
        const char *said;
    } cases[] = {
        {"a refusal", 3, answering("\x15\r\n"), "The board refused block 3 of 5"},
        {"garbage", 1, answering("#?!\r\n"),
         "answered block 1 of 5 of the infrared codes with something other than its acknowledgement"},
        {"an answer cut to 3 bytes", 5, cutTo(3), "answer to block 5 of 5 of the infrared codes was cut short"},
    };
    open();
    w->ttb()->TransferItem->setChecked(true);
    w->DoTransferMode(true);
    w->tlb()->setCell(0, 3, "1234 ABCD");
    const QByteArray zero = "00000000";
    const QList<QByteArray> table{
        "*C01CW03000000" + QByteArray("1234ABCD") + zero.repeated(11) + "\r\n",
        "*C01CW03000001" + zero.repeated(12) + "\r\n",
        "*C01CW03000002" + zero.repeated(12) + "\r\n",
        "*C01CW03000003" + zero.repeated(12) + "\r\n",
        "*C01CW03000004" + zero.repeated(11) + "\r\n",
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        sim.clearRecord();
        c.rule.after = c.badBlock - 1;
        c.rule.times = 1;
        sim.setRule("CW", c.rule);
        cw->Cmd_Online(true);  // a cut answer leaves the board given up; each case starts online
        ASSERT_TRUE(QTest::qWaitFor([&] { return CMDModule::gServoInited && cw->mRequest == 0; }, 5000));
        sim.clearRecord();

        w->IRCodeSaveBB()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 20000));
        QTest::qWait(300);  // a further block or a second box would have come by now
        EXPECT_EQ(wire(), table.mid(0, c.badBlock));
        ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
        EXPECT_TRUE(messages[0].contains(c.said)) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains("may be only partly written")) << messages[0].toStdString();
        EXPECT_TRUE(w->TransferWheel()->isHidden());
        EXPECT_EQ(cw->mRequest, 0);
        sim.clearRules();
    }
}
