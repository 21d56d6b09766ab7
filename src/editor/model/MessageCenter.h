#pragma once
// The editor's internal message bus. The companions of an editor control (its line table,
// its background highlighter, an autocompletion window) send messages whose type is the
// sender itself; the control registers for the types it wants. Info key 1 carries the event
// code, keys 2 and 3 its arguments.
//
// sendMessage delivers at once on the caller's thread (the highlighter sends from its own
// thread); queueMessage delivers one message per pass of the main event loop. The registry
// and the queue are locked, so registering on the main thread while the highlighter sends is
// safe; receivers are called outside the lock.

#include <QObject>
#include <QString>
#include <QVarLengthArray>
#include <QVariant>
#include <cstdint>
#include <map>
#include <memory>

class Message {
public:
    Message(const void *type, const void *sender) : type(type), messageSender(sender) {}

    // Sets the entry, replacing one of the same key.
    void AddInfo(int32_t key, const QVariant &value);
    // An invalid QVariant when there is no such entry.
    QVariant Info(int32_t key) const;
    int32_t InfoCount() const { return int32_t(info.size()); }
    const void *MessageType() const { return type; }
    const void *Sender() const { return messageSender; }
    // Diagnostic text: "Type: ", the type, then one "key: value" line per entry.
    QString ToString() const;

protected:
    const void *type;
    const void *messageSender;

private:
    // Ordered by key. A message carries a code and one or two arguments: they live inside it,
    // so sending one costs no allocation.
    QVarLengthArray<std::pair<int32_t, QVariant>, 4> info;
};

using MessagePtr = std::shared_ptr<Message>;

class MessageReceiver {
public:
    virtual ~MessageReceiver() = default;
    virtual void receiveMessage(Message &message) = 0;
};

namespace MessageCenter {

void registerForMessage(MessageReceiver *receiver, const void *type);
void unregisterForMessage(MessageReceiver *receiver, const void *type);
void unregisterReceiver(MessageReceiver *receiver);
// Delivers to the receivers registered for the message's type when the call starts, in
// registration order, and returns when the last one has returned.
void sendMessage(Message &message);
// Dropped when nothing has ever registered; otherwise delivered later on the main thread to
// the receivers registered at that moment (dropped if there are none then).
void queueMessage(const MessagePtr &message);
bool isMessageInQueue(const void *type, int32_t key, const QVariant &value);
// Drops the waiting messages of a sender that is going away, so a later object at the same
// address never receives them.
void discardQueuedMessages(const void *type);
int32_t queuedMessageCount();

}  // namespace MessageCenter

// The deferred delivery: a zero-period single-shot timer on the main thread that delivers
// the oldest waiting message each time it fires.
class MessageQueue : public QObject {
    Q_OBJECT
public:
    MessageQueue();
    ~MessageQueue() override;

    void addMessage(const MessagePtr &message);
    MessagePtr findMessageInQueue(const void *type, int32_t key, const QVariant &value) const;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // Invoked by name from another thread: the hand-over then runs wholly inside Qt, with
    // no call object made on the sending thread and read on the main thread.
    Q_INVOKABLE void arm();

    int mTimerId = 0;  // 0 while off
};
