// The pose editor: building its controls from the layout table and filling them.

#include "pose/PoseWindow.h"
#include "pose/PoseWindowSupport.h"

#include "app/LocalizeModule.h"
#include "app/MyPicBtnClass.h"
#include "app/Resources.h"
#include "robotstate/AngleClass.h"
#include "board/CMDModule.h"
#include "pose/PoseControls.h"
#include "pose/PoseToolbar.h"
#include "pose/RoundSlider.h"
#include "pose/SliderChangeTimer.h"
#include "robotdata/PreferModule.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

using namespace PoseSupport;

// Finds the widget a table entry is placed in. Page panels give their page c.page, ServoPP and
// TeachLV parents are picked by parentIndex, and an empty or unknown parent name falls back to
// mContent. The parent must already have been made when its child is reached.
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

// There is one branch per control name or kind. Each branch stores the new object in its member,
// at c.index for the per-servo rows, and returns it; an unrecognised entry yields nullptr.
QObject *PoseWindow::makeControl(const PoseLayout::Control &c)
{
    using PoseLayout::Kind;
    const QString &n = c.name;
    const int i = c.index;
    QWidget *parent = parentOf(c);

    // This shared lambda builds the four per-servo fields: a 10 px bold right-aligned font, a
    // starting text and colours, stored in the given row at index i.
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

    // Both boxes take no focus. Only CheckBox1 gets a caption.
    if (n == QLatin1String("CheckBox1") || n == QLatin1String("AdjustCB")) {
        auto *cb = new QCheckBox(n == QLatin1String("CheckBox1") ? QStringLiteral("スライダー連動") : QString(), parent);
        cb->setFont(pixelFont(11, false));
        cb->setFocusPolicy(Qt::NoFocus);  // it lies outside the visible area
        (n == QLatin1String("CheckBox1") ? mCheckBox1 : mAdjustCB) = cb;
        return cb;
    }
    // Every timer is single shot. SliderTimer waits 250 ms before the angle request.
    // TeachingWaitTimer ticks every 250 ms and is made repeating by StartTeachingWait.
    // TorqueOnOffTimer waits 1000 ms and restarts itself while the board is busy. Any other timer
    // becomes ChangeAdjustTimer, which clears mChangeAjustment after 500 ms.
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
    // This is the 800 ms typing pause. When it runs out, the pending index, value and type go to
    // ChangeServoValue.
    if (c.kind == Kind::ChangeTimer) {
        mEditSliderTimer = new SliderChangeTimer(this);
        mEditSliderTimer->setInterval(800);
        mEditSliderTimer->apply = [this](int32_t index, int32_t value, int32_t type) {
            ChangeServoValue(index, value, type);
        };
        return mEditSliderTimer;
    }
    // The toolbar goes into the window's top toolbar area rather than into parentOf's widget.
    // Every action it emits reaches ptb_Action.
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
        // PagePanel1 gets two pages and any other page panel gets four. Children reach those pages
        // through parentOf with c.page.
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
                // Hover tracking on the picture runs only while mMDt is negative, as it is from
                // the start (-1).
                if (mMDt < 0)
                    RobocanvasMouseMove(x, y);
            };
            cv->mouseDown = [this](int x, int y, bool ctx) { return rbcv_MouseDown(x, y, ctx); };
            cv->mouseDrag = [this](int x, int y) { rbcv_MouseDrag(x, y); };
            cv->mouseUp = [this](int x, int y) { rbcv_MouseUp(x, y); };
            cv->mouseExit = [this] { rbcv_MouseExit(); };
            cv->dragOut = [this] { DragPoseOut(); };
        } else {
            mServoPosCV = cv;
            // The contextual flag is dropped, so ServoPosCV_MouseDown sees only the position.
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
        // The big countdown number lets mouse events pass to the widgets beneath it, and it stays
        // hidden until StartTeachingWait shows it.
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
        // This caption is only a placeholder, and openControls renames each box R1 to R24. Boxes
        // start ticked, and TorqueOnOffTimer_Action turns each one into a '1' in the torque
        // pattern.
        auto *cb = new QCheckBox(QStringLiteral("R24"), parent);
        cb->setFont(pixelFont(11, true));
        cb->setChecked(true);
        mLockCB[i] = cb;
        return cb;
    }
    if (n == QLatin1String("AdjEF")) {
        auto *f = field(mAdjEF, QStringLiteral("0"), QColor(0x66, 0xCC, 0xFF), Qt::black);
        // The coefficient can't be typed in; it changes only through the wheel and the AdjBB menu.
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
        // The length limit and the validator admit zero to three digits, so an empty text and
        // values up to 999 pass.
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
        // openControls switches valueType to 1 before opening the slider.
        s->valueType = 0;
        mServoRS[i] = s;
        return s;
    }
    if (n == QLatin1String("AdjBB")) {
        auto *b = bevel(QString());
        b->setPopupMode(QToolButton::InstantPopup);
        // The menu stays empty here; openControls fills it with the 13 coefficient rows.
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
        // The last digit of the name picks the slot: PopupArrow3 goes to mPopupArrow[2].
        mPopupArrow[n.back().digitValue() - 1] = a;
        return a;
    }
    if (n == QLatin1String("AdjustBB")) {
        static const std::array<const char *, 7> captions{"", "-5", "-2", "-1", "+1", "+2", "+5"};
        // Index 0 carries the localized initial caption, and the others the step from the table;
        // for example, i = 3 gives "-1".
        auto *b = bevel(i == 0 ? LocalizeModule::kInit() : QString::fromLatin1(captions[i]));
        mAdjustBB[i] = b;
        return b;
    }
    if (n == QLatin1String("TeachLV")) {
        static const std::array<QString (*)(), 4> texts{&LocalizeModule::kTeachC, &LocalizeModule::kTorqueC,
                                                        &LocalizeModule::kAdjustC, &LocalizeModule::kZeroPosC};
        // Each of the four kind labels takes its localized text from the matching entry of the
        // texts table.
        auto *l = new QLabel(texts[i](), parent);
        // The kind menu's arrow sits in the label's lower right corner: the text stands
        // above it, level with the slot menu beside it, so that both stay readable.
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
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
        // Fast starts checked, the same state SpeedBB_Action(0) leaves.
        b->setChecked(i == 0);
        mSpeedBB[i] = b;
        return b;
    }
    if (n == QLatin1String("UndoRedoBtn")) {
        mUndoRedoBtn[i] = picButton(i == 0 ? Resources::GoBacksmallb() : Resources::GoForwardsmalls());
        // Both buttons start disabled, since Event_Open leaves the history with a single entry.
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
        // mCreated must hold exactly one entry per table entry, in table order, because
        // chainTabOrder indexes it by table position.
        Q_ASSERT(o);
        if (!o)
            continue;
        o->setObjectName(c.name);
        o->setProperty("index", c.index);
        // The toolbar is placed by its toolbar area and gets no geometry from the table.
        if (auto *w = qobject_cast<QWidget *>(o); w && c.kind != PoseLayout::Kind::Toolbar) {
            // The table holds window positions; a child stands relative to its parent.
            QPoint origin;
            if (!c.parent.isEmpty())
                if (const PoseLayout::Control *p = PoseLayout::find(c.parent, c.parentIndex))
                    origin = p->rect.topLeft();
            // For example, a parent at (100,50) and a child at (110,60,40,20) put the child at
            // (10,10,40,20) inside its parent.
            w->setGeometry(c.rect.translated(-origin));
        }
        mCreated.append(o);
    }
    // The rows are bound only once all controls exist, because each binding touches eleven
    // controls of the row.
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
    // Panels are sorted by tab index, so the rows are chained in the order the table's tab indices
    // give, whatever their table order.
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
            // The pointer difference gives the entry's table position. This relies on controls()
            // being one contiguous sequence that mCreated mirrors.
            auto *w = qobject_cast<QWidget *>(mCreated[&c - PoseLayout::controls().data()]);
            // Controls without Tab focus, such as those made with NoFocus above, are left out of
            // the chain.
            if (!w || !(w->focusPolicy() & Qt::TabFocus))
                continue;
            // Every focusable row control follows the one before it. This also links the last
            // control of one row to the first of the next.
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
    // toggled also fires on program writes; setLockCB marks those with mStopTorqueChange around
    // its setChecked call.
    connect(mLockCB[i], &QCheckBox::toggled, this, [this, i] { LockCB_Action(i); });
    mAdjEF[i]->mouseWheel = [this, i](int, int, int dx, int dy) { AdjEF_MouseWheel(i, dx, dy); };
    mRotEF[i]->mouseWheel = [this, i](int, int, int dx, int dy) { RotEF_MouseWheel(i, dx, dy); };
    // textChanged fires for setText as well, so the writes in setRotEF run RotEF_TextChange. When
    // the text is unchanged, setRotEF calls it directly.
    connect(mRotEF[i], &QLineEdit::textChanged, this, [this, i] { RotEF_TextChange(i); });
    mRotEF[i]->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(mRotEF[i], &QWidget::customContextMenuRequested, this, [this, i] { RotEF_ConstructContextualMenu(i); });
    mRelaEF[i]->mouseWheel = [this, i](int, int, int dx, int dy) { RelaEF_MouseWheel(i, dx, dy); };
    connect(mRelaEF[i], &QLineEdit::textChanged, this, [this, i] { RelaEF_TextChange(i); });
    connect(mTorqEF[i], &QLineEdit::textChanged, this, [this, i] { TorqEF_TextChange(i); });
    connect(mServoRS[i], &RoundSlider::valueChanged, this, [this, i](float v) { ServoRS_valueChanged(i, v); });
    // The filter routes wheel events over the slider to eventFilter, which turns them into
    // ServoRS_MouseWheel steps.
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
        // The row of the coefficient in force carries the mark, as in the teaching-time
        // menu: "0" at first, then whatever the field holds.
        auto *marks = new QActionGroup(menu);
        // At most one row is marked, and none may be, for instance when the field holds a value no
        // row lists.
        marks->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        for (int m = 0; m < int(rows.size()); ++m) {
            QAction *a = menu->addAction(QString::fromLatin1(rows[m]));
            // The row index m is what AdjBB_Action receives: 0 for "-10", 6 for "0", 12 for "+10".
            a->setData(m);
            a->setCheckable(true);
            marks->addAction(a);
            connect(a, &QAction::triggered, this, [this, i, m] { AdjBB_Action(i, m); });
        }
        markCoefficientRow(i);
        // Any change of the coefficient field moves the mark along with it.
        connect(mAdjEF[i], &QLineEdit::textChanged, this, [this, i] { markCoefficientRow(i); });
        mZeroOV[i]->setToolTip(LocalizeModule::kGoHome());
    }

    // Every servo's three views are filled from its current position at once, so they agree
    // with CMDModule::gSv before the first history entry is made.
    // The knee link stays out of this: the views show the positions as they are.
    mShowingPositions = true;
    // The fill runs with mStopAngle set, and it is cleared right after the loop, as in DoGoHome.
    mStopAngle = true;
    for (int i = 0; i < kServos; ++i) {
        mRotEF[i]->setText(CMDModule::gSv[i]->Ds());
        // The text may already read the position while the other views do not.
        ChangeServoValue(i, CMDModule::gSv[i]->Dv(), 0);
        DoSetAngleFieldColor(i, CMDModule::gSv[i]->Dv());
    }
    mStopAngle = false;
    mShowingPositions = false;
    // This cancels any angle request the fill may have started, so opening sends nothing to the
    // board.
    if (mSliderTimer)
        mSliderTimer->stop();

    for (int k = 0; k < 4; ++k) {
        QComboBox *pm = mTeachPM[k];
        // The slots are filled without emitting index changes.
        QSignalBlocker block(pm);
        pm->clear();
        for (int s = 0; s < PreferModule::kPresetSlots; ++s)
            pm->addItem(QString::fromUtf8(PreferModule::gTeachingPrisetName[k][s]));
        pm->setCurrentIndex(0);
    }
    for (int k = 0; k < 4; ++k) {
        // Each kind's slot 0 is shown once by hand before the signal is connected, so later
        // selections go through the signal.
        TeachPM_Change(k);
        connect(mTeachPM[k], &QComboBox::currentIndexChanged, this, [this, k] { TeachPM_Change(k); });
        connect(mApplyCB[k], &MyPicBtnClass::Action, this, [this, k] { ApplyCB_Action(k); });
        connect(mSaveCB[k], &MyPicBtnClass::Action, this, [this, k] { SaveCB_Action(k); });
        mTeachLV[k]->installEventFilter(this);
        mTeachLV[k]->setCursor(Qt::PointingHandCursor);
        // Each label is fitted against the vertical position of its kind arrow.
        fitKindLabel(mTeachLV[k], mPopupArrow[k]->y());
    }

    QMenu *duration = mTeachingDurationBB->menu();
    // These are the teaching durations in seconds. Row 2 ("5") starts marked, matching the
    // button's initial caption, and TeachingDurationBB_Action moves the mark later.
    static const std::array<int, 7> seconds{2, 3, 5, 7, 10, 12, 15};
    for (int r = 0; r < int(seconds.size()); ++r) {
        QAction *a = duration->addAction(QString::number(seconds[r]));
        a->setCheckable(true);
        a->setChecked(r == 2);
        connect(a, &QAction::triggered, this, [this, r] { TeachingDurationBB_Action(r); });
    }
    // The caption comes from the stored preference. TeachingDurationBB_Action reads it back with
    // leadingInt and writes the preferences only when the number differs.
    mTeachingDurationBB->setText(QString::number(PreferModule::gTeachingTime));

    mUndoRedoBtn[0]->setToolTip(LocalizeModule::kGoBack());
    mUndoRedoBtn[1]->setToolTip(LocalizeModule::kGoForward());

    // Toolbar
    mNewItem = mPtb->NewItem;
    // ButtonEnableDisable and Event_Open use these pointers, so they must be set before the
    // constructor reaches Event_Open.
    mOverItem = mPtb->OverItem;
    mTorqueOnItem = mPtb->TorqueOnItem;
    mTorqueOffItem = mPtb->TorqueOffItem;
    mHomeItem = mPtb->GoHomeItem;
    mReadPosItem = mPtb->ReadPosItem;
    mTeachItem = mPtb->TeachingItem;
    mOnlineItem = mPtb->OnlineItem;

    // Robot picture with its legend.
    Resources::Picture base = Resources::servolargeBase();
    // Without a base picture, the image takes the canvas size and stays white apart from the
    // legend.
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
