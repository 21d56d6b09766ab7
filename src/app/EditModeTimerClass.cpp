/*
 * Configures the edit-arm timer and, on timeout, sets to -1 the armed row of the first list
 * pointer that is set.
 */
#include "app/EditModeTimerClass.h"

EditModeTimerClass::EditModeTimerClass(QObject *parent) : QTimer(parent)
{
    Constructor();
    connect(this, &QTimer::timeout, this, &EditModeTimerClass::Event_Action);
}

void EditModeTimerClass::Constructor()
{
    stop();
    setInterval(500);
    setSingleShot(true);
}

void EditModeTimerClass::Event_Action()
{
    // Tested in the order mLb, mFb, mPb, mTb.
    if (mLb)
        mLb->mSelCellNum2 = -1;
    else if (mFb)
        mFb->mSelCellNum2 = -1;
    else if (mPb)
        mPb->mSelCellNum2 = -1;
    else if (mTb)
        mTb->mSelCellNum2 = -1;
}
