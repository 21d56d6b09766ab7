#pragma once

// A stand-in for the controller board on a pseudo-terminal. The program under
// test opens devicePath() with its real QSerialPort; the simulator answers on the
// master side from its own thread and records everything it was sent.
//
// Every public member is thread-safe and cheap, so a Qt test can poll
// frames().size() from QTest::qWaitFor() without stalling the simulator.

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace boardsim {

struct Frame {
    QByteArray letters;       // "MR", "SR", ...; "STOP" for the stop frame
    QByteArray bytes;         // the whole frame, CR LF and check byte included
    qint64 receivedUs = 0;    // when the read holding the frame's last byte returned
    qint64 replyDoneUs = -1;  // when the reply's last byte was written; -1 while none was
    bool checkOk = true;      // the check byte matched (true for frames that carry none)
};

struct Chunk {
    qint64 atUs = 0;
    QByteArray bytes;
};

// How to misbehave when answering one kind of frame.
struct Rule {
    int delayMs = 0;                        // wait before the reply's first byte
    QList<int> chunkSizes{};                // split the reply into these sizes, rest in a last chunk
    int chunkGapMs = 0;                     // pause between chunks
    int truncateTo = -1;                    // send only the first n bytes of the reply
    bool withhold = false;                  // send nothing
    std::optional<QByteArray> replaceWith{};  // send exactly these bytes instead
    int times = -1;                         // frames the rule still applies to (-1: all)
    int after = 0;                          // frames answered as usual before the rule applies
};

class BoardSim {
public:
    static constexpr int ServoCount = 24;
    using Positions = std::array<int, ServoCount>;

    BoardSim();
    ~BoardSim();
    BoardSim(const BoardSim &) = delete;
    BoardSim &operator=(const BoardSim &) = delete;

    bool start(QString *error = nullptr);
    QString devicePath() const;

    // letters: "MR", "SR", ...; "STOP" for the stop frame; "*" for every kind
    // of frame that has no rule of its own.
    void setRule(const QByteArray &letters, const Rule &rule);
    void clearRules();

    void setBoardInfo(const QByteArray &info);
    void setIrCode(const QByteArray &code8);
    void setAnalogPayload(const QByteArray &payload);
    void setDigitalPayload(const QByteArray &payload);
    void setPositions(const Positions &positions);
    Positions positions() const;
    Positions homes() const;  // all 0 until a home frame arrives
    void setMemory(int address, const QByteArray &bytes);

    // Unsolicited bytes, written as soon as possible (after any reply already
    // being written).
    void send(const QByteArray &bytes);

    QList<Frame> frames() const;
    QList<Chunk> chunks() const;
    QByteArray received() const;
    QByteArray garbage() const;  // bytes skipped while looking for a frame
    void clearRecord();

    // Sleeps until at least count frames are recorded; false on timeout.
    bool waitForFrames(int count, int timeoutMs);
    qint64 nowUs() const;

    static Positions defaultPositions();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace boardsim
