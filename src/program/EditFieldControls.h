#pragma once
// The strip above the program editor: the selection read-out on the left, then the
// current document symbol with the picture of its type and a pop-up arrow. A press on the
// symbol area opens a menu of every symbol of the document in text order; choosing one
// makes it the current symbol and tells the owner, which moves the editor there.

#include "editor/highlight/SymbolsDefinition.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QMenu;

class EditFieldControls : public QWidget {
    Q_OBJECT
public:
    using SymbolList = std::optional<std::vector<DocumentSymbol>>;

    explicit EditFieldControls(QWidget *parent = nullptr);

    QString TextSelectionInfo() const { return mTextselectioninfo; }
    void TextSelectionInfo(const QString &text);
    const std::optional<DocumentSymbol> &currentSymbol() const { return mCurrentsymbol; }
    void currentSymbol(const std::optional<DocumentSymbol> &symbol);
    // The symbol's name, or "<No selected symbol>".
    QString Text() const;

    // The owner's list of the document's symbols; without it, or when it gives none, a
    // press on the symbol area shows nothing.
    std::function<SymbolList()> GetSymbols;

    // The type picture: 11 x 11, filled with the type's colour, its first character in white.
    static QImage ImageForSymbol(const QString &type);

    // Widths of the selection area and the symbol area as the last paint laid them out;
    // 0 before the first paint.
    int selectionInfoWidth() const { return SelectionInfoWidth; }
    int symbolsWidth() const { return SymbolsWidth; }

    // Shows the symbol menu at the symbol area and carries out the choice. False when there
    // were no symbols to show.
    bool showSymbolMenu();

    using QWidget::repaint;

signals:
    void SymbolSelected(const DocumentSymbol &symbol);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // Draws the strip and lays out the two areas the mouse handler tests.
    void repaint(QPainter &g);

    QString mTextselectioninfo = QStringLiteral("1:0");
    std::optional<DocumentSymbol> mCurrentsymbol;
    int SelectionInfoWidth = 0;
    int SymbolsWidth = 0;
};
