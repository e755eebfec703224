// First answers of the font and text calls: each fails cleanly until its implementation lands.
#include "kelwin/gdiplus_text.h"
#include "kelwin/registry.h"
#include "kelwin/text.h"

// Answers registry, GDI text, code page, last-error and GDI+ calls with constants, each chosen to
// read as failure under that call's own convention. The parameters are unnamed, so no argument is
// read, nothing is written through a pointer and no state passes from one call to the next. A
// caller therefore has to test the returned value before it uses an output variable, which still
// holds whatever it held before the call. The calls can be made in any order.
LSTATUS RegOpenKeyExA(HKEY, const CHAR*, DWORD, REGSAM, HKEY*)
{
    return ERROR_FILE_NOT_FOUND;
}

LSTATUS RegQueryValueExA(HKEY, const CHAR*, DWORD*, DWORD*, BYTE*, DWORD*)
{
    return ERROR_FILE_NOT_FOUND;
}

LSTATUS RegCloseKey(HKEY)
{
    return ERROR_FILE_NOT_FOUND;
}

HFONT CreateFontIndirectA(const LOGFONTA*)
{
    return nullptr;
}

BOOL GetTextMetricsA(HDC, TEXTMETRICA*)
{
    return FALSE;
}

// Zero answers both the size query with a null buffer and the call that would fill one, so a
// caller that allocates by the result must treat 0 as failure.
UINT GetOutlineTextMetricsA(HDC, UINT, OUTLINETEXTMETRICA*)
{
    return 0;
}

BOOL GetTextExtentPoint32A(HDC, const CHAR*, int, SIZE*)
{
    return FALSE;
}

BOOL GetTextExtentPoint32W(HDC, const WCHAR*, int, SIZE*)
{
    return FALSE;
}

BOOL GetCharABCWidthsA(HDC, UINT, UINT, ABC*)
{
    return FALSE;
}

COLORREF SetTextColor(HDC, COLORREF)
{
    // CLR_INVALID is 0xFFFFFFFF, while an RGB COLORREF has a zero top byte, so the result cannot
    // be mistaken for a previous colour to restore later.
    return CLR_INVALID;
}

int SetBkMode(HDC, int)
{
    // The real modes are TRANSPARENT (1) and OPAQUE (2), which leaves 0 free to mean failure.
    return 0;
}

COLORREF SetBkColor(HDC, COLORREF)
{
    return CLR_INVALID;
}

BOOL TextOutW(HDC, int, int, const WCHAR*, int)
{
    return FALSE;
}

BOOL wglUseFontBitmapsA(HDC, DWORD, DWORD, DWORD)
{
    return FALSE;
}

// Zero covers both uses of the call, asking for the needed length and converting.
int MultiByteToWideChar(UINT, DWORD, const CHAR*, int, WCHAR*, int)
{
    return 0;
}

DWORD GetLastError()
{
    // Zero is ERROR_SUCCESS, so a failed call can only be recognised by its own return value, not
    // by asking here for the reason.
    return 0;
}

void SetLastError(DWORD)
{
}

GpStatus GdipCreateFontFamilyFromName(const WCHAR*, GpFontCollection*, GpFontFamily**)
{
    // GDI+ reports through the status alone: Ok is 0, so NotImplemented fails every comparison
    // with Ok, and the family pointer stays as the caller set it.
    return NotImplemented;
}

GpStatus GdipGetGenericFontFamilySansSerif(GpFontFamily**)
{
    return NotImplemented;
}

GpStatus GdipDeleteFontFamily(GpFontFamily*)
{
    return NotImplemented;
}

GpStatus GdipGetFamilyName(const GpFontFamily*, WCHAR*, LANGID)
{
    return NotImplemented;
}

GpStatus GdipGetEmHeight(const GpFontFamily*, INT, WORD*)
{
    return NotImplemented;
}

GpStatus GdipGetCellAscent(const GpFontFamily*, INT, WORD*)
{
    return NotImplemented;
}

GpStatus GdipGetCellDescent(const GpFontFamily*, INT, WORD*)
{
    return NotImplemented;
}

GpStatus GdipGetLineSpacing(const GpFontFamily*, INT, WORD*)
{
    return NotImplemented;
}

GpStatus GdipNewPrivateFontCollection(GpFontCollection**)
{
    return NotImplemented;
}

GpStatus GdipDeletePrivateFontCollection(GpFontCollection**)
{
    return NotImplemented;
}

GpStatus GdipPrivateAddFontFile(GpFontCollection*, const WCHAR*)
{
    return NotImplemented;
}

GpStatus GdipGetFontCollectionFamilyCount(GpFontCollection*, INT*)
{
    return NotImplemented;
}

// The found count is not written either, so a loop bounded by it needs the status checked first.
GpStatus GdipGetFontCollectionFamilyList(GpFontCollection*, INT, GpFontFamily* *, INT*)
{
    return NotImplemented;
}

GpStatus GdipCreateFont(const GpFontFamily*, REAL, INT, Unit, GpFont**)
{
    return NotImplemented;
}

GpStatus GdipCreateFontFromLogfontA(HDC, const LOGFONTA*, GpFont**)
{
    return NotImplemented;
}

GpStatus GdipCreateFontFromDC(HDC, GpFont**)
{
    return NotImplemented;
}

GpStatus GdipDeleteFont(GpFont*)
{
    return NotImplemented;
}

GpStatus GdipGetFamily(GpFont*, GpFontFamily**)
{
    return NotImplemented;
}

GpStatus GdipGetFontSize(GpFont*, REAL*)
{
    return NotImplemented;
}

GpStatus GdipGetFontStyle(GpFont*, INT*)
{
    return NotImplemented;
}

GpStatus GdipGetFontUnit(GpFont*, Unit*)
{
    return NotImplemented;
}

GpStatus GdipGetFontHeightGivenDPI(const GpFont*, REAL, REAL*)
{
    return NotImplemented;
}

GpStatus GdipGetImageGraphicsContext(GpImage*, GpGraphics**)
{
    return NotImplemented;
}

GpStatus GdipDeleteGraphics(GpGraphics*)
{
    return NotImplemented;
}

// No state token is stored, so there is none to hand to GdipRestoreGraphics after this status.
GpStatus GdipSaveGraphics(GpGraphics*, GraphicsState*)
{
    return NotImplemented;
}

GpStatus GdipRestoreGraphics(GpGraphics*, GraphicsState)
{
    return NotImplemented;
}

GpStatus GdipSetTextRenderingHint(GpGraphics*, TextRenderingHint)
{
    return NotImplemented;
}

GpStatus GdipGetTextRenderingHint(GpGraphics*, TextRenderingHint*)
{
    return NotImplemented;
}

GpStatus GdipSetInterpolationMode(GpGraphics*, InterpolationMode)
{
    return NotImplemented;
}

GpStatus GdipSetSmoothingMode(GpGraphics*, SmoothingMode)
{
    return NotImplemented;
}

GpStatus GdipGraphicsClear(GpGraphics*, ARGB)
{
    return NotImplemented;
}

GpStatus GdipGetDC(GpGraphics*, HDC*)
{
    return NotImplemented;
}

GpStatus GdipReleaseDC(GpGraphics*, HDC)
{
    return NotImplemented;
}

GpStatus GdipCreateSolidFill(ARGB, GpSolidFill**)
{
    return NotImplemented;
}

GpStatus GdipDeleteBrush(GpBrush*)
{
    return NotImplemented;
}

GpStatus GdipMeasureString(GpGraphics*, const WCHAR*, INT, const GpFont*, const GpRectF*, const GpStringFormat*, GpRectF*, INT*, INT*)
{
    return NotImplemented;
}

GpStatus GdipDrawString(GpGraphics*, const WCHAR*, INT, const GpFont*, const GpRectF*, const GpStringFormat*, const GpBrush*)
{
    return NotImplemented;
}

// The caller's pixel buffer is neither read nor kept, so its ownership is unchanged.
GpStatus GdipCreateBitmapFromScan0(INT, INT, INT, PixelFormat, BYTE*, GpBitmap**)
{
    return NotImplemented;
}

GpStatus GdipDisposeImage(GpImage*)
{
    return NotImplemented;
}

GpStatus GdipGetImageWidth(GpImage*, UINT*)
{
    return NotImplemented;
}

GpStatus GdipGetImageHeight(GpImage*, UINT*)
{
    return NotImplemented;
}

// BitmapData is left untouched, so its Scan0 must not be followed after this status.
GpStatus GdipBitmapLockBits(GpBitmap*, const GpRect*, UINT, PixelFormat, BitmapData*)
{
    return NotImplemented;
}

GpStatus GdipBitmapUnlockBits(GpBitmap*, BitmapData*)
{
    return NotImplemented;
}
