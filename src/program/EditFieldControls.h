#pragma once
// The strip above the program editor: the selection read-out on the left, then the
// current document symbol.

#include "editor/highlight/SymbolsDefinition.h"

#include <QWidget>
#include <optional>

class EditFieldControls : public QWidget {
    Q_OBJECT
public:
    explicit EditFieldControls(QWidget *parent = nullptr);

    QString TextSelectionInfo() const { return mTextselectioninfo; }
    void TextSelectionInfo(const QString &text);
    const std::optional<DocumentSymbol> &currentSymbol() const { return mCurrentsymbol; }
    void currentSymbol(const std::optional<DocumentSymbol> &symbol);
    // The symbol's name, or "<No selected symbol>".
    QString Text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString mTextselectioninfo = QStringLiteral("1:0");
    std::optional<DocumentSymbol> mCurrentsymbol;
};
