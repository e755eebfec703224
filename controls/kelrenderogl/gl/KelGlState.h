// GL state that only the module's own drawing changes, tracked per context and thread instead
// of asked of the driver at each call (a query makes the driver hand over its queued vertices
// first). What is known is read from GL once: after forgetTrackedFlags() (at the start of each
// frame, since the host may set GL state of its own between frames, and after a display list
// compiled, since what it switched went into the list only) and whenever another context is
// current.
#pragma once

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

void forgetTrackedFlags();

} // namespace kelgl
