#pragma once
// Sound files through FFmpeg: the sound track of any sound or movie file decoded into an
// in-memory clip, clips edited and converted to other sample formats, and WAVE and AIFF
// files written whole.

#include <QByteArray>
#include <QString>
#include <QVector>
#include <cstdint>
#include <functional>

namespace SoundFile {

// Decoded sound: signed 16-bit samples, channels interleaved.
struct Clip {
    int sampleRate = 0;
    int channels = 0;
    QVector<int16_t> samples;

    qint64 frames() const { return channels > 0 ? samples.size() / channels : 0; }
    bool isEmpty() const { return frames() == 0; }
    double seconds() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0.0; }

    // The frames [from, from + count), clamped to the clip.
    Clip mid(qint64 from, qint64 count) const;
    // Removes the frames [from, from + count), clamped to the clip.
    void remove(qint64 from, qint64 count);
    // Inserts another clip at a frame, converted to this clip's rate and channels first.
    // An empty clip takes the other's format. False when the conversion fails.
    bool insert(qint64 at, const Clip &other);
};

// An error of the sound kit: an FFmpeg error code (negative) and its text.
struct Error {
    int code = 0;
    QString text;
};

// What a sound file can hold: a track outside these is refused before it is decoded.
constexpr int kMaxFileRate = 768000;           // samples per second
constexpr int kMaxFileChannels = 64;
constexpr double kMaxSeconds = 3.0 * 3600.0;  // decoded length

// Whether the file opens and holds a sound track whose rate, channel count and length a
// sound file can hold.
bool hasSound(const QString &path, Error *error = nullptr);

// Told the decoded share (0 to 1) now and then while a file is read; returning false
// stops the reading.
using Progress = std::function<bool(double done)>;

// Decodes the file's first sound track whole, keeping its sample rate (48000 at most) and
// at most two channels. False with the reason when the file holds no readable sound, when
// its header claims what no sound file holds, or when progress said stop.
bool read(const QString &path, Clip &clip, Error *error = nullptr, const Progress &progress = {});

// The clip's samples in another format: 8-bit unsigned (128 is silence) or 16-bit signed
// little-endian, at the given rate and channel count (1 or 2), mixed and resampled.
bool convert(const Clip &clip, int bits, int rate, int channels, QByteArray &out,
             Error *error = nullptr);

// A PCM WAVE file: 44-byte header, then the samples (a pad byte after an odd count).
QByteArray wavBytes(const QByteArray &samples, int rate, int channels, int bits);
bool writeWav(const QString &path, const QByteArray &samples, int rate, int channels, int bits,
              Error *error = nullptr);

// An AIFF file of the clip (16-bit big-endian samples).
QByteArray aiffBytes(const Clip &clip);
bool writeAiff(const QString &path, const Clip &clip, Error *error = nullptr);

// The format fields of a PCM WAVE file, read back.
struct WavInfo {
    bool valid = false;
    int formatTag = 0;
    int channels = 0;
    int sampleRate = 0;
    int byteRate = 0;
    int blockAlign = 0;
    int bits = 0;
    QByteArray data;
};
WavInfo parseWav(const QByteArray &bytes);

} // namespace SoundFile
