/*
 * Keeps a sorted list of modified line ranges, each an offset and a length, in which overlapping
 * or touching ranges are merged into one. AddRange merges new ranges in, RemoveLine cuts single
 * lines out, and RemoveNextLine and RemoveOnlyLine hand lines over for processing. Each method
 * that reads or changes the list holds mLock.
 */
#include "editor/model/ModifiedLineRangeManager.h"

void ModifiedLineRangeManager::AddRange(int32_t first, int32_t count)
{
    if (count <= 0)
        return;
    std::lock_guard lock(mLock);
    const int32_t end = first + count;
    size_t i = 0;
    // Skips ranges ending before first; a range ending exactly at first is merged, not kept apart.
    while (i < mRanges.size() && mRanges[i].EndOffset() < first)
        ++i;
    if (i == mRanges.size() || end < mRanges[i].Offset()) {
        mRanges.insert(mRanges.begin() + ptrdiff_t(i), DataRange(first, count));
        return;
    }
    DataRange &r = mRanges[i];
    if (r.Offset() > first) {
        r.Length(r.Length() + (r.Offset() - first));
        r.Offset(first);
    }
    if (r.EndOffset() < end)
        r.Length(end - r.Offset());
    // Absorbs the following ranges the grown one now reaches. For example, with [2,5) and [8,10),
    // AddRange(4,5) first grows [2,5) to [2,9), then absorbs [8,10) into [2,10).
    while (i + 1 < mRanges.size() && mRanges[i + 1].Offset() <= mRanges[i].EndOffset()) {
        const DataRange &next = mRanges[i + 1];
        if (next.EndOffset() > mRanges[i].EndOffset())
            mRanges[i].Length(next.EndOffset() - mRanges[i].Offset());
        mRanges.erase(mRanges.begin() + ptrdiff_t(i) + 1);
    }
}

bool ModifiedLineRangeManager::RemoveLine(int32_t line)
{
    std::lock_guard lock(mLock);
    for (size_t i = 0; i < mRanges.size(); ++i) {
        DataRange &r = mRanges[i];
        // The list is sorted, so no later range can hold the line.
        if (line < r.Offset())
            return false;
        if (line >= r.EndOffset())
            continue;
        if (line == r.Offset()) {
            r.Length(r.Length() - 1);
            r.Offset(line + 1);
            if (r.Length() == 0)
                mRanges.erase(mRanges.begin() + ptrdiff_t(i));
        } else if (line == r.EndOffset() - 1) {
            r.Length(r.Length() - 1);
        } else {
            // Splits a range around an inner line: with [3,7), removing 5 leaves [3,5) and [6,7).
            const int32_t oldEnd = r.EndOffset();
            r.Length(line - r.Offset());
            mRanges.insert(mRanges.begin() + ptrdiff_t(i) + 1, DataRange(line + 1, oldEnd - line - 1));
        }
        return true;
    }
    return false;
}

bool ModifiedLineRangeManager::RemoveNextLine(int32_t &line)
{
    std::lock_guard lock(mLock);
    if (mRanges.empty())
        return false;
    line = mRanges.front().Offset();
    RemoveLine(line);
    return true;
}

bool ModifiedLineRangeManager::RemoveOnlyLine(int32_t &line)
{
    std::lock_guard lock(mLock);
    // Succeeds only when exactly one single-line range is left.
    if (mRanges.size() != 1 || mRanges.front().Length() != 1)
        return false;
    line = mRanges.front().Offset();
    mRanges.clear();
    return true;
}

void ModifiedLineRangeManager::Clear()
{
    std::lock_guard lock(mLock);
    mRanges.clear();
}

int32_t ModifiedLineRangeManager::RangeCount() const
{
    std::lock_guard lock(mLock);
    return int32_t(mRanges.size());
}

std::vector<DataRange> ModifiedLineRangeManager::ranges() const
{
    std::lock_guard lock(mLock);
    return mRanges;
}
