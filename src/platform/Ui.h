#pragma once
// The system beep and simple message boxes, with seams for headless tests.

#include "platform/WholeFile.h"

#include <QList>
#include <QString>
#include <functional>

class QLineEdit;
class QWidget;

namespace Platform {

void beep();
int beepCount();          // beeps since start, so tests can tell "one beep" from none

// Shows a modal message. Tests replace the box with a hook that records the text.
void message(const QString &text, QWidget *parent = nullptr);
using MessageHook = std::function<void(const QString &)>;
void setMessageHook(MessageHook hook);

// A name or note typed for one line of a file: each line break (CR LF, CR or LF) and every
// other control character (below U+0020: NUL, tab, ...) becomes a blank, so that the line
// neither breaks nor makes the file's reader take it for damaged.
QString oneLine(const QString &text);
// Keeps what is typed or pasted into the line edit on one line at once, as it will be
// written (see oneLine), the caret after what it followed.
void keepOneLine(QLineEdit *edit);

} // namespace Platform

namespace Platform {

// A caution question with an action button and a cancel button; true unless cancelled.
// Return presses the action button, or Cancel where the action would lose the user's work.
bool confirm(const QString &text, const QString &actionText, const QString &cancelText,
             QWidget *parent = nullptr, bool cancelIsDefault = false);
using ConfirmHook = std::function<bool(const QString &)>;
void setConfirmHook(ConfirmHook hook);

} // namespace Platform

namespace Platform {

// Tells the user in one message that these files of `what` ("The settings", ...) could not
// be saved, naming each file and the system's reason, and that what they changed stays in
// the program for the next try. Files already told about and not saved since are left out,
// and nothing shows when none is left. A failure while the message is up waits for it and
// follows in one message of its own.
void tellUnsaved(const QString &what, const QList<UnsavedFile> &files, QWidget *parent = nullptr);

} // namespace Platform

namespace Platform {

// Asked when a window is about to close with these files of `what` not saved: names each
// file and the system's reason and says what closing loses. True for "Close Anyway", false
// for Cancel (the default). The files count as told afterwards.
bool confirmCloseUnsaved(const QString &what, const QList<UnsavedFile> &files, QWidget *parent = nullptr);

} // namespace Platform
