// Painting, printing and measuring of one line. Measuring strings is the costly step, so
// each segment keeps its width until the font, the size, the invisible-character setting,
// the tab width or a split makes it stale.
#include "editor/model/Graphics.h"
#include "editor/model/TextLine.h"

#include <algorithm>
#include <cmath>

// Paint draws no fold trail until the view sets this.
std::function<QImage()> TextLine::BlockFoldedTrailImage;

namespace {

Color darker(Color c, int amount)
{
    // Lowers each of the three low bytes by amount, stopping at 0, and drops the top byte.
    // Example: 0x3080FF darkened by 50 gives 0x004ECD.
    auto channel = [amount](Color v) { return Color(std::max(0, int(v & 0xFF) - amount)); };
    return (channel(c >> 16) << 16) | (channel(c >> 8) << 8) | channel(c);
}

Color inverted(Color c)
{
    // Flips the low 24 bits and drops the top byte.
    return (~c) & 0xFFFFFFu;
}

// These replace spaces, tabs and line ends when invisible characters are shown.
const QChar kSpaceGlyph(0x00B7);
const QChar kTabGlyph(0x279D);
const QChar kLineEndGlyph(0x00B6);

bool isWhitespaceKind(int32_t type)
{
    // Placeholders and text runs do not count as whitespace, so they end the leading whitespace in
    // Paint.
    return type == TextSegment::Space || type == TextSegment::Tab || type == TextSegment::LineEnd;
}


void applyStyle(Graphics &g, bool bold, bool italic, bool underline)
{
    g.setBold(bold);
    g.setUnderline(underline);
    g.setItalic(italic);
}

}  // namespace

void TextLine::checkRunWidths(const Graphics &g)
{
    // A fractional size never equals the whole number kept, so it is measured every time.
    const size_t font = qHash(g.textFont());
    // The font is compared by its hash and the size by the whole number kept; on any change every
    // width is marked unknown.
    if (mRunFont == font && double(mRunSize) == g.textSize())
        return;
    for (StyledRun &r : words)
        r.width = -1;
    mRunFont = font;
    mRunSize = int32_t(g.textSize());
}

QString TextLine::displayString(const GapBuffer &buffer, const StyledRun &s, bool invisible) const
{
    // A tab shows the tab-width string, and a line end shows its glyph only while invisible
    // characters are shown. A placeholder shows its text range padded by two spaces on each side.
    // A placeholder that is no longer found falls through to its own characters.
    switch (s.type) {
    case TextSegment::Space:
        return QStringLiteral(" ");
    case TextSegment::Tab:
        return TABCHAR;
    case TextSegment::LineEnd:
        return invisible ? QString(kLineEndGlyph) : QString();
    case TextSegment::Placeholder:
        if (TextPlaceholderPtr p = placeholderAt(s.offset))
            return QStringLiteral("  ") + text(buffer, Offset() + p->textRange.Offset(), p->textRange.Length()) +
                   QStringLiteral("  ");
        [[fallthrough]];
    default:
        return text(buffer, Offset() + s.offset, s.length);
    }
}

void TextLine::drawPlaceholderBox(Graphics &g, const TextPlaceholder &p, double x, double y, double width,
                                  bool selected) const
{
    // Selection darkens the fill and the outline by 50 and inverts the text pen; unselected boxes
    // use amount 0.
    const int amount = selected ? 50 : 0;
    Color textPen = g.foreColor();
    if (selected)
        textPen = inverted(textPen);
    const double h = g.textHeight();
    const int left = int(x);
    const int top = int(y - g.textAscent());
    const int w = int(width);
    const int boxHeight = int(h + 1);
    g.setForeColor(darker(p.placeholderBackgroundColor, amount));
    // The box is one text height tall with corners of that radius; its outline is 30 darker than
    // its fill.
    g.fillRoundRect(left, top, w, boxHeight, int(h), int(h));
    g.setForeColor(darker(darker(p.placeholderBackgroundColor, 30), amount));
    g.drawRoundRect(left, top, w, boxHeight, int(h), int(h));
    // The pen is left as the text pen, inverted when selected, for the string drawn over the box.
    g.setForeColor(textPen);
}

void TextLine::Paint(const GapBuffer &buffer, Graphics &g, double x, double y, Color defaultColor, bool invisible,
                     int32_t selStart, int32_t selLength, bool drawLeadingWhitespace, bool indentVisually)
{
    // Words that no longer cover the line were cut before an edit the highlighter has not
    // reached yet: painted as they are they would show the text shifted, so the line is shown
    // plain until it is coloured again.
    if (Length() > 0 && (words.empty() || words.back().end() != Length()))
        ParseLine(buffer, defaultColor);
    // The indent moves the whole line right before the first run.
    if (indentVisually)
        x += mIndent;
    // Width is summed again from the runs laid out; leading whitespace skipped because
    // drawLeadingWhitespace is false adds to neither x nor Width.
    Width = 0;
    const Color glyphColor = darker(g.highlightColor(), 50);
    bool metText = false;
    checkRunWidths(g);
    for (StyledRun &s : words) {
        // Whitespace draws in the glyph colour; text runs take their own colour, and only
        // defaultColor when the line is not highlighted.
        g.setForeColor(glyphColor);
        if (isWhitespaceKind(s.type)) {
            if (!drawLeadingWhitespace && !metText)
                continue;
        } else {
            metText = true;
            g.setForeColor(highlighted ? s.textColor : defaultColor);
        }
        QString shown = displayString(buffer, s, invisible);
        applyStyle(g, s.bold() || Bold, s.italic() || Italic, s.underline() || Underline);
        // A change of the invisible setting since the last paint drops the width, because a line
        // end is shown differently and so measures differently.
        if (showInvisible != invisible)
            s.width = -1;
        if (s.width < 0)
            s.width = float(g.stringWidth(shown));

        // Spaces, tabs and line ends are drawn only while invisible characters are shown, but they
        // still move x.
        const bool kindShown = s.type == TextSegment::Text || s.type == TextSegment::Placeholder || invisible;
        // Only runs that overlap the canvas horizontally, and lie within it vertically with one
        // text height to spare below, are drawn.
        if (kindShown && x + s.width >= 0 && x < g.width() && y >= 0 && y <= g.height() + g.textHeight()) {
            // The glyph replaces the string only for drawing; the width stays the one measured
            // from the display string.
            if (s.type == TextSegment::Space)
                shown = QString(kSpaceGlyph);
            else if (s.type == TextSegment::Tab)
                shown = QString(kTabGlyph);
            if (s.type == TextSegment::Placeholder) {
                if (TextPlaceholderPtr p = placeholderAt(s.offset)) {
                    const int32_t start = Offset() + p->Offset();
                    // A placeholder counts as selected only when the selection covers all of it:
                    // with selStart 10 and selLength 20, a placeholder at 12 of length 5 is
                    // selected.
                    const bool selected = selStart <= start && start + p->Length() <= selStart + selLength;
                    drawPlaceholderBox(g, *p, x, y, s.width, selected);
                }
            }
            g.drawString(shown, int(x), int(y));
        }
        x += s.width;
        Width += s.width;
    }
    if (folded && BlockFoldedTrailImage) {
        const QImage trail = BlockFoldedTrailImage();
        if (!trail.isNull()) {
            // The trail picture is centred on the text row and placed 3 pixels after the last run.
            const double top = (y - g.textAscent()) + (g.textHeight() - trail.height()) / 2.0 + 1;
            g.drawPicture(trail, int(x + 3), int(top));
        }
    }
    // The setting is remembered so that the next paint can tell whether the widths are stale.
    showInvisible = invisible;
}

int32_t TextLine::PrinterPaint(bool draw, const GapBuffer &buffer, Graphics &g, double x, double y, int32_t rowWidth,
                               Color defaultColor, bool invisible, bool wrap)
{
    // Every new row starts again at this left edge.
    const int left = int(x);
    // Unlike Paint, this parses only when there are no runs at all.
    if (words.empty() && Length() > 0)
        ParseLine(buffer, defaultColor);
    // A printer measures in its own resolution: the widths kept for the screen are of no use
    // here, and the printer's must not be kept for the screen either, so every piece is
    // measured afresh and the line's own cache is left as it is.
    std::vector<StyledRun> work = words;
    for (StyledRun &r : work)
        r.width = -1;
    int32_t rows = 1;
    const Color glyphColor = darker(g.highlightColor(), 50);

    // work can grow during the loop as split pieces are inserted after i, so its size is read
    // again on every pass.
    for (size_t i = 0; i < work.size(); ++i) {
        StyledRun s = work[i];
        QString shown;
        bool placedAlone = false;  // a piece that cannot be split goes on a row of its own
        for (;;) {
            g.setForeColor(glyphColor);
            if (!isWhitespaceKind(s.type))
                g.setForeColor(highlighted ? s.textColor : defaultColor);
            shown = displayString(buffer, s, invisible);
            applyStyle(g, s.bold() || Bold, s.italic() || Italic, s.underline() || Underline);
            if (s.width < 0)
                s.width = float(g.stringWidth(shown));

            // Leaves the loop when the piece has already been placed alone, when it fits on the
            // rest of the row, or when it is no wider than a full row and so moves to the next
            // one.
            if (placedAlone || !(left + rowWidth < x + s.width) || s.width <= rowWidth)
                break;
            // Wider than any row: keep the longest prefix that fits, at least one character,
            // so that every row makes progress.
            const QString raw = text(buffer, Offset() + s.offset, s.length);
            int32_t cut = s.length;
            // Finds the first prefix that reaches the row width and keeps one character fewer:
            // with a row of 100 and prefix widths 40, 80 and 120, cut is 2.
            for (int32_t n = 1; n <= s.length; ++n) {
                if (g.stringWidth(raw.left(n)) >= rowWidth) {
                    cut = n - 1;
                    break;
                }
            }
            cut = std::max(cut, 1);
            // This happens for pieces of one character, or when the raw text is narrower than what
            // is shown, as with a placeholder's padding or a tab.
            if (cut >= s.length) {
                placedAlone = true;
                break;
            }
            // The rest goes on as a piece of its own; a placeholder's pieces are plain text.
            StyledRun rest = s;
            rest.offset += cut;
            rest.length -= cut;
            rest.width = -1;
            if (rest.type == TextSegment::Placeholder)
                rest.type = TextSegment::Text;
            // The shortened piece is measured again on the next pass of the loop.
            s.length = cut;
            s.width = -1;
            if (s.type == TextSegment::Placeholder)
                s.type = TextSegment::Text;
            // Without wrap the rest is dropped.
            if (wrap)
                work.insert(work.begin() + ptrdiff_t(i) + 1, rest);
        }

        // A piece wider than the rest of the row starts a new row, except a piece placed alone
        // that already stands at the left edge; without wrap, painting stops and the rows so far
        // are returned.
        if (left + rowWidth < x + s.width && !(placedAlone && x <= left)) {
            if (!wrap)
                return rows;
            ++rows;
            y += g.textHeight();
            x = left;
        }
        // Backgrounds are filled behind every run except line ends, and the pen is restored
        // afterwards.
        if (draw && s.hasBackground() && s.type != TextSegment::LineEnd) {
            const Color pen = g.foreColor();
            g.setForeColor(s.backgroundColor);
            g.fillRect(int(std::ceil(x)), int(y - g.textAscent()), int(std::ceil(s.width)), int(g.textHeight() + 1));
            g.setForeColor(pen);
        }
        const bool kindShown = s.type == TextSegment::Text || s.type == TextSegment::Placeholder || invisible;
        if (draw && kindShown && x + s.width >= 0 && x < g.width() && y >= 0 && y <= g.height() + g.textHeight()) {
            if (s.type == TextSegment::Space)
                shown = QString(kSpaceGlyph);
            else if (s.type == TextSegment::Tab)
                shown = QString(kTabGlyph);
            // When printing, placeholders are always drawn as not selected.
            if (s.type == TextSegment::Placeholder)
                if (TextPlaceholderPtr p = placeholderAt(s.offset))
                    drawPlaceholderBox(g, *p, x, y, s.width, false);
            g.drawString(shown, int(x), int(y));
        }
        x += s.width;
    }
    return rows;
}

float TextLine::TextWidth(const GapBuffer &buffer, Graphics &g, bool invisible, int32_t upTo)
{
    // Zero characters have zero width and need no measuring.
    if (upTo == 0)
        return 0;
    // For the whole line, a stored Width of at least 1 is returned as it is, unless the font or
    // size changed since the last measurement, which clears it.
    if (upTo < 0) {
        upTo = Length();
        if (lastFont != g.textFont() || double(lastSize) != g.textSize())
            Width = 0;
        if (TotalWidth() >= 1)
            return float(TotalWidth());
    }
    lastFont = g.textFont();
    lastSize = int32_t(g.textSize());
    // The colour passed here does not affect widths.
    if (words.empty())
        ParseLine(buffer, 0x000000);
    // The raw text is measured directly only when the parse still gave no runs.
    if (words.empty())
        return float(g.stringWidth(text(buffer, Offset(), Length())));

    checkRunWidths(g);
    float sum = 0;
    for (StyledRun &s : words) {
        // Only text runs can be cut at upTo; spaces, tabs, line ends and placeholders always count
        // in full.
        const bool textKind = s.type != TextSegment::Space && s.type != TextSegment::Tab &&
                              s.type != TextSegment::LineEnd && s.type != TextSegment::Placeholder;
        // Example: with upTo 7, a Text run at 5 of length 4 counts 2 characters, is measured
        // afresh and is not stored, because it is not counted whole.
        const int32_t counted = textKind && upTo < s.end() ? upTo - s.offset : s.length;
        const bool whole = counted == s.length;
        float w = s.width;
        if (w < 0 || !whole) {
            // The caret's run is measured in part on every key: in a string kept for it.
            static thread_local QString measured;
            measured.resize(0);
            switch (s.type) {
            case TextSegment::Space:
                measured.append(QLatin1Char(' '));
                break;
            case TextSegment::Tab:
                measured.append(TABCHAR);
                break;
            case TextSegment::LineEnd:
                // Measured as a space although painted as a pilcrow.
                if (invisible)
                    measured.append(QLatin1Char(' '));
                break;
            case TextSegment::Placeholder:
                measured.append(displayString(buffer, s, invisible));
                break;
            default:
                buffer.appendText(measured, Offset() + s.offset, counted);
                break;
            }
            applyStyle(g, s.bold(), s.italic(), s.underline());
            w = float(g.stringWidth(measured));
            if (measured.capacity() > 4096)
                measured = QString();
            // Kept as painting would keep it; a line end's width depends on what is shown.
            if (whole && s.type != TextSegment::LineEnd)
                s.width = w;
        }
        sum += w;
        // Stops after the run that reaches upTo, so later runs are not measured.
        if (s.end() >= upTo)
            break;
    }
    return sum;
}

TextSegmentPtr TextLine::LocalSegmentForXPos(int32_t x) const
{
    if (words.empty())
        return nullptr;
    // Walks the runs left to right, adding their widths; the first run whose span holds x wins,
    // and an x past all runs falls to the last run. Both ends of a span are inclusive, so an x on
    // a boundary goes to the earlier run.
    float left = 0;
    const StyledRun *found = &words.back();
    for (const StyledRun &s : words) {
        if (left <= x && x <= left + s.width) {
            found = &s;
            break;
        }
        left += s.width;
    }
    // A placeholder run returns the placeholder object itself rather than a copy.
    if (found->type == TextSegment::Placeholder)
        if (TextPlaceholderPtr p = placeholderAt(found->offset))
            return p;
    auto seg = std::make_shared<TextSegment>(found->offset, found->length, found->type, found->textColor,
                                             found->backgroundColor, found->bold(), found->italic(), found->underline());
    seg->Width = found->width;
    return seg;
}

QString TextLine::CharToDisplayAt(const GapBuffer &buffer, int32_t offset, bool invisible) const
{
    // The offset is relative to the line; CR and LF show the line-end glyph only while invisible
    // characters are shown, and otherwise nothing.
    const QString c = buffer.getCharAt(Offset() + offset);
    if (c == QLatin1String(" "))
        return c;
    if (c == QLatin1String("\t"))
        return TABCHAR;
    if (c == QLatin1String("\n") || c == QLatin1String("\r"))
        return invisible ? QString(kLineEndGlyph) : QString();
    return c;
}
