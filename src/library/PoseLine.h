#pragma once
// The pose line and the motion text, the one form in which poses travel between the pose
// editor, the motion library, the clipboard and the MOVE( conversion.
//
// A pose line is UTF-8 bytes: 28 fields, each followed by one TAB: a number, "P", the pose
// name, the 24 servo positions relative to home and the duration in seconds. A motion text
// is pose lines, each followed by CR LF. Nothing is quoted or escaped, so names and notes
// are cleaned of the characters that would break a line or a list on the way in.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <cstdint>

namespace PoseLine {

constexpr int kFields = 28;
constexpr int kNameField = 3;
constexpr int kFirstServoField = 4;   // servo index s lives in field s + 4
constexpr int kDurationField = 28;
constexpr int kServos = 24;

inline constexpr char kTab = '\t';
inline constexpr char kCrlf[] = "\r\n";
// The field separator of the library files and of the motion clipboard type.
inline constexpr char kSeparator[] = "<-- / -->";

// The TAB-separated pieces of a line; a line of 28 full fields gives 29, the last empty.
QList<QByteArray> fields(QByteArrayView line);
// Field n (from 1), "" when the line has fewer.
QByteArray field(QByteArrayView line, int n);
// The line rebuilt from its fields 1 to 28 with field n replaced, each followed by TAB:
// surplus fields are dropped, missing ones come in empty.
QByteArray withField(QByteArrayView line, int n, QByteArrayView value);
// The same for a line held as bytes: a line that already holds the value comes back shared.
QByteArray withField(const QByteArray &line, int n, QByteArrayView value);

// The duration text written into field 28: plain decimal, "." as the decimal mark, no
// exponent, and as few digits as read back as the same number.
QByteArray durationText(double seconds);
// The duration a list cell shows: plain decimal with seven significant digits.
QByteArray durationCellText(double seconds);

// Every line end (CR LF, LF or CR) made CR LF.
QByteArray withCrlf(QByteArrayView text);
// The non-empty lines of a motion text, in order (CR LF, LF or CR end a line).
QList<QByteArray> motionLines(QByteArrayView text);

// A name or note as the files can hold it: every control character (below U+0020: TAB, CR
// and LF would break a pose line or a file line, NUL and the others a text file) becomes a
// blank, and the list separator loses its blanks ("<--/-->"), since it would shift every
// later field of a library line. Commas stay.
QByteArray cleanName(QByteArrayView text);

// Fields joined by the list separator, none before the first or after the last.
QByteArray joinFields(const QList<QByteArray> &items);
// The fields of a library line or clipboard payload; field n (from 0) is the text between
// separators n-1 and n, and the piece after the last separator is the last field.
QList<QByteArray> splitFields(QByteArrayView line);

} // namespace PoseLine
