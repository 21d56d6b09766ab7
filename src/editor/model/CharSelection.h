#pragma once
// Coloured character ranges painted behind the text, and the control's list of them kept
// free of overlaps: a new range absorbs ranges of its colour and cuts itself out of others.

#include "editor/model/DataRange.h"

#include <memory>
#include <vector>

class CharSelection : public DataRange {
public:
    CharSelection() = default;
    CharSelection(int32_t offset, int32_t length) : DataRange(offset, length) {}
    CharSelection(int32_t offset, int32_t length, int32_t startLine, int32_t endLine, Color color)
        : DataRange(offset, length), EndLine(endLine), LosesFocus(true), SelectionColor(color), StartLine(startLine)
    {
    }

    bool IsLineIndexInRange(int32_t line) const { return StartLine <= line && line <= EndLine; }
    // The overlap kind of this range with other, 0 (none) to 7 (same range).
    int32_t OverlapsSelection(const CharSelection &other) const;

    int32_t EndLine = 0;
    bool LosesFocus = false;
    bool Rounded = false;
    Color SelectionColor = 0;
    int32_t StartLine = 0;
};

using CharSelectionPtr = std::shared_ptr<CharSelection>;

class CharSelectionManager {
public:
    // Stores selection itself (widened when it absorbs ranges of its colour); nullptr for an
    // empty or negative length, which leaves the list unchanged.
    CharSelectionPtr AddSelection(const CharSelectionPtr &selection);
    void Clear();
    std::vector<CharSelectionPtr> SelectionsForLine(int32_t line) const;
    int32_t SelectionCount() const { return mSelectioncount; }

protected:
    std::vector<CharSelectionPtr> Selections;

private:
    int32_t mSelectioncount = 0;
};
