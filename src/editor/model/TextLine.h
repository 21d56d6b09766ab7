#pragma once
// One line of the editor's text: a range of the gap buffer covering the line's characters
// and its line end, plus what the editor derives from it (styled segments, placeholders,
// the syntax context open at its end, symbols, block and indentation state, display flags)
// and its attributes, which survive edits and undo.
//
// The line table hands lines out with Offset brought up to date; an Offset read from a line
// kept across an edit may be stale until the table hands that line out again.

#include "editor/model/CharSelection.h"
#include "editor/model/DataRange.h"
#include "editor/model/GapBuffer.h"
#include "editor/model/HighlightInterface.h"

#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class Graphics;

class TextLine : public TextSegment {
public:
    TextLine(int32_t offset, int32_t length, int32_t delimiterLength, int32_t tabWidth, int32_t indent,
             int32_t isContinuedFromLine);

    // ---- model ----
    // Rebuilds segments, placeholders and symbols. Without a definition: plain segments in
    // defaultColor, nullptr returned, Context kept.
    HighlightContextPtr Highlight(IHighlightDefinition *definition, const GapBuffer &buffer,
                                  const HighlightContextPtr &previousContext, Color defaultColor);
    void UpdateIndentationState(IHighlightDefinition *definition, const QString &stateIn, const QString &lineText);
    bool ChangedIndentStateAndReset();
    // Takes over other's attributes object (shared), block and indentation state.
    void AdoptLine(TextLine &other);
    void AppendHighlightedWords(std::vector<CharSelectionPtr> &selections, int32_t lineIndex) const;
    // Offsets are absolute.
    TextPlaceholderPtr PlaceholderForOffset(int32_t offset) const;
    TextPlaceholderPtr NextPlaceholderFromOffset(int32_t offset) const;
    bool HasPlaceholders() const { return !placeholders.empty(); }
    // The attributes object itself, never a copy.
    TextLineAttributesPtr getAttributes();
    void setAttributes(const TextLineAttributesPtr &attributes);
    void TabWidth(int32_t n);
    // Called before the table changes the line's length for one character typed or deleted
    // in place: the runs' widths before and after the edit stay good for the next colouring.
    void noteEdit(int32_t column, int32_t removed, int32_t inserted);
    int32_t TotalWidth() const { return int32_t(Width); }
    int32_t ScreenWidth() const { return int32_t(Width); }
    int32_t VisualIndent(bool indentVisually) const { return indentVisually ? mIndent : 0; }

    int32_t blockIndentation() const { return mBlockIndent; }
    QImage icon() const { return mLineAttributes ? mLineAttributes->Icon : QImage(); }
    void icon(const QImage &picture) { getAttributes()->Icon = picture; }
    int32_t indent() const { return mIndent; }
    void indent(int32_t value) { mIndent = value; }
    const QString &IndentationStateIn() const { return mIndentationStateIn; }
    const QString &IndentationStateOut() const { return mIndentationStateOut; }
    bool isBlockStart() const { return mIsBlkStart && mBlockIndent != 0; }
    void isBlockStart(bool value) { mIsBlkStart = value; }
    bool isHighlighted() const { return highlighted; }
    // The runs as segment objects (a copy: widths written to them do not reach the line).
    std::vector<TextSegmentPtr> segments() const;
    const std::vector<StyledRun> &runs() const { return words; }

    // ---- painting and measuring ----
    void Paint(const GapBuffer &buffer, Graphics &g, double x, double y, Color defaultColor, bool showInvisible,
               int32_t selStart, int32_t selLength, bool drawLeadingWhitespace, bool indentVisually);
    // Returns the rows used (at least 1). Works on copies of the segments.
    int32_t PrinterPaint(bool draw, const GapBuffer &buffer, Graphics &g, double x, double y, int32_t rowWidth,
                         Color defaultColor, bool showInvisible, bool wrap);
    // Width of the first upTo characters; upTo < 0 is the whole line.
    float TextWidth(const GapBuffer &buffer, Graphics &g, bool showInvisible, int32_t upTo);
    TextSegmentPtr LocalSegmentForXPos(int32_t x) const;
    QString CharToDisplayAt(const GapBuffer &buffer, int32_t offset, bool showInvisible) const;

    // The fold-trail picture drawn after a folded line; supplied by the editor view.
    static std::function<QImage()> BlockFoldedTrailImage;

    HighlightContextPtr Context;
    int32_t delimiterLength = 0;
    bool folded = false;
    bool isBlockEnd = false;
    int32_t isContinuedFromLine = -1;
    bool isDirty = false;
    std::shared_ptr<LineSymbolTable> LineSymbols;
    bool visible = true;

protected:
    void LengthChanged() override { isDirty = true; }
    void ParseLine(const GapBuffer &buffer, Color defaultColor);

    bool highlighted = false;
    bool showInvisible = false;
    QString TABCHAR;
    std::vector<StyledRun> words;
    // Font (a hash of its name) and size the runs' widths were measured in.
    size_t mRunFont = 0;
    int32_t mRunSize = 0;
    // Since the last colouring: the characters at the start and at the end that no noted edit
    // touched, the length then, and the length the noted edits leave (-1: not known, so a
    // length changed in another way never passes for an untouched line).
    int32_t mKeptHead = 0;
    int32_t mKeptTail = 0;
    int32_t mColouredLength = -1;
    int32_t mNotedLength = -1;

private:
    friend class LineManager;
    void syncRange(int32_t offset, int32_t length) { setRangeQuietly(offset, length); }
    // The line's characters, clipped to the buffer.
    QString text(const GapBuffer &buffer, int32_t from, int32_t count) const;
    QString displayString(const GapBuffer &buffer, const StyledRun &run, bool showInvisible) const;
    void drawPlaceholderBox(Graphics &g, const TextPlaceholder &p, double x, double y, double width,
                            bool selected) const;
    TextPlaceholderPtr placeholderAt(int32_t offset) const;
    // Forgets the measured widths when the font or size differs from the one they were measured in.
    void checkRunWidths(const Graphics &g);
    // Gives the new runs the widths of old runs over text no edit touched since the last colouring.
    void carryWidths(const std::vector<StyledRun> &old, std::vector<StyledRun> &fresh) const;
    void noteColoured();
    void addRun(int32_t offset, int32_t length, int32_t type, Color textColor);

    int32_t mBlockIndent = 0;
    bool mChangedIndentState = false;
    int32_t mIndent = 0;
    QString mIndentationStateIn;
    QString mIndentationStateOut;
    bool mIsBlkStart = false;
    TextLineAttributesPtr mLineAttributes;  // made on first use
    std::vector<TextPlaceholderPtr> placeholders;
};

using TextLinePtr = std::shared_ptr<TextLine>;
