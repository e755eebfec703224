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

// The GDI+ style of a description: bold only for a weight of exactly 700, then italic,
// underline and strike-out.
int kelGdiplusFontStyle(const LOGFONTA& desc);
