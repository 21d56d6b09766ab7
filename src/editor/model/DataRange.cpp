/*
 * Builds, copies and splits styled text segments and placeholders. Cloning and splitting share the
 * style copy. Because of the placeholder's Clone override, splitting a placeholder yields a
 * placeholder.
 */
#include "editor/model/DataRange.h"

QString DataRange::DebugDescription() const
{
    return QStringLiteral("[%1,%2[").arg(Offset()).arg(EndOffset());
}

// HasBackgroundColor is derived from the colour, so a black background counts as none. Width -1
// marks the segment as unmeasured.
TextSegment::TextSegment(int32_t offset, int32_t length, int32_t type, Color textColor, Color backgroundColor,
                         bool bold, bool italic, bool underline)
    : DataRange(offset, length),
      BackgroundColor(backgroundColor),
      Bold(bold),
      HasBackgroundColor(backgroundColor != 0),
      Italic(italic),
      TextColor(textColor),
      Type(type),
      Underline(underline),
      Width(-1)
{
}

std::shared_ptr<TextSegment> TextSegment::rangeOnly(int32_t offset, int32_t length)
{
    // The BareRange constructor is protected and make_shared cannot reach it, hence the plain new.
    return std::shared_ptr<TextSegment>(new TextSegment(BareRange{}, offset, length));
}

void TextSegment::copyStyleFrom(const TextSegment &other)
{
    BackgroundColor = other.BackgroundColor;
    Bold = other.Bold;
    HasBackgroundColor = other.HasBackgroundColor;
    Italic = other.Italic;
    lastFont = other.lastFont;
    lastSize = other.lastSize;
    TextColor = other.TextColor;
    Type = other.Type;
    Underline = other.Underline;
    Width = other.Width;
}

std::shared_ptr<TextSegment> TextSegment::Clone() const
{
    auto c = std::make_shared<TextSegment>();
    c->copyStyleFrom(*this);
    c->Offset(Offset());
    c->Length(Length());
    return c;
}

// Example: offset 10, length 8 and n 3 keep [10,13) here and return [13,18). Both widths are reset
// because the cached width no longer fits either part.
std::shared_ptr<TextSegment> TextSegment::SplitAtLength(int32_t n)
{
    auto c = Clone();
    c->Offset(c->Offset() + n);
    c->Length(Length() - n);
    c->Width = -1;
    Length(n);
    Width = -1;
    return c;
}

// The colour goes to placeholderBackgroundColor, not to the segment, so HasBackgroundColor stays
// false for placeholders.
TextPlaceholder::TextPlaceholder(int32_t offset, int32_t length, int32_t textOffset, int32_t textLength,
                                 Color textColor, Color backgroundColor, bool bold, bool italic, bool underline)
    : TextSegment(offset, length, Placeholder, textColor, 0, bold, italic, underline),
      placeholderBackgroundColor(backgroundColor == 0 ? kDefaultBackground : backgroundColor),
      textRange(textOffset, textLength)
{
}

std::shared_ptr<TextSegment> TextPlaceholder::Clone() const
{
    // The constructor sets Type to Placeholder and derives the placeholder colour from
    // BackgroundColor, so both are copied back below.
    auto c = std::make_shared<TextPlaceholder>(Offset(), Length(), textRange.Offset(), textRange.Length(), TextColor,
                                               BackgroundColor, Bold, Italic, Underline);
    c->lastFont = lastFont;
    c->lastSize = lastSize;
    c->Type = Type;
    c->Width = Width;
    c->placeholderBackgroundColor = placeholderBackgroundColor;
    return c;
}
