#pragma once
// A vector with a gap at the last place of change, for the per-line tables of the line
// table: inserting or removing next to the previous change costs only the elements written,
// moving elsewhere costs the elements between.
//
// Invariant: 0 <= mPart1 <= mPart1 + mGap <= mItems.size(). Element i lives at i when
// i < mPart1, else at i + mGap.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

template <class T>
class SplitVector {
public:
    int32_t size() const { return int32_t(mItems.size()) - mGap; }
    bool empty() const { return size() == 0; }

    T &operator[](int32_t i) { return mItems[i < mPart1 ? i : i + mGap]; }
    const T &operator[](int32_t i) const { return mItems[i < mPart1 ? i : i + mGap]; }

    void clear()
    {
        mItems.clear();
        mItems.shrink_to_fit();
        mPart1 = 0;
        mGap = 0;
    }

    void push_back(T value) { insert(size(), std::move(value)); }

    void insert(int32_t at, T value)
    {
        moveGapTo(at);
        ensureRoom(1);
        mItems[mPart1++] = std::move(value);
        --mGap;
    }

    // Inserts count copies of value at 'at'.
    void insertFill(int32_t at, int32_t count, const T &value)
    {
        if (count <= 0)
            return;
        moveGapTo(at);
        ensureRoom(count);
        std::fill(mItems.begin() + mPart1, mItems.begin() + mPart1 + count, value);
        mPart1 += count;
        mGap -= count;
    }

    void erase(int32_t at, int32_t count = 1)
    {
        if (count <= 0)
            return;
        moveGapTo(at);
        for (int32_t i = 0; i < count; ++i)
            mItems[mPart1 + mGap + i] = T();
        mGap += count;
    }

    void reserve(int32_t n)
    {
        if (n > size())
            ensureRoom(n - size());
    }

    // Applies f(T&) to elements [from, to) in storage order, two contiguous runs at most.
    template <class F>
    void forRange(int32_t from, int32_t to, F &&f)
    {
        const int32_t a = std::min(to, mPart1);
        for (int32_t i = from; i < a; ++i)
            f(mItems[i]);
        for (int32_t i = std::max(from, mPart1); i < to; ++i)
            f(mItems[i + mGap]);
    }

    // Where the gap stands, for tests that check edits do not move it needlessly.
    int32_t gapPosition() const { return mPart1; }

private:
    void moveGapTo(int32_t at)
    {
        if (at < mPart1) {
            std::move_backward(mItems.begin() + at, mItems.begin() + mPart1, mItems.begin() + mPart1 + mGap);
        } else if (at > mPart1) {
            std::move(mItems.begin() + mPart1 + mGap, mItems.begin() + at + mGap, mItems.begin() + mPart1);
        }
        mPart1 = at;
    }

    void ensureRoom(int32_t n)
    {
        if (mGap >= n)
            return;
        // Geometric growth: the table of a large text is rebuilt in amortised linear time.
        const size_t grow = std::max<size_t>({size_t(n - mGap), mItems.size() / 2, 16});
        const size_t tail = mItems.size() - size_t(mPart1 + mGap);
        mItems.resize(mItems.size() + grow);
        std::move_backward(mItems.begin() + mPart1 + mGap, mItems.begin() + mPart1 + mGap + tail, mItems.end());
        mGap += int32_t(grow);
    }

    std::vector<T> mItems;
    int32_t mPart1 = 0;
    int32_t mGap = 0;
};
