// Speech rendered by the shared synthesiser: samples in memory, AIFF files, voices, and
// speaking aloud where the machine may have no sound output.

#include "platform/Speech.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Exercises the shared synthesiser: rendering text to 22050 Hz mono samples, choosing voices by
// identifier, writing AIFF files the sound decoder reads back, and speaking aloud through either
// the real output or a playback hook that stands in for it. SetUp skips a test when speech data is
// missing; TearDown removes any hook and stops speech so one test cannot leak playback into the
// next. The last test needs no speech data, since voiceForLanguage is given its voice list
// directly.
class SpeechTest : public ::testing::Test {
protected:
    Speech *speech = Speech::shared();
    void SetUp() override
    {
        QString reason;
        if (!speech->available(&reason))
            GTEST_SKIP() << "speech data missing: " << reason.toStdString();
    }
    void TearDown() override
    {
        SoundOutput::setPlaybackHook({});
        speech->stop();
    }
};

} // namespace

TEST_F(SpeechTest, TextRendersToMonoSamples)
{
    QString error;
    const SoundFile::Clip hello = speech->render("Hello world", &error);
    ASSERT_FALSE(hello.isEmpty()) << error.toStdString();
    EXPECT_EQ(hello.channels, 1);
    EXPECT_EQ(hello.sampleRate, 22050);
    EXPECT_GT(hello.seconds(), 0.3);
    EXPECT_LT(hello.seconds(), 5.0);
    // A peak above 1000 shows the samples carry sound rather than silence.
    const auto loudest = *std::max_element(hello.samples.cbegin(), hello.samples.cend());
    EXPECT_GT(loudest, 1000);

    // Longer text, longer speech.
    EXPECT_GT(speech->render("Hello world, and good bye to all of you").frames(), hello.frames());
}

TEST_F(SpeechTest, VoicesCanBeChosenByIdentifier)
{
    const QList<Speech::Voice> voices = speech->voices();
    ASSERT_GE(voices.size(), 2);
    for (const Speech::Voice &v : voices.mid(0, 5)) {
        SCOPED_TRACE(v.identifier.toStdString());
        EXPECT_FALSE(v.name.isEmpty());
        EXPECT_TRUE(speech->setVoice(v.identifier));
        EXPECT_EQ(speech->voice(), v.identifier);
    }
    // An unknown identifier is refused and leaves the fifth voice, the last one set, in place.
    EXPECT_FALSE(speech->setVoice("no/such-voice"));
    EXPECT_EQ(speech->voice(), voices.mid(0, 5).last().identifier);
    // The plain language code "en" is also accepted as a voice.
    EXPECT_TRUE(speech->setVoice("en"));
}

TEST_F(SpeechTest, SpeakingIntoAFileWritesAiffTheDecoderReads)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Talk.aif");
    QString error;
    ASSERT_TRUE(speech->speakToFile("Talk to me", file, &error)) << error.toStdString();
    SoundFile::Clip back;
    ASSERT_TRUE(SoundFile::read(file, back));
    EXPECT_EQ(back.sampleRate, 22050);
    EXPECT_EQ(back.channels, 1);
    // The engine varies its output slightly from one rendering to the next.
    EXPECT_NEAR(double(back.frames()), double(speech->render("Talk to me").frames()), 0.1 * back.frames());
    // A missing folder makes writing fail with a reason.
    EXPECT_FALSE(speech->speakToFile("Talk", dir.filePath("no/folder/x.aif"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(SpeechTest, SpeakingAloudReturnsAtOnceAndNeverHangsWithoutADevice)
{
    // Through the real output: either it plays or it says why, and it ends by itself.
    QString error;
    QElapsedTimer clock;
    clock.start();
    const bool started = speech->speak("Hi", &error);
    // The call must return within 3 s whether or not a device exists.
    EXPECT_LT(clock.elapsed(), 3000);
    if (started)
        EXPECT_TRUE(QTest::qWaitFor([&] { return !speech->isSpeaking(); }, 10000));
    else
        EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(speech->isSpeaking());

    // Through a stand-in output the rendered clip is what plays.
    SoundFile::Clip played;
    // The hook takes the place of the device, so what would play can be read back.
    SoundOutput::setPlaybackHook([&](const SoundFile::Clip &c, QString *) { played = c; return true; });
    EXPECT_TRUE(speech->speak("Hi"));
    EXPECT_EQ(played.channels, 1);
    EXPECT_GT(played.seconds(), 0.1);
}

TEST(SpeechVoices, TheInterfaceLanguagePicksItsMainVoice)
{
    const QList<Speech::Voice> voices = {{"Amharic", "sem/am", "am"},
                                         {"English (Caribbean)", "gmw/en-029", "en-029"},
                                         {"English (Great Britain)", "gmw/en", "en-gb"},
                                         {"English (America)", "gmw/en-US", "en-us"},
                                         {"Portuguese (Brazil)", "roa/pt-BR", "pt-br"}};
    const struct {
        const char *language, *voice;
    } cases[] = {{"en", "gmw/en"}, {"EN", "gmw/en"}, {"am", "sem/am"}, {"pt", "roa/pt-BR"}, {"ja", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // "en" picks gmw/en over the Caribbean and American voices; case is ignored; "pt" finds
        // the Brazilian voice; a language with no voice gives an empty string.
        EXPECT_EQ(Speech::voiceForLanguage(voices, c.language), QString(c.voice));
    }
}
