/*
 * Sends beeps, messages and caution questions to hooks when tests set them, otherwise to the
 * system beep or a modal QMessageBox. tellUnsaved keeps only the files takeUntold returns, queues
 * a notice and drains the queue in one loop guarded by gTelling, because a modal box runs an event
 * loop in which another save can fail and call it again. confirmCloseUnsaved builds the same list
 * of files but asks whether to close. oneLine and keepOneLine turn line breaks and control
 * characters into blanks for single-line fields.
 */
#include "platform/Ui.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QtGlobal>

namespace Platform {

namespace {
int gBeeps = 0;
MessageHook gMessageHook;
} // namespace

void beep()
{
    // Counted before the sound, so tests see the beep even where the system makes none.
    ++gBeeps;
    QApplication::beep();
}

int beepCount()
{
    return gBeeps;
}

void message(const QString &text, QWidget *parent)
{
    if (gMessageHook) {
        gMessageHook(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent);
    box.exec();
}

void setMessageHook(MessageHook hook)
{
    gMessageHook = std::move(hook);
}

} // namespace Platform

namespace Platform {

namespace {
ConfirmHook gConfirmHook;
} // namespace

bool confirm(const QString &text, const QString &actionText, const QString &cancelText, QWidget *parent,
             bool cancelIsDefault)
{
    if (gConfirmHook)
        return gConfirmHook(text);
    QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::NoButton, parent);
    QPushButton *action = box.addButton(actionText, QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(cancelText, QMessageBox::RejectRole);
    box.setDefaultButton(cancelIsDefault ? cancel : action);
    box.setEscapeButton(cancel);
    box.exec();
    // Escape is mapped to the cancel button, so it returns false just like Cancel.
    return box.clickedButton() != cancel;
}

void setConfirmHook(ConfirmHook hook)
{
    gConfirmHook = std::move(hook);
}

} // namespace Platform

namespace Platform {

namespace {
// With seven files, five are named and the text ends "... and 2 more files."
constexpr qsizetype kFilesNamed = 5;  // a longer list ends in a count

struct Notice {
    QString text;
    // A QPointer turns null if the widget is deleted while the notice waits, and the box then
    // opens without a parent.
    QPointer<QWidget> parent;
};
QList<Notice> gNotices;
bool gTelling = false;

// "<what> could not be saved.", each file with the system's reason, then the closing words.
QString unsavedText(const QString &what, const QList<UnsavedFile> &files, const QString &closing)
{
    QString text = QStringLiteral("%1 could not be saved.\n").arg(what);
    for (qsizetype i = 0; i < files.size() && i < kFilesNamed; ++i) {
        const UnsavedFile &file = files[i];
        const QString reason = file.reason.isEmpty() ? QStringLiteral("unknown error") : file.reason;
        text += QStringLiteral("\n\u201C%1\u201D: %2").arg(QDir::toNativeSeparators(file.path), reason);
    }
    if (files.size() > kFilesNamed)
        text += QStringLiteral("\n... and %1 more files.").arg(files.size() - kFilesNamed);
    return text + QStringLiteral("\n\n") + closing;
}
} // namespace

void tellUnsaved(const QString &what, const QList<UnsavedFile> &files, QWidget *parent)
{
    const QList<UnsavedFile> fresh = takeUntold(files);
    if (fresh.isEmpty())
        return;
    gNotices.append({unsavedText(what, fresh,
                                 QStringLiteral("What you changed stays in the program while it runs, and saving is "
                                                "tried again at your next change.")),
                     parent});
    // A failure met while a message is up (its event loop runs the timers that save) joins
    // the queue instead of opening a box over the box.
    if (gTelling)
        return;
    gTelling = true;
    // takeFirst on each turn lets notices appended during message() show in later turns of this
    // same loop.
    while (!gNotices.isEmpty()) {
        const Notice notice = gNotices.takeFirst();
        // With no hook and no QApplication (a run with only a QCoreApplication), no box can open,
        // so the text goes to the warning log.
        if (!gMessageHook && !qobject_cast<QApplication *>(QCoreApplication::instance())) {
            qWarning("%s", qUtf8Printable(notice.text));  // no window system to show it
            continue;
        }
        message(notice.text, notice.parent);
    }
    gTelling = false;
}

} // namespace Platform

namespace Platform {

bool confirmCloseUnsaved(const QString &what, const QList<UnsavedFile> &files, QWidget *parent)
{
    // Its result is dropped: only the marking matters here, and the message below names every file
    // passed, told before or not.
    takeUntold(files);  // told now
    const QString text = unsavedText(what, files,
                                     QStringLiteral("If the window closes now, what was not saved is lost."));
    return confirm(text, QStringLiteral("Close Anyway"), QStringLiteral("Cancel"), parent, true);
}

} // namespace Platform

namespace Platform {

QString oneLine(const QString &text)
{
    QString s = text;
    // CR LF is replaced first so that a Windows line break becomes one blank, not two; a lone CR
    // or LF is then caught by the loop below.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : s) {
        if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    }
    return s;
}

void keepOneLine(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString &text) {
        const QString clean = oneLine(text);
        if (clean == text)
            return;
        // The caret goes to the cleaned length of the text before it: "ab" + CR LF with the caret
        // after the LF gives "ab " and caret 3. setText fires textChanged again, but the text is
        // then already clean and the handler returns.
        const int caret = int(oneLine(text.left(edit->cursorPosition())).size());
        edit->setText(clean);
        edit->setCursorPosition(caret);
    });
}

} // namespace Platform
