#pragma once
// The sound window's player: a thin controller bar for the loaded clip. A play button and
// a strip on which the user drags to mark a selection; cut, copy and paste work on that
// selection (or at the play position when nothing is marked).

#include "platform/SoundFile.h"

#include <QWidget>
#include <optional>

class QToolButton;
class SoundOutput;

class ClipPlayer : public QWidget {
    Q_OBJECT
public:
    explicit ClipPlayer(QWidget *parent = nullptr);

    // The player's clip, or none.
    void setClip(std::optional<SoundFile::Clip> clip);
    const std::optional<SoundFile::Clip> &clip() const { return mClip; }

    // The marked frames [start, start + length); length 0 is the insertion point.
    void setSelection(qint64 start, qint64 length);
    qint64 selectionStart() const { return mSelStart; }
    qint64 selectionLength() const { return mSelLength; }

    // The marked frames, removed from the clip by cut.
    SoundFile::Clip cut();
    SoundFile::Clip copy() const;
    // Replaces the selection with the clip (converted to the player's format).
    bool paste(const SoundFile::Clip &clip);

    bool isPlaying() const;
    void play();
    void stop();
    QToolButton *playButton() const { return mPlay; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QRect strip() const;
    qint64 frameAt(int x) const;
    void updateButton();

    std::optional<SoundFile::Clip> mClip;
    qint64 mSelStart = 0;
    qint64 mSelLength = 0;
    qint64 mAnchor = 0;
    QToolButton *mPlay = nullptr;
    SoundOutput *mOutput = nullptr;
};
