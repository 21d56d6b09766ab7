// The control's input: keys, pointer, focus, menus, clipboard, drag and drop and the
// autocompletion hook-up.
#include "editor/control/CustomEditField.h"

#include "app/MenuBar1.h"
#include "platform/Ui.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleHints>
#include <algorithm>

namespace {

const QString kOpening = QStringLiteral("([{");
const QString kClosing = QStringLiteral(")]}");
constexpr char kObjectIDType[] = "objectID";

// The key as the key handling knows it: one character whose code names the key.
QString keyString(const QKeyEvent &event)
{
    auto code = [](int c) { return QString(QChar(c)); };
    switch (event.key()) {
    case Qt::Key_Backspace: return code(8);
    case Qt::Key_Delete: return code(127);
    case Qt::Key_Left: return code(28);
    case Qt::Key_Right: return code(29);
    case Qt::Key_Up: return code(30);
    case Qt::Key_Down: return code(31);
    case Qt::Key_PageUp: return code(11);
    case Qt::Key_PageDown: return code(12);
    case Qt::Key_Home: return code(1);
    case Qt::Key_End: return code(4);
    case Qt::Key_Escape: return code(27);
    case Qt::Key_Return: return code(13);
    case Qt::Key_Enter: return code(3);
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return code(9);
    default: break;
    }
    if (event.key() >= Qt::Key_F1 && event.key() <= Qt::Key_F35)
        return code(16);
    // With Ctrl the platform hands out control characters; the key itself is what a shortcut
    // or an owner wants to see.
    if ((event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) && event.key() >= Qt::Key_Space &&
        event.key() <= Qt::Key_AsciiTilde)
        return QString(QChar(event.key())).toLower();
    return event.text();
}

// Every line end of text (CR LF, a lone CR, a lone LF) becomes delimiter.
QString withLineEnds(const QString &text, const QString &delimiter)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += delimiter;
        } else if (c == QLatin1Char('\n')) {
            out += delimiter;
        } else {
            out += c;
        }
    }
    return out;
}

bool onlyLineBreaks(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c == QLatin1Char('\r') || c == QLatin1Char('\n');
    });
}

}  // namespace

// ---------------------------------------------------------------- scanners

bool CustomEditField::IsAlpha(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c.isMark();
}

bool CustomEditField::IsWhitespace(QChar c)
{
    return c.isSpace();
}

int32_t CustomEditField::previousNonAlpha(int32_t pos)
{
    // The character before pos always goes; then every word character before it.
    int32_t p = pos - 1;
    while (p > 0 && IsAlpha(TextStorage().charAt(p - 1)))
        --p;
    return std::max(p, 0);
}

int32_t CustomEditField::nextNonAlpha(int32_t pos)
{
    const int32_t n = TextLength();
    int32_t p = std::min(pos + 1, n);
    while (p < n && IsAlpha(TextStorage().charAt(p)))
        ++p;
    return p;
}

bool CustomEditField::IsBlockChar(const QString &c) const
{
    // True when any character of c is one of the six brackets.
    for (QChar ch : c)
        if (kOpening.contains(ch) || kClosing.contains(ch))
            return true;
    return false;
}

// ---------------------------------------------------------------- keys

void CustomEditField::keyPressEvent(QKeyEvent *event)
{
    const QString key = keyString(*event);
    if (key.isEmpty()) {
        event->ignore();
        return;
    }
    mKeyModifiers = event->modifiers();
    const bool consumed = Event_KeyDown(key);
    mKeyModifiers = Qt::NoModifier;
    if (consumed)
        event->accept();
    else
        event->ignore();
}

void CustomEditField::inputMethodEvent(QInputMethodEvent *event)
{
    // A composed text (Japanese input) is typed as one key string.
    if (!event->commitString().isEmpty())
        Event_KeyDown(event->commitString());
    event->accept();
}

QVariant CustomEditField::inputMethodQuery(Qt::InputMethodQuery query) const
{
    LinesLock guard(const_cast<CustomEditField *>(this)->lines());  // the highlighter thread works on the same lines
    if (query == Qt::ImCursorRectangle) {
        // The composition window opens at the caret.
        auto *self = const_cast<CustomEditField *>(this);
        int32_t x = 0, y = 0;
        self->XYAtCharPos(mCaretPos, mCaretline, x, y);
        return QRect(x, y - self->TextHeight(), 2, self->TextHeight());
    }
    return QWidget::inputMethodQuery(query);
}

bool CustomEditField::focusNextPrevChild(bool next)
{
    // Tab belongs to the text once the control has opened.
    if (mOpened)
        return false;
    return QWidget::focusNextPrevChild(next);
}

bool CustomEditField::Event_KeyDown(const QString &key)
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    if (events.KeyDown && events.KeyDown(key)) {
        Redraw(false);
        return true;
    }
    if (caretBlinker)
        caretBlinker->Reset();
    return HandleKeyDown(key);
}

bool CustomEditField::HandleKeyDown(const QString &key)
{
    if (key.isEmpty())
        return false;
    mIgnorerepaint = true;
    const int k = key.at(0).unicode();
    const bool option = mKeyModifiers.testFlag(Qt::AltModifier);
    const bool command = mKeyModifiers.testFlag(Qt::ControlModifier);
    const bool control = mKeyModifiers.testFlag(Qt::MetaModifier);
    auto finish = [this] {
        // The outline of the block under the mouse follows the caret line.
        if (MouseOverBlock)
            CreateMouseOverBlockHighlight(CaretLine());
        mIgnorerepaint = false;
        Redraw(false);
        return true;
    };

    if (k == 8 || k == 127) {
        if (typing || CurrentEventID == 0 || CurrentEventID + 180 < Ticks())
            CurrentEventID = Ticks();
        typing = false;
        DeleteChars(k == 127);
        updateDesiredColumn(-1);
        return finish();
    }
    if (k >= 28 && k <= 31) {
        CurrentEventID = 0;
        if (k == 28)
            moveCaretLeft(command);
        else if (k == 29)
            moveCaretRight(command);
        else if (k == 30)
            moveCaretUp(option, command);
        else
            moveCaretDown(option, command);
        return finish();
    }
    if (k == 11 || k == 12 || k == 1 || k == 4) {
        if (k == 11)
            PageUp();
        else if (k == 12)
            PageDown();
        else if (k == 1)
            ScrollHome();
        else
            ScrollEnd();
        return finish();
    }
    if (EnableAutocomplete && events.ShouldTriggerAutocomplete) {
        const bool hasOptions = fetchAutocompleteOptions();
        if (events.ShouldTriggerAutocomplete(key, hasOptions)) {
            AutocompleteManual();
            return finish();
        }
    }
    if (command || control || k == 16 || k == 27) {
        mIgnorerepaint = false;
        return false;
    }
    if (!typing || CurrentEventID == 0 || CurrentEventID + 180 < Ticks())
        CurrentEventID = Ticks();
    typing = true;

    // A composed text may hold line ends of its own: they become the document's, as Return does.
    const bool hasLineEnd = key.contains(QLatin1Char('\r')) || key.contains(QLatin1Char('\n'));
    const QString typed = hasLineEnd ? withLineEnds(key, LineDelimiter()) : key;
    if (SelLength() > 0) {
        private_replace(SelStart(), SelLength(), typed, true, -1, false, false);
    } else {
        QString text = typed;
        bool closed = false;
        if (AutoCloseBrackets && text.size() == 1 && kOpening.contains(text)) {
            text += kClosing.at(kOpening.indexOf(text));
            closed = true;
        }
        Insert(SelStart(), text);
        if (closed)
            CaretPos(CaretPos() - 1);
    }
    if (AutoIndentNewLines && !IndentVisually()) {
        TextLinePtr line = lines()->getLine(CaretLine());
        if (line && (k == 13 || k == 3 || line->isBlockEnd)) {
            QString state;
            if (private_indentline(CaretLine(), false, state))
                InvalidateLine(CaretLine());
        }
    }
    updateDesiredColumn(-1);
    return finish();
}

void CustomEditField::DeleteChars(bool forward)
{
    if (TextLinePtr line = lines()->getLine(CaretLine()); line && line->HasPlaceholders()) {
        if (TextPlaceholderPtr p = line->PlaceholderForOffset(forward ? CaretPos() + 1 : CaretPos() - 1))
            changeSelection(line->Offset() + p->Offset(), p->Length(), false);
    }
    if (SelLength() > 0) {
        private_replace(SelStart(), SelLength(), QString(), true, -1, false, false);
        return;
    }
    const bool option = mKeyModifiers.testFlag(Qt::AltModifier);
    int32_t count = 1;
    if (!forward) {
        if (CaretPos() <= 0)
            return;
        if (option)
            count = CaretPos() - previousNonAlpha(CaretPos());
    } else {
        if (CaretPos() >= TextLength())
            return;
        if (option)
            count = nextNonAlpha(CaretPos()) - CaretPos();
    }
    if (!IndentVisually() && KeepEntireTextIndented()) {
        // The indentation is the control's: it cannot be eaten from inside, and Backspace in
        // it joins the line to the one before.
        const int32_t col = CaretColumn();
        const QString lineText = GetLine(CaretLine());
        const QString before = lineText.left(col);
        const bool inIndentation =
            std::all_of(before.begin(), before.end(), [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
        if (inIndentation) {
            if (forward) {
                const QChar c = col < lineText.size() ? lineText.at(col) : QChar();
                if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
                    Platform::beep();
                    return;
                }
            } else if (col >= 1) {
                // Back over the blanks and the whole line end before them (CR LF counts two).
                const int32_t lineStart = CaretPos() - col;
                const int32_t previousEnd = lineStart - int32_t(LineDelimiter().size());
                if (lineStart > 0 && previousEnd >= 0 && Text(previousEnd, int32_t(LineDelimiter().size())) == LineDelimiter())
                    count = CaretPos() - previousEnd;
                else if (lineStart > 0)
                    count = CaretPos() - lineStart + lines()->getLine(CaretLine() - 1)->delimiterLength;
            }
        }
    }
    int32_t start = forward ? SelStart() : SelStart() - count;
    int32_t end = start + count;
    // A CR LF line end is one line end: it goes whole or not at all.
    if (insideLineEnd(start))
        --start;
    if (insideLineEnd(end))
        ++end;
    private_remove(start, end - start, !forward);
}

// ---------------------------------------------------------------- focus

void CustomEditField::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    Event_GotFocus();
}

void CustomEditField::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    Event_LostFocus();
}

void CustomEditField::Event_GotFocus()
{
    hasFocus = true;
    emit GotFocus();
    enableBlinker(SelLength() == 0);
    Redraw(false);
    mCurrentfocusedfield = this;
}

void CustomEditField::Event_LostFocus()
{
    CurrentEventID = 0;
    hasFocus = false;
    emit LostFocus();
    enableBlinker(false);
    Redraw(false);
}

// ---------------------------------------------------------------- menus

bool CustomEditField::handlesMenuItem(const QString &item) const
{
    return item == QLatin1String("EditCut") || item == QLatin1String("EditCopy") ||
           item == QLatin1String("EditPaste") || item == QLatin1String("EditClear") ||
           item == QLatin1String("EditSelectAll");
}

bool CustomEditField::menuAction(const QString &item)
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    if (item == QLatin1String("EditCut"))
        return _EditCut_Action();
    if (item == QLatin1String("EditCopy"))
        return _EditCopy_Action();
    if (item == QLatin1String("EditPaste"))
        return _EditPaste_Action();
    if (item == QLatin1String("EditClear"))
        return _EditClear_Action();
    if (item == QLatin1String("EditSelectAll"))
        return _EditSelectAll_Action();
    return false;
}

void CustomEditField::Event_EnableMenuItems()
{
    const bool selected = SelLength() > 0;
    if (QAction *a = EditCopy())
        a->setEnabled(selected);
    if (QAction *a = EditClear())
        a->setEnabled(selected);
    if (QAction *a = EditCut())
        a->setEnabled(selected);
    if (TextLength() > 0)
        if (QAction *a = EditSelectAll())
            a->setEnabled(true);
    if (QAction *a = EditPaste()) {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        a->setEnabled(data && (data->hasText() || data->hasFormat(QStringLiteral("MyMO"))));
    }
    emit EnableMenuItems();
}

bool CustomEditField::_EditCut_Action()
{
    // With nothing selected a cut would wipe the user's clipboard for nothing.
    if (SelLength() <= 0)
        return true;
    QGuiApplication::clipboard()->setText(SelText());
    SelText(QString());
    Redraw(false);
    return true;
}

bool CustomEditField::_EditCopy_Action()
{
    Copy();
    return true;
}

bool CustomEditField::_EditPaste_Action()
{
    Paste();
    return true;
}

bool CustomEditField::_EditClear_Action()
{
    if (SelLength() > 0) {
        SelText(QString());
        Redraw(false);
    }
    return true;
}

bool CustomEditField::_EditSelectAll_Action()
{
    SelectAll();
    Redraw(false);
    return true;
}

bool CustomEditField::Event_ConstructContextualMenu(QMenu *base, int x, int y)
{
    if (events.ConstructContextualMenu && events.ConstructContextualMenu(base, x, y))
        return true;
    if (!base->actions().isEmpty())
        base->addSeparator();
    // The menu bar's own items: choosing one runs the same command through the dispatch.
    for (QAction *a : {EditCut(), EditCopy(), EditPaste(), EditClear()})
        if (a)
            base->addAction(a);
    base->addSeparator();
    if (QAction *a = EditSelectAll())
        base->addAction(a);
    return true;
}

void CustomEditField::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    Event_ConstructContextualMenu(&menu, event->pos().x(), event->pos().y());
    Event_EnableMenuItems();
    if (!menu.actions().isEmpty())
        menu.exec(event->globalPos());
}

// ---------------------------------------------------------------- clipboard

QString CustomEditField::lineEndsToDocument(const QString &text)
{
    // Two CRs in a row are one CR LF line end (as some programs put it on the clipboard),
    // then every line end becomes the document's own, so the program keeps one kind.
    QString s;
    s.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\r')) {
            s += QStringLiteral("\r\n");
            ++i;
        } else {
            s += text.at(i);
        }
    }
    return withLineEnds(s, LineDelimiter());
}

void CustomEditField::Copy()
{
    if (SelLength() != 0)
        QGuiApplication::clipboard()->setText(SelText());
}

void CustomEditField::Paste()
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data || !(data->hasText() || data->hasFormat(QStringLiteral("MyMO"))))
        return;
    QString s;
    // Line breaks alone are text, never a motion: a converter would find no pose in them and
    // hand back nothing, and a cut line end could not be pasted back.
    const bool motionCandidate = data->hasFormat(QStringLiteral("MyMO")) || !onlyLineBreaks(data->text());
    if (!(motionCandidate && MotionPasteHook && MotionPasteHook(*data, s))) {
        if (!data->hasText())
            return;  // motion data without a converter: nothing we can insert
        s = lineEndsToDocument(data->text());
    }
    if (IndentVisually())
        s = LTrimLines(s);
    SelText(s);
    InvalidateAllLines();
    Redraw(false);
}

// ---------------------------------------------------------------- pointer

int32_t CustomEditField::doubleClickTicks() const
{
    const int ms = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const int32_t ticks = int32_t(ms * 60 / 1000);
    return ticks > 0 ? ticks : 30;
}

void CustomEditField::mousePressEvent(QMouseEvent *event)
{
    mKeyModifiers = event->modifiers();
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        // A contextual click only takes the focus; the context menu event follows.
        CurrentEventID = 0;
        Dragging = false;
        if (!hasFocus)
            setFocus(Qt::MouseFocusReason);
        DragTextOnDrag = false;
        if (events.MouseDown)
            events.MouseDown(p.x(), p.y());
        event->accept();
        return;
    }
    mLeftHeld = event->button() == Qt::LeftButton;
    mDragRepeat.stop();
    Event_MouseDown(p.x(), p.y());
    event->accept();
}

void CustomEditField::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The control counts clicks itself on release: the second press is a press like any other.
    mousePressEvent(event);
}

void CustomEditField::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (event->buttons() & Qt::LeftButton) {
        mDragPoint = p;
        Event_MouseDrag(p.x(), p.y());
        repeatDragWhileOutside();
    } else {
        Event_MouseMove(p.x(), p.y());
    }
}

void CustomEditField::repeatDragWhileOutside()
{
    // The pointer stands where dragging scrolls the view: above or below the control, right of
    // it, or in the gutter while the view is scrolled sideways. Without further moves no
    // drag event would come, so the last one is repeated until the pointer comes back or the
    // button is released.
    const QPoint p = mDragPoint;
    const bool scrolls = p.y() < 0 || p.y() > height() || p.x() > width() ||
                         (p.x() < LineNumOffset() && ScrollPositionX() > 0);
    if (mLeftHeld && Dragging && !DragTextOnDrag && scrolls) {
        if (!mDragRepeat.isActive())
            mDragRepeat.start();
    } else {
        mDragRepeat.stop();
    }
}

void CustomEditField::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    mLeftHeld = false;
    mDragRepeat.stop();
    const QPoint p = event->position().toPoint();
    Event_MouseUp(p.x(), p.y());
}

void CustomEditField::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    Event_MouseExit();
}

void CustomEditField::wheelEvent(QWheelEvent *event)
{
    // A notch of a wheel is 120; touchpads and smooth wheels send parts of it. The parts add
    // up, so that they scroll as whole steps once they amount to one.
    mWheelRemainder += event->angleDelta();
    const QPoint steps(mWheelRemainder.x() / 120, mWheelRemainder.y() / 120);
    mWheelRemainder -= steps * 120;
    const QPoint p = event->position().toPoint();
    Event_MouseWheel(p.x(), p.y(), -steps.x(), -steps.y());
    event->accept();
}

bool CustomEditField::Event_MouseDown(int x, int y)
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    CurrentEventID = 0;
    Dragging = false;
    if (!hasFocus)
        setFocus(Qt::MouseFocusReason);
    DragTextOnDrag = false;
    if (events.MouseDown && events.MouseDown(x, y))
        return true;
    mIgnorerepaint = true;
    const int32_t pos = CharPosAtXY(x, y);
    const int32_t W = LineNumOffset();
    if (mKeyModifiers.testFlag(Qt::ShiftModifier)) {
        changeSelection(std::min(pos, CaretPos()), std::abs(pos - CaretPos()), false);
    } else if (x < W) {
        selectedLine = lines()->getLineNumberForOffset(pos, 0);
        if (EnableLineFoldings() && x >= W - BlockStartImage().width() - 2) {
            // The fold markers: fold or unfold the block, and outline it.
            ToggleLineFold(selectedLine);
            CreateMouseOverBlockHighlight(selectedLine);
        } else {
            SelectLine(selectedLine, false);
            emit GutterClicked(selectedLine, x, y);
        }
    } else if (SelLength() > 0 && SelStart() <= pos && pos <= SelStart() + SelLength()) {
        DragTextOnDrag = true;
    } else {
        selectedLine = -1;
        changeSelection(pos, 0, false);
    }
    updateDesiredColumn(-1);
    lastMouseDownX = x;
    lastMouseDownY = y;
    mIgnorerepaint = false;
    Redraw(false);
    return true;
}

void CustomEditField::Event_MouseDrag(int x, int y)
{
    if (std::abs(lastMouseDownX - x) < 4 && std::abs(lastMouseDownY - y) < 4)
        return;
    Dragging = true;
    if (DragTextOnDrag) {
        if (!DragTextSelection)
            HandleTextDrag(x, y);
        return;
    }
    mIgnorerepaint = true;
    {
        LinesLock guard(lines());  // the highlighter thread works on the same lines
        HandleDragOnGutter(x, y);
        HandleVerticalMouseDrag(x, y);
        HandleHorizontalMouseDrag(x, y);
    }
    mIgnorerepaint = false;
    Redraw(false);
}

void CustomEditField::Event_MouseUp(int x, int y)
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    Dragging = false;
    if (x <= LineNumOffset())
        return;
    // A release that completes a triple click is not examined for a double click.
    if (checkTripleClick(x, y) || checkDoubleClick(x, y))
        return;
    emit MouseUp(x, y);
    isDoubleClick = false;
    if (DragTextOnDrag) {
        DragTextOnDrag = false;
        if (!DragTextSelection)
            changeSelection(CharPosAtXY(x, y), 0, false);
        if (DragSource == this)
            DragSource = nullptr;
        DragTextSelection.reset();
        InvalidateAllLines();
        Redraw(false);
    }
}

void CustomEditField::Event_MouseMove(int x, int y)
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    emit MouseMove(x, y);
    auto clearOutline = [this] {
        if (MouseOverBlock) {
            MouseOverBlock.reset();
            Redraw(false);
        }
    };
    const int32_t W = LineNumOffset();
    if (x > W) {
        if (!cursorIsIbeam) {
            setCursor(Qt::IBeamCursor);
            cursorIsIbeam = true;
            clearOutline();
        }
    } else {
        setCursor(Qt::ArrowCursor);
        cursorIsIbeam = false;
        if (EnableLineFoldings() && HighlightBlocksOnMouseOverGutter && x >= W - BlockStartImage().width() - 2) {
            const int32_t pos = CharPosAtXY(x, y);
            if (pos >= 0)
                CreateMouseOverBlockHighlight(lines()->getLineNumberForOffset(pos, 0));
        } else {
            clearOutline();
        }
    }
}

void CustomEditField::Event_MouseExit()
{
    if (MouseOverBlock) {
        MouseOverBlock.reset();
        Redraw(false);
    }
    emit MouseExit();
}

bool CustomEditField::Event_MouseWheel(int, int, int deltaX, int deltaY)
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    MouseOverBlock.reset();
    changeScrollValues(ScrollPositionX() + 5 * deltaX, ScrollPosition() + deltaY);
    return false;
}

void CustomEditField::HandleDragOnGutter(int32_t x, int32_t y)
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    const int32_t pos = std::max(CharPosAtXY(x, y), 0);
    if (selectedLine >= 0 && x < LineNumOffset()) {
        const int32_t other = lines()->getLineNumberForOffset(pos, 0);
        const int32_t first = std::min(selectedLine, other);
        const int32_t last = std::max(selectedLine, other);
        TextLinePtr a = lines()->getLine(first);
        TextLinePtr b = lines()->getLine(last);
        if (a && b)
            changeSelection(a->Offset(), b->Offset() + b->Length() - b->delimiterLength - a->Offset(), false);
        return;
    }
    // The caret stays the anchor.
    const int32_t anchor = CaretPos();
    changeSelection(std::min(anchor, pos), std::abs(pos - anchor), false);
}

void CustomEditField::HandleVerticalMouseDrag(int32_t, int32_t y)
{
    if (y >= 0 && y <= height())
        return;
    if (Ticks() <= lastDragTicks + 5)
        return;
    lastDragTicks = Ticks();
    const int32_t beyond = y < 0 ? y : y - height();
    const int32_t rows = beyond / std::max(TextHeight(), 1);
    changeScrollValues(ScrollPositionX(), ScrollPosition() + (rows != 0 ? rows : (beyond < 0 ? -1 : 1)));
}

void CustomEditField::HandleHorizontalMouseDrag(int32_t x, int32_t)
{
    if (x < LineNumOffset())
        changeScrollValues(ScrollPositionX() - (LineNumOffset() - x), ScrollPosition());
    else if (x > width())
        changeScrollValues(ScrollPositionX() + (x - width()), ScrollPosition());
}

QPixmap CustomEditField::SelectedTextDragImage()
{
    QString label = SelText().left(200) + QLatin1Char(' ');
    if (SelLength() > 200)
        label += QStringLiteral("...");
    const QFontMetrics fm(textQFont());
    const int w = std::max(1, std::min(fm.horizontalAdvance(label + QLatin1Char(' ')), std::max(width(), 1)));
    const QRect bounds = fm.boundingRect(QRect(0, 0, w, 10000), Qt::TextWrapAnywhere, label);
    // A plain opaque picture: black text on white, readable over whatever lies under the drag.
    QPixmap picture(w, std::max(bounds.height(), 1));
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setFont(textQFont());
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, w, picture.height()), Qt::TextWrapAnywhere, label);
    return picture;
}

QDrag *CustomEditField::makeTextDrag()
{
    auto *drag = new QDrag(this);
    auto *data = new QMimeData;
    data->setText(SelText());
    drag->setMimeData(data);
    const QPixmap picture = SelectedTextDragImage();
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
    return drag;
}

void CustomEditField::HandleTextDrag(int32_t, int32_t)
{
    DragTextSelection = DataRange(SelStart(), SelLength());
    QDrag *drag = makeTextDrag();
    DragSource = this;
    drag->exec(Qt::CopyAction);
    // Qt sends no release after a drag: the drag state ends here, wherever it was dropped.
    finishDrag();
}

void CustomEditField::finishDrag()
{
    if (DragSource == this)
        DragSource = nullptr;
    DragTextSelection.reset();
    DragTextOnDrag = false;
    Dragging = false;
    InvalidateAllLines();
    Redraw(false);
}

// ---------------------------------------------------------------- drop

void CustomEditField::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (data && (data->hasText() || data->hasFormat(QLatin1String(kObjectIDType)))) {
        Event_DragEnter(data, int(event->proposedAction()));
        event->acceptProposedAction();
    }
}

void CustomEditField::dragMoveEvent(QDragMoveEvent *event)
{
    const QPoint p = event->position().toPoint();
    Event_DragOver(p.x(), p.y(), event->mimeData(), int(event->proposedAction()));
    event->acceptProposedAction();
}

void CustomEditField::dropEvent(QDropEvent *event)
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    const QPoint p = event->position().toPoint();
    DragTextPos = CharPosAtXY(p.x(), p.y());
    Event_DropObject(event->mimeData(), int(event->proposedAction()));
    // Our own move is made here; the source must not delete anything itself.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

bool CustomEditField::Event_DragEnter(const QMimeData *, int)
{
    setFocus(Qt::OtherFocusReason);
    return false;
}

bool CustomEditField::Event_DragOver(int x, int y, const QMimeData *, int)
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    DragTextPos = CharPosAtXY(x, y);
    if (!(DragSource == this && DragTextSelection))
        changeSelection(DragTextPos, 0, false);
    CaretState = true;
    Redraw(false);
    return false;
}

void CustomEditField::Event_DropObject(const QMimeData *item, int)
{
    if (!item || !item->hasText())
        return;
    CurrentEventID = Ticks();
    mIgnorerepaint = true;
    // A move only when this very control's drag is still under way.
    const bool isMove = DragSource == this && DragTextSelection.has_value();
    // Text from elsewhere takes the document's line ends, as a paste does.
    const QString text = isMove ? item->text() : lineEndsToDocument(item->text());
    const int32_t off = isMove ? DragTextSelection->Offset() : 0;
    const int32_t len = isMove ? DragTextSelection->Length() : 0;
    DragTextPos = std::clamp(DragTextPos, 0, TextLength());
    if (isMove && off <= DragTextPos && DragTextPos <= off + len) {
        mIgnorerepaint = false;
        return;
    }
    if (isMove)
        private_remove(off, len, false);
    if (!isMove || DragTextPos < off)
        Insert(DragTextPos, text);
    else
        Insert(DragTextPos - len, text);
    changeSelection(SelStart(), -int32_t(text.size()), false);
    mIgnorerepaint = false;
    if (!isMove) {
        DragTextOnDrag = false;
        DragSource = nullptr;
        DragTextSelection.reset();
        InvalidateAllLines();
    }
    setFocus(Qt::OtherFocusReason);
    Redraw(false);
}

// ---------------------------------------------------------------- autocompletion

TextSegmentPtr CustomEditField::CurrentWord()
{
    auto inWord = [](QChar c) { return CustomEditField::IsAlpha(c) || c == QLatin1Char('.'); };
    const int32_t pos = CaretPos();
    const int32_t n = TextLength();
    int32_t a = pos, b = pos;
    while (a > 0 && inWord(TextStorage().charAt(a - 1)))
        --a;
    while (b < n && inWord(TextStorage().charAt(b)))
        ++b;
    return TextSegment::rangeOnly(a, b - a);
}

bool CustomEditField::fetchAutocompleteOptions()
{
    mCurrentAutocompleteOptions.reset();
    TextSegmentPtr word = CurrentWord();
    if (word->Length() == 0 || CaretPos() == word->Offset())
        return false;
    const QString trimmed = TextStorage().getText(word->Offset(), word->Length()).trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("."))
        return false;
    if (events.AutocompleteOptionsForPrefix)
        mCurrentAutocompleteOptions = events.AutocompleteOptionsForPrefix(trimmed);
    if (!mCurrentAutocompleteOptions)
        return false;
    if (mCurrentAutocompleteOptions->Options.isEmpty()) {
        mCurrentAutocompleteOptions.reset();
        return false;
    }
    mCurrentAutocompleteOptions->Prefix = trimmed;
    mCurrentAutocompleteOptions->CurrentPathComponent = trimmed.split(QLatin1Char('.')).last();
    return true;
}

void CustomEditField::AutocompleteEOL()
{
    fetchAutocompleteOptions();
    AutocompleteOptionsPtr options = CurrentAutocompleteOptions();
    if (!options)
        return;
    const QString &lcp = options->LongestCommonPrefix;
    const QString &typed = options->CurrentPathComponent;
    if (options->Options.size() > 1) {
        OptionForTrailingSuggestion = lcp;
        const qsizetype tail = lcp.size() - typed.size();
        trailingSuggestion = (tail > 0 ? lcp.right(tail) : QString()) + QChar(0x2026);
    } else {
        const QString &option = options->Options.first();
        OptionForTrailingSuggestion = option;
        trailingSuggestion = option.mid(EditFieldGlobals::LongestCommonPrefixIndex(option, typed));
    }
    // The painter starts the hint at the caret; this offset only shifts it from there.
    AutocompleteSuggestionInsertionX = 0;
}

void CustomEditField::AutocompleteManual()
{
    if (CurrentWord()->Length() == 0)
        return;
    if (!trailingSuggestion.isEmpty() && trailingSuggestion != QString(QChar(0x2026))) {
        AutocompleteOptionSelected(OptionForTrailingSuggestion);
        return;
    }
    fetchAutocompleteOptions();
    if (!CurrentAutocompleteOptions() || CurrentAutocompleteOptions()->Options.isEmpty())
        return;
    int32_t x = 0, y = 0;
    XYAtCharPos(CaretPos(), CaretLine(), x, y);
    int32_t fx = 0, fy = 0;
    getFieldXY(fx, fy);
    x += fx;
    y += fy;
    if (events.ShouldDisplaySuggestionWindowAtPos) {
        int cx = x, cy = y;
        if (events.ShouldDisplaySuggestionWindowAtPos(cx, cy)) {
            x = cx;
            y = cy;
        }
    }
    if (!SuggestionWindowFactory)
        return;
    currentSuggestionWindow = SuggestionWindowFactory(this);
    if (!currentSuggestionWindow)
        return;
    MessageCenter::registerForMessage(this, currentSuggestionWindow.get());
    currentSuggestionWindow->show(x, y);
}

void CustomEditField::AutocompleteOptionSelected(const QString &option)
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    if (!option.isEmpty()) {
        if (SelLength() > 0) {
            SelText(option);
        } else {
            AutocompleteOptionsPtr options = CurrentAutocompleteOptions();
            const QString typed = options ? options->CurrentPathComponent : QString();
            if (AutocompleteAppliesStandardCase) {
                // Replace only what was typed of the word before the caret, never beyond the
                // word's start.
                TextSegmentPtr word = CurrentWord();
                const int32_t wordStart = word->Length() > 0 ? word->Offset() : CaretPos();
                const int32_t from = std::clamp(CaretPos() - int32_t(typed.size()), std::max(wordStart, 0), CaretPos());
                private_replace(from, CaretPos() - from, option, true, -1, false, false);
            } else {
                SelText(option.mid(EditFieldGlobals::LongestCommonPrefixIndex(option, typed)));
            }
        }
    }
    if (currentSuggestionWindow)
        MessageCenter::unregisterForMessage(this, currentSuggestionWindow.get());
    currentSuggestionWindow.reset();
    if (AutoIndentNewLines && !IndentVisually()) {
        TextLinePtr line = lines()->getLine(CaretLine());
        if (line && line->isBlockEnd) {
            QString state;
            if (private_indentline(CaretLine(), false, state))
                InvalidateLine(CaretLine());
        }
    }
    setFocus(Qt::OtherFocusReason);
    Redraw(false);
}

void CustomEditField::AutocompleteCancelled(bool refocus)
{
    if (refocus)
        setFocus(Qt::OtherFocusReason);
    if (currentSuggestionWindow)
        MessageCenter::unregisterForMessage(this, currentSuggestionWindow.get());
    currentSuggestionWindow.reset();
}
