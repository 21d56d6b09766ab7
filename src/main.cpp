#include "board/CMDModule.h"
#include "board/ControllerWindow.h"
#include "board/SerialModule.h"
#include "board/USBNotificationClass.h"
#include "robotdata/PreferModule.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorvane"));
    QApplication::setApplicationVersion(QStringLiteral(ZORVANE_VERSION));

    static USBNotificationClass usbNotify;
    PreferModule::gUsbNotify = &usbNotify;
    CMDModule::Initilize();
    SerialModule::USBNotifyUpdate();

    ControllerWindow *window = ControllerWindow::instance();
    window->show();
    return app.exec();
}
