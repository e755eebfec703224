// GDI+ bitmaps in memory: creation over a caller's pixels or zeroed pixels of their own, size
// queries, locks and disposal. Handles are checked against the live bitmaps, so a stale or
// foreign pointer is refused instead of followed.
#include "gdiplus_bitmap.h"

#include "kelwin/gdiplus_image.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <unordered_set>

namespace kelwin {

namespace {

// The set holds plain pointers and owns nothing: entries go in through registered and come out in
// GdipDisposeImage.
std::unordered_set<GdiplusBitmap*>& liveBitmaps()
{
    static std::unordered_set<GdiplusBitmap*> bitmaps;
    return bitmaps;
}

// Takes the bitmap as a unique_ptr so that it is freed if the insertion throws; ownership passes
// to the raw handle once the set has it.
GdiplusBitmap* registered(std::unique_ptr<GdiplusBitmap> bitmap)
{
    liveBitmaps().insert(bitmap.get());
    return bitmap.release();
}

} // namespace

GdiplusBitmap* adoptBitmap(UINT width, UINT height, std::vector<BYTE> pixels)
{
    auto bitmap = std::make_unique<GdiplusBitmap>();
    bitmap->width = width;
    bitmap->height = height;
    bitmap->stride = static_cast<INT>(4 * width);
    bitmap->owned = std::move(pixels);
    // Taken after the move, so it points into the bitmap's own vector; resizing `owned` later
    // would leave it dangling.
    bitmap->pixels = bitmap->owned.data();
    return registered(std::move(bitmap));
}

GdiplusBitmap* findBitmap(GpImage* image)
{
    if (image == nullptr)
        return nullptr;
    // The casts and the lookup use the pointer's value alone, so nothing is read through a handle
    // whose bitmap may be gone.
    auto* bitmap = static_cast<GdiplusBitmap*>(static_cast<GpBitmap*>(image));
    return liveBitmaps().count(bitmap) != 0 ? bitmap : nullptr;
}

} // namespace kelwin

using kelwin::GdiplusBitmap;
using kelwin::findBitmap;

GpStatus GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0,
                                   GpBitmap** bitmap)
{
    if (bitmap == nullptr)
        return InvalidParameter;
    *bitmap = nullptr;
    if (width <= 0 || height <= 0)
        return InvalidParameter;
    if (format != PixelFormat32bppARGB)
        return NotImplemented;
    if (width > KEL_IMAGE_MAX_SIDE || height > KEL_IMAGE_MAX_SIDE ||
        static_cast<int64_t>(width) * height > KEL_IMAGE_MAX_PIXELS)
        return ValueOverflow;
    // A caller's stride may be negative, each row then lying below the previous one in memory, but
    // it must span a full row: for width 3, 12 and -12 pass, 8 is too short and 14 is not a
    // multiple of 4. Without scan0 the stride is ignored.
    if (scan0 != nullptr && (stride % 4 != 0 || std::llabs(stride) < 4LL * width))
        return InvalidParameter;
    try {
        if (scan0 == nullptr) {
            *bitmap = kelwin::adoptBitmap(width, height, std::vector<BYTE>(static_cast<size_t>(4) * width * height));
        } else {
            auto made = std::make_unique<GdiplusBitmap>();
            made->width = width;
            made->height = height;
            made->stride = stride;
            // Borrowed, not copied: the caller must keep this memory alive as long as the bitmap,
            // and disposal does not free it.
            made->pixels = scan0;
            *bitmap = kelwin::registered(std::move(made));
        }
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
    return Ok;
}

GpStatus GdipDisposeImage(GpImage* image)
{
    GdiplusBitmap* bitmap = findBitmap(image);
    if (bitmap == nullptr)
        return InvalidParameter;
    kelwin::liveBitmaps().erase(bitmap);
    delete bitmap;
    return Ok;
}

GpStatus GdipGetImageWidth(GpImage* image, UINT* width)
{
    GdiplusBitmap* bitmap = findBitmap(image);
    if (bitmap == nullptr || width == nullptr)
        return InvalidParameter;
    *width = bitmap->width;
    return Ok;
}

GpStatus GdipGetImageHeight(GpImage* image, UINT* height)
{
    GdiplusBitmap* bitmap = findBitmap(image);
    if (bitmap == nullptr || height == nullptr)
        return InvalidParameter;
    *height = bitmap->height;
    return Ok;
}

GpStatus GdipBitmapLockBits(GpBitmap* handle, const GpRect* rect, UINT flags, PixelFormat format, BitmapData* data)
{
    GdiplusBitmap* bitmap = findBitmap(handle);
    if (bitmap == nullptr || data == nullptr)
        return InvalidParameter;
    if (bitmap->locked)
        return WrongState;
    if ((flags & (ImageLockModeRead | ImageLockModeWrite)) == 0 || (flags & ImageLockModeUserInputBuf) != 0 ||
        format != PixelFormat32bppARGB)
        return NotImplemented;
    GpRect area{0, 0, static_cast<INT>(bitmap->width), static_cast<INT>(bitmap->height)};
    if (rect != nullptr) {
        // The sums are made in 64 bits, since X + Width could overflow an INT.
        if (rect->X < 0 || rect->Y < 0 || rect->Width <= 0 || rect->Height <= 0 ||
            static_cast<int64_t>(rect->X) + rect->Width > bitmap->width ||
            static_cast<int64_t>(rect->Y) + rect->Height > bitmap->height)
            return InvalidParameter;
        area = *rect;
    }
    data->Width = static_cast<UINT>(area.Width);
    data->Height = static_cast<UINT>(area.Height);
    data->Stride = bitmap->stride;
    data->PixelFormat = format;
    // The lock hands out the bitmap's own bytes, so writes take effect at once and unlocking has
    // nothing to copy back. With stride 40, an area at X 2, Y 3 starts 3 * 40 + 2 * 4 = 128 bytes
    // in; signed arithmetic keeps this right for negative strides.
    data->Scan0 = bitmap->pixels + static_cast<ptrdiff_t>(area.Y) * bitmap->stride + 4 * static_cast<ptrdiff_t>(area.X);
    data->Reserved = 0;
    bitmap->locked = true;
    return Ok;
}

GpStatus GdipBitmapUnlockBits(GpBitmap* handle, BitmapData* data)
{
    GdiplusBitmap* bitmap = findBitmap(handle);
    if (bitmap == nullptr || data == nullptr)
        return InvalidParameter;
    if (!bitmap->locked)
        return WrongState;
    bitmap->locked = false;
    return Ok;
}
