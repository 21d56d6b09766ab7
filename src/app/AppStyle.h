#pragma once
// The program's style: the platform's own, except that the arrows of tool-bar and menu-bar
// extension buttons are read as the PNG pictures they are. The base style reads them through
// a reader that first asks every image-format plug-in whether it reads PNG, and every menu
// bar asks for its arrow when it is made, so the first window would load all those plug-ins
// before it is on screen.

#include <QProxyStyle>

class AppStyle : public QProxyStyle {
public:
    // Over the style the platform would choose.
    AppStyle() = default;
    // Over baseStyle, which the new style owns.
    explicit AppStyle(QStyle *baseStyle) : QProxyStyle(baseStyle) {}

    // Makes an AppStyle over the application's current style the application's style, once.
    static void install();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
