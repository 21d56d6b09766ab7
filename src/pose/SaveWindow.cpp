#include "pose/SaveWindow.h"

#include "app/LocalizeModule.h"
#include "platform/Ui.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

SaveWindow::SaveWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SaveWindow"));
    setWindowTitle(LocalizeModule::kSave());
    setModal(true);
    setFixedSize(400, 107);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint
                   | Qt::CustomizeWindowHint);

    mLabel1 = new QLabel(LocalizeModule::kNameOfThisSettingC(), this);
    mLabel1->setGeometry(20, 10, 360, 20);
    mNameEF = new QLineEdit(this);
    mNameEF->setGeometry(20, 31, 360, 22);
    mOKbtn = new QPushButton(LocalizeModule::kSave(), this);
    mOKbtn->setGeometry(300, 67, 80, 20);
    mCancelBtn = new QPushButton(LocalizeModule::kCancel(), this);
    mCancelBtn->setGeometry(208, 67, 80, 20);
    // Enter saves; Escape cancels (the dialog's own key handling).
    for (QPushButton *b : {mOKbtn, mCancelBtn})
        b->setAutoDefault(false);
    mOKbtn->setDefault(true);
    // What is typed or pasted shows at once as the file will keep it, so the list of
    // presets never shows a box or a tab gap that the next start would not.
    Platform::keepOneLine(mNameEF);
    setTabOrder(mNameEF, mOKbtn);
    setTabOrder(mOKbtn, mCancelBtn);
    connect(mOKbtn, &QPushButton::clicked, this, &SaveWindow::OKbtn_Action);
    connect(mCancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void SaveWindow::OKbtn_Action()
{
    mOK = true;
    mName = mNameEF->text();
    accept();
}

void SaveWindow::showNote(const QString &note)
{
    mNoteLV = new QLabel(note, this);
    mNoteLV->setObjectName(QStringLiteral("NoteLV"));
    mNoteLV->setWordWrap(true);
    const int height = mNoteLV->heightForWidth(360);
    mNoteLV->setGeometry(20, 60, 360, height);
    // The buttons move down below the note; the dialog grows by as much.
    const int grow = height + 6;
    for (QPushButton *b : {mOKbtn, mCancelBtn})
        b->move(b->x(), b->y() + grow);
    setFixedSize(400, 107 + grow);
}

QString SaveWindow::Rename(const QString &name, QWidget *parent, const QString &note)
{
    SaveWindow dialog(parent);
    if (!note.isEmpty())
        dialog.showNote(note);
    dialog.mNameEF->setText(name);
    // The name starts selected: typing replaces it, an arrow key keeps it.
    dialog.mNameEF->selectAll();
    dialog.mNameEF->setFocus(Qt::OtherFocusReason);
    dialog.exec();
    return dialog.mOK ? dialog.mName : QString();
}
