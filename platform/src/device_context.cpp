// Device contexts: a window's own DC, memory DCs, printer pages and their capabilities.
//
// GetDeviceCaps answers for the DC's own surface: HORZRES and VERTRES are the window's client
// size or the selected bitmap's size (Win32 gives the screen's for display DCs), LOGPIXELSX and
// LOGPIXELSY are 96 on display DCs and the page's resolution on a printer DC.
#include "drawable.h"
#include "kelwin/kernel.h"
#include "live_counts.h"
#include "pbuffer.h"
#include "printer_internal.h"
#include "wgl_internal.h"

#include <cmath>

namespace kelwin {

namespace {

constexpr int kDisplayDotsPerInch = 96;
// Pages above this many pixels a side would not fit the drawable that OpenGL draws them in.
constexpr int kMaxPageSide = 16384;

SIZE surfaceSize(DeviceContext* dc)
{
    switch (dc->kind) {
    case DcKind::Window: return {dc->window->width, dc->window->height};
    case DcKind::Memory:
    case DcKind::Printer: return {dc->bitmap()->width, dc->bitmap()->height};
    case DcKind::Pbuffer: {
        const Drawable* drawable = pbufferDrawable(dc->pbuffer);
        return {drawable->width, drawable->height};
    }
    }
    return {0, 0};
}

int millimetres(int pixels, int dotsPerInch)
{
    return static_cast<int>(std::lround(pixels * 25.4 / dotsPerInch));
}

} // namespace

DeviceContext::DeviceContext(DcKind kind) : kind(kind)
{
    selected[static_cast<int>(GdiKind::Bitmap)] = defaultBitmap();
    selected[static_cast<int>(GdiKind::Brush)] = stockObject(WHITE_BRUSH);
    selected[static_cast<int>(GdiKind::Font)] = systemFont();
    registry<DeviceContext>().insert(this);
    ++liveCounts().deviceContexts;
}

// Out of the registry first, as a window is.
DeviceContext::~DeviceContext()
{
    registry<DeviceContext>().erase(this);
    detachDc(this);
    destroyPrinter(this);
    destroyDrawable(bitmapDrawable);
    Bitmap* current = bitmap();
    if (current != nullptr && !current->stock)
        current->selectedInto = nullptr;
    delete page;
    --liveCounts().deviceContexts;
}

PixelView DeviceContext::view() const
{
    switch (kind) {
    case DcKind::Window: return window->view();
    case DcKind::Memory:
    case DcKind::Printer: return bitmap()->view();
    case DcKind::Pbuffer: return {};
    }
    return {};
}

void DeviceContext::wrote() const
{
    if (kind == DcKind::Memory || kind == DcKind::Printer)
        bitmap()->wrote();
}

int& dcPixelFormat(DeviceContext* dc)
{
    return dc->kind == DcKind::Window ? dc->window->pixelFormat : dc->pixelFormat;
}

} // namespace kelwin

using namespace kelwin;

int GetDeviceCaps(HDC handle, int index)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    if (dc == nullptr)
        return 0;
    int answer = 0;
    if (printerDeviceCaps(dc, index, &answer))
        return answer;
    const bool printer = dc->kind == DcKind::Printer;
    const int dpi = printer ? dc->dotsPerInch : kDisplayDotsPerInch;
    const SIZE size = surfaceSize(dc);
    switch (index) {
    case TECHNOLOGY: return printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZSIZE: return millimetres(size.cx, dpi);
    case VERTSIZE: return millimetres(size.cy, dpi);
    case HORZRES: return size.cx;
    case VERTRES: return size.cy;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case LOGPIXELSX:
    case LOGPIXELSY: return dpi;
    case PHYSICALWIDTH: return printer ? size.cx : 0;
    case PHYSICALHEIGHT: return printer ? size.cy : 0;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return 0;
    default: return 0;
    }
}

HDC CreateCompatibleDC(HDC handle)
{
    if (handle != nullptr && lookup<DeviceContext>(handle) == nullptr)
        return nullptr;
    return reinterpret_cast<HDC>(new DeviceContext(DcKind::Memory));
}

BOOL DeleteDC(HDC handle)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    // A window's DC goes with its window, a pbuffer's with wglReleasePbufferDCARB.
    if (dc == nullptr || dc->kind == DcKind::Window || dc->kind == DcKind::Pbuffer)
        return FALSE;
    delete dc;
    return TRUE;
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ objectHandle)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    GdiObject* object = lookup<GdiObject>(objectHandle);
    if (dc == nullptr || object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    GdiObject*& slot = dc->selected[static_cast<int>(object->kind)];
    if (slot == object)
        return object;
    if (object->kind == GdiKind::Bitmap) {
        // Only a memory DC takes bitmaps, and a bitmap sits in one DC at a time.
        auto* bitmap = static_cast<Bitmap*>(object);
        if (dc->kind != DcKind::Memory || (!bitmap->stock && bitmap->selectedInto != nullptr))
            return nullptr;
        // OpenGL drawing into this DC finishes in the old bitmap and goes on in the new one.
        const bool drawing = dc == currentDc();
        Context* context = currentContext();
        if (drawing)
            unbindDc(dc);
        Bitmap* previous = dc->bitmap();
        if (!previous->stock)
            previous->selectedInto = nullptr;
        if (!bitmap->stock)
            bitmap->selectedInto = dc;
        slot = bitmap;
        if (drawing)
            bindContext(dc, context);
        return previous;
    }
    // Deleting a font looks at the font slot of every DC, on every thread, under the lock.
    std::lock_guard<std::recursive_mutex> guard(layerLock());
    GdiObject* previous = slot;
    slot = object;
    return previous;
}

HGDIOBJ GetCurrentObject(HDC handle, UINT type)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    if (dc == nullptr)
        return nullptr;
    switch (type) {
    case OBJ_BITMAP: return dc->selected[static_cast<int>(GdiKind::Bitmap)];
    case OBJ_BRUSH: return dc->selected[static_cast<int>(GdiKind::Brush)];
    case OBJ_FONT: return dc->selected[static_cast<int>(GdiKind::Font)];
    default: return nullptr;
    }
}

HDC KelCreatePrinterDC(int widthPixels, int heightPixels, int dotsPerInch)
{
    if (widthPixels < 1 || heightPixels < 1 || widthPixels > kMaxPageSide || heightPixels > kMaxPageSide ||
        dotsPerInch < 1)
        return nullptr;
    auto* page = new Bitmap(widthPixels, heightPixels, false, false);
    page->header.biSize = sizeof(BITMAPINFOHEADER);
    page->header.biWidth = widthPixels;
    page->header.biHeight = -heightPixels;
    page->header.biPlanes = 1;
    page->header.biBitCount = 32;
    page->header.biCompression = BI_RGB;
    page->header.biSizeImage = static_cast<DWORD>(page->stride) * heightPixels;
    std::fill_n(page->storage.get(), static_cast<size_t>(page->stride) * heightPixels, BYTE{0xFF});
    auto* dc = new DeviceContext(DcKind::Printer);
    dc->dotsPerInch = dotsPerInch;
    dc->page = page;
    dc->selected[static_cast<int>(GdiKind::Bitmap)] = page;
    page->selectedInto = dc;
    return reinterpret_cast<HDC>(dc);
}
