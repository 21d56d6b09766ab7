// Folding, bookmarks, line icons, changed-line marks and document symbols: the line-level
// features the gutter shows and the program window drives.
#include "editor/control/CustomEditField.h"

// ---------------------------------------------------------------- folding

void CustomEditField::ToggleLineFold(int32_t line)
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    if (!EnableLineFoldings())
        return;
    LineManager &lm = *lines();
    const int32_t start = lm.toggleLineFolding(line);
    if (start < 0) {
        InvalidateLine(line);
        return;
    }
    // A caret swallowed by the fold goes to the start of the block's first line.
    TextLinePtr caretLine = lm.getLine(lm.getLineNumberForOffset(mCaretPos, 0));
    if (caretLine && !caretLine->visible) {
        if (TextLinePtr startLine = lm.getLine(start))
            changeSelection(startLine->Offset(), 0, false);
    }
    InvalidateAllLines();
}

void CustomEditField::FoldBlockAtCaretPos()
{
    if (!EnableLineFoldings())
        return;
    const int32_t line = OpeningBlockLineForLine(mCaretline);
    if (line >= 0)
        ToggleLineFold(line);
}

void CustomEditField::FoldAllLines()
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    if (EnableLineFoldings())
        lines()->foldAll();
}

void CustomEditField::UnfoldAllLines()
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    if (EnableLineFoldings())
        lines()->unfoldAll();
}

// ---------------------------------------------------------------- bookmarks

// Bookmarks are line numbers: edits above a bookmark do not move it.
void CustomEditField::AddBookmark(int32_t line)
{
    mBookmarktable.insert(line);
    InvalidateLine(line);
    Redraw(false);
}

void CustomEditField::ClearBookmark(int32_t line)
{
    if (mBookmarktable.erase(line) == 0)
        return;
    InvalidateLine(line);
    Redraw(false);
}

void CustomEditField::ClearBookmarks()
{
    mBookmarktable.clear();
    InvalidateAllLines();
    Redraw(false);
}

bool CustomEditField::LineHasBookmark(int32_t line) const
{
    return mBookmarktable.count(line) > 0;
}

std::vector<int32_t> CustomEditField::BookmarkList() const
{
    return std::vector<int32_t>(mBookmarktable.begin(), mBookmarktable.end());
}

// ---------------------------------------------------------------- line icons and changed lines

QImage CustomEditField::LineIcon(int32_t line)
{
    LinesLock guard(lines());
    TextLinePtr l = lines()->getLine(line);
    return l ? l->icon() : QImage();
}

void CustomEditField::LineIcon(int32_t line, const QImage &picture)
{
    {
        LinesLock guard(lines());
        TextLinePtr l = lines()->getLine(line);
        if (!l)
            return;
        l->icon(picture);
    }
    InvalidateLine(line);
    Redraw(false);
}

void CustomEditField::ClearLineIcons()
{
    LinesLock guard(lines());
    LineManager &lm = *lines();
    // Only lines that ever had attributes can hold an icon.
    for (const TextLineAttributesPtr &attributes : lm.getAttributesOfLinesInRange(0, lm.TextLength()))
        if (attributes)
            attributes->Icon = QImage();
    InvalidateAllLines();
}

void CustomEditField::ClearDirtyLines()
{
    {
        LinesLock guard(lines());
        lines()->clearDirtyLines();
    }
    InvalidateAllLines();
    Redraw(false);
}

// ---------------------------------------------------------------- symbols

namespace {

// The line's first symbol with its offset in the whole text.
std::optional<DocumentSymbol> firstSymbol(const TextLinePtr &line)
{
    if (!line || !line->LineSymbols || line->LineSymbols->isEmpty())
        return std::nullopt;
    const auto &symbol = line->LineSymbols->first();
    if (!symbol)
        return std::nullopt;
    return DocumentSymbol(symbol->Name, line->Offset() + symbol->Offset, symbol->Type);
}

}  // namespace

std::optional<std::vector<DocumentSymbol>> CustomEditField::DocumentSymbols()
{
    LinesLock guard(lines());
    std::set<TextLinePtr> keys;
    {
        std::lock_guard<std::mutex> lock(mSymbolsMutex);
        if (!CurrentDocumentSymbols)
            return std::nullopt;
        keys = *CurrentDocumentSymbols;
    }
    // The highlighter rewrites a line's symbols under the lines lock (taken above, before
    // the symbols' own lock, in the highlighter's order); walking the table brings each
    // line's offset up to date after edits above it.
    LineManager &lm = *lines();
    std::vector<DocumentSymbol> out;
    for (int32_t i = 0; i < lm.Count() && !keys.empty(); ++i) {
        TextLinePtr line = lm.lineIfMade(i);
        if (!line || !keys.erase(line) || !line->LineSymbols)
            continue;
        for (const auto &symbol : *line->LineSymbols)
            if (symbol)
                out.emplace_back(symbol->Name, line->Offset() + symbol->Offset, symbol->Type);
    }
    return out;
}

std::optional<DocumentSymbol> CustomEditField::SymbolAtLine(int32_t line)
{
    LinesLock guard(lines());
    LineManager &lm = *lines();
    // Each step looks at a smaller line number, so the walk up the enclosing blocks ends.
    while (line >= 0 && line < lm.Count()) {
        TextLinePtr l = lm.getLine(line);
        if (auto s = firstSymbol(l))
            return s;
        if (l->isBlockStart()) {
            if (auto s = firstSymbol(lm.getLine(line - 1)))
                return s;
        }
        const int32_t start = OpeningBlockLineForLine(line);
        TextLinePtr startLine = lm.getLine(start);
        if (start < 0 || !startLine)
            return std::nullopt;
        if (auto s = firstSymbol(startLine))
            return s;
        if (auto s = firstSymbol(lm.getLine(start - 1)))
            return s;
        if (start - 1 >= line)
            return std::nullopt;
        line = start - 1;
    }
    return std::nullopt;
}

std::optional<DocumentSymbol> CustomEditField::CaretSymbol()
{
    return SymbolAtLine(mCaretline);
}

int32_t CustomEditField::SymbolCount()
{
    std::lock_guard<std::mutex> lock(mSymbolsMutex);
    return CurrentDocumentSymbols ? int32_t(CurrentDocumentSymbols->size()) : 0;
}
