/*
 * Keeps one list of character offsets with mCrrNum as the cursor. A jump records where it started
 * and where it went, and throws away any forward entries. Back and Forward move the cursor, select
 * the entry's line in the editor, and update the two buttons through SetEnableDisable.
 */
#include "program/GoBackForwardClass.h"

#include "app/MyPicBtnClass.h"
#include "editor/control/CustomEditField.h"

GoBackForwardClass::GoBackForwardClass(CustomEditField *cef, MyPicBtnClass *backBtn, MyPicBtnClass *forwardBtn)
    : mGoBtn(backBtn), mFoBtn(forwardBtn), mCef(cef)
{
}

void GoBackForwardClass::SetPos(int32_t pos, int32_t fromLine)
{
    if (!mCef)
        return;
    const int32_t start = mCef->CharPosAtLineNum(fromLine);
    if (mHist.isEmpty()) {
        mHist.append(start);
        mCrrNum = int32_t(mHist.size()) - 1;
    } else if (mCef->LineNumAtCharPos(mHist[mCrrNum]) != fromLine) {
        mHist.insert(mCrrNum + 1, start);
        ++mCrrNum;
    }
    // Example: history [10, 200] with the cursor at 0 and a jump to 300. Entry 1 differs, so it
    // becomes 300, the list is cut to 2 entries, and the cursor moves to 1.
    if (mCrrNum == int32_t(mHist.size()) - 1) {
        mHist.append(pos);
        mCrrNum = int32_t(mHist.size()) - 1;
    } else if (mHist[mCrrNum + 1] == pos) {
        ++mCrrNum;
    } else {
        mHist[mCrrNum + 1] = pos;
        mHist.resize(mCrrNum + 2);
        ++mCrrNum;
    }
    SetEnableDisable();
}

void GoBackForwardClass::SetLine(int32_t line, int32_t fromLine)
{
    if (mCef)
        SetPos(mCef->CharPosAtLineNum(line), fromLine);
}

void GoBackForwardClass::Back()
{
    if (mCrrNum <= 0)
        return;  // the button is disabled then; nothing else calls this
    --mCrrNum;
    SetEnableDisable();
    show();
}

void GoBackForwardClass::Forward()
{
    // A cursor of -1 means the history is empty.
    if (mCrrNum < 0 || mCrrNum >= int32_t(mHist.size()) - 1)
        return;
    ++mCrrNum;
    SetEnableDisable();
    show();
}

void GoBackForwardClass::show()
{
    if (mCef)
        mCef->SelectLine(mCef->LineNumAtCharPos(mHist[mCrrNum]), true);
}

void GoBackForwardClass::SetEnableDisable()
{
    mEnableForward = mCrrNum < int32_t(mHist.size()) - 1;
    mEnableBack = mCrrNum > 0;
    if (mGoBtn)
        mGoBtn->SetEnable(mEnableBack);
    if (mFoBtn)
        mFoBtn->SetEnable(mEnableForward);
}

void GoBackForwardClass::DataClear()
{
    mCrrNum = -1;
    mHist.clear();
    SetEnableDisable();
}

void GoBackForwardClass::Go(int32_t direction)
{
    if (direction == 0)
        Back();
    else if (direction == 1)
        Forward();
}
