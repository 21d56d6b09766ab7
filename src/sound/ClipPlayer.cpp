/*
 * Holds an optional clip and a selection of frames, [mSelStart, mSelStart + mSelLength), that
 * setSelection keeps clamped to the clip's length. A mouse press or drag on the strip maps x
 * positions to frames and sets the selection, and paintEvent draws it highlighted. Cut, copy and
 * paste work on that selection, and an edit that changes the clip stops playback first. The play
 * button toggles SoundOutput playback. updateButton runs after each such change and when the
 * output finishes, so the button's glyph and enabled state stay in step.
 */
#include "sound/ClipPlayer.h"

#include "platform/Speech.h"
#include "platform/Ui.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <algorithm>

ClipPlayer::ClipPlayer(QWidget *parent) : QWidget(parent), mOutput(new SoundOutput(this))
{
    mPlay = new QToolButton(this);
    mPlay->setObjectName(QStringLiteral("playButton"));
    mPlay->setFocusPolicy(Qt::NoFocus);
    mPlay->setAutoRaise(true);
    // One button both starts and stops playback, depending on what the output is doing at the
    // moment of the click.
    connect(mPlay, &QToolButton::clicked, this, [this] { isPlaying() ? stop() : play(); });
    // When playback ends by itself, the button goes back to the play glyph.
    connect(mOutput, &SoundOutput::finished, this, &ClipPlayer::updateButton);
    updateButton();
}

void ClipPlayer::setClip(std::optional<SoundFile::Clip> clip)
{
    // Playback of the old clip is stopped before the clip is replaced, and the selection returns
    // to an insertion point at frame 0.
    stop();
    mClip = std::move(clip);
    mSelStart = 0;
    mSelLength = 0;
    updateButton();
    update();
}

void ClipPlayer::setSelection(qint64 start, qint64 length)
{
    // Worked example: with a 100-frame clip, setSelection(90, 30) gives start 90 and length 10.
    // With no clip, both are 0.
    const qint64 total = mClip ? mClip->frames() : 0;
    mSelStart = std::clamp<qint64>(start, 0, total);
    mSelLength = std::clamp<qint64>(length, 0, total - mSelStart);
    update();
}

SoundFile::Clip ClipPlayer::copy() const
{
    if (!mClip)
        return {};
    return mClip->mid(mSelStart, mSelLength);
}

SoundFile::Clip ClipPlayer::cut()
{
    SoundFile::Clip taken = copy();
    if (mClip) {
        stop();
        mClip->remove(mSelStart, mSelLength);
        mSelLength = 0;
        update();
    }
    return taken;
}

bool ClipPlayer::paste(const SoundFile::Clip &clip)
{
    // The edit is made on a copy. If insert fails, the player's clip and selection stay as they
    // were.
    SoundFile::Clip edited = mClip ? *mClip : SoundFile::Clip{};
    const qint64 kept = edited.frames() - mSelLength;
    edited.remove(mSelStart, mSelLength);
    if (!edited.insert(mSelStart, clip))
        return false;
    stop();
    // The count inserted is measured from the result, because the pasted clip may change length
    // when it is converted. Example: a 100-frame clip with 20 frames selected at frame 10 leaves
    // kept = 80. Pasting 50 frames gives 130, so inserted = 50 and the insertion point moves to
    // frame 60.
    const qint64 inserted = edited.frames() - kept;
    mClip = std::move(edited);
    // The insertion point follows the pasted sound, so a second paste goes after it.
    setSelection(mSelStart + inserted, 0);
    updateButton();
    return true;
}

bool ClipPlayer::isPlaying() const
{
    return mOutput->isPlaying();
}

void ClipPlayer::play()
{
    if (!mClip || mClip->isEmpty())
        return;
    // With nothing marked, play runs from the insertion point onwards rather than from the start.
    const SoundFile::Clip part = mSelLength > 0 ? copy() : mClip->mid(mSelStart, mClip->frames());
    QString error;
    if (!mOutput->play(part, &error))
        Platform::message(error, window());
    updateButton();
}

void ClipPlayer::stop()
{
    mOutput->stop();
    updateButton();
}

void ClipPlayer::updateButton()
{
    mPlay->setText(isPlaying() ? QStringLiteral("\u25A0") : QStringLiteral("\u25B6"));
    mPlay->setEnabled(mClip && !mClip->isEmpty());
}

QRect ClipPlayer::strip() const
{
    // The strip starts right of the square play button (its width equals the widget's height), 2
    // pixels past it and 3 pixels in from top and bottom. It is at least 1 pixel wide, so frameAt
    // never divides by zero.
    return QRect(height() + 2, 3, std::max(1, width() - height() - 5), height() - 6);
}

qint64 ClipPlayer::frameAt(int x) const
{
    if (!mClip)
        return 0;
    const QRect r = strip();
    // x is clamped into the strip. Example: with a strip 200 pixels wide and a 1000-frame clip, a
    // point 50 pixels in gives 0.25, which is frame 250.
    const double at = double(std::clamp(x - r.left(), 0, r.width())) / r.width();
    return qint64(at * double(mClip->frames()));
}

void ClipPlayer::mousePressEvent(QMouseEvent *event)
{
    // The pressed frame becomes the anchor, and a later drag extends the selection from it in
    // either direction.
    mAnchor = frameAt(event->position().toPoint().x());
    setSelection(mAnchor, 0);
}

void ClipPlayer::mouseMoveEvent(QMouseEvent *event)
{
    const qint64 at = frameAt(event->position().toPoint().x());
    // Dragging left of the anchor works too: anchor 300 and pointer at 100 give start 100 and
    // length 200.
    setSelection(std::min(at, mAnchor), std::abs(at - mAnchor));
}

void ClipPlayer::paintEvent(QPaintEvent *)
{
    // The square button is placed again on each paint, so it follows the widget's height.
    mPlay->setGeometry(0, 0, height(), height());
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.setBrush(palette().color(QPalette::Base));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect r = strip();
    p.fillRect(r, palette().color(QPalette::Button));
    if (!mClip || mClip->isEmpty())
        return;
    const double total = double(mClip->frames());
    const int x0 = r.left() + int(r.width() * double(mSelStart) / total);
    const int x1 = r.left() + int(r.width() * double(mSelStart + mSelLength) / total);
    // The highlight is at least 1 pixel wide, so an insertion point with length 0 still shows as a
    // line.
    p.fillRect(QRect(x0, r.top(), std::max(1, x1 - x0), r.height()), palette().color(QPalette::Highlight));
}
