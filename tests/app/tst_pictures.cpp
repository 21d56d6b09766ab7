// The pictures the build paints into its Resources folder: every accessor finds its file,
// and each picture has the form its users rely on (strips with matching halves, data and
// mask pairs, the hit map over the robot figure, the slider sprites' layout, sizes).

#include "app/Resources.h"

#include <QDir>
#include <QFileInfo>
#include <array>
#include <gtest/gtest.h>

namespace {

struct Accessor {
    const char *name;
    Resources::Picture (*load)();
};

#define ACCESSOR(n) Accessor{#n, Resources::n}
const std::array<Accessor, 61> kAccessors{{
    ACCESSOR(ZorvaneLogo), ACCESSOR(ZorvaneOnline), ACCESSOR(ZorvaneOffLine), ACCESSOR(ZorvaneNotFound),
    ACCESSOR(USBgreen), ACCESSOR(USBgray), ACCESSOR(USBred),
    ACCESSOR(transferBtnGreen), ACCESSOR(transferBtnGray), ACCESSOR(transferBtnRed),
    ACCESSOR(PoseLoadNew), ACCESSOR(PoseLoadOver), ACCESSOR(PoseDataApply), ACCESSOR(ZorvaneServoOn),
    ACCESSOR(ZorvaneServoOff), ACCESSOR(HomePose32x32), ACCESSOR(boardLoad), ACCESSOR(cairoclock),
    ACCESSOR(Execute), ACCESSOR(StopBtn), ACCESSOR(SaveFileBtn), ACCESSOR(UndoBtn), ACCESSOR(RedoBtn),
    ACCESSOR(CutBtn), ACCESSOR(CopyBtn), ACCESSOR(PasteBtn), ACCESSOR(debugBtn), ACCESSOR(clearBtn32),
    ACCESSOR(SaveProgram), ACCESSOR(RowAddGreen), ACCESSOR(RowDeletePinck), ACCESSOR(Applysmall),
    ACCESSOR(SaveFilesmall), ACCESSOR(GoHomesmallpm), ACCESSOR(GoBacksmallb), ACCESSOR(GoForwardsmalls),
    ACCESSOR(Searchsmall), ACCESSOR(Deletesmall), ACCESSOR(Commentsmall), ACCESSOR(Uncommentsmall),
    ACCESSOR(fontstyle2), ACCESSOR(servolargeBase), ACCESSOR(servolargeIndex), ACCESSOR(ServoLargPosG),
    ACCESSOR(normal), ACCESSOR(small), ACCESSOR(mini), ACCESSOR(blockStartMarker), ACCESSOR(blockEndMarker),
    ACCESSOR(blockFoldedMarker), ACCESSOR(blockFoldedTrailMarker), ACCESSOR(bookmarksimg),
    ACCESSOR(knobImage), ACCESSOR(plasticBack), ACCESSOR(rowicondata), ACCESSOR(rowiconmask),
    ACCESSOR(errordata), ACCESSOR(errormask), ACCESSOR(markerdata), ACCESSOR(markermask),
    ACCESSOR(SelectCheck),
}};
#undef ACCESSOR

const QString kFolder = QStringLiteral(ZORVANE_BUILD_RESOURCES);

QImage fromFile(const char *accessor)
{
    return QImage(QDir(kFolder).filePath(Resources::fileName(accessor)));
}

int grey(QRgb c)
{
    return qGray(c);
}

bool isWhite(QRgb c)
{
    return qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) == 255;
}

// Strip halves match: the image shows colour only where its mask lets something through,
// the mask is a grey picture and holds fully opaque pixels.
void expectMatchingHalves(const QImage &image, const QImage &mask)
{
    ASSERT_EQ(image.size(), mask.size());
    int opaque = 0;
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            const QRgb m = mask.pixel(x, y);
            ASSERT_TRUE(qRed(m) == qGreen(m) && qGreen(m) == qBlue(m)) << "mask not grey at " << x << "," << y;
            if (grey(m) == 0)
                ++opaque;
            if (grey(m) == 255) {
                EXPECT_TRUE(isWhite(image.pixel(x, y))) << "colour outside the mask at " << x << "," << y;
            }
        }
    }
    EXPECT_GT(opaque, 0);
}

TEST(GeneratedPictures, EveryAccessorLoadsItsFile)
{
    Resources::setFolderOverride(kFolder);
    for (const Accessor &a : kAccessors) {
        SCOPED_TRACE(a.name);
        const QString file = Resources::fileName(a.name);
        ASSERT_FALSE(file.isEmpty());
        EXPECT_TRUE(QFileInfo::exists(QDir(kFolder).filePath(file)));
        const Resources::Picture picture = a.load();
        ASSERT_NE(picture, nullptr);
        EXPECT_FALSE(picture->isNull());
        // A BMP carries no transparency: strips carry it in their mask half instead.
        if (file.endsWith(QLatin1String(".bmp"))) {
            EXPECT_FALSE(picture->hasAlphaChannel());
        }
    }
    EXPECT_TRUE(QFileInfo::exists(QDir(kFolder).filePath("TQMBScript.txt")));
    Resources::setFolderOverride(QString());
}

TEST(GeneratedPictures, StripsHoldImageAndMaskSideBySide)
{
    struct Row {
        const char *accessor;
        QSize half;  // the image's size; empty: any
    } rows[] = {
        // Picture buttons are 16 x 16.
        {"RowAddGreen", {16, 16}}, {"RowDeletePinck", {16, 16}}, {"Applysmall", {16, 16}},
        {"SaveFilesmall", {16, 16}}, {"GoHomesmallpm", {16, 16}}, {"GoBacksmallb", {16, 16}},
        {"GoForwardsmalls", {16, 16}}, {"Searchsmall", {16, 16}}, {"Deletesmall", {16, 16}},
        {"Commentsmall", {16, 16}}, {"Uncommentsmall", {16, 16}}, {"fontstyle2", {16, 16}},
        // Code editor markers.
        {"blockStartMarker", {}}, {"blockEndMarker", {}}, {"blockFoldedMarker", {}},
        {"blockFoldedTrailMarker", {}}, {"bookmarksimg", {}}, {"knobImage", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.accessor);
        const QImage strip = fromFile(row.accessor);
        ASSERT_FALSE(strip.isNull());
        ASSERT_EQ(strip.width() % 2, 0);
        const int w = strip.width() / 2;
        if (!row.half.isEmpty()) {
            EXPECT_EQ(QSize(w, strip.height()), row.half);
        }
        // Gutter markers fit a text line.
        EXPECT_LE(strip.height(), 16);
        expectMatchingHalves(strip.copy(0, 0, w, strip.height()), strip.copy(w, 0, w, strip.height()));
    }
}

TEST(GeneratedPictures, DataPicturesMatchTheirMasks)
{
    const char *pairs[][2] = {
        {"rowicondata", "rowiconmask"}, {"errordata", "errormask"}, {"markerdata", "markermask"}};
    for (const auto &pair : pairs) {
        SCOPED_TRACE(pair[0]);
        const QImage data = fromFile(pair[0]);
        const QImage mask = fromFile(pair[1]);
        expectMatchingHalves(data.convertToFormat(QImage::Format_RGB32), mask.convertToFormat(QImage::Format_RGB32));
    }
}

// The pose editor's marker rectangles (y counted from 5 pixels below the figure's top).
struct Marker {
    int x, y, w, h;
};
constexpr std::array<Marker, 24> kMarkers{{
    {152, 90, 33, 28},  {202, 71, 33, 24},  {219, 104, 36, 24}, {229, 150, 36, 24}, {222, 193, 33, 42},
    {115, 138, 36, 21}, {136, 179, 33, 21}, {147, 200, 30, 36}, {152, 252, 30, 36}, {162, 350, 30, 36},
    {150, 393, 53, 25}, {158, 302, 30, 36}, {80, 302, 30, 36},  {64, 393, 53, 25},  {76, 350, 30, 36},
    {86, 252, 30, 36},  {92, 200, 30, 36},  {99, 179, 33, 21},  {119, 90, 30, 40},  {13, 193, 33, 42},
    {3, 150, 36, 24},   {11, 104, 36, 24},  {31, 71, 33, 24},   {84, 90, 33, 28},
}};

// What the pose editor makes of a hit-map pixel: the servo number, or 0.
int servoAt(const QImage &hitMap, int x, int y)
{
    const int g = qGreen(hitMap.pixel(x, y));
    return g >= 5 && g <= 245 ? g / 10 : 0;
}

TEST(GeneratedPictures, HitMapMarksEachServoOverTheFigure)
{
    const QImage figure = fromFile("servolargeBase");
    const QImage hitMap = fromFile("ServoLargPosG");
    ASSERT_FALSE(figure.isNull());
    ASSERT_FALSE(hitMap.isNull());
    EXPECT_EQ(figure.size(), QSize(267, 480));
    EXPECT_EQ(hitMap.size(), figure.size());

    for (int n = 1; n <= 24; ++n) {
        SCOPED_TRACE(n);
        const Marker &m = kMarkers[n - 1];
        const QRect spot(m.x, m.y + 5, m.w, m.h);
        EXPECT_EQ(qGreen(hitMap.pixel(spot.center())), n * 10 + 5);
        // The whole marker rectangle belongs to the servo, and just around it nothing does
        // unless a neighbour's rectangle is there.
        int wrong = 0;
        for (int y = spot.top(); y <= spot.bottom(); ++y)
            for (int x = spot.left(); x <= spot.right(); ++x)
                wrong += servoAt(hitMap, x, y) != n;
        EXPECT_EQ(wrong, 0);
        // The figure shows the servo there: a dark spot on the light figure.
        EXPECT_LT(grey(figure.pixel(spot.left() + 3, spot.center().y())), 120);
    }
    const QPoint farAway[] = {{2, 2}, {264, 2}, {2, 470}, {134, 470}, {264, 300}, {60, 300}};
    for (const QPoint &p : farAway) {
        SCOPED_TRACE(p.x() * 1000 + p.y());
        EXPECT_GT(qGreen(hitMap.pixel(p)), 245);
        EXPECT_EQ(servoAt(hitMap, p.x(), p.y()), 0);
    }
    // The figure's background is light.
    EXPECT_GT(grey(figure.pixel(2, 2)), 230);
}

TEST(GeneratedPictures, LegendFitsBesideTheCaptions)
{
    const QImage legend = fromFile("servolargeIndex");
    ASSERT_FALSE(legend.isNull());
    // Drawn at (84, 421) in the 267 x 480 picture, left of the captions at x 110.
    EXPECT_LE(84 + legend.width(), 110);
    EXPECT_LE(421 + legend.height(), 480);
    // One key beside each caption baseline (434, 447, 460, 473).
    for (int baseline : {434, 447, 460, 473}) {
        SCOPED_TRACE(baseline);
        const int y = baseline - 421 - 4;
        EXPECT_EQ(qAlpha(legend.pixel(legend.width() / 2, y)), 255);
    }
}

TEST(GeneratedPictures, SliderSpritesFollowTheSpriteLayout)
{
    struct Row {
        const char *accessor;
        int capWidth;  // M
    } rows[] = {{"normal", 4}, {"small", 4}, {"mini", 3}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.accessor);
        const QImage sprite = fromFile(row.accessor);
        ASSERT_FALSE(sprite.isNull());
        const int b = sprite.width() / 2;
        const int m = row.capWidth;
        EXPECT_EQ(sprite.width(), 2 * b);
        EXPECT_EQ(sprite.height(), b + 5);
        EXPECT_GT(b, 2 * m + 1);
        const auto maskAt = [&](int x, int y) { return grey(sprite.pixel(b + x, y)); };
        // Knob: opaque in the middle of its square, transparent in the corners.
        EXPECT_EQ(maskAt(b / 2, b / 2), 0);
        EXPECT_EQ(maskAt(0, 0), 255);
        EXPECT_EQ(maskAt(b - 1, b - 1), 255);
        // Bar pieces: the middle column is opaque over the strip's height except where its
        // edge is drawn; the caps have something opaque in their middle row.
        EXPECT_EQ(maskAt(m, b + 2), 0);
        EXPECT_EQ(maskAt(1, b + 2), 0);
        EXPECT_EQ(maskAt(2 * m - 1, b + 2), 0);
        // Nothing lies right of the right cap.
        EXPECT_EQ(maskAt(2 * m + 1, b + 2), 255);
        expectMatchingHalves(sprite.copy(0, 0, b, sprite.height()), sprite.copy(b, 0, b, sprite.height()));
    }
}

TEST(GeneratedPictures, SizesFitTheirPlaces)
{
    struct Row {
        const char *accessor;
        QSize size;
    } rows[] = {
        {"ZorvaneLogo", {160, 80}},     {"ZorvaneOnline", {160, 80}},   {"ZorvaneOffLine", {160, 80}},
        {"ZorvaneNotFound", {160, 80}}, {"USBgreen", {32, 32}},         {"USBgray", {32, 32}},
        {"USBred", {32, 32}},           {"transferBtnGreen", {32, 32}}, {"transferBtnGray", {32, 32}},
        {"transferBtnRed", {32, 32}},   {"PoseLoadNew", {32, 32}},      {"PoseLoadOver", {32, 32}},
        {"PoseDataApply", {32, 32}},    {"ZorvaneServoOn", {32, 32}},   {"ZorvaneServoOff", {32, 32}},
        {"HomePose32x32", {32, 32}},    {"boardLoad", {32, 32}},        {"cairoclock", {32, 32}},
        {"Execute", {32, 32}},          {"StopBtn", {32, 32}},          {"SaveFileBtn", {32, 32}},
        {"UndoBtn", {32, 32}},          {"RedoBtn", {32, 32}},          {"CutBtn", {32, 32}},
        {"CopyBtn", {32, 32}},          {"PasteBtn", {32, 32}},         {"debugBtn", {32, 32}},
        {"clearBtn32", {32, 32}},       {"SaveProgram", {32, 32}},      {"SelectCheck", {16, 16}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.accessor);
        EXPECT_EQ(fromFile(row.accessor).size(), row.size);
    }
}

TEST(GeneratedPictures, ConnectionPicturesDifferFromEachOther)
{
    const QImage pictures[] = {fromFile("ZorvaneLogo"), fromFile("ZorvaneOnline"), fromFile("ZorvaneOffLine"),
                               fromFile("ZorvaneNotFound")};
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(pictures[i], pictures[j]) << i << " and " << j;
    const QImage usb[] = {fromFile("USBgreen"), fromFile("USBgray"), fromFile("USBred")};
    EXPECT_NE(usb[0], usb[1]);
    EXPECT_NE(usb[1], usb[2]);
    const QImage transfer[] = {fromFile("transferBtnGreen"), fromFile("transferBtnGray"), fromFile("transferBtnRed")};
    EXPECT_NE(transfer[0], transfer[1]);
    EXPECT_NE(transfer[1], transfer[2]);
}

} // namespace
