#pragma once
// A syntax definition: how the code editor colours one language. A tree of contexts (the
// first always the definition's own whitespace context), the symbol definitions, and the
// block-start, block-end and line-continuation markers used for folding and indentation.
// Read from and written to the syntax definition XML.
//
// Built on the main thread before an editor receives it; afterwards only the contexts'
// colours and styles change. Styling and symbol scans use the definition's search objects,
// so they must not overlap: the editor's lines lock serialises them.

#include "editor/highlight/HighlightContext.h"
#include "editor/highlight/RegEx.h"
#include "editor/highlight/SymbolsDefinition.h"
#include "editor/model/HighlightInterface.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class HighlightDefinition : public IHighlightDefinition {
public:
    HighlightDefinition();
    HighlightDefinition(const HighlightDefinition &) = delete;
    HighlightDefinition &operator=(const HighlightDefinition &) = delete;

    // ---- model ----
    // The top-level contexts without the whitespace context(s).
    std::vector<HighlightContextPtr> Contexts() const;
    bool CaseSensitive() const { return _caseSensitive; }
    void CaseSensitive(bool value);
    Color DefaultColor() const { return _defaultColor; }
    void DefaultColor(Color c) { _defaultColor = c; }
    const QString &Name() const { return _name; }
    void Name(const QString &name) { _name = name; }
    HighlightContextPtr PlaceholderContextDef;

    // ---- styling ----
    HighlightContextPtr Highlight(const QString &text, std::vector<StyledRun> &segments,
                                  std::vector<TextPlaceholderPtr> &placeholders,
                                  const HighlightContextPtr &startContext) override;
    // The same as segment objects; a placeholder appears as its own object.
    HighlightContextPtr Highlight(const QString &text, std::vector<TextSegmentPtr> &segments,
                                  std::vector<TextPlaceholderPtr> &placeholders,
                                  const HighlightContextPtr &startContext);

    // ---- markers and symbols ----
    int32_t IsBlockStart(const QString &text, const QString &stateIn, QString &stateOut) override;
    bool IsBlockEnd(const QString &text, const QString &stateIn, QString &stateOut) override;
    int32_t IsLineContinuation(const QString &text);
    int32_t LineContinuationIndent() const;
    bool SupportsCodeBlocks() const;
    std::shared_ptr<LineSymbolTable> ScanSymbols(const QString &text) override;
    const std::vector<std::shared_ptr<SymbolsDefinition>> &Symbols() const { return mSymbols; }

    // ---- XML ----
    QString ToXML() const;
    // Written whole or not at all: an earlier file survives a failed save (a full disk
    // included), and reason then says why.
    bool SaveAsXml(const QString &path, QString *reason = nullptr) const;
    // Reads the file as UTF-8 text; false when it cannot be read or is not a definition.
    bool LoadFromXml(const QString &path);
    // Adds what the text defines to this definition; false when it is not a definition this
    // reader accepts (what was read before the failure stays).
    bool LoadFromXmlText(const QString &text);
    static QString ColorToText(Color c);

    // ---- for tests and diagnostics ----
    // Off: every line goes through the regular-expression engine, as lines the direct scanner
    // cannot judge always do.
    bool directMatching = true;
    const QString &searchPatternText() const { return searchPattern; }
    const std::vector<int> &subExpressionIndexes() const { return subExpressionIndex; }
    int subExpressionTotal() const { return subExpressionCount; }
    const std::vector<HighlightContextPtr> &subContextList() const { return subContexts; }
    QStringList Keywords() const;

    // Marker tables: a condition (the block state the markers apply in) with its markers in
    // document order; conditions and continuation markers in the order first read.
    struct BlockMarker {
        RegEx pattern;
        double indent = 0;  // block-start markers only
        bool hasNewState = false;
        QString newState;
    };
    using MarkerList = std::vector<std::shared_ptr<BlockMarker>>;
    using MarkerTable = std::vector<std::pair<QString, MarkerList>>;
    using ContinuationTable = std::vector<std::pair<std::shared_ptr<RegEx>, double>>;

private:
    void addContext(const HighlightContextPtr &context);
    void addSymbol(const std::shared_ptr<SymbolsDefinition> &symbol);
    // Makes the direct scanners of the joined patterns once the definition is read.
    void joinedPatternsRead();
    void fixSubExpressionCount(const QString &pattern);
    void fixSymbolCount(const QString &pattern);
    static QString bool2YN(bool value);
    static bool YN2Bool(const QString &text);
    void readRootChild(const XmlTree::Node &child);
    void readMarker(const XmlTree::Node &node, MarkerTable &table, bool withIndent);
    static const MarkerList *markersFor(const MarkerTable &table, const QString &condition);
    static int32_t wholeNumber(double value);

    MarkerTable blockEndDef;
    MarkerTable blockStartDef;
    ContinuationTable lineContinuationDef;
    bool directlyStylable(const QString &text) const;
    void styleScanned(const QString &text, bool caseless, std::vector<StyledRun> &segments);
    RegEx mContextRegex;
    RegEx mSymbolRegex;
    // The top-level contexts' and the symbols' patterns, one alternative each, and the direct
    // scanners made of them.
    QStringList mContextPatterns;
    PatternScanner mContextDirect;
    QStringList mSymbolPatterns;
    PatternScanner mSymbolDirect;
    // The steps of the last line the direct scanner went through: a line typed on is mostly
    // the same text again, and a step whose search looked only at text that did not change
    // finds the same match. Kept under its own lock; a caller that finds it taken scans afresh.
    struct ScanStep {
        qsizetype from = 0;
        qsizetype start = 0;
        qsizetype end = 0;
        int alternative = -1;  // -1: no further match from here
        qsizetype low = 0;
        qsizetype high = 0;
        size_t runsBegin = 0;  // the runs the step made (the gap before its match, then the match's)
        size_t runsEnd = 0;
        // The same step in a line whose text here stands d characters later.
        void moveBy(qsizetype d)
        {
            from += d;
            start += d;
            end += d;
            low += d;
            high += d;
        }
    };
    struct ScanMemo {
        QString text;
        bool caseless = false;
        std::vector<ScanStep> steps;
        std::vector<StyledRun> runs;
        uint64_t styleGeneration = 0;
        Color defaultColor = 0;
    };
    std::mutex mScanMemoLock;
    ScanMemo mScanMemo;
    std::vector<ScanStep> mSpareSteps;
    std::vector<qsizetype> mSpareLowFrom;
    QString searchPattern;
    std::vector<HighlightContextPtr> subContexts;
    int subExpressionCount = 0;
    std::vector<int> subExpressionIndex;
    int symbolCount = 0;
    std::vector<int> symbolIndex;
    QString symbolPattern;
    std::vector<std::shared_ptr<SymbolsDefinition>> mSymbols;
    bool _caseSensitive = false;
    Color _defaultColor = 0;
    QString _name;
};

using HighlightDefinitionPtr = std::shared_ptr<HighlightDefinition>;
