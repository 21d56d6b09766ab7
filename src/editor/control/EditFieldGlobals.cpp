/*
 * Colour helpers split a packed colour into its red, green and blue bytes, shift or invert them,
 * and pack them again with clamping. loadMaskedPicture turns an image-and-mask strip into one
 * picture with transparency, and BlockFoldedTrailImage builds its marker from a bundle picture
 * once and keeps it.
 */
#include "editor/control/EditFieldGlobals.h"

#include "app/Resources.h"

#include <algorithm>

namespace EditFieldGlobals {

namespace {

// Clamps each channel, then packs red into bits 16..23, green into 8..15 and blue into 0..7. For
// example, DarkerColor(0x102030, 0x20) clamps red and green to 0 and gives 0x000010.
Color channels(int r, int g, int b)
{
    return (Color(std::clamp(r, 0, 255)) << 16) | (Color(std::clamp(g, 0, 255)) << 8) | Color(std::clamp(b, 0, 255));
}

int red(Color c) { return int((c >> 16) & 0xFF); }
int green(Color c) { return int((c >> 8) & 0xFF); }
int blue(Color c) { return int(c & 0xFF); }

}  // namespace

Color DarkerColor(Color c, int amount)
{
    return channels(red(c) - amount, green(c) - amount, blue(c) - amount);
}

Color LighterColor(Color c, int amount)
{
    return channels(red(c) + amount, green(c) + amount, blue(c) + amount);
}

Color InvertColor(Color c)
{
    return channels(255 - red(c), 255 - green(c), 255 - blue(c));
}

QImage loadMaskedPicture(const QImage &strip)
{
    if (strip.isNull())
        return QImage();
    const int w = strip.width() / 2;
    const int h = strip.height();
    // Converted so that every scan line can be read as QRgb values.
    const QImage source = strip.convertToFormat(QImage::Format_ARGB32);
    // At least 1x1, so a strip one pixel wide still gives a fully transparent image instead of an
    // empty one.
    QImage out(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    for (int y = 0; y < h; ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int alpha = 255 - qGray(src[w + x]);
            dst[x] = (src[x] & 0x00FFFFFFu) | (QRgb(alpha) << 24);
        }
    }
    return out;
}

QImage BlockFoldedTrailImage()
{
    static QImage cached;
    if (cached.isNull()) {
        if (const Resources::Picture strip = Resources::blockFoldedTrailMarker())
            cached = loadMaskedPicture(*strip);
    }
    return cached;
}

}  // namespace EditFieldGlobals
