/*
 * Wraps the text model's buffer, line table and undo stack in a small edit-control stub, plus
 * helpers that record what the model sends and draws. Each stub edit takes the old text and line
 * attributes, pushes an undo record, and then applies the change to the buffer and the line table.
 * The line table's messages come back to the stub and widen the modified-line ranges. Tests
 * compare the line table with a plain scan of the string through referenceLines and tableLines.
 */
#pragma once
// Stand-ins for the text model's neighbours: a minimal editor control that drives the
// buffer, the line table and undo the way the real control does, a syntax definition with a
// few fixed rules, a message recorder and a drawing surface that records what it is asked
// to draw.

#include "editor/model/CaretBlinker.h"
#include "editor/model/GapBuffer.h"
#include "editor/model/Graphics.h"
#include "editor/model/HighlightInterface.h"
#include "editor/model/LineManager.h"
#include "editor/model/LinesLock.h"
#include "editor/model/MessageCenter.h"
#include "editor/model/ModifiedLineRangeManager.h"
#include "editor/model/UndoManager.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

// The control's edit steps, reduced to what touches the text model.
class EditFieldStub : public UndoOwner, public MessageReceiver {
public:
    // buffer is declared before lines, so it is already built when lines is constructed from it.
    explicit EditFieldStub(int32_t tabWidth = 4) : lines(buffer, tabWidth)
    {
        // Subscribes to messages keyed by this stub's own line table object.
        MessageCenter::registerForMessage(this, &lines);
    }
    // Unregisters so the message centre keeps no pointer to a destroyed stub.
    ~EditFieldStub() override { MessageCenter::unregisterReceiver(this); }

    // Clears undo history and modified ranges first, so no earlier record can replay against the
    // new text. The buffer is filled before lines.setText, which is passed only the length.
    void setText(const QString &text)
    {
        LinesLock guard(this);
        undo.Reset();
        modifiedLines.Clear();
        buffer.setText(text);
        lines.setText(int32_t(text.size()));
    }
    QString text() const { return buffer.getText(0, buffer.Length()); }
    // The control's Undo and Redo commands hold the lines lock around the whole replay.
    void Undo()
    {
        LinesLock guard(this);
        undo.Undo();
    }
    void Redo()
    {
        LinesLock guard(this);
        undo.Redo();
    }

    LineManager *private_lines() override { return &lines; }
    void Insert(int32_t offset, const QString &text) override { private_replace(offset, 0, text, true, -1, false, false); }
    // The two trailing bool parameters are ignored here.
    void private_replace(int32_t offset, int32_t length, const QString &text, bool reindent, int32_t eventID, bool,
                         bool) override
    {
        LinesLock guard(this);
        // Return becomes the document's line end, but a replay writes back exactly what was there.
        const bool typedReturn = text == QStringLiteral("\r") || text == QString(QChar(3));
        // Outside an undo replay, a typed Return becomes lines.lineEnding, so "\r" inserts "\n" in
        // a document whose line ending is "\n". During a replay the recorded text is written back
        // unchanged.
        const QString newText = typedReturn && !undo.IsUndoing() ? lines.lineEnding : text;
        // An offset outside the buffer or a negative length drops the edit without pushing any
        // undo record.
        if (offset < 0 || offset > buffer.Length() || length < 0)
            return;
        // Clamps the replaced span to the buffer end: with length 10, offset 8 and length 5, only
        // 2 characters are replaced.
        length = std::min(length, buffer.Length() - offset);
        const QString old = buffer.getText(offset, length);
        // Line attributes are taken before the change so the undo record can restore them.
        auto attrs = lines.getAttributesOfLinesInRange(offset, length);
        // A negative event ID groups this edit under the stub's current event.
        if (eventID < 0)
            eventID = CurrentEventID;
        // The record stores the caret as it was before the edit, and it is pushed before the
        // buffer changes.
        undo.Push(std::make_shared<UndoableReplace>(this, offset, length, old, newText, attrs, caret, eventID));
        buffer.replace(offset, length, newText);
        lines.replace(offset, length, newText, reindent);
        // Leaves the caret just after the inserted text.
        caret = offset + int32_t(newText.size());
    }
    void private_remove(int32_t offset, int32_t length, bool caretBack) override
    {
        LinesLock guard(this);
        // A zero or negative length changes nothing and records nothing.
        if (length <= 0)
            return;
        const int32_t from = std::max(offset, 0);
        // removed counts only the characters that really exist from the clamped start: with length
        // 10, offset 7 and length 5 it is 3.
        const int32_t removed = std::clamp(buffer.Length() - from, 0, length);
        const QString old = buffer.getText(from, length);
        auto attrs = lines.getAttributesOfLinesInRange(offset, removed);
        // If the buffer refuses the removal, no undo record is pushed and the line table is not
        // touched.
        if (!buffer.remove(offset, length))
            return;
        undo.Push(std::make_shared<UndoableDelete>(this, offset, removed, old, attrs, caret, CurrentEventID));
        lines.remove(offset, removed);
        // The caret moves to the removal point only when caretBack is set.
        if (caretBack)
            caret = offset;
    }
    void SelStart(int32_t offset) override { caret = offset; }
    int32_t CaretPos() const override { return caret; }
    int32_t TextLength() const override { return buffer.Length(); }

    // Every code received is appended to codes. Only LinesChanged from this stub's own line table
    // extends modifiedLines, using info 2 and info 3 as the range.
    void receiveMessage(Message &m) override
    {
        codes.push_back(m.Info(1).toInt());
        if (m.Sender() == &lines && m.Info(1).toInt() == LineManager::LinesChanged)
            modifiedLines.AddRange(m.Info(2).toInt(), m.Info(3).toInt());
    }

    GapBuffer buffer;
    LineManager lines;
    UndoManager undo;
    ModifiedLineRangeManager modifiedLines;
    int32_t caret = 0;
    // Used as the event ID for every removal, and for replaces that are given a negative ID.
    int32_t CurrentEventID = 0;
    // Message codes in arrival order, for tests to check.
    std::vector<int32_t> codes;
};

// Records every message of one type: code, info 2 and info 3.
class MessageRecorder : public MessageReceiver {
public:
    struct Entry {
        int32_t code;
        QVariant info2;
        QVariant info3;
    };
    // Registers for messages of the given type object only.
    explicit MessageRecorder(const void *type) : mType(type) { MessageCenter::registerForMessage(this, type); }
    ~MessageRecorder() override { MessageCenter::unregisterReceiver(this); }
    void receiveMessage(Message &m) override { entries.push_back({m.Info(1).toInt(), m.Info(2), m.Info(3)}); }
    // "1:4" style summary of the codes and their first argument, for one-line comparisons.
    QString summary() const
    {
        QStringList parts;
        for (const auto &e : entries) {
            QString s = QString::number(e.code);
            // Code 4 never shows info 2, while info 3 is added after a comma whenever it is valid.
            // {1, 4, none} gives "1:4" and {4, 7, 9} gives "4,9".
            if (e.code != 4 && e.info2.isValid())
                s += QLatin1Char(':') + e.info2.toString();
            if (e.info3.isValid())
                s += QLatin1Char(',') + e.info3.toString();
            parts << s;
        }
        return parts.join(QLatin1Char(' '));
    }
    void clear() { entries.clear(); }

    std::vector<Entry> entries;

private:
    const void *mType;
};

// Rules: "{" opens a block (indent 1, state "b"), "}" closes one; a word starting with
// '@' is a symbol; text between '"' is a string context that may run over line ends; a word
// in capitals is coloured red with a yellow background.
class FakeDefinition : public IHighlightDefinition {
public:
    static constexpr Color kRed = 0xFF0000;
    static constexpr Color kYellow = 0xFFFF00;
    static constexpr Color kString = 0x008000;

    // A non-null startContext means the line starts inside a string. Spaces, tabs and line ends
    // get runs of style 1, 2 and 3, and a CRLF pair is one run of length 2.
    HighlightContextPtr Highlight(const QString &text, std::vector<StyledRun> &segments,
                                  std::vector<TextPlaceholderPtr> &placeholders,
                                  const HighlightContextPtr &startContext) override
    {
        ++highlightCalls;
        // Every '"' inside a word flips this flag, so a string can open on one line and close on a
        // later one.
        bool inString = startContext != nullptr;
        int32_t i = 0;
        const int32_t n = int32_t(text.size());
        while (i < n) {
            const QChar c = text[i];
            if (c == u' ' || c == u'\t') {
                segments.push_back(StyledRun::make(i, 1, c == u' ' ? 1 : 2, 0, 0, false, false, false));
                ++i;
            } else if (c == u'\r' || c == u'\n') {
                const int32_t len = (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
                segments.push_back(StyledRun::make(i, len, 3, 0, 0, false, false, false));
                i += len;
            } else if (c == u'<' && text.indexOf(u'>', i) > i) {
                const int32_t end = int32_t(text.indexOf(u'>', i)) + 1;
                // For "<ab>" at 0, end is 4: the run covers 0..4 and the inner span starts at 1
                // with length 2.
                auto p = std::make_shared<TextPlaceholder>(i, end - i, i + 1, end - i - 2, 0, 0, false, false, false);
                segments.push_back(StyledRun::make(i, end - i, TextSegment::Placeholder, 0, 0, false, false, false));
                placeholders.push_back(p);
                i = end;
            } else {
                int32_t j = i;
                // A word stops at whitespace or at a '<' that is not its first character, so
                // "x<y>" splits into "x" and a placeholder.
                while (j < n && !QStringLiteral(" \t\r\n").contains(text[j]) && (j == i || text[j] != u'<')) {
                    if (text[j] == u'"')
                        inString = !inString;
                    ++j;
                }
                const QString word = text.mid(i, j - i);
                // Capitals means more than one character, unchanged by toUpper, with a leading
                // letter. "OK" qualifies, while "A" and "1X" do not.
                const bool caps = word.size() > 1 && word == word.toUpper() && word.at(0).isLetter();
                segments.push_back(StyledRun::make(i, j - i, 0, inString ? kString : (caps ? kRed : 0x000001),
                                                                 caps ? kYellow : 0, caps, false, false));
                i = j;
            }
        }
        // A line that continues a string hands back the same context object it received. A newly
        // opened string gets stringContext, and a closed one returns nullptr.
        return inString ? (startContext ? startContext : stringContext) : nullptr;
    }
    // Words are split on whitespace, and each one starting with '@' is inserted with a null value.
    std::shared_ptr<LineSymbolTable> ScanSymbols(const QString &text) override
    {
        auto table = std::make_shared<LineSymbolTable>();
        for (const QString &w : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            if (w.startsWith(u'@'))
                table->insert(w, nullptr);
        // Returns nullptr rather than an empty table when the line has no symbols.
        return table->isEmpty() ? nullptr : table;
    }
    int32_t IsBlockStart(const QString &text, const QString &stateIn, QString &stateOut) override
    {
        stateOut = stateIn;
        // Without a '{' the incoming state passes through unchanged and the result is 0.
        if (!text.contains(u'{'))
            return 0;
        stateOut = QStringLiteral("b");
        return 1;
    }
    bool IsBlockEnd(const QString &text, const QString &stateIn, QString &stateOut) override
    {
        stateOut = stateIn;
        // Any '}' closes the block and clears the state to an empty string.
        if (!text.contains(u'}'))
            return false;
        stateOut = QString();
        return true;
    }

    // An opaque non-null token allocated as a single char, with a deleter that frees it as a char.
    // This class only compares and returns it, never dereferences it.
    HighlightContextPtr stringContext = std::shared_ptr<HighlightContext>(reinterpret_cast<HighlightContext *>(new char(0)),
                                                                          [](HighlightContext *p) { delete reinterpret_cast<char *>(p); });
    // Counts Highlight calls so tests can see how many lines were re-highlighted.
    int highlightCalls = 0;
};

// Fixed metrics: every character 7 pixels wide (8 in bold), ascent 10, text height 14.
class RecordingGraphics : public Graphics {
public:
    RecordingGraphics(int width = 400, int height = 200) : mWidth(width), mHeight(height) {}

    void setForeColor(Color c) override { mColor = c; }
    Color foreColor() const override { return mColor; }
    QString textFont() const override { return font; }
    double textSize() const override { return size; }
    void setBold(bool on) override { mBold = on; }
    void setItalic(bool on) override { mItalic = on; }
    void setUnderline(bool) override {}
    double textAscent() const override { return 10; }
    double textHeight() const override { return 14; }
    int width() const override { return mWidth; }
    int height() const override { return mHeight; }
    // "abc" measures 21, or 24 while bold. Each call bumps measured, which is mutable because this
    // method is const.
    double stringWidth(const QString &text) const override
    {
        ++measured;
        return double(text.size()) * (mBold ? 8 : 7);
    }
    void drawString(const QString &text, int x, int y) override
    {
        // The colour is written as six zero-padded hex digits, so red is "#ff0000". " i" marks
        // italic, and bold and underline leave no trace in the log.
        ops << QStringLiteral("text %1 %2,%3 #%4%5").arg(text).arg(x).arg(y).arg(mColor, 6, 16, QLatin1Char('0')).arg(mItalic ? QStringLiteral(" i") : QString());
    }
    void fillRoundRect(int x, int y, int w, int h, int cw, int ch) override
    {
        ops << QStringLiteral("fillround %1,%2 %3x%4 r%5,%6 #%7").arg(x).arg(y).arg(w).arg(h).arg(cw).arg(ch).arg(mColor, 6, 16, QLatin1Char('0'));
    }
    void drawRoundRect(int x, int y, int w, int h, int cw, int ch) override
    {
        ops << QStringLiteral("round %1,%2 %3x%4 r%5,%6 #%7").arg(x).arg(y).arg(w).arg(h).arg(cw).arg(ch).arg(mColor, 6, 16, QLatin1Char('0'));
    }
    void fillRect(int x, int y, int w, int h) override
    {
        ops << QStringLiteral("fill %1,%2 %3x%4 #%5").arg(x).arg(y).arg(w).arg(h).arg(mColor, 6, 16, QLatin1Char('0'));
    }
    void drawPicture(const QImage &picture, int x, int y) override
    {
        ops << QStringLiteral("picture %1x%2 at %3,%4").arg(picture.width()).arg(picture.height()).arg(x).arg(y);
    }
    Color highlightColor() const override { return 0x3070C0; }

    QString font = QStringLiteral("Mono");
    double size = 12;
    QStringList ops;
    mutable int measured = 0;

private:
    int mWidth;
    int mHeight;
    Color mColor = 0;
    bool mBold = false;
    bool mItalic = false;
};

// Lines of a plain string as (start, length, line-end length), the reference for the table.
struct RefLine {
    int32_t start;
    int32_t length;
    int32_t delimiter;
    bool operator==(const RefLine &) const = default;
};

// Splits at CR, LF or CRLF. Each length includes its delimiter, and a final line with delimiter 0
// is always added, even when empty. "a\r\nb\n" gives (0,3,2), (3,2,1), (5,0,0).
inline std::vector<RefLine> referenceLines(const QString &text)
{
    std::vector<RefLine> out;
    int32_t start = 0;
    const int32_t n = int32_t(text.size());
    for (int32_t i = 0; i < n; ++i) {
        int32_t d = 0;
        if (text[i] == u'\r')
            d = (i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
        else if (text[i] == u'\n')
            d = 1;
        if (d) {
            out.push_back({start, i + d - start, d});
            start = i + d;
            // Skips the LF of a CRLF pair so it does not start another line.
            i += d - 1;
        }
    }
    out.push_back({start, n - start, 0});
    return out;
}

// Gives the line table's view in the same triples, so a test can compare it directly with
// referenceLines.
inline std::vector<RefLine> tableLines(const LineManager &lines)
{
    std::vector<RefLine> out;
    for (int32_t i = 0; i < lines.Count(); ++i)
        out.push_back({lines.lineStart(i), lines.lineLength(i), lines.lineDelimiterLength(i)});
    return out;
}

// Printer that googletest picks up to show a RefLine as "(start,length,delimiter)" in failure
// output.
inline void PrintTo(const RefLine &l, std::ostream *os)
{
    *os << "(" << l.start << "," << l.length << "," << l.delimiter << ")";
}
