#pragma once
// What a user may type or paste into a name, note or cell, and what the list files keep of
// it: every control character (CR LF too) as a blank, and text that has no Shift_JIS form
// as it is.

#include <QList>
#include <QString>

struct TypedName {
    QString typed;
    QString kept;
};

inline QList<TypedName> typedNamesWithControlCharacters()
{
    QList<TypedName> cases;
    for (char16_t c = 0; c < 0x20; ++c)
        cases.append({QStringLiteral("a") + QChar(c) + QStringLiteral("b"), QStringLiteral("a b")});
    cases.append({QStringLiteral("a\r\nb"), QStringLiteral("a b")});
    cases.append({QStringLiteral("\r\n\r\n"), QStringLiteral("  ")});
    const QString other = QString::fromUtf8("\xF0\x9F\x99\x82 \xC2\xA9");  // no Shift_JIS form
    cases.append({other, other});
    return cases;
}
