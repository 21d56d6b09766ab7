#pragma once
// The transfer list of one SD card: for each board program slot 5 to 63 the name and note of
// the program last transferred into it and its infrared remote code, and the text file it is
// kept in ("Transfer001.TXT" for card 1). Version 2 files give each row six lines (name, note,
// code, three empty lines), version 1 files three; both are read.

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

namespace TransferList {

constexpr int kFirstSlot = 5;
constexpr int kRowCount = 59;  // slots 5 to 63
constexpr int kVersion = 2;
inline const char *const kMarker = "ZorvaneSDDataListFile";

struct Row {
    QString name;
    QString note;
    QString ir;  // as shown: "XXXX XXXX", or empty
    bool operator==(const Row &) const = default;
};

// "Transfer" + the card number in three digits + ".TXT".
QString fileName(int32_t sdCard);
// The name an export proposes: "SDDataList" + the card number in two digits + ".TXT".
QString exportName(int32_t sdCard);

// What a cell may hold in the file, where each cell is one line: line breaks and other
// control characters become blanks.
QString cleanCell(const QString &text);

// The whole file, header and all rows, one LF after each line, each cell cleaned so that
// it stays one line.
QByteArray encode(const QList<Row> &rows);

struct Parsed {
    bool text = true;     // false: the bytes are neither UTF-8 nor Shift_JIS text (nothing was read)
    QString versionLine;
    QString marker;       // line 2
    int version = 0;      // the number after "ver="; 0 without it
    QList<Row> rows;      // the rows the file has lines for (the last one may be partial)
    bool lastRowPartial = false;
};
// Reads a file's text (UTF-8, or Shift_JIS as older lists hold it); lines may end in CR, LF
// or CR LF.
Parsed decode(const QByteArray &bytes);

// Why a file cannot be taken as a transfer list of this program ("" when it can): not text,
// not a transfer list, a newer format, or (requireAllRows) a row count other than 59.
QString problem(const Parsed &parsed, bool requireAllRows);

// A learned code as the list shows it: its first four characters, a blank, the next four.
QString irCell(const QString &code);
// A code the board can take: exactly eight hexadecimal digits.
bool isBoardCode(const QString &code);
// The eight characters a cell sends to the board: its blanks removed, "00000000" when empty.
// False when the cell holds anything else than eight hexadecimal digits.
bool boardCode(const QString &cell, QByteArray &code);

} // namespace TransferList
