// The GDI+ flat API subset: start-up and shut-down, and the bitmaps that images and text use.
#pragma once

#include "kelwin/export.h"
#include "kelwin/types.h"

typedef int GpStatus;
#define Ok 0
#define GenericError 1
#define InvalidParameter 2
#define OutOfMemory 3
#define ObjectBusy 4
#define InsufficientBuffer 5
#define NotImplemented 6
#define Win32Error 7
#define WrongState 8
#define Aborted 9
#define FileNotFound 10
#define ValueOverflow 11
#define AccessDenied 12
#define UnknownImageFormat 13
#define FontFamilyNotFound 14
#define FontStyleNotFound 15
#define NotTrueTypeFont 16

typedef float REAL;
typedef DWORD ARGB;
typedef INT PixelFormat;
#define PixelFormat24bppRGB 0x00021808
#define PixelFormat32bppRGB 0x00022009
#define PixelFormat32bppARGB 0x0026200A
#define PixelFormat32bppPARGB 0x000E200B

enum ImageLockMode { ImageLockModeRead = 1, ImageLockModeWrite = 2, ImageLockModeUserInputBuf = 4 };

struct GpRect {
    INT X, Y, Width, Height;
};
struct GpRectF {
    REAL X, Y, Width, Height;
};

struct BitmapData {
    UINT Width;
    UINT Height;
    INT Stride;
    INT PixelFormat; // a PixelFormat value
    void* Scan0;
    ULONG_PTR Reserved;
};

// Handles of the layer's own objects; a bitmap is an image.
struct GpImage {};
struct GpBitmap : GpImage {};

struct GdiplusStartupInput {
    UINT GdiplusVersion;
    void* DebugEventCallback;
    BOOL SuppressBackgroundThread;
    BOOL SuppressExternalCodecs;
};

extern "C" {

KELWIN_API GpStatus GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output);
KELWIN_API void GdiplusShutdown(ULONG_PTR token);

// Bitmaps in memory, 32bppARGB (B, G, R, A bytes, top row first, rows of 4 x width bytes) or
// 24bppRGB (opaque: drawing into it lays its colours over black). A null scan0 makes the bitmap
// own zeroed pixels; sides above 16384 are refused.
KELWIN_API GpStatus GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0,
                                              GpBitmap** bitmap);
KELWIN_API GpStatus GdipDisposeImage(GpImage* image);
KELWIN_API GpStatus GdipGetImageWidth(GpImage* image, UINT* width);
KELWIN_API GpStatus GdipGetImageHeight(GpImage* image, UINT* height);
KELWIN_API GpStatus GdipGetImagePixelFormat(GpImage* image, PixelFormat* format);
// The rectangle must lie inside the bitmap. A 32bppARGB lock without ImageLockModeUserInputBuf
// hands out the bitmap's own pixels; a 24bppRGB lock, or one with ImageLockModeUserInputBuf (the
// caller's Scan0 and Stride in data), a copy in that format, filled for ImageLockModeRead and
// written back by GdipBitmapUnlockBits for ImageLockModeWrite.
KELWIN_API GpStatus GdipBitmapLockBits(GpBitmap* bitmap, const GpRect* rect, UINT flags, PixelFormat format,
                                       BitmapData* data);
KELWIN_API GpStatus GdipBitmapUnlockBits(GpBitmap* bitmap, BitmapData* data);

} // extern "C"
