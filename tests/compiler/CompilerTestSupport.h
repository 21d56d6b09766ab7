#pragma once
// Shared helpers of the compiler tests: expected program lines written out byte by byte,
// a fixture with known home positions and no progress window, and a progress recorder.

#include "board/CMDModule.h"
#include "compiler/CompileProgress.h"
#include "compiler/ProgClass.h"
#include "robotdata/PreferModule.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <ostream>

namespace compilertest {

inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}

// The two-byte position code of 0..3000, and the signed and keep forms of MOVE.
inline QByteArray pos(int v)
{
    return bytes({128 + v / 128, 128 + v % 128});
}
inline QByteArray spos(int v)
{
    return (v < 0 ? QByteArray("-") : QByteArray("+")) + pos(v < 0 ? -v : v);
}
inline QByteArray keep()
{
    return bytes({'X', 128, 128});
}

inline QByteArray header(int line, int slot = 2)
{
    return "*C01CW0" + QByteArray(1, char(48 + slot)) + QByteArray::number(line, 16).toUpper().rightJustified(6, '0');
}
inline QByteArray codeLine(int line, const QByteArray &statement, int slot = 2)
{
    return header(line, slot) + statement + "\r\n";
}
inline QByteArray endLine(int line, int slot = 2)
{
    return codeLine(line, bytes({22}), slot);
}

struct Diag {
    int kind;
    QString text;
    bool operator==(const Diag &o) const { return kind == o.kind && text == o.text; }
};
inline void PrintTo(const Diag &d, std::ostream *os)
{
    *os << "{" << d.kind << ", \"" << d.text.toStdString() << "\"}";
}

// The diagnostics of one line, in the order recorded.
inline QList<Diag> diagsOf(const ProgClass &p, int line)
{
    QList<Diag> out;
    for (const ErrCmtClass &e : p.mErrCmt)
        if (e.mLine == line)
            out.append({e.mType, e.mCmt});
    return out;
}
inline QList<Diag> allDiags(const ProgClass &p)
{
    QList<Diag> out;
    for (const ErrCmtClass &e : p.mErrCmt)
        out.append({e.mType, e.mCmt});
    return out;
}

constexpr int W = 0;  // warning
constexpr int E = 1;  // error

// Records what a compilation reports and can ask for an abort at a chosen message.
class RecordingProgress : public CompileProgress {
public:
    QString title;
    QStringList messages;
    QList<int> values;
    int maximum = -1;
    int starts = 0;
    int closes = 0;
    bool abort = false;
    std::function<void(const QString &, int)> onMessage;

    void Start(const QString &t) override
    {
        ++starts;
        title = t;
        abort = false;
    }
    void SetMsg(const QString &text) override { message(text, -1); }
    void SetMsg(const QString &text, int32_t value) override { message(text, value); }
    void SetMaximum(int32_t m) override { maximum = m; }
    bool AbortRequested() const override { return abort; }
    void DoClose() override { ++closes; }

private:
    void message(const QString &text, int value)
    {
        messages.append(text);
        values.append(value);
        if (onMessage)
            onMessage(text, value);
    }
};

// Known homes (1500 everywhere unless a test changes them), limits off, no window.
class CompilerTest : public ::testing::Test {
protected:
    ProgClass prog;

    void SetUp() override
    {
        CMDModule::Initilize();
        CMDModule::gHm.fill(1500);
        limitsOff();
        prog.setProgress(nullptr);
    }
    void TearDown() override { limitsOff(); }

    static void limitsOff()
    {
        PreferModule::gServoErrorOutOfRange = false;
        PreferModule::gServoMaxMinAngle[0].fill(0);
        PreferModule::gServoMaxMinAngle[3].fill(3000);
    }

    ProgClass &compile(const QString &source, int slot = 2)
    {
        prog.CompileCheck(slot, source);
        return prog;
    }
};

} // namespace compilertest
