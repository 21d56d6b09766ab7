/*
 * Each guard locks its table's current lines lock and unlocks that same mutex when it is
 * destroyed.
 */
#include "editor/model/LinesLock.h"

#include "editor/model/LineManager.h"

LinesLock::LinesLock(LinesOwner *control)
{
    enter(control ? control->private_lines() : nullptr);
}

LinesLock::LinesLock(LineManager *lines)
{
    enter(lines);
}

void LinesLock::enter(LineManager *lines)
{
    if (!lines)
        return;  // nothing entered, nothing to leave
    mLock = lines->linesLock();
    mLock->lock();
    // Set only after locking, so the destructor unlocks only a lock this guard entered.
    mLineMgr = lines;
}

LinesLock::~LinesLock()
{
    if (mLineMgr && mLock)
        mLock->unlock();
}
