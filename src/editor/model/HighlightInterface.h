#pragma once
// What the text model needs of a syntax definition, as an interface: the syntax
// highlighting library implements it. Contexts and symbols are opaque here: lines hold them
// and compare contexts by identity, never reading a field.

#include "editor/model/DataRange.h"

#include <QMap>
#include <QString>
#include <memory>
#include <vector>

class HighlightContext;
class DocumentSymbol;

using HighlightContextPtr = std::shared_ptr<HighlightContext>;
// Document symbols of one line by name; offsets relative to the line start.
using LineSymbolTable = QMap<QString, std::shared_ptr<DocumentSymbol>>;

class IHighlightDefinition {
public:
    virtual ~IHighlightDefinition() = default;

    // Styles one line: appends runs covering text in order (spaces, tabs and line ends as
    // their own runs), a placeholder as a run of its kind and its object to placeholders;
    // returns the context still open at the end of text (one of the definition's own
    // objects) or nullptr.
    virtual HighlightContextPtr Highlight(const QString &text, std::vector<StyledRun> &segments,
                                          std::vector<TextPlaceholderPtr> &placeholders,
                                          const HighlightContextPtr &startContext) = 0;
    // The symbols found in text, or nullptr when there are none.
    virtual std::shared_ptr<LineSymbolTable> ScanSymbols(const QString &text) = 0;
    // Sets stateOut to stateIn, then to the new state of the first matching block-start
    // marker for stateIn; returns its indent, 0 when none matches.
    virtual int32_t IsBlockStart(const QString &text, const QString &stateIn, QString &stateOut) = 0;
    virtual bool IsBlockEnd(const QString &text, const QString &stateIn, QString &stateOut) = 0;
};
