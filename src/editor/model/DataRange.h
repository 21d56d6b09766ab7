#pragma once
// The editor's vocabulary of places and styles: half-open ranges, styled segments of a
// line, placeholders, and the per-line attributes that survive edits and undo.
//
// A range's unit is its holder's: characters for lines, segments, placeholders and character
// selections; line numbers for the queue of modified lines.

#include <QImage>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

// An RGB colour as 0xRRGGBB; 0 (black) means "no background" for segments.
using Color = uint32_t;

class DataRange {
public:
    DataRange() : DataRange(0, 0) {}
    DataRange(int32_t offset, int32_t length) : moffset(offset), mLength(length) {}
    virtual ~DataRange() = default;

    int32_t Offset() const { return moffset; }
    void Offset(int32_t value) { moffset = value; }
    int32_t Length() const { return mLength; }
    // Raises LengthChanged after storing a value that differs from the old one.
    void Length(int32_t value)
    {
        if (value == mLength)
            return;
        mLength = value;
        LengthChanged();
    }
    int32_t EndOffset() const { return moffset + mLength; }
    QString DebugDescription() const;

    // Offset <= i < EndOffset; a placeholder narrows this to its inside.
    virtual bool InRange(int32_t i) const { return moffset <= i && i < moffset + mLength; }
    bool OverlapsOrTouchesRange(const DataRange &other) const
    {
        return other.EndOffset() >= Offset() && EndOffset() >= other.Offset();
    }
    bool OverlapsRange(const DataRange &other) const
    {
        return Offset() < other.EndOffset() && other.Offset() < EndOffset();
    }

protected:
    virtual void LengthChanged() {}
    // Sets both fields without the event (line table bookkeeping, construction).
    void setRangeQuietly(int32_t offset, int32_t length)
    {
        moffset = offset;
        mLength = length;
    }

private:
    int32_t moffset = 0;
    int32_t mLength = 0;
};

class TextSegment : public DataRange {
public:
    enum Kind : int32_t { Text = 0, Space = 1, Tab = 2, LineEnd = 3, Placeholder = 4 };

    TextSegment() : TextSegment(0, 0, 0, 0, 0, false, false, false) {}
    TextSegment(int32_t offset, int32_t length, int32_t type, Color textColor, Color backgroundColor, bool bold,
                bool italic, bool underline);
    // A bare range: no style, Width 0 (word ranges of the control).
    static std::shared_ptr<TextSegment> rangeOnly(int32_t offset, int32_t length);

    virtual std::shared_ptr<TextSegment> Clone() const;
    // Keeps the first n characters and returns a new segment for the rest; both unmeasured.
    std::shared_ptr<TextSegment> SplitAtLength(int32_t n);

    Color BackgroundColor = 0;
    bool Bold = false;
    bool HasBackgroundColor = false;
    bool Italic = false;
    Color TextColor = 0;
    int32_t Type = 0;
    bool Underline = false;
    double Width = -1;  // cached drawn width in pixels, negative = not measured

    // Font in force when Width was measured.
    QString lastFont;
    int32_t lastSize = 0;

protected:
    struct BareRange {};
    TextSegment(BareRange, int32_t offset, int32_t length) : DataRange(offset, length), Width(0) {}
    void copyStyleFrom(const TextSegment &other);
};

// One styled run of a line, kept by value: a long program holds hundreds of thousands of
// them, so a run is a few plain numbers and no object of its own. Offsets are from the line
// start; a placeholder run stands for the line's placeholder at the same offset.
struct StyledRun {
    enum Flag : uint8_t { Bold = 1, Italic = 2, Underline = 4, HasBackground = 8 };
    int32_t offset = 0;
    int32_t length = 0;
    Color textColor : 24 = 0;
    uint32_t type : 3 = 0;  // a TextSegment::Kind
    uint32_t flags : 5 = 0;
    Color backgroundColor = 0;
    float width = -1;  // drawn width in pixels, negative = not measured
    bool bold() const { return flags & Bold; }
    bool italic() const { return flags & Italic; }
    bool underline() const { return flags & Underline; }
    bool hasBackground() const { return flags & HasBackground; }
    int32_t end() const { return offset + length; }
    // Same kind, colours and style (read as whole words: cheaper than field by field).
    bool sameLook(const StyledRun &other) const
    {
        uint32_t a[2], b[2];
        static_assert(offsetof(StyledRun, backgroundColor) == 12 && sizeof(Color) == 4);
        std::memcpy(a, reinterpret_cast<const char *>(this) + 8, sizeof a);
        std::memcpy(b, reinterpret_cast<const char *>(&other) + 8, sizeof b);
        return a[0] == b[0] && a[1] == b[1];
    }
    static StyledRun make(int32_t offset, int32_t length, int32_t type, Color textColor, Color backgroundColor,
                          bool bold, bool italic, bool underline)
    {
        StyledRun r;
        r.offset = offset;
        r.length = length;
        r.type = uint32_t(type) & 7u;
        r.textColor = textColor & 0xFFFFFFu;
        r.backgroundColor = backgroundColor;
        r.flags = (bold ? Bold : 0) | (italic ? Italic : 0) | (underline ? Underline : 0) |
                  (backgroundColor != 0 ? HasBackground : 0);
        return r;
    }
};

class TextPlaceholder : public TextSegment {
public:
    // backgroundColor 0 gives the default placeholder background E9EFFA.
    TextPlaceholder(int32_t offset, int32_t length, int32_t textOffset, int32_t textLength, Color textColor,
                    Color backgroundColor, bool bold, bool italic, bool underline);

    static constexpr Color kDefaultBackground = 0xE9EFFA;

    // Strictly inside: neither the first position nor the end counts.
    bool InRange(int32_t i) const override { return Offset() < i && i < Offset() + Length(); }
    bool inRange(int32_t i) const { return InRange(i); }
    std::shared_ptr<TextSegment> Clone() const override;

    Color placeholderBackgroundColor = kDefaultBackground;
    DataRange textRange;  // the shown text, offsets from the start of the line
};

// What belongs to a line beyond its text. Shared by reference between a line, a line that
// adopts it and the undo records, so an undone deletion brings the gutter icon back.
class TextLineAttributes {
public:
    QImage Icon;  // null when the line has none
};

using TextSegmentPtr = std::shared_ptr<TextSegment>;
using TextPlaceholderPtr = std::shared_ptr<TextPlaceholder>;
using TextLineAttributesPtr = std::shared_ptr<TextLineAttributes>;
