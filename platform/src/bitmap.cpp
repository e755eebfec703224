// Bitmaps and brushes, and the GDI calls that draw with them: DIB sections, stock objects,
// BitBlt (SRCCOPY) and FillRect over the pixels of windows and memory DCs.
//
// GDI and OpenGL share a bitmap target's pixels as they do on Win32: a GDI call that reads the
// bitmap of the DC OpenGL is drawing into first takes the drawing over, and one that writes it
// hands the new pixels on to OpenGL.
#include "drawable.h"
#include "kelwin/kernel.h"
#include "text_internal.h"
#include "live_counts.h"
#include "region_internal.h"
#include "screen.h"
#include "wgl_internal.h"

#include <algorithm>
#include <cstring>

namespace kelwin {

namespace {

// DIB sections above this size are refused rather than half allocated.
constexpr size_t kMaxBitmapBytes = size_t{1} << 30;

bool isDibSection(const Bitmap& bitmap)
{
    return bitmap.header.biSize != 0;
}

// A GDI call wrote into the DC's pixels: a 24-bit bitmap's bits take them, and the DC that
// OpenGL is drawing into hands them on.
void handOnToOpenGl(DeviceContext* dc, const PixelView& drawn)
{
    dc->wrote();
    if (dc == currentDc() && dc->isBitmapTarget())
        writeDrawable(drawn);
}

} // namespace

GdiObject::GdiObject(GdiKind kind, bool stock) : kind(kind), stock(stock)
{
    registry<GdiObject>().insert(this);
    if (!stock)
        ++liveCounts().gdiObjects;
}

GdiObject::~GdiObject()
{
    registry<GdiObject>().erase(this);
    if (!stock)
        --liveCounts().gdiObjects;
}

Bitmap::Bitmap(int width, int height, bool bottomUp, bool stock, int bitsPerPixel)
    : GdiObject(GdiKind::Bitmap, stock), width(width), height(height),
      stride(bitsPerPixel == 24 ? (width * 3 + 3) & ~3 : width * 4), bottomUp(bottomUp), bitsPerPixel(bitsPerPixel),
      storage(new BYTE[static_cast<size_t>(stride) * height]()),
      wide(bitsPerPixel == 24 ? new uint32_t[static_cast<size_t>(width) * height] : nullptr)
{
}

PixelView Bitmap::view() const
{
    if (bitsPerPixel != 24)
        return {storage.get(), width, height, stride, bottomUp};
    const PixelView bits{storage.get(), width, height, stride, bottomUp};
    for (int y = 0; y < height; ++y) {
        const BYTE* from = reinterpret_cast<const BYTE*>(bits.row(y));
        uint32_t* to = wide.get() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x, from += 3)
            to[x] = 0xFF000000u | (from[2] << 16) | (from[1] << 8) | from[0];
    }
    return {reinterpret_cast<BYTE*>(wide.get()), width, height, width * 4, false};
}

void Bitmap::wrote() const
{
    if (bitsPerPixel != 24)
        return;
    const PixelView bits{storage.get(), width, height, stride, bottomUp};
    for (int y = 0; y < height; ++y) {
        const uint32_t* from = wide.get() + static_cast<size_t>(y) * width;
        BYTE* to = reinterpret_cast<BYTE*>(bits.row(y));
        for (int x = 0; x < width; ++x, to += 3) {
            to[0] = static_cast<BYTE>(from[x]);
            to[1] = static_cast<BYTE>(from[x] >> 8);
            to[2] = static_cast<BYTE>(from[x] >> 16);
        }
    }
}

// The stock objects live for the whole process: they are made once and never freed, so that
// no destructor runs after the registries are gone.
Bitmap* defaultBitmap()
{
    static Bitmap* const bitmap = new Bitmap(1, 1, false, true);
    return bitmap;
}

GdiObject* stockObject(int index)
{
    static Brush* const white = new Brush(RGB(255, 255, 255));
    static Brush* const black = new Brush(RGB(0, 0, 0));
    switch (index) {
    case WHITE_BRUSH: return white;
    case BLACK_BRUSH: return black;
    default: return stockFont(index);
    }
}

} // namespace kelwin

using namespace kelwin;

HGDIOBJ GetStockObject(int index)
{
    return stockObject(index);
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    if (bits != nullptr)
        *bits = nullptr;
    if ((dc != nullptr && lookup<DeviceContext>(dc) == nullptr) || info == nullptr || usage != DIB_RGB_COLORS ||
        section != nullptr)
        return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 ||
        (header.biBitCount != 32 && header.biBitCount != 24) ||
        header.biCompression != BI_RGB || header.biWidth < 1 || header.biHeight == 0 ||
        header.biHeight == INT32_MIN)
        return nullptr;
    const int width = header.biWidth;
    const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    if (static_cast<size_t>(width) * 4 * static_cast<size_t>(height) > kMaxBitmapBytes)
        return nullptr;
    auto* bitmap = new Bitmap(width, height, header.biHeight > 0, false, header.biBitCount);
    bitmap->header = header;
    bitmap->header.biSize = sizeof(BITMAPINFOHEADER);
    bitmap->header.biSizeImage = static_cast<DWORD>(bitmap->stride) * height;
    if (bits != nullptr)
        *bits = bitmap->storage.get();
    return reinterpret_cast<HBITMAP>(static_cast<GdiObject*>(bitmap));
}

int GetObjectA(HGDIOBJ handle, int size, void* out)
{
    GdiObject* object = lookup<GdiObject>(handle);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (object->kind == GdiKind::Font) {
        // A font answers its description, as much of it as the buffer holds.
        const LOGFONTA& desc = static_cast<const Font*>(object)->desc;
        if (out == nullptr)
            return sizeof(LOGFONTA);
        const int copied = std::clamp(size, 0, static_cast<int>(sizeof(LOGFONTA)));
        memcpy(out, &desc, static_cast<size_t>(copied));
        return copied;
    }
    if (object->kind != GdiKind::Bitmap)
        return 0;
    const auto* bitmap = static_cast<const Bitmap*>(object);
    const bool dib = isDibSection(*bitmap);
    if (out == nullptr)
        return sizeof(BITMAP);
    if (size < static_cast<int>(sizeof(BITMAP)))
        return 0;
    BITMAP bm{};
    bm.bmWidth = bitmap->width;
    bm.bmHeight = bitmap->height;
    bm.bmPlanes = 1;
    if (dib) {
        bm.bmWidthBytes = bitmap->stride;
        bm.bmBitsPixel = static_cast<WORD>(bitmap->bitsPerPixel);
        bm.bmBits = bitmap->storage.get();
    } else {
        // The stock bitmap is GDI's one-pixel monochrome bitmap; its bits are not the caller's.
        bm.bmWidthBytes = 2;
        bm.bmBitsPixel = 1;
    }
    if (!dib || size < static_cast<int>(sizeof(DIBSECTION))) {
        memcpy(out, &bm, sizeof(bm));
        return sizeof(BITMAP);
    }
    DIBSECTION ds{};
    ds.dsBm = bm;
    ds.dsBmih = bitmap->header;
    memcpy(out, &ds, sizeof(ds));
    return sizeof(DIBSECTION);
}

BOOL DeleteObject(HGDIOBJ handle)
{
    if (kelwinDeleteRegion(handle))
        return TRUE;
    GdiObject* object = lookup<GdiObject>(handle);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (object->stock)
        return TRUE;
    // A bitmap selected into a DC stays until it is selected out, as on Win32.
    if (object->kind == GdiKind::Bitmap && static_cast<Bitmap*>(object)->selectedInto != nullptr)
        return FALSE;
    delete object;
    return TRUE;
}

BOOL BitBlt(HDC destHandle, int x, int y, int width, int height, HDC sourceHandle, int sourceX, int sourceY,
            DWORD rop)
{
    DeviceContext* dest = lookup<DeviceContext>(destHandle);
    DeviceContext* source = lookup<DeviceContext>(sourceHandle);
    if (dest == nullptr || source == nullptr || rop != SRCCOPY || width < 0 || height < 0)
        return FALSE;
    if (source == currentDc())
        syncCurrentBitmap();
    // A window's newest picture may still be only in its presented copy; into another surface it
    // is read from there directly. Only the size is needed to clip.
    const bool fromPresented =
        source->kind == DcKind::Window && source->window->presentedUnread && dest->kind != DcKind::Window;
    PixelView from = fromPresented ? PixelView{nullptr, source->window->width, source->window->height, 0, false}
                                   : source->view();
    const PixelView to = dest->view();
    const int shiftX = std::max({0, -x, -sourceX});
    const int shiftY = std::max({0, -y, -sourceY});
    x += shiftX;
    sourceX += shiftX;
    width = std::min({width - shiftX, to.width - x, from.width - sourceX});
    y += shiftY;
    sourceY += shiftY;
    height = std::min({height - shiftY, to.height - y, from.height - sourceY});
    if (width <= 0 || height <= 0)
        return TRUE;
    if (fromPresented) {
        if (readPresentedInto(source->window, to, PresentedRect{sourceX, sourceY, x, y, width, height})) {
            handOnToOpenGl(dest, to);
            return TRUE;
        }
        from = source->view();
    }
    // Within one surface, rows are copied in the order that never overwrites a row still to be read.
    const bool upward = from.bits == to.bits && y > sourceY;
    for (int i = 0; i < height; ++i) {
        const int row = upward ? height - 1 - i : i;
        memmove(to.row(y + row) + x, from.row(sourceY + row) + sourceX, static_cast<size_t>(width) * 4);
    }
    handOnToOpenGl(dest, to);
    return TRUE;
}

int FillRect(HDC handle, const RECT* rect, HBRUSH brushHandle)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    GdiObject* object = lookup<GdiObject>(brushHandle);
    if (dc == nullptr || rect == nullptr || object == nullptr || object->kind != GdiKind::Brush)
        return 0;
    const COLORREF colour = static_cast<Brush*>(object)->colour;
    // GDI writes 0x00RRGGBB into 32-bit pixels: blue first in memory, the fourth byte zero.
    const uint32_t pixel = GetBValue(colour) | (GetGValue(colour) << 8) | (GetRValue(colour) << 16);
    const PixelView view = dc->view();
    const int left = std::max<int>(rect->left, 0), top = std::max<int>(rect->top, 0);
    const int right = std::min<int>(rect->right, view.width), bottom = std::min<int>(rect->bottom, view.height);
    for (int y = top; y < bottom; ++y)
        std::fill(view.row(y) + left, view.row(y) + std::max(left, right), pixel);
    if (right > left && bottom > top)
        handOnToOpenGl(dc, view);
    return 1;
}

BOOL GdiFlush()
{
    syncCurrentBitmap();
    syncScreen(); // what windows show has reached the X server
    return TRUE;
}
