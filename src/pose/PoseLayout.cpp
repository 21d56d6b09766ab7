/*
 * Builds, once and on first use, the constant table of the pose window's controls in creation
 * order. Each of the 24 servo rows comes from addRow: a RowPanel on PagePanel1, then the ten
 * template members parented to that row, with a few per-servo exceptions. Row positions come from
 * the two column tables. The remaining entries, including timers and the PagePanel2 strip, are
 * listed one by one. find looks entries up by name and index.
 */
#include "pose/PoseLayout.h"

#include <algorithm>
#include <array>

namespace PoseLayout {
namespace {

// Each row panel is 200 by 40, and rows stack 40 apart from y 30, the right column at x 472 and
// the left at x 5.
constexpr int kRowWidth = 200;
constexpr int kRowHeight = 40;
constexpr int kRightLeft = 472;
constexpr int kLeftLeft = 5;
constexpr int kFirstTop = 30;
constexpr int kRowStep = 40;

// Servo numbers (R1 = 1) from the top of each column down.
constexpr std::array<int, 12> kRightColumn{6, 1, 2, 3, 4, 5, 7, 8, 9, 12, 10, 11};
// Each column lists every servo number of its half once; a number's position k in the list is its
// row from the top.
constexpr std::array<int, 12> kLeftColumn{19, 24, 23, 22, 21, 20, 18, 17, 16, 13, 15, 14};
// The left column is made in this order (after the whole right column, R1 to R12).
constexpr std::array<int, 12> kLeftCreation{14, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 13};

// One template member: its offset dx, dy from the row origin and its size w by h.
struct Member {
    const char *name;
    Kind kind;
    int dx, dy, w, h;
};

// The row template, in the order a row is made.
constexpr std::array<Member, 10> kMembers{{
    {"LockCB", Kind::CheckBox, 2, 1, 48, 20},
    {"AdjEF", Kind::TextField, 164, 1, 25, 20},
    {"RotEF", Kind::TextField, 123, 1, 40, 20},
    {"RelaEF", Kind::TextField, 82, 1, 40, 20},
    {"TorqEF", Kind::TextField, 51, 1, 30, 20},
    {"ServoRS", Kind::RoundSlider, 22, 24, 150, 15},
    {"AdjBB", Kind::BevelButton, 188, 1, 10, 20},
    {"ZeroOV", Kind::Oval, 6, 25, 10, 10},
    {"ServoUp", Kind::PopupArrow, 187, 26, 10, 10},
    {"ServoDW", Kind::PopupArrow, 175, 26, 10, 10},
}};

// Gives the top of number's row. For example, 12 sits at k 9 in kRightColumn, so its top is 30 + 9
// * 40 = 390. Returns -1 if the number is absent.
int columnTop(const std::array<int, 12> &column, int number)
{
    for (int k = 0; k < 12; ++k)
        if (column[k] == number)
            return kFirstTop + k * kRowStep;
    return -1;
}

void addRow(std::vector<Control> &out, int number, int panelTab)
{
    // Rows are indexed from 0 while servo numbers start at 1. The panel takes panelTab as its tab
    // index, and its members count from 0.
    const int i = number - 1;
    const QPoint o = rowOrigin(i);
    out.push_back({"ServoPP", i, Kind::RowPanel, "PagePanel1", kNoIndex, 0,
                   QRect(o, QSize(kRowWidth, kRowHeight)), panelTab});
    std::array<Member, 10> members = kMembers;
    // Rotating the first eight moves LockCB behind ZeroOV, giving AdjEF, RotEF, RelaEF, TorqEF,
    // ServoRS, AdjBB, ZeroOV, LockCB, then the two arrows.
    if (number == 16)  // R16 makes its lock box after the reset oval
        std::rotate(members.begin(), members.begin() + 1, members.begin() + 8);
    int tab = 0;
    // m is a copy, so the per-servo tweaks below change only this row's entry, never the template.
    for (Member m : members) {
        if (number == 6 && QLatin1String(m.name) == QLatin1String("ServoDW"))
            m.w = 12;
        if (number == 19 && QLatin1String(m.name) == QLatin1String("AdjEF"))
            m.dy = 0;
        // Members name the row panel and its index as parent, but their rects stay in window
        // coordinates, offset from the row origin.
        out.push_back({m.name, i, m.kind, "ServoPP", i, 0,
                       QRect(o.x() + m.dx, o.y() + m.dy, m.w, m.h), tab++});
    }
}

std::vector<Control> build()
{
    std::vector<Control> c;
    // The table ends with 314 entries (9 leading, 24 rows of 11, then 41 more), so 320 avoids any
    // reallocation.
    c.reserve(320);
    // Negative tops such as -133 here and -200 below place these controls above the content area.
    c.push_back({"CheckBox1", kNoIndex, Kind::CheckBox, "", kNoIndex, 0, QRect(303, -133, 120, 20), 14});
    c.push_back({"SliderTimer", kNoIndex, Kind::Timer, "", kNoIndex, 0, {}, -1});
    c.push_back({"TeachingWaitTimer", kNoIndex, Kind::Timer, "", kNoIndex, 0, {}, -1});
    c.push_back({"ptb", kNoIndex, Kind::Toolbar, "", kNoIndex, 0, {}, -1});
    c.push_back({"Line1", kNoIndex, Kind::Line, "", kNoIndex, 0, QRect(0, 26, 900, 1), -1});
    c.push_back({"PagePanel1", kNoIndex, Kind::PagePanel, "", kNoIndex, 0, QRect(0, 25, 677, 490), 75});
    c.push_back({"rbcv", kNoIndex, Kind::Canvas, "PagePanel1", kNoIndex, 0, QRect(205, 25, 267, 480), 0});
    c.push_back({"ServoPosCV", kNoIndex, Kind::Canvas, "rbcv", kNoIndex, 0, QRect(324, 112, 27, 28), 0});
    c.push_back({"CountTeachingLV", kNoIndex, Kind::Label, "rbcv", kNoIndex, 0, QRect(220, 161, 240, 200), 1});

    // The right column comes first with tabs 1 to 12, then the left column in kLeftCreation order
    // with tabs 13 to 24.
    for (int n = 1; n <= 12; ++n)
        addRow(c, n, n);
    for (int k = 0; k < 12; ++k)
        addRow(c, kLeftCreation[k], 13 + k);

    // add leaves parentIndex at kNoIndex; arrow pushes its entry directly because it also sets
    // parentIndex.
    auto add = [&c](const char *name, int index, Kind kind, const char *parent, int page, QRect r,
                    int tab = -1) {
        c.push_back({name, index, kind, parent, kNoIndex, page, r, tab});
    };
    auto teachLV = [&](int k) {
        add("TeachLV", k, Kind::Label, "PagePanel2", k, QRect(1, 5, 45, 20));
    };
    auto arrow = [&](int n, int k) {
        // Arrow n sits on TeachLV element k = n - 1, on page k, one pixel further left from page 2
        // on.
        c.push_back({QStringLiteral("PopupArrow%1").arg(n), kNoIndex, Kind::PopupArrow, "TeachLV", k, k,
                     QRect(k >= 2 ? 35 : 36, 18, 10, 5), -1});
    };
    auto teachPM = [&](int k) { add("TeachPM", k, Kind::PopupMenu, "PagePanel2", k, QRect(50, 2, 120, 20)); };
    auto applyCB = [&](int k) { add("ApplyCB", k, Kind::PicButton, "PagePanel2", k, QRect(175, 5, 16, 16)); };
    auto saveCB = [&](int k) { add("SaveCB", k, Kind::PicButton, "PagePanel2", k, QRect(195, 5, 16, 16)); };

    add("PagePanel2", kNoIndex, Kind::PagePanel, "", 0, QRect(0, 0, 677, 25), 76);
    add("AdjustBB", 0, Kind::BevelButton, "PagePanel2", 2, QRect(245, 3, 40, 20));
    constexpr std::array<int, 6> adjustLefts{285, 310, 335, 360, 385, 410};
    for (int b = 1; b <= 6; ++b)
        add("AdjustBB", b, Kind::BevelButton, "PagePanel2", 2, QRect(adjustLefts[b - 1], 3, 25, 20));
    add("AdjustCB", kNoIndex, Kind::CheckBox, "", 0, QRect(0, -200, 20, 20));
    // These calls follow creation order, which mixes pages; regrouping them would change the table
    // order that the window and the tests rely on.
    teachPM(2); teachLV(2); arrow(3, 2);
    teachLV(0); arrow(1, 0); applyCB(0); saveCB(0); teachPM(0);
    saveCB(2); applyCB(2); saveCB(1); applyCB(1);
    add("TeachingDurationBB", kNoIndex, Kind::BevelButton, "PagePanel2", 0, QRect(217, 3, 40, 20));
    add("SpeedBB", 0, Kind::BevelButton, "PagePanel2", 0, QRect(592, 3, 40, 20));
    add("SpeedBB", 1, Kind::BevelButton, "PagePanel2", 0, QRect(631, 3, 40, 20));
    teachPM(1); teachLV(1); arrow(2, 1);
    add("UndoRedoBtn", 0, Kind::PicButton, "PagePanel2", 0, QRect(321, 5, 16, 16));
    add("UndoRedoBtn", 1, Kind::PicButton, "PagePanel2", 0, QRect(339, 5, 16, 16));
    teachPM(3); teachLV(3); arrow(4, 3); applyCB(3); saveCB(3);
    add("DLinkLV", kNoIndex, Kind::Label, "PagePanel2", 0, QRect(480, 5, 100, 20));
    add("ValtageBB", kNoIndex, Kind::BevelButton, "", 0, QRect(30, -200, 20, 20));
    add("VoltageEF", kNoIndex, Kind::TextField, "", 0, QRect(60, -200, 40, 20));
    add("TorqueOnOffTimer", kNoIndex, Kind::Timer, "", 0, {});
    add("HomeCB", kNoIndex, Kind::PicButton, "", 0, QRect(110, -200, 16, 16));
    add("ChangeAdjustTimer", kNoIndex, Kind::Timer, "", 0, {});
    add("EditSliderTimer", kNoIndex, Kind::ChangeTimer, "", 0, {});
    return c;
}

} // namespace

QPoint rowOrigin(int servo)
{
    const int number = servo + 1;
    // Servos 0 to 11 (R1 to R12) belong to the right column and 12 to 23 to the left; any other
    // value gives (0, 0).
    if (number >= 1 && number <= 12)
        return {kRightLeft, columnTop(kRightColumn, number)};
    if (number >= 13 && number <= 24)
        return {kLeftLeft, columnTop(kLeftColumn, number)};
    return {};
}

const std::vector<Control> &controls()
{
    // A function-local static is built on the first call, with thread-safe initialization, and is
    // shared by reference afterwards.
    static const std::vector<Control> table = build();
    return table;
}

const Control *find(const QString &name, int index)
{
    // Returns the first match in a linear scan. An array element needs its index; a single control
    // matches only with kNoIndex.
    for (const Control &c : controls())
        if (c.name == name && c.index == index)
            return &c;
    return nullptr;
}

} // namespace PoseLayout
