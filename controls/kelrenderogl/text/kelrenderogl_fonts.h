// Font kinds and the decisions of the font cache that depend only on their inputs.
#pragma once

#include "kelwin/types.h"

#include <string>

// The kind of a font object is the hint that created it.
enum FontHint {
    FONT_HINT_FTGL_TEXTURE = 0,
    FONT_HINT_FTGL_RASTER = 1,
    FONT_HINT_DISPLAY_LIST = 2,
    FONT_HINT_TEXTURE_ALT = 4,
    FONT_HINT_GLYPH_TEXTURE = 6,
};

// The face name of a description, read only within its 32 bytes.
std::string kelFaceName(const LOGFONTA& desc);

// The kind an activation tries for a hint: 4 is the glyph-texture kind, and without hardware
// acceleration the display-list and FTGL texture kinds become the FTGL raster kind.
int kelNormalizeFontHint(int hint, bool hardwareAccelerated);

// The GDI+ style of a description: bold only for a weight of exactly 700, then italic,
// underline and strike-out.
int kelGdiplusFontStyle(const LOGFONTA& desc);
