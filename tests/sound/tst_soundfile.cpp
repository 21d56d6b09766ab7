// The board sound conversion and the sound files under it: files written and read back,
// the board format's header and samples, edits of a loaded clip, unreadable sources.

#include "platform/SoundFile.h"
#include "platform/Ui.h"
#include "sound/SoundModule.h"

#include "FileSizeLimit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using SoundFile::Clip;

namespace {

// Builds an interleaved clip in which each frame repeats one sine value over every channel; the
// frame count is rate times seconds rounded, so 44100 Hz for 1.0 s gives 44100 frames, or 88200
// samples in stereo.
Clip tone(int rate, int channels, double seconds, double freq, int amplitude)
{
    Clip c;
    c.sampleRate = rate;
    c.channels = channels;
    const qint64 frames = qint64(std::llround(rate * seconds));
    for (qint64 i = 0; i < frames; ++i) {
        const auto v = int16_t(std::lround(amplitude * std::sin(2 * M_PI * freq * double(i) / rate)));
        for (int ch = 0; ch < channels; ++ch)
            c.samples.append(v);
    }
    return c;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened yields an empty array, which then fails any comparison with
    // expected bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeSourceWav(const QString &path, const Clip &clip)
{
    // The 16-bit samples are passed as raw bytes, two per sample, to the WAVE writer.
    QByteArray pcm(reinterpret_cast<const char *>(clip.samples.constData()), clip.samples.size() * 2);
    return SoundFile::writeWav(path, pcm, clip.sampleRate, clip.channels, 16);
}

// Each test gets its own temporary folder; messages collects every alert sent through the platform
// hook, so tests can count alerts instead of showing them.
class SoundConversion : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QStringList messages;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Platform::setMessageHook([this](const QString &t) { messages.append(t); });
    }
    void TearDown() override
    {
        // Clearing both hooks keeps later tests from writing into this fixture's list or calling
        // its dialog stub.
        Platform::setMessageHook({});
        SoundModule::setOpenDialog({});
    }
    QString path(const QString &name) const { return dir.filePath(name); }
};

} // namespace

TEST(SoundFormat, CompressionCodePacksFirstCharacterHigh)
{
    // The first character goes into the highest byte, so 'r' of "raw " leads the value.
    EXPECT_EQ(SoundModule::OSTypeFromString("raw "), 0x72617720u);
    EXPECT_EQ(SoundModule::OSTypeFromString("twos"), 0x74776F73u);
    // The board rate sits in the upper 16 bits, as a 16.16 fixed-point value of 11025.
    EXPECT_EQ(uint32_t(SoundModule::kBoardRate) >> 16, 11025u);
}

TEST_F(SoundConversion, StereoCdRateToneBecomesBoardWave)
{
    const QString src = path("tone.wav");
    ASSERT_TRUE(writeSourceWav(src, tone(44100, 2, 1.0, 440, 12000)));
    const QString dst = path("out.wav");
    ASSERT_TRUE(SoundModule::ConvertToQkWAV(src, dst, nullptr));
    EXPECT_TRUE(messages.isEmpty());

    const QByteArray bytes = readAll(dst);
    const SoundFile::WavInfo info = SoundFile::parseWav(bytes);
    ASSERT_TRUE(info.valid);
    EXPECT_EQ(info.formatTag, 1);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.sampleRate, 11025);
    // byteRate is rate × channels × bytes per sample, 11025 × 1 × 1.
    EXPECT_EQ(info.byteRate, 11025);
    EXPECT_EQ(info.blockAlign, 1);
    EXPECT_EQ(info.bits, 8);
    // One second at 11025 Hz gives about 11025 bytes; the margin allows for resampling at the
    // ends.
    EXPECT_NEAR(info.data.size(), 11025, 64);
    // The canonical 44-byte PCM header, then the samples.
    const QByteArray fmt = QByteArray::fromHex("666d74201000000001000100112b0000112b000001000800");
    // The fmt chunk takes bytes 12 to 35, the "data" tag starts at 36 and its length at 40.
    EXPECT_EQ(bytes.mid(12, 24), fmt);
    EXPECT_EQ(bytes.mid(36, 4), "data");
    EXPECT_EQ(qFromLittleEndian<uint32_t>(bytes.constData() + 40), uint32_t(info.data.size()));
    // The RIFF size leaves out its own 8-byte tag and length field.
    EXPECT_EQ(qFromLittleEndian<uint32_t>(bytes.constData() + 4), uint32_t(bytes.size() - 8));
    // A 12000 tone is about 47 steps either side of the zero level 128.
    const auto [lo, hi] = std::minmax_element(info.data.cbegin(), info.data.cend(),
                                              [](char a, char b) { return uint8_t(a) < uint8_t(b); });
    // 12000 / 256 is about 46.9, hence 47 steps.
    EXPECT_NEAR(uint8_t(*lo), 128 - 47, 3);
    EXPECT_NEAR(uint8_t(*hi), 128 + 47, 3);

    // Runs soxi as an outside check only where it is installed.
    if (!QStandardPaths::findExecutable("soxi").isEmpty()) {
        QProcess soxi;
        soxi.start("soxi", {"-r", dst});
        ASSERT_TRUE(soxi.waitForFinished(10000));
        EXPECT_EQ(soxi.readAllStandardOutput().trimmed(), "11025");
    }
}

TEST_F(SoundConversion, BoardRateMonoToneKeepsEverySampleAsUnsignedByte)
{
    const Clip source = tone(11025, 1, 0.1, 500, 20000);
    const QString dst = path("board.wav");
    // The clip is given directly, so the source path is never read; the arguments are sample size
    // 8, the board rate, "raw " compression and 1 channel.
    ASSERT_TRUE(SoundModule::ConvertToWAV(path("unused.wav"), dst, 8, SoundModule::kBoardRate, "raw ", 1, &source));
    const SoundFile::WavInfo info = SoundFile::parseWav(readAll(dst));
    ASSERT_TRUE(info.valid);
    ASSERT_EQ(info.data.size(), source.samples.size());
    for (qsizetype i = 0; i < source.samples.size(); ++i) {
        SCOPED_TRACE(i);
        // Each byte is the sample's high byte plus 128: 20000 >> 8 is 78, giving 206.
        EXPECT_EQ(uint8_t(info.data[i]), uint8_t((source.samples[i] >> 8) + 128));
    }
    // The file's size is odd: the data chunk gets its pad byte.
    EXPECT_EQ(readAll(dst).size(), 44 + 1103 + 1);
}

TEST_F(SoundConversion, SilenceIsTheZeroLevel)
{
    Clip silence = tone(22050, 1, 0.5, 100, 0);
    const QString dst = path("quiet.wav");
    ASSERT_TRUE(SoundModule::ConvertToQkWAV(path("x"), dst, &silence));
    const QByteArray data = SoundFile::parseWav(readAll(dst)).data;
    ASSERT_FALSE(data.isEmpty());
    // Every zero sample becomes byte 128.
    EXPECT_EQ(data.count(char(128)), data.size());
}

TEST_F(SoundConversion, NothingGivenMeansNothingDone)
{
    const QString src = path("tone.wav");
    ASSERT_TRUE(writeSourceWav(src, tone(8000, 1, 0.1, 300, 1000)));
    // An empty destination, or an empty source with no clip, fails at once.
    EXPECT_FALSE(SoundModule::ConvertToWAV(src, QString(), 8, SoundModule::kBoardRate, "raw ", 1, nullptr));
    EXPECT_FALSE(SoundModule::ConvertToWAV(QString(), path("o.wav"), 8, SoundModule::kBoardRate, "raw ", 1, nullptr));

    QStringList prompts;
    // The stub records each prompt and returns an empty name, as if the dialog were cancelled;
    // each call then prompts once and gives up without writing or alerting.
    SoundModule::setOpenDialog([&](const QString &, const QString &prompt) {
        prompts.append(prompt);
        return QString();
    });
    EXPECT_FALSE(SoundModule::ConvertToQkWAV(QString(), path("o.wav"), nullptr));
    EXPECT_FALSE(SoundModule::ConvertToQkWAV(QString(), QString(), nullptr));
    EXPECT_EQ(prompts, QStringList({"Please select a QuickTime movie", "Please select a QuickTime movie"}));
    EXPECT_FALSE(QFile::exists(path("o.wav")));
    EXPECT_TRUE(messages.isEmpty());

    // A file chosen in the dialog is converted.
    SoundModule::setOpenDialog([&](const QString &, const QString &) { return src; });
    EXPECT_TRUE(SoundModule::ConvertToQkWAV(QString(), path("o.wav"), nullptr));
    EXPECT_TRUE(SoundFile::parseWav(readAll(path("o.wav"))).valid);
}

TEST_F(SoundConversion, FailuresAreToldAndWriteNothing)
{
    QFile text(path("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("this is not a sound\n");
    text.close();
    // The clip has a rate and a channel count but no samples.
    const Clip empty{11025, 1, {}};
    const Clip some = tone(11025, 1, 0.1, 400, 1000);

    struct Case {
        const char *name;
        QString source;
        const Clip *movie;
        int sampleSize;
        QByteArray compression;
        QString messageStart;
    };
    // Each case fails a different step: reading a text file, reading a missing one, sample size
    // 12, compression "abcd", and converting an empty clip.
    const Case cases[] = {
        {"text file", path("notes.txt"), nullptr, 8, "raw ", "Can't read the sound of \"notes.txt\": "},
        {"missing file", path("gone.mp3"), nullptr, 8, "raw ", "Can't read the sound of \"gone.mp3\": "},
        {"refused format", path("x"), &some, 12, "raw ", "Can't set sound format: Error...-22"},
        {"refused code", path("x"), &some, 8, "abcd", "Can't set sound format: Error...-22"},
        {"no samples", path("x"), &empty, 8, "raw ", "Error on converting: Quicktime Error #-61"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const QString dst = path("out.wav");
        EXPECT_FALSE(SoundModule::ConvertToWAV(c.source, dst, c.sampleSize, SoundModule::kBoardRate, c.compression, 1,
                                               c.movie));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(c.messageStart)) << messages[0].toStdString();
        // The message must be at least as long as its expected start.
        EXPECT_GT(messages[0].size(), c.messageStart.size() - 1);
        EXPECT_FALSE(QFile::exists(dst));
    }
}

// A sound file that cannot be written (a missing folder, a full disk) fails the call and is
// told once with the file and the system's reason; on a full disk the old file keeps its bytes
// and no temporary copy is left. The same for the WAVE and AIFF writers and the board's file.
TEST_F(SoundConversion, AFileThatCannotBeWrittenFailsAndKeepsTheOldOne)
{
    const Clip some = tone(11025, 1, 0.1, 400, 1000);
    // The missing folder gives one alert that names the full target path.
    EXPECT_FALSE(SoundModule::ConvertToQkWAV(path("x"), path("no/such/folder/o.wav"), &some));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("no/such/folder/o.wav")) << messages[0].toStdString();

    const QByteArray old = "RIFF old sound";
    // 4000 bytes exceed the 1000-byte limit set below.
    const QByteArray pcm(4000, '\x10');
    struct Case {
        const char *name;
        // All three writers share one signature; the board case turns its alert into the error
        // text.
        std::function<bool(const QString &, SoundFile::Error *)> write;
    };
    const Case cases[] = {
        {"WAVE", [&](const QString &to, SoundFile::Error *e) { return SoundFile::writeWav(to, pcm, 11025, 1, 8, e); }},
        {"AIFF", [&](const QString &to, SoundFile::Error *e) { return SoundFile::writeAiff(to, some, e); }},
        {"board file", [&](const QString &to, SoundFile::Error *e) {
             // Clearing first makes value(0) this call's alert, or an empty string if there is
             // none.
             messages.clear();
             const bool ok = SoundModule::ConvertToQkWAV(path("x"), to, &some);
             e->text = messages.value(0);
             EXPECT_LE(messages.size(), 1);
             return ok;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString to = folder.filePath(QStringLiteral("Hello SCR.txt"));
        QFile f(to);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
        f.close();
        SoundFile::Error error;
        {
            // The 1000-byte limit is scoped to this block, so the retry below runs without it.
            FileSizeLimit full(1000);
            EXPECT_FALSE(c.write(to, &error));
        }
        EXPECT_TRUE(error.text.contains(QStringLiteral("Hello SCR.txt"))) << error.text.toStdString();
        EXPECT_TRUE(error.text.contains(QStringLiteral("File too large"))) << error.text.toStdString();
        EXPECT_EQ(readAll(to), old);
        // Hidden is included so that a leftover dot-file would also show up and fail the check.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Hello SCR.txt"});
        // With room again the same call writes the whole file.
        EXPECT_TRUE(c.write(to, &error));
        // WAVE and board files parse as RIFF WAVE; AIFF files start with "FORM".
        EXPECT_TRUE(SoundFile::parseWav(readAll(to)).valid || readAll(to).startsWith("FORM"));
    }
}

TEST(SoundFileNames, BaseNameDropsOnlyKnownFourCharacterEndings)
{
    const struct {
        const char *file;
        const char *base;
    } cases[] = {{"voice.m4a", "voice"}, {"song.MP3", "song"}, {"talk.wav", "talk"}, {"clip.aiff", "clip.aiff"},
                 {".mov", ""},           {"a.3gp", "a"},       {"b.aif", "b"},       {"movie.MOV", "movie"},
                 {"x.ogg", "x.ogg"},     {"noext", "noext"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        // Only ".m4a", ".mp3", ".wav", ".3gp", ".aif" and ".mov" are stripped, in any case;
        // ".aiff" and ".ogg" stay, and ".mov" alone gives an empty name.
        EXPECT_EQ(SoundModule::BaseName(c.file), QString(c.base));
    }
}

TEST(SoundClip, CutCopyPasteKeepFramesInOrder)
{
    Clip clip;
    clip.sampleRate = 8000;
    clip.channels = 2;
    for (int i = 0; i < 10; ++i)
        clip.samples << int16_t(i) << int16_t(-i);

    // Positions and lengths count frames: frames 2 to 4 of a stereo clip are samples 4 to 9.
    const Clip copied = clip.mid(2, 3);
    EXPECT_EQ(copied.samples, QVector<int16_t>({2, -2, 3, -3, 4, -4}));
    clip.remove(2, 3);
    EXPECT_EQ(clip.frames(), 7);
    // After removing frames 2 to 4, frame 2 holds what was frame 5.
    EXPECT_EQ(clip.samples.mid(2 * 2, 2), QVector<int16_t>({5, -5}));
    ASSERT_TRUE(clip.insert(0, copied));
    EXPECT_EQ(clip.frames(), 10);
    EXPECT_EQ(clip.samples.mid(0, 6), copied.samples);

    // Ranges beyond the clip are clamped, never out of bounds.
    EXPECT_EQ(clip.mid(8, 100).frames(), 2);
    // The range -5 to -3 lies wholly before the clip, so nothing goes; remove(9, 100) then drops
    // only the last frame.
    clip.remove(-5, 3);
    EXPECT_EQ(clip.frames(), 10);
    clip.remove(9, 100);
    EXPECT_EQ(clip.frames(), 9);

    // A clip of another rate and channel count is converted on paste.
    const Clip mono = tone(16000, 1, 0.5, 300, 5000);
    // 0.5 s at 16 kHz is 8000 mono frames, about 4000 after conversion to the clip's 8000 Hz, and
    // stereo keeps the sample count even.
    ASSERT_TRUE(clip.insert(clip.frames(), mono));
    EXPECT_NEAR(clip.frames(), 9 + 4000, 40);
    EXPECT_EQ(clip.samples.size() % 2, 0);

    Clip none;
    // An empty clip takes the pasted clip's rate and frames unchanged.
    ASSERT_TRUE(none.insert(0, mono));
    EXPECT_EQ(none.sampleRate, 16000);
    EXPECT_EQ(none.frames(), mono.frames());
}

TEST_F(SoundConversion, AiffAndWaveFilesReadBackThroughTheDecoder)
{
    const Clip stereo = tone(22050, 2, 0.25, 700, 9000);
    ASSERT_TRUE(SoundFile::writeAiff(path("s.aif"), stereo));
    ASSERT_TRUE(writeSourceWav(path("s.wav"), stereo));
    for (const QString &name : {QStringLiteral("s.aif"), QStringLiteral("s.wav")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(SoundFile::hasSound(path(name)));
        Clip back;
        SoundFile::Error error;
        ASSERT_TRUE(SoundFile::read(path(name), back, &error)) << error.text.toStdString();
        EXPECT_EQ(back.sampleRate, 22050);
        EXPECT_EQ(back.channels, 2);
        // 16-bit samples come back exactly from both formats.
        EXPECT_EQ(back.samples, stereo.samples);
    }
    SoundFile::Error error;
    EXPECT_FALSE(SoundFile::hasSound(path("nothing.here"), &error));
    // A missing file gives a negative code and a text.
    EXPECT_LT(error.code, 0);
    EXPECT_FALSE(error.text.isEmpty());
}

TEST_F(SoundConversion, HeadersClaimingWhatNoSoundFileHoldsAreRefusedQuickly)
{
    // Small WAVE files whose headers claim an absurd rate, channel count or length. Each
    // is refused with its reason before decoding, not after minutes and gigabytes.
    const auto wave = [](int rate, int channels, quint32 dataBytes) {
        // Writes a valid 12-byte 8-bit file, then overwrites the data length at offset 40; the
        // 44-byte header plus 12 bytes gives 56.
        QByteArray bytes = SoundFile::wavBytes(QByteArray(12, char(0x80)), rate, channels, 8);
        qToLittleEndian<quint32>(dataBytes, bytes.data() + 40);
        return bytes;
    };
    const struct {
        const char *what;
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {"two billion samples a second", wave(2000000000, 1, 12), "samples a second"},
        {"a thousand channels", wave(8000, 1000, 12), "channels"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.bytes.size(), 56);
        QFile f(path("absurd.wav"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        QElapsedTimer timer;
        timer.start();
        SoundFile::Error error;
        EXPECT_FALSE(SoundFile::hasSound(f.fileName(), &error));
        EXPECT_TRUE(error.text.contains(c.reason)) << error.text.toStdString();
        Clip clip;
        EXPECT_FALSE(SoundFile::read(f.fileName(), clip, &error));
        EXPECT_TRUE(clip.isEmpty());
        // Generous for a loaded machine; the unchecked decode took 24 s and more.
        EXPECT_LT(timer.elapsed(), 8000);
    }

    // A data size beyond the file's end is read as what the file holds.
    QFile f(path("long-claim.wav"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The claimed length far exceeds the 12 bytes present, so reading yields at most 12 mono 8-bit
    // frames.
    f.write(wave(8000, 1, 0xFFFFFFF0u));
    f.close();
    Clip clip;
    ASSERT_TRUE(SoundFile::read(f.fileName(), clip));
    EXPECT_LE(clip.frames(), 12);
}

TEST_F(SoundConversion, ReadingStopsWhenProgressSaysSo)
{
    // 20 s at 48 kHz in stereo is 960000 frames, long enough for several progress calls.
    ASSERT_TRUE(writeSourceWav(path("long.wav"), tone(48000, 2, 20.0, 440, 8000)));
    int calls = 0;
    double last = -1;
    bool ordered = true;
    Clip clip;
    SoundFile::Error error;
    EXPECT_FALSE(SoundFile::read(path("long.wav"), clip, &error, [&](double done) {
        ordered = ordered && done >= last && done <= 1.0;
        last = done;
        // The callback returns true on calls 1 and 2 and false on call 3, which stops the read,
        // leaves the clip empty and sets the error text.
        return ++calls < 3;
    }));
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(ordered);
    EXPECT_TRUE(clip.isEmpty());
    EXPECT_FALSE(error.text.isEmpty());
}
