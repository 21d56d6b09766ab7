/*
 * Keeps one process-wide registry of receivers per message type and one queue of deferred
 * messages, both guarded by a single mutex in a function-local static. sendMessage copies the
 * receivers under the lock and calls them after releasing it. queueMessage appends to the shared
 * queue through a MessageQueue made on first need on the application's thread, whose zero timer
 * pops and delivers one message per firing. A post routine drops that object and the waiting
 * messages when the application object goes away.
 */
#include "editor/model/MessageCenter.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimerEvent>
#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

namespace {

struct Bus {
    std::mutex mutex;
    // Stays true once set, even after every receiver has unregistered.
    bool everRegistered = false;
    std::map<const void *, std::vector<MessageReceiver *>> messages;  // type -> receivers
    std::deque<MessagePtr> queue;
    MessageQueue *queueTimer = nullptr;  // lives on the main thread
};

Bus &bus()
{
    static Bus b;
    return b;
}

// The pointer and the waiting messages are cleared together under the lock, and the object is
// deleted only after the lock is released.
void dropQueueTimer()
{
    Bus &b = bus();
    MessageQueue *q = nullptr;
    {
        std::lock_guard lock(b.mutex);
        q = b.queueTimer;
        b.queueTimer = nullptr;
        b.queue.clear();
    }
    delete q;
}

}  // namespace

void Message::AddInfo(int32_t key, const QVariant &value)
{
    // Finds the first entry whose key is not below the new one, which keeps entries sorted: with
    // keys 1 and 3, key 2 goes in before 3, and key 3 is overwritten.
    auto it = std::find_if(info.begin(), info.end(), [key](const auto &entry) { return entry.first >= key; });
    if (it != info.end() && it->first == key)
        it->second = value;
    else
        info.insert(it, {key, value});
}

QVariant Message::Info(int32_t key) const
{
    for (const auto &[k, value] : info)
        if (k == key)
            return value;
    return QVariant();
}

QString Message::ToString() const
{
    QString out = QStringLiteral("Type: 0x%1\n").arg(quintptr(type), 0, 16);
    for (const auto &[key, value] : info)
        out += QStringLiteral("%1: %2\n").arg(key).arg(value.toString());
    return out;
}

namespace MessageCenter {

void registerForMessage(MessageReceiver *receiver, const void *type)
{
    if (!receiver)
        return;
    Bus &b = bus();
    std::lock_guard lock(b.mutex);
    b.everRegistered = true;
    auto &set = b.messages[type];
    // A receiver registered twice for one type is stored once.
    if (std::find(set.begin(), set.end(), receiver) == set.end())
        set.push_back(receiver);
}

void unregisterForMessage(MessageReceiver *receiver, const void *type)
{
    Bus &b = bus();
    std::lock_guard lock(b.mutex);
    auto it = b.messages.find(type);
    if (it == b.messages.end())
        return;
    auto &set = it->second;
    set.erase(std::remove(set.begin(), set.end(), receiver), set.end());
    // Empty lists are erased, so sendMessage finds no entry and returns early.
    if (set.empty())
        b.messages.erase(it);
}

void unregisterReceiver(MessageReceiver *receiver)
{
    Bus &b = bus();
    std::lock_guard lock(b.mutex);
    for (auto it = b.messages.begin(); it != b.messages.end();) {
        auto &set = it->second;
        set.erase(std::remove(set.begin(), set.end(), receiver), set.end());
        it = set.empty() ? b.messages.erase(it) : std::next(it);
    }
}

void sendMessage(Message &message)
{
    QVarLengthArray<MessageReceiver *, 4> receivers;
    {
        Bus &b = bus();
        std::lock_guard lock(b.mutex);
        auto it = b.messages.find(message.MessageType());
        if (it == b.messages.end())
            return;
        // The receivers are copied so they run without the non-recursive mutex held. A receiver
        // can therefore register, unregister or send without locking it twice.
        receivers.append(it->second.data(), qsizetype(it->second.size()));
    }
    for (MessageReceiver *r : receivers)
        r->receiveMessage(message);
}

void queueMessage(const MessagePtr &message)
{
    if (!message)
        return;
    Bus &b = bus();
    MessageQueue *timer = nullptr;
    {
        std::lock_guard lock(b.mutex);
        if (!b.everRegistered)
            return;
        timer = b.queueTimer;
    }
    // The object is made outside the lock and moved to the application's thread, so its timer runs
    // in the main event loop.
    if (!timer) {
        auto *created = new MessageQueue;
        QCoreApplication *app = QCoreApplication::instance();
        if (app && created->thread() != app->thread())
            created->moveToThread(app->thread());
        std::lock_guard lock(b.mutex);
        if (b.queueTimer) {
            // Another thread made it first.
            created->deleteLater();
        } else {
            b.queueTimer = created;
            // The cleanup is registered only for the object actually installed, and only when an
            // application exists.
            if (app)
                qAddPostRoutine(dropQueueTimer);
        }
        timer = b.queueTimer;
    }
    timer->addMessage(message);
}

bool isMessageInQueue(const void *type, int32_t key, const QVariant &value)
{
    Bus &b = bus();
    MessageQueue *timer = nullptr;
    {
        std::lock_guard lock(b.mutex);
        timer = b.queueTimer;
    }
    return timer && timer->findMessageInQueue(type, key, value) != nullptr;
}

void discardQueuedMessages(const void *type)
{
    Bus &b = bus();
    std::lock_guard lock(b.mutex);
    b.queue.erase(std::remove_if(b.queue.begin(), b.queue.end(),
                                 [type](const MessagePtr &m) { return m->MessageType() == type; }),
                  b.queue.end());
}

int32_t queuedMessageCount()
{
    Bus &b = bus();
    std::lock_guard lock(b.mutex);
    return int32_t(b.queue.size());
}

}  // namespace MessageCenter

MessageQueue::MessageQueue() = default;

MessageQueue::~MessageQueue() = default;

void MessageQueue::addMessage(const MessagePtr &message)
{
    {
        Bus &b = bus();
        std::lock_guard lock(b.mutex);
        b.queue.push_back(message);
    }
    // A QObject timer must be started from the object's own thread, so other threads hand arm over
    // as a queued call.
    if (QThread::currentThread() == thread())
        arm();
    else
        QMetaObject::invokeMethod(this, "arm", Qt::QueuedConnection);
}

void MessageQueue::arm()
{
    // Several messages added before the timer fires start it only once.
    if (mTimerId == 0)
        mTimerId = startTimer(0);
}

MessagePtr MessageQueue::findMessageInQueue(const void *type, int32_t key, const QVariant &value) const
{
    Bus &b = bus();
    std::lock_guard lock(b.mutex);
    // A message lacking the key yields an invalid QVariant, so an invalid value matches such
    // messages.
    for (const auto &m : b.queue)
        if (m->MessageType() == type && m->Info(key) == value)
            return m;
    return nullptr;
}

void MessageQueue::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != mTimerId)
        return;
    // The timer is killed on every firing, so each event-loop pass delivers at most one message.
    killTimer(mTimerId);
    mTimerId = 0;
    MessagePtr next;
    {
        Bus &b = bus();
        std::lock_guard lock(b.mutex);
        if (b.queue.empty())
            return;
        next = b.queue.front();
        b.queue.pop_front();
    }
    // The message leaves the queue before delivery, so a receiver asking whether one is
    // waiting does not find the one it is handling.
    MessageCenter::sendMessage(*next);
    Bus &b = bus();
    std::lock_guard lock(b.mutex);
    // A receiver may have armed the timer during delivery by queueing a message; the check keeps a
    // second timer from starting.
    if (!b.queue.empty() && mTimerId == 0)
        mTimerId = startTimer(0);
}
