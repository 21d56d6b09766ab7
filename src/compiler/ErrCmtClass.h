#pragma once
// @file One diagnostic of a compilation: its text, the source line it belongs to (from 0)
// and its kind. Records are made only by ProgClass::SetErrCmt and never changed.

#include <QString>
#include <cstdint>

class ErrCmtClass {
public:
    static constexpr int32_t kWarning = 0;
    static constexpr int32_t kError = 1;

    ErrCmtClass(int32_t type, int32_t line, const QString &cmt)
        : mCmt(cmt), mLine(line), mType(type)
    {
    }

    QString mCmt;
    int32_t mLine = 0;
    int32_t mType = kWarning;
};
