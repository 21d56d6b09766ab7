// The line table: splitting, the three edit paths, line ends typed or deleted alone, bus
// messages, attributes across edits, and requests out of range.
#include "ModelFakes.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

class ProbeTable : public LineManager {
public:
    using LineManager::LineManager;
    using LineManager::RemoveLineSlice;
    using LineManager::currentInvisibleLines;
};

// A buffer, its table and a recorder of the table's messages. Edits go to the buffer first,
// then to the table, as the control does.
struct Doc {
    explicit Doc(const QString &text) : lines(buffer, 4), recorder(&lines)
    {
        buffer.setText(text);
        lines.setText(int32_t(text.size()));
        recorder.clear();
    }
    void replace(int32_t offset, int32_t length, const QString &text, bool markIndent = true)
    {
        buffer.replace(offset, length, text);
        lines.replace(offset, length, text, markIndent);
    }
    void check()
    {
        EXPECT_EQ(lines.checkInvariants(), QString());
        EXPECT_EQ(tableLines(lines), referenceLines(buffer.getText(0, buffer.Length())));
    }

    GapBuffer buffer;
    ProbeTable lines;
    MessageRecorder recorder;
};

TEST(LineManager, SplittingAndLineEnding)
{
    struct Case {
        const char16_t *text;
        std::vector<RefLine> lines;
        const char16_t *ending;
    } cases[] = {
        {u"", {{0, 0, 0}}, u"\r"},
        {u"abc", {{0, 3, 0}}, u"\r"},
        {u"abc\n", {{0, 4, 1}, {4, 0, 0}}, u"\n"},
        {u"a\r\nb\rc\n", {{0, 3, 2}, {3, 2, 1}, {5, 2, 1}, {7, 0, 0}}, u"\r\n"},
        {u"\r\r\n\n", {{0, 1, 1}, {1, 2, 2}, {3, 1, 1}, {4, 0, 0}}, u"\r"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        Doc d(text);
        EXPECT_EQ(tableLines(d.lines), c.lines);
        EXPECT_EQ(d.lines.lineEnding, QString::fromUtf16(c.ending));
        d.check();
    }
}

TEST(LineManager, SetTextAnnounces)
{
    GapBuffer b;
    LineManager lines(b, 4);
    MessageRecorder rec(&lines);
    b.setText(QStringLiteral("ab\ncdef\ng"));
    lines.setText(b.Length());
    // The longest line is reported once the lines exist, never half-way through the build
    // (a receiver reading that line then would find no table behind it).
    EXPECT_EQ(rec.summary(), QStringLiteral("2:0,3 1:3 3:1"));
    rec.clear();
    b.setText(QString());
    lines.setText(0);
    EXPECT_EQ(rec.summary(), QStringLiteral("2:0,1 1:1 3:-1"));
    EXPECT_EQ(lines.Count(), 1);
}

TEST(LineManager, OffsetLookups)
{
    Doc d(QStringLiteral("ab\ncd\r\nef"));
    struct Case {
        int32_t offset, line;
    } cases[] = {{0, 0}, {2, 0}, {3, 1}, {5, 1}, {6, 1}, {7, 2}, {9, 2}, {-1, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(d.lines.getLineNumberForOffset(c.offset, 0), c.line) << c.offset;
    GapBuffer empty;
    LineManager none(empty, 4);
    EXPECT_EQ(none.getLineNumberForOffset(0, 0), 0);
    EXPECT_EQ(none.getLineNumberForOffset(5, 0), -1);
    EXPECT_EQ(none.getLine(0), nullptr);
    EXPECT_EQ(d.lines.getLine(-1), nullptr);
    EXPECT_EQ(d.lines.getLine(3), nullptr);
    ASSERT_NE(d.lines.getLine(2), nullptr);
    EXPECT_EQ(d.lines.getLine(2)->Offset(), 7);
}

TEST(LineManager, TypingAndDeletingOneCharacter)
{
    Doc d(QStringLiteral("l0\nl1\nl2\nl3\nl4"));
    d.replace(4, 0, QStringLiteral("x"));
    EXPECT_EQ(d.recorder.summary(), QStringLiteral("2:1,1 3:1"));  // now the longest line
    auto line = d.lines.getLine(1);
    EXPECT_EQ(line->Length(), 4);
    EXPECT_TRUE(line->isDirty);
    EXPECT_EQ(d.lines.getLine(2)->Offset(), 7);
    EXPECT_EQ(d.lines.getLine(4)->Offset(), 13);
    d.check();

    d.recorder.clear();
    d.replace(4, 1, QString());
    EXPECT_EQ(d.recorder.summary(), QStringLiteral("2:1,1 3:0"));  // the longest shrank: rescanned
    EXPECT_EQ(d.lines.getLine(2)->Offset(), 6);
    d.check();
}

TEST(LineManager, ReturnAndPasteRebuildLines)
{
    Doc d(QStringLiteral("abcd\nef"));
    d.replace(2, 0, QStringLiteral("\n"));
    EXPECT_EQ(d.recorder.summary(), QStringLiteral("2:0,2 3:0 1:3"));
    d.check();

    Doc p(QStringLiteral("abcd\nef"));
    p.replace(2, 0, QStringLiteral("1\n2\n3"));
    EXPECT_EQ(p.lines.Count(), 4);
    p.check();
}

// Every line an edit makes holds changed text and carries the changed mark, the line that
// Return opens included; edits made without re-indentation (the indentation pass's own) mark
// no line they rebuild.
TEST(LineManager, LinesMadeByAnEditAreMarkedChanged)
{
    struct Case {
        const char *name;
        int32_t offset, length;
        const char16_t *text;
        bool markIndent;
        const char *dirty;  // one mark per line: D changed, - not
    } cases[] = {
        {"Return in the middle", 2, 0, u"\n", true, "DD-"},
        {"Return at the end of a line", 4, 0, u"\n", true, "DD-"},
        {"Return at the start of a line", 5, 0, u"\n", true, "-DD"},
        {"Return at the end of the text", 7, 0, u"\n", true, "-DD"},
        {"paste of three lines", 2, 0, u"1\n2\n3", true, "DDD-"},
        {"selection replaced in a line", 1, 2, u"xy", true, "D-"},
        {"two lines joined", 4, 1, u"", true, "D"},
        {"indentation pass", 0, 0, u"\t\t", false, "--"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Doc d(QStringLiteral("abcd\nef"));
        d.replace(c.offset, c.length, QString::fromUtf16(c.text), c.markIndent);
        QString marks;
        for (int32_t i = 0; i < d.lines.Count(); ++i)
            marks += d.lines.getLine(i)->isDirty ? QLatin1Char('D') : QLatin1Char('-');
        EXPECT_EQ(marks, QLatin1String(c.dirty));
        d.check();
    }
}

TEST(LineManager, RemovingLinesAndWholeText)
{
    Doc d(QStringLiteral("ab\ncd\nef"));
    d.replace(2, 1, QString());  // the LF ending line 0
    EXPECT_EQ(d.lines.Count(), 2);
    EXPECT_TRUE(d.recorder.summary().endsWith(QStringLiteral("1:2")));
    d.check();

    Doc w(QStringLiteral("ab\ncd"));
    w.replace(0, 5, QString());
    EXPECT_EQ(w.lines.Count(), 1);
    EXPECT_TRUE(w.recorder.summary().endsWith(QStringLiteral("1:1")));
    w.check();
}

// Line-end characters typed or deleted one at a time must split and join lines, never hide
// inside a line.
TEST(LineManager, LineEndsTypedOrDeletedAlone)
{
    struct Case {
        const char *name;
        const char16_t *text;
        int32_t offset, length;
        const char16_t *inserted;
    } cases[] = {
        {"LF typed into a CR LF document", u"ab\r\ncd\r\n", 1, 0, u"\n"},
        {"CR typed into an LF document", u"ab\ncd\n", 1, 0, u"\r"},
        {"CR of CR LF deleted", u"ab\r\ncd", 2, 1, u""},
        {"LF of CR LF deleted", u"ab\r\ncd", 3, 1, u""},
        {"letter typed between CR and LF", u"ab\r\ncd", 3, 0, u"x"},
        {"LF typed after a lone CR", u"ab\rcd", 3, 0, u"\n"},
        {"letter between CR and LF deleted", u"ab\rx\ncd", 3, 1, u""},
        {"CR typed before an LF line", u"ab\n\ncd", 3, 0, u"\r"},
        {"lone CR deleted", u"a\rb", 1, 1, u""},
        {"LF appended after final CR", u"ab\r", 3, 0, u"\n"},
        {"CR LF pair split by deleting inside a word run", u"x\ryy\nz", 2, 2, u""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Doc d(QString::fromUtf16(c.text));
        d.replace(c.offset, c.length, QString::fromUtf16(c.inserted));
        d.check();
    }
}

TEST(LineManager, EditsThatDoNotFitAreRefused)
{
    Doc d(QStringLiteral("ab\ncd"));
    d.lines.replace(-1, 0, QStringLiteral("x"), true);
    d.lines.replace(2, 9, QString(), true);
    d.lines.replace(0, -1, QString(), true);
    d.check();
    EXPECT_EQ(d.recorder.summary(), QString());

    // The buffer changed but the table was told something else: it follows the buffer.
    d.buffer.insert(0, QStringLiteral("z\n"));
    d.lines.replace(7, 0, QStringLiteral("q"), true);
    d.check();
}

TEST(LineManager, SymbolsRemovedSentOrQueued)
{
    FakeDefinition def;
    struct Case {
        int lines;
        bool queued;
    } cases[] = {{3, false}, {4, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines);
        QString text;
        for (int i = 0; i < c.lines; ++i)
            text += QStringLiteral("@s%1\n").arg(i);
        text.chop(1);
        Doc d(text);
        d.lines.getLine(1)->Highlight(&def, d.buffer, nullptr, 0);
        d.recorder.clear();
        d.lines.clear();
        EXPECT_EQ(d.recorder.entries.size(), c.queued ? 0u : 1u);
        EXPECT_EQ(MessageCenter::queuedMessageCount(), c.queued ? 1 : 0);
        for (int pass = 0; pass < 10 && d.recorder.entries.empty(); ++pass)
            QCoreApplication::processEvents();
        ASSERT_EQ(d.recorder.entries.size(), 1u);
        EXPECT_EQ(d.recorder.entries[0].code, 4);
        auto gone = d.recorder.entries[0].info2.value<TextLineListPtr>();
        ASSERT_TRUE(gone);
        EXPECT_EQ(gone->size(), 1u);
    }
    Doc none(QStringLiteral("a\nb\nc\nd\ne"));
    none.lines.clear();
    EXPECT_EQ(none.recorder.entries.size(), 0u);
    EXPECT_EQ(MessageCenter::queuedMessageCount(), 0);
}

TEST(LineManager, TypingInALineWithSymbolsAnnouncesThemGone)
{
    FakeDefinition def;
    Doc d(QStringLiteral("a\n@sym\nc"));
    d.lines.getLine(1)->Highlight(&def, d.buffer, nullptr, 0);
    d.replace(3, 0, QStringLiteral("x"));
    EXPECT_EQ(d.recorder.summary(), QStringLiteral("4 2:1,1 3:1"));  // and it is now the longest
}

TEST(LineManager, RemoveLineSliceBounds)
{
    Doc d(QStringLiteral("a\nb\nc\nd\ne"));
    d.lines.RemoveLineSlice(3, 3);
    EXPECT_EQ(d.lines.Count(), 5);
    // The slice's text joins the line before it; 0 as the end reaches the last line.
    d.lines.RemoveLineSlice(2, 0);
    EXPECT_EQ(d.lines.Count(), 2);
    EXPECT_EQ(d.lines.lineLength(1), 7);
    EXPECT_EQ(d.lines.checkInvariants().isEmpty(), false);  // "b\nc\nd\ne" is no longer one line
}

TEST(LineManager, LongestLine)
{
    Doc d(QStringLiteral("abc\nxyz\nq"));
    d.lines.rescanLengths();
    EXPECT_EQ(d.lines.LongestLineIdx(), 0);  // equally long: the first wins
    d.replace(9, 0, QStringLiteral("12345"));
    EXPECT_EQ(d.lines.LongestLineIdx(), 2);
    // Shrinking the longest line rescans.
    d.replace(13, 1, QString());
    d.replace(12, 1, QString());
    d.replace(11, 1, QString());
    EXPECT_EQ(d.lines.LongestLineIdx(), 0);
    EXPECT_EQ(d.lines.getLongestLine()->Offset(), 0);
}

TEST(LineManager, AttributesFollowLinesAcrossEdits)
{
    Doc d(QStringLiteral("ab\ncd\nef"));
    QImage icon(3, 3, QImage::Format_RGB32);
    d.lines.getLine(2)->icon(icon);
    auto attrs = d.lines.getAttributesOfLinesInRange(3, 5);  // lines 1 and 2
    ASSERT_EQ(attrs.size(), 2u);
    EXPECT_EQ(attrs[0], nullptr);  // a line that never had attributes
    EXPECT_EQ(attrs[1], d.lines.getLine(2)->getAttributes());
    EXPECT_EQ(d.lines.getAttributesOfLinesInRange(3, 3).size(), 2u);  // ends where line 2 starts

    d.replace(3, 5, QString());
    EXPECT_EQ(d.lines.Count(), 2);
    EXPECT_TRUE(d.lines.getLine(1)->icon().isNull());
    d.replace(3, 0, QStringLiteral("cd\nef"));
    d.lines.setAttributesOfLinesInRange(3, 5, attrs);
    EXPECT_EQ(d.lines.getLine(2)->icon().size(), icon.size());
    d.check();
}

// A line's attributes (its gutter icon) stay with the line's text when an edit rebuilds the
// lines around it, and go when that text and its line end are all removed.
TEST(LineManager, AttributesStayWithTheirTextThroughRebuilds)
{
    struct Case {
        const char *name;
        int32_t offset, length;
        const char16_t *text;
        const char *icons;  // per line after the edit: A or B, - for none
    } cases[] = {
        {"line 2 deleted from its start", 6, 3, u"", "--B-"},
        {"line 2 deleted from the end of line 1", 5, 3, u"", "--B-"},
        {"lines 1 and 2 deleted", 3, 6, u"", "-B-"},
        {"Return at the start of line 2", 6, 0, u"\n", "---AB-"},
        {"Return in line 2", 7, 0, u"\n", "--A-B-"},
        {"Return at the end of line 2", 8, 0, u"\n", "--A-B-"},
        {"two lines pasted at the start of line 2", 6, 0, u"x\ny", "---AB-"},
        {"text of line 2 replaced", 6, 2, u"zz", "--AB-"},
        {"lines 2 and 3 joined", 8, 1, u"", "--A-"},
        {"everything from line 3 on deleted", 9, 5, u"", "--A-"},
        {"whole text deleted", 0, 14, u"", "-"},
        {"removal ending where the shorter text ends", 6, 4, u"", "--B-"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Doc d(QStringLiteral("l0\nl1\nl2\nl3\nl4"));
        const TextLineAttributesPtr a = d.lines.getLine(2)->getAttributes();
        const TextLineAttributesPtr b = d.lines.getLine(3)->getAttributes();
        d.replace(c.offset, c.length, QString::fromUtf16(c.text));
        QString icons;
        for (int32_t i = 0; i < d.lines.Count(); ++i) {
            const TextLinePtr line = d.lines.lineIfMade(i);
            const TextLineAttributesPtr own = line ? line->getAttributes() : nullptr;
            icons += own == a ? QLatin1Char('A') : own == b ? QLatin1Char('B') : QLatin1Char('-');
        }
        EXPECT_EQ(icons, QLatin1String(c.icons));
        d.check();
    }
}

TEST(LineManager, DirtyMarksAndTabWidth)
{
    Doc d(QStringLiteral("ab\ncd"));
    d.replace(1, 0, QStringLiteral("x"));
    EXPECT_TRUE(d.lines.getLine(0)->isDirty);
    d.lines.clearDirtyLines();
    EXPECT_FALSE(d.lines.getLine(0)->isDirty);
    d.lines.TabWidth(2);
    EXPECT_EQ(d.lines.TabWidth(), 2);
    d.recorder.clear();
    d.lines.MarkAllLinesAsChanged();
    EXPECT_EQ(d.recorder.summary(), QStringLiteral("2:0,2"));
}

TEST(LineManager, LinesKeepTheirObjectOnSingleCharacterEdits)
{
    Doc d(QStringLiteral("ab\ncd"));
    auto before = d.lines.getLine(1);
    d.replace(4, 0, QStringLiteral("x"));
    EXPECT_EQ(d.lines.getLine(1), before);
    d.replace(4, 0, QStringLiteral("yz"));
    EXPECT_NE(d.lines.getLine(1), before);
}

TEST(LineManager, EmptyTableIgnoresEdits)
{
    GapBuffer b;
    LineManager lines(b, 4);
    b.insert(0, QStringLiteral("abc"));
    lines.replace(0, 0, QStringLiteral("abc"), true);
    EXPECT_EQ(lines.Count(), 0);
}

}  // namespace
