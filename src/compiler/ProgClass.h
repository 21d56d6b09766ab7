#pragma once
// @file One compilation of a robot-language program for a board program slot: the
// normalised source lines, one program-write line per source line, the diagnostics and
// the abort flag. Program lines are byte strings; source lines are kept as UTF-8 bytes so
// keyword tests and label lengths are byte operations.
//
// A compilation never stops at a program error: every line is compiled, out-of-range
// values are clamped to what the board can read, and each problem becomes an ErrCmtClass
// record for its line. The caller decides what to do with the result; a compilation the
// user aborted (mCompileAbort) must not be transferred or run.

#include "board/ProgramCode.h"
#include "compiler/ErrCmtClass.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>

class CompileProgress;

class ProgClass : public ProgramCode {
public:
    static constexpr int kServoCount = 24;
    static constexpr int32_t kRunSlot = 2;  // the slot of immediate execution

    ProgClass();

    // ---- results (read them after a compilation) ----
    QList<QByteArray> mLineProg;            // normalised source lines
    int32_t mLine = 0;                      // the line being compiled
    QList<QByteArray> mLineCode;            // program line of each source line; "" for none
    int32_t mFileNo = 0;                    // the program slot written to
    int32_t mLineLast = -1;                 // index of the last source line; -1 for none
    QList<ErrCmtClass> mErrCmt;             // diagnostics in the order recorded
    std::array<int32_t, kServoCount> mHome{};  // home positions in force at the current line
    QByteArray mData;                       // the source as UTF-8
    QByteArray mObj;                        // every code line, then the end line
    bool mCompileAbort = false;             // the user aborted (or the application quit)

    // ---- entry points ----
    // Compiles the source for a program slot (0 to 63). Text in memory is Unicode; a
    // caller holding bytes in another encoding converts them first. While a compilation
    // runs (the progress window lets the event loop run), a second one is refused: a call
    // on the same object does nothing; on another object its results are discarded and
    // mCompileAbort is set, so it is never sent.
    void CompileCheck(int32_t slot, const QString &source);
    void CompileExecute(const QString &source);

    // Where progress goes: the progress window by default (which needs the application
    // object), nullptr for none.
    void setProgress(CompileProgress *progress) { mProgress = progress; }
    static bool isCompiling() { return sRunning > 0; }

    // ---- program lines (ProgramCode, read by the controller link) ----
    const QList<QByteArray> &lineCode() const override { return mLineCode; }
    QByteArray TERMINATED() override;
    bool aborted() const override { return mCompileAbort; }
    QByteArray HEADER() const;

    // ---- operands and helpers ----
    QByteArray GetData() const;
    int32_t GetValue() const;
    void SetErrCmt(const QString &text, int32_t kind);
    static int32_t MinMax(int32_t a, int32_t b, int32_t c);
    QByteArray GetAngle(int32_t value, bool signed_) const;
    QByteArray GetAngle(QByteArrayView operand);
    QByteArray GetAngleHome(int32_t value) const;
    int32_t FindLabelLine(QByteArrayView label);
    QByteArray GetVNR(QByteArrayView operand, QByteArrayView templ);
    QByteArray GetOperator(QByteArrayView op) const;
    bool CheckVNR(QByteArrayView operand);

    // ---- progress ----
    void PrgMsg(const QString &text);
    void PrgMsg(const QString &text, int32_t value);
    bool PrgAbort();

    // ---- localized progress texts ----
    static QString kConvertToUTF8();
    static QString kInitialize();
    static QString kReplaceLineEnding();
    static QString kReplaceSpaceTAB();
    static QString kSplitLine();
    static QString kSetDefaultHomePosData();
    static QString kCheckLabelComment();

private:
    void CompileInit();
    void CompileMe();
    void dispatch(QByteArrayView line);

    // Statement generators: each compiles the line at mLine into mLineCode[mLine].
    void Cmd_HOMEPOS();
    void Cmd_WAIT();
    void Cmd_LABEL();
    void Cmd_CALL();
    void Cmd_COMMENT();
    void Cmd_EMPTY();
    void Cmd_RETURN();
    void Cmd_POWER();
    void Cmd_SOUND();
    void Cmd_TORQUESET();
    void Cmd_MOTORSPEED();
    void Cmd_MOVE();
    void Cmd_JUMP();
    void Cmd_JUMPIF();
    void Cmd_HOMESET();
    void Cmd_INPUTD();
    void Cmd_INPUTADC();
    void Cmd_FJUMP();
    void Cmd_GETSVSTATUS();
    void Cmd_SVREAD();
    void Cmd_SDREAD();
    void Cmd_SDWRITE();
    void Cmd_IRTX();
    void Cmd_MotionCall();
    void Cmd_SUBST();

    // Stores the current line's code line: header, statement bytes, CR LF.
    void putCode(QByteArrayView statement);
    QByteArrayView currentLine() const;
    // GetData() without the copy: a view into the current line, valid while it compiles.
    QByteArrayView dataView() const;
    void scanHomeSet(QByteArrayView line);
    int32_t jumpTarget(QByteArrayView label);
    int32_t inputDestination(int32_t warnAbove);
    bool checkOperandOrReport(QByteArrayView operand);
    void putMoveLimitsFor(int servo, int64_t &lower, int64_t &upper) const;
    void appendAngle(QByteArray &code, int32_t value, bool signed_) const;
    void appendAngle(QByteArray &code, QByteArrayView operand);

    // The out-of-range settings MOVE( checks against, taken from the preferences when a
    // compilation starts: the switch and each servo's caution minimum and maximum.
    struct ServoLimits {
        bool errorOutOfRange = false;
        std::array<int32_t, kServoCount> cautionMin{};
        std::array<int32_t, kServoCount> cautionMax{};
    };

    CompileProgress *mProgress = nullptr;
    ServoLimits mLimits;
    bool mCompiling = false;
    // Upper-cased label name -> first line defining it; built on first use per compilation.
    QHash<QByteArray, int32_t> mLabels;
    bool mLabelsBuilt = false;

    static int sRunning;
};
