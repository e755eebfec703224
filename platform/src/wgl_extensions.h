// The WGL extension functions. They are not exported: a host and the module reach them through
// wglGetProcAddress, as on Win32.
#pragma once

#include "kelwin/wgl.h"

// Declares the functions whose addresses wglGetProcAddress keeps in its table. A name that starts
// with "wgl" and is not in that table resolves to null, so a function added here also needs an
// entry there before a caller can reach it.
const char* wglGetExtensionsStringARB(HDC dc);

HANDLE wglCreateBufferRegionARB(HDC dc, int layerPlane, UINT type);
void wglDeleteBufferRegionARB(HANDLE region);
BOOL wglSaveBufferRegionARB(HANDLE region, int x, int y, int width, int height);
BOOL wglRestoreBufferRegionARB(HANDLE region, int x, int y, int width, int height, int sourceX, int sourceY);

BOOL wglChoosePixelFormatARB(HDC dc, const int* intAttributes, const FLOAT* floatAttributes, UINT maxFormats,
                             int* formats, UINT* count);
BOOL wglGetPixelFormatAttribivARB(HDC dc, int format, int layerPlane, UINT count, const int* attributes,
                                  int* values);
BOOL wglGetPixelFormatAttribfvARB(HDC dc, int format, int layerPlane, UINT count, const int* attributes,
                                  FLOAT* values);

// KelOfferPbuffers only changes whether the extension string lists pbuffers; these five names
// resolve through wglGetProcAddress either way.
HPBUFFERARB wglCreatePbufferARB(HDC dc, int format, int width, int height, const int* attributes);
HDC wglGetPbufferDCARB(HPBUFFERARB pbuffer);
int wglReleasePbufferDCARB(HPBUFFERARB pbuffer, HDC dc);
BOOL wglDestroyPbufferARB(HPBUFFERARB pbuffer);
BOOL wglQueryPbufferARB(HPBUFFERARB pbuffer, int attribute, int* value);
