/*
 * Implements a text editing widget whose text lives in a gap buffer. A line table, an undo
 * manager, a list of changed line ranges and a background line highlighter are built over that
 * buffer on first use. Every edit passes through private_replace or private_remove: each records
 * an undo step, changes the buffer and then the line table, moves the selection through
 * changeSelection, starts colouring and emits the change signals. The highlighter thread shares
 * the buffer and the line table, so line reads and writes happen under LinesLock, and the
 * highlighter is stopped before those objects are replaced or destroyed. Event_Open runs once,
 * from the first show, and Event_Close once, from an accepted close or the destructor.
 */
#include "editor/control/CustomEditField.h"

#include "platform/Ui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QShowEvent>
#include <QThread>
#include <algorithm>

QPointer<CustomEditField> CustomEditField::DragSource;
CustomEditField *CustomEditField::mCurrentfocusedfield = nullptr;
std::function<SuggestionWindowPtr(CustomEditField *)> CustomEditField::SuggestionWindowFactory;

namespace {

// A function-local static, so it is ready whenever Ticks is first called; while it is empty, Ticks
// uses its own clock.
std::function<int32_t()> &tickSource()
{
    static std::function<int32_t()> source;
    return source;
}

}  // namespace

// Counts sixtieths of a second from the first call and adds 1000: after 2.5 seconds it returns 150
// + 1000 = 1150.
int32_t CustomEditField::Ticks()
{
    if (auto &source = tickSource())
        return source();
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    // Start above 0 so a first tick count is never mistaken for "no undo group".
    return int32_t(clock.elapsed() * 60 / 1000) + 1000;
}

// Passing an empty function returns Ticks to its own clock.
void CustomEditField::setTickSource(std::function<int32_t()> source)
{
    tickSource() = std::move(source);
}

// ---------------------------------------------------------------- life

CustomEditField::CustomEditField(QWidget *parent) : QWidget(parent)
{
    // Painting stays suppressed until Event_Open has set the font, the size and the scroll ranges.
    mIgnorerepaint = true;
    setMouseTracking(true);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // While the left button is held, the timer replays the last drag point every 50 ms, so a drag
    // that stays outside the control keeps being processed without new mouse events.
    mDragRepeat.setInterval(50);
    connect(&mDragRepeat, &QTimer::timeout, this, [this] {
        // A release that went elsewhere (a window that opened meanwhile took it) also ends it.
        if (!mLeftHeld || !isVisible() || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
            mLeftHeld = false;
            mDragRepeat.stop();
            return;
        }
        Event_MouseDrag(mDragPoint.x(), mDragPoint.y());
        repeatDragWhileOutside();
    });
}

CustomEditField::~CustomEditField()
{
    // The highlighter reads the buffer and the line table by plain pointer and calls into
    // this control: it must have ended before any of them goes.
    StopHighlighter();
    // Event_Close does nothing after a first close, and lines() registers the link again whenever
    // it makes a new table. The resets and unregistrations are therefore repeated here, so they
    // hold on either path.
    Event_Close();
    mHighlighter.reset();
    MessageCenter::unregisterReceiver(&mHighlighterLink);
    MessageCenter::unregisterReceiver(this);
    if (DragSource == this)
        DragSource = nullptr;
}

void CustomEditField::Event_Open()
{
    // Runs once, although showEvent calls it on every show.
    if (mOpened)
        return;
    mOpened = true;
    setAutoFillBackground(false);
    mIgnorerepaint = true;
    // Open is emitted before the defaults are applied, so a font or size set by a handler keeps
    // its value; only an empty font becomes "System" and only a zero size becomes 12.
    emit Open();
    if (TextFont().isEmpty())
        TextFont(QStringLiteral("System"));
    if (TextSize() == 0)
        TextSize(12);
    setCursor(Qt::IBeamCursor);
    cursorIsIbeam = true;
    setFocusPolicy(Qt::StrongFocus);
    CalculateMaxVerticalSB();
    CalculateMaxHorizontalSB();
    setAcceptDrops(true);
    // The caret blinks only when the control has focus and the selection is empty.
    enableBlinker(hasFocus && SelLength() == 0);
    mIgnorerepaint = false;
    // Passing 0 makes the setter store the system highlight colour in place of black.
    if (TextSelectionColor() == 0)
        TextSelectionColor(0);
}

void CustomEditField::Event_Close()
{
    // The guard keeps an accepted close followed by the destructor from tearing down twice.
    if (mClosed)
        return;
    mClosed = true;
    // The highlighter is stopped and destroyed before mLines is reset, because it reads the line
    // table by pointer.
    StopHighlighter();
    mHighlighter.reset();
    MessageCenter::unregisterReceiver(&mHighlighterLink);
    MessageCenter::unregisterReceiver(this);
    delete caretBlinker;
    caretBlinker = nullptr;
    mLines.reset();
    if (mCurrentfocusedfield == this)
        mCurrentfocusedfield = nullptr;
    emit Close();
}

void CustomEditField::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Event_Open();
}

void CustomEditField::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // If a handler ignores the close, the control stays open and keeps its objects.
    if (event->isAccepted())
        Event_Close();
}

// ---------------------------------------------------------------- model objects

GapBuffer &CustomEditField::TextStorage()
{
    // Making the storage also makes a new caret blinker, starting switched off, so the first call
    // to TextStorage is what gives the control a blinker.
    if (!mTextstorage) {
        mTextstorage = std::make_unique<GapBuffer>();
        delete caretBlinker;
        caretBlinker = new CaretBlinker(this, this);
        caretBlinker->setMode(CaretBlinker::Mode::Off);
    }
    return *mTextstorage;
}

LineManager *CustomEditField::lines()
{
    if (!mLines) {
        // lines() creates the text storage on first use, and the blinker with it.
        mLines = std::make_unique<LineManager>(TextStorage(), mTabwidth);
        mLines->defaultLineEnding = mDefaultLineDelimiter;
        // Also an empty text has its one empty line: typing into a control whose text was
        // never set must land in a line that is measured and painted.
        mLines->setText(TextStorage().Length());
        // From here on, the highlighter link receives the line table's messages.
        MessageCenter::registerForMessage(&mHighlighterLink, mLines.get());
    }
    return mLines.get();
}

void CustomEditField::lines(std::nullptr_t)
{
    // The highlighter holds a pointer to the table, so it goes first. The next lines() call builds
    // a fresh table over the current text.
    StopHighlighter();
    mHighlighter.reset();
    if (mLines)
        MessageCenter::unregisterForMessage(&mHighlighterLink, mLines.get());
    mLines.reset();
}

ModifiedLineRangeManager &CustomEditField::modifiedLines()
{
    if (!mModifiedlines)
        mModifiedlines = std::make_unique<ModifiedLineRangeManager>();
    return *mModifiedlines;
}

CharSelectionManager &CustomEditField::HighlightedRanges()
{
    if (!mHighlightedranges)
        mHighlightedranges = std::make_unique<CharSelectionManager>();
    return *mHighlightedranges;
}

UndoManager *CustomEditField::UndoMgr()
{
    if (!mUndomgr)
        mUndomgr = std::make_unique<UndoManager>();
    return mUndomgr.get();
}

// ---------------------------------------------------------------- properties

void CustomEditField::BackColor(Color c) { mBackColor = c; Redraw(false); }
void CustomEditField::Border(bool on) { mDrawFrame = on; Redraw(false); }
void CustomEditField::BorderColor(Color c) { mFrameColor = c; Redraw(false); }
void CustomEditField::CaretColor(Color c) { mCaretColor = c; Redraw(false); }
void CustomEditField::DirtyLinesColor(Color c) { mDirtylinescolor = c; Redraw(false); }
void CustomEditField::GutterBackgroundColor(Color c) { mGutterBackgroundColor = c; Redraw(false); }
void CustomEditField::GutterSeparationLineColor(Color c) { mGutterSeparationLineColor = c; Redraw(false); }
void CustomEditField::LineNumbersColor(Color c) { mLineNumbersColor = c; Redraw(false); }
void CustomEditField::TextColor(Color c) { mTextColor = c; InvalidateAllLines(); Redraw(false); }
void CustomEditField::ThickInsertionPoint(bool on) { mThickInsertionPoint = on; Redraw(false); }
void CustomEditField::DisplayDirtyLines(bool on) { mDisplaydirtylines = on; Redraw(false); }
void CustomEditField::DisplayRightMarginMarker(bool on) { mDisplayrightmarginmarker = on; Redraw(false); }
void CustomEditField::RightMarginAtPixel(int32_t x) { mRightmargin = x; Redraw(false); }
void CustomEditField::LeftMarginOffset(int32_t x) { mLeftMarginOffset = x; InvalidateAllLines(); Redraw(false); }

void CustomEditField::LineNumbersTextFont(const QString &font)
{
    mLinenumberstextfont = font;
    // Every change that can alter the gutter (font, size, visibility, folding) sets mlineNumOffset
    // back to 0.
    mlineNumOffset = 0;
    Redraw(false);
}

void CustomEditField::LineNumbersTextSize(int32_t size)
{
    mLinenumberstextsize = size;
    mlineNumOffset = 0;
    Redraw(false);
}

void CustomEditField::DisplayLineNumbers(bool on)
{
    mDisplayLineNumbers = on;
    mlineNumOffset = 0;
    InvalidateAllLines();
    Redraw(false);
}

void CustomEditField::DisplayInvisibleCharacters(bool on)
{
    mDisplayInvisibleCharacters = on;
    InvalidateAllLines();
    Redraw(false);
}

void CustomEditField::TextFont(const QString &font)
{
    // Setting the same font again does nothing, not even a redraw.
    if (font == mTextFont)
        return;
    mTextFont = font;
    mTextHeight = 0;
    InvalidateAllLines();
    CalculateMaxHorizontalSB();
    CalculateMaxVerticalSB();
    Redraw(false);
}

void CustomEditField::TextSize(int32_t size)
{
    if (size == mTextSize)
        return;
    mTextSize = size;
    mTextHeight = 0;
    // The cached longest-line measures are cleared, so handleMaxLineLengthChanged measures the
    // longest line again at the new size. Calling lines() here creates the model objects if they
    // do not exist yet.
    lastLongestLineLength = 0;
    lastLongestLinePixels = 0;
    handleMaxLineLengthChanged(lines()->LongestLineIdx());
    CalculateMaxHorizontalSB();
    CalculateMaxVerticalSB();
    InvalidateAllLines();
    Redraw(false);
}

void CustomEditField::TextSelectionColor(Color c)
{
    // Black stands for "the system's own selection colour".
    mTextselectioncolor = c != 0 ? c : (QApplication::palette().color(QPalette::Highlight).rgb() & 0xFFFFFFu);
    Redraw(false);
}

void CustomEditField::EnableLineFoldings(bool on)
{
    // The highlighter reads the switch under the lines lock before it repairs a fold: set
    // first, no fold of its own follows the unfolding.
    mEnablelinefoldings = on;
    // Without a line table nothing is folded, and calling lines() here would create one.
    if (!on && mLines) {
        LinesLock guard(lines());
        lines()->unfoldAll();
    }
    mlineNumOffset = 0;
    // Clearing the remembered column makes the next vertical move take the column from the caret
    // again.
    desiredColumnCharPos = -1;
    InvalidateAllLines();
    Redraw(false);
}

void CustomEditField::IndentVisually(bool on)
{
    // Reindents only on a real change.
    if (on == mIndentVisually)
        return;
    mIndentVisually = on;
    ReindentText();
}

void CustomEditField::KeepEntireTextIndented(bool on)
{
    if (on == mKeepEntireTextIndented)
        return;
    mKeepEntireTextIndented = on;
    ReindentText();
}

void CustomEditField::ReadOnly(bool on)
{
    mReadOnly = on;
    // Switching read-only off does not restart the blinker; the next selection change does that.
    if (on)
        enableBlinker(false);
}

void CustomEditField::TabWidth(int32_t width)
{
    // A width below 1 becomes 1, so TabWidth(0) stores 1. mIndentString is cleared along with it.
    mTabwidth = std::max(width, 1);
    mIndentString.clear();
    if (mLines)
        mLines->TabWidth(mTabwidth);
    desiredColumnCharPos = -1;
    InvalidateAllLines();
    Redraw(false);
}

void CustomEditField::ScrollPosition(int32_t line)
{
    changeScrollValues(mScrollPositionX, line);
    Redraw(false);
}

void CustomEditField::ScrollPositionX(int32_t x)
{
    changeScrollValues(x, mscrollPosition);
    Redraw(false);
}

DataRange CustomEditField::VisibleLineRange() const
{
    return DataRange(mVisibleFirst.load(), mVisibleCount.load());
}

// ---------------------------------------------------------------- text access

QString CustomEditField::Text() const
{
    // These const readers never create the storage: without it they return empty text or 0.
    return mTextstorage ? mTextstorage->getText(0, mTextstorage->Length()) : QString();
}

QString CustomEditField::Text(int32_t offset, int32_t length) const
{
    // An empty or negative span, or a negative offset, gives empty text.
    if (offset < 0 || length <= 0 || !mTextstorage)
        return QString();
    return mTextstorage->getText(offset, length);
}

int32_t CustomEditField::TextLength() const
{
    return mTextstorage ? mTextstorage->Length() : 0;
}

QString CustomEditField::SelText() const
{
    if (mSelLength <= 0 || !mTextstorage)
        return QString();
    return mTextstorage->getText(mSelStart, mSelLength);
}

QString CustomEditField::GetLine(int32_t line)
{
    // The line count and offsets are read under the lock because the highlighter thread updates
    // the same table.
    LinesLock guard(lines());
    if (line < 0 || line >= lines()->Count())
        return QString();
    return TextStorage().getText(lines()->lineStart(line), lines()->lineLength(line));
}

int32_t CustomEditField::LineCount() { return lines()->Count(); }
QString CustomEditField::LineDelimiter() { return lines()->lineEnding; }

void CustomEditField::DefaultLineDelimiter(const QString &delimiter)
{
    // Only CR, LF and CR LF are accepted; any other text is ignored without a message.
    if (delimiter != QLatin1String("\r") && delimiter != QLatin1String("\n") && delimiter != QLatin1String("\r\n"))
        return;
    mDefaultLineDelimiter = delimiter;
    LineManager *lm = lines();
    LinesLock guard(lm);
    lm->defaultLineEnding = delimiter;
    // The document's own line end follows the new default only while the text has no line end to
    // keep: "abc" switches, while "a\r\nb" keeps CR LF.
    if (lm->Count() <= 1 && lm->lineDelimiterLength(0) == 0)
        lm->lineEnding = delimiter;
}

int32_t CustomEditField::CharPosAtLineNum(int32_t line)
{
    // Gives -1 for a line outside the table.
    if (line < 0 || line >= lines()->Count())
        return -1;
    return lines()->lineStart(line);
}

int32_t CustomEditField::LineNumAtCharPos(int32_t offset) { return lines()->getLineNumberForOffset(offset, 0); }

int32_t CustomEditField::CaretColumn()
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    TextLinePtr line = lines()->getLine(mCaretline);
    // The caret's offset within its line, or 0 when that line no longer exists.
    return line ? mCaretPos - line->Offset() : 0;
}

void CustomEditField::SelStart(int32_t value)
{
    // Setting the start collapses the selection to a caret at that point.
    changeSelection(value, 0, false);
    Redraw(false);
}

void CustomEditField::SelLength(int32_t value)
{
    changeSelection(mSelStart, value, false);
    Redraw(false);
}

void CustomEditField::CaretPos(int32_t value)
{
    // Unlike SelStart, this acts only on a real change and does not redraw.
    if (value != mCaretPos)
        changeSelection(value, 0, false);
}

void CustomEditField::SelectAll()
{
    changeSelection(0, TextLength(), false);
}

void CustomEditField::SelectLine(int32_t line, bool redraw)
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    if (line < 0 || line >= lines()->Count()) {
        // A line outside the table only beeps.
        Platform::beep();
        return;
    }
    TextLinePtr l = lines()->getLine(line);
    // A folded line is revealed first, so the selection lands on visible text.
    if (!l->visible)
        lines()->revealLine(line);
    // The selection stops before the line end: a line at offset 10 with Length 4 and
    // delimiterLength 2 gives start 10, length 2.
    changeSelection(l->Offset(), l->Length() - l->delimiterLength, false);
    if (redraw)
        Redraw(false);
}

void CustomEditField::updateDesiredColumn(int32_t pos)
{
    // With no lines, the remembered column is left as it is; a pos of -1 stands for the caret.
    if (lines()->Count() > 0)
        desiredColumnCharPos = pos < 0 ? mCaretPos : pos;
}

int32_t CustomEditField::caretDesiredColumn()
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    const int32_t offset = desiredColumnCharPos < 0 ? mCaretPos : desiredColumnCharPos;
    int32_t x = 0, y = 0;
    // The remembered offset is clamped to the text and turned into a point. It is taken back to
    // text coordinates by removing the gutter and left margin and adding the horizontal scroll.
    XYAtCharPos(std::clamp(offset, 0, TextLength()), x, y);
    return x - LineNumOffset() - LeftMarginOffset() + ScrollPositionX();
}

// ---------------------------------------------------------------- selection

bool CustomEditField::insideLineEnd(int32_t offset)
{
    const GapBuffer &text = TextStorage();
    // For "a\r\nb", offset 2 lies between the CR and the LF and gives true; offsets 1 and 3 give
    // false.
    return offset > 0 && offset < text.Length() && text.charAt(offset - 1) == QLatin1Char('\r') &&
           text.charAt(offset) == QLatin1Char('\n');
}

void CustomEditField::changeSelection(int32_t start, int32_t length, bool dblClick)
{
    // The comparison comes before normalising, so the same range given with a negative length is
    // processed again.
    if (start == mSelStart && length == mSelLength)
        return;
    // A negative length selects backwards from start: start 10 with length -3 becomes start 7,
    // length 3.
    if (length < 0) {
        start += length;
        length = -length;
    }
    // The lines' runs and placeholders are read here while a colouring run may rebuild them.
    LinesLock guard(lines());
    const int32_t textLength = TextLength();
    start = std::clamp(start, 0, textLength);
    if (start + length > textLength)
        length = textLength - start;

    LineManager &lm = *lines();
    int32_t n = lm.getLineNumberForOffset(start, 0);
    TextLinePtr L = lm.getLine(n);

    // Folded lines: an end that lands inside a folded block goes to the nearest visible line
    // in the direction of the move, at the remembered column.
    if (EnableLineFoldings()) {
        // Applies only when the start moves to another line. Otherwise the branch below moves the
        // end when the length changes.
        if (start != mSelStart && n != mCaretline) {
            if (L && !L->visible) {
                const int32_t found = start > mSelStart ? lm.nextVisibleLine(n) : lm.previousVisibleLine(n);
                if (TextLinePtr f = lm.getLine(found)) {
                    const int32_t oldEnd = mSelStart + mSelLength;
                    // The moved start is placed on the visible line, at the column
                    // caretDesiredColumn remembers.
                    start = offsetForXPos(f, caretDesiredColumn());
                    n = found;
                    L = f;
                    // A non-empty selection keeps its old end, and a caret stays empty.
                    if (length >= 1)
                        length = std::max(0, oldEnd - start);
                }
            }
        } else if (length >= 1 && length != mSelLength) {
            const int32_t endLine = lm.getLineNumberForOffset(start + length, 0);
            TextLinePtr E = lm.getLine(endLine);
            if (E && !E->visible) {
                const int32_t found = length > mSelLength ? lm.nextVisibleLine(endLine) : lm.previousVisibleLine(endLine);
                if (TextLinePtr f = lm.getLine(found))
                    length = std::max(0, offsetForXPos(f, caretDesiredColumn()) - start);
            }
        }
    }

    // Never leave an end between the parts of a line end: what is typed there, or a selection
    // ending there, would split a CR LF in two. A start that moves keeps the selection's end.
    if (L && start > L->Offset() + L->Length() - L->delimiterLength) {
        const int32_t end = start + length;
        // Moving forward, the start goes past the line end to the next line; moving back, it goes
        // before the line end. For a line "ab\r\n" at offset 0, a start of 3 becomes 4 or 2.
        start = start > mSelStart ? L->Offset() + L->Length() : L->Offset() + L->Length() - L->delimiterLength;
        start = std::min(start, textLength);
        if (length > 0)
            length = std::max(0, end - start);
        if (start + length > textLength)
            length = textLength - start;
        n = lm.getLineNumberForOffset(start, 0);
        L = lm.getLine(n);
    }
    if (length > 0 && insideLineEnd(start + length)) {
        // The end goes over the whole line end when it grows, and back before it otherwise.
        const int32_t end = start + length;
        // With "a\r\nb" and an end at 2, a growing selection ends at 3 and a shrinking one at 1.
        length = end > mSelStart + mSelLength ? length + 1 : length - 1;
    }

    TextPlaceholderPtr selectedPlaceholder;
    if (L) {
        // A start that moves into a placeholder never stops inside it. With no length, the whole
        // placeholder is selected; otherwise the start jumps past its end when moving right, or to
        // its start when moving left, and the selection end stays where it was.
        if (start > mSelStart || start < mSelStart) {
            if (TextPlaceholderPtr P = L->PlaceholderForOffset(start)) {
                const int32_t pStart = L->Offset() + P->Offset();
                if (length == 0) {
                    start = pStart;
                    length = P->Length();
                    selectedPlaceholder = P;
                } else if (start > mSelStart) {
                    const int32_t end = start + length;
                    start = pStart + P->Length();
                    length = std::max(0, end - start);
                } else {
                    length = length + (start - pStart);
                    start = pStart;
                }
            }
        } else {
            // With the start unchanged, an end inside a placeholder goes to the placeholder's
            // start when the selection shrinks, and past its end when it grows.
            const int32_t end = start + length;
            TextLinePtr E = lm.getLine(lm.getLineNumberForOffset(end, 0));
            if (E) {
                if (TextPlaceholderPtr P = E->PlaceholderForOffset(end)) {
                    const int32_t pStart = E->Offset() + P->Offset();
                    if (length < mSelLength)
                        length = std::max(0, pStart - start);
                    else if (length > mSelLength)
                        length = pStart + P->Length() - start;
                }
            }
        }
        // Rechecked because the placeholder steps can push the end past the text.
        length = std::clamp(length, 0, textLength - start);
    }

    mSelStart = start;
    mSelLength = length;

    // The caret moves only when the selection is empty or no longer contains it; a caret already
    // inside the selection stays put. The view then scrolls to the new caret.
    if (length == 0 || mCaretPos < start || mCaretPos > start + length) {
        if (n != mCaretline) {
            InvalidateLine(mCaretline);
            mCaretline = n;
        }
        mCaretPos = start;
        ViewToCharPos(mCaretPos);
    }

    enableBlinker(length == 0);

    // Undo and redo replay many edits, so SelChanged and PlaceholderSelected are held back during
    // a replay, and replayHistory reports the final selection once. The reported line is 1-based,
    // and the column is the offset within that line.
    if (!UndoMgr()->IsUndoing()) {
        emit SelChanged(n + 1, start - (L ? L->Offset() : 0), length);
        if (selectedPlaceholder && L) {
            const QString label = TextStorage().getText(L->Offset() + selectedPlaceholder->textRange.Offset(),
                                                        selectedPlaceholder->textRange.Length());
            emit PlaceholderSelected(label, n, lm.getLine(n), selectedPlaceholder, dblClick);
        }
    }

    // With autocomplete on, an empty selection clears the trailing suggestion, and a new one is
    // asked for only when the caret sits at the end of the line's text.
    if (length <= 0 && EnableAutocomplete) {
        trailingSuggestion.clear();
        if (L && mCaretPos == L->Offset() + L->Length() - L->delimiterLength)
            AutocompleteEOL();
        InvalidateLine(mCaretline);
    }
}

// ---------------------------------------------------------------- edit pipeline

void CustomEditField::HandleTextChanged()
{
    // ClearHighlightedRangesOnTextChange decides whether an edit drops the marked ranges.
    if (ClearHighlightedRangesOnTextChange)
        HighlightedRanges().Clear();
    emit TextChanged();
}

void CustomEditField::private_replace(int32_t offset, int32_t length, const QString &textIn, bool markIndent,
                                      int32_t eventID, bool keepSelection, bool noBracketMatch)
{
    // The edit is refused before anything is read or recorded.
    if (ReadOnly()) {
        Platform::beep();
        return;
    }
    UndoManager *undo = UndoMgr();
    const bool replaying = undo->IsUndoing();
    QString text = textIn;
    QString old;
    {
        LinesLock guard(lines());
        // A typed Return stands for the document's own line end; a replay writes exactly what
        // it recorded.
        if (!replaying && (text == QStringLiteral("\r") || text == QString(QChar(3))))
            text = lines()->lineEnding;
        // The range is forced into the text: offset 50 in a 40-character text becomes 40 with
        // length 0, an insertion at the end.
        offset = std::clamp(offset, 0, TextLength());
        length = std::clamp(length, 0, TextLength() - offset);
        old = TextStorage().getText(offset, length);
        auto attributes = lines()->getAttributesOfLinesInRange(offset, length);
        if (eventID < 0)
            eventID = CurrentEventID;
        // The undo record is built from the old text, the affected lines' attributes and the
        // caret, all taken before anything changes.
        undo->Push(std::make_shared<UndoableReplace>(this, offset, length, old, text, attributes, mCaretPos, eventID));
        TextStorage().replace(offset, length, text);
        // The buffer changes first; the line table is then told the old length and the new text.
        lines()->replace(offset, int32_t(old.size()), text, markIndent);

        if (!keepSelection) {
            changeSelection(offset + int32_t(text.size()), 0, false);
        } else if (text.size() != old.size()) {
            const int32_t d = int32_t(text.size() - old.size());
            const int32_t m = int32_t(std::min(text.size(), old.size()));
            int32_t s = mSelStart;
            int32_t e = s + mSelLength;
            if (offset + m <= e)
                e = std::max(offset, e + d);
            if (offset + m <= s)
                s = std::max(offset, s + d);
            changeSelection(s, std::max(0, e - s), false);
        }
    }
    // Colouring starts only after the lock is released.
    Highlight();
    // During a replay the change signals are left out; replayHistory sends TextChanged once when
    // it is done.
    if (!replaying) {
        HandleTextChanged();
        if (!old.isEmpty())
            emit TextRemoved(offset, old);
        emit TextInserted(offset, text);
        // A typed bracket shows its partner.
        if (!noBracketMatch && text.size() == 1 && HighlightMatchingBrackets && IsBlockChar(text)) {
            if (QStringLiteral(")]}").contains(text))
                HighlightOpeningBlock(text, offset);
            else
                HighlightClosingBlock(text, offset);
        }
    }
}

void CustomEditField::private_remove(int32_t offset, int32_t length, bool backwards)
{
    LinesLock guard(lines());
    if (ReadOnly()) {
        Platform::beep();
        return;
    }
    // An empty length removes and records nothing.
    if (length == 0)
        return;
    const int32_t from = std::max(offset, 0);
    const QString removed = TextStorage().getText(from, length);
    auto attributes = lines()->getAttributesOfLinesInRange(from, length);
    // When the buffer refuses, no signal, undo record or line change follows.
    if (!TextStorage().remove(offset, length))
        return;
    emit TextRemoved(offset, removed);
    UndoMgr()->Push(std::make_shared<UndoableDelete>(this, offset, int32_t(removed.size()), removed, attributes,
                                                     mCaretPos, CurrentEventID));
    // The table learns how much the buffer really removed (it stops at the end of the text).
    lines()->remove(offset, int32_t(removed.size()));
    // For a backwards delete, the caret moves back by the number of characters removed.
    if (backwards)
        changeSelection(mSelStart - int32_t(removed.size()), 0, false);
    Highlight();
    HandleTextChanged();
}

void CustomEditField::Insert(int32_t offset, const QString &text)
{
    // An eventID of -1 means the current CurrentEventID.
    private_replace(offset, 0, text, true, -1, false, false);
}

void CustomEditField::Replace(int32_t offset, int32_t length, const QString &text, bool markIndent)
{
    private_replace(offset, length, text, markIndent, -1, false, false);
}

void CustomEditField::AppendText(const QString &text)
{
    Insert(TextStorage().Length(), text);
}

void CustomEditField::SelText(const QString &value)
{
    // Each SelText call gets a new event id from Ticks instead of sharing the id of the edits
    // before it.
    CurrentEventID = Ticks();
    private_replace(mSelStart, mSelLength, value, true, -1, false, false);
}

void CustomEditField::Text(const QString &value)
{
    // The highlighter is stopped before the lock is taken, because the whole buffer and table are
    // about to be replaced.
    StopHighlighter();
    LinesLock guard(lines());
    // loadingDocument makes Highlight start a full pass on the thread instead of colouring a
    // single line.
    loadingDocument = true;
    mIgnorerepaint = true;
    mCaretline = 0;
    changeSelection(0, 0, false);
    // disableReset is a one-shot flag: this load becomes one undoable replace of the whole text
    // instead of clearing the history.
    if (disableReset) {
        const QString old = Text();
        UndoMgr()->Push(std::make_shared<UndoableReplace>(this, 0, int32_t(old.size()), old, value,
                                                          std::vector<TextLineAttributesPtr>(), mCaretPos,
                                                          CurrentEventID));
        disableReset = false;
    } else {
        UndoMgr()->Reset();
    }
    modifiedLines().Clear();
    TextStorage().setText(value);
    lines()->setText(int32_t(value.size()));
    // Above 15000 lines folding is switched off, and enableLineFoldingSetting remembers that it
    // had been on. A later text of 15000 lines or fewer then switches folding on again.
    if (lines()->Count() > 15000) {
        if (EnableLineFoldings())
            enableLineFoldingSetting = true;
        EnableLineFoldings(false);
    } else if (enableLineFoldingSetting) {
        EnableLineFoldings(true);
    }
    // TextChanged is emitted directly, so a load does not clear the highlighted ranges.
    emit TextChanged();
    Highlight();
    InvalidateAllLines();
    mIgnorerepaint = false;
    loadingDocument = false;
    Redraw(false);
}

// ---------------------------------------------------------------- undo

void CustomEditField::Undo()
{
    replayHistory(false);
}

void CustomEditField::Redo()
{
    replayHistory(true);
}

void CustomEditField::replayHistory(bool redo)
{
    // A refused replay would still move records between the stacks and lose the history.
    if (ReadOnly()) {
        Platform::beep();
        return;
    }
    {
        LinesLock guard(lines());
        // Repaints stay off for the whole replay, so the in-between states are not drawn.
        mIgnorerepaint = true;
        if (redo)
            UndoMgr()->Redo();
        else
            UndoMgr()->Undo();
    }
    // The caret line's start is read under a second lock, and the signal is sent after that lock
    // is released.
    int32_t lineStart = 0;
    bool caretLineExists = false;
    {
        // The caret's line and the changed-line marks are the highlighter's lines too.
        LinesLock guard(lines());
        if (TextLinePtr line = lines()->getLine(mCaretline)) {
            lineStart = line->Offset();
            caretLineExists = true;
        }
    }
    if (caretLineExists)
        emit SelChanged(mCaretline + 1, mSelStart - lineStart, mSelLength);
    HandleTextChanged();
    // When the replay reaches the clean state, the changed-line marks are cleared as well.
    if (!UndoMgr()->IsDirty()) {
        LinesLock guard(lines());
        lines()->clearDirtyLines();
    }
    mIgnorerepaint = false;
    Redraw(false);
}

bool CustomEditField::CanUndo() { return UndoMgr()->CanUndo(); }
bool CustomEditField::CanRedo() { return UndoMgr()->CanRedo(); }
bool CustomEditField::IsDirty() { return UndoMgr()->IsDirty(); }
bool CustomEditField::IsUndoing() { return UndoMgr()->IsUndoing(); }
void CustomEditField::DisableUndoHandling() { UndoMgr()->Enabled(false); }

void CustomEditField::ResetUndo()
{
    LinesLock guard(lines());  // the highlighter thread works on the same lines
    UndoMgr()->Reset();
    lines()->clearDirtyLines();
}

void CustomEditField::ResetUndoDirtyFlag() { UndoMgr()->ResetDirtyFlag(); }

// ---------------------------------------------------------------- highlighting

LineHighlighter *CustomEditField::highLighterTask(bool create)
{
    // Built once, with pointers to the changed line ranges, the buffer and the line table. Every
    // path in this file that drops the line table stops the highlighter first.
    if (!mHighlighter && create) {
        mHighlighter = std::make_unique<LineHighlighter>(&mHighlighterLink, mSyntaxDefinition, &modifiedLines(),
                                                         &TextStorage(), lines());
        MessageCenter::registerForMessage(&mHighlighterLink, mHighlighter.get());
        // Lines queued while a pass was already past its last look at the queue would wait
        // for the next edit: a pass that ends with lines left starts the next one.
        connect(
            mHighlighter.get(), &QThread::finished, this,
            [this] {
                // mClosed is checked because the queued call can arrive after Event_Close.
                if (!mClosed && mModifiedlines && mModifiedlines->RangeCount() > 0)
                    Highlight();
            },
            Qt::QueuedConnection);
    }
    return mHighlighter.get();
}

void CustomEditField::Highlight()
{
    // Also without a definition: the pass re-parses edited lines into plain words.
    if (mClosed)
        return;
    LineHighlighter *h = highLighterTask(true);
    // Only one pass runs at a time; lines queued meanwhile are picked up by the finished handler.
    if (h->isRunning())
        return;
    // A typed key changes one line: it is coloured at once, without a thread to start.
    if (!loadingDocument && QThread::currentThread() == thread() && h->RunForSingleLine())
        return;
    // Any other case, or a single-line run that declines, starts a pass on the thread.
    h->start(QThread::NormalPriority);
}

void CustomEditField::StopHighlighter()
{
    // Cleared even when no highlighter exists.
    mCaretLineToColour = -1;
    if (!mHighlighter)
        return;
    mHighlighter->Stop();
    // A completion still on its way describes lines that are about to change: the next run
    // reports its own.
    MessageCenter::discardQueuedMessages(mHighlighter.get());
}

void CustomEditField::SyntaxDefinition(const std::shared_ptr<HighlightDefinition> &definition)
{
    // Setting the same definition object again does nothing.
    if (definition == mSyntaxDefinition)
        return;
    StopHighlighter();
    mSyntaxDefinition = definition;
    // Folds made under the old definition are removed.
    if (mLines)
        lines()->unfoldAll();
    InvalidateAllLines();
    {
        std::lock_guard<std::mutex> symbols(mSymbolsMutex);
        if (CurrentDocumentSymbols)
            CurrentDocumentSymbols->clear();
    }
    modifiedLines().Clear();
    // An existing highlighter receives the new definition; one built later takes it from
    // mSyntaxDefinition.
    if (mHighlighter)
        mHighlighter->definition = definition;
    if (definition) {
        // Also a text loaded before any definition was set gets coloured.
        LinesLock guard(lines());
        lines()->MarkAllLinesAsChanged();
    }
    mVisibleCount = -1;
    // Without a definition no pass runs, and HighlightingComplete is sent at once.
    if (definition)
        Highlight();
    else
        emit HighlightingComplete();
}
