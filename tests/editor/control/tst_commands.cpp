// A control whose text was never set, character scans, double clicks, Find, the next
// placeholder, Save and the small properties.
#include "FieldFixture.h"

#include "platform/Ui.h"

#include <QFile>
#include <QGuiApplication>
#include <QClipboard>
#include <QImage>
#include <QTemporaryDir>

namespace {

// Opens the scans and the click tests.
class ScanField : public TestField {
public:
    using CustomEditField::checkDoubleClick;
    using CustomEditField::IsAlpha;
    using CustomEditField::IsWhitespace;
    using CustomEditField::matchesRegex;
    using CustomEditField::nextAlpha;
    using CustomEditField::nextCharInSet;
    using CustomEditField::nextNonAlpha;
    using CustomEditField::nextNonWhitespace;
    using CustomEditField::previousAlpha;
    using CustomEditField::previousCharInSet;
    using CustomEditField::previousLineDelimiter;
    using CustomEditField::previousNonAlpha;
    using CustomEditField::previousNonWhitespace;
    using CustomEditField::Reverse;
    using CustomEditField::CurrentWord;
};

// Lets a test call the protected scans and click helpers on the fixture's field; ScanField
// declares no fields of its own, only using-declarations that make those members public.
ScanField &scan(TestField &f)
{
    return static_cast<ScanField &>(f);
}

// Counts pixels with a gray value under 128 inside area, with both edges included because QRect's
// right() and bottom() are inclusive; used only to tell painted text from an empty background.
int darkPixels(const QImage &image, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++n;
    return n;
}

}  // namespace

TEST_F(FieldTest, AControlWhoseTextWasNeverSetTakesTypedAndPastedLines)
{
    // A control whose text was never set still reports one line, and Return splits it into two.
    EXPECT_EQ(field->LineCount(), 1);
    type("ab");
    key(Qt::Key_Return);
    type("cd");
    EXPECT_EQ(field->LineCount(), 2);
    EXPECT_EQ(field->GetLine(1), "cd");
    const QImage shot = field->grab().toImage();
    // More than 10 dark pixels in the first two text lines show that the typed lines were actually
    // painted.
    EXPECT_GT(darkPixels(shot, QRect(0, 0, 100, field->TextHeight() * 2)), 10);

    // A second field that is built, sized and shown directly, so Paste acts on a visible control
    // whose text was never set.
    TestField other;
    other.resize(200, 100);
    other.show();
    QGuiApplication::clipboard()->setText("x\ry");
    other.Paste();
    EXPECT_EQ(other.LineCount(), 2);
    // The first line keeps its CR delimiter, so "x\ry" yields "x\r" and a last line "y" with no
    // delimiter.
    EXPECT_EQ(other.GetLine(0), "x\r");
}

TEST_F(FieldTest, ForwardScansSkipTheCharacterAtPosAndBackwardScansTheOneBefore)
{
    // Offsets: a0 b1 blanks 2-3 c4 d5 dot6 e7 f8 CR9 g10 h11, length 12. A forward scan skips the
    // character at pos and returns the offset of the first match, or the text length if none:
    // nextAlpha(1) skips b1 and the blanks, then stops at c4. A backward scan skips the character
    // before pos and returns the offset just after the match, or 0: previousAlpha(5) skips c4,
    // passes the blanks and stops after b1, giving 2.
    field->Text("ab  cd.ef\rgh");
    ScanField &f = scan(*field);
    struct Case {
        const char *name;
        int32_t got;
        int32_t expected;
    } cases[] = {
        {"nextNonAlpha from 0 finds the blank", f.nextNonAlpha(0), 2},
        {"nextNonAlpha from the last offset", f.nextNonAlpha(11), 12},
        {"nextAlpha from 1 skips the blanks", f.nextAlpha(1), 4},
        {"previousNonAlpha of 0", f.previousNonAlpha(0), 0},
        {"previousNonAlpha of 1", f.previousNonAlpha(1), 0},
        {"previousNonAlpha from the end", f.previousNonAlpha(12), 10},
        {"previousAlpha over the blanks", f.previousAlpha(5), 2},
        {"nextNonWhitespace to the end", f.nextNonWhitespace(1, -1), 4},
        {"nextNonWhitespace never past the limit", f.nextNonWhitespace(1, 3), 3},
        {"previousNonWhitespace", f.previousNonWhitespace(4), 2},
        {"nextCharInSet of a dot", f.nextCharInSet(0, "\\."), 6},
        {"previousCharInSet of a blank", f.previousCharInSet(6, " "), 4},
        {"previousLineDelimiter", f.previousLineDelimiter(12), 10},
        {"previousLineDelimiter on the first line", f.previousLineDelimiter(5), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;

    // With CR LF the line start after the LF is found.
    field->Text("ab\r\n  cd");
    // Offsets a0 b1 CR2 LF3 blank4; the line start is 4, after the LF, not 3 after the CR.
    EXPECT_EQ(f.previousLineDelimiter(7), 4);

    // Empty strings are neither alpha nor whitespace.
    EXPECT_FALSE(f.IsAlpha(QString()));
    EXPECT_FALSE(f.IsWhitespace(QString()));
    // One letter anywhere in the string is enough for IsAlpha, and Japanese characters count as
    // letters and as \w.
    EXPECT_TRUE(f.IsAlpha(QStringLiteral("+a")));
    EXPECT_TRUE(f.IsAlpha(QStringLiteral("あ")));
    EXPECT_TRUE(f.matchesRegex("\\w", QStringLiteral("歩")));
    EXPECT_EQ(f.Reverse(QString()), QString());
    EXPECT_EQ(f.Reverse("a"), "a");
    EXPECT_EQ(f.Reverse("abc"), "cba");
}

TEST_F(FieldTest, CurrentWordCoversADottedNameAroundTheCaret)
{
    field->Text("x = mod.member + 1");
    ScanField &f = scan(*field);
    // Offsets: mod at 4, the dot at 7, member at 8-13. Carets at the start, in the middle and just
    // past the end of the dotted name all give the whole name, while caret 15, after the blank,
    // gives an empty word.
    for (int32_t caret : {4, 8, 14}) {
        f.CaretPos(caret);
        TextSegmentPtr w = f.CurrentWord();
        EXPECT_EQ(field->Text(w->Offset(), w->Length()), "mod.member") << caret;
    }
    f.CaretPos(15);
    EXPECT_EQ(f.CurrentWord()->Length(), 0);
}

class DoubleClickTest : public FieldTest {
protected:
    void doubleClickAt(const QPoint &p)
    {
        // Moves gTestTicks 100 ahead before the pair and only 5 between its two clicks, so the two
        // clicks are close together and far from any earlier click.
        gTestTicks += 100;
        QTest::mouseClick(field.get(), Qt::LeftButton, {}, p);
        gTestTicks += 5;
        QTest::mouseClick(field.get(), Qt::LeftButton, {}, p);
    }
    // A point on the right half of the character at offset.
    QPoint rightHalfOf(int32_t offset)
    {
        int32_t x = 0, y = 0;
        // Uses the x of the next offset minus one pixel to land on the right half; y is moved up
        // half a line height so the point lies inside the line.
        field->XYAtCharPos(offset + 1, x, y);
        return QPoint(x - 1, y - field->TextHeight() / 2);
    }
    QPoint leftHalfOf(int32_t offset)
    {
        int32_t x = 0, y = 0;
        field->XYAtCharPos(offset, x, y);
        return QPoint(x + 1, y - field->TextHeight() / 2);
    }
};

TEST_F(DoubleClickTest, SelectsTheUnitUnderThePointer)
{
    // Offsets: alpha 0-4, blanks 5-7, beta 8-11, "+=" 12-13, gamma 14-18, CR19, CR20 (the empty
    // line), last 21-24.
    field->Text("alpha   beta+=gamma\r\rlast");
    struct Case {
        const char *name;
        QPoint point;
        QString selected;
    } cases[] = {
        {"right half of a word's last letter", rightHalfOf(4), "alpha"},
        {"left half of a word's first letter", leftHalfOf(8), "beta"},
        {"inside a word", rightHalfOf(9), "beta"},
        {"inside a run of blanks", rightHalfOf(6), "   "},
        {"on punctuation", rightHalfOf(12), "+="},
        {"right half of the last letter of a line", rightHalfOf(18), "gamma"},
        {"right half of the last letter of the text", rightHalfOf(24), "last"},
        {"an empty line", leftHalfOf(20), ""},
    };
    for (const Case &c : cases) {
        doubleClickAt(c.point);
        EXPECT_EQ(field->SelText(), c.selected) << c.name;
    }
}

TEST_F(DoubleClickTest, AThirdReleaseFivePixelsAwayIsADoubleClickAgain)
{
    field->Text("alpha beta\rnext");
    const QPoint p = leftHalfOf(7);
    doubleClickAt(p);
    EXPECT_EQ(field->SelText(), "beta");
    // A third click 5 ticks later and 5 pixels to the right keeps the word selected and sends no
    // MouseUp; the fourth click, 5 ticks after that, selects the whole line without its CR.
    gTestTicks += 5;
    QSignalSpy up(field.get(), &CustomEditField::MouseUp);
    QTest::mouseClick(field.get(), Qt::LeftButton, {}, p + QPoint(5, 0));
    EXPECT_EQ(field->SelText(), "beta");
    EXPECT_EQ(up.count(), 0);
    gTestTicks += 5;
    QTest::mouseClick(field.get(), Qt::LeftButton, {}, p + QPoint(5, 0));
    EXPECT_EQ(field->SelText(), "alpha beta");  // and now the line
}

TEST_F(FieldTest, FindIsLiteralStepsFromHitToHitAndWrapsWithOneBeep)
{
    // Offsets: "a.b" at 0 and 16, "axb" at 4, "(x)" at 8, "A.B" at 12. "a.b" from 1 finds 16
    // rather than 4, which shows the dot is literal.
    field->Text("a.b axb (x) A.B a.b");
    // An empty search string finds nothing.
    EXPECT_EQ(field->Find(QString(), false, true, true, 0), -1);
    struct Case {
        const char *name;
        QString text;
        bool ignoreCase;
        int32_t startPos;
        int32_t expected;
    } cases[] = {
        {"dot is literal", "a.b", false, 1, 16},
        {"brackets are literal", "(x)", false, 0, 8},
        {"case counts", "A.B", false, 0, 12},
        {"unless ignored", "A.B", true, 1, 12},
        {"a backslash", "\\", false, 0, -1},
        {"no hit", "zz", false, 0, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(field->Find(c.text, c.ignoreCase, false, true, c.startPos), c.expected) << c.name;
        if (c.expected >= 0) {
            EXPECT_EQ(field->SelStart(), c.expected) << c.name;
            EXPECT_EQ(field->SelLength(), c.text.size()) << c.name;
        }
    }

    // A start of -1 searches from the selection and steps past each hit. With the third argument
    // false, a search past the last hit returns -1.
    field->SelStart(0);
    EXPECT_EQ(field->Find("a.b", false, false, true, -1), 0);
    EXPECT_EQ(field->Find("a.b", false, false, true, -1), 16);
    EXPECT_EQ(field->Find("a.b", false, false, true, -1), -1);
    const int beeps = Platform::beepCount();
    // With the third argument true, a search from 12 wraps to the hit at 8 and beeps once; a
    // search with no hit at all also beeps once.
    EXPECT_EQ(field->Find("(x)", false, true, true, 12), 8);
    EXPECT_EQ(Platform::beepCount(), beeps + 1);
    EXPECT_EQ(field->Find("zz", false, true, true, 12), -1);
    EXPECT_EQ(Platform::beepCount(), beeps + 2);
}

TEST_F(FieldTest, NextPlaceholderGoesForwardThenWrapsToTheFirst)
{
    auto def = std::make_shared<HighlightDefinition>();
    // The pattern is XML-escaped <#(.*?)#>, so each placeholder keeps its delimiters.
    ASSERT_TRUE(def->LoadFromXmlText(QStringLiteral(
        "<highlightDefinition><name>P</name><placeholders>&lt;#(.*?)#&gt;</placeholders>"
        "<contexts></contexts></highlightDefinition>")));
    field->Text("a<#one#>b<#two#>\r\r<#three#> c");
    QSignalSpy done(field.get(), &CustomEditField::HighlightingComplete);
    field->SyntaxDefinition(def);
    // Waits for HighlightingComplete unless it has already fired, and only then selects
    // placeholders.
    ASSERT_TRUE(done.count() > 0 || done.wait(5000));
    QSignalSpy selected(field.get(), &CustomEditField::PlaceholderSelected);
    // The fourth step finds nothing after <#three#> and wraps to the first placeholder.
    const QString expected[] = {"<#one#>", "<#two#>", "<#three#>", "<#one#>"};
    for (const QString &e : expected) {
        field->SelectNextPlaceholder();
        EXPECT_EQ(field->SelText(), e);
    }
    EXPECT_EQ(selected.count(), 4);
    ASSERT_FALSE(selected.isEmpty());
    EXPECT_FALSE(selected.last().at(4).toBool());  // not a double click

    // With no placeholder in the text, the caret and the empty selection stay where they were.
    field->Text("no placeholders");
    field->CaretPos(3);
    field->SelectNextPlaceholder();
    EXPECT_EQ(field->CaretPos(), 3);
    EXPECT_EQ(field->SelLength(), 0);
}

TEST_F(FieldTest, SaveWritesTheEncodedTextWholeOrLeavesTheFileAndTheDirtyStateAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("prog.txt");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The file starts with 200 bytes, so the exact comparison below shows that the old content
        // is fully replaced, not overwritten in part.
        old.write(QByteArray(200, 'z'));
    }
    field->Text(QStringLiteral("あ\r\nMOVE\r"));
    // Typing at caret 0 makes the field dirty and puts "x" in front of the text.
    type("x");
    ASSERT_TRUE(field->IsDirty());
    QString error;
    EXPECT_TRUE(field->Save(path, CustomEditField::FileEncoding::ShiftJis, &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The CR LF and the lone CR are written back unchanged, and the Japanese character is stored
    // as two Shift_JIS bytes.
    EXPECT_EQ(file.readAll(), QByteArray("x\x82\xA0\r\nMOVE\r"));
    file.close();
    EXPECT_FALSE(field->IsDirty());
    // Edits before the save can still be undone.
    EXPECT_TRUE(field->CanUndo());

    // A character with no Shift_JIS form: nothing is written and the text stays changed.
    field->Insert(0, QStringLiteral("¥"));
    // Per the test, "¥" has no Shift_JIS form: Save fails, fills the error text, leaves the file's
    // earlier bytes and keeps the field dirty.
    EXPECT_FALSE(field->Save(path, "Text", CustomEditField::FileEncoding::ShiftJis, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(field->IsDirty());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("x\x82\xA0\r\nMOVE\r"));
    file.close();

    // UTF-8 can hold every character, so this save succeeds. An empty path fails, and so does a
    // path into a directory that does not exist.
    EXPECT_TRUE(field->Save(path, CustomEditField::FileEncoding::Utf8));
    EXPECT_FALSE(field->Save(QString(), CustomEditField::FileEncoding::Utf8));
    EXPECT_FALSE(field->Save(dir.filePath("missing/dir/p.txt"), CustomEditField::FileEncoding::Utf8, &error));
}

TEST_F(FieldTest, StatsRightMarginDefaultAndBookmarks)
{
    field->Text("abcdef");
    field->CaretPos(3);
    EXPECT_TRUE(field->Stats().endsWith(" Sel start: 3, Sel length: 0, CaretPos:3")) << field->Stats().toStdString();
    EXPECT_TRUE(field->Stats().contains("Last keydown (ms): 0, last redraw (ms): 0"));

    // A default printed page: A4 or Letter, in points.
    const int32_t page = field->RightMarginAtPixel();
    // The right margin defaults to a printed page width: 595 or 612, and setting it to 0 brings
    // that default back.
    EXPECT_TRUE(page == 595 || page == 612) << page;
    field->RightMarginAtPixel(100);
    EXPECT_EQ(field->RightMarginAtPixel(), 100);
    field->RightMarginAtPixel(0);
    EXPECT_EQ(field->RightMarginAtPixel(), page);

    EXPECT_TRUE(field->BookmarkTable().empty());
    // BookmarkTable returns a set that can be changed directly. MouseOverBlock stays empty until
    // an outline is created.
    field->BookmarkTable().insert(4);
    EXPECT_EQ(field->BookmarkTable().count(4), 1u);
    EXPECT_FALSE(field->MouseOverBlock.has_value());
}

TEST_F(FieldTest, OneVeryLongLineAndMixedLineEndsLoseNothing)
{
    // 100,000 characters on one line: every step here must stay bounded and keep the text.
    QString line;
    // 20,000 copies of the five-character "ab(c " give 100,000 characters with no line end.
    for (int i = 0; i < 20000; ++i)
        line += QStringLiteral("ab(c ");
    field->Text(line);
    field->CaretPos(50000);
    for (Qt::Key k : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Down, Qt::Key_Up})
        key(k);
    // Ctrl-Right goes to 100000, both the line end and the text end. Alt-Left then stops at 99998,
    // the "c" of the last "ab(c ".
    key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(field->CaretPos(), 100000);
    key(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(field->CaretPos(), 99998);  // before the last word's "c"
    EXPECT_EQ(field->Find("zz", false, true, false, -1), -1);
    // 99000 is 5 × 19800, the start of one copy, so the search finds it right at startPos.
    EXPECT_EQ(field->Find("ab(c ab", false, false, false, 99000), 99000);
    field->ReindentText();
    field->SelectNextPlaceholder();
    field->CaretPos(50000);
    // Typing and then deleting the character must give back exactly the same 100,000 characters on
    // one line.
    type("x");
    key(Qt::Key_Backspace);
    EXPECT_TRUE(field->Text() == line);  // not printed: 100,000 characters
    EXPECT_EQ(field->LineCount(), 1);

    // CR, LF and CR LF in one text: each is one line end and all are written back as they are.
    field->Text("a\rb\nc\r\nd");
    // Offsets: a0 CR1 b2 LF3 c4 CR5 LF6 d7. Each of CR, LF and CR LF ends one line, so there are
    // four lines.
    EXPECT_EQ(field->LineCount(), 4);
    EXPECT_EQ(field->Find("b\nc", false, false, false, 0), 2);
    QTemporaryDir dir;
    ASSERT_TRUE(field->Save(dir.filePath("mixed.txt"), CustomEditField::FileEncoding::ShiftJis));
    QFile file(dir.filePath("mixed.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // All characters are ASCII, so the Shift_JIS bytes equal the text, including each of its line
    // ends.
    EXPECT_EQ(file.readAll(), QByteArray("a\rb\nc\r\nd"));
    // SelectLine selects only the line's letter and leaves out its delimiter.
    for (int32_t i = 0; i < 4; ++i) {
        field->SelectLine(i, false);
        EXPECT_EQ(field->SelText(), QString(QChar("abcd"[i]))) << i;
    }
}
