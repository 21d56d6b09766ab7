/*
 * Builds and runs the status check window: 25 servo cards around a robot picture, a digital and an
 * analog port row, and a memory map table with a range preset pop-up. Each button asks
 * ControllerWindow to send a board request. The replies come back through SetStatusData,
 * SetAInputData, SetDInputData and SetAddressData, which fill the fields using StatusDecode.
 * Repeat mode runs on single-shot timers that each reply re-arms, paced against mStartTime by
 * pace. Only one window exists at a time, held in sInstance, and while it is open it is registered
 * as QKModule::gLw.
 */
#include "status/StatusWindow.h"

#include "app/LocalizeModule.h"
#include "app/MenuBar1.h"
#include "app/Resources.h"
#include "app/WinPosClass.h"
#include "board/CMDModule.h"
#include "board/ControllerWindow.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelection>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace {

// Card tops of the right-hand column (servos R1 to R12); card i of the left-hand column
// stands at the height of card 23 - i, so the cards follow the servos on the picture.
constexpr std::array<int, 12> kRightCardTop{51, 78, 109, 136, 166, 26, 191, 216, 241, 296, 326, 271};
// Card size in pixels. The fields are placed inside this width.
constexpr int kCardWidth = 170;
constexpr int kCardHeight = 25;
constexpr int kFieldHeight = 22;

// Field places on the 170-pixel card, from the card's left edge. The left column reads
// label, current, temperature, voltage; the right column is its mirror with the label at
// the right. The widths hold the widest value a servo can report (16383) with its unit.
constexpr int kLabelWidth = 24;
constexpr int kCurrentWidth = 53;
constexpr int kTemperatureWidth = 47;
constexpr int kVoltageWidth = 46;
// The field texts are set a little narrower than the font's normal width.
constexpr int kFieldStretch = 80;

const QColor kCurrentColour(0xFF, 0xB9, 0xB9);
const QColor kTemperatureColour(0xC3, 0xFF, 0xCC);
const QColor kVoltageColour(0xFD, 0xFF, 0xC7);
const QColor kStripe(237, 243, 254);

const QString kDegreeC = QString(QChar(0x00B0)) + QLatin1Char('C');

// The top of servo card i (0 to 23); the total card has a place of its own.
int cardTop(int i)
{
    // i below 12 is in the right column. Left-column cards mirror it: card 12 takes row 11's top
    // (271) and card 23 takes row 0's top (51).
    return i < 12 ? kRightCardTop[size_t(i)] : kRightCardTop[size_t(23 - i)];
}

// The window is laid out in pixels; text sizes are pixel sizes so captions fit them.
void setTextSize(QWidget *widget, int size, bool bold = false, bool underline = false)
{
    // Sets a pixel size rather than a point size, so the captions fit the fixed pixel layout on
    // any screen.
    QFont font = widget->font();
    font.setPixelSize(size);
    font.setBold(bold);
    font.setUnderline(underline);
    widget->setFont(font);
}

void setBackground(QWidget *widget, const QColor &colour)
{
    // Colours the field's Base and keeps its text black, so the pastel backgrounds stay readable.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Text, Qt::black);
    widget->setPalette(palette);
}

double steadyMicroseconds()
{
    // The timer starts on the first call, so the times are counted from that call. Only
    // differences between them are used.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return double(clock.nsecsElapsed()) / 1000.0;
}

} // namespace

// Held as a replaceable function. pace and the repeat buttons read time only through it.
std::function<double()> StatusWindow::microseconds = steadyMicroseconds;
// A QPointer clears itself when the window is deleted.
QPointer<StatusWindow> StatusWindow::sInstance;

// ---------------------------------------------------------------------------------------

void StatusCanvas::setBackdrop(const QImage &picture)
{
    mBackdrop = picture;
    // Schedules a repaint so the new picture shows.
    update();
}

void StatusCanvas::paintEvent(QPaintEvent *)
{
    // Paints nothing until Canvas1_Open has set a backdrop.
    if (mBackdrop.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, mBackdrop);
}

// ---------------------------------------------------------------------------------------

StatusWindow *StatusWindow::instance()
{
    // Creates the window on first use. After a close, WA_DeleteOnClose deletes it and the pointer
    // is cleared, so the next call builds a new one.
    if (!sInstance)
        sInstance = new StatusWindow;
    return sInstance;
}

// The order matters: Layout creates mContent, which every control is placed in. The Open steps
// then fill controls that CreateControls must already have made.
StatusWindow::StatusWindow()
{
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    Canvas1_Open();
    for (int i = 0; i < 16; ++i)
        D1EF_Open(i);
    for (int i = 0; i < 8; ++i)
        A1EF_Open(i);
    vlb_Open();
    VdxPM_Open();
    Event_Open();
}

StatusWindow::~StatusWindow()
{
    // Clears the global link only while it still points at this window, so another receiver
    // registered later is left alone.
    if (QKModule::gLw == static_cast<StatusWindowLink *>(this))
        QKModule::gLw = nullptr;
}

void StatusWindow::Layout()
{
    setObjectName(QStringLiteral("StatusWindow"));
    setWindowTitle(LocalizeModule::kStatusCheck());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint);
    // The menu bar is installed before the size is fixed, because the window height adds the menu
    // bar's height.
    MenuBar1::instance()->installOn(menuBar());
    mContent = new QWidget(this);
    mContent->setObjectName(QStringLiteral("content"));
    mContent->setFixedSize(kWidth, kHeight);
    setCentralWidget(mContent);
    setFixedSize(kWidth, kHeight + menuBar()->heightForWidth(kWidth));
}

// Positions below are window content coordinates, also for controls inside a container.
namespace {

// Takes a rectangle in mContent coordinates and converts it to parent-local coordinates by
// subtracting the parent's offset within mContent. The parent must already have its geometry.
// Example: PagePanel2 sits at (0, 403), so a field at top 423 gets local y 20.
template <typename W>
W *make(QWidget *content, QWidget *parent, const QString &name, int left, int top, int width, int height)
{
    auto *w = new W(parent);
    w->setObjectName(name);
    const QPoint origin = parent == content ? QPoint() : parent->mapTo(content, QPoint());
    w->setGeometry(left - origin.x(), top - origin.y(), width, height);
    return w;
}

QString indexed(const char *name, int i)
{
    // Builds Qt object names such as "D1EF(3)".
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i);
}

} // namespace

// The six parts must run in this order. Each card's container mStatusLinkPP(i) is made before its
// fields and label, which take it as their parent.
void StatusWindow::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
    _CreateControls2();
    _CreateControls3();
    _CreateControls4();
    _CreateControls5();
}

void StatusWindow::makeCard(int i)
{
    // The total card has its own rectangle below the picture. Other cards sit at x 355 in the
    // right column or x 0 in the left.
    const QRect r = i == kCards - 1 ? QRect(170, 356, 185, 26)
                                    : QRect(i < 12 ? 355 : 0, cardTop(i), kCardWidth, kCardHeight);
    mStatusLinkPP[size_t(i)] = make<QWidget>(mContent, mPagePanel1, indexed("StatusLinkPP", i), r.x(), r.y(),
                                              r.width(), r.height());
}

void StatusWindow::makeCardField(std::array<QLineEdit *, kCards> &fields, const char *name, int i)
{
    // Finds out which array it is filling by comparing addresses. Any array other than the current
    // and temperature arrays is taken as voltage.
    const bool current = &fields == &mDenRyuEF;
    const bool temperature = &fields == &mOnDoEF;
    const bool total = i == kCards - 1;
    int left = 0;
    int width = current ? kCurrentWidth : temperature ? kTemperatureWidth : kVoltageWidth;
    QString designer;
    QColor colour;
    if (current) {
        // Right-column cards (i below 12) start their fields at the card's left edge with the
        // label on the right. Left-column cards shift the fields right by the label width.
        left = i < 12 ? 0 : kLabelWidth;
        designer = QStringLiteral("25mA");
        colour = kCurrentColour;
    } else if (temperature) {
        left = i < 12 ? kCurrentWidth : kLabelWidth + kCurrentWidth;
        designer = QStringLiteral("40") + kDegreeC;
        colour = kTemperatureColour;
    } else {
        // Example: for a left-column card the voltage field starts at 24 + 53 + 47 = 124 and, at
        // width 46, ends at the card's 170-pixel edge.
        left = i < 12 ? kCurrentWidth + kTemperatureWidth : kLabelWidth + kCurrentWidth + kTemperatureWidth;
        designer = QStringLiteral("7.35V");
        colour = kVoltageColour;
    }
    int top = 358;
    if (total) {
        // The total card holds the sum of 24 currents: its current field is the widest.
        left = current ? 171 : temperature ? 261 : 308;
        width = current ? 58 : 47;
    } else {
        // Turns the in-card offset into window coordinates, and puts the field 2 pixels below the
        // card top.
        left += i < 12 ? 355 : 0;
        top = cardTop(i) + 2;
    }
    auto *field = make<QLineEdit>(mContent, mStatusLinkPP[size_t(i)], indexed(name, i), left, top, width,
                                  kFieldHeight);
    setTextSize(field, 11);
    QFont font = field->font();
    font.setStretch(kFieldStretch);
    field->setFont(font);
    field->setReadOnly(true);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Shown, not edited: no focus (and no focus frame) until the user clicks into one.
    field->setFocusPolicy(Qt::ClickFocus);
    // Sample text for the layout. Event_Open replaces it with zero values.
    field->setText(designer);
    setBackground(field, colour);
    fields[size_t(i)] = field;
}

void StatusWindow::makeCardLabel(int i)
{
    // A right-column label sits at 355 + 170 - 24 = 501, flush with the card's right edge.
    const QRect r = i == kCards - 1 ? QRect(229, 361, 32, 20)
                                    : QRect(i < 12 ? 355 + kCardWidth - kLabelWidth : 0, cardTop(i) + 5,
                                            kLabelWidth, 20);
    auto *label = make<QLabel>(mContent, mStatusLinkPP[size_t(i)], indexed("rvLv", i), r.x(), r.y(), r.width(),
                               r.height());
    setTextSize(label, 11, true);
    label->setAlignment(i < 12 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    // "R24" is only a sample. Event_Open numbers the labels R1 to R24, and the total card shows
    // the average caption.
    label->setText(i == kCards - 1 ? LocalizeModule::kAVE() : QStringLiteral("R24"));
    mRvLv[size_t(i)] = label;
}

void StatusWindow::_CreateControls0()
{
    // The page panels are direct children of mContent, so the coordinates of their contents are
    // still given in mContent terms through make.
    mPagePanel1 = make<QWidget>(mContent, mContent, QStringLiteral("PagePanel1"), 0, 0, 525, 395);
    for (int i = 0; i <= 4; ++i) {
        makeCard(i);
        makeCardField(mDenAtsuEF, "denAtsuEF", i);
        makeCardField(mOnDoEF, "onDoEF", i);
        makeCardField(mDenRyuEF, "denRyuEF", i);
        makeCardLabel(i);
    }
    makeCard(5);
    makeCardField(mDenAtsuEF, "denAtsuEF", 5);
    makeCardField(mOnDoEF, "onDoEF", 5);
    makeCardField(mDenRyuEF, "denRyuEF", 5);
}

void StatusWindow::_CreateControls1()
{
    makeCardLabel(5);
    for (int i = 6; i <= 10; ++i) {
        makeCard(i);
        makeCardField(mDenAtsuEF, "denAtsuEF", i);
        makeCardField(mOnDoEF, "onDoEF", i);
        makeCardField(mDenRyuEF, "denRyuEF", i);
        makeCardLabel(i);
    }
    makeCard(11);
    makeCardField(mOnDoEF, "onDoEF", 11);
    makeCardField(mDenRyuEF, "denRyuEF", 11);
    makeCardField(mDenAtsuEF, "denAtsuEF", 11);
}

void StatusWindow::_CreateControls2()
{
    makeCardLabel(11);
    for (int i = 12; i <= 16; ++i) {
        makeCard(i);
        makeCardLabel(i);
        makeCardField(mOnDoEF, "onDoEF", i);
        makeCardField(mDenRyuEF, "denRyuEF", i);
        makeCardField(mDenAtsuEF, "denAtsuEF", i);
    }
    makeCard(17);
    makeCardLabel(17);
    makeCardField(mOnDoEF, "onDoEF", 17);
    makeCardField(mDenRyuEF, "denRyuEF", 17);
}

void StatusWindow::_CreateControls3()
{
    makeCardField(mDenAtsuEF, "denAtsuEF", 17);
    for (int i = 18; i <= 22; ++i) {
        makeCard(i);
        makeCardLabel(i);
        makeCardField(mOnDoEF, "onDoEF", i);
        makeCardField(mDenRyuEF, "denRyuEF", i);
        makeCardField(mDenAtsuEF, "denAtsuEF", i);
    }
    makeCard(23);
    makeCardLabel(23);
    makeCardField(mOnDoEF, "onDoEF", 23);
    makeCardField(mDenRyuEF, "denRyuEF", 23);
}

void StatusWindow::_CreateControls4()
{
    makeCardField(mDenAtsuEF, "denAtsuEF", 23);

    // The canvas is a child of PagePanel1, and the acquire button is placed on top of it.
    mCanvas1 = make<StatusCanvas>(mContent, mPagePanel1, QStringLiteral("Canvas1"), 170, 26, 185, 330);
    mCanvas1->setFocusPolicy(Qt::NoFocus);
    mStatusLinkBB = make<QPushButton>(mContent, mCanvas1, QStringLiteral("StatusLinkBB"), 211, 326, 110, 22);
    mStatusLinkBB->setText(LocalizeModule::kAcquire());
    setTextSize(mStatusLinkBB, 12, true);
    connect(mStatusLinkBB, &QPushButton::clicked, this, &StatusWindow::StatusLinkBB_Action);

    const int total = kCards - 1;
    makeCard(total);
    makeCardField(mDenAtsuEF, "denAtsuEF", total);
    makeCardField(mOnDoEF, "onDoEF", total);
    makeCardField(mDenRyuEF, "denRyuEF", total);
    makeCardLabel(total);

    mLabel5 = make<QLabel>(mContent, mPagePanel1, QStringLiteral("Label5"), 201, 6, 120, 20);
    mLabel5->setText(LocalizeModule::kStateOfServo());
    setTextSize(mLabel5, 14, true, true);

    mPagePanel2 = make<QWidget>(mContent, mContent, QStringLiteral("PagePanel2"), 0, 403, 368, 40);
    for (int k = 0; k < 16; ++k) {
        const bool upper = k >= 8;
        // Digital fields 0 to 7 make the lower row, with field 7 at x 200 and field 0 at x 340.
        // Fields 8 to 15 make the upper row, with field 15 at x 200 and field 8 at x 340.
        const int left = 200 + 20 * (upper ? 15 - k : 7 - k);
        QColor colour(0xff, 0xfc, 0xd5);
        if (k >= 13)
            colour = QColor(0xff, 0xc6, 0xb4);
        else if (k >= 9)
            colour = QColor(0xc3, 0xff, 0xcc);
        else if (k == 8)
            colour = QColor(0xff, 0xc5, 0xf0);
        auto *field = make<QLineEdit>(mContent, mPagePanel2, indexed("D1EF", k), left, upper ? 403 : 423, 20, 20);
        setTextSize(field, 11);
        field->setReadOnly(true);
        field->setFocusPolicy(Qt::ClickFocus);
        field->setAlignment(Qt::AlignCenter);
        setBackground(field, colour);
        // Inputs the board does not wire to a pin are still written, never shown.
        if (k == 8 || k >= 13) {
            field->setVisible(false);
            field->setEnabled(false);
        }
        mD1EF[size_t(k)] = field;
    }
    // Builds the checkbox and acquire button of one port row. Row 1 is digital here; analog row 0
    // is built in _CreateControls5.
    auto makeRowControls = [this](int row, QWidget *panel, int boxTop, int buttonTop) {
        auto *box = make<QCheckBox>(mContent, panel, indexed("ADInputCB", row), 110, boxTop, 20, 20);
        box->setToolTip(LocalizeModule::kContinuation());
        setTextSize(box, 12, true);
        connect(box, &QCheckBox::clicked, this, [this, row] { ADInputCB_Action(row); });
        mADInputCB[size_t(row)] = box;
        auto *button = make<QPushButton>(mContent, panel, indexed("ADInputBB", row), 132, buttonTop, 60, 22);
        button->setText(LocalizeModule::kAcquire());
        setTextSize(button, 11, true);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, [this, row] { ADInputBB_Action(row); });
        mADInputBB[size_t(row)] = button;
    };
    makeRowControls(1, mPagePanel2, 413, 413);
    mLabel3 = make<QLabel>(mContent, mPagePanel2, QStringLiteral("Label3"), 0, 416, 105, 20);
    mLabel3->setText(LocalizeModule::kDigitalPortS());
    mLabel3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextSize(mLabel3, 12, true);

    // Panel for the analog row, filled in _CreateControls5.
    mPagePanel3 = make<QWidget>(mContent, mContent, QStringLiteral("PagePanel3"), 0, 451, 450, 30);
}

void StatusWindow::_CreateControls5()
{
    auto *panel = mPagePanel3;
    auto *box = make<QCheckBox>(mContent, panel, indexed("ADInputCB", 0), 110, 456, 20, 20);
    box->setToolTip(LocalizeModule::kContinuation());
    setTextSize(box, 12, true);
    connect(box, &QCheckBox::clicked, this, [this] { ADInputCB_Action(0); });
    mADInputCB[0] = box;
    for (int i = 0; i < 8; ++i) {
        QColor colour(0xff, 0xf2, 0xd3);
        if (i >= 6)
            colour = QColor(0xd6, 0xff, 0xe0);
        else if (i == 5 || i == 0)
            colour = QColor(0xff, 0xc5, 0xf0);
        // Analog field 7 sits at x 200 and field 0 at x 410, so the fields run from right to left
        // like the digital ones.
        auto *field = make<QLineEdit>(mContent, panel, indexed("A1EF", i), 200 + 30 * (7 - i), 456, 30, 20);
        setTextSize(field, 11);
        field->setReadOnly(true);
        field->setFocusPolicy(Qt::ClickFocus);
        field->setAlignment(Qt::AlignCenter);
        setBackground(field, colour);
        // Fields 0 and 5 are hidden, and SetAInputData still fills them.
        if (i == 0 || i == 5) {
            field->setVisible(false);
            field->setEnabled(false);
        }
        mA1EF[size_t(i)] = field;
    }
    auto *button = make<QPushButton>(mContent, panel, indexed("ADInputBB", 0), 132, 455, 60, 22);
    button->setText(LocalizeModule::kAcquire());
    setTextSize(button, 11, true);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, this, [this] { ADInputBB_Action(0); });
    mADInputBB[0] = button;
    mLabel4 = make<QLabel>(mContent, panel, QStringLiteral("Label4"), 0, 459, 105, 20);
    mLabel4->setText(LocalizeModule::kAnalogPortS());
    mLabel4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextSize(mLabel4, 12, true);

    // Every pacing timer is single-shot at kPaceMs. Each reply or pace call starts it again, so
    // nothing repeats unless a step re-arms it.
    auto makeTimer = [this](const char *name) {
        auto *timer = new QTimer(this);
        timer->setObjectName(QLatin1String(name));
        timer->setSingleShot(true);
        timer->setInterval(kPaceMs);
        return timer;
    };
    mDInputTimer = makeTimer("DInputTimer");
    connect(mDInputTimer, &QTimer::timeout, this, &StatusWindow::DInputTimer_Action);
    mAInputTimer = makeTimer("AInputTimer");
    connect(mAInputTimer, &QTimer::timeout, this, &StatusWindow::AInputTimer_Action);

    mVlb = make<QTableWidget>(mContent, mContent, QStringLiteral("vlb"), 534, 0, 360, 440);
    mVlb->setTabKeyNavigation(false);  // Tab moves on to the next control, arrows walk the rows
    setTextSize(mVlb, 11);

    mSeparator1 = make<QFrame>(mContent, mContent, QStringLiteral("Separator1"), 5, 396, 515, 4);
    mSeparator1->setFrameShape(QFrame::HLine);
    mSeparator2 = make<QFrame>(mContent, mContent, QStringLiteral("Separator2"), 5, 445, 515, 4);
    mSeparator2->setFrameShape(QFrame::HLine);
    mSeparator3 = make<QFrame>(mContent, mContent, QStringLiteral("Separator3"), 526, 0, 4, 490);
    mSeparator3->setFrameShape(QFrame::VLine);
    for (QFrame *line : {mSeparator1, mSeparator2, mSeparator3})
        line->setFrameShadow(QFrame::Sunken);

    mVdxPM = make<QComboBox>(mContent, mContent, QStringLiteral("VdxPM"), 542, 451, 204, 20);
    setTextSize(mVdxPM, 12);
    mVdxBB = make<QPushButton>(mContent, mContent, QStringLiteral("VdxBB"), 792, 453, 70, 22);
    mVdxBB->setText(LocalizeModule::kAcquire());
    setTextSize(mVdxBB, 12, true);
    // Disabled until the table has a selection. vlb_Change enables it.
    mVdxBB->setEnabled(false);
    mVdxBB->setFocusPolicy(Qt::NoFocus);
    connect(mVdxBB, &QPushButton::clicked, this, &StatusWindow::VdxBB_Action);
    mVdxCB = make<QCheckBox>(mContent, mContent, QStringLiteral("VdxCB"), 765, 454, 20, 20);
    connect(mVdxCB, &QCheckBox::clicked, this, &StatusWindow::VdxCB_Action);
    mVdxTimer = makeTimer("VdxTimer");
    connect(mVdxTimer, &QTimer::timeout, this, &StatusWindow::VdxTimer_Action);
}

// ---------------------------------------------------------------------------------------
// Opening

void StatusWindow::Canvas1_Open()
{
    // Starts from a white image the size of the canvas. The robot picture, when the resource is
    // present, is scaled onto it smoothly.
    QImage picture(mCanvas1->width(), mCanvas1->height(), QImage::Format_RGB888);
    picture.fill(Qt::white);
    if (Resources::Picture robot = Resources::servolargeBase()) {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(picture.rect(), *robot, robot->rect());
    }
    mCanvas1->setBackdrop(picture);
}

void StatusWindow::D1EF_Open(int index)
{
    // Digital fields start empty and analog fields start at "0".
    mD1EF[size_t(index)]->setText(QString());
}

void StatusWindow::A1EF_Open(int index)
{
    mA1EF[size_t(index)]->setText(QStringLiteral("0"));
}

void StatusWindow::vlb_Open()
{
    mVlb->clear();
    mVlb->setColumnCount(3);
    mVlb->setHorizontalHeaderLabels({LocalizeModule::kAddr(), LocalizeModule::kValue(), LocalizeModule::kContents()});
    // Dropping to zero rows first removes old rows, so every row gets fresh items.
    mVlb->setRowCount(0);
    mVlb->setRowCount(StatusDecode::kMapRows);
    for (int n = 0; n < StatusDecode::kMapRows; ++n) {
        auto *number = new QTableWidgetItem(QString::number(n));
        number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *value = new QTableWidgetItem(QString());
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *caption = new QTableWidgetItem(StatusDecode::memoryCaption(n));
        for (QTableWidgetItem *item : {number, value, caption}) {
            // Items can be selected but not edited, so the table only shows data.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // Even rows are striped; a selected row shows the selection instead.
            if (n % 2 == 0)
                item->setBackground(kStripe);
        }
        mVlb->setItem(n, 0, number);
        mVlb->setItem(n, 1, value);
        mVlb->setItem(n, 2, caption);
    }
    mVlb->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mVlb->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mVlb->setSelectionBehavior(QAbstractItemView::SelectRows);
    mVlb->setSortingEnabled(false);
    mVlb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mVlb->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mVlb->setDragEnabled(false);
    mVlb->setGridStyle(Qt::DotLine);
    mVlb->verticalHeader()->hide();
    mVlb->verticalHeader()->setMinimumSectionSize(0);
    // Rows are at least 16 pixels high, or the font height plus 4 if that is taller.
    mVlb->verticalHeader()->setDefaultSectionSize(std::max(16, mVlb->fontMetrics().height() + 4));
    QHeaderView *header = mVlb->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->resizeSection(0, 40);
    header->resizeSection(1, 70);
    header->setStretchLastSection(true);
    header->setSortIndicatorShown(false);
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionClicked, this, &StatusWindow::vlb_HeaderPressed);
    connect(mVlb, &QTableWidget::itemSelectionChanged, this, &StatusWindow::vlb_Change);
    // Watches mouse presses on the viewport so that cell clicks reach vlb_CellClick.
    mVlb->viewport()->installEventFilter(this);
}

void StatusWindow::VdxPM_Open()
{
    // Each entry carries its "first/last" tag as item data, which VdxPM_Change reads back.
    for (const StatusDecode::RangePreset &preset : StatusDecode::rangePresets())
        mVdxPM->addItem(preset.caption, preset.tag);
    mVdxPM->setCurrentIndex(0);
    // Connected only after the items and index are set, so filling the pop-up does not run
    // VdxPM_Change.
    connect(mVdxPM, &QComboBox::currentIndexChanged, this, &StatusWindow::VdxPM_Change);
}

void StatusWindow::Event_Open()
{
    // From here on this window receives the board data.
    QKModule::gLw = this;
    for (int i = 0; i < StatusDecode::kServoCount; ++i) {
        mRvLv[size_t(i)]->setText(QStringLiteral("R") + QString::number(i + 1));
        mDenRyuEF[size_t(i)]->setText(QStringLiteral("0mA"));
        mOnDoEF[size_t(i)]->setText(QStringLiteral("0") + kDegreeC);
        mDenAtsuEF[size_t(i)]->setText(QStringLiteral("0.00V"));
    }
    const size_t total = kCards - 1;
    mDenRyuEF[total]->setText(QStringLiteral("0mA"));
    mOnDoEF[total]->setText(QStringLiteral("0") + kDegreeC);
    mDenAtsuEF[total]->setText(QStringLiteral("0.00V"));
    // Restores the saved position. Moves up to this point are not saved, because mOpened is still
    // false.
    if (PreferModule::gWinStatus)
        PreferModule::gWinStatus->SetPos(this, false);
    mOpened = true;
}

// ---------------------------------------------------------------------------------------
// Closing and moving

void StatusWindow::closeEvent(QCloseEvent *event)
{
    // Unregisters and stops the timers before the base class accepts the close and
    // WA_DeleteOnClose deletes the window.
    Event_Close();
    QMainWindow::closeEvent(event);
}

void StatusWindow::Event_Close()
{
    if (QKModule::gLw == static_cast<StatusWindowLink *>(this))
        QKModule::gLw = nullptr;
    // The window is deleted a moment later; no pacing timer may fire in between.
    for (QTimer *timer : {mAInputTimer, mDInputTimer, mVdxTimer})
        timer->stop();
    mOpened = false;
    // Clearing sInstance lets instance() build a new window straight away.
    if (sInstance == this)
        sInstance = nullptr;
}

void StatusWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // Placing the window when it is shown is no move of the user's.
    if (mOpened && isVisible() && event->pos() != event->oldPos())
        Event_Moved();
}

void StatusWindow::Event_Moved()
{
    if (PreferModule::gWinStatus)
        PreferModule::gWinStatus->GetPos(this);
    // Writes the preferences after every user move.
    PreferModule::PreferWrite();
}

bool StatusWindow::_FileClose_Action()
{
    close();
    return true;
}

// Only FileClose is handled. Any other item returns false, matching handlesMenuItem.
bool StatusWindow::menuAction(const QString &item)
{
    if (item == QLatin1String("FileClose"))
        return _FileClose_Action();
    return false;
}

bool StatusWindow::handlesMenuItem(const QString &item) const
{
    return item == QLatin1String("FileClose");
}

// ---------------------------------------------------------------------------------------
// Servo status

void StatusWindow::StatusLinkBB_Action()
{
    ControllerWindow *cw = ControllerWindow::instance();
    // While another request holds the link (mRequest non-zero) the press is ignored.
    if (cw->mRequest != 0)
        return;
    cw->userAction();  // a port that will not open is told again at each press
    if (!cw->CheckConnect())
        return;
    cw->Cmd_StatusLink();
}

void StatusWindow::SetStatusData(const QByteArray &block)
{
    // Fills all 25 cards. The statusCards array has one entry per card, including the total at
    // kTotalCard.
    const auto cards = StatusDecode::statusCards(block);
    for (size_t i = 0; i < cards.size(); ++i) {
        mDenRyuEF[i]->setText(cards[i].current);
        mOnDoEF[i]->setText(cards[i].temperature);
        mDenAtsuEF[i]->setText(cards[i].voltage);
    }
}

// ---------------------------------------------------------------------------------------
// Port monitor

bool StatusWindow::rowRepeating(int row) const
{
    // A row repeats only when its checkbox is on, its button is in toggle mode, and the button is
    // held down.
    return mADInputCB[size_t(row)]->isChecked() && mADInputBB[size_t(row)]->isCheckable()
           && mADInputBB[size_t(row)]->isChecked();
}

// Changing the mode always brings the button up, and it repaints at once.
void StatusWindow::setToggle(QPushButton *button, bool toggle)
{
    button->setCheckable(toggle);
    setUp(button);
    button->repaint();
}

void StatusWindow::setUp(QPushButton *button)
{
    // Programmatic: emits no clicked, so it counts as no press.
    button->setChecked(false);
}

void StatusWindow::ADInputCB_Action(int index)
{
    // The checkbox switches the acquire button between one-shot and toggle mode.
    setToggle(mADInputBB[size_t(index)], mADInputCB[size_t(index)]->isChecked());
}

void StatusWindow::ADInputBB_Action(int index)
{
    QPushButton *button = mADInputBB[size_t(index)];
    ControllerWindow::instance()->userAction();  // the repeats that follow are not presses
    // In one-shot mode each press sends a single read.
    if (!button->isCheckable()) {
        DoADInput(index);
        return;
    }
    // Resets the pacing mark, so pace counts whole steps of kSecondUs from this press.
    mStartTime = microseconds();
    if (button->isChecked()) {
        // Let the press finish painting first; the read goes out from the event loop.
        QTimer::singleShot(0, this, [this, index] {
            if (mADInputBB[size_t(index)]->isChecked())
                DoADInput(index);
        });
        return;
    }
    // A release stops this row's own timer.
    setUp(button);
    (index == 0 ? mAInputTimer : mDInputTimer)->stop();
    // While both rows repeat the analog timer paces both; with the analog row released,
    // the digital row takes over its own pacing unless a port read is still under way
    // (its reply arms the digital timer).
    if (index == 0 && rowRepeating(1)) {
        const int32_t request = ControllerWindow::instance()->mRequest;
        // 200 and 201 are the port reads. While one of them is in flight, its reply arms the
        // digital timer instead.
        if (request != 200 && request != 201)
            mDInputTimer->start(kPaceMs);
    }
}

void StatusWindow::DoADInput(int32_t kind)
{
    // Request 200 reads the analog port (row 0) and 201 the digital port (row 1).
    ControllerWindow::instance()->Cmd_Cmd(200 + kind);
}

void StatusWindow::SetAInputData(const QByteArray &reply)
{
    const auto fields = StatusDecode::analogFields(reply);
    for (size_t i = 0; i < fields.size(); ++i)
        mA1EF[i]->setText(fields[i]);
    // With both rows repeating the cycle runs analog reply, immediate digital read, digital reply,
    // analog timer. So the analog timer paces the pair.
    if (rowRepeating(1)) {
        // The link ends the analog request after this call returns; the digital read
        // must go out after that, or it would be ended with it.
        QTimer::singleShot(0, this, [this] {
            if (rowRepeating(1))
                DoADInput(1);
        });
    } else if (rowRepeating(0)) {
        // Only the analog row repeats, so its own timer paces it.
        mAInputTimer->start(kPaceMs);
    }
}

void StatusWindow::SetDInputData(const QByteArray &reply)
{
    const auto fields = StatusDecode::digitalFields(reply);
    for (size_t k = 0; k < fields.size(); ++k)
        mD1EF[k]->setText(fields[k]);
    // The analog row goes first whenever it repeats. Otherwise the digital row paces itself.
    if (rowRepeating(0))
        mAInputTimer->start(kPaceMs);
    else if (rowRepeating(1))
        mDInputTimer->start(kPaceMs);
}

// Sends the next read no sooner than one kSecondUs step after the last mark. It advances the mark
// by exactly one step rather than to the current time, so with mStartTime at T the reads go out no
// sooner than T plus 1, 2, 3 steps, and the delays do not add up.
void StatusWindow::pace(QTimer *timer, const std::function<void()> &read)
{
    // Another request holds the link (going online, a reconnect): a repeat waits its turn
    // rather than replace it.
    if (ControllerWindow::instance()->mRequest != 0) {
        timer->start(kPaceMs);
        return;
    }
    // Checks again after kPaceMs + kSettleMs instead of blocking the event loop until the time
    // comes.
    if (microseconds() < mStartTime + kSecondUs) {
        // Too early: look again a little later instead of waiting inside this action.
        timer->start(kPaceMs + kSettleMs);
        return;
    }
    mStartTime += kSecondUs;
    read();
}

void StatusWindow::boardStoppedAnswering()
{
    // Stops every repeat and brings all three acquire buttons up.
    for (QTimer *timer : {mAInputTimer, mDInputTimer, mVdxTimer})
        timer->stop();
    for (QPushButton *button : {mADInputBB[0], mADInputBB[1], mVdxBB})
        setUp(button);
}

void StatusWindow::readReplaced(int32_t code, int32_t by)
{
    // Repeats go on from the replies: a read whose reply never comes ends them, unless a
    // pacing timer still holds the next read. The buttons come up to show they stopped.
    // A port read replaced by the other port's read goes on through that read's reply.
    const auto portRead = [](int32_t c) { return c == 200 || c == 201; };
    const auto memoryRead = [](int32_t c) { return c >= 210 && c <= 212; };
    // A port read replaced by something other than a port read, with no port timer waiting, ends
    // both port rows.
    if (portRead(code) && !portRead(by) && !mAInputTimer->isActive() && !mDInputTimer->isActive()) {
        setUp(mADInputBB[0]);
        setUp(mADInputBB[1]);
    } else if (memoryRead(code) && !memoryRead(by) && !mVdxTimer->isActive()) {
        // Codes 210 to 212 are memory reads. The same rule applies to the memory button and its
        // timer.
        setUp(mVdxBB);
    }
}

void StatusWindow::AInputTimer_Action()
{
    pace(mAInputTimer, [this] { DoADInput(0); });
}

void StatusWindow::DInputTimer_Action()
{
    pace(mDInputTimer, [this] { DoADInput(1); });
}

// ---------------------------------------------------------------------------------------
// Memory monitor

bool StatusWindow::memoryRepeating() const
{
    // Same rule as rowRepeating, for the memory row.
    return mVdxCB->isChecked() && mVdxBB->isCheckable() && mVdxBB->isChecked();
}

bool StatusWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The press still goes on to the base handler, so selection works as usual.
    if (mVlb && watched == mVlb->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex cell = mVlb->indexAt(mouse->position().toPoint());
        if (cell.isValid())
            vlb_CellClick(cell.row(), cell.column());
    }
    return QMainWindow::eventFilter(watched, event);
}

bool StatusWindow::vlb_CellClick(int, int)
{
    // Any click in the table means a hand-made selection, so the pop-up returns to user select. At
    // index 0 VdxPM_Change leaves the selection as it is.
    if (mVdxPM->currentIndex() != 0)
        mVdxPM->setCurrentIndex(0);
    return false;
}

void StatusWindow::vlb_Change()
{
    // The table is never left without a selection. With none, it falls back to row 0, which
    // enables the button again on the next change signal.
    const bool any = mVlb->selectionModel()->hasSelection();
    mVdxBB->setEnabled(any);
    if (!any) {
        mVdxPM->setCurrentIndex(0);
        mVlb->selectRow(0);
    }
}

void StatusWindow::vlb_HeaderPressed(int)
{
    mVlb->horizontalHeader()->setSortIndicatorShown(false);
}

void StatusWindow::VdxPM_Change()
{
    const int index = mVdxPM->currentIndex();
    if (index < 0)
        return;
    int first = 0;
    int last = 0;
    if (!StatusDecode::parseRangeTag(mVdxPM->itemData(index).toString(), &first, &last))
        return;
    // User select leaves the selection to the user. The tag check before it still has to pass.
    if (index == 0)
        return;
    // If first is larger than last, only row first is selected. Example: the gyro preset 389/408
    // selects rows 389 to 408 with the three columns.
    const int end = std::max(first, last);
    QItemSelection rows(mVlb->model()->index(first, 0), mVlb->model()->index(end, 2));
    mVlb->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    mVlb->setCurrentCell(first, 0, QItemSelectionModel::NoUpdate);
    // Scrolls so the row above the range shows at the top: for 389 that is row 388, and for 0 it
    // is row 0.
    mVlb->scrollTo(mVlb->model()->index(std::max(first - 1, 0), 0), QAbstractItemView::PositionAtTop);
}

void StatusWindow::VdxCB_Action()
{
    setToggle(mVdxBB, mVdxCB->isChecked());
}

// Follows the same press, toggle and release handling as ADInputBB_Action, for the memory read.
void StatusWindow::VdxBB_Action()
{
    ControllerWindow::instance()->userAction();  // the repeats that follow are not presses
    if (!mVdxBB->isCheckable()) {
        DoAddressData();
        return;
    }
    mStartTime = microseconds();
    if (mVdxBB->isChecked()) {
        QTimer::singleShot(0, this, [this] {
            if (mVdxBB->isChecked())
                DoAddressData();
        });
        return;
    }
    setUp(mVdxBB);
    mVdxTimer->stop();
}

void StatusWindow::DoAddressData()
{
    // A memory read replaces any port read, so the port rows stop repeating.
    mAInputTimer->stop();
    mDInputTimer->stop();
    setUp(mADInputBB[0]);
    setUp(mADInputBB[1]);

    // Starts lo and hi at opposite ends, so the first selected row sets both.
    int lo = StatusDecode::kMapRows - 1;
    int hi = 0;
    bool any = false;
    QItemSelectionModel *selection = mVlb->selectionModel();
    for (int i = 0; i < StatusDecode::kMapRows; ++i) {
        const bool selected = selection->isRowSelected(i, QModelIndex());
        // Keeps a record of the selection. Replies and repeats write only the rows selected at
        // this press.
        mSelected[size_t(i)] = selected;
        if (!selected)
            continue;
        any = true;
        // Marks each row being read with "-" until its value arrives.
        mVlb->item(i, 1)->setText(QStringLiteral("-"));
        hi = std::max(hi, i);
        lo = std::min(lo, i);
    }
    if (!any)
        return;
    // Reads the whole span from the lowest to the highest selected row, including any unselected
    // rows between. Example: rows 0 and 2 give addresses 1122 to 1126.
    CMDModule::gAddressStart = StatusDecode::rowAddress(lo);
    CMDModule::gAddressRequest = CMDModule::gAddressStart;
    CMDModule::gAddressLast = StatusDecode::rowAddress(hi);
    ControllerWindow::instance()->Cmd_AddressData(212);
}

void StatusWindow::DoAddressData2()
{
    // Repeats the same span from its start, with the selection recorded at the press.
    CMDModule::gAddressRequest = CMDModule::gAddressStart;
    ControllerWindow::instance()->Cmd_AddressData(212);
}

void StatusWindow::SetAddressData(const QByteArray &text)
{
    const int last = StatusDecode::kMapRows - 1;
    // Turns the addresses back into rows: (1130 - 1122) / 2 gives row 4. Clamping keeps the rows
    // inside the table.
    const int lo = std::clamp((CMDModule::gAddressStart - StatusDecode::kMapBase) / 2, 0, last);
    const int hi = std::clamp((CMDModule::gAddressLast - StatusDecode::kMapBase) / 2, 0, last);
    for (int i = lo; i <= hi; ++i) {
        if (!mSelected[size_t(i)])
            continue;
        // Word i - lo belongs to row i, since the read starts at row lo's address and takes two
        // bytes per row.
        mVlb->item(i, 1)->setText(QString::number(StatusDecode::memoryWord(text, i - lo)));
    }
    // In repeat mode each reply arms the next paced read.
    if (memoryRepeating())
        mVdxTimer->start(kPaceMs);
}

void StatusWindow::VdxTimer_Action()
{
    // The paced repeat reads the memory span recorded at the last press.
    pace(mVdxTimer, [this] { DoAddressData2(); });
}
