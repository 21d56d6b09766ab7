/*
 * Produces a row's export file: FileBytes converts the row's GetData text to Shift_JIS,
 * SuggestedName builds a file name from the row's name, and Write writes the converted bytes,
 * returning false with *error set when either step fails.
 */
#include "library/MotionExport.h"

#include "library/LibraryFile.h"
#include "robotdata/PreferModule.h"

#include <QDir>

namespace MotionExport {

std::optional<QByteArray> FileBytes(const MotionFileClass &item, QString *error)
{
    const QByteArray text = item.GetData();
    return PreferModule::ToShiftJIS(QByteArrayView(text), error);
}

QString SuggestedName(const MotionFileClass &item)
{
    QString name = QString::fromUtf8(item.Name());
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    // NUL characters are replaced with "_" as well.
    name.replace(QChar(0), QLatin1Char('_'));
    return name + QStringLiteral(".TXT");
}

bool Write(const QString &path, const MotionFileClass &item, QString *error)
{
    const std::optional<QByteArray> bytes = FileBytes(item, error);
    // *error was already set by the conversion.
    if (!bytes)
        return false;
    if (!LibraryFile::writeWhole(path, *bytes)) {
        if (error)
            *error = QStringLiteral("The file \u201C%1\u201D could not be written.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

} // namespace MotionExport
