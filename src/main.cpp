#include "app/Startup.h"

#include <QApplication>

#if defined(__SANITIZE_ADDRESS__)
// In the sanitizer build: Qt and the system libraries keep caches for the whole run, and a
// few objects live until exit on purpose, so leaks at exit are not reported.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}
#endif

int main(int argc, char *argv[])
{
    // Windows are placed where they belong only where the program may place them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorvane"));
    QApplication::setApplicationVersion(QStringLiteral(ZORVANE_VERSION));
    return Startup::run(app);
}
