// Syntax definitions: the context tree and its patterns, the XML form, line styling, block
// markers and document symbols.
#include "editor/highlight/HighlightDefinition.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The whitespace context's pattern: a space, a tab, LF, or CR with an optional LF. It has exactly
// one capturing group of its own.
const QString kWs = QStringLiteral("([ ]|\\t|\\x0A|(?:\\x0D\\x0A?))");

// Splits on single spaces and drops empty parts, so doubled spaces add no empty entries.
QStringList split(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A definition made from XML, failing the test when the reader refuses it.
std::unique_ptr<HighlightDefinition> load(const QString &xml)
{
    auto def = std::make_unique<HighlightDefinition>();
    // The XML is put into the failure message. The definition is returned either way, so the
    // calling test can go on.
    EXPECT_TRUE(def->LoadFromXmlText(xml)) << xml.toStdString();
    return def;
}

// A definition using every element and attribute the writer emits. ToXML must reproduce it byte
// for byte, so its tabs, attribute order and entity escapes have to match exactly.
const char *const kRich =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<highlightDefinition version=\"1.3\">\n"
    "\t<name>Rich</name>\n"
    "\t<blockStartMarker indent=\"1\">\\bIF\\b</blockStartMarker>\n"
    "\t<blockStartMarker indent=\"2\" newstate=\"\">\\bLOOP\\b</blockStartMarker>\n"
    "\t<blockStartMarker condition=\"s\" indent=\"3\" newstate=\"t\">\\bSUB\\b</blockStartMarker>\n"
    "\t<blockEndMarker>\\bEND\\b</blockEndMarker>\n"
    "\t<blockEndMarker condition=\"t\" newstate=\"u\">\\bSUB\\b</blockEndMarker>\n"
    "\t<lineContinuationMarker indent=\"2\">_$</lineContinuationMarker>\n"
    "\t<symbols>\n"
    "\t\t<symbol type=\"Label\">\n"
    "\t\t\t<entryRegEx>:[a-z]+</entryRegEx>\n"
    "\t\t</symbol>\n"
    "\t\t<symbol type=\"\">\n"
    "\t\t</symbol>\n"
    "\t</symbols>\n"
    "\t<placeholders highlightColor=\"#102030\" backgroundColor=\"#ABCDEF\" underline=\"true\">&lt;#(.*?)#&gt;</placeholders>\n"
    "\t<contexts defaultColor=\"#111111\" caseSensitive=\"yes\">\n"
    "\t\t<highlightContext name=\"Comment\" highlightColor=\"#00AA00\" backgroundColor=\"#EEEEEE\" bold=\"true\" italic=\"true\" underline=\"true\">\n"
    "\t\t\t<startRegEx>/\\*</startRegEx>\n"
    "\t\t\t<endRegEx>\\*/</endRegEx>\n"
    "\t\t\t<highlightContext name=\"Todo\" highlightColor=\"#FF0000\">\n"
    "\t\t\t\t<keywords>\n"
    "\t\t\t\t\t<string>TODO</string>\n"
    "\t\t\t\t</keywords>\n"
    "\t\t\t</highlightContext>\n"
    "\t\t</highlightContext>\n"
    "\t\t<highlightContext name=\"\" highlightColor=\"#000000\">\n"
    "\t\t\t<entryRegEx>x &amp; &lt;y&gt; &quot;q&quot;</entryRegEx>\n"
    "\t\t\t<regExes>\n"
    "\t\t\t\t<string>a|b</string>\n"
    "\t\t\t</regExes>\n"
    "\t\t</highlightContext>\n"
    "\t</contexts>\n"
    "</highlightDefinition>\n";

// ---- the tree ----

TEST(HighlightDefinitionModel, ANewDefinitionHoldsOnlyItsWhitespaceContext)
{
    HighlightDefinition def;
    EXPECT_TRUE(def.Contexts().empty());
    ASSERT_EQ(def.subContextList().size(), 1u);
    EXPECT_EQ(def.subContextList()[0]->Name(), QStringLiteral("fieldwhitespace"));
    // The whitespace pattern is wrapped in one more group. That outer group is number 1 and kWs's
    // own group is number 2, so the total is 2.
    EXPECT_EQ(def.searchPatternText(), QStringLiteral("(") + kWs + QStringLiteral(")"));
    EXPECT_EQ(def.subExpressionIndexes(), std::vector<int>{1});
    EXPECT_EQ(def.subExpressionTotal(), 2);
    EXPECT_FALSE(def.CaseSensitive());
    EXPECT_EQ(def.DefaultColor(), 0u);
}

TEST(HighlightDefinitionModel, SubContextsTakeTheNextGroupNumbers)
{
    // A second argument of true adds the whitespace sub-context, which is hidden from Contexts.
    // With false, as for sub, there is none.
    auto c = HighlightContext::create(false, true);
    EXPECT_EQ(c->subContextList().size(), 1u);
    EXPECT_TRUE(c->Contexts().empty());
    auto sub = HighlightContext::create(false, false);
    sub->EntryRegEx(QStringLiteral("x+"));
    c->addSubContext(sub);
    // The pattern is "(" kWs ")|(x+)". The outer whitespace group is 1, its inner group is 2, and
    // x+ takes group 3.
    EXPECT_EQ(c->subExpressionIndexes(), (std::vector<int>{1, 3}));
    EXPECT_EQ(c->subExpressionTotal(), 3);
    EXPECT_EQ(c->searchPatternOfSubContexts(), QStringLiteral("(") + kWs + QStringLiteral(")|(x+)"));
    EXPECT_EQ(HighlightContext::create(false, false)->subContextList().size(), 0u);

    // A name of the whitespace context in other letter case is left out all the same.
    auto shouting = HighlightContext::create(false, false);
    shouting->Name(QStringLiteral("FIELDWHITESPACE"));
    c->addSubContext(shouting);
    // The added context is not listed, so Contexts still holds only sub.
    EXPECT_EQ(c->Contexts().size(), 1u);
}

TEST(HighlightDefinitionModel, PropertiesAndThePlaceholderContext)
{
    auto c = HighlightContext::create(false, true);
    // An empty keyword is dropped. "a" and "A" are both kept, in the order they were added.
    c->addKeyword(QString());
    c->addKeyword(QStringLiteral("a"));
    c->addKeyword(QStringLiteral("A"));
    EXPECT_EQ(c->keywordList(), (QStringList{QStringLiteral("a"), QStringLiteral("A")}));

    c->EndRegEx(QStringLiteral("\\*/"));
    EXPECT_EQ(c->EndRegEx(), QStringLiteral("\\*/"));
    c->EndRegEx(QString());
    EXPECT_EQ(c->EndRegEx(), QString());
    // An end pattern the engine cannot compile throws RegExError instead of being stored.
    EXPECT_THROW(c->EndRegEx(QStringLiteral("(")), RegExError);

    c->BackgroundColor(0x123456);
    EXPECT_TRUE(c->HasBackgroundColor());
    EXPECT_EQ(c->subContextList()[0]->BackgroundColor(), 0x123456u);  // whitespace follows
    EXPECT_TRUE(c->subContextList()[0]->HasBackgroundColor());
    // A background color of 0 counts as none, on both the context and its whitespace child.
    c->BackgroundColor(0);
    EXPECT_FALSE(c->HasBackgroundColor());
    EXPECT_FALSE(c->subContextList()[0]->HasBackgroundColor());

    auto s1 = HighlightContext::create(false, false);
    auto s2 = HighlightContext::create(false, false);
    auto parent = HighlightContext::create(false, false);
    parent->addSubContext(s1);
    parent->addSubContext(s2);
    auto p = HighlightContext::create(false, false);
    // The placeholder context is appended to the parent and to the end of every existing
    // sub-context's list. It gets no sub-contexts of its own. Setting a second one leaves the
    // parent's list at three entries.
    parent->PlaceholderContextDef(p);
    ASSERT_EQ(parent->subContextList().size(), 3u);
    EXPECT_EQ(parent->subContextList()[2], p);
    EXPECT_EQ(s1->subContextList().back(), p);
    EXPECT_EQ(s2->subContextList().back(), p);
    EXPECT_TRUE(p->subContextList().empty());
    parent->PlaceholderContextDef(HighlightContext::create(false, false));
    EXPECT_EQ(parent->subContextList().size(), 3u);
}

TEST(HighlightDefinitionModel, KeywordsAreListedDepthFirstAndSortedByTheDefinition)
{
    auto def = load(QStringLiteral("<highlightDefinition><name>K</name><placeholders>&lt;(.)&gt;</placeholders>"
                                   "<contexts><highlightContext name=\"A\"><keywords><string>k2</string><string>k1</string></keywords>"
                                   "<highlightContext name=\"B\"><keywords><string>k3</string></keywords></highlightContext>"
                                   "</highlightContext></contexts></highlightDefinition>"));
    QStringList listed;
    // ListKeywords walks depth first in declaration order: A's k2 and k1, then B's k3. Keywords
    // returns them sorted.
    def->Contexts().back()->ListKeywords(listed);
    EXPECT_EQ(listed, split("k2 k1 k3"));
    EXPECT_EQ(def->Keywords(), split("k1 k2 k3"));
}

// ---- group counting ----

TEST(HighlightDefinitionPatterns, GroupsAreCountedAsTheDefinitionJoinsThem)
{
    const struct {
        const char *pattern;
        int groups;
    } cases[] = {
        {"(a)(b)", 2}, {"(?:a)(b)", 1}, {"\\(a\\)", 0}, {"[(]", 0}, {"[]()]", 0},
        {"\\\\(a)", 0},  // quirk: the escaped backslash still marks the parenthesis
        {"\\](a)", 0},   // quirk: "]" keeps the escape mark
        {"(?<n>a)", 0}, {"a(", 1}, {"", 0}, {"[a(]b(c)", 1},
    };
    // Groups inside character classes, escaped parentheses, "(?:" and named groups are not
    // counted. An unclosed "(" still counts as one.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(countCapturingGroups(QString::fromUtf8(c.pattern)), c.groups);
    }
}

TEST(HighlightDefinitionPatterns, AContextIsFoundByItsStartEntryKeywordsPatternsOrSubContexts)
{
    auto c = HighlightContext::create(false, false);
    c->addKeyword(QStringLiteral("IF"));
    c->addKeyword(QStringLiteral("THEN"));
    c->addRegEx(QStringLiteral("x"));
    c->addRegEx(QStringLiteral("y"));
    // Precedence is start pattern, then entry pattern, then keywords, then patterns. Keywords are
    // joined inside \b(...)\b, and two or more patterns are grouped as one alternation.
    EXPECT_EQ(c->ContextSearchPattern(), QStringLiteral("\\b(IF|THEN)\\b"));
    c->EntryRegEx(QStringLiteral("e"));
    EXPECT_EQ(c->ContextSearchPattern(), QStringLiteral("e"));
    c->StartRegEx(QStringLiteral(" "));
    EXPECT_EQ(c->ContextSearchPattern(), QStringLiteral(" "));
    c->EndRegEx(QStringLiteral("z"));
    EXPECT_FALSE(c->isRegion());  // a blank start pattern makes no region

    auto r = HighlightContext::create(false, false);
    r->addRegEx(QStringLiteral("x"));
    r->addRegEx(QStringLiteral("y"));
    EXPECT_EQ(r->ContextSearchPattern(), QStringLiteral("(x|y)"));

    auto parent = HighlightContext::create(false, false);
    parent->addSubContext(c);
    parent->addSubContext(r);
    // The parent joins its sub-contexts' own patterns, c's start " " and r's "(x|y)", into one
    // group.
    EXPECT_EQ(parent->ContextSearchPattern(), QStringLiteral("( |(x|y))"));
}

// ---- XML ----

TEST(HighlightDefinitionXml, AFreshDefinitionIsWrittenInItsFixedForm)
{
    HighlightDefinition def;
    EXPECT_EQ(def.ToXML(), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                          "<highlightDefinition version=\"1.3\">\n"
                                          "\t<name></name>\n"
                                          "\t<symbols>\n"
                                          "\t</symbols>\n"
                                          "\t<contexts defaultColor=\"#000000\" caseSensitive=\"no\">\n"
                                          "\t</contexts>\n"
                                          "</highlightDefinition>\n"));
    // Reading the fixed form back fails because of the empty name element.
    HighlightDefinition again;
    EXPECT_FALSE(again.LoadFromXmlText(def.ToXML()));  // the empty name has no child node
}

TEST(HighlightDefinitionXml, EveryElementAndAttributeRoundTripsByteForByte)
{
    // Loading and writing reproduce every escape, the empty symbol type and the empty newstate
    // exactly. A second load of the written text writes the same text again.
    auto def = load(QString::fromUtf8(kRich));
    EXPECT_EQ(def->ToXML(), QString::fromUtf8(kRich));
    HighlightDefinition second;
    ASSERT_TRUE(second.LoadFromXmlText(def->ToXML()));
    EXPECT_EQ(second.ToXML(), def->ToXML());
    EXPECT_TRUE(def->CaseSensitive());
    EXPECT_EQ(def->DefaultColor(), 0x111111u);
}

TEST(HighlightDefinitionXml, ValueFormsAreReadLeniently)
{
    const struct {
        const char *attributes;
        bool bold;
        bool hasBack;
        Color fore;
    } cases[] = {
        {"highlightColor=\"#102030\" bold=\"TRUE\"", true, false, 0x102030},
        {"highlightColor=\"x102030\" bold=\"yes\"", false, false, 0x102030},  // first character dropped
        {"highlightColor=\"#abcdef\" bold=\"\"", false, false, 0xABCDEF},
        {"backgroundColor=\"#000000\"", false, false, 0},
        {"backgroundColor=\"#010101\"", false, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.attributes);
        auto def = load(QStringLiteral("<highlightDefinition><contexts caseSensitive=\"true\"><highlightContext %1>"
                                       "<entryRegEx>a</entryRegEx></highlightContext></contexts></highlightDefinition>")
                            .arg(QString::fromUtf8(c.attributes)));
        // caseSensitive="true" is read as false, whatever the context's attributes.
        EXPECT_FALSE(def->CaseSensitive());  // only "yes" is yes
        ASSERT_EQ(def->Contexts().size(), 1u);
        const auto &ctx = *def->Contexts()[0];
        EXPECT_EQ(ctx.Bold(), c.bold);
        EXPECT_EQ(ctx.HasBackgroundColor(), c.hasBack);
        EXPECT_EQ(ctx.HighlightColor(), c.fore);
    }
}

TEST(HighlightDefinitionXml, APatternTheEngineRejectsFailsTheRead)
{
    const QString contexts = QStringLiteral("<highlightDefinition><name>P</name>%1<contexts>%2</contexts></highlightDefinition>");
    const struct {
        const char *where, *outside, *inside;
    } cases[] = {
        {"a context's entry pattern", "", "<highlightContext name=\"C\"><entryRegEx>(</entryRegEx></highlightContext>"},
        {"one of a context's patterns", "",
         "<highlightContext name=\"C\"><regExes><string>[a</string></regExes></highlightContext>"},
        {"a later context's pattern", "",
         "<highlightContext name=\"A\"><entryRegEx>a</entryRegEx></highlightContext>"
         "<highlightContext name=\"B\"><entryRegEx>b)</entryRegEx></highlightContext>"},
        {"a symbol's pattern", "<symbols><symbol type=\"L\"><entryRegEx>:(</entryRegEx></symbol></symbols>", ""},
        {"a block marker", "<blockStartMarker>(</blockStartMarker>", ""},
    };
    // Each case puts one pattern the engine rejects in a different place, and every one fails the
    // whole read.
    for (const auto &c : cases) {
        HighlightDefinition def;
        EXPECT_FALSE(def.LoadFromXmlText(contexts.arg(QString::fromUtf8(c.outside), QString::fromUtf8(c.inside))))
            << c.where;
    }
    // The same shapes with patterns the engine takes are read.
    load(contexts.arg(QStringLiteral("<symbols><symbol type=\"L\"><entryRegEx>:(a)</entryRegEx></symbol></symbols>"),
                      QStringLiteral("<highlightContext name=\"A\"><entryRegEx>a</entryRegEx></highlightContext>"
                                     "<highlightContext name=\"B\"><regExes><string>[b]</string></regExes></highlightContext>")));
}

TEST(HighlightDefinitionXml, DocumentOrderDecidesWhatReceivesThePlaceholders)
{
    // Contexts come from two contexts elements with the placeholders element between them. The
    // placeholder context lands between A and B and is handed only to B, the context read after
    // it. The element named like the whitespace context is not listed among them.
    auto def = load(QStringLiteral("<highlightDefinition><contexts><highlightContext name=\"A\"><entryRegEx>a</entryRegEx></highlightContext>"
                                   "<!-- not a context --><FIELDWHITESPACE name=\"fieldWhitespace\"><entryRegEx>w</entryRegEx></FIELDWHITESPACE>"
                                   "</contexts><placeholders>&lt;(.)&gt;</placeholders>"
                                   "<contexts><highlightContext name=\"B\"><entryRegEx>b</entryRegEx></highlightContext></contexts>"
                                   "<name>P</name></highlightDefinition>"));
    const auto contexts = def->Contexts();
    ASSERT_EQ(contexts.size(), 3u);  // A, the placeholders, B (the comment made nothing)
    EXPECT_EQ(contexts[0]->Name(), QStringLiteral("A"));
    EXPECT_TRUE(contexts[1]->isPlaceholder);
    EXPECT_EQ(contexts[1]->Name(), QStringLiteral("Placeholders"));
    EXPECT_EQ(contexts[0]->subContextList().size(), 1u);  // whitespace only
    EXPECT_EQ(contexts[2]->subContextList().back(), def->PlaceholderContextDef);
    // The context named like the whitespace context is read and used but never written.
    EXPECT_FALSE(def->ToXML().contains(QLatin1String("fieldWhitespace")));
}

// The saved file holds exactly kRich's bytes and loads back to the same XML. An empty path, a
// missing folder or a missing file each makes saving or loading return false.
TEST(HighlightDefinitionXml, SavingIsAllOrNothing)
{
    QTemporaryDir dir;
    auto def = load(QString::fromUtf8(kRich));
    const QString path = dir.filePath(QStringLiteral("Rich_sdef.xml"));
    ASSERT_TRUE(def->SaveAsXml(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(kRich));
    file.close();
    HighlightDefinition fromFile;
    EXPECT_TRUE(fromFile.LoadFromXml(path));
    EXPECT_EQ(fromFile.ToXML(), def->ToXML());

    EXPECT_FALSE(def->SaveAsXml(QString()));
    EXPECT_FALSE(def->SaveAsXml(dir.filePath(QStringLiteral("missing/folder/x.xml"))));
    EXPECT_FALSE(fromFile.LoadFromXml(QString()));
    EXPECT_FALSE(fromFile.LoadFromXml(dir.filePath(QStringLiteral("none.xml"))));
}

} // namespace
