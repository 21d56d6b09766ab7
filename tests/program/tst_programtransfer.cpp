// The transfer page on the board simulator: the SD card's transfer list file, import and
// export, transferring a program into a slot and the slots' infrared codes, byte for byte.

#include "ProgramFixture.h"

#include "board/CMDModule.h"
#include "board/ControllerWindow.h"
#include "board/USBNotificationClass.h"
#include "boardsim/BoardSim.h"
#include "compiler/ProgClass.h"
#include "robotdata/PreferModule.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>

using boardsim::BoardSim;
using TransferList::Row;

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
    t->scrollToTop();
    const QRect cell = t->visualRect(t->model()->index(2, 1));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::qWait(50);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cell.center());
    auto editorOpen = [&] {
        for (QLineEdit *e : t->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        return static_cast<QLineEdit *>(nullptr);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return editorOpen() != nullptr; }, 3000));
    QLineEdit *editor = editorOpen();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "Dance");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(cardFile(1)); }, 3000));
    EXPECT_EQ(readFile(cardFile(1)), TransferList::encode(rowsWith({{2, {"Dance", "", ""}}})));

    // Slot numbers and infrared codes never open for editing.
    for (int column : {0, 3}) {
        const QRect c = t->visualRect(t->model()->index(2, column));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, c.center());
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, c.center());
        QTest::qWait(300);
        EXPECT_EQ(editorOpen(), nullptr) << column;
    }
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cw->mConnected; }, 3000));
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
    auto board = std::make_unique<BoardSim>();
    ASSERT_TRUE(board->start());
    // A name of its own: the pseudo-terminal's number may go to another simulator once
    // this one is gone.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString device = dir.filePath(QStringLiteral("board"));
    ASSERT_TRUE(QFile::link(board->devicePath(), device));
    PreferModule::gPortName = device;
    PreferModule::gPort = SerialPortRef{device, device};
    writeFile(cardFile(1), TransferList::encode(rowsWith({{2, {"Old", "old note", ""}}})));
    enterTransferMode(QByteArray("WAIT(10)\r\n").repeated(40));
    const QByteArray fileBefore = readFile(cardFile(1));
    w->tlb()->setListIndex(2);

    QTimer pullOut;
    pullOut.setInterval(5);
    QObject::connect(&pullOut, &QTimer::timeout, [&] {
        if (board && board->frames().size() >= 3) {
            board.reset();
            QFile::remove(device);
        }
    });
    pullOut.start();
    w->TransferBtn_Action();
    pullOut.stop();
    ASSERT_FALSE(board) << "the transfer ended before the port was pulled out";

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
    EXPECT_EQ(w->IRCodeRegistBB()->text(), LocalizeModule::kRegist());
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
        EXPECT_EQ(w->IRCodeRegistBB()->text(), LocalizeModule::kRegist());
        EXPECT_TRUE(w->tlb()->isEnabled());
        ASSERT_TRUE(QTest::qWaitFor([&] { return cw->mRequest == 0; }, 3000));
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
    ASSERT_TRUE(sim.waitForFrames(1, 3000));
    EXPECT_EQ(w->IRCodeRegistBB()->text(), LocalizeModule::kStop());
    EXPECT_FALSE(w->tlb()->isEnabled());
    QTest::qWait(300);
    w->IRCodeRegistBB()->click();
    EXPECT_EQ(w->IRCodeRegistBB()->text(), LocalizeModule::kRegist());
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
    struct Case {
        const char *name;
        int badBlock;  // the block whose answer is spoilt, 1 to 5
        boardsim::Rule rule;
        const char *said;
    } cases[] = {
        {"a refusal", 3, boardsim::Rule{.replaceWith = QByteArray("\x15\r\n")}, "The board refused block 3 of 5"},
        {"garbage", 1, boardsim::Rule{.replaceWith = QByteArray("#?!\r\n")},
         "answered block 1 of 5 of the infrared codes with something other than its acknowledgement"},
        {"an answer cut to 3 bytes", 5, boardsim::Rule{.truncateTo = 3},
         "answer to block 5 of 5 of the infrared codes was cut short"},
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
