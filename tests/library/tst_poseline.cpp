// Pose-line helpers: fields, rewrites to the 28-field form, duration texts, line splitting,
// the cleaning of names and notes, and the list separator.

#include "library/PoseLine.h"
#include "LibraryTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace PoseLine;

TEST(PoseLine, RewritesBringAnyLineToTwentyEightFields)
{
    const QByteArray full = LibraryTest::poseLine("A");
    // Two extra fields past the 28th, which the rewrite must cut.
    QByteArray thirty = full + "x\ty\t";
    QByteArray twenty;
    // Fields 1 to 20, each closed by a tab. Writing field 28 adds fields 21 to 27 empty (seven
    // tabs), then the value and its tab.
    for (int i = 1; i <= 20; ++i)
        twenty += QByteArray::number(i) + "\t";
    struct Row {
        const char *what;
        QByteArray line;
        int field;
        QByteArray value;
        QByteArray expected;
    } rows[] = {
        {"empty line, name", "", 3, "A", "\t\tA" + QByteArray(26, '\t')},
        {"name only", full, 3, "B", LibraryTest::poseLine("B")},
        {"surplus fields cut", thirty, 3, "A", full},
        {"missing fields padded", twenty, 28, "0.5", twenty + QByteArray(7, '\t') + "0.5\t"},
        {"first servo", full, 4, "-35", "1\tP\tA\t-35\t" + full.mid(8)},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        const QByteArray out = withField(r.line, r.field, r.value);
        EXPECT_EQ(out, r.expected);
        // Every field, the last one too, ends with a tab, so 28 tabs mean exactly 28 fields.
        EXPECT_EQ(out.count('\t'), 28);
    }
}

TEST(PoseLine, FieldsReadAsEmptyPastTheEnd)
{
    // Fields count from 1; field 0 and fields past the end read as empty.
    EXPECT_EQ(field("1\tP\tA", 3), "A");
    EXPECT_EQ(field("1\tP\tA", 4), "");
    EXPECT_EQ(field("1\tP\tA", 0), "");
    // Splitting a 28-tab line at its tabs leaves an empty 29th piece after the last tab.
    EXPECT_EQ(fields(LibraryTest::poseLine("A")).size(), 29);
}

TEST(PoseLine, DurationTextsReadBackAsTheSameNumber)
{
    struct Row {
        double seconds;
        const char *text;
    } rows[] = {{1, "1"}, {0.5, "0.5"}, {0.57, "0.57"}, {-0.5, "-0.5"}, {0, "0"},
                {1.0 / 3, "0.3333333333333333"}, {1234567.25, "1234567.25"}, {1e-7, "0.0000001"}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(durationText(r.seconds), r.text);
    }
    // As a double, 0.1 + 0.2 is 0.30000000000000004, and the cell text rounds it to 0.3.
    // durationText above keeps every digit needed to read back the same number and never uses
    // exponent form.
    EXPECT_EQ(durationCellText(0.1 + 0.2), "0.3");
    EXPECT_EQ(durationCellText(1.5), "1.5");
}

TEST(PoseLine, MotionLinesAcceptEveryLineEndAndDropEmptyLines)
{
    const QList<QByteArray> expected{"a", "b", "c"};
    EXPECT_EQ(motionLines("a\r\nb\r\nc\r\n"), expected);
    EXPECT_EQ(motionLines("a\nb\n\nc"), expected);
    EXPECT_EQ(motionLines("a\rb\r\rc\r"), expected);
    EXPECT_EQ(motionLines("\r\n\n"), QList<QByteArray>{});
    EXPECT_EQ(motionLines(" \t"), QList<QByteArray>{" \t"});  // blanks are not an empty line
    // Each lone \n, each lone \r and each \r\n becomes \r\n.
    EXPECT_EQ(withCrlf("a\nb\rc\r\nd"), "a\r\nb\r\nc\r\nd");
}

TEST(PoseLine, NamesLoseWhatWouldBreakALineOrAList)
{
    struct Row {
        QByteArray in;
        QByteArray out;
    } rows[] = {
        {"Walk", "Walk"},
        {"a\tb", "a b"},
        {"two\r\nlines", "two  lines"},
        {"x<-- / -->y", "x<--/-->y"},
        {"x<--\t/\t-->y", "x<--/-->y"},  // blanks made of tabs complete no separator
        {"a,b", "a,b"},                  // commas stay
        {"歩く", "歩く"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.in.toStdString());
        // A tab or a line break becomes a space, and the separator loses its spaces, so a name can
        // split neither a line nor a list.
        EXPECT_EQ(cleanName(r.in), r.out);
    }
}

TEST(PoseLine, ListFieldsSplitAtTheSeparatorOnly)
{
    // A trailing separator yields an empty last field, and an empty text yields one empty field.
    EXPECT_EQ(splitFields("a<-- / -->b<-- / -->"), (QList<QByteArray>{"a", "b", ""}));
    // Without its spaces the separator is plain text.
    EXPECT_EQ(splitFields("a<--/-->b"), (QList<QByteArray>{"a<--/-->b"}));
    EXPECT_EQ(splitFields(""), (QList<QByteArray>{""}));
    EXPECT_EQ(joinFields({"a", "", "c"}), "a<-- / --><-- / -->c");
}

} // namespace
