#pragma once
// Where every control of the pose window stands: one constant table, in creation order,
// built from the row template and the column placements. The window builds its controls
// from it and the tests compare the built window with it.

#include <QRect>
#include <QString>
#include <vector>

namespace PoseLayout {

enum class Kind {
    CheckBox, Timer, ChangeTimer, Toolbar, Line, PagePanel, Canvas, Label, RowPanel,
    TextField, RoundSlider, BevelButton, Oval, PopupArrow, PopupMenu, PicButton
};

inline constexpr int kNoIndex = -1;
inline constexpr int kServos = 24;
inline constexpr int kWidth = 677;
inline constexpr int kHeight = 515;

struct Control {
    QString name;
    int index = kNoIndex;          // element of a control array, or kNoIndex
    Kind kind = Kind::Label;
    QString parent;                // "" for the window
    int parentIndex = kNoIndex;
    int page = 0;                  // page of a page-panel parent (0 based)
    QRect rect;                    // in window (content area) coordinates; empty for timers
    int tabIndex = -1;             // order among the parent's children, -1 none
};

// All controls in the order they are made.
const std::vector<Control> &controls();
// The entry of a control; nullptr when there is none.
const Control *find(const QString &name, int index = kNoIndex);

// The window position of servo i's row panel.
QPoint rowOrigin(int servo);

} // namespace PoseLayout
