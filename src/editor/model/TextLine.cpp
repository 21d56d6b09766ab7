/*
 * Builds and keeps what one line derives from its text. Highlight, or ParseLine when there is no
 * definition, turns the text into styled runs in words, and carryWidths lets the new runs reuse
 * widths measured for old runs over text that no edit has touched since the last colouring.
 * noteEdit records how much of the line's head and tail an in-place edit left alone, and
 * noteColoured resets that record after each colouring, so noteEdit must run before the length
 * changes and a colouring must follow. UpdateIndentationState raises a flag that
 * ChangedIndentStateAndReset reads once, and attributes are made on first use.
 */
#include "editor/model/TextLine.h"

#include <array>
#include <limits>

TextLine::TextLine(int32_t offset, int32_t length, int32_t delimiterLength_, int32_t tabWidth, int32_t indent_,
                   int32_t isContinuedFromLine_)
{
    // Width starts at 0, which TextWidth reads as not measured yet; TabWidth also builds the tab's
    // display string.
    setRangeQuietly(offset, length);
    Width = 0;
    delimiterLength = delimiterLength_;
    TabWidth(tabWidth);
    mIndent = indent_;
    isContinuedFromLine = isContinuedFromLine_;
}

QString TextLine::text(const GapBuffer &buffer, int32_t from, int32_t count) const
{
    const int32_t length = buffer.Length();
    // A request that starts before the buffer is moved up and shortened: from -3 with count 5
    // becomes from 0 with count 2.
    if (from < 0) {
        count += from;
        from = 0;
    }
    // A start at or past the buffer's end, or nothing left to take, gives an empty string.
    if (from >= length || count <= 0)
        return QString();
    return buffer.getText(from, count);
}

HighlightContextPtr TextLine::Highlight(IHighlightDefinition *definition, const GapBuffer &buffer,
                                        const HighlightContextPtr &previousContext, Color defaultColor)
{
    // Placeholders, symbols and the highlighted flag are reset first, so both early returns leave
    // them empty and unflagged.
    placeholders.clear();
    LineSymbols.reset();
    highlighted = false;
    // An empty line gets no runs and no context, and its edit record is reset as though it had
    // been coloured.
    if (Length() == 0) {
        words.clear();
        noteColoured();
        return nullptr;
    }
    if (!definition) {
        // Without a definition the plain split runs, and Context keeps its old value.
        ParseLine(buffer, defaultColor);
        return nullptr;
    }
    // The line's text and a trailing CR in one string kept for the thread: the CR makes the
    // definition close whatever the last token is; its own line-end run is dropped again.
    static thread_local QString lineText;
    // resize(0) keeps the string's capacity, so most lines are built without allocating.
    lineText.resize(0);
    lineText.reserve(Length() + 1);
    buffer.appendText(lineText, Offset(), Length());
    lineText.append(QChar(0x0D));
    // The runs are collected in a list kept for the thread and copied at their exact size.
    static thread_local std::vector<StyledRun> collected;
    collected.clear();
    Context = definition->Highlight(lineText, collected, placeholders, previousContext);
    // The guard covers a definition that produced no runs at all.
    if (!collected.empty())
        collected.pop_back();
    // Widths are carried before words is replaced, because carryWidths compares the new runs with
    // the old ones still held in words.
    carryWidths(words, collected);
    // When words already has exactly the right capacity it is reused; otherwise a vector of exact
    // size is swapped in, so words never keeps spare room.
    if (words.capacity() == collected.size())
        words.assign(collected.begin(), collected.end());
    else
        std::vector<StyledRun>(collected.begin(), collected.end()).swap(words);
    // A scratch list that one long line grew past 4096 runs is released, so the thread does not
    // hold it afterwards.
    if (collected.capacity() > 4096)
        std::vector<StyledRun>().swap(collected);
    // The CR is chopped off again so that ScanSymbols sees only the line's own text.
    lineText.chop(1);
    LineSymbols = definition->ScanSymbols(lineText);
    if (lineText.capacity() > 4096)
        lineText = QString();
    highlighted = true;
    noteColoured();
    return Context;
}

void TextLine::noteEdit(int32_t column, int32_t removed, int32_t inserted)
{
    // The record grows only while the length it predicts matches the line's length now; any other
    // length change since then marks it unknown (-1), and carryWidths then does nothing.
    if (mNotedLength != Length()) {
        mNotedLength = -1;
        return;
    }
    // Example: at length 10, typing one character at column 4 keeps at most 4 head characters and
    // 10 - 4 - 0 = 6 tail characters, and predicts a length of 11.
    mKeptHead = std::min(mKeptHead, column);
    mKeptTail = std::min(mKeptTail, Length() - column - removed);
    mNotedLength = Length() - removed + inserted;
}

void TextLine::noteColoured()
{
    // The maximum values stand for a line that no edit has touched; the length at colouring
    // becomes the base that noteEdit and carryWidths compare against.
    mKeptHead = mKeptTail = std::numeric_limits<int32_t>::max();
    mColouredLength = mNotedLength = Length();
}

void TextLine::carryWidths(const std::vector<StyledRun> &old, std::vector<StyledRun> &fresh) const
{
    // Nothing is carried when there are no old runs, when the length differs from what the noted
    // edits predict, or when any record is unknown.
    if (old.empty() || mNotedLength != Length() || mColouredLength < 0 || mKeptHead < 0 || mKeptTail < 0)
        return;
    // Before the edits the runs match one for one as long as the scan found the same tokens;
    // after them the same from the end, shifted by the change in length.
    auto same = [](const StyledRun &a, const StyledRun &b, int32_t shift) {
        return a.offset == b.offset + shift && a.length == b.length && a.sameLook(b);
    };
    // Both scans stay within n, and the tail scan stops at n - head, so no run is matched twice
    // and neither list is read past its end.
    const size_t n = std::min(old.size(), fresh.size());
    size_t head = 0;
    // Head scan: runs that end within the untouched head and match the old run at the same index
    // in offset, length and look take its width.
    for (; head < n && fresh[head].end() <= mKeptHead && same(fresh[head], old[head], 0); ++head)
        fresh[head].width = old[head].width;
    // Example: coloured at length 10 and now 11, the shift is 1, so a fresh tail run at offset 8
    // matches an old one at 7.
    const int32_t shift = Length() - mColouredLength;
    // For a line with an untouched tail, the maximum value makes tailStart negative, and every
    // matching run from the end passes.
    const int64_t tailStart = int64_t(Length()) - mKeptTail;
    for (size_t k = 1; k <= n - head; ++k) {
        StyledRun &f = fresh[fresh.size() - k];
        const StyledRun &o = old[old.size() - k];
        if (f.offset < tailStart || !same(f, o, shift))
            break;
        f.width = o.width;
    }
}

void TextLine::ParseLine(const GapBuffer &buffer, Color defaultColor)
{
    // The old runs are swapped out so that carryWidths can compare them with the new split.
    std::vector<StyledRun> old;
    old.swap(words);
    const QString t = text(buffer, Offset(), Length());
    const int32_t n = int32_t(t.size());
    // Empty runs are skipped, so two spaces in a row give no empty text run between them.
    auto add = [this, defaultColor](int32_t offset, int32_t length, int32_t type) {
        if (length > 0)
            addRun(offset, length, type, defaultColor);
    };
    int32_t prevEnd = 0;
    // Splits the text at each space, tab, LF and CR: the text before it becomes a Text run and the
    // character a run of its own. Example: "a\r\n" gives Text [0,1) and LineEnd [1,3).
    for (int32_t i = 0; i < n; ++i) {
        const char16_t c = t[i].unicode();
        int32_t len = 0;
        int32_t type = TextSegment::LineEnd;
        if (c == u' ') {
            len = 1;
            type = TextSegment::Space;
        } else if (c == u'\t') {
            len = 1;
            type = TextSegment::Tab;
        } else if (c == u'\n') {
            len = 1;
        } else if (c == u'\r') {
            // A CR directly followed by LF forms one line-end run of two characters.
            len = (i + 1 < n && t[i + 1] == u'\n') ? 2 : 1;
        } else {
            // Any other character extends the current text run.
            continue;
        }
        add(prevEnd, i - prevEnd, TextSegment::Text);
        add(i, len, type);
        prevEnd = i + len;
        // Skips the LF of a CR LF pair, which the run above already covers.
        i += len - 1;
    }
    // Text after the last separator becomes the final run.
    if (prevEnd < n)
        add(prevEnd, n - prevEnd, TextSegment::Text);
    words.shrink_to_fit();
    carryWidths(old, words);
    noteColoured();
}

void TextLine::addRun(int32_t offset, int32_t length, int32_t type, Color textColor)
{
    StyledRun r;
    r.offset = offset;
    r.length = length;
    r.type = uint8_t(type);
    r.textColor = textColor;
    words.push_back(r);
}

TextPlaceholderPtr TextLine::placeholderAt(int32_t offset) const
{
    // The offset is relative to the line, and the first placeholder in the list that starts there
    // is returned.
    for (const auto &p : placeholders)
        if (p->Offset() == offset)
            return p;
    return nullptr;
}

std::vector<TextSegmentPtr> TextLine::segments() const
{
    std::vector<TextSegmentPtr> out;
    out.reserve(words.size());
    for (const StyledRun &r : words) {
        TextSegmentPtr s;
        // A placeholder run returns the line's own placeholder object, so the run's width below is
        // written onto that shared object.
        if (r.type == TextSegment::Placeholder)
            s = placeholderAt(r.offset);
        if (!s) {
            s = std::make_shared<TextSegment>(r.offset, r.length, r.type, r.textColor, r.backgroundColor, r.bold(),
                                              r.italic(), r.underline());
            s->HasBackgroundColor = r.hasBackground();
        }
        s->Width = r.width;
        out.push_back(std::move(s));
    }
    return out;
}

void TextLine::UpdateIndentationState(IHighlightDefinition *definition, const QString &stateIn, const QString &lineText)
{
    // A new incoming state also becomes the outgoing one and raises the change flag; when the
    // incoming state is unchanged, the earlier outgoing state stands until the tests below.
    if (stateIn != mIndentationStateIn) {
        mIndentationStateIn = stateIn;
        mIndentationStateOut = stateIn;
        mChangedIndentState = true;
    }
    // An empty line is neither a block start nor a block end and keeps its outgoing state.
    if (Length() == 0) {
        mIsBlkStart = false;
        mBlockIndent = 0;
        isBlockEnd = false;
        return;
    }
    QString s = mIndentationStateIn;
    // Without a definition the block indent is 0 and s stays the incoming state.
    mBlockIndent = definition ? definition->IsBlockStart(lineText, mIndentationStateIn, s) : 0;
    if (s != mIndentationStateOut) {
        mIndentationStateOut = s;
        mChangedIndentState = true;
    }
    // IsBlockEnd starts from the state that the block-start test left, so the two tests chain on
    // one line.
    QString afterEnd = s;
    isBlockEnd = definition ? definition->IsBlockEnd(lineText, s, afterEnd) : false;
    if (afterEnd != mIndentationStateOut) {
        mIndentationStateOut = afterEnd;
        mChangedIndentState = true;
    }
    mIsBlkStart = mBlockIndent != 0;
}

bool TextLine::ChangedIndentStateAndReset()
{
    // The flag is read once and cleared, so each change is reported a single time.
    const bool changed = mChangedIndentState;
    mChangedIndentState = false;
    return changed;
}

void TextLine::AdoptLine(TextLine &other)
{
    // getAttributes makes other's attributes object if it has none, so both lines end up sharing
    // one object.
    mLineAttributes = other.getAttributes();
    mIndentationStateIn = other.mIndentationStateIn;
    mIndentationStateOut = other.mIndentationStateOut;
    mChangedIndentState = other.mChangedIndentState;
    mIsBlkStart = other.mIsBlkStart;
    mBlockIndent = other.mBlockIndent;
    isBlockEnd = other.isBlockEnd;
    isContinuedFromLine = other.isContinuedFromLine;
}

void TextLine::AppendHighlightedWords(std::vector<CharSelectionPtr> &selections, int32_t lineIndex) const
{
    // Each run with a background becomes a selection of one line at its absolute offset.
    for (const StyledRun &w : words)
        if (w.hasBackground())
            selections.push_back(std::make_shared<CharSelection>(Offset() + w.offset, w.length, lineIndex, lineIndex,
                                                                 w.backgroundColor));
}

TextPlaceholderPtr TextLine::PlaceholderForOffset(int32_t offset) const
{
    // The absolute offset is made line-relative before each placeholder is asked; the first one
    // that contains it wins.
    for (const auto &p : placeholders)
        if (p->inRange(offset - Offset()))
            return p;
    return nullptr;
}

TextPlaceholderPtr TextLine::NextPlaceholderFromOffset(int32_t offset) const
{
    // Returns the first placeholder in list order whose absolute start lies after offset.
    for (const auto &p : placeholders)
        if (p->Offset() + Offset() > offset)
            return p;
    return nullptr;
}

TextLineAttributesPtr TextLine::getAttributes()
{
    if (!mLineAttributes)
        mLineAttributes = std::make_shared<TextLineAttributes>();
    return mLineAttributes;
}

void TextLine::setAttributes(const TextLineAttributesPtr &attributes)
{
    // A null pointer is ignored, so this cannot drop the attributes.
    if (attributes)
        mLineAttributes = attributes;
}

namespace {
// One shared string per common tab width, so a million lines do not each hold a copy.
QString spaces(int32_t n)
{
    // Entry 0 stays empty; widths 1 to 16 are built once, on the first call.
    static const std::array<QString, 17> common = [] {
        std::array<QString, 17> a;
        for (int32_t i = 1; i < 17; ++i)
            a[size_t(i)] = QString(i, QLatin1Char(' '));
        return a;
    }();
    if (n <= 0)
        return QString();
    // Widths of 17 and more get a fresh string on every call.
    return n < 17 ? common[size_t(n)] : QString(n, QLatin1Char(' '));
}
}  // namespace

void TextLine::TabWidth(int32_t n)
{
    TABCHAR = spaces(n);
    // Every run's width is marked unknown, so the next paint or measurement measures the runs
    // again with the new tab string.
    for (auto &w : words)
        w.width = -1;
}
