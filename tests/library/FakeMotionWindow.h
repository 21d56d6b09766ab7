#pragma once
// A stand-in for the motion window around the two lists: it registers itself as the motion
// window, fills the lists from a library, writes the shown folder back when its 100 ms
// write-back timer fires (rebuilding the folder from the motion list's top-level rows) and
// records the commands the lists pass on. A stand-in for the pose window takes the poses a
// double-click applies.
//
// The class is named MotionWindow, as the robot data module declares it, so the window
// global holds it as the real window will be held.

#include "app/MenuBar1.h"
#include "library/MotionDataClass.h"
#include "library/MotionFolderBox.h"
#include "library/MotionListBox.h"
#include "library/MotionWindowLink.h"
#include "LibraryTestSupport.h"
#include "robotdata/QKModule.h"
#include "robotdata/WindowLinks.h"

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

class MotionWindow : public QWidget, public MotionWindowLink {
public:
    MotionFolderBox *flb = nullptr;
    MotionListBox *mlb = nullptr;
    std::unique_ptr<MotionDataClass> mData;
    MotionFolderClass::Ptr mBackFolder;
    MotionFolderClass::Ptr mPrevFolder;
    QTimer reorderTimer;
    int writes = 0;
    QStringList calls;
    bool toolItems[4] = {false, false, false, false};

    MotionWindow()
    {
        resize(300, 480);
        auto *layout = new QVBoxLayout(this);
        flb = new MotionFolderBox(this);
        mlb = new MotionListBox(this);
        auto *bar = new QMenuBar(this);  // the shortcuts live in the menus
        MenuBar1::instance()->installOn(bar);
        layout->setMenuBar(bar);
        layout->addWidget(flb, 1);
        layout->addWidget(mlb, 3);
        mlb->mMw = this;
        reorderTimer.setInterval(100);
        QObject::connect(&reorderTimer, &QTimer::timeout, [this] {
            if (MotionFolderClass::Ptr folder = flb->GetFolderData(-2))
                DoMotionWrite(folder);
        });
        QKModule::gMw = this;
    }
    ~MotionWindow() override { QKModule::gMw = nullptr; }

    // Reads the library and shows its selected folder.
    void open()
    {
        mData = std::make_unique<MotionDataClass>();
        for (qsizetype i = 0; i < mData->mFolder.size(); ++i) {
            flb->AddRow(QString::fromUtf8(mData->mFolder[i]->mName));
            flb->setRowTag(int32_t(i), mData->mFolder[i]);
        }
        show();
        flb->setListIndex(std::clamp<int32_t>(mData->mListIndex, 0, flb->ListCount() - 1));
        DoChangeFolder(flb->ListIndex());
        reorderTimer.stop();  // the expansions at filling asked for a write: not needed here
        QApplication::setActiveWindow(this);
        EXPECT_TRUE(QTest::qWaitForWindowActive(this));
        mlb->setFocus();
    }

    void DoChangeFolder(int32_t row)
    {
        mData->mListIndex = row;
        mlb->clear();
        const MotionFolderClass::Ptr folder = flb->GetFolderData(row);
        if (!folder)
            return;
        for (const MotionFileClass::Ptr &entry : folder->mMotion)
            mlb->DoMotionListAppend(entry);
        label();
        for (int32_t r = mlb->ListCount() - 1; r >= 0; --r) {
            const MotionFileClass::Ptr entry = mlb->GetMotionData(r);
            if (entry && entry->IsMotion() && entry->mExpanded)
                mlb->setRowExpanded(r, true);
        }
        mPrevFolder = folder->Duplicate();
    }

    void label()
    {
        int n = 0;
        for (int32_t r = 0; r < mlb->ListCount(); ++r) {
            const MotionFileClass::Ptr entry = mlb->GetMotionData(r);
            if (!entry || !entry->ParentID.isEmpty())
                continue;
            ++n;
            mlb->setCell(r, 0, entry->IsMotion() ? QStringLiteral("[%1]").arg(n) : QStringLiteral("(%1)").arg(n));
        }
    }

    void DoMotionWrite(const MotionFolderClass::Ptr &folder)
    {
        mBackFolder = mPrevFolder;
        folder->mMotion.clear();
        for (int32_t r = 0; r < mlb->ListCount(); ++r) {
            const MotionFileClass::Ptr entry = mlb->GetMotionData(r);
            if (!entry || !entry->ParentID.isEmpty())
                continue;
            entry->mExpanded = entry->IsMotion() && mlb->Expanded(r);
            folder->mMotion.append(entry);
        }
        label();
        folder->DataWrite();
        mData->DataWrite();
        mPrevFolder = folder->Duplicate();
        ++writes;
    }

    // ---- MotionWindowLink ----
    QTimer *MotionReorderTimer() override { return &reorderTimer; }
    bool hasUndoCopy() const override { return bool(mBackFolder); }
    void UndoFolderData() override { calls << "UndoFolderData"; }
    void DoNewReadPose() override { calls << "DoNewReadPose"; }
    void DoOverwritePose() override { calls << "DoOverwritePose"; }
    void DoApplyPose() override { calls << "DoApplyPose"; }
    void DoExecute() override { calls << "DoExecute"; }
    bool toolItemEnabled(ToolItem item) const override { return toolItems[int(item)]; }
};

class FakePoseWindow : public PoseWindowLink, public PoseApplyLink {
public:
    QList<QByteArray> applied;
    void ButtonEnableDisable() override {}
    void StartTeachingWait() override {}
    bool onlineItemPushed() const override { return false; }
    void setLockCB(int, bool) override {}
    void setRotEF(int, const QString &) override {}
    void setTorqEF(int, const QString &) override {}
    void DoApplyPose(const QByteArray &motionText) override { applied << motionText; }
};

namespace LibraryTest {

// A drag that enters the widget at a point, moves there and drops: true when the widget took
// the drop and did not leave the drag source to remove what it dragged (a move).
inline bool dropOn(QWidget *viewport, QPoint at, const QMimeData *data, Qt::DropActions action)
{
    QDragEnterEvent enter(at, action, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, action, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(at, action, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return move.isAccepted() && drop.isAccepted() && drop.dropAction() != Qt::MoveAction;
}

// A fresh motion data folder holding one folder with the given entries, opened in a window.
class ListTest : public MotionFolderTest {
protected:
    void SetUp() override
    {
        MotionFolderTest::SetUp();
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(60);
    }
    void TearDown() override { QKModule::gPw = nullptr; }

    // Writes a library of one folder "F" (id 1) holding these entries, then opens it.
    void openWith(const QList<MotionFileClass::Ptr> &entries, const QList<QByteArray> &moreFolders = {})
    {
        QByteArray index = "000200\r\n0\r\n" + QByteArray::number(moreFolders.size()) + "\r\nF<-- / -->1<-- / -->\r\n";
        MotionFolderClass folder("F", "1");
        folder.mMotion = entries;
        ASSERT_TRUE(folder.DataWrite());
        int id = 2;
        for (const QByteArray &name : moreFolders) {
            index += name + "<-- / -->" + QByteArray::number(id) + "<-- / -->\r\n";
            writeFile(motionFile(QByteArray::number(id++)), "");
        }
        writeFile(motionFolder() + "/MotionFolderList.TXT", index);
        window = std::make_unique<MotionWindow>();
        window->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    MotionListBox *list() const { return window->mlb; }
    QWidget *viewport() const { return window->mlb->viewport(); }
    QPoint cellCenter(int32_t row, int column = 1) const
    {
        return list()->visualRect(list()->indexFromItem(list()->RowItem(row), column)).center();
    }
    QStringList names() const
    {
        QStringList out;
        for (int32_t r = 0; r < list()->ListCount(); ++r)
            out << list()->Cell(r, 1);
        return out;
    }
    // An in-place editor is open in the motion list (it has the focus while open).
    bool editing() const
    {
        QWidget *focus = QApplication::focusWidget();
        return qobject_cast<QLineEdit *>(focus) && list()->isAncestorOf(focus);
    }
    bool saveRequested() const { return window->reorderTimer.isActive(); }
    // Lets the write-back timer fire and returns the folder file's bytes.
    QByteArray writtenFolder()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !window->reorderTimer.isActive(); }, 2000));
        return readFile(motionFile("1"));
    }

    std::unique_ptr<MotionWindow> window;
};

// A motion of n poses named <prefix>1.. with the given durations.
inline MotionFileClass::Ptr motion(const QByteArray &name, const QList<QByteArray> &durations,
                                   const QByteArray &id = "", bool expanded = false, const QByteArray &prefix = "")
{
    QByteArray text;
    for (qsizetype i = 0; i < durations.size(); ++i)
        text += poseLine((prefix.isEmpty() ? name : prefix) + QByteArray::number(i + 1), {}, durations[i]) + "\r\n";
    return MotionFileClass::Create(text, name, true, "0", "", id, expanded);
}

inline MotionFileClass::Ptr pose(const QByteArray &name, const QByteArray &duration = "1", const QByteArray &id = "")
{
    return MotionFileClass::Create(poseLine(name, {}, duration), name, false, "0", "", id, false);
}

} // namespace LibraryTest
