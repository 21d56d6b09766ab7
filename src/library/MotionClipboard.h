#pragma once
// The private clipboard type "MyMO" in which a copied motion travels: UTF-8 text of three
// fields joined by "<-- / -->": the motion's name, "1" (it is a motion) and its motion text
// (each pose line followed by CR LF). A single pose travels as plain text instead.

#include <QByteArray>
#include <QByteArrayView>

class QMimeData;

namespace MotionClipboard {

inline constexpr char kType[] = "MyMO";

struct Payload {
    QByteArray name;
    bool isMotion = false;
    QByteArray data;
};

// The payload's bytes, exactly as they go on the clipboard.
QByteArray Encode(QByteArrayView name, bool isMotion, QByteArrayView motionText);
// The three fields of a payload; a field the payload lacks is empty.
Payload Decode(QByteArrayView bytes);

// Whether the data carries a "MyMO" item.
bool HasMotion(const QMimeData *data);

} // namespace MotionClipboard
