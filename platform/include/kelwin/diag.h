// What the platform layer holds live, for tests that check that nothing leaks, and the one
// switch tests turn to take a feature away.
#pragma once

#include "kelwin/export.h"
#include "kelwin/types.h"

struct KelLiveCounts {
    int gdiplusStarts; // GdiplusStartup calls not yet matched by GdiplusShutdown
    int windows;
    int deviceContexts;
    int gdiObjects; // bitmaps, brushes, fonts, regions
    int glContexts;
    int drawables; // EGL surfaces behind windows, bitmaps, pbuffers and buffer regions
    int gdiplusObjects; // GDI+ images, graphics, brushes, fonts, families and font collections
    int windowSurfaces; // EGL window surfaces of windows on an X server
};

extern "C" KELWIN_API KelLiveCounts KelGetLiveCounts();

// Whether wglGetExtensionsStringARB lists WGL_ARB_pbuffer (it does unless told otherwise), so
// that tests can run the module as on a machine without pbuffers.
extern "C" KELWIN_API void KelOfferPbuffers(BOOL offered);

// Why this thread's last wglCreateContext failed (no EGL display, or the EGL error), or an empty
// text when it did not fail. The text stays valid until the next call on the thread.
extern "C" KELWIN_API const char* KelDescribeContextFailure();

// Writes B, G, R, A pixels (top row first, `stride` bytes a row, as a top-down 32 bpp DIB
// section holds them) as an 8-bit RGB PNG file. The file appears whole or not at all; on
// failure errno says why (strerror gives the text).
extern "C" KELWIN_API BOOL KelWritePng(const CHAR* path, int width, int height, const void* bgra, int stride);
