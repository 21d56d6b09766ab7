/*
 * Converts the sound of a file, or of a clip that is already loaded, into a WAVE file.
 * ConvertToWAV reads the source unless a clip is given. It then checks the requested sample
 * format, has SoundFile convert the samples and writes the WAVE. Each failure is shown in a
 * message box and returns false. ConvertToQkWAV fixes the board's format and, when no source is
 * given, asks the user for one through the replaceable open dialog. BaseName derives the name part
 * that the board sound file's name starts with.
 */
#include "sound/SoundModule.h"

#include "platform/Ui.h"

#include <QFileDialog>
#include <QFileInfo>

namespace SoundModule {

namespace {

// This stays empty until setOpenDialog sets it. Until then, chooseSource uses the standard file
// dialog.
OpenDialog gOpenDialog;

// Error codes in the style of the sound kit (negated errno values).
constexpr int kFormatRefused = -22;  // EINVAL
constexpr int kNoSamples = -61;      // ENODATA: the source's sound track is empty

QString chooseSource()
{
    const QString filter = QStringLiteral("video/QuickTime (*.mov *.mp4 *.m4a *.m4v *.3gp *.mp3 *.aif *.aiff *.wav "
                                          "*.ogg *.flac *.avi *.mkv *.webm);;* (*)");
    const QString prompt = QStringLiteral("Please select a QuickTime movie");
    if (gOpenDialog)
        return gOpenDialog(filter, prompt);
    return QFileDialog::getOpenFileName(nullptr, prompt, QString(), filter);
}

// A sample format the WAVE file can hold: 8-bit unsigned or 16-bit signed samples.
bool formatAccepted(int32_t sampleSize, uint32_t compression, int32_t channels, int rate)
{
    // Only mono or stereo with a positive rate is accepted, whatever the sample size.
    if (channels < 1 || channels > 2 || rate <= 0)
        return false;
    // 8-bit samples need "raw ". 16-bit samples accept either byte order or "raw ". Any other size
    // is refused.
    if (sampleSize == 8)
        return compression == OSTypeFromString("raw ");
    if (sampleSize == 16)
        return compression == OSTypeFromString("twos") || compression == OSTypeFromString("sowt")
               || compression == OSTypeFromString("raw ");
    return false;
}

void conversionFailed(int code)
{
    Platform::message(QStringLiteral("Error on converting: Quicktime Error #") + QString::number(code));
}

} // namespace

uint32_t OSTypeFromString(const QByteArray &code)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | uint8_t(i < code.size() ? code[i] : ' ');
    return v;
}

bool ConvertToWAV(const QString &source, const QString &destination, int32_t sampleSize, int32_t sampleRate,
                  const QByteArray &compression, int32_t channels, const SoundFile::Clip *movie)
{
    // An empty path returns before any message, so the caller's own failure handling is the only
    // sign.
    if (source.isEmpty() || destination.isEmpty())
        return false;

    SoundFile::Clip opened;
    if (!movie) {
        SoundFile::Error error;
        if (!SoundFile::read(source, opened, &error)) {
            // Say why, rather than leave the user wondering where the board file went.
            Platform::message(QStringLiteral("Can't read the sound of \"%1\": %2")
                                  .arg(QFileInfo(source).fileName(), error.text));
            return false;
        }
        // From here on movie may point at the local clip, which lives until the function returns.
        movie = &opened;
    }

    // The integer part of the 16.16 rate. Example: kBoardRate >> 16 is 11025.
    const int rate = int(uint32_t(sampleRate) >> 16);
    if (!formatAccepted(sampleSize, OSTypeFromString(compression), channels, rate)) {
        Platform::message(QStringLiteral("Can't set sound format: Error...") + QString::number(kFormatRefused));
        return false;
    }

    // An empty clip is refused with kNoSamples before conversion is tried.
    if (movie->isEmpty()) {
        conversionFailed(kNoSamples);
        return false;
    }
    QByteArray samples;
    SoundFile::Error error;
    if (!SoundFile::convert(*movie, sampleSize, rate, channels, samples, &error)) {
        conversionFailed(error.code);
        return false;
    }
    if (!SoundFile::writeWav(destination, samples, rate, channels, sampleSize, &error)) {
        // The file and the system's reason (a full disk), not a conversion error number.
        Platform::message(error.text);
        return false;
    }
    return true;
}

bool ConvertToQkWAV(const QString &source, const QString &destination, const SoundFile::Clip *movie)
{
    QString from = source;
    if (from.isEmpty()) {
        from = chooseSource();
        if (from.isEmpty())
            return false;
    }
    // Board format: 8-bit "raw " samples on one channel at kBoardRate.
    return ConvertToWAV(from, destination, 8, kBoardRate, "raw ", 1, movie);
}

void setOpenDialog(OpenDialog dialog)
{
    gOpenDialog = std::move(dialog);
}

QString BaseName(const QString &fileName)
{
    // Each ending is four characters long, so left(size - 4) drops exactly the ending. Examples:
    // "talk.mp3" gives "talk", and "voice.wav" matches ".WAV" case-insensitively and gives
    // "voice".
    static const char *const endings[] = {".mov", ".mp3", ".mp4", ".m4a", ".3gp", ".aif", ".WAV"};
    for (const char *ending : endings) {
        if (fileName.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return fileName.left(fileName.size() - 4);
    }
    return fileName;
}

} // namespace SoundModule
