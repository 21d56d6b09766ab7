#pragma once
// @file Diagnostic texts put together in one buffer. A diagnostic may quote a whole
// operand or line, which in a pasted program can be megabytes long; a chain of QString
// "+" makes a fresh copy of that text at every step, where this makes one.

#include <QByteArrayView>
#include <QString>
#include <cstring>

namespace ProgMessage {

// An upper bound of the part's length in UTF-16 units (UTF-8 never has fewer bytes).
inline qsizetype partLength(const QString &s) { return s.size(); }
inline qsizetype partLength(const char *s) { return qsizetype(std::strlen(s)); }
inline qsizetype partLength(QByteArrayView s) { return s.size(); }
inline qsizetype partLength(const QByteArray &s) { return s.size(); }

// Byte parts are UTF-8, as QString's own "+" with a char pointer reads them.
inline void appendPart(QString &out, const QString &s) { out.append(s); }
inline void appendPart(QString &out, const char *s) { out.append(QString::fromUtf8(s)); }
inline void appendPart(QString &out, QByteArrayView s) { out.append(QString::fromUtf8(s.data(), s.size())); }
inline void appendPart(QString &out, const QByteArray &s) { appendPart(out, QByteArrayView(s)); }

template <typename... Parts>
QString concat(const Parts &...parts)
{
    QString out;
    out.reserve((qsizetype(0) + ... + partLength(parts)));
    (appendPart(out, parts), ...);
    return out;
}

} // namespace ProgMessage
