// What the 3D face asks of the renderer it lives in, and all it asks: the renderer owns the
// context, the 2D drawing that may be waiting, the viewport and target, the colours and the
// fonts; the 3D face owns its scene (its mode, retained objects, snapshots and text queue).
#pragma once

#include "kelwin/types.h"

class CTextureFont;

class KelSceneHost {
public:
    // The ID the renderer's log records carry, which the 3D face's records carry too.
    virtual int sceneRendererId() = 0;
    // Draws what waits in the renderer's draw queue (its barrier), then makes the renderer's
    // context current: the prologue of the 3D operations. False when the context could not be
    // made current.
    virtual bool enterScene() = 0;
    // The draw queue's barrier: draws what waits, leaving the current context as it is.
    virtual void drawWaiting2D() = 0;
    // The viewport in host pixels; any output may be null.
    virtual void sceneViewport(int* x, int* y, int* width, int* height) = 0;
    // The viewport in GL window coordinates, as the renderer's context holds it (the context is
    // current).
    virtual void sceneGlViewport(int out[4]) = 0;
    // The rectangle of the current target in host pixels; false for a target without one.
    virtual bool sceneTargetRect(RECT* out) = 0;
    // The renderer's colour setters. With keepRendererPen the pen goes only into GL (the display
    // list being compiled): the renderer's own pen stays as it was.
    virtual int setSceneColor(BYTE r, BYTE g, BYTE b, BYTE a) = 0;
    virtual int setSceneFillColor(BYTE r, BYTE g, BYTE b, BYTE a) = 0;
    virtual int setScenePen(BYTE r, BYTE g, BYTE b, BYTE a, BYTE width, int lineType, bool keepRendererPen) = 0;
    // Whether faster calls for the same picture may be taken: not when the designed sequence is
    // asked for, nor in GL feedback or selection mode, where the vertices are what the caller sees.
    virtual bool sceneFastPaths() = 0;
    // The smoothing property, which the 3D lines follow as the 2D ones do.
    virtual bool sceneLineSmoothing() = 0;
    // Feature 68: surface markers drawn before the surface (lit) or after it (unlit).
    virtual bool surfaceMarkersFirst() = 0;
    // The host's own code has run with the context current (a colour map asked for colours):
    // what the renderer knew of the context's state is read again when next needed.
    virtual void hostHadTheContext() = 0;
    // The current font when it is a glyph-texture font that can draw, else null.
    virtual CTextureFont* sceneGlyphFont() = 0;

protected:
    ~KelSceneHost() = default;
};
