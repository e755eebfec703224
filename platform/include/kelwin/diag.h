/// @file
/// What the platform layer holds live, for tests that check that nothing leaks, the one switch
/// tests turn to take a feature away, why a context could not be made, and PNG files.
#pragma once

#include "kelwin/export.h"
#include "kelwin/types.h"

/// What the platform layer holds live in the process.
struct KelLiveCounts {
    int gdiplusStarts; ///< GdiplusStartup calls not yet matched by GdiplusShutdown
    int windows;        ///< windows
    int deviceContexts; ///< device contexts
    int gdiObjects; ///< bitmaps, brushes, fonts, regions
    int glContexts; ///< OpenGL contexts
    int drawables; ///< EGL surfaces behind windows, bitmaps, pbuffers and buffer regions
    int gdiplusObjects; ///< GDI+ images, graphics, brushes, fonts, families and font collections
    int windowSurfaces; ///< EGL window surfaces of windows on an X server
};

/// What the platform layer holds live now, for checks that nothing leaks.
/// @return the counts.
extern "C" KELWIN_API KelLiveCounts KelGetLiveCounts();

/// Whether wglGetExtensionsStringARB lists WGL_ARB_pbuffer (it does unless told otherwise), so
/// that tests can run the module as on a machine without pbuffers.
/// @param offered FALSE to hide pbuffers, TRUE to offer them again
extern "C" KELWIN_API void KelOfferPbuffers(BOOL offered);

/// Why this thread's last wglCreateContext failed.
/// @return what EGL lacked (no EGL display, or the EGL error), or an empty text when it did not
/// fail; valid until the next call on the thread.
extern "C" KELWIN_API const char* KelDescribeContextFailure();

/// Writes pixels as an 8-bit RGB PNG file. The file appears whole or not at all.
/// @param path the file's path
/// @param width,height the picture's size
/// @param bgra B, G, R, A pixels, top row first, as a top-down 32 bpp DIB section holds them
/// @param stride the bytes of a row
/// @return TRUE; FALSE on failure, with errno saying why (strerror gives the text).
extern "C" KELWIN_API BOOL KelWritePng(const CHAR* path, int width, int height, const void* bgra, int stride);
