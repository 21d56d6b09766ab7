// The source pane's tools: the quick search into the result list, commenting the caret's line,
// bookmarks set from the gutter, printing the program and copying the selection as HTML.

#include "program/ProgramWindow.h"

#include "app/App.h"
#include "app/LocalizeModule.h"
#include "app/MyPicBtnClass.h"
#include "editor/control/CustomEditField.h"
#include "editor/control/CustomEditFieldPrinter.h"
#include "editor/control/StyledTextToHTML.h"
#include "editor/find/FindWindow.h"
#include "platform/Ui.h"
#include "robotdata/PreferModule.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QTreeWidget>

namespace {

// LabelPress is an event filter that runs its action on each left-button press. It returns the
// base filter's result, so the press still reaches the watched object. It is owned by its parent.
class LabelPress : public QObject {
public:
    LabelPress(QObject *parent, std::function<void()> action) : QObject(parent), mAction(std::move(action)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            mAction();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> mAction;
};

} // namespace

const QStringList &ProgramWindow::searchWords()
{
    // The fixed list of instruction words offered in the search box is built once on first use.
    static const QStringList words{"CALL",       "FJUMP",      "GETSVSTATUS", "HOMEPOS", "HOMESET", "INPUTADC", "INPUTD",
                                   "IRTX",       "JUMP",       "JUMPIF",      "MOTIONCALL", "MOTORSPEED", "MOVE", "POWER",
                                   "RETURN",     "SDREAD",     "SDWRITE",     "SOUND",   "SVREAD",  "TORQUESET", "WAIT"};
    return words;
}

void ProgramWindow::bindSourceTools()
{
    mSearchBox->addItems(searchWords());
    // The search box starts with its words listed but none selected and the edit text empty.
    mSearchBox->setCurrentIndex(-1);
    mSearchBox->setEditText(QString());
    connect(mSearchBox, &QComboBox::editTextChanged, this, &ProgramWindow::SearchBox_TextChanged);
    connect(mSearchStartTimer, &QTimer::timeout, this, &ProgramWindow::SearchBoxTextChange);
    connect(mFindClearCnv, &MyPicBtnClass::Action, this, &ProgramWindow::FindClearCnv_Action);
    connect(mFindCnv, &MyPicBtnClass::Action, this, [] { FindWindow::instance()->show(); });
    connect(mCommentCnvCom, &MyPicBtnClass::Action, this, [this] { CommentUncomment(true); });
    connect(mCommentCnvUn, &MyPicBtnClass::Action, this, [this] { CommentUncomment(false); });
    mCommentST->setCursor(Qt::PointingHandCursor);
    // A press on the label comments the line while the comment button is visible and uncomments it
    // otherwise. Presses are ignored while the label is disabled.
    mCommentST->installEventFilter(new LabelPress(mCommentST, [this] {
        if (mCommentST->isEnabled())
            CommentUncomment(mCommentCnvCom->isVisible());
    }));
    // A gutter click in the leftmost 10 pixels toggles the bookmark on the caret's line; the
    // clicked line argument is not used.
    connect(mTestField, &CustomEditField::GutterClicked, this, [this](int, int x, int) {
        if (x < 10)
            toggleBookmark();
    });
    mTestField->events.ConstructContextualMenu = [this](QMenu *base, int, int) {
        return TestField_ConstructContextualMenu(base);
    };
    connect(mBookmarks, &QListWidget::currentRowChanged, this, &ProgramWindow::bookmarks_Change);
}

// ---------------------------------------------------------------- quick search

void ProgramWindow::SearchBox_TextChanged()
{
    // Every edit restarts the timer, so the search runs from its timeout after the last change,
    // not once per keystroke.
    mSearchStartTimer->start();
    mFindClearCnv->SetEnable(!mSearchBox->currentText().isEmpty());
}

void ProgramWindow::SearchBoxTextChange()
{
    // The list is relabelled and cleared even for an empty word, which leaves it empty.
    mRlb->headerItem()->setText(1, LocalizeModule::kContents());
    {
        const QSignalBlocker block(mRlb);
        mRlb->clear();
    }
    const QString word = mSearchBox->currentText();
    if (word.isEmpty())
        return;
    const QString text = mTestField->Text();
    const QSignalBlocker block(mRlb);
    // Every occurrence counts, overlapping ones too, whatever the letter case.
    for (qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(word, at + 1, Qt::CaseInsensitive)) {
        const int32_t line = mTestField->LineNumAtCharPos(int32_t(at));
        auto *item = new QTreeWidgetItem(mRlb);
        // Lines are shown one-based so that rlb_Change can jump to them.
        item->setText(0, QString::number(line + 1));
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        QString shown = mTestField->GetLine(line);
        while (shown.endsWith(QLatin1Char('\n')) || shown.endsWith(QLatin1Char('\r')))
            shown.chop(1);
        item->setText(1, shown);
    }
}

void ProgramWindow::FindClearCnv_Action()
{
    // Setting the text emits editTextChanged, so the usual timer path clears the result list.
    mSearchBox->setEditText(QString());
    mFindClearCnv->SetEnable(false);
}

// ---------------------------------------------------------------- comments

void ProgramWindow::CommentUncomment(bool comment)
{
    // The line must still exist (an undo may have removed it), and uncommenting takes away
    // only a ";" that is there now.
    if (lastLine < 0 || lastLine >= mTestField->LineCount()) {
        Platform::beep();
        return;
    }
    // Commenting inserts ";" at the start of the line, and uncommenting removes that one
    // character.
    const int32_t at = mTestField->CharPosAtLineNum(lastLine);
    if (at < 0) {
        Platform::beep();
        return;
    }
    if (comment) {
        mTestField->Insert(at, QStringLiteral(";"));
    } else {
        if (!mTestField->GetLine(lastLine).startsWith(QLatin1Char(';'))) {
            Platform::beep();
            return;
        }
        mTestField->private_remove(at, 1, true);
    }
    // Both edits end in a refresh; the early returns only beep.
    armRefresh();
}

// ---------------------------------------------------------------- bookmarks

void ProgramWindow::toggleBookmark()
{
    const int32_t line = mTestField->CaretLine();
    if (mTestField->LineHasBookmark(line))
        mTestField->ClearBookmark(line);
    else
        mTestField->AddBookmark(line);
    // The list widget is rebuilt from the editor after every toggle.
    reloadBookmarks();
}

void ProgramWindow::bookmarks_Change(int row)
{
    // Rows outside the stored indexes, including -1 when the list is cleared, are ignored.
    if (row >= 0 && size_t(row) < bookmarkIndexes.size())
        mTestField->SelectLine(bookmarkIndexes[size_t(row)], true);
}

void ProgramWindow::reloadBookmarks()
{
    mBookmarks->clear();
    // bookmarkIndexes is kept parallel to the list rows, so row i selects bookmarkIndexes[i].
    bookmarkIndexes = mTestField->BookmarkList();
    for (int32_t index : bookmarkIndexes)
        mBookmarks->addItem(QStringLiteral("Lineindex: ") + QString::number(index));
}

// ---------------------------------------------------------------- printing and HTML

int ProgramWindow::printTo(QPrinter &printer)
{
    // Each pass of the loop lays out one page from the range's offset. Pages before the first
    // requested page are laid out with draw false, so the requested pages begin at the right line.
    // The return value counts drawn pages only.
    QPainter painter;
    if (!painter.begin(&printer)) {
        showError(QStringLiteral("The printout could not be started: the printer or the PDF file is not available."));
        return 0;
    }
    std::unique_ptr<CustomEditFieldPrinter> fieldPrinter = mTestField->CustomEditFieldPrinter(painter);
    fieldPrinter->SetTextSize(PreferModule::gProgEditPrintSize);
    const int32_t last = std::max(0, mTestField->LineCount() - 1);
    // The printable rectangle is moved to the origin, so pages are drawn in painter coordinates
    // starting at 0, 0.
    const QRect block = printer.pageLayout().paintRectPixels(printer.resolution()).translated(
        -printer.pageLayout().paintRectPixels(printer.resolution()).topLeft());
    // A page range of 0 to 0 means every page.
    const int first = printer.fromPage() > 0 ? printer.fromPage() : 1;
    const int lastPage = printer.toPage() > 0 ? printer.toPage() : std::numeric_limits<int>::max();
    const bool numbers = mTestField->DisplayLineNumbers();
    DataRange range(0, last);
    int page = 1;
    int drawn = 0;
    const QPointer<ProgramWindow> self(this);
    for (;;) {
        const bool draw = first <= page && page <= lastPage;
        // New pages are started only between drawn pages. With a range of 2 to 3, page 1 is laid
        // out unseen, page 2 prints on the first sheet, and page 3 prints after one newPage; the
        // method returns 2.
        if (draw && drawn > 0)
            printer.newPage();
        const int32_t k = fieldPrinter->DrawBlock(draw, block.left(), block.top(), block.width(), block.height(), &range,
                                                  true, numbers);
        drawn += draw ? 1 : 0;
        ++page;
        // Done when the text is used up, after the last page asked for, or when the page
        // made no progress (nothing can be laid out).
        if (k >= last || page > lastPage || k < range.Offset())
            break;
        range.Offset(k + 1);
        range.Length(last - (k + 1));
        App::DoEvents(-1);
        if (!self)
            return drawn;
    }
    painter.end();
    return drawn;
}

void ProgramWindow::applyPageSetup(QPrinter &printer) const
{
    // The setup string needs exactly six ";"-separated fields: a page size id, an orientation, and
    // left, top, right and bottom margins in points. Any other count leaves the printer's
    // defaults.
    const QStringList f = PrinterSetupString.split(QLatin1Char(';'));
    if (f.size() != 6)
        return;
    const QPageLayout layout(QPageSize(QPageSize::PageSizeId(f[0].toInt())), QPageLayout::Orientation(f[1].toInt()),
                             QMarginsF(f[2].toDouble(), f[3].toDouble(), f[4].toDouble(), f[5].toDouble()),
                             QPageLayout::Point);
    printer.setPageLayout(layout);
}

void ProgramWindow::print()
{
    QPrinter printer;
    applyPageSetup(printer);
    QPrintDialog dialog(&printer, nullptr);
    // The page range option lets the user set fromPage and toPage, which printTo reads.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printTo(printer);
}

void ProgramWindow::DoCopyAsHTML()
{
    // Nothing selected: the clipboard keeps what it holds.
    if (mTestField->SelLength() <= 0)
        return;
    StyledTextToHTML::StyledText styled;
    StyledTextToHTML::StyleRun run;
    run.Text = mTestField->SelText();
    run.Font = QApplication::font().family();
    // A font given in pixels reports a point size of -1, so 12 is used in that case.
    run.Size = QApplication::font().pointSizeF() > 0 ? QApplication::font().pointSizeF() : 12;
    styled.push_back(run);
    // The whole selection is copied as one run in the application font, with no per-word styling.
    QApplication::clipboard()->setText(StyledTextToHTML::ToHTML(&styled));
}
