#pragma once
// Scope guard over the lines lock of an editor's line table. The control's edits and
// painting on the main thread and the background highlighter on its own thread each hold
// one while they work on the table and the text. Guards nest on one thread.
//
// A guard keeps the very lock it entered: when the control drops the table's lock and the
// next guard makes a new one, an older guard still releases its own.

#include <memory>
#include <mutex>

class LineManager;

// What a guard needs of the editor control: its line table.
class LinesOwner {
public:
    virtual ~LinesOwner() = default;
    virtual LineManager *private_lines() = 0;
};

class LinesLock {
public:
    explicit LinesLock(LinesOwner *control);
    explicit LinesLock(LineManager *lines);
    LinesLock(const LinesLock &) = delete;
    LinesLock &operator=(const LinesLock &) = delete;
    ~LinesLock();

private:
    void enter(LineManager *lines);

    LineManager *mLineMgr = nullptr;
    std::shared_ptr<std::recursive_mutex> mLock;
};
