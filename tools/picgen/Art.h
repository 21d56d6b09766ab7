#pragma once
// Shared palette and drawing helpers of the picture generator. Every picture is painted
// anti-aliased on a transparent canvas first; the savers then turn it into the form its
// users expect (opaque picture, strip with a mask half, mask picture).

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

namespace pal {
// One flat palette for every picture of the program.
inline const QColor ink{45, 55, 72};        // outlines, text
inline const QColor inkSoft{90, 103, 122};  // secondary strokes
inline const QColor slate{59, 74, 94};      // servo bodies, board
inline const QColor blue{47, 128, 237};
inline const QColor blueDark{30, 94, 186};
inline const QColor blueLight{214, 230, 252};
inline const QColor green{39, 174, 96};
inline const QColor greenDark{27, 128, 70};
inline const QColor red{226, 72, 72};
inline const QColor redDark{170, 44, 44};
inline const QColor orange{242, 153, 74};
inline const QColor yellow{242, 201, 76};
inline const QColor grey{148, 160, 175};
inline const QColor greyDark{110, 122, 138};
inline const QColor greyLight{226, 232, 240};
inline const QColor paper{255, 255, 255};
inline const QColor paperEdge{196, 207, 221};
inline const QColor cyan{86, 204, 242};
inline const QColor purple{143, 92, 214};
inline const QColor body{236, 241, 247};     // robot shell
inline const QColor backdrop{246, 248, 251}; // robot figure background
} // namespace pal

namespace art {

// A transparent canvas of the given size.
QImage canvas(int w, int h);
// A painter with anti-aliasing on, no pen and no brush.
void begin(QPainter &p, QImage &image);

// The picture over an opaque colour (pictures that are stored without transparency).
QImage flatten(const QImage &art, const QColor &background);
// A strip twice as wide as the art: its colours on the left, its mask on the right
// (black opaque, white transparent, grey partly transparent).
QImage strip(const QImage &art);
// The colours of the art where it is opaque, white elsewhere (the data half of a pair).
QImage dataPart(const QImage &art);
// The art's mask as a picture of its own.
QImage maskPart(const QImage &art);

// A font of the generator's one family, in pixels.
QFont font(qreal pixelSize, bool bold);

// Common shapes.
QPainterPath roundedRect(const QRectF &r, qreal radius);
// An arrow from a to b with a filled head, drawn with the painter's current pen colour.
void arrow(QPainter &p, QPointF a, QPointF b, qreal width, qreal head);
// The white check stroke used on badges and the check mark picture.
void check(QPainter &p, const QRectF &box, const QColor &colour, qreal width);

} // namespace art

// The painters, grouped by the folder users of the pictures.
namespace icons {
QImage poseLoadNew();
QImage poseLoadOver();
QImage poseDataApply();
QImage servo(bool on);
QImage homePose();
QImage boardLoad();
QImage clock();
QImage execute();
QImage stop();
QImage saveFile();
QImage undo(bool redo);
QImage cut();
QImage copy();
QImage paste();
QImage debug();
QImage clear();
QImage saveProgram();
QImage usb(const QColor &tile);
QImage transfer(const QColor &accent);
QImage selectCheck();
} // namespace icons

namespace buttons {
// 16 x 16 art for the picture-button strips.
QImage rowAdd();
QImage rowDelete();
QImage apply();
QImage saveFile();
QImage goHome();
QImage goBack();
QImage goForward();
QImage search();
QImage deleteFind();
QImage comment();
QImage uncomment();
QImage fontStyle();
} // namespace buttons

namespace editor {
QImage blockStart();
QImage blockEnd();
QImage blockFolded();
QImage blockFoldedTrail();
QImage bookmark();
QImage knob();
QImage plasticBack();
QImage warning();
QImage error();
QImage marker();
} // namespace editor

namespace robot {
inline constexpr int kWidth = 267;
inline constexpr int kHeight = 480;
QImage figure();
QImage hitMap();
QImage legend();
// A round-slider sprite: knob square of side b, track caps of width m.
QImage sliderSprite(int b, int m);
} // namespace robot

namespace logo {
enum class State { Plain, Online, Offline, NotFound };
QImage card(State state);
} // namespace logo
