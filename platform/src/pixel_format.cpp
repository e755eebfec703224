// Pixel formats: ChoosePixelFormat, DescribePixelFormat, SetPixelFormat, GetPixelFormat and the
// WGL_ARB_pixel_format queries over one table.
//
// Every format has 32 colour bits (8 alpha), 24 depth bits and 8 stencil bits: that is what Mesa
// gives, so a request for 32 depth bits is answered with 24, as real drivers do. There are no
// accumulation or auxiliary buffers and no overlay planes.
#include "pixel_format.h"

#include "objects.h"
#include "wgl_extensions.h"

#include <cstring>
#include <cstdlib>
#include <vector>

namespace kelwin {

namespace {

// A format's public number is its position here plus one, and the order also settles ties:
// ChoosePixelFormat keeps the earlier of two equal scores, and wglChoosePixelFormatARB lists its
// matches in this order.
const PixelFormat kFormats[] = {
    {PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER, false},
    {PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL, false},
    {PFD_SUPPORT_OPENGL, true},
};
constexpr int kColourBits = 32, kAlphaBits = 8, kDepthBits = 24, kStencilBits = 8;

// ChoosePixelFormat treats these two groups as hard requirements; of the other flags it reads only
// double buffering, and that as a preference.
constexpr DWORD kDrawToFlags = PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP;
constexpr DWORD kSupportFlags = PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL;

// The value of one WGL_ARB_pixel_format attribute, false for one the layer does not know.
bool attributeValue(int index, int attribute, int& value)
{
    // The pointer is not checked, so index must be from 1 to pixelFormatCount().
    // wglGetPixelFormatAttribivARB tests it first, and wglChoosePixelFormatARB only counts through
    // that range.
    const PixelFormat& f = *pixelFormatAt(index);
    switch (attribute) {
    case WGL_NUMBER_PIXEL_FORMATS_ARB: value = pixelFormatCount(); return true;
    case WGL_DRAW_TO_WINDOW_ARB: value = (f.flags & PFD_DRAW_TO_WINDOW) != 0; return true;
    case WGL_DRAW_TO_BITMAP_ARB: value = (f.flags & PFD_DRAW_TO_BITMAP) != 0; return true;
    case WGL_DRAW_TO_PBUFFER_ARB: value = f.drawToPbuffer; return true;
    case WGL_ACCELERATION_ARB: value = WGL_FULL_ACCELERATION_ARB; return true;
    case WGL_SWAP_METHOD_ARB: value = WGL_SWAP_COPY_ARB; return true;
    case WGL_NUMBER_OVERLAYS_ARB:
    case WGL_NUMBER_UNDERLAYS_ARB:
    case WGL_STEREO_ARB:
    case WGL_ACCUM_BITS_ARB:
    case WGL_AUX_BUFFERS_ARB: value = 0; return true;
    case WGL_SUPPORT_GDI_ARB: value = (f.flags & PFD_SUPPORT_GDI) != 0; return true;
    case WGL_SUPPORT_OPENGL_ARB: value = (f.flags & PFD_SUPPORT_OPENGL) != 0; return true;
    case WGL_DOUBLE_BUFFER_ARB: value = (f.flags & PFD_DOUBLEBUFFER) != 0; return true;
    case WGL_PIXEL_TYPE_ARB: value = WGL_TYPE_RGBA_ARB; return true;
    case WGL_COLOR_BITS_ARB: value = kColourBits; return true;
    case WGL_RED_BITS_ARB:
    case WGL_GREEN_BITS_ARB:
    case WGL_BLUE_BITS_ARB:
    case WGL_ALPHA_BITS_ARB: value = 8; return true;
    // The shifts place the channels as 0xAARRGGBB in a 32-bit pixel. They are written out again in
    // describe(), and the two must agree.
    case WGL_RED_SHIFT_ARB: value = 16; return true;
    case WGL_GREEN_SHIFT_ARB: value = 8; return true;
    case WGL_BLUE_SHIFT_ARB: value = 0; return true;
    case WGL_ALPHA_SHIFT_ARB: value = 24; return true;
    case WGL_DEPTH_BITS_ARB: value = kDepthBits; return true;
    case WGL_STENCIL_BITS_ARB: value = kStencilBits; return true;
    case WGL_MAX_PBUFFER_WIDTH_ARB:
    case WGL_MAX_PBUFFER_HEIGHT_ARB: value = f.drawToPbuffer ? kMaxPbufferSide : 0; return true;
    // 16384 * 16384 is 268435456, which still fits an int; a side of 46341 or more would overflow
    // here.
    case WGL_MAX_PBUFFER_PIXELS_ARB: value = f.drawToPbuffer ? kMaxPbufferSide * kMaxPbufferSide : 0; return true;
    default: return false;
    }
}

enum class Match { Boolean, Exact, Minimum, Ignored };

// How wglChoosePixelFormatARB compares an attribute, as the extension defines it.
bool matchRule(int attribute, Match& rule)
{
    // The attributes listed here must be the same as those in attributeValue:
    // wglChoosePixelFormatARB relies on that when it drops attributeValue's result. An attribute
    // added to one switch belongs in the other too.
    switch (attribute) {
    case WGL_DRAW_TO_WINDOW_ARB:
    case WGL_DRAW_TO_BITMAP_ARB:
    case WGL_DRAW_TO_PBUFFER_ARB:
    case WGL_SUPPORT_GDI_ARB:
    case WGL_SUPPORT_OPENGL_ARB:
    case WGL_DOUBLE_BUFFER_ARB:
    case WGL_STEREO_ARB: rule = Match::Boolean; return true;
    case WGL_ACCELERATION_ARB:
    case WGL_PIXEL_TYPE_ARB:
    case WGL_SWAP_METHOD_ARB: rule = Match::Exact; return true;
    case WGL_NUMBER_OVERLAYS_ARB:
    case WGL_NUMBER_UNDERLAYS_ARB:
    case WGL_COLOR_BITS_ARB:
    case WGL_RED_BITS_ARB:
    case WGL_GREEN_BITS_ARB:
    case WGL_BLUE_BITS_ARB:
    case WGL_ALPHA_BITS_ARB:
    case WGL_ACCUM_BITS_ARB:
    case WGL_DEPTH_BITS_ARB:
    case WGL_STENCIL_BITS_ARB:
    case WGL_AUX_BUFFERS_ARB: rule = Match::Minimum; return true;
    // Ignored attributes are accepted in a request and constrain nothing, whereas an unknown one
    // makes the whole call fail.
    case WGL_RED_SHIFT_ARB:
    case WGL_GREEN_SHIFT_ARB:
    case WGL_BLUE_SHIFT_ARB:
    case WGL_ALPHA_SHIFT_ARB:
    case WGL_MAX_PBUFFER_WIDTH_ARB:
    case WGL_MAX_PBUFFER_HEIGHT_ARB:
    case WGL_MAX_PBUFFER_PIXELS_ARB:
    case WGL_NUMBER_PIXEL_FORMATS_ARB: rule = Match::Ignored; return true;
    default: return false;
    }
}

} // namespace

int pixelFormatCount()
{
    return static_cast<int>(sizeof(kFormats) / sizeof(kFormats[0]));
}

const PixelFormat* pixelFormatAt(int index)
{
    // Index 0 is refused because 0 stands for "no format" in the results of ChoosePixelFormat and
    // GetPixelFormat.
    if (index < 1 || index > pixelFormatCount())
        return nullptr;
    return &kFormats[index - 1];
}

PIXELFORMATDESCRIPTOR describe(const PixelFormat& format)
{
    // The braces zero every field, so the accumulation, auxiliary and other fields not set below
    // read as 0.
    PIXELFORMATDESCRIPTOR d{};
    d.nSize = sizeof(d);
    d.nVersion = 1;
    d.dwFlags = format.flags;
    d.iPixelType = PFD_TYPE_RGBA;
    d.cColorBits = kColourBits;
    d.cRedBits = d.cGreenBits = d.cBlueBits = 8;
    d.cRedShift = 16;
    d.cGreenShift = 8;
    d.cBlueShift = 0;
    d.cAlphaBits = kAlphaBits;
    d.cAlphaShift = 24;
    d.cDepthBits = kDepthBits;
    d.cStencilBits = kStencilBits;
    d.iLayerType = PFD_MAIN_PLANE;
    return d;
}

} // namespace kelwin

using namespace kelwin;

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* wanted)
{
    if (lookup<DeviceContext>(dc) == nullptr || wanted == nullptr || wanted->iPixelType != PFD_TYPE_RGBA)
        return 0;
    // The draw-to and support flags asked for are required; among the formats that have them,
    // the closest in buffering, then in colour, depth and stencil bits, wins.
    const DWORD required = wanted->dwFlags & (kDrawToFlags | kSupportFlags);
    int best = 0;
    long bestScore = 0;
    for (int index = 1; index <= pixelFormatCount(); ++index) {
        const PixelFormat& format = *pixelFormatAt(index);
        // The second test drops the pbuffer-only format, which has neither draw-to flag. Without
        // it, a request naming no draw-to flag could be given a format that SetPixelFormat refuses
        // for windows and bitmaps alike.
        if ((format.flags & required) != required || (format.flags & kDrawToFlags) == 0)
            continue;
        const PIXELFORMATDESCRIPTOR d = describe(format);
        long score = 0;
        if ((d.dwFlags & PFD_DOUBLEBUFFER) != (wanted->dwFlags & PFD_DOUBLEBUFFER))
            score += 1000000;
        // A format that offers a draw-to or support flag nobody asked for ranks behind one that
        // fits exactly. With only PFD_SUPPORT_OPENGL wanted, format 1 gets 1000000 + 100000 for
        // its double buffering and window flag, format 2 just 100000, so 2 wins.
        score += (d.dwFlags & ~wanted->dwFlags & (kDrawToFlags | kSupportFlags)) != 0 ? 100000 : 0;
        // The bit counts are bytes, so these three terms stay below 25000 together and cannot
        // outweigh the flag terms above. Wanting 24 colour, 32 depth and 0 stencil bits adds 800 +
        // 80 + 8 = 888. As all formats share the same bits, the sum is equal for each of them at
        // present.
        score += 100L * std::abs(d.cColorBits - wanted->cColorBits);
        score += 10L * std::abs(d.cDepthBits - wanted->cDepthBits);
        score += std::abs(d.cStencilBits - wanted->cStencilBits);
        // best == 0 takes the first candidate whatever its score; the strict comparison then keeps
        // the lower index on a tie. If no format qualifies, 0 is returned as failure.
        if (best == 0 || score < bestScore) {
            best = index;
            bestScore = score;
        }
    }
    return best;
}

int DescribePixelFormat(HDC dc, int index, UINT size, PIXELFORMATDESCRIPTOR* out)
{
    if (lookup<DeviceContext>(dc) == nullptr)
        return 0;
    // Without an output structure the call is a query for the number of formats, and index is not
    // looked at.
    if (out == nullptr)
        return pixelFormatCount();
    const PixelFormat* format = pixelFormatAt(index);
    if (format == nullptr || size < sizeof(PIXELFORMATDESCRIPTOR))
        return 0;
    *out = describe(*format);
    return pixelFormatCount();
}

BOOL SetPixelFormat(HDC handle, int index, const PIXELFORMATDESCRIPTOR*)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    const PixelFormat* format = pixelFormatAt(index);
    if (dc == nullptr || format == nullptr)
        return FALSE;
    // This is a reference to the stored number, so the assignment at the end is what sets the
    // format. Zero means none has been set yet.
    int& current = dcPixelFormat(dc);
    if (current != 0)
        return current == index; // set once, as on Win32
    // dc->window is read only for the Window kind. Any kind other than Window and Pbuffer needs a
    // format that draws to bitmaps, and the desktop window accepts no format.
    const bool fits = dc->kind == DcKind::Window ? (format->flags & PFD_DRAW_TO_WINDOW) != 0 && !dc->window->desktop
                    : dc->kind == DcKind::Pbuffer ? format->drawToPbuffer
                                                  : (format->flags & PFD_DRAW_TO_BITMAP) != 0;
    if (!fits)
        return FALSE;
    current = index;
    return TRUE;
}

int GetPixelFormat(HDC handle)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    // An unknown handle and a context with no format set both give 0.
    return dc == nullptr ? 0 : dcPixelFormat(dc);
}

BOOL wglGetPixelFormatAttribivARB(HDC dc, int index, int layerPlane, UINT count, const int* attributes, int* values)
{
    if (lookup<DeviceContext>(dc) == nullptr || layerPlane != 0 || attributes == nullptr || values == nullptr)
        return FALSE;
    // Asking for the number of formats alone works with any index, even 0, so a caller can learn
    // the range first. Within a longer list the same attribute needs a valid index.
    const bool onlyCount = count == 1 && attributes[0] == WGL_NUMBER_PIXEL_FORMATS_ARB;
    if (!onlyCount && pixelFormatAt(index) == nullptr)
        return FALSE;
    if (onlyCount) {
        values[0] = pixelFormatCount();
        return TRUE;
    }
    // An unknown attribute stops the loop with FALSE, and the values before it have already been
    // written.
    for (UINT i = 0; i < count; ++i)
        if (!attributeValue(index, attributes[i], values[i]))
            return FALSE;
    return TRUE;
}

BOOL wglGetPixelFormatAttribfvARB(HDC dc, int index, int layerPlane, UINT count, const int* attributes,
                                  FLOAT* values)
{
    if (attributes == nullptr || values == nullptr)
        return FALSE;
    // The integer query does the checking and fills a temporary, so values is untouched when it
    // fails.
    std::vector<int> integers(count);
    if (!wglGetPixelFormatAttribivARB(dc, index, layerPlane, count, attributes, integers.data()))
        return FALSE;
    for (UINT i = 0; i < count; ++i)
        values[i] = static_cast<FLOAT>(integers[i]);
    return TRUE;
}

BOOL wglChoosePixelFormatARB(HDC dc, const int* intAttributes, const FLOAT* floatAttributes, UINT maxFormats,
                             int* formats, UINT* count)
{
    if (lookup<DeviceContext>(dc) == nullptr || formats == nullptr || count == nullptr)
        return FALSE;
    struct Wanted {
        int attribute;
        int value;
        Match rule;
    };
    std::vector<Wanted> wanted;
    // Both lists are attribute and value pairs ended by a 0 attribute, and a null list counts as
    // empty. With no pairs at all, every format matches.
    for (const int* a = intAttributes; a != nullptr && a[0] != 0; a += 2) {
        Match rule;
        if (!matchRule(a[0], rule))
            return FALSE;
        wanted.push_back({a[0], a[1], rule});
    }
    for (const FLOAT* a = floatAttributes; a != nullptr && a[0] != 0; a += 2) {
        Match rule;
        if (!matchRule(static_cast<int>(a[0]), rule))
            return FALSE;
        // Float values are cut to integers before comparing, so 24.5 asks for 24.
        wanted.push_back({static_cast<int>(a[0]), static_cast<int>(a[1]), rule});
    }
    UINT found = 0;
    // The search ends once maxFormats are stored, so *count never exceeds the room in formats. No
    // match is still a success, with a count of 0.
    for (int index = 1; index <= pixelFormatCount() && found < maxFormats; ++index) {
        bool matches = true;
        for (const Wanted& w : wanted) {
            int value = 0;
            attributeValue(index, w.attribute, value);
            // Boolean compares only truth, so 5 equals 1. Minimum is strict about shortfalls: 24
            // depth bits satisfy a request for 16, but a request for 32 matches nothing here,
            // while ChoosePixelFormat would merely score the difference.
            if ((w.rule == Match::Boolean && (value != 0) != (w.value != 0)) ||
                (w.rule == Match::Exact && value != w.value) || (w.rule == Match::Minimum && value < w.value))
                matches = false;
        }
        if (matches)
            formats[found++] = index;
    }
    *count = found;
    return TRUE;
}
