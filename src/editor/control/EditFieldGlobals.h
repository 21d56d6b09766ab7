#pragma once
// Small shared helpers of the code editor: colour shades for painting, masked marker
// pictures made from the bundle's image-and-mask strips, and the fold-trail marker.
// (LongestCommonPrefixIndex, used by autocompletion, lives beside the completion types.)

#include "editor/control/AutocompleteOptions.h"
#include "editor/model/DataRange.h"

#include <QImage>

namespace EditFieldGlobals {

// Each of red, green and blue lowered (raised) by amount, kept within 0..255.
Color DarkerColor(Color c, int amount);
Color LighterColor(Color c, int amount);
Color InvertColor(Color c);

// A strip holds the image in its left half and its mask in its right half (white
// transparent, black opaque, grey partly). The result is the left half, width/2 pixels
// wide (odd widths truncate), with the mask as its transparency; null for a null strip.
QImage loadMaskedPicture(const QImage &strip);

// The marker drawn after the text of a folded line; made once, null while the bundle
// picture cannot be read (the next call tries again).
QImage BlockFoldedTrailImage();

}  // namespace EditFieldGlobals
