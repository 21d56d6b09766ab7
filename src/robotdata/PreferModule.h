#pragma once
// Preferences: every setting of the program, kept in module globals and stored in
// "Prefer.txt" (one "key=value" line per setting) in the application data folder; the
// small conversions of settings and Japanese texts; the motion speed estimate.
//
// The file is bytes: texts go out exactly as held (UTF-8 names and paths, the raw bytes
// of the torque presets) and come back the same, so the text globals read from it are
// byte strings.

#include "platform/SerialPorts.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class USBNotificationClass;
class WinPosClass;

namespace PreferModule {

constexpr int kPresetKinds = 4;   // 0 teaching (hold), 1 torque, 2 adjust, 3 home
constexpr int kPresetSlots = 11;
constexpr int kServos = 24;

template <typename T>
using PerServo = std::array<T, kServos>;
using PresetTable = std::array<std::array<QByteArray, kPresetSlots>, kPresetKinds>;

// ---- the settings (their keys in the file in brackets) ----
extern QString gTQMB4DATAFolder;  // board data folder copied to SD cards; "" none [TQMB4DATAFolder]
extern int32_t gTeachingTime;     // teaching countdown, seconds [TeachingTime]
extern QString gPortName;         // the chosen port's name ("PortName"); "" when none
extern std::optional<SerialPortRef> gPort;  // the port the controller window opens; nullopt: none
// Pose presets by kind and slot: kinds 0-2 are 24 bytes, one per servo (kind 0 "1"/"0",
// kind 1 byte 48 + torque percent, kind 2 byte 48 + adjust coefficient); kind 3 is the 24
// home positions, each followed by ",". [TeachingPriset, TorquePriset, AdjustPriset, HomePriset]
extern PresetTable gTeachingPriset;
extern PresetTable gTeachingPrisetName;  // UTF-8 names of the presets [...PrisetName]
// Per-servo limits: row 0 caution minimum, 1 safe minimum, 2 safe maximum, 3 caution maximum.
extern std::array<PerServo<int32_t>, 4> gServoMaxMinAngle;
extern bool gServoBlockOutOfRange;       // [ServoBlockOutOfRange]
extern bool gServoErrorOutOfRange;       // [ServoErrorOutOfRange]
extern bool gUseDLinkKnee;               // [UseDLinkKnee]
extern PerServo<int32_t> gSpeedOptimizeDefault;   // default previous positions [SpeedOptimizeDefault]
extern PerServo<QByteArray> gSpeedOptimizeSpeed;  // seconds per 60 degrees, as typed [SpeedOptimizeSpeed]
extern QByteArray gProgEditTextFont;     // UTF-8 font name [ProgEditTextFont]
extern int32_t gProgEditTextSize;
extern int32_t gProgEditPrintSize;
extern QColor gProgEditTextColor;
extern QColor gProgEditBackColor;
extern bool gProgEditDisplayInvisibleCharacters;
extern QColor gProgEditCaretColor;
extern QColor gProgEditTextSelectionColor;
extern bool gProgEditDisplayLineNumbers;
extern QColor gProgEditLineNumberColor;
extern QColor gProgEditGutterBackgroundColor;
extern bool gProgEditDisplayDirtyLines;
extern QColor gProgEditDirtyLinesColor;
extern int32_t gProgEditLeftMarginOffset;
// Stored window frames. PreferRead makes them new; gWinMDI and gWinTool belong to no window.
extern std::shared_ptr<WinPosClass> gWinMDI;
extern std::shared_ptr<WinPosClass> gWinTool;
extern std::shared_ptr<WinPosClass> gWinSetup;
extern std::shared_ptr<WinPosClass> gWinPose;
extern std::shared_ptr<WinPosClass> gWinMotion;
extern std::shared_ptr<WinPosClass> gWinProgram;
extern std::shared_ptr<WinPosClass> gWinStatus;
extern int32_t gSDCardNum;               // SD-card number of the transfer list, 0..10 [SDCardNum]
extern int32_t gMotionWindowFolderOpen;  // [MotionWindowFolderOpen]

extern USBNotificationClass *gUsbNotify;  // the one connection status holder, once created
extern int32_t gCountMotion;              // run-time counter of new motions and poses

// ---- the file ----
// "Talvesk Utilities/Zorvane" in the user's configuration folder, made when missing.
QString AppPrefFolder();
// "Prefer.txt" in that folder, whether or not it exists.
QString AppPrefFile();
// Start-up: installs the defaults, then reads the file. A missing file is written with the
// defaults, nothing else happens and false is returned. Otherwise the settings are
// corrected, the serial port is picked by its name and the current positions reset to the
// home positions read, and true is returned: the caller then refreshes the board link's
// port tables and status. Damaged lines never stop the reading. A file without a single
// setting (empty, damaged, UTF-16, foreign) is moved aside as "Prefer.txt.bad", the
// defaults are written and the user is told; a folder in the file's place is reported.
bool PreferRead();
// Rewrites the whole file from the globals. The new file replaces the old one only once it
// is completely written: on failure the old file stays as it was, the settings in memory
// stay as they are, the user is told why (once, until the file is saved again) and false is
// returned.
bool PreferWrite();

// The file's bytes for the current settings (what PreferWrite writes).
QByteArray PreferText();
// Applies the lines of a settings file to the globals, without the after-read steps; the
// number of lines that were settings.
int PreferApply(QByteArrayView fileBytes);

// ---- settings as text ----
QByteArray ToStr(bool value);            // "1" or "0"
QByteArray ToStr(const QColor &colour);  // the 0xRRGGBB value in decimal
bool ToBool(QByteArrayView text);        // "1", "true" or "yes" in any letter case
bool ToBool(QStringView text);
QColor ToColor(QByteArrayView text);     // the number at the start as 0xRRGGBB
QColor ToColor(QStringView text);

// ---- Japanese texts ----
enum class JapaneseEncoding { None, UTF8, ShiftJIS, EUCJP, ISO2022JP };
// ASCII-only text and text that fits no candidate give None.
JapaneseEncoding GuessJapaneseEncoding(QByteArrayView text);
// The bytes in UTF-8 when they are Shift_JIS, EUC-JP or ISO-2022-JP; otherwise unchanged.
QByteArray ToUTF8(QByteArrayView text);
QByteArray UTF16ToUTF8(QStringView text);
// The text with CR LF line ends in Shift_JIS, as program files and exported motions are
// written. nullopt when a character has no Shift_JIS form; *error then says which and
// where. Bytes already in Shift_JIS, or in no encoding that can be told, only get CR LF.
std::optional<QByteArray> ToShiftJIS(QStringView text, QString *error = nullptr);
std::optional<QByteArray> ToShiftJIS(QByteArrayView text, QString *error = nullptr);

// The next value of the run-time counter: 1, 2, 3, ...
int32_t CountMotion();

// ---- speed estimate ----
// Stores servo i's speed text as typed (an index outside 0..23 is ignored).
void ServoSpeedSet(int32_t i, const QByteArray &speed);
// Time the slowest servo needs from the MOVE( arguments prev to next ("x": servo stays;
// an empty or "x" previous field is home), as ".16sec [MOVE=384]".
QString CalcOptimizeSpeed(QByteArrayView prev, QByteArrayView next);
QString CalcOptimizeSpeed(QStringView prev, QStringView next);

} // namespace PreferModule
