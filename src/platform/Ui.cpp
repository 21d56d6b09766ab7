#include "platform/Ui.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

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

namespace Platform {

namespace {
ConfirmHook gConfirmHook;
} // namespace

bool confirm(const QString &text, const QString &actionText, const QString &cancelText, QWidget *parent)
{
    if (gConfirmHook)
        return gConfirmHook(text);
    QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::NoButton, parent);
    QPushButton *action = box.addButton(actionText, QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(cancelText, QMessageBox::RejectRole);
    box.setDefaultButton(action);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() != cancel;
}

void setConfirmHook(ConfirmHook hook)
{
    gConfirmHook = std::move(hook);
}

} // namespace Platform
