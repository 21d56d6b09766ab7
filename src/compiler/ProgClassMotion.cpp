// Statements that move servos or drive the board's devices: MOVE(, HOMESET(, HOMEPOS,
// MOTORSPEED, GETSVSTATUS( and the statements without operand.

#include "compiler/ProgClass.h"

#include "app/LocalizeModule.h"
#include "board/CMDModule.h"
#include "compiler/ProgMessage.h"
#include "compiler/ProgText.h"
#include "robotdata/QKModule.h"

#include <algorithm>

using namespace ProgText;
using ProgMessage::concat;

namespace {

constexpr char kPrefix = 21;
constexpr int kMoveFields = 25;
constexpr int32_t kMaxMoveTime = 32000;

QString num(int64_t n)
{
    return QString::number(qlonglong(n));
}

// The fields of a comma list, as views into it. Only the first kMoveFields are kept (no
// statement reads further); count is how many there are in all, which is all a longer
// list is needed for.
QList<QByteArrayView> splitFields(QByteArrayView list, qsizetype &count)
{
    QList<QByteArrayView> fields;
    fields.reserve(kMoveFields);
    count = 0;
    qsizetype start = 0;
    for (;;) {
        const qsizetype comma = list.indexOf(',', start);
        const QByteArrayView field = comma < 0 ? list.sliced(start) : list.sliced(start, comma - start);
        if (count++ < kMoveFields)
            fields.append(field);
        if (comma < 0)
            return fields;
        start = comma + 1;
    }
}

} // namespace

// ---- operand encoders ----

// The board's two-byte form holds 0 to 3000; the limits keep values inside it, and the
// clamp here makes sure no caller can produce a byte the board would misread.
QByteArray ProgClass::GetAngleHome(int32_t value) const
{
    return QKModule::GetAngleHome(std::clamp<int32_t>(value, CMDModule::kPositionMin, CMDModule::kPositionMax));
}

QByteArray ProgClass::GetAngle(int32_t value, bool signed_) const
{
    QByteArray code;
    appendAngle(code, value, signed_);
    return code;
}

QByteArray ProgClass::GetAngle(QByteArrayView operand)
{
    QByteArray code;
    appendAngle(code, operand);
    return code;
}

// The position code of |value|, with a sign byte when signed_. The magnitude is held to
// what the two bytes carry.
void ProgClass::appendAngle(QByteArray &code, int32_t value, bool signed_) const
{
    if (signed_)
        code += value < 0 ? '-' : '+';
    const int64_t magnitude = std::min<int64_t>(value < 0 ? -int64_t(value) : int64_t(value), CMDModule::kPositionMax);
    code += char(128 + magnitude / 128);
    code += char(128 + magnitude % 128);
}

void ProgClass::appendAngle(QByteArray &code, QByteArrayView operand)
{
    if (operand.isEmpty() || equalsCI(operand, "X")) {
        code += "X\x80\x80";  // keep: the board leaves the servo where it is
    } else if (isNumber(operand)) {
        appendAngle(code, leadingValue(operand), true);
    } else if (CheckVNR(operand) && startsWithCI(operand, "V")) {
        code += 'V';
        appendAngle(code, leadingValue(operand.sliced(1)), false);
    } else {
        code += "X\x80\x80";  // a servo number, or something CheckVNR has already reported
    }
}

void ProgClass::putMoveLimitsFor(int servo, int64_t &lower, int64_t &upper) const
{
    lower = CMDModule::kPositionMin;
    upper = CMDModule::kPositionMax;
    if (mLimits.errorOutOfRange) {
        lower = std::max<int64_t>(lower, mLimits.cautionMin[servo]);
        upper = std::min<int64_t>(upper, mLimits.cautionMax[servo]);
    }
    // MOVE values are relative to the home position in force.
    lower -= mHome[servo];
    upper -= mHome[servo];
}

// ---- generators ----

void ProgClass::Cmd_MOVE()
{
    qsizetype count = 0;
    QList<QByteArrayView> fields = splitFields(dataView(), count);
    if (count != kMoveFields)
        SetErrCmt(LocalizeModule::kNumberofdataisincorrectP() + num(count), ErrCmtClass::kError);
    if (count < kMoveFields) {
        // Servos the list does not name keep their place; the time becomes 760.
        while (fields.size() < kServoCount)
            fields.append("X");
        fields.append("760");
    }

    QByteArray code;
    code.reserve(2 + 3 * kServoCount + 6);
    code += kPrefix;
    code += char(75);
    for (int j = 1; j <= kServoCount; ++j) {
        const QByteArrayView field = fields[j - 1];
        if (!isNumber(field)) {
            appendAngle(code, field);
            continue;
        }
        int64_t lower = 0;
        int64_t upper = 0;
        putMoveLimitsFor(j - 1, lower, upper);
        const int64_t v = leadingValue(field);
        if (v < lower || v > upper)
            SetErrCmt(LocalizeModule::kOutofrangeP() + "#" + num(j) + "=" + num(v) + " ->" + num(lower)
                          + LocalizeModule::kからS() + num(upper),
                      ErrCmtClass::kError);
        // MinMax's order: when the lower limit exceeds the upper one, the upper one wins.
        const int64_t clamped = std::min(std::max(lower, v), upper);
        appendAngle(code, int32_t(std::clamp<int64_t>(clamped, -CMDModule::kPositionMax, CMDModule::kPositionMax)),
                    true);
    }

    const QByteArrayView time = fields[kServoCount];
    if (isNumber(time)) {
        const int32_t t = leadingValue(time);
        if (t < 1 || t > kMaxMoveTime)
            SetErrCmt(LocalizeModule::kCheckValueP() + "t=" + num(t), ErrCmtClass::kWarning);
        code += 'N';
        code += CMDModule::FormatHEX(MinMax(0, t, kMaxMoveTime), "0000");
    } else if (CheckVNR(time)) {
        code += GetVNR(time, "0000");
    } else {
        code += "N04;0";  // 1200
    }
    putCode(code);
}

void ProgClass::Cmd_HOMESET()
{
    qsizetype count = 0;
    QList<QByteArray> fields;
    for (QByteArrayView f : splitFields(dataView(), count))
        fields.append(f.toByteArray());
    if (count != kServoCount)
        SetErrCmt(LocalizeModule::kNumberofdataisincorrectP() + num(count), ErrCmtClass::kError);
    for (qsizetype i = count; i < kServoCount; ++i)
        fields.append(decimal(mHome[i]));  // missing servos keep their home

    QByteArray code;
    code.reserve(2 + 2 * kServoCount);
    code += kPrefix;
    code += char(72);
    const QString range = QStringLiteral(" ->0") + LocalizeModule::kからS() + QStringLiteral("3000");
    for (int j = 1; j <= kServoCount; ++j) {
        const QByteArray &field = fields[j - 1];
        if (isNumber(field)) {
            const int32_t v = leadingValue(field);
            if (v < CMDModule::kPositionMin || v > CMDModule::kPositionMax)
                SetErrCmt(LocalizeModule::kOutofrangeP() + "#" + num(j) + "=" + num(v) + range, ErrCmtClass::kError);
            mHome[j - 1] = MinMax(CMDModule::kPositionMin, v, CMDModule::kPositionMax);
        } else {
            SetErrCmt(concat(LocalizeModule::kWrongDataTypeP(), "#", num(j), "=", field, range), ErrCmtClass::kError);
        }
        code += GetAngleHome(mHome[j - 1]);
    }
    putCode(code);
}

void ProgClass::Cmd_MOTORSPEED()
{
    QByteArray operand("MOTORSPEED");
    const QByteArray data = GetData();
    if (!data.isEmpty()) {
        const int32_t n = leadingValue(data);
        if (n < 0 || n > 1)
            SetErrCmt(LocalizeModule::kOutofrangeP() + num(n) + " -> 0" + LocalizeModule::kまたはS() + "1",
                      ErrCmtClass::kError);
        operand = QByteArray(1, char(48 + MinMax(0, n, 1)));
    }
    putCode(bytesOf({kPrefix, 111}) + operand);
}

void ProgClass::Cmd_GETSVSTATUS()
{
    const int32_t n = GetValue();
    if (n < 0 || n > 23)
        SetErrCmt(LocalizeModule::kOutofrangeP() + num(n) + " -> 0" + LocalizeModule::kからS() + "23",
                  ErrCmtClass::kError);
    putCode(bytesOf({kPrefix, 113, char(48 + MinMax(0, n, 23))}));
}

// The statements without operand read nothing of their line: text after the keyword is
// ignored.
void ProgClass::Cmd_HOMEPOS() { putCode(bytesOf({23})); }
void ProgClass::Cmd_POWER() { putCode(bytesOf({kPrefix, 110})); }
void ProgClass::Cmd_SOUND() { putCode(bytesOf({kPrefix, 115})); }
void ProgClass::Cmd_TORQUESET() { putCode(bytesOf({kPrefix, 118})); }
void ProgClass::Cmd_SVREAD() { putCode(bytesOf({kPrefix, 112})); }
void ProgClass::Cmd_IRTX() { putCode(bytesOf({kPrefix, 114})); }
void ProgClass::Cmd_SDWRITE() { putCode(bytesOf({kPrefix, 116})); }
void ProgClass::Cmd_SDREAD() { putCode(bytesOf({kPrefix, 117})); }

// A motion call has no program line on the board; its line index is simply skipped.
void ProgClass::Cmd_MotionCall() {}
