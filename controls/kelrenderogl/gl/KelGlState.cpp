/*
 * Answers questions about GL state for the current context, from thread-local copies where it can
 * and from the driver otherwise. flags() and contextLimits() compare the context handle stored
 * with their copy to the current one and reload the whole copy on a mismatch. The line setters
 * issue the GL call and then write the same copy. Clearing the stored handle is therefore enough
 * to force a reload. The remaining state queries keep nothing here, and readView stores its
 * results in the caller's record.
 */
#include "KelGlState.h"

#include "KelRenderContext.h"

namespace kelgl {

namespace {
struct TrackedFlags {
    HGLRC context = nullptr; // the context the flags were read from; none: not read yet
    bool lineSmooth = false;
    bool lineStipple = false;
    bool blend = false;
    bool ownBlendFunction = false;
};
// Contexts are current per thread; so is what is known of them.
thread_local TrackedFlags t_flags;

struct KnownLimits {
    HGLRC context = nullptr; // none: not read yet
    ContextLimits limits;
};
thread_local KnownLimits t_limits;

void readIntegers(GLenum name, int* out) { glGetIntegerv(name, out); }

bool enabled(GLenum cap) { return glIsEnabled(cap) == GL_TRUE; }

TrackedFlags& flags()
{
    HGLRC current = currentContext();
    // A null handle also marks a copy not yet read, so with no context current the copy never
    // counts as valid and is reloaded at each call.
    if (t_flags.context != current || current == nullptr) {
        t_flags.context = current;
        t_flags.lineSmooth = enabled(GL_LINE_SMOOTH);
        t_flags.lineStipple = enabled(GL_LINE_STIPPLE);
        t_flags.blend = enabled(GL_BLEND);
        int source = 0, destination = 0;
        readIntegers(GL_BLEND_SRC, &source);
        readIntegers(GL_BLEND_DST, &destination);
        t_flags.ownBlendFunction = source == GL_SRC_ALPHA && destination == GL_ONE_MINUS_SRC_ALPHA;
    }
    return t_flags;
}
} // namespace

bool lineSmoothEnabled() { return flags().lineSmooth; }

void setLineSmooth(bool on)
{
    if (on)
        glEnable(GL_LINE_SMOOTH);
    else
        glDisable(GL_LINE_SMOOTH);
    // Comes after the GL call: if flags() has to reload here, it reads the state just set and
    // fills in the other flags before this one is written.
    flags().lineSmooth = on;
}

bool lineStippleEnabled() { return flags().lineStipple; }

void setLineStipple(bool on)
{
    if (on)
        glEnable(GL_LINE_STIPPLE);
    else
        glDisable(GL_LINE_STIPPLE);
    flags().lineStipple = on;
}

bool blendEnabled() { return flags().blend; }

bool ownBlendFunction() { return flags().ownBlendFunction; }

void forgetTrackedFlags() { t_flags.context = nullptr; }

void forgetContext()
{
    t_flags.context = nullptr;
    // Without this a new context with the same handle would match and be given the old one's
    // limits.
    t_limits.context = nullptr;
}

const ContextLimits& contextLimits()
{
    HGLRC current = currentContext();
    if (t_limits.context != current || current == nullptr) {
        t_limits.context = current;
        ContextLimits& l = t_limits.limits;
        readIntegers(GL_AUX_BUFFERS, &l.auxBuffers);
        readIntegers(GL_DEPTH_BITS, &l.depthBits);
        readIntegers(GL_STENCIL_BITS, &l.stencilBits);
        readIntegers(GL_MAX_CLIP_PLANES, &l.maxClipPlanes);
        readIntegers(GL_MAX_MODELVIEW_STACK_DEPTH, &l.maxModelViewStackDepth);
        readIntegers(GL_MAX_VIEWPORT_DIMS, l.maxViewportDims);
        readIntegers(GL_MAX_TEXTURE_SIZE, &l.maxTextureSize);
    }
    return t_limits.limits;
}

HDC currentDC() { return wglGetCurrentDC(); }

HGLRC currentContext() { return wglGetCurrentContext(); }

void readView(KelViewRecord* view)
{
    // Each part has its own flag, so clearing only viewportKnown costs one query and keeps the
    // rest of the record.
    if (!view->viewportKnown) {
        readIntegers(GL_VIEWPORT, view->viewport);
        view->viewportKnown = true;
    }
    if (!view->scissorKnown) {
        readIntegers(GL_SCISSOR_BOX, view->scissor);
        view->scissorKnown = true;
    }
    if (!view->scissorTestKnown) {
        view->scissorTest = enabled(GL_SCISSOR_TEST);
        view->scissorTestKnown = true;
    }
    if (!view->clearColorKnown) {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, view->clearColor);
        view->clearColorKnown = true;
    }
}

bool renderModeIsRender()
{
    // Stays GL_RENDER if GL refuses the query, as it does between glBegin and glEnd; the answer is
    // then true.
    int mode = GL_RENDER;
    readIntegers(GL_RENDER_MODE, &mode);
    return mode == GL_RENDER;
}

void matrix(GLenum which, double m[16]) { glGetDoublev(which, m); }

int modelViewStackDepth()
{
    int depth = 0;
    readIntegers(GL_MODELVIEW_STACK_DEPTH, &depth);
    return depth;
}

bool anyEnabled(std::initializer_list<GLenum> caps)
{
    for (GLenum cap : caps)
        if (enabled(cap))
            return true;
    return false;
}

bool clipPlaneEnabled()
{
    // Plane names are consecutive: a limit of 6 tests GL_CLIP_PLANE0 to GL_CLIP_PLANE5. The limit
    // comes from the per-context copy, the enables from the driver.
    const int planes = contextLimits().maxClipPlanes;
    for (int i = 0; i < planes; ++i)
        if (enabled(GLenum(GL_CLIP_PLANE0 + i)))
            return true;
    return false;
}

bool polygonsFilled()
{
    // The one query writes two values, front and back, so both elements are needed.
    int modes[2] = {0, 0};
    readIntegers(GL_POLYGON_MODE, modes);
    return modes[0] == GL_FILL && modes[1] == GL_FILL;
}

bool depthAsMade()
{
    int function = 0;
    float clearDepth = 0.0f, range[2] = {0.0f, 0.0f};
    readIntegers(GL_DEPTH_FUNC, &function);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    glGetFloatv(GL_DEPTH_RANGE, range);
    return function == GL_LESS && clearDepth == 1.0f && range[0] == 0.0f && range[1] == 1.0f &&
           !enabled(GL_DEPTH_TEST);
}

void dropError() { glGetError(); }

} // namespace kelgl
