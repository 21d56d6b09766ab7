#pragma once
// What the board link and the controller window need of the editor windows.
// Each window implements its interface and stores itself in its QKModule global
// while it is open; the link only ever talks to a window through that global.

#include <QByteArray>
#include <QString>
#include <cstdint>

class QTimer;

class PoseWindowLink {
public:
    virtual ~PoseWindowLink() = default;

    // Refreshes the toolbar from the link state; starts no board request.
    virtual void ButtonEnableDisable() = 0;
    // Starts the teaching countdown once the board has accepted teaching start. It may
    // speak and wait (a nested event loop); it starts no board request.
    virtual void StartTeachingWait() = 0;
    // The toolbar's Online toggle (mOnlineItem) is pushed: the user keeps the link online.
    virtual bool onlineItemPushed() const = 0;

    // The control arrays the board frames write. Each write runs the control's change
    // handler at once, which reads the two flags below.
    virtual void setLockCB(int servo, bool ticked) = 0;
    virtual void setRotEF(int servo, const QString &text) = 0;
    virtual void setTorqEF(int servo, const QString &text) = 0;

    // The 250 ms send timer: started once, it sends the current positions when the board
    // is connected. nullptr when the window has none.
    virtual QTimer *SliderTimer() { return nullptr; }

    // The setup window's settings shown in the pose editor: the caption of the teaching
    // time button (TeachingDurationBB, seconds in decimal) and the knee-link label
    // (DLinkLV), visible while the knee-link option is on.
    virtual void setTeachingDurationBB(const QString &) {}
    virtual void setDLinkLVVisible(bool) {}

    bool mStopAngle = false;         // position fields written by a reply: send nothing back
    bool mStopTorqueChange = false;  // hold boxes written by a frame: send nothing back
};

class ProgramWindowLink {
public:
    virtual ~ProgramWindowLink() = default;

    virtual void ButtonOnlineStatus() = 0;            // transfer button icon from the status
    virtual void SetIRCode(const QByteArray &code) = 0;
    virtual void disableStopItem() = 0;               // mStopItem off: the request has ended
    virtual void hideTransferWheel() = 0;             // TransferWheel hidden
    // The infrared table write ended at block `block` (1 to 5) without the board's
    // acknowledgement: `reply` is what came instead (empty when nothing did). The window
    // tells the user; the link says nothing of its own about it.
    virtual void irTableWriteStopped(int32_t block, const QByteArray &reply) = 0;
};

class StatusWindowLink {
public:
    virtual ~StatusWindowLink() = default;

    // Each receiver bounds its own reads: the data may be shorter than complete.
    virtual void SetStatusData(const QByteArray &block) = 0;
    virtual void SetAInputData(const QByteArray &reply) = 0;
    virtual void SetDInputData(const QByteArray &reply) = 0;
    virtual void SetAddressData(const QByteArray &text) = 0;
    // A read got no reply in time and the link is down: reads that repeat stop and show
    // that they stopped. Starts no board request.
    virtual void boardStoppedAnswering() {}
    // The read with request code `code` was still waiting for its reply when request `by`
    // (0: a reset) took its place: that reply never comes. Starts no board request.
    virtual void readReplaced(int32_t code, int32_t by)
    {
        (void)code;
        (void)by;
    }
};

class SetupWindowLink {
public:
    virtual ~SetupWindowLink() = default;

    virtual void MakeSerialPortList() = 0;
};
