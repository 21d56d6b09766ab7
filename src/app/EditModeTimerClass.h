#pragma once
// The 500 ms one-shot timer of the lists whose rows open for in-place editing on a second
// click: when it fires it disarms the row, so a later click no longer opens a cell.

#include <QTimer>
#include <cstdint>

// What the timer needs of a list box: the row armed for in-place editing (-1 for none).
// The motion, folder, program library and transfer lists derive from it.
class ArmedRowList {
public:
    virtual ~ArmedRowList() = default;
    int32_t mSelCellNum2 = -1;
};

class EditModeTimerClass : public QTimer {
    Q_OBJECT
public:
    explicit EditModeTimerClass(QObject *parent = nullptr);

    // The list served; exactly one is set. The list owns its timer (as a child or member),
    // so the timer never outlives the list it points to.
    ArmedRowList *mLb = nullptr;  // motion list
    ArmedRowList *mFb = nullptr;  // folder list
    ArmedRowList *mTb = nullptr;  // transfer list
    ArmedRowList *mPb = nullptr;  // program library list

    // Off, 500 ms, single shot once started.
    void Constructor();

protected:
    // Disarms the served list's row; the selection itself is left alone.
    virtual void Event_Action();
};
