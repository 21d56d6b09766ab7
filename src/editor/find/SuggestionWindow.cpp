#include "editor/find/SuggestionWindow.h"

#include "editor/control/CustomEditField.h"
#include "editor/model/MessageCenter.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int kRowHeight = 14;
constexpr int kCodeCancel = 1;
constexpr int kCodeOptions = 2;
constexpr int kCodeKey = 3;
constexpr int kCodeSubmit = 4;

// The key as the editor's key handling knows it: one character whose code names the key.
// Empty for keys that type nothing and have no code (modifiers alone, shortcuts).
QString keyString(const QKeyEvent &event)
{
    auto code = [](int c) { return QString(QChar(c)); };
    switch (event.key()) {
    case Qt::Key_Backspace: return code(8);
    case Qt::Key_Delete: return code(127);
    case Qt::Key_Left: return code(28);
    case Qt::Key_Right: return code(29);
    case Qt::Key_Up: return code(30);
    case Qt::Key_Down: return code(31);
    case Qt::Key_PageUp: return code(11);
    case Qt::Key_PageDown: return code(12);
    case Qt::Key_Home: return code(1);
    case Qt::Key_End: return code(4);
    case Qt::Key_Escape: return code(27);
    case Qt::Key_Return: return code(13);
    case Qt::Key_Enter: return code(3);
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return code(9);
    default: break;
    }
    // A shortcut held down with Ctrl is not typing: it must not land in the editor's text.
    if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return {};
    return event.text();
}

int mainScreenHeight()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QScreen *screen = screens.isEmpty() ? QGuiApplication::primaryScreen() : screens.first();
    return screen ? screen->geometry().height() : 0;
}

}  // namespace

// ---------------------------------------------------------------- list

SuggestionList::SuggestionList(SuggestionWindow *window) : QListWidget(window), mWindow(window) {}

void SuggestionList::keyPressEvent(QKeyEvent *event)
{
    const QString key = keyString(*event);
    if (!key.isEmpty() && mWindow->optionList_KeyDown(key)) {
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void SuggestionList::focusOutEvent(QFocusEvent *event)
{
    QListWidget::focusOutEvent(event);
    // The focus also leaves while the window is being destroyed: then it is no longer a
    // suggestion window and is told nothing.
    if (qobject_cast<SuggestionWindow *>(parentWidget()) == mWindow)
        mWindow->optionList_LostFocus();
}

// ---------------------------------------------------------------- window

SuggestionWindow::SuggestionWindow(QWidget *owner) : QWidget(owner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
}

void SuggestionWindow::install()
{
    CustomEditField::SuggestionWindowFactory = &SuggestionWindow::create;
}

SuggestionWindowPtr SuggestionWindow::create(CustomEditField *editor)
{
    // The window deletes itself when its timer closes it; the handle only names it.
    auto *window = new SuggestionWindow(editor ? editor->window() : nullptr);
    return SuggestionWindowPtr(static_cast<SuggestionWindowBase *>(window), [](SuggestionWindowBase *) {});
}

void SuggestionWindow::Layout()
{
    setObjectName(QStringLiteral("SuggestionWindow"));
    setWindowTitle(QString());
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    resize(120, 300);
}

void SuggestionWindow::CreateControls()
{
    mOptionList = new SuggestionList(this);
    mOptionList->setObjectName(QStringLiteral("optionList"));
    QFont small = QApplication::font();
    if (small.pointSizeF() > 0)
        small.setPointSizeF(std::max(6.0, small.pointSizeF() - 2));
    mOptionList->setFont(small);
    mOptionList->setSelectionMode(QAbstractItemView::SingleSelection);
    mOptionList->setUniformItemSizes(true);
    mOptionList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mOptionList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mOptionList->setFrameShape(QFrame::Box);
    // The list fills the window (no layout: a layout would hold the window to the list's
    // minimum size, and one option asks for a box 18 pixels high).
    mOptionList->setGeometry(rect());
    connect(mOptionList, &QListWidget::itemPressed, this,
            [this](QListWidgetItem *item) { optionList_CellClick(mOptionList->row(item)); });

    mTimer1 = new QTimer(this);
    mTimer1->setObjectName(QStringLiteral("Timer1"));
    mTimer1->setSingleShot(true);
    mTimer1->setInterval(10);
    connect(mTimer1, &QTimer::timeout, this, &SuggestionWindow::Timer1_Action);
}

void SuggestionWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    mOptionList->setGeometry(rect());
}

void SuggestionWindow::send(int code, const QVariant &info2)
{
    Message message(messageType(), messageType());
    message.AddInfo(1, code);
    if (info2.isValid())
        message.AddInfo(2, info2);
    MessageCenter::sendMessage(message);
}

AutocompleteOptionsPtr SuggestionWindow::requestOptions()
{
    Message request(messageType(), messageType());
    request.AddInfo(1, kCodeOptions);
    MessageCenter::sendMessage(request);
    return request.Info(3).value<AutocompleteOptionsPtr>();
}

void SuggestionWindow::show(int x, int y)
{
    const AutocompleteOptionsPtr options = requestOptions();
    if (!options || options->Options.isEmpty()) {
        // Nothing to list: end the completion at once, so the editor lets go of this pop-up
        // instead of waiting for it forever.
        cancel(true);
        return;
    }
    loadSuggestions(options->Options);
    int top = y;
    const int screenHeight = mainScreenHeight();
    if (screenHeight < top + height())
        top = screenHeight - height();
    move(x, top);
    QWidget::show();
    activateWindow();
    raise();
    mOptionList->setFocus(Qt::PopupFocusReason);
}

void SuggestionWindow::loadSuggestions(const QStringList &options)
{
    mOptionList->clear();
    const QFontMetrics metrics(font());
    int w = width();
    for (const QString &text : options) {
        auto *item = new QListWidgetItem(text, mOptionList);
        item->setSizeHint(QSize(0, kRowHeight));
        const int measure = metrics.horizontalAdvance(text);
        if (w < measure)
            w = measure + 10;
    }
    if (mOptionList->count() > 0)
        mOptionList->setCurrentRow(0);
    const int h = std::min(mOptionList->count() * kRowHeight + 4, mainScreenHeight() / 2);
    resize(w, h);
}

bool SuggestionWindow::optionList_KeyDown(const QString &key)
{
    switch (key.at(0).unicode()) {
    case 27:   // Escape
    case 8:    // Backspace: ends the completion; the editor's text stays as it is
    case 127:  // forward Delete
        cancel(true);
        return true;
    case 9:    // Tab
    case 13:   // Return
    case 3:    // Enter
    case 32:   // Space: chooses, and no blank is typed
        submit(QString());
        return true;
    case 28:
    case 29:
    case 30:
    case 31:  // arrows: the list moves its selection
        return false;
    default:
        break;
    }
    send(kCodeKey, key);
    const AutocompleteOptionsPtr options = requestOptions();
    if (!options) {
        cancel(true);
        return true;
    }
    loadSuggestions(options->Options);
    if (mOptionList->count() == 0)
        cancel(true);
    return true;
}

void SuggestionWindow::optionList_CellClick(int row)
{
    QListWidgetItem *item = mOptionList->item(row);
    submit(item ? item->text() : QString());
}

void SuggestionWindow::optionList_LostFocus()
{
    cancel(false);
}

void SuggestionWindow::cancel(bool refocus)
{
    if (optionSubmitted)
        return;
    optionSubmitted = true;
    send(kCodeCancel, refocus);
    StartTimer();
}

void SuggestionWindow::submit(const QString &text)
{
    if (optionSubmitted)
        return;
    optionSubmitted = true;
    QString chosen = text;
    if (chosen.isEmpty() && mOptionList->currentItem() && mOptionList->currentItem()->isSelected())
        chosen = mOptionList->currentItem()->text();
    send(kCodeSubmit, chosen);
    StartTimer();
}

void SuggestionWindow::StartTimer()
{
    mTimer1->start();
}

void SuggestionWindow::Timer1_Action()
{
    close();
}
