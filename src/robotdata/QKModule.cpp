#include "robotdata/QKModule.h"

#include <algorithm>

namespace QKModule {

QByteArray gCrlf;
QByteArray gTab;
QByteArray gTQMBInfo = "NoCheck";

PoseWindowLink *gPw = nullptr;
SetupWindowLink *gSw = nullptr;
ProgramWindowLink *gCw = nullptr;
StatusWindowLink *gLw = nullptr;

QByteArray GetAngleHome(int v)
{
    QByteArray code(2, '\0');
    code[0] = char(((v / 128) + 128) % 256);
    code[1] = char((v % 128) + 128);
    return code;
}

int MinMax(int lo, int v, int hi)
{
    return std::min(std::max(lo, v), hi);
}

} // namespace QKModule
