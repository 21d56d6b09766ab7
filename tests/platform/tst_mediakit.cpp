// The sound and speech libraries are loaded on the first call that needs them, never at
// start; without the module every sound call fails with the reason and nothing crashes.
// Each case runs in a fresh process (a death test), so nothing earlier has loaded them.
#include "platform/SoundFile.h"
#include "platform/Speech.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// Which of the sound and speech libraries this process has mapped.
QStringList mappedMediaLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(maps unreadable)")};
    const QByteArray text = maps.readAll();
    QStringList found;
    for (const char *name : {"libavcodec", "libavformat", "libswresample", "libespeak-ng", "libQt6Multimedia",
                             "libzorvane_media"}) {
        if (text.contains(QByteArray("/") + name))
            found << QString::fromLatin1(name);
    }
    return found;
}

// A short mono WAVE file, written without the sound libraries.
QString writeTone(const QTemporaryDir &dir)
{
    QByteArray samples;
    for (int i = 0; i < 800; ++i) {
        const qint16 s = qint16((i % 40 < 20) ? 8000 : -8000);
        samples.append(reinterpret_cast<const char *>(&s), 2);
    }
    const QString path = dir.filePath(QStringLiteral("tone.wav"));
    SoundFile::writeWav(path, samples, 8000, 1, 16);
    return path;
}

void check(bool ok, const char *what, const QString &detail = {})
{
    if (!ok) {
        std::fprintf(stderr, "failed: %s %s\n", what, qPrintable(detail));
        std::fflush(stderr);
        std::_Exit(1);
    }
}

// The child of the first case.
[[noreturn]] void loadOnFirstUse()
{
    // What needs none of them: the pure clip and file helpers, a sound output not yet
    // playing, the interface language of the speech.
    QTemporaryDir dir;
    const QString wav = writeTone(dir);
    SoundOutput output;
    Speech::setInterfaceLanguage(QStringLiteral("en"));
    SoundFile::Clip made{8000, 1, QVector<int16_t>(100, 0)};
    made.remove(10, 10);
    check(SoundFile::parseWav(SoundFile::wavBytes({}, 8000, 1, 16)).valid, "parseWav");
    check(mappedMediaLibraries().isEmpty(), "mapped before any sound call:", mappedMediaLibraries().join(' '));

    SoundFile::Clip clip;
    SoundFile::Error error;
    check(SoundFile::read(wav, clip, &error), "read:", error.text);
    check(clip.frames() == 800 && clip.sampleRate == 8000, "decoded clip");
    const QStringList after = mappedMediaLibraries();
    check(after.size() == 6, "mapped after the first read:", after.join(' '));
    std::_Exit(0);
}

// The child of the second case: the module file is missing or no library.
[[noreturn]] void callWithoutModule(const QTemporaryDir &dir, const QString &module)
{
    qputenv("ZORVANE_MEDIA_MODULE", module.toUtf8());
    const QString wav = writeTone(dir);
    const QString told = QStringLiteral("The sound and speech libraries could not be loaded: ");
    auto tells = [&](const QString &text) { return text.startsWith(told) && text.contains(module); };

    SoundFile::Clip clip;
    SoundFile::Error error;
    check(!SoundFile::hasSound(wav, &error) && tells(error.text), "hasSound:", error.text);
    error = {};
    check(!SoundFile::read(wav, clip, &error) && tells(error.text), "read:", error.text);
    const SoundFile::Clip tone{8000, 1, QVector<int16_t>(800, 100)};
    QByteArray out("stale");
    error = {};
    check(!SoundFile::convert(tone, 8, 4000, 1, out, &error) && tells(error.text) && out.isEmpty(), "convert:",
          error.text);
    SoundFile::Clip stereo{16000, 2, QVector<int16_t>(20, 0)};
    check(!stereo.insert(0, tone) && stereo.frames() == 10, "insert");

    QString reason;
    Speech *speech = Speech::shared();
    check(!speech->available(&reason) && tells(reason), "speech available:", reason);
    check(speech->voices().isEmpty() && !speech->setVoice(QStringLiteral("en")), "voices");
    reason.clear();
    check(speech->render(QStringLiteral("Hello"), &reason).isEmpty() && tells(reason), "render:", reason);
    reason.clear();
    check(!speech->speak(QStringLiteral("Hello"), &reason) && tells(reason) && !speech->isSpeaking(), "speak:",
          reason);
    reason.clear();
    const QString aif = dir.filePath(QStringLiteral("x.aif"));
    check(!speech->speakToFile(QStringLiteral("Hello"), aif, &reason) && tells(reason) && !QFile::exists(aif),
          "speakToFile:", reason);

    SoundOutput output;
    reason.clear();
    check(!output.play(tone, &reason) && tells(reason) && !output.isPlaying(), "play:", reason);

    check(mappedMediaLibraries().isEmpty(), "mapped:", mappedMediaLibraries().join(' '));
    std::_Exit(0);
}

} // namespace

TEST(MediaKitDeathTest, LibrariesLoadOnTheFirstSoundCallAndNotBefore)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(loadOnFirstUse(), ::testing::ExitedWithCode(0), "");
}

TEST(MediaKitDeathTest, WithoutTheModuleEverySoundCallTellsWhyAndNothingLoads)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir dir;
    QFile notALibrary(dir.filePath(QStringLiteral("libzorvane_media.so")));
    ASSERT_TRUE(notALibrary.open(QIODevice::WriteOnly));
    notALibrary.write("not a shared object\n");
    notALibrary.close();
    const QString missing = dir.filePath(QStringLiteral("gone/libzorvane_media.so"));

    for (const QString &module : {missing, notALibrary.fileName()}) {
        SCOPED_TRACE(module.toStdString());
        EXPECT_EXIT(callWithoutModule(dir, module), ::testing::ExitedWithCode(0), "");
    }
}
