// WGL_ARB_pbuffer: a pbuffer is a drawable of its own with one DC, handed out by
// wglGetPbufferDCARB and freed by wglReleasePbufferDCARB or with the pbuffer. Its pixels are
// never lost.
#include "pbuffer.h"

#include "drawable.h"
#include "pixel_format.h"
#include "wgl_extensions.h"
#include "wgl_internal.h"

#include <algorithm>

namespace kelwin {

// Owns its drawable and its DC. The handle given to callers is this object's address, accepted
// only while the registry holds it; dc stays null until one is asked for.
struct Pbuffer {
    Drawable* drawable = nullptr;
    int pixelFormat = 0;
    DeviceContext* dc = nullptr;
};

Drawable* pbufferDrawable(Pbuffer* pbuffer)
{
    return pbuffer->drawable;
}

namespace {

void freeDc(Pbuffer* pbuffer)
{
    if (pbuffer->dc == nullptr)
        return;
    detachDc(pbuffer->dc);
    delete pbuffer->dc;
    // Clearing the pointer makes a second call do nothing and lets wglGetPbufferDCARB make a new
    // DC later.
    pbuffer->dc = nullptr;
}

} // namespace

} // namespace kelwin

using namespace kelwin;

HPBUFFERARB wglCreatePbufferARB(HDC dc, int format, int width, int height, const int* attributes)
{
    const PixelFormat* pixelFormat = pixelFormatAt(format);
    // The DC only has to be a live one; nothing else about it is used, and the pixel format comes
    // from the index.
    if (lookup<DeviceContext>(dc) == nullptr || pixelFormat == nullptr || !pixelFormat->drawToPbuffer || width < 1 ||
        height < 1)
        return nullptr;
    bool largest = false;
    // The list holds name and value pairs ended by a zero name; a null list counts as empty. If
    // the attribute is repeated, the last value wins.
    for (const int* a = attributes; a != nullptr && a[0] != 0; a += 2) {
        if (a[0] != WGL_PBUFFER_LARGEST_ARB)
            return nullptr; // the layer has no render-to-texture pbuffers
        largest = a[1] != 0;
    }
    if (width > kMaxPbufferSide || height > kMaxPbufferSide) {
        if (!largest)
            return nullptr;
        // Each side is cut on its own, so the proportions may change: a width over the limit with
        // a height of 100 keeps the height of 100.
        width = std::min(width, kMaxPbufferSide);
        height = std::min(height, kMaxPbufferSide);
    }
    Drawable* drawable = createDrawable(width, height);
    if (drawable == nullptr)
        return nullptr;
    auto* pbuffer = new Pbuffer;
    pbuffer->drawable = drawable;
    pbuffer->pixelFormat = format;
    registry<Pbuffer>().insert(pbuffer);
    return reinterpret_cast<HPBUFFERARB>(pbuffer);
}

HDC wglGetPbufferDCARB(HPBUFFERARB handle)
{
    Pbuffer* pbuffer = lookup<Pbuffer>(handle);
    if (pbuffer == nullptr)
        return nullptr;
    // The DC is made on the first request, and later calls return the same one until it is
    // released.
    if (pbuffer->dc == nullptr) {
        pbuffer->dc = new DeviceContext(DcKind::Pbuffer);
        pbuffer->dc->pbuffer = pbuffer;
        pbuffer->dc->pixelFormat = pbuffer->pixelFormat;
    }
    return reinterpret_cast<HDC>(pbuffer->dc);
}

int wglReleasePbufferDCARB(HPBUFFERARB handle, HDC dc)
{
    Pbuffer* pbuffer = lookup<Pbuffer>(handle);
    // Only the DC this pbuffer handed out is accepted; another pbuffer's DC, or one already
    // released, gives 0.
    if (pbuffer == nullptr || pbuffer->dc == nullptr || reinterpret_cast<HDC>(pbuffer->dc) != dc)
        return 0;
    freeDc(pbuffer);
    return 1;
}

BOOL wglDestroyPbufferARB(HPBUFFERARB handle)
{
    Pbuffer* pbuffer = lookup<Pbuffer>(handle);
    if (pbuffer == nullptr)
        return FALSE;
    // The DC points back to the pbuffer, so it goes first, while the pbuffer and its drawable
    // still exist. The address leaves the registry before the delete, so that lookup never returns
    // a freed object.
    freeDc(pbuffer);
    destroyDrawable(pbuffer->drawable);
    registry<Pbuffer>().erase(pbuffer);
    delete pbuffer;
    return TRUE;
}

BOOL wglQueryPbufferARB(HPBUFFERARB handle, int attribute, int* value)
{
    Pbuffer* pbuffer = lookup<Pbuffer>(handle);
    if (pbuffer == nullptr || value == nullptr)
        return FALSE;
    switch (attribute) {
    // The size is read from the drawable, so a pbuffer cut to the limit does not report the larger
    // size asked for.
    case WGL_PBUFFER_WIDTH_ARB: *value = pbuffer->drawable->width; return TRUE;
    case WGL_PBUFFER_HEIGHT_ARB: *value = pbuffer->drawable->height; return TRUE;
    case WGL_PBUFFER_LOST_ARB: *value = 0; return TRUE;
    // An unknown attribute leaves the caller's value unchanged.
    default: return FALSE;
    }
}
