#include "platform/SoundFile.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace SoundFile {

namespace {

constexpr int kMaxRate = 48000;

void fail(Error *error, int code, const QString &text)
{
    if (error) {
        error->code = code;
        error->text = text;
    }
}

QString avText(int code)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

void failAv(Error *error, int code)
{
    fail(error, code, avText(code));
}

struct FormatCloser {
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};
struct CodecFreer {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct SwrFreer {
    void operator()(SwrContext *c) const { swr_free(&c); }
};
struct PacketFreer {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct FrameFreer {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFreer>;

// Opens the file and finds its sound track; the stream index, or a negative error.
int openSound(const QString &path, FormatPtr &format, Error *error)
{
    AVFormatContext *raw = nullptr;
    int rc = avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr);
    if (rc < 0) {
        failAv(error, rc);
        return rc;
    }
    format.reset(raw);
    rc = avformat_find_stream_info(raw, nullptr);
    if (rc < 0) {
        failAv(error, rc);
        return rc;
    }
    rc = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (rc < 0) {
        fail(error, rc, QStringLiteral("the file holds no sound"));
        return rc;
    }
    // A damaged header can claim a rate or a length that would take minutes and gigabytes
    // to decode: such a track is refused before decoding starts.
    const AVStream *stream = raw->streams[rc];
    const AVCodecParameters *par = stream->codecpar;
    if (par->sample_rate <= 0 || par->sample_rate > kMaxFileRate) {
        fail(error, AVERROR_INVALIDDATA,
             QStringLiteral("its header claims %1 samples a second, which no sound file holds").arg(par->sample_rate));
        return AVERROR_INVALIDDATA;
    }
    if (par->ch_layout.nb_channels <= 0 || par->ch_layout.nb_channels > kMaxFileChannels) {
        fail(error, AVERROR_INVALIDDATA,
             QStringLiteral("its header claims %1 channels, which no sound file holds").arg(par->ch_layout.nb_channels));
        return AVERROR_INVALIDDATA;
    }
    double seconds = -1;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        seconds = double(stream->duration) * av_q2d(stream->time_base);
    else if (raw->duration != AV_NOPTS_VALUE && raw->duration > 0)
        seconds = double(raw->duration) / AV_TIME_BASE;
    if (seconds > kMaxSeconds) {
        fail(error, AVERROR_INVALIDDATA,
             QStringLiteral("it claims to last %1 hours, longer than this program reads").arg(seconds / 3600.0, 0, 'f', 1));
        return AVERROR_INVALIDDATA;
    }
    return rc;
}

SwrPtr makeResampler(const AVChannelLayout &inLayout, AVSampleFormat inFormat, int inRate,
                     int outChannels, AVSampleFormat outFormat, int outRate, Error *error)
{
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, outChannels);
    AVChannelLayout in{};
    int rc = av_channel_layout_copy(&in, &inLayout);
    SwrContext *swr = nullptr;
    if (rc >= 0)
        rc = swr_alloc_set_opts2(&swr, &outLayout, outFormat, outRate, &in, inFormat, inRate, 0, nullptr);
    av_channel_layout_uninit(&outLayout);
    av_channel_layout_uninit(&in);
    if (rc >= 0)
        rc = swr_init(swr);
    if (rc < 0) {
        swr_free(&swr);
        failAv(error, rc);
        return nullptr;
    }
    return SwrPtr(swr);
}

// Runs samples through a resampler and appends the output; null input flushes.
bool pump(SwrContext *swr, const uint8_t **in, int inCount, int outChannels, int bytesPerSample,
          QByteArray &out, Error *error)
{
    const int room = swr_get_out_samples(swr, inCount);
    if (room < 0) {
        failAv(error, room);
        return false;
    }
    if (room == 0)
        return true;
    const qsizetype at = out.size();
    out.resize(at + qsizetype(room) * outChannels * bytesPerSample);
    uint8_t *dst = reinterpret_cast<uint8_t *>(out.data() + at);
    const int got = swr_convert(swr, &dst, room, in, inCount);
    if (got < 0) {
        out.resize(at);
        failAv(error, got);
        return false;
    }
    out.resize(at + qsizetype(got) * outChannels * bytesPerSample);
    return true;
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        fail(error, -1, file.errorString());
        return false;
    }
    return true;
}

// The part of [from, from + count) that lies inside [0, total): its start and length.
std::pair<qint64, qint64> clampRange(qint64 from, qint64 count, qint64 total)
{
    const qint64 start = std::clamp<qint64>(from, 0, total);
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
    if (channels <= 0 || sampleRate <= 0) {
        *this = other;
        return true;
    }
    QVector<int16_t> converted;
    if (other.sampleRate == sampleRate && other.channels == channels) {
        converted = other.samples;
    } else {
        QByteArray bytes;
        if (!convert(other, 16, sampleRate, channels, bytes))
            return false;
        converted.resize(bytes.size() / 2);
        std::copy_n(reinterpret_cast<const char *>(bytes.constData()), converted.size() * 2,
                    reinterpret_cast<char *>(converted.data()));
    }
    at = std::clamp<qint64>(at, 0, frames());
    samples.insert(at * channels, converted.size(), 0);
    std::copy(converted.cbegin(), converted.cend(), samples.begin() + at * channels);
    return true;
}

// ---- reading ----

bool hasSound(const QString &path, Error *error)
{
    FormatPtr format;
    return openSound(path, format, error) >= 0;
}

bool read(const QString &path, Clip &clip, Error *error, const Progress &progress)
{
    FormatPtr format;
    const int index = openSound(path, format, error);
    if (index < 0)
        return false;
    AVStream *stream = format->streams[index];
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        fail(error, AVERROR_DECODER_NOT_FOUND, avText(AVERROR_DECODER_NOT_FOUND));
        return false;
    }
    CodecPtr decoder(avcodec_alloc_context3(codec));
    int rc = decoder ? avcodec_parameters_to_context(decoder.get(), stream->codecpar) : AVERROR(ENOMEM);
    if (rc >= 0)
        rc = avcodec_open2(decoder.get(), codec, nullptr);
    if (rc < 0) {
        failAv(error, rc);
        return false;
    }
    if (decoder->ch_layout.nb_channels <= 0 || decoder->sample_rate <= 0) {
        fail(error, AVERROR_INVALIDDATA, avText(AVERROR_INVALIDDATA));
        return false;
    }
    const int outChannels = std::min(decoder->ch_layout.nb_channels, 2);
    const int outRate = std::min(decoder->sample_rate, kMaxRate);

    SwrPtr swr;
    QByteArray pcm;
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());

    auto drain = [&]() -> bool {
        while ((rc = avcodec_receive_frame(decoder.get(), frame.get())) >= 0) {
            if (!swr) {
                swr = makeResampler(frame->ch_layout, AVSampleFormat(frame->format), frame->sample_rate,
                                    outChannels, AV_SAMPLE_FMT_S16, outRate, error);
                if (!swr)
                    return false;
            }
            if (!pump(swr.get(), const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples,
                      outChannels, 2, pcm, error))
                return false;
            av_frame_unref(frame.get());
        }
        return rc == AVERROR(EAGAIN) || rc == AVERROR_EOF;
    };

    // The decoded bytes are bounded by the longest track read, whatever the packets claim.
    const double maxBytes = kMaxSeconds * outRate * outChannels * 2;
    const int64_t fileSize = format->pb ? avio_size(format->pb) : -1;
    int packets = 0;
    while ((rc = av_read_frame(format.get(), packet.get())) >= 0) {
        if (progress && ++packets % 64 == 0) {
            const int64_t at = format->pb ? avio_tell(format->pb) : -1;
            if (!progress(fileSize > 0 && at >= 0 ? std::min(1.0, double(at) / double(fileSize)) : 0.0)) {
                av_packet_unref(packet.get());
                fail(error, AVERROR_EXIT, QStringLiteral("the reading was stopped"));
                return false;
            }
        }
        if (double(pcm.size()) > maxBytes) {
            av_packet_unref(packet.get());
            fail(error, AVERROR_INVALIDDATA, QStringLiteral("it is longer than this program reads"));
            return false;
        }
        if (packet->stream_index == index) {
            // A damaged packet is skipped, as players do; the rest of the track still counts.
            if (avcodec_send_packet(decoder.get(), packet.get()) >= 0 && !drain()) {
                av_packet_unref(packet.get());
                return false;
            }
        }
        av_packet_unref(packet.get());
    }
    if (rc != AVERROR_EOF) {
        failAv(error, rc);
        return false;
    }
    avcodec_send_packet(decoder.get(), nullptr);
    if (!drain())
        return false;
    if (swr && !pump(swr.get(), nullptr, 0, outChannels, 2, pcm, error))
        return false;

    clip.sampleRate = outRate;
    clip.channels = outChannels;
    clip.samples.resize(pcm.size() / 2);
    std::copy_n(pcm.constData(), clip.samples.size() * 2, reinterpret_cast<char *>(clip.samples.data()));
    return true;
}

// ---- converting ----

bool convert(const Clip &clip, int bits, int rate, int channels, QByteArray &out, Error *error)
{
    out.clear();
    if ((bits != 8 && bits != 16) || rate <= 0 || channels < 1 || channels > 2 || clip.channels < 1
        || clip.sampleRate <= 0) {
        fail(error, AVERROR(EINVAL), avText(AVERROR(EINVAL)));
        return false;
    }
    AVChannelLayout inLayout;
    av_channel_layout_default(&inLayout, clip.channels);
    const AVSampleFormat outFormat = bits == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
    SwrPtr swr = makeResampler(inLayout, AV_SAMPLE_FMT_S16, clip.sampleRate, channels, outFormat, rate, error);
    av_channel_layout_uninit(&inLayout);
    if (!swr)
        return false;
    // A mono mix of stereo keeps each side at half, so a full-scale sound cannot clip.
    const uint8_t *in = reinterpret_cast<const uint8_t *>(clip.samples.constData());
    if (!pump(swr.get(), &in, int(clip.frames()), channels, bits / 8, out, error))
        return false;
    return pump(swr.get(), nullptr, 0, channels, bits / 8, out, error);
}

// ---- writing ----

QByteArray wavBytes(const QByteArray &samples, int rate, int channels, int bits)
{
    const int blockAlign = channels * bits / 8;
    const uint32_t dataSize = uint32_t(samples.size());
    const uint32_t padded = dataSize + (dataSize & 1);
    QByteArray b;
    b.reserve(44 + int(padded));
    b.append("RIFF");
    putLE32(b, 36 + padded);
    b.append("WAVE");
    b.append("fmt ");
    putLE32(b, 16);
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
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return info;
    bool haveFormat = false;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const uint32_t size = qFromLittleEndian<uint32_t>(bytes.constData() + at + 4);
        const qsizetype body = at + 8;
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
            info.data = bytes.mid(body, std::min<qsizetype>(size, bytes.size() - body));
            info.valid = haveFormat;
            return info;
        }
        at = body + size + (size & 1);
    }
    return info;
}

} // namespace SoundFile
