// glFinish and glFlush as a program linked against the layer reaches them: the driver's own
// call, then the drawing of a bitmap target that is current reaches the bitmap's bits. Win32's
// software OpenGL draws straight into a DIB section's memory, so a host may read the bits for an
// export or a print preview as soon as the drawing is finished, before letting the context go.
// Here the drawing lives in an EGL surface, and each of these calls with a bitmap target current
// reads the whole of it back; with a window or pbuffer current they cost one check.
#include "kelwin/export.h"
#include "wgl_internal.h"

#include <EGL/egl.h>
#include <dlfcn.h>

namespace {

using GlCall = void (*)();

// The driver's entry point: EGL answers core GL names too, and no name there leads back here.
GlCall driverCall(const char* name, GlCall own)
{
    auto call = reinterpret_cast<GlCall>(eglGetProcAddress(name));
    if (call == nullptr || call == own)
        call = reinterpret_cast<GlCall>(dlsym(RTLD_NEXT, name));
    return call == own ? nullptr : call;
}

} // namespace

extern "C" KELWIN_API void glFinish();
extern "C" KELWIN_API void glFlush();

void glFinish()
{
    static const GlCall driver = driverCall("glFinish", &glFinish);
    if (driver != nullptr)
        driver();
    kelwin::syncCurrentBitmap();
}

void glFlush()
{
    static const GlCall driver = driverCall("glFlush", &glFlush);
    if (driver != nullptr)
        driver();
    kelwin::syncCurrentBitmap();
}
