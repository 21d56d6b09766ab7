#pragma once
// One servo value with its two-byte wire form and its decimal text.
//
// Wire form of v: q = v / 128 (truncated toward zero), r = v - 128 q;
// bytes (128 + q) mod 256 and (128 + r) mod 256. Decoding b1, b2 gives b1 * 128 + b2 - 16512.
// For 0..3000 both bytes lie above the ASCII range; the round trip holds for -16511..16383.

#include <QByteArray>
#include <QString>
#include <cstdint>

class AngleClass {
public:
    explicit AngleClass(int32_t value);
    explicit AngleClass(const QByteArray &code);

    int32_t Dv() const { return mDv; }
    void Dv(int32_t value) { SetDeg(value); }
    const QString &Ds() const { return mDs; }
    QByteArray HL() const { return mHs + mLs; }
    void HL(const QByteArray &code) { SetHL(code); }

    uint8_t mHv = 0;
    uint8_t mLv = 0;
    int32_t mDv = 0;
    QByteArray mHs;
    QByteArray mLs;
    QString mDs;

private:
    void SetDeg(int32_t value);
    // A code shorter than two bytes counts each missing byte as 128 (a zero digit); HL
    // then returns only the bytes given.
    void SetHL(const QByteArray &code);
};
