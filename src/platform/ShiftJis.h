#pragma once
// The one Shift_JIS codec of the program: program files, exported motions and every other
// Shift_JIS text go through it, so a file read and written again keeps its bytes.
//
// Bytes below 0x80 are ASCII both ways ("\" stays 0x5C, "~" stays 0x7E). Double-byte
// characters and half-width katakana use the JIS mapping in which 0x817C is U+2212 and
// 0x8160 is U+301C. Nothing is ever replaced silently: a byte sequence that forms no
// character, or a character with no Shift_JIS form, makes the conversion fail and names
// the place.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

namespace Platform::ShiftJis {

// Bytes to text. nullopt when some bytes form no character; *badOffset then holds the
// offset of the first such byte (a lead byte cut off by the end of the data included).
std::optional<QString> decode(QByteArrayView bytes, qsizetype *badOffset = nullptr);

// Text to bytes. nullopt when a character has no Shift_JIS form (the yen sign and the
// overline among them, since their bytes read back as "\" and "~"); *badIndex then holds
// the index of the first such character in text.
std::optional<QByteArray> encode(QStringView text, qsizetype *badIndex = nullptr);

// Whether the bytes decode without a fault.
bool isValid(QByteArrayView bytes);

// A sentence for the user about a failed decode or encode, naming line and column
// (counted from 1) of the place.
QString decodeFailure(QByteArrayView bytes, qsizetype badOffset);
QString encodeFailure(QStringView text, qsizetype badIndex);

} // namespace Platform::ShiftJis
