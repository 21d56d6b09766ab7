#pragma once
// The line table of one code editor: the text of the gap buffer divided into lines, kept in
// step with every edit, with folding, visible-row mapping, the longest line and the range of
// lines waiting for re-indentation. Changes are announced on the message bus with this table
// as type and sender (info 1: 1 line count, 2 lines changed, 3 longest line, 4 symbols of
// lines removed).
//
// Built for large texts: line starts live in a Partitioning (a shifted-step gap vector), so
// typing costs O(1) plus the lines between this edit and the previous one, and offset <-> line
// lookups are binary searches. TextLine objects are made only for lines that need state
// (edited, painted, highlighted, folded...); the others are described by their start and
// line-end length alone.
//
// Callers hold the lines lock (LinesLock) around every use; the table takes no lock itself.

#include "editor/model/GapBuffer.h"
#include "editor/model/Partitioning.h"
#include "editor/model/SplitVector.h"
#include "editor/model/TextLine.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

using LineIndex = int32_t;

// The lines whose symbols went away, sent with code 4 (info 2).
using TextLineList = std::vector<TextLinePtr>;
using TextLineListPtr = std::shared_ptr<TextLineList>;
Q_DECLARE_METATYPE(TextLineListPtr)

class LineManager {
public:
    enum Code : int32_t { LineCountChanged = 1, LinesChanged = 2, LongestLineChanged = 3, LineSymbolsRemoved = 4 };

    LineManager(GapBuffer &storage, int32_t tabWidth);
    LineManager(const LineManager &) = delete;
    LineManager &operator=(const LineManager &) = delete;
    virtual ~LineManager();

    // ---- building and editing ----
    void setText(int32_t length);
    // The buffer already holds the edit: 'length' characters at offset (as many as the buffer
    // removed) were replaced by text. An edit that does not fit the table is refused; a
    // table found out of step with the buffer is rebuilt from it.
    void replace(CharOffset offset, int32_t length, const QString &text, bool markIndent);
    void insert(CharOffset offset, const QString &text, bool markIndent) { replace(offset, 0, text, markIndent); }
    void remove(CharOffset offset, int32_t length) { replace(offset, length, QString(), true); }
    void clear();

    // ---- lines ----
    TextLinePtr getLine(LineIndex index);
    // The line's TextLine, brought up to date, when something already made it; else nullptr.
    TextLinePtr lineIfMade(LineIndex index);
    int32_t Count() const { return mStarts.count(); }
    LineIndex getLineNumberForOffset(CharOffset offset, int32_t extra) const;
    // Attribute objects of the lines the range touches; nullptr for a line that never had one.
    std::vector<TextLineAttributesPtr> getAttributesOfLinesInRange(CharOffset offset, int32_t length);
    void setAttributesOfLinesInRange(CharOffset offset, int32_t length, const std::vector<TextLineAttributesPtr> &attributes);
    TextLinePtr getLongestLine();
    LineIndex LongestLineIdx() const { return longestLineIndex; }
    void rescanLengths();
    void clearDirtyLines();
    void MarkAllLinesAsChanged();
    int32_t TabWidth() const { return mTabwidth; }
    void TabWidth(int32_t width);
    int32_t TextLength() const { return TextStorage.Length(); }

    // Start, length and line-end length of a line without making its TextLine.
    CharOffset lineStart(LineIndex index) const { return mStarts.start(index); }
    int32_t lineLength(LineIndex index) const { return mStarts.length(index); }
    int32_t lineDelimiterLength(LineIndex index) const { return mDelims[index]; }

    QString lineEnding = QStringLiteral("\r");
    // The line end a text takes while it has none of its own (an empty or one-line text).
    QString defaultLineEnding = QStringLiteral("\r");

    // ---- folding and visible lines ----
    LineIndex toggleLineFolding(LineIndex line);
    void foldAll();
    void unfoldAll();
    void revealLine(LineIndex line);
    LineIndex nextBlockEndLine(LineIndex line, bool fromAnyLine);
    LineIndex previousBlockStartLine(LineIndex line, bool fromAnyLine);
    LineIndex nextVisibleLine(LineIndex line);
    LineIndex previousVisibleLine(LineIndex line);
    int32_t invisibleLines();
    LineIndex getNumberOfLinesNeededToView(int32_t rows);
    int32_t getNumberOfVisibleLinesUpToLine(LineIndex line);

    void LineNeedsIndentation(LineIndex line);
    void LineIsIndented(LineIndex line);
    void IndentationFinished();
    LineIndex FirstLineForIndentation() const { return mFirstLineForIndentation; }
    LineIndex LastLineForIndentation() const { return mLastLineForIndentation; }

    // ---- the lines lock ----
    // The current lock, made on first use; two threads asking at once get the same one.
    std::shared_ptr<std::recursive_mutex> linesLock();
    // Drops the lock (the control does so after stopping its highlighter); the next guard
    // makes a new one. Guards still holding the old lock release that one.
    void resetLinesLock();

    // "" when the table is consistent with the buffer, else what is wrong (tests).
    QString checkInvariants() const;

protected:
    struct LineLengths {
        std::vector<int32_t> lengths;
        std::vector<int8_t> delimiters;
    };

    int32_t calcInvisibleLines();
    LineIndex findLineNumberForOffset(CharOffset offset) const;
    int32_t getNumberOfAffectedLines(LineIndex lineIndex, CharOffset offset, int32_t length) const;
    void RemoveLineSlice(LineIndex from, LineIndex to);
    void RemoveLineSymbols(LineIndex first, LineIndex last);
    void NotifyLineChangedRange(LineIndex first, int32_t count);
    void NotifyLineCountChanged();
    void NotifyMaxLineLengthChanged(LineIndex index);

    int32_t currentInvisibleLines = -1;
    LineIndex longestLineIndex = -1;
    int32_t longestLineLength = 0;
    bool needsLongestRescan = false;
    GapBuffer &TextStorage;

private:
    TextLine *peek(LineIndex index) const { return mLines[index].get(); }
    // The line's TextLine, made on first use, with its range brought up to date.
    TextLine &lineAt(LineIndex index);
    bool isVisible(LineIndex i) const;
    bool isFolded(LineIndex i) const;
    bool isStart(LineIndex i) const;
    bool isEnd(LineIndex i) const;
    std::vector<LineIndex> linesInRange(CharOffset offset, int32_t length) const;
    // Scans [from, from + length) of the buffer: one entry per line end (CR LF, a lone CR, a
    // lone LF); the first line end met sets lineEnding. Returns the number of characters after
    // the last line end.
    int32_t scanLines(CharOffset from, int32_t length, LineLengths &out);
    struct EditEnds {
        TextLinePtr lastOld;      // the last line the edit reached, before the edit
        bool prefixKept = false;  // text of the first line stands before the edit
        bool firstGone = false;   // the first line's text and line end were all removed
        bool lastGone = false;    // the last line (another one, without line end) was all removed
    };
    void rebuildLine(LineIndex lineIndex, CharOffset offset, int32_t length, int32_t inserted, bool markIndent,
                     const HighlightContextPtr &remembered, const EditEnds &ends);
    // Gives the lines made by a rebuild the attributes of the old lines whose text they hold.
    void placeAttributes(LineIndex lineIndex, int32_t created, const TextLinePtr &firstOld, const EditEnds &ends);
    // Tells the bus unless notify is false (a whole-text build reports once, at its end).
    void noteLongest(LineIndex index, int32_t length, bool notify = true);
    // Keeps mLengthCounts in step with the line lengths.
    void countLength(int32_t length, int32_t delta);
    void send(int32_t code, const QVariant &info2 = QVariant(), const QVariant &info3 = QVariant());
    void forgetRowCaches();

    Partitioning mStarts;
    SplitVector<int8_t> mDelims;    // line-end length per line: 0, 1 or 2
    SplitVector<TextLinePtr> mLines;  // nullptr: a plain line that nothing has needed yet
    // Number of lines of each length, so that a longest line shrinking by one character is
    // settled without walking every line when it is still the only longest.
    std::vector<int32_t> mLengthCounts;
    LineIndex mRescanHint = -1;
    int32_t mTabwidth = 4;
    LineIndex mFirstLineForIndentation = 0;
    LineIndex mLastLineForIndentation = -1;
    std::unique_ptr<std::unordered_map<int32_t, LineIndex>> neededCache;   // visible row -> line
    std::unique_ptr<std::unordered_map<LineIndex, int32_t>> visibleCache;  // line -> visible row

    std::mutex mLockCreation;
    std::shared_ptr<std::recursive_mutex> mLinesLock;
};
