#pragma once
// The speed table: for each of the 24 servos its default previous position (relative to
// home) and its maximum speed in seconds per 60 degrees, as two lists of editable cells.
// A modal dialog built afresh from the stored tables at each opening; OK stores both
// tables and writes the preferences, Cancel and the close box keep them as they were.

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;
class QTableWidget;

class SpeedOptimizeWindow : public QDialog {
    Q_OBJECT
public:
    // The open window, or a new one filled from the stored tables. It deletes itself when
    // it closes, so run it with exec() or show it and let it go.
    static SpeedOptimizeWindow *instance();

    QLabel *Label1() const { return mLabel1; }
    QLabel *Label2() const { return mLabel2; }
    QPushButton *PushButton1() const { return mPushButton1; }  // Home
    QPushButton *PushButton2() const { return mPushButton2; }  // OK
    QPushButton *PushButton3() const { return mPushButton3; }  // Cancel
    QLabel *Label3() const { return mLabel3; }
    QTableWidget *plb() const { return mPlb; }
    QTableWidget *slb() const { return mSlb; }
    QLabel *Label4() const { return mLabel4; }

    // Every default previous position shown becomes 0 (home); nothing is stored.
    void SetHome();

    // A speed as it can be stored: a decimal comma becomes a point, and "=" and line
    // breaks, which the preferences line cannot hold, are dropped.
    static QByteArray storableSpeed(const QString &typed);

private slots:
    void PushButton1_Action();
    void PushButton2_Action();
    void PushButton3_Action();

private:
    SpeedOptimizeWindow();
    void Layout();
    void CreateControls();
    QTableWidget *makeList(int left, const QString &valueHeading);
    void plb_Open();
    void slb_Open();
    void commitOpenEdits();

    QLabel *mLabel1 = nullptr;
    QLabel *mLabel2 = nullptr;
    QPushButton *mPushButton1 = nullptr;
    QPushButton *mPushButton2 = nullptr;
    QPushButton *mPushButton3 = nullptr;
    QLabel *mLabel3 = nullptr;
    QTableWidget *mPlb = nullptr;
    QTableWidget *mSlb = nullptr;
    QLabel *mLabel4 = nullptr;

    static QPointer<SpeedOptimizeWindow> sInstance;
};
