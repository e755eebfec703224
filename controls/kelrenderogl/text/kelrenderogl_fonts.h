// Font kinds and the decisions of the font cache that depend only on their inputs.
#pragma once

#include "KelRenderValues.h"
#include "kelwin/types.h"

#include <string>

// The kind of a font object is the hint that created it (FontHint).

// The face name of a description, read only within its 32 bytes.
std::string kelFaceName(const LOGFONTA& desc);

// The kind an activation tries for a hint: 4 is the glyph-texture kind, and without hardware
// acceleration the display-list and FTGL texture kinds become the FTGL raster kind.
int kelNormalizeFontHint(int hint, bool hardwareAccelerated);

// Heights and widths (in pixels, not negative) that a font may be made at: more pixels than any
// chart label needs are refused rather than given to the rasterisers, whose buffers grow with
// the square of the size.
bool kelFontSizeUsable(long long height, long long width);

// Tenths of a point to pixels at the device's vertical resolution, in 64 bits: the product of a
// host's height and the resolution may not fit 32.
long long kelPointTenthsToPixels(int dpi, LONG tenths);

// The GDI+ style of a description: bold only for a weight of exactly 700, then italic,
// underline and strike-out.
int kelGdiplusFontStyle(const LOGFONTA& desc);
