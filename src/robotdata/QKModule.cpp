/*
 * Converts between motion text (tab-separated pose lines) and program text (MOVE( statements),
 * working on bytes with CR LF line ends and its own TAB and CR LF constants. Durations become
 * MOVE( time units (seconds × 2400) through MoveTime, and DurationText turns them back with a
 * read-back check. Data files load as Shift_JIS, or as UTF-8 while Alt is held. The file also
 * makes unique time names and list names and holds the pose editor's servo helpers. The shared
 * state is the window link globals, the hit map gSlps and the last time name; setting home
 * positions writes the preferences and then refreshes the pose window.
 */
#include "robotdata/QKModule.h"

#include "app/Resources.h"
#include "platform/ShiftJis.h"
#include "robotdata/NumberText.h"
#include "robotdata/PreferModule.h"
#include "robotdata/WindowLinks.h"
#include "robotstate/RobotState.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QListView>
#include <QSet>
#include <QStringDecoder>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <limits>

namespace QKModule {

// Left empty here; nothing in this file reads gCrlf or gTab, and the builders below use kCrlf and
// kTab instead.
QByteArray gCrlf;
QByteArray gTab;
QByteArray gTQMBInfo = "NoCheck";

PoseWindowLink *gPw = nullptr;
SetupWindowLink *gSw = nullptr;
MotionWindowLink *gMw = nullptr;
ProgramWindowLink *gCw = nullptr;
StatusWindowLink *gLw = nullptr;

QImage gSlps;
double gLastTotalseconds = 0;

// Asks for the modifier state at the moment of the call, so it works outside any key or mouse
// event.
std::function<bool()> optionKeyDown = [] {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
};

namespace {

// Texts built here always end their lines with CR LF and separate fields with TAB,
// whether or not the command module's start-up step has run yet.
const QByteArray kCrlf("\r\n");
constexpr char kTab = '\t';
// A pose line as MotionFromProgramData writes it ends each of its 28 fields with a tab: index,
// "P", name, 24 servo values and the time.
constexpr int kPoseFields = 28;

// The path is returned even when mkpath could not make the folder.
QString dataFolder(const char *name)
{
    const QString path = PreferModule::AppPrefFolder() + QLatin1Char('/') + QLatin1String(name);
    QDir().mkpath(path);
    return path;
}

// The lines of a text split at CR LF, CR or LF.
QList<QByteArrayView> splitLines(QByteArrayView text)
{
    // CR LF counts as one break. A final break yields a trailing empty line, so "a\r\nb\n" gives
    // "a", "b" and "", and an empty text gives one empty line.
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.append(text.sliced(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    lines.append(text.sliced(start));
    return lines;
}

// n separators give n + 1 fields, and empty text gives one empty field.
QList<QByteArrayView> splitAt(QByteArrayView text, char separator)
{
    QList<QByteArrayView> fields;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == separator) {
            fields.append(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    fields.append(text.sliced(start));
    return fields;
}

// Field n (from 1) of a split line, "" when the line has fewer.
QByteArrayView field(const QList<QByteArrayView> &fields, int n)
{
    return n >= 1 && n <= fields.size() ? fields[n - 1] : QByteArrayView();
}

bool startsWithMove(QByteArrayView line)
{
    // The first five bytes are compared upper-cased, so "move(" matches too.
    return line.size() >= 5 && line.first(5).toByteArray().toUpper() == "MOVE(";
}

QByteArray fourDigits(int64_t n)
{
    // rightJustified pads but never cuts: 7 gives "0007", 12345 stays "12345".
    return QByteArray::number(n).rightJustified(4, '0');
}

QString loadText(const QString &file, QString *error)
{
    // The error is cleared first, so an open failure returns "" with an empty error; only a
    // decoding failure fills it.
    if (error)
        error->clear();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    f.close();

    if (optionKeyDown()) {
        // A stateless decoder reports through hasError() when any byte sequence is not valid
        // UTF-8.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return text;
        if (error)
            *error = QStringLiteral("%1: the text is not UTF-8.").arg(QDir::toNativeSeparators(file));
        return {};
    }
    qsizetype bad = -1;
    // On failure, bad receives the offset that decodeFailure uses to describe the faulty bytes.
    if (std::optional<QString> text = Platform::ShiftJis::decode(bytes, &bad))
        return *text;
    if (error)
        *error = QDir::toNativeSeparators(file) + QStringLiteral(": ")
                 + Platform::ShiftJis::decodeFailure(bytes, bad);
    return {};
}

// Collects the case-folded text of every visible row. Children hang off column 0, so recursion
// uses the column-0 index, and only into expanded tree rows.
void collectNames(const QAbstractItemView *view, const QModelIndex &parent, int column, QSet<QString> &names)
{
    const QAbstractItemModel *model = view->model();
    const auto *tree = qobject_cast<const QTreeView *>(view);
    const auto *table = qobject_cast<const QTableView *>(view);
    const auto *list = qobject_cast<const QListView *>(view);
    const int rows = model->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        if ((tree && tree->isRowHidden(row, parent)) || (table && table->isRowHidden(row))
            || (list && list->isRowHidden(row)))
            continue;
        names.insert(model->index(row, column, parent).data(Qt::DisplayRole).toString().toCaseFolded());
        const QModelIndex first = model->index(row, 0, parent);
        if (tree && tree->isExpanded(first))
            collectNames(view, first, column, names);
    }
}

int64_t floorDiv10(int64_t v)
{
    // Rounds toward minus infinity, unlike C++ division: 7 gives 0, -7 gives -1, -10 gives -1.
    return v >= 0 ? v / 10 : -((-v + 9) / 10);
}

} // namespace

void Initilaize()
{
    // The speech object comes with the pose editor, the connection status holder with the
    // board link.
    // The robot picture's hit map; without the picture no servo is found under the pointer.
    if (gSlps.isNull())
        if (Resources::Picture map = Resources::ServoLargPosG())
            gSlps = map->convertToFormat(QImage::Format_RGB32);
}

QString ProgramDataFolder()
{
    return dataFolder("Program");
}

QString MotionDataFolder()
{
    return dataFolder("Motion");
}

QString TransferDataFolder()
{
    return dataFolder("DataFolder");
}

QString LoadProgramData(const QString &file, QString *error)
{
    return loadText(file, error);
}

QString LoadMotionData(const QString &file, QString *error)
{
    return loadText(file, error);
}

QString GetTimeName()
{
    // The clock's second, or the second after the last name when that is later: never a
    // name twice, and never further ahead of the clock than the names drawn need.
    double t = double(QDateTime::currentSecsSinceEpoch());
    // Two calls in the same clock second give 100 and then 101. gLastTotalseconds starts at 0, so
    // the first call takes the clock.
    if (t <= gLastTotalseconds)
        t = gLastTotalseconds + 1;
    gLastTotalseconds = t;
    const QDateTime when = QDateTime::fromSecsSinceEpoch(qint64(t));
    const QDate d = when.date();
    const QTime h = when.time();
    // Only month through second are padded; the year is written as it is.
    auto two = [](int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); };
    return QString::number(d.year()) + two(d.month()) + two(d.day()) + two(h.hour()) + two(h.minute())
           + two(h.second());
}

QString GetListDisplayName(const QAbstractItemView *list, const QString &prefix, int32_t column)
{
    QSet<QString> taken;
    if (list && list->model())
        collectNames(list, QModelIndex(), column, taken);
    // The set is finite, so a free name always turns up. After 9999 the number simply grows, as in
    // prefix + "10000".
    for (int64_t i = 0;; ++i) {
        const QString candidate = prefix + QString::fromLatin1(fourDigits(i));
        if (!taken.contains(candidate.toCaseFolded()))
            return candidate;
    }
}

QString RemoveExtention(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // No dot at all: there is no extension to remove.
    if (dot < 0 || dot == name.size() - 1)
        return name;
    return name.left(dot);
}

// ---- motion text and program text ----

int32_t CheckProgramData(QByteArrayView text)
{
    const QList<QByteArrayView> lines = splitLines(text);
    // Motion text has no comma and at least 28 tabs on every non-empty line. An empty text has no
    // line to fail this test, so it counts as motion (1).
    bool motion = !text.contains(',');
    for (QByteArrayView line : lines) {
        if (!motion)
            break;
        if (!line.isEmpty() && line.count(kTab) < kPoseFields)
            motion = false;
    }
    if (motion)
        return 1;

    // Tabs and spaces are removed so that "MOVE (" or "CALL\t(" still match a keyword, which may
    // stand anywhere and in any letter case.
    QByteArray stripped;
    stripped.reserve(text.size());
    for (char c : text) {
        if (c != kTab && c != ' ')
            stripped.append(c);
    }
    static const char *const kKeywords[] = {"MOVE(",   "JUMP(",      "CALL(",        "WAIT(",     "HOMESET(",
                                            "MOTORSPEED(", "GETSVSTATUS(", "POWER",      "HOMEPOS", "TORQUESET",
                                            "INPUTD",  "INPUTADC",   "IRTX",         "FJUMP",     "MOTIONCALL"};
    const QByteArray upper = stripped.toUpper();
    for (const char *keyword : kKeywords) {
        if (upper.contains(keyword))
            return 2;
    }
    // A comment (";") or label (":") at the start of a stripped line also marks program text.
    for (QByteArrayView line : splitLines(stripped)) {
        if (line.startsWith(';') || line.startsWith(':'))
            return 2;
    }
    return 0;
}

int32_t CheckProgramData(QStringView text)
{
    return CheckProgramData(text.toUtf8());
}

int64_t MoveTime(double seconds)
{
    // NaN gives 0, and infinities are clamped below to ±4e18, which keeps the conversion inside
    // int64_t.
    const double product = seconds * 2400.0;
    if (std::isnan(product))
        return 0;
    // A duration such as 0.57 s is meant as an exact decimal; its double product lies a
    // hair below 1368 and would lose a whole unit to the floor. Allow for rounding error
    // of that size only (never more than a thousandth of a unit): true fractions still
    // go down, 0.0001 s to 0 and -0.0001 s to -1.
    const double slack = std::min(1e-7 * std::max(1.0, std::fabs(product)), 1e-3);
    // 0.57 × 2400 is 1367.9999999999998; slack is about 1.4e-4, so the floor gives 1368.
    const double whole = std::floor(product + slack);
    constexpr double kLimit = 4.0e18;
    return int64_t(std::clamp(whole, -kLimit, kLimit));
}

QByteArray DurationText(double time)
{
    const double seconds = time / 2400.0;
    // Only finite whole times below 1e15 get the read-back search; others get seven digits
    // directly.
    const bool whole = std::isfinite(time) && time == std::floor(time) && std::fabs(time) < 1e15;
    if (whole) {
        for (int digits = 7; digits <= 17; ++digits) {
            QByteArray text = NumberText::realToText(seconds, digits);
            // More digits are tried until MoveTime of the text gives back exactly the time. For
            // time 1368, seconds is 0.57 and seven digits already read back as 1368.
            if (MoveTime(NumberText::leadingNumber(text)) == int64_t(time))
                return text;
        }
    }
    return NumberText::realToText(seconds, 7);
}

QByteArray MotionToProgramData(QByteArrayView motionText, bool withComments)
{
    QByteArray program;
    for (QByteArrayView line : splitLines(motionText)) {
        if (line.isEmpty())
            continue;
        // Field 3 is the pose name, fields 4 to 27 are the 24 servo values and field 28 is the
        // duration in seconds. Missing fields become empty, as in "MOVE(,,...,0)".
        const QList<QByteArrayView> fields = splitAt(line, kTab);
        if (withComments)
            program += ';' + field(fields, 3).toByteArray() + kCrlf;
        program += "MOVE(";
        for (int n = 4; n <= 27; ++n) {
            program += field(fields, n).toByteArray();
            program += ',';
        }
        program += QByteArray::number(qint64(MoveTime(NumberText::leadingNumber(field(fields, 28)))));
        program += ')' + kCrlf;
    }
    return program;
}

QString MotionToProgramData(QStringView motionText, bool withComments)
{
    return QString::fromUtf8(MotionToProgramData(QByteArrayView(motionText.toUtf8()), withComments));
}

QByteArray MotionFromProgramData(QByteArrayView programText)
{
    // Only spaces are removed; tabs stay and become part of the values.
    QByteArray text;
    text.reserve(programText.size());
    for (char c : programText) {
        if (c != ' ')
            text.append(c);
    }
    QByteArray motion;
    int64_t i = 0;
    for (QByteArrayView line : splitLines(text)) {
        if (!startsWithMove(line))
            continue;
        QByteArrayView args = line.sliced(5);
        const QByteArray upperArgs = args.toByteArray().toUpper();
        // Arguments end at the first ")" or at a second "MOVE(" on the same line (found in any
        // letter case), whichever comes first. Without either they run to the line's end.
        qsizetype end = args.indexOf(')');
        const qsizetype nextMove = upperArgs.indexOf("MOVE(");
        if (nextMove >= 0 && (end < 0 || nextMove < end))
            end = nextMove;
        if (end >= 0)
            args = args.first(end);
        const QList<QByteArrayView> values = splitAt(args, ',');

        // i counts only MOVE( lines, so the names run Zprog0000, Zprog0001, and so on.
        motion += QByteArray::number(qint64(i)) + kTab + 'P' + kTab + "Zprog" + fourDigits(i) + kTab;
        for (int n = 1; n <= 24; ++n)
            motion += field(values, n).toByteArray() + kTab;
        const QByteArrayView time = field(values, 25);
        // A plain decimal time becomes seconds; anything else, such as a variable name, is copied
        // as written.
        if (NumberText::isPlainDecimal(time))
            motion += DurationText(NumberText::leadingNumber(time));
        else
            motion += time.toByteArray();
        motion += kTab + kCrlf;
        ++i;
    }
    return motion;
}

QString MotionFromProgramData(QStringView programText)
{
    return QString::fromUtf8(MotionFromProgramData(QByteArrayView(programText.toUtf8())));
}

// ---- servo and pose values ----

void Rename(QComboBox *popup, const QString &name)
{
    if (!popup)
        return;
    // With no row selected the menu is left unchanged. clear() drops the selection, so the same
    // index is set again after the rebuild.
    const int selected = popup->currentIndex();
    if (selected < 0)
        return;
    QStringList texts;
    for (int i = 0; i < popup->count(); ++i)
        texts.append(i == selected ? name : popup->itemText(i));
    popup->clear();
    popup->addItems(texts);
    popup->setCurrentIndex(selected);
}

int32_t FindMousePosServo(int32_t x, int32_t y)
{
    if (gSlps.isNull() || !gSlps.valid(x, y))
        return 0;
    // Green outside 5 to 245 means no servo. Integer division maps 90 to 99 to servo 9, so 104
    // still finds servo 10.
    const int green = qGreen(gSlps.pixel(x, y));
    if (green < 5 || green > 245)
        return 0;
    return green / 10;
}

int32_t ServoValueChange(int32_t v, bool up)
{
    int64_t next;
    // The sum is taken in int64_t and clamped, so extreme values cannot overflow. Up from 23: (23
    // + 15) / 10 × 10 = 30; up from 30 gives 40. Down from 23 gives 10, down from -7 gives -20.
    if (optionKeyDown())
        next = int64_t(v) + (up ? 1 : -1);
    else
        next = up ? floorDiv10(int64_t(v) + 15) * 10 : floorDiv10(int64_t(v) - 5) * 10;
    return int32_t(std::clamp<int64_t>(next, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

void SetPoseAsHome(const std::array<std::shared_ptr<AngleClass>, 24> &positions)
{
    for (int i = 0; i < CMDModule::kServoCount; ++i) {
        // A null entry keeps that servo's old home value.
        if (positions[i])
            CMDModule::gHm[i] = positions[i]->Dv();
    }
    HomeResetWriteMove();
}

void HomeResetWriteMove()
{
    // The home set is reset and saved before the pose window is touched, so the file is written
    // even with no pose editor open.
    CMDModule::ResetHomeSet();
    PreferModule::PreferWrite();
    PoseWindowLink *pw = gPw;
    if (!pw)
        return;
    // mStopAngle is raised while the fields are written, so their change handlers send nothing
    // back to the board.
    pw->mStopAngle = true;
    for (int i = 0; i < CMDModule::kServoCount; ++i)
        pw->setRotEF(i, QString::number(CMDModule::gHm[i]));
    pw->mStopAngle = false;
    if (QTimer *timer = pw->SliderTimer()) {
        // One single shot of the send timer then sends the new positions once.
        timer->setSingleShot(true);
        timer->start();
    }
}

QByteArray GetAngleHome(int v)
{
    QByteArray code(2, '\0');
    // v = 1500: 1500 / 128 = 11 gives byte 139, and 1500 % 128 = 92 gives byte 220. Both bytes
    // have bit 7 set.
    code[0] = char(((v / 128) + 128) % 256);
    code[1] = char((v % 128) + 128);
    return code;
}

int MinMax(int lo, int v, int hi)
{
    // When lo > hi the result is hi.
    return std::min(std::max(lo, v), hi);
}

QString CheckValueString(const QString &text)
{
    QString out = text;
    // U+FF10 to U+FF19 map to "0" to "9", and U+30FC maps to "-". Every other character stays, so
    // the length never changes.
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19)
            c = QChar(char16_t(u'0' + (u - 0xFF10)));
        else if (u == 0x30FC)
            c = QLatin1Char('-');
    }
    return out;
}

} // namespace QKModule
