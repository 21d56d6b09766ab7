/*
 * LineManager keeps a table of lines over the text held in a GapBuffer. mStarts holds line starts
 * and lengths, and mDelims holds each line's line-end length. mLines holds TextLine objects that
 * lineAt makes only when needed. mLengthCounts is a histogram of line lengths used to track the
 * longest line. setText builds the table from scratch. replace brings it up to date after the
 * buffer has made an edit: one typed or deleted character goes through a fast path, and every
 * other edit goes through rebuildLine, which rescans the edited region. Changes are reported as
 * MessageCenter messages. Folding hides lines through the block flags on TextLine, and the hidden
 * count plus the row caches are kept until forgetRowCaches drops them.
 */
#include "editor/model/LineManager.h"

#include "editor/model/MessageCenter.h"

#include <algorithm>

namespace {

constexpr char16_t CR = u'\r';
constexpr char16_t LF = u'\n';

// Splits text at line ends (CR LF, a lone CR, a lone LF) as it is fed piece by piece.
template <class OnLine>
class LineSplitter {
public:
    explicit LineSplitter(OnLine &onLine) : mOnLine(onLine) {}

    // A CR is held back because the next character, possibly in the next piece, decides between CR
    // LF and a lone CR. For example, feeding "a\r" then "\nb" leaves length 2 pending, and the LF
    // then flushes one line of length 3 with a delimiter of 2.
    void feed(QStringView piece)
    {
        const QChar *p = piece.data();
        const qsizetype n = piece.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = p[i].unicode();
            if (mPendingCR) {
                mPendingCR = false;
                if (c == LF) {
                    ++mLength;
                    flush(2);
                    continue;
                }
                // The CR was alone, so it ends its line by itself, and the current character
                // starts the next line.
                flush(1);
            }
            ++mLength;
            if (c == CR)
                mPendingCR = true;
            else if (c == LF)
                flush(1);
        }
    }

    // Returns the number of characters after the last line end.
    int32_t finish()
    {
        // A CR at the very end of the text has no LF after it, so it counts as a lone line end.
        if (mPendingCR) {
            mPendingCR = false;
            flush(1);
        }
        return mLength;
    }

private:
    void flush(int8_t delimiter)
    {
        // The callback receives the line length including its line-end characters, together with
        // the number of those characters.
        mOnLine(mLength, delimiter);
        mLength = 0;
    }

    OnLine &mOnLine;
    int32_t mLength = 0;
    bool mPendingCR = false;
};

// For a one-character line end, last is that character, CR or LF.
QString endingFor(int8_t delimiter, QChar last)
{
    if (delimiter == 2)
        return QStringLiteral("\r\n");
    return last == QChar(CR) ? QStringLiteral("\r") : QStringLiteral("\n");
}

}  // namespace

LineManager::LineManager(GapBuffer &storage, int32_t tabWidth) : TextStorage(storage)
{
    needsLongestRescan = false;
    lineEnding = defaultLineEnding;
    TabWidth(tabWidth);
}

LineManager::~LineManager()
{
    // Messages this manager queued, such as large symbol removals, are discarded when it is
    // destroyed.
    MessageCenter::discardQueuedMessages(this);
}

// ---- small helpers ----

TextLine &LineManager::lineAt(LineIndex index)
{
    // Edits shift starts and lengths in mStarts without touching the line objects, so an existing
    // object is brought back in step each time it is fetched.
    TextLinePtr &slot = mLines[index];
    const CharOffset start = mStarts.start(index);
    const int32_t length = mStarts.length(index);
    if (!slot) {
        slot = std::make_shared<TextLine>(start, length, mDelims[index], mTabwidth, 0, -1);
    } else {
        slot->syncRange(start, length);
        slot->delimiterLength = mDelims[index];
    }
    return *slot;
}

bool LineManager::isVisible(LineIndex i) const
{
    // A line without an object has default state: visible, not folded, and neither block start nor
    // block end.
    const TextLine *p = peek(i);
    return !p || p->visible;
}

bool LineManager::isFolded(LineIndex i) const
{
    const TextLine *p = peek(i);
    return p && p->folded;
}

bool LineManager::isStart(LineIndex i) const
{
    const TextLine *p = peek(i);
    return p && p->isBlockStart();
}

bool LineManager::isEnd(LineIndex i) const
{
    const TextLine *p = peek(i);
    return p && p->isBlockEnd;
}

void LineManager::send(int32_t code, const QVariant &info2, const QVariant &info3)
{
    // Info 1 is the message code; infos 2 and 3 are added only when the caller passed valid
    // values.
    Message m(this, this);
    m.AddInfo(1, code);
    if (info2.isValid())
        m.AddInfo(2, info2);
    if (info3.isValid())
        m.AddInfo(3, info3);
    MessageCenter::sendMessage(m);
}

void LineManager::NotifyLineChangedRange(LineIndex first, int32_t count)
{
    if (count > 0)
        send(LinesChanged, first, count);
}

void LineManager::NotifyLineCountChanged()
{
    send(LineCountChanged, Count());
}

void LineManager::NotifyMaxLineLengthChanged(LineIndex index)
{
    send(LongestLineChanged, index);
}

// This only ever grows the recorded longest line; a longest line that shrinks is handled by
// rescanLengths.
void LineManager::noteLongest(LineIndex index, int32_t length, bool notify)
{
    if (length > longestLineLength) {
        longestLineIndex = index;
        longestLineLength = length;
        if (notify)
            NotifyMaxLineLengthChanged(index);
    }
}

// The histogram grows to fit the length, and negative lengths are ignored.
void LineManager::countLength(int32_t length, int32_t delta)
{
    if (length < 0)
        return;
    if (size_t(length) >= mLengthCounts.size())
        mLengthCounts.resize(size_t(length) + 1, 0);
    mLengthCounts[size_t(length)] += delta;
}

void LineManager::forgetRowCaches()
{
    // The row <-> line caches are emptied the next time hidden lines are counted.
    currentInvisibleLines = -1;
}

// This appends the length and delimiter of every whole line in the region and returns the length
// of any text after the last line end. The first line end it finds also becomes lineEnding.
int32_t LineManager::scanLines(CharOffset from, int32_t length, LineLengths &out)
{
    bool first = true;
    CharOffset at = from;
    auto onLine = [&](int32_t len, int8_t delimiter) {
        at += len;
        out.lengths.push_back(len);
        out.delimiters.push_back(delimiter);
        if (first) {
            // at - 1 is the last character of the line just ended, which is its line-end
            // character.
            lineEnding = endingFor(delimiter, TextStorage.charAt(at - 1));
            first = false;
        }
    };
    LineSplitter<decltype(onLine)> splitter(onLine);
    TextStorage.forEachPiece(from, length, [&splitter](QStringView piece) { splitter.feed(piece); });
    return splitter.finish();
}

// ---- building ----

void LineManager::clear()
{
    // Symbols are removed before the tables are emptied, so listeners hear about lines that held
    // symbols.
    if (Count() > 0)
        RemoveLineSymbols(0, Count() - 1);
    mStarts.clear();
    mDelims.clear();
    mLines.clear();
    mLengthCounts.clear();
    mRescanHint = -1;
    longestLineIndex = -1;
    longestLineLength = 0;
    lineEnding = defaultLineEnding;
    currentInvisibleLines = -1;
    // A first line of 0 and a last line of -1 mark an empty range of lines waiting for
    // indentation.
    mFirstLineForIndentation = 0;
    mLastLineForIndentation = -1;
}

void LineManager::setText(int32_t length)
{
    clear();
    length = std::clamp(length, 0, TextLength());
    bool first = true;
    CharOffset at = 0;
    auto onLine = [&](int32_t len, int8_t delimiter) {
        at += len;
        mStarts.appendLine(len);
        mDelims.push_back(delimiter);
        countLength(len, 1);
        noteLongest(Count() - 1, len, false);
        if (first) {
            lineEnding = endingFor(delimiter, TextStorage.charAt(at - 1));
            first = false;
        }
    };
    LineSplitter<decltype(onLine)> splitter(onLine);
    TextStorage.forEachPiece(0, length, [&splitter](QStringView piece) { splitter.feed(piece); });
    const int32_t rest = splitter.finish();
    // The text after the last line end always becomes a final line with delimiter 0, even when it
    // is empty. So "a\n" gives lengths [2, 0], and setText leaves at least one line.
    mStarts.appendLine(rest);
    mDelims.push_back(0);
    countLength(rest, 1);
    noteLongest(Count() - 1, rest, false);
    // No line objects are made here; lineAt makes them on first use.
    mLines.insertFill(0, Count(), nullptr);

    NotifyLineChangedRange(0, Count());
    NotifyLineCountChanged();
    NotifyMaxLineLengthChanged(longestLineIndex);
}

// ---- the edit ----

void LineManager::replace(CharOffset offset, int32_t length, const QString &text, bool markIndent)
{
    // An empty table means setText has not run yet.
    if (Count() == 0)
        return;
    const int32_t inserted = int32_t(text.size());
    const int64_t oldTotal = mStarts.total();
    // The edit fits only if the buffer already holds it. For example, with an old total of 10,
    // replacing 3 characters by "ab" requires TextLength() to be 9.
    const bool fits = offset >= 0 && length >= 0 && int64_t(offset) + length <= oldTotal &&
                      oldTotal - length + inserted == TextLength();
    if (!fits) {
        // The buffer did not make this edit. When it nevertheless differs from the table,
        // describe the buffer as it is rather than a text that is no longer there.
        if (oldTotal != TextLength())
            setText(TextLength());
        return;
    }

    LineIndex lineIndex = getLineNumberForOffset(offset, length);
    if (markIndent)
        LineNeedsIndentation(lineIndex);
    const int32_t oldCount = Count();
    if (lineIndex < 0 || lineIndex >= Count())
        return;

    const CharOffset lineEndPos = mStarts.start(lineIndex + 1);
    const int32_t delimiter = mDelims[lineIndex];
    // Line-end characters typed or deleted alone, and edits inside a CR LF pair, change
    // where lines end: they go through the rebuild, never through a length change.
    bool rebuild = inserted == 1 && (text[0] == QChar(CR) || text[0] == QChar(LF));
    // Inserting just before the LF of a CR LF splits the pair. For a line "ab\r\n" at 0,
    // lineEndPos is 4, and an insert at offset 3 lands between CR and LF.
    if (length == 0 && delimiter == 2 && offset == lineEndPos - 1)
        rebuild = true;
    // A deletion reaching into the line-end characters changes where the line ends.
    if (length > 0 && delimiter > 0 && offset + length > lineEndPos - delimiter)
        rebuild = true;
    // A lone CR ending the previous line now meets an LF: the two become one line end.
    const bool join = offset == mStarts.start(lineIndex) && lineIndex > 0 && mDelims[lineIndex - 1] == 1 &&
                      TextStorage.charAt(offset - 1) == QChar(CR) && TextStorage.charAt(offset) == QChar(LF);

    int32_t affected = 1;
    HighlightContextPtr remembered;
    if (length > 0) {
        // The count is clamped to between 1 and the number of lines from lineIndex to the end.
        affected = std::clamp(getNumberOfAffectedLines(lineIndex, offset, length), 1, Count() - lineIndex);
        // The highlight context of the last line reached is kept and put on the rebuilt first line
        // at the end of rebuildLine.
        if (const TextLine *last = peek(lineIndex + affected - 1))
            remembered = last->Context;
    }
    if (join) {
        // The previous line, whose lone CR now meets an LF, is taken into the rebuild so the pair
        // is scanned as one line end.
        --lineIndex;
        ++affected;
        rebuild = true;
    }
    // Where the text of the first and the last line reached by the edit ends up, so that their
    // attributes (the gutter icon) stay with that text.
    EditEnds ends;
    ends.lastOld = mLines[lineIndex + affected - 1];
    ends.prefixKept = offset > mStarts.start(lineIndex);
    {
        const LineIndex last = lineIndex + affected - 1;
        // lastGone means the deletion ends exactly at the end of the unterminated last line, so
        // nothing of that line's old text is left.
        const bool lastGone = length > 0 && mDelims[last] == 0 &&
                              offset + length == mStarts.start(last) + mStarts.length(last);
        ends.firstGone = !ends.prefixKept && (affected >= 2 || lastGone);
        ends.lastGone = affected >= 2 && lastGone;
    }
    if (affected >= 2) {
        forgetRowCaches();
        // The later reached lines are joined into lineIndex, so their text is rescanned with it.
        RemoveLineSlice(lineIndex + 1, lineIndex + affected);
    }

    // A single character that is not a line end only lengthens one line, so noteLongest is enough
    // and no rescan is needed.
    if (!rebuild && length == 0 && inserted == 1 && text != lineEnding) {
        RemoveLineSymbols(lineIndex, lineIndex);
        TextLine &line = lineAt(lineIndex);
        line.noteEdit(offset - mStarts.start(lineIndex), 0, 1);
        mStarts.insertText(lineIndex, 1);
        // The line's histogram entry moves from its old length to its new one.
        countLength(line.Length(), -1);
        countLength(line.Length() + 1, 1);
        line.Length(line.Length() + 1);
        NotifyLineChangedRange(lineIndex, 1);
        noteLongest(lineIndex, line.Length());
    } else if (!rebuild && length == 1 && inserted == 0) {
        RemoveLineSymbols(lineIndex, lineIndex);
        TextLine &line = lineAt(lineIndex);
        line.noteEdit(offset - mStarts.start(lineIndex), 1, 0);
        mStarts.insertText(lineIndex, -1);
        countLength(line.Length(), -1);
        countLength(line.Length() - 1, 1);
        line.Length(line.Length() - 1);
        NotifyLineChangedRange(lineIndex, 1);
        if (lineIndex == longestLineIndex) {
            needsLongestRescan = true;
            mRescanHint = lineIndex;
        }
    } else {
        rebuildLine(lineIndex, offset, length, inserted, markIndent, remembered, ends);
    }

    if (needsLongestRescan)
        rescanLengths();
    if (Count() != oldCount)
        NotifyLineCountChanged();
}

void LineManager::rebuildLine(LineIndex lineIndex, CharOffset offset, int32_t length, int32_t inserted, bool markIndent,
                              const HighlightContextPtr &remembered, const EditEnds &ends)
{
    const TextLinePtr old = mLines[lineIndex];
    const int32_t editedLength = mStarts.length(lineIndex);
    // An edit at the end of a folded line's text, just before its line end, unfolds the block
    // first.
    if (old && old->folded && offset == mStarts.start(lineIndex) + editedLength - mDelims[lineIndex]) {
        toggleLineFolding(lineIndex);
    }
    // The indent and continuation are saved before the line is dropped, so every line made from it
    // inherits them.
    const int32_t indent = old ? old->indent() : 0;
    const int32_t continuedFrom = old ? old->isContinuedFromLine : -1;

    // Drop the edited line; its text is made into lines again below.
    RemoveLineSymbols(lineIndex, lineIndex);
    if (lineIndex == longestLineIndex)
        needsLongestRescan = true;
    mLines[lineIndex] = nullptr;
    countLength(editedLength, -1);
    mStarts.insertText(lineIndex, inserted - length);
    countLength(mStarts.length(lineIndex), 1);
    const CharOffset regionStart = mStarts.start(lineIndex);

    LineLengths found;
    // The region is scanned, and while it does not end in a whole line end, or splits a CR LF at
    // its end, the next line is joined in and the region rescanned. For example, deleting the "\n"
    // of "ab\ncd\n" leaves "ab" with rest 2; joining "cd\n" gives "abcd\n" with rest 0.
    for (;;) {
        found = LineLengths();
        const int32_t rest = scanLines(regionStart, mStarts.length(lineIndex), found);
        if (lineIndex == Count() - 1)
            break;
        const CharOffset regionEnd = mStarts.start(lineIndex + 1);
        const bool straddles = TextStorage.charAt(regionEnd - 1) == QChar(CR) && TextStorage.charAt(regionEnd) == QChar(LF);
        if (rest == 0 && !found.lengths.empty() && !straddles)
            break;
        // The rebuilt text must end with a whole line end; take in the next line so the
        // table can never describe a line end that is not in the text.
        RemoveLineSlice(lineIndex + 1, lineIndex + 2);
    }

    const bool atEnd = lineIndex == Count() - 1;
    // Only at the end of the text does the trailing unterminated part become a line of its own,
    // with delimiter 0.
    const int32_t created = int32_t(found.lengths.size()) + (atEnd ? 1 : 0);
    // The region's single histogram entry is removed here, and each created line is counted in the
    // loop below.
    countLength(mStarts.length(lineIndex), -1);
    CharOffset pos = regionStart;
    for (int32_t j = 0; j + 1 < created; ++j) {
        pos += found.lengths[size_t(j)];
        mStarts.insertLine(lineIndex + j + 1, pos);
    }
    mDelims.insertFill(lineIndex + 1, created - 1, 0);
    for (int32_t j = 0; j < created; ++j)
        mDelims[lineIndex + j] = j < int32_t(found.delimiters.size()) ? found.delimiters[size_t(j)] : 0;
    mLines.insertFill(lineIndex + 1, created - 1, nullptr);

    for (int32_t j = 0; j < created; ++j) {
        // Every line made by a typed or pasted edit holds changed text, the line a Return
        // opens included.
        const bool dirty = markIndent;
        // An object is made only when there is something to store on it; otherwise the line stays
        // without one.
        if (dirty || indent != 0 || continuedFrom != -1) {
            TextLine &line = lineAt(lineIndex + j);
            line.indent(indent);
            line.isContinuedFromLine = continuedFrom;
            line.isDirty = dirty;
        }
        countLength(mStarts.length(lineIndex + j), 1);
        noteLongest(lineIndex + j, mStarts.length(lineIndex + j));
    }
    NotifyLineChangedRange(lineIndex, created);

    // The first new line adopts the old line's state.
    if (old)
        lineAt(lineIndex).AdoptLine(*old);
    placeAttributes(lineIndex, created, old, ends);
    forgetRowCaches();
    if (remembered) {
        lineAt(lineIndex).Context = remembered;
        NotifyLineChangedRange(lineIndex, 1);
    }
}

void LineManager::placeAttributes(LineIndex lineIndex, int32_t created, const TextLinePtr &firstOld,
                                  const EditEnds &ends)
{
    // The first old line's attributes are kept unless its text was removed; the last old line's
    // are used only if it was a different line whose text remains.
    TextLineAttributesPtr first = firstOld && !ends.firstGone ? firstOld->mLineAttributes : nullptr;
    TextLineAttributesPtr last =
        ends.lastOld && ends.lastOld != firstOld && !ends.lastGone ? ends.lastOld->mLineAttributes : nullptr;
    const LineIndex lastNew = lineIndex + created - 1;
    auto give = [this](LineIndex i, const TextLineAttributesPtr &attributes) {
        // Nothing is written when there are no attributes and no object exists, so no object is
        // made just to hold null.
        if (attributes || peek(i))
            lineAt(i).mLineAttributes = attributes;
    };
    if (ends.prefixKept) {
        // The first new line starts with the first old line's text (it adopted that line);
        // the last old line's text, if another line, ends the last new line.
        if (created >= 2 && last)
            give(lastNew, last);
        return;
    }
    // Nothing of the first line stands before the edit: what is left of the old text, and
    // with it the attributes, follows the inserted text, at the end of the last new line.
    if (created >= 2)
        give(lineIndex, nullptr);
    give(lastNew, last ? last : first);
}

int32_t LineManager::getNumberOfAffectedLines(LineIndex lineIndex, CharOffset offset, int32_t length) const
{
    // With no deletion, or a deletion on the last line, which has no line end, only one line is
    // reached.
    if (length == 0 || mDelims[lineIndex] == 0)
        return 1;
    const CharOffset end = offset + length;
    const CharOffset lineEnd = mStarts.start(lineIndex + 1);
    if (end < lineEnd)
        return 1;
    // An end exactly at the next line's start takes in that line's text. For a line "ab\n" at 0,
    // deleting offset 2 with length 1 ends at 3, which gives 2 lines.
    if (end == lineEnd)
        return 2;
    // The table still describes the old text: look the end up there. (Compared with the new
    // text's length, an end that happened to equal it took in every line to the end of the
    // text, and those lines lost their icons and state.)
    return findLineNumberForOffset(end) - lineIndex + 1;
}

// A from below 0 and a to at or below 0 count from Count(). from is raised to at least 1, because
// the removed lines' text joins the line before them, which takes the last removed line's
// delimiter.
void LineManager::RemoveLineSlice(LineIndex from, LineIndex to)
{
    if (from < 0)
        from += Count();
    if (to <= 0)
        to += Count();
    from = std::max(from, 1);  // the slice's text joins the line before it
    to = std::min(to, Count());
    if (from >= to)
        return;
    RemoveLineSymbols(from, to - 1);
    if (from <= longestLineIndex && longestLineIndex <= to)
        needsLongestRescan = true;
    const int8_t lastDelimiter = mDelims[to - 1];
    // Every joined line's length leaves the histogram, and the merged length is added back after
    // the removal.
    for (LineIndex i = from - 1; i < to; ++i)
        countLength(mStarts.length(i), -1);
    mStarts.removeLines(from, to - from);
    countLength(mStarts.length(from - 1), 1);
    mDelims.erase(from, to - from);
    mDelims[from - 1] = lastDelimiter;
    mLines.erase(from, to - from);
    if (TextLine *joined = peek(from - 1)) {
        joined->Length(mStarts.length(from - 1));
        joined->delimiterLength = lastDelimiter;
    }
}

void LineManager::RemoveLineSymbols(LineIndex first, LineIndex last)
{
    // Nothing is sent when none of the lines in range holds symbols.
    first = std::max(first, 0);
    last = std::min(last, Count() - 1);
    auto gone = std::make_shared<TextLineList>();
    mLines.forRange(first, last + 1, [&gone](TextLinePtr &line) {
        if (line && line->LineSymbols && !line->LineSymbols->isEmpty())
            gone->push_back(line);
    });
    if (gone->empty())
        return;
    auto message = std::make_shared<Message>(this, this);
    message->AddInfo(1, int32_t(LineSymbolsRemoved));
    message->AddInfo(2, QVariant::fromValue(gone));
    // Many lines at once (a large paste or delete) are handled later, outside the edit.
    if (last - first > 2)
        MessageCenter::queueMessage(message);
    else
        MessageCenter::sendMessage(*message);
}

// ---- lookups ----

TextLinePtr LineManager::getLine(LineIndex index)
{
    // getLine makes the object if it is missing; lineIfMade returns null instead, and only brings
    // an existing object in step.
    if (index < 0 || index >= Count())
        return nullptr;
    lineAt(index);
    return mLines[index];
}

TextLinePtr LineManager::lineIfMade(LineIndex index)
{
    if (index < 0 || index >= Count() || !mLines[index])
        return nullptr;
    lineAt(index);
    return mLines[index];
}

LineIndex LineManager::findLineNumberForOffset(CharOffset offset) const
{
    return mStarts.lineFromPosition(offset);
}

LineIndex LineManager::getLineNumberForOffset(CharOffset offset, int32_t extra) const
{
    if (offset == 0)
        return 0;
    // An offset at the end of the text maps to the last line, or to Count() if that line has a
    // line end.
    if (int64_t(offset) == int64_t(extra) + TextLength()) {
        if (Count() == 0)
            return 0;
        return mDelims[Count() - 1] == 0 ? Count() - 1 : Count();
    }
    return findLineNumberForOffset(offset);
}

std::vector<LineIndex> LineManager::linesInRange(CharOffset offset, int32_t length) const
{
    std::vector<LineIndex> out;
    LineIndex i = getLineNumberForOffset(offset, length);
    if (i < 0 || i >= Count())
        return out;
    int64_t remaining = int64_t(length) + offset - mStarts.start(i);
    for (;;) {
        out.push_back(i);
        remaining -= mStarts.length(i);
        ++i;
        if (i >= Count() || remaining < 0)
            break;
    }
    return out;
}

std::vector<TextLineAttributesPtr> LineManager::getAttributesOfLinesInRange(CharOffset offset, int32_t length)
{
    std::vector<TextLineAttributesPtr> out;
    for (LineIndex i : linesInRange(offset, length))
        out.push_back(peek(i) ? lineAt(i).getAttributes() : nullptr);
    return out;
}

void LineManager::setAttributesOfLinesInRange(CharOffset offset, int32_t length,
                                              const std::vector<TextLineAttributesPtr> &attributes)
{
    const std::vector<LineIndex> range = linesInRange(offset, length);
    // Null entries are skipped, and entries beyond the lines in range are ignored.
    for (size_t i = 0; i < range.size() && i < attributes.size(); ++i)
        if (attributes[i])
            lineAt(range[i]).setAttributes(attributes[i]);
}

TextLinePtr LineManager::getLongestLine()
{
    return longestLineIndex < 0 ? nullptr : getLine(longestLineIndex);
}

void LineManager::rescanLengths()
{
    // Trailing zero counts are trimmed, so the histogram's last index is the longest length.
    while (!mLengthCounts.empty() && mLengthCounts.back() == 0)
        mLengthCounts.pop_back();
    const int32_t longest = int32_t(mLengthCounts.size()) - 1;
    const LineIndex hint = mRescanHint;
    mRescanHint = -1;
    // If the hinted line has that length and is the only line that long, it is the longest, and no
    // walk over the lines is needed.
    if (hint >= 0 && hint < Count() && longest >= 0 && mLengthCounts.back() == 1 && mStarts.length(hint) == longest) {
        // The line that shrank is still the only longest: no need to walk the lines.
        longestLineIndex = hint;
        longestLineLength = longest;
        needsLongestRescan = false;
        NotifyMaxLineLengthChanged(longestLineIndex);
        return;
    }
    longestLineIndex = -1;
    longestLineLength = -1;
    for (LineIndex i = 0; i < Count(); ++i) {
        const int32_t length = mStarts.length(i);
        if (length > longestLineLength) {
            longestLineIndex = i;
            longestLineLength = length;
        }
    }
    needsLongestRescan = false;
    if (longestLineIndex >= 0)
        NotifyMaxLineLengthChanged(longestLineIndex);
}

void LineManager::clearDirtyLines()
{
    mLines.forRange(0, Count(), [](TextLinePtr &line) {
        if (line)
            line->isDirty = false;
    });
}

void LineManager::MarkAllLinesAsChanged()
{
    NotifyLineChangedRange(0, Count());
}

void LineManager::TabWidth(int32_t width)
{
    mTabwidth = width;
    mLines.forRange(0, Count(), [width](TextLinePtr &line) {
        if (line)
            line->TabWidth(width);
    });
}

// ---- folding and visible lines ----

LineIndex LineManager::nextBlockEndLine(LineIndex line, bool fromAnyLine)
{
    // Depth counts nested blocks. A line that both ends and starts a block, such as "} else {",
    // leaves depth unchanged but still ends the block when depth is 0.
    if (line < 0 || line >= Count() || (!fromAnyLine && !isStart(line)))
        return -1;
    int32_t depth = 0;
    for (LineIndex i = line + 1; i < Count(); ++i) {
        const bool start = isStart(i);
        const bool end = isEnd(i);
        if (depth == 0 && end)
            return i;
        if (start && !end)
            ++depth;
        else if (end && !start)
            --depth;
    }
    return -1;
}

LineIndex LineManager::previousBlockStartLine(LineIndex line, bool fromAnyLine)
{
    // This mirrors nextBlockEndLine, searching upward with start and end swapped.
    if (line < 0 || line >= Count() || (!fromAnyLine && !isEnd(line)))
        return -1;
    int32_t depth = 0;
    for (LineIndex i = line - 1; i >= 0; --i) {
        const bool start = isStart(i);
        const bool end = isEnd(i);
        if (depth == 0 && start)
            return i;
        if (end && !start)
            ++depth;
        else if (start && !end)
            --depth;
    }
    return -1;
}

LineIndex LineManager::toggleLineFolding(LineIndex line)
{
    if (line < 0 || line >= Count())
        return -1;
    LineIndex start = line;
    LineIndex end = line;
    // A block can be toggled from either end. An end with no match has its flag cleared, and -1 is
    // returned.
    if (isStart(line)) {
        end = nextBlockEndLine(line, false);
        if (end < 0) {
            lineAt(line).isBlockStart(false);
            return -1;
        }
    } else if (isEnd(line)) {
        start = previousBlockStartLine(line, false);
        if (start < 0) {
            lineAt(line).isBlockEnd = false;
            return -1;
        }
    } else {
        return -1;
    }

    TextLine &first = lineAt(start);
    first.folded = !first.folded;
    if (first.folded) {
        // Folding hides start + 1 through end inclusive, so the closing line is hidden too.
        for (LineIndex i = start + 1; i <= end; ++i)
            lineAt(i).visible = false;
    } else {
        // A block unfolded inside a folded outer block stays hidden with it.
        std::vector<bool> stack{first.visible};
        for (LineIndex i = start + 1; i <= end; ++i) {
            const bool top = stack.back();
            // Lines without an object are already visible by default, so they are only touched
            // when they must be hidden.
            if (!top || peek(i))
                lineAt(i).visible = top;
            const bool opener = isStart(i);
            const bool closer = isEnd(i);
            if (opener && !closer)
                stack.push_back(top && !isFolded(i));
            else if (closer && !opener && stack.size() > 1)
                stack.pop_back();
        }
    }
    forgetRowCaches();
    NotifyLineCountChanged();
    return start;
}

void LineManager::foldAll()
{
    // Lines are walked in order, and each unfolded block start is folded, nested blocks included.
    for (LineIndex i = 0; i < Count(); ++i)
        if (isStart(i) && !isFolded(i))
            toggleLineFolding(i);
}

void LineManager::unfoldAll()
{
    // A notification is sent only if the number of shown lines changed.
    const int32_t shownBefore = Count() - invisibleLines();
    mLines.forRange(0, Count(), [](TextLinePtr &line) {
        if (line) {
            line->folded = false;
            line->visible = true;
        }
    });
    forgetRowCaches();
    if (Count() - invisibleLines() != shownBefore)
        NotifyLineCountChanged();
}

void LineManager::revealLine(LineIndex line)
{
    if (line < 0 || line >= Count())
        return;
    // Walking up from the line, each folded start is unfolded until a visible line is reached,
    // which reveals the line with it.
    for (LineIndex i = line; i >= 0; --i) {
        if (isFolded(i))
            toggleLineFolding(i);
        if (isVisible(i))
            break;
    }
}

LineIndex LineManager::nextVisibleLine(LineIndex line)
{
    // With nothing hidden, the line is returned as given, without a bounds check.
    if (invisibleLines() == 0)
        return line;
    if (line >= Count())
        return previousVisibleLine(Count() - 1);
    for (LineIndex i = std::max(line, 0); i < Count(); ++i)
        if (isVisible(i))
            return i;
    // When no visible line follows, the search falls back to looking upward.
    return previousVisibleLine(line);
}

LineIndex LineManager::previousVisibleLine(LineIndex line)
{
    if (invisibleLines() == 0)
        return line;
    for (LineIndex i = std::min(line, Count() - 1); i >= 0; --i)
        if (isVisible(i))
            return i;
    return -1;
}

int32_t LineManager::invisibleLines()
{
    if (currentInvisibleLines < 0)
        currentInvisibleLines = calcInvisibleLines();
    return currentInvisibleLines;
}

// Both row caches depend on which lines are hidden, so they are emptied whenever the hidden count
// is recomputed.
int32_t LineManager::calcInvisibleLines()
{
    if (neededCache)
        neededCache->clear();
    if (visibleCache)
        visibleCache->clear();
    int32_t hidden = 0;
    mLines.forRange(0, Count(), [&hidden](TextLinePtr &line) {
        if (line && !line->visible)
            ++hidden;
    });
    currentInvisibleLines = hidden;
    return hidden;
}

LineIndex LineManager::getNumberOfLinesNeededToView(int32_t rows)
{
    if (invisibleLines() == 0)
        return rows;
    if (!neededCache)
        neededCache = std::make_unique<std::unordered_map<int32_t, LineIndex>>();
    if (auto it = neededCache->find(rows); it != neededCache->end())
        return it->second;
    int32_t shown = 0;
    LineIndex result = Count() - 1;
    for (LineIndex i = 0; i < Count(); ++i) {
        if (isVisible(i) && ++shown > rows) {
            result = i;
            break;
        }
    }
    (*neededCache)[rows] = result;
    return result;
}

int32_t LineManager::getNumberOfVisibleLinesUpToLine(LineIndex line)
{
    if (invisibleLines() == 0 || line < 0)
        return line;
    line = std::min(line, Count() - 1);
    if (!visibleCache)
        visibleCache = std::make_unique<std::unordered_map<LineIndex, int32_t>>();
    if (auto it = visibleCache->find(line); it != visibleCache->end())
        return it->second;
    int32_t hidden = 0;
    for (LineIndex i = 0; i <= line; ++i)
        if (!isVisible(i))
            ++hidden;
    const int32_t row = line - hidden;
    (*visibleCache)[line] = row;
    return row;
}

void LineManager::LineNeedsIndentation(LineIndex line)
{
    if (line < 0 || line >= Count())
        return;
    // The range of lines waiting for indentation widens to include the line, and an indent of -1
    // marks the line as waiting.
    mFirstLineForIndentation = std::min(mFirstLineForIndentation, line);
    mLastLineForIndentation = std::max(mLastLineForIndentation, line);
    lineAt(line).indent(-1);
}

void LineManager::LineIsIndented(LineIndex line)
{
    // The range start advances only when its first line is done, so lines must be finished in
    // order for it to shrink.
    if (line == mFirstLineForIndentation)
        mFirstLineForIndentation = line + 1;
}

void LineManager::IndentationFinished()
{
    mFirstLineForIndentation = Count();
    mLastLineForIndentation = -1;
}

// ---- the lines lock ----

std::shared_ptr<std::recursive_mutex> LineManager::linesLock()
{
    // The lock is made on first request under mLockCreation. Because it is shared, holders keep it
    // alive after resetLinesLock.
    std::lock_guard guard(mLockCreation);
    if (!mLinesLock)
        mLinesLock = std::make_shared<std::recursive_mutex>();
    return mLinesLock;
}

void LineManager::resetLinesLock()
{
    std::lock_guard guard(mLockCreation);
    mLinesLock.reset();
}

// ---- checks ----

QString LineManager::checkInvariants() const
{
    // An empty string means every check passed; otherwise the first problem found is described.
    if (Count() == 0)
        return QString();
    if (mDelims.size() != Count() || mLines.size() != Count())
        return QStringLiteral("table sizes differ");
    if (mStarts.start(0) != 0)
        return QStringLiteral("first line does not start at 0");
    if (mStarts.total() != TextLength())
        return QStringLiteral("lines cover %1 characters, text has %2").arg(mStarts.total()).arg(TextLength());
    for (LineIndex i = 0; i < Count(); ++i) {
        const CharOffset start = mStarts.start(i);
        const int32_t length = mStarts.length(i);
        const int32_t d = mDelims[i];
        if (length < 0)
            return QStringLiteral("line %1 has negative length").arg(i);
        const bool last = i == Count() - 1;
        // Exactly the last line has delimiter 0.
        if (last != (d == 0))
            return QStringLiteral("line %1 has line-end length %2").arg(i).arg(d);
        if (d > length)
            return QStringLiteral("line %1 shorter than its line end").arg(i);
        for (CharOffset p = start; p < start + length - d; ++p) {
            const QChar c = TextStorage.charAt(p);
            if (c == QChar(CR) || c == QChar(LF))
                return QStringLiteral("line %1 holds a line end at %2").arg(i).arg(p);
        }
        const CharOffset endPos = start + length;
        if (d == 2 && (TextStorage.charAt(endPos - 2) != QChar(CR) || TextStorage.charAt(endPos - 1) != QChar(LF)))
            return QStringLiteral("line %1 does not end in CR LF").arg(i);
        if (d == 1) {
            const QChar c = TextStorage.charAt(endPos - 1);
            if (c != QChar(CR) && c != QChar(LF))
                return QStringLiteral("line %1 does not end in a line end").arg(i);
            // A lone CR followed by an LF would mean a CR LF pair split across two lines.
            if (c == QChar(CR) && TextStorage.charAt(endPos) == QChar(LF))
                return QStringLiteral("line %1 splits a CR LF").arg(i);
        }
        if (const TextLine *line = peek(i)) {
            if (line->Length() != length || line->delimiterLength != d)
                return QStringLiteral("line %1 object is out of step").arg(i);
        }
    }
    // The histogram is rebuilt from the table and compared with mLengthCounts, trailing zeros
    // trimmed.
    std::vector<int32_t> counts;
    for (LineIndex i = 0; i < Count(); ++i) {
        const auto length = size_t(mStarts.length(i));
        if (length >= counts.size())
            counts.resize(length + 1, 0);
        ++counts[length];
    }
    std::vector<int32_t> kept = mLengthCounts;
    while (!kept.empty() && kept.back() == 0)
        kept.pop_back();
    if (kept != counts)
        return QStringLiteral("line length counts are out of step");
    return QString();
}
