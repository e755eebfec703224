// The renderer interfaces that a host draws through.
//
// IRenderer3's slot order is a binary contract: the host calls slot n of the table, so a slot
// may never move. IRenderer and IRenderer2 are leading parts of the same table and are answered
// by the same face. Drawing slots return 0 for success, 1 for failure or nothing done, 2 for a
// slot that does nothing in this module and 3 for an unregistered ID or an invalid rectangle.
#pragma once

#include "KelRenderValues.h"
#include "kelwin/types.h"

struct IKelGraphicsPath2;

KEL_DEFINE_IID(IID_IRenderer, 0x76CFB947, 0x658E, 0x46EB, 0xA8, 0xC6, 0xB9, 0x64, 0x41, 0x57, 0x04, 0x17);
KEL_DEFINE_IID(IID_IRenderer2, 0xDB91DAFA, 0xC50D, 0x49EA, 0xBC, 0xA6, 0xE5, 0xB6, 0x4A, 0x22, 0x8F, 0x9E);
KEL_DEFINE_IID(IID_IRenderer3, 0xFA407500, 0xEFB9, 0x4A57, 0x9F, 0x88, 0xE2, 0x2F, 0x79, 0xCF, 0x34, 0xBF);
KEL_DEFINE_IID(IID_IHardwareRendererErrorCodes, 0x4BA9613A, 0xE25C, 0x4004, 0x80, 0x2E, 0x11, 0xC5, 0x90, 0x07, 0x6E,
               0xC5);
KEL_DEFINE_IID(IID_IRenderFeatures, 0x6F7D1431, 0xF063, 0x479C, 0x9C, 0xDE, 0x47, 0xC6, 0xF0, 0x61, 0x2F, 0x24);

// Target modes (setTargetMode): the renderer's window, a host device context, or neither.
enum { KEL_TARGET_WINDOW = 1, KEL_TARGET_DC = 2, KEL_TARGET_NONE = 3 };

// moveTo modes: add a point to the open batch (or start one of the last batch's kind), start a
// batch of separate segments, start a connected polyline.
enum { RAL_INTERMEDIATE = 0, RAL_LINES = 1, RAL_LINE_STRIP = 2 };

// Features of IRenderFeatures (the character codes '-', '.', '/', '6', 'B', 'D', 'I' and 'J').
enum {
    KEL_FEATURE_VRAM_BUDGET = 45,
    KEL_FEATURE_SLOW_FRAME_CHECK = 46,
    KEL_FEATURE_RESERVED = 47,
    KEL_FEATURE_AVOID_RECT_SORTED = 54,
    KEL_FEATURE_GDI_FONT_RENDERING = 66,
    KEL_FEATURE_SURFACE_MARKERS_FIRST = 68,
    // Not a switch: setFeatureEnabled gives the image cache's budget in MiB (256 unless set; 0
    // keeps only the image drawn last; a negative value restores 256), isFeatureEnabled answers
    // whether the budget is above 0.
    KEL_FEATURE_IMAGE_CACHE_MEGABYTES = 73,
    // Off unless set: fonts made while it is on draw 2D glyphs with grey (anti-aliased) coverage
    // in every kind (FTGL texture fonts at every size, FTGL raster fonts as pixmaps, display-list
    // labels, glyph-texture fonts) where the design draws 1 bit per pixel, with the same
    // advances, extents and glyph origins. A font keeps the rendering it was made with: switch it
    // before the fonts are activated, or delete and activate them again.
    KEL_FEATURE_SMOOTH_TEXT = 74,
};

struct IRenderer3 : IUnknown {
    virtual int STDMETHODCALLTYPE getRendererType() = 0;                                    // 3
    virtual const char* STDMETHODCALLTYPE getRendererName() = 0;                            // 4
    virtual const char* STDMETHODCALLTYPE getVersion() = 0;                                 // 5
    virtual HWND STDMETHODCALLTYPE getWindow() = 0;                                         // 6
    virtual int STDMETHODCALLTYPE clear() = 0;                                              // 7
    virtual int STDMETHODCALLTYPE resize(int width, int height) = 0;                        // 8
    virtual int STDMETHODCALLTYPE initializeContext() = 0;                                  // 9
    virtual void STDMETHODCALLTYPE destroy() = 0;                                           // 10
    virtual int STDMETHODCALLTYPE beginRendering(int unused) = 0;                           // 11
    virtual bool STDMETHODCALLTYPE isRendering() = 0;                                       // 12
    virtual int STDMETHODCALLTYPE endRendering(bool showStatistics) = 0;                    // 13
    virtual int STDMETHODCALLTYPE beginPrinting(HDC printerDC, const RECT* rect, int unused) = 0; // 14
    virtual int STDMETHODCALLTYPE endPrinting() = 0;                                        // 15
    virtual int STDMETHODCALLTYPE reserved16(int, int) = 0;                                 // 16
    virtual int STDMETHODCALLTYPE reserved17(int, int) = 0;                                 // 17
    virtual int STDMETHODCALLTYPE setColor(COLORREF color) = 0;                             // 18
    virtual int STDMETHODCALLTYPE setColor(BYTE r, BYTE g, BYTE b, BYTE a) = 0;             // 19
    virtual int STDMETHODCALLTYPE getColor(BYTE* r, BYTE* g, BYTE* b, BYTE* a, int which) = 0; // 20
    virtual int STDMETHODCALLTYPE setPen(COLORREF color, BYTE width, int lineType) = 0;     // 21
    virtual int STDMETHODCALLTYPE setPen(BYTE r, BYTE g, BYTE b, BYTE a, BYTE width, int lineType) = 0; // 22
    virtual int STDMETHODCALLTYPE setFillColor(COLORREF color) = 0;                         // 23
    virtual int STDMETHODCALLTYPE setFillColor(BYTE r, BYTE g, BYTE b, BYTE a) = 0;         // 24
    virtual int STDMETHODCALLTYPE setClearColor(COLORREF color) = 0;                        // 25
    virtual int STDMETHODCALLTYPE setClearColor(BYTE r, BYTE g, BYTE b, BYTE a) = 0;        // 26
    virtual int STDMETHODCALLTYPE setTextColor(COLORREF color) = 0;                         // 27
    virtual int STDMETHODCALLTYPE setTextColor(BYTE r, BYTE g, BYTE b, BYTE a) = 0;         // 28
    virtual int STDMETHODCALLTYPE setBackColor(COLORREF color) = 0;                         // 29
    virtual int STDMETHODCALLTYPE setBackColor(BYTE r, BYTE g, BYTE b, BYTE a) = 0;         // 30
    virtual int STDMETHODCALLTYPE moveTo(int x, int y, int mode) = 0;                       // 31
    virtual int STDMETHODCALLTYPE moveTo(float x, float y, int mode) = 0;                   // 32
    virtual int STDMETHODCALLTYPE lineTo(int x, int y, bool last) = 0;                      // 33
    virtual int STDMETHODCALLTYPE lineTo(float x, float y, bool last) = 0;                  // 34
    virtual int STDMETHODCALLTYPE finalizeLineTos() = 0;                                    // 35
    virtual int STDMETHODCALLTYPE polyLine(const POINT* points, int count) = 0;             // 36
    virtual int STDMETHODCALLTYPE gradientPolyLine(const POINT* points, int numPoints, const int baseLine[4], int upper,
                                                   int lowerLimit, const BYTE upperColor[4],
                                                   const BYTE lowerColor[4]) = 0; // 37
    virtual int STDMETHODCALLTYPE filledPolyLines(const POINT* lineA, int countA, const POINT* lineB, int countB,
                                                  int lowerLimit, int upper, const BYTE colors[16]) = 0; // 38
    virtual int STDMETHODCALLTYPE polyPolyLine(const POINT* points, const int* counts, int numValues) = 0; // 39
    virtual int STDMETHODCALLTYPE polyPolygon(const POINT* points, const int* counts, int numValues) = 0;  // 40
    virtual int STDMETHODCALLTYPE rectangle(float x, float y, float x2, float y2, bool filled,
                                            float cornerRadius) = 0;                     // 41
    virtual int STDMETHODCALLTYPE filledRectangle(float x, float y, float x2, float y2) = 0; // 42
    virtual int STDMETHODCALLTYPE gradientRectangle(float x, float y, float x2, float y2,
                                                    const BYTE colors[16]) = 0;           // 43
    virtual int STDMETHODCALLTYPE polygon(const POINT* points, int numPoints, bool fill, bool special) = 0; // 44
    virtual int STDMETHODCALLTYPE ellipse(float x1, float y1, float x2, float y2, bool filled) = 0; // 45
    virtual int STDMETHODCALLTYPE arc(float x1, float y1, float x2, float y2, float xStart, float yStart, float xEnd,
                                      float yEnd) = 0; // 46
    virtual int STDMETHODCALLTYPE bezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                                         float y3) = 0;                                   // 47
    virtual int STDMETHODCALLTYPE reserved48(int, int, int, int, int) = 0;                // 48
    virtual int STDMETHODCALLTYPE setFont(int id, const LOGFONTA* desc, int hint) = 0;    // 49
    virtual int STDMETHODCALLTYPE setFont(int height, int width, int hint, const char* face) = 0; // 50
    virtual int STDMETHODCALLTYPE setPointFont(int id, const LOGFONTA* desc, int unused) = 0;    // 51
    virtual int STDMETHODCALLTYPE enableSysInfoCheck(bool enable) = 0;                   // 52
    virtual int STDMETHODCALLTYPE cacheFont(int id, LOGFONTA* desc) = 0;                 // 53
    virtual int STDMETHODCALLTYPE cachePointFont(int id, const LOGFONTA* desc) = 0;      // 54
    virtual int STDMETHODCALLTYPE activateFont(int id, int hint) = 0;                    // 55
    virtual int STDMETHODCALLTYPE deleteFont(int id) = 0;                                // 56
    virtual bool STDMETHODCALLTYPE isFontCached(int id) = 0;                             // 57
    virtual bool STDMETHODCALLTYPE getCachedFont(int id, LOGFONTA* out, bool* isPointFont) = 0; // 58
    virtual bool STDMETHODCALLTYPE getCachedFont(int id, LOGFONTA* out) = 0;             // 59
    virtual int STDMETHODCALLTYPE text(float x, float y, const WCHAR* s, int len, bool transparent,
                                       unsigned align) = 0;                               // 60
    virtual int STDMETHODCALLTYPE text(float x, float y, const char* s, int len, bool transparent,
                                       unsigned align) = 0;                               // 61
    virtual int STDMETHODCALLTYPE getTextExtent(const WCHAR* s, int len, int* width, int* height,
                                                unsigned align) = 0;                      // 62
    virtual int STDMETHODCALLTYPE getTextExtent(const char* s, int len, int* width, int* height,
                                                unsigned align) = 0;                      // 63
    virtual int STDMETHODCALLTYPE initialize(HWND window) = 0;                            // 64
    virtual int STDMETHODCALLTYPE _initializePrinterDC(const HDC* dc) = 0;                // 65
    virtual void STDMETHODCALLTYPE reserved66(int) = 0;                                   // 66
    virtual void STDMETHODCALLTYPE setTargetMode(int mode) = 0;                           // 67
    virtual int STDMETHODCALLTYPE getTargetMode() = 0;                                    // 68
    virtual void STDMETHODCALLTYPE getViewport(int* x, int* y, int* width, int* height) = 0; // 69
    virtual int STDMETHODCALLTYPE setViewport(int x, int y, int width, int height, int clipX, int clipY,
                                              int clipWidth, int clipHeight) = 0;        // 70
    virtual int STDMETHODCALLTYPE saveBackground() = 0;                                   // 71
    virtual int STDMETHODCALLTYPE restoreSavedBackground() = 0;                           // 72
    virtual int STDMETHODCALLTYPE getDeviceCaps(int index) = 0;                           // 73
    virtual void STDMETHODCALLTYPE setProperty(int key, int value) = 0;                   // 74
    virtual void STDMETHODCALLTYPE setTargetRect(const RECT* rect) = 0;                   // 75
    virtual void STDMETHODCALLTYPE getTargetRect(RECT* out) = 0;                          // 76
    virtual int STDMETHODCALLTYPE getProperty(int index) = 0;                             // 77
    virtual int STDMETHODCALLTYPE setLogMask(int mask) = 0;                               // 78
    virtual void STDMETHODCALLTYPE setRendererId(int id) = 0;                             // 79
    virtual int STDMETHODCALLTYPE getRendererId() = 0;                                    // 80
    virtual int STDMETHODCALLTYPE drawImage(const char* fileName, int x, int y) = 0;      // 81
    virtual void STDMETHODCALLTYPE setReservedPair(float, float) = 0;                     // 82
    virtual void STDMETHODCALLTYPE setPrintScale(float x, float y) = 0;                   // 83
    virtual void STDMETHODCALLTYPE setReservedValueA(int) = 0;                            // 84
    virtual int STDMETHODCALLTYPE getReservedValueA() = 0;                                // 85
    virtual void STDMETHODCALLTYPE setReservedValueB(int) = 0;                            // 86
    virtual int STDMETHODCALLTYPE getReservedValueB() = 0;                                // 87
    virtual void STDMETHODCALLTYPE setReservedValueC(int) = 0;                            // 88
    virtual int STDMETHODCALLTYPE getReservedValueC() = 0;                                // 89
    virtual void STDMETHODCALLTYPE setReservedFlag(bool) = 0;                             // 90
    virtual bool STDMETHODCALLTYPE getReservedFlag() = 0;                                 // 91
    virtual void STDMETHODCALLTYPE resetClipRect() = 0;                                   // 92
    virtual void STDMETHODCALLTYPE setClipRect(const RECT* rect) = 0;                     // 93
    virtual void STDMETHODCALLTYPE setRecordGraphicsPath(bool record) = 0;                // 94
    virtual HRESULT STDMETHODCALLTYPE getGraphicsPath(IKelGraphicsPath2** out) = 0;       // 95
    // The path object's primary (host-control) face, with a reference for the caller.
    virtual IUnknown* STDMETHODCALLTYPE getGraphicsPathObject() = 0;                      // 96
    virtual bool STDMETHODCALLTYPE hasWindowMoved() = 0;                                  // 97
    virtual int STDMETHODCALLTYPE tessellatedPolygon(const POINT* points, int count, int* listId) = 0; // 98
    virtual int STDMETHODCALLTYPE ringSegment(float innerX1, float innerY1, float innerX2, float innerY2,
                                              float outerX1, float outerY1, float outerX2, float outerY2,
                                              float startAngle, float sweepAngle, bool outline, bool fill) = 0; // 99
    virtual int STDMETHODCALLTYPE pie(float x1, float y1, float x2, float y2, float startAngle, float sweepAngle,
                                      bool outline, bool fill) = 0;                       // 100
    virtual int STDMETHODCALLTYPE createSurface(int* outId) = 0;                          // 101
    virtual int STDMETHODCALLTYPE deleteSurface(int id) = 0;                              // 102
    virtual int STDMETHODCALLTYPE beginSurface(int id, float left, float top, float right, float bottom) = 0; // 103
    virtual int STDMETHODCALLTYPE endSurface(int id) = 0;                                 // 104
    virtual int STDMETHODCALLTYPE drawSurface(int id, float left, float top, float right, float bottom) = 0; // 105
    virtual bool STDMETHODCALLTYPE isSurfaceValid(int id) = 0;                            // 106
    virtual HRESULT STDMETHODCALLTYPE reserved107(int, bool* out) = 0;                    // 107
    virtual int STDMETHODCALLTYPE cacheFontWithNewId(int* outId, const LOGFONTA* desc, bool isPointFont,
                                                     int unused) = 0;                     // 108
    virtual HRESULT STDMETHODCALLTYPE allocateId(int* outId) = 0;                         // 109
    virtual HRESULT STDMETHODCALLTYPE supportsOffscreenSurfaces(bool* out) = 0;           // 110
};
typedef IRenderer3 IRenderer2;
typedef IRenderer3 IRenderer;

// The renderer's font-name table. QueryInterface does not hand this face out.
struct IRenderFontName : IUnknown {
    virtual HRESULT getFontName(unsigned index, char* out) = 0;        // 3; out has room for 32 chars
    virtual HRESULT setFontName(unsigned index, const char* name) = 0; // 4
};

struct IHardwareRendererErrorCodes : IUnknown {
    // 0 no error, 1 the frame would exceed the video-memory budget, 2 the last frame was slow.
    virtual int getErrorCode() = 0; // 3
};

struct IRenderFeatures : IUnknown {
    virtual bool isFeatureEnabled(int feature) = 0;          // 3
    virtual void setFeatureEnabled(int feature, int enable) = 0; // 4
};
