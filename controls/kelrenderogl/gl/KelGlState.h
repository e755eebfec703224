// The one place that asks GL for state. Three kinds of answers are given here:
//
// - State that only the module's own drawing changes, tracked per context and thread instead of
//   asked of the driver at each call (a query makes the driver hand over its queued vertices
//   first). What is known is read from GL once: after forgetTrackedFlags() (at the start of each
//   frame, since the host may set GL state of its own between frames, and after a display list
//   compiled, since what it switched went into the list only) and whenever another context is
//   current.
// - Answers of the driver that cannot change for a context (its buffers' bits, its limits):
//   read once per context, when first asked.
// - State that the host may change between any two of its calls, also inside a frame (render
//   mode for feedback and selection, its own matrices, capabilities, polygon and depth modes):
//   read when asked.
//
// A target's view (viewport, scissor, clear colour) is recorded by the render context
// (KelRenderContext.h), which reads it here when it is not known.
#pragma once

#include "kelwin/kelwin.h"

#include <GL/gl.h>

#include <initializer_list>

struct KelViewRecord;

namespace kelgl {

// GL_LINE_SMOOTH and GL_LINE_STIPPLE as the module last set them in the current context. The
// module changes these flags only through setLineSmooth and setLineStipple.
bool lineSmoothEnabled();
void setLineSmooth(bool on);
bool lineStippleEnabled();
void setLineStipple(bool on);

// GL_BLEND, and whether the blend function is the module's own (source alpha, one minus source
// alpha), in the current context. The module sets blending for good only when it makes a context
// (the module's own, on); everything else that changes it puts it back before its call returns.
bool blendEnabled();
bool ownBlendFunction();

// The flags are read again: the host may have set them (between frames), or a display list took
// the module's changes.
void forgetTrackedFlags();
// The current context is going, or has gone: a context made later may get its handle.
void forgetContext();

// What the current context's driver answers once and for all.
struct ContextLimits {
    int auxBuffers = 0;
    int depthBits = 0;
    int stencilBits = 0;
    int maxClipPlanes = 0;
    int maxModelViewStackDepth = 0;
    int maxViewportDims[2] = {0, 0};
    int maxTextureSize = 0;
};
const ContextLimits& contextLimits();

// The thread's current device context and GL context.
HDC currentDC();
HGLRC currentContext();

// The parts of a target's view that are not known, read from the current context.
void readView(KelViewRecord* view);

// Asked when needed: the host may have changed these since the module's last call.
bool renderModeIsRender();
// GL_MODELVIEW_MATRIX or GL_PROJECTION_MATRIX.
void matrix(GLenum which, double m[16]);
int modelViewStackDepth();
bool anyEnabled(std::initializer_list<GLenum> caps);
bool clipPlaneEnabled();
// Both faces of polygons filled.
bool polygonsFilled();
// The depth test off, and the depth function, clear value and range those of a new context.
bool depthAsMade();

// Clears the error flag that a call known to fail (or to be refused inside a primitive) may
// have left, so that it does not surface in an unrelated error check later.
void dropError();

} // namespace kelgl
