#pragma once
// The whole text of one code editor: a gap buffer of UTF-16 code units.
//
// Invariant: 0 <= gapStart <= gapEnd <= buffer->Size(). The text is units [0, gapStart)
// followed by units [gapEnd, Size); text position p lives in unit p when p < gapStart,
// else in unit p + GapLength. Edits at one place cost only the characters written; moving
// the edit point costs the characters between the old and the new place.
//
// Before each write the gap is brought to between 32 and 256 units (exactly the write's
// length when that is larger), so typing refills the gap once every 225 characters and a
// large deletion does not leave its space behind. Above 16K characters the room is 1/64 of
// the text instead of 256, so a refill (which moves the text after the gap) stays rare.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <stdexcept>

using CharOffset = int32_t;  // a position in the text, counted in UTF-16 code units

// Raised for a position outside 0 .. Length; the buffer is left unchanged.
class BufferIndexError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

// A block of character units. The only kind is MemoryBlockStorageWide; the gap buffer
// never hands it a negative offset or count.
class IBufferStorage {
public:
    virtual ~IBufferStorage() = default;
    virtual int32_t ByteAt(int32_t index) const = 0;
    // Copies count units from source (which may be this block: overlapping moves are safe).
    virtual void Copy(const IBufferStorage &source, int32_t sourceOffset, int32_t destOffset, int32_t count) = 0;
    virtual int32_t Size() const = 0;
    virtual void Size(int32_t n) = 0;
    virtual QString StringValue(int32_t offset, int32_t count) const = 0;
    virtual void StringValue(int32_t offset, int32_t count, QStringView text) = 0;
    // Direct read access for scans that must not build strings.
    virtual const QChar *Units() const = 0;
    // Opens (delta > 0) or closes (delta < 0) room at [at, at + |delta|) by moving the units
    // from 'at' on; Size grows by delta. May reuse spare capacity instead of reallocating.
    virtual void Resize(int32_t at, int32_t delta) = 0;
};

class MemoryBlockStorageWide : public IBufferStorage {
public:
    explicit MemoryBlockStorageWide(int32_t chars);

    int32_t ByteAt(int32_t index) const override;
    void Copy(const IBufferStorage &source, int32_t sourceOffset, int32_t destOffset, int32_t count) override;
    int32_t Size() const override { return mSize; }
    void Size(int32_t n) override;
    QString StringValue(int32_t offset, int32_t count) const override;
    void StringValue(int32_t offset, int32_t count, QStringView text) override;
    const QChar *Units() const override { return mUnits.get(); }
    void Resize(int32_t at, int32_t delta) override;

    int32_t Capacity() const { return mCapacity; }

private:
    void reallocate(int32_t capacity);

    std::unique_ptr<QChar[]> mUnits;  // mCapacity units, the first mSize of them in use
    int32_t mSize = 0;
    int32_t mCapacity = 0;
};

class GapBuffer {
public:
    GapBuffer();
    GapBuffer(const GapBuffer &) = delete;
    GapBuffer &operator=(const GapBuffer &) = delete;
    virtual ~GapBuffer() = default;

    void setText(QStringView text);
    // Replaces len units from pos (stopping at the end of the text) by text.
    // Throws BufferIndexError for pos outside 0 .. Length or a negative len.
    void replace(CharOffset pos, int32_t len, QStringView text);
    void insert(CharOffset pos, QStringView text) { replace(pos, 0, text); }
    // False, and nothing changes, for pos outside 0 .. Length, a negative len or an empty text.
    bool remove(CharOffset pos, int32_t len);

    // The characters from pos, at most len of them; "" for len < 1 or an empty text.
    QString getText(CharOffset pos, int32_t len) const;
    // Appends what getText would return to out (a string kept for reuse: no new one made).
    void appendText(QString &out, CharOffset pos, int32_t len) const
    {
        forEachPiece(pos, len, [&out](QStringView piece) { out.append(piece); });
    }
    // "" / 0 outside 0 .. Length - 1.
    QString getCharAt(CharOffset pos) const;
    int32_t getByteAt(CharOffset pos) const;
    // The unit at pos, or a null QChar outside the text.
    QChar charAt(CharOffset pos) const;
    // The first position at or after from (clamped to the text) where needle starts, or -1;
    // -1 for an empty needle. Reads the text where it lies: no copy, the gap does not move.
    CharOffset indexOf(QStringView needle, CharOffset from, Qt::CaseSensitivity cs) const;

    int32_t Length() const { return buffer->Size() - GapLength(); }
    int32_t GapLength() const { return gapEnd() - gapStart; }
    QString Stats() const;

    // Calls f(QStringView) for the at most two pieces (before and after the gap) that make
    // up [pos, pos + len), clipped to the text. Reads only; the gap does not move.
    template <class F>
    void forEachPiece(CharOffset pos, int32_t len, F &&f) const
    {
        if (pos < 0)
            pos = 0;
        const int32_t end = std::min<int64_t>(int64_t(pos) + std::max(len, 0), Length());
        if (pos >= end)
            return;
        const QChar *u = buffer->Units();
        if (pos < gapStart)
            f(QStringView(u + pos, std::min(end, gapStart) - pos));
        if (end > gapStart) {
            const int32_t from = std::max(pos, gapStart);
            f(QStringView(u + from + GapLength(), end - from));
        }
    }

protected:
    void checkBounds(CharOffset index) const;
    void placeGap(CharOffset pos);
    void ensureBufferSize(int32_t n);
    virtual std::unique_ptr<IBufferStorage> getBufferStorage(int32_t chars) const;

    int32_t gapEnd() const { return mgapEnd; }
    void gapEnd(int32_t value) { mgapEnd = std::min(value, buffer->Size()); }

    std::unique_ptr<IBufferStorage> buffer;
    int32_t gapStart = 0;
    double lastOpMicros = 0;  // printed by Stats; nothing times the operations

private:
    int32_t mgapEnd = 0;
};
