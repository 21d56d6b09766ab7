// The control's character scans and the services built on them: double and triple clicks,
// Find, the next placeholder, saving and the diagnostic text.
#include "editor/control/CustomEditField.h"

#include "platform/ShiftJis.h"
#include "platform/Ui.h"
#include "platform/WholeFile.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPageSize>
#include <QRegularExpression>
#include <QStyleHints>
#include <algorithm>

// ---------------------------------------------------------------- character classes

bool CustomEditField::IsAlpha(const QString &s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return IsAlpha(c); });
}

bool CustomEditField::IsWhitespace(const QString &s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return IsWhitespace(c); });
}

bool CustomEditField::matchesRegex(const QString &pattern, const QString &text)
{
    // Letters and blanks outside ASCII count too: Japanese comments are words.
    const QRegularExpression re(pattern, QRegularExpression::UseUnicodePropertiesOption);
    return re.isValid() && re.match(text).hasMatch();
}

QString CustomEditField::Reverse(const QString &s)
{
    QString r = s;
    std::reverse(r.begin(), r.end());
    return r;
}

// ---------------------------------------------------------------- scans

namespace {

template <typename Pred>
int32_t scanForward(const GapBuffer &buffer, int32_t pos, int32_t limit, Pred pred)
{
    for (int32_t i = std::max(pos + 1, 0); i < limit; ++i)
        if (pred(buffer.charAt(i)))
            return i;
    return limit;
}

template <typename Pred>
int32_t scanBackward(const GapBuffer &buffer, int32_t pos, Pred pred)
{
    const int32_t length = buffer.Length();
    for (int32_t a = std::min(pos - 1, length); a >= 1; --a)
        if (pred(buffer.charAt(a - 1)))
            return a;
    return 0;
}

}  // namespace

int32_t CustomEditField::nextAlpha(int32_t pos)
{
    return scanForward(TextStorage(), pos, TextLength(), [](QChar c) { return IsAlpha(c); });
}

int32_t CustomEditField::nextCharInSet(int32_t pos, const QString &pattern)
{
    const QRegularExpression re(pattern, QRegularExpression::UseUnicodePropertiesOption);
    return scanForward(TextStorage(), pos, TextLength(), [&re](QChar c) { return re.match(QString(c)).hasMatch(); });
}

int32_t CustomEditField::nextNonWhitespace(int32_t pos, int32_t limit)
{
    const int32_t end = limit < 0 ? TextLength() : std::min(limit, TextLength());
    const int32_t found = scanForward(TextStorage(), pos, end, [](QChar c) { return !IsWhitespace(c); });
    return found < end ? found : (limit < 0 ? TextLength() : limit);
}

int32_t CustomEditField::previousAlpha(int32_t pos)
{
    return scanBackward(TextStorage(), pos, [](QChar c) { return IsAlpha(c); });
}

int32_t CustomEditField::previousNonWhitespace(int32_t pos)
{
    return scanBackward(TextStorage(), pos, [](QChar c) { return !IsWhitespace(c); });
}

int32_t CustomEditField::previousCharInSet(int32_t pos, const QString &pattern)
{
    const QRegularExpression re(pattern, QRegularExpression::UseUnicodePropertiesOption);
    return scanBackward(TextStorage(), pos, [&re](QChar c) { return re.match(QString(c)).hasMatch(); });
}

int32_t CustomEditField::previousLineDelimiter(int32_t pos)
{
    // The last character of the document's line end marks a line's end: with CR LF that is
    // the LF, so the offset after it is the next line's start in every kind of document.
    const QString delimiter = LineDelimiter();
    if (delimiter.isEmpty())
        return 0;
    const QChar last = delimiter.back();
    return scanBackward(TextStorage(), pos, [last](QChar c) { return c == last; });
}

// ---------------------------------------------------------------- clicks

bool CustomEditField::checkDoubleClick(int32_t x, int32_t y)
{
    const int32_t interval = doubleClickTicks();
    const int32_t now = Ticks();
    bool handled = false;
    if (now - lastClickTicks <= interval) {
        if (std::abs(x - lastMouseUpX) <= 4 && std::abs(y - lastMouseUpY) <= 4) {
            isDoubleClick = true;
            lastClickTicks = now;
            lastMouseUpX = x;
            lastMouseUpY = y;
            handleDoubleClick();
            return true;
        }
        isDoubleClick = false;
    }
    lastClickTicks = now;
    lastMouseUpX = x;
    lastMouseUpY = y;
    return handled;
}

bool CustomEditField::checkTripleClick(int32_t x, int32_t y)
{
    if (!isDoubleClick)
        return false;
    const bool triple = Ticks() - lastClickTicks <= doubleClickTicks() && std::abs(x - lastMouseUpX) <= 4 &&
                        std::abs(y - lastMouseUpY) <= 4;
    lastMouseUpX = x;
    lastMouseUpY = y;
    isDoubleClick = false;
    if (triple)
        handleTripleClick();
    return triple;
}

void CustomEditField::handleDoubleClick()
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    const int32_t pos = CaretPos();
    const int32_t n = TextLength();
    const GapBuffer &text = TextStorage();
    TextLinePtr line = lines()->getLine(CaretLine());
    if (line) {
        if (TextPlaceholderPtr p = line->PlaceholderForOffset(pos + 1)) {
            changeSelection(pos + 1, 0, true);
            Redraw(false);
            return;
        }
    }
    // The character the click is about: the one after the caret, or, when that one is a blank
    // or a line end, the one before it, so a click on the right half of a word's last letter
    // still means the word.
    auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    auto isLineEnd = [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); };
    int32_t at = pos;
    if (pos >= n || IsWhitespace(text.charAt(pos))) {
        if (pos > 0 && !IsWhitespace(text.charAt(pos - 1)))
            at = pos - 1;
        else if (pos > 0 && isBlank(text.charAt(pos - 1)) && (pos >= n || isLineEnd(text.charAt(pos))))
            at = pos - 1;
    }
    if (at >= n || isLineEnd(text.charAt(at))) {
        // An empty line or the very end: nothing to select.
        Redraw(false);
        return;
    }
    const QChar c = text.charAt(at);
    // A bracket selects what lies between it and its partner; one without a partner is
    // punctuation like any other.
    if (IsBlockChar(QString(c))) {
        QString partner;
        if (QStringLiteral("([{").contains(c)) {
            const int32_t end = NextBlockChar(QString(c), at, partner);
            if (end > at) {
                changeSelection(at + 1, end - at - 1, true);
                Redraw(false);
                return;
            }
        } else {
            const int32_t begin = PreviousBlockChar(QString(c), at, partner);
            if (begin >= 0) {
                changeSelection(begin + 1, at - begin - 1, true);
                Redraw(false);
                return;
            }
        }
    }
    // The run of one class of characters around the one clicked; blank runs stay on their line.
    auto runOf = [&](auto pred) {
        int32_t a = at, b = at + 1;
        while (a > 0 && pred(text.charAt(a - 1)))
            --a;
        while (b < n && pred(text.charAt(b)))
            ++b;
        changeSelection(a, b - a, true);
    };
    if (isBlank(c))
        runOf(isBlank);
    else if (IsAlpha(c))
        runOf([](QChar ch) { return IsAlpha(ch); });
    else
        runOf([](QChar ch) { return !IsAlpha(ch) && !IsWhitespace(ch); });
    Redraw(false);
}

void CustomEditField::handleTripleClick()
{
    SelectLine(CaretLine(), true);
}

void CustomEditField::loseFocus()
{
    CurrentEventID = 0;
    hasFocus = false;
    emit LostFocus();
    enableBlinker(false);
    Redraw(false);
}

// ---------------------------------------------------------------- find

int32_t CustomEditField::Find(const QString &text, bool ignoreCase, bool wrapAround, bool redraw, int32_t startPos)
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    if (text.isEmpty())
        return -1;
    if (startPos < 0)
        startPos = SelStart() + SelLength();
    startPos = std::clamp(startPos, 0, TextLength());
    // Searched where the text lies: Replace All searches once per match.
    const CharOffset hit = TextStorage().indexOf(text, startPos, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    if (hit < 0) {
        if (!wrapAround)
            return -1;
        Platform::beep();
        return Find(text, ignoreCase, false, redraw, 0);
    }
    const int32_t start = int32_t(hit);
    {
        LinesLock guard(lines());
        const int32_t lineIndex = lines()->getLineNumberForOffset(start, 0);
        TextLinePtr line = lines()->getLine(lineIndex);
        if (line && !line->visible)
            lines()->revealLine(lineIndex);
    }
    changeSelection(start, int32_t(text.size()), false);
    if (redraw)
        Redraw(false);
    return SelStart();
}

// ---------------------------------------------------------------- placeholders

void CustomEditField::SelectNextPlaceholder()
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    LineManager &lm = *lines();
    const int32_t count = lm.Count();
    const int32_t caretLine = std::clamp(CaretLine(), 0, std::max(count - 1, 0));
    TextLinePtr hitLine;
    TextPlaceholderPtr hit;
    auto firstOf = [&](int32_t i, int32_t after) {
        TextLinePtr line = lm.getLine(i);
        if (!line || !line->visible)
            return false;
        if (TextPlaceholderPtr p = line->NextPlaceholderFromOffset(after < 0 ? line->Offset() - 1 : after)) {
            hitLine = line;
            hit = p;
            return true;
        }
        return false;
    };
    bool found = firstOf(caretLine, CaretPos());
    for (int32_t i = caretLine + 1; !found && i < count; ++i)
        found = firstOf(i, -1);
    for (int32_t i = 0; !found && i <= caretLine && i < count; ++i)
        found = firstOf(i, -1);
    if (!found)
        return;
    changeSelection(hitLine->Offset() + hit->Offset() + hit->Length() / 2, 0, false);
    Redraw(false);
}

// ---------------------------------------------------------------- save

bool CustomEditField::Save(const QString &path, FileEncoding encoding, QString *error)
{
    return Save(path, QStringLiteral("Text"), encoding, error);
}

bool CustomEditField::Save(const QString &path, const QString &, FileEncoding encoding, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("No file was given."));
    const QString text = Text();
    QByteArray bytes;
    if (encoding == FileEncoding::ShiftJis) {
        qsizetype bad = -1;
        std::optional<QByteArray> encoded = Platform::ShiftJis::encode(text, &bad);
        if (!encoded)
            return fail(Platform::ShiftJis::encodeFailure(text, bad));
        bytes = std::move(*encoded);
    } else {
        bytes = text.toUtf8();
    }
    // The old file stays whole until the new one is completely written.
    QString why;
    if (!Platform::writeWholeFile(path, bytes, &why))
        return fail(why);
    UndoMgr()->ResetDirtyFlag();
    lines()->clearDirtyLines();
    InvalidateAllLines();
    Redraw(false);
    return true;
}

// ---------------------------------------------------------------- diagnostics and properties

QString CustomEditField::Stats()
{
    return TextStorage().Stats() + QStringLiteral("\n") + QStringLiteral("Last keydown (ms): 0, last redraw (ms): 0") +
           QStringLiteral(" Sel start: ") + QString::number(SelStart()) + QStringLiteral(", Sel length: ") +
           QString::number(SelLength()) + QStringLiteral(", CaretPos:") + QString::number(CaretPos());
}

int32_t CustomEditField::RightMarginAtPixel()
{
    if (mRightmargin == 0) {
        // The width of a default printed page, without asking a printer.
        const bool letter = QLocale::system().measurementSystem() == QLocale::ImperialUSSystem;
        mRightmargin = int32_t(QPageSize(letter ? QPageSize::Letter : QPageSize::A4).sizePoints().width());
    }
    return mRightmargin;
}

std::set<int32_t> &CustomEditField::BookmarkTable()
{
    return mBookmarktable;
}
