#pragma once
// The program's one door to the sound and speech libraries (sound file decoding and
// resampling, the speech engine, the sound output). They live in a module of their own that
// is loaded the first time one of them is needed, so a start that never touches sound does
// not pay for loading them. SoundFile, Speech and SoundOutput are the callers; nothing else
// should need this header.

#include "platform/SoundFile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>
#include <cstdint>
#include <functional>
#include <memory>

class QObject;

// Sound started by MediaKit::play; destroying it stops the sound.
class MediaPlayback {
public:
    virtual ~MediaPlayback() = default;
};

class MediaKit {
public:
    virtual ~MediaKit() = default;

    // The module once it is loaded; null with the reason when it or one of the libraries it
    // needs could not be loaded (then it is not tried again). Call from the user-interface
    // thread.
    static MediaKit *get(QString *error = nullptr);

    // ---- sound files: see SoundFile ----
    virtual bool hasSound(const QString &path, SoundFile::Error *error) = 0;
    virtual bool read(const QString &path, SoundFile::Clip &clip, SoundFile::Error *error,
                      const SoundFile::Progress &progress) = 0;
    virtual bool convert(const SoundFile::Clip &clip, int bits, int rate, int channels, QByteArray &out,
                         SoundFile::Error *error) = 0;

    // ---- the speech engine (one for the process) ----
    struct Voice {
        QString name;
        QString identifier;
        QString language;
    };
    // Starts the engine: its sample rate, or 0 when it or its voice data could not be loaded.
    virtual int speechStart() = 0;
    virtual void speechEnd() = 0;
    virtual QList<Voice> speechVoices() = 0;
    virtual bool speechSetVoice(const QString &identifier) = 0;
    // Appends the rendered samples (mono, 16-bit); 0 when the engine took the text, else its
    // error code.
    virtual int speechRender(const QString &text, QVector<int16_t> &samples) = 0;

    // ---- sound output ----
    // Starts the clip on the default sound output. The objects it makes are children of
    // context; ended runs on context's thread, queued, once the output has played everything
    // or stopped. Null with the reason when there is no output or it cannot play the clip.
    virtual std::unique_ptr<MediaPlayback> play(const SoundFile::Clip &clip, QObject *context,
                                                std::function<void()> ended, QString *error) = 0;
};

// The module's one exported symbol: makes the kit (called once).
#define ZORVANE_MEDIA_FACTORY "zorvane_media_kit"
using MediaKitFactory = MediaKit *(*)();
