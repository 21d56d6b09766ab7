/*
 * Each function runs its replaceable function when one is set, otherwise the system dialog; the
 * replacements live in function-local statics, so a setter works even before first use.
 */
#include "editor/highlight/ColorChooser.h"

#include <QColorDialog>
#include <QFileDialog>

namespace ColorChooser {

namespace {
SelectColorFn &selectHook()
{
    static SelectColorFn hook;
    return hook;
}
SaveFileFn &saveHook()
{
    static SaveFileFn hook;
    return hook;
}
} // namespace

bool SelectColor(QColor &color, const QString &prompt, QWidget *parent)
{
    if (selectHook())
        return selectHook()(color, prompt, parent);
    // A cancelled dialog returns an invalid colour, so color keeps its starting value and false is
    // returned.
    const QColor chosen = QColorDialog::getColor(color, parent, prompt);
    if (!chosen.isValid())
        return false;
    color = chosen;
    return true;
}

void setSelectColorHook(SelectColorFn hook)
{
    selectHook() = std::move(hook);
}

QString GetSaveFolderItem(const QString &typeName, const QString &proposedName, QWidget *parent)
{
    if (saveHook())
        return saveHook()(typeName, proposedName, parent);
    // The filter lists only ".xml" files, labelled with typeName.
    return QFileDialog::getSaveFileName(parent, QString(), proposedName, typeName + QStringLiteral(" (*.xml)"));
}

void setSaveFileHook(SaveFileFn hook)
{
    saveHook() = std::move(hook);
}

} // namespace ColorChooser
