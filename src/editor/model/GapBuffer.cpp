/*
 * Implements the gap buffer over a growable block of UTF-16 units. MemoryBlockStorageWide owns the
 * block and its spare capacity, and GapBuffer tracks the gap within it. An edit checks bounds,
 * moves the gap to the position and sizes the gap. It then swallows the replaced units into the
 * gap and writes the new ones at its start. Reads map each position across the gap without moving
 * it.
 */
#include "editor/model/GapBuffer.h"

#include <algorithm>
#include <cstring>

namespace {

// memcpy and memmove must not be given a null pointer even when there is nothing to copy
// (an empty buffer has none), so nothing is called then.
void moveUnits(QChar *to, const QChar *from, size_t count)
{
    if (count > 0)
        std::memmove(static_cast<void *>(to), from, sizeof(QChar) * count);
}

} // namespace

// ---- MemoryBlockStorageWide ----

MemoryBlockStorageWide::MemoryBlockStorageWide(int32_t chars)
{
    // A negative count gives an empty block, and the units in use start as zeros.
    reallocate(std::max(chars, 0));
    mSize = std::max(chars, 0);
    if (mSize > 0)
        std::memset(static_cast<void *>(mUnits.get()), 0, sizeof(QChar) * size_t(mSize));
}

void MemoryBlockStorageWide::reallocate(int32_t capacity)
{
    std::unique_ptr<QChar[]> units(capacity > 0 ? new QChar[size_t(capacity)] : nullptr);
    if (mSize > 0 && capacity > 0)
        moveUnits(units.get(), mUnits.get(), size_t(std::min(mSize, capacity)));
    mUnits = std::move(units);
    mCapacity = capacity;
}

int32_t MemoryBlockStorageWide::ByteAt(int32_t index) const
{
    if (index < 0 || index >= mSize)
        return 0;
    // Only the low 8 bits are returned: U+0141 gives 0x41.
    return mUnits[index].unicode() & 0xFF;
}

void MemoryBlockStorageWide::Copy(const IBufferStorage &source, int32_t sourceOffset, int32_t destOffset, int32_t count)
{
    if (source.Size() == 0 || count <= 0)
        return;
    // The count is clipped to what both sides hold: a source of size 10 read from offset 8 gives
    // at most 2. memmove lets placeGap copy within one block.
    count = std::min({count, source.Size() - sourceOffset, mSize - destOffset});
    if (count <= 0)
        return;
    moveUnits(mUnits.get() + destOffset, source.Units() + sourceOffset, size_t(count));
}

void MemoryBlockStorageWide::Size(int32_t n)
{
    // Reallocation happens only past capacity or below half of it. n 64000 gets 64000 + 1000 + 256
    // = 65256 units.
    n = std::max(n, 0);
    // A new whole text gets the room of its first gap up front, so the first edit after
    // loading a large file moves part of the text instead of copying all of it.
    if (n > mCapacity || n < mCapacity / 2)
        reallocate(int32_t(std::min<int64_t>(int64_t(n) + n / 64 + 256, INT32_MAX)));
    mSize = n;
}

QString MemoryBlockStorageWide::StringValue(int32_t offset, int32_t count) const
{
    if (count <= 0 || offset < 0 || offset >= mSize)
        return QString();
    return QString(mUnits.get() + offset, std::min(count, mSize - offset));
}

void MemoryBlockStorageWide::StringValue(int32_t offset, int32_t count, QStringView text)
{
    // There is no bounds check here: offset + count must lie within Size. Units past the given
    // text are set to zero.
    if (count <= 0)
        return;
    const int32_t given = std::min<int32_t>(count, int32_t(text.size()));
    if (given > 0)
        moveUnits(mUnits.get() + offset, text.data(), size_t(given));
    for (int32_t i = given; i < count; ++i)
        mUnits[offset + i] = QChar(0);
}

void MemoryBlockStorageWide::Resize(int32_t at, int32_t delta)
{
    if (delta == 0)
        return;
    const int32_t newSize = mSize + delta;
    if (delta > 0) {
        // The two sides are copied separately so that the new room lands at [at, at + delta).
        // newSize 1000 gets capacity 1000 + 250 + 64 = 1314.
        if (newSize > mCapacity) {
            // Grow geometrically so that a run of gap refills in a large text copies the
            // whole text only now and then, not at every refill.
            const int32_t capacity = int32_t(std::min<int64_t>(int64_t(newSize) + newSize / 4 + 64, INT32_MAX));
            std::unique_ptr<QChar[]> units(new QChar[size_t(capacity)]);
            moveUnits(units.get(), mUnits.get(), size_t(at));
            moveUnits(units.get() + at + delta, mUnits.get() + at, size_t(mSize - at));
            mUnits = std::move(units);
            mCapacity = capacity;
        } else {
            moveUnits(mUnits.get() + at + delta, mUnits.get() + at, size_t(mSize - at));
        }
        mSize = newSize;
        return;
    }
    // The tail slides left onto 'at'. Size 1000 with capacity 7000 exceeds 6096 and is cut back to
    // 1314.
    const int32_t removed = -delta;
    moveUnits(mUnits.get() + at, mUnits.get() + at + removed, size_t(mSize - at - removed));
    mSize = newSize;
    // Give back the room of a large deletion.
    if (mCapacity > 2 * int64_t(mSize) + 4096)
        reallocate(mSize + mSize / 4 + 64);
}

// ---- GapBuffer ----

GapBuffer::GapBuffer() : buffer(getBufferStorage(0)) {}

// GapBuffer's constructor calls this, and a virtual call there reaches this version, never a
// derived override.
std::unique_ptr<IBufferStorage> GapBuffer::getBufferStorage(int32_t chars) const
{
    return std::make_unique<MemoryBlockStorageWide>(chars);
}

void GapBuffer::setText(QStringView text)
{
    const int32_t length = int32_t(text.size());
    buffer->Size(length);
    buffer->StringValue(0, length, text);
    // The gap starts empty in the middle: length 10 gives gapStart = gapEnd = 5. The spare
    // capacity from Size lets the first edit open the gap in place.
    gapStart = length / 2;
    mgapEnd = length / 2;
}

void GapBuffer::checkBounds(CharOffset index) const
{
    if (index < 0 || index > Length()) {
        const QString message = QStringLiteral("Tried to access the buffer at invalid index.\nLogic length = %1, index = %2")
                                    .arg(Length())
                                    .arg(index);
        throw BufferIndexError(message.toStdString());
    }
}

void GapBuffer::placeGap(CharOffset pos)
{
    if (pos == gapStart || buffer->Size() == 0)
        return;
    // Moving gap [10,20) to pos 4 copies units [4,10) to [14,20), and the gap becomes [4,14).
    // Moving right brings the units after the gap to its start.
    if (pos < gapStart) {
        const int32_t k = gapStart - pos;
        buffer->Copy(*buffer, pos, pos + GapLength(), k);
        gapStart -= k;
        mgapEnd -= k;
    } else {
        const int32_t k = pos - gapStart;
        buffer->Copy(*buffer, gapEnd(), gapStart, k);
        gapStart += k;
        mgapEnd += k;
    }
}

void GapBuffer::ensureBufferSize(int32_t n)
{
    // 256 characters of room, or 1/64 of the text once that is more (above 16K characters),
    // so that typing into a large text moves its tail only now and then.
    const int32_t roomy = std::max(256, Length() / 64);
    const int32_t gap = GapLength();
    int32_t delta = 0;
    // For a text of 1000: gap 10 with n 1 grows to 256, and gap 300 shrinks to 32. A gap of 32 to
    // 256 that holds n stays as it is.
    if (gap < n || gap < 32)
        delta = std::max(n, roomy) - gap;
    else if (gap > roomy)
        delta = std::max(n, 32) - gap;
    if (delta == 0)
        return;
    // Growing opens room just after the gap. Shrinking removes the gap's last units.
    if (delta > 0)
        buffer->Resize(gapEnd(), delta);
    else
        buffer->Resize(gapEnd() + delta, delta);
    mgapEnd += delta;
}

void GapBuffer::replace(CharOffset pos, int32_t len, QStringView text)
{
    checkBounds(pos);
    if (len < 0)
        throw BufferIndexError(QStringLiteral("Tried to replace a negative length (%1).").arg(len).toStdString());
    // These checks run before the gap moves, so their throws leave the text unchanged.
    if (text.size() > INT32_MAX - Length())
        throw BufferIndexError("The text would grow past the largest length a buffer holds.");
    const int32_t count = int32_t(text.size());
    placeGap(pos);
    ensureBufferSize(count);
    // The len units to replace lie just after the gap, so widening the gap over them deletes them,
    // stopping at the text's end. Example: length 100, pos 10, len 5, "abc": [10,15) is swallowed,
    // "abc" fills the gap's start, and the length becomes 98.
    gapEnd(int32_t(std::min<int64_t>(int64_t(gapEnd()) + len, buffer->Size())));
    buffer->StringValue(gapStart, count, text);
    gapStart += count;
}

bool GapBuffer::remove(CharOffset pos, int32_t len)
{
    if (pos < 0 || pos > Length() || Length() == 0 || len < 0)
        return false;
    replace(pos, len, QStringView());
    return true;
}

QString GapBuffer::getText(CharOffset pos, int32_t len) const
{
    if (len < 1 || Length() == 0)
        return QString();
    // With len >= 1 and a non-empty text, a pos outside 0 .. Length throws rather than returning
    // an empty string.
    checkBounds(pos);
    QString out;
    out.reserve(std::min(len, Length() - pos));
    appendText(out, pos, len);
    return out;
}

QChar GapBuffer::charAt(CharOffset pos) const
{
    if (pos < 0 || pos >= Length())
        return QChar();
    // With gapStart 5 and gap length 20, pos 7 reads unit 27.
    return buffer->Units()[pos < gapStart ? pos : pos + GapLength()];
}

CharOffset GapBuffer::indexOf(QStringView needle, CharOffset from, Qt::CaseSensitivity cs) const
{
    const int32_t n = int32_t(needle.size());
    const int32_t length = Length();
    from = std::clamp(from, 0, length);
    // The sum is taken in 64 bits so it cannot overflow. A needle longer than what remains cannot
    // match.
    if (n == 0 || int64_t(from) + n > length)
        return -1;
    const QChar *u = buffer->Units();
    if (from < gapStart) {
        const qsizetype hit = QStringView(u, gapStart).indexOf(needle, from, cs);
        if (hit >= 0)
            return CharOffset(hit);
        // A match may straddle the gap: it starts in the last n - 1 units before it.
        const int32_t a = std::max(from, gapStart - (n - 1));
        const int32_t b = std::min(length, gapStart + (n - 1));
        if (a < gapStart && b > gapStart) {
            // With n 3 and gapStart 10, text [8,12) is copied and searched. Any match found there
            // crosses the gap, since none lies wholly before it.
            const qsizetype seam = getText(a, b - a).indexOf(needle, 0, cs);
            if (seam >= 0)
                return a + CharOffset(seam);
        }
    }
    const int32_t start = std::max(from, gapStart);
    // The view holds only the units after the gap, so a hit counts from gapStart. The three
    // searches run in text order, so the lowest match position is returned.
    const qsizetype hit = QStringView(u + gapEnd(), length - gapStart).indexOf(needle, start - gapStart, cs);
    return hit >= 0 ? gapStart + CharOffset(hit) : -1;
}

QString GapBuffer::getCharAt(CharOffset pos) const
{
    if (pos < 0 || pos >= Length())
        return QString();
    return QString(charAt(pos));
}

int32_t GapBuffer::getByteAt(CharOffset pos) const
{
    if (pos < 0 || pos >= Length())
        return 0;
    return buffer->ByteAt(pos < gapStart ? pos : pos + GapLength());
}

QString GapBuffer::Stats() const
{
    return QStringLiteral("buffer physical: %1, logical: %2, gap: %3, lastOp \u00B5s: %4")
        .arg(buffer->Size())
        .arg(Length())
        .arg(GapLength())
        .arg(lastOpMicros);
}
