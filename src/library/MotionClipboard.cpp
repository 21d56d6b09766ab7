/*
 * Turns a copied motion into the bytes of the "MyMO" clipboard item and back, and tells whether
 * mime data carries one.
 */
#include "library/MotionClipboard.h"

#include "library/PoseLine.h"
#include "robotdata/PreferModule.h"

#include <QMimeData>

namespace MotionClipboard {

QByteArray Encode(QByteArrayView name, bool isMotion, QByteArrayView motionText)
{
    return PoseLine::joinFields({name.toByteArray(), PreferModule::ToStr(isMotion), motionText.toByteArray()});
}

Payload Decode(QByteArrayView bytes)
{
    const QList<QByteArray> fields = PoseLine::splitFields(bytes);
    // value() yields an empty field past the end, so a short payload still decodes.
    return {fields.value(0), PreferModule::ToBool(fields.value(1)), fields.value(2)};
}

bool HasMotion(const QMimeData *data)
{
    // Null data counts as carrying no motion.
    return data && data->hasFormat(QString::fromLatin1(kType));
}

} // namespace MotionClipboard
