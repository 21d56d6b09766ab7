// The picture button: its four images from one strip, the click area, what the pointer
// and the mouse button show, the disabled state and the default strip.

#include "app/MyPicBtnClass.h"

#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// ORs in full alpha so that a pixel's colour can be compared even where the mask made it
// transparent.
QRgb rgb(const QImage &image, int x, int y = 0)
{
    return image.pixel(x, y) | 0xff000000u;
}

// Prints a colour as "(r,g,b)" so failures show readable channels; alpha is left out.
std::string text(QRgb c)
{
    return "(" + std::to_string(qRed(c)) + "," + std::to_string(qGreen(c)) + "," + std::to_string(qBlue(c)) + ")";
}

// A strip of the given image pixels (one row) with an opaque mask unless one is given.
QImage stripOf(const std::vector<QRgb> &pixels, const std::vector<int> &maskGreys = {})
{
    // The strip is twice the width of the image: the left half holds the image pixels, the right
    // half the mask greys.
    const int w = int(pixels.size());
    QImage strip(2 * w, 1, QImage::Format_RGB32);
    for (int x = 0; x < w; ++x) {
        strip.setPixel(x, 0, pixels[x]);
        // The default grey of 0 (black) makes the mask opaque, as the next test shows.
        const int g = maskGreys.empty() ? 0 : maskGreys[x];
        strip.setPixel(w + x, 0, qRgb(g, g, g));
    }
    return strip;
}

// Puts one pixel per row through SetPic and compares each column of the derived images. Pressed
// halves each channel (255, 128, 1 gives 127, 64, 0). Hover raises the value by 1.2, capped. In
// these rows, disabled is a grey at the largest channel, e.g. (100,50,0) gives (100,100,100).
TEST(PicBtnImages, PressedHoverAndDisabledColours)
{
    struct Row {
        QRgb in, pressed, hover, disabled;
    } rows[] = {
        {qRgb(255, 255, 255), qRgb(127, 127, 127), qRgb(255, 255, 255), qRgb(255, 255, 255)},
        {qRgb(255, 128, 1), qRgb(127, 64, 0), 0, qRgb(255, 255, 255)},
        {qRgb(255, 0, 0), qRgb(127, 0, 0), qRgb(255, 0, 0), qRgb(255, 255, 255)},
        {qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0)},
        {qRgb(100, 100, 100), qRgb(50, 50, 50), qRgb(120, 120, 120), qRgb(100, 100, 100)},
        {qRgb(100, 50, 0), qRgb(50, 25, 0), qRgb(120, 60, 0), qRgb(100, 100, 100)},
        // Value times 1.2 past 1 stays at 1 with hue and saturation kept.
        {qRgb(250, 0, 0), qRgb(125, 0, 0), qRgb(255, 0, 0), qRgb(250, 250, 250)},
        {qRgb(230, 230, 230), qRgb(115, 115, 115), qRgb(255, 255, 255), qRgb(230, 230, 230)},
    };
    std::vector<QRgb> pixels;
    for (const Row &r : rows)
        pixels.push_back(r.in);

    MyPicBtnClass button;
    button.SetPic(stripOf(pixels));
    // Each derived image is the size of the strip's left half.
    ASSERT_EQ(button.mUp.size(), QSize(int(pixels.size()), 1));
    for (int x = 0; x < int(pixels.size()); ++x) {
        const Row &r = rows[x];
        SCOPED_TRACE(text(r.in));
        EXPECT_EQ(text(rgb(button.mUp, x)), text(r.in));
        EXPECT_EQ(text(rgb(button.mDwn, x)), text(r.pressed));
        // A hover of 0 in a row means that column's hover colour goes unchecked.
        if (r.hover != 0) {
            EXPECT_EQ(text(rgb(button.mOvr, x)), text(r.hover));
        }
        EXPECT_EQ(text(rgb(button.mDis, x)), text(r.disabled));
    }
}

// Mask greys 0, 255 and 128 give alpha 255, 0 and 127, i.e. 255 minus the grey, in all four
// images.
TEST(PicBtnImages, EveryImageTakesTheStripsRightHalfAsItsMask)
{
    MyPicBtnClass button;
    button.SetPic(stripOf({qRgb(10, 20, 30), qRgb(10, 20, 30), qRgb(10, 20, 30)}, {0, 255, 128}));
    for (const QImage *image : {&button.mUp, &button.mOvr, &button.mDwn, &button.mDis}) {
        EXPECT_EQ(qAlpha(image->pixel(0, 0)), 255);
        EXPECT_EQ(qAlpha(image->pixel(1, 0)), 0);
        EXPECT_EQ(qAlpha(image->pixel(2, 0)), 127);
    }
}

// An all-white mask makes every pixel transparent, whatever its colour in the image half.
TEST(PicBtnImages, WhiteMaskHalfShowsNothing)
{
    MyPicBtnClass button;
    button.SetPic(stripOf({qRgb(0, 0, 0), qRgb(255, 0, 0)}, {255, 255}));
    for (const QImage *image : {&button.mUp, &button.mOvr, &button.mDwn, &button.mDis})
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(qAlpha(image->pixel(x, 0)), 0);
}

// A 16 x 16 button on a window, opened with a strip of one colour.
class PicBtn : public ::testing::Test {
protected:
    // The window is owned by the unique_ptr, and the button, as its child, is deleted along with
    // it. The strip's left half is a single colour and its right half black, so all of it is
    // opaque.
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(60, 60);
        button = new MyPicBtnClass(window.get());
        button->setGeometry(10, 10, 16, 16);
        QImage strip(32, 16, QImage::Format_RGB32);
        strip.fill(Qt::black);  // mask half: opaque
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                strip.setPixel(x, y, qRgb(200, 100, 50));
        // The backdrop is given before showing; the images are built only when the button opens.
        button->setBackdrop(strip);
    }

    void open()
    {
        window->show();
        // The button counts as opened once its window has been shown.
        ASSERT_TRUE(button->isOpened());
    }

    void enter()
    {
        // The local position (5,5) lies inside the 16 x 16 button; the other two points give the
        // scene and global positions.
        QEnterEvent e(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
        QApplication::sendEvent(button, &e);
    }

    void leave()
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(button, &e);
    }

    std::unique_ptr<QWidget> window;
    MyPicBtnClass *button = nullptr;
};

// The press is always at the centre, so the release point alone decides. At 16 x 16 the click area
// runs from 1 to 15 on each axis: 0 and 16 miss, while 1 and 15 hit.
TEST_F(PicBtn, ReleaseRaisesActionOnlyInsideTheButton)
{
    open();
    struct Row {
        QPoint at;
        bool action;
    } rows[] = {
        {{0, 5}, false},  {{5, 0}, false},   {{1, 1}, true},   {{15, 15}, true},
        {{16, 5}, false}, {{5, 16}, false},  {{8, 8}, true},   {{-3, 8}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.at.x()) + "," + std::to_string(row.at.y()));
        // A fresh spy for each row keeps the counts from adding up across rows.
        QSignalSpy actions(button, &MyPicBtnClass::Action);
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(8, 8));
        QTest::mouseRelease(button, Qt::LeftButton, {}, row.at);
        EXPECT_EQ(actions.count(), row.action ? 1 : 0);
    }
}

// mPic is the base image, and overlay() is the image drawn over it; a null overlay means only mPic
// shows.
TEST_F(PicBtn, PressShowsPressedImageAndReleaseTheHoverImage)
{
    open();
    EXPECT_EQ(button->mPic, button->mUp);
    EXPECT_TRUE(button->overlay().isNull());

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(button->overlay(), button->mDwn);

    // Released outside: no Action, and the hover image stays until the next repaint.
    QSignalSpy actions(button, &MyPicBtnClass::Action);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(30, 8));
    EXPECT_EQ(actions.count(), 0);
    EXPECT_EQ(button->overlay(), button->mOvr);

    // Leaving clears the overlay, and the base image is still the normal one.
    leave();
    EXPECT_TRUE(button->overlay().isNull());
    EXPECT_EQ(button->mPic, button->mUp);
}

// Entering gives the hand cursor and the hover overlay. SetEnable(true) on a button that is
// already enabled clears the overlay, and leaving brings back the arrow.
TEST_F(PicBtn, PointerOverTheButtonShowsHandAndHoverImage)
{
    open();
    enter();
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(button->overlay(), button->mOvr);

    // Enabling again while the pointer rests on it shows the normal image.
    button->SetEnable(true);
    EXPECT_TRUE(button->overlay().isNull());

    leave();
    EXPECT_EQ(button->cursor().shape(), Qt::ArrowCursor);
}

// With Over false, entering shows neither the hand nor the hover image. Pressing still shows mDwn,
// and releasing clears the overlay instead of switching to mOvr.
TEST_F(PicBtn, ReleaseWithoutHoverEffectRepaintsTheNormalImage)
{
    button->Over = false;
    open();
    enter();
    EXPECT_NE(button->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(button->overlay().isNull());
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(button->overlay(), button->mDwn);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_TRUE(button->overlay().isNull());
}

// Open fires during the first show, before the images exist. Disabling there leaves mDis as the
// base image, turning (200,100,50) into (200,200,200). The disabled button ignores entering and
// clicks, and Open is not raised again when the window is shown a second time.
TEST_F(PicBtn, DisabledByItsOpenHandlerShowsGreyAndIgnoresTheMouse)
{
    int opened = 0;
    QObject::connect(button, &MyPicBtnClass::Open, button, [&] {
        ++opened;
        EXPECT_TRUE(button->mUp.isNull());  // raised before the images exist
        button->SetEnable(false);
    });
    open();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->mPic, button->mDis);
    // (3,3) lies inside the button's image, away from its edges.
    EXPECT_EQ(text(rgb(button->mPic, 3, 3)), text(qRgb(200, 200, 200)));

    QSignalSpy actions(button, &MyPicBtnClass::Action);
    enter();
    EXPECT_EQ(button->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(actions.count(), 0);
    EXPECT_TRUE(button->overlay().isNull());

    // Showing the window again does not open the button a second time.
    window->hide();
    window->show();
    EXPECT_EQ(opened, 1);
}

// Disabling while hovered brings back the arrow cursor and switches the base image to mDis.
TEST_F(PicBtn, DisablingUnderThePointerDropsTheHand)
{
    open();
    enter();
    ASSERT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    button->SetEnable(false);
    EXPECT_EQ(button->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(button->mPic, button->mDis);
}

// The window is filled blue. Window pixel (15,15) falls on button pixel (5,5) and shows the
// strip's colour, while (5,5) lies outside the button at (10,10) and shows blue. After disabling,
// the same spot shows the grey.
TEST_F(PicBtn, PaintsItsImageOverTheWindow)
{
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 255));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    open();
    const QImage shown = window->grab().toImage();
    EXPECT_EQ(text(shown.pixel(15, 15) | 0xff000000u), text(qRgb(200, 100, 50)));
    EXPECT_EQ(text(shown.pixel(5, 5) | 0xff000000u), text(qRgb(0, 0, 255)));

    button->SetEnable(false);
    const QImage grey = window->grab().toImage();
    EXPECT_EQ(text(grey.pixel(15, 15) | 0xff000000u), text(qRgb(200, 200, 200)));
}

// Without a backdrop, the button builds a 32 x 16 strip for its 16-pixel width. mUp is white
// inside with a black outline at x 0, at x 14 and along the top. The corners and column 15 are
// transparent.
TEST(PicBtnDefault, WithoutBackdropShowsARoundedRectangle)
{
    QWidget window;
    auto *button = new MyPicBtnClass(&window);
    button->setGeometry(0, 0, 16, 16);
    window.show();
    ASSERT_EQ(button->BtnPic.size(), QSize(32, 16));
    const QImage &up = button->mUp;
    ASSERT_EQ(up.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(up.pixel(0, 0)), 0);        // a rounded corner
    EXPECT_EQ(qAlpha(up.pixel(14, 14)), 0);
    EXPECT_EQ(qAlpha(up.pixel(8, 8)), 255);      // white inside
    EXPECT_EQ(text(rgb(up, 8, 8)), text(qRgb(255, 255, 255)));
    EXPECT_EQ(qAlpha(up.pixel(8, 0)), 255);      // black outline
    EXPECT_EQ(text(rgb(up, 8, 0)), text(qRgb(0, 0, 0)));
    EXPECT_EQ(text(rgb(up, 0, 8)), text(qRgb(0, 0, 0)));
    EXPECT_EQ(text(rgb(up, 14, 8)), text(qRgb(0, 0, 0)));
    EXPECT_EQ(qAlpha(up.pixel(15, 8)), 0);       // (width - 1) pixels wide
}

// A backdrop only as wide as the button is taken as a single image. It is widened into a 32 x 16
// strip in mQic, so mUp shows its colour fully opaque, and backdrop() reads null after showing.
TEST(PicBtnDefault, SingleImageAsWideAsTheButtonShowsWhole)
{
    QWidget window;
    auto *button = new MyPicBtnClass(&window);
    button->setGeometry(0, 0, 16, 16);
    QImage single(16, 16, QImage::Format_RGB32);
    single.fill(qRgb(10, 200, 30));
    button->setBackdrop(single);
    window.show();
    EXPECT_EQ(button->mQic.size(), QSize(32, 16));
    ASSERT_EQ(button->mUp.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(button->mUp.pixel(5, 5)), 255);
    EXPECT_EQ(text(rgb(button->mUp, 5, 5)), text(qRgb(10, 200, 30)));
    EXPECT_TRUE(button->backdrop().isNull());
}

} // namespace
