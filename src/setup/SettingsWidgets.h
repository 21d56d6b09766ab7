#pragma once
// Small helpers shared by the settings windows (setup, SD card, speed table).

#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <QWidget>
#include <algorithm>

namespace SettingsWidgets {

// The windows are laid out in pixels, with text sizes that were chosen for those pixels:
// a text size is a pixel size, so the captions fit their controls on any screen density.
inline void setTextSize(QWidget *widget, int size)
{
    QFont font = widget->font();
    font.setPixelSize(size);
    widget->setFont(font);
}

// Rows as high as a list box's: the text and a small margin, not the item view's roomy default.
inline void setCompactRows(QTableView *list)
{
    list->verticalHeader()->setMinimumSectionSize(0);
    list->verticalHeader()->setDefaultSectionSize(std::max(20, list->fontMetrics().height() + 4));
}

} // namespace SettingsWidgets
