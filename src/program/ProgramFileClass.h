#pragma once
// One program of the program library: its text file in the "Program" folder, the name and
// note shown in the list, and the home flag. Also the program list file "ProgramList.TXT"
// that keeps the library between runs: the row count, the selected row, then one line per
// program with four fields joined by "<---////--->".

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class ProgramWindow;

class ProgramFileClass {
public:
    static constexpr char kSeparator[] = "<---////--->";

    // file: the program file's full path; home: "1", "true" or "yes" set the home flag.
    ProgramFileClass(const QString &file, const QString &displayName, const QString &home, const QString &note);

    QString mFile;        // full path of the program text file
    QStringList mData;    // kept empty

    // Kept as the list file holds them (see cleanField), whatever they were set from.
    QString DisplayName() const { return mDisplayName; }
    void DisplayName(const QString &name) { mDisplayName = cleanField(name); }
    QString Note() const { return mNote; }
    void Note(const QString &note) { mNote = cleanField(note); }
    QString Home() const { return mHome ? QStringLiteral("1") : QStringLiteral("0"); }
    void Home(const QString &text);

    QString NameNoExt() const;
    bool Open(ProgramWindow &window) const;
    bool Save(ProgramWindow &window) const;
    // The entry's line of the program list file (no line end). Line breaks and the field
    // separator inside the name or note are changed so the line keeps its four fields.
    QString WriteData() const;
    bool IsHome() const { return mHome; }
    void SetHome(bool home) { mHome = home; }
    // The file's modification date "YYYY/MM/DD" and time "HH:MM:SS"; "" when the file is gone.
    QString ModificationDate() const;
    QString ModificationTime() const;

    // What a name or note may hold in the list file: line breaks and other control
    // characters become blanks and the separator is broken up.
    static QString cleanField(const QString &text);

private:
    QString mDisplayName;
    QString mNote;
    bool mHome = false;
};

using ProgramFilePtr = std::shared_ptr<ProgramFileClass>;

namespace ProgramList {

inline constexpr char kFileName[] = "ProgramList.TXT";

// One program list line as read; the file field is a plain file name.
struct Line {
    QString file;
    QString displayName;
    QString home;
    QString note;
};

struct Contents {
    // The bytes are no program list (neither UTF-8 nor Shift_JIS text, a NUL in them, or a
    // first line that is not a number): nothing below was read and the file must be kept.
    bool damaged = false;
    int32_t count = 0;      // line 1
    int32_t selected = -1;  // line 2
    QList<Line> lines;      // the usable lines among the promised ones, in order
};

// A name that stays inside its folder: not empty, no "/" or "\", not "." or "..".
bool isPlainFileName(const QString &name);

// The leading decimal number of a line (with an optional sign); 0 without one.
int32_t leadingNumber(const QString &text);

// Reads the list file's bytes (UTF-8, or Shift_JIS as older lists hold it; CR, LF or CR LF
// line ends). A line with fewer than four fields keeps its row with the missing fields
// empty; a line whose file field is not a plain file name is left out. An empty file is an
// empty list.
Contents parse(const QByteArray &bytes);

// The list file's bytes: the count, the selected index and one line per entry, LF after each.
QByteArray write(const QList<ProgramFilePtr> &entries, int32_t selected);

} // namespace ProgramList
