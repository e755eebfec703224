// Bitmaps and brushes, and the GDI calls that draw with them: DIB sections, stock objects,
// BitBlt (SRCCOPY) and FillRect over the pixels of windows and memory DCs.
//
// GDI and OpenGL share a bitmap target's pixels as they do on Win32: a GDI call that reads the
// bitmap of the DC OpenGL is drawing into first takes the drawing over, and one that writes it
// hands the new pixels on to OpenGL.
#include "drawable.h"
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

// A GDI call wrote into the pixels of the DC that OpenGL is drawing into.
void handOnToOpenGl(DeviceContext* dc)
{
    if (dc == currentDc() && dc->isBitmapTarget())
        writeDrawable(dc->view());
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

Bitmap::Bitmap(int width, int height, bool bottomUp, bool stock)
    : GdiObject(GdiKind::Bitmap, stock), width(width), height(height), stride(width * 4), bottomUp(bottomUp),
      storage(new BYTE[static_cast<size_t>(width) * 4 * height]())
{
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
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT: return systemFont();
    default: return nullptr;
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
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 || header.biBitCount != 32 ||
        header.biCompression != BI_RGB || header.biWidth < 1 || header.biHeight == 0 ||
        header.biHeight == INT32_MIN)
        return nullptr;
    const int width = header.biWidth;
    const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    if (static_cast<size_t>(width) * 4 * static_cast<size_t>(height) > kMaxBitmapBytes)
        return nullptr;
    auto* bitmap = new Bitmap(width, height, header.biHeight > 0, false);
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
    if (object == nullptr || object->kind != GdiKind::Bitmap)
        return 0;
    const auto* bitmap = static_cast<const Bitmap*>(object);
    const bool dib = isDibSection(*bitmap);
    if (out == nullptr)
        return dib ? sizeof(DIBSECTION) : sizeof(BITMAP);
    if (size < static_cast<int>(sizeof(BITMAP)))
        return 0;
    BITMAP bm{};
    bm.bmWidth = bitmap->width;
    bm.bmHeight = bitmap->height;
    bm.bmPlanes = 1;
    if (dib) {
        bm.bmWidthBytes = bitmap->stride;
        bm.bmBitsPixel = 32;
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
    if (object == nullptr)
        return FALSE;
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
    const PixelView from = source->view();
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
    // Within one surface, rows are copied in the order that never overwrites a row still to be read.
    const bool upward = from.bits == to.bits && y > sourceY;
    for (int i = 0; i < height; ++i) {
        const int row = upward ? height - 1 - i : i;
        memmove(to.row(y + row) + x, from.row(sourceY + row) + sourceX, static_cast<size_t>(width) * 4);
    }
    handOnToOpenGl(dest);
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
        handOnToOpenGl(dc);
    return 1;
}

BOOL GdiFlush()
{
    syncCurrentBitmap();
    syncScreen(); // what windows show has reached the X server
    return TRUE;
}
