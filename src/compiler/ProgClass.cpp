// The compiler's spine: normalisation of the source, the label check, the per-line
// dispatch, the line header and the end line, diagnostics and progress.

#include "compiler/ProgClass.h"

#include "app/App.h"
#include "app/LocalizeModule.h"
#include "board/CMDModule.h"
#include "compiler/CompileProgress.h"
#include "compiler/ProgText.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"

#include <algorithm>

using namespace ProgText;

int ProgClass::sRunning = 0;

namespace {

// Counts the running compilations for as long as one runs, whatever way it ends.
class RunningScope {
public:
    RunningScope(int &counter, bool &flag) : mCounter(counter), mFlag(flag)
    {
        ++mCounter;
        mFlag = true;
    }
    ~RunningScope()
    {
        --mCounter;
        mFlag = false;
    }
    RunningScope(const RunningScope &) = delete;
    RunningScope &operator=(const RunningScope &) = delete;

private:
    int &mCounter;
    bool &mFlag;
};

bool isPunctuation(char c)
{
    return c == ',' || c == '=' || c == '(' || c == ')';
}

// Each pass below rewrites the text in place and then cuts it to length: none of them
// makes a text longer, so the write position never passes the read position. A long
// program is then normalised in the one buffer it was copied into, instead of a fresh
// buffer of its size per pass (each of which the C library maps and the kernel zeroes
// anew once it is past the allocator's threshold).

// CR LF, CR and LF all become LF.
void unifyLineEnds(QByteArray &text)
{
    char *const begin = text.data();
    char *o = begin;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (begin[i] == '\r') {
            *o++ = '\n';
            if (i + 1 < n && begin[i + 1] == '\n')
                ++i;
        } else {
            *o++ = begin[i];
        }
    }
    text.truncate(o - begin);
}

// Tabs become blanks and every run of blanks becomes one.
void collapseBlanks(QByteArray &text, char tab)
{
    char *const begin = text.data();
    char *o = begin;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char c = begin[i];
        if (c == tab)
            c = kBlank;
        if (c == kBlank && o != begin && o[-1] == kBlank)
            continue;
        *o++ = c;
    }
    text.truncate(o - begin);
}

// Drops the blank on either side of ",", "=", "(" and ")". With no two blanks in a row
// this is exactly the replacements " ," ", " "= " " =" "( " " (" ") " " )" made in turn.
// The input byte before i is kept aside: in the buffer it may already be overwritten.
void dropBlanksAroundPunctuation(QByteArray &text)
{
    char *const begin = text.data();
    char *o = begin;
    const qsizetype n = text.size();
    char previous = 0;  // the input byte before i
    for (qsizetype i = 0; i < n; ++i) {
        const char c = begin[i];
        if (c == kBlank) {
            const bool before = i > 0 && isPunctuation(previous);
            const bool after = i + 1 < n && isPunctuation(begin[i + 1]);
            if (before || after) {
                previous = c;
                continue;
            }
        }
        previous = c;
        *o++ = c;
    }
    text.truncate(o - begin);
}

// The lines of the text, split at LF. The last line takes over the text's own buffer, so
// a program that is one long line is not copied again.
QList<QByteArray> splitLines(QByteArray &&text)
{
    QList<QByteArray> lines;
    lines.reserve(text.count('\n') + 1);
    qsizetype start = 0;
    for (qsizetype at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', start)) {
        lines.append(QByteArray(text.constData() + start, at - start));
        start = at + 1;
    }
    text.remove(0, start);
    lines.append(std::move(text));
    return lines;
}

// The text after the first "(" up to the next "(" or ")"; "" without "(".
QByteArrayView argumentText(QByteArrayView line)
{
    const qsizetype open = line.indexOf('(');
    if (open < 0)
        return {};
    const QByteArrayView rest = line.sliced(open + 1);
    for (qsizetype i = 0; i < rest.size(); ++i)
        if (rest[i] == '(' || rest[i] == ')')
            return rest.first(i);
    return rest;
}

int32_t clampPosition(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, CMDModule::kPositionMin, CMDModule::kPositionMax));
}

} // namespace

ProgClass::ProgClass() : mProgress(defaultCompileProgress()) {}

// ---- localized progress texts ----

QString ProgClass::kConvertToUTF8() { return LocalizeModule::lookup("ProgClass.kConvertToUTF8", "Convert to UTF8..."); }
QString ProgClass::kInitialize() { return LocalizeModule::lookup("ProgClass.kInitialize", "Initialize..."); }
QString ProgClass::kReplaceLineEnding() { return LocalizeModule::lookup("ProgClass.kReplaceLineEnding", "Replace line endings..."); }
QString ProgClass::kReplaceSpaceTAB() { return LocalizeModule::lookup("ProgClass.kReplaceSpaceTAB", "Replace Space or TAB ..."); }
QString ProgClass::kSplitLine() { return LocalizeModule::lookup("ProgClass.kSplitLine", "Split line..."); }
QString ProgClass::kSetDefaultHomePosData()
{
    return LocalizeModule::lookup("ProgClass.kSetDefaultHomePosData", "Set default Home position data...");
}
QString ProgClass::kCheckLabelComment()
{
    return LocalizeModule::lookup("ProgClass.kCheckLabelComment", "ラベル/コメントをチェック...");
}

// ---- entry points ----

void ProgClass::CompileExecute(const QString &source)
{
    CompileCheck(kRunSlot, source);
}

void ProgClass::CompileCheck(int32_t slot, const QString &source)
{
    if (mCompiling)
        return;  // re-entered from a yield of its own compilation: leave that one alone
    if (sRunning > 0) {
        // Another compilation is waiting in a yield; this one would share its window and
        // interleave with it. Refuse, and leave nothing that could be sent.
        mLineProg.clear();
        mLineCode.clear();
        mErrCmt.clear();
        mLineLast = -1;
        mObj.clear();
        mCompileAbort = true;
        return;
    }
    RunningScope running(sRunning, mCompiling);

    mCompileAbort = false;
    mLineProg.clear();
    mLineCode.clear();
    mErrCmt.clear();
    mLineLast = -1;
    mObj.clear();
    mLabels.clear();
    mLabelsBuilt = false;
    mLimits.errorOutOfRange = PreferModule::gServoErrorOutOfRange;
    for (int j = 0; j < kServoCount; ++j) {
        mLimits.cautionMin[j] = PreferModule::gServoMaxMinAngle[0][j];
        mLimits.cautionMax[j] = PreferModule::gServoMaxMinAngle[3][j];
    }

    if (mProgress)
        mProgress->Start(LocalizeModule::kProgram() + QLatin1Char(' ') + LocalizeModule::kCheck());
    // The slot byte is 48 + slot; outside 0..63 it would not be a slot the board knows.
    mFileNo = std::clamp<int32_t>(slot, 0, 63);
    // Text in memory is UTF-16; the compiler works on its UTF-8 bytes.
    PrgMsg(kConvertToUTF8());
    mData = PreferModule::UTF16ToUTF8(source);

    if (!PrgAbort()) {
        CompileInit();
        if (!PrgAbort())
            CompileMe();
    }
    if (mProgress)
        mProgress->DoClose();
}

void ProgClass::CompileInit()
{
    PrgMsg(kInitialize());
    mLine = 0;
    mLineProg.clear();
    mErrCmt.clear();

    PrgMsg(kReplaceLineEnding());
    QByteArray text(mData.constData(), mData.size());  // mData stays as it came
    unifyLineEnds(text);

    PrgMsg(kReplaceSpaceTAB());
    const char tab = QKModule::gTab.isEmpty() ? '\t' : QKModule::gTab.front();
    collapseBlanks(text, tab);
    dropBlanksAroundPunctuation(text);

    PrgMsg(kSplitLine());
    mLineProg = splitLines(std::move(text));
    mLineLast = int32_t(mLineProg.size()) - 1;
    if (mLineLast == 0 && trimBlanks(mLineProg[0]).startsWith(';')) {
        mLineProg.clear();
        mLineLast = -1;
    }
    mLineCode = QList<QByteArray>(mLineProg.size());

    PrgMsg(kSetDefaultHomePosData());
    // Positions outside what the board holds are taken at the nearest end, as the link
    // sends them, so the MOVE limits and the HOMESET fill-in agree with the board.
    for (int i = 0; i < kServoCount; ++i)
        mHome[i] = clampPosition(CMDModule::gHm[i]);

    PrgMsg(kCheckLabelComment());
    for (int32_t i = 0; i <= mLineLast; ++i) {
        mLine = i;
        QByteArray &line = mLineProg[i];
        if (!line.startsWith(';')) {
            const qsizetype comment = line.indexOf(';');
            if (comment >= 0)
                line.truncate(comment);
        }
        const QByteArrayView trimmed = trimBlanks(line);
        if (trimmed.size() != line.size()) {
            // In place: the line is its own buffer, and a copy of a long one costs fresh pages.
            const qsizetype front = trimmed.constData() - line.constData();
            line.truncate(front + trimmed.size());
            line.remove(0, front);
        }
        if (!line.startsWith(';') && !line.startsWith(':') && line.contains(':'))
            SetErrCmt(LocalizeModule::kIrregularLabel(), ErrCmtClass::kError);
        if (startsWithCI(line, "HOMESET"))
            scanHomeSet(line);
    }
}

// Every HOMESET line replaces all 24 homes in this scan, so the lines above the first
// HOMESET line are checked against the last one's values.
void ProgClass::scanHomeSet(QByteArrayView line)
{
    const QByteArrayView args = argumentText(line);
    qsizetype start = 0;
    for (int i = 0; i < kServoCount; ++i) {
        int32_t v = 0;
        if (start <= args.size()) {
            qsizetype end = args.indexOf(',', start);
            if (end < 0)
                end = args.size();
            v = leadingValue(args.sliced(start, end - start));
            start = end + 1;
        }
        mHome[i] = clampPosition(v);
    }
}

void ProgClass::CompileMe()
{
    if (mProgress)
        mProgress->SetMaximum(mLineLast + 1);
    mObj.clear();
    // mObj is put together once the lines are compiled (or the user stopped), in one
    // buffer of its final size rather than grown line by line.
    const auto joinCode = [this](int32_t lines, const QByteArray &end) {
        qsizetype size = end.size();
        for (int32_t i = 0; i < lines; ++i)
            size += mLineCode[i].size();
        mObj.reserve(size);
        for (int32_t i = 0; i < lines; ++i)
            mObj.append(mLineCode[i]);
        mObj.append(end);
    };
    for (int32_t i = 0; i <= mLineLast; ++i) {
        mLine = i;
        if (mProgress)
            mProgress->SetLine(mLineProg[i], i + 1);
        if (PrgAbort()) {
            joinCode(i, {});
            return;
        }
        dispatch(mLineProg[i]);
    }
    joinCode(mLineLast + 1, TERMINATED());
}

void ProgClass::dispatch(QByteArrayView line)
{
    using Generator = void (ProgClass::*)();
    struct Keyword {
        QByteArrayView word;
        Generator generator;
    };
    // Tested in this order; "JUMP(" does not catch "JUMPIF(" (the fifth byte differs).
    static const Keyword kKeywords[] = {
        {"CALL(", &ProgClass::Cmd_CALL},
        {"FJUMP", &ProgClass::Cmd_FJUMP},
        {"GETSVSTATUS(", &ProgClass::Cmd_GETSVSTATUS},
        {"HOMEPOS", &ProgClass::Cmd_HOMEPOS},
        {"HOMESET(", &ProgClass::Cmd_HOMESET},
        {"IRTX", &ProgClass::Cmd_IRTX},
        {"JUMP(", &ProgClass::Cmd_JUMP},
        {"JUMPIF(", &ProgClass::Cmd_JUMPIF},
        {"MOTORSPEED", &ProgClass::Cmd_MOTORSPEED},
        {"MOTIONCALL", &ProgClass::Cmd_MotionCall},
        {"MOVE(", &ProgClass::Cmd_MOVE},
        {"POWER", &ProgClass::Cmd_POWER},
        {"RETURN", &ProgClass::Cmd_RETURN},
        {"SDREAD", &ProgClass::Cmd_SDREAD},
        {"SDWRITE", &ProgClass::Cmd_SDWRITE},
        {"SOUND", &ProgClass::Cmd_SOUND},
        {"SVREAD", &ProgClass::Cmd_SVREAD},
        {"TORQUESET", &ProgClass::Cmd_TORQUESET},
        {"WAIT", &ProgClass::Cmd_WAIT},
        {";", &ProgClass::Cmd_COMMENT},
        {":", &ProgClass::Cmd_LABEL},
    };
    for (const Keyword &k : kKeywords) {
        if (startsWithCI(line, k.word)) {
            (this->*k.generator)();
            return;
        }
    }
    if (endsWithCI(line, "=INPUTD"))
        Cmd_INPUTD();
    else if (line.indexOf(QByteArrayView("=INPUTADC(")) >= 0)
        Cmd_INPUTADC();
    else if (!line.contains('='))
        Cmd_EMPTY();
    else
        Cmd_SUBST();
}

// ---- program lines ----

QByteArray ProgClass::HEADER() const
{
    QByteArray h("*C01CW0");
    h += char(48 + mFileNo);
    h += CMDModule::FormatHEXStr(mLine, "000000");
    return h;
}

QByteArray ProgClass::TERMINATED()
{
    mLine = mLineLast + 1;
    return HEADER() + char(22) + QKModule::gCrlf;
}

void ProgClass::putCode(QByteArrayView statement)
{
    QByteArray code = HEADER();
    code.reserve(code.size() + statement.size() + 2);
    code.append(statement);
    code.append(QKModule::gCrlf);
    mLineCode[mLine] = std::move(code);
}

QByteArrayView ProgClass::currentLine() const
{
    if (mLine < 0 || mLine >= mLineProg.size())
        return {};
    return mLineProg[mLine];
}

QByteArrayView ProgClass::dataView() const
{
    return argumentText(currentLine());
}

QByteArray ProgClass::GetData() const
{
    return dataView().toByteArray();
}

int32_t ProgClass::GetValue() const
{
    return leadingValue(argumentText(currentLine()));
}

void ProgClass::SetErrCmt(const QString &text, int32_t kind)
{
    mErrCmt.append(ErrCmtClass(kind, mLine, text));
}

int32_t ProgClass::MinMax(int32_t a, int32_t b, int32_t c)
{
    return std::min(std::max(a, b), c);
}

// ---- progress ----

void ProgClass::PrgMsg(const QString &text)
{
    if (mProgress)
        mProgress->SetMsg(text);
}

void ProgClass::PrgMsg(const QString &text, int32_t value)
{
    if (mProgress)
        mProgress->SetMsg(text, value);
}

bool ProgClass::PrgAbort()
{
    if ((mProgress && mProgress->AbortRequested()) || App::mQuitting)
        mCompileAbort = true;
    return mCompileAbort;
}
