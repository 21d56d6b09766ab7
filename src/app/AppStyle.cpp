#include "app/AppStyle.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImageReader>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// A picture of Qt's own, read as PNG without asking the plug-ins; null when it cannot be.
QImage readPng(const QString &name)
{
    QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/") + name
                            + QStringLiteral(".png"),
                        "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The extension arrow in the sizes the base style offers; null when a picture is missing.
QIcon extensionArrow(bool horizontal, bool rightToLeft)
{
    const QString prefix = horizontal ? (rightToLeft ? QStringLiteral("toolbar-ext-h-rtl-") : QStringLiteral("toolbar-ext-h-"))
                                      : QStringLiteral("toolbar-ext-v-");
    static constexpr int kHorizontalSizes[] = {8, 16, 32};
    static constexpr int kVerticalSizes[] = {5, 10, 20};
    QIcon icon;
    for (int size : horizontal ? kHorizontalSizes : kVerticalSizes) {
        const QImage image = readPng(prefix + QString::number(size));
        if (image.isNull())
            return {};
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace

void AppStyle::install()
{
    if (dynamic_cast<AppStyle *>(QApplication::style()))
        return;
    // The platform's choice, by its name, so the look stays exactly the one it would be.
    QStyle *base = QStyleFactory::create(QApplication::style()->name());
    QApplication::setStyle(base ? new AppStyle(base) : new AppStyle());
}

QIcon AppStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option, const QWidget *widget) const
{
    if (standardIcon == SP_ToolBarHorizontalExtensionButton || standardIcon == SP_ToolBarVerticalExtensionButton) {
        const bool rightToLeft = option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
        const QIcon icon = extensionArrow(standardIcon == SP_ToolBarHorizontalExtensionButton, rightToLeft);
        if (!icon.isNull())
            return icon;
    }
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}
