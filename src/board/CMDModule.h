#pragma once
// The board command protocol: the shared robot state, the number codecs used inside
// frames, every command frame by request code and step, and the position-reply parser.
//
// A command frame is "*C01", two letters, a payload and CR LF; AI, DI and MD add one
// check byte (the low 8 bits of the sum of every byte before it). The stop frame is the
// exception: exactly 128,0,0,0,0,0,0,0. Frames are byte strings and never pass through a
// text conversion.

#include "robotstate/RobotState.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

namespace CMDModule {

// ---- shared robot state ----
// gSv, gHm and gHOMESET are shared with the preferences (robotstate/RobotState.h).
extern std::array<QByteArray, 4> gTeachData;  // selected preset per kind (hold, power, adjust, home)
extern int32_t gSpeed;                        // 0 fast, 2 slow
extern QByteArray gTorqueOnOffData;           // hold pattern of request 220
extern std::array<QByteArray, 61> gIRCode;    // entries 0..59 go to the board, 12 per block
extern int32_t gAddressRequest;               // next 16-byte block of a memory read
extern int32_t gAddressLast;                  // last block of that read
extern int32_t gAddressStart;                 // first address of that read
extern bool gOnlineInited;                    // online sequence done, not yet used by an execution
extern bool gServoInited;                     // board went online and has not been lost since

void Initilize();

// ---- codecs ----
// Hex digits of n read as unsigned 32-bit, each digit d written as the byte 48 + d
// ("A".."F" become ":;<=>?"), "0"-padded in front to the template's length, never cut.
QByteArray FormatHEX(int32_t n, const QByteArray &templ);
// The same with ordinary upper-case hex digits.
QByteArray FormatHEXStr(int32_t n, const QByteArray &templ);

// ---- frames ----
// Advances step, then returns the frame for the new step of the request, or "" (end).
QByteArray GetCMD(int32_t code, int32_t &step);

QByteArray OnlineCMD(int32_t step);
QByteArray GoHomeCMD(int32_t step);
QByteArray TeachingStart(int32_t step);
QByteArray TeachingEnd(int32_t step);
QByteArray StatusLinkCMD(int32_t step);
QByteArray AddressDataCMD(int32_t step);
QByteArray IRCodeWriteCMD(int32_t step);
QByteArray TorqueCMD(bool on);
QByteArray TorqueCMD(const QByteArray &pattern);
inline QByteArray TorqueCMD(const char *pattern) { return TorqueCMD(QByteArray(pattern)); }
QByteArray TorquePowerCMD(const QByteArray &pattern);
QByteArray SpeedCMD(int32_t flag);
QByteArray FirmCMD();
QByteArray AngleCMD();
QByteArray StopExecCMD();
QByteArray AInputCMD();
QByteArray DInputCMD();
QByteArray HomeData();

// Takes the 24 positions of an SR or SG reply into gSv and the open pose window.
// Changes nothing unless it holds a whole reply: the marker, 48 code bytes and CR LF.
void ResultSR(const QByteArray &reply);

// The board info text of a firmware reply: after the first "*" up to the next "*" (or
// the end), cut before the first CR LF; "" when the reply holds no "*".
QByteArray BoardInfo(const QByteArray &reply);

} // namespace CMDModule
