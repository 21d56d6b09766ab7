/*
 * Holds a whole syntax definition and styles lines with it. Top-level contexts are joined into one
 * alternation with group bookkeeping as in HighlightContext, and their patterns also feed a
 * PatternScanner; symbols are joined the same way. Highlight either styles a line through the
 * scanner in styleScanned, reusing what the previous line's scan found in text both lines share,
 * or walks the alternation, carrying a context left open from the previous line. Block and
 * continuation markers answer indentation questions, keyed by a state name. Readers add contexts
 * and symbols one by one, joinedPatternsRead must follow so the scanners see them, and ToXML
 * writes the same structure back.
 */
#include "editor/highlight/HighlightDefinition.h"

#include "editor/highlight/XmlTree.h"
#include "platform/WholeFile.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// The whitespace context goes first, so it is the first alternative; joinedPatternsRead gives the
// scanners a value even for a definition that is never loaded.
HighlightDefinition::HighlightDefinition()
{
    mContextRegex.DotMatchAll(true);
    auto whitespace = HighlightContext::create(false, false);
    whitespace->EntryRegEx(HighlightContext::kWhitespacePattern);
    whitespace->Name(HighlightContext::kWhitespaceName);
    addContext(whitespace);
    joinedPatternsRead();
}

// ---- model ----

std::vector<HighlightContextPtr> HighlightDefinition::Contexts() const
{
    std::vector<HighlightContextPtr> result;
    for (const auto &c : subContexts) {
        if (!namesEqual(c->Name(), HighlightContext::kWhitespaceName))
            result.push_back(c);
    }
    return result;
}

// Contexts created afterwards take the new value; contexts already made, and the symbol search,
// keep theirs.
void HighlightDefinition::CaseSensitive(bool value)
{
    _caseSensitive = value;
    mContextRegex.CaseSensitive(value);
}

// Gathered from every context tree, then sorted; duplicates stay.
QStringList HighlightDefinition::Keywords() const
{
    QStringList result;
    for (const auto &c : subContexts)
        c->ListKeywords(result);
    result.sort();
    return result;
}

// A null context is ignored. Every context except the placeholder itself is given the current
// placeholder, and group numbers are kept as in HighlightContext::addSubContext. The remembered
// scan is dropped because its steps name alternatives of the old set. The PatternScanner is not
// rebuilt here; joinedPatternsRead does that.
void HighlightDefinition::addContext(const HighlightContextPtr &context)
{
    if (!context)
        return;
    subContexts.push_back(context);
    if (context != PlaceholderContextDef)
        context->PlaceholderContextDef(PlaceholderContextDef);
    subExpressionIndex.push_back(++subExpressionCount);
    const QString pattern = context->ContextSearchPattern();
    if (!searchPattern.isEmpty())
        searchPattern += QLatin1Char('|');
    searchPattern += QLatin1Char('(') + pattern + QLatin1Char(')');
    fixSubExpressionCount(pattern);
    // Checked and compiled once the definition is whole (joinedPatternsRead): compiling the
    // alternation again for every context made reading a definition quadratic.
    mContextRegex.SearchPatternUnchecked(searchPattern);
    mContextPatterns << pattern;
    std::lock_guard<std::mutex> lock(mScanMemoLock);
    mScanMemo = ScanMemo();
}

void HighlightDefinition::fixSubExpressionCount(const QString &pattern)
{
    subExpressionCount += countCapturingGroups(pattern);
}

void HighlightDefinition::fixSymbolCount(const QString &pattern)
{
    symbolCount += countCapturingGroups(pattern);
}

// ---- styling ----

namespace {

// A run from from up to to in the definition's colour, with no background and no styles.
void appendDefault(std::vector<StyledRun> &segments, int32_t from, int32_t to, Color color)
{
    segments.push_back(StyledRun::make(from, to - from, TextSegment::Text, color, 0, false, false, false));
}

} // namespace

// Placeholder runs are swapped for the placeholder objects this call appended, in order, counted
// from the size the vector had on entry, so placeholders already there are never used twice. Every
// other run becomes a TextSegment.
HighlightContextPtr HighlightDefinition::Highlight(const QString &text, std::vector<TextSegmentPtr> &segments,
                                                   std::vector<TextPlaceholderPtr> &placeholders,
                                                   const HighlightContextPtr &startContext)
{
    std::vector<StyledRun> runs;
    const size_t firstPlaceholder = placeholders.size();
    HighlightContextPtr result = Highlight(text, runs, placeholders, startContext);
    size_t nextPlaceholder = firstPlaceholder;
    for (const StyledRun &r : runs) {
        if (r.type == TextSegment::Placeholder && nextPlaceholder < placeholders.size()) {
            segments.push_back(placeholders[nextPlaceholder++]);
            continue;
        }
        auto s = std::make_shared<TextSegment>(r.offset, r.length, int32_t(r.type), Color(r.textColor),
                                               r.backgroundColor, r.bold(), r.italic(), r.underline());
        segments.push_back(std::move(s));
    }
    return result;
}

// All must hold: direct matching on, the joined scanner usable, the text acceptable to it, and no
// top-level context a placeholder, a region or with a tree that is not direct.
bool HighlightDefinition::directlyStylable(const QString &text) const
{
    if (!directMatching || !mContextDirect.usable() || !PatternScanner::usableOn(text))
        return false;
    for (const auto &c : subContexts) {
        if (c->isPlaceholder || c->isRegion() || !c->directlyStylable())
            return false;
    }
    return true;
}

HighlightContextPtr HighlightDefinition::Highlight(const QString &text, std::vector<StyledRun> &segments,
                                                   std::vector<TextPlaceholderPtr> &placeholders,
                                                   const HighlightContextPtr &startContext)
{
    if (!startContext && directlyStylable(text)) {
        // No context can stay open: each match is styled by its context and the scan goes on
        // after it.
        styleScanned(text, !mContextRegex.CaseSensitive(), segments);
        return nullptr;
    }
    HighlightContextPtr carried = startContext;
    QRegularExpressionMatch match;
    if (!carried)
        match = mContextRegex.search(text, 0);
    int32_t styledTo = 0;
    HighlightContextPtr result;
    const Color defaultColor = _defaultColor;
    while (carried || match.hasMatch()) {
        HighlightContextPtr context;
        QString matchText;
        int32_t matchStart = 0;
        // A carried context is styled from position 0 with empty matchText, so a region searches
        // its end from the line start; setSubject points the search at this line before the
        // context uses it, and searchNext then continues after what it styled.
        if (carried) {
            context = std::move(carried);
            carried.reset();
            mContextRegex.setSubject(text, 0);
        } else {
            // A match no context owns ends the walk; the rest gets the default colour.
            const int k = matchOwner(match, subExpressionIndex);
            if (k < 0)
                break;
            context = subContexts[size_t(k)];
            matchText = match.captured(0);
            matchStart = int32_t(match.capturedStart(0));
        }
        if (matchStart > styledTo)
            appendDefault(segments, styledTo, matchStart, defaultColor);
        styledTo = matchStart;
        if (context->isPlaceholder) {
            appendPlaceholder(*context, match, styledTo, 0, segments, placeholders);
        } else if (context->Highlight(text, matchText, styledTo, styledTo, mContextRegex, segments, placeholders)) {
            result = context;
        }
        // Clamped to the text length so the closing default run never has a negative length.
        styledTo = int32_t(std::min<qsizetype>(mContextRegex.SearchStartPosition(), text.size()));
        match = mContextRegex.searchNext();
    }
    if (text.size() > styledTo)
        appendDefault(segments, styledTo, int32_t(text.size()), defaultColor);
    return result;
}

void HighlightDefinition::styleScanned(const QString &text, bool caseless, std::vector<StyledRun> &segments)
{
    // The memo holds the previous scanned line: its text, each search made (where it started, what
    // it found, the lowest and highest positions it looked at) and the runs made. A search that
    // looked only at characters the new line has unchanged finds the same thing, moved by any
    // change in length, so its step, and its runs while no colour changed, are taken over instead
    // of searched again.
    const QStringView view(text);
    const Color defaultColor = _defaultColor;
    const uint64_t generation = HighlightContext::styleGeneration.load();
    const qsizetype n = view.size();
    const size_t base = segments.size();
    qsizetype styledTo = 0;

    // If another thread holds the memo, this line is scanned without reading or writing it.
    std::unique_lock<std::mutex> memoLock(mScanMemoLock, std::try_to_lock);
    const bool remembered = memoLock.owns_lock() && !mScanMemo.steps.empty() && mScanMemo.caseless == caseless;
    // The runs an earlier step made are taken over while no colour or style changed since.
    const bool runsCurrent =
        remembered && mScanMemo.styleGeneration == generation && mScanMemo.defaultColor == defaultColor;
    std::vector<ScanStep> steps;
    if (memoLock.owns_lock())
        steps.swap(mSpareSteps);  // a list of the right size from an earlier line
    steps.clear();

    // step: where the search starts and what it found, in this line's positions; earlier: the
    // same step of the remembered scan, shift characters before, or null for a new search.
    auto take = [&](ScanStep step, const ScanStep *earlier, qsizetype shift) {
        // runsBegin is taken before the gap's default run, so taking over a step's runs later
        // brings that gap along with the match. Runs come from the memo only when an earlier step
        // is given and colours are current; otherwise the context styles its slice anew.
        step.runsBegin = segments.size() - base;
        if (step.alternative >= 0) {
            if (earlier && runsCurrent) {
                for (size_t i = earlier->runsBegin; i < earlier->runsEnd; ++i) {
                    StyledRun run = mScanMemo.runs[i];
                    run.offset += int32_t(shift);
                    segments.push_back(run);
                }
            } else {
                if (step.start > styledTo)
                    appendDefault(segments, int32_t(styledTo), int32_t(step.start), defaultColor);
                subContexts[size_t(step.alternative)]->styleDirectly(
                    view.sliced(step.start, step.end - step.start), int32_t(step.start), segments);
            }
            styledTo = step.end;
        }
        step.runsEnd = segments.size() - base;
        steps.push_back(step);
    };

    // Earlier steps [first, last) taken over whole, moved along by shift.
    auto takeAll = [&](const std::vector<ScanStep> &earlier, size_t first, size_t last, qsizetype shift) {
        if (first >= last)
            return;
        // With stale colours each step is taken one by one so its runs are made again.
        if (!runsCurrent) {
            for (size_t i = first; i < last; ++i) {
                ScanStep step = earlier[i];
                step.moveBy(shift);
                take(step, &earlier[i], shift);
            }
            return;
        }
        // With current colours the runs of all the steps are copied in one block and each step's
        // range renumbered: runs 4 to 9 of the memo copied to position 2 of this call become 2 to
        // 7.
        const size_t runsAt = segments.size();
        const size_t firstRun = earlier[first].runsBegin;
        segments.insert(segments.end(), mScanMemo.runs.begin() + ptrdiff_t(firstRun),
                        mScanMemo.runs.begin() + ptrdiff_t(earlier[last - 1].runsEnd));
        for (size_t i = runsAt; i < segments.size(); ++i)
            segments[i].offset += int32_t(shift);
        const size_t stepsAt = steps.size();
        steps.insert(steps.end(), earlier.begin() + ptrdiff_t(first), earlier.begin() + ptrdiff_t(last));
        const size_t runsBase = runsAt - base;
        for (size_t i = stepsAt; i < steps.size(); ++i) {
            ScanStep &step = steps[i];
            step.moveBy(shift);
            step.runsBegin = step.runsBegin - firstRun + runsBase;
            step.runsEnd = step.runsEnd - firstRun + runsBase;
            if (step.alternative >= 0)
                styledTo = step.end;
        }
    };

    const std::vector<ScanStep> *before = nullptr;
    qsizetype same = 0;  // characters the line starts with as before
    qsizetype tail = 0;  // characters it ends with as before
    qsizetype shift = 0;
    size_t kept = 0;
    // Per earlier step, the lowest position it and all later steps looked at (a list kept
    // from an earlier line while the memo is ours).
    std::vector<qsizetype> lowFrom;
    if (memoLock.owns_lock())
        lowFrom.swap(mSpareLowFrom);
    lowFrom.clear();
    bool lowFromMade = false;
    if (remembered) {
        const QStringView old(mScanMemo.text);
        const qsizetype shorter = std::min(old.size(), n);
        // Eight characters at a time, then one by one.
        constexpr qsizetype block = 8;
        const char16_t *o = old.utf16();
        const char16_t *v = view.utf16();
        while (same + block <= shorter && std::memcmp(o + same, v + same, block * sizeof(char16_t)) == 0)
            same += block;
        while (same < shorter && o[same] == v[same])
            ++same;
        // The shared end is limited to the characters after the shared start, so the two never
        // overlap: old "aa" and new "aaa" share a start of 2 and an end of 0.
        while (tail + block <= shorter - same &&
               std::memcmp(o + old.size() - tail - block, v + n - tail - block, block * sizeof(char16_t)) == 0)
            tail += block;
        while (tail < shorter - same && o[old.size() - 1 - tail] == v[n - 1 - tail])
            ++tail;
        // Old "foo bar baz" and new "foo bar  baz" share a start of 8 and an end of 3, so shift is
        // 1, the old unchanged end begins at 8 and the new one at 9.
        shift = n - old.size();
        before = &mScanMemo.steps;
        // A search that looked only at the unchanged start finds what it found before.
        while (kept < before->size() && (*before)[kept].high < same)
            ++kept;
        takeAll(*before, 0, kept, 0);
    }

    // Scans on from the last kept step; once a search starts where an earlier one started in
    // the unchanged end of the line, and that search and all after it looked only there, the
    // rest is the earlier scan moved along.
    const qsizetype oldTailStart = before ? mScanMemo.text.size() - tail : 0;
    const qsizetype newTailStart = n - tail;
    size_t candidate = kept;
    for (;;) {
        // The test applies only once the scan has reached the unchanged end; candidate only moves
        // forward, as the start positions of both scans increase.
        if (before && styledTo > 0 && oldTailStart > 0 && newTailStart > 0 && styledTo >= newTailStart) {
            const qsizetype oldFrom = styledTo - shift;
            while (candidate < before->size() && (*before)[candidate].from < oldFrom)
                ++candidate;
            // lowFrom is made at most once, as the lowest position looked at by each earlier step
            // and all after it, built from the last step backwards.
            if (candidate < before->size() && (*before)[candidate].from == oldFrom && !lowFromMade) {
                lowFromMade = true;
                lowFrom.resize(before->size());
                qsizetype low = std::numeric_limits<qsizetype>::max();
                for (size_t i = before->size(); i-- > 0;) {
                    low = std::min(low, (*before)[i].low);
                    lowFrom[i] = low;
                }
            }
            // lowFrom[candidate] at or past oldTailStart means no search from that step on looked
            // before the old unchanged end.
            if (candidate < before->size() && (*before)[candidate].from == oldFrom && lowFrom[candidate] >= oldTailStart) {
                takeAll(*before, candidate, before->size(), shift);
                break;
            }
        }
        ScanStep step;
        step.from = styledTo;
        PatternScanner::Match m;
        PatternScanner::Reach reach;
        const bool found = mContextDirect.find(view, styledTo, caseless, m, reach);
        step.low = reach.low;
        step.high = reach.high;
        // A failed search is recorded too, with its reach, so the next line can test it like any
        // other step.
        if (!found) {
            step.start = step.end = n;
            take(step, nullptr, 0);
            break;
        }
        step.start = m.start;
        step.end = m.end;
        step.alternative = m.alternative;
        take(step, nullptr, 0);
    }
    if (n > styledTo)
        appendDefault(segments, int32_t(styledTo), int32_t(n), defaultColor);
    // Only the holder of the lock writes the memo. The swaps hand this scan's steps to the memo
    // and keep the memo's old lists as spares, so their storage serves the next line.
    if (memoLock.owns_lock()) {
        // Copied into the memo's own string: sharing the caller's would make the caller copy
        // its string on its next change.
        mScanMemo.text.resize(0);
        mScanMemo.text.append(text);
        mSpareLowFrom.swap(lowFrom);
        mScanMemo.caseless = caseless;
        mScanMemo.steps.swap(steps);
        mSpareSteps.swap(steps);
        mScanMemo.runs.assign(segments.begin() + ptrdiff_t(base), segments.end());
        mScanMemo.styleGeneration = generation;
        mScanMemo.defaultColor = defaultColor;
    }
}

// ---- markers ----

const HighlightDefinition::MarkerList *HighlightDefinition::markersFor(const MarkerTable &table,
                                                                       const QString &condition)
{
    // Conditions compare without regard to letter case; the first matching key wins.
    for (const auto &[key, list] : table) {
        if (namesEqual(key, condition))
            return &list;
    }
    return nullptr;
}

// Halfway values round away from zero: 2.5 gives 3, -2.5 gives -3.
int32_t HighlightDefinition::wholeNumber(double value)
{
    return int32_t(std::llround(value));
}

// stateOut starts as stateIn so a line that opens no block keeps the state. Markers are tried in
// file order and the first whose pattern matches anywhere in the line decides; one without
// newstate leaves the state. A result of 0 means no block start or a marker with indent 0.
int32_t HighlightDefinition::IsBlockStart(const QString &text, const QString &stateIn, QString &stateOut)
{
    stateOut = stateIn;
    const MarkerList *markers = markersFor(blockStartDef, stateIn);
    if (!markers)
        return 0;
    for (const auto &marker : *markers) {
        if (marker->pattern.search(text, 0).hasMatch()) {
            if (marker->hasNewState)
                stateOut = marker->newState;
            return wholeNumber(marker->indent);
        }
    }
    return 0;
}

// Same search as IsBlockStart, without an indent: true for the first marker of the state that
// matches.
bool HighlightDefinition::IsBlockEnd(const QString &text, const QString &stateIn, QString &stateOut)
{
    stateOut = stateIn;
    const MarkerList *markers = markersFor(blockEndDef, stateIn);
    if (!markers)
        return false;
    for (const auto &marker : *markers) {
        if (marker->pattern.search(text, 0).hasMatch()) {
            if (marker->hasNewState)
                stateOut = marker->newState;
            return true;
        }
    }
    return false;
}

// Only the first continuation marker is tried; 0 means no marker, no match or an indent of 0.
int32_t HighlightDefinition::IsLineContinuation(const QString &text)
{
    if (lineContinuationDef.empty())
        return 0;
    auto &[pattern, indent] = lineContinuationDef.front();
    return pattern->search(text, 0).hasMatch() ? wholeNumber(indent) : 0;
}

// Reads the first block-start marker kept under the empty condition, rounded; 0 when there is
// none.
int32_t HighlightDefinition::LineContinuationIndent() const
{
    const MarkerList *markers = markersFor(blockStartDef, QString());
    return markers && !markers->empty() ? wholeNumber(markers->front()->indent) : 0;
}

bool HighlightDefinition::SupportsCodeBlocks() const
{
    return !blockStartDef.empty() && !blockEndDef.empty();
}

// ---- symbols ----

void HighlightDefinition::addSymbol(const std::shared_ptr<SymbolsDefinition> &symbol)
{
    if (!symbol)
        return;
    mSymbols.push_back(symbol);
    symbolIndex.push_back(++symbolCount);
    if (!symbolPattern.isEmpty())
        symbolPattern += QLatin1Char('|');
    symbolPattern += QLatin1Char('(') + symbol->EntryRegex() + QLatin1Char(')');
    fixSymbolCount(symbol->EntryRegex());
    mSymbolRegex.SearchPatternUnchecked(symbolPattern);
    mSymbolPatterns << symbol->EntryRegex();
}

// Must run after the last addContext or addSymbol, or the direct scanners miss what came later.
void HighlightDefinition::joinedPatternsRead()
{
    mContextDirect = PatternScanner(mContextPatterns);
    mSymbolDirect = PatternScanner(mSymbolPatterns);
}

std::shared_ptr<LineSymbolTable> HighlightDefinition::ScanSymbols(const QString &text)
{
    if (mSymbols.empty())
        return nullptr;  // no pattern: nothing can match
    std::shared_ptr<LineSymbolTable> table;
    // Names are trimmed and empty ones skipped; the table is made on the first name, so a line
    // without symbols gives null. "Foo" at 3 and then "foo" at 20 leave one entry, "foo" at 20.
    auto add = [this, &table](int k, QStringView match, qsizetype start) {
        const QString name = match.trimmed().toString();
        if (name.isEmpty())
            return;
        if (!table)
            table = std::make_shared<LineSymbolTable>();
        // Names are keys without regard to letter case; a later one replaces an earlier one.
        for (auto it = table->begin(); it != table->end(); ++it) {
            if (namesEqual(it.key(), name)) {
                table->erase(it);
                break;
            }
        }
        table->insert(name, std::make_shared<DocumentSymbol>(name, int32_t(start), mSymbols[size_t(k)]->Type()));
    };
    if (directMatching && mSymbolDirect.usable() && PatternScanner::usableOn(text)) {
        const QStringView view(text);
        PatternScanner::Match m;
        // Each search resumes at the end of the previous match.
        for (qsizetype from = 0; mSymbolDirect.find(view, from, !mSymbolRegex.CaseSensitive(), m); from = m.end)
            add(m.alternative, view.sliced(m.start, m.end - m.start), m.start);
    } else {
        for (QRegularExpressionMatch m = mSymbolRegex.search(text, 0); m.hasMatch(); m = mSymbolRegex.searchNext()) {
            const int k = matchOwner(m, symbolIndex);
            // A match no symbol owns ends the scan.
            if (k < 0 || size_t(k) >= mSymbols.size())
                break;
            add(k, m.capturedView(0), m.capturedStart(0));
        }
    }
    if (!table || table->isEmpty())
        return nullptr;
    return table;
}

// ---- XML: writing ----

QString HighlightDefinition::ColorToText(Color c)
{
    // Pads to at least six hex digits and keeps the last six: 0xA0B gives "000A0B", and 0x1FFFFFF
    // gives "FFFFFF".
    return (QStringLiteral("0000000") + QString::number(c, 16).toUpper()).right(6);
}

QString HighlightDefinition::bool2YN(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

bool HighlightDefinition::YN2Bool(const QString &text)
{
    // Only "yes" in any letter case is true; empty or other text is false.
    return text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

namespace {

QString numberText(double value)
{
    // Indents are written rounded, so 2.6 becomes "3".
    return QString::number(std::llround(value));
}

} // namespace

// Elements go out in this order: name, block-start markers with indents, block-end markers,
// continuation markers, symbols, placeholders, then contexts. A marker's condition is written only
// when non-empty; reading it back without the attribute gives the empty condition again.
QString HighlightDefinition::ToXML() const
{
    XmlTree::OutElement root(QStringLiteral("highlightDefinition"));
    root.closingIndent = true;
    root.attr(QStringLiteral("version"), QStringLiteral("1.3"));
    root.textChild(QStringLiteral("name"), _name);
    auto writeMarkers = [&root](const MarkerTable &table, const char *element, bool withIndent) {
        for (const auto &[condition, list] : table) {
            for (const auto &marker : list) {
                XmlTree::OutElement &e = root.textChild(QLatin1String(element), marker->pattern.SearchPattern());
                if (!condition.isEmpty())
                    e.attr(QStringLiteral("condition"), condition);
                if (withIndent)
                    e.attr(QStringLiteral("indent"), numberText(marker->indent));
                if (marker->hasNewState)
                    e.attr(QStringLiteral("newstate"), marker->newState);
            }
        }
    };
    writeMarkers(blockStartDef, "blockStartMarker", true);
    writeMarkers(blockEndDef, "blockEndMarker", false);
    for (const auto &[pattern, indent] : lineContinuationDef)
        root.textChild(QStringLiteral("lineContinuationMarker"), pattern->SearchPattern())
            .attr(QStringLiteral("indent"), numberText(indent));

    XmlTree::OutElement &symbols = root.child(QStringLiteral("symbols"));
    symbols.closingIndent = true;
    for (const auto &symbol : mSymbols)
        symbol->appendToXMLNode(symbols);

    // The placeholder is written as its own element, which is why it is skipped among the
    // contexts; its colour attributes follow the context rules.
    if (PlaceholderContextDef) {
        const HighlightContext &p = *PlaceholderContextDef;
        XmlTree::OutElement &e = root.textChild(QStringLiteral("placeholders"), p.EntryRegEx());
        e.attr(QStringLiteral("highlightColor"), QLatin1Char('#') + ColorToText(p.HighlightColor()));
        if (p.HasBackgroundColor())
            e.attr(QStringLiteral("backgroundColor"), QLatin1Char('#') + ColorToText(p.BackgroundColor()));
        if (p.Bold())
            e.attr(QStringLiteral("bold"), QStringLiteral("true"));
        if (p.Italic())
            e.attr(QStringLiteral("italic"), QStringLiteral("true"));
        if (p.Underline())
            e.attr(QStringLiteral("underline"), QStringLiteral("true"));
    }

    XmlTree::OutElement &contexts = root.child(QStringLiteral("contexts"));
    contexts.closingIndent = true;
    contexts.attr(QStringLiteral("defaultColor"), QLatin1Char('#') + ColorToText(_defaultColor));
    contexts.attr(QStringLiteral("caseSensitive"), bool2YN(_caseSensitive));
    for (const auto &c : subContexts) {
        if (!namesEqual(c->Name(), HighlightContext::kWhitespaceName) && !c->isPlaceholder)
            c->appendToXMLNode(contexts);
    }
    return XmlTree::serialise(root);
}

bool HighlightDefinition::SaveAsXml(const QString &path, QString *reason) const
{
    // An empty path fails before anything is written; otherwise writeWholeFile decides the result
    // and the reason, and the text goes out as UTF-8.
    if (path.isEmpty()) {
        if (reason)
            *reason = QStringLiteral("no file was named");
        return false;
    }
    return Platform::writeWholeFile(path, ToXML().toUtf8(), reason);
}

// ---- XML: reading ----

namespace {

// The decimal number a text begins with; 0 when it begins with none.
double leadingNumber(const QString &text)
{
    // Optional leading blanks and sign, digits with an optional fraction or a bare fraction, then
    // an optional exponent: " 1.3abc" gives 1.3, "abc" and "" give 0.
    static const QRegularExpression number(
        QStringLiteral("^\\s*[-+]?(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:[eE][-+]?\\d+)?"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured().trimmed().toDouble() : 0.0;
}

} // namespace

bool HighlightDefinition::LoadFromXml(const QString &path)
{
    // An empty path or a file that cannot be opened gives false; the bytes are read as UTF-8.
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    return LoadFromXmlText(text);
}

bool HighlightDefinition::LoadFromXmlText(const QString &text)
{
    try {
        const std::unique_ptr<XmlTree::Node> document = XmlTree::parse(text);
        if (!document || document->children.empty())
            return false;
        // The document's first child must be the highlightDefinition element. A version above 1.3
        // is refused; a missing version reads as 0 and is accepted.
        const XmlTree::Node &root = *document->children.front();
        if (!root.is("highlightDefinition"))
            return false;
        if (leadingNumber(root.attribute("version")) > 1.3)
            return false;
        bool read = true;
        // A failure inside one child stops the reading there; the children read before it stay in
        // the definition.
        try {
            for (const auto &child : root.children)
                readRootChild(*child);
        } catch (const XmlTree::ReadError &) {
            read = false;
        } catch (const RegExError &) {
            read = false;
        }
        // What was read before a failure stays usable.
        joinedPatternsRead();
        if (!read)
            return false;
        // A bad part can make the alternation of all parts one the engine rejects.
        mContextRegex.checkPattern();
        mSymbolRegex.checkPattern();
        return true;
    } catch (const XmlTree::ReadError &) {
        return false;
    } catch (const RegExError &) {
        return false;
    }
}

// Whether newstate is present is kept apart from its text, so an empty newstate still sets the
// state to empty. SearchPattern runs before the marker is stored, so a rejected pattern leaves the
// table as it was. Markers group under their condition compared without letter case, the first
// spelling read becoming the key.
void HighlightDefinition::readMarker(const XmlTree::Node &node, MarkerTable &table, bool withIndent)
{
    auto marker = std::make_shared<BlockMarker>();
    marker->hasNewState = node.hasAttribute("newstate");
    marker->newState = node.attribute("newstate");
    const QString condition = node.attribute("condition");
    marker->pattern.SearchPattern(XmlTree::firstChildValue(node));
    if (withIndent)
        marker->indent = leadingNumber(node.attribute("indent"));
    auto it = std::find_if(table.begin(), table.end(),
                           [&condition](const auto &entry) { return namesEqual(entry.first, condition); });
    if (it == table.end()) {
        table.emplace_back(condition, MarkerList());
        it = table.end() - 1;
    }
    it->second.push_back(marker);
}

void HighlightDefinition::readRootChild(const XmlTree::Node &child)
{
    if (child.is("name")) {
        Name(XmlTree::firstChildValue(child));
    } else if (child.is("blockStartMarker")) {
        readMarker(child, blockStartDef, true);
    } else if (child.is("blockEndMarker")) {
        readMarker(child, blockEndDef, false);
    } else if (child.is("lineContinuationMarker")) {
        auto pattern = std::make_shared<RegEx>(XmlTree::firstChildValue(child));
        lineContinuationDef.emplace_back(pattern, leadingNumber(child.attribute("indent")));
    } else if (child.is("symbols")) {
        for (const auto &node : child.children) {
            if (!node->is("symbol"))
                continue;
            auto symbol = std::make_shared<SymbolsDefinition>();
            symbol->loadFromXmlNode(*node);
            addSymbol(symbol);
        }
    } else if (child.is("placeholders")) {
        // The placeholder gets no whitespace child, a fixed name and its colour only when given;
        // it also joins the top-level contexts at its place in the file.
        auto placeholder = HighlightContext::create(false, false);
        PlaceholderContextDef = placeholder;
        placeholder->EntryRegEx(XmlTree::firstChildValue(child));
        placeholder->isPlaceholder = true;
        placeholder->Name(QStringLiteral("Placeholders"));
        readColorsAndStyles(child, *placeholder, false);
        addContext(placeholder);
    } else if (child.is("contexts")) {
        // Colour and case are read before the contexts so each context is created with this case
        // setting; a missing defaultColor gives 0.
        DefaultColor(readColorText(child.attribute("defaultColor")));
        CaseSensitive(YN2Bool(child.attribute("caseSensitive")));
        for (const auto &node : child.children) {
            // Only elements become contexts: a comment here would otherwise turn into an
            // empty context whose pattern matches everywhere and hides every later context.
            if (node->kind != XmlTree::Node::Element)
                continue;
            auto context = HighlightContext::create(_caseSensitive, true);
            context->LoadFromXmlNode(*node);
            addContext(context);
        }
    }
}

// ---- symbol definitions ----

void SymbolsDefinition::appendToXMLNode(XmlTree::OutElement &parent) const
{
    // The type is always written, the pattern only when non-empty.
    XmlTree::OutElement &e = parent.child(QStringLiteral("symbol"));
    e.closingIndent = true;
    e.attr(QStringLiteral("type"), mType);
    if (!mRegex.isEmpty())
        e.textChild(QStringLiteral("entryRegEx"), mRegex);
}

void SymbolsDefinition::loadFromXmlNode(const XmlTree::Node &node)
{
    // A later entryRegEx replaces an earlier one; other children are ignored.
    Type(node.attribute("type"));
    for (const auto &child : node.children) {
        if (child->is("entryRegEx"))
            EntryRegex(XmlTree::firstChildValue(*child));
    }
}
