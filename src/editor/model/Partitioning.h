#pragma once
// The start positions of the lines of a text, with one pending shift.
//
// Starts are kept absolute, except that every start after mStepPartition still lacks
// mStepLength. Typing on one line only changes mStepLength; an edit near the step moves it
// and touches only the starts in between; the lookup from position to line adds the shift
// on the fly. One extra entry holds the end of the text, so line i spans
// [start(i), start(i + 1)).

#include "editor/model/SplitVector.h"

#include <cstdint>

class Partitioning {
public:
    Partitioning() { mStarts.push_back(0); }

    // Number of lines (partitions).
    int32_t count() const { return mStarts.size() - 1; }

    int32_t start(int32_t line) const
    {
        const int32_t v = mStarts[line];
        return line > mStepPartition ? v + mStepLength : v;
    }
    int32_t length(int32_t line) const { return start(line + 1) - start(line); }
    int32_t total() const { return start(count()); }

    // Makes an empty table of no lines covering no text.
    void clear()
    {
        mStarts.clear();
        mStarts.push_back(0);
        mStepPartition = 0;
        mStepLength = 0;
    }

    // Inserts a line boundary before line 'line' at position pos (a new line that starts at
    // pos; the line that stood at 'line' moves to 'line + 1').
    void insertLine(int32_t line, int32_t pos)
    {
        if (mStepPartition < line)
            applyStep(line);
        mStarts.insert(line, pos);
        ++mStepPartition;
    }

    // Drops the boundary at line (line > 0): line merges into line - 1.
    void removeLine(int32_t line)
    {
        if (line > mStepPartition)
            applyStep(line);
        mStarts.erase(line);
        --mStepPartition;
    }

    // Drops the boundaries of lines [line, line + n) (line > 0): their text joins line - 1.
    void removeLines(int32_t line, int32_t n)
    {
        if (n <= 0)
            return;
        if (line + n - 1 > mStepPartition)
            applyStep(line + n - 1);
        mStarts.erase(line, n);
        mStepPartition -= n;
    }

    // Adds a line of the given length after the last one (whole-text loads).
    void appendLine(int32_t length)
    {
        applyStep(count());
        const int32_t end = mStarts[count()];
        mStarts.push_back(end + length);
        mStepPartition = count();
    }

    // Line 'line' grows by delta; every later start shifts by delta.
    void insertText(int32_t line, int32_t delta)
    {
        if (mStepLength == 0) {
            mStepPartition = line;
            mStepLength = delta;
            return;
        }
        if (line >= mStepPartition) {
            applyStep(line);
            mStepLength += delta;
        } else if (line >= mStepPartition - count() / 10) {
            // Move the step back, taking away the pending shift from the starts passed over.
            backStep(line);
            mStepLength += delta;
        } else {
            applyStep(count());
            mStepPartition = line;
            mStepLength = delta;
        }
    }

    // The last line whose start is <= pos; -1 when pos < 0 or there are no lines.
    int32_t lineFromPosition(int32_t pos) const
    {
        if (count() == 0 || pos < 0)
            return -1;
        if (pos >= total())
            return count() - 1;
        int32_t lo = 0;
        int32_t hi = count() - 1;
        while (lo < hi) {
            const int32_t mid = lo + (hi - lo + 1) / 2;
            if (start(mid) <= pos)
                lo = mid;
            else
                hi = mid - 1;
        }
        return lo;
    }

    void reserve(int32_t lines) { mStarts.reserve(lines + 1); }

    int32_t stepPartition() const { return mStepPartition; }
    int32_t stepLength() const { return mStepLength; }

private:
    // Adds the pending shift to the starts from the step up to 'line' and moves the step there.
    void applyStep(int32_t line)
    {
        if (mStepLength != 0) {
            const int32_t len = mStepLength;
            mStarts.forRange(mStepPartition + 1, line + 1, [len](int32_t &v) { v += len; });
        }
        mStepPartition = line;
        if (mStepPartition >= count()) {
            mStepPartition = count();
            mStepLength = 0;
        }
    }

    void backStep(int32_t line)
    {
        if (mStepLength != 0) {
            const int32_t len = mStepLength;
            mStarts.forRange(line + 1, mStepPartition + 1, [len](int32_t &v) { v -= len; });
        }
        mStepPartition = line;
    }

    SplitVector<int32_t> mStarts;  // count() + 1 entries; the last is the end of the text
    int32_t mStepPartition = 0;    // starts after this index still lack mStepLength
    int32_t mStepLength = 0;
};
