#include "editor/highlight/TQMBModule.h"

#include "app/Resources.h"
#include "platform/Ui.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

namespace TQMBModule {

std::shared_ptr<HighlightDefinition> gTQMBScriptDef;

namespace {

const QString kInitError = QStringLiteral("Init error defines...");
const QString kReadError = QStringLiteral("Read error defines...");

// True when the file already holds exactly this text: then it is not written again, so a
// start needs no write access to the configuration folder and no free space on its disk.
bool holdsText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) || file.size() != text.size())
        return false;
    return file.readAll() == text;
}

bool writeDefinitionFile(const QString &path, const QByteArray &text, QString *reason)
{
    // The save file refuses to replace a copy that is not writable (made read-only by hand
    // or by a restore), though the folder would let it. The file is the program's own, so
    // it gets its owner's write permission first, and its old mode back if the write fails.
    const QFileInfo old(path);
    const bool madeWritable = old.isFile() && !old.isWritable()
                              && QFile::setPermissions(path, old.permissions() | QFileDevice::WriteOwner);
    if (Platform::writeWholeFile(path, text, reason))
        return true;
    if (madeWritable)
        QFile::setPermissions(path, old.permissions());
    return false;
}

bool fail(const QString &message)
{
    gTQMBScriptDef.reset();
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
    QString reason;
    bool onDisk = false;
    if (path.isEmpty()) {
        reason = QStringLiteral("no configuration folder");
    } else {
        // The folders' results are not checked: writing the file below tells whether
        // there is a place for it.
        QDir().mkpath(QFileInfo(path).absolutePath());
        onDisk = holdsText(path, definitionText) || writeDefinitionFile(path, definitionText, &reason);
    }

    // The global holds the new definition while it is read, but a definition that failed
    // to read is never left in it: the program must not run on half a definition.
    gTQMBScriptDef = std::make_shared<HighlightDefinition>();
    if (onDisk) {
        // What is on disk is what is loaded, so the file and the definition in memory
        // hold the same text.
        if (!gTQMBScriptDef->LoadFromXml(path))
            return fail(kReadError);
        return true;
    }

    // No file could be written (a read-only or full configuration folder): nothing the
    // user made is lost, as nothing else reads that file, so the program runs on the
    // shipped text itself.
    const QString where = QDir::toNativeSeparators(path.isEmpty() ? QStringLiteral("QKEditor.xml") : path);
    if (!gTQMBScriptDef->LoadFromXmlText(QString::fromUtf8(definitionText)))
        return fail(kInitError + QStringLiteral("\n\n") + where + QStringLiteral(": ") + reason);
    std::fprintf(stderr, "%s: %s; the syntax definition shipped with the program is used as it is.\n",
                 qPrintable(where), qPrintable(reason));
    return true;
}

bool Init()
{
    return InstallDefinition(Resources::TQMBScript());
}

} // namespace TQMBModule
