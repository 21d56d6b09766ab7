#pragma once
// The teaching countdown's voice: the program's speech engine, waited for until the text
// has been spoken (or a time-out has passed, so a stuck sound output never hangs the
// countdown).

#include "pose/PoseWindow.h"

class PlatformSpeech : public MySpeech {
public:
    static constexpr int kMaxWaitMs = 10000;
    void SpeechText(const QString &text) override;
};
