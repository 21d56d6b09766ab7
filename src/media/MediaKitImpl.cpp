// The sound and speech module: everything that calls the sound file libraries, the speech
// engine and Qt's sound output, behind the MediaKit interface. The program loads it the
// first time it needs one of them. It links no static library of the program (one copy of
// every global stays in the program), only the shared Qt libraries and the three kits.

#include "platform/MediaKit.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QFile>
#include <QMediaDevices>
#include <QPointer>
#include <algorithm>
#include <memory>

#include <espeak-ng/speak_lib.h>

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

// Decoded sound is resampled down to at most this rate; lower rates are kept as they are.
constexpr int kMaxRate = 48000;

// Fills the caller's Error only when one was given; with a null error the message is dropped and
// only the return value reports the failure.
void fail(Error *error, int code, const QString &text)
{
    if (error) {
        error->code = code;
        error->text = text;
    }
}

QString avText(int code)
{
    // The buffer is sized by the library's own maximum and zero-filled, so fromUtf8 always gets a
    // terminated string.
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

void failAv(Error *error, int code)
{
    fail(error, code, avText(code));
}

// These deleters adapt libav's free functions, which take the address of the pointer, to
// unique_ptr. That way every early return in the decoding and converting code releases what it
// opened.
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
    // avformat_open_input frees the context itself when it fails, so format takes ownership only
    // after it succeeds.
    AVFormatContext *raw = nullptr;
    // QFile::encodeName gives the path in the file system's byte encoding.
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
    // On success rc is the index of the best audio stream, which is also what the function returns
    // for callers to index streams with.
    rc = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (rc < 0) {
        fail(error, rc, QStringLiteral("the file holds no sound"));
        return rc;
    }
    // A damaged header can claim a rate or a length that would take minutes and gigabytes
    // to decode: such a track is refused before decoding starts.
    const AVStream *stream = raw->streams[rc];
    const AVCodecParameters *par = stream->codecpar;
    // Rate and channel count are checked against the limits before any decoder is made.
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
    // The length comes from the stream in its own time base, otherwise from the container in
    // AV_TIME_BASE units. Example: 441000 ticks at 1/44100 give 10 seconds. If neither is known it
    // stays -1 and passes this check, and the byte limit in decodeFile bounds the track instead.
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
    // The output layout is the default one for the requested channel count. The input layout is
    // copied, leaving the caller's untouched, and both are uninitialised on every path.
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, outChannels);
    AVChannelLayout in{};
    int rc = av_channel_layout_copy(&in, &inLayout);
    SwrContext *swr = nullptr;
    if (rc >= 0)
        rc = swr_alloc_set_opts2(&swr, &outLayout, outFormat, outRate, &in, inFormat, inRate, 0, nullptr);
    av_channel_layout_uninit(&outLayout);
    av_channel_layout_uninit(&in);
    // swr_init runs only if allocation succeeded. On any failure the half-made context is freed
    // and the caller gets a null pointer to test.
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
    // swr_get_out_samples bounds the output for inCount more input samples, including samples
    // still buffered. The output is sized to that bound and then trimmed to what swr_convert
    // actually wrote.
    const int room = swr_get_out_samples(swr, inCount);
    if (room < 0) {
        failAv(error, room);
        return false;
    }
    if (room == 0)
        return true;
    const qsizetype at = out.size();
    // Example: room 1024, two channels and 2 bytes per sample append 4096 bytes before conversion.
    out.resize(at + qsizetype(room) * outChannels * bytesPerSample);
    uint8_t *dst = reinterpret_cast<uint8_t *>(out.data() + at);
    const int got = swr_convert(swr, &dst, room, in, inCount);
    if (got < 0) {
        // On a conversion error the bytes added for it are removed, so out keeps only the earlier
        // output.
        out.resize(at);
        failAv(error, got);
        return false;
    }
    out.resize(at + qsizetype(got) * outChannels * bytesPerSample);
    return true;
}

// ---- reading ----

bool probeFile(const QString &path, Error *error)
{
    FormatPtr format;
    // Opening the file and checking its header is the whole probe; the format context closes when
    // format goes out of scope.
    return openSound(path, format, error) >= 0;
}

bool decodeFile(const QString &path, Clip &clip, Error *error, const Progress &progress)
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
    // A null context becomes ENOMEM, so one error path handles all three setup steps.
    int rc = decoder ? avcodec_parameters_to_context(decoder.get(), stream->codecpar) : AVERROR(ENOMEM);
    if (rc >= 0)
        rc = avcodec_open2(decoder.get(), codec, nullptr);
    if (rc < 0) {
        failAv(error, rc);
        return false;
    }
    // The decoder's own values are checked again here, since both are used below as divisors and
    // limits.
    if (decoder->ch_layout.nb_channels <= 0 || decoder->sample_rate <= 0) {
        fail(error, AVERROR_INVALIDDATA, avText(AVERROR_INVALIDDATA));
        return false;
    }
    // Output is at most stereo and at most kMaxRate. Example: a 6-channel track at 96000 Hz
    // becomes 2 channels at 48000 Hz, while 1 channel at 22050 Hz stays as it is.
    const int outChannels = std::min(decoder->ch_layout.nb_channels, 2);
    const int outRate = std::min(decoder->sample_rate, kMaxRate);

    // The resampler is built from the first decoded frame, because it must convert from that
    // frame's layout, sample format and rate.
    SwrPtr swr;
    QByteArray pcm;
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());

    // Takes every frame the decoder has ready. EAGAIN (more input needed) and EOF (fully flushed)
    // count as success and any other code as failure. rc is shared with the read loop, which sets
    // it again before testing it.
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
            // Unreferencing releases the frame's buffers before the next receive reuses the frame.
            av_frame_unref(frame.get());
        }
        return rc == AVERROR(EAGAIN) || rc == AVERROR_EOF;
    };

    // The decoded bytes are bounded by the longest track read, whatever the packets claim.
    const double maxBytes = kMaxSeconds * outRate * outChannels * 2;
    // The file size and read position drive progress; with no I/O context or no known size, the
    // fraction reported is 0.
    const int64_t fileSize = format->pb ? avio_size(format->pb) : -1;
    int packets = 0;
    while ((rc = av_read_frame(format.get(), packet.get())) >= 0) {
        // Progress is reported every 64 packets. Example: at byte 500000 of 2000000 it reports
        // 0.25. A false return stops the read with AVERROR_EXIT.
        if (progress && ++packets % 64 == 0) {
            const int64_t at = format->pb ? avio_tell(format->pb) : -1;
            if (!progress(fileSize > 0 && at >= 0 ? std::min(1.0, double(at) / double(fileSize)) : 0.0)) {
                av_packet_unref(packet.get());
                fail(error, AVERROR_EXIT, QStringLiteral("the reading was stopped"));
                return false;
            }
        }
        // The check runs before each packet, so the output can pass the limit by at most what one
        // packet decodes to before reading stops.
        if (double(pcm.size()) > maxBytes) {
            av_packet_unref(packet.get());
            fail(error, AVERROR_INVALIDDATA, QStringLiteral("it is longer than this program reads"));
            return false;
        }
        // Packets of other streams are only unreferenced.
        if (packet->stream_index == index) {
            // A damaged packet is skipped, as players do; the rest of the track still counts.
            if (avcodec_send_packet(decoder.get(), packet.get()) >= 0 && !drain()) {
                av_packet_unref(packet.get());
                return false;
            }
        }
        av_packet_unref(packet.get());
    }
    // The read loop ends normally on EOF; any other negative code is a read error.
    if (rc != AVERROR_EOF) {
        failAv(error, rc);
        return false;
    }
    // A null packet puts the decoder into draining, so the following drain collects the frames it
    // still holds, ending with EOF.
    avcodec_send_packet(decoder.get(), nullptr);
    if (!drain())
        return false;
    // This flushes the resampler's delayed samples. swr is still null when no frame was decoded,
    // and the clip then comes out empty.
    if (swr && !pump(swr.get(), nullptr, 0, outChannels, 2, pcm, error))
        return false;

    clip.sampleRate = outRate;
    clip.channels = outChannels;
    // pcm holds interleaved signed 16-bit samples, two bytes each, so halving its size gives the
    // sample count. Copying through char pointers takes no view of the byte buffer's alignment.
    clip.samples.resize(pcm.size() / 2);
    std::copy_n(pcm.constData(), clip.samples.size() * 2, reinterpret_cast<char *>(clip.samples.data()));
    return true;
}

// ---- converting ----

bool convertClip(const Clip &clip, int bits, int rate, int channels, QByteArray &out, Error *error)
{
    out.clear();
    // Only 8-bit or 16-bit output with one or two channels and a positive rate is accepted, and
    // the clip must have at least one channel and a positive rate.
    if ((bits != 8 && bits != 16) || rate <= 0 || channels < 1 || channels > 2 || clip.channels < 1
        || clip.sampleRate <= 0) {
        fail(error, AVERROR(EINVAL), avText(AVERROR(EINVAL)));
        return false;
    }
    AVChannelLayout inLayout;
    // The clip carries only a channel count, so its layout is taken as the default one for that
    // count.
    av_channel_layout_default(&inLayout, clip.channels);
    // 8-bit output is unsigned and 16-bit output signed; the resampler does the change of format.
    const AVSampleFormat outFormat = bits == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
    SwrPtr swr = makeResampler(inLayout, AV_SAMPLE_FMT_S16, clip.sampleRate, channels, outFormat, rate, error);
    av_channel_layout_uninit(&inLayout);
    if (!swr)
        return false;
    // A mono mix of stereo keeps each side at half, so a full-scale sound cannot clip.
    const uint8_t *in = reinterpret_cast<const uint8_t *>(clip.samples.constData());
    // The whole clip goes in as one block, with clip.frames() as the input sample count.
    if (!pump(swr.get(), &in, int(clip.frames()), channels, bits / 8, out, error))
        return false;
    // A null-input pump then flushes what the resampler still holds, so the end of the sound is
    // not lost.
    return pump(swr.get(), nullptr, 0, channels, bits / 8, out, error);
}

} // namespace

} // namespace SoundFile

namespace {

// The engine hands rendered samples to a callback; this collects them for one render.
int collect(short *wav, int count, espeak_EVENT *events)
{
    // user_data is the samples vector that speechRender passes to espeak_Synth. Callbacks without
    // it, or with no samples, add nothing. Returning 0 lets the engine go on.
    if (wav && count > 0 && events && events->user_data) {
        auto *out = static_cast<QVector<int16_t> *>(events->user_data);
        const qsizetype at = out->size();
        out->resize(at + count);
        std::copy_n(wav, count, out->data() + at);
    }
    return 0;
}

class SinkPlayback : public MediaPlayback {
public:
    // Dropping the playback stops the sound and schedules the sink and buffer for deletion. A
    // QPointer turns null if the context has already deleted its object, and that object is then
    // skipped.
    ~SinkPlayback() override
    {
        if (sink) {
            sink->stop();
            sink->deleteLater();
        }
        if (buffer)
            buffer->deleteLater();
    }

    QPointer<QAudioSink> sink;
    QPointer<QBuffer> buffer;
};

class Kit : public MediaKit {
public:
    bool hasSound(const QString &path, SoundFile::Error *error) override
    {
        return SoundFile::probeFile(path, error);
    }

    bool read(const QString &path, SoundFile::Clip &clip, SoundFile::Error *error,
              const SoundFile::Progress &progress) override
    {
        return SoundFile::decodeFile(path, clip, error, progress);
    }

    bool convert(const SoundFile::Clip &clip, int bits, int rate, int channels, QByteArray &out,
                 SoundFile::Error *error) override
    {
        return SoundFile::convertClip(clip, bits, rate, channels, out, error);
    }

    int speechStart() override
    {
        // With synchronous output, espeak_Synth returns only after the callback has received every
        // sample of the text. The returned sample rate, or 0 on failure, is what the caller gets.
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (rate <= 0)
            return 0;
        espeak_SetSynthCallback(collect);
        return rate;
    }

    void speechEnd() override { espeak_Terminate(); }

    QList<Voice> speechVoices() override
    {
        QList<Voice> out;
        const espeak_VOICE **list = espeak_ListVoices(nullptr);
        for (int i = 0; list && list[i]; ++i) {
            if (!list[i]->identifier)
                continue;
            // The languages are a priority byte and a name each; the first name is the main one.
            const char *languages = list[i]->languages;
            // Adding 1 skips the priority byte, and fromUtf8 stops at the first NUL, giving only
            // the first name; with no languages the language is empty.
            const QString language = languages && languages[0] ? QString::fromUtf8(languages + 1) : QString();
            // The display name falls back to the identifier when the voice has none.
            out.append({QString::fromUtf8(list[i]->name ? list[i]->name : list[i]->identifier),
                        QString::fromUtf8(list[i]->identifier), language});
        }
        return out;
    }

    bool speechSetVoice(const QString &identifier) override
    {
        return espeak_SetVoiceByName(identifier.toUtf8().constData()) == EE_OK;
    }

    int speechRender(const QString &text, QVector<int16_t> &samples) override
    {
        const QByteArray utf8 = text.toUtf8();
        // The size counts the terminating NUL. The samples vector travels as user data to collect,
        // and the engine's result code is returned as it is.
        return espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                            nullptr, &samples);
    }

    std::unique_ptr<MediaPlayback> play(const SoundFile::Clip &clip, QObject *context, std::function<void()> ended,
                                        QString *error) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            if (error)
                *error = QStringLiteral("There is no sound output to play through.");
            return nullptr;
        }
        QAudioFormat format;
        format.setSampleRate(clip.sampleRate);
        format.setChannelCount(clip.channels);
        format.setSampleFormat(QAudioFormat::Int16);
        // The clip's own rate and channel count must be playable as they are, since nothing here
        // converts them.
        if (!device.isFormatSupported(format)) {
            if (error)
                *error = QStringLiteral("The sound output cannot play this sound.");
            return nullptr;
        }
        auto playback = std::make_unique<SinkPlayback>();
        // The buffer and sink are parented to context, which deletes them if the playback has not
        // already done so.
        playback->buffer = new QBuffer(context);
        playback->buffer->setData(reinterpret_cast<const char *>(clip.samples.constData()), clip.samples.size() * 2);
        playback->buffer->open(QIODevice::ReadOnly);
        playback->sink = new QAudioSink(device, format, context);
        // The handlers hold a QPointer to the sink rather than the playback, so they can tell
        // whether the sink still exists.
        QPointer<QAudioSink> sink(playback->sink);
        QObject::connect(playback->sink, &QAudioSink::stateChanged, context,
                         [context, sink, ended = std::move(ended)](QAudio::State state) {
                             // Idle means the buffer ran dry and Stopped means playback ended; all
                             // other state changes are ignored.
                             if (state != QAudio::IdleState && state != QAudio::StoppedState)
                                 return;
                             // Not from inside the sink's own signal: stopping deletes it.
                             QMetaObject::invokeMethod(
                                 context,
                                 [sink, ended] {
                                     // ended runs only if the sink still exists when the queued
                                     // call arrives, so a playback destroyed in between reports no
                                     // end.
                                     if (sink)
                                         ended();
                                 },
                                 Qt::QueuedConnection);
                         });
        playback->sink->start(playback->buffer);
        // A sink that fails to start is returned as a failure; the playback object is dropped
        // here, which stops the sink and deletes the objects later.
        if (playback->sink->error() != QAudio::NoError) {
            if (error)
                *error = QStringLiteral("The sound output could not be opened.");
            return nullptr;
        }
        return playback;
    }
};

} // namespace

// One Kit lives for the whole process and is handed out through this unmangled, exported entry
// point, which the program finds in the loaded module.
extern "C" Q_DECL_EXPORT MediaKit *zorvane_media_kit()
{
    static Kit kit;
    return &kit;
}
