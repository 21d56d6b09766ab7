// The program library's files: the list file byte for byte, program files as Shift_JIS
// with their own line ends, and what happens with damaged or foreign input.

#include "program/ProgramFileClass.h"
#include "program/ProgramFiles.h"
#include "robotdata/QKModule.h"
#include "TypedNames.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as a marker, so it never compares equal to expected content,
// including empty content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// ASSERT_TRUE inside a void helper returns from the helper only, and the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

ProgramFilePtr entry(const QString &file, const QString &name, const QString &home, const QString &note)
{
    return std::make_shared<ProgramFileClass>(file, name, home, note);
}

} // namespace

TEST(ProgramListFile, WritesCountSelectionAndOneLinePerEntryByteForByte)
{
    const QList<ProgramFilePtr> entries{
        entry("/data/Program/20240102030405.TXT", "Zprogram0000", "0", ""),
        entry("/data/Program/20240102030406.TXT", "歩く", "yes", "前へ 3歩"),
    };
    // Each entry is written as its file name without the folder, then name, home and note, joined
    // by the separator, each line ending in LF and encoded as UTF-8; home "yes" is written as 1.
    const QByteArray expected = QByteArray("2\n1\n")
                                + "20240102030405.TXT<---////--->Zprogram0000<---////--->0<---////--->\n"
                                + QString("20240102030406.TXT<---////--->歩く<---////--->1<---////--->前へ 3歩\n").toUtf8();
    EXPECT_EQ(ProgramList::write(entries, 1), expected);
    // An empty list with no selection is just the two header lines: count 0 and selection -1.
    EXPECT_EQ(ProgramList::write({}, -1), QByteArray("0\n-1\n"));

    // What the writer writes, the reader reads back.
    const ProgramList::Contents back = ProgramList::parse(expected);
    EXPECT_EQ(back.count, 2);
    EXPECT_EQ(back.selected, 1);
    ASSERT_EQ(back.lines.size(), 2);
    EXPECT_EQ(back.lines[1].file, "20240102030406.TXT");
    EXPECT_EQ(back.lines[1].displayName, "歩く");
    EXPECT_EQ(back.lines[1].home, "1");
    EXPECT_EQ(back.lines[1].note, "前へ 3歩");
}

TEST(ProgramListFile, ReaderAcceptsEveryLineEndAndOldListsAndSkipsLinesItCannotUse)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        int count;
        int selected;
        QStringList files;
    };
    const QByteArray good = "a.TXT<---////--->A<---////--->0<---////--->";
    // Header numbers are read from their leading digits, so "1 rows" gives 1 and "0x" gives 0, and
    // a selection that is not a number gives 0. The count stays as written even where fewer lines
    // follow, and a line whose file name has a slash or is ".." is dropped without the list being
    // marked damaged.
    const Case cases[] = {
        {"CR LF", "1\r\n0\r\n" + good + "\r\n", 1, 0, {"a.TXT"}},
        {"lone CR", "1\r0\r" + good + "\r", 1, 0, {"a.TXT"}},
        {"no final line end", "1\n-1\n" + good, 1, -1, {"a.TXT"}},
        {"numbers with text after them", "1 rows\n0x\n" + good + "\n", 1, 0, {"a.TXT"}},
        {"selection not a number", "1\nnone\n" + good + "\n", 1, 0, {"a.TXT"}},
        {"more promised than present", "5\n0\n" + good + "\n", 5, 0, {"a.TXT"}},
        // A short line still names a program: its row stays, with the missing fields empty.
        {"too few fields", "3\n0\nb.TXT<---////--->B\nc.TXT\n" + good + "\n", 3, 0, {"b.TXT", "c.TXT", "a.TXT"}},
        {"paths that climb out", "4\n0\n../x.TXT<---////--->A<---////--->0<---////--->\n"
                                 "sub/x.TXT<---////--->A<---////--->0<---////--->\n"
                                 "..<---////--->A<---////--->0<---////--->\n" + good + "\n",
         4, 0, {"a.TXT"}},
        {"empty file", "", 0, -1, {}},
    };
    // No case here marks the list damaged, the empty file included; that is what sets these apart
    // from the next test's inputs.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramList::Contents got = ProgramList::parse(c.bytes);
        EXPECT_FALSE(got.damaged);
        EXPECT_EQ(got.count, c.count);
        EXPECT_EQ(got.selected, c.selected);
        QStringList files;
        for (const ProgramList::Line &l : got.lines)
            files << l.file;
        EXPECT_EQ(files, c.files);
    }

    // Missing trailing fields read back as empty strings, not as absent lines.
    const ProgramList::Contents shortLines = ProgramList::parse("2\n0\nb.TXT<---////--->B\nc.TXT\n");
    ASSERT_EQ(shortLines.lines.size(), 2);
    EXPECT_EQ(shortLines.lines[0].displayName, "B");
    EXPECT_EQ(shortLines.lines[0].home, "");
    EXPECT_EQ(shortLines.lines[0].note, "");
    EXPECT_EQ(shortLines.lines[1].displayName, "");

    // Older lists hold Shift_JIS names: read as such, not as replacement characters.
    const ProgramList::Contents sjis = ProgramList::parse("1\r\n0\r\na.TXT<---////--->\x95\xe0\x82\xad<---////--->1<---////--->"
                                                          "\x91\x4f\x82\xd6\r\n");
    // These name and note bytes are not the UTF-8 form of the expected text, so parse must take
    // the Shift_JIS reading for them.
    EXPECT_FALSE(sjis.damaged);
    ASSERT_EQ(sjis.lines.size(), 1);
    EXPECT_EQ(sjis.lines[0].displayName, QString::fromUtf8("歩く"));
    EXPECT_EQ(sjis.lines[0].note, QString::fromUtf8("前へ"));
}

TEST(ProgramListFile, FilesThatAreNoListAreDamagedNotEmpty)
{
    const QByteArray list = "1\n0\na.TXT<---////--->A<---////--->0<---////--->\n";
    // The UTF-16 bytes are the raw code units of the same list, two bytes per character in the
    // machine's byte order and without a byte-order mark; the next case puts one in front.
    QByteArray utf16(reinterpret_cast<const char *>(QString::fromLatin1(list).utf16()), list.size() * 2);
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"first line not a number", "many\nnone\n" + list},
        {"binary", QByteArray("\x00\xff\xfe\x01\x89PNG", 8)},
        {"UTF-16 with a byte-order mark", "\xff\xfe" + utf16},
        {"UTF-16 without one", utf16},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramList::Contents got = ProgramList::parse(c.bytes);
        // Unlike an empty file, these are marked damaged, and no line is taken from them.
        EXPECT_TRUE(got.damaged);
        EXPECT_TRUE(got.lines.isEmpty());
    }
}

TEST(ProgramListFile, NoteHoldingTheSeparatorReadsBackCutAtIt)
{
    // The fifth separator-delimited part ("b") is dropped; only four fields are read per line.
    const ProgramList::Contents got =
        ProgramList::parse("1\n0\nf.TXT<---////--->N<---////--->1<---////--->a<---////--->b\n");
    ASSERT_EQ(got.lines.size(), 1);
    EXPECT_EQ(got.lines[0].note, "a");
}

TEST(ProgramFileEntry, HomeTextsAndCleanFields)
{
    const struct {
        const char *text;
        bool home;
    } homes[] = {{"1", true}, {"true", true}, {"yes", true}, {"0", false}, {"no", false}, {"", false}, {"YES", false}};
    for (const auto &h : homes) {
        SCOPED_TRACE(h.text);
        ProgramFileClass e("/p/x.TXT", "n", h.text, "");
        EXPECT_EQ(e.IsHome(), h.home);
        EXPECT_EQ(e.Home(), h.home ? "1" : "0");
    }
    // Line breaks and the separator cannot break a list line apart.
    ProgramFileClass e("/p/x.TXT", "two\r\nlines", "0", "a<---////--->b\nc");
    const QString line = e.WriteData();
    EXPECT_EQ(line.count("<---////--->"), 3);
    EXPECT_FALSE(line.contains('\n'));
    EXPECT_FALSE(line.contains('\r'));
    const ProgramList::Contents back = ProgramList::parse("1\n0\n" + line.toUtf8() + "\n");
    ASSERT_EQ(back.lines.size(), 1);
    EXPECT_EQ(back.lines[0].displayName, "two lines");
    EXPECT_TRUE(back.lines[0].note.startsWith("a"));
    EXPECT_TRUE(back.lines[0].note.endsWith("b c"));
}

TEST(ProgramFileEntry, ModificationDateAndTimeOfTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("20120305090702.TXT");
    writeFile(path, "WAIT(1)\r\n");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2012, 3, 5), QTime(9, 7, 2)), QFileDevice::FileModificationTime));
    f.close();
    // The date is written with slashes and the time with colons, both zero-padded; NameNoExt drops
    // only ".TXT".
    ProgramFileClass e(path, "x", "0", "");
    EXPECT_EQ(e.ModificationDate(), "2012/03/05");
    EXPECT_EQ(e.ModificationTime(), "09:07:02");
    EXPECT_EQ(e.NameNoExt(), "20120305090702");
    QFile::remove(path);
    // After the file is removed both come back empty, so the values are read from the disk at each
    // call rather than kept from the first.
    EXPECT_EQ(e.ModificationDate(), "");
    EXPECT_EQ(e.ModificationTime(), "");
}

TEST(ProgramTextFiles, ShiftJisRoundTripKeepsTheEditorsLineEnds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.TXT");
    // Full-width blank, arrow, brackets, box line, minus sign, katakana; three kinds of line end.
    const QString text = QString::fromUtf8("\xe3\x80\x80\xe2\x86\x93\xef\xbc\x9c\xef\xbc\x9e\xe2\x94\x80\r\n"
                                           "\xe2\x88\x92;\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88\nMOVE(0)\r");
    const QByteArray expected("\x81\x40\x81\xab\x81\x83\x81\x84\x84\x9f\r\n"
                              "\x81\x7c;\x83\x65\x83\x58\x83\x67\nMOVE(0)\r");
    QString error;
    // Each line keeps its own end (CR LF, LF or a lone CR) in the written bytes, and reading gives
    // back the identical QString.
    ASSERT_TRUE(ProgramFiles::write(path, text, error)) << error.toStdString();
    EXPECT_EQ(readAll(path), expected);
    QString back;
    ASSERT_TRUE(ProgramFiles::read(path, back, error));
    EXPECT_EQ(back, text);
}

TEST(ProgramTextFiles, FailuresLeaveTheFileOnDiskAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.TXT");
    writeFile(path, "WAIT(1)\r\n");
    QString error;

    // A character with no Shift_JIS form.
    EXPECT_FALSE(ProgramFiles::write(path, QString::fromUtf8("MOVE(\xf0\x9f\x98\x80)"), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(path), "WAIT(1)\r\n");

    // A place that cannot hold the file (a folder stands there).
    error.clear();
    const QString blocked = dir.filePath("blocked.TXT");
    ASSERT_TRUE(QDir(dir.path()).mkdir("blocked.TXT"));
    EXPECT_FALSE(ProgramFiles::write(blocked, "WAIT(1)", error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    // A failed write leaves no temporary file beside the target: the folder holds only p.TXT.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"p.TXT"});  // no temporary left behind

    // Reading: bytes that are not Shift_JIS, a missing file, a folder.
    writeFile(dir.filePath("bad.TXT"), "WAIT(1)\r\n\x81\x20");
    QString text = "kept";
    error.clear();
    // A failed read names the file in its error and leaves the caller's text untouched.
    EXPECT_FALSE(ProgramFiles::read(dir.filePath("bad.TXT"), text, error));
    EXPECT_TRUE(error.contains("bad.TXT")) << error.toStdString();
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(ProgramFiles::read(dir.filePath("gone.TXT"), text, error));
    EXPECT_FALSE(ProgramFiles::read(blocked, text, error));
    EXPECT_EQ(text, "kept");
}

TEST(ProgramTextFiles, NewTimeNamedFilesNeverNameAnExistingFile)
{
    QTemporaryDir dir;
    // Files already named by the next few time names (a clock set back, another run).
    for (int s = 0; s < 4; ++s) {
        const QString name = QDateTime::currentDateTime().addSecs(s).toString("yyyyMMddHHmmss") + ".TXT";
        writeFile(dir.filePath(name), "old");
    }
    QSet<QString> seen;
    for (int i = 0; i < 3; ++i) {
        const QString path = ProgramFiles::newTimeNamedFile(dir.path());
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
        EXPECT_TRUE(QRegularExpression("^\\d{14}\\.TXT$").match(QFileInfo(path).fileName()).hasMatch());
        EXPECT_FALSE(seen.contains(path));
        seen.insert(path);
        writeFile(path, "new");
    }
    // Files not returned by the calls above must still hold "old": no call may overwrite one.
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
        if (!seen.contains(dir.filePath(name))) {
            EXPECT_EQ(readAll(dir.filePath(name)), "old");
        }
}

TEST(ProgramTextFiles, CopyIsByteForByte)
{
    QTemporaryDir dir;
    // The length is given because the bytes contain a NUL; the copy must keep it and the 0xFF
    // byte.
    const QByteArray bytes("\x83\x65\r\nWAIT(1)\n\x00\xff", 12);
    writeFile(dir.filePath("a.TXT"), bytes);
    QString error;
    ASSERT_TRUE(ProgramFiles::copy(dir.filePath("a.TXT"), dir.filePath("b.TXT"), error));
    EXPECT_EQ(readAll(dir.filePath("b.TXT")), bytes);
    // A missing source fails the copy and makes no target file.
    EXPECT_FALSE(ProgramFiles::copy(dir.filePath("missing.TXT"), dir.filePath("c.TXT"), error));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("c.TXT")));
}

// Every control character (and CR LF, and text that has no Shift_JIS form) in a name or note
// comes back from the list file as what the entry holds: the list is never taken for
// damaged, no entry is lost and the other fields stay in place.
TEST(ProgramListFile, EveryControlCharacterRoundTrips)
{
    QTemporaryDir dir;
    for (const TypedName &c : typedNamesWithControlCharacters()) {
        SCOPED_TRACE(c.typed.toUtf8().toHex().toStdString());
        const QString file = dir.filePath("20240102030405.TXT");
        const QList<ProgramFilePtr> entries{entry(file, c.typed, "1", c.typed + QStringLiteral("!")),
                                            entry(dir.filePath("20240102030406.TXT"), "next", "0", "n")};
        // The entry already shows the name as it will be written, so the list and the entry never
        // disagree.
        EXPECT_EQ(entries[0]->DisplayName(), c.kept);  // shown as it will be written
        const QByteArray bytes = ProgramList::write(entries, 1);
        // Two header lines plus two entry lines: a count of 4 shows that no control character in a
        // name or note became a line break.
        EXPECT_EQ(bytes.count('\n'), 4);
        const ProgramList::Contents back = ProgramList::parse(bytes);
        EXPECT_FALSE(back.damaged);
        ASSERT_EQ(back.lines.size(), 2);
        EXPECT_EQ(back.lines[0].displayName, c.kept);
        EXPECT_EQ(back.lines[0].home, "1");
        EXPECT_EQ(back.lines[0].note, c.kept + QStringLiteral("!"));
        EXPECT_EQ(back.lines[1].displayName, "next");
        EXPECT_EQ(back.selected, 1);
        // Read back and written again, the bytes are the same.
        ProgramFilePtr again = entry(file, back.lines[0].displayName, back.lines[0].home, back.lines[0].note);
        // Writing the parsed values again gives the same bytes, so repeated saves of the list stay
        // unchanged.
        EXPECT_EQ(ProgramList::write({again, entries[1]}, 1), bytes);
    }
}
