// The editor's message bus: registration, synchronous delivery, the one-per-pass queue.
#include "editor/model/MessageCenter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <gtest/gtest.h>

namespace {

// Test receiver: each delivery appends the message's key-1 value as an int to got, and only then
// runs the optional hook, so a hook sees its own message already counted.
class Receiver : public MessageReceiver {
public:
    // Runs inside the delivery, so tests use it to call back into the bus while a message is being
    // handed out.
    std::function<void(Message &)> onMessage;
    std::vector<int> got;
    void receiveMessage(Message &m) override
    {
        got.push_back(m.Info(1).toInt());
        if (onMessage)
            onMessage(m);
    }
};

// Passes the same pointer as both constructor arguments and stores the code under key 1, which is
// where Receiver reads it back from.
MessagePtr make(const void *type, int code)
{
    auto m = std::make_shared<Message>(type, type);
    m->AddInfo(1, code);
    return m;
}

// Queued messages come out one per event-loop pass, so twenty passes are more than enough to drain
// the few messages any test here queues.
void pump(int passes = 20)
{
    for (int i = 0; i < passes; ++i)
        QCoreApplication::processEvents();
}

// The bus is global and remembers for the whole run that something registered, so the rule
// is checked in a process of its own (started afresh even when the whole program runs).
TEST(MessageCenter, NothingBeforeAnyRegistration)
{
    // The threadsafe style runs the child by starting the test binary again, so the bus in the
    // child has seen no registration at all.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits 0 only if the message queued before any registration was not kept and was
    // not delivered after a receiver arrived; the matcher also checks the printed line.
    EXPECT_EXIT(
        {
            int type = 0;
            Message m(&type, &type);
            MessageCenter::sendMessage(m);
            MessageCenter::queueMessage(make(&type, 1));
            const bool nothingQueued = MessageCenter::queuedMessageCount() == 0;
            Receiver r;
            MessageCenter::registerForMessage(&r, &type);
            pump();
            const bool nothingDelivered = r.got.empty();
            MessageCenter::unregisterReceiver(&r);
            std::fprintf(stderr, "queued:%d delivered:%d\n", nothingQueued ? 0 : 1, nothingDelivered ? 0 : 1);
            std::exit(nothingQueued && nothingDelivered ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "queued:0 delivered:0");
}

TEST(MessageCenter, QueueDeliversOnePerPassInOrder)
{
    int type = 0;
    int other = 0;
    Receiver r;
    std::vector<int> waiting;
    // Records how many messages are still waiting each time one is delivered.
    r.onMessage = [&](Message &) { waiting.push_back(MessageCenter::queuedMessageCount()); };
    // The registration for another type makes sure something has registered, so the three messages
    // below are kept even when this test runs alone.
    MessageCenter::registerForMessage(&r, &other);
    MessageCenter::queueMessage(make(&type, 1));
    MessageCenter::queueMessage(make(&type, 2));
    MessageCenter::queueMessage(make(&type, 3));
    MessageCenter::registerForMessage(&r, &type);  // registered after queueing: still receives
    pump();
    EXPECT_EQ(r.got, (std::vector<int>{1, 2, 3}));
    // {2, 1, 0} shows each message leaves the queue before its delivery and that one pass delivers
    // only one.
    EXPECT_EQ(waiting, (std::vector<int>{2, 1, 0}));  // one message per firing
    MessageCenter::unregisterReceiver(&r);

    // With no receiver at delivery, the message is dropped.
    MessageCenter::queueMessage(make(&type, 4));
    pump();
    // The message for a type nobody listens to is still taken from the queue, not kept for a later
    // receiver.
    EXPECT_EQ(MessageCenter::queuedMessageCount(), 0);
}

TEST(MessageCenter, SendReachesEveryoneListedAtTheStart)
{
    int type = 0;
    Receiver a, b, late;
    // During the first send, this hook removes both receivers and adds late; b still gets 7
    // because the recipients were fixed before delivery began, and late does not.
    a.onMessage = [&](Message &) {
        MessageCenter::unregisterForMessage(&a, &type);
        MessageCenter::unregisterForMessage(&b, &type);
        MessageCenter::registerForMessage(&late, &type);
    };
    MessageCenter::registerForMessage(&a, &type);
    MessageCenter::registerForMessage(&b, &type);
    MessageCenter::sendMessage(*make(&type, 7));
    EXPECT_EQ(a.got.size(), 1u);
    EXPECT_EQ(b.got.size(), 1u);
    EXPECT_TRUE(late.got.empty());
    // The second send reaches only late: a and b are gone, so a's count stays at 1.
    MessageCenter::sendMessage(*make(&type, 8));
    EXPECT_EQ(a.got.size(), 1u);
    EXPECT_EQ(late.got, std::vector<int>{8});
    MessageCenter::unregisterReceiver(&late);
}

TEST(MessageCenter, ReceiverAnswersInTheMessage)
{
    int type = 0;
    Receiver r;
    // The receiver answers by writing key 3 into the very Message it was given; sendMessage is
    // synchronous, so the sender reads the answer right after the call.
    r.onMessage = [](Message &m) { m.AddInfo(3, QStringLiteral("options")); };
    MessageCenter::registerForMessage(&r, &type);
    Message request(&type, &type);
    request.AddInfo(1, 2);
    EXPECT_EQ(request.InfoCount(), 1);
    EXPECT_FALSE(request.Info(3).isValid());
    MessageCenter::sendMessage(request);
    EXPECT_EQ(request.Info(3).toString(), QStringLiteral("options"));
    // ToString renders each entry as "key: value".
    EXPECT_TRUE(request.ToString().contains(QStringLiteral("3: options")));
    MessageCenter::unregisterReceiver(&r);
}

TEST(MessageCenter, RegistrationBookkeeping)
{
    int t1 = 0, t2 = 0;
    Receiver r, s;
    MessageCenter::registerForMessage(&r, &t1);
    // Registering the same pair twice is not counted: the single unregister below removes it, so r
    // gets nothing.
    MessageCenter::registerForMessage(&r, &t1);
    MessageCenter::unregisterForMessage(&r, &t1);
    MessageCenter::sendMessage(*make(&t1, 1));
    EXPECT_TRUE(r.got.empty());

    MessageCenter::registerForMessage(&r, &t1);
    MessageCenter::registerForMessage(&r, &t2);
    MessageCenter::registerForMessage(&s, &t2);
    // unregisterReceiver drops r from every type at once, while s keeps its own registration for
    // t2.
    MessageCenter::unregisterReceiver(&r);
    MessageCenter::sendMessage(*make(&t1, 1));
    MessageCenter::sendMessage(*make(&t2, 2));
    EXPECT_TRUE(r.got.empty());
    EXPECT_EQ(s.got, std::vector<int>{2});
    MessageCenter::unregisterForMessage(&s, &t1);  // never registered: nothing happens
    MessageCenter::unregisterReceiver(&s);
}

TEST(MessageCenter, MessageBeingDeliveredIsNotInTheQueue)
{
    int type = 0;
    Receiver r;
    // Starts true so the expectation below also fails if the hook never ran for message 0.
    bool foundSelf = true;
    bool foundOther = false;
    r.onMessage = [&](Message &m) {
        if (m.Info(1).toInt() == 0) {
            // isMessageInQueue matches on type plus a key/value pair; while message 0 is being
            // delivered it is already out of the queue, and message 5 is still waiting.
            foundSelf = MessageCenter::isMessageInQueue(&type, 1, 0);
            foundOther = MessageCenter::isMessageInQueue(&type, 1, 5);
        }
    };
    MessageCenter::registerForMessage(&r, &type);
    MessageCenter::queueMessage(make(&type, 0));
    MessageCenter::queueMessage(make(&type, 5));
    EXPECT_TRUE(MessageCenter::isMessageInQueue(&type, 1, 0));
    // Key 2 is on neither message, so matching on the value alone is not enough.
    EXPECT_FALSE(MessageCenter::isMessageInQueue(&type, 2, 0));
    pump();
    EXPECT_FALSE(foundSelf);
    EXPECT_TRUE(foundOther);
    MessageCenter::unregisterReceiver(&r);
}

TEST(MessageCenter, QueuedFromAnotherThreadIsDeliveredOnTheMainThread)
{
    int type = 0;
    Receiver r;
    Qt::HANDLE deliveredOn = nullptr;
    r.onMessage = [&](Message &) { deliveredOn = QThread::currentThreadId(); };
    MessageCenter::registerForMessage(&r, &type);
    // Queued from a thread with no event loop; delivery has to wait for this thread's
    // processEvents.
    std::thread worker([&] { MessageCenter::queueMessage(make(&type, 0)); });
    worker.join();
    QElapsedTimer t;
    t.start();
    // Polls for up to two seconds, because the hand-over from the worker thread is not delivered
    // in any fixed number of passes.
    while (r.got.empty() && t.elapsed() < 2000)
        QCoreApplication::processEvents();
    EXPECT_EQ(r.got, std::vector<int>{0});
    EXPECT_EQ(deliveredOn, QThread::currentThreadId());
    MessageCenter::unregisterReceiver(&r);
}

TEST(MessageCenter, SenderGoingAwayTakesItsQueuedMessages)
{
    int type = 0;
    Receiver r;
    MessageCenter::registerForMessage(&r, &type);
    MessageCenter::queueMessage(make(&type, 1));
    // The message was built with &type as both arguments, so discarding for &type removes it
    // before any pass could deliver it.
    MessageCenter::discardQueuedMessages(&type);
    pump();
    EXPECT_TRUE(r.got.empty());
    MessageCenter::unregisterReceiver(&r);
}

}  // namespace
