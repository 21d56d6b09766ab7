/*
 * Converts one window's frame between text, the stored integers and the live widget. ReadPos
 * parses the fields and WritePos joins them back, while GetPos records a widget's geometry and
 * SetPos applies the stored values after CheckTopLeft pulls the corner onto the desktop. The
 * screens and the Alt state are read through the static providers, which default to the real
 * desktop and keyboard.
 */
#include "app/WinPosClass.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

// Fields are both joined and split on this exact string, so stored text must use it between
// fields.
const QString kSeparator = QStringLiteral("<-- / -->");

QList<QRect> desktopScreens()
{
    QList<QRect> rects;
    const auto screens = QGuiApplication::screens();
    for (const QScreen *s : screens)
        rects.append(s->geometry());
    return rects;
}

bool altHeld()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

// The number at the start of a field, 0 when there is none ("12abc" is 12).
int32_t leadingNumber(const QString &field)
{
    // Accepts a sign and a decimal part; the value is truncated toward zero, so " 12.9px" reads 12
    // and "-3.7" reads -3, and huge values are first clamped to the int32_t range.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)"));
    const QRegularExpressionMatch m = number.match(field);
    if (!m.hasMatch())
        return 0;
    const double value = m.captured(0).trimmed().toDouble();
    return int32_t(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

std::function<QList<QRect>()> WinPosClass::screensProvider = desktopScreens;
std::function<bool()> WinPosClass::altHeldProvider = altHeld;

void WinPosClass::GetPos(const QWidget *window)
{
    const QRect frame = window->geometry();
    // Same test as isValid: a frame at left or top 0 is not recorded, and the earlier values stay.
    if (frame.left() != 0 && frame.top() != 0 && frame.width() > 0 && frame.height() > 0) {
        mLeft = frame.left();
        mTop = frame.top();
        mWidth = frame.width();
        mHeight = frame.height();
    }
}

void WinPosClass::SetPos(QWidget *window, bool sizeToo)
{
    // With Alt held or no valid stored frame the window keeps its place, yet mInited is still set.
    if (!altHeldProvider() && isValid()) {
        CheckTopLeft();
        QRect frame = window->geometry();
        frame.moveTopLeft(QPoint(mLeft, mTop));
        if (sizeToo)
            frame.setSize(QSize(mWidth, mHeight));
        window->setGeometry(frame);
    }
    mInited = true;
}

void WinPosClass::ReadPos(const QString &text)
{
    const QStringList fields = text.split(kSeparator);
    // Missing fields read as 0.
    auto field = [&](int i) { return i < fields.size() ? leadingNumber(fields[i]) : 0; };
    mLeft = field(0);
    mTop = field(1);
    // Negative sizes become 0, which makes isValid false.
    mWidth = std::max(0, field(2));
    mHeight = std::max(0, field(3));
    mOpened = field(4);
}

QString WinPosClass::WritePos() const
{
    return QStringList{QString::number(mLeft), QString::number(mTop), QString::number(mWidth),
                       QString::number(mHeight), QString::number(mOpened)}
        .join(kSeparator);
}

void WinPosClass::CheckTopLeft()
{
    CheckTopLeft(screensProvider());
}

void WinPosClass::CheckTopLeft(const QList<QRect> &screens)
{
    // Example: screens at left -1920 and 0 give minLeft -1920, so a stored left of -2500 becomes
    // -1912.
    int32_t minLeft = 99999;
    int32_t minTop = 99999;
    for (const QRect &s : screens) {
        minLeft = std::min(minLeft, int32_t(s.left()));
        minTop = std::min(minTop, int32_t(s.top()));
    }
    if (mLeft < minLeft)
        mLeft = minLeft + 8;
    if (mTop < minTop)
        mTop = minTop + 8;
}
