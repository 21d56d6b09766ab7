#include "app/AboutWindow.h"

#include "app/LocalizeModule.h"
#include "app/Resources.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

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

void AboutWindow::Layout()
{
    setWindowTitle(LocalizeModule::kAboutZorvane());
    setModal(true);
    setFixedSize(160, 175);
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
    auto *canvas = new BackdropCanvas(this);
    canvas->setBackdrop(Resources::ZorvaneLogo());
    canvas->setGeometry(0, 0, 160, 80);
    canvas->setFocusPolicy(Qt::NoFocus);
    mCanvas1 = canvas;

    mLabel1 = blackLabel(this);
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
    mLabel1->setGeometry(13, 108, 139, 60);

    mLabel2 = blackLabel(this);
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
