// Painting, printing and measuring of one line. Measuring strings is the costly step, so
// each segment keeps its width until the font, the size, the invisible-character setting,
// the tab width or a split makes it stale.
#include "editor/model/Graphics.h"
#include "editor/model/TextLine.h"

#include <algorithm>
#include <cmath>

std::function<QImage()> TextLine::BlockFoldedTrailImage;

namespace {

Color darker(Color c, int amount)
{
    auto channel = [amount](Color v) { return Color(std::max(0, int(v & 0xFF) - amount)); };
    return (channel(c >> 16) << 16) | (channel(c >> 8) << 8) | channel(c);
}

Color inverted(Color c)
{
    return (~c) & 0xFFFFFFu;
}

const QChar kSpaceGlyph(0x00B7);
const QChar kTabGlyph(0x279D);
const QChar kLineEndGlyph(0x00B6);

bool isWhitespaceKind(int32_t type)
{
    return type == TextSegment::Space || type == TextSegment::Tab || type == TextSegment::LineEnd;
}

bool cacheMatches(const TextSegment &s, const Graphics &g)
{
    // A fractional size never equals the whole number kept, so it is measured every time.
    return s.lastFont == g.textFont() && double(s.lastSize) == g.textSize();
}

void applyStyle(Graphics &g, bool bold, bool italic, bool underline)
{
    g.setBold(bold);
    g.setUnderline(underline);
    g.setItalic(italic);
}

}  // namespace

QString TextLine::displayString(const GapBuffer &buffer, const TextSegment &s, bool invisible) const
{
    switch (s.Type) {
    case TextSegment::Space:
        return QStringLiteral(" ");
    case TextSegment::Tab:
        return TABCHAR;
    case TextSegment::LineEnd:
        return invisible ? QString(kLineEndGlyph) : QString();
    case TextSegment::Placeholder:
        if (auto p = dynamic_cast<const TextPlaceholder *>(&s))
            return QStringLiteral("  ") + text(buffer, Offset() + p->textRange.Offset(), p->textRange.Length()) +
                   QStringLiteral("  ");
        [[fallthrough]];
    default:
        return text(buffer, Offset() + s.Offset(), s.Length());
    }
}

void TextLine::drawPlaceholderBox(Graphics &g, const TextPlaceholder &p, double x, double y, bool selected) const
{
    const int amount = selected ? 50 : 0;
    Color textPen = g.foreColor();
    if (selected)
        textPen = inverted(textPen);
    const double h = g.textHeight();
    const int left = int(x);
    const int top = int(y - g.textAscent());
    const int w = int(p.Width);
    const int boxHeight = int(h + 1);
    g.setForeColor(darker(p.placeholderBackgroundColor, amount));
    g.fillRoundRect(left, top, w, boxHeight, int(h), int(h));
    g.setForeColor(darker(darker(p.placeholderBackgroundColor, 30), amount));
    g.drawRoundRect(left, top, w, boxHeight, int(h), int(h));
    g.setForeColor(textPen);
}

void TextLine::Paint(const GapBuffer &buffer, Graphics &g, double x, double y, Color defaultColor, bool invisible,
                     int32_t selStart, int32_t selLength, bool drawLeadingWhitespace, bool indentVisually)
{
    // Words that no longer cover the line were cut before an edit the highlighter has not
    // reached yet: painted as they are they would show the text shifted, so the line is shown
    // plain until it is coloured again.
    if (Length() > 0 && (words.empty() || words.back()->EndOffset() != Length()))
        ParseLine(buffer, defaultColor);
    if (indentVisually)
        x += mIndent;
    Width = 0;
    const Color glyphColor = darker(g.highlightColor(), 50);
    bool metText = false;
    for (const auto &segPtr : words) {
        TextSegment &s = *segPtr;
        g.setForeColor(glyphColor);
        if (isWhitespaceKind(s.Type)) {
            if (!drawLeadingWhitespace && !metText)
                continue;
        } else {
            metText = true;
            g.setForeColor(highlighted ? s.TextColor : defaultColor);
        }
        QString shown = displayString(buffer, s, invisible);
        applyStyle(g, s.Bold || Bold, s.Italic || Italic, s.Underline || Underline);
        if (!cacheMatches(s, g) || showInvisible != invisible)
            s.Width = -1;
        if (s.Width < 0)
            s.Width = g.stringWidth(shown);

        const bool kindShown = s.Type == TextSegment::Text || s.Type == TextSegment::Placeholder || invisible;
        if (kindShown && x + s.Width >= 0 && x < g.width() && y >= 0 && y <= g.height() + g.textHeight()) {
            if (s.Type == TextSegment::Space)
                shown = QString(kSpaceGlyph);
            else if (s.Type == TextSegment::Tab)
                shown = QString(kTabGlyph);
            if (auto p = dynamic_cast<const TextPlaceholder *>(&s); p && s.Type == TextSegment::Placeholder) {
                const int32_t start = Offset() + p->Offset();
                const bool selected = selStart <= start && start + p->Length() <= selStart + selLength;
                drawPlaceholderBox(g, *p, x, y, selected);
            }
            g.drawString(shown, int(x), int(y));
        }
        x += s.Width;
        Width += s.Width;
        s.lastFont = g.textFont();
        s.lastSize = int32_t(g.textSize());
    }
    if (folded && BlockFoldedTrailImage) {
        const QImage trail = BlockFoldedTrailImage();
        if (!trail.isNull()) {
            const double top = (y - g.textAscent()) + (g.textHeight() - trail.height()) / 2.0 + 1;
            g.drawPicture(trail, int(x + 3), int(top));
        }
    }
    showInvisible = invisible;
}

int32_t TextLine::PrinterPaint(bool draw, const GapBuffer &buffer, Graphics &g, double x, double y, int32_t rowWidth,
                               Color defaultColor, bool invisible, bool wrap)
{
    const int left = int(x);
    if (words.empty() && Length() > 0)
        ParseLine(buffer, defaultColor);
    std::vector<TextSegmentPtr> work;
    work.reserve(words.size());
    for (const auto &w : words)
        work.push_back(w->Clone());
    Width = 0;
    int32_t rows = 1;
    const Color glyphColor = darker(g.highlightColor(), 50);

    for (size_t i = 0; i < work.size(); ++i) {
        TextSegment &s = *work[i];
        QString shown;
        bool placedAlone = false;  // a piece that cannot be split goes on a row of its own
        for (;;) {
            g.setForeColor(glyphColor);
            if (!isWhitespaceKind(s.Type))
                g.setForeColor(highlighted ? s.TextColor : defaultColor);
            shown = displayString(buffer, s, invisible);
            applyStyle(g, s.Bold || Bold, s.Italic || Italic, s.Underline || Underline);
            if (!cacheMatches(s, g) || showInvisible != invisible)
                s.Width = -1;
            if (s.Width < 0)
                s.Width = g.stringWidth(shown);

            if (placedAlone || !(left + rowWidth < x + s.Width) || s.Width <= rowWidth)
                break;
            // Wider than any row: keep the longest prefix that fits, at least one character,
            // so that every row makes progress.
            const QString raw = text(buffer, Offset() + s.Offset(), s.Length());
            int32_t cut = s.Length();
            for (int32_t n = 1; n <= s.Length(); ++n) {
                if (g.stringWidth(raw.left(n)) >= rowWidth) {
                    cut = n - 1;
                    break;
                }
            }
            cut = std::max(cut, 1);
            if (cut >= s.Length()) {
                placedAlone = true;
                break;
            }
            auto rest = s.SplitAtLength(cut);
            if (wrap)
                work.insert(work.begin() + ptrdiff_t(i) + 1, rest);
        }

        if (left + rowWidth < x + s.Width && !(placedAlone && x <= left)) {
            if (!wrap)
                return rows;
            ++rows;
            y += g.textHeight();
            x = left;
        }
        if (draw && s.HasBackgroundColor && s.Type != TextSegment::LineEnd) {
            const Color pen = g.foreColor();
            g.setForeColor(s.BackgroundColor);
            g.fillRect(int(std::ceil(x)), int(y - g.textAscent()), int(std::ceil(s.Width)), int(g.textHeight() + 1));
            g.setForeColor(pen);
        }
        const bool kindShown = s.Type == TextSegment::Text || s.Type == TextSegment::Placeholder || invisible;
        if (draw && kindShown && x + s.Width >= 0 && x < g.width() && y >= 0 && y <= g.height() + g.textHeight()) {
            if (s.Type == TextSegment::Space)
                shown = QString(kSpaceGlyph);
            else if (s.Type == TextSegment::Tab)
                shown = QString(kTabGlyph);
            if (auto p = dynamic_cast<const TextPlaceholder *>(&s); p && s.Type == TextSegment::Placeholder)
                drawPlaceholderBox(g, *p, x, y, false);
            g.drawString(shown, int(x), int(y));
        }
        x += s.Width;
        Width += s.Width;
        s.lastFont = g.textFont();
        s.lastSize = int32_t(g.textSize());
    }
    showInvisible = invisible;
    return rows;
}

float TextLine::TextWidth(const GapBuffer &buffer, Graphics &g, bool invisible, int32_t upTo)
{
    if (upTo == 0)
        return 0;
    if (upTo < 0) {
        upTo = Length();
        if (lastFont != g.textFont() || double(lastSize) != g.textSize())
            Width = 0;
        if (TotalWidth() >= 1)
            return float(TotalWidth());
    }
    lastFont = g.textFont();
    lastSize = int32_t(g.textSize());
    if (words.empty())
        ParseLine(buffer, 0x000000);
    if (words.empty())
        return float(g.stringWidth(text(buffer, Offset(), Length())));

    float sum = 0;
    for (const auto &segPtr : words) {
        TextSegment &s = *segPtr;
        int32_t counted = s.Length();
        QString measured;
        switch (s.Type) {
        case TextSegment::Space:
            measured = QStringLiteral(" ");
            break;
        case TextSegment::Tab:
            measured = TABCHAR;
            break;
        case TextSegment::LineEnd:
            // Measured as a space although painted as a pilcrow.
            measured = invisible ? QStringLiteral(" ") : QString();
            break;
        case TextSegment::Placeholder:
            measured = displayString(buffer, s, invisible);
            break;
        default:
            if (upTo < s.EndOffset())
                counted = upTo - s.Offset();
            measured = text(buffer, Offset() + s.Offset(), counted);
            break;
        }
        if (!cacheMatches(s, g))
            s.Width = -1;
        float w;
        if (s.Width < 0 || counted < s.Length()) {
            applyStyle(g, s.Bold, s.Italic, s.Underline);
            w = float(g.stringWidth(measured));
        } else {
            w = float(s.Width);
        }
        sum += w;
        s.lastFont = g.textFont();
        s.lastSize = int32_t(g.textSize());
        if (s.EndOffset() >= upTo)
            break;
    }
    return sum;
}

TextSegmentPtr TextLine::LocalSegmentForXPos(int32_t x) const
{
    float left = 0;
    for (const auto &s : words) {
        if (left <= x && x <= left + float(s->Width))
            return s;
        left += float(s->Width);
    }
    return words.empty() ? nullptr : words.back();
}

QString TextLine::CharToDisplayAt(const GapBuffer &buffer, int32_t offset, bool invisible) const
{
    const QString c = buffer.getCharAt(Offset() + offset);
    if (c == QLatin1String(" "))
        return c;
    if (c == QLatin1String("\t"))
        return TABCHAR;
    if (c == QLatin1String("\n") || c == QLatin1String("\r"))
        return invisible ? QString(kLineEndGlyph) : QString();
    return c;
}
