// The graphics path: recorded polylines as hit-test regions, for the host's mouse and labels.
#pragma once

#include "kelwin/types.h"

#include <cstdint>
#include <cstdlib>

KEL_DEFINE_IID(IID_IKelGraphicsPath, 0x1EBF710E, 0x0799, 0x4B57, 0x9E, 0x5D, 0x5E, 0x03, 0xD5, 0x78, 0x8B, 0x5A);
KEL_DEFINE_IID(IID_IKelGraphicsPath2, 0x8C5C8461, 0x4103, 0x43C5, 0x8D, 0x31, 0x0B, 0x8E, 0x34, 0x94, 0x8B, 0x12);

// The caller's growable array of rectangles that GetRectangles empties and fills.
//
// Host and module share this layout and grow it with the C library's realloc, of which a
// process has one, so either side may grow or free the storage. Zero-initialise it; release
// the storage with KelRectArrayFree.
struct KelRectArray {
    RECT* data;
    int32_t count;
    int32_t capacity;
};
static_assert(sizeof(KelRectArray) == 16, "KelRectArray layout");

inline void KelRectArrayClear(KelRectArray* a) { a->count = 0; }

// False, with the array unchanged, when memory runs out or the count would pass the 32-bit range.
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

inline void KelRectArrayFree(KelRectArray* a)
{
    free(a->data);
    *a = KelRectArray{};
}

struct IKelGraphicsPath : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Clear() = 0;                                               // 3
    virtual HRESULT STDMETHODCALLTYPE AddPolyline(const POINT* points, int count) = 0;           // 4
    virtual HRESULT STDMETHODCALLTYPE AddPolyPolyline(const POINT* points, const int* counts, int polylines) = 0; // 5
    // Empties rects, then appends the region's rectangles band by band. When the array cannot
    // grow: E_OUTOFMEMORY, with rects empty and *notEmpty false.
    virtual HRESULT STDMETHODCALLTYPE GetRectangles(KelRectArray* rects, bool* notEmpty) = 0;    // 6
    virtual HRESULT STDMETHODCALLTYPE HitTest(int x, int y, bool* hit) = 0;                      // 7
    virtual HRESULT STDMETHODCALLTYPE IntersectsRect(const RECT* rect, bool* crosses) = 0;       // 8
    virtual HRESULT STDMETHODCALLTYPE Reserved(int) = 0;                                         // 9
    virtual HRESULT STDMETHODCALLTYPE SetBounds(const RECT* bounds) = 0;                         // 10
    virtual HRESULT STDMETHODCALLTYPE SetOrigin(int x, int y) = 0;                               // 11
    virtual HRESULT STDMETHODCALLTYPE SetTransform(const float transform[6]) = 0;                // 12
};

struct IKelGraphicsPath2 : IKelGraphicsPath {
    virtual HRESULT STDMETHODCALLTYPE AvoidRect(RECT* rect, int side, bool* moved) = 0; // 13
};
