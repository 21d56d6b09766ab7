#pragma once
// Conversion of sound and movie files into the board's sound format: a PCM WAVE file of
// 8-bit unsigned samples at 11025 samples per second on one channel. Failures are told to
// the user in a message box; the result says whether the destination was written.

#include "platform/SoundFile.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

namespace SoundModule {

// 11025 samples per second as unsigned 16.16 fixed point.
constexpr int32_t kBoardRate = 722534400;
constexpr int kBoardSampleRate = 11025;

// The four characters of a sound compression code packed into 32 bits, the first
// character in the most significant byte ("raw " is 0x72617720).
uint32_t OSTypeFromString(const QByteArray &code);

// Converts the sound of source (or of movie, the source as already loaded and edited, when
// given) into a WAVE file at destination. An empty source or destination writes nothing
// and says nothing. sampleRate is 16.16 fixed point; compression is "raw " for 8-bit
// unsigned samples, "twos" or "sowt" for 16-bit.
bool ConvertToWAV(const QString &source, const QString &destination, int32_t sampleSize, int32_t sampleRate,
                  const QByteArray &compression, int32_t channels, const SoundFile::Clip *movie);

// The same in the board's format. With an empty source the user chooses one first.
bool ConvertToQkWAV(const QString &source, const QString &destination, const SoundFile::Clip *movie);

// The open dialog of ConvertToQkWAV: (name filter, prompt) -> chosen path or "" when
// cancelled. Tests replace it.
using OpenDialog = std::function<QString(const QString &filter, const QString &prompt)>;
void setOpenDialog(OpenDialog dialog);

// The board sound file's name part before "SCR.txt": the file name without its last four
// characters when they are one of the known sound endings (letter case ignored), else the
// whole name.
QString BaseName(const QString &fileName);

} // namespace SoundModule
