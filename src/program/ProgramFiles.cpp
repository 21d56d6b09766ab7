/*
 * Moves program files and list files between disk and QString, and reports each failure as a
 * translated message through the error out-parameter. Program text is converted by
 * Platform::ShiftJis in both directions. Encoded text and copied bytes are both written by
 * writeBytes through Platform::writeWholeFile. List files take their own route through
 * decodeListText, which prefers UTF-8 and falls back to Shift_JIS.
 */
#include "program/ProgramFiles.h"

#include "platform/ShiftJis.h"
#include "platform/WholeFile.h"
#include "robotdata/QKModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace ProgramFiles {

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("ProgramFiles", text);
}
} // namespace

bool read(const QString &path, QString &text, QString &error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = tr("The program file \"%1\" cannot be read: %2").arg(QFileInfo(path).fileName(), f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    // A successful open does not mean the read succeeded, so the device error is checked again
    // after readAll.
    if (f.error() != QFileDevice::NoError) {
        error = tr("The program file \"%1\" cannot be read: %2").arg(QFileInfo(path).fileName(), f.errorString());
        return false;
    }
    // optionKeyDown may be unset, so it is tested before it is called; while the key is held, the
    // bytes are taken as UTF-8 without a check.
    if (QKModule::optionKeyDown && QKModule::optionKeyDown()) {
        text = QString::fromUtf8(bytes);
        return true;
    }
    qsizetype bad = -1;
    // bad receives the position where decoding failed, which decodeFailure turns into part of the
    // message.
    const std::optional<QString> decoded = Platform::ShiftJis::decode(bytes, &bad);
    if (!decoded) {
        error = tr("The program file \"%1\" is not Shift_JIS text. %2")
                    .arg(QFileInfo(path).fileName(), Platform::ShiftJis::decodeFailure(bytes, bad));
        return false;
    }
    text = *decoded;
    return true;
}

bool writeBytes(const QString &path, const QByteArray &bytes, QString &error)
{
    QString reason;
    if (!Platform::writeWholeFile(path, bytes, &reason)) {
        error = tr("The program file \"%1\" cannot be written: %2").arg(QFileInfo(path).fileName(), reason);
        return false;
    }
    return true;
}

bool write(const QString &path, const QString &text, QString &error)
{
    qsizetype bad = -1;
    const std::optional<QByteArray> bytes = Platform::ShiftJis::encode(text, &bad);
    if (!bytes) {
        error = tr("The program cannot be saved as Shift_JIS text. %1").arg(Platform::ShiftJis::encodeFailure(text, bad));
        return false;
    }
    return writeBytes(path, *bytes, error);
}

bool copy(const QString &from, const QString &to, QString &error)
{
    QFile src(from);
    if (!src.open(QIODevice::ReadOnly)) {
        error = tr("The file \"%1\" cannot be read: %2").arg(QFileInfo(from).fileName(), src.errorString());
        return false;
    }
    const QByteArray bytes = src.readAll();
    if (src.error() != QFileDevice::NoError) {
        error = tr("The file \"%1\" cannot be read: %2").arg(QFileInfo(from).fileName(), src.errorString());
        return false;
    }
    return writeBytes(to, bytes, error);
}

QString newTimeNamedFile(const QString &folder)
{
    const QDir dir(folder);
    // Each pass asks GetTimeName for a name, and the loop ends only once it finds a name that no
    // file in the folder already has.
    for (;;) {
        const QString path = dir.filePath(QKModule::GetTimeName() + QStringLiteral(".TXT"));
        if (!QFileInfo::exists(path))
            return path;
    }
}

std::optional<QString> decodeListText(QByteArrayView bytes)
{
    // UTF-16 text has a NUL byte in every ASCII character, and UTF-8 decoding would accept those
    // bytes, so this test rejects such text first.
    if (bytes.contains('\0'))
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // The stateless decoder sees the whole input in one call, so hasError tells whether every byte
    // was valid UTF-8; pure ASCII text passes here.
    if (!utf8.hasError())
        return text;
    return Platform::ShiftJis::decode(bytes);
}

} // namespace ProgramFiles
