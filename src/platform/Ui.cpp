#include "platform/Ui.h"

#include <QApplication>
#include <QMessageBox>

namespace Platform {

namespace {
int gBeeps = 0;
MessageHook gMessageHook;
} // namespace

void beep()
{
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
