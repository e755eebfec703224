// GDI paths and regions: a device context records figures between BeginPath and EndPath,
// PathToRegion scan-converts them into a region of y-x banded rectangles, and regions answer
// point queries and hand out their rectangles, from which ExtCreateRegion makes a region again.
//
// Only what the module asks of GDI is here. Paths take PolyPolyline figures; the fill mode is
// always GDI's default, ALTERNATE (even-odd). A pixel (x, y) belongs to a path's region when the
// point (x, y) lies inside the closed figures, a point on an edge counting when the inside is to
// its right or below it, so that the rectangle figure (0,0)-(10,10) gives the region
// {0, 0, 10, 10}. Outside a path bracket PolyPolyline draws nothing and fails: the layer draws
// no GDI lines. DeleteObject frees a region.
//
// A region made from a path covers at most the device square -KEL_REGION_EXTENT <= x, y <
// KEL_REGION_EXTENT: the figures may reach anywhere in the 32-bit range, but only the pixels
// inside the square are filled, so that the work of the fill is bounded by the square's rows
// whatever the coordinates. The square is far larger than any window or page the layer makes.
#pragma once

#include "kelwin/export.h"
#include "kelwin/types.h"

struct RGNDATAHEADER {
    DWORD dwSize; // sizeof(RGNDATAHEADER)
    DWORD iType;  // RDH_RECTANGLES
    DWORD nCount; // rectangles that follow the header
    DWORD nRgnSize;
    RECT rcBound;
};
static_assert(sizeof(RGNDATAHEADER) == 32, "RGNDATAHEADER is 32 bytes");

// The header, then nCount RECTs: band by band from the top, left to right within a band.
struct RGNDATA {
    RGNDATAHEADER rdh;
    char Buffer[1];
};
static_assert(offsetof(RGNDATA, Buffer) == 32, "RGNDATA rectangles follow the header");

#define RDH_RECTANGLES 1

// A world transform; ExtCreateRegion takes none.
struct XFORM {
    FLOAT eM11, eM12, eM21, eM22, eDx, eDy;
};

#define KEL_REGION_EXTENT 65536

// OffsetRgn results
#define RGN_ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

extern "C" {

// The previous origin goes to previous when it is not null.
KELWIN_API BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);

// BeginPath discards the DC's previous path. Figures are stored in device coordinates, through
// the viewport origin at the time they are added.
KELWIN_API BOOL BeginPath(HDC dc);
// Each count must be at least 2; a count below that fails the call and adds nothing.
KELWIN_API BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD polylines);
KELWIN_API BOOL EndPath(HDC dc);
// Closes every figure of the DC's ended path and fills it into a new region; the path is used up.
// A path with no figure gives no region (null).
KELWIN_API HRGN PathToRegion(HDC dc);

KELWIN_API BOOL PtInRegion(HRGN region, int x, int y);
// With data null: the bytes the region's data needs. Otherwise, when size is at least that,
// fills data and returns the bytes written; when it is less, returns 0.
KELWIN_API DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data);
// A region of the union of the rectangles that data holds (any order; empty ones add nothing),
// as GetRegionData wrote them. size is the bytes of data. Null when the transform is not null
// (the layer does not transform regions), when the header is not one of RDH_RECTANGLES or its
// rectangles do not fit in size (ERROR_INVALID_PARAMETER), and when memory runs out.
KELWIN_API HRGN ExtCreateRegion(const XFORM* xform, DWORD size, const RGNDATA* data);
// The region's kind afterwards, or RGN_ERROR for a handle that is not a region. Pixels that the
// move would carry out of the 32-bit range are dropped.
KELWIN_API int OffsetRgn(HRGN region, int x, int y);

} // extern "C"
