/*
 * Builds the byte frames sent to the controller board and decodes two kinds of its replies. An
 * ordinary frame is "*C01", two command letters, a payload and QKModule::gCrlf, so Initilize must
 * run before any frame is built. GetCMD turns a command code and a running step into the next
 * frame, walking the multi-frame sequences one step per call. Frames take their data from this
 * module's globals and from gSv and gHm, and some builders also update the pose window through
 * QKModule::gPw when one is set.
 */
#include "board/CMDModule.h"

#include "robotdata/QKModule.h"
#include "robotdata/WindowLinks.h"

#include <QStringList>

namespace CMDModule {

// Entry 0 is the torque pattern sent by code 90 and by TeachingStart, entry 1 the power pattern
// sent by code 130.
std::array<QByteArray, 4> gTeachData;
int32_t gSpeed = 0;
QByteArray gTorqueOnOffData;
std::array<QByteArray, 61> gIRCode;
int32_t gAddressRequest = 0;
int32_t gAddressLast = 0;
int32_t gAddressStart = 0;
bool gOnlineInited = false;
bool gServoInited = false;

namespace {

QByteArray frame(const char *letters, const QByteArray &payload = {})
{
    // Example: frame("TM", "1") gives "*C01TM1" followed by gCrlf.
    return QByteArray("*C01") + letters + payload + QKModule::gCrlf;
}

// Appends the check byte: the low 8 bits of the sum of every byte so far.
QByteArray withCheckByte(QByteArray f)
{
    // Example: the bytes "AB" sum to 65 + 66 = 131, so 0x83 is appended.
    unsigned sum = 0;
    for (char c : f)
        sum += uint8_t(c);
    f.append(char(sum & 0xFF));
    return f;
}

QByteArray hexDigits(int32_t n)
{
    // Negative values show as their 32-bit two's complement: -1 gives "FFFFFFFF".
    return QByteArray::number(uint32_t(n), 16).toUpper();
}

QByteArray padFront(QByteArray digits, const QByteArray &templ)
{
    // Pads with leading '0' up to the template's length; longer digits are kept whole, never cut.
    if (digits.size() < templ.size())
        digits.prepend(QByteArray(templ.size() - digits.size(), '0'));
    return digits;
}

} // namespace

void Initilize()
{
    // frame() appends gCrlf, so both must be set before any command is built.
    QKModule::gCrlf = QByteArray("\r\n");
    QKModule::gTab = QByteArray("\t");
    DefaultHomeSet();
    ResetHomeSet();
}

QByteArray FormatHEX(int32_t n, const QByteArray &templ)
{
    QByteArray digits = hexDigits(n);
    // Each hex digit becomes the byte 48 plus its value, so A to F map to ':' to '?': 26 is "1A",
    // becomes "1:", and with template "0000" gives "001:".
    for (char &c : digits)
        c = char(48 + (c <= '9' ? c - '0' : c - 'A' + 10));
    return padFront(digits, templ);
}

QByteArray FormatHEXStr(int32_t n, const QByteArray &templ)
{
    return padFront(hexDigits(n), templ);
}

QByteArray GetCMD(int32_t code, int32_t &step)
{
    // The step is counted up before use, so a caller starting from 0 gets step 1 on the first
    // call.
    ++step;
    switch (code) {
    case 1000: return OnlineCMD(step);
    case 70: return GoHomeCMD(step);
    case 110: return TeachingStart(step);
    case 120: return TeachingEnd(step);
    case 190: return StatusLinkCMD(step);
    case 210:
    case 211:
    case 212: return AddressDataCMD(step);
    case 240: return IRCodeWriteCMD(step);
    default: break;
    }
    // The codes below each make a single frame, sent only on step 1; later steps return empty.
    if (step != 1)
        return {};
    switch (code) {
    case 10: return TorqueCMD(true);
    case 20: return TorqueCMD(false);
    case 30:
    case 35: return FirmCMD();
    case 40: return SpeedCMD(0);
    case 50: return SpeedCMD(2);
    case 80: return AngleCMD();
    case 90: return TorqueCMD(gTeachData[0]);
    case 100: return frame("SR");
    case 130: return TorquePowerCMD(gTeachData[1]);
    case 140: return StopExecCMD();
    case 200: return AInputCMD();
    case 201: return DInputCMD();
    case 220: return TorqueCMD(gTorqueOnOffData);
    case 230: return frame("RR");
    default: return {};
    }
}

QByteArray OnlineCMD(int32_t step)
{
    switch (step) {
    case 1: return FirmCMD();
    case 2: return frame("HS", HomeData());
    case 3: return frame("SR");
    case 4: return SpeedCMD(0);
    case 5: return TorqueCMD(true);
    case 6: return SpeedCMD(gSpeed);
    default: return {};
    }
}

QByteArray GoHomeCMD(int32_t step)
{
    switch (step) {
    case 1: return SpeedCMD(2);
    case 2: return frame("HS", HomeData());
    case 3: return frame("SS", HomeData());
    case 4: return SpeedCMD(gSpeed);
    default: return {};
    }
}

QByteArray TeachingStart(int32_t step)
{
    switch (step) {
    case 1: return frame("SR");
    case 2: return TorqueCMD(gTeachData[0]);
    default: return {};
    }
}

QByteArray TeachingEnd(int32_t step)
{
    switch (step) {
    case 1: return frame("SG");
    case 2: return AngleCMD();
    case 3: return TorqueCMD(true);
    case 4: return frame("SR");
    default: return {};
    }
}

QByteArray StatusLinkCMD(int32_t step)
{
    // Eight frames: "SV" 0, then "CA" with the byte 48 + 4 × (step − 2) for steps 2 to 7, giving
    // '0', '4', '8', '<', '@', 'D', then "SV" 1.
    if (step == 1)
        return frame("SV", "0");
    if (step >= 2 && step <= 7)
        return frame("CA", QByteArray(1, char(48 + 4 * (step - 2))));
    if (step == 8)
        return frame("SV", "1");
    return {};
}

QByteArray AddressDataCMD(int32_t)
{
    // The step is not used, so codes 210 to 212 give this same frame on each call; the check byte
    // comes after the line end.
    return withCheckByte(frame("MD", FormatHEX(gAddressRequest, "0000")));
}

QByteArray IRCodeWriteCMD(int32_t step)
{
    // Only five blocks exist: entries 0..59.
    if (step < 1 || step > 5)
        return {};
    // Example: step 3 sends "03", FormatHEX(2) as "000002", then gIRCode[24] to gIRCode[35].
    QByteArray payload = "03" + FormatHEX(step - 1, "000000");
    for (int i = (step - 1) * 12; i < step * 12; ++i)
        payload += gIRCode[i];
    return frame("CW", payload);
}

QByteArray TorqueCMD(bool on)
{
    // One '1' or '0' per servo, the same byte for all of them.
    return TorqueCMD(QByteArray(kServoCount, on ? '1' : '0'));
}

QByteArray TorqueCMD(const QByteArray &pattern)
{
    if (PoseWindowLink *pw = QKModule::gPw) {
        for (int i = 0; i < kServoCount; ++i) {
            pw->mStopTorqueChange = true;
            // A servo's lock box is checked only for a '1' byte; any other byte, or a pattern too
            // short to reach it, clears the box.
            pw->setLockCB(i, i < pattern.size() && pattern[i] == '1');
        }
    }
    return frame("GS", pattern);
}

QByteArray TorquePowerCMD(const QByteArray &pattern)
{
    if (PoseWindowLink *pw = QKModule::gPw) {
        for (int i = 0; i < kServoCount && i < pattern.size(); ++i)
            pw->setTorqEF(i, QString::number(int(uint8_t(pattern[i])) - 48));
    }
    return frame("TS", pattern);
}

QByteArray SpeedCMD(int32_t flag)
{
    return frame("TM", flag == 0 ? "0" : "1");
}

QByteArray FirmCMD()
{
    return frame("MR", "+DATA");
}

QByteArray AngleCMD()
{
    // Clamped on the wire: a position outside the board's range must never reach a servo,
    // and an unclamped code could even hold CR LF. gSv itself keeps its values.
    QByteArray payload;
    for (const auto &sv : gSv)
        payload += QKModule::GetAngleHome(QKModule::MinMax(kPositionMin, sv ? sv->Dv() : 0, kPositionMax));
    return frame("SS", payload);
}

QByteArray StopExecCMD()
{
    // Not framed: no "*C01" prefix and no line end.
    return QByteArray("\x80\0\0\0\0\0\0\0", 8);
}

QByteArray AInputCMD()
{
    // The check byte follows the line end here, as it does for DInputCMD.
    return withCheckByte(frame("AI"));
}

QByteArray DInputCMD()
{
    return withCheckByte(frame("DI"));
}

QByteArray HomeData()
{
    QByteArray data;
    // One GetAngleHome code per gHm entry, each value clamped to kPositionMin..kPositionMax first.
    for (int32_t v : gHm)
        data += QKModule::GetAngleHome(QKModule::MinMax(kPositionMin, v, kPositionMax));
    return data;
}

void ResultSR(const QByteArray &reply)
{
    static const QByteArray kSR("\x06*A01SR");
    static const QByteArray kSG("\x06*A01SG");
    constexpr int kCodeBytes = 2 * kServoCount;

    // Uses whichever marker comes first in the reply; both are seven bytes long, so kSR.size()
    // steps past either.
    qsizetype at = reply.indexOf(kSR);
    const qsizetype sg = reply.indexOf(kSG);
    if (at < 0 || (sg >= 0 && sg < at))
        at = sg;
    if (at < 0)
        return;
    // A whole reply is the marker, 48 code bytes and its CR LF; anything shorter would
    // decode the line end, or nothing, as positions.
    const qsizetype first = at + kSR.size();
    if (reply.mid(first + kCodeBytes, 2) != "\r\n")
        return;

    // Servo i decodes bytes first + 2i and first + 2i + 1.
    for (int i = 0; i < kServoCount; ++i)
        gSv[i]->HL(reply.mid(first + 2 * i, 2));

    if (PoseWindowLink *pw = QKModule::gPw) {
        // mStopAngle stays true while every rotation field is filled and is cleared only after the
        // last.
        pw->mStopAngle = true;
        for (int i = 0; i < kServoCount; ++i) {
            pw->setRotEF(i, gSv[i]->Ds());
            // The field's handler stores its own, possibly limited, value: restore the board's.
            gSv[i]->HL(reply.mid(first + 2 * i, 2));
        }
        pw->mStopAngle = false;
    }
}

QByteArray BoardInfo(const QByteArray &reply)
{
    // Returns what lies after the first '*' up to the next '*' or CR LF: "x*AB*CD" gives "AB", and
    // a reply with no '*' gives empty.
    const qsizetype star = reply.indexOf('*');
    if (star < 0)
        return {};
    QByteArray field = reply.mid(star + 1);
    const qsizetype next = field.indexOf('*');
    if (next >= 0)
        field.truncate(next);
    const qsizetype crlf = field.indexOf("\r\n");
    if (crlf >= 0)
        field.truncate(crlf);
    return field;
}

} // namespace CMDModule
