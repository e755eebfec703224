// What the platform layer holds live, for tests that check that nothing leaks.
#pragma once

#include "kelwin/export.h"

struct KelLiveCounts {
    int gdiplusStarts; // GdiplusStartup calls not yet matched by GdiplusShutdown
    int windows;
    int deviceContexts;
    int gdiObjects; // bitmaps, brushes, fonts, regions
    int glContexts;
    int drawables; // EGL surfaces behind windows, bitmaps, pbuffers and buffer regions
    int gdiplusObjects; // GDI+ images, graphics, brushes, fonts, families and font collections
};

extern "C" KELWIN_API KelLiveCounts KelGetLiveCounts();
