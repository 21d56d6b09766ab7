// The program's style draws what the platform's style draws: the extension arrows it reads
// itself are the base style's own pictures, in every size and both directions.

#include "app/AppStyle.h"

#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <gtest/gtest.h>

TEST(AppStyle, ExtensionArrowsAreTheBaseStylesOwnPictures)
{
    // The base is built afresh from the running style's name, so the pictures are compared against
    // the platform style itself.
    const QString key = QApplication::style()->name();
    std::unique_ptr<QStyle> base(QStyleFactory::create(key));
    ASSERT_NE(base, nullptr) << key.toStdString();
    AppStyle ours(QStyleFactory::create(key));
    for (const QStyle::StandardPixmap arrow : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            QStyleOption option;
            option.direction = direction;
            const QIcon expected = base->standardIcon(arrow, &option);
            const QIcon icon = ours.standardIcon(arrow, &option);
            const std::string what = "arrow " + std::to_string(int(arrow)) + (direction == Qt::RightToLeft ? " right to left" : "");
            // An empty size list would let the loop below pass without checking anything, so the
            // case stops here instead.
            ASSERT_FALSE(expected.availableSizes().isEmpty()) << what;
            EXPECT_EQ(icon.availableSizes(), expected.availableSizes()) << what;
            for (const QSize size : expected.availableSizes()) {
                // Both pixmaps are converted to ARGB32 first, so images that differ only in pixel
                // format still compare equal.
                EXPECT_EQ(icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32),
                          expected.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32))
                    << what << " at " << size.width() << "x" << size.height();
            }
        }
    }
    // Everything else comes from the base style.
    EXPECT_EQ(ours.standardIcon(QStyle::SP_DialogOkButton).availableSizes(),
              base->standardIcon(QStyle::SP_DialogOkButton).availableSizes());
}

// Installing twice must leave the same style object in place: the second call neither wraps the
// installed AppStyle again nor replaces it.
TEST(AppStyle, InstallingKeepsThePlatformsStyleUnderneathOnce)
{
    const QString key = QApplication::style()->name();
    AppStyle::install();
    auto *installed = dynamic_cast<AppStyle *>(QApplication::style());
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed->baseStyle()->name(), key);
    AppStyle::install();
    EXPECT_EQ(QApplication::style(), installed);
}

namespace {

bool imageFormatPlugInLoaded()
{
    // Reads the process's memory map, which is a Linux file. The plug-ins count as loaded when any
    // mapped path lies in an imageformats folder. If the file cannot be opened, this returns
    // false.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

} // namespace

TEST(AppStyle, AMenuBarIsMadeWithoutLoadingTheImageFormatPlugIns)
{
    // Once an earlier case has mapped them, the check below can no longer tell what the menu bar
    // itself loaded.
    if (imageFormatPlugInLoaded())
        GTEST_SKIP() << "an earlier case in this process loaded them";
    AppStyle::install();
    QMenuBar bar;
    bar.addMenu(QStringLiteral("File"));
    EXPECT_FALSE(imageFormatPlugInLoaded());
}
