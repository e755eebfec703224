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
