/*
 * A main window whose object name, title and centred label are all its name, with the shared menu
 * bar installed; of all menu items it acts on FileClose alone, by closing.
 */
#include "app/ScaffoldWindow.h"

#include "app/MenuBar1.h"

#include <QLabel>
#include <QMenuBar>

ScaffoldWindow::ScaffoldWindow(const QString &name)
{
    setObjectName(name);
    setWindowTitle(name);
    MenuBar1::instance()->installOn(menuBar());
    auto *label = new QLabel(name, this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    resize(360, 240);
}

bool ScaffoldWindow::menuAction(const QString &item)
{
    if (item == QLatin1String("FileClose")) {
        close();
        return true;
    }
    return false;
}

bool ScaffoldWindow::handlesMenuItem(const QString &item) const
{
    // Must name exactly the items menuAction acts on.
    return item == QLatin1String("FileClose");
}
