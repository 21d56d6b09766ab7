// The syntax colour dialog and the colour swatch, driven as a user would.
#include "editor/highlight/ColorChooser.h"
#include "editor/highlight/ColorPicker.h"
#include "editor/highlight/SyntaxColors.h"
#include "platform/Ui.h"

#include "FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Builds a definition named Robot from XML text; `extra` goes before the contexts element and
// `contexts` inside it. A text the reader refuses fails the calling test but still returns the
// (empty) definition.
std::shared_ptr<HighlightDefinition> load(const QString &contexts, const QString &extra = {})
{
    auto def = std::make_shared<HighlightDefinition>();
    EXPECT_TRUE(def->LoadFromXmlText(QStringLiteral("<highlightDefinition><name>Robot</name>%1<contexts>%2</contexts></highlightDefinition>")
                                         .arg(extra, contexts)));
    return def;
}

// A top-level context whose entry pattern is its own name, coloured #102030; the colour tests
// below compare against 0x102030.
QString plain(const char *name)
{
    return QStringLiteral("<highlightContext name=\"%1\" highlightColor=\"#102030\"><entryRegEx>%1</entryRegEx></highlightContext>")
        .arg(QLatin1String(name));
}

class SyntaxColorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The colour hook records every prompt and stands in for the user: an invalid `answer`
        // means Cancel (returns false, colour untouched), any valid one is written back as the
        // choice.
        ColorChooser::setSelectColorHook([this](QColor &color, const QString &prompt, QWidget *) {
            prompts << prompt;
            if (!answer.isValid())
                return false;
            color = answer;
            return true;
        });
        // Records each proposal as "type:proposed" and returns `savePath`; an empty path is how
        // the tests cancel a save.
        ColorChooser::setSaveFileHook([this](const QString &type, const QString &proposed, QWidget *) {
            proposedNames << type + QLatin1Char(':') + proposed;
            return savePath;
        });
        Platform::setMessageHook([this](const QString &text) { messages << text; });
    }
    void TearDown() override
    {
        // The hooks capture `this`, so they are cleared here; otherwise a later caller would reach
        // a destroyed fixture.
        ColorChooser::setSelectColorHook({});
        ColorChooser::setSaveFileHook({});
        Platform::setMessageHook({});
    }

    // A press in a cell of the row, as the user's click.
    void pressCell(SyntaxColors &dialog, QTreeWidgetItem *item, int column)
    {
        // Positions from visualItemRect and the header are viewport coordinates, so the click goes
        // to the viewport: x at the middle of the column's section, y at the middle of the row.
        QTreeWidget *list = dialog.definitionColors();
        const QRect row = list->visualItemRect(item);
        const int x = list->header()->sectionViewportPosition(column) + list->header()->sectionSize(column) / 2;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(x, row.center().y()));
    }

    // Set before each press to choose what the colour hook answers.
    QColor answer;  // invalid: the user cancels
    QString savePath;
    QStringList prompts, proposedNames, messages;
};

// The expected heights fit 24 per line plus 52, with the heading counted as a line: 1*24+52 = 76
// with no rows and 6*24+52 = 196 with five.
TEST_F(SyntaxColorsTest, TheWindowIsAsHighAsItsRows)
{
    struct Case {
        const char *what;
        QString contexts;
        int height;
    } const cases[] = {
        {"no contexts", QString(), 76},
        {"five contexts", plain("a") + plain("b") + plain("c") + plain("d") + plain("e"), 196},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SyntaxColors dialog;
        dialog.prepare(load(c.contexts));
        EXPECT_EQ(dialog.height(), c.height);
        EXPECT_EQ(dialog.width(), 309);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Robot"));
        EXPECT_EQ(dialog.btnOk()->text(), QStringLiteral("Close"));
        EXPECT_EQ(dialog.btnSave()->text(), QStringLiteral("Save"));
        // Both buttons are 80 by 20 with their top 40 above the bottom edge: Close spans 209 to
        // 289, leaving 20 to the width of 309; Save spans 117 to 197, 12 to the left of Close.
        EXPECT_EQ(dialog.btnOk()->geometry(), QRect(209, c.height - 40, 80, 20));
        EXPECT_EQ(dialog.btnSave()->geometry(), QRect(117, c.height - 40, 80, 20));

        // Shown, the heading and every row are in view, with no scroll bar and no heading cut.
        dialog.QDialog::show();
        QTreeWidget *list = dialog.definitionColors();
        // Lets pending layout events run, so scroll bar visibility and section sizes are settled
        // before they are checked.
        QTest::qWait(0);
        EXPECT_FALSE(list->verticalScrollBar()->isVisible());
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            EXPECT_LE(list->visualItemRect(list->topLevelItem(i)).bottom(), list->viewport()->height() - 1) << i;
        const QFontMetrics metrics(list->header()->font());
        // Column 0 is left out; each of the five other headings must fit its section width in the
        // header's font.
        for (int column = 1; column < 6; ++column)
            EXPECT_LE(metrics.horizontalAdvance(list->headerItem()->text(column)), list->header()->sectionSize(column))
                << column;
        dialog.hide();
    }
}

TEST_F(SyntaxColorsTest, FoldersCollapseAndExpandWithTheirRows)
{
    // Outer has start and end patterns and two child contexts, x and y, inside it.
    const QString nested = QStringLiteral("<highlightContext name=\"Outer\"><startRegEx>a</startRegEx><endRegEx>b</endRegEx>%1%2</highlightContext>")
                               .arg(plain("x"), plain("y"));
    SyntaxColors dialog;
    dialog.prepare(load(nested + plain("z"), QStringLiteral("<placeholders>&lt;(.)&gt;</placeholders>")));
    QTreeWidget *list = dialog.definitionColors();
    // The placeholders once at the top, Outer with its two rows, z without children.
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Placeholders"));
    QTreeWidgetItem *outer = list->topLevelItem(1);
    EXPECT_EQ(outer->childCount(), 2);
    EXPECT_TRUE(outer->isExpanded());
    EXPECT_EQ(list->topLevelItem(2)->childCount(), 0);
    EXPECT_EQ(list->topLevelItem(2)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // Heading, three top-level rows and Outer's two children make six lines.
    EXPECT_EQ(dialog.height(), 6 * 24 + 52);

    outer->setExpanded(false);
    // Collapsing removes the child items at once, but the height stays the same until the delayed
    // resize runs.
    EXPECT_EQ(outer->childCount(), 0);
    EXPECT_EQ(dialog.height(), 6 * 24 + 52);  // sized a moment later
    // A loaded machine may run the sizing late: wait for it within a generous bound.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.height() == 4 * 24 + 52; }, 5000)) << dialog.height();

    // Changes z's context through the item while Outer is collapsed; expanding below rebuilds
    // Outer's children.
    SyntaxColors::contextOf(list->topLevelItem(2))->Bold(true);
    outer->setExpanded(true);
    // Expanding resizes straight away, unlike collapsing, and the rebuilt first child is x again.
    EXPECT_EQ(dialog.height(), 6 * 24 + 52);
    EXPECT_EQ(outer->child(0)->text(0), QStringLiteral("x"));
}

TEST_F(SyntaxColorsTest, ColourChoicesAndStylesChangeTheDefinitionInPlace)
{
    auto def = load(plain("Key") + plain("Num"));
    SyntaxColors dialog;
    dialog.prepare(def);
    // Sets the width the cell centres in pressCell are worked out from.
    dialog.resize(309, dialog.height());
    dialog.QDialog::show();
    QTreeWidget *list = dialog.definitionColors();
    QTreeWidgetItem *key = list->topLevelItem(0);
    const HighlightContextPtr keyContext = def->Contexts()[0];

    // Column 1 is the highlight colour. Cancelling leaves the colour as it was and the dialog
    // unchanged.
    pressCell(dialog, key, 1);  // cancelled
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Key highlight color")});
    EXPECT_EQ(keyContext->HighlightColor(), 0x102030u);
    EXPECT_FALSE(dialog.changed());

    // Confirming the colour the context already has still counts as a change.
    answer = QColor(0x102030);  // the same colour, confirmed
    pressCell(dialog, key, 1);
    EXPECT_TRUE(dialog.changed());

    // Column 2 is the back colour; choosing a colour there turns the background on.
    answer = QColor(0xABCDEF);
    pressCell(dialog, key, 2);
    EXPECT_EQ(prompts.last(), QStringLiteral("Key back color"));
    EXPECT_EQ(keyContext->BackgroundColor(), 0xABCDEFu);
    EXPECT_TRUE(keyContext->HasBackgroundColor());
    // Choosing black in the back colour column turns the background off again, not on in black.
    answer = QColor(Qt::black);
    pressCell(dialog, key, 2);
    EXPECT_FALSE(keyContext->HasBackgroundColor());

    // A second dialog on the same definition edits the same context objects, so its check boxes
    // act on `def` directly.
    SyntaxColors other;
    other.prepare(def);
    QTreeWidgetItem *num = other.definitionColors()->topLevelItem(1);
    // Column 3 is bold, checked then unchecked, so Bold ends false; column 5 is underline.
    num->setCheckState(3, Qt::Checked);
    num->setCheckState(3, Qt::Unchecked);
    num->setCheckState(5, Qt::Checked);
    EXPECT_FALSE(def->Contexts()[1]->Bold());
    EXPECT_TRUE(def->Contexts()[1]->Underline());
    EXPECT_TRUE(other.changed());
}

TEST_F(SyntaxColorsTest, SavingProposesTheNameAndReportsFailure)
{
    QTemporaryDir dir;
    auto def = load(plain("Key"));
    // The "/" in the name is replaced by "_" in the proposed file name: My/Robot becomes
    // My_Robot_sdef.xml.
    def->Name(QStringLiteral("My/Robot"));
    SyntaxColors dialog;
    dialog.prepare(def);

    savePath = QString();  // cancelled
    QTest::mouseClick(dialog.btnSave(), Qt::LeftButton);
    EXPECT_EQ(proposedNames, QStringList{QStringLiteral("Text:My_Robot_sdef.xml")});

    savePath = dir.filePath(QStringLiteral("saved_sdef.xml"));
    QTest::mouseClick(dialog.btnSave(), Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(savePath));
    EXPECT_TRUE(messages.isEmpty());

    // A path in a folder that does not exist makes the write fail, which is reported once through
    // the message hook.
    savePath = dir.filePath(QStringLiteral("no/such/folder.xml"));
    QTest::mouseClick(dialog.btnSave(), Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Error saving \"%1\": ").arg(savePath))) << messages[0].toStdString();
    EXPECT_FALSE(dialog.changed());  // saving is no change

    // A full disk keeps the file saved before, byte for byte, and says which file and why.
    savePath = dir.filePath(QStringLiteral("saved_sdef.xml"));
    QFile saved(savePath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();
    // A longer name makes the new text larger than the 16-byte limit set below.
    def->Name(QStringLiteral("Robot with a longer name"));
    {
        // The limit is held only inside this block, so the reads and checks after it are not
        // limited.
        FileSizeLimit full(16);
        QTest::mouseClick(dialog.btnSave(), Qt::LeftButton);
    }
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].contains(savePath)) << messages[1].toStdString();
    EXPECT_TRUE(messages[1].contains(QStringLiteral("File too large"))) << messages[1].toStdString();
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), before);
    // Besides the old file the folder holds nothing, not even a hidden file left over from the
    // failed save.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("saved_sdef.xml")});
}

TEST_F(SyntaxColorsTest, ShowRunsModallyAndCloseEndsIt)
{
    auto def = load(plain("Key"));
    SyntaxColors dialog;
    // A zero timer fires only once show() below has entered its modal loop, so these clicks reach
    // the open dialog.
    QTimer::singleShot(0, &dialog, [&dialog] {
        // Neither Return nor Enter presses a button, so the dialog stays open until Close is
        // clicked.
        QTest::keyClick(&dialog, Qt::Key_Return);  // presses nothing
        QTest::keyClick(&dialog, Qt::Key_Enter);
        EXPECT_TRUE(dialog.isVisible());
        // Column 4 is italic; the change outlives the dialog and is checked after show() returns.
        dialog.definitionColors()->topLevelItem(0)->setCheckState(4, Qt::Checked);
        QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
    });
    // show() runs the dialog modally and returns true once Close ends it.
    EXPECT_TRUE(dialog.show(def));
    EXPECT_TRUE(def->Contexts()[0]->Italic());
}

TEST_F(SyntaxColorsTest, EscapeClosesTheDialogAndKeepsItsChanges)
{
    // From the dialog itself and from either button with the keyboard focus; Escape undoes nothing.
    for (int place = 0; place < 3; ++place) {
        SCOPED_TRACE(place);
        auto def = load(plain("Key"));
        SyntaxColors dialog;
        bool stillOpen = false;
        QTimer::singleShot(0, &dialog, [&dialog, &stillOpen, place] {
            dialog.definitionColors()->topLevelItem(0)->setCheckState(3, Qt::Checked);
            // Place 0 is the dialog itself, 1 the Close button and 2 the Save button.
            QWidget *target = place == 0 ? static_cast<QWidget *>(&dialog) : place == 1 ? dialog.btnOk() : dialog.btnSave();
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Escape);
            stillOpen = dialog.isVisible();
            // If Escape did not close the dialog it is closed here, so show() still returns and
            // the loop goes on.
            if (stillOpen)
                dialog.close();
        });
        EXPECT_TRUE(dialog.show(def));
        EXPECT_FALSE(stillOpen);
        // Bold was checked before Escape and is still set afterwards.
        EXPECT_TRUE(def->Contexts()[0]->Bold());
    }
}

TEST_F(SyntaxColorsTest, TheSwatchFillsItselfAndReportsConfirmedChoices)
{
    // A square size and an odd, non-square one, so the border is checked at both corners of
    // different shapes.
    for (const QSize size : {QSize(20, 20), QSize(57, 33)}) {
        ColorPicker picker;
        picker.resize(size);
        picker.SelectedColor = 0x3366CC;
        const QImage image = picker.grab().toImage();
        // The corner pixels are the black border; the centre shows the selected colour.
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
        EXPECT_EQ(image.pixelColor(size.width() - 1, size.height() - 1), QColor(Qt::black));
        EXPECT_EQ(image.pixelColor(size.width() / 2, size.height() / 2), QColor(0x3366CC));

        QSignalSpy changed(&picker, &ColorPicker::ColorChanged);
        // An invalid answer cancels: no ColorChanged signal and SelectedColor keeps 0x3366CC.
        answer = QColor();
        QTest::mouseClick(&picker, Qt::LeftButton);
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(picker.SelectedColor, 0x3366CCu);
        // A confirmed choice emits ColorChanged even when it equals the colour already selected.
        answer = QColor(0x3366CC);
        QTest::mouseClick(&picker, Qt::LeftButton);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(prompts.last(), QStringLiteral("Choose Color"));
    }
}

} // namespace
