#include "editor/highlight/TQMBModule.h"

#include "app/Resources.h"
#include "platform/Ui.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace TQMBModule {

std::shared_ptr<HighlightDefinition> gTQMBScriptDef;

namespace {

const QString kInitError = QStringLiteral("Init error defines...");
const QString kReadError = QStringLiteral("Read error defines...");

bool writeDefinitionFile(const QString &path, const QByteArray &definitionText)
{
    if (path.isEmpty())
        return false;
    return Platform::writeWholeFile(path, definitionText);
}

bool fail(const QString &message)
{
    Platform::beep();
    Platform::message(message);
    return false;
}

} // namespace

QString DefinitionFilePath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return {};
    return config + QStringLiteral("/Talvesk Utilities/VORTABIN/QKEditor.xml");
}

bool InstallDefinition(const QByteArray &definitionText)
{
    const QString path = DefinitionFilePath();
    if (!path.isEmpty()) {
        // The folders' results are not checked: writing the file below tells whether
        // there is a place for it.
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (QFileInfo::exists(path))
            QFile::remove(path);
    }
    if (!writeDefinitionFile(path, definitionText)) {
        gTQMBScriptDef.reset();
        return fail(kInitError);
    }

    // Always load what is on disk, never the resource text directly. The global holds the
    // new definition while it is read, but a definition that failed to read is never left
    // in it: the program must not run on half a definition.
    gTQMBScriptDef = std::make_shared<HighlightDefinition>();
    if (!gTQMBScriptDef->LoadFromXml(path)) {
        gTQMBScriptDef.reset();
        return fail(kReadError);
    }
    return true;
}

bool Init()
{
    return InstallDefinition(Resources::TQMBScript());
}

} // namespace TQMBModule
