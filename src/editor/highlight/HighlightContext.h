#pragma once
// One context of a syntax definition: a kind of text (a region between a start and an end
// pattern, a token matched by one pattern, a word list or a list of patterns) with the
// colour and style it is drawn in, and the sub-contexts found inside it. Contexts form a
// tree under their HighlightDefinition and are compared by identity: a line keeps the
// context open at its end, so a context keeps its identity while anything refers to it.
//
// Colours and styles are atomic: the colour dialog writes them on the user-interface thread
// while the background highlighter reads them. Everything else is filled while the
// definition is read and only read afterwards (the pattern caches and the scanner's search
// state are used under the editor's lines lock).

#include "editor/highlight/PatternScanner.h"
#include "editor/highlight/RegEx.h"
#include "editor/model/DataRange.h"
#include "editor/model/HighlightInterface.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <vector>

namespace XmlTree {
struct Node;
struct OutElement;
}

class HighlightDefinition;

class HighlightContext {
public:
    static const QString kWhitespaceName;     // "fieldwhitespace"
    static const QString kWhitespacePattern;  // a blank, a tab, LF, CR or CR LF

    HighlightContext(bool caseSensitive, bool addWhitespaceSubContext);
    HighlightContext(const HighlightContext &) = delete;
    HighlightContext &operator=(const HighlightContext &) = delete;
    virtual ~HighlightContext() = default;

    // Makes a context; use this, not the constructor, so the whitespace context is a
    // shared object like every other.
    static HighlightContextPtr create(bool caseSensitive, bool addWhitespaceSubContext);

    // ---- the tree ----
    // The direct sub-contexts without the whitespace context(s).
    std::vector<HighlightContextPtr> Contexts() const;
    void ListKeywords(QStringList &result) const;
    const std::vector<HighlightContextPtr> &subContextList() const { return subContexts; }
    const QStringList &keywordList() const { return keywords; }
    const QStringList &regexList() const { return regexes; }
    const QString &searchPatternOfSubContexts() const { return mSearchPattern; }
    const std::vector<int> &subExpressionIndexes() const { return subExpressionIndex; }
    int subExpressionTotal() const { return subExpressionCount; }
    bool scannerCaseSensitive() const { return mScanner.CaseSensitive(); }

    // ---- properties ----
    // Counts changes of any context's colours or styles, so styling kept from an earlier
    // line is known to be out of date.
    static inline std::atomic<uint64_t> styleGeneration{0};
    Color BackgroundColor() const { return mBackgroundcolor; }
    // Also sets HasBackgroundColor and passes the colour on to the whitespace context.
    void BackgroundColor(Color c);
    bool Bold() const { return mBold; }
    void Bold(bool value) { mBold = value; ++styleGeneration; }
    QString EndRegEx() const;
    // A non-empty pattern the engine rejects throws RegExError.
    void EndRegEx(const QString &pattern);
    const QString &EntryRegEx() const { return mEntryRegex; }
    void EntryRegEx(const QString &pattern) { mEntryRegex = pattern; }
    bool HasBackgroundColor() const { return mHasbackgroundcolor; }
    Color HighlightColor() const { return mForeColor; }
    void HighlightColor(Color c) { mForeColor = c; ++styleGeneration; }
    bool Italic() const { return mItalic; }
    void Italic(bool value) { mItalic = value; ++styleGeneration; }
    const QString &Name() const { return _name; }
    void Name(const QString &name) { _name = name; }
    HighlightContextPtr PlaceholderContextDef() const { return mPlaceholderContextDef; }
    // The first placeholder context set stays; it is appended as the last sub-context here
    // and below.
    void PlaceholderContextDef(const HighlightContextPtr &placeholder);
    const QString &StartRegEx() const { return mStartRegex; }
    void StartRegEx(const QString &pattern) { mStartRegex = pattern; }
    bool Underline() const { return mUnderline; }
    void Underline(bool value) { mUnderline = value; ++styleGeneration; }

    bool isPlaceholder = false;

    // ---- styling ----
    // The pattern the parent finds this context with.
    virtual QString ContextSearchPattern();
    // Styles this context's text: matchText, found by searcher at textOffset in text, lies at
    // charOffset in the line (matchText is empty when the context continues from the
    // previous line). True when the context is still open at the end of text.
    virtual bool Highlight(const QString &text, const QString &matchText, int32_t charOffset, int32_t textOffset,
                           RegEx &searcher,
                           std::vector<StyledRun> &segments, std::vector<TextPlaceholderPtr> &placeholders);
    // Both start and end patterns: text up to the end match, possibly across lines.
    bool isRegion() const;
    // Whether this context and every context below it style their text through the direct
    // scanner: simple patterns only, no region and no placeholder.
    bool directlyStylable() const;
    // What Highlight does for a context that is directly stylable and no region: body is the
    // context's text, a view of the searched text, at charOffset in the line.
    void styleDirectly(QStringView body, int32_t charOffset, std::vector<StyledRun> &segments) const;

    // ---- XML ----
    virtual void appendToXMLNode(XmlTree::OutElement &parent) const;
    // Throws XmlTree::ReadError or RegExError.
    virtual void LoadFromXmlNode(const XmlTree::Node &node);

    // Appends a sub-context (also used by the reader for nested contexts).
    void addSubContext(const HighlightContextPtr &context);
    void addKeyword(const QString &keyword);
    void addRegEx(const QString &pattern);

private:
    friend class HighlightDefinition;
    void fixSubExpressionCount(const QString &pattern);
    QString subContextPattern();
    void appendStyled(int32_t offset, int32_t length, std::vector<StyledRun> &segments) const;
    void appendBody(QStringView body, int32_t charOffset, std::vector<StyledRun> &segments) const;

    QStringList keywords;
    std::atomic<Color> mBackgroundcolor{0};
    std::atomic<bool> mBold{false};
    std::unique_ptr<RegEx> mEndRegex;
    QString mEntryRegex;
    std::atomic<Color> mForeColor{0};
    std::atomic<bool> mHasbackgroundcolor{false};
    std::atomic<bool> mItalic{false};
    HighlightContextPtr mPlaceholderContextDef;
    RegEx mScanner;
    QString mSearchPattern;
    // The sub-contexts' patterns, one alternative each, and the direct scanner made of them.
    QStringList mSubPatterns;
    PatternScanner mDirect;
    QString mStartRegex;
    std::atomic<bool> mUnderline{false};
    QStringList regexes;
    std::vector<HighlightContextPtr> subContexts;
    int subExpressionCount = 0;
    std::vector<int> subExpressionIndex;
    QString _contextPattern;
    QString _name;
    QString _subContextPattern;
};

// The placeholder a match of the placeholder context makes: at charOffset in the line, its
// label the last group the match reports; lineBase is where the searched text starts in the
// line.
void appendPlaceholder(const HighlightContext &placeholder, const QRegularExpressionMatch &match,
                       int32_t charOffset, int32_t lineBase, std::vector<StyledRun> &segments,
                       std::vector<TextPlaceholderPtr> &placeholders);

// Reader helpers shared with the definition: "#RRGGBB" read by dropping the first character
// and taking the rest as hex; a context's colour and style attributes (highlightColor only
// when present unless colorAlways).
Color readColorText(const QString &text);
void readColorsAndStyles(const XmlTree::Node &node, HighlightContext &context, bool colorAlways);

// Names compare without regard to letter case.
bool namesEqual(const QString &a, const QString &b);
