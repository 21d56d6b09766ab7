// The speed table: filled from the stored tables, Home, OK storing both tables and
// writing the preferences, Cancel keeping them, and headings that sort nothing.

#include "WindowFixture.h"

#include "app/LocalizeModule.h"
#include "setup/SpeedOptimizeWindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

class SpeedTableTest : public SettingsWindowTest {
protected:
    void TearDown() override
    {
        // QPointer yields null once the window has destroyed itself, so this delete is a no-op
        // after OK, Cancel or close; it runs before the base TearDown.
        delete mWindow.data();
        SettingsWindowTest::TearDown();
    }

    SpeedOptimizeWindow *open()
    {
        // Each call assigns the pointer anew, so a later open() after a close picks up a freshly
        // built window that reads the stored tables again.
        mWindow = SpeedOptimizeWindow::instance();
        mWindow->show();
        // Waiting for exposure lets the mouse clicks that follow land on mapped widgets.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(mWindow));
        return mWindow;
    }
    // Column 0 of both tables holds the row number and column 1 the value; these four helpers read
    // and write only column 1.
    QString position(int row) const { return mWindow->plb()->item(row, 1)->text(); }
    QString speed(int row) const { return mWindow->slb()->item(row, 1)->text(); }
    void setPosition(int row, const QString &text) { mWindow->plb()->item(row, 1)->setText(text); }
    void setSpeed(int row, const QString &text) { mWindow->slb()->item(row, 1)->setText(text); }
    // Polls for up to 1000 ms until the guarded pointer is null, so a test passes only if the
    // window object is destroyed, not merely hidden.
    bool closed() { return QTest::qWaitFor([&] { return mWindow.isNull(); }, 1000); }

    QPointer<SpeedOptimizeWindow> mWindow;
};

TEST_F(SpeedTableTest, TheDefaultsShowInServoOrder)
{
    open();
    EXPECT_EQ(mWindow->windowTitle(), LocalizeModule::kSpeedOptimization());
    EXPECT_EQ(mWindow->size(), QSize(437, 527));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(mWindow->minimumSize(), mWindow->maximumSize());
    EXPECT_EQ(mWindow->windowModality(), Qt::ApplicationModal);
    // Each row is named for SCOPED_TRACE; the text is checked only for labels and buttons, so the
    // two tables carry an empty one.
    struct Row {
        const char *name;
        QWidget *control;
        QRect frame;
        QString text;
    } rows[] = {
        {"Label1", mWindow->Label1(), {12, 10, 194, 20}, LocalizeModule::kDefaultPreviousPosition()},
        {"Label2", mWindow->Label2(), {243, 10, 194, 20}, LocalizeModule::kServoMaxSpeed()},
        {"plb", mWindow->plb(), {12, 30, 120, 373}, {}},
        {"slb", mWindow->slb(), {250, 30, 120, 373}, {}},
        {"PushButton1", mWindow->PushButton1(), {20, 415, 80, 20}, LocalizeModule::kHome()},
        {"Label4", mWindow->Label4(), {20, 447, 150, 51}, LocalizeModule::kBlankMeansHomePosition()},
        {"Label3", mWindow->Label3(), {250, 415, 143, 48},
         QStringLiteral("RS304,306=0.16sec/60\u00B0\nRS303=0.11sec/60\u00B0")},
        {"PushButton3", mWindow->PushButton3(), {218, 487, 80, 20}, LocalizeModule::kCancel()},
        {"PushButton2", mWindow->PushButton2(), {320, 487, 80, 20}, QStringLiteral("OK")},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.control->geometry(), r.frame);
        // qobject_cast gives null for the tables, so they skip both text checks.
        if (auto *l = qobject_cast<QLabel *>(r.control)) {
            EXPECT_EQ(l->text(), r.text);
        }
        if (auto *b = qobject_cast<QPushButton *>(r.control)) {
            EXPECT_EQ(b->text(), r.text);
            EXPECT_FALSE(b->isDefault());
        }
    }
    EXPECT_TRUE(mWindow->Label1()->font().underline());
    for (QTableWidget *list : {mWindow->plb(), mWindow->slb()}) {
        // ASSERT stops the test here, so item(row, ...) below is never called on rows that do not
        // exist.
        ASSERT_EQ(list->rowCount(), 24);
        EXPECT_EQ(list->columnWidth(0), 30);
        EXPECT_EQ(list->horizontalHeaderItem(0)->text(), QStringLiteral("#"));
        for (int row = 0; row < 24; ++row) {
            EXPECT_EQ(list->item(row, 0)->text(), QString::number(row + 1));
            // The number column is read-only while the value column can be edited.
            EXPECT_FALSE(list->item(row, 0)->flags() & Qt::ItemIsEditable);
            EXPECT_TRUE(list->item(row, 1)->flags() & Qt::ItemIsEditable);
        }
    }
    EXPECT_EQ(mWindow->plb()->horizontalHeaderItem(1)->text(), QStringLiteral("Position"));
    EXPECT_EQ(mWindow->slb()->horizontalHeaderItem(1)->text(), QStringLiteral("Speed"));
    for (int row = 0; row < 24; ++row) {
        EXPECT_EQ(position(row), QStringLiteral("0"));
        // Fresh preferences give position 0 and speed 0.16 in every row.
        EXPECT_EQ(speed(row), QStringLiteral("0.16"));
    }

    // A click on a heading leaves the rows in servo order.
    setSpeed(0, QStringLiteral("9"));
    // Row 0 now holds speed 9, so sorting either table by its value column would move that row;
    // the checks show rows 1 and 24 still at the ends.
    for (QTableWidget *list : {mWindow->plb(), mWindow->slb()}) {
        QHeaderView *header = list->horizontalHeader();
        for (int column : {0, 1})
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        EXPECT_EQ(list->item(0, 0)->text(), QStringLiteral("1"));
        EXPECT_EQ(list->item(23, 0)->text(), QStringLiteral("24"));
    }
}

TEST_F(SpeedTableTest, OkStoresBothTablesAndWritesThePreferences)
{
    // Set before opening so the table shows it: row 5 reads "-35".
    PreferModule::gSpeedOptimizeDefault[5] = -35;
    open();
    EXPECT_EQ(position(5), QStringLiteral("-35"));
    struct Case {
        int row;
        const char *typed;
        int32_t stored;
    } positions[] = {{0, "-120", -120}, {1, "12.7", 12}, {2, "-12.7", -12}, {3, "", 0}, {4, "abc", 0}, {5, "7", 7}};
    for (const Case &c : positions)
        setPosition(c.row, QString::fromLatin1(c.typed));
    struct SpeedCase {
        int row;
        const char *typed;
        const char *stored;
    } speeds[] = {{2, "0.11", "0.11"}, {3, "", ""}, {4, "fast", "fast"}, {5, "0,2", "0.2"}, {6, "1=", "1"}};
    for (const SpeedCase &c : speeds)
        setSpeed(c.row, QString::fromLatin1(c.typed));

    QTest::mouseClick(mWindow->PushButton2(), Qt::LeftButton);
    // OK must close and destroy the window before the stored values are checked.
    ASSERT_TRUE(closed());

    for (const Case &c : positions) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(PreferModule::gSpeedOptimizeDefault[c.row], c.stored);
    }
    for (const SpeedCase &c : speeds) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(PreferModule::gSpeedOptimizeSpeed[c.row], QByteArray(c.stored));
    }
    // Row 0 was never edited, so it keeps the default.
    EXPECT_EQ(PreferModule::gSpeedOptimizeSpeed[0], "0.16");
    // Every value is followed by a comma: 6 edited positions plus 18 untouched zeros make all 24
    // rows.
    EXPECT_EQ(preference("SpeedOptimizeDefault"), "-120,12,-12,0,0,7," + QByteArray("0,").repeated(18));
    // Rows 0 and 1 are untouched, rows 2 to 6 were edited, and 17 more defaults make 24.
    EXPECT_EQ(preference("SpeedOptimizeSpeed"),
              "0.16,0.16,0.11,,fast,0.2,1," + QByteArray("0.16,").repeated(17));

    // The next opening shows what was stored.
    open();
    // A blank typed position was stored as 0 and now shows as "0".
    EXPECT_EQ(position(3), QStringLiteral("0"));
    EXPECT_EQ(position(1), QStringLiteral("12"));
    EXPECT_EQ(speed(5), QStringLiteral("0.2"));
}

TEST_F(SpeedTableTest, ACellStillBeingTypedInCountsOnOk)
{
    open();
    QTableWidget *list = mWindow->slb();
    list->setFocus();
    list->setCurrentCell(2, 1);
    list->editItem(list->item(2, 1));
    // After editItem the focus widget is the cell's line editor.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // Selecting all makes the typed text replace "0.16" instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("0.11"));
    // click() fires the button without moving focus, so the editor is still open and uncommitted
    // when OK reads the table.
    mWindow->PushButton2()->click();
    ASSERT_TRUE(closed());
    EXPECT_EQ(PreferModule::gSpeedOptimizeSpeed[2], "0.11");
    // Field 2 of the comma-separated preference is row 2's speed.
    EXPECT_EQ(preference("SpeedOptimizeSpeed").split(',').value(2), "0.11");
}

TEST_F(SpeedTableTest, HomeChangesOnlyWhatIsShownUntilOk)
{
    // Every stored position is 40 and row 1's speed is 0.11 before both rounds.
    PreferModule::gSpeedOptimizeDefault.fill(40);
    PreferModule::gSpeedOptimizeSpeed[1] = "0.11";
    // Cancel runs first, so the OK round still starts from positions of 40.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "Home, then OK" : "Home, then Cancel");
        // Removing the file first lets its existence afterwards show whether the button wrote it.
        QFile::remove(PreferModule::AppPrefFile());
        open();
        // Home resets every shown position to 0, but only in the table.
        QTest::mouseClick(mWindow->PushButton1(), Qt::LeftButton);
        for (int row = 0; row < 24; ++row)
            EXPECT_EQ(position(row), QStringLiteral("0"));
        EXPECT_EQ(PreferModule::gSpeedOptimizeDefault[0], 40) << "nothing stored before OK";
        QTest::mouseClick(ok ? mWindow->PushButton2() : mWindow->PushButton3(), Qt::LeftButton);
        ASSERT_TRUE(closed());
        for (int row = 0; row < 24; ++row)
            EXPECT_EQ(PreferModule::gSpeedOptimizeDefault[row], ok ? 0 : 40);
        // Home leaves speeds alone whichever button follows.
        EXPECT_EQ(PreferModule::gSpeedOptimizeSpeed[1], "0.11");
        EXPECT_EQ(QFile::exists(PreferModule::AppPrefFile()), ok) << "only OK writes the preferences";
    }
}

TEST_F(SpeedTableTest, TheCloseBoxStoresNothing)
{
    open();
    setPosition(0, QStringLiteral("99"));
    // close() acts like the close box: the window is destroyed, and the edited row 0 stays at its
    // default of 0.
    mWindow->close();
    ASSERT_TRUE(closed());
    EXPECT_EQ(PreferModule::gSpeedOptimizeDefault[0], 0);
}

} // namespace
