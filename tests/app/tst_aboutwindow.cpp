// The About box: its size, texts and controls, the logo, and that any press closes it.

#include "app/AboutWindow.h"
#include "app/LocalizeModule.h"
#include "app/Resources.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(AboutWindow, LaysOutLogoNoticeAndVersion)
{
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
    QPointer<AboutWindow> about = AboutWindow::instance();
    ASSERT_TRUE(about);
    EXPECT_EQ(AboutWindow::instance(), about.data());  // one at a time

    EXPECT_EQ(about->windowTitle(), LocalizeModule::kAboutZorvane());
    EXPECT_TRUE(about->isModal());
    about->show();
    EXPECT_EQ(about->minimumSize(), about->maximumSize());  // not resizable
    EXPECT_FALSE(about->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(about->palette().color(QPalette::Window), QColor(Qt::white));

    // The controls at their places in a 160-pixel column; the notice grows only by what the
    // font's four lines need beyond 60 pixels, and the box with it.
    QLabel *notice = about->Label1();
    const int noticeHeight = std::max(60, 4 * notice->fontMetrics().lineSpacing());
    QWidget *column = about->Canvas1()->parentWidget();
    EXPECT_EQ(about->Canvas1()->geometry(), QRect(0, 0, 160, 80));
    EXPECT_EQ(notice->geometry(), QRect(13, 108, 139, std::max(noticeHeight, notice->heightForWidth(139))));
    EXPECT_EQ(about->Label2()->geometry(), QRect(52, 89, 100, 20));
    EXPECT_EQ(notice->parentWidget(), column);
    EXPECT_EQ(about->Label2()->parentWidget(), column);
    EXPECT_EQ(column->width(), 160);
    EXPECT_EQ(about->height(), 175 + notice->height() - 60);
    EXPECT_GE(column->height(), notice->geometry().bottom() + 1);
    // Wide enough for the title beside two title-bar buttons in a bold title font, and no
    // wider than it must be; the column stands in the middle.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(about->windowTitle()) + 2 * 20;
    EXPECT_GE(about->width(), std::max(160, titleWidth));
    EXPECT_EQ(about->width(), std::max(160, AboutWindow::titleBarWidth(about->windowTitle())));
    EXPECT_LE(std::abs(column->x() * 2 + 160 - about->width()), 1);
    EXPECT_EQ(notice->font().pixelSize(), 11);
    // The four lines keep the font's full line spacing and all fit the label.
    EXPECT_FALSE(about->Label1()->text().contains(QStringLiteral("line-height")));
    EXPECT_LE(4 * about->Label1()->fontMetrics().lineSpacing(), about->Label1()->height());
    EXPECT_LE(about->Label1()->heightForWidth(about->Label1()->width()), about->Label1()->height());
    EXPECT_FALSE(about->Label1()->font().bold());
    // Four lines: the web address, an empty line and the notice on two lines.
    const QStringList lines = AboutWindow::makerNotice().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].isEmpty());
    for (const QString &line : lines)
        EXPECT_TRUE(about->Label1()->text().contains(line.toHtmlEscaped())) << line.toStdString();
    EXPECT_EQ(about->Label1()->text().count(QStringLiteral("<br>")), 3);
    EXPECT_EQ(about->Label2()->text(), QStringLiteral("ver 1.2.3"));
    EXPECT_TRUE(about->Label2()->alignment() & Qt::AlignHCenter);

    about->close();
    flushDeletes();
    EXPECT_FALSE(about);
}

TEST(AboutWindow, EmptyVersionShowsVerAlone)
{
    QCoreApplication::setApplicationVersion(QString());
    AboutWindow *about = AboutWindow::instance();
    EXPECT_EQ(about->Label2()->text(), QStringLiteral("ver "));
    about->close();
}

TEST(AboutWindow, PressAnywhereClosesItAtOnce)
{
    const QPoint places[] = {{80, 170}, {5, 100}, {80, 40}, {100, 130}};
    for (const QPoint &at : places) {
        SCOPED_TRACE(at.x() * 1000 + at.y());
        QPointer<AboutWindow> about = AboutWindow::instance();
        about->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
        // Pressed on the white area, the logo or a label: the press alone closes it.
        QWidget *target = about->childAt(at) ? about->childAt(at) : about.data();
        QTest::mousePress(target, Qt::LeftButton, {}, target->mapFrom(about, at));
        EXPECT_FALSE(about && about->isVisible());
        flushDeletes();
        EXPECT_FALSE(about);
    }
}

TEST(AboutWindow, ShownModallyUntilAPress)
{
    QCoreApplication::setApplicationVersion(QStringLiteral("2.0"));
    QPointer<AboutWindow> first = AboutWindow::instance();
    QTimer::singleShot(0, [] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        QTest::mousePress(modal, Qt::LeftButton, {}, QPoint(80, 170));
    });
    first->exec();
    flushDeletes();
    EXPECT_FALSE(first);

    // The next one is a new window with the version read anew.
    QCoreApplication::setApplicationVersion(QStringLiteral("2.1"));
    QPointer<AboutWindow> second = AboutWindow::instance();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Label2()->text(), QStringLiteral("ver 2.1"));
    second->close();
    flushDeletes();
}

TEST(AboutWindow, OpensWithoutItsLogo)
{
    QTemporaryDir empty;
    Resources::setFolderOverride(empty.path());
    QPointer<AboutWindow> about = AboutWindow::instance();
    about->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    // The logo area stays white; the rest of the box is there.
    const QImage shown = about->grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(80, 40)), QColor(Qt::white));
    EXPECT_EQ(about->Label2()->text().left(4), QStringLiteral("ver "));
    about->close();
    flushDeletes();
    Resources::setFolderOverride(QString());
}

} // namespace
