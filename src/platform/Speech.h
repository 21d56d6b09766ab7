#pragma once
// The speech synthesiser: one engine for the whole program (the pose editor and the sound
// window speak with the same voice). Text is rendered into samples in memory; speaking
// aloud plays them on the default sound output, speaking into a file writes them as AIFF.

#include "platform/SoundFile.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class MediaKit;
class MediaPlayback;

// Plays a clip on the default sound output and tells when it has ended. Where there is no
// sound output (a machine without sound, a headless test) play() says so and returns.
class SoundOutput : public QObject {
    Q_OBJECT
public:
    explicit SoundOutput(QObject *parent = nullptr);
    ~SoundOutput() override;

    bool play(const SoundFile::Clip &clip, QString *error = nullptr);
    bool isPlaying() const { return mPlayback != nullptr; }
    void stop();

    // Tests replace the sound output: the hook receives the clip instead of the device.
    using PlaybackHook = std::function<bool(const SoundFile::Clip &, QString *error)>;
    static void setPlaybackHook(PlaybackHook hook);

signals:
    void finished();

private:
    std::unique_ptr<MediaPlayback> mPlayback;
    quint64 mPlays = 0;  // tells a late end of an earlier sound from the current one's
};

class Speech : public QObject {
    Q_OBJECT
public:
    struct Voice {
        QString name;        // shown to the user
        QString identifier;  // what setVoice takes
        QString language;    // the voice's first language, "en-gb", "ja", ...
    };

    // The language of the user interface ("en", "ja", ...): until the user picks a voice,
    // the engine speaks with the first voice of that language. Set before first use.
    static void setInterfaceLanguage(const QString &language);
    // The language's main voice (its identifier ends in "/<language>"), else the first
    // voice whose language is a regional form of it; "" when there is none.
    static QString voiceForLanguage(const QList<Voice> &voices, const QString &language);

    // The program's one synthesiser.
    static Speech *shared();
    ~Speech() override;

    // Whether the engine and its voice data could be loaded; the reason when not.
    bool available(QString *reason = nullptr) const;

    // The installed voices, in the engine's order.
    QList<Voice> voices() const;
    bool setVoice(const QString &identifier);
    QString voice() const { return mVoice; }

    // Renders the text with the current voice (mono, 16-bit). An empty clip and the
    // reason when nothing could be rendered.
    SoundFile::Clip render(const QString &text, QString *error = nullptr);

    // Starts speaking aloud and returns at once. False with the reason when the text
    // cannot be rendered or no sound output can be opened.
    bool speak(const QString &text, QString *error = nullptr);
    // Speaks into an AIFF file and returns when it is written.
    bool speakToFile(const QString &text, const QString &path, QString *error = nullptr);
    // True while speech started by speak() is playing.
    bool isSpeaking() const;
    void stop();

    // Tests can pretend the synthesiser is busy.
    void setBusyForTest(bool busy) { mBusyForTest = busy; }

private:
    Speech();

    MediaKit *mKit = nullptr;
    int mRate = 0;
    QString mInitError;
    QString mVoice;
    SoundOutput *mOutput = nullptr;
    bool mBusyForTest = false;
};
