#pragma once
// What the motion library's lists need of the windows around them. The motion window
// implements MotionWindowLink, stores itself in QKModule::gMw while it is open and sets the
// motion list's mMw when it builds the list; the pose window implements PoseApplyLink next
// to its PoseWindowLink, and the lists reach it through QKModule::gPw.

#include <QByteArray>

class QTimer;

class MotionWindowLink {
public:
    virtual ~MotionWindowLink() = default;

    // The window's 100 ms write-back timer. Starting it (single shot) asks the window to
    // write the selected folder back from the motion list's top-level rows; several starts
    // before it fires give one write.
    virtual QTimer *MotionReorderTimer() = 0;

    // Whether the window holds an undo copy of the folder shown (its mBackFolder).
    virtual bool hasUndoCopy() const = 0;
    // Puts the undo copy back, writes the library and refills the lists.
    virtual void UndoFolderData() = 0;

    // The Tool commands the motion list passes on, and the toolbar items whose enabled
    // state the matching menu items copy.
    virtual void DoNewReadPose() = 0;
    virtual void DoOverwritePose() = 0;
    virtual void DoApplyPose() = 0;
    virtual void DoExecute() = 0;
    enum class ToolItem { New, Overwrite, Apply, Execute };
    virtual bool toolItemEnabled(ToolItem item) const = 0;

    // Recomputes the toolbar items' enabled states; busy while a run is being prepared.
    virtual void ButtonEnableDisable(bool busy) { (void)busy; }
};

class PoseApplyLink {
public:
    virtual ~PoseApplyLink() = default;

    // Takes the first line of a motion text as the pose editor's 24 servo values and sends
    // the pose once; any other text is ignored.
    virtual void DoApplyPose(const QByteArray &motionText) = 0;
};
