// What the 2D painters ask of the renderer they draw for, and all they ask: the renderer owns the
// targets and their views, the clip, the frame's mode (2D or 3D, window or surface) and the switch
// between the faster calls and the designed ones; the painters own the line batch, the shapes'
// scratch, the strips of gradient areas and the polygon fills, and draw with the paint record and
// the draw queue they are given.
#pragma once

#include "KelGeometry.h"
#include "KelRenderContext.h"

class KelPainterHost {
public:
    // The ID the renderer's log records carry, which the painters' records carry too.
    virtual int painterRendererId() = 0;
    // Whether faster calls for the same picture may be taken: not when the designed sequence is
    // asked for, nor in GL feedback or selection mode, where the vertices are what the caller sees,
    // nor for a family of them (kelgl::FastPath bits) that this context's driver draws otherwise.
    virtual bool painterFastPaths(unsigned family) = 0;
    // The current target's view record, read from its context where it is not known.
    virtual const KelViewRecord& painterView() = 0;
    // 2D drawing goes straight to the window's own picture: not in 3D mode, not into a surface
    // or a device context the host supplies. Only there may shapes wait in the draw queue.
    virtual bool painterDrawsOnWindow() = 0;
    // The drawing coordinates the viewport shows, widened by a margin in pixels; false where the
    // 2D projection does not hold.
    virtual bool painterDrawingBox(kelgeom::VisibleBox* box, double marginPixels) = 0;
    // Lines within this box need no geometric clipping in the view in force.
    virtual bool painterUnclipped(double left, double top, double right, double bottom) = 0;
    // Where the viewport's host origin lies in GL window coordinates of the drawable (x to the
    // right, rows upward from the bottom).
    virtual void painterViewportOrigin(long long* left, long long* bottom) = 0;
    // The scissor box in force (the clip's, else the viewport's own): false when none is.
    virtual bool painterScissorInForce(int box[4]) = 0;
    // A scissor box of a painter's own, and the one in force again.
    virtual void painterSetScissor(int left, int bottom, int width, int height) = 0;
    virtual void painterRestoreScissor() = 0;
    // Makes the target's context current, as the slots' prologue does, for a painter that
    // draws at once; false when there is none.
    virtual bool painterEnter() = 0;
    // The slots a painter meets from inside a line batch, called as the host calls them (each
    // with its trace and its prologue).
    virtual void painterFinalizeLines() = 0;
    virtual void painterMoveTo(float x, float y, int mode) = 0;

protected:
    ~KelPainterHost() = default;
};
