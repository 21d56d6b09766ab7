// Statements that shape the flow of a program: labels, JUMP(, CALL(, RETURN, WAIT(,
// FJUMP, comments and empty lines, and the label search.

#include "compiler/ProgClass.h"

#include "app/LocalizeModule.h"
#include "board/CMDModule.h"
#include "compiler/ProgMessage.h"
#include "compiler/ProgText.h"

using namespace ProgText;

namespace {

constexpr char kPrefix = 21;
constexpr int kMaxLabelBytes = 80;
constexpr int32_t kMaxWait = 32000;
// WAIT( carries its count in one byte, 48 + n; beyond 207 that byte does not exist.
constexpr int32_t kMaxWaitByte = 207;

QString num(int64_t n)
{
    return QString::number(qlonglong(n));
}

// The name a label line defines: after its ":" up to a second ":", cut at the first blank
// and then at the first ";".
QByteArrayView labelName(QByteArrayView line)
{
    QByteArrayView name = line.sliced(1);
    const qsizetype colon = name.indexOf(':');
    if (colon >= 0)
        name = name.first(colon);
    const qsizetype blank = name.indexOf(' ');
    if (blank >= 0)
        name = name.first(blank);
    const qsizetype semicolon = name.indexOf(';');
    if (semicolon >= 0)
        name = name.first(semicolon);
    return name;
}

} // namespace

// Only a line that begins with ":" defines a label, so a colon inside a comment or a
// misplaced one elsewhere never becomes a jump target; the empty name is never found.
int32_t ProgClass::FindLabelLine(QByteArrayView label)
{
    if (label.isEmpty())
        return -1;
    if (!mLabelsBuilt) {
        // The lines do not change while the statements are compiled, so one pass serves
        // every jump of the program. The earlier of two equal labels wins.
        mLabels.clear();
        for (int32_t i = 0; i <= mLineLast && i < mLineProg.size(); ++i) {
            const QByteArray &line = mLineProg[i];
            if (!line.startsWith(':'))
                continue;
            const QByteArrayView name = labelName(line);
            if (name.isEmpty())
                continue;
            const QByteArray key = toUpperAscii(name);
            if (!mLabels.contains(key))
                mLabels.insert(key, i);
        }
        mLabelsBuilt = true;
    }
    return mLabels.value(toUpperAscii(label), -1);
}

int32_t ProgClass::jumpTarget(QByteArrayView label)
{
    const int32_t t = FindLabelLine(label);
    if (t < 0)
        SetErrCmt(ProgMessage::concat(LocalizeModule::kNotfoundthelabelP(), label), ErrCmtClass::kError);
    return MinMax(0, t, mLineLast);
}

void ProgClass::Cmd_LABEL()
{
    const qsizetype n = currentLine().size() - 1;  // the ":" is not counted
    if (n > kMaxLabelBytes)
        SetErrCmt(LocalizeModule::kLabel() + " " + LocalizeModule::kIstoolongP() + num(n)
                      + LocalizeModule::kLessthan80bytes(),
                  ErrCmtClass::kError);
    putCode(char(26) + CMDModule::FormatHEXStr(mLine, "000000"));
}

void ProgClass::Cmd_JUMP()
{
    const int32_t t = jumpTarget(GetData());
    putCode(char(29) + CMDModule::FormatHEXStr(t, "000000"));
}

void ProgClass::Cmd_CALL()
{
    const int32_t t = jumpTarget(GetData());
    putCode(bytesOf({kPrefix, 52}) + CMDModule::FormatHEXStr(t, "000000"));
}

void ProgClass::Cmd_RETURN() { putCode(bytesOf({kPrefix, 53})); }
void ProgClass::Cmd_FJUMP() { putCode(bytesOf({kPrefix, 119})); }

void ProgClass::Cmd_WAIT()
{
    const int32_t n = GetValue();
    if (n < 1 || n > kMaxWait)
        SetErrCmt(LocalizeModule::kOutofrangeP() + num(n) + " -> 1" + LocalizeModule::kからS() + num(kMaxWait),
                  ErrCmtClass::kError);
    if (n > kMaxWaitByte)
        SetErrCmt(LocalizeModule::kOutofrangeP() + num(n) + " -> 1" + LocalizeModule::kからS() + num(kMaxWaitByte),
                  ErrCmtClass::kError);
    const int32_t clamped = MinMax(1, n, kMaxWaitByte);
    putCode(bytesOf({char(31), char(48 + clamped)}));
}

// Comment and empty lines keep a header-only line, so board line numbers stay equal to
// source line indexes.
void ProgClass::Cmd_COMMENT() { putCode({}); }
void ProgClass::Cmd_EMPTY() { putCode({}); }
