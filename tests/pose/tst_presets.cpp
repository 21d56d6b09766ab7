// The preset strip: saving and applying the four kinds, the kind menu and the name dialog.

#include "PoseFixture.h"
#include "app/MyPicBtnClass.h"
#include "pose/SaveWindow.h"
#include "TypedNames.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>

namespace {

class PresetTest : public PoseFixture {
protected:
    QString typedName = QStringLiteral("Mine");
    QString shownNote;
    void beforeOpen() override
    {
        for (int k = 0; k < 4; ++k)
            for (int s = 0; s < 11; ++s)
                PreferModule::gTeachingPrisetName[k][s] = QByteArray("SLOT") + QByteArray::number(s);
        PoseWindow::askName = [this](const QString &, const QString &note) {
            shownNote = note;
            return typedName;
        };
    }
    void TearDown() override
    {
        PoseFixture::TearDown();
        PoseWindow::askName = [](const QString &n, const QString &note) { return SaveWindow::Rename(n, nullptr, note); };
    }
};

// Saving kinds 0, 1 and 2 goes to slot 0, the combo's starting selection, except where the test
// picks slot 4 first. A kind-0 save also copies its string into gTeachData.
TEST_F(PresetTest, SavingBuildsEachKindsStringAndNamesTheSlot)
{
    w->TeachPM(0)->setCurrentIndex(4);
    w->SaveCB_Action(0);
    EXPECT_EQ(PreferModule::gTeachingPriset[0][4], QByteArray(24, '1'));
    EXPECT_EQ(PreferModule::gTeachingPrisetName[0][4], QByteArray("Mine"));
    EXPECT_EQ(w->TeachPM(0)->currentText(), QStringLiteral("Mine"));
    EXPECT_EQ(w->TeachPM(0)->currentIndex(), 4);
    EXPECT_EQ(CMDModule::gTeachData[0], QByteArray(24, '1'));

    w->SaveCB_Action(1);
    EXPECT_EQ(PreferModule::gTeachingPriset[1][0], QByteArray(24, char(148)));

    // Only R1's adjustment is non-zero here, so a kind-2 save is expected to hold '&' for the -10
    // at the front and '0' for each of the other 23 servos.
    w->AdjEF(0)->setText(QStringLiteral("-10"));
    w->SaveCB_Action(2);
    EXPECT_EQ(PreferModule::gTeachingPriset[2][0].at(0), '&');
    EXPECT_EQ(PreferModule::gTeachingPriset[2][0].mid(1), QByteArray(23, '0'));

    // A kind-3 save is expected to hold 24 decimal fields, each followed by a comma, for example
    // "1500,1500,…". It also copies them into gHm straight away.
    for (int i = 0; i < 24; ++i)
        bulkRot(i, QStringLiteral("1500"));
    w->SaveCB_Action(3);
    QByteArray homes;
    for (int i = 0; i < 24; ++i)
        homes += "1500,";
    EXPECT_EQ(PreferModule::gTeachingPriset[3][0], homes);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(CMDModule::gHm[i], 1500);  // the pose became the home pose at once
}

// R3 holds text that is not a number and R4 holds a typed value not yet applied. The save must
// store R3's servo position and R4's typed value, and must set gHm to those same numbers.
TEST_F(PresetTest, AHomePresetNeverStoresAFieldThatIsNotANumber)
{
    for (int i = 0; i < 24; ++i)
        bulkRot(i, QStringLiteral("1500"));
    bulkRot(2, QStringLiteral("1600"));
    w->RotEF(2)->setText(QStringLiteral("abc"));   // a typo left in the field
    w->RotEF(3)->setText(QStringLiteral("1700"));  // typed, still in its typing pause
    w->TeachPM(3)->setCurrentIndex(5);
    w->SaveCB_Action(3);
    // The save goes to slot 5 because TeachPM(3) was set to index 5.
    const QList<QByteArray> fields = PreferModule::gTeachingPriset[3][5].split(',');
    // 25 fields rather than 24, because the comma after the last value leaves an empty final
    // element after split.
    ASSERT_EQ(fields.size(), 25);
    EXPECT_EQ(fields[2], "1600");  // the servo's current position stands for the typo
    EXPECT_EQ(fields[3], "1700");
    EXPECT_EQ(CMDModule::gHm[2], 1600);
    EXPECT_EQ(CMDModule::gHm[3], 1700);  // the stored homes and the homes made agree

    // Applying the slot later keeps R3 where it was, never at 0.
    for (int i = 0; i < 24; ++i)
        bulkRot(i, QStringLiteral("1500"));
    // This applies slot 5, the current selection, after every servo was reset to 1500. R3 must
    // return to its stored 1600.
    w->ApplyTeachingTorque(3);
    EXPECT_EQ(CMDModule::gHm[2], 1600);
    EXPECT_EQ(gsv(2), 1600);
}

// There are two ways to make the current pose the home pose. Each must zero every relative field
// and keep every absolute field.
TEST_F(PresetTest, SetAsHomeAndAHomePresetLeaveEveryRelativeFieldAtZero)
{
    struct Case {
        const char *what;
        std::function<void()> makeHome;
    };
    const Case cases[] = {
        {"Edit > Set as home position", [this] { w->menuAction(QStringLiteral("EditSetPoseAsHOME")); }},
        {"saving a home preset", [this] { w->SaveCB_Action(3); }},
    };
    // Each case adds 50 before building the pose, so the second case starts from a different pose.
    // The first case gives servo i the value 1450 + 5i, so R5 gets 1470.
    int base = 1400;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        base += 50;
        for (int i = 0; i < 24; ++i)
            bulkRot(i, QString::number(base + 5 * i));
        // Checks that R5 is not already at zero, so the zero checks after makeHome show a real
        // change.
        ASSERT_NE(rel(4), QStringLiteral("0"));
        c.makeHome();
        for (int i = 0; i < 24; ++i) {
            EXPECT_EQ(CMDModule::gHm[i], base + 5 * i);
            EXPECT_EQ(rel(i), QStringLiteral("0")) << "R" << i + 1;
            EXPECT_EQ(rot(i), QString::number(base + 5 * i));
        }
        // Copy and the history carry the new offsets.
        EXPECT_EQ(w->GetMotionData().section(u'\t', 3, 26), QStringList(24, QStringLiteral("0")).join(u'\t'));
    }
}

// The note passed to the name prompt stays empty for a kind-0 save. For a home save it warns that
// all 24 homes change.
TEST_F(PresetTest, TheSaveDialogSaysWhenSavingAlsoSetsTheHomes)
{
    w->SaveCB_Action(0);
    EXPECT_TRUE(shownNote.isEmpty());
    w->SaveCB_Action(3);
    EXPECT_TRUE(shownNote.contains(QStringLiteral("home position of all 24 servos"))) << shownNote.toStdString();
}

TEST_F(PresetTest, CancelledOrUnsafeNamesSaveNothing)
{
    const QByteArray before = PreferModule::gTeachingPriset[0][0];
    // An empty name, meaning the prompt was cancelled, and a name containing the separator text
    // both leave the slot's data and its name untouched.
    for (const QString &name : {QString(), QStringLiteral("a<-- / -->b")}) {
        typedName = name;
        w->SaveCB_Action(0);
        EXPECT_EQ(PreferModule::gTeachingPriset[0][0], before);
        EXPECT_EQ(PreferModule::gTeachingPrisetName[0][0], QByteArray("SLOT0"));
    }
    // A separator made whole by cleaning is refused as well.
    typedName = QStringLiteral("a<--\t/\t-->b");
    // Cleaning the tabs here forms the separator, so this name is refused too and "SLOT0" stays.
    w->SaveCB_Action(0);
    EXPECT_EQ(PreferModule::gTeachingPrisetName[0][0], QByteArray("SLOT0"));
    typedName = QStringLiteral("two\nlines");
    // A newline is not refused: the saved name has a space in its place.
    w->SaveCB_Action(0);
    EXPECT_EQ(PreferModule::gTeachingPrisetName[0][0], QByteArray("two lines"));
}

// Types text into a line edit as a user would: ASCII as keys, everything else (a control
// character, Japanese, a character outside the Basic Multilingual Plane) as an input
// method's commit, the way such text arrives.
void typeInto(QLineEdit *edit, const QString &text)
{
    // Holds a run of characters that are not printable ASCII until the next printable key or the
    // end of the text.
    QString committed;
    // Sends the held run as one input-method commit, then empties it. Flushing before each key
    // keeps the order: "a\tb" becomes key a, commit "\t", then key b.
    const auto commit = [&] {
        if (committed.isEmpty())
            return;
        QInputMethodEvent event;
        event.setCommitString(committed);
        QCoreApplication::sendEvent(edit, &event);
        committed.clear();
    };
    // A character outside the Basic Multilingual Plane is a surrogate pair of two QChars. Neither
    // is printable ASCII, so both go into the same commit.
    for (const QChar c : text) {
        // Codes 0x20 to 0x7e count as keys. 0x7f and every control character go through the commit
        // path.
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
            commit();
            QTest::keyClicks(edit, QString(c));
        } else {
            committed += c;
        }
    }
    // Flushes a run left at the end of the text.
    commit();
}

// The bytes of Prefer.txt, and in them the first name of the first kind's presets.
QByteArray prefsFile()
{
    QFile file(PreferModule::AppPrefFile());
    // Gives an empty array when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes the value after the first "TeachingPrisetName=" line, up to its first '<'. So "Walk<…"
// yields "Walk". No such line gives an empty array.
QByteArray firstPresetName(const QByteArray &prefs)
{
    for (const QByteArray &line : prefs.split('\n')) {
        if (line.startsWith("TeachingPrisetName="))
            return line.mid(int(qstrlen("TeachingPrisetName="))).split('<').value(0);
    }
    return {};
}

TEST_F(PresetTest, TypedOrPastedNamesShowWhatTheFileKeepsAndReadBackTheSame)
{
    // Uses the real dialog rather than the stub, so typing and pasting go through SaveWindow's
    // line edit.
    PoseWindow::askName = [](const QString &n, const QString &note) { return SaveWindow::Rename(n, nullptr, note); };
    for (const bool paste : {false, true}) {
        for (const TypedName &c : typedNamesWithControlCharacters()) {
            SCOPED_TRACE((paste ? "pasted " : "typed ") + c.typed.toStdString());
            const QString before = w->TeachPM(0)->currentText();
            // Typing replaces the selected old name; a paste after Home goes in front of it.
            const QString expected = paste ? c.kept + before : c.kept;
            QString shown;
            int caret = -1;
            // SaveCB_Action blocks inside the modal dialog. A zero-delay timer runs this lambda
            // once that dialog's event loop is running.
            QTimer::singleShot(0, [&] {
                auto *dialog = qobject_cast<SaveWindow *>(QApplication::activeModalWidget());
                // A failing ASSERT here returns only from the lambda. The dialog would then stay
                // open.
                ASSERT_NE(dialog, nullptr);
                QLineEdit *edit = dialog->NameEF();
                if (paste) {
                    QGuiApplication::clipboard()->setText(c.typed);
                    // Home moves the caret to the start and drops the selection, so the paste goes
                    // in front of the old name instead of replacing it.
                    QTest::keyClick(edit, Qt::Key_Home);
                    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
                } else {
                    typeInto(edit, c.typed);
                }
                shown = edit->text();
                caret = edit->cursorPosition();
                QTest::keyClick(edit, Qt::Key_Return);
            });
            w->SaveCB_Action(0);

            EXPECT_EQ(shown, expected);
            // The caret must sit just after the inserted text, at the length of the kept name.
            EXPECT_EQ(caret, c.kept.size());
            EXPECT_EQ(w->TeachPM(0)->currentText(), expected);
            const QByteArray prefs = prefsFile();
            EXPECT_EQ(QString::fromUtf8(firstPresetName(prefs)), expected);
            // The next start reads the same name back.
            PreferModule::gTeachingPrisetName[0][0].clear();
            ASSERT_GT(PreferModule::PreferApply(prefs), 0);
            EXPECT_EQ(QString::fromUtf8(PreferModule::gTeachingPrisetName[0][0]), expected);
            // Renames the slot back to "SLOT0", so every case starts from the same old name.
            QKModule::Rename(w->TeachPM(0), QStringLiteral("SLOT0"));
        }
    }
}

TEST_F(PresetTest, ApplyingWritesTheWindowAndDamagedSlotsAreRefused)
{
    // Zero lets apply actions run. The 999 set later makes the window refuse them.
    ControllerWindow::instance()->mRequest = 0;
    // A slot whose bytes are all '0' must clear every torque-hold box without starting the torque
    // send timer.
    PreferModule::gTeachingPriset[0][10] = QByteArray(24, '0');
    w->TeachPM(0)->setCurrentIndex(10);
    w->ApplyTeachingTorque(0);
    for (int i = 0; i < 24; ++i)
        EXPECT_FALSE(w->LockCB(i)->isChecked());
    EXPECT_FALSE(w->TorqueOnOffTimer()->isActive());  // program writes send nothing back

    PreferModule::gTeachingPriset[2][0] = "&" + QByteArray(23, '1');
    // setCurrentIndex on the index already shown emits no change signal. Moving to 1 and back
    // makes slot 0's selection a real change.
    w->TeachPM(2)->setCurrentIndex(1);
    w->TeachPM(2)->setCurrentIndex(0);
    w->ApplyCB_Action(2);
    EXPECT_EQ(w->AdjEF(0)->text(), QStringLiteral("-10"));
    EXPECT_EQ(w->AdjEF(1)->text(), QStringLiteral("1"));

    // Only three bytes, so only R1 to R3 change. R3 becomes 50 and R4 keeps 100.
    PreferModule::gTeachingPriset[1][0] = QByteArray(3, char(98));  // short: only R1 to R3
    w->ApplyTeachingTorque(1);
    EXPECT_EQ(w->TorqEF(2)->text(), QStringLiteral("50"));
    EXPECT_EQ(w->TorqEF(3)->text(), QStringLiteral("100"));

    // Homes 1000 + i, so R6 (index 5) expects 1005. Its servo, absolute field and zero relative
    // field must all follow.
    QByteArray homes;
    for (int i = 0; i < 24; ++i)
        homes += QByteArray::number(1000 + i) + ',';
    PreferModule::gTeachingPriset[3][0] = homes;
    w->ApplyTeachingTorque(3);
    EXPECT_EQ(CMDModule::gHm[5], 1005);
    EXPECT_EQ(gsv(5), 1005);
    EXPECT_EQ(rot(5), QStringLiteral("1005"));
    EXPECT_EQ(rel(5), QStringLiteral("0"));

    // Only two fields instead of 24, so the slot is refused and the homes from the previous apply
    // remain.
    PreferModule::gTeachingPriset[3][0] = "1500,1500,";  // damaged: homes stay
    w->ApplyTeachingTorque(3);
    EXPECT_EQ(CMDModule::gHm[5], 1005);

    ControllerWindow::instance()->mRequest = 999;
    w->AdjEF(0)->setText(QStringLiteral("3"));
    w->ApplyCB_Action(2);  // busy: nothing at all
    EXPECT_EQ(w->AdjEF(0)->text(), QStringLiteral("3"));
    ControllerWindow::instance()->mRequest = 0;
}

TEST_F(PresetTest, KindMenuSwitchesThePageOncePerHalfSecond)
{
    int shown = 0;
    // Stands in for showing the kind menu. It checks the four entries and that the current kind
    // (entry 0) is checked, then chooses "Servo Adjust Preset", page 2.
    PoseWindow::popUp = [&shown](QMenu *menu) {
        ++shown;
        QStringList texts;
        for (const QAction *a : menu->actions())
            texts << a->text();
        EXPECT_EQ(texts, (QStringList{"Torque On/Off Preset", "Torque Power (%) Preset", "Servo Adjust Preset",
                                      "Home Adjust Preset"}));
        EXPECT_TRUE(menu->actions()[0]->isChecked());
        return menu->actions()[2];
    };
    w->TeachLV_MouseDown(0);
    EXPECT_EQ(w->PagePanel2()->currentIndex(), 2);
    // A second press before the guard's timer fires must not open the menu again.
    w->TeachLV_MouseDown(2);
    EXPECT_EQ(shown, 1);  // guarded until the timer fires
    // Waits up to 10 seconds for the guard flag to clear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->mChangeAjustment; }, 10000));
    // A menu dismissed without a choice must leave the page where it was.
    PoseWindow::popUp = [](QMenu *) -> QAction * { return nullptr; };
    w->TeachLV_MouseDown(2);
    EXPECT_EQ(w->PagePanel2()->currentIndex(), 2);
}

TEST(SaveWindowTest, RenameReturnsTheTypedNameOrNothing)
{
    // Answers the next Rename dialog: checks its starting name and fixed geometry, types "New",
    // then presses OK or Cancel. OK must return "New"; Cancel must return an empty QString.
    auto answer = [](bool save) {
        QTimer::singleShot(0, [save] {
            auto *dialog = qobject_cast<SaveWindow *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->NameEF()->text(), QStringLiteral("Old"));
            EXPECT_EQ(dialog->size(), QSize(400, 107));
            EXPECT_EQ(dialog->OKbtn()->geometry(), QRect(300, 67, 80, 20));
            dialog->NameEF()->setText(QStringLiteral("New"));
            (save ? dialog->OKbtn() : dialog->CancelBtn())->click();
        });
    };
    answer(true);
    EXPECT_EQ(SaveWindow::Rename(QStringLiteral("Old")), QStringLiteral("New"));
    answer(false);
    EXPECT_EQ(SaveWindow::Rename(QStringLiteral("Old")), QString());
}

// The dialog must open with focus on the name field and "Old" selected, with OK as the default
// button.
TEST(SaveWindowTest, TheNameStartsSelectedAndEnterSaves)
{
    // Typed keys: what the dialog answers and what Rename returns.
    const struct {
        const char *typed;
        Qt::Key end;
        const char *saved;
    } cases[] = {
        {"Walk", Qt::Key_Return, "Walk"},  // typing replaces the selected name
        {"Walk", Qt::Key_Enter, "Walk"},   // the keypad's Enter too
        {"", Qt::Key_Return, "Old"},       // Enter alone keeps the name
        {"Walk", Qt::Key_Escape, ""},      // Escape cancels
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + std::to_string(int(c.end)));
        bool selected = false;
        bool closed = false;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<SaveWindow *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QLineEdit *edit = dialog->NameEF();
            selected = dialog->focusWidget() == edit && edit->selectedText() == QStringLiteral("Old");
            EXPECT_TRUE(dialog->OKbtn()->isDefault());
            EXPECT_FALSE(dialog->CancelBtn()->isDefault());
            QTest::keyClicks(edit, QString::fromLatin1(c.typed));
            QTest::keyClick(edit, c.end);
            // Records whether the key itself closed the dialog. If it did not, reject closes it so
            // Rename returns and the loop goes on.
            closed = !dialog->isVisible();
            if (!closed)
                dialog->reject();
        });
        EXPECT_EQ(SaveWindow::Rename(QStringLiteral("Old")), QString::fromLatin1(c.saved));
        EXPECT_TRUE(selected);
        EXPECT_TRUE(closed);
    }
}

// The note label must lie below the name field and above the buttons, be at least one text line
// high, and leave OK within 10 pixels of the bottom. OK must return the unchanged "Old".
TEST(SaveWindowTest, ANoteStandsBetweenTheNameAndTheButtons)
{
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<SaveWindow *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->NoteLV(), nullptr);
        const QRect note = dialog->NoteLV()->geometry();
        EXPECT_TRUE(dialog->NoteLV()->isVisible());
        EXPECT_EQ(dialog->NoteLV()->text(), QStringLiteral("Also the homes."));
        EXPECT_GT(note.top(), dialog->NameEF()->geometry().bottom());
        EXPECT_GT(dialog->OKbtn()->geometry().top(), note.bottom());
        EXPECT_LE(dialog->OKbtn()->geometry().bottom(), dialog->height() - 10);
        EXPECT_GE(note.height(), dialog->NoteLV()->fontMetrics().height());
        dialog->OKbtn()->click();
    });
    EXPECT_EQ(SaveWindow::Rename(QStringLiteral("Old"), nullptr, QStringLiteral("Also the homes.")),
              QStringLiteral("Old"));
}

} // namespace
