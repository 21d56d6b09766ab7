#include "platform/Speech.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QPointer>

#include <algorithm>

#include <espeak-ng/speak_lib.h>

namespace {

// The engine hands rendered samples to a callback; this collects them for one render.
int collect(short *wav, int count, espeak_EVENT *events)
{
    if (wav && count > 0 && events && events->user_data) {
        auto *out = static_cast<QVector<int16_t> *>(events->user_data);
        const qsizetype at = out->size();
        out->resize(at + count);
        std::copy_n(wav, count, out->data() + at);
    }
    return 0;
}

QString sInterfaceLanguage = QStringLiteral("en");

} // namespace

void Speech::setInterfaceLanguage(const QString &language)
{
    if (!language.isEmpty())
        sInterfaceLanguage = language;
}

QString Speech::voiceForLanguage(const QList<Voice> &voices, const QString &language)
{
    const QString lang = language.toLower();
    // The language's main voice ("gmw/en" for English) first, then any regional one.
    for (const Voice &v : voices) {
        if (v.identifier.section(QLatin1Char('/'), -1).toLower() == lang)
            return v.identifier;
    }
    for (const Voice &v : voices) {
        const QString l = v.language.toLower();
        if (l == lang || l.startsWith(lang + QLatin1Char('-')))
            return v.identifier;
    }
    return {};
}

Speech *Speech::shared()
{
    static Speech *one = new Speech;
    return one;
}

Speech::Speech() : mOutput(new SoundOutput(this))
{
    mRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (mRate <= 0) {
        mRate = 0;
        mInitError = QStringLiteral("The speech synthesiser could not load its voice data.");
        return;
    }
    espeak_SetSynthCallback(collect);
    // A voice of the interface's language until the user picks another; English when the
    // engine has none of that language.
    QString voice = voiceForLanguage(voices(), sInterfaceLanguage);
    if (voice.isEmpty())
        voice = voiceForLanguage(voices(), QStringLiteral("en"));
    if (!setVoice(voice) && espeak_SetVoiceByName("en") == EE_OK)
        mVoice = QStringLiteral("en");
}

Speech::~Speech()
{
    if (mRate > 0)
        espeak_Terminate();
}

bool Speech::available(QString *reason) const
{
    if (reason)
        *reason = mInitError;
    return mRate > 0;
}

QList<Speech::Voice> Speech::voices() const
{
    QList<Voice> out;
    if (mRate <= 0)
        return out;
    const espeak_VOICE **list = espeak_ListVoices(nullptr);
    for (int i = 0; list && list[i]; ++i) {
        if (!list[i]->identifier)
            continue;
        // The languages are a priority byte and a name each; the first name is the main one.
        const char *languages = list[i]->languages;
        const QString language = languages && languages[0] ? QString::fromUtf8(languages + 1) : QString();
        out.append({QString::fromUtf8(list[i]->name ? list[i]->name : list[i]->identifier),
                    QString::fromUtf8(list[i]->identifier), language});
    }
    return out;
}

bool Speech::setVoice(const QString &identifier)
{
    if (mRate <= 0 || identifier.isEmpty())
        return false;
    if (espeak_SetVoiceByName(identifier.toUtf8().constData()) != EE_OK)
        return false;
    mVoice = identifier;
    return true;
}

SoundFile::Clip Speech::render(const QString &text, QString *error)
{
    SoundFile::Clip clip;
    if (mRate <= 0) {
        if (error)
            *error = mInitError;
        return clip;
    }
    clip.sampleRate = mRate;
    clip.channels = 1;
    const QByteArray utf8 = text.toUtf8();
    const espeak_ERROR rc = espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                         espeakCHARS_UTF8, nullptr, &clip.samples);
    if (rc != EE_OK) {
        clip.samples.clear();
        if (error)
            *error = QStringLiteral("The speech synthesiser refused the text (error %1).").arg(int(rc));
    } else if (clip.isEmpty() && error) {
        *error = QStringLiteral("The text gave no speech.");
    }
    return clip;
}

bool Speech::speak(const QString &text, QString *error)
{
    const SoundFile::Clip clip = render(text, error);
    if (clip.isEmpty())
        return false;
    return mOutput->play(clip, error);
}

bool Speech::speakToFile(const QString &text, const QString &path, QString *error)
{
    const SoundFile::Clip clip = render(text, error);
    if (clip.isEmpty())
        return false;
    SoundFile::Error e;
    if (!SoundFile::writeAiff(path, clip, &e)) {
        if (error)
            *error = e.text;
        return false;
    }
    return true;
}

bool Speech::isSpeaking() const
{
    return mBusyForTest || mOutput->isPlaying();
}

void Speech::stop()
{
    mOutput->stop();
}

// ---- sound output ----

namespace {
SoundOutput::PlaybackHook gPlaybackHook;
} // namespace

SoundOutput::SoundOutput(QObject *parent) : QObject(parent) {}

SoundOutput::~SoundOutput()
{
    stop();
}

void SoundOutput::setPlaybackHook(PlaybackHook hook)
{
    gPlaybackHook = std::move(hook);
}

bool SoundOutput::play(const SoundFile::Clip &clip, QString *error)
{
    stop();
    if (clip.isEmpty()) {
        if (error)
            *error = QStringLiteral("There is no sound to play.");
        return false;
    }
    if (gPlaybackHook)
        return gPlaybackHook(clip, error);

    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        if (error)
            *error = QStringLiteral("There is no sound output to play through.");
        return false;
    }
    QAudioFormat format;
    format.setSampleRate(clip.sampleRate);
    format.setChannelCount(clip.channels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        if (error)
            *error = QStringLiteral("The sound output cannot play this sound.");
        return false;
    }
    mBuffer = new QBuffer(this);
    mBuffer->setData(reinterpret_cast<const char *>(clip.samples.constData()), clip.samples.size() * 2);
    mBuffer->open(QIODevice::ReadOnly);
    mSink = new QAudioSink(device, format, this);
    QPointer<QAudioSink> sink(mSink);
    connect(mSink, &QAudioSink::stateChanged, this, [this, sink](QAudio::State state) {
        if (state != QAudio::IdleState && state != QAudio::StoppedState)
            return;
        // Not from inside the sink's own signal: stopping deletes it.
        QMetaObject::invokeMethod(
            this,
            [this, sink] {
                if (sink && sink == mSink) {
                    stop();
                    emit finished();
                }
            },
            Qt::QueuedConnection);
    });
    mSink->start(mBuffer);
    if (mSink->error() != QAudio::NoError) {
        stop();
        if (error)
            *error = QStringLiteral("The sound output could not be opened.");
        return false;
    }
    return true;
}

void SoundOutput::stop()
{
    if (mSink) {
        QAudioSink *sink = mSink;
        mSink = nullptr;
        sink->stop();
        sink->deleteLater();
    }
    if (mBuffer) {
        mBuffer->deleteLater();
        mBuffer = nullptr;
    }
}
