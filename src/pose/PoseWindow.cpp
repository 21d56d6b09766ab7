#include "pose/PoseWindow.h"

#include "app/LocalizeModule.h"
#include "app/MenuBar1.h"
#include "app/MyPicBtnClass.h"
#include "app/Resources.h"
#include "app/WinPosClass.h"
#include "app/WindowAccessors.h"
#include "board/AngleClass.h"
#include "board/CMDModule.h"
#include "board/ControllerWindow.h"
#include "board/USBNotificationClass.h"
#include "pose/PoseControls.h"
#include "pose/PlatformSpeech.h"
#include "pose/PoseToolbar.h"
#include "pose/SaveWindow.h"
#include "pose/RoundSlider.h"
#include "pose/SliderChangeTimer.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"
#include "robotdata/SetupWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QCloseEvent>
#include <QComboBox>
#include <QDrag>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QPointer<PoseWindow> sInstance;

constexpr int kMaxPosition = 3000;

// The framework's numeric test: the whole text (blanks around it allowed) is a number.
bool isNumber(const QString &text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

int32_t toInt32(double v)
{
    if (!std::isfinite(v))
        return 0;
    v = std::trunc(v);
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

// The number at the start of a text, as a whole number; 0 when the text does not begin
// with one.
int32_t leadingInt(const QString &text)
{
    const QString t = text.trimmed();
    int end = 0;
    if (end < t.size() && (t[end] == u'-' || t[end] == u'+'))
        ++end;
    const int digitsFrom = end;
    while (end < t.size() && t[end].isDigit() && t[end].unicode() < 128)
        ++end;
    if (end < t.size() && t[end] == u'.') {
        ++end;
        while (end < t.size() && t[end].isDigit() && t[end].unicode() < 128)
            ++end;
    }
    if (end == digitsFrom)
        return 0;
    bool ok = false;
    const double v = t.left(end).toDouble(&ok);
    return ok ? toInt32(v) : 0;
}

int floorTen(double v)
{
    return int(std::floor(v / 10.0) * 10.0);
}

void setIfDifferent(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}

QFont pixelFont(int size, bool bold)
{
    QFont f = QApplication::font();
    f.setPixelSize(size);
    f.setBold(bold);
    return f;
}

void setBackColor(QWidget *w, const QColor &c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, c);
    w->setPalette(pal);
}

void setTextColor(QWidget *w, const QColor &c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Text, c);
    pal.setColor(QPalette::WindowText, c);
    w->setPalette(pal);
}

ControllerWindow *controller()
{
    return ControllerWindow::instance();
}

// Knee servos of each leg, linked so that one bends opposite to the other.
int kneePartner(int servo)
{
    switch (servo) {
    case 8: return 11;
    case 11: return 8;
    case 15: return 12;
    case 12: return 15;
    default: return -1;
    }
}

struct Marker {
    int x, y, w, h;
};

// Where the marker ring sits over each servo, relative to (205, 30) in the window.
constexpr std::array<Marker, 24> kMarkers{{
    {152, 90, 33, 28}, {202, 71, 33, 24}, {219, 104, 36, 24}, {229, 150, 36, 24}, {222, 193, 33, 42},
    {115, 138, 36, 21}, {136, 179, 33, 21}, {147, 200, 30, 36}, {152, 252, 30, 36}, {162, 350, 30, 36},
    {150, 393, 53, 25}, {158, 302, 30, 36}, {80, 302, 30, 36}, {64, 393, 53, 25}, {76, 350, 30, 36},
    {86, 252, 30, 36}, {92, 200, 30, 36}, {99, 179, 33, 21}, {119, 90, 30, 40}, {13, 193, 33, 42},
    {3, 150, 36, 24}, {11, 104, 36, 24}, {31, 71, 33, 24}, {84, 90, 33, 28},
}};

QElapsedTimer &clock60()
{
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t;
}

} // namespace

MySpeech *PoseWindow::gSpeech = nullptr;
std::function<QString(const QString &)> PoseWindow::askName = [](const QString &name) {
    return SaveWindow::Rename(name, PoseWindow::current());
};
std::function<QAction *(QMenu *)> PoseWindow::popUp = [](QMenu *menu) { return menu->exec(QCursor::pos()); };

namespace {
MySpeech *speech()
{
    static PlatformSpeech platform;
    return PoseWindow::gSpeech ? PoseWindow::gSpeech : &platform;
}
} // namespace
std::function<double()> PoseWindow::ticks = [] { return double(clock60().elapsed()) * 60.0 / 1000.0; };

PoseWindow *PoseWindow::instance()
{
    if (!sInstance)
        sInstance = new PoseWindow;
    return sInstance;
}

PoseWindow *PoseWindow::current()
{
    return sInstance;
}

PoseWindow::PoseWindow()
{
    setObjectName(QStringLiteral("PoseWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(LocalizeModule::kPoseEditor());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    MenuBar1::instance()->installOn(menuBar());

    mContent = new QWidget(this);
    mContent->setObjectName(QStringLiteral("content"));
    mContent->setFixedSize(PoseLayout::kWidth, PoseLayout::kHeight);
    mContent->setFocusPolicy(Qt::ClickFocus);
    mContent->installEventFilter(this);
    setCentralWidget(mContent);

    CreateControls();
    openControls();
    Event_Open();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

PoseWindow::~PoseWindow()
{
    if (QKModule::gPw == this)
        QKModule::gPw = nullptr;
}

// ---------------------------------------------------------------------------------------
// Building

QWidget *PoseWindow::parentOf(const PoseLayout::Control &c) const
{
    if (c.parent.isEmpty())
        return mContent;
    if (c.parent == QLatin1String("PagePanel1"))
        return mPagePanel1->widget(c.page);
    if (c.parent == QLatin1String("PagePanel2"))
        return mPagePanel2->widget(c.page);
    if (c.parent == QLatin1String("rbcv"))
        return mRbcv;
    if (c.parent == QLatin1String("ServoPP"))
        return mServoPP.at(c.parentIndex);
    if (c.parent == QLatin1String("TeachLV"))
        return mTeachLV.at(c.parentIndex);
    return mContent;
}

QObject *PoseWindow::makeControl(const PoseLayout::Control &c)
{
    using PoseLayout::Kind;
    const QString &n = c.name;
    const int i = c.index;
    QWidget *parent = parentOf(c);

    auto field = [&](Row<PoseField> &row, const QString &text, const QColor &back, const QColor &fore) {
        auto *f = new PoseField(parent);
        f->setFont(pixelFont(10, true));
        f->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        f->setText(text);
        setBackColor(f, back);
        setTextColor(f, fore);
        row[i] = f;
        return f;
    };
    auto bevel = [&](const QString &caption) {
        auto *b = new QToolButton(parent);
        b->setText(caption);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFont(pixelFont(11, false));
        return b;
    };
    auto picButton = [&](const Resources::Picture &picture) {
        auto *b = new MyPicBtnClass(parent);
        b->setBackdrop(picture);
        return b;
    };

    if (n == QLatin1String("CheckBox1") || n == QLatin1String("AdjustCB")) {
        auto *cb = new QCheckBox(n == QLatin1String("CheckBox1") ? QStringLiteral("スライダー連動") : QString(), parent);
        cb->setFont(pixelFont(11, false));
        cb->setFocusPolicy(Qt::NoFocus);  // it lies outside the visible area
        (n == QLatin1String("CheckBox1") ? mCheckBox1 : mAdjustCB) = cb;
        return cb;
    }
    if (c.kind == Kind::Timer) {
        auto *t = new QTimer(this);
        t->setSingleShot(true);
        if (n == QLatin1String("SliderTimer")) {
            t->setInterval(250);
            connect(t, &QTimer::timeout, this, &PoseWindow::SliderTimer_Action);
            mSliderTimer = t;
        } else if (n == QLatin1String("TeachingWaitTimer")) {
            t->setInterval(250);
            connect(t, &QTimer::timeout, this, &PoseWindow::TeachingWaitTimer_Action);
            mTeachingWaitTimer = t;
        } else if (n == QLatin1String("TorqueOnOffTimer")) {
            t->setInterval(1000);
            connect(t, &QTimer::timeout, this, &PoseWindow::TorqueOnOffTimer_Action);
            mTorqueOnOffTimer = t;
        } else {
            t->setInterval(500);
            connect(t, &QTimer::timeout, this, [this] { mChangeAjustment = false; });
            mChangeAdjustTimer = t;
        }
        return t;
    }
    if (c.kind == Kind::ChangeTimer) {
        mEditSliderTimer = new SliderChangeTimer(this);
        mEditSliderTimer->setInterval(800);
        mEditSliderTimer->apply = [this](int32_t index, int32_t value, int32_t type) {
            ChangeServoValue(index, value, type);
        };
        return mEditSliderTimer;
    }
    if (c.kind == Kind::Toolbar) {
        mPtb = new PoseToolbar(this);
        addToolBar(Qt::TopToolBarArea, mPtb);
        connect(mPtb, &PoseToolbar::Action, this, &PoseWindow::ptb_Action);
        return mPtb;
    }
    if (c.kind == Kind::Line) {
        mLine1 = new PoseLine(parent);
        return mLine1;
    }
    if (c.kind == Kind::PagePanel) {
        auto *pp = new QStackedWidget(parent);
        const int pages = n == QLatin1String("PagePanel1") ? 2 : 4;
        for (int k = 0; k < pages; ++k)
            pp->addWidget(new QWidget(pp));
        pp->setCurrentIndex(0);
        (n == QLatin1String("PagePanel1") ? mPagePanel1 : mPagePanel2) = pp;
        return pp;
    }
    if (n == QLatin1String("rbcv") || n == QLatin1String("ServoPosCV")) {
        auto *cv = new PoseCanvas(parent);
        if (n == QLatin1String("rbcv")) {
            mRbcv = cv;
            cv->mouseMove = [this](int x, int y) {
                if (mMDt < 0)
                    RobocanvasMouseMove(x, y);
            };
            cv->mouseDown = [this](int x, int y, bool ctx) { return rbcv_MouseDown(x, y, ctx); };
            cv->mouseDrag = [this](int x, int y) { rbcv_MouseDrag(x, y); };
            cv->mouseUp = [this](int x, int y) { rbcv_MouseUp(x, y); };
            cv->mouseExit = [this] { rbcv_MouseExit(); };
        } else {
            mServoPosCV = cv;
            cv->mouseDown = [this](int x, int y, bool) { return ServoPosCV_MouseDown(x, y); };
            cv->mouseWheel = [this](int x, int y, int dx, int dy) { return ServoPosCV_MouseWheel(x, y, dx, dy); };
        }
        return cv;
    }
    if (n == QLatin1String("CountTeachingLV")) {
        auto *l = new QLabel(QStringLiteral("5"), parent);
        l->setFont(pixelFont(128, true));
        l->setAlignment(Qt::AlignCenter);
        setTextColor(l, QColor(0xFF, 0xFF, 0x66));
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->hide();
        mCountTeachingLV = l;
        return l;
    }
    if (n == QLatin1String("ServoPP")) {
        auto *p = new PoseRowPanel(parent);
        mServoPP[i] = p;
        return p;
    }
    if (n == QLatin1String("LockCB")) {
        auto *cb = new QCheckBox(QStringLiteral("R24"), parent);
        cb->setFont(pixelFont(11, true));
        cb->setChecked(true);
        mLockCB[i] = cb;
        return cb;
    }
    if (n == QLatin1String("AdjEF")) {
        auto *f = field(mAdjEF, QStringLiteral("0"), QColor(0x66, 0xCC, 0xFF), Qt::black);
        f->setReadOnly(true);
        f->setToolTip(QStringLiteral("位置微調整係数"));
        return f;
    }
    if (n == QLatin1String("RotEF")) {
        auto *f = field(mRotEF, QStringLiteral("1500"), QColor(0x80, 0xFF, 0x00), Qt::black);
        f->setToolTip(QStringLiteral("絶対位置"));
        return f;
    }
    if (n == QLatin1String("RelaEF")) {
        auto *f = field(mRelaEF, QStringLiteral("0"), Qt::white, Qt::black);
        f->setToolTip(QStringLiteral("相対位置"));
        return f;
    }
    if (n == QLatin1String("TorqEF")) {
        auto *f = field(mTorqEF, QStringLiteral("100"), QColor(0xFF, 0, 0), Qt::white);
        f->setMaxLength(3);
        f->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), f));
        f->setToolTip(QStringLiteral("トルク出力(%)"));
        return f;
    }
    if (n == QLatin1String("ServoRS")) {
        auto *s = new RoundSlider(parent);
        s->setMaximum(3000);
        s->setValue(1500);
        s->size = 1;
        s->liveScroll = true;
        s->allowCancel = false;
        s->valueType = 0;
        mServoRS[i] = s;
        return s;
    }
    if (n == QLatin1String("AdjBB")) {
        auto *b = bevel(QString());
        b->setPopupMode(QToolButton::InstantPopup);
        b->setMenu(new QMenu(b));
        mAdjBB[i] = b;
        return b;
    }
    if (n == QLatin1String("ZeroOV")) {
        auto *o = new PoseOval(parent);
        o->setFocusPolicy(Qt::NoFocus);
        o->setToolTip(QStringLiteral("初期値にする..."));
        mZeroOV[i] = o;
        return o;
    }
    if (n == QLatin1String("ServoUp") || n == QLatin1String("ServoDW")) {
        const bool up = n == QLatin1String("ServoUp");
        auto *a = new PosePopupArrow(parent, up ? PosePopupArrow::Right : PosePopupArrow::Left);
        (up ? mServoUp : mServoDW)[i] = a;
        return a;
    }
    if (n.startsWith(QLatin1String("PopupArrow"))) {
        auto *a = new PosePopupArrow(parent, PosePopupArrow::SmallDown);
        mPopupArrow[n.back().digitValue() - 1] = a;
        return a;
    }
    if (n == QLatin1String("AdjustBB")) {
        static const std::array<const char *, 7> captions{"", "-5", "-2", "-1", "+1", "+2", "+5"};
        auto *b = bevel(i == 0 ? LocalizeModule::kInit() : QString::fromLatin1(captions[i]));
        mAdjustBB[i] = b;
        return b;
    }
    if (n == QLatin1String("TeachLV")) {
        static const std::array<QString (*)(), 4> texts{&LocalizeModule::kTeachC, &LocalizeModule::kTorqueC,
                                                        &LocalizeModule::kAdjustC, &LocalizeModule::kZeroPosC};
        auto *l = new QLabel(texts[i](), parent);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFont(pixelFont(11, false));
        mTeachLV[i] = l;
        return l;
    }
    if (n == QLatin1String("TeachPM")) {
        auto *pm = new QComboBox(parent);
        pm->setFont(pixelFont(11, false));
        pm->setFocusPolicy(Qt::NoFocus);
        mTeachPM[i] = pm;
        return pm;
    }
    if (n == QLatin1String("ApplyCB")) {
        mApplyCB[i] = picButton(Resources::Applysmall());
        mApplyCB[i]->setToolTip(LocalizeModule::kApply());
        return mApplyCB[i];
    }
    if (n == QLatin1String("SaveCB")) {
        mSaveCB[i] = picButton(Resources::SaveFilesmall());
        mSaveCB[i]->setToolTip(LocalizeModule::kSave());
        return mSaveCB[i];
    }
    if (n == QLatin1String("TeachingDurationBB")) {
        auto *b = bevel(QStringLiteral("5"));
        b->setPopupMode(QToolButton::InstantPopup);
        b->setMenu(new QMenu(b));
        mTeachingDurationBB = b;
        return b;
    }
    if (n == QLatin1String("SpeedBB")) {
        auto *b = bevel(i == 0 ? QStringLiteral("Fast") : QStringLiteral("Slow"));
        b->setCheckable(true);
        b->setChecked(i == 0);
        mSpeedBB[i] = b;
        return b;
    }
    if (n == QLatin1String("UndoRedoBtn")) {
        mUndoRedoBtn[i] = picButton(i == 0 ? Resources::GoBacksmallb() : Resources::GoForwardsmalls());
        mUndoRedoBtn[i]->SetEnable(false);
        return mUndoRedoBtn[i];
    }
    if (n == QLatin1String("DLinkLV")) {
        auto *l = new QLabel(LocalizeModule::kKneeLinkON(), parent);
        l->setFont(pixelFont(11, true));
        setTextColor(l, QColor(0x00, 0x80, 0x40));
        l->hide();
        mDLinkLV = l;
        return l;
    }
    if (n == QLatin1String("ValtageBB")) {
        mValtageBB = bevel(QString());
        return mValtageBB;
    }
    if (n == QLatin1String("VoltageEF")) {
        mVoltageEF = new QLineEdit(parent);
        mVoltageEF->setFocusPolicy(Qt::NoFocus);
        return mVoltageEF;
    }
    if (n == QLatin1String("HomeCB")) {
        mHomeCB = picButton(Resources::GoHomesmallpm());
        return mHomeCB;
    }
    return nullptr;
}

void PoseWindow::CreateControls()
{
    for (const PoseLayout::Control &c : PoseLayout::controls()) {
        QObject *o = makeControl(c);
        Q_ASSERT(o);
        if (!o)
            continue;
        o->setObjectName(c.name);
        o->setProperty("index", c.index);
        if (auto *w = qobject_cast<QWidget *>(o); w && c.kind != PoseLayout::Kind::Toolbar) {
            // The table holds window positions; a child stands relative to its parent.
            QPoint origin;
            if (!c.parent.isEmpty())
                if (const PoseLayout::Control *p = PoseLayout::find(c.parent, c.parentIndex))
                    origin = p->rect.topLeft();
            w->setGeometry(c.rect.translated(-origin));
        }
        mCreated.append(o);
    }
    for (int i = 0; i < kServos; ++i)
        bindRow(i);
    chainTabOrder();

    for (int k = 0; k < 7; ++k)
        connect(mAdjustBB[k], &QToolButton::clicked, this, [this, k] { AdjustBB_Action(k); });
    for (int k = 0; k < 2; ++k)
        connect(mSpeedBB[k], &QToolButton::clicked, this, [this, k] { SpeedBB_Action(k); });
    for (int k = 0; k < 2; ++k)
        connect(mUndoRedoBtn[k], &MyPicBtnClass::Action, this, [this, k] { DoUndoRedo(k); });
}

// Tab moves through the rows in servo order (R1 to R12, then the left column from R14 up
// to R13), and inside a row in the order its controls were made.
void PoseWindow::chainTabOrder()
{
    std::vector<std::pair<int, int>> panels;  // (tab index, servo)
    for (const PoseLayout::Control &c : PoseLayout::controls())
        if (c.name == QLatin1String("ServoPP"))
            panels.emplace_back(c.tabIndex, c.index);
    std::sort(panels.begin(), panels.end());
    QWidget *previous = nullptr;
    for (const auto &[tab, servo] : panels) {
        for (const PoseLayout::Control &c : PoseLayout::controls()) {
            if (c.parent != QLatin1String("ServoPP") || c.parentIndex != servo)
                continue;
            auto *w = qobject_cast<QWidget *>(mCreated[&c - PoseLayout::controls().data()]);
            if (!w || !(w->focusPolicy() & Qt::TabFocus))
                continue;
            if (previous)
                setTabOrder(previous, w);
            previous = w;
        }
    }
}

void PoseWindow::bindRow(int i)
{
    mServoPP[i]->mouseEnter = [this, i] { ServoPP_MouseEnter(i); };
    mServoPP[i]->mouseExit = [this, i] { ServoPP_MouseExit(i); };
    connect(mLockCB[i], &QCheckBox::toggled, this, [this, i] { LockCB_Action(i); });
    mAdjEF[i]->mouseWheel = [this, i](int, int, int dx, int dy) { AdjEF_MouseWheel(i, dx, dy); };
    mRotEF[i]->mouseWheel = [this, i](int, int, int dx, int dy) { RotEF_MouseWheel(i, dx, dy); };
    connect(mRotEF[i], &QLineEdit::textChanged, this, [this, i] { RotEF_TextChange(i); });
    mRotEF[i]->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(mRotEF[i], &QWidget::customContextMenuRequested, this, [this, i] { RotEF_ConstructContextualMenu(i); });
    mRelaEF[i]->mouseWheel = [this, i](int, int, int dx, int dy) { RelaEF_MouseWheel(i, dx, dy); };
    connect(mRelaEF[i], &QLineEdit::textChanged, this, [this, i] { RelaEF_TextChange(i); });
    connect(mTorqEF[i], &QLineEdit::textChanged, this, [this, i] { TorqEF_TextChange(i); });
    connect(mServoRS[i], &RoundSlider::valueChanged, this, [this, i](float v) { ServoRS_valueChanged(i, v); });
    mServoRS[i]->installEventFilter(this);
    mZeroOV[i]->mouseDown = [this, i] { ZeroOV_MouseDown(i); };
    mServoUp[i]->mouseDown = [this, i] { ServoUp_MouseDown(i); };
    mServoDW[i]->mouseDown = [this, i] { ServoDW_MouseDown(i); };
}

// The controls' own open handlers, then the window's.
void PoseWindow::openControls()
{
    for (int i = 0; i < kServos; ++i) {
        mServoPP[i]->setToolTip(SliderActionName(i));
        mLockCB[i]->setText(QStringLiteral("R%1").arg(i + 1));
        for (PoseField *f : {mTorqEF[i], mRelaEF[i], mAdjEF[i], mRotEF[i]})
            f->setToolTip(QString());
        mServoRS[i]->valueType = 1;
        mServoRS[i]->open();
        QMenu *menu = mAdjBB[i]->menu();
        static const std::array<const char *, 13> rows{"-10", "-5", "-4", "-3", "-2", "-1", "0",
                                                       "+1",  "+2", "+3", "+4", "+5", "+10"};
        for (int m = 0; m < int(rows.size()); ++m) {
            QAction *a = menu->addAction(QString::fromLatin1(rows[m]));
            a->setData(m);
            connect(a, &QAction::triggered, this, [this, i, m] { AdjBB_Action(i, m); });
        }
        mZeroOV[i]->setToolTip(LocalizeModule::kGoHome());
    }

    // Every servo's three views are filled from its current position at once, so they agree
    // with CMDModule::gSv before the first history entry is made.
    // The knee link stays out of this: the views show the positions as they are.
    mShowingPositions = true;
    mStopAngle = true;
    for (int i = 0; i < kServos; ++i) {
        mRotEF[i]->setText(CMDModule::gSv[i]->Ds());
        // The text may already read the position while the other views do not.
        ChangeServoValue(i, CMDModule::gSv[i]->Dv(), 0);
        DoSetAngleFieldColor(i, CMDModule::gSv[i]->Dv());
    }
    mStopAngle = false;
    mShowingPositions = false;
    if (mSliderTimer)
        mSliderTimer->stop();

    for (int k = 0; k < 4; ++k) {
        QComboBox *pm = mTeachPM[k];
        QSignalBlocker block(pm);
        pm->clear();
        for (int s = 0; s < PreferModule::kPresetSlots; ++s)
            pm->addItem(QString::fromUtf8(PreferModule::gTeachingPrisetName[k][s]));
        pm->setCurrentIndex(0);
    }
    for (int k = 0; k < 4; ++k) {
        TeachPM_Change(k);
        connect(mTeachPM[k], &QComboBox::currentIndexChanged, this, [this, k] { TeachPM_Change(k); });
        connect(mApplyCB[k], &MyPicBtnClass::Action, this, [this, k] { ApplyCB_Action(k); });
        connect(mSaveCB[k], &MyPicBtnClass::Action, this, [this, k] { SaveCB_Action(k); });
        mTeachLV[k]->installEventFilter(this);
        mTeachLV[k]->setCursor(Qt::PointingHandCursor);
    }

    QMenu *duration = mTeachingDurationBB->menu();
    static const std::array<int, 7> seconds{2, 3, 5, 7, 10, 12, 15};
    for (int r = 0; r < int(seconds.size()); ++r) {
        QAction *a = duration->addAction(QString::number(seconds[r]));
        a->setCheckable(true);
        a->setChecked(r == 2);
        connect(a, &QAction::triggered, this, [this, r] { TeachingDurationBB_Action(r); });
    }
    mTeachingDurationBB->setText(QString::number(PreferModule::gTeachingTime));

    mUndoRedoBtn[0]->setToolTip(LocalizeModule::kGoBack());
    mUndoRedoBtn[1]->setToolTip(LocalizeModule::kGoForward());

    // Toolbar
    mNewItem = mPtb->NewItem;
    mOverItem = mPtb->OverItem;
    mTorqueOnItem = mPtb->TorqueOnItem;
    mTorqueOffItem = mPtb->TorqueOffItem;
    mHomeItem = mPtb->GoHomeItem;
    mReadPosItem = mPtb->ReadPosItem;
    mTeachItem = mPtb->TeachingItem;
    mOnlineItem = mPtb->OnlineItem;

    // Robot picture with its legend.
    Resources::Picture base = Resources::servolargeBase();
    QImage picture(base ? base->size() : mRbcv->size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    if (base)
        p.drawImage(0, 0, *base);
    if (Resources::Picture index = Resources::servolargeIndex())
        p.drawImage(84, 421, *index);
    p.setFont(pixelFont(11, true));
    p.setPen(Qt::black);
    const std::array<QString, 4> legend{LocalizeModule::kTorquePercent(), LocalizeModule::kRelativePosition(),
                                        LocalizeModule::kAbsolutePosition(), LocalizeModule::kPosAdjustment()};
    for (int k = 0; k < 4; ++k)
        p.drawText(110, 434 + 13 * k, legend[k]);
    p.end();
    mRbcv->setBackdrop(picture);
}

void PoseWindow::Event_Open()
{
    QKModule::gPw = this;
    if (PreferModule::gWinPose && PreferModule::gWinPose->isValid())
        PreferModule::gWinPose->SetPos(this, false);
    setAcceptDrops(true);
    mPoseData.clear();
    mPoseData.append(GetMotionData());
    mPoseNum = 0;
    refreshUndoButtons();
    mDLinkLV->setVisible(PreferModule::gUseDLinkKnee);
    ButtonEnableDisable();
    mOpened = true;
}

void PoseWindow::Event_Close()
{
    if (mClosed)
        return;
    mClosed = true;
    if (QKModule::gPw == this)
        QKModule::gPw = nullptr;
    mTeachingWaitTimer->stop();
    PreferModule::PreferWrite();
}

void PoseWindow::closeEvent(QCloseEvent *e)
{
    Event_Close();
    QMainWindow::closeEvent(e);
}

void PoseWindow::moveEvent(QMoveEvent *e)
{
    QMainWindow::moveEvent(e);
    if (!mOpened || !isVisible() || mClosed)
        return;
    if (!PreferModule::gWinPose)
        PreferModule::gWinPose = std::make_shared<WinPosClass>();
    PreferModule::gWinPose->GetPos(this);
    PreferModule::PreferWrite();
}

bool PoseWindow::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == mContent && e->type() == QEvent::Paint) {
        paintRowFrame();
        return false;
    }
    if (e->type() == QEvent::MouseButtonPress) {
        for (int k = 0; k < 4; ++k) {
            if (watched == mTeachLV[k]) {
                TeachLV_MouseDown(k);
                return true;
            }
        }
    }
    if (e->type() == QEvent::Wheel) {
        for (int i = 0; i < kServos; ++i) {
            if (watched == mServoRS[i]) {
                const QPoint d = wheelDeltas(static_cast<QWheelEvent *>(e));
                ServoRS_MouseWheel(i, d.x(), d.y());
                e->ignore();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

void PoseWindow::paintRowFrame()
{
    if (mTagSrv < 0 || mTagSrv >= kServos)
        return;
    const QRect panel(mServoPP[mTagSrv]->mapTo(mContent, QPoint(0, 0)), mServoPP[mTagSrv]->size());
    QPainter p(mContent);
    p.setPen(QPen(mSevoPanelColor, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(panel.left(), panel.top() - 1, panel.width(), panel.height() + 2));
}

void PoseWindow::repaintRow(int servo)
{
    if (servo < 0 || servo >= kServos)
        return;
    const QRect panel(mServoPP[servo]->mapTo(mContent, QPoint(0, 0)), mServoPP[servo]->size());
    mContent->update(panel.adjusted(-2, -3, 2, 3));
    mServoPP[servo]->update();
}

// ---------------------------------------------------------------------------------------
// Value pipeline

void PoseWindow::RotEF_TextChange(int i)
{
    PoseField *f = mRotEF[i];
    const QString cleaned = QKModule::CheckValueString(f->text());
    if (!isNumber(cleaned))
        return;
    if (cleaned != f->text()) {
        f->setText(cleaned);
        return;
    }
    const int32_t v = toInt32(cleaned.trimmed().toDouble());
    if (mStopAngle)
        ChangeServoValue(i, v, 0);
    else
        mEditSliderTimer->Change(i, v, 0);
    DoSetAngleFieldColor(i, leadingInt(f->text()));
}

void PoseWindow::RelaEF_TextChange(int i)
{
    PoseField *f = mRelaEF[i];
    const QString cleaned = QKModule::CheckValueString(f->text());
    if (!isNumber(cleaned))
        return;
    if (cleaned != f->text()) {
        f->setText(cleaned);
        return;
    }
    ChangeServoValue(i, toInt32(cleaned.trimmed().toDouble()), 1);
}

void PoseWindow::TorqEF_TextChange(int i)
{
    const int32_t n = leadingInt(mTorqEF[i]->text());
    if (n < 0)
        mTorqEF[i]->setText(QStringLiteral("0"));
    else if (n > 100)
        mTorqEF[i]->setText(QStringLiteral("100"));
}

void PoseWindow::ServoRS_valueChanged(int i, float value)
{
    ChangeServoValue(i, toInt32(value), 2);
}

void PoseWindow::EditSliderTimer_Action()
{
    ChangeServoValue(mEditSliderTimer->mIndex, mEditSliderTimer->mValue, mEditSliderTimer->mType);
}

void PoseWindow::ChangeServoValue(int32_t servo, int32_t value, int32_t kind)
{
    if (servo < 0 || servo >= kServos)
        return;
    const int home = CMDModule::gHm[servo];
    int lo = 0;
    int hi = kMaxPosition;
    if (PreferModule::gServoBlockOutOfRange) {
        lo = std::max(0, PreferModule::gServoMaxMinAngle[0][servo] - 100);
        hi = std::min(kMaxPosition, PreferModule::gServoMaxMinAngle[3][servo] + 100);
    }
    if (kind == 0) {
        mSliderTimer->stop();
        const int n = std::min(hi, std::max(lo, value));
        if (n != CMDModule::gSv[servo]->Dv()) {
            CMDModule::gSv[servo]->Dv(n);
            if (!mStopAngle) {
                mSliderTimer->setSingleShot(true);
                mSliderTimer->start();
            }
        }
        setIfDifferent(mRelaEF[servo], QString::number(n - home));
        if (mServoRS[servo]->value() != float(n))
            mServoRS[servo]->setValue(float(n));
    } else if (kind == 1) {
        const int n = std::min(hi - home, std::max(lo - home, value)) + home;
        setIfDifferent(mRotEF[servo], QString::number(n));
        if (mServoRS[servo]->value() != float(n))
            mServoRS[servo]->setValue(float(n));
    } else {
        setIfDifferent(mRotEF[servo], QString::number(value));
    }

    if (PreferModule::gUseDLinkKnee && kind != 2 && !mShowingPositions) {
        const int partner = kneePartner(servo);
        if (partner >= 0) {
            const int r = -leadingInt(mRelaEF[servo]->text());
            if (leadingInt(mRelaEF[partner]->text()) != r)
                mRelaEF[partner]->setText(QString::number(r));
        }
    }
}

void PoseWindow::SliderTimer_Action()
{
    ControllerWindow *cw = controller();
    if (cw->mConnected) {
        if (cw->mRequest != 0) {
            mSliderTimer->setSingleShot(true);
            mSliderTimer->start();
            return;
        }
        if (!mStopAngle)
            cw->Cmd_Angle();
    }
    if (!mStopAngle)
        SetSliderValue();
}

void PoseWindow::DoSetAngleFieldColor(int32_t servo, int32_t value)
{
    if (servo < 0 || servo >= kServos)
        return;
    const int home = CMDModule::gHm[servo];
    const auto &L = PreferModule::gServoMaxMinAngle;
    static const QColor red(255, 0, 0), yellow(255, 255, 0), green(0, 255, 0);
    QColor c = green;
    if (value > home) {
        if (value > L[3][servo])
            c = red;
        else if (value > L[2][servo])
            c = yellow;
    } else {
        if (value < L[0][servo])
            c = red;
        else if (value < L[1][servo])
            c = yellow;
    }
    setBackColor(mRotEF[servo], c);
}

// ---------------------------------------------------------------------------------------
// Row controls

int32_t PoseWindow::GetWheelValue(int32_t value, int32_t deltaX, int32_t deltaY) const
{
    if (std::abs(deltaY) < std::abs(deltaX))
        value += deltaX;
    else
        value -= deltaY;
    if (!QKModule::optionKeyDown())
        value = floorTen(value + 5.0);
    return value;
}

void PoseWindow::RotEF_MouseWheel(int i, int dx, int dy)
{
    const int cur = leadingInt(mRotEF[i]->text());
    const int v = std::clamp(GetWheelValue(cur, dx, dy), 0, kMaxPosition);
    if (v == cur)
        return;
    const int home = CMDModule::gHm[i];
    mRotEF[i]->setText(QString::number(v));
    mRelaEF[i]->setText(QString::number(v - home));
    if (mServoRS[i]->value() != float(v))
        mServoRS[i]->setValue(float(v));
}

void PoseWindow::RelaEF_MouseWheel(int i, int dx, int dy)
{
    const int home = CMDModule::gHm[i];
    const int cur = leadingInt(mRelaEF[i]->text());
    const int r = std::clamp(GetWheelValue(cur, dx, dy), -home, kMaxPosition - home);
    if (r == cur)
        return;
    mRelaEF[i]->setText(QString::number(r));
    mRotEF[i]->setText(QString::number(home + r));
    if (mServoRS[i]->value() != float(home + r))
        mServoRS[i]->setValue(float(home + r));
}

void PoseWindow::ServoRS_MouseWheel(int i, int dx, int dy)
{
    RoundSlider *s = mServoRS[i];
    const int cur = toInt32(s->value());
    const int v = std::clamp(GetWheelValue(cur, dx, dy), toInt32(s->minimum()), toInt32(s->maximum()));
    if (v == cur)
        return;
    s->setValue(float(v));
    mRotEF[i]->setText(QString::number(v));
    mRelaEF[i]->setText(QString::number(v - CMDModule::gHm[i]));
}

void PoseWindow::AdjEF_MouseWheel(int i, int dx, int dy)
{
    const int cur = leadingInt(mAdjEF[i]->text());
    const int c = std::clamp(GetWheelValue(cur, dx, dy), -10, 10);
    if (c != cur)
        mAdjEF[i]->setText(QString::number(c));
}

void PoseWindow::ServoPP_MouseEnter(int i)
{
    if (mTagSrv >= 0 && mTagSrv != i)
        TargetServoExit(mTagSrv);
    TargetServoEnter(i);
}

void PoseWindow::ServoPP_MouseExit(int i)
{
    TargetServoExit(i);
}

void PoseWindow::LockCB_Action(int)
{
    if (mStopTorqueChange) {
        mStopTorqueChange = false;
        return;
    }
    // A tick made while the board is busy is sent as soon as it is idle again: the timer's
    // action waits for the link instead of dropping the pattern.
    mTorqueOnOffTimer->setSingleShot(true);
    mTorqueOnOffTimer->start();
}

void PoseWindow::AdjBB_Action(int i, int menuValue)
{
    int c = menuValue - 6;
    if (menuValue == 0)
        c = -10;
    else if (menuValue == 12)
        c = 10;
    mAdjEF[i]->setText(QString::number(c));
}

void PoseWindow::ZeroOV_MouseDown(int i)
{
    mRotEF[i]->setText(QString::number(CMDModule::gHm[i]));
}

void PoseWindow::ServoUp_MouseDown(int i)
{
    mServoRS[i]->setValue(float(QKModule::ServoValueChange(toInt32(mServoRS[i]->value()), true)));
}

void PoseWindow::ServoDW_MouseDown(int i)
{
    mServoRS[i]->setValue(float(QKModule::ServoValueChange(toInt32(mServoRS[i]->value()), false)));
}

void PoseWindow::AdjustBB_Action(int index)
{
    if (index == 0) {
        for (PoseField *f : mAdjEF)
            f->setText(QStringLiteral("0"));
        return;
    }
    const int s = leadingInt(mAdjustBB[index]->text());
    bool changed = false;
    mStopAngle = true;
    for (int i = 0; i < kServos; ++i) {
        const int c = leadingInt(mAdjEF[i]->text());
        if (c == 0)
            continue;
        mRelaEF[i]->setText(QString::number(leadingInt(mRelaEF[i]->text()) + s * c));
        changed = true;
    }
    mStopAngle = false;
    if (changed) {
        mSliderTimer->setSingleShot(true);
        mSliderTimer->start();
    }
}

bool PoseWindow::Event_KeyDown(const QString &key)
{
    if (mTagSrv < 0 || mTagSrv >= kServos)
        return false;
    static const std::array<std::pair<const char *, int>, 6> nudges{
        {{"q", -50}, {"r", 50}, {"a", -10}, {"f", 10}, {"z", -1}, {"v", 1}}};
    int change = 0;
    for (const auto &[letter, step] : nudges) {
        if (key == QLatin1String(letter)) {
            change = step;
            break;
        }
    }
    RoundSlider *s = mServoRS[mTagSrv];
    const int v = toInt32(s->value()) + change;
    if (float(v) == s->value())
        return false;
    s->setValue(float(std::clamp(v, 0, kMaxPosition)));
    return true;
}

void PoseWindow::keyPressEvent(QKeyEvent *e)
{
    if (!Event_KeyDown(e->text()))
        QMainWindow::keyPressEvent(e);
}

// ---------------------------------------------------------------------------------------
// Robot picture

QString PoseWindow::SliderActionName(int32_t servo) const
{
    namespace L = LocalizeModule;
    using Fn = QString (*)();
    static const std::array<std::pair<Fn, Fn>, 24> names{{
        {&L::kShoulder, &L::kS伸展屈曲}, {&L::kShoulder, &L::kS内転外転}, {&L::kUpperArm, &L::kS内旋外旋},
        {&L::kElbow, &L::kS屈曲伸展},    {&L::kHand, &L::kS伸展屈曲},     {&L::kBody, &L::kS屈曲伸展},
        {&L::kHip, &L::kS外転内転},      {&L::kHip, &L::kS伸展屈曲},      {&L::kKnee, &L::kS伸展屈曲},
        {&L::kAnkle, &L::kS背屈底屈},    {&L::kAnkle, &L::kS内反外反},    {&L::kKnee, &L::kS屈曲伸展},
        {&L::kKnee, &L::kS伸展屈曲},     {&L::kAnkle, &L::kS外反内反},    {&L::kAnkle, &L::kS底屈背屈},
        {&L::kKnee, &L::kS屈曲伸展},     {&L::kHip, &L::kS屈曲伸展},      {&L::kHip, &L::kS内転外転},
        {&L::kBody, &L::kS外旋内旋外旋}, {&L::kHand, &L::kS屈曲伸展},     {&L::kElbow, &L::kS伸展屈曲},
        {&L::kUpperArm, &L::kS外旋内旋}, {&L::kShoulder, &L::kS外転内転}, {&L::kShoulder, &L::kS屈曲伸展},
    }};
    if (servo < 0 || servo >= kServos)
        return {};
    return names[servo].first() + u' ' + names[servo].second();
}

void PoseWindow::TargetServoEnter(int32_t servo)
{
    mTagSrv = servo;
    if (servo < 0 || servo >= kServos)
        return;
    const Marker &m = kMarkers[servo];
    const QPoint inRbcv = QPoint(205 + m.x, 30 + m.y) - mRbcv->mapTo(mContent, QPoint(0, 0));
    mServoPosCV->setGeometry(QRect(inRbcv, QSize(m.w, m.h)));
    QImage ring(m.w, m.h, QImage::Format_ARGB32);
    ring.fill(Qt::transparent);
    QPainter p(&ring);
    p.setPen(QPen(mSevoPosColor, 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRect(0, 0, m.w, m.h));
    p.end();
    mServoPosCV->setBackdrop(ring);
    repaintRow(servo);
}

void PoseWindow::TargetServoExit(int32_t servo)
{
    if (mTagSrv < 0)
        return;
    mTagSrv = -1;
    mServoPosCV->setBackdrop(QImage());
    repaintRow(servo);
}

void PoseWindow::RobocanvasMouseMove(int32_t x, int32_t y)
{
    const int n = QKModule::FindMousePosServo(x, y);
    if (n < 1) {
        TargetServoExit(mTagSrv);
        unsetCursor();
        return;
    }
    if (n - 1 == mTagSrv)
        return;
    if (mTagSrv >= 0)
        TargetServoExit(mTagSrv);
    mTagSrv = n - 1;
    TargetServoEnter(n - 1);
    mServoPosCV->setToolTip(mServoPP[n - 1]->toolTip());
    setCursor(Qt::SizeHorCursor);
}

bool PoseWindow::rbcv_MouseDown(int x, int y, bool contextual)
{
    mContent->setFocus();
    QPointer<PoseWindow> self(this);
    if (contextual) {
        DoLeftRightServoValue();
        if (!self)
            return false;
    }
    if (mTagSrv < 0) {
        QPointer<PoseWindow> self(this);
        auto *drag = new QDrag(mRbcv);
        auto *data = new QMimeData;
        data->setText(GetMotionData());
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
        return false;
    }
    mMDx = x;
    mMDy = y;
    mMDt = mTagSrv;
    return true;
}

void PoseWindow::rbcv_MouseDrag(int x, int y)
{
    const int px = mMDx;
    const int py = mMDy;
    mMDx = x;
    mMDy = y;
    if ((x == px && y == py) || mMDt < 0 || mMDt >= kServos)
        return;
    const int dx = x - px;
    const int dy = py - y;
    const int d = std::abs(dy) < std::abs(dx) ? dx : dy;
    RoundSlider *s = mServoRS[mMDt];
    const int v = floorTen(std::clamp(toInt32(s->value()) + 5 * d, 0, kMaxPosition) + 5.0);
    if (float(v) != s->value())
        s->setValue(float(v));
}

void PoseWindow::rbcv_MouseUp(int x, int y)
{
    mMDx = mMDy = -99999;
    mMDt = -1;
    RobocanvasMouseMove(x, y);
}

void PoseWindow::rbcv_MouseExit()
{
    mMDx = mMDy = -99999;
    mMDt = -1;
}

bool PoseWindow::ServoPosCV_MouseDown(int, int)
{
    mContent->setFocus();
    return false;
}

bool PoseWindow::ServoPosCV_MouseWheel(int, int, int deltaX, int deltaY)
{
    if (mTagSrv < 0 || mTagSrv >= kServos)
        return false;
    RoundSlider *s = mServoRS[mTagSrv];
    const int cur = toInt32(s->value());
    const int v = std::clamp(GetWheelValue(cur, deltaX, deltaY), toInt32(s->minimum()), toInt32(s->maximum()));
    if (v != cur) {
        const int i = mTagSrv;
        s->setValue(float(v));
        mRotEF[i]->setText(QString::number(v));
        mRelaEF[i]->setText(QString::number(v - CMDModule::gHm[i]));
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Left and right mirroring

namespace {
// The pair number (the right-column member, 1 to 12) of a targeted servo, 0 for none.
int pairNumber(int tagSrv)
{
    const int t = tagSrv + 1;
    if ((t >= 1 && t <= 5) || (t >= 7 && t <= 12))
        return t;
    if ((t >= 13 && t <= 18) || (t >= 20 && t <= 24))
        return 25 - t;
    return 0;
}
} // namespace

QList<PoseWindow::MirrorItem> PoseWindow::mirrorMenuItems() const
{
    namespace L = LocalizeModule;
    const int c = pairNumber(mTagSrv);
    QList<MirrorItem> items;
    auto three = [&items](const QString &a, const QString &b, int group) {
        items.append({a + QStringLiteral(" => ") + b, group + 1});
        items.append({a + QStringLiteral(" <= ") + b, group + 2});
        items.append({a + QStringLiteral(" <> ") + b, group + 3});
        items.append({QStringLiteral("-"), 0});
    };
    auto joint = [&](const QString &j, int group) { three(L::kRight() + j, L::kLeft() + j, group); };
    if (c > 0)
        three(QStringLiteral("R%1").arg(25 - c), QStringLiteral("R%1").arg(c), 900);
    if (c == 1 || c == 2)
        joint(L::kShoulder(), 400);
    else if (c == 3 || c == 4)
        joint(L::kElbow(), 500);
    else if (c == 7 || c == 8)
        joint(L::kHip(), 600);
    else if (c == 9 || c == 12)
        joint(L::kKnee(), 700);
    else if (c == 10 || c == 11)
        joint(L::kAnkle(), 800);
    if ((c >= 1 && c <= 5) || c == 0)
        joint(L::kArm(), 200);
    if ((c >= 7 && c <= 12) || c == 0)
        joint(L::kLegs(), 300);
    if (c == 0) {
        three(L::kRight(), L::kLeft(), 100);
        items.append({L::kReverseWaist(), 1003});
    }
    return items;
}

void PoseWindow::DoLeftRightServoValue()
{
    const int c = pairNumber(mTagSrv);
    QPointer<PoseWindow> self(this);
    QMenu menu;
    for (const MirrorItem &item : mirrorMenuItems()) {
        if (item.tag == 0)
            menu.addSeparator();
        else
            menu.addAction(item.text)->setData(item.tag);
    }
    QAction *chosen = popUp(&menu);
    if (!self || !chosen)
        return;
    doMirrorItem(chosen->data().toInt(), c);
}

void PoseWindow::doMirrorItem(int tag, int c)
{
    const int t = tag % 10;
    const int g = tag - t;
    bool changed = false;
    auto apply = [&](int type, int n) {
        mStopAngle = true;
        changed = true;
        DoLeftRightServoValue(type, n);
    };
    if (g == 800 || g == 300 || g == 100) { apply(t, 10); apply(t, 11); }
    if (g == 700 || g == 300 || g == 100) { apply(t, 9); apply(t, 12); }
    if (g == 600 || g == 300 || g == 100) { apply(t, 7); apply(t, 8); }
    if (g == 500 || g == 200 || g == 100) { apply(t, 3); apply(t, 4); }
    if (g == 400 || g == 200 || g == 100) { apply(t, 1); apply(t, 2); }
    if (tag == 103 || tag == 203 || tag == 303 || tag == 1003)
        apply(4, 19);
    if (g == 200 || g == 100)
        apply(t, 5);
    else if (g == 900)
        apply(t, c);
    if (changed) {
        mStopAngle = false;
        mSliderTimer->setSingleShot(true);
        mSliderTimer->start();
    }
}

void PoseWindow::DoLeftRightServoValue(int32_t type, int32_t servo)
{
    if (servo < 1 || servo > kServos)
        return;
    PoseField *self = mRelaEF[servo - 1];
    PoseField *partner = mRelaEF[kServos - servo];
    switch (type) {
    case 1:
        self->setText(QString::number(-leadingInt(partner->text())));
        break;
    case 2:
        partner->setText(QString::number(-leadingInt(self->text())));
        break;
    case 3: {
        const QString kept = QString::number(-leadingInt(partner->text()));
        partner->setText(QString::number(-leadingInt(self->text())));
        self->setText(kept);
        break;
    }
    case 4:
        self->setText(QString::number(-leadingInt(self->text())));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------
// Angle limits menu

QList<PoseWindow::LimitSubmenu> PoseWindow::limitMenu(int servo) const
{
    namespace L = LocalizeModule;
    const QString t = mRotEF[servo]->text();
    const int v = leadingInt(t);
    const int h = CMDModule::gHm[servo];
    const auto &lim = PreferModule::gServoMaxMinAngle;
    const std::array<QString, 4> labels{L::kCautionMinimunAngle(), L::kSafelyMinimunAngle(),
                                        L::kSafelyMaximunAngle(), L::kCautionMaximunAngle()};
    // Set-to items: only on the side of home where the value lies, and never past the
    // neighbouring limit of that side.
    const std::array<bool, 4> setTo{v < h && v <= lim[1][servo], v < h && v >= lim[0][servo],
                                    v > h && v <= lim[3][servo], v > h && v >= lim[2][servo]};
    QList<LimitSubmenu> menu;
    for (int k = 0; k < 4; ++k) {
        LimitSubmenu sub{labels[k] + u'=' + QString::number(lim[k][servo]), {}};
        if (setTo[k])
            sub.items.append({L::kSetToPre() + t + L::kSetToPost(), k + 1});
        sub.items.append({L::kMoveThere(), k + 11});
        menu.append(sub);
    }
    return menu;
}

void PoseWindow::RotEF_ConstructContextualMenu(int servo)
{
    if (servo < 0 || servo >= kServos)
        return;
    QPointer<PoseWindow> self(this);
    QMenu menu;
    for (const LimitSubmenu &sub : limitMenu(servo)) {
        QMenu *m = menu.addMenu(sub.title);
        for (const MirrorItem &item : sub.items)
            m->addAction(item.text)->setData(item.tag);
    }
    menu.addSeparator();
    QAction *block = menu.addAction(LocalizeModule::kBlockOutOfRange());
    block->setData(100);
    block->setCheckable(true);
    block->setChecked(PreferModule::gServoBlockOutOfRange);
    QAction *chosen = popUp(&menu);
    if (self && chosen)
        RotEF_ContextualMenuAction(servo, chosen->data().toInt());
}

void PoseWindow::RotEF_ContextualMenuAction(int servo, int tag)
{
    if (servo < 0 || servo >= kServos)
        return;
    if (tag >= 1 && tag <= 4) {
        const int v = leadingInt(mRotEF[servo]->text());
        PreferModule::gServoMaxMinAngle[tag - 1][servo] = v;
        DoSetAngleFieldColor(servo, v);
        PreferModule::PreferWrite();
    } else if (tag >= 11 && tag <= 14) {
        mRotEF[servo]->setText(QString::number(PreferModule::gServoMaxMinAngle[tag - 11][servo]));
    } else if (tag == 100) {
        PreferModule::gServoBlockOutOfRange = !PreferModule::gServoBlockOutOfRange;
        if (auto *setup = dynamic_cast<SetupWindow *>(QKModule::gSw))
            setup->BlockRangeCB()->setChecked(PreferModule::gServoBlockOutOfRange);
        PreferModule::PreferWrite();
    }
}

// ---------------------------------------------------------------------------------------
// Board operations

bool PoseWindow::requestIdle() const
{
    return controller()->mRequest == 0;
}

void PoseWindow::ptb_Action(QAction *item)
{
    const QString name = item->objectName();
    if (name == QLatin1String("NewItem") || name == QLatin1String("OverItem"))
        WindowAccessors::show(WindowAccessors::Window::Motion);
    else if (name == QLatin1String("TorqueOnItem"))
        DoTorque(true);
    else if (name == QLatin1String("TorqueOffItem"))
        DoTorque(false);
    else if (name == QLatin1String("GoHomeItem"))
        DoGoHome();
    else if (name == QLatin1String("ReadPosItem"))
        DoReadPos();
    else if (name == QLatin1String("TeachingItem"))
        DoTeachingStart();
    else if (name == QLatin1String("OnlineItem"))
        DoOnline(item->isChecked());
}

void PoseWindow::DoOnline(bool on)
{
    if (!requestIdle())
        return;
    QKModule::gTQMBInfo = "dummy";
    controller()->Cmd_Online(on);
}

void PoseWindow::DoTorque(bool on)
{
    if (requestIdle())
        controller()->Cmd_Torque(on);
}

void PoseWindow::DoReadPos()
{
    if (requestIdle())
        controller()->Cmd_ServoRead();
}

void PoseWindow::DoGoHome()
{
    if (!requestIdle())
        return;
    mStopAngle = true;
    for (int i = 0; i < kServos; ++i) {
        CMDModule::gSv[i]->Dv(CMDModule::gHm[i]);
        mRotEF[i]->setText(QString::number(CMDModule::gHm[i]));
    }
    mStopAngle = false;
    if (controller()->mConnected)
        controller()->Cmd_GoHome();
}

void PoseWindow::DoTeachingStart()
{
    if (!requestIdle())
        return;
    mTeachItem->setEnabled(false);
    ApplyTeachingTorque(0);
    controller()->Cmd_Teaching(110);
}

void PoseWindow::ApplyTeachingTorque(int32_t kind)
{
    if (kind < 0 || kind > 3)
        return;
    const int slot = std::max(0, mTeachPM[kind]->currentIndex());
    const QByteArray s = PreferModule::gTeachingPriset[kind][slot];
    CMDModule::gTeachData[kind] = s;
    // A damaged (short) slot leaves the servos it does not reach as they are.
    const int n = std::min<int>(kServos, int(s.size()));
    switch (kind) {
    case 0:
        for (int i = 0; i < n; ++i)
            setLockCB(i, s[i] == '1');
        break;
    case 1:
    case 2:
        for (int i = 0; i < n; ++i)
            (kind == 1 ? mTorqEF : mAdjEF)[i]->setText(QString::number(int(uint8_t(s[i])) - 48));
        break;
    case 3: {
        // Homes drive every servo: take them only from a whole slot of 24 numbers.
        const QList<QByteArray> fields = s.split(',');
        std::array<int32_t, kServos> homes{};
        for (int i = 0; i < kServos; ++i) {
            bool ok = false;
            const double v = i < fields.size() ? fields[i].trimmed().toDouble(&ok) : 0.0;
            if (!ok) {
                QApplication::beep();
                return;
            }
            homes[i] = std::clamp(toInt32(v), 0, kMaxPosition);
        }
        for (int i = 0; i < kServos; ++i)
            CMDModule::gHm[i] = homes[i];
        QKModule::HomeResetWriteMove();
        break;
    }
    }
}

void PoseWindow::TeachPM_Change(int kind)
{
    const int row = mTeachPM[kind]->currentIndex();
    if (row >= 0 && row < PreferModule::kPresetSlots)
        CMDModule::gTeachData[kind] = PreferModule::gTeachingPriset[kind][row];
}

void PoseWindow::ApplyCB_Action(int kind)
{
    if (!requestIdle())
        return;
    ApplyTeachingTorque(kind);
    if (kind == 0)
        controller()->Cmd_Teaching(90);
    else if (kind == 1)
        controller()->Cmd_TorquePower();
}

QByteArray PoseWindow::presetString(int kind) const
{
    QByteArray s;
    for (int i = 0; i < kServos; ++i) {
        switch (kind) {
        case 0: s += mLockCB[i]->isChecked() ? '1' : '0'; break;
        case 1: s += char(std::clamp(leadingInt(mTorqEF[i]->text()), 0, 100) + 48); break;
        case 2: s += char(std::clamp(leadingInt(mAdjEF[i]->text()), -10, 10) + 48); break;
        // The number, not the text as shown: a blank or a stray letter would break the slot.
        case 3: s += QByteArray::number(leadingInt(mRotEF[i]->text())) + ','; break;
        default: break;
        }
    }
    return s;
}

void PoseWindow::SaveCB_Action(int kind)
{
    QString name = askName(mTeachPM[kind]->currentText());
    name.remove(u'\r').remove(u'\n');
    if (name.isEmpty())
        return;
    if (name.contains(QStringLiteral("<-- / -->"))) {
        // The stored name list is joined by this mark; such a name would split it.
        QApplication::beep();
        return;
    }
    const int slot = mTeachPM[kind]->currentIndex();
    if (slot < 0 || slot >= PreferModule::kPresetSlots)
        return;
    const QByteArray s = presetString(kind);
    if (kind == 3)
        QKModule::SetPoseAsHome(CMDModule::gSv);
    CMDModule::gTeachData[kind] = s;
    PreferModule::gTeachingPriset[kind][slot] = s;
    PreferModule::gTeachingPrisetName[kind][slot] = name.toUtf8();
    QKModule::Rename(mTeachPM[kind], name);
    PreferModule::PreferWrite();
}

void PoseWindow::TeachLV_MouseDown(int kind)
{
    if (mChangeAjustment)
        return;
    mChangeAjustment = true;
    QPointer<PoseWindow> self(this);
    QMenu menu;
    const std::array<QString, 4> texts{LocalizeModule::kTorqueOnOffPriset(), LocalizeModule::kTorquePowerPriset(),
                                       LocalizeModule::kServoAdjustPriset(), LocalizeModule::kHomeAdjustPriset()};
    for (int k = 0; k < 4; ++k) {
        QAction *a = menu.addAction(texts[k]);
        a->setCheckable(true);
        a->setChecked(k == kind);
    }
    QAction *chosen = popUp(&menu);
    if (!self)
        return;
    if (chosen) {
        for (int k = 0; k < 4; ++k) {
            if (chosen->text() == texts[k]) {
                mPagePanel2->setCurrentIndex(k);
                break;
            }
        }
    }
    mChangeAdjustTimer->setSingleShot(true);
    mChangeAdjustTimer->start();
}

void PoseWindow::ButtonEnableDisable()
{
    ControllerWindow *cw = controller();
    const bool online = cw->mConnected && !QKModule::gTQMBInfo.isEmpty();
    for (QAction *a : {mTorqueOnItem, mTorqueOffItem, mReadPosItem, mTeachItem})
        if (a->isEnabled() != online)
            a->setEnabled(online);
    if (mOnlineItem->isChecked() != online)
        mOnlineItem->setChecked(online);
    if (USBNotificationClass *notify = PreferModule::gUsbNotify) {
        Resources::Picture icon;
        switch (notify->mStatus) {
        case 1: icon = Resources::USBgreen(); break;
        case 0: icon = Resources::USBgray(); break;
        case -1: icon = Resources::USBred(); break;
        default: break;
        }
        if (icon)
            mOnlineItem->setIcon(QIcon(QPixmap::fromImage(*icon)));
    }
    mOverItem->setEnabled(QKModule::gMw != nullptr);
}

bool PoseWindow::onlineItemPushed() const
{
    return mOnlineItem && mOnlineItem->isChecked();
}

void PoseWindow::StartTeachingWait()
{
    const QString s = QString::number(PreferModule::gTeachingTime);
    mCountTeachingLV->setText(s);
    {
        QPointer<PoseWindow> self(this);
        mSpeaking = true;
        speech()->SpeechText(s);
        if (!self)
            return;
        mSpeaking = false;
    }
    mCountTeachingLV->show();
    mTeachingStartTime = ticks();
    mTeachingWaitTimer->setSingleShot(false);
    mTeachingWaitTimer->start();
}

void PoseWindow::TeachingWaitTimer_Action()
{
    // A tick that comes while a number is still being spoken is skipped: the next one
    // computes the number from the clock anyway.
    if (mSpeaking)
        return;
    const double total = double(PreferModule::gTeachingTime) * 60.0;
    const double now = ticks();
    if (now < mTeachingStartTime + total) {
        const double remaining = total - (now - mTeachingStartTime);
        const QString n = QString::number(toInt32(std::floor(remaining / 60.0)));
        if (n != mCountTeachingLV->text()) {
            mCountTeachingLV->setText(n);
            {
                QPointer<PoseWindow> self(this);
                mSpeaking = true;
                speech()->SpeechText(n);
                if (!self)
                    return;
                mSpeaking = false;
            }
        }
        return;
    }
    mTeachingWaitTimer->stop();
    mCountTeachingLV->hide();
    controller()->Cmd_Teaching(120);
    mTeachItem->setEnabled(true);
}

void PoseWindow::TeachingDurationBB_Action(int row)
{
    const QList<QAction *> rows = mTeachingDurationBB->menu()->actions();
    if (row >= 0 && row < rows.size()) {
        mTeachingDurationBB->setText(rows[row]->text());
        for (int r = 0; r < rows.size(); ++r)
            rows[r]->setChecked(r == row);
    }
    const int t = leadingInt(mTeachingDurationBB->text());
    if (t != PreferModule::gTeachingTime) {
        PreferModule::gTeachingTime = t;
        PreferModule::PreferWrite();
    }
}

void PoseWindow::setTeachingDurationBB(const QString &caption)
{
    mTeachingDurationBB->setText(caption);
}

void PoseWindow::setDLinkLVVisible(bool visible)
{
    mDLinkLV->setVisible(visible);
}

void PoseWindow::SpeedBB_Action(int k)
{
    mSpeedBB[0]->setChecked(k == 0);
    mSpeedBB[1]->setChecked(k == 1);
    CMDModule::gSpeed = k == 0 ? 0 : 2;
    if (requestIdle())
        controller()->Cmd_Speed(k == 0);
}

void PoseWindow::TorqueOnOffTimer_Action()
{
    QByteArray pattern;
    for (QCheckBox *cb : mLockCB)
        pattern += cb->isChecked() ? '1' : '0';
    CMDModule::gTorqueOnOffData = pattern;
    if (!requestIdle()) {
        // Busy: try again shortly, so the user's change reaches the board.
        mTorqueOnOffTimer->start();
        return;
    }
    controller()->Cmd_Cmd(220);
}

// ---------------------------------------------------------------------------------------
// Board link writes

void PoseWindow::setLockCB(int servo, bool ticked)
{
    if (servo < 0 || servo >= kServos)
        return;
    // A program write: the box's handler must not send it back. The mark is cleared right
    // after, so the user's next click on a box is sent.
    mStopTorqueChange = true;
    mLockCB[servo]->setChecked(ticked);
    mStopTorqueChange = false;
}

void PoseWindow::setRotEF(int servo, const QString &text)
{
    if (servo >= 0 && servo < kServos)
        mRotEF[servo]->setText(text);
}

void PoseWindow::setTorqEF(int servo, const QString &text)
{
    if (servo >= 0 && servo < kServos)
        mTorqEF[servo]->setText(text);
}

// ---------------------------------------------------------------------------------------
// Pose lines and history

QString PoseWindow::GetMotionData()
{
    QString line = QStringLiteral("1\tP\tZpose%1\t").arg(PreferModule::CountMotion());
    for (int i = 0; i < kServos; ++i) {
        const QString t = mRelaEF[i]->text();
        // A field left holding something other than a number did not move its servo.
        line += isNumber(t) ? t : QString::number(CMDModule::gSv[i]->Dv() - CMDModule::gHm[i]);
        line += u'\t';
    }
    line += QStringLiteral("1\t");
    return line;
}

void PoseWindow::DoApplyPose(const QByteArray &motionText)
{
    DoApplyPose(QString::fromUtf8(motionText));
}

namespace {
// The first line of a text, whatever its line ends.
QString firstLine(const QString &text)
{
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return end < 0 ? text : text.left(end);
}
} // namespace

void PoseWindow::DoApplyPose(const QString &poseText)
{
    // An empty text would blank every relative field; there is no pose in it.
    if (poseText.isEmpty() || QKModule::CheckProgramData(QStringView(poseText)) != 1)
        return;
    const QStringList fields = firstLine(poseText).split(u'\t');
    for (int k = 0; k < kServos; ++k) {
        mStopAngle = true;
        mRelaEF[k]->setText(fields.value(3 + k));
    }
    mStopAngle = false;
    mSliderTimer->setSingleShot(true);
    mSliderTimer->start();
}

void PoseWindow::DoApplyProgram(const QString &text)
{
    if (QKModule::CheckProgramData(QStringView(text)) != 2)
        return;
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').remove(u' ');
    QString values;
    const qsizetype from = t.indexOf(QStringLiteral("MOVE("), 0, Qt::CaseInsensitive);
    if (from >= 0) {
        const qsizetype start = from + 5;
        const qsizetype next = t.indexOf(QStringLiteral("MOVE("), start, Qt::CaseInsensitive);
        values = t.mid(start, next < 0 ? -1 : next - start);
        values = values.left(values.indexOf(u')') < 0 ? values.size() : values.indexOf(u')'));
    }
    const QStringList list = values.split(u',');
    for (int k = 0; k < kServos; ++k) {
        mStopAngle = true;
        const QString v = list.value(k);
        if (isNumber(v))
            mRelaEF[k]->setText(v);
    }
    mStopAngle = false;
    mSliderTimer->setSingleShot(true);
    mSliderTimer->start();
}

void PoseWindow::DoApplyText(const QString &text)
{
    switch (QKModule::CheckProgramData(QStringView(text))) {
    case 1: DoApplyPose(text); break;
    case 2: DoApplyProgram(text); break;
    default: break;
    }
}

bool PoseWindow::DoApplyFile(const QString &path)
{
    QFile file(path);
    // A dropped file larger than any pose or program text is not read into memory.
    if (file.size() > kMaxDroppedFile || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.read(kMaxDroppedFile + 1);
    if (bytes.size() > kMaxDroppedFile)
        return false;
    DoApplyText(QString::fromUtf8(PreferModule::ToUTF8(bytes)));
    return true;
}

void PoseWindow::DoPaste(const QMimeData *data)
{
    if (!data)
        return;
    const QString myMO = QStringLiteral("MyMO");
    if (data->hasFormat(myMO)) {
        const QString payload = QString::fromUtf8(data->data(myMO));
        DoApplyText(payload.section(QStringLiteral("<-- / -->"), 2, 2));
    } else if (data->hasText()) {
        DoApplyText(data->text());
    }
}

bool PoseWindow::canPaste(const QMimeData *data)
{
    if (!data)
        return false;
    const QString myMO = QStringLiteral("MyMO");
    if (data->hasFormat(myMO)) {
        const QString third = QString::fromUtf8(data->data(myMO)).section(QStringLiteral("<-- / -->"), 2, 2);
        if (!third.isEmpty() && QKModule::CheckProgramData(QStringView(third)) > 0)
            return true;
    }
    const QString text = data->text();
    return !text.isEmpty() && QKModule::CheckProgramData(QStringView(text)) > 0;
}

void PoseWindow::dragEnterEvent(QDragEnterEvent *e)
{
    const QMimeData *data = e->mimeData();
    if (data->hasText() || data->hasUrls())
        e->acceptProposedAction();
}

void PoseWindow::dropEvent(QDropEvent *e)
{
    Event_DropObject(e->mimeData());
    e->acceptProposedAction();
}

void PoseWindow::Event_DropObject(const QMimeData *data)
{
    if (!data)
        return;
    // QMimeData counts dropped files as text too; only real text takes this path.
    if (data->hasFormat(QStringLiteral("text/plain"))) {
        DoApplyText(data->text());
    } else if (data->hasUrls() && !data->urls().isEmpty()) {
        const QUrl url = data->urls().first();
        if (url.isLocalFile() && isPlainTextFile(url.toLocalFile()))
            DoApplyFile(url.toLocalFile());
    }
}

bool PoseWindow::isPlainTextFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    if (info.suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0)
        return true;
    return QMimeDatabase().mimeTypeForFile(info).inherits(QStringLiteral("text/plain"));
}

static QString poseValues(const QString &line)
{
    return line.section(u'\t', 3, 3 + PoseWindow::kServos - 1);
}

void PoseWindow::SetSliderValue()
{
    if (mUndoRedo) {
        mUndoRedo = false;
        refreshUndoButtons();
        return;
    }
    const QString line = GetMotionData();
    if (mPoseNum >= 0 && mPoseNum < mPoseData.size() && poseValues(mPoseData[mPoseNum]) == poseValues(line))
        return;
    while (mPoseData.size() > mPoseNum + 1)
        mPoseData.removeLast();
    mPoseData.append(line);
    mPoseNum = int32_t(mPoseData.size()) - 1;
    refreshUndoButtons();
}

void PoseWindow::DoUndoRedo(int32_t direction)
{
    const int target = mPoseNum + (direction == 0 ? -1 : 1);
    if (target < 0 || target >= mPoseData.size())
        return;
    mPoseNum = target;
    mUndoRedo = true;
    DoApplyPose(mPoseData[target]);
    refreshUndoButtons();
}

void PoseWindow::refreshUndoButtons()
{
    if (!mUndoRedoBtn[0])
        return;
    mUndoRedoBtn[0]->SetEnable(mPoseNum >= 1 && mPoseNum < mPoseData.size());
    mUndoRedoBtn[1]->SetEnable(mPoseNum >= 0 && mPoseNum < mPoseData.size() - 1);
}

// ---------------------------------------------------------------------------------------
// Menus

namespace {
const QStringList &menuItems()
{
    static const QStringList items{
        "FileClose", "EditCopy", "EditUndo", "EditRedo", "EditPaste", "ToolMotionAddMenu",
        "ToolMotionOverwriteMenu", "ToolPoseTorqueONMenu", "ToolPoseTorqueOFFMenu", "ToolPoseHomeMenu",
        "ToolPoseReadMenu", "ToolPoseTeachingMenu", "ToolPoseOnlineMenu", "EditSetPoseAsHOME"};
    return items;
}
} // namespace

bool PoseWindow::handlesMenuItem(const QString &item) const
{
    return menuItems().contains(item);
}

bool PoseWindow::menuAction(const QString &item)
{
    if (item == QLatin1String("FileClose"))
        close();
    else if (item == QLatin1String("EditCopy"))
        QApplication::clipboard()->setText(GetMotionData());
    else if (item == QLatin1String("EditUndo"))
        DoUndoRedo(0);
    else if (item == QLatin1String("EditRedo"))
        DoUndoRedo(1);
    else if (item == QLatin1String("EditPaste"))
        DoPaste(QApplication::clipboard()->mimeData());
    else if (item == QLatin1String("ToolMotionAddMenu") || item == QLatin1String("ToolMotionOverwriteMenu"))
        WindowAccessors::show(WindowAccessors::Window::Motion);
    else if (item == QLatin1String("ToolPoseTorqueONMenu"))
        DoTorque(true);
    else if (item == QLatin1String("ToolPoseTorqueOFFMenu"))
        DoTorque(false);
    else if (item == QLatin1String("ToolPoseHomeMenu"))
        DoGoHome();
    else if (item == QLatin1String("ToolPoseReadMenu"))
        DoReadPos();
    else if (item == QLatin1String("ToolPoseTeachingMenu"))
        DoTeachingStart();
    else if (item == QLatin1String("ToolPoseOnlineMenu"))
        DoOnline(!mOnlineItem->isChecked());
    else if (item == QLatin1String("EditSetPoseAsHOME"))
        QKModule::SetPoseAsHome(CMDModule::gSv);
    else
        return false;
    return true;
}

void PoseWindow::enableMenuItems()
{
    auto set = [](const char *name, bool on) {
        if (QAction *a = MenuBar1::instance()->item(QLatin1String(name)))
            a->setEnabled(on);
    };
    set("EditUndo", mPoseNum >= 1 && mPoseNum <= mPoseData.size() - 1);
    set("EditRedo", mPoseNum < mPoseData.size() - 1);
    set("EditCopy", true);
    set("EditPaste", canPaste(QApplication::clipboard()->mimeData()));
    set("ToolMotionAddMenu", true);
    set("ToolMotionOverwriteMenu", mOverItem->isEnabled());
    set("ToolPoseTorqueONMenu", mTorqueOnItem->isEnabled());
    set("ToolPoseTorqueOFFMenu", mTorqueOffItem->isEnabled());
    set("ToolPoseHomeMenu", mHomeItem->isEnabled());
    set("ToolPoseReadMenu", mReadPosItem->isEnabled());
    set("ToolPoseTeachingMenu", mTeachItem->isEnabled());
    set("ToolPoseOnlineMenu", mOnlineItem->isEnabled());
    if (QAction *a = MenuBar1::instance()->item(QStringLiteral("ToolPoseOnlineMenu")))
        a->setText(mOnlineItem->isChecked() ? LocalizeModule::kOffline() : LocalizeModule::kOnline());
}
