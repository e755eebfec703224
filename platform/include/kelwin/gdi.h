/// @file
/// Device contexts and bitmaps: window DCs, memory DCs with DIB sections, and printer pages.
#pragma once

#include "kelwin/export.h"
#include "kelwin/types.h"

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // negative: top row first
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");

struct RGBQUAD {
    BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};

#define BI_RGB 0
#define DIB_RGB_COLORS 0
#define SRCCOPY 0x00CC0020
#define OBJ_BRUSH 2
#define OBJ_BITMAP 7

// GetDeviceCaps indices
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2

extern "C" {

KELWIN_API int GetDeviceCaps(HDC dc, int index);
KELWIN_API HDC CreateCompatibleDC(HDC dc);
KELWIN_API BOOL DeleteDC(HDC dc);
KELWIN_API HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                    DWORD offset);
KELWIN_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
KELWIN_API HGDIOBJ GetCurrentObject(HDC dc, UINT type);
// A font gives its LOGFONTA (as many bytes of it as size holds), a bitmap its BITMAP, or its
// DIBSECTION when size holds one; with no buffer, sizeof(LOGFONTA) or sizeof(BITMAP).
KELWIN_API int GetObjectA(HGDIOBJ object, int size, void* out);
KELWIN_API BOOL DeleteObject(HGDIOBJ object);
KELWIN_API BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
// Also hands the drawing of the bitmap DC that OpenGL is drawing into over to its bitmap.
KELWIN_API BOOL GdiFlush();

/// A printer page for IRenderer3::beginPrinting(): a 32-bit top-down DIB section of the page's
/// size selected into a DC whose device capabilities report a raster printer of the given
/// resolution. DeleteDC frees it; the page's pixels are the selected bitmap's
/// (GetCurrentObject, GetObjectA).
/// @param widthPixels,heightPixels the page's size in pixels
/// @param dotsPerInch the printer's resolution
/// @return the device context; null when the page cannot be made.
KELWIN_API HDC KelCreatePrinterDC(int widthPixels, int heightPixels, int dotsPerInch);

} // extern "C"
