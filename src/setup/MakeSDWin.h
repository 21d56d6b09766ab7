#pragma once
// The SD-card maker: copies the visible items that lie directly in the board data folder
// into the root folder of the card, one item per tick of a 100 ms timer, in a small modal
// window with the item's name, a progress bar and an Abort button. A folder goes over
// with everything inside it; same-named files on the card are replaced, same-named
// folders merged, and nothing else on the card is touched. Items that could not be
// copied are listed to the user once the window has closed.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class MakeSDWin : public QDialog {
    Q_OBJECT
public:
    // The window of the next copy; a new one after each copy.
    static MakeSDWin *instance();

    // Copies the visible items of source into the root folder of the volume that holds
    // target, showing the window modally; returns once it has closed. The window deletes
    // itself afterwards. A target on the system's root volume is refused (it is no card),
    // as is a source that is that root folder itself; either gets a beep and a message and
    // nothing is copied.
    void CopyFile(const QString &source, const QString &target);

    // The root folder of the volume (its mount point) that holds a folder; "" when there
    // is none. Tests put a temporary folder in place of a mounted card.
    static std::function<QString(const QString &folder)> volumeRootOf;

    QProgressBar *pb() const { return mPb; }
    QLabel *fnEF() const { return mFnEF; }
    QTimer *Timer1() const { return mTimer1; }
    QPushButton *PushButton1() const { return mPushButton1; }  // Abort

    int32_t mItemNum = 1;    // number (from 1) of the next item of the source to copy
    QString mF;              // the source folder
    QString mG;              // the root folder of the card
    bool mDoCancel = false;  // Abort was pressed

    // What went wrong so far, one line per item ("name: reason").
    const QStringList &failures() const { return mFailures; }

    void done(int result) override;

private slots:
    void Timer1_Action();
    void PushButton1_Action();

private:
    MakeSDWin();
    void stop();
    void reportFailures();
    int itemCount() const;

    QProgressBar *mPb = nullptr;
    QLabel *mFnEF = nullptr;
    QPushButton *mPushButton1 = nullptr;
    QTimer *mTimer1 = nullptr;
    QStringList mFailures;

    static QPointer<MakeSDWin> sInstance;
};

namespace SDCardCopy {

// Copies one item (a file, or a folder with everything in it) to the folder target under
// the name given. A symbolic link is copied as what it points to. Replaces a same-named
// file only once the new copy is complete; merges into a same-named folder. Every item
// that fails is added to failures as "path: reason", the path relative to target's
// folder; true when nothing failed.
bool copyItem(const QString &sourcePath, const QString &targetFolder, const QString &name, QStringList *failures);

} // namespace SDCardCopy
