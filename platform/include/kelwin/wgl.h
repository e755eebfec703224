// Pixel formats and WGL, served by EGL on Mesa (surfaceless platform, desktop OpenGL,
// compatibility profile). Each drawable (window back buffer, bitmap, pbuffer) is an EGL pbuffer
// surface; a context keeps no tie to one surface, as in WGL.
#pragma once

#include "kelwin/export.h"
#include "kelwin/types.h"

struct PIXELFORMATDESCRIPTOR {
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits, cRedShift, cGreenBits, cGreenShift, cBlueBits, cBlueShift, cAlphaBits, cAlphaShift;
    BYTE cAccumBits, cAccumRedBits, cAccumGreenBits, cAccumBlueBits, cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "PIXELFORMATDESCRIPTOR is 40 bytes");

#define PFD_DOUBLEBUFFER 0x00000001
#define PFD_DRAW_TO_WINDOW 0x00000004
#define PFD_DRAW_TO_BITMAP 0x00000008
#define PFD_SUPPORT_GDI 0x00000010
#define PFD_SUPPORT_OPENGL 0x00000020
#define PFD_GENERIC_FORMAT 0x00000040
#define PFD_GENERIC_ACCELERATED 0x00001000
#define PFD_TYPE_RGBA 0
#define PFD_MAIN_PLANE 0

typedef void (*PROC)();

extern "C" {

KELWIN_API int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* wanted);
// With a null descriptor, returns the number of formats.
KELWIN_API int DescribePixelFormat(HDC dc, int index, UINT size, PIXELFORMATDESCRIPTOR* out);
KELWIN_API BOOL SetPixelFormat(HDC dc, int index, const PIXELFORMATDESCRIPTOR* descriptor);
KELWIN_API int GetPixelFormat(HDC dc);

// Fails with ERROR_INVALID_PIXEL_FORMAT on a DC without a pixel format.
KELWIN_API HGLRC wglCreateContext(HDC dc);
// A context current on another thread is not deleted: FALSE and ERROR_BUSY.
KELWIN_API BOOL wglDeleteContext(HGLRC context);
// Binding a bitmap DC's context and letting it go (another DC, or null) copies the drawing into
// the DC's bitmap, as GDI's software OpenGL leaves it there; so do glFinish and glFlush while it
// is bound (the layer's own glFinish and glFlush, which a program reaches by linking libkelwin
// before the GL library). A context current on another thread is refused with ERROR_BUSY. When
// the DC goes while its context is current (its window destroyed), the context stays current
// and draws into nothing, without GL errors; a gone DC fails with ERROR_INVALID_HANDLE.
KELWIN_API BOOL wglMakeCurrent(HDC dc, HGLRC context);
KELWIN_API HDC wglGetCurrentDC();
KELWIN_API HGLRC wglGetCurrentContext();
KELWIN_API BOOL wglShareLists(HGLRC first, HGLRC second);
// Answers the WGL extension entry points the layer implements, and OpenGL entry points.
KELWIN_API PROC wglGetProcAddress(const CHAR* name);
// Presents the window's back buffer into its image.
KELWIN_API BOOL SwapBuffers(HDC dc);

} // extern "C"

// WGL_ARB_extensions_string
typedef const char* (*PFNWGLGETEXTENSIONSSTRINGARBPROC)(HDC dc);

// WGL_ARB_buffer_region: saved regions live in GL buffers on the card.
#define WGL_FRONT_COLOR_BUFFER_BIT_ARB 0x00000001
#define WGL_BACK_COLOR_BUFFER_BIT_ARB 0x00000002
#define WGL_DEPTH_BUFFER_BIT_ARB 0x00000004
#define WGL_STENCIL_BUFFER_BIT_ARB 0x00000008
typedef HANDLE (*PFNWGLCREATEBUFFERREGIONARBPROC)(HDC dc, int layerPlane, UINT type);
typedef void (*PFNWGLDELETEBUFFERREGIONARBPROC)(HANDLE region);
typedef BOOL (*PFNWGLSAVEBUFFERREGIONARBPROC)(HANDLE region, int x, int y, int width, int height);
typedef BOOL (*PFNWGLRESTOREBUFFERREGIONARBPROC)(HANDLE region, int x, int y, int width, int height, int sourceX,
                                                 int sourceY);

// WGL_ARB_pixel_format
#define WGL_NUMBER_PIXEL_FORMATS_ARB 0x2000
#define WGL_DRAW_TO_WINDOW_ARB 0x2001
#define WGL_DRAW_TO_BITMAP_ARB 0x2002
#define WGL_ACCELERATION_ARB 0x2003
#define WGL_SWAP_METHOD_ARB 0x2007
#define WGL_NUMBER_OVERLAYS_ARB 0x2008
#define WGL_NUMBER_UNDERLAYS_ARB 0x2009
#define WGL_SUPPORT_GDI_ARB 0x200F
#define WGL_SUPPORT_OPENGL_ARB 0x2010
#define WGL_DOUBLE_BUFFER_ARB 0x2011
#define WGL_STEREO_ARB 0x2012
#define WGL_PIXEL_TYPE_ARB 0x2013
#define WGL_COLOR_BITS_ARB 0x2014
#define WGL_RED_BITS_ARB 0x2015
#define WGL_RED_SHIFT_ARB 0x2016
#define WGL_GREEN_BITS_ARB 0x2017
#define WGL_GREEN_SHIFT_ARB 0x2018
#define WGL_BLUE_BITS_ARB 0x2019
#define WGL_BLUE_SHIFT_ARB 0x201A
#define WGL_ALPHA_BITS_ARB 0x201B
#define WGL_ALPHA_SHIFT_ARB 0x201C
#define WGL_ACCUM_BITS_ARB 0x201D
#define WGL_DEPTH_BITS_ARB 0x2022
#define WGL_STENCIL_BITS_ARB 0x2023
#define WGL_AUX_BUFFERS_ARB 0x2024
#define WGL_NO_ACCELERATION_ARB 0x2025
#define WGL_FULL_ACCELERATION_ARB 0x2027
#define WGL_SWAP_COPY_ARB 0x2029
#define WGL_TYPE_RGBA_ARB 0x202B
typedef BOOL (*PFNWGLCHOOSEPIXELFORMATARBPROC)(HDC dc, const int* intAttributes, const FLOAT* floatAttributes,
                                               UINT maxFormats, int* formats, UINT* count);
typedef BOOL (*PFNWGLGETPIXELFORMATATTRIBIVARBPROC)(HDC dc, int format, int layerPlane, UINT count,
                                                    const int* attributes, int* values);
typedef BOOL (*PFNWGLGETPIXELFORMATATTRIBFVARBPROC)(HDC dc, int format, int layerPlane, UINT count,
                                                    const int* attributes, FLOAT* values);

// WGL_ARB_pbuffer
KELWIN_DECLARE_HANDLE(HPBUFFERARB);
#define WGL_DRAW_TO_PBUFFER_ARB 0x202D
#define WGL_MAX_PBUFFER_PIXELS_ARB 0x202E
#define WGL_MAX_PBUFFER_WIDTH_ARB 0x202F
#define WGL_MAX_PBUFFER_HEIGHT_ARB 0x2030
#define WGL_PBUFFER_LARGEST_ARB 0x2033
#define WGL_PBUFFER_WIDTH_ARB 0x2034
#define WGL_PBUFFER_HEIGHT_ARB 0x2035
#define WGL_PBUFFER_LOST_ARB 0x2036
typedef HPBUFFERARB (*PFNWGLCREATEPBUFFERARBPROC)(HDC dc, int format, int width, int height, const int* attributes);
typedef HDC (*PFNWGLGETPBUFFERDCARBPROC)(HPBUFFERARB pbuffer);
typedef int (*PFNWGLRELEASEPBUFFERDCARBPROC)(HPBUFFERARB pbuffer, HDC dc);
typedef BOOL (*PFNWGLDESTROYPBUFFERARBPROC)(HPBUFFERARB pbuffer);
typedef BOOL (*PFNWGLQUERYPBUFFERARBPROC)(HPBUFFERARB pbuffer, int attribute, int* value);
