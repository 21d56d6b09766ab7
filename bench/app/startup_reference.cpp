// The reference for start-up figures: a bare Qt window program that leaves once its one
// window is on screen.

#include "StartupQuit.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QuitWhenExposed quit([](QWidget *) { return true; });
    app.installEventFilter(&quit);
    QMainWindow window;
    window.resize(170, 265);
    window.show();
    return app.exec();
}
