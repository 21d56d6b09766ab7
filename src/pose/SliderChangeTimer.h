#pragma once
// The typing pause of the servo fields: a change waits until no further change has come
// for one period. Each servo keeps its own waiting change, so changes of several servos
// made within the pause (the two knees of a leg under the knee link, say) are applied
// together when it ends, and nothing typed is lost.

#include <QTimer>
#include <functional>
#include <vector>

class SliderChangeTimer : public QTimer {
    Q_OBJECT
public:
    explicit SliderChangeTimer(QObject *parent = nullptr);

    // The last change made (index, value, type).
    int32_t mIndex = 0;
    int32_t mValue = 0;
    int32_t mType = 0;

    // Applies a waiting change (index, value, type).
    std::function<void(int32_t, int32_t, int32_t)> apply;

    // Replaces the servo's waiting change and starts the period again.
    void Change(int32_t index, int32_t value, int32_t type);
    bool pending() const { return isActive(); }
    // Applies every waiting change now, in the order the servos were first changed.
    void flush();
    // Forgets every waiting change.
    void cancel();
    // Forgets the servo's waiting change: a value written since has taken its place.
    void drop(int32_t index);

private:
    struct Waiting {
        int32_t index, value, type;
    };
    std::vector<Waiting> mWaiting;
};
