// The GDI+ flat API for text: font families (installed ones through fontconfig, private font
// collections from real files), fonts, graphics on bitmaps, solid brushes, and string drawing and
// measuring with FreeType.
//
// Rendering hints map to FreeType as follows: SingleBitPerPixelGridFit is hinted 1-bit
// rendering, SingleBitPerPixel unhinted 1-bit, AntiAliasGridFit (and SystemDefault, ClearType)
// hinted 8-bit coverage, AntiAlias unhinted 8-bit coverage. Drawing lays the brush colour over
// the bitmap with the coverage as its alpha. A layout rectangle of zero size neither wraps nor
// clips; lines break at '\n'. Measured boxes and drawn strings have GDI+'s padding of 1/6 em
// on each side.
#pragma once

#include "kelwin/gdiplus.h"

struct GpFont;
struct GpFontFamily;
struct GpFontCollection;
struct GpGraphics;
struct GpBrush {};
struct GpSolidFill : GpBrush {};
struct GpStringFormat;
typedef UINT GraphicsState;
typedef WORD LANGID;
#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09

enum Unit { UnitWorld, UnitDisplay, UnitPixel, UnitPoint, UnitInch, UnitDocument, UnitMillimeter };
enum FontStyle {
    FontStyleRegular = 0,
    FontStyleBold = 1,
    FontStyleItalic = 2,
    FontStyleBoldItalic = 3,
    FontStyleUnderline = 4,
    FontStyleStrikeout = 8
};
enum TextRenderingHint {
    TextRenderingHintSystemDefault,
    TextRenderingHintSingleBitPerPixelGridFit,
    TextRenderingHintSingleBitPerPixel,
    TextRenderingHintAntiAliasGridFit,
    TextRenderingHintAntiAlias,
    TextRenderingHintClearTypeGridFit
};
enum InterpolationMode {
    InterpolationModeDefault,
    InterpolationModeLowQuality,
    InterpolationModeHighQuality,
    InterpolationModeBilinear,
    InterpolationModeBicubic,
    InterpolationModeNearestNeighbor,
    InterpolationModeHighQualityBilinear,
    InterpolationModeHighQualityBicubic
};
enum SmoothingMode {
    SmoothingModeDefault,
    SmoothingModeHighSpeed,
    SmoothingModeHighQuality,
    SmoothingModeNone,
    SmoothingModeAntiAlias
};

extern "C" {

// Families. An installed family is found by its own name or a fontconfig alias of it (a
// null collection); a private one by the family name in its file.
KELWIN_API GpStatus GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* collection,
                                                 GpFontFamily** family);
KELWIN_API GpStatus GdipGetGenericFontFamilySansSerif(GpFontFamily** family);
KELWIN_API GpStatus GdipDeleteFontFamily(GpFontFamily* family);
KELWIN_API GpStatus GdipGetFamilyName(const GpFontFamily* family, WCHAR name[LF_FACESIZE], LANGID language);
KELWIN_API GpStatus GdipGetEmHeight(const GpFontFamily* family, INT style, WORD* emHeight);
KELWIN_API GpStatus GdipGetCellDescent(const GpFontFamily* family, INT style, WORD* descent);
KELWIN_API GpStatus GdipGetLineSpacing(const GpFontFamily* family, INT style, WORD* lineSpacing);

// Private font collections: each added file's faces become families of the collection. A file
// that FreeType cannot open as a font is refused (FileNotFound); nothing else changes.
KELWIN_API GpStatus GdipNewPrivateFontCollection(GpFontCollection** collection);
KELWIN_API GpStatus GdipDeletePrivateFontCollection(GpFontCollection** collection);
KELWIN_API GpStatus GdipPrivateAddFontFile(GpFontCollection* collection, const WCHAR* fileName);
KELWIN_API GpStatus GdipGetFontCollectionFamilyCount(GpFontCollection* collection, INT* count);
// The families stay the collection's: they go with it.
KELWIN_API GpStatus GdipGetFontCollectionFamilyList(GpFontCollection* collection, INT wanted,
                                                    GpFontFamily* families[], INT* found);

// Fonts. The em size is refused above 65535 pixels, FreeType's own limit; glyphs above 8192
// pixels a side are not drawn but advance. A LOGFONTA's cell height gives a whole-pixel em, as
// GDI's font mapping picks it.
KELWIN_API GpStatus GdipCreateFont(const GpFontFamily* family, REAL emSize, INT style, Unit unit, GpFont** font);
KELWIN_API GpStatus GdipCreateFontFromLogfontA(HDC dc, const LOGFONTA* desc, GpFont** font);
KELWIN_API GpStatus GdipDeleteFont(GpFont* font);
KELWIN_API GpStatus GdipGetFamily(GpFont* font, GpFontFamily** family);
KELWIN_API GpStatus GdipGetFontSize(GpFont* font, REAL* size);
// The line spacing in pixels at the given resolution.
KELWIN_API GpStatus GdipGetFontHeightGivenDPI(const GpFont* font, REAL dpi, REAL* height);

// Graphics on a bitmap, at 96 dots per inch.
KELWIN_API GpStatus GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics);
KELWIN_API GpStatus GdipDeleteGraphics(GpGraphics* graphics);
KELWIN_API GpStatus GdipSaveGraphics(GpGraphics* graphics, GraphicsState* state);
KELWIN_API GpStatus GdipRestoreGraphics(GpGraphics* graphics, GraphicsState state);
KELWIN_API GpStatus GdipSetTextRenderingHint(GpGraphics* graphics, TextRenderingHint hint);
KELWIN_API GpStatus GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode mode);
KELWIN_API GpStatus GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode mode);
KELWIN_API GpStatus GdipGraphicsClear(GpGraphics* graphics, ARGB colour);
// A memory DC with the bitmap selected, for GDI drawing into the same pixels; one at a time.
KELWIN_API GpStatus GdipGetDC(GpGraphics* graphics, HDC* dc);
KELWIN_API GpStatus GdipReleaseDC(GpGraphics* graphics, HDC dc);

KELWIN_API GpStatus GdipCreateSolidFill(ARGB colour, GpSolidFill** brush);
KELWIN_API GpStatus GdipDeleteBrush(GpBrush* brush);

// length -1: up to the terminator. The format must be null (the generic default is used).
KELWIN_API GpStatus GdipMeasureString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                                      const GpRectF* layout, const GpStringFormat* format, GpRectF* box,
                                      INT* codepointsFitted, INT* linesFilled);
KELWIN_API GpStatus GdipDrawString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                                   const GpRectF* layout, const GpStringFormat* format, const GpBrush* brush);

} // extern "C"
