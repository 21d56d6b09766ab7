// The motion list's commands: copy and the "MyMO" clipboard bytes, paste of motions, pose
// lines and program text, duplicate, delete, cut, the left/right mirror and its context
// menu, export in Shift_JIS, and the menu bar's dispatch to the list.

#include "FakeMotionWindow.h"
#include "app/LocalizeModule.h"
#include "app/MenuBar1.h"
#include "library/MotionClipboard.h"
#include "platform/Ui.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {

using namespace LibraryTest;

// Fixture adding clipboard setters and a menu-bar dispatch helper to ListTest.
class MotionCommands : public ListTest {
protected:
    // Replaces the clipboard with plain text only. The clipboard owns the new QMimeData.
    static void setClipboardText(const QByteArray &text)
    {
        auto *data = new QMimeData;
        data->setText(QString::fromUtf8(text));
        QGuiApplication::clipboard()->setMimeData(data);
    }
    // Replaces the clipboard with a "MyMO" item alone, with no text form.
    static void setClipboardMotion(const QByteArray &payload)
    {
        auto *data = new QMimeData;
        data->setData("MyMO", payload);
        QGuiApplication::clipboard()->setMimeData(data);
    }
    // Sends an item name to the menu bar and returns whether any handler took it.
    bool run(const char *item) { return MenuBar1::instance()->dispatch(QString::fromLatin1(item)); }
    void focusList()
    {
        // Focus arrives through the event loop, so the helper waits for it before dispatch can
        // reach the list.
        list()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return list()->hasFocus(); }, 2000));
    }
};

TEST_F(MotionCommands, CopyLeavesTheMotionTypeOrThePoseLine)
{
    openWith({motion("Walk", {"1", "0.5"}), pose("Wave")});
    MotionListBox *l = list();
    const MotionFileClass::Ptr walk = l->GetMotionData(0);
    l->setListIndex(0);
    l->DoCopyMotion();
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    // A motion copies as its name, a field, and each pose line ended by CR LF. It goes under
    // "MyMO" only.
    EXPECT_EQ(clip->data("MyMO"),
              "Walk<-- / -->1<-- / -->" + walk->PoseData(0) + "\r\n" + walk->PoseData(1) + "\r\n");
    EXPECT_FALSE(clip->hasText());
    // mClipName and mClipIsMotion remember what was copied last.
    EXPECT_EQ(l->mClipName, "Walk");
    EXPECT_TRUE(l->mClipIsMotion);

    l->setListIndex(1);
    // A lone pose copies as its pose line in plain text, with no "MyMO" item.
    l->DoCopyMotion();
    clip = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(clip->text(), QString::fromUtf8(poseLine("Wave")));
    EXPECT_FALSE(clip->hasFormat("MyMO"));
    EXPECT_FALSE(l->mClipIsMotion);
}

TEST_F(MotionCommands, PasteAddsWhatTheClipboardHolds)
{
    openWith({pose("Wave")});
    MotionListBox *l = list();
    const QByteArray a = poseLine("a"), b = poseLine("b");
    // Two MOVE commands, each with 24 servo values and a final argument. Each command becomes one
    // pose.
    const QByteArray program = "MOVE(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,2400)\r\n"
                               "MOVE(0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1200)\r\n";
    struct Row {
        const char *what;
        std::function<void()> put;
        QString name;
        bool isMotion;
        int poses;
    } rows[] = {
        {"MyMO", [&] { setClipboardMotion(MotionClipboard::Encode("Walk", true, a + "\r\n" + b + "\r\n")); },
         "Walk", true, 2},
        {"two pose lines", [&] { setClipboardText(a + "\n" + b + "\n"); }, "Zmotion", true, 2},
        {"one pose line", [&] { setClipboardText(poseLine("歩く")); }, "歩く", false, 1},
        {"program text", [&] { setClipboardText(program); }, "Zmove", true, 2},
        {"the same again", [&] { setClipboardText(program); }, "Zmove", true, 2},
    };
    // With nothing selected, every paste appends at the end and the selection stays at -1.
    l->setListIndex(-1);
    int32_t count = l->ListCount();
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // Stopped before each paste so each save request is checked on its own.
        window->reorderTimer.stop();
        r.put();
        l->DoPaste();
        ASSERT_EQ(l->ListCount(), ++count);
        const MotionFileClass::Ptr added = l->GetMotionData(count - 1);  // appended: nothing selected
        EXPECT_EQ(l->Cell(count - 1, 1), r.name);
        EXPECT_EQ(added->IsMotion(), r.isMotion);
        // A lone pose counts as one pose.
        EXPECT_EQ(added->IsMotion() ? added->PoseCount() : 1, r.poses);
        EXPECT_EQ(l->ListIndex(), -1);  // the selection stays as it was
        EXPECT_TRUE(saveRequested());
    }
    // The first MOVE becomes a pose named "Zprog0000" with the values 1 to 24 in order.
    EXPECT_EQ(l->GetMotionData(4)->PoseData(0),
              "0\tP\tZprog0000\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18\t19\t20\t21\t22\t23\t24\t1\t");
    // Pasting the same text twice gives two motions with distinct IDs.
    EXPECT_NE(l->GetMotionData(4)->ID(), l->GetMotionData(5)->ID());

    // The write-back stores them all.
    const QByteArray file = writtenFolder();
    EXPECT_TRUE(file.contains("Walk<-- / -->"));
    EXPECT_TRUE(file.contains("歩く<-- / -->"));
    // Both Zmove motions are written, not merged.
    EXPECT_EQ(file.count("Zmove<-- / -->"), 2);
}

// Text that yields no pose line adds nothing: it would otherwise duplicate the selected row.
TEST_F(MotionCommands, APasteWithoutPoseLinesAddsNothingAndBeeps)
{
    openWith({pose("Wave")});
    MotionListBox *l = list();
    l->setListIndex(0);
    struct Row {
        const char *what;
        std::function<void()> put;
    } rows[] = {
        {"empty motion text", [] { setClipboardText(""); }},
        {"line ends only", [] { setClipboardText("\r\n\r\n"); }},
        {"program text without MOVE(", [] { setClipboardText("WAIT(100)\r\n"); }},
        {"MyMO without poses", [] { setClipboardMotion("Walk<-- / -->1<-- / -->"); }},
    };
    // Each of these pastes keeps the single row, beeps exactly once and asks for no save.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        window->reorderTimer.stop();
        const int beeps = Platform::beepCount();
        r.put();
        l->DoPaste();
        EXPECT_EQ(l->ListCount(), 1);
        EXPECT_EQ(Platform::beepCount(), beeps + 1);
        EXPECT_FALSE(saveRequested());
    }
    setClipboardText("plain words");  // neither motion nor program text: silently nothing
    const int beeps = Platform::beepCount();
    l->DoPaste();
    EXPECT_EQ(l->ListCount(), 1);
    EXPECT_EQ(Platform::beepCount(), beeps);
}

// Each row calls SetUp and opens a fresh list, then resets the window, so the cases do not share
// state.
TEST_F(MotionCommands, PastedAndDuplicatedRowsLandNextToTheSelection)
{
    struct Row {
        const char *what;
        bool expanded;
        int32_t selected;
        std::function<void(MotionListBox *)> add;
        int32_t landed;
    } rows[] = {
        {"paste after an open motion's last pose", true, 4,
         [](MotionListBox *l) { setClipboardText(poseLine("new")); l->DoPaste(); }, 8},
        {"duplicate an open motion", true, 4, [](MotionListBox *l) { l->DoDuplicateMotion({}, {}, false); }, 8},
        {"paste after a closed motion", false, 4,
         [](MotionListBox *l) { setClipboardText(poseLine("new")); l->DoPaste(); }, 5},
        {"duplicate a top-level pose", false, 2, [](MotionListBox *l) { l->DoDuplicateMotion({}, {}, false); }, 3},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        SetUp();
        // p0 to p3 are rows 0 to 3 and M is row 4. M's three poses fill rows 5 to 7 when expanded,
        // before p5.
        openWith({pose("p0"), pose("p1"), pose("p2"), pose("p3"), motion("M", {"1", "1", "1"}, "", r.expanded),
                  pose("p5")});
        MotionListBox *l = list();
        l->setListIndex(r.selected);
        const int32_t before = l->ListCount();
        r.add(l);
        EXPECT_EQ(l->ListCount(), before + 1);
        EXPECT_EQ(l->ListIndex(), r.landed);
        EXPECT_TRUE(l->GetMotionData(r.landed)->ParentID.isEmpty());
        EXPECT_TRUE(saveRequested());
        window.reset();
    }
}

TEST_F(MotionCommands, DuplicateInsideAMotionAndOfAMotion)
{
    openWith({motion("M", {"1", "0.5", "0.25"}, "", true)});
    auto m = motion("Home", {"1", "2"});
    m->setHome("1");
    m->setNote("keep");
    MotionListBox *l = list();
    l->DoMotionListAppend(m);

    // Duplicating M's 0.5 pose inserts a copy inside M: four poses summing 1 + 0.5 + 0.5 + 0.25 =
    // 2.25. The old third pose becomes number 4.
    l->setListIndex(2);  // the second pose of M
    l->DoDuplicateMotion({}, {}, false);
    EXPECT_EQ(l->ListIndex(), 3);
    EXPECT_EQ(l->Cell(3, 1), "M2");
    EXPECT_EQ(l->GetMotionData(0)->PoseCount(), 4);
    EXPECT_EQ(l->Cell(0, 2), "2.25");
    EXPECT_EQ(l->Cell(4, 0), "4");  // renumbered

    l->setListIndex(5);  // the motion Home
    // The copy of Home keeps its name and data but drops the home flag and note. It gets a new ID
    // and goes to row 6.
    l->DoDuplicateMotion({}, {}, false);
    const MotionFileClass::Ptr copy = l->GetMotionData(6);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Name(), "Home");
    EXPECT_EQ(copy->GetData(), m->GetData());
    EXPECT_FALSE(copy->IsHome());
    EXPECT_TRUE(copy->Note().isEmpty());
    EXPECT_NE(copy->ID(), m->ID());
}

// A motion added while a pose inside a motion is selected never becomes part of that motion:
// its poses would be lost when the folder is written.
TEST_F(MotionCommands, AMotionIsNeverAddedInsideAMotion)
{
    openWith({motion("M", {"1", "1"}, "", true), pose("after")});
    MotionListBox *l = list();
    // Row 1 is M's first pose. The pasted motion lands after M's last pose at row 3, and M keeps 2
    // poses.
    l->setListIndex(1);
    setClipboardMotion(MotionClipboard::Encode("Walk", true, poseLine("a") + "\r\n" + poseLine("b") + "\r\n"));
    l->DoPaste();
    EXPECT_EQ(l->GetMotionData(0)->PoseCount(), 2);
    EXPECT_EQ(names(), (QStringList{"M", "M1", "M2", "Walk", "after"}));
    EXPECT_EQ(l->ListIndex(), 3);

    // Row 2 is M's last pose. Two pasted text lines make a top-level Zmotion at row 3, ahead of
    // Walk.
    l->setListIndex(2);  // a two-line paste makes a motion too
    setClipboardText(poseLine("x") + "\r\n" + poseLine("y"));
    l->DoPaste();
    EXPECT_EQ(names(), (QStringList{"M", "M1", "M2", "Zmotion", "Walk", "after"}));
    const QByteArray file = writtenFolder();
    EXPECT_TRUE(file.contains("Zmotion<-- / -->"));
    EXPECT_TRUE(file.contains(poseLine("y") + "\r\n"));
}

TEST_F(MotionCommands, DeleteSelectsTheRowAbove)
{
    struct Row {
        const char *what;
        int rows;
        int32_t selected;
        int32_t after;
    } rows[] = {{"the only row", 1, 0, -1}, {"row 0", 3, 0, 0}, {"row 5", 7, 5, 4}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        SetUp();
        QList<MotionFileClass::Ptr> entries;
        for (int i = 0; i < r.rows; ++i)
            entries << pose("p" + QByteArray::number(i));
        openWith(entries);
        list()->setListIndex(r.selected);
        list()->DoDeleteMotion();
        EXPECT_EQ(list()->ListCount(), r.rows - 1);
        EXPECT_EQ(list()->ListIndex(), r.after);
        EXPECT_TRUE(saveRequested());
        EXPECT_FALSE(names().contains("p" + QString::number(r.selected)));
        window.reset();
    }
    // With nothing selected, nothing is removed.
    SetUp();
    openWith({pose("p")});
    list()->setListIndex(-1);
    list()->DoDeleteMotion();
    EXPECT_EQ(list()->ListCount(), 1);
    EXPECT_TRUE(saveRequested());  // the save is asked for all the same
}

TEST_F(MotionCommands, DeletingAPoseInsideAMotion)
{
    openWith({motion("M", {"1", "0.5", "0.25"}, "", true), pose("p")});
    MotionListBox *l = list();
    // Deleting M's second pose renumbers M3 to 2 and recomputes the sum as 1 + 0.25 = 1.25. The
    // row above is then selected.
    l->setListIndex(2);
    l->DoDeleteMotion();
    EXPECT_EQ(names(), (QStringList{"M", "M1", "M3", "p"}));
    EXPECT_EQ(l->Cell(2, 0), "2");
    EXPECT_EQ(l->Cell(0, 2), "1.25");
    EXPECT_EQ(l->GetMotionData(0)->PoseCount(), 2);
    EXPECT_EQ(l->ListIndex(), 1);
    EXPECT_FALSE(writtenFolder().contains("M2\t"));

    l->setListIndex(0);  // an open motion goes with its pose rows
    l->DoDeleteMotion();
    EXPECT_EQ(names(), (QStringList{"p"}));
}

TEST_F(MotionCommands, TheMenuBarReachesTheFocusedList)
{
    openWith({motion("Walk", {"1", "1"}), pose("Wave")});
    MotionListBox *l = list();
    focusList();
    l->setListIndex(1);
    // Cleared so the copied text can only come from EditCopy.
    QGuiApplication::clipboard()->clear();

    EXPECT_TRUE(run("EditCopy"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(poseLine("Wave")));
    // Paste inserts after the selected Wave and selects the new row 2.
    EXPECT_TRUE(run("EditPaste"));
    EXPECT_EQ(names(), (QStringList{"Walk", "Wave", "Wave"}));
    EXPECT_EQ(l->ListIndex(), 2);
    EXPECT_TRUE(run("EditDuplicate"));
    EXPECT_EQ(l->ListCount(), 4);
    EXPECT_TRUE(run("EditClear"));
    EXPECT_EQ(l->ListCount(), 3);
    l->setListIndex(0);
    // Cutting the motion Walk removes it and leaves "MyMO" data on the clipboard.
    EXPECT_TRUE(run("EditCut"));
    EXPECT_EQ(names(), (QStringList{"Wave", "Wave"}));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("MyMO"));

    // Shortcuts reach it too, once the items are enabled for it.
    QTest::keyClick(l, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(names(), (QStringList{"Wave", "Walk", "Wave"}));  // after the selected row
    QTest::keyClick(l, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(l->ListCount(), 4);

    // These items go to the window, whose fake records each method name in calls, in order.
    for (const char *item : {"EditUndo", "ToolMotionAddMenu", "ToolMotionOverwriteMenu", "ToolMotionPoseMenu",
                             "ToolExecuteMenu"})
        EXPECT_TRUE(run(item)) << item;
    EXPECT_EQ(window->calls, (QStringList{"UndoFolderData", "DoNewReadPose", "DoOverwritePose", "DoApplyPose",
                                          "DoExecute"}));
    EXPECT_FALSE(run("EditSelectAll"));  // not the list's
}

// ---- mirror ----

TEST_F(MotionCommands, MirrorItems)
{
    // R1 to R24 sit at indexes 0 to 23, and every unset servo is 0.
    std::array<int, 24> v{};
    v[0] = 100;   // R1
    v[23] = -30;  // R24
    v[18] = 40;   // R19
    v[6] = 7;     // R7
    v[17] = 8;    // R18
    v[5] = 66;    // R6
    struct Row {
        int tag;
        // Each row expects negated partner values. For example, R1 = 100 and R24 = -30 become R1 =
        // 30 and R24 = -100, and R19 = 40 becomes -40.
        std::map<int, int> changed;  // R number -> value; every other servo keeps its value
    } rows[] = {
        {201, {{1, 30}}},
        {202, {{24, -100}}},
        {203, {{1, 30}, {24, -100}, {19, -40}}},
        {301, {{7, -8}}},
        {302, {{18, -7}}},
        {303, {{7, -8}, {18, -7}, {19, -40}}},
        {101, {{1, 30}, {7, -8}}},  // R6 and R19 belong to no set
        {102, {{24, -100}, {18, -7}, {13, 0}}},
        {1003, {{19, -40}}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.tag);
        SetUp();
        // Each row starts from a fresh pose, since mirroring changes the pose in place.
        openWith({MotionFileClass::Create(poseLine("P", v), "P", false, "0", "", "", false)});
        MotionListBox *l = list();
        l->setListIndex(0);
        // A bare QAction carries the tag in its data, which is all ContextualMenuAction reads
        // here.
        QAction item;
        item.setData(r.tag);
        EXPECT_TRUE(l->ContextualMenuAction(&item));
        const MotionFileClass::Ptr p = l->GetMotionData(0);
        for (int n = 1; n <= 24; ++n) {
            const auto it = r.changed.find(n);
            EXPECT_EQ(p->GetPoseValue(n - 1), it != r.changed.end() ? it->second : v[n - 1]) << "R" << n;
        }
        EXPECT_TRUE(saveRequested());
        window.reset();
    }
}

TEST_F(MotionCommands, ContextMenuOffersTheMirrorForPosesOnly)
{
    openWith({motion("M", {"1", "1"}, "", true), pose("P")});
    MotionListBox *l = list();
    // Lists a row's menu as object names, or text where an item has none, with "-" for each
    // separator.
    auto texts = [l](int32_t row) {
        l->setListIndex(row);
        QMenu menu;
        l->ConstructContextualMenu(&menu);
        QStringList out;
        for (QAction *a : menu.actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->objectName().isEmpty() ? a->text() : a->objectName());
        return out;
    };
    const QStringList shared{"EditCut", "EditCopy", "EditPaste", "-", "EditDuplicate", "-", "ToolMotionAddMenu",
                             "ToolMotionOverwriteMenu", "ToolMotionPoseMenu", "-", "ToolExecuteMenu"};
    // A motion gets only the shared items. Poses, both inside a motion and top-level, add the
    // mirror block.
    EXPECT_EQ(texts(0), shared);  // a motion
    const QStringList mirror{"-", "RightArm => LeftArm", "RightArm <= LeftArm", "RightArm <> LeftArm",
                             "-", "RightLegs => LeftLegs", "RightLegs <= LeftLegs", "RightLegs <> LeftLegs",
                             "-", "Right => Left", "Right <= Left", "Right <> Left", "-", "Reverse waist"};
    EXPECT_EQ(texts(1), shared + mirror);  // a pose inside the motion
    EXPECT_EQ(texts(3), shared + mirror);  // a top-level pose

    QAction shortcut;  // a menu bar item is left to its own handler
    // It returns false for a menu-bar item and for null, leaving both to other handlers.
    EXPECT_FALSE(l->ContextualMenuAction(MenuBar1::instance()->item("EditCopy")));
    EXPECT_FALSE(l->ContextualMenuAction(nullptr));
}

// ---- export ----

TEST_F(MotionCommands, ExportWritesShiftJisWithCrLf)
{
    std::array<int, 24> arm{};
    arm[0] = 100;
    arm[18] = 40;
    arm[23] = -30;
    openWith({MotionFileClass::Create(poseLine("片足", arm, "2"), "片足", false, "0", "", "", false),
              motion("Walk", {"1"})});
    MotionListBox *l = list();
    QString suggested;
    QString target = motionFolder() + "/../export.TXT";
    // saveDialog is replaced by a lambda that records the suggested name and returns target. An
    // empty target stands for a cancelled dialog.
    MotionListBox::saveDialog = [&](QWidget *, const QString &name) {
        suggested = name;
        return target;
    };
    l->setListIndex(0);
    l->DoExport();
    // The suggestion is the entry's name plus ".TXT", and the bytes must match the stored golden
    // file.
    EXPECT_EQ(suggested, "片足.TXT");
    EXPECT_EQ(readFile(target), golden("export_pose_sjis.TXT"));

    l->setListIndex(1);
    l->DoExport();
    EXPECT_EQ(suggested, "Walk.TXT");
    // A motion exports each pose line under the motion's name plus its number, ended by CR LF.
    EXPECT_EQ(readFile(target), poseLine("Walk1") + "\r\n");

    // Cancelled: nothing written. A name with no Shift_JIS form: a message, nothing written.
    target.clear();
    l->DoExport();
    QStringList messages;
    // Collects any message text instead of showing it.
    Platform::setMessageHook([&](const QString &text) { messages << text; });
    target = motionFolder() + "/../emoji.TXT";
    // The name is set on the pose inside Walk, which the export writes.
    l->GetMotionData(1)->mData[0]->setPoseName("smile \xF0\x9F\x98\x80");
    l->DoExport();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(QFile::exists(target));
    // Both hooks are cleared so they do not outlive this test.
    Platform::setMessageHook({});
    MotionListBox::saveDialog = {};
}

} // namespace
