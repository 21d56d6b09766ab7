/*
 * Keeps a list of coloured character ranges. OverlapsSelection codes how two ranges meet.
 * AddSelection uses that code to merge same-coloured ranges into the new one and to trim, split or
 * drop the others before appending it.
 */
#include "editor/model/CharSelection.h"

#include <algorithm>

// The first test that holds wins. With a as this range and b as other: 3 and 6 mean a lies inside
// b, sharing its end or its start. 1 means b starts in a and ends at or past a's end, and 4 means
// a starts in b and ends at or past b's end. 2 means a lies inside b, and 5 means b lies inside a.
int32_t CharSelection::OverlapsSelection(const CharSelection &other) const
{
    const int32_t a0 = Offset();
    const int32_t a1 = EndOffset();
    const int32_t b0 = other.Offset();
    const int32_t b1 = other.EndOffset();
    auto aHolds = [&](int32_t i) { return a0 <= i && i < a1; };
    auto bHolds = [&](int32_t i) { return b0 <= i && i < b1; };

    if (a0 == b0 && Length() == other.Length())
        return 7;
    if (bHolds(a0) && a1 == b1)
        return 3;
    if (a0 == b0 && bHolds(a1))
        return 6;
    if (aHolds(b0) && !aHolds(b1))
        return 1;
    if (bHolds(a0) && !bHolds(a1))
        return 4;
    if (bHolds(a0) && bHolds(a1))
        return 2;
    if (aHolds(b0) && aHolds(b1))
        return 5;
    return 0;
}

CharSelectionPtr CharSelectionManager::AddSelection(const CharSelectionPtr &n)
{
    // A negative length would compare as a range running backwards; nothing paints it.
    if (!n || n->Length() <= 0)
        return nullptr;
    // The bound rereads size, so a piece pushed during the loop is visited too. After an erase, i
    // is not advanced.
    for (size_t i = 0; i < Selections.size();) {
        CharSelection &s = *Selections[i];
        const int32_t k = s.OverlapsSelection(*n);
        if (k == 0) {
            ++i;
            continue;
        }
        if (s.SelectionColor == n->SelectionColor) {
            const int32_t start = std::min(s.Offset(), n->Offset());
            const int32_t end = std::max(s.EndOffset(), n->EndOffset());
            n->StartLine = std::min(s.StartLine, n->StartLine);
            n->EndLine = std::max(s.EndLine, n->EndLine);
            n->Offset(start);
            n->Length(end - start);
            Selections.erase(Selections.begin() + ptrdiff_t(i));
            continue;
        }
        switch (k) {
        // Example: s is [10,20) and n is [14,16). s becomes [10,14) and p becomes [14,20). When
        // the loop reaches p, it meets n as code 4 and is cut to [16,20), which leaves s split
        // around n.
        case 1:
        case 5: {
            auto p = std::make_shared<CharSelection>();
            p->Offset(n->Offset());
            p->Length(s.EndOffset() - n->Offset());
            p->StartLine = n->StartLine;
            p->EndLine = s.EndLine;
            p->SelectionColor = s.SelectionColor;
            p->LosesFocus = s.LosesFocus;
            p->Rounded = s.Rounded;
            s.Length(n->Offset() - s.Offset());
            s.EndLine = n->StartLine;
            Selections.push_back(p);  // may reallocate: s is not used below
            ++i;
            break;
        }
        case 4:
            s.Length(s.EndOffset() - n->EndOffset());
            s.Offset(n->EndOffset());
            s.StartLine = n->EndLine;
            ++i;
            break;
        default:  // 2, 3, 6, 7: wholly covered
            Selections.erase(Selections.begin() + ptrdiff_t(i));
            break;
        }
    }
    Selections.push_back(n);
    mSelectioncount = int32_t(Selections.size());
    return n;
}

void CharSelectionManager::Clear()
{
    Selections.clear();
    mSelectioncount = 0;
}

std::vector<CharSelectionPtr> CharSelectionManager::SelectionsForLine(int32_t line) const
{
    std::vector<CharSelectionPtr> out;
    for (const auto &s : Selections)
        if (s->IsLineIndexInRange(line))
            out.push_back(s);
    return out;
}
