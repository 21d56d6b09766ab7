// The program editor's own events: the selection read-out in the strip above it, the
// caret-line band, the jump from a label's name to its label line and the line-jump field.

#include "editor/control/CustomEditField.h"
#include "editor/find/PaTrie.h"
#include "editor/model/Graphics.h"
#include "program/EditFieldControls.h"
#include "program/GoBackForwardClass.h"
#include "program/ProgramWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>

namespace {

constexpr Color kCaretLineBack = 0xFFFEE4;
constexpr Color kCaretLineRule = 0xCCCCCC;

// Sees the editor's double-clicks before the editor makes its word selection.
class DoubleClickWatch : public QObject {
public:
    DoubleClickWatch(QObject *parent, std::function<void(Qt::KeyboardModifiers)> onDouble)
        : QObject(parent), mOnDouble(std::move(onDouble))
    {
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick)
            mOnDouble(static_cast<QMouseEvent *>(event)->modifiers());
        return false;
    }

private:
    std::function<void(Qt::KeyboardModifiers)> mOnDouble;
};

// The line without its line end.
QString bareLine(QString line)
{
    while (!line.isEmpty() && (line.endsWith(QLatin1Char('\r')) || line.endsWith(QLatin1Char('\n'))))
        line.chop(1);
    return line;
}

}  // namespace

void ProgramWindow::bindEditorEvents()
{
    connect(mTestField, &CustomEditField::SelChanged, this, &ProgramWindow::TestField_SelChanged);
    connect(mTestField, &CustomEditField::HighlightingComplete, this, &ProgramWindow::TestField_HighlightingComplete);
    mFieldInfo->GetSymbols = [this] { return fieldInfo_GetSymbols(); };
    connect(mFieldInfo, &EditFieldControls::SymbolSelected, this, &ProgramWindow::fieldInfo_SymbolSelected);
    mTestField->events.UseBackgroundColorForLine = [this](int line, Color &colour) {
        if (line == mTestField->CaretLine())
            colour = kCaretLineBack;
        return true;
    };
    connect(mTestField, &CustomEditField::PaintBelowLine, this, [this](int line, Graphics *g, int x, int y, int w, int h) {
        if (!g || line != mTestField->CaretLine())
            return;
        g->setForeColor(kCaretLineRule);
        g->fillRect(x, y + h - 1, w, 1);
        g->fillRect(x, y, w, 1);
    });
    mTestField->installEventFilter(new DoubleClickWatch(this, [this](Qt::KeyboardModifiers mods) {
        if (mods & Qt::AltModifier)
            TestField_DoubleClick();
    }));
    mDoubleClickTimer->setSingleShot(true);
    connect(mDoubleClickTimer, &QTimer::timeout, this, &ProgramWindow::DoubleClickTimer_Action);
    connect(mLineJumpEF, &QLineEdit::returnPressed, this, &ProgramWindow::LineJumpEF_Return);
    connect(mRlb, &QTreeWidget::itemDoubleClicked, this, &ProgramWindow::rlb_DoubleClick);
    // The editor asks these only while its autocomplete switch is on.
    mTestField->events.AutocompleteOptionsForPrefix = [this](const QString &prefix) {
        return TestField_AutocompleteOptionsForPrefix(prefix);
    };
    mTestField->events.ShouldTriggerAutocomplete = &ProgramWindow::TestField_ShouldTriggerAutocomplete;
}

std::shared_ptr<AutocompleteOptions> ProgramWindow::TestField_AutocompleteOptionsForPrefix(const QString &prefix)
{
    auto options = std::make_shared<AutocompleteOptions>();
    options->Prefix = prefix;
    // The words are there from the window's opening on; before it there is nothing to offer.
    if (MyAutocomplete) {
        QString common;
        options->Options = MyAutocomplete->wordsForPrefix(prefix, common);
        options->LongestCommonPrefix = common;
    }
    return options;
}

bool ProgramWindow::TestField_ShouldTriggerAutocomplete(const QString &key, bool hasOptions)
{
    return key == QString(QChar(9)) && hasOptions && !(QGuiApplication::keyboardModifiers() & Qt::AltModifier);
}

void ProgramWindow::rlb_DoubleClick(QTreeWidgetItem *item)
{
    // The first press of a double-click selected the row and went to its line; the second
    // press took the focus back into the list, where typing the fix would go nowhere.
    if (!item)
        return;
    bool ok = false;
    const int32_t line = item->text(0).trimmed().toInt(&ok) - 1;
    if (!ok)
        return;
    if (line >= 0 && line < mTestField->LineCount() && mTestField->CaretLine() != line) {
        if (mGoForward)
            mGoForward->SetLine(line, lastLine);
        mTestField->SelectLine(line, true);
    }
    mTestField->setFocus(Qt::OtherFocusReason);
}

void ProgramWindow::LineJumpEF_Return()
{
    // The field counts lines from 1; an empty field or a line past the end only beeps.
    mTestField->SelectLine(mLineJumpEF->text().toInt() - 1, true);
}

void ProgramWindow::TestField_SelChanged(int line, int column, int length)
{
    QString info = QString::number(line) + QLatin1Char(':') + QString::number(column);
    if (length > 0)
        info += QStringLiteral(" (") + QString::number(length) + QLatin1Char(')');
    mFieldInfo->TextSelectionInfo(info);
    if (line - 1 != lastLine && mTestField->SymbolCount() > 0)
        mFieldInfo->currentSymbol(mTestField->CaretSymbol());
    lastLine = mTestField->LineNumAtCharPos(mTestField->SelStart());
    armRefresh();
}

void ProgramWindow::TestField_HighlightingComplete()
{
    if (mTestField->SymbolCount() == 0)
        mFieldInfo->currentSymbol(std::nullopt);
}

std::optional<std::vector<DocumentSymbol>> ProgramWindow::fieldInfo_GetSymbols()
{
    return mTestField->DocumentSymbols();
}

void ProgramWindow::fieldInfo_SymbolSelected(const DocumentSymbol &symbol)
{
    if (!mGoForward)
        mGoForward = std::make_unique<GoBackForwardClass>(mTestField, mGoBackForwardCnv[0], mGoBackForwardCnv[1]);
    mGoForward->SetPos(symbol.Offset, lastLine);
    mTestField->SelectLine(mTestField->LineNumAtCharPos(symbol.Offset), true);
}

void ProgramWindow::TestField_DoubleClick()
{
    // The editor selects the double-clicked word in its own handling of the click; the
    // timer waits for that selection.
    mDoubleClickTimer->start();
}

void ProgramWindow::DoubleClickTimer_Action()
{
    const QString word = mTestField->SelText();
    if (word.isEmpty()) {
        if (++mDoubleClickCount <= 10)
            mDoubleClickTimer->start();
        else
            mDoubleClickCount = 0;
        return;
    }
    mDoubleClickCount = 0;
    // A label line is ":" and the name alone, whatever ends the line.
    const QString label = QLatin1Char(':') + word;
    const int32_t count = mTestField->LineCount();
    for (int32_t i = 0; i < count; ++i) {
        if (bareLine(mTestField->GetLine(i)).compare(label, Qt::CaseInsensitive) != 0)
            continue;
        const int32_t target = mTestField->CharPosAtLineNum(i) + 1;
        if (!mGoForward)
            mGoForward = std::make_unique<GoBackForwardClass>(mTestField, mGoBackForwardCnv[0], mGoBackForwardCnv[1]);
        mGoForward->SetPos(target + 2, mTestField->LineNumAtCharPos(mTestField->SelStart()));
        mTestField->SelStart(target);
        return;
    }
}
