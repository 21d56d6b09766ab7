#include "platform/ShiftJis.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Platform::ShiftJis {

namespace {

// ICU's converter with the JIS mapping of the double-byte characters (0x817C is U+2212,
// 0x8160 is U+301C). Its single bytes below 0x80 differ from ASCII (0x5C is the yen sign),
// so it only ever sees the bytes of double-byte and half-width characters.
constexpr const char kConverter[] = "ibm-943_P130-1999";

bool isLeadByte(uint8_t b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool isTrailByte(uint8_t b)
{
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

bool isHalfWidthKana(uint8_t b)
{
    return b >= 0xA1 && b <= 0xDF;
}

// Bytes of one character starting at bytes[i] (i at a byte of 0x80 or more), or 0 when
// no character starts there.
qsizetype unitLength(QByteArrayView bytes, qsizetype i)
{
    const uint8_t b = uint8_t(bytes[i]);
    if (isHalfWidthKana(b))
        return 1;
    if (isLeadByte(b) && i + 1 < bytes.size() && isTrailByte(uint8_t(bytes[i + 1])))
        return 2;
    return 0;
}

std::optional<QString> icuDecode(QByteArrayView bytes)
{
    QStringDecoder decoder(kConverter, QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Decodes a run of non-ASCII characters whose byte lengths are already known to be right.
// On failure, *badOffset is the offset within the run of the first unit that has no
// character.
std::optional<QString> decodeRun(QByteArrayView run, qsizetype *badOffset)
{
    if (std::optional<QString> text = icuDecode(run))
        return text;
    for (qsizetype i = 0; i < run.size();) {
        const qsizetype n = unitLength(run, i);
        if (!icuDecode(run.sliced(i, n))) {
            *badOffset = i;
            return std::nullopt;
        }
        i += n;
    }
    *badOffset = 0;  // the converter itself is missing
    return std::nullopt;
}

// Encodes a run of non-ASCII characters and checks that the bytes read back as the same
// characters: a character whose only form is a single ASCII byte, or that the converter
// would only approximate, has no Shift_JIS form here.
std::optional<QByteArray> encodeExact(QStringView run)
{
    for (QChar c : run) {
        if (c.isSurrogate())
            return std::nullopt;
    }
    QStringEncoder encoder(kConverter, QStringConverter::Flag::Stateless);
    if (!encoder.isValid())
        return std::nullopt;
    QByteArray bytes = encoder.encode(run);
    if (encoder.hasError())
        return std::nullopt;
    const std::optional<QString> back = decode(bytes);
    if (!back || *back != run)
        return std::nullopt;
    return bytes;
}

// Line and column (from 1) of position at in a sequence of characters or bytes.
template <typename View>
std::pair<qsizetype, qsizetype> lineAndColumn(View data, qsizetype at)
{
    qsizetype line = 1;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < at && i < data.size(); ++i) {
        if (data[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return {line, at - lineStart + 1};
}

} // namespace

std::optional<QString> decode(QByteArrayView bytes, qsizetype *badOffset)
{
    QString text;
    text.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const uint8_t b = uint8_t(bytes[i]);
        if (b < 0x80) {
            text.append(QChar(b));
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < bytes.size() && uint8_t(bytes[i]) >= 0x80) {
            const qsizetype n = unitLength(bytes, i);
            if (n == 0) {
                if (badOffset)
                    *badOffset = i;
                return std::nullopt;
            }
            i += n;
        }
        qsizetype badInRun = 0;
        const std::optional<QString> run = decodeRun(bytes.sliced(start, i - start), &badInRun);
        if (!run) {
            if (badOffset)
                *badOffset = start + badInRun;
            return std::nullopt;
        }
        text.append(*run);
    }
    return text;
}

std::optional<QByteArray> encode(QStringView text, qsizetype *badIndex)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            bytes.append(char(c));
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < text.size() && text[i].unicode() >= 0x80)
            ++i;
        const QStringView run = text.sliced(start, i - start);
        if (std::optional<QByteArray> encoded = encodeExact(run)) {
            bytes.append(*encoded);
            continue;
        }
        // Find the first character that failed, for the caller's message.
        for (qsizetype k = 0; k < run.size(); ++k) {
            if (!encodeExact(run.sliced(k, 1))) {
                if (badIndex)
                    *badIndex = start + k;
                return std::nullopt;
            }
        }
        if (badIndex)
            *badIndex = start;
        return std::nullopt;
    }
    return bytes;
}

bool isValid(QByteArrayView bytes)
{
    return decode(bytes).has_value();
}

QString decodeFailure(QByteArrayView bytes, qsizetype badOffset)
{
    const auto [line, column] = lineAndColumn(bytes, badOffset);
    const uint8_t b = badOffset >= 0 && badOffset < bytes.size() ? uint8_t(bytes[badOffset]) : 0;
    return QStringLiteral("The text is not Shift_JIS: the byte 0x%1 at line %2, byte %3 forms no character.")
        .arg(QString::number(b, 16).toUpper().rightJustified(2, QLatin1Char('0')))
        .arg(line)
        .arg(column);
}

QString encodeFailure(QStringView text, qsizetype badIndex)
{
    const auto [line, column] = lineAndColumn(text, badIndex);
    QString character;
    uint code = 0;
    if (badIndex >= 0 && badIndex < text.size()) {
        code = text[badIndex].unicode();
        character = text.mid(badIndex, 1).toString();
        if (text[badIndex].isHighSurrogate() && badIndex + 1 < text.size() && text[badIndex + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[badIndex], text[badIndex + 1]);
            character = text.mid(badIndex, 2).toString();
        }
    }
    return QStringLiteral("The character \u201C%1\u201D (U+%2) at line %3, column %4 cannot be written in Shift_JIS.")
        .arg(character)
        .arg(QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0')))
        .arg(line)
        .arg(column);
}

} // namespace Platform::ShiftJis
