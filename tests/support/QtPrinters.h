#pragma once
// Readable failure messages for Qt values in GoogleTest assertions (included into every
// test source by the build).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// Frames are binary: printable bytes as they are, every other byte as <n>.
inline void PrintTo(const QByteArray &data, std::ostream *os)
{
    *os << '"';
    for (char c : data) {
        const int b = static_cast<unsigned char>(c);
        if (b >= 32 && b < 127)
            *os << char(b);
        else
            *os << '<' << b << '>';
    }
    *os << "\" (" << data.size() << " bytes)";
}
