#include "platform/MediaKit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <memory>

namespace {

struct Loaded {
    // Never unloaded: the kit's objects and code must outlive every caller, static ones
    // included. Held here rather than dropped so that a leak check sees it is still in use.
    QLibrary *library = nullptr;
    MediaKit *kit = nullptr;
    QString error;
};

// Beside the program in an installed tree and in the build tree alike: bin/, tests/ and
// bench/ each sit next to lib/. ZORVANE_MEDIA_MODULE names another file.
QString modulePath()
{
    const QString chosen = qEnvironmentVariable("ZORVANE_MEDIA_MODULE");
    if (!chosen.isEmpty())
        return chosen;
    // From /proc so that it works before (or without) a QCoreApplication.
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return QDir::cleanPath(QFileInfo(exe).absolutePath() + QStringLiteral("/../lib/") + QStringLiteral(ZORVANE_MEDIA_FILE));
}

Loaded load()
{
    Loaded loaded;
    const QString failed = QStringLiteral("The sound and speech libraries could not be loaded: %1");
    const QString path = modulePath();
    // QLibrary would go on to try other names and report the last one, which only confuses.
    if (!QFileInfo::exists(path)) {
        loaded.error = failed.arg(QStringLiteral("%1 is missing.").arg(QDir::toNativeSeparators(path)));
        return loaded;
    }
    auto library = std::make_unique<QLibrary>(path);
    if (!library->load()) {
        loaded.error = failed.arg(library->errorString());
        return loaded;
    }
    const auto make = reinterpret_cast<MediaKitFactory>(library->resolve(ZORVANE_MEDIA_FACTORY));
    if (!make) {
        loaded.error = failed.arg(library->errorString());
        return loaded;
    }
    loaded.library = library.release();
    loaded.kit = make();
    if (!loaded.kit)
        loaded.error = failed.arg(QStringLiteral("the module gave nothing"));
    return loaded;
}

} // namespace

MediaKit *MediaKit::get(QString *error)
{
    static const Loaded loaded = load();
    if (!loaded.kit && error)
        *error = loaded.error;
    return loaded.kit;
}
