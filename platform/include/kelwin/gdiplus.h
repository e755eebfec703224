// The GDI+ flat API subset: start-up and shut-down.
#pragma once

#include "kelwin/export.h"
#include "kelwin/types.h"

typedef int GpStatus;
#define Ok 0
#define GenericError 1
#define InvalidParameter 2

struct GdiplusStartupInput {
    UINT GdiplusVersion;
    void* DebugEventCallback;
    BOOL SuppressBackgroundThread;
    BOOL SuppressExternalCodecs;
};

extern "C" {

KELWIN_API GpStatus GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output);
KELWIN_API void GdiplusShutdown(ULONG_PTR token);

} // extern "C"
