/*
 * Keeps one value in three forms, an integer, its decimal text and its two-byte code, and each
 * setter rebuilds all three from the one it is given.
 */
#include "robotstate/AngleClass.h"

AngleClass::AngleClass(int32_t value)
{
    SetDeg(value);
}

AngleClass::AngleClass(const QByteArray &code)
{
    SetHL(code);
}

void AngleClass::SetDeg(int32_t value)
{
    mDv = value;
    mDs = QString::number(value);
    // For example, -200 gives q = -1 and r = -72, so the bytes are 127 and 56. SetHL decodes them
    // as (127-128)*128 + (56-128) = -200.
    const int32_t q = value / 128;  // C++ division truncates toward zero
    const int32_t r = value - 128 * q;
    mHv = uint8_t((128 + q) & 0xFF);
    mLv = uint8_t((128 + r) & 0xFF);
    mHs = QByteArray(1, char(mHv));
    mLs = QByteArray(1, char(mLv));
}

void AngleClass::SetHL(const QByteArray &code)
{
    mHs = code.left(1);
    mLs = code.mid(1, 1);
    mHv = mHs.isEmpty() ? 128 : uint8_t(mHs[0]);
    mLv = mLs.isEmpty() ? 128 : uint8_t(mLs[0]);
    mDv = (int32_t(mHv) - 128) * 128 + (int32_t(mLv) - 128);
    mDs = QString::number(mDv);
}
