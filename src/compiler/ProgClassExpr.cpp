// Statements that compute with the board's variables: assignments, JUMPIF(, the digital
// and analog input reads, and the operand and operator coders they share with MOVE(.

#include "compiler/ProgClass.h"

#include "app/LocalizeModule.h"
#include "board/CMDModule.h"
#include "compiler/ProgMessage.h"
#include "compiler/ProgText.h"

#include <algorithm>
#include <cstring>

using namespace ProgText;
using ProgMessage::concat;

namespace {

constexpr char kPrefix = 21;
constexpr int32_t kMaxVariable = 722;
// A four-digit operand field holds 0 to 65535, a two-digit destination field 0 to 255;
// a wider number would shift every later field of the line on the board.
constexpr int32_t kMaxOperandField = 0xFFFF;
constexpr int32_t kMaxDestinationField = 0xFF;
constexpr int32_t kMaxDigitalDestination = 127;
constexpr int32_t kMaxAnalogChannel = 7;

QString num(int64_t n)
{
    return QString::number(qlonglong(n));
}

enum class Kind { Variable, Servo, IndirectNumber, IndirectVariable, Number };

Kind kindOf(QByteArrayView operand)
{
    if (startsWithCI(operand, "V"))
        return Kind::Variable;
    if (startsWithCI(operand, "R"))
        return Kind::Servo;
    if (startsWithCI(operand, "(N"))
        return Kind::IndirectNumber;
    if (startsWithCI(operand, "(V"))
        return Kind::IndirectVariable;
    return Kind::Number;
}

// The operand's number: the first "(N", "(V", "V" and "R" taken out in that order, then
// the number the rest begins with, made whole.
int32_t operandNumber(QByteArrayView operand)
{
    QByteArray rest = operand.toByteArray();
    for (QByteArrayView mark : {QByteArrayView("(N"), QByteArrayView("(V"), QByteArrayView("V"), QByteArrayView("R")}) {
        const qsizetype at = indexOfCI(rest, mark);
        if (at >= 0)
            rest.remove(at, mark.size());
    }
    return leadingValue(rest);
}

QList<QByteArrayView> splitAt(QByteArrayView text, char sep)
{
    QList<QByteArrayView> parts;
    parts.reserve(text.count(sep) + 1);
    qsizetype start = 0;
    for (;;) {
        const qsizetype at = text.indexOf(sep, start);
        if (at < 0) {
            parts.append(text.sliced(start));
            return parts;
        }
        parts.append(text.sliced(start, at - start));
        start = at + 1;
    }
}

// Every occurrence, left to right, with letter case ignored. The text is rewritten in its
// own buffer: the search only reads from i on, which the output (never longer than what
// it replaces) has not reached.
void replaceAllCI(QByteArray &text, QByteArrayView word, char with)
{
    qsizetype at = indexOfCI(text, word, 0);
    if (at < 0)
        return;
    char *const begin = text.data();
    char *o = begin;
    qsizetype i = 0;
    for (; at >= 0; at = indexOfCI(QByteArrayView(begin, text.size()), word, i)) {
        std::memmove(o, begin + i, size_t(at - i));
        o += at - i;
        *o++ = with;
        i = at + word.size();
    }
    std::memmove(o, begin + i, size_t(text.size() - i));
    o += text.size() - i;
    text.truncate(o - begin);
}

} // namespace

// ---- operand coders ----

QByteArray ProgClass::GetVNR(QByteArrayView operand, QByteArrayView templ)
{
    const QByteArrayView t = trimBlanks(operand);
    const Kind kind = kindOf(t);
    int64_t n = operandNumber(t);
    QByteArray code;
    switch (kind) {
    case Kind::Variable: code = "V"; break;
    case Kind::Servo: code = "R"; n -= 1; break;  // R01 is servo index 0
    case Kind::IndirectNumber: code = "@N"; break;
    case Kind::IndirectVariable: code = "@V"; break;
    case Kind::Number: code = "N"; break;
    }
    if (n < 0 || n > kMaxOperandField) {
        SetErrCmt(concat(LocalizeModule::kOutofrangeP(), t, " -> 0", LocalizeModule::kからS(), num(kMaxOperandField)),
                  ErrCmtClass::kError);
        n = std::clamp<int64_t>(n, 0, kMaxOperandField);
    }
    code += CMDModule::FormatHEX(int32_t(n), templ.toByteArray());
    return code;
}

QByteArray ProgClass::GetOperator(QByteArrayView op) const
{
    static const struct {
        QByteArrayView word;
        const char *letter;
    } kOperators[] = {{"+", "a"}, {"-", "s"}, {"*", "m"}, {"/", "d"}, {"and", "v"}, {"or", "u"}, {"exor", "x"}};
    const QByteArrayView t = trimBlanks(op);
    for (const auto &o : kOperators)
        if (equalsCI(t, o.word))
            return o.letter;
    return {};
}

bool ProgClass::CheckVNR(QByteArrayView operand)
{
    struct Range {
        int32_t low;
        int32_t high;
        const char *lowText;
        const char *highText;
    };
    Range range{};
    switch (kindOf(operand)) {
    case Kind::Variable: range = {0, kMaxVariable, "V00", "V722"}; break;
    case Kind::Servo: range = {1, 24, "R01", "R24"}; break;
    case Kind::IndirectNumber: range = {0, kMaxVariable, "(N00", "(N722"}; break;
    case Kind::IndirectVariable: range = {0, kMaxVariable, "(V00", "(V722"}; break;
    case Kind::Number: return isNumber(operand);
    }
    const int32_t n = operandNumber(operand);
    if (n >= range.low && n <= range.high)
        return true;
    SetErrCmt(concat(LocalizeModule::kOutofrangeP(), operand, " -> ", range.lowText, LocalizeModule::kからS(),
                     range.highText),
              ErrCmtClass::kError);
    return false;
}

// CheckVNR says nothing about text that is neither a number nor a V, R, (N or (V operand;
// a statement that drops its line for it must still tell the user why.
bool ProgClass::checkOperandOrReport(QByteArrayView operand)
{
    const qsizetype before = mErrCmt.size();
    if (CheckVNR(operand))
        return true;
    if (mErrCmt.size() == before)
        SetErrCmt(concat(LocalizeModule::kWrongDataTypeP(), operand), ErrCmtClass::kError);
    return false;
}

// ---- generators ----

void ProgClass::Cmd_SUBST()
{
    const QByteArrayView line = currentLine();
    const qsizetype eq = line.indexOf('=');
    const QByteArrayView destination = line.first(eq);
    QByteArrayView right = line.sliced(eq + 1);
    const qsizetype eq2 = right.indexOf('=');
    if (eq2 >= 0)
        right = right.first(eq2);  // text after a second "=" is ignored

    // Operand texts: the right side with every operator made a ","; "exor" goes before
    // "or" so the "or" inside it is not taken on its own.
    QByteArray operandText = right.toByteArray();
    for (char op : {'+', '-', '*', '/'})
        operandText.replace(op, ',');
    for (QByteArrayView word : {QByteArrayView("and"), QByteArrayView("exor"), QByteArrayView("or")})
        replaceAllCI(operandText, word, ',');
    const QList<QByteArrayView> operands = splitAt(operandText, ',');

    // An operator at either end or two in a row leave an empty operand, and the operators
    // no longer pair with their operands: such a line would compute something else.
    const bool emptyOperand = std::any_of(operands.begin(), operands.end(),
                                          [](QByteArrayView o) { return trimBlanks(o).isEmpty(); });
    if (emptyOperand || trimBlanks(destination).isEmpty()) {
        SetErrCmt(concat(LocalizeModule::kWrongDataTypeP(), line), ErrCmtClass::kError);
        return;
    }

    // Operator texts: piece k is what stands between operand k - 1 and operand k, each
    // operand found at its first occurrence after the one before it. (Searching on from
    // the previous operand keeps a long right side linear.)
    QList<QByteArrayView> pieces;
    pieces.reserve(operands.size());
    qsizetype pos = 0;
    for (QByteArrayView operand : operands) {
        qsizetype at = right.indexOf(operand, pos);
        if (at < 0)
            at = pos;  // cannot happen: each operand is a piece of the right side, in order
        pieces.append(right.sliced(pos, at - pos));
        pos = at + operand.size();
    }

    // Postfix, strictly left to right: each operand's code, then the operator before it.
    QByteArray code = bytesOf({kPrefix, 54});
    code.reserve(2 + (operands.size() + 1) * 6 + 1);  // an operand's code is 5 bytes, its operator 1
    for (qsizetype k = 0; k < operands.size(); ++k) {
        code += GetVNR(operands[k], "0000");
        code += GetOperator(pieces[k]);
    }
    code += '=';
    code += GetVNR(destination, "0000");
    putCode(code);
}

void ProgClass::Cmd_JUMPIF()
{
    const QByteArray args = GetData();
    const QList<QByteArrayView> fields = splitAt(args, ',');
    if (fields.size() != 4) {
        SetErrCmt(LocalizeModule::kNumberofdataisincorrectP() + num(fields.size()), ErrCmtClass::kError);
        return;
    }
    if (!checkOperandOrReport(fields[0]))
        return;

    static constexpr QByteArrayView kNoJump = "@@@@@@";
    const QByteArrayView comparison = fields[1];
    // Which of the outcomes less, equal, greater jump.
    bool less = false, equal = false, greater = false;
    if (comparison == "=")
        equal = true;
    else if (comparison == "<")
        less = true;
    else if (comparison == "<=")
        less = equal = true;
    else if (comparison == ">")
        greater = true;
    else if (comparison == ">=")
        equal = greater = true;
    else if (comparison == "#")
        less = greater = true;
    else {
        SetErrCmt(concat(LocalizeModule::kWrongDataTypeP(), comparison), ErrCmtClass::kError);
        return;
    }
    if (!checkOperandOrReport(fields[2]))
        return;

    const int32_t target = FindLabelLine(fields[3]);
    if (target < 0) {
        SetErrCmt(concat(LocalizeModule::kNotfoundthelabelP(), args), ErrCmtClass::kError);
        return;
    }
    const QByteArray line = CMDModule::FormatHEXStr(target, "000000");
    QByteArray code = bytesOf({kPrefix, 60});
    code += GetVNR(fields[0], "0000");
    code += GetVNR(fields[2], "0000");
    code += less ? QByteArrayView(line) : kNoJump;
    code += equal ? QByteArrayView(line) : kNoJump;
    code += greater ? QByteArrayView(line) : kNoJump;
    putCode(code);
}

// The destination number of an input read: the number after the first "V" of the text
// before "=", 0 without a "V". A number outside 0..warnAbove is only a warning; one the
// two-digit field cannot hold is an error and is clamped.
int32_t ProgClass::inputDestination(int32_t warnAbove)
{
    const QByteArrayView line = currentLine();
    const QByteArrayView destination = line.first(std::max<qsizetype>(line.indexOf('='), 0));
    const qsizetype v = indexOfCI(destination, "V");
    const int32_t n = v < 0 ? 0 : leadingValue(destination.sliced(v + 1));
    if (n < 0 || n > warnAbove)
        SetErrCmt(concat(LocalizeModule::kOutofrangeP(), destination, " -> V00", LocalizeModule::kからS(), "V",
                         num(warnAbove)),
                  ErrCmtClass::kWarning);
    if (n < 0 || n > kMaxDestinationField)
        SetErrCmt(concat(LocalizeModule::kOutofrangeP(), destination, " -> V00", LocalizeModule::kからS(), "V",
                         num(kMaxDestinationField)),
                  ErrCmtClass::kError);
    return MinMax(0, n, kMaxDestinationField);
}

void ProgClass::Cmd_INPUTD()
{
    const int32_t n = inputDestination(kMaxDigitalDestination);
    putCode(bytesOf({kPrefix, 57}) + CMDModule::FormatHEX(n, "00"));
}

void ProgClass::Cmd_INPUTADC()
{
    const int32_t n = inputDestination(kMaxVariable);
    const QByteArray channel = GetData();
    QByteArray channelText;
    if (isNumber(channel)) {
        const int32_t c = leadingValue(channel);
        if (c < 0 || c > kMaxAnalogChannel)
            SetErrCmt(LocalizeModule::kOutofrangeP() + num(c) + " -> 0" + LocalizeModule::kからS() + num(kMaxAnalogChannel),
                      ErrCmtClass::kError);
        channelText = decimal(MinMax(0, c, kMaxAnalogChannel));
    } else {
        if (!checkOperandOrReport(channel))
            return;
        // The channel goes into the line as written; only a letter and digits are safe
        // there (anything after the number would be read as part of the line).
        const QByteArrayView digits = QByteArrayView(channel).sliced(1);
        const bool plain = !digits.isEmpty()
                           && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!plain) {
            SetErrCmt(concat(LocalizeModule::kWrongDataTypeP(), channel), ErrCmtClass::kError);
            return;
        }
        channelText = char(upperAscii(channel[0])) + digits.toByteArray();
    }
    putCode(bytesOf({kPrefix, 58}) + channelText + CMDModule::FormatHEX(n, "00"));
}
