// The transfer list file: its bytes, both versions, line ends, damaged and foreign files,
// and the infrared cells.

#include "program/TransferList.h"
#include "TypedNames.h"

#include <gtest/gtest.h>

using namespace TransferList;

namespace {

// kRowCount empty rows with three filled: full cells in slot 0, a non-ASCII name in slot 2, and
// the last slot, 58.
QList<Row> sampleRows()
{
    QList<Row> rows(kRowCount);
    rows[0] = {"Walk", "forward", "1234 ABCD"};
    rows[2] = {"挨拶", "", ""};
    rows[58] = {"Last", "slot 63", "00FF 00FF"};
    return rows;
}

QByteArray v1Text(const QList<Row> &rows, const char *eol)
{
    // Builds a version-1 file by hand: four header lines, then three lines per row (name, note,
    // IR), each ended with the chosen line end.
    QByteArray out = QByteArray("ver=000001") + eol + kMarker + eol + "DataName=Default" + eol + "ItemNum=59" + eol;
    for (const Row &r : rows)
        out += r.name.toUtf8() + eol + r.note.toUtf8() + eol + r.ir.toUtf8() + eol;
    return out;
}

} // namespace

TEST(TransferListFile, WritesTheHeaderAndSixLinesPerRow)
{
    // Version 2 writes LF line ends and six lines per row, the three cells followed by three empty
    // lines.
    const QByteArray bytes = encode(sampleRows());
    QByteArray expected = "ver=000002\nZorvaneSDDataListFile\nDataName=Default\nItemNum=59\n"
                          "Walk\nforward\n1234 ABCD\n\n\n\n"
                          "\n\n\n\n\n\n"
                          "\xE6\x8C\xA8\xE6\x8B\xB6\n\n\n\n\n\n";
    for (int r = 3; r < 58; ++r)
        expected += "\n\n\n\n\n\n";
    expected += "Last\nslot 63\n00FF 00FF\n\n\n\n";
    EXPECT_EQ(bytes, expected);
    // 4 header lines plus 59 × 6 = 354 row lines.
    EXPECT_EQ(bytes.count('\n'), 4 + 59 * 6);  // 358 lines
}

TEST(TransferListFile, ReadsBothVersionsUnderAnyLineEnd)
{
    const QList<Row> rows = sampleRows();
    struct Case {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"version 2 as written", encode(rows)},
        {"version 1, LF", v1Text(rows, "\n")},
        {"version 1, CR", v1Text(rows, "\r")},
        {"version 1, CR LF", v1Text(rows, "\r\n")},
        {"version 2, CR LF", encode(rows).replace("\n", "\r\n")},
        {"version 2 without the last empty lines", encode(rows).chopped(3)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gives back the same rows, no partial last row and no problem.
        const Parsed p = decode(c.bytes);
        EXPECT_EQ(p.marker, kMarker);
        EXPECT_EQ(p.rows, rows);
        EXPECT_FALSE(p.lastRowPartial);
        EXPECT_EQ(problem(p, true), "");
    }
    // No "ver=" reads as version 0: three lines per row.
    QByteArray noVersion = v1Text(rows, "\n");
    // Leaves no "ver=" line in the header.
    noVersion.replace("ver=000001", "version one");
    EXPECT_EQ(decode(noVersion).version, 0);
    EXPECT_EQ(decode(noVersion).rows, rows);
}

TEST(TransferListFile, DamagedAndForeignFilesAreNamed)
{
    const QList<Row> rows = sampleRows();
    QByteArray newer = encode(rows);
    newer.replace("ver=000002", "ver=000003");
    const QByteArray shortList = v1Text(rows.mid(0, 58), "\n");
    const QByteArray longList = v1Text(rows + QList<Row>{{"extra", "", ""}}, "\n");
    // Cuts the last row's note and IR lines, leaving only its name, so slot 59 is incomplete.
    const QByteArray partial = v1Text(rows, "\n").chopped(QByteArray("00FF 00FF\n").size() + QByteArray("slot 63\n").size());
    struct Case {
        const char *what;
        QByteArray bytes;
        const char *says;
    } cases[] = {
        {"another kind of file", "ver=000002\nSomethingElse\nx\ny\n", "not a transfer list"},
        {"empty", "", "not a transfer list"},
        {"a newer format", newer, "newer version"},
        {"58 slots", shortList, "58 complete slots instead of 59"},
        {"60 slots", longList, "more than 59"},
        {"a cut-off last slot", partial, "58 complete slots instead of 59"},
        {"binary", QByteArray("ver=000002\n\x00\x01\xff\n", 15), "not a transfer list"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Only part of the message is matched.
        EXPECT_TRUE(problem(decode(c.bytes), true).contains(QLatin1String(c.says))) << problem(decode(c.bytes), true).toStdString();
    }
    // The card's own file is read as far as it goes.
    EXPECT_EQ(problem(decode(shortList), false), "");
    // With false, the 58 slots read keep their places.
    EXPECT_EQ(decode(shortList).rows, rows.mid(0, 58));
}

TEST(TransferListFile, LineBreaksInCellsNeverShiftTheSlots)
{
    QList<Row> rows = sampleRows();
    // Cells holding LF, CR LF and a lone CR.
    rows[1] = {"two\nlines", "a\r\nb\rc", "0102 0304"};
    const QByteArray bytes = encode(rows);
    // The line count is unchanged, so no break in a cell was written as a line end.
    EXPECT_EQ(bytes.count('\n'), 4 + 59 * 6);
    const Parsed back = decode(bytes);
    EXPECT_EQ(problem(back, true), "");  // an exported list imports again
    QList<Row> expected = sampleRows();
    // CR LF counts as one break, so "a\r\nb\rc" reads back as "a b c".
    expected[1] = {"two lines", "a b c", "0102 0304"};
    EXPECT_EQ(back.rows, expected);
    // Here CR LF and then LF are two breaks, so two blanks.
    EXPECT_EQ(cleanCell("x\r\n\ny"), "x  y");
}

TEST(TransferListFile, OlderShiftJisListsKeepTheirNames)
{
    // Swaps the UTF-8 name bytes for the Shift_JIS bytes; decode must still give back the same
    // name.
    QByteArray sjis = encode(sampleRows());
    sjis.replace("\xE6\x8C\xA8\xE6\x8B\xB6", "\x88\xa5\x8e\x41");  // 挨拶 in Shift_JIS
    const Parsed p = decode(sjis);
    EXPECT_EQ(problem(p, true), "");
    EXPECT_EQ(p.rows, sampleRows());
}

TEST(TransferListFile, NamesAndInfraredCells)
{
    // Transfer names pad the number to three digits, export names to two.
    EXPECT_EQ(fileName(1), "Transfer001.TXT");
    EXPECT_EQ(fileName(10), "Transfer010.TXT");
    EXPECT_EQ(fileName(0), "Transfer000.TXT");
    EXPECT_EQ(exportName(1), "SDDataList01.TXT");
    EXPECT_EQ(exportName(10), "SDDataList10.TXT");
    // irCell puts a space after the first four characters.
    EXPECT_EQ(irCell("1234ABCD"), "1234 ABCD");

    const struct {
        const char *cell;
        bool ok;
        const char *code;
    } cases[] = {
        {"", true, "00000000"},        {"1234 ABCD", true, "1234ABCD"}, {"12 34 AB CD", true, "1234ABCD"},
        {"   ", true, "00000000"},     {"1234 ABC", false, ""},         {"1234 ABCDE", false, ""},
        {"12G4 ABCD", false, ""},      {"1234\tABCD", false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cell);
        QByteArray code;
        EXPECT_EQ(boardCode(c.cell, code), c.ok);
        // The code is only checked when boardCode succeeds.
        if (c.ok) {
            EXPECT_EQ(code, c.code);
        }
    }
}

// Every control character (and CR LF, and text that has no Shift_JIS form) in a cell is
// written as a blank and read back as written: the list is never taken for damaged and every
// later slot keeps its cells.
TEST(TransferListFile, EveryControlCharacterRoundTrips)
{
    for (const TypedName &c : typedNamesWithControlCharacters()) {
        SCOPED_TRACE(c.typed.toUtf8().toHex().toStdString());
        // Each typed name comes with the text cleanCell keeps of it.
        EXPECT_EQ(cleanCell(c.typed), c.kept);
        QList<Row> rows = sampleRows();
        rows[1] = {c.typed, c.typed, "0102 0304"};
        const QByteArray bytes = encode(rows);
        const Parsed back = decode(bytes);
        EXPECT_EQ(problem(back, true), "");
        QList<Row> expected = sampleRows();
        expected[1] = {c.kept, c.kept, "0102 0304"};
        EXPECT_EQ(back.rows, expected);
        // Encoding the decoded rows gives the same bytes, so one cleaning pass is final.
        EXPECT_EQ(encode(back.rows), bytes);
    }
}
