#include "KelGlState.h"

#include "kelwin/kelwin.h"

#include <GL/gl.h>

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

TrackedFlags& flags()
{
    HGLRC current = wglGetCurrentContext();
    if (t_flags.context != current || current == nullptr) {
        t_flags.context = current;
        t_flags.lineSmooth = glIsEnabled(GL_LINE_SMOOTH) == GL_TRUE;
        t_flags.lineStipple = glIsEnabled(GL_LINE_STIPPLE) == GL_TRUE;
        t_flags.blend = glIsEnabled(GL_BLEND) == GL_TRUE;
        GLint source = 0, destination = 0;
        glGetIntegerv(GL_BLEND_SRC, &source);
        glGetIntegerv(GL_BLEND_DST, &destination);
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

} // namespace kelgl
