#pragma once
// Robot data module: the line-building strings, the board info text and the globals
// through which windows reach each other.

#include <QByteArray>

class PoseWindowLink;
class SetupWindowLink;
class ProgramWindowLink;
class StatusWindowLink;

namespace QKModule {

extern QByteArray gCrlf;      // CR LF, set by CMDModule::Initilize
extern QByteArray gTab;       // tab, set by CMDModule::Initilize
extern QByteArray gTQMBInfo;  // board info text; "" means no board identified

// The open windows, or nullptr while closed.
extern PoseWindowLink *gPw;
extern SetupWindowLink *gSw;
extern ProgramWindowLink *gCw;
extern StatusWindowLink *gLw;

// The two-byte position code of v (v in 0..3000).
QByteArray GetAngleHome(int v);
int MinMax(int lo, int v, int hi);

} // namespace QKModule
