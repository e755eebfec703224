// GDI+ bitmaps in memory, graphics on them, and solid brushes.
#include "gdiplus_internal.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kelwin {

namespace {

// Keeps GDI+ bitmaps as 32-bit pixels in memory and hands out locks, DCs, graphics and brushes
// over them. Calls turn a handle into its object through find and answer InvalidParameter when
// that gives null. A graphics holds only its image's handle plus drawing settings, so clearing and
// DC calls go through graphicsBitmap to reach the pixels. The lock and the DC are state of the
// bitmap, shared by the graphics made on it, and an image cannot be disposed while either is out.
// The side limit keeps a full bitmap at 16384 x 16384 x 4 = 1,073,741,824 bytes, within a signed
// 32-bit int.
constexpr int kMaxBitmapSide = 16384;

// The part of a graphics that GdipSaveGraphics copies and GdipRestoreGraphics puts back as a unit;
// a field added here is saved and restored without further code.
struct GraphicsSettings {
    TextRenderingHint hint = TextRenderingHintSystemDefault;
    SmoothingMode smoothing = SmoothingModeNone;
    InterpolationMode interpolation = InterpolationModeBilinear;
};

} // namespace

struct GraphicsImpl : GpGraphics, GdiplusObject<GraphicsImpl> {
    // A handle, not an owned object: it is looked up again on use, because the image may be
    // disposed before the graphics.
    const GpImage* target = nullptr;
    GraphicsSettings settings;
    // Ordered oldest to newest, which lets a restore drop the later states by shortening the
    // vector.
    std::vector<std::pair<GraphicsState, GraphicsSettings>> saved;
    // Counts upward and is not wound back by a restore, so the number of a dropped state is not
    // handed out again.
    GraphicsState nextState = 1;
};

struct SolidFillImpl : GpSolidFill, GdiplusObject<SolidFillImpl> {
    ARGB colour = 0;
};

BitmapImpl::BitmapImpl(int width, int height, PixelFormat format)
    : pixels(new Bitmap(width, height, false, false)), format(format)
{
    // A 24-bit bitmap is still stored with four bytes per pixel, so its pixels start as opaque
    // black, 0xFF000000, not as transparent zeros.
    if (format == PixelFormat24bppRGB) {
        const PixelView view = pixels->view();
        for (int y = 0; y < height; ++y)
            std::fill_n(view.row(y), width, 0xFF000000u);
    }
}

// Frees the pixels but not a DC, so a DC that has them selected must be deleted first;
// GdipDisposeImage refuses until that is done.
BitmapImpl::~BitmapImpl()
{
    delete pixels;
}

// Two lookups, graphics and then target, so null means either that the graphics is unknown or that
// its image is gone.
BitmapImpl* graphicsBitmap(GpGraphics* handle)
{
    GraphicsImpl* graphics = GraphicsImpl::find(handle);
    return graphics != nullptr ? BitmapImpl::find(graphics->target) : nullptr;
}

TextRenderingHint graphicsHint(GpGraphics* handle)
{
    GraphicsImpl* graphics = GraphicsImpl::find(handle);
    return graphics != nullptr ? graphics->settings.hint : TextRenderingHintSystemDefault;
}

// A colour of 0 is also a valid, fully transparent brush, so callers must look at found to tell it
// from a missing one. The found pointer is written unconditionally and must not be null.
ARGB solidFillColour(const GpBrush* handle, bool* found)
{
    SolidFillImpl* brush = SolidFillImpl::find(handle);
    *found = brush != nullptr;
    return brush != nullptr ? brush->colour : 0;
}

} // namespace kelwin

using namespace kelwin;

GpStatus GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0,
                                   GpBitmap** bitmap)
{
    if (bitmap == nullptr)
        return InvalidParameter;
    *bitmap = nullptr;
    // Sides from 1 to 16384 pass; 0 and 16385 are refused.
    if (width < 1 || height < 1 || width > kMaxBitmapSide || height > kMaxBitmapSide)
        return InvalidParameter;
    // Only bitmaps that own their pixels are made here: a caller's buffer, or a non-zero stride
    // even without one, gives NotImplemented.
    if ((format != PixelFormat32bppARGB && format != PixelFormat24bppRGB) || scan0 != nullptr || stride != 0)
        return NotImplemented;
    *bitmap = new BitmapImpl(width, height, format);
    return Ok;
}

GpStatus GdipGetImagePixelFormat(GpImage* image, PixelFormat* format)
{
    BitmapImpl* bitmap = BitmapImpl::find(image);
    if (bitmap == nullptr || format == nullptr)
        return InvalidParameter;
    *format = bitmap->format;
    return Ok;
}

GpStatus GdipDisposeImage(GpImage* image)
{
    BitmapImpl* bitmap = BitmapImpl::find(image);
    if (bitmap == nullptr)
        return InvalidParameter;
    // A DC or a lock still refers to the pixels, so deleting now would leave its holder with freed
    // memory.
    if (bitmap->dc != nullptr || bitmap->locked)
        return ObjectBusy;
    delete bitmap;
    return Ok;
}

GpStatus GdipGetImageWidth(GpImage* image, UINT* width)
{
    BitmapImpl* bitmap = BitmapImpl::find(image);
    if (bitmap == nullptr || width == nullptr)
        return InvalidParameter;
    *width = static_cast<UINT>(bitmap->pixels->width);
    return Ok;
}

GpStatus GdipGetImageHeight(GpImage* image, UINT* height)
{
    BitmapImpl* bitmap = BitmapImpl::find(image);
    if (bitmap == nullptr || height == nullptr)
        return InvalidParameter;
    *height = static_cast<UINT>(bitmap->pixels->height);
    return Ok;
}

namespace {

int bytesPerPixel(PixelFormat format)
{
    // Callers pass formats that GdipBitmapLockBits has accepted, so whatever is not 24-bit is
    // 32-bit.
    return format == PixelFormat24bppRGB ? 3 : 4;
}

// Copies a lock's area between the bitmap's 32-bit pixels and the lock's buffer.
void copyLocked(BitmapImpl& bitmap, bool toBuffer)
{
    const BitmapImpl::Lock& lock = bitmap.lock;
    const PixelView view = bitmap.pixels->view();
    const bool opaque = bitmap.format == PixelFormat24bppRGB;
    for (int y = 0; y < lock.area.Height; ++y) {
        uint32_t* pixels = view.row(lock.area.Y + y) + lock.area.X;
        // The stride may be negative in a caller's buffer; the signed ptrdiff_t product then steps
        // backwards from scan0 for later rows.
        BYTE* row = lock.scan0 + static_cast<ptrdiff_t>(y) * lock.stride;
        for (int x = 0; x < lock.area.Width; ++x) {
            BYTE* at = row + static_cast<ptrdiff_t>(x) * bytesPerPixel(lock.format);
            if (lock.format == PixelFormat24bppRGB && toBuffer) {
                // Bytes go out blue first and alpha is dropped: 0xFF112233 becomes 33 22 11. The
                // branch for the other direction rebuilds 0xFF112233 by setting alpha to FF.
                at[0] = static_cast<BYTE>(pixels[x]);
                at[1] = static_cast<BYTE>(pixels[x] >> 8);
                at[2] = static_cast<BYTE>(pixels[x] >> 16);
            } else if (lock.format == PixelFormat24bppRGB) {
                pixels[x] = 0xFF000000u | (at[2] << 16) | (at[1] << 8) | at[0];
            } else if (toBuffer) {
                // memcpy because a caller's buffer need not be aligned for 32-bit access.
                std::memcpy(at, &pixels[x], 4);
            } else {
                uint32_t pixel = 0;
                std::memcpy(&pixel, at, 4);
                // A 24-bit bitmap has no alpha of its own, so the buffer's alpha is overridden:
                // 0x00112233 is stored as 0xFF112233.
                pixels[x] = opaque ? pixel | 0xFF000000u : pixel;
            }
        }
    }
}

} // namespace

// Gives access in one of two ways. A 32-bit lock without a caller's buffer points straight into
// the bitmap; other locks go through a separate buffer, filled here when reading and copied back
// by GdipBitmapUnlockBits when writing. A caller's buffer must therefore stay alive until the
// unlock.
GpStatus GdipBitmapLockBits(GpBitmap* handle, const GpRect* rect, UINT flags, PixelFormat format, BitmapData* data)
{
    BitmapImpl* bitmap = BitmapImpl::find(handle);
    if (bitmap == nullptr || data == nullptr || (format != PixelFormat32bppARGB && format != PixelFormat24bppRGB))
        return InvalidParameter;
    if (bitmap->locked)
        return WrongState;
    const Bitmap& pixels = *bitmap->pixels;
    const GpRect whole{0, 0, pixels.width, pixels.height};
    const GpRect area = rect != nullptr ? *rect : whole;
    // Subtracting instead of adding X and Width avoids overflow, and X is already known not to be
    // negative. With 100 columns and X = 90, a Width of 20 exceeds the 10 left and is refused.
    if (area.X < 0 || area.Y < 0 || area.Width < 1 || area.Height < 1 || area.Width > pixels.width - area.X ||
        area.Height > pixels.height - area.Y)
        return InvalidParameter;
    const bool userBuffer = (flags & ImageLockModeUserInputBuf) != 0;
    const INT rowBytes = area.Width * bytesPerPixel(format);
    // INT_MIN is ruled out before std::abs, whose result for it would not fit in an int.
    if (userBuffer && (data->Scan0 == nullptr || data->Stride == INT_MIN || std::abs(data->Stride) < rowBytes))
        return InvalidParameter;
    BitmapImpl::Lock& lock = bitmap->lock;
    lock = BitmapImpl::Lock{};
    if (format == PixelFormat32bppARGB && !userBuffer) {
        data->Stride = pixels.stride;
        // The area's first pixel inside the bitmap: for X = 3, Y = 2 and a stride of 40 the offset
        // is 2 x 40 + 3 x 4 = 92 bytes. The stride stays that of the whole bitmap.
        data->Scan0 = pixels.storage.get() + static_cast<size_t>(area.Y) * pixels.stride + static_cast<size_t>(area.X) * 4;
    } else {
        lock.converted = true;
        lock.flags = flags;
        lock.area = area;
        lock.format = format;
        if (userBuffer) {
            lock.scan0 = static_cast<BYTE*>(data->Scan0);
            lock.stride = data->Stride;
        } else {
            // Rounds the row up to a multiple of 4 bytes: five 24-bit pixels take 15 bytes and get
            // a stride of 16.
            lock.stride = (rowBytes + 3) & ~3;
            lock.own.assign(static_cast<size_t>(lock.stride) * area.Height, 0);
            lock.scan0 = lock.own.data();
        }
        // Without the read flag the layer's own buffer stays zeroed, and a later write-back copies
        // the whole area, including bytes the caller never set.
        if ((flags & ImageLockModeRead) != 0)
            copyLocked(*bitmap, true);
        data->Stride = lock.stride;
        data->Scan0 = lock.scan0;
    }
    data->Width = static_cast<UINT>(area.Width);
    data->Height = static_cast<UINT>(area.Height);
    data->PixelFormat = format;
    data->Reserved = 0;
    bitmap->locked = true;
    return Ok;
}

GpStatus GdipBitmapUnlockBits(GpBitmap* handle, BitmapData* data)
{
    BitmapImpl* bitmap = BitmapImpl::find(handle);
    if (bitmap == nullptr || data == nullptr)
        return InvalidParameter;
    if (!bitmap->locked)
        return WrongState;
    // Uses the details recorded at lock time, not those in data. A direct lock has converted unset
    // and needs no copy, as its writes already landed in the bitmap.
    if (bitmap->lock.converted && (bitmap->lock.flags & ImageLockModeWrite) != 0)
        copyLocked(*bitmap, false);
    // Also frees the layer's own buffer, so this must follow the copy, and the Scan0 given out for
    // a converted lock is no longer valid.
    bitmap->lock = BitmapImpl::Lock{};
    bitmap->locked = false;
    return Ok;
}

GpStatus GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics)
{
    if (graphics == nullptr)
        return InvalidParameter;
    *graphics = nullptr;
    if (BitmapImpl::find(image) == nullptr)
        return InvalidParameter;
    auto* made = new GraphicsImpl;
    made->target = image;
    *graphics = made;
    return Ok;
}

GpStatus GdipDeleteGraphics(GpGraphics* handle)
{
    GraphicsImpl* graphics = GraphicsImpl::find(handle);
    if (graphics == nullptr)
        return InvalidParameter;
    // The DC belongs to the bitmap and would outlive the graphics, keeping GdipDisposeImage at
    // ObjectBusy. If the image is already gone there is nothing to release.
    if (BitmapImpl* bitmap = BitmapImpl::find(graphics->target); bitmap != nullptr && bitmap->dc != nullptr) {
        DeleteDC(bitmap->dc);
        bitmap->dc = nullptr;
    }
    delete graphics;
    return Ok;
}

GpStatus GdipSaveGraphics(GpGraphics* handle, GraphicsState* state)
{
    GraphicsImpl* graphics = GraphicsImpl::find(handle);
    if (graphics == nullptr || state == nullptr)
        return InvalidParameter;
    *state = graphics->nextState++;
    // Stores a copy, so later setting changes leave the saved state alone.
    graphics->saved.emplace_back(*state, graphics->settings);
    return Ok;
}

GpStatus GdipRestoreGraphics(GpGraphics* handle, GraphicsState state)
{
    GraphicsImpl* graphics = GraphicsImpl::find(handle);
    if (graphics == nullptr)
        return InvalidParameter;
    // Restoring a state also drops every state saved after it.
    for (size_t i = graphics->saved.size(); i-- > 0;) {
        if (graphics->saved[i].first == state) {
            graphics->settings = graphics->saved[i].second;
            // The restored entry goes too: with 1, 2 and 3 saved, restoring 2 leaves only 1, and a
            // second restore of 2 changes nothing yet still returns Ok.
            graphics->saved.resize(i);
            return Ok;
        }
    }
    return Ok;
}

GpStatus GdipSetTextRenderingHint(GpGraphics* handle, TextRenderingHint hint)
{
    GraphicsImpl* graphics = GraphicsImpl::find(handle);
    // The enum arrives from the caller and may hold any number, so both ends are checked before it
    // is stored.
    if (graphics == nullptr || hint < TextRenderingHintSystemDefault || hint > TextRenderingHintClearTypeGridFit)
        return InvalidParameter;
    graphics->settings.hint = hint;
    return Ok;
}


GpStatus GdipSetInterpolationMode(GpGraphics* handle, InterpolationMode mode)
{
    GraphicsImpl* graphics = GraphicsImpl::find(handle);
    if (graphics == nullptr || mode < InterpolationModeDefault || mode > InterpolationModeHighQualityBicubic)
        return InvalidParameter;
    graphics->settings.interpolation = mode;
    return Ok;
}

GpStatus GdipSetSmoothingMode(GpGraphics* handle, SmoothingMode mode)
{
    GraphicsImpl* graphics = GraphicsImpl::find(handle);
    if (graphics == nullptr || mode < SmoothingModeDefault || mode > SmoothingModeAntiAlias)
        return InvalidParameter;
    graphics->settings.smoothing = mode;
    return Ok;
}

GpStatus GdipGraphicsClear(GpGraphics* handle, ARGB colour)
{
    BitmapImpl* bitmap = graphicsBitmap(handle);
    if (bitmap == nullptr)
        return InvalidParameter;
    const PixelView view = bitmap->pixels->view();
    // Keeps a 24-bit bitmap opaque whatever alpha was asked for. The fill replaces pixels and does
    // not blend.
    if (bitmap->format == PixelFormat24bppRGB)
        colour |= 0xFF000000u;
    for (int y = 0; y < view.height; ++y)
        std::fill_n(view.row(y), view.width, colour);
    return Ok;
}

GpStatus GdipGetDC(GpGraphics* handle, HDC* dc)
{
    BitmapImpl* bitmap = graphicsBitmap(handle);
    if (bitmap == nullptr || dc == nullptr)
        return InvalidParameter;
    // One DC per bitmap, so a second graphics on the same image is refused as well.
    if (bitmap->dc != nullptr)
        return ObjectBusy;
    HDC made = CreateCompatibleDC(nullptr);
    if (made == nullptr)
        return OutOfMemory;
    // Selecting the bitmap's own pixels makes GDI drawing land in them directly, so GdipReleaseDC
    // has nothing to copy back.
    SelectObject(made, bitmap->pixels);
    bitmap->dc = made;
    *dc = made;
    return Ok;
}

GpStatus GdipReleaseDC(GpGraphics* handle, HDC dc)
{
    BitmapImpl* bitmap = graphicsBitmap(handle);
    // The null test matters: with no DC out, bitmap->dc is null too and a null argument would
    // match it.
    if (bitmap == nullptr || dc == nullptr || bitmap->dc != dc)
        return InvalidParameter;
    DeleteDC(dc);
    bitmap->dc = nullptr;
    return Ok;
}

GpStatus GdipCreateSolidFill(ARGB colour, GpSolidFill** brush)
{
    if (brush == nullptr)
        return InvalidParameter;
    auto* made = new SolidFillImpl;
    made->colour = colour;
    *brush = made;
    return Ok;
}

GpStatus GdipDeleteBrush(GpBrush* handle)
{
    SolidFillImpl* brush = SolidFillImpl::find(handle);
    if (brush == nullptr)
        return InvalidParameter;
    // Nothing here keeps a brush beyond a call; solidFillColour hands out the colour by value.
    delete brush;
    return Ok;
}
