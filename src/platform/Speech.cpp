/*
 * Builds one speech engine on the first call to shared() and keeps its sample rate in mRate. An
 * mRate above zero is the test the methods use for a working engine, and mInitError holds the
 * reason when there is none. render turns text into a mono clip at that rate; speak hands the clip
 * to a SoundOutput and speakToFile writes it as AIFF. SoundOutput holds at most one playback,
 * stops the previous one before each play, and numbers plays so that a late end of an earlier
 * sound is ignored; a static hook can take the device's place.
 */
#include "platform/Speech.h"

#include "platform/MediaKit.h"

namespace {

// Read only by the constructor, so a change after the first call to shared() does not alter the
// voice already chosen.
QString sInterfaceLanguage = QStringLiteral("en");

} // namespace

void Speech::setInterfaceLanguage(const QString &language)
{
    if (!language.isEmpty())
        sInterfaceLanguage = language;
}

QString Speech::voiceForLanguage(const QList<Voice> &voices, const QString &language)
{
    // The match ignores case. With identifiers "gmw/en-US" and "gmw/en" and language "en", the
    // first loop picks "gmw/en", since its last part equals "en"; if none did, the second loop
    // would take the first voice whose language is "en" or starts with "en-".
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

// The output is parented to the engine.
Speech::Speech() : mOutput(new SoundOutput(this))
{
    mKit = MediaKit::get(&mInitError);
    if (!mKit)
        return;
    // speechStart gives the output sample rate; a rate of zero or less leaves mRate at 0, so the
    // other methods report mInitError.
    mRate = mKit->speechStart();
    if (mRate <= 0) {
        mRate = 0;
        mInitError = QStringLiteral("The speech synthesiser could not load its voice data.");
        return;
    }
    // A voice of the interface's language until the user picks another; English when the
    // engine has none of that language.
    QString voice = voiceForLanguage(voices(), sInterfaceLanguage);
    if (voice.isEmpty())
        voice = voiceForLanguage(voices(), QStringLiteral("en"));
    // When setVoice refuses, or no voice was found (setVoice rejects an empty identifier), the
    // plain identifier "en" is tried directly; mVoice stays empty if that fails too.
    if (!setVoice(voice) && mKit->speechSetVoice(QStringLiteral("en")))
        mVoice = QStringLiteral("en");
}

Speech::~Speech()
{
    // speechEnd is paired only with a successful speechStart.
    if (mRate > 0)
        mKit->speechEnd();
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
    for (const MediaKit::Voice &v : mKit->speechVoices())
        out.append({v.name, v.identifier, v.language});
    return out;
}

bool Speech::setVoice(const QString &identifier)
{
    if (mRate <= 0 || identifier.isEmpty())
        return false;
    if (!mKit->speechSetVoice(identifier))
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
    const int rc = mKit->speechRender(text, clip.samples);
    // On a nonzero code, partial samples are dropped so that callers see an empty clip; an empty
    // clip with code 0 also gets a reason, because callers test isEmpty.
    if (rc != 0) {
        clip.samples.clear();
        if (error)
            *error = QStringLiteral("The speech synthesiser refused the text (error %1).").arg(rc);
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
    // The test flag reports speaking with no playback at all.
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
    // The previous sound stops even when this clip turns out to be empty, and the hook is reached
    // only after the empty check.
    stop();
    if (clip.isEmpty()) {
        if (error)
            *error = QStringLiteral("There is no sound to play.");
        return false;
    }
    if (gPlaybackHook)
        return gPlaybackHook(clip, error);

    QString reason;
    MediaKit *kit = MediaKit::get(&reason);
    if (!kit) {
        if (error)
            *error = reason;
        return false;
    }
    // The callback acts only while its playback is still held and it is the latest play, so the
    // end of an earlier sound neither stops this one nor emits finished for it.
    const quint64 play = ++mPlays;
    mPlayback = kit->play(clip, this, [this, play] {
        if (mPlayback && play == mPlays) {
            stop();
            emit finished();
        }
    }, error);
    return mPlayback != nullptr;
}

void SoundOutput::stop()
{
    // The playback's end stops the output and lets its objects go.
    std::unique_ptr<MediaPlayback> ending = std::move(mPlayback);
}
