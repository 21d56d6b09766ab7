#pragma once
// A colour swatch: the selected colour filling the control inside a black frame; a click
// opens the colour chooser, and a confirmed choice (even of the same colour) raises
// ColorChanged.

#include "editor/model/DataRange.h"

#include <QWidget>

class ColorPicker : public QWidget {
    Q_OBJECT
public:
    explicit ColorPicker(QWidget *parent = nullptr);

    // Setting it shows at the next repaint.
    Color SelectedColor = 0;

signals:
    void ColorChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};
