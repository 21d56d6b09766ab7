#pragma once
// The program editor's code editor control: a widget that edits a text held in its own text
// model (gap buffer, line table, undo history), colours it on a background highlighter
// thread and reports to its owner through events.
//
// Events: those whose result steers the control (MouseDown, KeyDown, ConstructContextualMenu,
// AutocompleteOptionsForPrefix, ShouldTriggerAutocomplete, ShouldDisplaySuggestionWindowAtPos)
// are handler functions in `events`; an empty function is "no handler" and yields false or
// nullptr. The others are Qt signals of the same names.
//
// Every caret and selection change goes through changeSelection; every text change through
// private_replace or private_remove. Both run on the user-interface thread only.
//
// The view here is deliberately plain: lines painted through TextLine::Paint on a QPainter,
// a caret, a line-number gutter when asked for, vertical and horizontal scrolling by value.

#include "app/MenuHandler.h"
#include "editor/control/AutocompleteOptions.h"
#include "editor/highlight/HighlightDefinition.h"
#include "editor/highlight/LineHighlighter.h"
#include "editor/highlight/SymbolsDefinition.h"
#include "editor/model/CaretBlinker.h"
#include "editor/model/CharSelection.h"
#include "editor/model/Graphics.h"
#include "editor/model/GapBuffer.h"
#include "editor/model/LineManager.h"
#include "editor/model/MessageCenter.h"
#include "editor/model/ModifiedLineRangeManager.h"
#include "editor/model/UndoManager.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

class CustomEditFieldPrinter;
class QDrag;
class QMenu;
class QPainter;
class QMimeData;
class QScrollBar;

class CustomEditField : public QWidget,
                        public MenuHandler,
                        public MessageReceiver,
                        public UndoOwner,
                        public CaretOwner,
                        public HighlighterOwner {
    Q_OBJECT
public:
    explicit CustomEditField(QWidget *parent = nullptr);
    ~CustomEditField() override;

    // ---- events that answer ----
    struct Events {
        std::function<bool(int x, int y)> MouseDown;
        std::function<bool(const QString &key)> KeyDown;
        std::function<bool(QMenu *base, int x, int y)> ConstructContextualMenu;
        std::function<AutocompleteOptionsPtr(const QString &prefix)> AutocompleteOptionsForPrefix;
        std::function<bool(const QString &key, bool hasOptions)> ShouldTriggerAutocomplete;
        std::function<bool(int &x, int &y)> ShouldDisplaySuggestionWindowAtPos;
        // Painting: true paints the line's background in the colour left in 'colour'.
        std::function<bool(int line, Color &colour)> UseBackgroundColorForLine;
        // Painting: the picture of a bookmarked line; a null picture means BookmarkImage.
        std::function<QImage(int line)> UseBookmarkIconForLine;
    } events;

    // Makes the completion pop-up (the find and completion code installs it).
    static std::function<SuggestionWindowPtr(CustomEditField *)> SuggestionWindowFactory;
    // Turns a copied motion ("MyMO" data) or pose-line text into program text; true when it
    // did. Installed by the program window so the control needs no robot data code.
    std::function<bool(const QMimeData &data, QString &programText)> MotionPasteHook;

    // The tick counter (sixtieths of a second); tests may replace the source.
    static int32_t Ticks();
    static void setTickSource(std::function<int32_t()> source);

    // ---- life ----
    // Opening and closing; called from the first show and from closing or destruction, once each.
    void Event_Open();
    void Event_Close();

    // ---- appearance ----
    Color BackColor() const { return mBackColor; }
    void BackColor(Color c);
    bool Border() const { return mDrawFrame; }
    void Border(bool on);
    Color BorderColor() const { return mFrameColor; }
    void BorderColor(Color c);
    Color BracketHighlightColor = 0xFFFF00;
    Color CaretColor() const { return mCaretColor; }
    void CaretColor(Color c);
    Color DirtyLinesColor() const { return mDirtylinescolor; }
    void DirtyLinesColor(Color c);
    Color GutterBackgroundColor() const { return mGutterBackgroundColor; }
    void GutterBackgroundColor(Color c);
    Color GutterSeparationLineColor() const { return mGutterSeparationLineColor; }
    void GutterSeparationLineColor(Color c);
    Color LineNumbersColor() const { return mLineNumbersColor; }
    void LineNumbersColor(Color c);
    QString LineNumbersTextFont() const { return mLinenumberstextfont; }
    void LineNumbersTextFont(const QString &font);
    int32_t LineNumbersTextSize() const { return mLinenumberstextsize; }
    void LineNumbersTextSize(int32_t size);
    Color TextColor() const { return mTextColor; }
    void TextColor(Color c);
    QString TextFont() const { return mTextFont; }
    void TextFont(const QString &font);
    Color TextSelectionColor() const { return mTextselectioncolor; }
    void TextSelectionColor(Color c);
    int32_t TextSize() const { return mTextSize; }
    void TextSize(int32_t size);
    bool ThickInsertionPoint() const { return mThickInsertionPoint; }
    void ThickInsertionPoint(bool on);
    bool DisplayDirtyLines() const { return mDisplaydirtylines; }
    void DisplayDirtyLines(bool on);
    bool DisplayInvisibleCharacters() const { return mDisplayInvisibleCharacters; }
    void DisplayInvisibleCharacters(bool on);
    bool DisplayLineNumbers() const { return mDisplayLineNumbers; }
    void DisplayLineNumbers(bool on);
    bool DisplayRightMarginMarker() const { return mDisplayrightmarginmarker; }
    void DisplayRightMarginMarker(bool on);
    // 0 stands for "the width of a default printed page" (in points), read on first use.
    int32_t RightMarginAtPixel();
    void RightMarginAtPixel(int32_t x);

    // ---- behaviour switches ----
    bool AutoCloseBrackets = false;
    bool AutocompleteAppliesStandardCase = true;
    bool AutoIndentNewLines = true;
    bool ClearHighlightedRangesOnTextChange = true;
    bool disableReset = false;
    bool EnableAutocomplete = false;
    bool enableLineFoldingSetting = false;
    bool EnableLineFoldings() const override { return mEnablelinefoldings; }
    void EnableLineFoldings(bool on);
    bool HighlightBlocksOnMouseOverGutter = false;
    bool HighlightMatchingBrackets = true;
    int32_t HighlightMatchingBracketsMode = 0;
    bool IgnoreRepaint() const { return mIgnorerepaint; }
    void IgnoreRepaint(bool on) { mIgnorerepaint = on; }
    bool IndentVisually() const override { return mIndentVisually; }
    void IndentVisually(bool on);
    int32_t IndentPixels = 16;
    bool KeepEntireTextIndented() const { return mKeepEntireTextIndented; }
    void KeepEntireTextIndented(bool on);
    bool ReadOnly() const { return mReadOnly; }
    void ReadOnly(bool on);
    int32_t TabWidth() const { return mTabwidth; }
    void TabWidth(int32_t width);

    // ---- metrics and view ----
    int32_t GutterWidth() { return LineNumOffset(); }
    int32_t LeftMarginOffset() const { return mLeftMarginOffset; }
    void LeftMarginOffset(int32_t x);
    int32_t MaxVisibleLines() const override;
    int32_t RightScrollMargin = 150;
    int32_t ScrollPosition() const { return mscrollPosition; }
    void ScrollPosition(int32_t line);
    int32_t ScrollPositionX() const { return mScrollPositionX; }
    void ScrollPositionX(int32_t x);
    int32_t TextHeight();
    void TextHeight(int32_t h) { mTextHeight = h; }
    DataRange VisibleLineRange() const override;
    QString mRNum;

    // ---- text, caret and selection ----
    QString Text() const;
    void Text(const QString &value);
    QString Text(int32_t offset, int32_t length) const;
    int32_t TextLength() const override;
    int32_t SelStart() const { return mSelStart; }
    void SelStart(int32_t value) override;
    int32_t SelLength() const { return mSelLength; }
    void SelLength(int32_t value);
    QString SelText() const;
    void SelText(const QString &value);
    int32_t CaretPos() const override { return mCaretPos; }
    void CaretPos(int32_t value);
    int32_t CaretLine() const { return mCaretline; }
    std::shared_ptr<HighlightDefinition> SyntaxDefinition() const { return mSyntaxDefinition; }
    void SyntaxDefinition(const std::shared_ptr<HighlightDefinition> &definition);
    UndoManager *UndoMgr();
    static CustomEditField *CurrentFocusedField() { return mCurrentfocusedfield; }

    // ---- editing ----
    void AppendText(const QString &text);
    void Insert(int32_t offset, const QString &text) override;
    void Replace(int32_t offset, int32_t length, const QString &text, bool markIndent);
    void private_replace(int32_t offset, int32_t length, const QString &text, bool markIndent, int32_t eventID,
                         bool keepSelection, bool noBracketMatch) override;
    void private_remove(int32_t offset, int32_t length, bool backwards) override;
    void HandleTextChanged();
    QString GetLine(int32_t line);
    int32_t LineCount();
    QString LineDelimiter();
    // The line end Return and pasted text take in a text that has no line end of its own yet
    // (CR unless the owner sets another); a text with line ends keeps its first one.
    QString DefaultLineDelimiter() const { return mDefaultLineDelimiter; }
    void DefaultLineDelimiter(const QString &delimiter);
    int32_t CharPosAtLineNum(int32_t line);
    int32_t LineNumAtCharPos(int32_t offset);
    int32_t CaretColumn();

    // ---- undo ----
    void Undo();
    void Redo();
    bool CanUndo();
    bool CanRedo();
    bool IsDirty();
    bool IsUndoing();
    int32_t CurrentUndoEventID() const { return CurrentEventID; }
    void DisableUndoHandling();
    void ResetUndo();
    void ResetUndoDirtyFlag();

    // ---- selection and clipboard ----
    void SelectAll();
    void SelectLine(int32_t line, bool redraw);
    void Copy();
    void Paste();
    // Text from the clipboard or elsewhere with every line end made the document's own (two
    // CRs in a row count as one CR LF first), so a program keeps one kind of line end.
    QString lineEndsToDocument(const QString &text);
    void loseFocus();

    // ---- find, save, placeholders, diagnostics ----
    // Finds text literally from startPos (< 0: the end of the selection) and selects the hit;
    // its start, or -1. With wrapAround a miss beeps and searches once more from the start.
    int32_t Find(const QString &text, bool ignoreCase, bool wrapAround, bool redraw, int32_t startPos);
    enum class FileEncoding { ShiftJis, Utf8 };
    // Writes the whole text, line ends as they are, replacing the file only once everything
    // is written. False, with the reason in *error, when the file cannot be written or a
    // character has no form in the encoding; the text then still counts as changed.
    bool Save(const QString &path, const QString &fileType, FileEncoding encoding, QString *error = nullptr);
    bool Save(const QString &path, FileEncoding encoding, QString *error = nullptr);
    void SelectNextPlaceholder();
    QString Stats();

    // ---- indentation ----
    QString indentStr(int32_t count);
    void ReindentText();
    void ReindentText(int32_t first, int32_t last);

    // ---- bookmarks ----
    // Bookmarked line numbers.
    std::set<int32_t> &BookmarkTable();
    void BookmarkTable(std::set<int32_t> table) { mBookmarktable = std::move(table); }

    // ---- view services used by the input handling ----
    void Redraw(bool force);
    void RedrawCaret() override;
    void InvalidateLine(int32_t line) override;
    void InvalidateAllLines();
    int32_t CharPosAtXY(int32_t x, int32_t y);
    void XYAtCharPos(int32_t offset, int32_t &x, int32_t &y);
    void XYAtCharPos(int32_t offset, int32_t line, int32_t &x, int32_t &y);
    void ViewToCharPos(int32_t offset);
    void SetScrollbars(QScrollBar *horizontal, QScrollBar *vertical);

    // ---- folding, bookmarks, line icons, changed lines and symbols ----
    void ToggleLineFold(int32_t line);
    void FoldBlockAtCaretPos();
    void FoldAllLines();
    void UnfoldAllLines();
    void AddBookmark(int32_t line);
    void ClearBookmark(int32_t line);
    void ClearBookmarks();
    bool LineHasBookmark(int32_t line) const;
    std::vector<int32_t> BookmarkList() const;
    QImage LineIcon(int32_t line);
    void LineIcon(int32_t line, const QImage &picture);
    void ClearLineIcons();
    void ClearDirtyLines();
    // Symbols with offsets in the whole text; nullopt until a line with symbols was coloured.
    std::optional<std::vector<DocumentSymbol>> DocumentSymbols();
    std::optional<DocumentSymbol> SymbolAtLine(int32_t line);
    std::optional<DocumentSymbol> CaretSymbol();
    int32_t SymbolCount();
    // Marker pictures, made once from the bundle strips and shared by every editor.
    static QImage BlockStartImage();
    static QImage BlockEndImage();
    static QImage BlockFoldedImage();
    static QImage BookmarkImage();
    static QImage RightMarginLineImage();

    // ---- printing ----
    // A printer for this text on the painter's page, the painter set to the text font.
    std::unique_ptr<::CustomEditFieldPrinter> CustomEditFieldPrinter(QPainter &painter);

    // ---- highlighting and caret blink ----
    void ReHighlight();
    bool HighLighterTaskBusy() const;
    void CaretBlinkSpeed(int32_t milliseconds);

    // ---- bracket matching and highlighted ranges ----
    int32_t NextBlockChar(const QString &bracket, int32_t offset, QString &partner);
    int32_t PreviousBlockChar(const QString &bracket, int32_t offset, QString &partner);
    void HighlightClosingBlock(const QString &bracket, int32_t offset);
    void HighlightOpeningBlock(const QString &bracket, int32_t offset);
    void HighlightCharacterRange(int32_t offset, int32_t length, Color colour, bool rounded);
    void ClearHighlightedCharacterRanges();
    int32_t OpeningBlockLineForLine(int32_t line);
    void CreateMouseOverBlockHighlight(int32_t line);
    // The block outlined while the pointer rests on the fold markers; x and w are measured
    // from the gutter's right edge.
    struct BlockOutline {
        int32_t startLine = 0, x = 0, y = 0, w = 0, h = 0;
    };
    std::optional<BlockOutline> MouseOverBlock;

    // ---- plumbing ----
    LineManager *private_lines() override { return lines(); }
    void receiveMessage(Message &message) override;
    bool menuAction(const QString &item) override;
    bool handlesMenuItem(const QString &item) const override;
    void enableMenuItems() override { Event_EnableMenuItems(); }

    // Menu handlers of the Edit items (true: handled).
    bool _EditClear_Action();
    bool _EditCopy_Action();
    bool _EditCut_Action();
    bool _EditPaste_Action();
    bool _EditSelectAll_Action();

signals:
    void Open();
    void Close();
    void EnableMenuItems();
    void GotFocus();
    void LostFocus();
    void MouseMove(int x, int y);
    void MouseUp(int x, int y);
    void MouseExit();
    void GutterClicked(int line, int x, int y);
    void SelChanged(int line, int column, int length);
    void PlaceholderSelected(const QString &label, int line, const TextLinePtr &textLine,
                             const TextPlaceholderPtr &placeholder, bool doubleClick);
    void TextChanged();
    void TextInserted(int offset, const QString &text);
    void TextRemoved(int offset, const QString &text);
    void HighlightingComplete();
    void HorizontalScrollValueChanged();
    void VerticalScrollValueChanged();
    void ScrollValuesChanged();
    void BlockCharsMatched(const QString &opening, int openingOffset, const QString &closing, int closingOffset);
    void LineCountChanged(int count);
    void MaxLineLengthChanged(double width);
    // Around a line's text: g, the text area's left x, the row top, the text area width, the row height.
    void PaintBelowLine(int line, Graphics *g, int x, int y, int w, int h);
    void PaintAboveLine(int line, Graphics *g, int x, int y, int w, int h);
    void PaintOver(Graphics *g, int gutterWidth);

protected:
    // ---- framework event handlers ----
    bool Event_ConstructContextualMenu(QMenu *base, int x, int y);
    bool Event_DragEnter(const QMimeData *item, int action);
    bool Event_DragOver(int x, int y, const QMimeData *item, int action);
    void Event_DropObject(const QMimeData *item, int action);
    void Event_EnableMenuItems();
    void Event_GotFocus();
    bool Event_KeyDown(const QString &key);
    void Event_LostFocus();
    bool Event_MouseDown(int x, int y);
    void Event_MouseDrag(int x, int y);
    void Event_MouseExit();
    void Event_MouseMove(int x, int y);
    void Event_MouseUp(int x, int y);
    bool Event_MouseWheel(int x, int y, int deltaX, int deltaY);

    // ---- Qt events mapped onto them ----
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    // ---- model objects, made on first use ----
    GapBuffer &TextStorage();
    LineManager *lines();
    void lines(std::nullptr_t);
    ModifiedLineRangeManager &modifiedLines();
    CharSelectionManager &HighlightedRanges();

    // ---- selection and caret ----
    void changeSelection(int32_t start, int32_t length, bool dblClick);
    void updateDesiredColumn(int32_t pos);
    int32_t caretDesiredColumn();
    void enableBlinker(bool on);
    void checkBracketAt(int32_t offset);
    int32_t lineStartOf(int32_t offset);
    int32_t lineTextEndOf(int32_t offset);
    // True when offset stands between the CR and the LF of one line end.
    bool insideLineEnd(int32_t offset);
    void moveCaretLeft(bool commandKey);
    void moveCaretRight(bool commandKey);
    void moveCaretUp(bool optionKey, bool commandKey);
    void moveCaretDown(bool optionKey, bool commandKey);
    void PageUp();
    void PageDown();
    void ScrollHome();
    void ScrollEnd();
    void changeScrollValues(int32_t x, int32_t line);

    // ---- input ----
    bool HandleKeyDown(const QString &key);
    void DeleteChars(bool forward);
    void handleDoubleClick();
    void handleTripleClick();
    void HandleDragOnGutter(int32_t x, int32_t y);
    void HandleTextDrag(int32_t x, int32_t y);
    void HandleVerticalMouseDrag(int32_t x, int32_t y);
    void HandleHorizontalMouseDrag(int32_t x, int32_t y);
    QPixmap SelectedTextDragImage();
    // The drag of the selected text, ready to run: the text, its picture centred on the pointer.
    QDrag *makeTextDrag();
    bool private_indentline(int32_t line, bool flag, QString &state);

    // ---- scanners ----
    // A forward scan looks at pos + 1 onwards and gives the offset of the character found, or
    // the text length; a backward scan looks at pos - 2 downwards and gives the offset after
    // the character found, or 0. The character next to pos is always passed over.
    static bool IsAlpha(QChar c);
    static bool IsWhitespace(QChar c);
    static bool IsAlpha(const QString &s);
    static bool IsWhitespace(const QString &s);
    static bool matchesRegex(const QString &pattern, const QString &text);
    static QString Reverse(const QString &s);
    int32_t previousNonAlpha(int32_t pos);
    int32_t nextNonAlpha(int32_t pos);
    int32_t nextAlpha(int32_t pos);
    int32_t nextCharInSet(int32_t pos, const QString &pattern);
    int32_t nextNonWhitespace(int32_t pos, int32_t limit);
    int32_t previousAlpha(int32_t pos);
    int32_t previousNonWhitespace(int32_t pos);
    int32_t previousCharInSet(int32_t pos, const QString &pattern);
    int32_t previousLineDelimiter(int32_t pos);
    bool checkDoubleClick(int32_t x, int32_t y);
    bool checkTripleClick(int32_t x, int32_t y);
    void updateIndentation();
    QString LTrimLines(const QString &text);
    bool IsBlockChar(const QString &c) const;

    // ---- autocompletion ----
    TextSegmentPtr CurrentWord();
    bool fetchAutocompleteOptions();
    AutocompleteOptionsPtr CurrentAutocompleteOptions() const { return mCurrentAutocompleteOptions; }
    void AutocompleteCancelled(bool refocus);
    void AutocompleteEOL();
    void AutocompleteManual();
    void AutocompleteOptionSelected(const QString &option);
    void getFieldXY(int32_t &x, int32_t &y);

    // ---- view ----
    int32_t LineNumOffset();
    int32_t offsetForXPos(const TextLinePtr &line, int32_t x);
    double XposForOffset(const TextLinePtr &line, int32_t offset);
    void Highlight();
    LineHighlighter *highLighterTask(bool create);
    void StopHighlighter();
    void LineHighlighted(int32_t line);
    void CalculateMaxVerticalSB();
    void CalculateMaxHorizontalSB();
    QFont textQFont() const;

    // ---- view: metrics, repaint bookkeeping and painting ----
    int32_t FoldingOffset();
    // The lines a paint of the current geometry would examine; kept up to date between paints
    // so that scrolling decisions never use a range from before a scroll or a resize.
    void estimateVisibleLineRange();
    void handleLineCountChanged(int32_t count);
    void handleMaxLineLengthChanged(int32_t longestLineIndex);
    void LineSymbolsRemoved(const TextLineList &removed);
    Graphics &tmpPicture();
    struct MeasureSurface;
    std::shared_ptr<MeasureSurface> sharedTmpPicture;
    void drawContents(QPainter &painter);
    void colourWaitingCaretLine();
    void paintRangeHighlights(QPainter &painter, Graphics &g, int32_t i, const TextLinePtr &line, int32_t rowTop,
                              const CharSelectionPtr &selection);
    void paintFoldedEndText(Graphics &g, int32_t i, const TextLinePtr &line, double origin, double baseline);
    void paintOverlays(QPainter &painter, Graphics &g, int32_t gutterWidth);
    void PaintCaret(int32_t pos, QPainter &painter, int32_t leftEdge);
    Color paintBackColor() const;
    Color paintGutterColor() const;
    std::atomic<bool> fullRefresh{false};
    bool mRedrawEverything = false;
    bool mRedrawCaret = false;
    // What the highlighter thread asked of the main thread, taken there by takeHighlighterNews.
    std::atomic<bool> mRedrawPending{false};
    std::atomic<bool> mLineCountNews{false};
    std::atomic<bool> mLongestLineNews{false};
    void noteHighlighterNews(std::atomic<bool> &news);
    Q_INVOKABLE void takeHighlighterNews();
    int32_t lastLongestLineLength = 0;
    float lastLongestLinePixels = 0;
    // Lines that carry document symbols; written by the highlighter thread.
    std::mutex mSymbolsMutex;
    std::optional<std::set<TextLinePtr>> CurrentDocumentSymbols;
    std::mutex mInvalidMutex;
    std::set<int32_t> mInvalidlines;

    // ---- bracket partner waiting to be shown ----
    void PaintHighlightedBlock(QPainter &painter);
    int32_t blockBeginPosX = -1;
    int32_t blockBeginPosY = -1;
    CharSelectionPtr MatchingBlockHighlight;

    // ---- state (names as the rest of the editor code knows them) ----
    static QPointer<CustomEditField> DragSource;
    CaretBlinker *caretBlinker = nullptr;
    bool CaretState = false;
    int32_t CurrentEventID = 0;
    int32_t desiredColumnCharPos = -1;
    std::optional<DataRange> DragTextSelection;
    bool DragTextOnDrag = false;
    int32_t DragTextPos = 0;
    bool Dragging = false;
    bool hasFocus = false;
    bool cursorIsIbeam = true;
    bool isDoubleClick = false;
    int32_t lastClickTicks = 0;
    int32_t lastDragTicks = 0;
    int32_t lastMouseDownX = 0;
    int32_t lastMouseDownY = 0;
    int32_t lastMouseUpX = 0;
    int32_t lastMouseUpY = 0;
    bool loadingDocument = false;
    int32_t selectedLine = -1;
    bool typing = false;
    QString trailingSuggestion;
    QString OptionForTrailingSuggestion;
    int32_t AutocompleteSuggestionInsertionX = 0;
    SuggestionWindowPtr currentSuggestionWindow;
    AutocompleteOptionsPtr mCurrentAutocompleteOptions;
    QScrollBar *horizontalSB = nullptr;
    QScrollBar *verticalSB = nullptr;
    bool mOpened = false;
    bool mClosed = false;
    // Keyboard modifiers of the key being handled (the key handling reads them as "now").
    Qt::KeyboardModifiers mKeyModifiers;
    QPoint mWheelRemainder;  // wheel turn not yet worth a whole step (touchpads send small parts)
    // A selection dragged past an edge keeps scrolling while the button is held still there.
    QTimer mDragRepeat;
    QPoint mDragPoint;
    bool mLeftHeld = false;
    void repeatDragWhileOutside();

private:
    // Undo or redo one step under the lines lock, then the events and the redraw.
    void replayHistory(bool redo);
    int32_t doubleClickTicks() const;
    void finishDrag();

    Color mBackColor = 0;
    bool mDrawFrame = false;
    Color mFrameColor = 0;
    Color mCaretColor = 0;
    Color mDirtylinescolor = 0xFF9999;
    Color mGutterBackgroundColor = 0;
    Color mGutterSeparationLineColor = 0;
    Color mLineNumbersColor = 0;
    QString mLinenumberstextfont = QStringLiteral("System");
    int32_t mLinenumberstextsize = 9;
    Color mTextColor = 0;
    QString mTextFont;
    Color mTextselectioncolor = 0;
    int32_t mTextSize = 16;
    bool mThickInsertionPoint = true;
    bool mDisplaydirtylines = false;
    bool mDisplayInvisibleCharacters = false;
    bool mDisplayLineNumbers = false;
    bool mDisplayrightmarginmarker = false;
    int32_t mRightmargin = 0;
    std::set<int32_t> mBookmarktable;
    QString mIndentString;
    // Read by the highlighter thread.
    std::atomic<bool> mEnablelinefoldings{false};
    bool mIgnorerepaint = true;
    std::atomic<bool> mIndentVisually{false};
    bool mKeepEntireTextIndented = false;
    bool mReadOnly = false;
    int32_t mTabwidth = 4;
    QString mDefaultLineDelimiter = QStringLiteral("\r");
    int32_t mLeftMarginOffset = 0;
    mutable std::atomic<int32_t> mMaxVisibleLines{0};
    int32_t mscrollPosition = 0;
    int32_t mScrollPositionX = 0;
    int32_t mTextHeight = 0;
    std::atomic<int32_t> mVisibleFirst{0};
    std::atomic<int32_t> mVisibleCount{0};
    int32_t mSelStart = 0;
    int32_t mSelLength = 0;
    int32_t mCaretPos = 0;
    int32_t mCaretline = 0;
    // The caret's line edited while a colouring pass runs: coloured right before the next
    // paint, so keys that arrive between two paints colour it once (-1: none waiting).
    int32_t mCaretLineToColour = -1;
    std::shared_ptr<HighlightDefinition> mSyntaxDefinition;
    std::unique_ptr<UndoManager> mUndomgr;
    std::unique_ptr<GapBuffer> mTextstorage;
    std::unique_ptr<LineManager> mLines;
    std::unique_ptr<ModifiedLineRangeManager> mModifiedlines;
    std::unique_ptr<CharSelectionManager> mHighlightedranges;
    // The highlighter thread's way into the control: a member rather than a base, so that
    // while a subclass is being destroyed (before the destructor here has stopped the thread)
    // the thread still calls into an intact object. It forwards without virtual calls.
    class HighlighterLink : public HighlighterOwner, public MessageReceiver {
    public:
        explicit HighlighterLink(CustomEditField &field) : mField(field) {}
        LineManager *private_lines() override { return mField.mLines.get(); }
        bool IndentVisually() const override { return mField.mIndentVisually; }
        bool EnableLineFoldings() const override { return mField.mEnablelinefoldings; }
        DataRange VisibleLineRange() const override { return mField.CustomEditField::VisibleLineRange(); }
        int32_t MaxVisibleLines() const override { return mField.CustomEditField::MaxVisibleLines(); }
        void InvalidateLine(int32_t line) override { mField.CustomEditField::InvalidateLine(line); }
        void receiveMessage(Message &message) override { mField.CustomEditField::receiveMessage(message); }

    private:
        CustomEditField &mField;
    };
    HighlighterLink mHighlighterLink{*this};
    std::unique_ptr<LineHighlighter> mHighlighter;
    int32_t mlineNumOffset = 0;
    static CustomEditField *mCurrentfocusedfield;
};
