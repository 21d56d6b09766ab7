#include "app/AboutWindow.h"

#include "app/LocalizeModule.h"
#include "app/Resources.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace {

QPointer<AboutWindow> gAboutWindow;

// A canvas that paints its backdrop picture; nothing when the picture is missing.
class BackdropCanvas : public QWidget {
public:
    using QWidget::QWidget;
    void setBackdrop(const Resources::Picture &picture) { mPicture = picture; update(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!mPicture)
            return;
        QPainter p(this);
        p.drawImage(0, 0, *mPicture);
    }

private:
    Resources::Picture mPicture;
};

QLabel *blackLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Window, Qt::white);
    label->setPalette(palette);
    label->setAutoFillBackground(true);  // opaque
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

AboutWindow *AboutWindow::instance()
{
    if (!gAboutWindow)
        gAboutWindow = new AboutWindow;
    return gAboutWindow;
}

QString AboutWindow::makerNotice()
{
    return QStringLiteral("kelmora.example\n\nCopyright \u00a9 2026\nKELMORA");
}

AboutWindow::AboutWindow()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::WindowMinimizeButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // A closed box is on its way out: the next call to instance() makes a new one instead of
    // handing out the one that is about to be deleted.
    connect(this, &QDialog::finished, this, &AboutWindow::forget);
    Layout();
    CreateControls();
}

int AboutWindow::titleBarWidth(const QString &title)
{
    // Window managers draw titles in the desktop's font, mostly bold and often larger than
    // the widgets' text: the title is measured so, with room beside it for the window's icon,
    // its minimise and close buttons and the frame's edges.
    QFont font = QApplication::font();
    font.setBold(true);
    if (font.pointSizeF() > 0 && font.pointSizeF() < 10)
        font.setPointSizeF(10);
    const QFontMetrics metrics(font);
    const int button = std::max(24, metrics.height() + 8);
    return metrics.horizontalAdvance(title) + 4 * button;
}

void AboutWindow::Layout()
{
    setWindowTitle(LocalizeModule::kAboutZorvane());
    setModal(true);
    // The box is 160 x 175, wider only where its title would be cut in the title bar (the
    // contents then stand in the middle), taller only where the notice needs more lines'
    // height in the desktop's font (set when the notice is built).
    setFixedSize(std::max(kWidth, titleBarWidth(windowTitle())), kHeight);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
}

void AboutWindow::CreateControls()
{
    _CreateControls0();
}

void AboutWindow::_CreateControls0()
{
    // The controls keep their places within a 160-pixel column in the middle of the box.
    mContent = new QWidget(this);
    mContent->setObjectName(QStringLiteral("content"));
    mContent->setGeometry((width() - kWidth) / 2, 0, kWidth, height());

    auto *canvas = new BackdropCanvas(mContent);
    canvas->setBackdrop(Resources::ZorvaneLogo());
    canvas->setGeometry(0, 0, 160, 80);
    canvas->setFocusPolicy(Qt::NoFocus);
    mCanvas1 = canvas;

    mLabel1 = blackLabel(mContent);
    QFont notice = mLabel1->font();
    // Size 11 in pixels, as the box is laid out in pixels: four lines at full spacing fill
    // the 60-pixel label without touching each other.
    notice.setPixelSize(11);
    notice.setBold(false);
    notice.setItalic(false);
    notice.setUnderline(false);
    mLabel1->setFont(notice);
    mLabel1->setWordWrap(true);
    mLabel1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QStringList lines = makerNotice().split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.toHtmlEscaped();
    mLabel1->setTextFormat(Qt::RichText);
    mLabel1->setText(lines.join(QStringLiteral("<br>")));
    // Four lines at the font's full spacing: a desktop font taller than the box was drawn
    // for makes the label, and the box, as much taller as the lines need.
    const int noticeHeight = std::max({60, mLabel1->heightForWidth(139), 4 * mLabel1->fontMetrics().lineSpacing()});
    mLabel1->setGeometry(13, 108, 139, noticeHeight);
    const int grow = noticeHeight - 60;
    if (grow > 0) {
        setFixedSize(width(), kHeight + grow);
        mContent->resize(kWidth, height());
    }

    mLabel2 = blackLabel(mContent);
    mLabel2->setText(QStringLiteral("version"));
    mLabel2->setGeometry(52, 89, 100, 20);
    Label2_Open(mLabel2);
}

void AboutWindow::Label2_Open(QLabel *label)
{
    label->setText(QStringLiteral("ver ") + QCoreApplication::applicationVersion());
}

bool AboutWindow::Event_MouseDown(int, int)
{
    close();
    return false;
}

void AboutWindow::forget()
{
    if (gAboutWindow == this)
        gAboutWindow = nullptr;
}

void AboutWindow::closeEvent(QCloseEvent *e)
{
    QDialog::closeEvent(e);
    if (e->isAccepted())
        forget();
}

void AboutWindow::mousePressEvent(QMouseEvent *e)
{
    const QPoint at = e->position().toPoint();
    if (!Event_MouseDown(at.x(), at.y()))
        e->ignore();
}
