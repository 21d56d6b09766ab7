// The preferences file: the first run's file against a golden file derived by hand from
// the key table, a read-modify-write that keeps bytes the program does not interpret, the
// read corrections as a table, damaged files, a write that fails half-way, and the small
// conversions of settings and Japanese texts.
#include "FileSizeLimit.h"
#include "RobotDataFixture.h"

#include "robotstate/AngleClass.h"
#include "robotdata/PreferModule.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <functional>

namespace {

using namespace PreferModule;

// The golden files are read from the folder named by ZORVANE_ROBOTDATA_GOLDEN. A failed open is
// recorded as a non-fatal failure.
QByteArray golden(const char *name)
{
    QFile f(QStringLiteral(ZORVANE_ROBOTDATA_GOLDEN) + QLatin1Char('/') + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// The golden file with the line of one key replaced (or, with an empty replacement, removed).
QByteArray withLine(QByteArray file, const QByteArray &key, const QByteArray &line)
{
    // The key is matched only at the start of the file or right after a newline, and only when
    // followed by "=". "Key" therefore never matches a line whose key merely ends in it. When the
    // key is absent, indexOf gives -1 and at becomes 0, which the next check reports.
    const qsizetype at = file.startsWith(key + "=") ? 0 : file.indexOf("\n" + key + "=") + 1;
    EXPECT_TRUE(at > 0 || file.startsWith(key + "=")) << key.constData();
    // The span runs to one past the newline, so the line is replaced together with its line end.
    const qsizetype end = file.indexOf('\n', at) + 1;
    // An empty replacement deletes the line and its newline rather than leaving an empty line
    // behind.
    file.replace(at, end - at, line.isEmpty() ? QByteArray() : line + "\n");
    return file;
}

// A literal with its NUL bytes.
template <size_t N>
QByteArray raw(const char (&text)[N])
{
    // N - 1 drops only the literal's final NUL. Embedded NULs are kept, which a plain const char*
    // conversion would cut off at.
    return QByteArray(text, N - 1);
}

class Prefer : public RobotDataTest {};

// SetUp removed every Prefer.txt file, so this read finds no file and takes the first-run path.
TEST_F(Prefer, FirstRunWritesTheDefaultsByteForByteAndStopsThere)
{
    // What the first run must leave alone: the port tables and the current positions.
    SerialModule::gPortPortName = {QStringLiteral("kept")};
    // The port table entry and this position are set before the read, so any change made by the
    // first run would show.
    CMDModule::gSv[0] = std::make_shared<AngleClass>(1234);

    PreferRead();

    // The file written by the first run must match the golden file exactly, byte for byte.
    EXPECT_EQ(readFile(AppPrefFile()), golden("Prefer-first-run.txt"));
    EXPECT_TRUE(QFileInfo(AppPrefFolder()).isDir());
    EXPECT_TRUE(AppPrefFolder().endsWith(QStringLiteral("/Talvesk Utilities/Zorvane")));
    EXPECT_FALSE(gPort.has_value());
    EXPECT_EQ(SerialModule::gPortPortName, QStringList{QStringLiteral("kept")});
    // The current position keeps 1234 after a first run. Compare the unreadable-file case, where
    // the after-read steps reset it to 600.
    EXPECT_EQ(CMDModule::gSv[0]->Dv(), 1234);
    // The board data folder defaults to Documents/TQMB04FDAT even though it is missing.
    EXPECT_EQ(gTQMB4DATAFolder, mDocuments + QStringLiteral("/TQMB04FDAT"));
}

// When the Documents/TQMB04FDAT folder exists, the first run writes its TQMB4DATAFolder line ahead
// of the usual contents.
TEST_F(Prefer, FirstRunWithABoardDataFolderWritesItsLineFirst)
{
    const QString folder = mDocuments + QStringLiteral("/TQMB04FDAT");
    QDir().mkpath(folder);
    PreferRead();
    EXPECT_EQ(readFile(AppPrefFile()),
              "TQMB4DATAFolder=" + QFile::encodeName(folder) + "\n" + golden("Prefer-first-run.txt"));
}

// Each global is changed from its default, written, cleared and read back. A second write must
// then reproduce the first file exactly.
TEST_F(Prefer, WritingThenReadingGivesEverySettingBack)
{
    PreferRead();  // first run: the defaults
    gTeachingTime = 9;
    gPortName = QStringLiteral("/dev/ttyUSB7");
    SerialModule::gPortPastName = {QStringLiteral("/dev/ttyUSB7"), QStringLiteral("ttyS0")};
    // The preset is compared after reading back as hex, because its bytes are not text.
    gTeachingPriset[1][4] = QByteArray("\x30\x94\x64\x94\x30\x94\x64\x94\x30\x94\x64\x94"
                                       "\x30\x94\x64\x94\x30\x94\x64\x94\x30\x94\x64\x94");
    // A name containing "=" must survive, because a value keeps everything after the first "=".
    gTeachingPrisetName[3][2] = QByteArray("歩く=姿勢");
    gServoMaxMinAngle[3][23] = 2950;
    gServoBlockOutOfRange = true;
    CMDModule::gHm[5] = 2001;
    gSpeedOptimizeDefault[2] = -35;
    gSpeedOptimizeSpeed[2] = "0.11";
    gProgEditTextColor = QColor::fromRgb(0x123456);
    // A window frame is five fields joined by "<-- / -->", and WritePos must give the same text
    // back.
    gWinSetup->ReadPos(QStringLiteral("100<-- / -->120<-- / -->510<-- / -->270<-- / -->1"));
    gSDCardNum = 3;
    gMotionWindowFolderOpen = 1;
    ASSERT_TRUE(PreferWrite());
    const QByteArray written = readFile(AppPrefFile());

    // These globals are cleared so that the values checked below can only have come from the file.
    resetRobotState();
    SerialModule::gPortPastName.clear();
    gPortName.clear();
    gServoBlockOutOfRange = false;
    gMotionWindowFolderOpen = 0;
    PreferRead();

    EXPECT_EQ(gTeachingTime, 9);
    EXPECT_EQ(gPortName, QStringLiteral("/dev/ttyUSB7"));
    EXPECT_EQ(SerialModule::gPortPastName, (QStringList{QStringLiteral("/dev/ttyUSB7"), QStringLiteral("ttyS0")}));
    EXPECT_EQ(gTeachingPriset[1][4].toHex(), QByteArray("309464943094649430946494309464943094649430946494"));
    EXPECT_EQ(gTeachingPrisetName[3][2], QByteArray("歩く=姿勢"));
    EXPECT_EQ(gServoMaxMinAngle[3][23], 2950);
    EXPECT_TRUE(gServoBlockOutOfRange);
    EXPECT_EQ(CMDModule::gHm[5], 2001);
    // Reading the home positions also sets the current positions to them.
    EXPECT_EQ(CMDModule::gSv[5]->Dv(), 2001);  // the current positions follow the home read
    EXPECT_EQ(gSpeedOptimizeDefault[2], -35);
    EXPECT_EQ(gSpeedOptimizeSpeed[2], QByteArray("0.11"));
    EXPECT_EQ(gProgEditTextColor, QColor::fromRgb(0x123456));
    // The font was never set, so it keeps its default through the write and the read.
    EXPECT_EQ(gProgEditTextFont, QByteArray("Osaka−等幅"));
    EXPECT_EQ(gWinSetup->WritePos(), QStringLiteral("100<-- / -->120<-- / -->510<-- / -->270<-- / -->1"));
    EXPECT_EQ(gSDCardNum, 3);
    EXPECT_EQ(gMotionWindowFolderOpen, 1);
    // Writing again after the read must reproduce the earlier file exactly, which shows the write
    // and read are stable.
    ASSERT_TRUE(PreferWrite());
    EXPECT_EQ(readFile(AppPrefFile()), written);
}

// Only the TeachingTime line may differ after the rewrite; every other byte of the hand-made file
// must come back unchanged.
TEST_F(Prefer, ReadModifyWriteKeepsBytesThatAreNoText)
{
    // Bytes no decoder would keep: torque percents above 79 (0x80 and up), a preset name
    // and a font name that are not UTF-8, and a speed with a stray byte.
    QByteArray file = golden("Prefer-first-run.txt");
    // The torque preset line holds 11 groups of 24 bytes, each closed by a blank. The second group
    // carries the bytes 0x80 and up that the comment above names.
    file = withLine(file, "TorquePriset",
                    "TorquePriset=" + QByteArray(24, '\x94') + " " + QByteArray("\x30\x80\xC8\xFF") + QByteArray(20, '\x7F')
                        + " " + QByteArray(24, '\x94') + " " + QByteArray(24, '\x94') + " " + QByteArray(24, '\x94') + " "
                        + QByteArray(24, '\x94') + " " + QByteArray(24, '\x94') + " " + QByteArray(24, '\x94') + " "
                        + QByteArray(24, '\x94') + " " + QByteArray(24, '\x94') + " " + QByteArray(24, '\x94') + " ");
    // The first two preset names are bytes that are not UTF-8; the rest are plain names.
    file = withLine(file, "HomePrisetName",
                    "HomePrisetName=\x95\xE0\x82\xAD<-- / -->\xFF\xFE<-- / -->2HOMESET<-- / -->3HOMESET<-- / -->"
                    "4HOMESET<-- / -->5HOMESET<-- / -->6HOMESET<-- / -->7HOMESET<-- / -->8HOMESET<-- / -->"
                    "9HOMESET<-- / -->10HOMESET<-- / -->");
    file = withLine(file, "ProgEditTextFont", "ProgEditTextFont=\x82\xA0\x82\xA2 Gothic");
    // The first speed holds the stray byte 0xA0 after its digits.
    file = withLine(file, "SpeedOptimizeSpeed",
                    "SpeedOptimizeSpeed=0.16\xA0,0.16,0.16,0.16,0.16,0.16,0.16,0.16,0.16,0.16,0.16,0.16,0.16,"
                    "0.16,0.16,0.16,0.16,0.16,0.16,0.16,0.16,0.16,0.16,0.16,");
    writeFile(AppPrefFile(), file);

    PreferRead();
    gTeachingTime = 8;
    ASSERT_TRUE(PreferWrite());

    // The expected file is the hand-made one with only its TeachingTime line replaced.
    EXPECT_EQ(readFile(AppPrefFile()), withLine(file, "TeachingTime", "TeachingTime=8"));
}

// Each case appends its lines to the golden file and reads the whole. Because a later line wins,
// the appended values override the golden ones.
TEST_F(Prefer, ReadingAppliesTheCorrectionsAndRules)
{
    using CMDModule::gHm;
    struct Case {
        const char *what;
        QByteArray lines;  // appended to the golden file, so they win over its lines
        std::function<void()> check;
    };
    // This folder exists and is absolute, so the case below that names it must keep it.
    const QString existing = mDocuments + QStringLiteral("/board data");
    QDir().mkpath(existing);
    const Case cases[] = {
        {"teaching time 0 becomes 5", "TeachingTime=0", [] { EXPECT_EQ(gTeachingTime, 5); }},
        {"a negative teaching time becomes 5", "TeachingTime=-3", [] { EXPECT_EQ(gTeachingTime, 5); }},
        {"a teaching time that is no number becomes 5", "TeachingTime=abc", [] { EXPECT_EQ(gTeachingTime, 5); }},
        {"teaching time 7 stays", "TeachingTime=7", [] { EXPECT_EQ(gTeachingTime, 7); }},
        {"a fraction is dropped", "TeachingTime=7.9", [] { EXPECT_EQ(gTeachingTime, 7); }},
        {"SD card 0 stays", "SDCardNum=0", [] { EXPECT_EQ(gSDCardNum, 0); }},
        {"SD card 10 stays", "SDCardNum=10", [] { EXPECT_EQ(gSDCardNum, 10); }},
        {"SD card 11 becomes 1", "SDCardNum=11", [] { EXPECT_EQ(gSDCardNum, 1); }},
        {"SD card -1 becomes 1", "SDCardNum=-1", [] { EXPECT_EQ(gSDCardNum, 1); }},
        {"two home positions: the rest are 0", "HomePosition=100 200",
         [] {
             // Home positions missing from the line read as 0; they do not keep their defaults.
             EXPECT_EQ(gHm[0], 100);
             EXPECT_EQ(gHm[1], 200);
             for (int i = 2; i < 24; ++i)
                 EXPECT_EQ(gHm[i], 0) << i;
             EXPECT_EQ(CMDModule::gSv[1]->Dv(), 200);
         }},
        {"home positions past the servo travel are brought to its ends", "HomePosition=-5 99999 1500",
         [] {
             // Home values are clamped to the 0 to 3000 range: -5 becomes 0 and 99999 becomes
             // 3000.
             EXPECT_EQ(gHm[0], 0);
             EXPECT_EQ(gHm[1], 3000);
             EXPECT_EQ(gHm[2], 1500);
             EXPECT_EQ(CMDModule::gSv[1]->Dv(), 3000);
         }},
        {"a key without \"=\" reads as an empty value", "HomePosition",
         [] {
             for (int i = 0; i < 24; ++i)
                 EXPECT_EQ(gHm[i], 0) << i;
         }},
        {"one caution maximum: the others are 0", "ServoCautionMaxiumAngle=2900",
         [] {
             EXPECT_EQ(gServoMaxMinAngle[3][0], 2900);
             EXPECT_EQ(gServoMaxMinAngle[3][1], 0);
             EXPECT_EQ(gServoMaxMinAngle[3][23], 0);
             // Only the caution-maximum row (row 3) is replaced. Row 2 keeps the 3000 from the
             // golden file.
             EXPECT_EQ(gServoMaxMinAngle[2][23], 3000);
         }},
        {"angle limits are taken as written", "ServoSafelyMiniumAngle=-50 99999 ",
         [] {
             // Unlike home positions, angle limits are not clamped, so -50 and 99999 are kept as
             // written.
             EXPECT_EQ(gServoMaxMinAngle[1][0], -50);
             EXPECT_EQ(gServoMaxMinAngle[1][1], 99999);
         }},
        {"a value keeps everything after the first \"=\"", "PortName=a=b",
         [] { EXPECT_EQ(gPortName, QStringLiteral("a=b")); }},
        {"empty remembered names are removed",
         "PortPastName=ttyUSB0<-- / --><-- / -->ttyUSB1<-- / -->",
         [] { EXPECT_EQ(SerialModule::gPortPastName, (QStringList{"ttyUSB0", "ttyUSB1"})); }},
        {"at most five remembered names a line",
         "PortPastName=a<-- / -->b<-- / -->c<-- / -->d<-- / -->e<-- / -->f<-- / -->g<-- / -->",
         [] { EXPECT_EQ(SerialModule::gPortPastName, (QStringList{"a", "b", "c", "d", "e"})); }},
        {"remembered names of every line add up", "PortPastName=a<-- / -->\nPortPastName=b<-- / -->",
         [] { EXPECT_EQ(SerialModule::gPortPastName, (QStringList{"a", "b"})); }},
        {"the chosen name joins the remembered ones", "PortName=ttyACM3",
         [] { EXPECT_EQ(SerialModule::gPortPastName, (QStringList{"ttyACM3"})); }},
        {"a board data folder that does not exist is dropped", "TQMB4DATAFolder=/no/such/folder",
         [] { EXPECT_TRUE(gTQMB4DATAFolder.isEmpty()); }},
        {"a relative board data folder is dropped", "TQMB4DATAFolder=documents",
         [] { EXPECT_TRUE(gTQMB4DATAFolder.isEmpty()); }},
        {"an existing board data folder stays", "TQMB4DATAFolder=" + QFile::encodeName(existing),
         [existing] { EXPECT_EQ(gTQMB4DATAFolder, existing); }},
        {"flags: 1, true and yes in any case", "ServoBlockOutOfRange=TRUE\nServoErrorOutOfRange=Yes\nUseDLinkKnee=1",
         [] {
             EXPECT_TRUE(gServoBlockOutOfRange);
             EXPECT_TRUE(gServoErrorOutOfRange);
             EXPECT_TRUE(gUseDLinkKnee);
         }},
        {"flags: anything else is false", "ProgEditDisplayLineNumbers=2\nProgEditDisplayDirtyLines=",
         [] {
             EXPECT_FALSE(gProgEditDisplayLineNumbers);
             EXPECT_FALSE(gProgEditDisplayDirtyLines);
         }},
        {"colours", "ProgEditTextColor=16711680\nProgEditBackColor=zz",
         [] {
             EXPECT_EQ(gProgEditTextColor, QColor(Qt::red));
             EXPECT_EQ(gProgEditBackColor, QColor(Qt::black));
         }},
        {"keys ignore letter case", "teachingTIME=8", [] { EXPECT_EQ(gTeachingTime, 8); }},
        {"the later line wins", "TeachingTime=3\nTeachingTime=4", [] { EXPECT_EQ(gTeachingTime, 4); }},
        {"short preset list: empty slots", "TeachingPriset=111 ",
         [] {
             // A preset list with fewer entries than slots leaves the remaining slots empty.
             EXPECT_EQ(gTeachingPriset[0][0], QByteArray("111"));
             EXPECT_EQ(gTeachingPriset[0][1], QByteArray());
             EXPECT_EQ(gTeachingPriset[0][10], QByteArray());
         }},
        {"short speed list: empty texts", "SpeedOptimizeSpeed=0.11,0.2",
         [] {
             EXPECT_EQ(gSpeedOptimizeSpeed[0], QByteArray("0.11"));
             EXPECT_EQ(gSpeedOptimizeSpeed[1], QByteArray("0.2"));
             EXPECT_EQ(gSpeedOptimizeSpeed[2], QByteArray());
         }},
        {"a frame with a negative height", "WinSetup=10<-- / -->20<-- / -->300<-- / -->-5<-- / -->1",
         [] { EXPECT_EQ(gWinSetup->WritePos(), QStringLiteral("10<-- / -->20<-- / -->300<-- / -->0<-- / -->1")); }},
        {"unknown keys, empty lines and lines without a key change nothing",
         raw("Volume=11\n\n=5\n\xFF\xFE\x00garbage=1\nTeachingTimeX=9"),
         [] {
             // Only these two defaults are checked to show nothing changed. "TeachingTimeX" must
             // not be taken for TeachingTime.
             EXPECT_EQ(gTeachingTime, 5);
             EXPECT_EQ(gSDCardNum, 1);
         }},
        {"CR and CR LF line ends", "TeachingTime=6\rSDCardNum=4\r\nUseDLinkKnee=1\r",
         [] {
             EXPECT_EQ(gTeachingTime, 6);
             EXPECT_EQ(gSDCardNum, 4);
             EXPECT_TRUE(gUseDLinkKnee);
         }},
        {"a file cut off in the middle of a line", "TeachingTime=7\nHomePosition=600 15",
         [] {
             EXPECT_EQ(gTeachingTime, 7);
             EXPECT_EQ(gHm[0], 600);
             EXPECT_EQ(gHm[1], 15);
             EXPECT_EQ(gHm[2], 0);
         }},
    };
    // Each case starts again from the start-up positions and cleared port and flag globals, so
    // values cannot carry over from the previous case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetRobotState();
        SerialModule::gPortPastName.clear();
        gPortName.clear();
        gServoBlockOutOfRange = gServoErrorOutOfRange = gUseDLinkKnee = false;
        writeFile(AppPrefFile(), golden("Prefer-first-run.txt") + c.lines);
        PreferRead();
        c.check();
    }
}

// A text the user typed must not add a line or a list entry when written out. In a name, each line
// break or control character is written as a blank, and the list separator is written without its
// blanks. A decimal comma in a speed is written as a point.
TEST_F(Prefer, TypedTextsCannotBreakTheLinesOrListsOfTheFile)
{
    PreferRead();
    const struct {
        const char *what;
        std::function<void()> set;
        QByteArray line;  // as written
        std::function<void()> check;  // after reading it back
    } cases[] = {
        {"a preset name with a line break",
         [] { gTeachingPrisetName[1][0] = "a\nTeachingTime=0\r"; },
         "TorquePrisetName=a TeachingTime=0 <-- / -->1SET<-- / -->2SET<-- / -->3SET<-- / -->4SET<-- / -->5SET<-- / -->"
         "6SET<-- / -->7SET<-- / -->8SET<-- / -->9SET<-- / -->10SET<-- / -->",
         [] {
             // The "TeachingTime=0" hidden in the name stayed inside the name, so the time keeps
             // its default 5.
             EXPECT_EQ(gTeachingTime, 5);
             EXPECT_EQ(gTeachingPrisetName[1][1], QByteArray("1SET"));
         }},
        {"a preset name holding control characters",
         [] { gTeachingPrisetName[1][0] = QByteArray("a\0b\x01\tc\x1f", 7); },
         "TorquePrisetName=a b  c <-- / -->1SET<-- / -->2SET<-- / -->3SET<-- / -->4SET<-- / -->5SET<-- / -->"
         "6SET<-- / -->7SET<-- / -->8SET<-- / -->9SET<-- / -->10SET<-- / -->",
         [] {
             // \0, \x01, \t and \x1f each became one blank: "a\0b\x01\tc\x1f" turns into "a b  c
             // ".
             EXPECT_EQ(gTeachingPrisetName[1][0], QByteArray("a b  c "));
             EXPECT_EQ(gTeachingPrisetName[1][1], QByteArray("1SET"));
         }},
        {"a preset name holding the list separator",
         [] { gTeachingPrisetName[2][0] = "x<-- / -->y"; },
         "AdjustPrisetName=x<--/-->y<-- / -->1DATA<-- / -->2DATA<-- / -->3DATA<-- / -->4DATA<-- / -->5DATA<-- / -->"
         "6DATA<-- / -->7DATA<-- / -->8DATA<-- / -->9DATA<-- / -->10DATA<-- / -->",
         [] { EXPECT_EQ(gTeachingPrisetName[2][1], QByteArray("1DATA")); }},
        {"a speed with a decimal comma",
         [] { gSpeedOptimizeSpeed[0] = "0,11"; },
         "SpeedOptimizeSpeed=0.11,0.16,0.16,0.16,0.16,0.16,0.16,0.16,0.16,0.16,0.16,0.16,0.16,0.16,0.16,0.16,0.16,"
         "0.16,0.16,0.16,0.16,0.16,0.16,0.16,",
         [] {
             EXPECT_EQ(gSpeedOptimizeSpeed[0], QByteArray("0.11"));
             EXPECT_EQ(gSpeedOptimizeSpeed[23], QByteArray("0.16"));
         }},
        {"a speed with \"=\" stays as typed", [] { gSpeedOptimizeSpeed[0] = "=0.2"; },
         "SpeedOptimizeSpeed==0.2,0.16,0.16,0.16,0.16,0.16,0.16,0.16,0.16,0.16,0.16,0.16,0.16,0.16,0.16,0.16,0.16,"
         "0.16,0.16,0.16,0.16,0.16,0.16,0.16,",
         [] { EXPECT_EQ(gSpeedOptimizeSpeed[0], QByteArray("=0.2")); }},
        {"a port name with a line break", [] { gPortName = QStringLiteral("tty\nSDCardNum=9"); },
         "PortName=tty SDCardNum=9", [] { EXPECT_EQ(gSDCardNum, 1); }},
        {"a font name with a line break", [] { gProgEditTextFont = "Mono\r\nWinSetup=1"; },
         "ProgEditTextFont=Mono  WinSetup=1", [] { EXPECT_EQ(gWinSetup->mLeft, 0); }},
    };
    // Each case starts from the golden file, applies the typed text, writes it, checks the written
    // line, then reads the file back.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(AppPrefFile(), golden("Prefer-first-run.txt"));
        PreferRead();
        c.set();
        ASSERT_TRUE(PreferWrite());
        const QByteArray file = readFile(AppPrefFile());
        // The expected line must stand between two newlines, so it is a whole line of its own.
        EXPECT_TRUE(file.contains("\n" + c.line + "\n")) << file.constData();
        // A fixed count of 44 line ends shows the typed text added no line.
        EXPECT_EQ(file.count('\n'), 44);
        PreferRead();
        c.check();
    }
}

// Deleting a key's line must leave that setting at its default.
TEST_F(Prefer, AMissingKeyKeepsItsDefault)
{
    QByteArray file = golden("Prefer-first-run.txt");
    file = withLine(file, "TeachingTime", {});
    file = withLine(file, "ProgEditTextFont", {});
    file = withLine(file, "SpeedOptimizeSpeed", {});
    writeFile(AppPrefFile(), file);
    // TeachingTime is set to 0 first, so the 5 checked below must come from the read's default and
    // not from the SetUp state.
    gTeachingTime = 0;
    PreferRead();
    EXPECT_EQ(gTeachingTime, 5);
    EXPECT_EQ(gProgEditTextFont, QByteArray("Osaka−等幅"));
    EXPECT_EQ(gSpeedOptimizeSpeed[23], QByteArray("0.16"));
}

// The folder line is written only while the folder exists. Removing the folder makes the next
// write start with the TeachingTime line instead.
TEST_F(Prefer, ABoardDataFolderThatDisappearsIsNoLongerWritten)
{
    const QString folder = mDocuments + QStringLiteral("/cards");
    QDir().mkpath(folder);
    writeFile(AppPrefFile(), "TQMB4DATAFolder=" + QFile::encodeName(folder) + "\n");
    PreferRead();
    ASSERT_EQ(gTQMB4DATAFolder, folder);
    ASSERT_TRUE(PreferWrite());
    EXPECT_TRUE(readFile(AppPrefFile()).startsWith("TQMB4DATAFolder="));

    QDir(folder).removeRecursively();
    ASSERT_TRUE(PreferWrite());
    EXPECT_TRUE(readFile(AppPrefFile()).startsWith("TeachingTime="));
}

TEST_F(Prefer, DamagedFilesNeverStopTheReading)
{
    // The fixed seed 4 makes the noise the same on every run.
    QByteArray noise(64 * 1024, '\0');
    QRandomGenerator random(4);
    for (char &c : noise)
        c = char(random.bounded(256));
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"random bytes", noise},
        {"random bytes after good lines", "TeachingTime=6\n" + noise},
        {"only separators", QByteArray(5000, '=')},
        {"one line of a megabyte", "HomePosition=" + QByteArray(1024 * 1024, '7')},
        {"numbers far out of range", "TeachingTime=99999999999999999999\nSDCardNum=-99999999999\n"
                                     "ProgEditTextColor=-1\nHomePosition=1e999 -4294967296"},
        {"NUL bytes", raw("TeachingTime=\0" "9\nSDCardNum=2\0\n")},
        {"empty file", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(AppPrefFile(), c.bytes);
        PreferRead();
        // Whatever the file holds, these ranges must hold after the read: teaching time at least
        // 1, SD card 0 to 10, and every home position 0 to 3000.
        EXPECT_GE(gTeachingTime, 1);
        EXPECT_GE(gSDCardNum, 0);
        EXPECT_LE(gSDCardNum, 10);
        for (int32_t home : CMDModule::gHm) {
            EXPECT_GE(home, 0);
            EXPECT_LE(home, 3000);
        }
        // Even after a damaged file, writing must succeed.
        EXPECT_TRUE(PreferWrite());
    }
    // Out-of-range numbers are limited, not rejected. The huge teaching time stops at the int32
    // maximum, 2147483647. The SD card number falls back to 1, and colour -1 reads as 0xFFFFFF.
    writeFile(AppPrefFile(), "TeachingTime=99999999999999999999\nSDCardNum=-99999999999\nProgEditTextColor=-1\n");
    PreferRead();
    EXPECT_EQ(gTeachingTime, 2147483647);
    EXPECT_EQ(gSDCardNum, 1);
    EXPECT_EQ(gProgEditTextColor, QColor::fromRgb(0xFFFFFF));
}

// A file with no recognised setting is renamed to Prefer.txt.bad. The defaults are then written in
// its place and the user is told once.
TEST_F(Prefer, AFileWithoutSettingsIsKeptAsideAndTheUserToldOnce)
{
    const QByteArray good = "TeachingTime=7\nSDCardNum=4\n";
    // Putting a NUL after each byte makes UTF-16LE, but only for these ASCII characters.
    QByteArray utf16;
    for (char c : good) {
        utf16 += c;
        utf16 += '\0';
    }
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"UTF-16", "\xFF\xFE" + utf16},
        {"a picture", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)},
        {"another program's settings", "[General]\nwindow=3\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the folder clears any .bad copy from the previous case, so each case starts
        // with none.
        QDir(AppPrefFolder()).removeRecursively();
        mPrefMessages.clear();
        writeFile(AppPrefFile(), c.bytes);
        EXPECT_FALSE(PreferRead());
        EXPECT_EQ(gTeachingTime, 5);
        EXPECT_EQ(readFile(AppPrefFile() + ".bad"), c.bytes);
        EXPECT_EQ(readFile(AppPrefFile()), golden("Prefer-first-run.txt"));
        ASSERT_EQ(mPrefMessages.size(), 1);
        // The message names the kept copy with the platform's native separators.
        EXPECT_TRUE(mPrefMessages[0].contains(QDir::toNativeSeparators(AppPrefFile() + ".bad")));
        // Told once: the next start reads the defaults written, without a word.
        PreferRead();
        EXPECT_EQ(mPrefMessages.size(), 1);
    }
    // An older kept file is not replaced by a newer one.
    writeFile(AppPrefFile(), "junk");
    PreferRead();
    EXPECT_EQ(readFile(AppPrefFile() + ".bad"), cases[3].bytes);
    EXPECT_EQ(readFile(AppPrefFile() + ".bad2"), QByteArray("junk"));
    // A file with one setting among damage is read as a settings file.
    mPrefMessages.clear();
    // A single recognised line is enough to treat the file as settings, so it is neither kept
    // aside nor reported.
    writeFile(AppPrefFile(), "junk\nTeachingTime=8\n\x01\x02");
    EXPECT_TRUE(PreferRead());
    EXPECT_EQ(gTeachingTime, 8);
    EXPECT_TRUE(mPrefMessages.isEmpty());
}

TEST_F(Prefer, AFileThatCannotBeReadLeavesTheDefaultsAndRunsTheAfterReadSteps)
{
    // A folder is created at the file's path, so the file can be neither read nor replaced.
    QDir().mkpath(AppPrefFile());  // a folder where the file should be
    CMDModule::gSv[0] = std::make_shared<AngleClass>(1234);
    PreferRead();
    ASSERT_EQ(mPrefMessages.size(), 1);  // reported, not silently never saved
    EXPECT_TRUE(mPrefMessages[0].contains("is a folder"));
    EXPECT_EQ(gTeachingTime, 5);
    // Even when the read fails, the after-read steps still run and set the current position back
    // to home, 600.
    EXPECT_EQ(CMDModule::gSv[0]->Dv(), 600);  // reset to the home position
    EXPECT_FALSE(PreferWrite());              // nothing replaces a folder
    EXPECT_EQ(mPrefMessages.size(), 1);       // and the user, told at reading, is not told twice
    EXPECT_TRUE(QFileInfo(AppPrefFile()).isDir());
    QDir(AppPrefFile()).removeRecursively();
}

TEST_F(Prefer, AWriteThatFailsHalfWayLeavesTheOldFileWhole)
{
    PreferRead();
    const QByteArray before = readFile(AppPrefFile());
    // The file must exceed 2048 bytes, so the 1024-byte limit below stops the write part-way
    // through.
    ASSERT_GT(before.size(), 2048);

    gTeachingTime = 12;
    {
        // Only within this block is the write held to 1024 bytes.
        FileSizeLimit full(1024);
        EXPECT_FALSE(PreferWrite());
    }
    EXPECT_EQ(readFile(AppPrefFile()), before);
    // Only Prefer.txt may remain; no partly written or temporary file is left next to it.
    EXPECT_EQ(QDir(AppPrefFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"Prefer.txt"});
    EXPECT_EQ(gTeachingTime, 12);  // the setting itself stays as the user made it

    // With the limit gone, the next write saves the setting that failed before.
    ASSERT_TRUE(PreferWrite());
    EXPECT_TRUE(readFile(AppPrefFile()).startsWith("TeachingTime=12\n"));
}

// A failed save is told in words naming the file and the reason, once however many changes
// fail alike; the next save that succeeds ends it, and a new failure is told again.
TEST_F(Prefer, AFailedSaveIsToldOnceUntilTheFileIsSavedAgain)
{
    PreferRead();
    const QByteArray before = readFile(AppPrefFile());
    mPrefMessages.clear();
    {
        // Three changes fail in a row, yet only one message may result.
        FileSizeLimit full(1024);
        for (int change = 9; change <= 11; ++change) {
            gTeachingTime = change;
            EXPECT_FALSE(PreferWrite());
        }
    }
    ASSERT_EQ(mPrefMessages.size(), 1);
    EXPECT_TRUE(mPrefMessages[0].startsWith("The settings could not be saved."));
    // In the message, the file name is followed by a closing quotation mark (U+201D) and ": ".
    EXPECT_TRUE(mPrefMessages[0].contains(QDir::toNativeSeparators(AppPrefFile()) + QStringLiteral("\u201D: ")));
    // The reason is the system text for EFBIG, the error the file-size limit produces.
    EXPECT_TRUE(mPrefMessages[0].contains(qt_error_string(EFBIG))) << mPrefMessages[0].toStdString();
    EXPECT_EQ(readFile(AppPrefFile()), before);
    EXPECT_EQ(gTeachingTime, 11);

    // The save that succeeds ends the failure quietly, and a later failure is reported again.
    ASSERT_TRUE(PreferWrite());  // the next change saves everything, without a word
    EXPECT_TRUE(readFile(AppPrefFile()).startsWith("TeachingTime=11\n"));
    EXPECT_EQ(mPrefMessages.size(), 1);
    {
        FileSizeLimit full(1024);
        EXPECT_FALSE(PreferWrite());
    }
    EXPECT_EQ(mPrefMessages.size(), 2);
}

TEST(PreferConversions, SettingsAsText)
{
    EXPECT_EQ(ToStr(true), QByteArray("1"));
    EXPECT_EQ(ToStr(false), QByteArray("0"));
    const struct {
        const char *text;
        bool value;
    } flags[] = {{"1", true},      {"true", true},  {"TRUE", true}, {"yes", true}, {"Yes", true},
                 {"0", false},     {"", false},     {"no", false},  {"2", false},  {"true ", false},
                 {" 1", false},    {"y", false}};
    // A flag is true only for exactly "1", or "true" or "yes" in any letter case. A surrounding
    // blank, "2" or "y" all give false.
    for (const auto &f : flags) {
        SCOPED_TRACE(f.text);
        EXPECT_EQ(ToBool(QByteArrayView(f.text)), f.value);
        EXPECT_EQ(ToBool(QString::fromLatin1(f.text)), f.value);
    }
    const struct {
        const char *text;
        QRgb rgb;
    } colours[] = {{"0", 0x000000},        {"16777215", 0xFFFFFF}, {"16751001", 0xFF9999}, {"", 0x000000},
                   {"abc", 0x000000},      {"255xyz", 0x0000FF},   {"4294967295", 0xFFFFFF},
                   {"4278190335", 0x0000FF}};
    // A colour is read as a decimal number holding 0xRRGGBB; text that is no number gives black.
    // 16751001 is 0xFF9999, and "255xyz" reads its leading 255 as blue. Bits above 24 are dropped:
    // 4278190335 is 0xFF0000FF, which gives 0x0000FF.
    for (const auto &c : colours) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ToColor(QByteArrayView(c.text)), QColor::fromRgb(c.rgb));
    }
    // Writing a colour as text and reading it back returns the same colour.
    for (QRgb rgb : {0x000000u, 0x3875D7u, 0xFFFF66u, 0xFFFFFFu})
        EXPECT_EQ(ToColor(ToStr(QColor::fromRgb(rgb))), QColor::fromRgb(rgb));
}

TEST(PreferConversions, JapaneseTextsToUtf8)
{
    const struct {
        const char *what;
        QByteArray bytes;
        JapaneseEncoding guess;
        QByteArray utf8;
    } cases[] = {
        {"ASCII", "MOVE(0,0)\\~", JapaneseEncoding::None, "MOVE(0,0)\\~"},
        {"empty", "", JapaneseEncoding::None, ""},
        {"UTF-8", "歩く", JapaneseEncoding::UTF8, "歩く"},
        {"Shift_JIS", QByteArray::fromHex("95e082ad"), JapaneseEncoding::ShiftJIS, "歩く"},
        {"the default font name", QByteArray::fromHex("4f73616b61817c9399959d"), JapaneseEncoding::ShiftJIS,
         "Osaka−等幅"},
        {"EUC-JP that is no Shift_JIS", QByteArray::fromHex("c5ecb5fe"), JapaneseEncoding::EUCJP, "東京"},
        {"ISO-2022-JP", QByteArray::fromHex("1b24424a62242f1b2842"), JapaneseEncoding::ISO2022JP, "歩く"},
        {"bytes of no Japanese encoding", QByteArray::fromHex("ff41fe"), JapaneseEncoding::None,
         QByteArray::fromHex("ff41fe")},
    };
    // The encoding is guessed first, then the bytes are converted to UTF-8. Bytes in no Japanese
    // encoding come back unchanged, and ASCII, including backslash and tilde, is left as it is.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GuessJapaneseEncoding(c.bytes), c.guess);
        EXPECT_EQ(ToUTF8(c.bytes), c.utf8);
    }
    EXPECT_EQ(UTF16ToUTF8(QString::fromUtf8("歩く")), QByteArray("歩く"));
}

TEST(PreferConversions, TextsToShiftJisWithCrLf)
{
    const struct {
        const char *what;
        QByteArray bytes;      // as held in memory or read from a file
        QByteArray shiftJis;   // hex
    } cases[] = {
        {"UTF-8 with LF", "; 歩く\nMOVE(0)\n", "3b2095e082ad0d0a4d4f5645283029" "0d0a"},
        {"Shift_JIS with LF gets CR LF only", QByteArray::fromHex("95e082ad0a95e082ad"), "95e082ad0d0a95e082ad"},
        {"CR and CR LF", "a\rb\r\nc", "610d0a620d0a63"},
        {"ASCII with backslash and tilde", "\\~\n", "5c7e0d0a"},
        {"bytes of no encoding stay", QByteArray::fromHex("ff0a41"), "ff0d0a41"},
    };
    // Every LF or lone CR becomes CR LF, and an existing CR LF stays as one. Shift_JIS input is
    // left unconverted, as are bytes of no encoding.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray expected = QByteArray::fromHex(c.shiftJis);
        EXPECT_EQ(ToShiftJIS(QByteArrayView(c.bytes)), std::optional<QByteArray>(expected));
    }
    // Through the QString overload, "\r\n\n" gives two CR LF pairs.
    EXPECT_EQ(ToShiftJIS(QString::fromUtf8("; 歩く\r\n\n")), std::optional<QByteArray>(QByteArray::fromHex("3b2095e082ad0d0a0d0a")));

    QString error;
    EXPECT_EQ(ToShiftJIS(QString::fromUtf8("MOVE(0)\n; 5€"), &error), std::nullopt);
    EXPECT_EQ(error, QString::fromUtf8("The character “€” (U+20AC) at line 2, column 4 cannot be written in Shift_JIS."));
    error.clear();
    // Byte input that decodes to a character outside Shift_JIS fails too, with an error text.
    EXPECT_EQ(ToShiftJIS(QByteArrayView("caf\xC3\xA9\n"), &error), std::nullopt);
    EXPECT_FALSE(error.isEmpty());
}

TEST(PreferConversions, CountMotionCountsFromOne)
{
    // From 0, each call first increments and then returns the new count, so the calls give 1, 2
    // and 3.
    gCountMotion = 0;
    EXPECT_EQ(CountMotion(), 1);
    EXPECT_EQ(CountMotion(), 2);
    EXPECT_EQ(CountMotion(), 3);
}

} // namespace
