#pragma once
// Small helpers shared by the pose editor's source files.

#include <QColor>
#include <QFont>
#include <QString>
#include <cstdint>

class QLabel;

class ControllerWindow;
class QLineEdit;
class QWidget;

namespace PoseSupport {

constexpr int kMaxPosition = 3000;

// The framework's numeric test: the whole text (blanks around it allowed) is a number.
bool isNumber(const QString &text);
// A number as a whole number, cut toward zero and held inside the 32-bit range; 0 when
// it is not finite.
int32_t toInt32(double v);
// The largest number leadingInt gives, either way.
constexpr int32_t kNumberLimit = 1000000000;
// The number at the start of a text, as a whole number held within kNumberLimit; 0 when
// the text does not begin with one.
int32_t leadingInt(const QString &text);
// A value rounded down to tens.
int floorTen(double v);
// Sets a field's text only when it differs, so that no change fires for the same text.
void setIfDifferent(QLineEdit *field, const QString &text);
QFont pixelFont(int size, bool bold);
// A kind label's text must stand whole within the label's width and above its arrow's top:
// in a font wider or taller than the window was drawn for, the label's pixel size steps
// down until the text fits (not below 8 pixels). The label keeps its place and size.
void fitKindLabel(QLabel *label, int arrowTop);
void setBackColor(QWidget *w, const QColor &c);
void setTextColor(QWidget *w, const QColor &c);
ControllerWindow *controller();
// Knee servos of each leg, linked so that one bends opposite to the other; -1 for the others.
int kneePartner(int servo);

} // namespace PoseSupport
