/// @file
/// GDI fonts and text on FreeType, and the code page of narrow strings.
// GDI fonts and text on FreeType: fonts made from a LOGFONTA are matched through fontconfig
// (family, weight, italic and character set), selected into device contexts, measured, drawn
// into 32-bit bitmaps and turned into OpenGL display lists of bitmaps.
//
// Sizes follow GDI: a positive lfHeight is the cell height (ascent + descent), a negative one
// the character height (the em); 0 picks a default cell of 16 pixels. A positive lfWidth is the
// average character width (a negative one its magnitude). As GDI does, no size is refused: a
// height above KEL_MAX_FONT_PIXELS either way becomes a character height of 1 pixel, a width
// above it the face's own. "MS Shell Dlg" and "MS Shell Dlg 2" stand for the faces Windows
// substitutes for them, or fontconfig's sans-serif face. The face name is read only within its
// 32 bytes. Narrow strings are in the ANSI code page, which is Windows-1252 here.
#pragma once

#include "kelwin/export.h"
#include "kelwin/types.h"

#define KEL_MAX_FONT_PIXELS 2048

#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define GREEK_CHARSET 161
#define TURKISH_CHARSET 162
#define HEBREW_CHARSET 177
#define ARABIC_CHARSET 178
#define BALTIC_CHARSET 186
#define RUSSIAN_CHARSET 204
#define THAI_CHARSET 222
#define EASTEUROPE_CHARSET 238
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define OBJ_FONT 6
#define TRANSPARENT 1
#define OPAQUE 2
#define CP_ACP 0
#define CP_UTF8 65001
#define CLR_INVALID 0xFFFFFFFF

struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
static_assert(sizeof(TEXTMETRICA) == 56, "TEXTMETRICA is 56 bytes");

struct PANOSE {
    BYTE bFamilyType, bSerifStyle, bWeight, bProportion, bContrast, bStrokeVariation, bArmStyle, bLetterform,
        bMidline, bXHeight;
};

// The name members hold offsets from the start of the record to the names that follow it.
struct OUTLINETEXTMETRICA {
    UINT otmSize;
    TEXTMETRICA otmTextMetrics;
    BYTE otmFiller;
    PANOSE otmPanoseNumber;
    UINT otmfsSelection;
    UINT otmfsType;
    int otmsCharSlopeRise;
    int otmsCharSlopeRun;
    int otmItalicAngle;
    UINT otmEMSquare;
    int otmAscent;
    int otmDescent; // negative below the baseline
    UINT otmLineGap;
    UINT otmsCapEmHeight;
    UINT otmsXHeight;
    RECT otmrcFontBox;
    int otmMacAscent;
    int otmMacDescent;
    UINT otmMacLineGap;
    UINT otmusMinimumPPEM;
    POINT otmptSubscriptSize;
    POINT otmptSubscriptOffset;
    POINT otmptSuperscriptSize;
    POINT otmptSuperscriptOffset;
    UINT otmsStrikeoutSize;
    int otmsStrikeoutPosition;
    int otmsUnderscoreSize;
    int otmsUnderscorePosition;
    CHAR* otmpFamilyName;
    CHAR* otmpFaceName;
    CHAR* otmpStyleName;
    CHAR* otmpFullName;
};
static_assert(offsetof(OUTLINETEXTMETRICA, otmfsSelection) == 72, "OUTLINETEXTMETRICA layout");

struct ABC {
    int abcA;
    UINT abcB;
    int abcC;
};

// GetGlyphOutlineA: the formats known, the glyph's box and cell, and the transform (only the
// identity is taken).
#define GGO_METRICS 0
#define GGO_BITMAP 1
#define GGO_GRAY8_BITMAP 6
#define GDI_ERROR 0xFFFFFFFFu

struct GLYPHMETRICS {
    UINT gmBlackBoxX;
    UINT gmBlackBoxY;
    POINT gmptGlyphOrigin; // the box's top left from the pen, y upward
    short gmCellIncX;
    short gmCellIncY;
};

struct FIXED {
    WORD fract;
    short value;
};

struct MAT2 {
    FIXED eM11, eM12, eM21, eM22;
};

extern "C" {

// Null (ERROR_INVALID_PARAMETER) only when the description is null. SelectObject selects it into a
// DC (a new DC has the system font: DejaVu Sans, cell height 16) and DeleteObject frees it.
KELWIN_API HFONT CreateFontIndirectA(const LOGFONTA* desc);
KELWIN_API BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
// With a null record, answers the size the record and its names need; with a smaller size than
// that, fills as much as fits and answers the size passed; 0 on failure.
KELWIN_API UINT GetOutlineTextMetricsA(HDC dc, UINT size, OUTLINETEXTMETRICA* metrics);
KELWIN_API BOOL GetTextExtentPoint32A(HDC dc, const CHAR* text, int length, SIZE* size);
KELWIN_API BOOL GetTextExtentPoint32W(HDC dc, const WCHAR* text, int length, SIZE* size);
KELWIN_API BOOL GetCharABCWidthsA(HDC dc, UINT first, UINT last, ABC* widths);
KELWIN_API COLORREF SetTextColor(HDC dc, COLORREF colour);
KELWIN_API int SetBkMode(HDC dc, int mode);
KELWIN_API COLORREF SetBkColor(HDC dc, COLORREF colour);
// Draws into the DC's selected 32-bit bitmap with (x, y) the top left of the text's cell. The
// text colour is laid over the pixels with the glyph coverage as its alpha, so the alpha byte
// holds the coverage on a cleared bitmap. Fonts of NONANTIALIASED_QUALITY draw 1 bit per pixel.
// Characters the face lacks draw its missing glyph.
KELWIN_API BOOL TextOutW(HDC dc, int x, int y, const WCHAR* text, int length);

// Display lists first..first+count-1 of the current GL context: list base + i draws the
// glyph of character code first + i of the DC's font as a glBitmap (1 bit per pixel, origin
// on the baseline) and advances the raster position by its width.
KELWIN_API BOOL wglUseFontBitmapsA(HDC dc, DWORD first, DWORD count, DWORD listBase);

// The glyph of character code `code` (a byte of the ANSI code page) of the DC's font, as
// wglUseFontBitmapsA puts it into its lists: GGO_BITMAP gives its pixels at 1 bit each, rows top
// first, each row padded to a DWORD, most significant bit first. GGO_GRAY8_BITMAP gives the glyph
// anti-aliased, a byte of coverage 0-64 a pixel, rows top first, each padded to a DWORD; its box
// and origin are its own, its cell move the lists' own. Answers the bytes the bitmap
// needs, or, with a buffer, the bytes written; GDI_ERROR for an unknown format, a transform other than the identity, a code
// above 0xFF or a buffer too small.
KELWIN_API DWORD GetGlyphOutlineA(HDC dc, UINT code, UINT format, GLYPHMETRICS* metrics, DWORD size, void* buffer,
                                  const MAT2* transform);

// CP_ACP (the code page GetACP answers), 1252 and CP_UTF8. Same result convention as Win32: with
// outSize 0, the units needed; UTF-8 that is not well formed gives U+FFFD.
KELWIN_API int MultiByteToWideChar(UINT codePage, DWORD flags, const CHAR* text, int length, WCHAR* out,
                                   int outSize);

// The code page of narrow strings, in the layer and in the module: 1252 (Windows-1252) unless
// KelSetAnsiCodePage or the environment variable KELWIN_ACP (65001 or UTF-8) made it CP_UTF8.
KELWIN_API UINT GetACP();
/// The code page of narrow strings in the layer and in the module, for every narrow string from
/// the next call on (the environment variable KELWIN_ACP, 65001 or UTF-8, sets CP_UTF8 at start).
/// Calls that take one character code (GetCharABCWidthsA, wglUseFontBitmapsA,
/// GetGlyphOutlineA) read it as Windows-1252 in either.
/// @param codePage 1252 (Windows-1252, the default) or CP_UTF8
/// @return TRUE; FALSE (ERROR_INVALID_PARAMETER) for any other code page.
KELWIN_API BOOL KelSetAnsiCodePage(UINT codePage);

} // extern "C"
