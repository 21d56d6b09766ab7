/*
 * Builds and runs one node of the highlighting tree. Each addSubContext call wraps the child's
 * pattern in a group, appends it to this context's alternation and records that group's number, so
 * matchOwner can tell from a match which child found it; the same patterns also feed a
 * PatternScanner. Highlight first stretches a region to its end pattern, then searches its text
 * for children, styling the gaps as this context and recursing into each child. styleDirectly does
 * the same walk through the PatternScanner when directlyStylable allows. LoadFromXmlNode and
 * appendToXMLNode read and write the same fields, and the whitespace child is recreated rather
 * than stored.
 */
#include "editor/highlight/HighlightContext.h"

#include "editor/highlight/HighlightDefinition.h"
#include "editor/highlight/XmlTree.h"

const QString HighlightContext::kWhitespaceName = QStringLiteral("fieldwhitespace");
const QString HighlightContext::kWhitespacePattern = QStringLiteral("([ ]|\\t|\\x0A|(?:\\x0D\\x0A?))");

bool namesEqual(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The first character is dropped unread, so "#1A2B3C" gives 0x1A2B3C; empty text or text that is
// not hex gives 0, and the mask keeps 24 bits, so "#FF1A2B3C" also gives 0x1A2B3C.
Color readColorText(const QString &text)
{
    return Color(text.mid(1).toUInt(nullptr, 16) & 0xFFFFFF);
}

namespace {

// The whitespace child is known only by its name, in any letter case, so a loaded context named
// that way is also hidden from Contexts and left out when writing XML.
bool isWhitespaceContext(const HighlightContext &c)
{
    return namesEqual(c.Name(), HighlightContext::kWhitespaceName);
}

} // namespace

// DotMatchAll lets a dot in a pattern cross line ends. The whitespace child is added first, so it
// is subContexts.front(), which BackgroundColor relies on; it is caseless and is made without a
// whitespace child of its own, which would otherwise nest without end.
HighlightContext::HighlightContext(bool caseSensitive, bool addWhitespaceSubContext)
{
    mScanner.DotMatchAll(true);
    mScanner.CaseSensitive(caseSensitive);
    if (addWhitespaceSubContext) {
        auto whitespace = std::make_shared<HighlightContext>(false, false);
        whitespace->EntryRegEx(kWhitespacePattern);
        whitespace->Name(kWhitespaceName);
        addSubContext(whitespace);
    }
}

HighlightContextPtr HighlightContext::create(bool caseSensitive, bool addWhitespaceSubContext)
{
    return std::make_shared<HighlightContext>(caseSensitive, addWhitespaceSubContext);
}

std::vector<HighlightContextPtr> HighlightContext::Contexts() const
{
    std::vector<HighlightContextPtr> result;
    for (const auto &c : subContexts) {
        if (!isWhitespaceContext(*c))
            result.push_back(c);
    }
    return result;
}

// Depth first: this context's keywords come before those of its children, each in the order added,
// and duplicates stay.
void HighlightContext::ListKeywords(QStringList &result) const
{
    result << keywords;
    for (const auto &c : subContexts)
        c->ListKeywords(result);
}

// Empty entries are dropped, since an empty alternative in the joined pattern would match without
// consuming any text.
void HighlightContext::addKeyword(const QString &keyword)
{
    if (!keyword.isEmpty())
        keywords << keyword;
}

void HighlightContext::addRegEx(const QString &pattern)
{
    if (!pattern.isEmpty())
        regexes << pattern;
}

// The child's wrapper group gets number subExpressionCount + 1, then the groups inside its pattern
// are added, so the next wrapper follows them: with a first child "(a)(b)" its wrapper is group 1
// and the count becomes 3, so a second child's wrapper is group 4. The cached patterns are cleared
// because this context's own pattern may be built from its children's. The child's pattern is read
// now, so the child must be complete before it is added.
void HighlightContext::addSubContext(const HighlightContextPtr &context)
{
    if (!context)
        return;
    subContexts.push_back(context);
    subExpressionIndex.push_back(++subExpressionCount);
    _subContextPattern.clear();
    _contextPattern.clear();
    const QString pattern = context->ContextSearchPattern();
    if (!mSearchPattern.isEmpty())
        mSearchPattern += QLatin1Char('|');
    mSearchPattern += QLatin1Char('(') + pattern + QLatin1Char(')');
    fixSubExpressionCount(pattern);
    mSubPatterns << pattern;
    mDirect = PatternScanner(mSubPatterns);
}

void HighlightContext::fixSubExpressionCount(const QString &pattern)
{
    subExpressionCount += countCapturingGroups(pattern);
}

// A colour of 0 counts as none: HasBackgroundColor turns false and the XML writer leaves the
// attribute out. The whitespace child is looked for only in first place, where the constructor
// puts it.
void HighlightContext::BackgroundColor(Color c)
{
    mBackgroundcolor = c;
    if (!subContexts.empty() && isWhitespaceContext(*subContexts.front()))
        subContexts.front()->BackgroundColor(c);
    mHasbackgroundcolor = c != 0;
    ++styleGeneration;
}

QString HighlightContext::EndRegEx() const
{
    return mEndRegex ? mEndRegex->SearchPattern() : QString();
}

// An empty pattern removes the end pattern, so the context is no region. The new RegEx is set up
// aside and moved in only after SearchPattern returns, so a rejected pattern leaves the previous
// one in place.
void HighlightContext::EndRegEx(const QString &pattern)
{
    if (pattern.isEmpty()) {
        mEndRegex.reset();
        return;
    }
    auto regex = std::make_unique<RegEx>();
    regex->DotMatchAll(true);
    regex->SearchPattern(pattern);
    mEndRegex = std::move(regex);
}

// Skipping the placeholder itself keeps it from being given itself as a child. Each child passes
// it further down through this same method, and a second call finds mPlaceholderContextDef set and
// does nothing.
void HighlightContext::PlaceholderContextDef(const HighlightContextPtr &placeholder)
{
    if (mPlaceholderContextDef || !placeholder)
        return;
    mPlaceholderContextDef = placeholder;
    addSubContext(placeholder);
    for (const auto &sub : subContexts) {
        if (sub != placeholder)
            sub->PlaceholderContextDef(placeholder);
    }
}

// A start pattern of only blanks does not count, so such a context is styled as a single match,
// not as a region.
bool HighlightContext::isRegion() const
{
    return mEndRegex && !QStringView(mStartRegex).trimmed().isEmpty();
}

// ---- patterns ----

QString HighlightContext::ContextSearchPattern()
{
    // Precedence: start pattern, entry pattern, then, built once and cached, the keywords as whole
    // words, the regexes as one group, or the children's patterns. With keywords "if" and "for"
    // the result is \b(if|for)\b. A context with none of these has an empty pattern, built again
    // on every call.
    if (!mStartRegex.isEmpty())
        return mStartRegex;
    if (!mEntryRegex.isEmpty())
        return mEntryRegex;
    if (_contextPattern.isEmpty()) {
        if (!keywords.isEmpty())
            _contextPattern = QStringLiteral("\\b(") + keywords.join(QLatin1Char('|')) + QStringLiteral(")\\b");
        else if (!regexes.isEmpty())
            _contextPattern = QLatin1Char('(') + regexes.join(QLatin1Char('|')) + QLatin1Char(')');
        else
            _contextPattern = subContextPattern();
    }
    return _contextPattern;
}

QString HighlightContext::subContextPattern()
{
    // A context without children gives an empty string; the cache is cleared only by this
    // context's own addSubContext.
    if (_subContextPattern.isEmpty() && !subContexts.empty()) {
        QStringList patterns;
        for (const auto &c : subContexts)
            patterns << c->ContextSearchPattern();
        _subContextPattern = QLatin1Char('(') + patterns.join(QLatin1Char('|')) + QLatin1Char(')');
    }
    return _subContextPattern;
}

// ---- styling ----

void HighlightContext::appendStyled(int32_t offset, int32_t length, std::vector<StyledRun> &segments) const
{
    segments.push_back(StyledRun::make(offset, length, TextSegment::Text, HighlightColor(), BackgroundColor(), Bold(),
                                       Italic(), Underline()));
}

// Only a body that is exactly one blank, one tab or one line end gets its own segment type; longer
// whitespace such as two blanks stays Text with the context's styles.
void HighlightContext::appendBody(QStringView body, int32_t charOffset, std::vector<StyledRun> &segments) const
{
    if (body.isEmpty())
        return;
    int32_t type = TextSegment::Text;
    if (body == QLatin1String(" "))
        type = TextSegment::Space;
    else if (body == QLatin1String("\t"))
        type = TextSegment::Tab;
    else if (body == QLatin1String("\n") || body == QLatin1String("\r") || body == QLatin1String("\r\n"))
        type = TextSegment::LineEnd;
    if (type == TextSegment::Text) {
        appendStyled(charOffset, int32_t(body.size()), segments);
        return;
    }
    // Whitespace takes the context's colours but never its styles.
    segments.push_back(
        StyledRun::make(charOffset, int32_t(body.size()), type, HighlightColor(), BackgroundColor(), false, false, false));
}

// labelStart is measured in the searched text, so lineBase turns it into a line position: with
// lineBase 10 and the last group starting at 6, the label is at 16. When the placeholder's pattern
// has no group of its own, the last captured group is its wrapper, so the label is the whole
// match. The run's background is 0, while the placeholder object keeps the context's background.
void appendPlaceholder(const HighlightContext &placeholder, const QRegularExpressionMatch &match,
                       int32_t charOffset, int32_t lineBase, std::vector<StyledRun> &segments,
                       std::vector<TextPlaceholderPtr> &placeholders)
{
    const int last = match.lastCapturedIndex();
    const int32_t labelStart = int32_t(match.capturedStart(last));
    const int32_t labelLength = int32_t(match.capturedLength(last));
    auto p = std::make_shared<TextPlaceholder>(charOffset, int32_t(match.capturedLength(0)), lineBase + labelStart,
                                               labelLength, placeholder.HighlightColor(),
                                               placeholder.BackgroundColor(), placeholder.Bold(),
                                               placeholder.Italic(), placeholder.Underline());
    segments.push_back(StyledRun::make(charOffset, int32_t(match.capturedLength(0)), TextSegment::Placeholder,
                                       placeholder.HighlightColor(), 0, placeholder.Bold(), placeholder.Italic(),
                                       placeholder.Underline()));
    placeholders.push_back(p);
}

// For a region, the end pattern is searched after the start match (from textOffset when
// continuing, as matchText is then empty) and the body runs through the end match; with no end
// match the body is the rest of the text, the searcher is moved to the end so its next search
// finds nothing, and true is returned. Any other context's body is just matchText.
bool HighlightContext::Highlight(const QString &text, const QString &matchText, int32_t charOffset,
                                 int32_t textOffset, RegEx &searcher, std::vector<StyledRun> &segments,
                                 std::vector<TextPlaceholderPtr> &placeholders)
{
    bool open = false;
    QString body = matchText;
    if (isRegion()) {
        const QRegularExpressionMatch end =
            searcher.searchWithPattern(text, mEndRegex->SearchPattern(), textOffset + matchText.size());
        if (end.hasMatch()) {
            body = text.mid(textOffset, end.capturedEnd(0) - textOffset);
        } else {
            body = text.mid(textOffset);
            searcher.SearchStartPosition(text.size());
            open = true;
        }
    }

    if (mSearchPattern.isEmpty()) {
        appendBody(body, charOffset, segments);
        return open;
    }

    // The joined pattern reaches the scanner here, on first use and after addSubContext changed
    // it.
    if (mScanner.SearchPattern() != mSearchPattern)
        mScanner.SearchPattern(mSearchPattern);
    int32_t x = 0;
    QRegularExpressionMatch m = mScanner.search(body, 0);
    while (m.hasMatch()) {
        // A match no child owns ends the search; the rest of the body is styled as this context.
        const int k = matchOwner(m, subExpressionIndex);
        if (k < 0)
            break;
        const int32_t s = int32_t(m.capturedStart(0));
        if (s > x)
            appendStyled(charOffset + x, s - x, segments);
        x = s;
        // A child's own open result is not passed on: a region left open inside this body only
        // runs to the body's end.
        const HighlightContextPtr &sub = subContexts[size_t(k)];
        if (sub->isPlaceholder)
            appendPlaceholder(*sub, m, charOffset + x, charOffset, segments, placeholders);
        else
            sub->Highlight(body, m.captured(0), charOffset + x, x, mScanner, segments, placeholders);
        // The scan resumes at the scanner's position after the child has used it, not at the end
        // of the match.
        x = int32_t(mScanner.SearchStartPosition());
        m = mScanner.searchNext();
    }
    if (body.size() > x)
        appendStyled(charOffset + x, int32_t(body.size()) - x, segments);
    return open;
}

// A context with no children is always direct. The test recurses because styleDirectly hands each
// child only its slice: a region there could not reach past it, and a placeholder needs a
// regular-expression match.
bool HighlightContext::directlyStylable() const
{
    if (mSearchPattern.isEmpty())
        return true;
    if (!mDirect.usable())
        return false;
    for (const auto &sub : subContexts) {
        if (sub->isPlaceholder || sub->isRegion() || !sub->directlyStylable())
            return false;
    }
    return true;
}

void HighlightContext::styleDirectly(QStringView body, int32_t charOffset, std::vector<StyledRun> &segments) const
{
    if (mSearchPattern.isEmpty()) {
        appendBody(body, charOffset, segments);
        return;
    }
    // m.alternative indexes subContexts because mSubPatterns was filled in the same order by
    // addSubContext; case follows the scanner's setting.
    const bool caseless = !mScanner.CaseSensitive();
    qsizetype x = 0;
    PatternScanner::Match m;
    while (mDirect.find(body, x, caseless, m)) {
        if (m.start > x)
            appendStyled(charOffset + int32_t(x), int32_t(m.start - x), segments);
        subContexts[size_t(m.alternative)]->styleDirectly(body.sliced(m.start, m.end - m.start),
                                                         charOffset + int32_t(m.start), segments);
        x = m.end;
    }
    if (body.size() > x)
        appendStyled(charOffset + int32_t(x), int32_t(body.size() - x), segments);
}

// ---- XML ----

void HighlightContext::appendToXMLNode(XmlTree::OutElement &parent) const
{
    // The colour is always written; the background only when set, styles only when true, patterns
    // only when non-empty. The whitespace and placeholder children are left out because the
    // readers recreate them: create adds the whitespace child and the definition hands out the
    // placeholder.
    XmlTree::OutElement &e = parent.child(QStringLiteral("highlightContext"));
    e.closingIndent = true;
    e.attr(QStringLiteral("name"), Name());
    e.attr(QStringLiteral("highlightColor"), QLatin1Char('#') + HighlightDefinition::ColorToText(HighlightColor()));
    if (HasBackgroundColor())
        e.attr(QStringLiteral("backgroundColor"), QLatin1Char('#') + HighlightDefinition::ColorToText(BackgroundColor()));
    if (Bold())
        e.attr(QStringLiteral("bold"), QStringLiteral("true"));
    if (Italic())
        e.attr(QStringLiteral("italic"), QStringLiteral("true"));
    if (Underline())
        e.attr(QStringLiteral("underline"), QStringLiteral("true"));
    if (!StartRegEx().isEmpty())
        e.textChild(QStringLiteral("startRegEx"), StartRegEx());
    if (!EndRegEx().isEmpty())
        e.textChild(QStringLiteral("endRegEx"), EndRegEx());
    if (!EntryRegEx().isEmpty())
        e.textChild(QStringLiteral("entryRegEx"), EntryRegEx());
    auto writeList = [&e](const char *name, const QStringList &entries) {
        if (entries.isEmpty())
            return;
        XmlTree::OutElement &list = e.child(QLatin1String(name));
        list.closingIndent = true;
        for (const QString &entry : entries)
            list.textChild(QStringLiteral("string"), entry);
    };
    writeList("keywords", keywords);
    writeList("regExes", regexes);
    for (const auto &sub : subContexts) {
        if (!isWhitespaceContext(*sub) && !sub->isPlaceholder)
            sub->appendToXMLNode(e);
    }
}

namespace {

// Style attributes: absent or empty leaves the style; otherwise it is whether the text is
// "true" in any letter case.
template <class Setter>
void readStyle(const XmlTree::Node &node, const char *attribute, Setter set)
{
    const QString value = node.attribute(attribute);
    if (!value.isEmpty())
        set(value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
}

} // namespace

// With colorAlways, a missing highlightColor reads as empty text and so sets colour 0; without it
// the current colour stays. A missing background leaves the current one.
void readColorsAndStyles(const XmlTree::Node &node, HighlightContext &context, bool colorAlways)
{
    const QString fore = node.attribute("highlightColor");
    if (colorAlways || !fore.isEmpty())
        context.HighlightColor(readColorText(fore));
    const QString back = node.attribute("backgroundColor");
    if (!back.isEmpty())
        context.BackgroundColor(readColorText(back));
    readStyle(node, "bold", [&context](bool v) { context.Bold(v); });
    readStyle(node, "italic", [&context](bool v) { context.Italic(v); });
    readStyle(node, "underline", [&context](bool v) { context.Underline(v); });
}

// Children are handled in document order and unknown ones are ignored. Each nested context takes
// this context's case setting, gets its own whitespace child, and is added only once fully loaded,
// because addSubContext reads its pattern at once. Inside keywords or regExes every non-comment
// child counts as an entry, whatever its name.
void HighlightContext::LoadFromXmlNode(const XmlTree::Node &node)
{
    Name(node.attribute("name"));
    readColorsAndStyles(node, *this, true);
    for (const auto &child : node.children) {
        if (child->is("startRegEx")) {
            StartRegEx(XmlTree::firstChildValue(*child));
        } else if (child->is("endRegEx")) {
            EndRegEx(XmlTree::firstChildValue(*child));
        } else if (child->is("entryRegEx")) {
            EntryRegEx(XmlTree::firstChildValue(*child));
        } else if (child->is("keywords") || child->is("regExes")) {
            const bool isKeywords = child->is("keywords");
            for (const auto &entry : child->children) {
                if (entry->kind == XmlTree::Node::Comment)
                    continue;
                const QString value = XmlTree::firstChildValue(*entry);
                if (isKeywords)
                    addKeyword(value);
                else
                    addRegEx(value);
            }
        } else if (child->is("highlightContext")) {
            auto nested = create(mScanner.CaseSensitive(), true);
            nested->LoadFromXmlNode(*child);
            addSubContext(nested);
        }
    }
}
