#pragma once
// The syntax colour dialog: the contexts of one definition as a tree, each with its text and
// background colour swatches (a click opens the colour chooser) and its bold, italic and
// underline check boxes. Every change is written at once into the definition's contexts;
// closing undoes nothing. Save writes the definition to a file the user chooses.

#include "editor/highlight/HighlightDefinition.h"

#include <QDialog>
#include <QTimer>
#include <memory>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class SyntaxColors : public QDialog {
    Q_OBJECT
public:
    explicit SyntaxColors(QWidget *parent = nullptr);

    // Lists the definition, runs the dialog and returns whether any colour or style was
    // changed.
    bool show(const std::shared_ptr<HighlightDefinition> &definition);

    // show() without running the dialog: lists and titles it (tests drive the rest).
    void prepare(const std::shared_ptr<HighlightDefinition> &definition);
    bool changed() const { return result; }

    QTreeWidget *definitionColors() const { return mList; }
    QPushButton *btnOk() const { return mOk; }
    QPushButton *btnSave() const { return mSave; }
    QTimer *sizeTimer() { return &mSizeTimer; }
    // The context a row stands for.
    static HighlightContextPtr contextOf(const QTreeWidgetItem *item);

protected:
    void ShowContexts(const std::vector<HighlightContextPtr> &contexts, bool includePlaceholders);
    void showDefinition();
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void definitionColors_ExpandRow(QTreeWidgetItem *item);
    void definitionColors_CollapseRow(QTreeWidgetItem *item);
    void definitionColors_CellClick(QTreeWidgetItem *item, int column);
    void definitionColors_CellAction(QTreeWidgetItem *item, int column);
    void btnOk_Action();
    void btnSave_Action();
    void sizeTimer_Action();
    void fitHeight();
    void placeControls();
    int rowCount() const;

    std::shared_ptr<HighlightDefinition> definition;
    bool result = false;
    QTreeWidget *mList = nullptr;
    QPushButton *mOk = nullptr;
    QPushButton *mSave = nullptr;
    QTimer mSizeTimer;
    QTreeWidgetItem *mExpanding = nullptr;  // the row whose children are being listed
    bool mFilling = false;                  // check boxes set by the listing raise nothing
};
