#pragma once
// A plain window standing in for an editor window that is not built yet: its title is
// the window's name, it carries the menu bar and it closes on FileClose.

#include "app/MenuHandler.h"

#include <QMainWindow>

class ScaffoldWindow : public QMainWindow, public MenuHandler {
    Q_OBJECT
public:
    explicit ScaffoldWindow(const QString &name);

    bool menuAction(const QString &item) override;
    bool handlesMenuItem(const QString &item) const override;
};
