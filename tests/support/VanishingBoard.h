#pragma once
// A simulated board that a test pulls out while the program is talking to it, as a user
// pulls the cable. The program is given a name of the board's own (a link in a temporary
// folder) that goes away with it: the pseudo-terminal's number may go to another simulator
// at once.

#include "boardsim/BoardSim.h"
#include "robotdata/PreferModule.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

class VanishingBoard {
public:
    // Starts the board and makes it the port the controller window opens.
    bool start()
    {
        mBoard = std::make_unique<boardsim::BoardSim>();
        if (!mBoard->start() || !mDir.isValid())
            return false;
        mDevice = mDir.filePath(QStringLiteral("board"));
        if (!QFile::link(mBoard->devicePath(), mDevice))
            return false;
        PreferModule::gPortName = mDevice;
        PreferModule::gPort = SerialPortRef{mDevice, mDevice};
        return true;
    }
    QString device() const { return mDevice; }

    // Runs `run` (which yields to the event loop) and pulls the board out once it has
    // received `frames` frames.
    template <typename Run>
    void pullOutDuring(int frames, Run run)
    {
        QTimer puller;
        puller.setInterval(1);
        QObject::connect(&puller, &QTimer::timeout, [&] {
            if (mBoard && mBoard->frames().size() >= frames) {
                mBoard.reset();
                QFile::remove(mDevice);
            }
        });
        puller.start();
        run();
        puller.stop();
    }
    bool pulledOut() const { return !mBoard; }

private:
    std::unique_ptr<boardsim::BoardSim> mBoard;
    QTemporaryDir mDir;
    QString mDevice;
};
