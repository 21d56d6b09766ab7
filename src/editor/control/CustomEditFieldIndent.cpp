// Indentation by the block and continuation markers of the syntax definition: one line, the
// lines marked by edits before a paint, a range or the whole text.
//
// Without IndentVisually a line's indent counts tab characters that stand in the text; with
// it the indent is pixels that the view puts in front of the line, and the text has none.
#include "editor/control/CustomEditField.h"

namespace {

bool isLeadingBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

}  // namespace

QString CustomEditField::indentStr(int32_t count)
{
    if (mIndentString.isEmpty())
        mIndentString = QString(256, QLatin1Char('\t'));
    if (count <= 0)
        return QString();
    return mIndentString.left(std::min(count, 256));
}

bool CustomEditField::private_indentline(int32_t n, bool replace, QString &state)
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    LineManager &lm = *lines();
    TextLinePtr line = lm.getLine(n);
    if (!line)
        return true;
    if (!mSyntaxDefinition) {
        line->indent(0);
        return false;
    }
    QString text = TextStorage().getText(line->Offset(), line->Length());
    const QString delimiter = LineDelimiter();
    if (line->delimiterLength > 0)
        text.chop(line->delimiterLength);
    else if (!delimiter.isEmpty() && text.endsWith(delimiter))
        text.chop(delimiter.size());
    int32_t W = 0;
    while (W < text.size() && isLeadingBlank(text.at(W)))
        ++W;
    const QString trimmed = text.mid(W);
    bool changed = false;

    auto groupEdits = [this] {
        if (CurrentEventID <= 0)
            CurrentEventID = Ticks();
    };
    if (replace && W > 0 && IndentVisually()) {
        groupEdits();
        private_replace(line->Offset(), W, QString(), false, CurrentEventID, true, true);
        line = lm.getLine(n);
        if (!line)
            return true;
        text = trimmed;
        W = 0;
        changed = true;
    }

    const QString stateIn = state.isNull() ? line->IndentationStateIn() : state;
    line->UpdateIndentationState(mSyntaxDefinition.get(), stateIn, trimmed);
    if (line->ChangedIndentStateAndReset())
        changed = true;
    state = line->IndentationStateOut();
    if (state.isNull())
        state = QStringLiteral("");

    const int32_t unit = IndentVisually() ? IndentPixels : 1;
    int32_t target = 0;
    if (line->isBlockEnd) {
        if (TextLinePtr start = lm.getLine(lm.previousBlockStartLine(n, false)))
            target = start->indent();
    } else if (n > 0) {
        int32_t previousIndex = n - 1;
        TextLinePtr P = lm.getLine(previousIndex);
        if (P) {
            // The block the previous line opens is read from its text as it is now: it may
            // have been typed since that line was last indented, or never indented at all.
            QString previousText = TextStorage().getText(P->Offset(), P->Length() - P->delimiterLength);
            qsizetype blanks = 0;
            while (blanks < previousText.size() && isLeadingBlank(previousText.at(blanks)))
                ++blanks;
            P->UpdateIndentationState(mSyntaxDefinition.get(), P->IndentationStateIn(), previousText.mid(blanks));
        }
        int32_t increment = 0;
        const int32_t C = P ? mSyntaxDefinition->IsLineContinuation(
                                  TextStorage().getText(P->Offset(), P->Length()))
                            : 0;
        if (P && C > 0) {
            if (P->isContinuedFromLine < 0) {
                line->isContinuedFromLine = n - 1;
                increment = C;
            } else {
                line->isContinuedFromLine = P->isContinuedFromLine;
            }
        } else if (P) {
            if (P->isContinuedFromLine >= 0) {
                previousIndex = P->isContinuedFromLine;
                P = lm.getLine(previousIndex);
            } else {
                increment = P->blockIndentation();
            }
            line->isContinuedFromLine = -1;
        }
        target = P ? std::max(P->indent(), 0) + increment * unit : 0;
    }
    if (target != line->indent()) {
        line->indent(target);
        changed = true;
    }
    if (IndentVisually())
        return changed;

    const QString oldWhite = text.left(W);
    const QString newWhite = replace ? indentStr(line->indent()) : indentStr(line->indent()) + oldWhite;
    if (newWhite != oldWhite) {
        groupEdits();
        private_replace(line->Offset(), W, newWhite, false, CurrentEventID, true, true);
        changed = true;
    }
    return changed;
}

void CustomEditField::updateIndentation()
{
    if (!KeepEntireTextIndented())
        return;
    LinesLock guard(lines());
    LineManager &lm = *lines();
    const bool replace = !IndentVisually();
    QString state;
    for (int32_t i = lm.FirstLineForIndentation(); i < lm.Count(); ++i) {
        const bool changed = private_indentline(i, replace, state);
        if (!changed && lm.LastLineForIndentation() < i)
            break;
        if (replace)
            InvalidateLine(i);
    }
    lm.IndentationFinished();
}

void CustomEditField::ReindentText()
{
    ReindentText(0, lines()->Count() - 1);
}

void CustomEditField::ReindentText(int32_t first, int32_t last)
{
    LinesLock guard(lines());
    if (CurrentEventID <= 0)
        CurrentEventID = Ticks();
    const bool ignored = mIgnorerepaint;
    mIgnorerepaint = true;
    QString state;
    bool anything = false;
    for (int32_t i = first; i <= last; ++i) {
        if (private_indentline(i, true, state)) {
            InvalidateLine(i);
            anything = true;
        }
        lines()->LineIsIndented(i);
    }
    mIgnorerepaint = ignored;
    if (anything)
        Highlight();
    Redraw(false);
}

QString CustomEditField::LTrimLines(const QString &text)
{
    // Lines are joined again with the document's own line end, so the program keeps one kind.
    const QString delimiter = LineDelimiter();
    QString out;
    out.reserve(text.size());
    bool atLineStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += delimiter;
            atLineStart = true;
        } else if (atLineStart && c.isSpace()) {
            continue;
        } else {
            out += c;
            atLineStart = false;
        }
    }
    return out;
}
