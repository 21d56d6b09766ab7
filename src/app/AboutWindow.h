#pragma once
// The About box: the logo, the maker's notice and the version, in a small white modal
// window that any mouse press closes.

#include <QDialog>

class QLabel;

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    // The open About window, or a new one when none is open. It deletes itself on closing.
    static AboutWindow *instance();

    QWidget *Canvas1() const { return mCanvas1; }
    QLabel *Label1() const { return mLabel1; }
    QLabel *Label2() const { return mLabel2; }

    // The maker's web address and notice shown under the version.
    static QString makerNotice();
    // The width a window's title bar needs to show the title whole.
    static int titleBarWidth(const QString &title);

    static constexpr int kWidth = 160;
    static constexpr int kHeight = 175;

protected:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void Label2_Open(QLabel *label);
    // Closes the window wherever the press lands; the press is not reported as handled.
    bool Event_MouseDown(int x, int y);

    void mousePressEvent(QMouseEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    AboutWindow();
    void forget();

    QWidget *mContent = nullptr;  // the 160-pixel column the controls stand in
    QWidget *mCanvas1 = nullptr;
    QLabel *mLabel1 = nullptr;
    QLabel *mLabel2 = nullptr;
};
