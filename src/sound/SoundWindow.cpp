/*
 * The SOUND window has three groups. The first plays a sound on the board: the start and duration
 * texts become block counts. Item "0" of the number menu sends a direct play frame through
 * ControllerWindow; any other number builds a small program that is compiled and executed, and the
 * board is first brought online and polled with WaitOnlineTimer. The second speaks the text field
 * through the shared Speech engine, or records it into an AIFF file that is converted into a board
 * sound file. The third loads a file into ClipPlayer by Select or by a drop, edits it through the
 * mMv clipboard and converts the edited clip. mConverting makes a press during a running
 * conversion do nothing.
 */
#include "sound/SoundWindow.h"

#include "app/FileTypes1.h"
#include "app/LocalizeModule.h"
#include "app/MenuBar1.h"
#include "board/CMDModule.h"
#include "board/ControllerWindow.h"
#include "compiler/ProgClass.h"
#include "platform/Speech.h"
#include "platform/Ui.h"
#include "robotdata/QKModule.h"
#include "sound/ClipPlayer.h"
#include "sound/SoundModule.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QProgressDialog>
#include <QStyleOptionComboBox>
#include <QStyleOptionMenuItem>
#include <QStylePainter>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

// Cleared by the destructor, and being a QPointer it is also null once the window has been
// deleted, so instance() then builds a new one.
QPointer<SoundWindow> SoundWindow::sInstance;

namespace {

// A pop-up menu that ends a name too long for its box with "...", so the voice shown is
// never cut off in the middle of a letter; the full name is its tool tip.
class ElidingComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    // The label is drawn with the elided text in place of the full name.
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        option.currentText = shownText(option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
    // A name the closed box cannot show whole is shown whole as its tip.
    bool event(QEvent *e) override
    {
        // The tip is set to empty when the whole name fits, so no tip appears for it.
        if (e->type() == QEvent::ToolTip) {
            QStyleOptionComboBox option;
            initStyleOption(&option);
            const QString shown = shownText(option);
            setToolTip(shown == option.currentText ? QString() : option.currentText);
        }
        return QComboBox::event(e);
    }

private:
    QString shownText(const QStyleOptionComboBox &option) const
    {
        // The width of the edit field, not of the whole box, decides where the name is cut.
        const QRect text = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        return fontMetrics().elidedText(option.currentText, Qt::ElideRight, text.width());
    }

public:
    // The open list is as wide as its longest name, measured with the list's own font, so
    // that every name is read whole there; the box itself keeps its width.
    void showPopup() override
    {
        QAbstractItemView *list = view();
        const QFontMetrics metrics(list->font());
        QStyle *style = list->style();
        int widest = 0;
        // Each name is measured both as a menu row and as a list row, because the style may draw
        // the pop-up either way. The widest result wins.
        for (int i = 0; i < count(); ++i) {
            const QString name = itemText(i);
            const int text = metrics.horizontalAdvance(name);
            // Drawn as a menu row (the list of a menu-like pop-up) or as a list row.
            QStyleOptionMenuItem row;
            row.initFrom(list);
            row.font = list->font();
            row.text = name;
            row.menuItemType = QStyleOptionMenuItem::Normal;
            row.checkType = QStyleOptionMenuItem::NonExclusive;
            row.maxIconWidth = list->iconSize().width() + 4;
            const QSize asMenu = style->sizeFromContents(QStyle::CT_MenuItem, &row, QSize(text, metrics.height()), list);
            const int asList = text + 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
            widest = std::max({widest, asMenu.width(), asList});
        }
        // Room is added for the frame and a 4-pixel margin. A scroll bar's width is added only
        // when there are more items than maxVisibleItems, which is when the list scrolls.
        int width = widest + 2 * list->frameWidth() + 4;
        if (count() > maxVisibleItems())
            width += style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
        // Only the pop-up's minimum width grows, so the closed box keeps its width.
        list->setMinimumWidth(width);
        QComboBox::showPopup();
    }
};

} // namespace

namespace {

// BlockCount multiplies seconds by this and rounds down: 1 second gives 21 blocks, and 2.5 seconds
// gives 53.
constexpr double kBlocksPerSecond = 21.484;
constexpr int kContentWidth = 375;
constexpr int kContentHeight = 360;
// RecordText cuts a recording's text to this many characters.
constexpr int kRecordTextMax = 251;
constexpr int kNameMaxBytes = 255;
// The largest count that six hex digits can hold. PlayFrame clamps to it.
constexpr int32_t kFrameFieldMax = 0xFFFFFF;

// Both stay empty until setDialogs, and while empty the standard file dialogs are used.
SoundWindow::OpenDialog gOpenDialog;
SoundWindow::SaveDialog gSaveDialog;

QFont systemFont()
{
    QFont f = QApplication::font();
    f.setPixelSize(11);
    return f;
}

// A control inside a group box, placed at window coordinates.
template <typename W>
W *place(W *w, QWidget *container, int left, int top, int width, int height)
{
    // Coordinates are given in window terms, so a child of a group box is shifted by the group
    // box's position. Example: a label at (25, 37) in GroupBox1 at (15, 10) lands at (10, 27). The
    // content widget itself counts as the origin.
    const QPoint origin = container->parentWidget() && container->objectName() != QLatin1String("content")
                              ? container->geometry().topLeft()
                              : QPoint();
    w->setGeometry(left - origin.x(), top - origin.y(), width, height);
    w->setFont(systemFont());
    return w;
}

QLabel *label(const QString &name, const QString &text, Qt::Alignment align, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

QPushButton *bevel(const QString &name, const QString &text, QWidget *parent, bool enabled = true)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);
    b->setEnabled(enabled);
    return b;
}

QGroupBox *group(const QString &name, const QString &title, QWidget *parent)
{
    auto *g = new QGroupBox(title, parent);
    g->setObjectName(name);
    g->setFont(systemFont());
    return g;
}

// The leading decimal number of a time text: [blanks][sign]digits[.digits]; 0 without one.
double leadingNumber(const QString &text)
{
    // Examples: "  2.5s" gives 2.5, ".5" gives 0.5, "-3" gives -3, and "abc" gives 0.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(\\d+(\\.\\d*)?|\\.\\d+))"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return 0.0;
    bool ok = false;
    const double v = m.captured(1).toDouble(&ok);
    // A digit string too long for a double turns infinite and counts as 0.
    return ok && std::isfinite(v) ? v : 0.0;
}

int32_t saturate(double v)
{
    // NaN is the only value not equal to itself.
    if (!(v == v))
        return 0;
    // Out-of-range values saturate at the int32 limits instead of overflowing the cast.
    if (v >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (v <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

QString tenthsText(double v)
{
    // One decimal with ".0" dropped: 2.0 gives "2" and 1.3000000000000003 gives "1.3". A tiny
    // negative such as -0.04 gives "-0.0", then "-0", which becomes "0".
    QString s = QString::number(v, 'f', 1);
    if (s.endsWith(QLatin1String(".0")))
        s.chop(2);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

// The UTF-8 bytes of a name cut at a character boundary so that it fits maxBytes.
QString fitBytes(const QString &name, int maxBytes)
{
    QString out = name;
    // Characters are chopped from the end until the UTF-8 bytes fit. If a low surrogate was
    // chopped, its high surrogate goes too, so no half character is left.
    while (out.toUtf8().size() > maxBytes) {
        out.chop(1);
        if (!out.isEmpty() && out.back().isHighSurrogate())
            out.chop(1);
    }
    return out;
}

} // namespace

// ---- up-down arrows ----

UpDownArrows::UpDownArrows(QWidget *parent) : QWidget(parent)
{
    // Neither the widget nor its buttons take keyboard focus.
    setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (bool isUp : {true, false}) {
        auto *b = new QToolButton(this);
        b->setObjectName(isUp ? QStringLiteral("up") : QStringLiteral("down"));
        b->setArrowType(isUp ? Qt::UpArrow : Qt::DownArrow);
        b->setFocusPolicy(Qt::NoFocus);
        // With Ignored size policies, the two buttons split the widget's height whatever their
        // size hints are.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        layout->addWidget(b);
        // A click on the upper button emits up, and a click on the lower button emits down.
        connect(b, &QToolButton::clicked, this, isUp ? &UpDownArrows::up : &UpDownArrows::down);
    }
}

// ---- the window ----

SoundWindow *SoundWindow::instance()
{
    // A new window is shown at once. An existing one is returned as it is.
    if (!sInstance) {
        sInstance = new SoundWindow;
        sInstance->show();
    }
    return sInstance;
}

SoundWindow::SoundWindow()
{
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    // The Open events run once every control exists.
    Event_Open();
    fnumPM_Open();
    DoTimeChange(0);
    DoTimeChange(1);
    setAcceptDrops(true);  // the sound-file group takes dropped files (see dropEvent)
}

SoundWindow::~SoundWindow()
{
    // The pointer is cleared only if it still names this window.
    if (sInstance == this)
        sInstance = nullptr;
}

void SoundWindow::setDialogs(OpenDialog open, SaveDialog save)
{
    gOpenDialog = std::move(open);
    gSaveDialog = std::move(save);
}

void SoundWindow::Layout()
{
    setObjectName(QStringLiteral("SoundWindow"));
    setWindowTitle(QStringLiteral("SOUND"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint);
    // The shared menu bar is installed. The window's fixed height adds the menu bar's height for
    // the content's width.
    MenuBar1::instance()->installOn(menuBar());
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("content"));
    content->setFixedSize(kContentWidth, kContentHeight);
    setCentralWidget(content);
    setFixedSize(kContentWidth, kContentHeight + menuBar()->heightForWidth(kContentWidth));
}

void SoundWindow::CreateControls()
{
    QWidget *content = centralWidget();
    const Qt::Alignment right = Qt::AlignRight;
    const Qt::Alignment left = Qt::AlignLeft;

    // ---- play on the board ----
    mGroupBox1 = place(group("GroupBox1", LocalizeModule::kPlaySoundfileinTQMB(), content), content, 15, 10, 340, 90);
    QWidget *g1 = mGroupBox1;
    mLabel1 = place(label("Label1", QStringLiteral("No.: "), right, g1), g1, 25, 37, 30, 20);
    mFnumPM = place(new QComboBox(g1), g1, 55, 34, 60, 22);
    mFnumPM->setObjectName(QStringLiteral("fnumPM"));
    // "0" is item 0, which playBB_Action treats as a direct play on the board.
    mFnumPM->addItem(QStringLiteral("0"));
    mPlayBB = place(bevel("playBB", LocalizeModule::kPlay(), g1), g1, 27, 64, 80, 22);
    mLabel2 = place(label("Label2", LocalizeModule::kStartS(), right, g1), g1, 114, 37, 50, 20);
    mTimeLV[0] = place(label("timeLV0", LocalizeModule::kByou(), left, g1), g1, 274, 37, 75, 20);
    mTimeLV[1] = place(label("timeLV1", LocalizeModule::kByou(), left, g1), g1, 274, 67, 75, 20);
    mLabel5 = place(label("Label5", LocalizeModule::kDurationS(), right, g1), g1, 114, 67, 50, 20);
    for (int i = 0; i < 2; ++i) {
        // Editable boxes preset with 0 to 20 seconds. Typed text is neither completed nor added to
        // the list.
        auto *box = place(new QComboBox(g1), g1, 168, i == 0 ? 35 : 65, 80, 20);
        box->setObjectName(QStringLiteral("timePM%1").arg(i));
        box->setEditable(true);
        box->setCompleter(nullptr);
        box->setInsertPolicy(QComboBox::NoInsert);
        for (int n = 0; n <= 20; ++n)
            box->addItem(QString::number(n));
        box->setCurrentIndex(0);
        mTimePM[size_t(i)] = box;
        auto *arrows = place(new UpDownArrows(g1), g1, 254, i == 0 ? 35 : 64, 13, 23);
        arrows->setObjectName(QStringLiteral("timeUD%1").arg(i));
        mTimeUD[size_t(i)] = arrows;
    }

    // ---- text to sound ----
    mTextToSoundGB = place(group("TextToSoundGB", LocalizeModule::kTextToSound(), content), content, 15, 111, 340, 120);
    QWidget *g2 = mTextToSoundGB;
    mSoundEF = place(new QPlainTextEdit(g2), g2, 28, 135, 310, 50);
    mSoundEF->setObjectName(QStringLiteral("soundEF"));
    mSoundEF->setTabChangesFocus(true);
    mSoundEF->setStyleSheet(QStringLiteral("QPlainTextEdit { color: #000000; background: #FFFFFF; }"));
    // Record and Speech start disabled until the field holds text. Convert, Cut, Copy and Paste
    // start disabled until a file is loaded.
    mRecordBB = place(bevel("recordBB", LocalizeModule::kRecord(), g2, false), g2, 268, 194, 70, 22);
    mVoicePM = place(new ElidingComboBox(g2), g2, 30, 194, 140, 20);
    mVoicePM->setObjectName(QStringLiteral("voicePM"));
    mSpeechBB = place(bevel("speechBB", LocalizeModule::kSpeech(), g2, false), g2, 182, 194, 70, 22);

    // ---- sound file ----
    mGroupBox3 = place(group("GroupBox3", LocalizeModule::kPlaySoundAndConvert(), content), content, 15, 240, 340, 105);
    QWidget *g3 = mGroupBox3;
    mSelectBB = place(bevel("selectBB", LocalizeModule::kSelect(), g3), g3, 264, 279, 70, 22);
    mSoundMP = place(new ClipPlayer(g3), g3, 32, 282, 220, 16);
    mSoundMP->setObjectName(QStringLiteral("soundMP"));
    mConvertBB = place(bevel("convertBB", LocalizeModule::kConvertToVortabinWAV(), g3, false), g3, 175, 310, 160, 22);
    mFnameLV = place(label("fnameLV", QStringLiteral("not selected"), left, g3), g3, 30, 263, 146, 18);
    mCutBB = place(bevel("cutBB", LocalizeModule::kCut(), g3, false), g3, 33, 312, 40, 18);
    mCopyBB = place(bevel("copyBB", LocalizeModule::kCopy(), g3, false), g3, 75, 312, 40, 18);
    mPasteBB = place(bevel("pasteBB", LocalizeModule::kPaste(), g3, false), g3, 117, 312, 50, 18);

    // Single-shot: WaitOnlineTimer_Action restarts it only while the wait goes on.
    mWaitOnlineTimer = new QTimer(this);
    mWaitOnlineTimer->setObjectName(QStringLiteral("WaitOnlineTimer"));
    mWaitOnlineTimer->setInterval(kWaitOnlinePeriodMs);
    mWaitOnlineTimer->setSingleShot(true);

    // ---- events ----
    connect(mPlayBB, &QPushButton::clicked, this, &SoundWindow::playBB_Action);
    for (int i = 0; i < 2; ++i) {
        // Both typing and picking an item refresh that row's block count.
        connect(mTimePM[size_t(i)], &QComboBox::editTextChanged, this, [this, i] { DoTimeChange(i); });
        connect(mTimePM[size_t(i)], &QComboBox::activated, this, [this, i] { DoTimeChange(i); });
        connect(mTimeUD[size_t(i)], &UpDownArrows::down, this, [this, i] { timeUD_Down(i); });
        connect(mTimeUD[size_t(i)], &UpDownArrows::up, this, [this, i] { timeUD_Up(i); });
    }
    connect(mSoundEF, &QPlainTextEdit::textChanged, this, &SoundWindow::soundEF_TextChange);
    connect(mRecordBB, &QPushButton::clicked, this, &SoundWindow::recordBB_Action);
    connect(mVoicePM, &QComboBox::currentIndexChanged, this, &SoundWindow::voicePM_Change);
    connect(mSpeechBB, &QPushButton::clicked, this, &SoundWindow::speechBB_Action);
    connect(mSelectBB, &QPushButton::clicked, this, &SoundWindow::selectBB_Action);
    connect(mConvertBB, &QPushButton::clicked, this, &SoundWindow::convertBB_Action);
    connect(mCutBB, &QPushButton::clicked, this, &SoundWindow::cutBB_Action);
    connect(mCopyBB, &QPushButton::clicked, this, &SoundWindow::copyBB_Action);
    connect(mPasteBB, &QPushButton::clicked, this, &SoundWindow::pasteBB_Action);
    connect(mWaitOnlineTimer, &QTimer::timeout, this, &SoundWindow::WaitOnlineTimer_Action);
}

// ---- play on the board ----

int32_t SoundWindow::BlockCount(const QString &timeText)
{
    // Examples: "3" gives floor(64.452), which is 64, and "-1" gives -22. PlayFrame clamps a
    // negative count to 0.
    return saturate(std::floor(leadingNumber(timeText) * kBlocksPerSecond));
}

QString SoundWindow::StepTime(const QString &timeText, bool up)
{
    // Arrows beyond a day of sound would only build times the board cannot hold.
    constexpr double kMaxSeconds = 99957000.0;
    // The text is rounded down to tenths and then stepped by 0.1. Example: "1.25" up gives 1.2 +
    // 0.1, shown as "1.3", and "0.05" down gives -0.1, which is raised to 0.
    double v = std::floor(leadingNumber(timeText) * 10.0) / 10.0;
    v = up ? std::min(v + 0.1, kMaxSeconds) : v - 0.1;
    if (v < 0)
        v = 0;
    return tenthsText(v);
}

QByteArray SoundWindow::PlayFrame(int32_t startBlocks, int32_t durationBlocks)
{
    // A count outside the six-digit field would shift the frame's bytes; the board gets
    // the nearest count it can read instead.
    const auto field = [](int32_t n) {
        return CMDModule::FormatHEXStr(std::clamp(n, 0, kFrameFieldMax), "000000");
    };
    // The frame: "*C01PL", then "0", then the start and duration as six hex digits each, then
    // gCrlf.
    return QByteArray("*C01PL") + "0" + field(startBlocks) + field(durationBlocks) + QKModule::gCrlf;
}

QString SoundWindow::PlayProgram(const QString &fileNumber, int32_t startBlocks, int32_t durationBlocks)
{
    // Each count is split into its low and high 16 bits, written in decimal. Example: 70000 gives
    // V1=4464 and V2=1, since 70000 = 65536 + 4464.
    const auto lo = [](int32_t n) { return QString::number(uint64_t(int64_t(n)) & 0xFFFF); };
    const auto hi = [](int32_t n) { return QString::number((uint64_t(int64_t(n)) >> 16) & 0xFFFF); };
    const QString crlf = QString::fromLatin1(QKModule::gCrlf);
    // The program sets V0 to V4 to the file number and the split counts, then runs SOUND and
    // WAIT(100).
    return QStringLiteral("V0=") + fileNumber + crlf + QStringLiteral("V1=") + lo(startBlocks) + crlf
           + QStringLiteral("V2=") + hi(startBlocks) + crlf + QStringLiteral("V3=") + lo(durationBlocks) + crlf
           + QStringLiteral("V4=") + hi(durationBlocks) + crlf + QStringLiteral("SOUND") + crlf
           + QStringLiteral("WAIT(100)") + crlf;
}

void SoundWindow::fnumPM_Open()
{
    // Items 1 and onwards read 6 to 63, so any row above 0 plays a numbered file through a
    // program.
    for (int n = 6; n <= 63; ++n)
        mFnumPM->addItem(QString::number(n));
}

void SoundWindow::DoTimeChange(int32_t index)
{
    // The duration label adds kKan to the unit. The block count follows in parentheses.
    const int32_t n = BlockCount(timePM(index)->currentText());
    QString unit = LocalizeModule::kByou();
    if (index == 1)
        unit += LocalizeModule::kKan();
    timeLV(index)->setText(unit + QStringLiteral(" (") + QString::number(n) + QStringLiteral(")"));
}

void SoundWindow::timeUD_Down(int32_t index)
{
    // The stepped text replaces the box's edit text and is relabelled straight away.
    timePM(index)->setEditText(StepTime(timePM(index)->currentText(), false));
    DoTimeChange(index);
}

void SoundWindow::timeUD_Up(int32_t index)
{
    timePM(index)->setEditText(StepTime(timePM(index)->currentText(), true));
    DoTimeChange(index);
}

void SoundWindow::playBB_Action()
{
    const int row = mFnumPM->currentIndex();
    const int32_t start = BlockCount(timePM(0)->currentText());
    const int32_t duration = BlockCount(timePM(1)->currentText());
    // Row 0, or -1 when nothing is selected, sends the frame directly instead of a program.
    if (row <= 0) {
        ControllerWindow *cw = ControllerWindow::instance();
        cw->userAction();  // a port that will not open is told again at each press
        cw->Cmd_PlaySound(PlayFrame(start, duration));
        return;
    }
    // The program is kept in a member so that DoExecute can run it again once the board is online.
    mSoundPlayCode = PlayProgram(mFnumPM->currentText(), start, duration);
    DoExecute();
}

void SoundWindow::DoExecute()
{
    if (mSoundPlayCode.isEmpty())
        return;
    ControllerWindow *cw = ControllerWindow::instance();
    // While ControllerWindow::mRequest is nonzero, nothing is sent and nothing is said.
    if (cw->mRequest != 0)
        return;
    // Neither flag is set: speed and board info are preset, online mode is requested and the timer
    // starts polling. WaitOnlineTimer_Action calls DoExecute again when the wait step says Run.
    if (!CMDModule::gServoInited && !CMDModule::gOnlineInited) {
        CMDModule::gSpeed = 0;
        QKModule::gTQMBInfo = "dummy";
        cw->Cmd_Online(true);
        mWaitOnlineCount = 0;
        mWaitOnlineTimer->start();
        return;
    }
    // Clearing the flag means that, while gServoInited is still false, the next press goes through
    // the online wait again.
    CMDModule::gOnlineInited = false;
    // The value userAction returns is handed to reportFailedAction when the connection check
    // fails.
    const uint64_t told = cw->userAction();
    if (cw->CheckConnect()) {
        ProgClass prog;
        prog.CompileExecute(mSoundPlayCode);
        cw->Cmd_Execute(prog);
    } else {
        cw->reportFailedAction(told, this);
    }
}

void SoundWindow::WaitOnlineTimer_Action()
{
    ++mWaitOnlineCount;
    // Overdue once the ticks counted, times the interval, pass kWaitOnlineLimitMs.
    // ControllerWindow decides the next step from that and from gOnlineInited.
    const bool overdue = int64_t(mWaitOnlineTimer->interval()) * mWaitOnlineCount > kWaitOnlineLimitMs;
    switch (ControllerWindow::instance()->onlineWaitStep(CMDModule::gOnlineInited, overdue)) {
    case ControllerWindow::OnlineWait::Run:
        DoExecute();
        return;
    case ControllerWindow::OnlineWait::GiveUp:
        Platform::message(LocalizeModule::kConnectError(), this);
        return;
    case ControllerWindow::OnlineWait::LinkGaveUp:
        return;
    case ControllerWindow::OnlineWait::KeepWaiting:
        mWaitOnlineTimer->start();
        return;
    }
}

// ---- text to sound ----

void SoundWindow::Event_Open()
{
    ms = Speech::shared();
    const QList<Speech::Voice> voices = ms->voices();
    // The menu shows the voice the program speaks with (the pose editor's too); it changes
    // only when the user picks another.
    const QSignalBlocker block(mVoicePM);
    for (const Speech::Voice &v : voices)
        mVoicePM->addItem(v.name, v.identifier);
    // findData gives -1 when the engine's voice is not listed, which leaves the menu with no
    // selection.
    mVoicePM->setCurrentIndex(mVoicePM->findData(ms->voice()));
    mVoicePM->setToolTip(mVoicePM->currentText());
    // Without the speech engine the voice menu stays empty and Speech and Record cannot
    // work: the reason is told once a run, as the window first opens.
    static bool toldUnavailable = false;
    QString reason;
    if (!toldUnavailable && !ms->available(&reason)) {
        toldUnavailable = true;
        // Deferred to the event loop so the message comes after construction, parented to this
        // window.
        QTimer::singleShot(0, this, [this, reason] { Platform::message(reason, this); });
    }
}

void SoundWindow::soundEF_TextChange()
{
    const bool e = !mSoundEF->toPlainText().isEmpty();
    mSpeechBB->setEnabled(e);
    mRecordBB->setEnabled(e);
}

void SoundWindow::voicePM_Change()
{
    // The index is -1 when the menu is empty, and then no voice is set.
    if (mVoicePM->currentIndex() >= 0 && ms)
        ms->setVoice(mVoicePM->currentData().toString());
    mVoicePM->setToolTip(mVoicePM->currentText());
}

QString SoundWindow::fieldText() const
{
    // selectedText marks line breaks with U+2029, which becomes '\n'. A selection is preferred;
    // otherwise the whole text is used.
    QString text = mSoundEF->textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text.isEmpty() ? mSoundEF->toPlainText() : text;
}

void SoundWindow::speechBB_Action()
{
    // A press while the engine is already speaking is ignored.
    if (!ms || ms->isSpeaking())
        return;
    QString error;
    if (!ms->speak(fieldText(), &error))
        Platform::message(error, this);
}

QString SoundWindow::RecordText(const QString &text)
{
    QString t = text;
    // Line breaks become blanks, and a final '.' is dropped before and after trimming. Example:
    // "Hi. \n" becomes "Hi.  ", then "Hi.", then "Hi".
    t.replace(QLatin1String("\r\n"), QLatin1String(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    t = t.trimmed();
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t.left(kRecordTextMax);
}

QString SoundWindow::ProposedName(const QString &recordText)
{
    QString name;
    // Slashes, backslashes and control characters become '_', so the proposal stays a single file
    // name.
    for (const QChar c : recordText)
        name += (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
                    ? QLatin1Char('_')
                    : c;
    // 255 - 7 bytes leaves room for "SCR.txt", so the proposed name fits 255 bytes.
    return fitBytes(name, kNameMaxBytes - 7) + QStringLiteral("SCR.txt");
}

SoundWindow::RecordFiles SoundWindow::RecordFilesFor(const QString &chosenPath)
{
    RecordFiles files;
    const QFileInfo chosen(chosenPath);
    const QString name = chosen.fileName();
    QString base = name;
    // Example: "HelloSCR.txt" gives base "Hello", with "Hello.aif" for the speech and
    // "HelloSCR.wav" for the converted sound. Every ".wav" in the base is removed.
    if (base.endsWith(QStringLiteral("SCR.txt"), Qt::CaseInsensitive))
        base.chop(7);
    base.remove(QStringLiteral(".wav"), Qt::CaseInsensitive);
    // Only the chosen file's own name is used, so nothing can lead out of its folder.
    const QDir folder = chosen.absoluteDir();
    files.scrTxt = folder.filePath(name);
    files.aif = folder.filePath(base + QStringLiteral(".aif"));
    // These fallbacks keep the speech file and the converted sound from ever having the chosen
    // file's own path.
    if (files.aif == files.scrTxt)
        files.aif = folder.filePath(base + QStringLiteral("-speech.aif"));
    files.scrWav = folder.filePath(base + QStringLiteral("SCR.wav"));
    if (files.scrWav == files.scrTxt)
        files.scrWav = folder.filePath(base + QStringLiteral("SCR-temp.wav"));
    // The longest name built from base, with "SCR-temp.wav", must fit 255 bytes. An empty name is
    // refused too.
    files.ok = !name.isEmpty() && (base + QStringLiteral("SCR-temp.wav")).toUtf8().size() <= kNameMaxBytes;
    return files;
}

void SoundWindow::recordBB_Action()
{
    // A press during a running conversion, or without the speech engine, does nothing.
    if (mConverting || !ms)
        return;
    const QString text = RecordText(fieldText());
    const QString proposed = ProposedName(text);
    QString chosen;
    if (gSaveDialog)
        chosen = gSaveDialog(proposed);
    else
        chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Save the board sound file"),
                                              QDir(QKModule::TransferDataFolder()).filePath(proposed),
                                              QStringLiteral("Board sound files (*SCR.txt);;All files (*)"));
    if (chosen.isEmpty())
        return;
    // Checked after the save dialog: no recording is made while the engine is speaking.
    if (ms->isSpeaking())
        return;
    const RecordFiles files = RecordFilesFor(chosen);
    if (!files.ok) {
        Platform::message(QStringLiteral("The name \"%1\" is too long for the sound files of a recording.")
                              .arg(QFileInfo(chosen).fileName()),
                          this);
        return;
    }
    // ConvertToQkWAV can show message boxes. If the window is closed and deleted meanwhile, self
    // turns null and no member is touched after it.
    QPointer<SoundWindow> self(this);
    mConverting = true;
    QString error;
    if (!ms->speakToFile(text, files.aif, &error)) {
        mConverting = false;
        Platform::message(error, this);
        return;
    }
    // An old file at that path is removed, so finishConversion's existence check sees only this
    // conversion's output.
    if (QFile::exists(files.scrWav))
        QFile::remove(files.scrWav);
    // The result is not checked here: finishConversion tells from the written file whether the
    // conversion succeeded.
    SoundModule::ConvertToQkWAV(files.aif, files.scrWav, nullptr);
    if (!self)
        return;
    if (finishConversion(files.scrWav, files.scrTxt))
        Platform::message(QStringLiteral("The board sound file was saved as \"%1\"; the speech is kept in \"%2\".")
                              .arg(QDir::toNativeSeparators(files.scrTxt), QFileInfo(files.aif).fileName()),
                          this);
    mConverting = false;
}

// ---- sound file ----

void SoundWindow::DoSetPlayFile(const QString &path)
{
    SoundFile::Error error;
    bool enabled = false;
    SoundFile::Clip clip;
    // hasSound is checked before the decode, and both report into one error, which the message
    // below shows.
    if (SoundFile::hasSound(path, &error) && readWithProgress(path, clip, &error)) {
        mPlayFile = path;
        mSoundMP->setClip(std::move(clip));
        mFnameLV->setText(QFileInfo(path).fileName());
        enabled = true;
    } else {
        mPlayFile.clear();
        mSoundMP->setClip(std::nullopt);
        mFnameLV->setText(QStringLiteral("not selected"));
    }
    // The four buttons follow whether a clip is now loaded.
    mConvertBB->setEnabled(enabled);
    mCutBB->setEnabled(enabled);
    mCopyBB->setEnabled(enabled);
    mPasteBB->setEnabled(enabled);
    // By now a failed load has also cleared the previous clip and file name.
    if (!enabled)
        Platform::message(QStringLiteral("\"%1\" holds no sound that can be played: %2")
                              .arg(QFileInfo(path).fileName(), error.text),
                          this);
}

bool SoundWindow::readWithProgress(const QString &path, SoundFile::Clip &clip, SoundFile::Error *error)
{
    // A long file takes a while to decode: a progress window appears after half a second
    // and lets the user stop; the window keeps answering meanwhile.
    QProgressDialog progress(QStringLiteral("Reading \"%1\"...").arg(QFileInfo(path).fileName()),
                             LocalizeModule::kCancel(), 0, 1000, this);
    // Window-modal: only this window is blocked while reading.
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // Without auto close and auto reset, the dialog neither vanishes nor resets when the value
    // reaches its maximum; only close() ends it.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // The callback gets the progress as a fraction, scales it to 0 to 1000, and answers false once
    // the user has pressed Cancel.
    const bool ok = SoundFile::read(path, clip, error, [&progress](double done) {
        progress.setValue(int(done * 1000));
        return !progress.wasCanceled();
    });
    progress.close();
    return ok;
}

void SoundWindow::selectBB_Action()
{
    QString path;
    if (gOpenDialog)
        path = gOpenDialog();
    else
        path = QFileDialog::getOpenFileName(this, QString(), QKModule::TransferDataFolder(),
                                            FileTypes1::pAny.nameFilter());
    if (!path.isEmpty())
        DoSetPlayFile(path);
}

bool SoundWindow::GroupBox3_DropObject(const QList<QUrl> &urls)
{
    // Only the first local file is loaded. Other URLs before it are skipped.
    for (const QUrl &url : urls) {
        if (url.isLocalFile()) {
            DoSetPlayFile(url.toLocalFile());
            return true;
        }
    }
    return false;
}

void SoundWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Only drags over the sound-file group that carry URLs are accepted.
    const QPoint at = mGroupBox3->mapFrom(this, event->position().toPoint());
    if (mGroupBox3->rect().contains(at) && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void SoundWindow::dropEvent(QDropEvent *event)
{
    const QPoint at = mGroupBox3->mapFrom(this, event->position().toPoint());
    if (mGroupBox3->rect().contains(at) && GroupBox3_DropObject(event->mimeData()->urls()))
        event->acceptProposedAction();
}

void SoundWindow::convertBB_Action()
{
    // No conversion when another is running, or when no file is loaded or the loaded file no
    // longer exists.
    if (mConverting || mPlayFile.isEmpty() || !QFileInfo::exists(mPlayFile))
        return;
    const QFileInfo source(mPlayFile);
    const QDir folder = source.absoluteDir();
    const QString base = SoundModule::BaseName(source.fileName());
    // The temporary file must never be the user's own file of that name.
    QString temp = folder.filePath(QStringLiteral("TempSCR.wav"));
    // Example: if the source is itself "TempSCR.wav", the temporary file becomes "TempSCR-1.wav".
    for (int n = 1; QFileInfo(temp) == source; ++n)
        temp = folder.filePath(QStringLiteral("TempSCR-%1.wav").arg(n));
    // An old temporary file is removed, so finishConversion sees only this conversion's output.
    if (QFile::exists(temp))
        QFile::remove(temp);
    mConverting = true;
    QPointer<SoundWindow> self(this);
    // The edited clip from the player is converted, not the file on disk.
    const std::optional<SoundFile::Clip> &movie = mSoundMP->clip();
    SoundModule::ConvertToQkWAV(mPlayFile, temp, movie ? &*movie : nullptr);
    if (!self)
        return;
    // The target sits in the source's folder. Example: "talk.mp3" gives "talkSCR.txt".
    const QString target = folder.filePath(base + QStringLiteral("SCR.txt"));
    if (finishConversion(temp, target))
        Platform::message(
            QStringLiteral("The board sound file was saved as \"%1\".").arg(QDir::toNativeSeparators(target)), this);
    mConverting = false;
}

bool SoundWindow::finishConversion(const QString &written, const QString &target)
{
    if (!QFile::exists(written))
        return false;  // the conversion has told the user why
    // QFile::rename does not replace an existing file, so an existing target is kept and the
    // written file stays under its temporary name.
    if (!QFile::rename(written, target)) {
        Platform::message(QStringLiteral("\"%1\" already exists and was kept; the converted sound is in \"%2\".")
                              .arg(QFileInfo(target).fileName(), QFileInfo(written).fileName()),
                          this);
        return false;
    }
    return true;
}

void SoundWindow::cutBB_Action()
{
    // Cut and Copy both replace mMv. Cut also removes the marked frames from the player's clip.
    mMv = mSoundMP->cut();
}

void SoundWindow::copyBB_Action()
{
    mMv = mSoundMP->copy();
}

void SoundWindow::pasteBB_Action()
{
    // Nothing happens before anything has been cut or copied. A paste the player refuses beeps.
    if (mMv && !mSoundMP->paste(*mMv))
        Platform::beep();
}
