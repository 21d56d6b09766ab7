/*
 * Edits decoded clips, reaches the sound module for decoding and conversion, and builds WAVE and
 * AIFF files in memory. Clip editing works on interleaved 16-bit frames through clampRange, so
 * out-of-range frame arguments shrink the range rather than fail. hasSound, read and convert all
 * get the module from MediaKit::get, and when it is absent they return false with its reason in
 * the caller's Error. The put helpers build WAVE and AIFF bytes, which saveWhole writes in one
 * piece, and parseWav walks RIFF chunks to read a WAVE header back.
 */
#include "platform/SoundFile.h"

#include "platform/MediaKit.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace SoundFile {

namespace {

// A null Error drops the details; the caller still learns of the failure from its own false
// return.
void fail(Error *error, int code, const QString &text)
{
    if (error) {
        error->code = code;
        error->text = text;
    }
}

// Without the sound module nothing can be decoded or converted: the reason is told as the
// failure of the call, through the caller's usual error path.
MediaKit *kit(Error *error)
{
    QString reason;
    MediaKit *k = MediaKit::get(&reason);
    if (!k)
        fail(error, -1, reason);
    return k;
}

void putBE16(QByteArray &b, uint16_t v)
{
    char c[2];
    qToBigEndian(v, c);
    b.append(c, 2);
}
void putBE32(QByteArray &b, uint32_t v)
{
    char c[4];
    qToBigEndian(v, c);
    b.append(c, 4);
}
void putLE16(QByteArray &b, uint16_t v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void putLE32(QByteArray &b, uint32_t v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

// The sample rate as the 80-bit extended float of an AIFF COMM chunk.
QByteArray extended80(double value)
{
    QByteArray b(10, '\0');
    if (value <= 0)
        return b;
    // Zero or negative rates keep ten zero bytes. Worked: 44100 = 0.6729 * 2^16, so frexp gives
    // exponent 16 and the stored exponent is 16 - 1 + 16383 = 16398; scaling the mantissa by 2^64
    // puts its leading bit at the top of the 64 bits, which is the explicit integer bit of the
    // format.
    int exponent = 0;
    const double mantissa = std::frexp(value, &exponent);  // value = m * 2^e, m in [0.5, 1)
    const uint16_t biased = uint16_t(exponent - 1 + 16383);
    const uint64_t bits = uint64_t(std::ldexp(mantissa, 64));
    qToBigEndian(biased, b.data());
    qToBigEndian(bits, b.data() + 2);
    return b;
}

bool saveWhole(const QString &path, const QByteArray &bytes, Error *error)
{
    // A full disk keeps the old file and says so, rather than leaving an empty one.
    QString reason;
    if (!Platform::writeWholeFile(path, bytes, &reason)) {
        // The message names the absolute native path so the user can find the file.
        fail(error, -1,
             QStringLiteral("The sound file \"%1\" cannot be saved: %2")
                 .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), reason));
        return false;
    }
    return true;
}

// The part of [from, from + count) that lies inside [0, total): its start and length.
std::pair<qint64, qint64> clampRange(qint64 from, qint64 count, qint64 total)
{
    const qint64 start = std::clamp<qint64>(from, 0, total);
    // A count of zero or less gives an empty range. Example: from -3, count 10, total 5 gives
    // start 0, end clamp(7, 0, 5) = 5, so (0, 5); from 8 gives start 5 and length 0.
    const qint64 end = std::clamp<qint64>(count > 0 ? from + count : from, start, total);
    return {start, end - start};
}

} // namespace

// ---- clip editing ----

Clip Clip::mid(qint64 from, qint64 count) const
{
    Clip out;
    out.sampleRate = sampleRate;
    out.channels = channels;
    const auto [start, length] = clampRange(from, count, frames());
    // Frame offsets times channels give sample offsets, since the samples are interleaved.
    out.samples = samples.mid(start * channels, length * channels);
    return out;
}

void Clip::remove(qint64 from, qint64 count)
{
    const auto [start, length] = clampRange(from, count, frames());
    samples.remove(start * channels, length * channels);
}

bool Clip::insert(qint64 at, const Clip &other)
{
    if (other.isEmpty())
        return true;
    // A clip with no valid format has no frames, so it simply becomes a copy of the other without
    // conversion.
    if (channels <= 0 || sampleRate <= 0) {
        *this = other;
        return true;
    }
    QVector<int16_t> converted;
    if (other.sampleRate == sampleRate && other.channels == channels) {
        converted = other.samples;
    } else {
        QByteArray bytes;
        // Asking for 16 bits yields signed 16-bit little-endian bytes, two per sample, which are
        // then copied byte for byte into the int16_t buffer.
        if (!convert(other, 16, sampleRate, channels, bytes))
            return false;
        converted.resize(bytes.size() / 2);
        std::copy_n(reinterpret_cast<const char *>(bytes.constData()), converted.size() * 2,
                    reinterpret_cast<char *>(converted.data()));
    }
    at = std::clamp<qint64>(at, 0, frames());
    // Zero-filled room is opened first and then overwritten, so the samples after the insertion
    // point shift right; the clamp above makes a point past the end append.
    samples.insert(at * channels, converted.size(), 0);
    std::copy(converted.cbegin(), converted.cend(), samples.begin() + at * channels);
    return true;
}

// ---- reading and converting ----

bool hasSound(const QString &path, Error *error)
{
    MediaKit *k = kit(error);
    return k && k->hasSound(path, error);
}

bool read(const QString &path, Clip &clip, Error *error, const Progress &progress)
{
    MediaKit *k = kit(error);
    return k && k->read(path, clip, error, progress);
}

bool convert(const Clip &clip, int bits, int rate, int channels, QByteArray &out, Error *error)
{
    // Cleared first, so a failure never leaves earlier bytes in out.
    out.clear();
    MediaKit *k = kit(error);
    return k && k->convert(clip, bits, rate, channels, out, error);
}

// ---- writing ----

QByteArray wavBytes(const QByteArray &samples, int rate, int channels, int bits)
{
    // blockAlign is bytes per frame: two channels of 16 bits give 4, so the byte rate at 44100 Hz
    // is 176400.
    const int blockAlign = channels * bits / 8;
    const uint32_t dataSize = uint32_t(samples.size());
    // RIFF chunks have even length: an odd data size gets one pad byte that the RIFF size counts
    // but the data chunk's own size does not.
    const uint32_t padded = dataSize + (dataSize & 1);
    QByteArray b;
    b.reserve(44 + int(padded));
    b.append("RIFF");
    // 36 covers "WAVE" (4), the fmt chunk with its header (8 + 16) and the data chunk's header
    // (8).
    putLE32(b, 36 + padded);
    b.append("WAVE");
    b.append("fmt ");
    putLE32(b, 16);
    // Format tag 1 is PCM.
    putLE16(b, 1);
    putLE16(b, uint16_t(channels));
    putLE32(b, uint32_t(rate));
    putLE32(b, uint32_t(rate * blockAlign));
    putLE16(b, uint16_t(blockAlign));
    putLE16(b, uint16_t(bits));
    b.append("data");
    putLE32(b, dataSize);
    b.append(samples);
    if (dataSize & 1)
        b.append('\0');
    return b;
}

bool writeWav(const QString &path, const QByteArray &samples, int rate, int channels, int bits, Error *error)
{
    return saveWhole(path, wavBytes(samples, rate, channels, bits), error);
}

QByteArray aiffBytes(const Clip &clip)
{
    const uint32_t frames = uint32_t(clip.frames());
    const uint32_t soundBytes = uint32_t(clip.samples.size()) * 2;
    QByteArray b;
    b.append("FORM");
    // The FORM size counts "AIFF" (4), the COMM chunk (8 + 18), the SSND header (8), its offset
    // and block-size words (8), then the sample bytes.
    putBE32(b, 4 + 8 + 18 + 8 + 8 + soundBytes);
    b.append("AIFF");
    b.append("COMM");
    putBE32(b, 18);
    putBE16(b, uint16_t(clip.channels));
    putBE32(b, frames);
    putBE16(b, 16);
    b.append(extended80(clip.sampleRate));
    b.append("SSND");
    putBE32(b, 8 + soundBytes);
    putBE32(b, 0);
    putBE32(b, 0);
    // Each sample is written big-endian one at a time, as AIFF stores them.
    for (int16_t s : clip.samples)
        putBE16(b, uint16_t(s));
    return b;
}

bool writeAiff(const QString &path, const Clip &clip, Error *error)
{
    return saveWhole(path, aiffBytes(clip), error);
}

WavInfo parseWav(const QByteArray &bytes)
{
    WavInfo info;
    // Anything not starting with RIFF and WAVE returns a default WavInfo with valid false and no
    // data.
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return info;
    bool haveFormat = false;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const uint32_t size = qFromLittleEndian<uint32_t>(bytes.constData() + at + 4);
        const qsizetype body = at + 8;
        // A fmt chunk shorter than 16 bytes or cut off by the end of the data is skipped, not
        // read.
        if (id == "fmt " && size >= 16 && body + 16 <= bytes.size()) {
            const char *p = bytes.constData() + body;
            info.formatTag = qFromLittleEndian<uint16_t>(p);
            info.channels = qFromLittleEndian<uint16_t>(p + 2);
            info.sampleRate = int(qFromLittleEndian<uint32_t>(p + 4));
            info.byteRate = int(qFromLittleEndian<uint32_t>(p + 8));
            info.blockAlign = qFromLittleEndian<uint16_t>(p + 12);
            info.bits = qFromLittleEndian<uint16_t>(p + 14);
            haveFormat = true;
        } else if (id == "data") {
            // A data chunk whose size runs past the end keeps only the bytes present; it counts as
            // valid only when a fmt chunk came before it.
            info.data = bytes.mid(body, std::min<qsizetype>(size, bytes.size() - body));
            info.valid = haveFormat;
            return info;
        }
        // Chunk bodies are padded to even length, so an odd size skips one more byte.
        at = body + size + (size & 1);
    }
    return info;
}

} // namespace SoundFile
