#pragma once
// The background highlighter's work queue: line numbers to colour again, kept as a sorted
// list of disjoint, non-touching line ranges. Every operation takes the queue's own lock, so
// the control (adding changed lines) and the highlighter (taking them out) can share it.
// Lock order: the lines lock first, then this one; nothing here takes the lines lock.

#include "editor/model/DataRange.h"

#include <cstdint>
#include <mutex>
#include <vector>

class ModifiedLineRangeManager {
public:
    // Queues count lines from first on; a count of 0 or less changes nothing.
    void AddRange(int32_t first, int32_t count);
    // True when the line was queued and is now taken out.
    bool RemoveLine(int32_t line);
    // Takes the lowest queued line out; false, and line untouched, when the queue is empty.
    bool RemoveNextLine(int32_t &line);
    // Takes the line out when it is the only one queued; false, and nothing changed, otherwise.
    bool RemoveOnlyLine(int32_t &line);
    void Clear();
    int32_t RangeCount() const;
    // A copy of the ranges, for tests and diagnostics.
    std::vector<DataRange> ranges() const;

private:
    mutable std::recursive_mutex mLock;
    std::vector<DataRange> mRanges;
};
