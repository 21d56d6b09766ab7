/*
 * Speaks text with the shared engine and blocks, still processing events, until it stops speaking
 * or kMaxWaitMs passes. With no engine, or when speak fails, it returns at once.
 */
#include "pose/PlatformSpeech.h"

#include "platform/Speech.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

void PlatformSpeech::SpeechText(const QString &text)
{
    Speech *speech = Speech::shared();
    if (!speech || !speech->available() || !speech->speak(text))
        return;
    QElapsedTimer waited;
    waited.start();
    while (speech->isSpeaking() && waited.elapsed() < kMaxWaitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}
