/// @file
/// The graphics path: recorded polylines as hit-test regions, for the host's mouse and labels.
/// IRenderer3::getGraphicsPath() hands it out; IRenderer3::polyLine() records into it while
/// IRenderer3::setRecordGraphicsPath() is on, and each frame starts it empty.
#pragma once

#include "kelwin/types.h"

#include <cstdint>
#include <cstdlib>

/// IKelGraphicsPath, the path's first generation; answered with the IKelGraphicsPath2 face.
KEL_DEFINE_IID(IID_IKelGraphicsPath, 0x1EBF710E, 0x0799, 0x4B57, 0x9E, 0x5D, 0x5E, 0x03, 0xD5, 0x78, 0x8B, 0x5A);
/// IKelGraphicsPath2, the path's face.
KEL_DEFINE_IID(IID_IKelGraphicsPath2, 0x8C5C8461, 0x4103, 0x43C5, 0x8D, 0x31, 0x0B, 0x8E, 0x34, 0x94, 0x8B, 0x12);

/// The caller's growable array of rectangles that GetRectangles empties and fills.
///
/// Host and module share this layout and grow it with the C library's realloc, of which a
/// process has one, so either side may grow or free the storage. Zero-initialise it; release
/// the storage with KelRectArrayFree.
struct KelRectArray {
    RECT* data;        ///< the rectangles
    int32_t count;     ///< how many are in use
    int32_t capacity;  ///< how many data has room for
};
static_assert(sizeof(KelRectArray) == 16, "KelRectArray layout");

/// Empties the array and keeps its storage.
/// @param a the array
inline void KelRectArrayClear(KelRectArray* a) { a->count = 0; }

/// Appends a rectangle, growing the storage as needed.
/// @param a the array
/// @param r the rectangle
/// @return true; false, with the array unchanged, when memory runs out or the count would pass
/// the 32-bit range.
inline bool KelRectArrayAppend(KelRectArray* a, const RECT& r)
{
    if (a->count == a->capacity) {
        if (a->capacity > INT32_MAX / 2)
            return false;
        const int32_t capacity = a->capacity < 16 ? 16 : a->capacity * 2;
        void* grown = realloc(a->data, sizeof(RECT) * static_cast<size_t>(capacity));
        if (grown == nullptr)
            return false;
        a->data = static_cast<RECT*>(grown);
        a->capacity = capacity;
    }
    a->data[a->count++] = r;
    return true;
}

/// Frees the storage and leaves the array empty.
/// @param a the array
inline void KelRectArrayFree(KelRectArray* a)
{
    free(a->data);
    *a = KelRectArray{};
}

/// The graphics path's first generation, a leading part of IKelGraphicsPath2's table.
struct IKelGraphicsPath : IUnknown {
    /// Forgets every recorded polyline; bounds, origin and transform stay.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE Clear() = 0;                                               // 3
    /// Records a series: the area between the polyline and the bottom of the bounds becomes part of the region.
    /// The transform (SetTransform()) is applied to the points.
    /// @param points the polyline's points; a y of -999999 or -999998 marks a gap
    /// @param count how many; null points or a count of 0 or less record nothing
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE AddPolyline(const POINT* points, int count) = 0;           // 4
    /// Records several polylines, as AddPolyline() for each.
    /// @param points every polyline's points, one after the other
    /// @param counts each polyline's point count
    /// @param polylines how many polylines
    /// @return S_OK (null points or counts record nothing).
    virtual HRESULT STDMETHODCALLTYPE AddPolyPolyline(const POINT* points, const int* counts, int polylines) = 0; // 5
    /// The region's rectangles, band by band, for the host's own hit tests or highlighting.
    /// @param rects the caller's array: emptied, then filled
    /// @param notEmpty receives whether the region holds any rectangle
    /// @return S_OK; E_OUTOFMEMORY when the array cannot grow, with rects empty and notEmpty false.
    virtual HRESULT STDMETHODCALLTYPE GetRectangles(KelRectArray* rects, bool* notEmpty) = 0;    // 6
    /// Whether a point lies in the region (under a recorded series).
    /// @param x,y the point, in the coordinates the polylines were given in
    /// @param hit receives the answer
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE HitTest(int x, int y, bool* hit) = 0;                      // 7
    /// Whether any recorded line crosses a rectangle; segments at gaps are skipped.
    /// @param rect the rectangle
    /// @param crosses receives the answer
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE IntersectsRect(const RECT* rect, bool* crosses) = 0;       // 8
    /// Reserved.
    /// @return E_NOTIMPL.
    virtual HRESULT STDMETHODCALLTYPE Reserved(int) = 0;                                         // 9
    /// The chart area; its bottom is the base line each recorded series closes on.
    /// @param bounds the area
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE SetBounds(const RECT* bounds) = 0;                         // 10
    /// The offset of the recorded coordinates from the region's.
    /// @param x,y the offset
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE SetOrigin(int x, int y) = 0;                               // 11
    /// A transform applied to the points AddPolyline() records from then on.
    /// @param transform six floats in XFORM order: m11, m12, m21, m22, dx, dy (x' = m11 x + m21 y + dx, y' =
    /// m12 x + m22 y + dy)
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE SetTransform(const float transform[6]) = 0;                // 12
};

/// The graphics path: the series drawn in a frame as a region the host can ask about between
/// frames. Its slot order is a binary contract. Its QueryInterface answers IID_IUnknown,
/// IID_IKelGraphicsPath and IID_IKelGraphicsPath2. The path is part of the renderer and goes
/// with it, whatever references the host still holds.
struct IKelGraphicsPath2 : IKelGraphicsPath {
    /// Moves a label's rectangle off the recorded lines, for label placement.
    /// @param rect the rectangle; moved in place
    /// @param side 4 moves it down below the lines; 1 and 3 only detect a crossing; 2 and any other value move
    /// it up above them
    /// @param moved receives whether a line crossed the rectangle
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE AvoidRect(RECT* rect, int side, bool* moved) = 0; // 13
};
