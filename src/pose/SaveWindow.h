#pragma once
// The naming dialog of the preset strip: the user confirms or types the name under which
// the current settings are stored.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class SaveWindow : public QDialog {
    Q_OBJECT
public:
    explicit SaveWindow(QWidget *parent = nullptr);

    bool mOK = false;
    QString mName;

    QLabel *Label1() const { return mLabel1; }
    QLineEdit *NameEF() const { return mNameEF; }
    QPushButton *OKbtn() const { return mOKbtn; }
    QPushButton *CancelBtn() const { return mCancelBtn; }
    // The note under the name; nullptr when the dialog has none.
    QLabel *NoteLV() const { return mNoteLV; }

    // Shows the dialog with the name and returns the name saved, or "" when cancelled.
    // A note, when given, tells under the name what saving will also do.
    static QString Rename(const QString &name, QWidget *parent = nullptr, const QString &note = {});

private:
    void OKbtn_Action();
    void showNote(const QString &note);

    QLabel *mLabel1 = nullptr;
    QLineEdit *mNameEF = nullptr;
    QPushButton *mOKbtn = nullptr;
    QPushButton *mCancelBtn = nullptr;
    QLabel *mNoteLV = nullptr;
};
