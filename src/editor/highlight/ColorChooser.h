#pragma once
// The system colour chooser and the save dialog behind replaceable functions, so the colour
// dialog and the swatch can be driven without a person at the keyboard.

#include <QColor>
#include <QString>
#include <functional>

class QWidget;

namespace ColorChooser {

// Starts at color; true with the chosen colour put into color when the user confirms.
using SelectColorFn = std::function<bool(QColor &color, const QString &prompt, QWidget *parent)>;
bool SelectColor(QColor &color, const QString &prompt, QWidget *parent = nullptr);
// An empty function puts the system chooser back.
void setSelectColorHook(SelectColorFn hook);

// The chosen file path, "" when cancelled.
using SaveFileFn = std::function<QString(const QString &typeName, const QString &proposedName, QWidget *parent)>;
QString GetSaveFolderItem(const QString &typeName, const QString &proposedName, QWidget *parent = nullptr);
void setSaveFileHook(SaveFileFn hook);

} // namespace ColorChooser
