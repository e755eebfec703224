// The layer's GDI+ objects behind the flat API's pointers. Each kind keeps the set of its live
// objects, so that a stale or foreign pointer is refused instead of followed. The sets are
// process-wide and threads make and drop objects of their own at once: the layer's lock guards
// them.
#pragma once

#include "font_face.h"
#include "kelwin/gdiplus_text.h"
#include "live_counts.h"
#include "objects.h"

#include <mutex>
#include <unordered_set>
#include <vector>

struct GpFontFamily {};
struct GpFontCollection {};
struct GpFont {};
struct GpGraphics {};

namespace kelwin {

template <typename Impl>
std::unordered_set<const void*>& gdiplusObjects()
{
    static std::unordered_set<const void*> objects;
    return objects;
}

// Each object is its handle: the handle types are empty first bases of the objects.
template <typename Impl>
struct GdiplusObject {
    GdiplusObject()
    {
        std::lock_guard<std::recursive_mutex> guard(layerLock());
        gdiplusObjects<Impl>().insert(static_cast<const void*>(this));
        ++liveCounts().gdiplusObjects;
    }
    ~GdiplusObject()
    {
        std::lock_guard<std::recursive_mutex> guard(layerLock());
        gdiplusObjects<Impl>().erase(static_cast<const void*>(this));
        --liveCounts().gdiplusObjects;
    }
    GdiplusObject(const GdiplusObject&) = delete;
    GdiplusObject& operator=(const GdiplusObject&) = delete;

    template <typename Handle>
    static Impl* find(const Handle* handle)
    {
        if (handle == nullptr)
            return nullptr;
        std::lock_guard<std::recursive_mutex> guard(layerLock());
        if (gdiplusObjects<Impl>().count(static_cast<const void*>(handle)) == 0)
            return nullptr;
        return static_cast<Impl*>(const_cast<Handle*>(handle));
    }
};

// A bitmap's pixels are a GDI bitmap, so that a DC from its graphics draws into the same bytes.
// A 24bppRGB bitmap keeps opaque 32-bit pixels; its 24-bit form is made by LockBits.
struct BitmapImpl : GpBitmap, GdiplusObject<BitmapImpl> {
    BitmapImpl(int width, int height, PixelFormat format = PixelFormat32bppARGB);
    ~BitmapImpl();

    Bitmap* pixels;
    PixelFormat format;
    HDC dc = nullptr; // handed out by GdipGetDC
    bool locked = false;
    // A lock in another format than the pixels', or into the caller's buffer: what unlocking
    // writes back, and the buffer the layer made for it.
    struct Lock {
        bool converted = false;
        UINT flags = 0;
        GpRect area{};
        PixelFormat format = 0;
        BYTE* scan0 = nullptr;
        INT stride = 0;
        std::vector<BYTE> own;
    } lock;
};

} // namespace kelwin

namespace kelwin {
// For text drawing: the bitmap a graphics draws into (null when it is gone), its rendering
// hint, and a solid brush's colour.
BitmapImpl* graphicsBitmap(GpGraphics* graphics);
TextRenderingHint graphicsHint(GpGraphics* graphics);
ARGB solidFillColour(const GpBrush* brush, bool* found);
} // namespace kelwin
