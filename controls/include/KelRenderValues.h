/// @file
/// Names for the values a host passes to the renderer and reads back from it. The interfaces
/// take plain ints (their tables are a binary contract); these are the numbers they expect.
/// Target modes, moveTo modes and feature numbers are in IRenderer.h, the class id in KelModule.h.
#pragma once

/// What a drawing slot answers.
enum {
    KEL_OK = 0,              ///< drawn, stored or measured
    KEL_FAILED = 1,          ///< failure, or nothing done
    KEL_NOT_IMPLEMENTED = 2, ///< a slot that does nothing in this module
    KEL_UNKNOWN_ID = 3,      ///< an ID that is not registered, or an invalid rectangle
};

/// What IHardwareRendererErrorCodes::getErrorCode answers: which frame refusal is in force.
enum {
    KEL_ERROR_NONE = 0, ///< frames are drawn
    KEL_ERROR_VIDEO_MEMORY_EXCEEDED = 1, ///< KEL_FEATURE_VRAM_BUDGET refused the window's frames
    KEL_ERROR_SLOW_FRAME = 2,            ///< KEL_FEATURE_SLOW_FRAME_CHECK refused them
};

/// Font kinds: the hint of activateFont (and setFont), the kind of font object made for an ID.
enum FontHint {
    FONT_HINT_FTGL_TEXTURE = 0,  ///< glyphs in textures, rasterised by FreeType
    FONT_HINT_FTGL_RASTER = 1,   ///< bitmap (1-bit) or pixmap glyphs; what device contexts get
    FONT_HINT_DISPLAY_LIST = 2,  ///< one display list a character, from the device context's font
    FONT_HINT_TEXTURE_ALT = 4,   ///< taken as FONT_HINT_GLYPH_TEXTURE
    FONT_HINT_GLYPH_TEXTURE = 6, ///< glyphs rendered by GDI or GDI+ into texture pages; 3D text too
};

/// Text alignment (the align argument of text and getTextExtent), GDI's values. Left and top
/// are 0; one horizontal and one vertical value are added together.
enum : unsigned {
    KEL_ALIGN_LEFT = 0, ///< x is the left edge of the text
    KEL_ALIGN_TOP = 0,  ///< y is the top of the text
    KEL_ALIGN_RIGHT = 2,  ///< x is the right edge
    KEL_ALIGN_CENTER = 6, ///< x is the middle
    KEL_ALIGN_BOTTOM = 8,    ///< y is the bottom of the text, below the descender
    KEL_ALIGN_BASELINE = 24, ///< y is the baseline
    TEXT_ALIGN_VERTICAL = 0x40, ///< one character a line, down from (x, y); only in unturned fonts
};

/// Line types of setPen: the stipple of every outline and line. Any other value keeps the
/// type in force and logs an error.
enum {
    KEL_LINE_SOLID = 0,         ///< unbroken
    KEL_LINE_DASH = 1,          ///< 8 pixels on, 8 off
    KEL_LINE_DOT = 2,           ///< 2 on, 2 off
    KEL_LINE_DASH_DOT = 3,      ///< 8 on, 2 off, 4 on, 2 off
    KEL_LINE_DASH_DOT_DOT = 4,  ///< 8 on, then 2 off, 2 on twice
    KEL_LINE_SHORT_DASH = 5,    ///< 6 on, 10 off
    KEL_LINE_LONG_DASH = 6,     ///< 10 on, 6 off
    KEL_LINE_SPARSE_DOT = 7,    ///< 2 on, 6 off
};

/// setProperty keys and getProperty indexes. Only KEL_PROPERTY_LINE_SMOOTHING may be set: lines
/// are smoothed from the first setProperty(KEL_PROPERTY_LINE_SMOOTHING, 1) on, although
/// getProperty(KEL_PROPERTY_LINE_SMOOTHING) reads 1 before it. The others read back what
/// setTargetMode and setTargetRect stored.
enum {
    KEL_PROPERTY_LINE_SMOOTHING = 0, ///< anti-aliased lines, outlines and curves, 2D and 3D
    KEL_PROPERTY_TARGET_MODE = 1,    ///< the target mode
    KEL_PROPERTY_TARGET_LEFT = 2,    ///< the target rectangle's left edge
    KEL_PROPERTY_TARGET_TOP = 3,     ///< its top
    KEL_PROPERTY_TARGET_RIGHT = 4,   ///< its right edge
    KEL_PROPERTY_TARGET_BOTTOM = 5,  ///< its bottom
};
