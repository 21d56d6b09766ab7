// The robot data module's start-up step, data folders, data file reading, time names,
// list names and extension removal.
#include "RobotDataFixture.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTreeWidget>

namespace {

using namespace QKModule;

// Every test below gets RobotDataTest's set-up and tear-down; the class adds nothing of its own.
class QKModuleTest : public RobotDataTest {};

// Initilaize must leave gTQMBInfo holding exactly the bytes NoCheck.
TEST_F(QKModuleTest, InitilaizeLeavesTheBoardUnidentified)
{
    Initilaize();
    EXPECT_EQ(gTQMBInfo, QByteArray("NoCheck"));
}

// Each folder function must return the preferences folder plus a fixed leaf name, and must have
// made that folder; TransferDataFolder's leaf is DataFolder.
TEST_F(QKModuleTest, DataFoldersAreMadeAndKept)
{
    const QString app = PreferModule::AppPrefFolder();
    const struct {
        QString (*folder)();
        const char *name;
    } cases[] = {{ProgramDataFolder, "Program"}, {MotionDataFolder, "Motion"}, {TransferDataFolder, "DataFolder"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.folder();
        EXPECT_EQ(path, app + QLatin1Char('/') + QLatin1String(c.name));
        EXPECT_TRUE(QFileInfo(path).isDir());
        // The file is written between the two calls and read back after the second, which shows
        // that call neither recreates nor empties the folder.
        writeFile(path + QStringLiteral("/kept.TXT"), "data");
        EXPECT_EQ(c.folder(), path);
        EXPECT_EQ(readFile(path + QStringLiteral("/kept.TXT")), QByteArray("data"));
    }
}

TEST_F(QKModuleTest, LoadProgramDataReadsShiftJisOrUtf8WithOption)
{
    const QString folder = ProgramDataFolder();
    const QString sjis = folder + QStringLiteral("/sjis.TXT");
    const QString utf8 = folder + QStringLiteral("/utf8.TXT");
    // The ASCII backslash and tilde at the end must decode to the same two characters, as the
    // expected texts below require.
    writeFile(sjis, QByteArray::fromHex("3b2095e082ad0d0a4d4f564528302909") + "\n\\~");  // "; 歩く" CR LF "MOVE(0)" LF "\~"
    writeFile(utf8, "; 歩く\r\n");

    // The error starts non-empty, so the checks show that a successful read clears it rather than
    // leaving it alone.
    QString error = QStringLiteral("stale");
    EXPECT_EQ(LoadProgramData(sjis, &error), QString::fromUtf8("; 歩く\r\nMOVE(0)\t\n\\~"));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(LoadMotionData(sjis), QString::fromUtf8("; 歩く\r\nMOVE(0)\t\n\\~"));

    // The UTF-8 file is no Shift_JIS: a clear failure, not a garbled text.
    EXPECT_EQ(LoadProgramData(utf8, &error), QString());
    // Places count from 1: in the UTF-8 line, ';' and the space are bytes 1 and 2, 歩 is bytes 3 to
    // 5 and く bytes 6 to 8, so 0x8F is く's last byte.
    EXPECT_EQ(error, QDir::toNativeSeparators(utf8)
                         + QStringLiteral(": The text is not Shift_JIS: the byte 0x8F at line 1, byte 8 forms no character."));

    // With Option held, UTF-8 is read instead, so the roles flip: the UTF-8 file reads and the
    // Shift_JIS file fails with an error.
    optionKeyDown = [] { return true; };
    EXPECT_EQ(LoadProgramData(utf8, &error), QString::fromUtf8("; 歩く\r\n"));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(LoadProgramData(sjis, &error), QString());
    EXPECT_FALSE(error.isEmpty());
    optionKeyDown = [] { return false; };

    // A missing file gives empty text but no error, unlike a file that fails to decode.
    EXPECT_EQ(LoadProgramData(folder + QStringLiteral("/missing.TXT"), &error), QString());
    EXPECT_TRUE(error.isEmpty());
}

TEST_F(QKModuleTest, TimeNamesAreLocalTimeAndIncreaseWithinTheRun)
{
    // A second of margin on each side lets the check pass when the clock crosses a second boundary
    // between reading it and naming.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QString first = GetTimeName();
    const QString second = GetTimeName();
    const QString third = GetTimeName();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    const QRegularExpression form(QStringLiteral("^\\d{14}$"));
    for (const QString &name : {first, second, third})
        EXPECT_TRUE(form.match(name).hasMatch()) << name.toStdString();
    const QDateTime t1 = QDateTime::fromString(first, QStringLiteral("yyyyMMddHHmmss"));
    const QDateTime t2 = QDateTime::fromString(second, QStringLiteral("yyyyMMddHHmmss"));
    const QDateTime t3 = QDateTime::fromString(third, QStringLiteral("yyyyMMddHHmmss"));
    EXPECT_GE(t1, before);
    EXPECT_LE(t1, after);
    // Calls within a second run ahead of the clock, one second each.
    EXPECT_EQ(t1.secsTo(t2), 1);
    EXPECT_EQ(t2.secsTo(t3), 1);
}

// The result is the prefix plus the lowest number not yet used, padded to four digits. Only the
// given column's texts of visible rows count, compared without regard to letter case.
TEST_F(QKModuleTest, ListDisplayNameIsTheFirstFreeNumber)
{
    QTreeWidget list;
    list.setColumnCount(2);
    auto addRow = [&](QTreeWidgetItem *parent, const QString &name) {
        // Rows go to the top level or under a parent, and the name is put in column 1.
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&list);
        item->setText(1, name);
        return item;
    };
    EXPECT_EQ(GetListDisplayName(&list, QStringLiteral("DATA"), 1), QStringLiteral("DATA0000"));
    EXPECT_EQ(GetListDisplayName(nullptr, QStringLiteral("DATA"), 1), QStringLiteral("DATA0000"));

    addRow(nullptr, QStringLiteral("DATA0000"));
    addRow(nullptr, QStringLiteral("DATA0002"));
    // 0000 and 0002 are taken, so the first gap, 0001, is chosen.
    EXPECT_EQ(GetListDisplayName(&list, QStringLiteral("DATA"), 1), QStringLiteral("DATA0001"));
    EXPECT_EQ(GetListDisplayName(&list, QStringLiteral("DATA"), 0), QStringLiteral("DATA0000"));  // column 0 is empty

    list.clear();
    addRow(nullptr, QStringLiteral("data0000"));  // letter case does not count
    QTreeWidgetItem *motion = addRow(nullptr, QStringLiteral("Zmotion0000"));
    addRow(motion, QStringLiteral("DATA0001"));
    list.collapseItem(motion);
    // data0000 takes 0000 despite its case, and the child under the collapsed row is not counted,
    // so 0001 is free. Expanding the row takes 0001 too, giving 0002, and hiding data0000 then
    // frees 0000.
    EXPECT_EQ(GetListDisplayName(&list, QStringLiteral("DATA"), 1), QStringLiteral("DATA0001"));
    list.expandItem(motion);
    EXPECT_EQ(GetListDisplayName(&list, QStringLiteral("DATA"), 1), QStringLiteral("DATA0002"));
    list.topLevelItem(0)->setHidden(true);
    EXPECT_EQ(GetListDisplayName(&list, QStringLiteral("DATA"), 1), QStringLiteral("DATA0000"));

    list.clear();
    for (int i = 0; i < 10000; ++i)
        addRow(nullptr, QStringLiteral("Zprogram") + QString::number(i).rightJustified(4, QLatin1Char('0')));
    // With 0000 to 9999 all taken, the number goes on to 10000 and grows a fifth digit.
    EXPECT_EQ(GetListDisplayName(&list, QStringLiteral("Zprogram"), 1), QStringLiteral("Zprogram10000"));
}

// Only the text after the last dot is an extension, and only when something follows that dot:
// a.b.TXT keeps a.b and .TXT leaves nothing, while name. and .. stay whole.
TEST(RemoveExtention, RemovesOnlyTheLastExtension)
{
    const struct {
        const char *name;
        const char *expected;
    } cases[] = {
        {"walk.TXT", "walk"}, {"a.b.TXT", "a.b"}, {".TXT", ""}, {"name.", "name."},
        {"name", "name"},     {"", ""},           {"歩く.txt", "歩く"}, {"..", ".."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RemoveExtention(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected));
    }
}

} // namespace
