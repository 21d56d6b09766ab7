// The arrow keys: the caret by character, word or line end, by line, page or to the ends, and
// with Shift the selection's moving end. CaretPos is the selection's anchor throughout.
#include "editor/control/CustomEditField.h"

#include <algorithm>

namespace {

// Only the closing kinds are listed; checkBracketAt treats any other block character as an opening
// one.
const QString kClosingBrackets = QStringLiteral(")]}");

}  // namespace

// The bracket the caret passes shows its partner.
void CustomEditField::checkBracketAt(int32_t offset)
{
    if (offset < 0 || offset >= TextLength())
        return;
    const QString c(TextStorage().charAt(offset));
    if (!IsBlockChar(c))
        return;
    // A closing bracket searches backwards for its opener, and any other block character searches
    // forward for its closer.
    if (kClosingBrackets.contains(c))
        HighlightOpeningBlock(c, offset);
    else
        HighlightClosingBlock(c, offset);
}

int32_t CustomEditField::lineStartOf(int32_t offset)
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    LineManager &lm = *lines();
    // Clamping maps offsets outside the text onto the first or last line; with no line found, the
    // result is 0.
    TextLinePtr line = lm.getLine(lm.getLineNumberForOffset(std::clamp(offset, 0, TextLength()), 0));
    return line ? line->Offset() : 0;
}

int32_t CustomEditField::lineTextEndOf(int32_t offset)
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    LineManager &lm = *lines();
    TextLinePtr line = lm.getLine(lm.getLineNumberForOffset(std::clamp(offset, 0, TextLength()), 0));
    // The end leaves out the line delimiter, so the caret lands before the line break; with no
    // line found, offset comes back unchanged.
    return line ? line->Offset() + line->Length() - line->delimiterLength : offset;
}

void CustomEditField::moveCaretLeft(bool commandKey)
{
    const bool shift = mKeyModifiers.testFlag(Qt::ShiftModifier);
    const bool option = mKeyModifiers.testFlag(Qt::AltModifier);
    // S, L and E describe the selection and C is its anchor: when the caret sits at the right end
    // C equals S, and at the left end C equals E.
    const int32_t S = SelStart(), L = SelLength(), E = S + L, C = CaretPos();
    // C < E means the anchor is the left end, so the right end is the one that moves. An empty
    // selection has C equal to E and falls through to the next branches.
    if (shift && C < E) {
        // The right end moves towards the anchor.
        if (commandKey) {
            const int32_t p = lineStartOf(E);
            if (p < E)
                changeSelection(p, C - p, false);
            ViewToCharPos(SelStart() + SelLength());
        } else if (option) {
            const int32_t p = previousNonAlpha(E);
            changeSelection(p, C - p, false);
            ViewToCharPos(p);
        } else {
            // Plain Shift+Left shrinks the selection by one from the right.
            changeSelection(S, L - 1, false);
            ViewToCharPos(SelStart() + SelLength());
        }
    } else if (shift) {
        // The left end moves away from the anchor.
        if (commandKey) {
            const int32_t p = lineStartOf(std::max(S, 0));
            if (p < S)
                changeSelection(p, C - p, false);
        } else if (option) {
            const int32_t p = previousNonAlpha(S);
            changeSelection(p, C - p, false);
        } else if (S > 0) {
            // At offset 0 the selection is left as it is.
            changeSelection(S - 1, L + 1, false);
        }
        ViewToCharPos(SelStart());
    } else if (L < 1) {
        // With no selection, step is the distance to the target: a caret at 10 on a line starting
        // at 4 takes step 6 with Command. std::max then keeps the result at 0 or above.
        int32_t step = 1;
        if (commandKey)
            step = S - lineStartOf(S);
        else if (option)
            step = S - previousNonAlpha(S);
        changeSelection(std::max(S - step, 0), 0, false);
        ViewToCharPos(CaretPos());
        // The bracket is checked after the move, at the character now right of the caret.
        checkBracketAt(CaretPos());
    } else {
        // Without Shift, a selection collapses to its left end.
        changeSelection(S, 0, false);
    }
    updateDesiredColumn(CaretPos());
}

void CustomEditField::moveCaretRight(bool commandKey)
{
    const bool shift = mKeyModifiers.testFlag(Qt::ShiftModifier);
    const bool option = mKeyModifiers.testFlag(Qt::AltModifier);
    const int32_t S = SelStart(), L = SelLength(), E = S + L, C = CaretPos();
    // S < C means the anchor is the right end, so the left end moves towards it.
    if (shift && S < C) {
        // The left end moves towards the anchor.
        if (commandKey) {
            const int32_t e = lineTextEndOf(S);
            if (S < e)
                changeSelection(e, C - e, false);
            ViewToCharPos(SelStart());
        } else if (option) {
            const int32_t p = nextNonAlpha(S);
            changeSelection(p, C - p, false);
            ViewToCharPos(p);
        } else {
            // Plain Shift+Right shrinks the selection by one from the left.
            changeSelection(S + 1, L - 1, false);
            ViewToCharPos(SelStart());
        }
    } else if (shift) {
        // The right end moves away from the anchor.
        if (commandKey) {
            const int32_t e = lineTextEndOf(E);
            if (E < e)
                changeSelection(S, e - S, false);
        } else if (option) {
            const int32_t p = nextNonAlpha(E);
            changeSelection(p, C - p, false);
        } else {
            changeSelection(S, L + 1, false);
        }
        ViewToCharPos(SelStart() + SelLength());
    } else if (L < 1) {
        int32_t step = 1;
        if (commandKey)
            step = lineTextEndOf(S) - S;
        else if (option)
            step = nextNonAlpha(S) - S;
        // Unlike moveCaretLeft, the bracket is checked before the move, at the character the caret
        // is about to pass over.
        checkBracketAt(CaretPos());
        changeSelection(std::min(S + step, TextLength()), 0, false);
        ViewToCharPos(CaretPos());
    } else {
        // Without Shift, a selection collapses to its right end.
        changeSelection(E, 0, false);
    }
    updateDesiredColumn(CaretPos());
}

void CustomEditField::moveCaretUp(bool optionKey, bool commandKey)
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    const bool shift = mKeyModifiers.testFlag(Qt::ShiftModifier);
    const int32_t S = SelStart(), L = SelLength(), E = S + L, C = CaretPos();
    if (!shift && L > 0) {
        changeSelection(S, 0, false);
        return;
    }
    LineManager &lm = *lines();
    // The line is taken from the moving end: S when the anchor lies right of S, otherwise E.
    int32_t n = lm.getLineNumberForOffset(S < C ? S : E, 0);
    // With one visible row a page less one line is no step at all.
    const int32_t step = commandKey ? ScrollPosition() + MaxVisibleLines() : optionKey ? MaxVisibleLines() - 1 : 1;
    // A negative step, as from a zero visible-line count, is treated as no move.
    n -= std::max(step, 0);
    int32_t t = 0;
    if (n < 0)
        n = 0;
    else
        t = offsetForXPos(lm.getLine(n), caretDesiredColumn());
    // With Shift the range runs between anchor C and target t in whichever order they fall: with C
    // 20 and t 5, the selection starts at 5 with length 15.
    if (shift)
        changeSelection(std::min(C, t), std::abs(t - C), false);
    else
        changeSelection(t, 0, false);
    // Moving above the visible rows scrolls so that line n becomes the top row.
    if (n < ScrollPosition())
        changeScrollValues(ScrollPositionX(), n);
}

void CustomEditField::moveCaretDown(bool optionKey, bool commandKey)
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    const bool shift = mKeyModifiers.testFlag(Qt::ShiftModifier);
    const int32_t S = SelStart(), L = SelLength(), E = S + L, C = CaretPos();
    if (!shift && L > 0) {
        changeSelection(E, 0, false);
        return;
    }
    LineManager &lm = *lines();
    int32_t n = lm.getLineNumberForOffset(S < C ? S : E, 0);
    // The Command step is at least as large as the distance to the last line, because n starts at
    // or past ScrollPosition; any overshoot is clamped below.
    const int32_t step = commandKey ? lm.Count() - 1 - ScrollPosition() : optionKey ? MaxVisibleLines() - 1 : 1;
    n += std::max(step, 0);
    int32_t t;
    if (n < lm.Count()) {
        t = offsetForXPos(lm.getLine(n), caretDesiredColumn());
    } else {
        n = lm.Count() - 1;
        TextLinePtr last = lm.getLine(n);
        t = last ? last->Offset() + last->Length() : TextLength();
    }
    if (shift)
        changeSelection(std::min(C, t), std::abs(t - C), false);
    else
        changeSelection(t, 0, false);
    // Scrolling keeps n no lower than the second-to-last visible row: with ScrollPosition 10, 20
    // rows shown and n 29, 29 exceeds 28, so the view scrolls to 11.
    const int32_t shown = VisibleLineRange().Length();
    if (shown > 0 && n > ScrollPosition() + shown - 2)
        changeScrollValues(ScrollPositionX(), n - shown + 2);
}
