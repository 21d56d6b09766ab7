/*
 * Keeps the program's settings in globals and stores them in one text file of "key=value" lines. A
 * single row table gives each key a reader and a writer, and the table's order is the order the
 * file is written in. PreferRead installs the defaults, applies each line of the file, then calls
 * afterRead to fix ranges and pick the serial port; a file with no readable setting is kept aside
 * and replaced by the defaults. The file also converts colours, flags and Japanese texts between
 * encodings, and estimates a move's time from servo positions and per-servo speeds.
 */
#include "robotdata/PreferModule.h"

#include "app/LocalizeModule.h"
#include "app/WinPosClass.h"
#include "platform/ShiftJis.h"
#include "platform/Ui.h"
#include "platform/WholeFile.h"
#include "robotdata/NumberText.h"
#include "robotstate/RobotState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QStandardPaths>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <functional>
#include <type_traits>
#include <vector>

namespace PreferModule {

QString gTQMB4DATAFolder;
int32_t gTeachingTime = 0;
QString gPortName;
std::optional<SerialPortRef> gPort;
PresetTable gTeachingPriset;
PresetTable gTeachingPrisetName;
// Four rows of per-servo angles, in the order of kAngleKeys; the defaults are 0, 0, 3000 and 3000.
std::array<PerServo<int32_t>, 4> gServoMaxMinAngle{};
bool gServoBlockOutOfRange = false;
bool gServoErrorOutOfRange = false;
bool gUseDLinkKnee = false;
PerServo<int32_t> gSpeedOptimizeDefault{};
PerServo<QByteArray> gSpeedOptimizeSpeed;
QByteArray gProgEditTextFont;
int32_t gProgEditTextSize = 0;
int32_t gProgEditPrintSize = 0;
QColor gProgEditTextColor(Qt::black);
QColor gProgEditBackColor(Qt::black);
bool gProgEditDisplayInvisibleCharacters = false;
QColor gProgEditCaretColor(Qt::black);
QColor gProgEditTextSelectionColor(Qt::black);
bool gProgEditDisplayLineNumbers = false;
QColor gProgEditLineNumberColor(Qt::black);
QColor gProgEditGutterBackgroundColor(Qt::black);
bool gProgEditDisplayDirtyLines = false;
QColor gProgEditDirtyLinesColor(Qt::black);
int32_t gProgEditLeftMarginOffset = 0;
// The row table keeps references to these pointers, not to the objects, so a WinPosClass put in
// later by installDefaults is still the one read and written.
std::shared_ptr<WinPosClass> gWinMDI = std::make_shared<WinPosClass>();
std::shared_ptr<WinPosClass> gWinTool = std::make_shared<WinPosClass>();
std::shared_ptr<WinPosClass> gWinSetup = std::make_shared<WinPosClass>();
std::shared_ptr<WinPosClass> gWinPose = std::make_shared<WinPosClass>();
std::shared_ptr<WinPosClass> gWinMotion = std::make_shared<WinPosClass>();
std::shared_ptr<WinPosClass> gWinProgram = std::make_shared<WinPosClass>();
std::shared_ptr<WinPosClass> gWinStatus = std::make_shared<WinPosClass>();
int32_t gSDCardNum = 0;
int32_t gMotionWindowFolderOpen = 0;

USBNotificationClass *gUsbNotify = nullptr;
// Counter behind CountMotion.
int32_t gCountMotion = 0;

namespace {

const QByteArray kListSeparator("<-- / -->");
const QByteArray kLineEnd("\n");
// The program writes a few kilobytes; anything far beyond that is not a settings file.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

// The default kind 0 presets, slot by slot, each paired by index with the name in kKind0Names.
const char *const kKind0Presets[kPresetSlots] = {
    "000001111111111111100000", "111111111111111111100000", "000001111111111111111111",
    "111111000000000000111111", "111111111111000000111111", "111111000000111111111111",
    "000000111111111111000000", "111110000000000000011111", "000000111111111111100000",
    "111110000000000000111111", "000000000000000000000000"};

// Functions, so the localized names are only produced when installDefaults calls them.
QString (*const kKind0Names[kPresetSlots])() = {
    LocalizeModule::k上肢,          LocalizeModule::k右上肢,         LocalizeModule::k左上肢,
    LocalizeModule::k下肢,          LocalizeModule::k右下肢,         LocalizeModule::k左下肢,
    LocalizeModule::k上肢と体幹,    LocalizeModule::k下肢と体幹,     LocalizeModule::k上肢と体幹の回旋,
    LocalizeModule::k下肢と体幹の回旋, LocalizeModule::k全身};

// "Osaka", a minus sign and the two kanji of "monospaced": the Shift_JIS name
// 4F 73 61 6B 61 81 7C 93 99 95 9D, written here already in UTF-8 so that a first run
// does not open the Shift_JIS converter just for this default.
const QByteArray kDefaultFont("Osaka\u2212\u7B49\u5E45");

const char *const kPresetKeys[kPresetKinds] = {"TeachingPriset", "TorquePriset", "AdjustPriset", "HomePriset"};
const char *const kPresetNameKeys[kPresetKinds] = {"TeachingPrisetName", "TorquePrisetName", "AdjustPrisetName",
                                                   "HomePrisetName"};
const char *const kAngleKeys[4] = {"ServoCautionMiniumAngle", "ServoSafelyMiniumAngle", "ServoSafelyMaxiumAngle",
                                   "ServoCautionMaxiumAngle"};

// Field n (from 0) of a list value is the text between separators n-1 and n; a field past
// the last separator is empty.
QList<QByteArray> splitFields(QByteArrayView value, QByteArrayView separator)
{
    // Gives one more field than there are separators. "a,b," with "," gives "a", "b" and "", and
    // an empty value gives one empty field.
    QList<QByteArray> fields;
    qsizetype start = 0;
    for (;;) {
        const qsizetype at = value.indexOf(separator, start);
        if (at < 0)
            break;
        fields.append(value.sliced(start, at - start).toByteArray());
        start = at + separator.size();
    }
    fields.append(value.sliced(start).toByteArray());
    return fields;
}

QByteArray fieldOf(const QList<QByteArray> &fields, qsizetype i)
{
    // A missing field reads as empty, so a short list leaves the later items empty (or 0 through
    // readNumbers).
    return i < fields.size() ? fields[i] : QByteArray();
}

template <typename Container>
QByteArray joinEach(const Container &items, QByteArrayView separator)
{
    // The separator follows every item, the last one included. Reading the text back therefore
    // gives one extra empty field, which readTexts and readNumbers never reach.
    QByteArray out;
    for (const auto &item : items) {
        out += item;
        out += separator;
    }
    return out;
}

// A typed text as one line of the file: a line break would start a line of its own (a
// name such as "a\nTeachingTime=0" would set another setting), so it becomes a blank, as
// every other control character does (a pasted NUL or TAB has no place in a name either).
// Shift_JIS never uses a byte below 0x20 inside a character.
QByteArray oneLine(QByteArray text)
{
    for (char &c : text) {
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    }
    return text;
}

// A typed text as one item of a list: besides line breaks, the list's separator inside
// an item would shift every later item when read. A decimal comma in a speed becomes a
// point; "<-- / -->" in a name loses its blanks.
QByteArray listItem(const QByteArray &text, QByteArrayView separator)
{
    QByteArray item = oneLine(text);
    // Example: a speed typed as "1,5" is stored as "1.5".
    if (separator == ",")
        item.replace(',', '.');
    else if (separator == kListSeparator)
        item.replace(kListSeparator, "<--/-->");
    return item;
}

template <typename Container>
QByteArray joinItems(const Container &items, QByteArrayView separator)
{
    QByteArray out;
    for (const auto &item : items) {
        out += listItem(item, separator);
        out += separator;
    }
    return out;
}

template <size_t N>
void readTexts(std::array<QByteArray, N> &items, QByteArrayView value, QByteArrayView separator)
{
    const QList<QByteArray> fields = splitFields(value, separator);
    for (size_t i = 0; i < N; ++i)
        items[i] = fieldOf(fields, qsizetype(i));
}

template <size_t N>
void readNumbers(std::array<int32_t, N> &values, QByteArrayView value, QByteArrayView separator)
{
    // Read with leadingInt: "12abc" gives 12, and an empty or missing field gives 0.
    const QList<QByteArray> fields = splitFields(value, separator);
    for (size_t i = 0; i < N; ++i)
        values[i] = NumberText::leadingInt(fieldOf(fields, qsizetype(i)));
}

template <size_t N>
QByteArray writeNumbers(const std::array<int32_t, N> &values, QByteArrayView separator)
{
    QByteArray out;
    for (int32_t v : values) {
        out += QByteArray::number(v);
        out += separator;
    }
    return out;
}

QByteArray numberText(int32_t v)
{
    return QByteArray::number(v);
}

QByteArray homePreset()
{
    // Reads CMDModule::gHm at the time it is called, so the HOMESET default follows the home
    // positions held when installDefaults runs.
    return writeNumbers(CMDModule::gHm, ",");
}

bool folderExists(const QString &path)
{
    // Relative paths are rejected as well as missing ones.
    return !path.isEmpty() && QDir::isAbsolutePath(path) && QFileInfo(path).isDir();
}

// One line of the file: its key, how its value is read into the globals and how it is
// written from them. The table's order is the file's order.
struct Row {
    QByteArray key;
    std::function<void(QByteArrayView)> read;
    std::function<QByteArray()> write;
    // Only the TQMB4DATAFolder row replaces this check; every other row is always written.
    std::function<bool()> written = [] { return true; };
};

void frameRow(std::vector<Row> &rows, const char *key, std::shared_ptr<WinPosClass> &frame)
{
    // The lambdas capture the global shared_ptr by reference and reach through it on each call.
    rows.push_back({key, [&frame](QByteArrayView v) { frame->ReadPos(QString::fromUtf8(v)); },
                    [&frame] { return frame->WritePos().toUtf8(); }});
}

void colourRow(std::vector<Row> &rows, const char *key, QColor &colour)
{
    rows.push_back({key, [&colour](QByteArrayView v) { colour = ToColor(v); }, [&colour] { return ToStr(colour); }});
}

void flagRow(std::vector<Row> &rows, const char *key, bool &flag)
{
    rows.push_back({key, [&flag](QByteArrayView v) { flag = ToBool(v); }, [&flag] { return ToStr(flag); }});
}

void numberRow(std::vector<Row> &rows, const char *key, int32_t &number)
{
    rows.push_back({key, [&number](QByteArrayView v) { number = NumberText::leadingInt(v); },
                    [&number] { return numberText(number); }});
}

const std::vector<Row> &rowTable()
{
    // Built once, on first use. Every lambda refers to a global, so the table never outlives what
    // it touches.
    static const std::vector<Row> table = [] {
        std::vector<Row> rows;
        // The folder goes through the local file-name encoding, not UTF-8, in both directions.
        rows.push_back({"TQMB4DATAFolder", [](QByteArrayView v) { gTQMB4DATAFolder = QFile::decodeName(v.toByteArray()); },
                        [] { return QFile::encodeName(gTQMB4DATAFolder); },
                        // A path with a line break cannot be one line: it is not stored.
                        [] {
                            return folderExists(gTQMB4DATAFolder) && !gTQMB4DATAFolder.contains(QLatin1Char('\n'))
                                   && !gTQMB4DATAFolder.contains(QLatin1Char('\r'));
                        }});
        numberRow(rows, "TeachingTime", gTeachingTime);
        rows.push_back({"PortName", [](QByteArrayView v) { gPortName = QString::fromUtf8(v); },
                        [] { return oneLine(gPortName.toUtf8()); }});
        rows.push_back({"PortPastName",
                        [](QByteArrayView v) {
                            // Only the first five names are taken, and they are appended to
                            // whatever the list already holds. The empty field after the trailing
                            // separator is dropped later by afterRead.
                            const QList<QByteArray> names = splitFields(v, kListSeparator);
                            for (qsizetype i = 0; i < std::min<qsizetype>(5, names.size()); ++i)
                                SerialModule::gPortPastName.append(QString::fromUtf8(names[i]));
                        },
                        [] {
                            QByteArray out;
                            for (const QString &name : std::as_const(SerialModule::gPortPastName))
                                out += listItem(name.toUtf8(), kListSeparator) + kListSeparator;
                            return out;
                        }});
        // Each kind adds two rows, its presets and then their names. The presets are joined with
        // blanks and not cleaned, while the names go through listItem.
        for (int kind = 0; kind < kPresetKinds; ++kind) {
            rows.push_back({kPresetKeys[kind],
                            [kind](QByteArrayView v) { readTexts(gTeachingPriset[kind], v, " "); },
                            [kind] { return joinEach(gTeachingPriset[kind], " "); }});
            rows.push_back({kPresetNameKeys[kind],
                            [kind](QByteArrayView v) { readTexts(gTeachingPrisetName[kind], v, kListSeparator); },
                            [kind] { return joinItems(gTeachingPrisetName[kind], kListSeparator); }});
        }
        for (int row = 0; row < 4; ++row) {
            // Four rows, one per kAngleKeys entry, each a blank-separated list of servo angles.
            rows.push_back({kAngleKeys[row], [row](QByteArrayView v) { readNumbers(gServoMaxMinAngle[row], v, " "); },
                            [row] { return writeNumbers(gServoMaxMinAngle[row], " "); }});
        }
        flagRow(rows, "ServoBlockOutOfRange", gServoBlockOutOfRange);
        flagRow(rows, "ServoErrorOutOfRange", gServoErrorOutOfRange);
        flagRow(rows, "UseDLinkKnee", gUseDLinkKnee);
        rows.push_back({"HomePosition",
                        [](QByteArrayView v) {
                            // The home positions go to the board as they are (online, Go Home):
                            // a damaged file must not send a servo past its travel, nor a value
                            // whose wire bytes fall into the frame's own characters.
                            readNumbers(CMDModule::gHm, v, " ");
                            for (int32_t &home : CMDModule::gHm)
                                home = std::clamp<int32_t>(home, CMDModule::kPositionMin, CMDModule::kPositionMax);
                        },
                        [] { return writeNumbers(CMDModule::gHm, " "); }});
        // These two lists use commas; inside a speed text a comma is turned into a point.
        rows.push_back({"SpeedOptimizeDefault", [](QByteArrayView v) { readNumbers(gSpeedOptimizeDefault, v, ","); },
                        [] { return writeNumbers(gSpeedOptimizeDefault, ","); }});
        rows.push_back({"SpeedOptimizeSpeed", [](QByteArrayView v) { readTexts(gSpeedOptimizeSpeed, v, ","); },
                        [] { return joinItems(gSpeedOptimizeSpeed, ","); }});
        // The font's bytes are kept as read, not decoded.
        rows.push_back({"ProgEditTextFont", [](QByteArrayView v) { gProgEditTextFont = v.toByteArray(); },
                        [] { return oneLine(gProgEditTextFont); }});
        numberRow(rows, "ProgEditTextSize", gProgEditTextSize);
        numberRow(rows, "ProgEditPrintSize", gProgEditPrintSize);
        colourRow(rows, "ProgEditTextColor", gProgEditTextColor);
        colourRow(rows, "ProgEditBackColor", gProgEditBackColor);
        flagRow(rows, "ProgEditDisplayInvisibleCharacters", gProgEditDisplayInvisibleCharacters);
        colourRow(rows, "ProgEditCaretColor", gProgEditCaretColor);
        colourRow(rows, "ProgEditTextSelectionColor", gProgEditTextSelectionColor);
        flagRow(rows, "ProgEditDisplayLineNumbers", gProgEditDisplayLineNumbers);
        colourRow(rows, "ProgEditLineNumberColor", gProgEditLineNumberColor);
        colourRow(rows, "ProgEditGutterBackgroundColor", gProgEditGutterBackgroundColor);
        flagRow(rows, "ProgEditDisplayDirtyLines", gProgEditDisplayDirtyLines);
        colourRow(rows, "ProgEditDirtyLinesColor", gProgEditDirtyLinesColor);
        numberRow(rows, "ProgEditLeftMarginOffset", gProgEditLeftMarginOffset);
        frameRow(rows, "WinMDI", gWinMDI);
        frameRow(rows, "WinTool", gWinTool);
        frameRow(rows, "WinSetup", gWinSetup);
        frameRow(rows, "WinPose", gWinPose);
        frameRow(rows, "WinMotion", gWinMotion);
        frameRow(rows, "WinProgram", gWinProgram);
        frameRow(rows, "WinStatus", gWinStatus);
        numberRow(rows, "SDCardNum", gSDCardNum);
        numberRow(rows, "MotionWindowFolderOpen", gMotionWindowFolderOpen);
        return rows;
    }();
    return table;
}

void installDefaults()
{
    // Default data folder inside Documents. If it does not exist, afterRead clears it and the
    // written check leaves it out of the file.
    gTQMB4DATAFolder =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/TQMB04FDAT");
    gTeachingTime = 5;
    for (int slot = 0; slot < kPresetSlots; ++slot)
        gTeachingPriset[0][slot] = kKind0Presets[slot];
    for (int slot = 0; slot < kPresetSlots; ++slot)
        gTeachingPrisetName[0][slot] = kKind0Names[slot]().toUtf8();
    // Rows in kAngleKeys order, so the lower rows start at 0 and the upper ones at 3000.
    for (int servo = 0; servo < kServos; ++servo) {
        gServoMaxMinAngle[0][servo] = 0;
        gServoMaxMinAngle[1][servo] = 0;
        gServoMaxMinAngle[2][servo] = 3000;
        gServoMaxMinAngle[3][servo] = 3000;
    }
    const struct {
        QByteArray preset;
        const char *nameSuffix;
    } kinds[] = {{QByteArray(kServos, char(48 + 100)), "SET"}, {QByteArray(kServos, '0'), "DATA"},
                 {homePreset(), "HOMESET"}};
    // Kinds 1 to 3 take entries 0 to 2 of kinds. Each name is the slot number followed by the
    // suffix, so kind 3, slot 4 is "4HOMESET".
    for (int kind = 1; kind < kPresetKinds; ++kind) {
        for (int slot = 0; slot < kPresetSlots; ++slot) {
            gTeachingPriset[kind][slot] = kinds[kind - 1].preset;
            gTeachingPrisetName[kind][slot] = QByteArray::number(slot) + kinds[kind - 1].nameSuffix;
        }
    }
    gProgEditTextFont = kDefaultFont;
    gProgEditTextSize = 12;
    gProgEditPrintSize = 12;
    gProgEditTextColor = QColor::fromRgb(0x000000);
    gProgEditBackColor = QColor::fromRgb(0xFFFFFF);
    gProgEditDisplayInvisibleCharacters = false;
    gProgEditCaretColor = QColor::fromRgb(0x000000);
    // The palette's highlight colour with its alpha byte dropped.
    gProgEditTextSelectionColor = QColor::fromRgb(QGuiApplication::palette().color(QPalette::Highlight).rgb() & 0xFFFFFF);
    gProgEditDisplayLineNumbers = true;
    gProgEditLineNumberColor = QColor::fromRgb(0xFFFF66);
    gProgEditGutterBackgroundColor = QColor::fromRgb(0x777777);
    gProgEditDisplayDirtyLines = true;
    gProgEditDirtyLinesColor = QColor::fromRgb(0xFF9999);
    gProgEditLeftMarginOffset = 8;
    // Each frame gets a fresh WinPosClass, which the table's lambdas still reach through the
    // references they hold.
    for (std::shared_ptr<WinPosClass> *frame :
         {&gWinMDI, &gWinTool, &gWinSetup, &gWinPose, &gWinMotion, &gWinProgram, &gWinStatus})
        *frame = std::make_shared<WinPosClass>();
    for (int servo = 0; servo < kServos; ++servo) {
        gSpeedOptimizeDefault[servo] = 0;
        gSpeedOptimizeSpeed[servo] = "0.16";
    }
    gSDCardNum = 1;
}

// Applies one "key=value" line; false when the key is none of the settings.
bool applyLine(QByteArrayView line)
{
    const qsizetype eq = line.indexOf('=');
    // A line without "=" is all key and has an empty value. An empty line matches no key and
    // counts as unknown.
    const QByteArrayView key = eq < 0 ? line : line.first(eq);
    // Everything after the first "=" is the value: names, paths and fonts may hold "=".
    const QByteArrayView value = eq < 0 ? QByteArrayView() : line.sliced(eq + 1);
    for (const Row &row : rowTable()) {
        // Keys match without regard to case, and the first matching row wins. A key that appears
        // twice is applied twice, so its last line holds.
        if (QByteArrayView(row.key).compare(key, Qt::CaseInsensitive) == 0) {
            row.read(value);
            return true;
        }
    }
    return false;
}

void afterRead()
{
    // Clears a folder that is missing or relative.
    if (!gTQMB4DATAFolder.isEmpty() && !folderExists(gTQMB4DATAFolder))
        gTQMB4DATAFolder.clear();
    if (gTeachingTime < 1)
        gTeachingTime = 5;
    // gPort is set only when a system port has the saved name; otherwise it keeps whatever it
    // held.
    const QList<SerialPortRef> ports = Platform::systemSerialPorts();
    for (const SerialPortRef &port : ports) {
        if (!gPortName.isEmpty() && port.name == gPortName) {
            gPort = port;
            break;
        }
    }
    // Walks backwards so that removing an entry does not shift the ones still to be checked.
    for (qsizetype i = SerialModule::gPortPastName.size() - 1; i >= 0; --i) {
        if (SerialModule::gPortPastName[i].isEmpty())
            SerialModule::gPortPastName.removeAt(i);
    }
    // The chosen name is one of the remembered ones (the port tables keep it so too).
    if (!gPortName.isEmpty() && !SerialModule::gPortPastName.contains(gPortName))
        SerialModule::gPortPastName.prepend(gPortName);
    if (gSDCardNum < 0 || gSDCardNum > 10)
        gSDCardNum = 1;
    // Called last, after HomePosition has been read and clamped.
    CMDModule::ResetHomeSet();
}

QString decodeWith(const char *encoding, QByteArrayView text, bool *ok)
{
    // Stateless, so each call decodes the text on its own; hasError then reports any invalid byte
    // sequence.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    if (!decoder.isValid()) {
        *ok = false;
        return {};
    }
    QString out = decoder.decode(text);
    *ok = !decoder.hasError();
    return out;
}

QString decodeAs(JapaneseEncoding encoding, QByteArrayView text, bool *ok)
{
    switch (encoding) {
    case JapaneseEncoding::UTF8: return decodeWith("UTF-8", text, ok);
    case JapaneseEncoding::ShiftJIS: {
        // An empty optional means the bytes are not valid Shift_JIS.
        std::optional<QString> decoded = Platform::ShiftJis::decode(text);
        *ok = decoded.has_value();
        return decoded.value_or(QString());
    }
    case JapaneseEncoding::EUCJP: return decodeWith("EUC-JP", text, ok);
    case JapaneseEncoding::ISO2022JP: return decodeWith("ISO-2022-JP", text, ok);
    case JapaneseEncoding::None: break;
    }
    *ok = false;
    return {};
}

template <typename Text>
Text withCrlf(Text text)
{
    using Char = std::conditional_t<std::is_same_v<Text, QString>, QChar, char>;
    Text out;
    // Leaves some room because each lone CR or LF grows by one character.
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A lone CR, a lone LF and a CR LF pair each become one CR LF: "a\rb\nc\r\n" becomes
        // "a\r\nb\r\nc\r\n".
        if (text[i] == Char('\r') || text[i] == Char('\n')) {
            if (text[i] == Char('\r') && i + 1 < text.size() && text[i + 1] == Char('\n'))
                ++i;
            out.append(Char('\r'));
            out.append(Char('\n'));
        } else {
            out.append(text[i]);
        }
    }
    return out;
}

QString speedText(double seconds)
{
    // A typed speed or distance far beyond any robot's would overflow the whole numbers
    // below: such times show as the largest the text is made for.
    constexpr double kLongest = 1e12;
    // Written this way so that NaN also becomes 0.
    if (!(seconds >= 0))
        seconds = 0;
    seconds = std::min(seconds, kLongest);
    // The seconds with two decimals and no leading zero (".16"), the MOVE( time whole;
    // both cut, after the half unit added for rounding.
    const int64_t hundredths = int64_t((seconds + 0.005) * 100);
    const int64_t whole = hundredths / 100;
    QString text = whole == 0 ? QString() : QString::number(whole);
    text += QLatin1Char('.') + QString::number(hundredths % 100).rightJustified(2, QLatin1Char('0'));
    text += QStringLiteral("sec [MOVE=") + QString::number(int64_t(seconds * 2400 + 0.5)) + QLatin1Char(']');
    return text;
}

} // namespace

// ---- the file ----

QString AppPrefFolder()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                         + QStringLiteral("/Talvesk Utilities/Zorvane");
    // Creates the folder on every call, so a later read or write finds it in place.
    QDir().mkpath(path);
    return path;
}

QString AppPrefFile()
{
    return AppPrefFolder() + QStringLiteral("/Prefer.txt");
}

// Returns false exactly when a fresh file of defaults was written, because no file existed or the
// old one was kept aside. Otherwise it returns true, whether the file's settings or the defaults
// are in use.
bool PreferRead()
{
    const QString file = AppPrefFile();
    // The defaults go in first, so any key the file lacks keeps its default.
    installDefaults();
    const QFileInfo info(file);
    // A dangling symbolic link reports no existence but is a link. It goes on to the open, fails
    // there and is treated as unreadable.
    if (!info.exists() && !info.isSymLink()) {
        PreferWrite();
        return false;
    }
    if (info.isDir()) {
        Platform::message(QStringLiteral("The settings cannot be saved: \"%1\" is a folder. The default settings "
                                         "are used until it is moved away.")
                              .arg(QDir::toNativeSeparators(file)));
        Platform::takeUntold({{file, QString()}});  // told now: the saves that fail are not news
        afterRead();
        return true;
    }
    QFile f(file);
    const bool opened = f.open(QIODevice::ReadOnly);
    // A file that cannot be opened counts as having no known line.
    const int known = opened ? PreferApply(f.read(kMaxFileBytes)) : 0;
    f.close();
    if (known == 0) {
        // Empty, damaged, in another encoding or no settings file at all: it is kept aside
        // and the user told once, instead of being replaced by the defaults unseen.
        installDefaults();
        const QString bad = Platform::keepAside(file);
        if (bad.isEmpty()) {
            Platform::message(QStringLiteral("The settings file \"%1\" holds no settings that can be read and could "
                                             "not be moved aside; the default settings are used.")
                                  .arg(QDir::toNativeSeparators(file)));
            afterRead();
            return true;
        }
        // Written only after the old file has been moved, so the kept copy is never overwritten.
        PreferWrite();
        Platform::message(QStringLiteral("The settings file held no settings that can be read (it is empty, damaged "
                                         "or not a settings file). It was kept as \"%1\" and the default settings "
                                         "are used.")
                              .arg(QDir::toNativeSeparators(bad)));
        return false;
    }
    afterRead();
    return true;
}

QByteArray PreferText()
{
    QByteArray text;
    for (const Row &row : rowTable()) {
        if (row.written())
            text += row.key + '=' + row.write() + kLineEnd;
    }
    return text;
}

int PreferApply(QByteArrayView fileBytes)
{
    int known = 0;
    qsizetype start = 0;
    // The loop runs up to i == size, so a last line with no line end is still applied. Example:
    // "A=1\r\nB=2" applies "A=1" and "B=2".
    for (qsizetype i = 0; i <= fileBytes.size(); ++i) {
        if (i < fileBytes.size() && fileBytes[i] != '\r' && fileBytes[i] != '\n')
            continue;
        known += applyLine(fileBytes.sliced(start, i - start)) ? 1 : 0;
        // A CR LF pair ends one line. A lone CR or LF also ends a line, so blank lines are applied
        // as empty ones and count for nothing.
        if (i < fileBytes.size() && fileBytes[i] == '\r' && i + 1 < fileBytes.size() && fileBytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    return known;
}

bool PreferWrite()
{
    const QString file = AppPrefFile();
    QString reason;
    // On failure, reason gets the cause, which tellUnsaved reports together with the file's path.
    if (Platform::writeWholeFile(file, PreferText(), &reason))
        return true;
    Platform::tellUnsaved(QStringLiteral("The settings"), {{file, reason}});
    return false;
}

// ---- settings as text ----

QByteArray ToStr(bool value)
{
    return value ? "1" : "0";
}

QByteArray ToStr(const QColor &colour)
{
    // The 24-bit RGB value in decimal; white is "16777215".
    return QByteArray::number(colour.rgb() & 0xFFFFFFu);
}

bool ToBool(QByteArrayView text)
{
    // Only "1", "true" and "yes" (any case) are true; everything else, the empty text included, is
    // false.
    return text == "1" || text.compare("true", Qt::CaseInsensitive) == 0
           || text.compare("yes", Qt::CaseInsensitive) == 0;
}

bool ToBool(QStringView text)
{
    return ToBool(QByteArrayView(text.toUtf8()));
}

QColor ToColor(QByteArrayView text)
{
    const double n = NumberText::leadingNumber(text);
    // As a 32-bit unsigned integer; only its red, green and blue bytes make the colour.
    const uint32_t value = std::fabs(n) < 9.0e18 ? uint32_t(int64_t(n)) : 0;
    return QColor::fromRgb(value & 0xFFFFFFu);
}

QColor ToColor(QStringView text)
{
    return ToColor(QByteArrayView(text.toUtf8()));
}

// ---- Japanese texts ----

JapaneseEncoding GuessJapaneseEncoding(QByteArrayView text)
{
    // ISO-2022-JP is 7-bit: its escape sequences tell it from plain ASCII.
    if (text.contains("\x1b$B") || text.contains("\x1b$@") || text.contains("\x1b(J") || text.contains("\x1b(I")) {
        bool ok = false;
        // Taken as ISO-2022-JP only when it also decodes without error.
        decodeWith("ISO-2022-JP", text, &ok);
        if (ok)
            return JapaneseEncoding::ISO2022JP;
    }
    // Pure ASCII gives None, so the callers keep such bytes unchanged.
    if (std::all_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x80; }))
        return JapaneseEncoding::None;
    // The first encoding that decodes without error wins, so text valid in several is taken as the
    // earliest of these.
    for (JapaneseEncoding candidate : {JapaneseEncoding::UTF8, JapaneseEncoding::ShiftJIS, JapaneseEncoding::EUCJP}) {
        bool ok = false;
        decodeAs(candidate, text, &ok);
        if (ok)
            return candidate;
    }
    return JapaneseEncoding::None;
}

QByteArray ToUTF8(QByteArrayView text)
{
    const JapaneseEncoding encoding = GuessJapaneseEncoding(text);
    // A failed decode also returns the original bytes.
    if (encoding == JapaneseEncoding::None || encoding == JapaneseEncoding::UTF8)
        return text.toByteArray();
    bool ok = false;
    const QString decoded = decodeAs(encoding, text, &ok);
    return ok ? decoded.toUtf8() : text.toByteArray();
}

QByteArray UTF16ToUTF8(QStringView text)
{
    return text.toUtf8();
}

std::optional<QByteArray> ToShiftJIS(QStringView text, QString *error)
{
    // Line ends become CR LF before encoding. On failure the result is empty, and error, when
    // given, is filled from the position of the character that could not be encoded.
    const QString crlf = withCrlf(text.toString());
    qsizetype bad = -1;
    std::optional<QByteArray> bytes = Platform::ShiftJis::encode(crlf, &bad);
    if (!bytes && error)
        *error = Platform::ShiftJis::encodeFailure(crlf, bad);
    return bytes;
}

std::optional<QByteArray> ToShiftJIS(QByteArrayView text, QString *error)
{
    const QByteArray crlf = withCrlf(text.toByteArray());
    const JapaneseEncoding encoding = GuessJapaneseEncoding(crlf);
    // ASCII, Shift_JIS, an unknown encoding or a failed decode all come back as the CR LF bytes
    // themselves; any other encoding is decoded and re-encoded.
    if (encoding == JapaneseEncoding::None || encoding == JapaneseEncoding::ShiftJIS)
        return crlf;
    bool ok = false;
    const QString decoded = decodeAs(encoding, crlf, &ok);
    if (!ok)
        return crlf;
    return ToShiftJIS(QStringView(decoded), error);
}

int32_t CountMotion()
{
    // Increments before returning, so the first call gives 1.
    return ++gCountMotion;
}

// ---- speed estimate ----

void ServoSpeedSet(int32_t i, const QByteArray &speed)
{
    // An index outside the servos is ignored.
    if (i >= 0 && i < kServos)
        gSpeedOptimizeSpeed[i] = speed;
}

// For each servo the distance moved is multiplied by its speed divided by 600, and the largest
// product is the move's time. Example: speed "0.16" from 0 to 600 gives 600 * 0.16 / 600 = 0.16,
// shown as ".16sec [MOVE=384]".
QString CalcOptimizeSpeed(QByteArrayView prev, QByteArrayView next)
{
    const QList<QByteArray> before = splitFields(prev, ",");
    const QList<QByteArray> after = splitFields(next, ",");
    auto isStay = [](QByteArrayView f) { return f.compare("x", Qt::CaseInsensitive) == 0; };
    double t = 0;
    for (int i = 0; i < kServos; ++i) {
        QByteArray p = fieldOf(before, i);
        // An empty or "x" previous position counts as 0.
        if (p.isEmpty() || isStay(p))
            p = "0";
        QByteArray q = fieldOf(after, i);
        // An "x" next position stays where the previous one was, so that servo adds no time. An
        // empty next field reads as 0.
        if (isStay(q))
            q = p;
        const double d = std::fabs(NumberText::leadingNumber(q) - NumberText::leadingNumber(p));
        if (d > 0)
            t = std::max(t, d * (NumberText::leadingNumber(gSpeedOptimizeSpeed[i]) / 600.0));
    }
    return speedText(t);
}

QString CalcOptimizeSpeed(QStringView prev, QStringView next)
{
    return CalcOptimizeSpeed(QByteArrayView(prev.toUtf8()), QByteArrayView(next.toUtf8()));
}

} // namespace PreferModule
