#pragma once
// A weak reference to an object that is not owned by a shared_ptr (the editor control is a
// widget owned by its window). The target holds a token; references keep only a weak_ptr to
// it, so they can tell whether the target still exists without keeping it alive.
//
// Checked on the thread that destroys the target (the user-interface thread) only.

#include <memory>

class WeakTarget {
public:
    WeakTarget() : mToken(std::make_shared<char>(0)) {}
    WeakTarget(const WeakTarget &) : WeakTarget() {}
    WeakTarget &operator=(const WeakTarget &) { return *this; }
    virtual ~WeakTarget() = default;

    std::weak_ptr<void> weakToken() const { return mToken; }

private:
    std::shared_ptr<char> mToken;
};

template <class T>
class WeakRef {
public:
    WeakRef() = default;
    explicit WeakRef(T *target) : mTarget(target), mToken(target ? target->weakToken() : std::weak_ptr<void>()) {}

    // The target, or nullptr once it has been destroyed.
    T *get() const { return mToken.expired() ? nullptr : mTarget; }

private:
    T *mTarget = nullptr;
    std::weak_ptr<void> mToken;
};
