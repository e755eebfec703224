/// @file
/// The renderer interfaces that a host draws through.
///
/// IRenderer3's slot order is a binary contract: the host calls slot n of the table, so a slot
/// may never move. IRenderer and IRenderer2 are leading parts of the same table and are answered
/// by the same face. Drawing slots return KEL_OK (0) for success, KEL_FAILED (1) for failure or
/// nothing done, KEL_NOT_IMPLEMENTED (2) for a slot that does nothing in this module and
/// KEL_UNKNOWN_ID (3) for an unregistered ID or an invalid rectangle.
#pragma once

#include "KelRenderValues.h"
#include "kelwin/types.h"

// Lays down the virtual-method tables and numeric codes by which a host drives a renderer without
// seeing its class. IRenderer3 carries the drawing, and the state that drawing uses, such as
// colours, pens, fonts and clipping, is set through separate calls on the same object. Smaller
// interfaces beside it carry font names, error codes and feature switches. Each of them derives
// from IUnknown, so their own slots begin at 3. The graphics path type is only declared here,
// which is enough for a pointer; code that calls its methods needs IKelGraphicsPath.h as well.
struct IKelGraphicsPath2;

/// The first generation of the renderer interface; answered with the IRenderer3 face.
KEL_DEFINE_IID(IID_IRenderer, 0x76CFB947, 0x658E, 0x46EB, 0xA8, 0xC6, 0xB9, 0x64, 0x41, 0x57, 0x04, 0x17);
/// The second generation; answered with the IRenderer3 face.
KEL_DEFINE_IID(IID_IRenderer2, 0xDB91DAFA, 0xC50D, 0x49EA, 0xBC, 0xA6, 0xE5, 0xB6, 0x4A, 0x22, 0x8F, 0x9E);
/// IRenderer3, the renderer's 2D face.
KEL_DEFINE_IID(IID_IRenderer3, 0xFA407500, 0xEFB9, 0x4A57, 0x9F, 0x88, 0xE2, 0x2F, 0x79, 0xCF, 0x34, 0xBF);
/// IHardwareRendererErrorCodes, why frames are refused.
KEL_DEFINE_IID(IID_IHardwareRendererErrorCodes, 0x4BA9613A, 0xE25C, 0x4004, 0x80, 0x2E, 0x11, 0xC5, 0x90, 0x07, 0x6E,
               0xC5);
/// IRenderFeatures, the renderer's switches.
KEL_DEFINE_IID(IID_IRenderFeatures, 0x6F7D1431, 0xF063, 0x479C, 0x9C, 0xDE, 0x47, 0xC6, 0xF0, 0x61, 0x2F, 0x24);

/// Target modes of IRenderer3::setTargetMode().
enum {
    KEL_TARGET_WINDOW = 1, ///< the renderer's window, each frame a paint cycle
    KEL_TARGET_DC = 2,     ///< a device context of the host (bitmap or printer) within the target rectangle
    KEL_TARGET_NONE = 3,   ///< neither: the state of a new renderer
};

/// Modes of IRenderer3::moveTo().
enum {
    RAL_INTERMEDIATE = 0, ///< add the point to the open batch, or start one of the last batch's kind
    RAL_LINES = 1,        ///< start a batch of separate segments, points taken in pairs
    RAL_LINE_STRIP = 2,   ///< start a connected polyline
};

/// Features of IRenderFeatures (the character codes '-', '.', '/', '6', 'B', 'D', 'I' and 'J').
enum {
    /// Off by default. beginRendering() refuses a window whose back buffer would pass the
    /// adapter's video-memory budget; getErrorCode() then answers KEL_ERROR_VIDEO_MEMORY_EXCEEDED.
    KEL_FEATURE_VRAM_BUDGET = 45,
    /// Off by default. A frame longer than a second makes beginRendering() refuse the frames
    /// after it; getErrorCode() then answers KEL_ERROR_SLOW_FRAME.
    KEL_FEATURE_SLOW_FRAME_CHECK = 46,
    KEL_FEATURE_RESERVED = 47, ///< stored only; nothing reads it
    /// On by default, and may only be set: which of two methods the graphics path's AvoidRect
    /// uses (on: the sorted one, off: the band one). isFeatureEnabled() answers false for it.
    KEL_FEATURE_AVOID_RECT_SORTED = 54,
    /// Off by default: glyph-texture fonts render their glyphs through GDI (on) or GDI+ (off).
    KEL_FEATURE_GDI_FONT_RENDERING = 66,
    /// On by default: 3D surface markers are drawn first, and lit.
    KEL_FEATURE_SURFACE_MARKERS_FIRST = 68,
    /// Not a switch: setFeatureEnabled() gives the image cache's budget in MiB (256 unless set; 0
    /// keeps only the image drawn last; a negative value restores 256), isFeatureEnabled() answers
    /// whether the budget is above 0.
    KEL_FEATURE_IMAGE_CACHE_MEGABYTES = 73,
    /// Off unless set: fonts made while it is on draw 2D glyphs with grey (anti-aliased) coverage
    /// in every kind (FTGL texture fonts at every size, FTGL raster fonts as pixmaps, display-list
    /// labels, glyph-texture fonts) where the design draws 1 bit per pixel, with the same
    /// advances, extents and glyph origins. A font keeps the rendering it was made with: switch it
    /// before the fonts are activated, or delete and activate them again.
    KEL_FEATURE_SMOOTH_TEXT = 74,
};

/// The renderer's 2D face: the frame, colours and pens, every 2D primitive, fonts and text,
/// images, offscreen surfaces, and the graphics path. A host gets it from
/// KelModuleLoader::createRenderer() (KelRendererObject::renderer).
///
/// Coordinates are pixels of the viewport set with setViewport(), origin top left, y down.
///
/// Slots 0 to 2 are IUnknown's, shared by all of the renderer's faces (one identity, one
/// count). QueryInterface answers IID_IUnknown and IID_IKELTermControl with the host-control
/// face (the identity), IID_IRenderer, IID_IRenderer2 and IID_IRenderer3 with this face,
/// IID_IRenderer3D and IID_IRenderer3D2 with the 3D face, IID_IHardwareRendererErrorCodes and
/// IID_IRenderFeatures with theirs, and anything else with E_NOINTERFACE and a null pointer.
/// The last Release destroys the renderer and all it holds.
struct IRenderer3 : IUnknown {
    /// The kind of renderer.
    /// @return 1, always (an OpenGL renderer).
    virtual int STDMETHODCALLTYPE getRendererType() = 0;                                    // 3
    /// The renderer's name.
    /// @return "OpenGL", a constant text.
    virtual const char* STDMETHODCALLTYPE getRendererName() = 0;                            // 4
    /// The version text: the OpenGL driver's vendor, renderer and version, one per line. When
    /// enableSysInfoCheck() armed it, the call also appends the system report to superinfo.log below the
    /// temporary folder, if that file exists.
    /// @return a text the module owns, valid until the next call.
    virtual const char* STDMETHODCALLTYPE getVersion() = 0;                                 // 5
    /// The window given to initialize().
    /// @return that window, or null before initialize().
    virtual HWND STDMETHODCALLTYPE getWindow() = 0;                                         // 6
    /// Clears the colour buffer of the current context with the clear colour (setClearColor()). It does not
    /// make the renderer's context current first: call it inside a frame.
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE clear() = 0;                                              // 7
    /// Tells the renderer that its window changed size; the next frame's viewport and projection follow it.
    /// @param width,height the new client size in pixels
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE resize(int width, int height) = 0;                        // 8
    /// Makes the OpenGL context for the target chosen with setTargetMode() (KEL_TARGET_WINDOW or
    /// KEL_TARGET_DC): the device context, the pixel format, the context and the initial GL state, and loads
    /// the extensions. Call it after initialize() and setTargetMode(), before the first frame.
    /// @return KEL_OK, or KEL_FAILED when no context could be made (KelDescribeContextFailure() says why).
    virtual int STDMETHODCALLTYPE initializeContext() = 0;                                  // 9
    /// Destroys the renderer at once, whatever its reference count. A host that uses reference counting calls
    /// Release() instead; no pointer to the renderer may be used afterwards.
    virtual void STDMETHODCALLTYPE destroy() = 0;                                           // 10
    /// Opens a frame: clears the buffers and the graphics path and, in target mode KEL_TARGET_WINDOW, begins
    /// the window's paint cycle, so the window must have something to paint (invalidated, as after a resize or
    /// an expose). The video-memory and slow-frame refusals switched on through IRenderFeatures are applied
    /// here: a refused frame is painted black.
    /// @param unused ignored
    /// @return KEL_OK: draw this frame and close it with endRendering(); KEL_FAILED: nothing to paint, or the
    /// frame was refused (getErrorCode() says why); do not draw.
    virtual int STDMETHODCALLTYPE beginRendering(int unused) = 0;                           // 11
    /// Whether a frame is open (between beginRendering() and endRendering()).
    /// @return true inside a frame.
    virtual bool STDMETHODCALLTYPE isRendering() = 0;                                       // 12
    /// Closes the frame: draws the statistics overlay when asked, presents the back buffer, finishes the GL
    /// work and ends the paint cycle.
    /// @param showStatistics true to draw the frame time and counts over the frame
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE endRendering(bool showStatistics) = 0;                    // 13
    /// Starts printing: the context is rebuilt on the printer's device context and the rectangle becomes the
    /// target rectangle; the renderer's fonts and retained 3D objects are dropped, as they belong to the
    /// window's context. Draw the page as a frame, then call endPrinting().
    /// @param printerDC the printer's device context (KelCreatePrinterDC() makes one)
    /// @param rect the printable area in the printer's coordinates
    /// @param unused ignored
    /// @return KEL_OK, always.
    virtual int STDMETHODCALLTYPE beginPrinting(HDC printerDC, const RECT* rect, int unused) = 0; // 14
    /// Ends printing and returns to the window's context.
    /// @return KEL_OK, always.
    virtual int STDMETHODCALLTYPE endPrinting() = 0;                                        // 15
    /// Reserved; does nothing.
    /// @return KEL_NOT_IMPLEMENTED, always.
    virtual int STDMETHODCALLTYPE reserved16(int, int) = 0;                                 // 16
    /// Reserved; does nothing.
    /// @return KEL_NOT_IMPLEMENTED, always.
    virtual int STDMETHODCALLTYPE reserved17(int, int) = 0;                                 // 17
    /// The pen colour, from a packed colour, with width 1 and a solid line; as setColor(BYTE, BYTE, BYTE,
    /// BYTE).
    /// @param color a COLORREF, 0x00BBGGRR: red in bits 0-7, green 8-15, blue 16-23; the top byte is ignored
    /// and alpha is 255
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE setColor(COLORREF color) = 0;                             // 18
    /// The pen colour: the colour of lines, outlines and 2D points, with width 1 and a solid line.
    /// @param r,g,b,a red, green, blue and alpha, 0 to 255
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE setColor(BYTE r, BYTE g, BYTE b, BYTE a) = 0;             // 19
    /// Reads back a colour the renderer holds.
    /// @param r,g,b,a receive red, green, blue and alpha, 0 to 255
    /// @param which 0 for the pen colour, 2 for the fill colour
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE getColor(BYTE* r, BYTE* g, BYTE* b, BYTE* a, int which) = 0; // 20
    /// The pen from a packed colour; as setPen(BYTE, BYTE, BYTE, BYTE, BYTE, int).
    /// @param color a COLORREF, 0x00BBGGRR: red in bits 0-7, green 8-15, blue 16-23; the top byte is ignored
    /// and alpha is 255
    /// @param width the line width in pixels
    /// @param lineType one of the KEL_LINE_ values
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE setPen(COLORREF color, BYTE width, int lineType) = 0;     // 21
    /// The pen: colour, width and stipple of every line and outline that follows, 2D and 3D.
    /// @param r,g,b,a red, green, blue and alpha, 0 to 255
    /// @param width the line width in pixels
    /// @param lineType one of the KEL_LINE_ values; any other keeps the line type in force and logs an error
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE setPen(BYTE r, BYTE g, BYTE b, BYTE a, BYTE width, int lineType) = 0; // 22
    /// The fill colour from a packed colour; as setFillColor(BYTE, BYTE, BYTE, BYTE).
    /// @param color a COLORREF, 0x00BBGGRR: red in bits 0-7, green 8-15, blue 16-23; the top byte is ignored
    /// and alpha is 255
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE setFillColor(COLORREF color) = 0;                         // 23
    /// The fill colour of filled rectangles, polygons, ellipses, pies and rings.
    /// @param r,g,b,a red, green, blue and alpha, 0 to 255
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE setFillColor(BYTE r, BYTE g, BYTE b, BYTE a) = 0;         // 24
    /// The clear colour from a packed colour; as setClearColor(BYTE, BYTE, BYTE, BYTE).
    /// @param color a COLORREF, 0x00BBGGRR: red in bits 0-7, green 8-15, blue 16-23; the top byte is ignored
    /// and alpha is 255
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE setClearColor(COLORREF color) = 0;                        // 25
    /// The colour clear() and beginRendering() fill the frame with; applied at once.
    /// @param r,g,b,a red, green, blue and alpha, 0 to 255
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE setClearColor(BYTE r, BYTE g, BYTE b, BYTE a) = 0;        // 26
    /// The text colour from a packed colour; as setTextColor(BYTE, BYTE, BYTE, BYTE).
    /// @param color a COLORREF, 0x00BBGGRR: red in bits 0-7, green 8-15, blue 16-23; the top byte is ignored
    /// and alpha is 255
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE setTextColor(COLORREF color) = 0;                         // 27
    /// The colour of the glyphs text() draws.
    /// @param r,g,b,a red, green, blue and alpha, 0 to 255
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE setTextColor(BYTE r, BYTE g, BYTE b, BYTE a) = 0;         // 28
    /// The text background colour from a packed colour; as setBackColor(BYTE, BYTE, BYTE, BYTE).
    /// @param color a COLORREF, 0x00BBGGRR: red in bits 0-7, green 8-15, blue 16-23; the top byte is ignored
    /// and alpha is 255
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE setBackColor(COLORREF color) = 0;                         // 29
    /// The colour of the box behind opaque text (text() with transparent false).
    /// @param r,g,b,a red, green, blue and alpha, 0 to 255
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE setBackColor(BYTE r, BYTE g, BYTE b, BYTE a) = 0;         // 30
    /// moveTo() with integer coordinates; as moveTo(float, float, int).
    /// @param x,y the point in viewport pixels
    /// @param mode RAL_INTERMEDIATE, RAL_LINES or RAL_LINE_STRIP
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE moveTo(int x, int y, int mode) = 0;                       // 31
    /// Starts a batch of lines, or adds a point to the open one. The batch is drawn with the pen in force and
    /// closed by lineTo() with last set or by finalizeLineTos(); other drawing while a batch is open logs an
    /// error.
    /// @param x,y the point in viewport pixels (origin top left, y down); float coordinates are moved by half a
    /// pixel onto pixel centres
    /// @param mode RAL_LINES starts a batch of separate segments (points taken in pairs), RAL_LINE_STRIP a
    /// connected polyline, RAL_INTERMEDIATE adds the point to the open batch (or starts one of the last batch's
    /// kind)
    /// @return KEL_OK, always.
    virtual int STDMETHODCALLTYPE moveTo(float x, float y, int mode) = 0;                   // 32
    /// lineTo() with integer coordinates; as lineTo(float, float, bool).
    /// @param x,y the point in viewport pixels
    /// @param last true to close the batch with this point
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE lineTo(int x, int y, bool last) = 0;                      // 33
    /// Adds a point to the batch opened by moveTo().
    /// @param x,y the point in viewport pixels
    /// @param last true to draw and close the batch with this point
    /// @return KEL_OK, always.
    virtual int STDMETHODCALLTYPE lineTo(float x, float y, bool last) = 0;                  // 34
    /// Draws and closes the open moveTo() batch, if any.
    /// @return KEL_OK, always.
    virtual int STDMETHODCALLTYPE finalizeLineTos() = 0;                                    // 35
    /// A connected polyline with the pen; also recorded into the graphics path when setRecordGraphicsPath() is
    /// on. A y of -999999 or -999998 marks a gap.
    /// @param points the vertices in viewport pixels
    /// @param count how many
    /// @return KEL_OK, always.
    virtual int STDMETHODCALLTYPE polyLine(const POINT* points, int count) = 0;             // 36
    /// A gradient area chart: the band between a polyline and a base line, coloured by y from the upper to the
    /// lower colour, with the line itself in the pen.
    /// @param points the polyline's vertices
    /// @param numPoints how many
    /// @param baseLine the base line as x0, y0, x1, y1
    /// @param upper the y at which the upper colour applies (above it, the upper colour)
    /// @param lowerLimit the y at which the lower colour applies (below it, the lower colour)
    /// @param upperColor,lowerColor the two colours, RGBA bytes
    /// @return KEL_OK drawn; KEL_FAILED for a vertical base line; KEL_UNKNOWN_ID when there are no points.
    virtual int STDMETHODCALLTYPE gradientPolyLine(const POINT* points, int numPoints, const int baseLine[4], int upper,
                                                   int lowerLimit, const BYTE upperColor[4],
                                                   const BYTE lowerColor[4]) = 0; // 37
    /// Fills the band between two polylines, coloured by y between two limits; for range and difference charts.
    /// @param lineA,countA the first polyline and its point count
    /// @param lineB,countB the second polyline and its point count
    /// @param lowerLimit,upper the y limits of the colour ramp (note the order, the reverse of
    /// gradientPolyLine())
    /// @param colors four RGBA colours, 16 bytes: the ramp's colours above and below each line
    /// @return KEL_OK, always.
    virtual int STDMETHODCALLTYPE filledPolyLines(const POINT* lineA, int countA, const POINT* lineB, int countB,
                                                  int lowerLimit, int upper, const BYTE colors[16]) = 0; // 38
    /// Several polylines in one call, with the pen.
    /// @param points every polyline's vertices, one after the other
    /// @param counts the vertex count of each polyline
    /// @param numValues how many polylines
    /// @return KEL_OK, always.
    virtual int STDMETHODCALLTYPE polyPolyLine(const POINT* points, const int* counts, int numValues) = 0; // 39
    /// Several filled polygons in one call, with the fill colour.
    /// @param points every polygon's vertices, one after the other
    /// @param counts the vertex count of each polygon
    /// @param numValues how many polygons
    /// @return KEL_OK, always.
    virtual int STDMETHODCALLTYPE polyPolygon(const POINT* points, const int* counts, int numValues) = 0;  // 40
    /// A rectangle, outlined with the pen or filled with the fill colour, with square or rounded corners.
    /// @param x,y one corner, in viewport pixels
    /// @param x2,y2 the opposite corner
    /// @param filled true to fill, false to outline
    /// @param cornerRadius the corners' radius in pixels; 0 for square corners
    /// @return KEL_OK, always.
    virtual int STDMETHODCALLTYPE rectangle(float x, float y, float x2, float y2, bool filled,
                                            float cornerRadius) = 0;                     // 41
    /// A rectangle filled with the fill colour.
    /// @param x,y one corner, in viewport pixels
    /// @param x2,y2 the opposite corner
    /// @return KEL_OK, always.
    virtual int STDMETHODCALLTYPE filledRectangle(float x, float y, float x2, float y2) = 0; // 42
    /// A rectangle filled with a gradient between the colours of its four corners.
    /// @param x,y one corner, in viewport pixels
    /// @param x2,y2 the opposite corner
    /// @param colors four RGBA colours (16 bytes), one for each corner, from the top left clockwise
    /// @return KEL_OK, always.
    virtual int STDMETHODCALLTYPE gradientRectangle(float x, float y, float x2, float y2,
                                                    const BYTE colors[16]) = 0;           // 43
    /// A polygon, outlined with the pen or filled with the fill colour.
    /// @param points the vertices in viewport pixels
    /// @param numPoints how many
    /// @param fill true to fill, false to outline
    /// @param special true to fill as a band (the area under a series), which also fills polygons that are not
    /// convex
    /// @return KEL_OK, always.
    virtual int STDMETHODCALLTYPE polygon(const POINT* points, int numPoints, bool fill, bool special) = 0; // 44
    /// An ellipse in a bounding box, outlined with the pen or filled with the fill colour.
    /// @param x1,y1 one corner of the bounding box
    /// @param x2,y2 the opposite corner
    /// @param filled true to fill
    /// @return KEL_OK, always.
    virtual int STDMETHODCALLTYPE ellipse(float x1, float y1, float x2, float y2, bool filled) = 0; // 45
    /// An arc of the ellipse in a bounding box, from the ray toward a start point to the ray toward an end
    /// point, counter-clockwise, with the pen.
    /// @param x1,y1 one corner of the bounding box
    /// @param x2,y2 the opposite corner
    /// @param xStart,yStart the point that fixes the start ray
    /// @param xEnd,yEnd the point that fixes the end ray
    /// @return KEL_OK, always.
    virtual int STDMETHODCALLTYPE arc(float x1, float y1, float x2, float y2, float xStart, float yStart, float xEnd,
                                      float yEnd) = 0; // 46
    /// A cubic Bezier curve with the pen.
    /// @param x0,y0 the start point
    /// @param x1,y1 the first control point
    /// @param x2,y2 the second control point
    /// @param x3,y3 the end point
    /// @return KEL_OK, always.
    virtual int STDMETHODCALLTYPE bezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                                         float y3) = 0;                                   // 47
    /// Reserved; does nothing.
    /// @return 0, always.
    virtual int STDMETHODCALLTYPE reserved48(int, int, int, int, int) = 0;                // 48
    /// Older font selection: remembers a description under an ID and makes the font current.
    /// @param id the host's font ID
    /// @param desc the description, or null to use the one remembered for the ID
    /// @param hint the font kind, a FontHint
    /// @return KEL_OK; KEL_FAILED when desc is null and the ID has no remembered description.
    virtual int STDMETHODCALLTYPE setFont(int id, const LOGFONTA* desc, int hint) = 0;    // 49
    /// Older font selection by size and face name; the font becomes current.
    /// @param height,width the character height and width in pixels (width 0: the face's own)
    /// @param hint the font kind, a FontHint
    /// @param face the face name
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE setFont(int height, int width, int hint, const char* face) = 0; // 50
    /// Caches a font whose height is in tenths of a point; as cachePointFont().
    /// @param id the host's font ID
    /// @param desc the description, lfHeight in tenths of a point
    /// @param unused ignored
    /// @return what cacheFont() answers.
    virtual int STDMETHODCALLTYPE setPointFont(int id, const LOGFONTA* desc, int unused) = 0;    // 51
    /// Arms the one-off system-information report, written by the next getVersion() when the report file
    /// superinfo.log already exists below the temporary folder.
    /// @param enable true to arm it
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE enableSysInfoCheck(bool enable) = 0;                   // 52
    /// Caches a font description under an ID; activateFont() makes a font object of it. Caching an ID again
    /// replaces its entry and destroys its font object.
    /// @param id the host's font ID
    /// @param desc the description; changed in place: lfHeight is made positive and the face name may be
    /// replaced by the face that serves it
    /// @return KEL_OK stored; KEL_FAILED not stored (no description, or no memory).
    virtual int STDMETHODCALLTYPE cacheFont(int id, LOGFONTA* desc) = 0;                 // 53
    /// Caches a font description whose height is in tenths of a point, turned into pixels at the device's
    /// vertical resolution; otherwise as cacheFont(), and the entry is marked as a point font.
    /// @param id the host's font ID
    /// @param desc the description, lfHeight in tenths of a point; not changed
    /// @return KEL_OK stored; KEL_FAILED not stored.
    virtual int STDMETHODCALLTYPE cachePointFont(int id, const LOGFONTA* desc) = 0;      // 54
    /// Makes a cached font current, creating its font object on first use; text() and getTextExtent() use it.
    /// An ID keeps the kind it was first made with until deleteFont(); in target mode KEL_TARGET_DC every kind
    /// but FONT_HINT_GLYPH_TEXTURE becomes FONT_HINT_FTGL_RASTER.
    /// @param id a cached font ID
    /// @param hint the font kind, a FontHint
    /// @return KEL_OK the font is current; KEL_FAILED the ID is not cached or no font object could be made.
    virtual int STDMETHODCALLTYPE activateFont(int id, int hint) = 0;                    // 55
    /// Removes a cached font and its font object; an ID not cached changes nothing.
    /// @param id the font ID
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE deleteFont(int id) = 0;                                // 56
    /// Whether a font ID is cached.
    /// @param id the font ID
    /// @return true when cached.
    virtual bool STDMETHODCALLTYPE isFontCached(int id) = 0;                             // 57
    /// Copies a cached font's description out.
    /// @param id the font ID
    /// @param out receives the description; zeroed first, so it is all zeros when the ID is not cached
    /// @param isPointFont receives whether the font was cached as a point font; untouched when not cached
    /// @return true when the ID is cached.
    virtual bool STDMETHODCALLTYPE getCachedFont(int id, LOGFONTA* out, bool* isPointFont) = 0; // 58
    /// Copies a cached font's description out.
    /// @param id the font ID
    /// @param out receives the description; zeroed first
    /// @return true when the ID is cached.
    virtual bool STDMETHODCALLTYPE getCachedFont(int id, LOGFONTA* out) = 0;             // 59
    /// Draws text in the current font and the text colour; opaque text gets a box in the back colour first.
    /// @param x,y the anchor in viewport pixels, placed by align
    /// @param s the text, UTF-32 wide characters
    /// @param len the character count, or -1 up to the terminator
    /// @param transparent false to draw the background box
    /// @param align KEL_ALIGN_ values, one horizontal and one vertical added together, plus TEXT_ALIGN_VERTICAL
    /// @return KEL_OK drawn; KEL_FAILED nothing drawn (no current font, or an empty text).
    virtual int STDMETHODCALLTYPE text(float x, float y, const WCHAR* s, int len, bool transparent,
                                       unsigned align) = 0;                               // 60
    /// Draws narrow text (Windows-1252, or UTF-8 after KelSetAnsiCodePage()); as the wide form.
    /// @param x,y the anchor in viewport pixels, placed by align
    /// @param s the text
    /// @param len the character count, or -1 up to the terminator
    /// @param transparent false to draw the background box
    /// @param align KEL_ALIGN_ values and TEXT_ALIGN_VERTICAL
    /// @return KEL_OK drawn; KEL_FAILED nothing drawn.
    virtual int STDMETHODCALLTYPE text(float x, float y, const char* s, int len, bool transparent,
                                       unsigned align) = 0;                               // 61
    /// Measures text in the current font.
    /// @param s the text, wide characters
    /// @param len the character count (-1 up to the terminator in glyph-texture fonts)
    /// @param width,height receive the size in pixels
    /// @param align only TEXT_ALIGN_VERTICAL counts: the size of the text stacked one character a line
    /// @return KEL_OK measured; KEL_FAILED no usable current font.
    virtual int STDMETHODCALLTYPE getTextExtent(const WCHAR* s, int len, int* width, int* height,
                                                unsigned align) = 0;                      // 62
    /// Measures narrow text in the current font; as the wide form.
    /// @param s the text
    /// @param len the character count
    /// @param width,height receive the size in pixels
    /// @param align only TEXT_ALIGN_VERTICAL counts
    /// @return KEL_OK measured; KEL_FAILED no usable current font.
    virtual int STDMETHODCALLTYPE getTextExtent(const char* s, int len, int* width, int* height,
                                                unsigned align) = 0;                      // 63
    /// Binds the renderer to a window and resets its drawing state. Then setTargetMode() and
    /// initializeContext().
    /// @param window the host's window
    /// @return non-zero on success.
    virtual int STDMETHODCALLTYPE initialize(HWND window) = 0;                            // 64
    /// Binds the renderer to a host device context (a bitmap or printer DC) for target mode KEL_TARGET_DC, and
    /// resets its drawing state.
    /// @param dc points to the device context
    /// @return non-zero on success.
    virtual int STDMETHODCALLTYPE _initializePrinterDC(const HDC* dc) = 0;                // 65
    /// Reserved; does nothing.
    virtual void STDMETHODCALLTYPE reserved66(int) = 0;                                   // 66
    /// Chooses what the renderer draws into; initializeContext() reads it.
    /// @param mode KEL_TARGET_WINDOW, KEL_TARGET_DC or KEL_TARGET_NONE (the state of a new renderer)
    virtual void STDMETHODCALLTYPE setTargetMode(int mode) = 0;                           // 67
    /// The target mode set with setTargetMode().
    /// @return KEL_TARGET_WINDOW, KEL_TARGET_DC or KEL_TARGET_NONE.
    virtual int STDMETHODCALLTYPE getTargetMode() = 0;                                    // 68
    /// The viewport set with setViewport().
    /// @param x,y receive its origin
    /// @param width,height receive its size
    virtual void STDMETHODCALLTYPE getViewport(int* x, int* y, int* width, int* height) = 0; // 69
    /// The viewport of the drawing that follows, and its clip rectangle; 2D coordinates are pixels of the
    /// viewport, origin top left, y down.
    /// @param x,y the viewport's origin in window pixels
    /// @param width,height its size
    /// @param clipX,clipY,clipWidth,clipHeight the clip rectangle in window pixels
    /// @return KEL_OK; KEL_FAILED when width or height is not positive.
    virtual int STDMETHODCALLTYPE setViewport(int x, int y, int width, int height, int clipX, int clipY,
                                              int clipWidth, int clipHeight) = 0;        // 70
    /// Saves the frame drawn so far (the chart without its overlays) so that restoreSavedBackground() can put
    /// it back for a cheap redraw of crosshairs and cursors.
    /// @return KEL_OK saved; KEL_FAILED nothing could be saved.
    virtual int STDMETHODCALLTYPE saveBackground() = 0;                                   // 71
    /// Puts back the background saved by saveBackground().
    /// @return KEL_OK restored; KEL_FAILED nothing to restore.
    virtual int STDMETHODCALLTYPE restoreSavedBackground() = 0;                           // 72
    /// A capability of the renderer's device context, as GetDeviceCaps() answers it.
    /// @param index a capability index such as LOGPIXELSY
    /// @return its value.
    virtual int STDMETHODCALLTYPE getDeviceCaps(int index) = 0;                           // 73
    /// Sets a property. Only KEL_PROPERTY_LINE_SMOOTHING may be set: smoothing follows the value from the first
    /// call on; other keys are ignored.
    /// @param key a KEL_PROPERTY_ key
    /// @param value non-zero for on
    virtual void STDMETHODCALLTYPE setProperty(int key, int value) = 0;                   // 74
    /// The target rectangle used in target mode KEL_TARGET_DC and for printing.
    /// @param rect the rectangle, left, top, right, bottom
    virtual void STDMETHODCALLTYPE setTargetRect(const RECT* rect) = 0;                   // 75
    /// The target rectangle set with setTargetRect() or by beginPrinting().
    /// @param out receives it
    virtual void STDMETHODCALLTYPE getTargetRect(RECT* out) = 0;                          // 76
    /// Reads a property.
    /// @param index a KEL_PROPERTY_ index, 0 to 5
    /// @return its value: line smoothing (1 on a new renderer, although smoothing starts off), the target mode,
    /// or one edge of the target rectangle.
    virtual int STDMETHODCALLTYPE getProperty(int index) = 0;                             // 77
    /// Switches the module's log, shared by all renderers: the mask's bits select the record levels written (1
    /// errors, 0x60 entry traces; 0 turns the log off), and its top bit sends them to the file
    /// Karvelund/log/kelgraph.log below the temporary folder instead of the debugger output.
    /// KEL_ERRORS_TO_STDERR=1 in the environment also sends errors to standard error.
    /// @param mask the new mask
    /// @return 0.
    virtual int STDMETHODCALLTYPE setLogMask(int mask) = 0;                               // 78
    /// The number every log record of this renderer carries, to tell renderers apart.
    /// @param id the number
    virtual void STDMETHODCALLTYPE setRendererId(int id) = 0;                             // 79
    /// The number set with setRendererId().
    /// @return that number.
    virtual int STDMETHODCALLTYPE getRendererId() = 0;                                    // 80
    /// Draws an image file (PNG, JPEG, GIF, TIFF, WebP or BMP) at its own size; decoded images are kept by name
    /// for later frames.
    /// @param fileName the file's path
    /// @param x,y the image's top-left corner in viewport pixels
    /// @return KEL_OK (a file that cannot be read draws nothing and logs an error).
    virtual int STDMETHODCALLTYPE drawImage(const char* fileName, int x, int y) = 0;      // 81
    /// Reserved; stores two values nothing reads.
    virtual void STDMETHODCALLTYPE setReservedPair(float, float) = 0;                     // 82
    /// The scale of the drawing in target mode KEL_TARGET_DC, for printing at the printer's resolution.
    /// @param x,y the horizontal and vertical scale
    virtual void STDMETHODCALLTYPE setPrintScale(float x, float y) = 0;                   // 83
    /// Reserved; stores a value getReservedValueA() returns.
    virtual void STDMETHODCALLTYPE setReservedValueA(int) = 0;                            // 84
    /// Reserved.
    /// @return the value stored by setReservedValueA().
    virtual int STDMETHODCALLTYPE getReservedValueA() = 0;                                // 85
    /// Reserved; stores a value getReservedValueB() returns.
    virtual void STDMETHODCALLTYPE setReservedValueB(int) = 0;                            // 86
    /// Reserved.
    /// @return the value stored by setReservedValueB().
    virtual int STDMETHODCALLTYPE getReservedValueB() = 0;                                // 87
    /// Reserved; stores a value getReservedValueC() returns.
    virtual void STDMETHODCALLTYPE setReservedValueC(int) = 0;                            // 88
    /// Reserved.
    /// @return the value stored by setReservedValueC(); -1 on a new renderer.
    virtual int STDMETHODCALLTYPE getReservedValueC() = 0;                                // 89
    /// Reserved; stores a flag getReservedFlag() returns.
    virtual void STDMETHODCALLTYPE setReservedFlag(bool) = 0;                             // 90
    /// Reserved.
    /// @return the flag stored by setReservedFlag(); false on a new renderer.
    virtual bool STDMETHODCALLTYPE getReservedFlag() = 0;                                 // 91
    /// Clips to the whole viewport again.
    virtual void STDMETHODCALLTYPE resetClipRect() = 0;                                   // 92
    /// Clips the drawing that follows to a rectangle.
    /// @param rect the rectangle in window pixels, y down
    virtual void STDMETHODCALLTYPE setClipRect(const RECT* rect) = 0;                     // 93
    /// Whether polyLine() also records its points into the graphics path, for hit tests between frames.
    /// @param record true to record
    virtual void STDMETHODCALLTYPE setRecordGraphicsPath(bool record) = 0;                // 94
    /// The renderer's graphics path, with a reference for the caller; beginRendering() clears it.
    /// @param out receives the path
    /// @return S_OK; E_POINTER when out is null.
    virtual HRESULT STDMETHODCALLTYPE getGraphicsPath(IKelGraphicsPath2** out) = 0;       // 95
    /// The graphics path object's primary face (its host-control face, not the pointer its QueryInterface gives
    /// for IUnknown), with a reference for the caller.
    /// @return the face.
    virtual IUnknown* STDMETHODCALLTYPE getGraphicsPathObject() = 0;                      // 96
    /// Whether a window that reached beyond the desktop under a software renderer has moved since (the answer
    /// is given once); the host then makes the context again.
    /// @return true when it moved.
    virtual bool STDMETHODCALLTYPE hasWindowMoved() = 0;                                  // 97
    /// A filled polygon of any shape (concave, self-crossing), tessellated, with the fill colour. The
    /// tessellation may be kept in a display list and replayed.
    /// @param points the vertices in viewport pixels
    /// @param count how many
    /// @param listId the host's display-list ID: -1 (or a null pointer) draws without keeping; 0, or a value
    /// that is no display list of the context, builds a new list and stores its ID here; a list made before is
    /// replayed
    /// @return KEL_OK, always.
    virtual int STDMETHODCALLTYPE tessellatedPolygon(const POINT* points, int count, int* listId) = 0; // 98
    /// A segment of a ring (a doughnut slice) between two ellipses.
    /// @param innerX1,innerY1,innerX2,innerY2 the inner ellipse's bounding box
    /// @param outerX1,outerY1,outerX2,outerY2 the outer ellipse's bounding box
    /// @param startAngle the start angle, radians, counter-clockwise from the x axis
    /// @param sweepAngle the angle swept, radians
    /// @param outline true to outline with the pen
    /// @param fill true to fill with the fill colour
    /// @return KEL_OK, always.
    virtual int STDMETHODCALLTYPE ringSegment(float innerX1, float innerY1, float innerX2, float innerY2,
                                              float outerX1, float outerY1, float outerX2, float outerY2,
                                              float startAngle, float sweepAngle, bool outline, bool fill) = 0; // 99
    /// A pie slice of the ellipse in a bounding box.
    /// @param x1,y1 one corner of the bounding box
    /// @param x2,y2 the opposite corner
    /// @param startAngle the start angle, radians, counter-clockwise from the x axis
    /// @param sweepAngle the angle swept, radians; a full turn draws the whole ellipse
    /// @param outline true to outline with the pen
    /// @param fill true to fill with the fill colour
    /// @return KEL_OK, always.
    virtual int STDMETHODCALLTYPE pie(float x1, float y1, float x2, float y2, float startAngle, float sweepAngle,
                                      bool outline, bool fill) = 0;                       // 100
    /// Makes an offscreen surface: a picture drawn once between beginSurface() and endSurface() and then drawn
    /// back as a texture in later frames.
    /// @param outId receives the surface's ID
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE createSurface(int* outId) = 0;                          // 101
    /// Deletes an offscreen surface and its textures.
    /// @param id the surface's ID
    /// @return KEL_OK; KEL_UNKNOWN_ID for an ID that is not registered.
    virtual int STDMETHODCALLTYPE deleteSurface(int id) = 0;                              // 102
    /// Starts drawing into a surface: the drawing that follows goes to an offscreen buffer of the rectangle's
    /// size until endSurface().
    /// @param id the surface's ID
    /// @param left,top,right,bottom the area, in viewport pixels, that the surface stands for
    /// @return KEL_OK; KEL_UNKNOWN_ID for an ID not registered or a negative size.
    virtual int STDMETHODCALLTYPE beginSurface(int id, float left, float top, float right, float bottom) = 0; // 103
    /// Ends drawing into a surface and keeps what was drawn as its texture.
    /// @param id the surface's ID
    /// @return KEL_OK; KEL_UNKNOWN_ID for an ID not registered; KEL_FAILED when beginSurface() was never called
    /// for it.
    virtual int STDMETHODCALLTYPE endSurface(int id) = 0;                                 // 104
    /// Draws a surface's picture into a rectangle of the frame.
    /// @param id the surface's ID
    /// @param left,top,right,bottom the rectangle in viewport pixels
    /// @return KEL_OK drawn; KEL_FAILED not usable or never drawn; KEL_UNKNOWN_ID for an ID not registered.
    virtual int STDMETHODCALLTYPE drawSurface(int id, float left, float top, float right, float bottom) = 0; // 105
    /// Whether a surface holds a usable picture.
    /// @param id the surface's ID
    /// @return true when it can be drawn.
    virtual bool STDMETHODCALLTYPE isSurfaceValid(int id) = 0;                            // 106
    /// Reserved.
    /// @param out receives true
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE reserved107(int, bool* out) = 0;                    // 107
    /// Caches a font under a new ID taken from the module's own counter (never the host's environment).
    /// @param outId receives the new ID
    /// @param desc the description
    /// @param isPointFont true when lfHeight is in tenths of a point (cachePointFont()), false for cacheFont()
    /// @param unused ignored
    /// @return what cachePointFont() or cacheFont() answers.
    virtual int STDMETHODCALLTYPE cacheFontWithNewId(int* outId, const LOGFONTA* desc, bool isPointFont,
                                                     int unused) = 0;                     // 108
    /// A new identifier: from the host's environment (IIdAllocator, given with ControlSetEnvironment) when it
    /// has one, else from the module's counter (500, 501, ... for the whole process).
    /// @param outId receives the identifier
    /// @return S_OK, always.
    virtual HRESULT STDMETHODCALLTYPE allocateId(int* outId) = 0;                         // 109
    /// Whether offscreen surfaces can be used here; the first call probes for offscreen buffers, later calls
    /// answer from memory.
    /// @param out receives the answer
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE supportsOffscreenSurfaces(bool* out) = 0;           // 110
};
/// The second generation, a leading part of IRenderer3's table.
typedef IRenderer3 IRenderer2;
/// The first generation, a leading part of IRenderer3's table.
typedef IRenderer3 IRenderer;

/// The renderer's table of five font names. QueryInterface does not hand this face out.
struct IRenderFontName : IUnknown {
    /// Copies a name out.
    /// @param index 0 to 4
    /// @param out receives the name, at most 31 characters and the terminator (room for 32)
    /// @return S_OK for a name, 1 for an empty one; E_INVALIDARG for an index above 4.
    virtual HRESULT getFontName(unsigned index, char* out) = 0;        // 3; out has room for 32 chars
    /// Stores a name; a name of 32 characters or more leaves the index empty.
    /// @param index 0 to 4
    /// @param name the name
    /// @return S_OK; E_INVALIDARG for an index above 4.
    virtual HRESULT setFontName(unsigned index, const char* name) = 0; // 4
};

/// Why the renderer refuses its frames (KelRendererObject::errors).
struct IHardwareRendererErrorCodes : IUnknown {
    /// The refusal in force; a new context (initializeContext()) clears both.
    /// @return KEL_ERROR_NONE; KEL_ERROR_VIDEO_MEMORY_EXCEEDED (first, when both hold);
    /// KEL_ERROR_SLOW_FRAME.
    virtual int getErrorCode() = 0; // 3
};

/// The renderer's switches, the KEL_FEATURE_ values (KelRendererObject::features).
struct IRenderFeatures : IUnknown {
    /// Whether a feature is on.
    /// @param feature a KEL_FEATURE_ value
    /// @return its state; false for KEL_FEATURE_AVOID_RECT_SORTED and for unknown numbers.
    virtual bool isFeatureEnabled(int feature) = 0;          // 3
    /// Switches a feature; unknown numbers are ignored. KEL_FEATURE_GDI_FONT_RENDERING also
    /// switches the current glyph-texture font.
    /// @param feature a KEL_FEATURE_ value
    /// @param enable non-zero for on
    virtual void setFeatureEnabled(int feature, int enable) = 0; // 4
};
