// The direct scanner against the regular-expression engine: for the patterns it takes on it
// must find the same matches, and a definition must colour every line exactly as through the
// engine. Lines are drawn from small alphabets of the characters the patterns care about,
// with a fixed seed, so a difference shows up with the line that caused it.
#include "editor/highlight/HighlightDefinition.h"
#include "editor/highlight/PatternScanner.h"

#include <QFile>
#include <functional>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// One match as the lists record it: the span from start to end and the alternative that produced
// it. The defaulted equality compares all three fields.
struct Found {
    qsizetype start;
    qsizetype end;
    int alternative;
    bool operator==(const Found &) const = default;
};

// Turns a match list into text such as "0-4#3 " for a match over units 0 to 4 from alternative 3.
// A failing assertion then prints both lists readably, and the comparison covers order and count
// as well as content.
std::string show(const std::vector<Found> &list)
{
    std::string out;
    for (const Found &f : list)
        out += std::to_string(f.start) + "-" + std::to_string(f.end) + "#" + std::to_string(f.alternative) + " ";
    return out;
}

// Every match of the joined alternation from the start on, as the engine finds them.
std::vector<Found> engineMatches(const QStringList &patterns, const QString &subject, bool caseless)
{
    // The patterns are joined as "(p1)|(p2)|…", and groups keeps the number of each pattern's
    // wrapping group, skipping the groups inside earlier patterns. For "a(b)" and "c": 1 is
    // recorded and count rises to 2 for the inner group, then 3 is recorded, giving "(a(b))|(c)"
    // and groups {1, 3}.
    QString joined;
    std::vector<int> groups;
    int count = 0;
    for (const QString &p : patterns) {
        joined += (joined.isEmpty() ? QString() : QStringLiteral("|")) + QLatin1Char('(') + p + QLatin1Char(')');
        groups.push_back(++count);
        count += countCapturingGroups(p);
    }
    const QRegularExpression re(joined, RegEx::optionsFor(!caseless, true));
    // An invalid joined pattern is reported with its text, and the loop below then ends at once
    // because no match has a result.
    EXPECT_TRUE(re.isValid()) << joined.toStdString();
    std::vector<Found> out;
    // Each search runs on the whole subject from the end of the previous match. Word edges and
    // lookbehinds still see the characters before that point, and ^ still means the start of the
    // subject. The loop only advances because none of the patterns used with it can match empty
    // text.
    for (qsizetype from = 0;;) {
        const QRegularExpressionMatch m = re.match(subject, from);
        if (!m.hasMatch())
            break;
        // matchOwner turns whichever recorded wrapping group captured into an alternative index,
        // comparable with the one the direct scanner reports.
        out.push_back({m.capturedStart(0), m.capturedEnd(0), matchOwner(m, groups)});
        from = m.capturedEnd(0);
    }
    return out;
}

// The same walk through the direct scanner: start at 0, resume at the end of each match and stop
// when find reports none. Both lists therefore line up entry by entry with engineMatches.
std::vector<Found> directMatches(const PatternScanner &scanner, const QString &subject, bool caseless)
{
    std::vector<Found> out;
    PatternScanner::Match m;
    for (qsizetype from = 0; scanner.find(subject, from, caseless, m); from = m.end)
        out.push_back({m.start, m.end, m.alternative});
    return out;
}

// Concatenates length pieces, each drawn uniformly from the list. A length of 0 gives an empty
// line, and the fixed seeds below make every run draw the same lines.
QString randomLine(QRandomGenerator &random, const QStringList &pieces, int length)
{
    QString line;
    for (int i = 0; i < length; ++i)
        line += pieces.at(int(random.bounded(pieces.size())));
    return line;
}

// The direct scanner must decline every pattern whose meaning it might not reproduce, leaving it
// to the engine, and must take on the forms marked usable.
TEST(DirectScanner, TakesOnlyPatternsItJudgesAsTheEngineDoes)
{
    const struct {
        const char *pattern;
        bool usable;
    } cases[] = {
        {"\\b(MOVE|WAIT)\\b", true},
        {"(?<![\\w \\t])\\([NV][0-9]+\\)?", true},
        {"([ ]|\\t|\\x0A|(?:\\x0D\\x0A?))", true},
        {"^[ \\t]*:[^ \\t\\r\\n;:]+", true},
        {"[]a-]+", true},
        {"a.b", false},          // the dot depends on line-end conventions
        {"a{2}", false},         // counted repetition
        {"a*?b", false},         // lazy
        {"a++b", false},         // possessive
        {"(ab)*c", false},       // repeated group
        {"(a)\\1", false},       // back reference
        {"a$", false},
        {"(?i)a", false},
        {"(?=a)a", false},
        {"[[:alpha:]]", false},
        {"\\p{L}", false},
        {"\\x{41}", false},
        {"\xC3\xA9", false},     // a letter above 127
        {"a*", false},           // matches empty
        {"a|", false},
        {"", false},
        {"(a", false},
        {"a)", false},
        {"a\\", false},
        {"q\\\\(w)", false},  // a group the definition's count misses
    };
    // Each case is tried as a one-pattern list, so usable() judges that pattern alone.
    for (const auto &c : cases) {
        const QStringList patterns{QString::fromUtf8(c.pattern)};
        EXPECT_EQ(PatternScanner(patterns).usable(), c.usable) << c.pattern;
    }
    EXPECT_FALSE(PatternScanner({QStringLiteral("a"), QStringLiteral("b{3}")}).usable())
        << "one alternative outside the simple form leaves all to the engine";
    // usableOn judges the subject rather than the patterns. A line of basic-plane characters such
    // as kana passes, while a surrogate pair or a lone surrogate half sends the line to the
    // engine.
    EXPECT_TRUE(PatternScanner::usableOn(QStringLiteral("MOVE ; \u6B69\u304F")));
    EXPECT_FALSE(PatternScanner::usableOn(QStringLiteral("a \U0001F600 b")));
    EXPECT_FALSE(PatternScanner::usableOn(QString(QChar(0xD800))));
    // A lone surrogate half at every place of a line read several units at a time; the
    // units just outside the surrogate range are fine.
    for (const char16_t unit : {char16_t(0xD800), char16_t(0xDBFF), char16_t(0xDC00), char16_t(0xDFFF)}) {
        // Eleven units put the surrogate at every index from 0 to 10. The four values are the ends
        // of the high and low halves, and 0xD7FF and 0xE000 lie just outside 0xD800–0xDFFF and
        // must pass.
        for (int at = 0; at < 11; ++at) {
            QString line(11, QChar(0xD7FF));
            line[at] = QChar(unit);
            EXPECT_FALSE(PatternScanner::usableOn(line)) << at << " " << int(unit);
            line[at] = QChar(0xE000);
            EXPECT_TRUE(PatternScanner::usableOn(line)) << at;
        }
    }
}

TEST(DirectScanner, FindsWhatTheEngineFinds)
{
    // The Kelvin sign and the long s fold to k and s under Unicode case folding, so caseless runs
    // check folding beyond ASCII against the engine.
    const QString kelvin(QChar(0x212A));
    const QString longS(QChar(0x017F));
    const struct {
        QStringList patterns;
        QStringList pieces;
    } sets[] = {
        // The robot language's kinds of token.
        {{QStringLiteral("([ ]|\\t|\\x0A|(?:\\x0D\\x0A?))"), QStringLiteral(";[^\\r\\n]*"),
          QStringLiteral(":[^ \\t\\r\\n;:]*"), QStringLiteral("\\b(MOVE|MOTORSPEED|MO)\\b"),
          QStringLiteral("\\bV[0-9]+\\b|(?<![\\w \\t])\\([NV][0-9]+\\)?"), QStringLiteral("\\bR[0-9]+\\b"),
          QStringLiteral("\\b[0-9]+\\b"), QStringLiteral("<=|>=|[-+*/=<>#]")},
         {QStringLiteral("MOVE"), QStringLiteral("move"), QStringLiteral("MO"), QStringLiteral("MOTORSPEED"),
          QStringLiteral("V"), QStringLiteral("N"), QStringLiteral("R"), QStringLiteral("1"), QStringLiteral("20"),
          QStringLiteral("("), QStringLiteral(")"), QStringLiteral(","), QStringLiteral(" "), QStringLiteral("\t"),
          QStringLiteral(";"), QStringLiteral(":"), QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("<"),
          QStringLiteral("="), QStringLiteral("-"), QStringLiteral("_"), QStringLiteral("\u00E9"),
          QStringLiteral("\u6B69")}},
        // Letter case beyond ASCII, negated shorthands inside classes, word edges.
        {{QStringLiteral("\\bk[a-z]*s\\b"), QStringLiteral("[^\\W\\d]+"), QStringLiteral("\\S"),
          QStringLiteral("\\Bo+\\B"), QStringLiteral("[^k]x")},
         {QStringLiteral("k"), QStringLiteral("K"), kelvin, QStringLiteral("s"), longS, QStringLiteral("o"),
          QStringLiteral("x"), QStringLiteral("1"), QStringLiteral(" "), QStringLiteral("_"),
          QStringLiteral("\u00E9")}},
        // Backtracking: alternatives in order, repetitions given back, optional groups.
        {{QStringLiteral("(a|ab)(c|bcd)"), QStringLiteral("a+b"), QStringLiteral("x(?:ab|a)?b"),
          QStringLiteral("[a-c]*cd"), QStringLiteral("x(?<=[a-z]x)y"), QStringLiteral("^[ \\t]*:[a-z]+")},
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("x"),
          QStringLiteral("y"), QStringLiteral(":"), QStringLiteral(" "), QStringLiteral("A"), QStringLiteral("X")}},
        // Classes with a leading ], escaped and trailing - and hex escapes.
        {{QStringLiteral("[]x-]+"), QStringLiteral("[a\\-z]"), QStringLiteral("\\x41\\t"), QStringLiteral("[^\\s;]+;")},
         {QStringLiteral("]"), QStringLiteral("x"), QStringLiteral("-"), QStringLiteral("a"), QStringLiteral("z"),
          QStringLiteral("A"), QStringLiteral("\t"), QStringLiteral(";"), QStringLiteral(" "), QStringLiteral("q")}},
    };
    // One generator with a fixed seed serves every set in turn, so a failing line comes back the
    // same on every run.
    QRandomGenerator random(12);
    for (const auto &set : sets) {
        const PatternScanner scanner(set.patterns);
        // A set the scanner declined would not exercise the direct path at all, so the test stops
        // there.
        ASSERT_TRUE(scanner.usable()) << set.patterns.join(QLatin1Char('|')).toStdString();
        for (int n = 0; n < 1500; ++n) {
            // 1500 lines per set, each of 1 to 23 pieces, since bounded(1, 24) excludes 24.
            const QString subject = randomLine(random, set.pieces, int(random.bounded(1, 24)));
            // Every line is matched both caseless and case-sensitive, with the engine's list as
            // the reference.
            for (const bool caseless : {true, false}) {
                const auto expected = engineMatches(set.patterns, subject, caseless);
                const auto got = directMatches(scanner, subject, caseless);
                // Comparing the printed forms makes a failure show both whole lists next to the
                // line and patterns that produced them.
                ASSERT_EQ(show(got), show(expected))
                    << "subject \"" << subject.toStdString() << "\" caseless " << caseless << " patterns "
                    << set.patterns.join(QStringLiteral(" || ")).toStdString();
            }
        }
    }
}

// Prints a run as offset+length:type#text/background followed by b, i and u for the styles, with
// colours in unpadded lower-case hex. A bold run at 5 of length 2, type 0, text 0xA0A0A and
// background 0 gives "5+2:0#a0a0a/0b".
QString describe(const StyledRun &r)
{
    return QStringLiteral("%1+%2:%3#%4/%5%6%7%8")
        .arg(r.offset)
        .arg(r.length)
        .arg(r.type)
        .arg(uint(r.textColor), 0, 16)
        .arg(uint(r.backgroundColor), 0, 16)
        .arg(r.bold() ? QStringLiteral("b") : QString())
        .arg(r.italic() ? QStringLiteral("i") : QString())
        .arg(r.underline() ? QStringLiteral("u") : QString());
}

// Colours one line with the definition switched to direct matching or to the engine and expects no
// context left open at the line's end. It lists the runs, then the document symbols the line
// yields; ScanSymbols gives null when it finds none, and then only the runs are listed.
QStringList styled(HighlightDefinition &def, const QString &line, bool direct)
{
    def.directMatching = direct;
    std::vector<StyledRun> runs;
    std::vector<TextPlaceholderPtr> placeholders;
    EXPECT_EQ(def.Highlight(line, runs, placeholders, nullptr), nullptr);
    QStringList out;
    for (const StyledRun &r : runs)
        out << describe(r);
    if (const auto symbols = def.ScanSymbols(line)) {
        for (auto it = symbols->cbegin(); it != symbols->cend(); ++it)
            out << QStringLiteral("symbol %1@%2 %3").arg(it.key()).arg(it.value()->Offset).arg(it.value()->Type);
    }
    return out;
}

// Loads the robot language from the source tree's resources. gtest's ASSERT macros need a function
// returning void, so a failed open or load is recorded with EXPECT and the definition is still
// returned.
std::shared_ptr<HighlightDefinition> robotDefinition()
{
    QFile file(QStringLiteral(ZORVANE_SOURCE_RESOURCES "/TQMBScript.txt"));
    auto def = std::make_shared<HighlightDefinition>();
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(def->LoadFromXmlText(QString::fromUtf8(file.readAll())));
    return def;
}

// The fixed samples cover lower-case keywords, a CRLF end, CJK text, letters that fold to ASCII, a
// surrogate pair, a bare line end and an empty line. Random lines follow.
TEST(DirectScanner, TheRobotLanguageIsColouredAsThroughTheEngine)
{
    auto def = robotDefinition();
    const QStringList samples{
        QStringLiteral(":WALK1 ;step of the walk\r"),
        QStringLiteral("  :START\r"),
        QStringLiteral("MOVE(100,-200,0,50,-50,0,0,0,10,20,30,40,0,0,-10,-20,-30,-40,0,0,0,0,0,7,760) ;walk\r"),
        QStringLiteral("JUMPIF(V01,>=,10,WALK4)\r"),
        QStringLiteral("V05=V01 exor V02*3\r"),
        QStringLiteral("MOTORSPEED(R01,2) ;slow\r"),
        QStringLiteral("motorspeed(r01,(N3)\twait(200)\r\n"),
        QStringLiteral("CALL(:JUMP) ; \u6B69\u304F \u30E2\u30FC\u30B7\u30E7\u30F3\r"),
        QStringLiteral("\u212AEY MOVE\u017F SVREAD(V1<=V2)#\r"),
        QStringLiteral("WAIT(200) ; \U0001F600 a pair the scanner leaves to the engine\r"),
        QStringLiteral("\r"),
        QStringLiteral(""),
    };
    // The same definition is switched back and forth, so anything one mode leaves behind in it
    // would also show as a difference.
    for (const QString &line : samples) {
        const QStringList viaEngine = styled(*def, line, false);
        EXPECT_EQ(styled(*def, line, true), viaEngine) << line.toStdString();
    }

    const QStringList pieces{QStringLiteral("MOVE"), QStringLiteral("WAIT"), QStringLiteral("JUMPIF"),
                             QStringLiteral("exor"), QStringLiteral("or"), QStringLiteral("V"), QStringLiteral("N"),
                             QStringLiteral("R"), QStringLiteral("0"), QStringLiteral("12"), QStringLiteral("("),
                             QStringLiteral(")"), QStringLiteral(","), QStringLiteral(" "), QStringLiteral("\t"),
                             QStringLiteral(";"), QStringLiteral(":"), QStringLiteral("-"), QStringLiteral(">="),
                             QStringLiteral("<"), QStringLiteral("="), QStringLiteral("*"), QStringLiteral("#"),
                             QStringLiteral("_"), QStringLiteral("\u6B69")};
    QRandomGenerator random(7);
    for (int n = 0; n < 3000; ++n) {
        // 3000 lines of 0 to 29 pieces, each closed with \r like the samples. ASSERT stops at the
        // first line that differs, so the message names it.
        const QString line = randomLine(random, pieces, int(random.bounded(0, 30))) + QLatin1Char('\r');
        const QStringList viaEngine = styled(*def, line, false);
        ASSERT_EQ(styled(*def, line, true), viaEngine) << line.toStdString();
    }
}

TEST(DirectScanner, NestedContextsAndCaseRulesColourAsThroughTheEngine)
{
    // Case-sensitive keywords, a string whose words are coloured inside it, and a context
    // of two patterns.
    const char *const xml =
        "<highlightDefinition><name>L</name>"
        "<contexts defaultColor=\"#000001\" caseSensitive=\"yes\">"
        "<highlightContext name=\"Text\" highlightColor=\"#00AA00\" italic=\"true\">"
        "<entryRegEx>\"[^\"\\r\\n]*\"?</entryRegEx>"
        "<highlightContext name=\"Todo\" highlightColor=\"#FF0000\" bold=\"true\"><keywords><string>TODO</string>"
        "<string>todo</string></keywords></highlightContext>"
        "</highlightContext>"
        "<highlightContext name=\"Key\" highlightColor=\"#0000FF\" bold=\"true\" backgroundColor=\"#FFFF00\">"
        "<keywords><string>Move</string><string>Wait</string></keywords></highlightContext>"
        "<highlightContext name=\"Num\" highlightColor=\"#0A0A0A\" underline=\"true\"><regExes><string>\\b[0-9]+\\b</string>"
        "<string>\\$[0-9A-F]+</string></regExes></highlightContext>"
        "</contexts></highlightDefinition>";
    auto def = std::make_shared<HighlightDefinition>();
    ASSERT_TRUE(def->LoadFromXmlText(QString::fromUtf8(xml)));
    const QStringList pieces{QStringLiteral("Move"), QStringLiteral("move"), QStringLiteral("Wait"),
                             QStringLiteral("TODO"), QStringLiteral("todo"), QStringLiteral("\""),
                             QStringLiteral(" "), QStringLiteral("12"), QStringLiteral("$"), QStringLiteral("F"),
                             QStringLiteral("x"), QStringLiteral("\t")};
    QRandomGenerator random(3);
    for (int n = 0; n < 2000; ++n) {
        // 2000 lines of 0 to 19 pieces, each ending in \r.
        const QString line = randomLine(random, pieces, int(random.bounded(0, 20))) + QLatin1Char('\r');
        const QStringList viaEngine = styled(*def, line, false);
        ASSERT_EQ(styled(*def, line, true), viaEngine) << line.toStdString();
    }
}


// Typing: each line is the one before with a piece put in or taken out somewhere, coloured by
// one definition after the other (as the editor colours the line it types on), and must come
// out as the engine colours it afresh.
TEST(DirectScanner, ALineTypedOnIsColouredAsAfresh)
{
    // The &lt; in the XML is the < of the lookbehind. These patterns need backtracking: [a-z]*x
    // must give letters back to reach the x, and \bab+c?\b may have to drop the c.
    const char *const backtracking =
        "<highlightDefinition><name>B</name>"
        "<contexts defaultColor=\"#000001\" caseSensitive=\"no\">"
        "<highlightContext name=\"Label\" highlightColor=\"#00AA00\"><regExes><string>^[ ]*:[a-z]+</string>"
        "</regExes></highlightContext>"
        "<highlightContext name=\"Greedy\" highlightColor=\"#0000FF\"><regExes><string>[a-z]*x[0-9]?</string>"
        "</regExes></highlightContext>"
        "<highlightContext name=\"Bare\" highlightColor=\"#FF0000\" bold=\"true\"><regExes>"
        "<string>(?&lt;![a-z])[0-9]+</string></regExes></highlightContext>"
        "<highlightContext name=\"Word\" highlightColor=\"#0A0A0A\" italic=\"true\"><regExes><string>\\bab+c?\\b</string>"
        "</regExes></highlightContext>"
        "</contexts></highlightDefinition>";
    const QStringList backtrackingPatterns{QStringLiteral("^[ ]*:[a-z]+"), QStringLiteral("[a-z]*x[0-9]?"),
                                           QStringLiteral("(?<![a-z])[0-9]+"), QStringLiteral("\\bab+c?\\b")};
    // The same four patterns as the definition. Checking that they are usable keeps this language
    // from passing only through the engine.
    ASSERT_TRUE(PatternScanner(backtrackingPatterns).usable());

    // Each language comes with a factory, so the typed-on and afresh definitions are separate
    // objects loaded from the same source.
    const struct {
        const char *name;
        std::function<std::shared_ptr<HighlightDefinition>()> make;
        QStringList pieces;
    } languages[] = {
        {"robot", robotDefinition,
         {QStringLiteral("MOVE"), QStringLiteral("WAIT"), QStringLiteral("exor"), QStringLiteral("V"),
          QStringLiteral("R"), QStringLiteral("0"), QStringLiteral("12"), QStringLiteral("("), QStringLiteral(")"),
          QStringLiteral(","), QStringLiteral(" "), QStringLiteral(";"), QStringLiteral(":"), QStringLiteral("-"),
          QStringLiteral(">="), QStringLiteral("#"), QStringLiteral("_")}},
        {"backtracking",
         [backtracking] {
             auto def = std::make_shared<HighlightDefinition>();
             EXPECT_TRUE(def->LoadFromXmlText(QString::fromUtf8(backtracking)));
             return def;
         },
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("x"), QStringLiteral("1"),
          QStringLiteral("23"), QStringLiteral(" "), QStringLiteral(":"), QStringLiteral("-")}},
    };
    for (const auto &language : languages) {
        SCOPED_TRACE(language.name);
        // typedOn colours every edit of a line in turn with direct matching, while afresh is only
        // used through the engine. Any state the direct path carried over from the previous
        // version of the line would show as a difference.
        auto typedOn = language.make();
        auto afresh = language.make();
        QRandomGenerator random(11);
        for (int lineCount = 0; lineCount < 60; ++lineCount) {
            // 60 starting lines of up to 24 pieces, each edited 40 times.
            QString line = randomLine(random, language.pieces, int(random.bounded(0, 25)));
            for (int edit = 0; edit < 40; ++edit) {
                // at lies between 0 and the line's length, so a piece can also go at the very end.
                const qsizetype at = random.bounded(int(line.size()) + 1);
                // One edit in three removes one or two units when there is text. At the end, at
                // moves back one so there is a unit to take: "ab" with at 2 removes from 1.
                // QString::remove shortens a count that runs past the end.
                if (!line.isEmpty() && random.bounded(3) == 0)
                    line.remove(at == line.size() ? at - 1 : at, 1 + random.bounded(2));
                else
                    line.insert(at, language.pieces.at(int(random.bounded(language.pieces.size()))));
                // The \r is added after editing, so edits never split or remove the line end.
                const QString subject = line + QLatin1Char('\r');
                ASSERT_EQ(styled(*typedOn, subject, true), styled(*afresh, subject, false)) << subject.toStdString();
            }
        }
    }
}

// A direct and an engine definition first agree on a line, then both get the same new colours and
// styles. The direct one must show them both on a changed line and on a line it coloured before
// the change.
TEST(DirectScanner, ANewColourShowsOnTheLineTypedOn)
{
    auto def = robotDefinition();
    auto engine = robotDefinition();
    const QString line = QStringLiteral("MOVE(100,-200,0,50) ;walk\r");
    const QString typed = QStringLiteral("MOVE(1x00,-200,0,50) ;walk\r");
    // Agreement before the change means any later difference comes from the new settings alone.
    ASSERT_EQ(styled(*def, line, true), styled(*engine, line, false));
    for (auto *d : {def.get(), engine.get()}) {
        // Every context in subContextList gets one colour and its bold flag flipped, and the
        // default colour changes too, so a run built from old settings prints differently.
        for (const auto &context : d->subContextList()) {
            context->HighlightColor(0x123456);
            context->Bold(!context->Bold());
        }
        d->DefaultColor(0x654321);
    }
    EXPECT_EQ(styled(*def, typed, true), styled(*engine, typed, false));
    // This line was coloured before the change with unchanged text, yet it must now carry the new
    // colours.
    EXPECT_EQ(styled(*def, line, true), styled(*engine, line, false));
}

} // namespace
