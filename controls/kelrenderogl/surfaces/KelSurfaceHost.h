// What the offscreen surfaces and the saved background ask of the renderer they draw for, and
// all they ask: the renderer owns the context and its targets, the draw queue and the view;
// the surfaces own their pictures and the pbuffer they are drawn in, the background its saved
// copy.
#pragma once

#include "kelwin/wgl.h"

class KelSurfaceHost {
public:
    // The ID the renderer's log records carry.
    virtual int surfaceLogId() = 0;
    // The barrier, then the current target's context made current: that context, or null when
    // it could not be made current.
    virtual HGLRC enterSurfaceTarget() = 0;
    // The current target's context current, also where another one is current on its device
    // context; false when it cannot be made current. For releasing what lives in it.
    virtual bool holdTargetContext() = 0;
    // The device context and GL context of the current target.
    virtual HDC surfaceTargetDC() = 0;
    virtual HGLRC surfaceTargetContext() = 0;
    // Draws into a surface at `bounds` (host pixels) until popSurfaceTarget: in the context of
    // `dc` and `context` (the pbuffer's), or with both null in the current target's own.
    virtual void pushSurfaceTarget(const RECT& bounds, HDC dc, HGLRC context) = 0;
    virtual void popSurfaceTarget() = 0;
    // The renderer's viewport in host pixels.
    virtual void surfaceViewport(int* x, int* y, int* width, int* height) = 0;
    // The view of a surface of width x height pixels whose top-left corner is at (left, top) of
    // the host's coordinates: no viewport offset, host coordinates kept.
    virtual void viewSurface(int width, int height, int left, int top) = 0;
    // The viewport the renderer had before the surface, in host pixels, put back.
    virtual void restoreSurfaceViewport(int x, int y, int width, int height) = 0;
    // The renderer's 2D state, set on the current context (a pbuffer context just made).
    virtual void setSurface2DState() = 0;
    // The raster position on the lower-left pixel of the window, for copies of whole buffers.
    virtual void rasterAtWindowCorner() = 0;

protected:
    ~KelSurfaceHost() = default;
};
