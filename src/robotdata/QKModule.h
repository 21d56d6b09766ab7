#pragma once
// Robot data module: the line-building strings, the board info text, the globals through
// which windows reach each other, the data folders, time names and list names, the
// conversion between motion text (pose lines) and program text (MOVE( statements), and
// the small servo value routines of the pose editor and the board link.

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class AngleClass;
class MotionWindowLink;
class PoseWindowLink;
class ProgramWindowLink;
class QAbstractItemView;
class QComboBox;
class SetupWindowLink;
class StatusWindowLink;

namespace QKModule {

extern QByteArray gCrlf;      // CR LF, set by CMDModule::Initilize
extern QByteArray gTab;       // tab, set by CMDModule::Initilize
extern QByteArray gTQMBInfo;  // board info text; "" means no board identified

// The open windows, or nullptr while closed. Each window stores itself when it opens and
// clears its global when it closes; the others do nothing with a window that is not set.
extern PoseWindowLink *gPw;
extern SetupWindowLink *gSw;
extern MotionWindowLink *gMw;
extern ProgramWindowLink *gCw;
extern StatusWindowLink *gLw;

// The servo hit map: under servo n (1..24) a pixel's green is 10 n. Empty until the
// resources provide the picture; FindMousePosServo then finds no servo.
extern QImage gSlps;

// Clock time (seconds since the epoch) of the last time name made in this run.
extern double gLastTotalseconds;

// Loads the robot picture's hit map (once; the pose editor calls it as it opens).
void Initilaize();

// ---- data folders ----
// Each returns the folder's path under the application data folder, made when missing.
QString ProgramDataFolder();   // "Program"
QString MotionDataFolder();    // "Motion"
QString TransferDataFolder();  // "DataFolder"

// The whole text of a Shift_JIS data file, line ends as in the file. While Option (Alt)
// is held the bytes are taken as UTF-8 instead. "" when the file cannot be opened. When
// the bytes are not Shift_JIS the result is "" and *error (when given) says where; it is
// left empty in every other case.
QString LoadProgramData(const QString &file, QString *error = nullptr);
QString LoadMotionData(const QString &file, QString *error = nullptr);

// Whether Option (Alt) is held right now. Tests replace it.
extern std::function<bool()> optionKeyDown;

// ---- names ----
// YYYYMMDDhhmmss in local time, each later than the one before in this run.
QString GetTimeName();
// prefix + "0000", "0001", ...: the first that no visible row of the list holds in the
// column (letter case ignored). Rows inside a collapsed tree row are not looked at.
QString GetListDisplayName(const QAbstractItemView *list, const QString &prefix, int32_t column);
// The name without its last extension: "walk.TXT" -> "walk", "a.b.TXT" -> "a.b",
// ".TXT" -> "", "name." -> "name.", "name" -> "name".
QString RemoveExtention(const QString &name);

// ---- motion text and program text ----
// 1 motion text (pose lines), 2 program text, 0 neither.
int32_t CheckProgramData(QByteArrayView text);
int32_t CheckProgramData(QStringView text);
// One MOVE( statement per pose line (with a ";name" line before each when withComments),
// CR LF line ends. The time is the duration in seconds times 2400, see MoveTime.
QByteArray MotionToProgramData(QByteArrayView motionText, bool withComments);
QString MotionToProgramData(QStringView motionText, bool withComments);
// One pose line "i\tP\tZprog0000\t..." per MOVE( line, CR LF after each.
QByteArray MotionFromProgramData(QByteArrayView programText);
QString MotionFromProgramData(QStringView programText);

// The MOVE( time of a duration in seconds: the whole number not above seconds x 2400,
// where a product that lies within rounding error (at most 1e-7 of it, and never more
// than 0.001) below a whole number counts as that number: 0.57 s gives 1368, not 1367;
// 0.0001 s still gives 0.
int64_t MoveTime(double seconds);
// The duration text of a MOVE( time: seconds with seven significant digits, or more
// where needed so that MoveTime of the text gives the time back.
QByteArray DurationText(double time);

// ---- servo and pose values ----
// Replaces the selected row's text of a pop-up menu; the same row stays selected.
void Rename(QComboBox *popup, const QString &name);
// The servo (1..24) under (x, y) of the robot picture, 0 for none.
int32_t FindMousePosServo(int32_t x, int32_t y);
// The next value of a servo arrow: to the nearest ten and one step of ten further, or one
// step of one while Option is held.
int32_t ServoValueChange(int32_t v, bool up);
// Makes the positions the home positions, stores them and shows them in the pose editor.
void SetPoseAsHome(const std::array<std::shared_ptr<AngleClass>, 24> &positions);
void HomeResetWriteMove();
// The two-byte position code of v (v in 0..3000).
QByteArray GetAngleHome(int v);
int MinMax(int lo, int v, int hi);
// Full-width digits become ASCII digits and the long vowel mark "ー" a minus sign.
QString CheckValueString(const QString &text);

} // namespace QKModule
