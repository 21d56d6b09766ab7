// The setup window: its controls, the port list fed by the board simulator's port, the
// double-click that chooses a port, the teaching time's one-second delay, the options,
// the home reset, the board buttons, the stored frame and the road to the SD card and
// the speed table.

#include "WindowFixture.h"

#include "app/LocalizeModule.h"
#include "board/CMDModule.h"
#include "board/SerialModule.h"
#include "boardsim/BoardSim.h"
#include "setup/MakeSDWin.h"
#include "setup/SetupWindow.h"
#include "setup/SpeedOptimizeWindow.h"

#include <QCheckBox>
#include <QSerialPort>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using namespace LocalizeModule;

// Fixture for the setup window. It keeps the window in a QPointer so that tests can see a closed
// window being released, and its helpers read the port table slb through its name and check
// columns. Call open() before any helper, because the helpers use mWindow without checking it.
class SetupWindowTest : public SettingsWindowTest {
protected:
    void TearDown() override
    {
        // QPointer gives null once the window has been destroyed, for example by FileClose, and
        // deleting null does nothing. The window is therefore deleted at most once, and before the
        // base fixture tears down.
        delete mWindow.data();
        SettingsWindowTest::TearDown();
    }

    SetupWindow *open()
    {
        // instance() hands out the shared window, or a new one after the last was closed. Storing
        // it here lets TearDown and the helpers reach it.
        mWindow = SetupWindow::instance();
        mWindow->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(mWindow));
        return mWindow;
    }

    // Scans the name column from the top and returns the first row whose text matches, or -1.
    // Callers pass the row on to item lookups, so the name must be listed.
    int rowOf(const QString &name) const
    {
        for (int row = 0; row < mWindow->slb()->rowCount(); ++row)
            if (mWindow->slb()->item(row, SetupWindow::kNameColumn)->text() == name)
                return row;
        return -1;
    }
    // A chosen port is marked by a decoration in the check column. A null DecorationRole value
    // means the row carries no mark; the text of that cell is not consulted.
    bool hasCheck(int row) const
    {
        return !mWindow->slb()->item(row, SetupWindow::kCheckColumn)->data(Qt::DecorationRole).isNull();
    }
    // Returns the marked rows in row order. With one chosen port the expected value is a
    // one-element list, such as {1}.
    QList<int> checkedRows() const
    {
        QList<int> rows;
        for (int row = 0; row < mWindow->slb()->rowCount(); ++row)
            if (hasCheck(row))
                rows.append(row);
        return rows;
    }
    // Reads the first selected row from the selection model. It returns -1 when nothing is
    // selected, as with an empty table.
    int selectedRow() const
    {
        const QModelIndexList rows = mWindow->slb()->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }
    QColor nameColour(int row) const
    {
        return mWindow->slb()->item(row, SetupWindow::kNameColumn)->foreground().color();
    }
    // Mouse events go to the viewport, because item views take them there, at the centre of the
    // name cell as given by visualItemRect.
    void doubleClickRow(int row)
    {
        QTableWidget *list = mWindow->slb();
        const QRect cell = list->visualItemRect(list->item(row, SetupWindow::kNameColumn));
        // What a real double-click delivers: press, release, double-click, release.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // selectAll first, so the typed text replaces the field's content instead of being appended to
    // it. Each typed key is an edit in its own right.
    void typeTeachingTime(const QString &text)
    {
        mWindow->TeachEF()->selectAll();
        QTest::keyClicks(mWindow->TeachEF(), text);
    }

    QPointer<SetupWindow> mWindow;
};

// Every control's frame is given in the central widget's coordinates, so window decorations of any
// platform do not alter the numbers.
TEST_F(SetupWindowTest, ControlsStandWhereTheyBelong)
{
    open();
    EXPECT_EQ(mWindow->windowTitle(), kSetUp());
    EXPECT_EQ(mWindow->centralWidget()->size(), QSize(510, 270));
    // A minimum size equal to the maximum size means the user cannot resize the window.
    EXPECT_EQ(mWindow->minimumSize(), mWindow->maximumSize());
    EXPECT_FALSE(mWindow->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(mWindow->isModal());

    QWidget *content = mWindow->centralWidget();
    // One expected control: its object name for the trace, its frame within the content, and the
    // text it shows. An empty text is expected for the table.
    struct Row {
        const char *name;
        QWidget *control;
        QRect frame;
        QString text;
    };
    const Row rows[] = {
        {"Label1", mWindow->Label1(), {11, 10, 240, 20}, kPortCSelectDoubleClick()},
        {"BevelButton2", mWindow->BevelButton2(), {263, 10, 88, 20}, kFirmVer()},
        {"Label2", mWindow->Label2(), {371, 10, 86, 20}, kTime4TeachingC()},
        {"TeachEF", mWindow->TeachEF(), {460, 8, 30, 20}, QStringLiteral("5")},
        {"BevelButton3", mWindow->BevelButton3(), {263, 43, 227, 22}, kMakeSDCard()},
        {"slb", mWindow->slb(), {11, 35, 240, 215}, {}},
        {"BevelButton4", mWindow->BevelButton4(), {263, 77, 110, 20}, kCmdReset()},
        {"GroupBox1", mWindow->GroupBox1(), {263, 139, 227, 109}, kRangeOfServoAngle()},
        {"ErrorRangeCB", mWindow->ErrorRangeCB(), {274, 189, 200, 20}, kAssumeOutOfRangeError()},
        {"BlockRangeCB", mWindow->BlockRangeCB(), {274, 167, 180, 20}, kBlockOutOfRange()},
        {"DoubleKneeCB", mWindow->DoubleKneeCB(), {274, 211, 200, 20}, kUseDLinkKnee()},
        {"HomeResetBB", mWindow->HomeResetBB(), {385, 77, 105, 20}, kHomeReset()},
        {"BevelButton5", mWindow->BevelButton5(), {263, 109, 110, 20}, kSpeedOptimization()},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_NE(r.control, nullptr);
        // mapTo(content, (0,0)) gives the control's top-left corner relative to the central
        // widget, even when it sits inside the group box. Example: the check boxes report 274 and
        // not their offset inside GroupBox1.
        EXPECT_EQ(QRect(r.control->mapTo(content, QPoint(0, 0)), r.control->size()), r.frame);
        EXPECT_TRUE(r.control->isVisible());
        QString text;
        // The text is read according to the widget type. Check boxes are QAbstractButtons, so they
        // take the button branch. The table matches no branch and leaves text empty.
        if (auto *l = qobject_cast<QLabel *>(r.control))
            text = l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(r.control))
            text = b->text();
        else if (auto *e = qobject_cast<QLineEdit *>(r.control))
            text = e->text();
        else if (auto *g = qobject_cast<QGroupBox *>(r.control))
            text = g->title();
        EXPECT_EQ(text, r.text);
    }
    EXPECT_EQ(mWindow->slb()->columnWidth(SetupWindow::kCheckColumn), 24);
    EXPECT_TRUE(mWindow->slb()->horizontalHeader()->isHidden());
    EXPECT_EQ(mWindow->SaveTimer()->interval(), 1000);
    // The window fills TeachEF with "5" itself when it opens. That fill must not start the
    // one-second save timer, which only a user edit starts.
    EXPECT_FALSE(mWindow->SaveTimer()->isActive()) << "filling the field is no edit";
    EXPECT_EQ(mWindow->TeachEF()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(mWindow->Label2()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST_F(SetupWindowTest, TheSimulatorsPortIsListedAndADoubleClickChoosesIt)
{
    boardsim::BoardSim sim;
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    const QString path = sim.devicePath();
    // ZORVANE_EXTRA_PORTS adds the simulator's device path to the ports the scan finds. ttyGone is
    // remembered but not plugged in.
    qputenv("ZORVANE_EXTRA_PORTS", QFile::encodeName(path));
    SerialModule::gPortPastName = {QStringLiteral("ttyGone")};

    open();
    // gSw is typed as SetupWindowLink, so the window pointer is cast before comparing. It is set
    // while the window is open.
    EXPECT_EQ(QKModule::gSw, static_cast<SetupWindowLink *>(mWindow));
    ASSERT_EQ(mWindow->slb()->rowCount(), SerialModule::gPortPortName.size());
    EXPECT_EQ(rowOf(QStringLiteral("ttyGone")), 0);
    const int row = rowOf(path);
    ASSERT_GT(row, 0) << "the simulator's port comes after the remembered names";
    // rowTag is set only for rows whose port is plugged in. Row 0, ttyGone, has none and is drawn
    // in grey 0x555555.
    ASSERT_TRUE(mWindow->rowTag(row));
    EXPECT_EQ(mWindow->rowTag(row)->location, path);
    EXPECT_FALSE(mWindow->rowTag(0));
    EXPECT_EQ(nameColour(0), QColor::fromRgb(0x555555)) << "a remembered port that is not plugged in";
    EXPECT_NE(nameColour(row), QColor::fromRgb(0x555555));
    EXPECT_TRUE(checkedRows().isEmpty()) << "no port chosen yet";
    // With no port chosen, the first row is still selected.
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_TRUE(preference("PortName").isEmpty());

    // A double-click sets gPort and gPortName and moves a new name to the front of the past names.
    // It then writes PortName, and PortPastName as the names with each one followed by the
    // separator. Example: {path, ttyGone} is written as "path<-- / -->ttyGone<-- / -->".
    doubleClickRow(row);

    ASSERT_TRUE(PreferModule::gPort);
    EXPECT_EQ(PreferModule::gPort->location, path);
    EXPECT_EQ(PreferModule::gPortName, path);
    EXPECT_EQ(SerialModule::gPortPastName, (QStringList{path, QStringLiteral("ttyGone")}));
    EXPECT_EQ(checkedRows(), QList<int>{row});
    EXPECT_EQ(selectedRow(), row);
    EXPECT_EQ(preference("PortName"), path.toUtf8());
    EXPECT_EQ(preference("PortPastName"), path.toUtf8() + "<-- / -->ttyGone<-- / -->");
    // The port is not opened here: nothing reached the board.
    QTest::qWait(50);
    // The 50 ms wait gives any serial traffic time to reach the simulator. No frame arriving shows
    // that choosing a port does not open it.
    EXPECT_TRUE(sim.frames().isEmpty());
}

TEST_F(SetupWindowTest, AnAbsentPortCanBeChosenAndAChosenOneChosenAgain)
{
    SerialModule::gPortPastName = {QStringLiteral("ttyGone")};
    // The chosen name ttyOld is not among the past names, yet it takes row 0 and ttyGone takes row
    // 1.
    PreferModule::gPortName = QStringLiteral("ttyOld");
    open();
    ASSERT_EQ(rowOf(QStringLiteral("ttyOld")), 0);
    ASSERT_EQ(rowOf(QStringLiteral("ttyGone")), 1);
    EXPECT_EQ(checkedRows(), QList<int>{0});
    EXPECT_EQ(selectedRow(), 0);

    doubleClickRow(1);
    // ttyGone is not plugged in, so gPort stays empty while gPortName still takes the name.
    // Because ttyGone was already remembered, it keeps its place after ttyOld instead of moving to
    // the front.
    EXPECT_FALSE(PreferModule::gPort);
    EXPECT_EQ(PreferModule::gPortName, QStringLiteral("ttyGone"));
    EXPECT_EQ(SerialModule::gPortPastName, (QStringList{QStringLiteral("ttyOld"), QStringLiteral("ttyGone")}))
        << "a remembered name is not added twice";
    EXPECT_EQ(checkedRows(), QList<int>{1});
    EXPECT_EQ(preference("PortName"), "ttyGone");

    // Choosing the chosen port again writes the same settings again.
    QFile::remove(PreferModule::AppPrefFile());
    // The preferences file was removed just before. Finding PortName again afterwards shows that a
    // choice which changes nothing still rewrites the file.
    doubleClickRow(1);
    EXPECT_EQ(PreferModule::gPortName, QStringLiteral("ttyGone"));
    EXPECT_EQ(SerialModule::gPortPastName.size(), 2);
    EXPECT_EQ(preference("PortName"), "ttyGone");

    // With the keyboard: the arrows walk the rows and Return chooses one.
    mWindow->activateWindow();
    mWindow->slb()->setFocus();
    QTest::keyClick(mWindow->slb(), Qt::Key_Up);
    ASSERT_EQ(selectedRow(), 0);
    EXPECT_EQ(PreferModule::gPortName, QStringLiteral("ttyGone")) << "walking chooses nothing";
    QTest::keyClick(mWindow->slb(), Qt::Key_Return);
    EXPECT_EQ(PreferModule::gPortName, QStringLiteral("ttyOld"));
    EXPECT_EQ(checkedRows(), QList<int>{0});
    EXPECT_EQ(preference("PortName"), "ttyOld");
}

// Two boards on their own ports, the saved one silent. Choosing the other port in Setup
// lets go of the silent one at once, whatever the link was doing there: no message blames
// the chosen port for the old one's silence, Online is offered at once and it reaches the
// chosen board. An online link keeps its port until it next connects.
TEST_F(SetupWindowTest, AChosenPortIsUsedByTheNextOnlineAndNeverBlamedForTheOldOnesSilence)
{
    using boardsim::BoardSim;
    // The silent board gets a withhold rule for every letter pair ("*"), so it records frames and
    // sends no answer.
    BoardSim silent, answering;
    ASSERT_TRUE(silent.start());
    ASSERT_TRUE(answering.start());
    boardsim::Rule mute;
    mute.withhold = true;
    silent.setRule("*", mute);
    const QString silentPath = silent.devicePath(), answeringPath = answering.devicePath();
    // The two paths are joined with ':' in the variable, and the scan lists both.
    qputenv("ZORVANE_EXTRA_PORTS", QFile::encodeName(silentPath + ':' + answeringPath));
    ControllerWindow *cw = ControllerWindow::instance();
    // checkMs is the controller's port check timeout in milliseconds. Each wait for a check to end
    // allows checkMs plus kLateMs.
    const int checkMs = int(ControllerWindow::kPortCheckTimeout.count());
    constexpr int kLateMs = 4000;  // how late a loaded machine may fire a timer

    // True when any collected message mentions the answering port's path. The test requires this
    // to stay false.
    const auto namesAnsweringPort = [&] {
        return std::any_of(mMessages.cbegin(), mMessages.cend(),
                           [&](const QString &m) { return m.contains(answeringPath); });
    };
    // The start with the silent port saved: its check gets no answer and says so once.
    const auto startOnTheSilentPort = [&] {
        // Storing the name and calling USBNotifyUpdate starts a scan and a port check on the
        // silent port. The check must end in exactly one message naming that port and a status of
        // -1.
        PreferModule::gPortName = silentPath;
        SerialModule::USBNotifyUpdate();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !mMessages.isEmpty(); }, checkMs + kLateMs));
        ASSERT_EQ(mMessages.size(), 1);
        EXPECT_TRUE(mMessages[0].contains(silentPath)) << mMessages[0].toStdString();
        EXPECT_EQ(mNotify->mStatus, -1);
    };
    // Each case is a different state of the link at the moment the answering port is chosen.
    struct Case {
        const char *what;
        bool checkPending;             // a check of the silent port waits for its answer
        std::function<void()> before;  // brings the link into the state to choose the port in
    };
    const Case cases[] = {
        {"a check of the silent port pending (opening Setup started it)", true,
         [&] {
             // Opening Setup has started a new check. Two frames on the silent board and mRequest
             // reading 35 mean that check is still waiting for an answer.
             ASSERT_TRUE(QTest::qWaitFor([&] { return silent.frames().size() >= 2; }, 3000));
             ASSERT_EQ(cw->mRequest, 35);
         }},
        {"not found after that check failed", false,
         [&] {
             // mRequest back at 0 means the check has ended without an answer, which leaves the
             // status at -1.
             ASSERT_TRUE(QTest::qWaitFor([&] { return cw->mRequest == 0; }, checkMs + kLateMs));
             ASSERT_EQ(mNotify->mStatus, -1);
         }},
        {"offline with the silent port connected", false,
         [&] {
             ASSERT_TRUE(QTest::qWaitFor([&] { return cw->mRequest == 0; }, checkMs + kLateMs));
             QKModule::gTQMBInfo = "NoCheck";
             // Connect opens the silent port without going online. CheckStatus then reports 0, a
             // port that is open but has no answering board.
             cw->connectionMenuChosen(kConnect());
             ASSERT_TRUE(cw->linkUp());
             mNotify->CheckStatus();
             ASSERT_EQ(mNotify->mStatus, 0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Messages are cleared before the start, which must produce exactly one, and cleared again
        // after the case's set-up. The board records are also cleared, so only what follows the
        // choice is judged.
        mMessages.clear();
        QKModule::gTQMBInfo = "NoCheck";
        ASSERT_NO_FATAL_FAILURE(startOnTheSilentPort());
        open();
        ASSERT_NO_FATAL_FAILURE(c.before());
        mMessages.clear();
        silent.clearRecord();
        answering.clearRecord();

        // Choosing the answering port must at once end the old check (mRequest 0, timer stopped)
        // and close the silent port. Online must be offered, and nothing may be sent to the new
        // board.
        doubleClickRow(rowOf(answeringPath));
        ASSERT_EQ(PreferModule::gPortName, answeringPath);
        EXPECT_EQ(cw->mRequest, 0) << "the old port's check has ended";
        EXPECT_FALSE(cw->SerialCheckTimer()->isActive());
        EXPECT_FALSE(cw->MySerial()->isOpen()) << "the silent port is let go";
        EXPECT_TRUE(cw->connectionMenuItems().contains(kOnline())) << cw->connectionMenuItems().join('|').toStdString();
        EXPECT_NE(mNotify->mStatus, 1) << "no board has answered on the chosen port yet";
        EXPECT_TRUE(answering.frames().isEmpty()) << "choosing a port sends nothing";

        // Past the old check's time: nothing is said of a port that was never tried.
        if (c.checkPending)
            QTest::qWait(checkMs + 500);
        EXPECT_TRUE(mMessages.isEmpty()) << mMessages.join('|').toStdString();

        cw->connectionMenuChosen(kOnline());
        // Online opens the chosen port. gServoInited with mRequest at 0 marks the start-up
        // exchange as finished, and that exchange begins with the "MR" letters.
        ASSERT_TRUE(QTest::qWaitFor([&] { return CMDModule::gServoInited && cw->mRequest == 0; }, 3000 + kLateMs));
        EXPECT_EQ(mNotify->mStatus, 1);
        EXPECT_EQ(cw->indicatorPicture(), QStringLiteral("ZorvaneOnline"));
        ASSERT_FALSE(answering.frames().isEmpty());
        EXPECT_EQ(answering.frames().first().letters, QByteArray("MR"));
        EXPECT_TRUE(silent.frames().isEmpty()) << "nothing more went to the silent board";
        EXPECT_FALSE(namesAnsweringPort());
        EXPECT_TRUE(mMessages.isEmpty()) << mMessages.join('|').toStdString();

        // Back to the start: the link offline and the window closed.
        cw->connectionMenuChosen(kDisconnect());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !cw->MySerial()->isOpen(); }, 1500 + kLateMs));
        mWindow->close();
        QTest::qWait(0);
    }

    // Online on the answering board, the silent port chosen: the link keeps its board until
    // it next connects, and that connect opens the chosen port.
    PreferModule::gPortName = answeringPath;
    open();
    cw->connectionMenuChosen(kOnline());
    ASSERT_TRUE(QTest::qWaitFor([&] { return mNotify->mStatus == 1 && cw->mRequest == 0; }, 3000 + kLateMs));
    doubleClickRow(rowOf(silentPath));
    ASSERT_EQ(PreferModule::gPortName, silentPath);
    EXPECT_TRUE(cw->boardOnline());
    answering.clearRecord();
    cw->Cmd_GoHome();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answering.frames().isEmpty() && cw->mRequest == 0; }, 3000 + kLateMs));
    EXPECT_TRUE(silent.frames().isEmpty());
    cw->connectionMenuChosen(kOffline());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cw->MySerial()->isOpen(); }, 1500 + kLateMs));
    cw->connectionMenuChosen(kConnect());
    EXPECT_TRUE(cw->linkUp());
    QKModule::gTQMBInfo = "NoCheck";
    cw->Cmd_FirmVersion();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !silent.frames().isEmpty(); }, 3000));
    EXPECT_EQ(silent.frames().first().letters, QByteArray("MR"));
}

// The tables are set directly, and the controller's SetOnlineIndicator makes the open window
// rebuild its list from them.
TEST_F(SetupWindowTest, ThePortListFollowsThePortTables)
{
    open();
    const SerialPortRef usb0{QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0")};
    const SerialPortRef usb1{QStringLiteral("ttyUSB1"), QStringLiteral("/dev/ttyUSB1")};
    struct Case {
        const char *what;
        QStringList names;
        QList<std::optional<SerialPortRef>> ports;
        QString chosen;
        int selected;
        QList<int> checked;
    };
    // The expectations per case: empty tables give no rows and no selection; no chosen name gives
    // row 0 selected with no mark; a listed chosen name is both selected and marked; an unlisted
    // chosen name leaves row 0 selected and nothing marked.
    const Case cases[] = {
        {"empty table", {}, {}, QStringLiteral("ttyUSB0"), -1, {}},
        {"nothing chosen", {"ttyUSB0", "ttyUSB1"}, {usb0, usb1}, {}, 0, {}},
        {"the second is chosen", {"ttyA", "ttyUSB0", "ttyUSB1"}, {std::nullopt, usb0, usb1}, "ttyUSB0", 1, {1}},
        {"the chosen name is not listed", {"ttyUSB0"}, {usb0}, "ttyUSB7", 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SerialModule::gPortPortName = c.names;
        SerialModule::gPortSerialPort = c.ports;
        PreferModule::gPortName = c.chosen;
        // The controller window refreshes the open setup window after each rescan.
        ControllerWindow::instance()->SetOnlineIndicator(true);
        ASSERT_EQ(mWindow->slb()->rowCount(), c.names.size());
        for (int row = 0; row < c.names.size(); ++row) {
            EXPECT_EQ(mWindow->slb()->item(row, SetupWindow::kNameColumn)->text(), c.names[row]);
            EXPECT_EQ(mWindow->rowTag(row), c.ports[row]);
        }
        EXPECT_EQ(selectedRow(), c.selected);
        EXPECT_EQ(checkedRows(), c.checked);
    }
    // A refresh without the port list leaves it alone.
    SerialModule::gPortPortName.clear();
    SerialModule::gPortSerialPort.clear();
    // Passing false refreshes without rebuilding. The single row from the last case stays even
    // though the tables are now empty, while the empty-table case above, passed true, gave zero
    // rows.
    ControllerWindow::instance()->SetOnlineIndicator(false);
    EXPECT_EQ(mWindow->slb()->rowCount(), 1);
}

TEST_F(SetupWindowTest, TheTeachingTimeIsStoredOneSecondAfterTheLastKey)
{
    FakePoseWindow pose;
    QKModule::gPw = &pose;
    open();
    // "1" replaces the initial "5", and after 600 ms "2" follows, making "12". The second key
    // comes 1200 ms after the first, so a timer that was not restarted would already have stored
    // 1.
    typeTeachingTime(QStringLiteral("1"));
    QElapsedTimer sinceKey;
    sinceKey.start();
    QTest::qWait(600);
    // Judged only where the machine kept each wait inside the second (less the 5 % a coarse
    // timer may fire early); a late wake-up is no fault of the program.
    bool withinTheSecond = sinceKey.elapsed() < 950;
    QTest::keyClicks(mWindow->TeachEF(), QStringLiteral("2"));
    sinceKey.restart();
    QTest::qWait(600);
    withinTheSecond = withinTheSecond && sinceKey.elapsed() < 950;
    if (withinTheSecond) {
        // Each key restarts the one-second timer. Only 600 ms have passed since the last key, so
        // the stored value is still 5.
        EXPECT_EQ(PreferModule::gTeachingTime, 5) << "each key starts the second again";
        EXPECT_EQ(preference("TeachingTime"), "5");
    }

    ASSERT_TRUE(QTest::qWaitFor([] { return PreferModule::gTeachingTime == 12; }, 2000));
    EXPECT_EQ(preference("TeachingTime"), "12");
    if (withinTheSecond) {
        // When the waits ran late, the timer may have fired between keys and sent "1" first. In
        // that case only the last caption, "12", is judged.
        EXPECT_EQ(pose.teachingCaptions, QStringList{QStringLiteral("12")});
    } else {
        EXPECT_EQ(pose.teachingCaptions.value(pose.teachingCaptions.size() - 1), QStringLiteral("12"));
    }
    EXPECT_FALSE(mWindow->SaveTimer()->isActive());
}

TEST_F(SetupWindowTest, TheTeachingTimeIsTheNumberTheTextBeginsWith)
{
    open();
    // A 20 ms interval keeps the cases quick. The value that is stored is the same at any
    // interval.
    mWindow->SaveTimer()->setInterval(20);
    struct Case {
        const char *typed;
        int32_t stored;
    } cases[] = {{"12", 12}, {"abc", 0}, {"7.9s", 7}, {"-3", -3}, {"", 0}, {"8", 8}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        typeTeachingTime(QString::fromLatin1(c.typed));
        // Typing an empty string types no key, so the field would keep its selected old text.
        // Backspace deletes that selection, which leaves the field empty and stores 0.
        if (!*c.typed)
            QTest::keyClick(mWindow->TeachEF(), Qt::Key_Backspace);
        // The timer stops once it has fired and the value has been stored.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !mWindow->SaveTimer()->isActive(); }, 1000));
        EXPECT_EQ(PreferModule::gTeachingTime, c.stored);
        EXPECT_EQ(preference("TeachingTime"), QByteArray::number(c.stored));
    }
}

TEST_F(SetupWindowTest, ClosingStoresATimeTypedWithinTheSecondAndShowsItInThePoseEditor)
{
    FakePoseWindow pose;
    QKModule::gPw = &pose;
    open();
    typeTeachingTime(QStringLiteral("7"));
    // A close within the second stores the pending edit at once, passes it to the pose editor's
    // caption and clears gSw.
    mWindow->close();
    EXPECT_EQ(PreferModule::gTeachingTime, 7);
    EXPECT_EQ(preference("TeachingTime"), "7");
    EXPECT_EQ(pose.teachingCaptions, QStringList{QStringLiteral("7")});
    EXPECT_EQ(QKModule::gSw, nullptr);
}

TEST_F(SetupWindowTest, ClosingKeepsATimeTheFieldWasNotEditedFor)
{
    open();
    // The field was never edited, so closing must not replace 10 with the 5 the field shows. The
    // preferences are still written.
    PreferModule::gTeachingTime = 10;  // set by the pose editor while this window shows 5
    mWindow->close();
    EXPECT_EQ(PreferModule::gTeachingTime, 10);
    EXPECT_EQ(preference("TeachingTime"), "10") << "the close writes the preferences";
}

TEST_F(SetupWindowTest, TheOptionBoxesStoreTheirSettings)
{
    FakePoseWindow pose;
    QKModule::gPw = &pose;
    PreferModule::gServoErrorOutOfRange = true;
    open();
    EXPECT_TRUE(mWindow->ErrorRangeCB()->isChecked());
    EXPECT_FALSE(mWindow->BlockRangeCB()->isChecked());
    EXPECT_FALSE(mWindow->DoubleKneeCB()->isChecked());

    struct Case {
        const char *key;
        QCheckBox *box;
        // Points at the setting that the box is expected to flip.
        bool *setting;
    } cases[] = {{"ServoBlockOutOfRange", mWindow->BlockRangeCB(), &PreferModule::gServoBlockOutOfRange},
                 {"ServoErrorOutOfRange", mWindow->ErrorRangeCB(), &PreferModule::gServoErrorOutOfRange},
                 {"UseDLinkKnee", mWindow->DoubleKneeCB(), &PreferModule::gUseDLinkKnee}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const bool before = *c.setting;
        QTest::mouseClick(c.box, Qt::LeftButton);
        EXPECT_EQ(*c.setting, !before);
        EXPECT_EQ(preference(c.key), !before ? "1" : "0");
    }
    // Of the three boxes, only DoubleKneeCB informs the pose editor. After the loop there is one
    // entry, true, from its click that turned the box on; the next click adds false.
    EXPECT_EQ(pose.dlinkVisible, std::vector<bool>{true});
    QTest::mouseClick(mWindow->DoubleKneeCB(), Qt::LeftButton);
    EXPECT_EQ(pose.dlinkVisible, (std::vector<bool>{true, false}));
}

TEST_F(SetupWindowTest, AnEditorThatSetsARangeBoxGetsNoSecondWrite)
{
    open();
    // The pose editor's menu command: the setting first, then the box, then its own write.
    PreferModule::gServoBlockOutOfRange = true;
    QFile::remove(PreferModule::AppPrefFile());
    mWindow->BlockRangeCB()->setChecked(true);
    PreferModule::gServoErrorOutOfRange = true;
    mWindow->ErrorRangeCB()->setChecked(true);
    EXPECT_FALSE(QFile::exists(PreferModule::AppPrefFile()));
    EXPECT_TRUE(PreferModule::gServoBlockOutOfRange);
    EXPECT_TRUE(PreferModule::gServoErrorOutOfRange);
}

TEST_F(SetupWindowTest, HomeResetRestoresTheBuiltInHomePositions)
{
    const std::array<int32_t, 24> builtIn{600,  1500, 1500, 1500, 1500, 1950, 2180, 1050, 1050, 1950, 1040, 1950,
                                          1050, 1960, 1050, 1950, 1950, 820,  1500, 1500, 1500, 1500, 1500, 2400};
    for (bool poseOpen : {false, true}) {
        SCOPED_TRACE(poseOpen ? "pose editor open" : "pose editor closed");
        FakePoseWindow pose;
        QKModule::gPw = poseOpen ? &pose : nullptr;
        // Every home value is set to 1234, so each built-in value is a change that can be seen.
        CMDModule::gHm.fill(1234);
        CMDModule::ResetHomeSet();
        open();
        QTest::mouseClick(mWindow->HomeResetBB(), Qt::LeftButton);
        EXPECT_EQ(CMDModule::gHm, builtIn);
        for (int i = 0; i < 24; ++i)
            EXPECT_EQ(CMDModule::gSv[i]->Dv(), builtIn[i]);
        // HomePosition holds all 24 values in servo order, each followed by a space.
        EXPECT_EQ(preference("HomePosition"),
                  "600 1500 1500 1500 1500 1950 2180 1050 1050 1950 1040 1950 1050 1960 1050 1950 1950 820 1500 "
                  "1500 1500 1500 1500 2400 ");
        if (poseOpen) {
            // With the editor open, each servo's value is written to it once, in order 0 to 23,
            // and with stopAngle false.
            ASSERT_EQ(pose.rotWrites.size(), 24u);
            for (int i = 0; i < 24; ++i) {
                EXPECT_EQ(pose.rotWrites[i].servo, i);
                EXPECT_EQ(pose.rotWrites[i].text, QString::number(builtIn[i]));
                EXPECT_FALSE(pose.rotWrites[i].stopAngle) << "handled as if typed";
            }
        }
        QKModule::gPw = nullptr;
    }
}

TEST_F(SetupWindowTest, TheFirmwareButtonAsksTheBoardAndCommandResetAbandonsARequest)
{
    boardsim::BoardSim sim;
    ASSERT_TRUE(sim.start());
    open();
    PreferModule::gPortName = sim.devicePath();
    // The port is set directly, so the firmware button talks to the simulator without a scan.
    PreferModule::gPort = SerialPortRef{sim.devicePath(), sim.devicePath()};

    QTest::mouseClick(mWindow->BevelButton2(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sim.frames().isEmpty(); }, 3000));
    // The firmware request goes out as the frame "*C01MR+DATA\r\n", and the board's reply is shown
    // as a message.
    EXPECT_EQ(sim.frames().first().bytes, QByteArray("*C01MR+DATA\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !mMessages.isEmpty(); }, 3000)) << "the board info is shown";

    ControllerWindow *cw = ControllerWindow::instance();
    // Puts the controller into a pending request part-way through its steps. Command reset
    // (BevelButton4) must zero both values and send no frame.
    cw->mRequest = 100;
    cw->mStep = 2;
    const qsizetype frames = sim.frames().size();
    QTest::mouseClick(mWindow->BevelButton4(), Qt::LeftButton);
    EXPECT_EQ(cw->mRequest, 0);
    EXPECT_EQ(cw->mStep, 0);
    QTest::qWait(50);
    EXPECT_EQ(sim.frames().size(), frames) << "a reset sends nothing";
}

TEST_F(SetupWindowTest, FileCloseClosesTheWindowAndOneInstanceIsShared)
{
    open();
    EXPECT_EQ(SetupWindow::instance(), mWindow.data());
    // Of the two items, the window handles only FileClose. Triggering that action closes the
    // window and clears gSw.
    EXPECT_TRUE(mWindow->handlesMenuItem(QStringLiteral("FileClose")));
    EXPECT_FALSE(mWindow->handlesMenuItem(QStringLiteral("FileSave")));
    EXPECT_TRUE(mWindow->menuAction(QStringLiteral("FileClose")));
    EXPECT_EQ(QKModule::gSw, nullptr);
    SetupWindow *next = SetupWindow::instance();
    // The closed window is released only after the event loop runs, hence the wait below. In the
    // meantime instance() already builds a new window.
    EXPECT_NE(next, mWindow.data()) << "opening again builds a new window";
    EXPECT_EQ(QKModule::gSw, static_cast<SetupWindowLink *>(next));
    EXPECT_TRUE(QTest::qWaitFor([&] { return mWindow.isNull(); }, 1000)) << "released on closing";
    // TearDown then deletes the window that is still open.
    mWindow = next;
}

TEST_F(SetupWindowTest, TheStoredPlaceIsUsedAndAMoveIsStored)
{
    // ReadPos takes left, top, width, height and a final flag, joined by the separator. Only left
    // 120 and top 90 are applied, and the size stays 510x270.
    PreferModule::gWinSetup->ReadPos(QStringLiteral("120<-- / -->90<-- / -->600<-- / -->400<-- / -->1"));
    open();
    EXPECT_EQ(mWindow->geometry().topLeft(), QPoint(120, 90));
    EXPECT_EQ(mWindow->centralWidget()->size(), QSize(510, 270)) << "the stored size is never applied";

    // The user moves the window by its frame; the stored place is that of its content.
    mWindow->move(200, 150);
    // The move is reported by the window system later, so the test waits for the stored left to
    // change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return PreferModule::gWinSetup->mLeft != 120; }, 1000));
    const QRect frame = mWindow->geometry();
    // move() places the frame at 200,150, while geometry() gives the content, which lies at or
    // beyond that point. The content's rectangle is what is stored and written as WinSetup.
    EXPECT_GE(frame.left(), 200);
    EXPECT_EQ(PreferModule::gWinSetup->mLeft, frame.left());
    EXPECT_EQ(PreferModule::gWinSetup->mTop, frame.top());
    EXPECT_EQ(preference("WinSetup"), QStringLiteral("%1<-- / -->%2<-- / -->%3<-- / -->%4<-- / -->1")
                                          .arg(frame.left())
                                          .arg(frame.top())
                                          .arg(frame.width())
                                          .arg(frame.height())
                                          .toUtf8());
}

TEST_F(SetupWindowTest, TheSpeedButtonRunsTheSpeedTableModally)
{
    open();
    PreferModule::gSpeedOptimizeDefault[0] = -35;
    QPointer<SpeedOptimizeWindow> seen;
    QString shownBeforeHome;
    // Once the table is up: Home, then Cancel.
    QTimer::singleShot(0, [&] {
        seen = qobject_cast<SpeedOptimizeWindow *>(QApplication::activeModalWidget());
        if (!seen)
            return;
        shownBeforeHome = seen->plb()->item(0, 1)->text();
        seen->PushButton1()->click();
        seen->PushButton3()->click();
    });
    mWindow->BevelButton5()->click();  // returns once the table has closed
    EXPECT_EQ(shownBeforeHome, QStringLiteral("-35"));
    EXPECT_EQ(PreferModule::gSpeedOptimizeDefault[0], -35) << "Cancel keeps the stored table";
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.isNull(); }, 1000)) << "released on closing";
}

// ---- the SD-card button ----

class SetupSdCardTest : public SetupWindowTest {
protected:
    // Sets the card's volume root to the temporary folder for any path. Each folder question is
    // recorded and answered from mAnswers in order, and an empty answer, a cancel, is given once
    // they run out. The previous functions are kept for TearDown.
    void SetUp() override
    {
        SetupWindowTest::SetUp();
        ASSERT_TRUE(mCard.isValid());
        mOldRootOf = MakeSDWin::volumeRootOf;
        mOldChooser = SetupWindow::chooseFolder;
        MakeSDWin::volumeRootOf = [this](const QString &) { return mCard.path(); };
        SetupWindow::chooseFolder = [this](const QString &title, const QString &prompt, const QString &start) {
            mAsked.append({title, prompt, start});
            return mAnswers.isEmpty() ? QString() : mAnswers.takeFirst();
        };
    }
    // Restores both functions and sets the option key back to never pressed, before the base
    // fixture tears down.
    void TearDown() override
    {
        MakeSDWin::volumeRootOf = mOldRootOf;
        SetupWindow::chooseFolder = mOldChooser;
        QKModule::optionKeyDown = [] { return false; };
        SetupWindowTest::TearDown();
    }

    // Creates the folder with one DATA0000.TXT file holding "program", and returns the path.
    QString makeDataFolder(const QString &path)
    {
        EXPECT_TRUE(QDir().mkpath(path));
        writeFile(path + QStringLiteral("/DATA0000.TXT"), "program");
        return path;
    }

    struct Asked {
        QString title, prompt, start;
    };
    QList<Asked> mAsked;
    QStringList mAnswers;
    QTemporaryDir mCard;
    std::function<QString(const QString &)> mOldRootOf;
    SetupWindow::FolderChooser mOldChooser;
};

TEST_F(SetupSdCardTest, AForgottenFolderGivesWayToTheOneInDocuments)
{
    // The stored source folder does not exist. TQMB04FDAT in Documents is taken without a
    // question, so the only question is the one for the card, which gets no answer.
    PreferModule::gTQMB4DATAFolder = mDocuments + QStringLiteral("/deleted-since");
    const QString documentsData = makeDataFolder(mDocuments + QStringLiteral("/TQMB04FDAT"));
    open();
    QTest::mouseClick(mWindow->BevelButton3(), Qt::LeftButton);  // the card dialog is cancelled

    ASSERT_EQ(mAsked.size(), 1) << "no question about the source";
    EXPECT_EQ(mAsked[0].title, kMicroSDCard());
    EXPECT_EQ(mAsked[0].prompt, kSelectMicroSDCard());
    EXPECT_EQ(PreferModule::gTQMB4DATAFolder, documentsData);
    EXPECT_EQ(preference("TQMB4DATAFolder"), documentsData.toUtf8()) << "the new source stays stored";
    EXPECT_TRUE(QDir(mCard.path()).isEmpty()) << "nothing copied";
}

TEST_F(SetupSdCardTest, OptionAsksForTheSourceEvenWhenItExists)
{
    makeDataFolder(mDocuments + QStringLiteral("/TQMB04FDAT"));
    const QString other = makeDataFolder(mDocuments + QStringLiteral("/OtherData"));
    // With the option key down, the source is asked for first, starting in Documents, even though
    // TQMB04FDAT exists. The answer becomes the stored source; the card question then gets no
    // answer.
    QKModule::optionKeyDown = [] { return true; };
    mAnswers = {other};
    open();
    QTest::mouseClick(mWindow->BevelButton3(), Qt::LeftButton);

    ASSERT_EQ(mAsked.size(), 2);
    EXPECT_EQ(mAsked[0].title, kMakeSDCard());
    EXPECT_EQ(mAsked[0].prompt, kSelectTQMB4FDATAFolder());
    EXPECT_EQ(mAsked[0].start, mDocuments);
    EXPECT_EQ(PreferModule::gTQMB4DATAFolder, other);
}

TEST_F(SetupSdCardTest, CancellingTheSourceQuestionChangesNothing)
{
    // With no source found, the source question comes first. Cancelling it ends the command and
    // stores nothing.
    open();  // no stored folder and none in Documents: the source must be asked for
    QTest::mouseClick(mWindow->BevelButton3(), Qt::LeftButton);
    ASSERT_EQ(mAsked.size(), 1);
    EXPECT_EQ(mAsked[0].title, kMakeSDCard());
    EXPECT_TRUE(PreferModule::gTQMB4DATAFolder.isEmpty());
    EXPECT_TRUE(preference("TQMB4DATAFolder").isEmpty());
}

TEST_F(SetupSdCardTest, TheDataFolderIsCopiedToTheCardsRoot)
{
    const QString source = makeDataFolder(mDocuments + QStringLiteral("/TQMB04FDAT"));
    PreferModule::gTQMB4DATAFolder = source;
    const QString deep = mCard.path() + QStringLiteral("/some/folder");
    ASSERT_TRUE(QDir().mkpath(deep));
    // The card question is answered with a folder deep inside the card, and the volume root maps
    // it to the card's root. The file must land at the root and not in that folder.
    mAnswers = {deep};
    open();
    mWindow->BevelButton3()->click();  // returns once the copy has ended
    EXPECT_EQ(readFile(mCard.path() + QStringLiteral("/DATA0000.TXT")), "program");
    EXPECT_FALSE(QFile::exists(deep + QStringLiteral("/DATA0000.TXT")));
    EXPECT_TRUE(mMessages.isEmpty());
}

} // namespace
