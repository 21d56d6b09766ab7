/*
 * Small stateless helpers for the pose editor: turning field text into bounded whole numbers,
 * adjusting fonts and palettes of widgets, reaching the controller window and pairing the knee
 * servos. The numeric helpers build on each other. leadingInt finds a number at the start of the
 * text, parses it, passes it through toInt32 and then clamps it to kNumberLimit. The widget
 * helpers only change the font or palette they are given.
 */
#include "pose/PoseWindowSupport.h"

#include "board/ControllerWindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <limits>

namespace PoseSupport {

bool isNumber(const QString &text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

int32_t toInt32(double v)
{
    if (!std::isfinite(v))
        return 0;
    // Cutting toward zero before the range checks keeps the final conversion exact: 3.9 gives 3
    // and -3.9 gives -3.
    v = std::trunc(v);
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

int32_t leadingInt(const QString &text)
{
    const QString t = text.trimmed();
    int end = 0;
    if (end < t.size() && (t[end] == u'-' || t[end] == u'+'))
        ++end;
    const int digitsFrom = end;
    // Only ASCII digits are taken, so for "12.5abc" the scan stops after "12.5", which parses to
    // 12.5 and truncates to 12.
    while (end < t.size() && t[end].isDigit() && t[end].unicode() < 128)
        ++end;
    if (end < t.size() && t[end] == u'.') {
        ++end;
        while (end < t.size() && t[end].isDigit() && t[end].unicode() < 128)
            ++end;
    }
    // A lone sign gives 0 here; a text such as "-." passes this test but fails to parse below,
    // which also gives 0.
    if (end == digitsFrom)
        return 0;
    bool ok = false;
    const double v = t.left(end).toDouble(&ok);
    // A field may hold any number typed; the sums made from it (wheel steps, group
    // adjustment, the negation of mirroring) must not overflow.
    return ok ? std::clamp(toInt32(v), -kNumberLimit, kNumberLimit) : 0;
}

int floorTen(double v)
{
    // Rounds toward negative infinity: 37 gives 30 and -3 gives -10.
    return int(std::floor(v / 10.0) * 10.0);
}

void setIfDifferent(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}

QFont pixelFont(int size, bool bold)
{
    QFont f = QApplication::font();
    f.setPixelSize(size);
    f.setBold(bold);
    return f;
}

void fitKindLabel(QLabel *label, int arrowTop)
{
    QFont font = label->font();
    int size = font.pixelSize();
    if (size <= 0)
        return;
    // The lambda writes each trial size into the shared font. The loop can end at size 8 without
    // trying that size, so the size is set again after the loop.
    auto fits = [&](int pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        return metrics.horizontalAdvance(label->text()) <= label->width() && metrics.height() <= arrowTop;
    };
    // Steps down one pixel at a time. A label that is already 8 pixels or smaller keeps its size.
    while (size > 8 && !fits(size))
        --size;
    font.setPixelSize(size);
    label->setFont(font);
}

void setBackColor(QWidget *w, const QColor &c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, c);
    w->setPalette(pal);
}

void setTextColor(QWidget *w, const QColor &c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Text, c);
    pal.setColor(QPalette::WindowText, c);
    w->setPalette(pal);
}

ControllerWindow *controller()
{
    return ControllerWindow::instance();
}

int kneePartner(int servo)
{
    switch (servo) {
    case 8: return 11;
    case 11: return 8;
    case 15: return 12;
    case 12: return 15;
    default: return -1;
    }
}

} // namespace PoseSupport
