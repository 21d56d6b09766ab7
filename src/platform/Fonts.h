#pragma once
// Font names from stored settings that may name fonts of another system.

#include <QFont>
#include <QString>

namespace Platform {

// The family itself when it is installed; otherwise an installed monospace font that
// writes Japanese (Japanese program texts and comments must not show as empty boxes),
// or the system's monospace font when there is none.
QString installedMonospaceFamily(const QString &family);

// The font for letters painted into small pictures (type squares, badges): a sans serif face
// whose strokes stay solid at a few pixels, then the system's sans serif when that face is
// missing. Sized in pixels and unhinted, so a letter looks the same at any screen resolution
// and whatever hinting the desktop asks for. Bold by default: a regular stroke at 10 pixels is
// thinner than a pixel, and with some faces no pixel of a white letter reaches white.
QFont pictureFont(int pixelSize, bool bold = true);

} // namespace Platform
