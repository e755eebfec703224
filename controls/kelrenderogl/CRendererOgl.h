// The OpenGL renderer: the one object the module creates for a host.
//
// Its faces, in the order they lie in the object: the renderer (IRenderer3 and the font-name
// table, from CRenderer), the host-control face (CUserCtrlObject, the object's identity), the
// 3D face (CRenderer3D), the error-code face and the feature face, then the scene host through
// which the 3D face asks for what it needs of the renderer (KelSceneHost), the surface host,
// the same for the offscreen surfaces and the saved background (KelSurfaceHost), the painter
// host, the same for the 2D painters (KelPainterHost), and the text host, the same for the fonts
// and text (KelTextHost). All faces share one identity and one reference count. The class is one
// by contract; its operations live in one source file per concern (kelrenderogl_<concern>.cpp);
// the parts (3d/, surfaces/, draw/, text/) own their state and see the class only through their
// host interfaces.
#pragma once

#include "CRenderer.h"
#include "CRenderer3D.h"
#include "CUserCtrlObject.h"
#include "KelDrawQueue.h"
#include "KelFontCache.h"
#include "KelFastPathProbe.h"
#include "KelGeometry.h"
#include "KelBackground.h"
#include "KelImages.h"
#include "KelPainter2D.h"
#include "KelRenderContext.h"
#include "KelSurfaceHost.h"
#include "KelSurfaces.h"
#include "KelTextBatch.h"
#include "KelTextHost.h"
#include "KelTextPart.h"
#include "kelwin/kelwin.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CRendererOgl : public CRenderer,
                     public CUserCtrlObject,
                     public CRenderer3D,
                     public IHardwareRendererErrorCodes,
                     public IRenderFeatures,
                     public KelSceneHost,
                     public KelSurfaceHost,
                     protected KelPaintRecord,
                     public KelPainterHost,
                     public KelTextHost {
public:
    CRendererOgl();
    ~CRendererOgl() override;

    // The designed GL call sequence instead of the faster calls that give the same pixels (for
    // tests that compare both; not part of any interface). In GL feedback or selection mode the
    // designed sequence is always drawn, since there the vertices are what the caller sees.
    void setDesignedCallSequence(bool on) { m_designedCalls = on; }
    // Concave polygons filled by their spans where the view allows, rather than through the
    // stencil (off for the tests that hold the two side by side).
    void setSpanFills(bool on) { m_painter.setSpanFills(on); }
    // The fast path families (kelgl::FastPath) the probe of this context's driver switched off,
    // once one of them was used.
    unsigned fastPathsOff() const { return m_fastPathsOff; }
    bool fastPathsProbed() const { return m_fastPathsProbed; }
    // What probing the driver cost this context (0 where an earlier context's answer held).
    double fastPathProbeSeconds() const { return m_fastPathProbeSeconds; }

    // Identity and lifetime (kelrenderogl_object.cpp)
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    void STDMETHODCALLTYPE destroy() override;
    int getErrorCode() override;
    bool isFeatureEnabled(int feature) override;
    void setFeatureEnabled(int feature, int enable) override;

    // Fixed answers and stored values (kelrenderogl_object.cpp)
    int STDMETHODCALLTYPE getRendererType() override { return 1; }
    const char* STDMETHODCALLTYPE getRendererName() override { return "OpenGL"; }
    HWND STDMETHODCALLTYPE getWindow() override { return m_target.window; }
    int STDMETHODCALLTYPE clear() override;
    int STDMETHODCALLTYPE reserved16(int, int) override { return 2; }
    int STDMETHODCALLTYPE reserved17(int, int) override { return 2; }
    int STDMETHODCALLTYPE reserved48(int, int, int, int, int) override { return 0; }
    void STDMETHODCALLTYPE reserved66(int) override {}
    HRESULT STDMETHODCALLTYPE reserved107(int, bool* out) override;
    int STDMETHODCALLTYPE getDeviceCaps(int index) override;
    void STDMETHODCALLTYPE getViewport(int* x, int* y, int* width, int* height) override;
    void STDMETHODCALLTYPE setRendererId(int id) override { m_rendererId = id; }
    int STDMETHODCALLTYPE getRendererId() override { return m_rendererId; }
    void STDMETHODCALLTYPE setReservedPair(float a, float b) override;
    void STDMETHODCALLTYPE setPrintScale(float x, float y) override;
    void STDMETHODCALLTYPE setReservedValueA(int value) override { m_reservedA = value; }
    int STDMETHODCALLTYPE getReservedValueA() override { return m_reservedA; }
    void STDMETHODCALLTYPE setReservedValueB(int value) override { m_reservedB = value; }
    int STDMETHODCALLTYPE getReservedValueB() override { return m_reservedB; }
    void STDMETHODCALLTYPE setReservedValueC(int value) override { m_reservedC = value; }
    int STDMETHODCALLTYPE getReservedValueC() override { return m_reservedC; }
    void STDMETHODCALLTYPE setReservedFlag(bool value) override { m_reservedFlag = value; }
    bool STDMETHODCALLTYPE getReservedFlag() override { return m_reservedFlag; }
    void onPropertyChanged(int key, int value) override;
    int STDMETHODCALLTYPE setLogMask(int mask) override;

    // Rendering context (kelrenderogl_context.cpp)
    const char* STDMETHODCALLTYPE getVersion() override;
    int STDMETHODCALLTYPE initializeContext() override;
    int STDMETHODCALLTYPE initialize(HWND window) override;

    // Frame cycle, viewport and clipping (kelrenderogl_frame.cpp)
    int STDMETHODCALLTYPE resize(int width, int height) override;
    int STDMETHODCALLTYPE beginRendering(int unused) override;
    int STDMETHODCALLTYPE endRendering(bool showStatistics) override;
    int STDMETHODCALLTYPE setViewport(int x, int y, int width, int height, int clipX, int clipY, int clipWidth,
                                      int clipHeight) override;
    void STDMETHODCALLTYPE resetClipRect() override;
    void STDMETHODCALLTYPE setClipRect(const RECT* rect) override;
    bool STDMETHODCALLTYPE hasWindowMoved() override;

    // Background save and restore (kelrenderogl_surfacehost.cpp, done by KelBackground)
    int STDMETHODCALLTYPE saveBackground() override;
    int STDMETHODCALLTYPE restoreSavedBackground() override;

    // Printing (kelrenderogl_printing.cpp)
    int STDMETHODCALLTYPE beginPrinting(HDC printerDC, const RECT* rect, int unused) override;
    int STDMETHODCALLTYPE endPrinting() override;
    int STDMETHODCALLTYPE _initializePrinterDC(const HDC* dc) override;

    // Colours and pens (kelrenderogl_slots_draw.cpp, as the 2D drawing slots below; the
    // painters are draw/KelPainter2D.h)
    using CRenderer::setBackColor;
    using CRenderer::setClearColor;
    using CRenderer::setColor;
    using CRenderer::setFillColor;
    using CRenderer::setPen;
    using CRenderer::setTextColor;
    int STDMETHODCALLTYPE setColor(BYTE r, BYTE g, BYTE b, BYTE a) override;
    int STDMETHODCALLTYPE getColor(BYTE* r, BYTE* g, BYTE* b, BYTE* a, int which) override;
    int STDMETHODCALLTYPE setPen(BYTE r, BYTE g, BYTE b, BYTE a, BYTE width, int lineType) override;
    int STDMETHODCALLTYPE setFillColor(BYTE r, BYTE g, BYTE b, BYTE a) override;
    int STDMETHODCALLTYPE setClearColor(BYTE r, BYTE g, BYTE b, BYTE a) override;
    int STDMETHODCALLTYPE setTextColor(BYTE r, BYTE g, BYTE b, BYTE a) override;
    int STDMETHODCALLTYPE setBackColor(BYTE r, BYTE g, BYTE b, BYTE a) override;

    // Lines and polylines
    using CRenderer::lineTo;
    using CRenderer::moveTo;
    int STDMETHODCALLTYPE moveTo(float x, float y, int mode) override;
    int STDMETHODCALLTYPE lineTo(float x, float y, bool last) override;
    int STDMETHODCALLTYPE finalizeLineTos() override;
    int STDMETHODCALLTYPE polyLine(const POINT* points, int count) override;
    int STDMETHODCALLTYPE polyPolyLine(const POINT* points, const int* counts, int numValues) override;

    // Gradient and filled polylines
    int STDMETHODCALLTYPE gradientPolyLine(const POINT* points, int numPoints, const int baseLine[4], int upper,
                                           int lowerLimit, const BYTE upperColor[4], const BYTE lowerColor[4]) override;
    int STDMETHODCALLTYPE filledPolyLines(const POINT* lineA, int countA, const POINT* lineB, int countB,
                                          int lowerLimit, int upper, const BYTE colors[16]) override;

    // Rectangles
    int STDMETHODCALLTYPE rectangle(float x, float y, float x2, float y2, bool filled, float cornerRadius) override;
    int STDMETHODCALLTYPE filledRectangle(float x, float y, float x2, float y2) override;
    int STDMETHODCALLTYPE gradientRectangle(float x, float y, float x2, float y2, const BYTE colors[16]) override;

    // Polygons and tessellation
    int STDMETHODCALLTYPE polyPolygon(const POINT* points, const int* counts, int numValues) override;
    int STDMETHODCALLTYPE polygon(const POINT* points, int numPoints, bool fill, bool special) override;
    int STDMETHODCALLTYPE tessellatedPolygon(const POINT* points, int count, int* listId) override;

    // Ellipses, arcs and curves (kelrenderogl_slots_draw.cpp)
    int STDMETHODCALLTYPE ellipse(float x1, float y1, float x2, float y2, bool filled) override;
    int STDMETHODCALLTYPE arc(float x1, float y1, float x2, float y2, float xStart, float yStart, float xEnd,
                              float yEnd) override;
    int STDMETHODCALLTYPE bezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                                 float y3) override;
    int STDMETHODCALLTYPE ringSegment(float innerX1, float innerY1, float innerX2, float innerY2, float outerX1,
                                      float outerY1, float outerX2, float outerY2, float startAngle, float sweepAngle,
                                      bool outline, bool fill) override;
    int STDMETHODCALLTYPE pie(float x1, float y1, float x2, float y2, float startAngle, float sweepAngle, bool outline,
                              bool fill) override;

    // Fonts and text (kelrenderogl_texthost.cpp, done by KelFontCache and KelTextPart)
    int STDMETHODCALLTYPE setFont(int id, const LOGFONTA* desc, int hint) override;
    int STDMETHODCALLTYPE setFont(int height, int width, int hint, const char* face) override;
    int STDMETHODCALLTYPE setPointFont(int id, const LOGFONTA* desc, int unused) override;
    int STDMETHODCALLTYPE enableSysInfoCheck(bool enable) override;
    int STDMETHODCALLTYPE cacheFont(int id, LOGFONTA* desc) override;
    int STDMETHODCALLTYPE cachePointFont(int id, const LOGFONTA* desc) override;
    int STDMETHODCALLTYPE activateFont(int id, int hint) override;
    int STDMETHODCALLTYPE deleteFont(int id) override;
    int STDMETHODCALLTYPE text(float x, float y, const WCHAR* s, int len, bool transparent, unsigned align) override;
    int STDMETHODCALLTYPE text(float x, float y, const char* s, int len, bool transparent, unsigned align) override;
    int STDMETHODCALLTYPE getTextExtent(const WCHAR* s, int len, int* width, int* height, unsigned align) override;
    int STDMETHODCALLTYPE getTextExtent(const char* s, int len, int* width, int* height, unsigned align) override;

    // Images (kelrenderogl_surfacehost.cpp, drawn by KelImages)
    int STDMETHODCALLTYPE drawImage(const char* fileName, int x, int y) override;

    // Offscreen surfaces (kelrenderogl_surfacehost.cpp, done by KelSurfaces)
    int STDMETHODCALLTYPE createSurface(int* outId) override;
    int STDMETHODCALLTYPE deleteSurface(int id) override;
    int STDMETHODCALLTYPE beginSurface(int id, float left, float top, float right, float bottom) override;
    int STDMETHODCALLTYPE endSurface(int id) override;
    int STDMETHODCALLTYPE drawSurface(int id, float left, float top, float right, float bottom) override;
    bool STDMETHODCALLTYPE isSurfaceValid(int id) override;
    HRESULT STDMETHODCALLTYPE supportsOffscreenSurfaces(bool* out) override;

    // 3D primitives and boxes, drawn by the 3D face (kelrenderogl3d_primitives.cpp)
    int drawQuads3D(const Point3F* points, const DWORD* fillColors, const DWORD* edgeColors, int count) override
    {
        return CRenderer3D::drawQuads3D(points, fillColors, edgeColors, count);
    }
    int drawBox3D(float x, float y, float z, float ax, float ay, float az, float sx, float sy, float sz, DWORD first,
                  DWORD second, DWORD edge, bool drawEdges, bool drawFaces, float mx, float my, float mz) override
    {
        return CRenderer3D::drawBox3D(x, y, z, ax, ay, az, sx, sy, sz, first, second, edge, drawEdges, drawFaces, mx,
                                      my, mz);
    }

private:
    // What the 2D painters ask of the renderer (kelrenderogl_painterhost.cpp)
    int painterRendererId() override;
    bool painterFastPaths(unsigned family) override;
    bool painterEnter() override;
    const KelViewRecord& painterView() override;
    bool painterDrawsOnWindow() override;
    bool painterDrawingBox(kelgeom::VisibleBox* box, double marginPixels) override;
    bool painterUnclipped(double left, double top, double right, double bottom) override;
    void painterViewportOrigin(long long* left, long long* bottom) override;
    bool painterScissorInForce(int box[4]) override;
    void painterSetScissor(int left, int bottom, int width, int height) override;
    void painterRestoreScissor() override;
    void painterFinalizeLines() override;
    void painterMoveTo(float x, float y, int mode) override;

    // What the 3D face asks of the renderer (kelrenderogl_scenehost.cpp)
    int sceneRendererId() override;
    bool enterScene() override;
    void drawWaiting2D() override;
    void sceneViewport(int* x, int* y, int* width, int* height) override;
    void sceneGlViewport(int out[4]) override;
    bool sceneTargetRect(RECT* out) override;
    int setSceneColor(BYTE r, BYTE g, BYTE b, BYTE a) override;
    int setSceneFillColor(BYTE r, BYTE g, BYTE b, BYTE a) override;
    int setScenePen(BYTE r, BYTE g, BYTE b, BYTE a, BYTE width, int lineType, bool keepRendererPen) override;
    bool sceneLineSmoothing() override;
    bool surfaceMarkersFirst() override;
    bool sceneFastPaths() override;
    void hostHadTheContext() override;
    CTextureFont* sceneGlyphFont() override;
    // What the offscreen surfaces and the saved background ask of the renderer
    // (kelrenderogl_surfacehost.cpp)
    int surfaceLogId() override;
    HGLRC enterSurfaceTarget() override;
    bool holdTargetContext() override;
    HDC surfaceTargetDC() override;
    HGLRC surfaceTargetContext() override;
    void pushSurfaceTarget(const RECT& bounds, HDC dc, HGLRC context) override;
    void popSurfaceTarget() override;
    void surfaceViewport(int* x, int* y, int* width, int* height) override;
    void viewSurface(int width, int height, int left, int top) override;
    void restoreSurfaceViewport(int x, int y, int width, int height) override;
    void setSurface2DState() override;
    void rasterAtWindowCorner() override;
    // What the fonts and text ask of the renderer (kelrenderogl_texthost.cpp)
    int textLogId() override;
    bool enterTextTarget() override;
    void drawWaitingBeforeText() override;
    KelDrawQueue& glyphQueue() override;
    HDC textDC() override;
    HGLRC textContext() override;
    int textTargetMode() override;
    bool textHardwareAccelerated() override;
    const float* textColour() override;
    bool labelsMayWait() override;
    void drawTextBackground(float left, float top, float right, float bottom) override;

    // Context helpers (kelrenderogl_context.cpp)
    int _initializeInternal();
    int _initializeOgl();
    int _findPixelFormat(HDC hdc);
    // 2D drawing on the current context: alpha blending, no depth test or culling, filled polygons.
    static void _set2DState();
    // The prologues of the slots, one for each kind. Slots that only store state have none;
    // those that draw at once but rely on being called inside a frame (they leave the current
    // context as it is) begin with the draw queue's barrier alone.
    // Drawing and state changes that go to GL at once: what waits in the draw queue is drawn,
    // then the target's context is made current.
    bool _enterAfterBarrier()
    {
        m_queue.barrier();
        return _enter();
    }
    // Drawing that may wait in the queue (shapes, labels), and slots that need the context but
    // touch no GL state the queue depends on: only the context is made current.
    bool _enter();
    // Draws into another target until the matching pop; the one in force is kept whole.
    void _pushTarget(const KelRenderTarget& target);
    bool _popTarget();
    bool _isHardwareAccelerated();
    void _releaseContext();
    void _cleanup();
    // Frame helpers (kelrenderogl_frame.cpp)
    int _update();
    int _initializeOrthographicProjection(int width, int height, int originX, int originY);
    int _setViewport(int x, int y, int width, int height, int clipX, int clipY, int clipWidth, int clipHeight,
                     int originX, int originY);
    void _setScissor(int left, int bottom, int width, int height);
    void _restoreViewportScissor();
    void _releaseVramShare();
    void setWindowPos();
    // The slots' own helpers (kelrenderogl_slots_draw.cpp)
    int _setColor(BYTE r, BYTE g, BYTE b, BYTE a, BYTE width, int lineType);
    int _universalRectangle(float x, float y, float x2, float y2, bool filled, float cornerRadius);
    // What the other parts (text, the frame, the GL scopes) ask of the painters.
    void _useFillColor() { m_painter._useFillColor(); }
    void _restoreColor() { m_painter._restoreColor(); }
    void _printErrorIfInMoveTo() { m_painter._printErrorIfInMoveTo(); }
    // Font and text helpers (kelrenderogl_texthost.cpp): every font object goes (printing, the
    // renderer's end), each ID through deleteFont; the text slots' validation and trace.
    void ClearFonts();
    template <typename Char>
    int textTmpl(float x, float y, const Char* s, int len, bool transparent, unsigned align);
    // The GL error check of the slots that draw (KelGlScopes.h)
    class GlErrorCheck;

protected:
    // Identity and the small interfaces
    int m_rendererId = -1;
    float m_printScaleX = 1.0f, m_printScaleY = 1.0f;
    float m_reservedPair[2] = {0.0f, 0.0f};
    int m_reservedA = 0, m_reservedB = 0, m_reservedC = -1;
    bool m_reservedFlag = false;
    bool m_vramBudgetCheck = false;   // feature 45
    bool m_slowFrameCheck = false;    // feature 46
    bool m_feature47 = false;         // feature 47, stored only
    bool m_surfaceMarkersFirst = true; // feature 68
    bool m_vramExceeded = false;
    bool m_slowFrame = false;
    bool m_offscreenSupportKnown = false;
    bool m_offscreenSupported = false;

private:
    // Rendering context: the current target is m_target (CRenderer); those it was pushed over
    // wait here, the innermost last, each with its view record.
    std::vector<KelRenderTarget> m_targetStack;
    // The current target's view, read from its context where it is not known (the context is
    // current). What the module sets goes to GL and the record together.
    const KelViewRecord& _view();
    void _setGlViewport(int x, int y, int width, int height);
    void _setGlScissor(int left, int bottom, int width, int height);
    void _setGlClearColor(float r, float g, float b, float a);
    char* m_vendor = nullptr;
    LONGLONG m_counterFrequency = 0;
    float m_viewScale = 1.0f;

    // Frame cycle, viewport and clipping
    int m_viewportX = 0, m_viewportY = 0, m_viewportWidth = 0, m_viewportHeight = 0;
    LONGLONG m_frameStart = 0;
    PAINTSTRUCT m_paint = {};
    bool m_showStatistics = false; // draw the statistics overlay at the end of this frame
    int m_viewportScissor[4] = {0, 0, 0, 0}; // left, bottom, width, height in GL window rows
    bool m_clipActive = false;
    int m_clipScissor[4] = {0, 0, 0, 0}; // the active clip's box, as m_viewportScissor
    RECT m_budgetRect = {0, 0, 0, 0};
    bool m_offDesktop = false;
    RECT m_offDesktopRect = {0, 0, 0, 0};

    // Every draw that waits (KelDrawQueue.h).
    KelDrawQueue m_queue;
    // The 2D painters, with the line batch, drawing with the paint record into the queue.
    KelPainter2D m_painter{static_cast<KelPainterHost&>(*this), static_cast<KelPaintRecord&>(*this), m_queue};
    // The line batch has issued its glBegin: GL takes no query and no state change until it ends.
    const bool& m_lineBegun = m_painter.lineBegun();

    // The text part (text/), which owns the fonts and reaches the renderer as KelTextHost; the
    // font descriptions it makes objects of are the cache of CRenderer.
    KelFontCache m_fonts{static_cast<KelTextHost&>(*this), m_fontCache};
    KelTextPart m_text{static_cast<KelTextHost&>(*this), m_fonts};

    // Colours and pens: pen, fill and text colours, pen width and smoothing are the paint record
    // (KelPaintRecord, a base); the line type lives only in the GL stipple state.
    BYTE m_backColor[4] = {0, 0, 0, 0};
    BYTE m_clearColor[4] = {0, 0, 0, 0};

    // Faster calls for the same picture (kelrenderogl_painterhost.cpp)
    bool m_designedCalls = false;
    // The one place that chooses between the faster calls (the draw queue's among them) and the
    // designed call sequence for the same commands; `family` (kelgl::FastPath bits) names the
    // faster calls that hold only where this context's driver gives their pixels.
    bool _fastPaths(unsigned family = 0);
    // The families whose pixels this context's driver does not give (KelFastPathProbe.h), asked
    // at the first use of one of them in the context.
    bool m_fastPathsProbed = false;
    unsigned m_fastPathsOff = 0;
    double m_fastPathProbeSeconds = 0.0;
    // False where the driver cannot be probed now (a display list being compiled, no room on
    // the state stacks); then none of the families is taken this time.
    bool _probeFastPaths();
    // The pen draws a pixel the same however often it is drawn: opaque, solid, not smoothed.
    bool _opaqueSolidPen() { return m_painter._opaqueSolidPen(); }

    // The parts of surfaces/, which own their state and reach the renderer as KelSurfaceHost:
    // the offscreen surfaces (while one is drawn its target, m_target.offscreen, is pushed over
    // the window's), the image files and their cache, the saved background.
    KelSurfaces m_surfaces{static_cast<KelSurfaceHost&>(*this)};
    KelImages m_images;
    KelBackground m_background{static_cast<KelSurfaceHost&>(*this)};

    // What the painters ask of the view (kelrenderogl_painterhost.cpp).
    // The drawing coordinates the viewport shows, widened by a margin in pixels (narrowed by a
    // negative one); false where the 2D projection does not hold.
    bool _drawingBox(kelgeom::VisibleBox* box, double marginPixels);
    // Lines with all their vertices in the viewport need no geometric clipping: the rasteriser
    // draws them as they are. Where it clips, llvmpipe also recomputes the unclipped segments
    // drawn along with the clipped ones, rounding them slightly differently; which segments
    // those are depends on the strip around them. Leaving out segments that draw no pixel of
    // their own is known to keep the picture only for strips that need no clipping at all.
    bool _unclipped(double left, double top, double right, double bottom);
};
