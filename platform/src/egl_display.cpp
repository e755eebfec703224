// One EGL display per process: on the X server the layer's windows are on when there is one,
// else on Mesa's surfaceless platform. Either way the layer's own drawables are EGL pbuffer
// surfaces of one config; on X11 that config also serves the windows' surfaces.
#include "egl_display.h"

#include "screen.h"

#include <EGL/eglext.h>

namespace kelwin {

namespace {

// Both members are filled together, and only after a config has been found, so a display of
// EGL_NO_DISPLAY is the one test for failure.
struct ProcessDisplay {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
};

// Every pixel format the layer offers is RGBA 8888 with depth 24 and stencil 8: Mesa has no
// 32-bit depth buffer, as many real drivers have none.
ProcessDisplay initialise(EGLDisplay display, EGLint surfaceTypes)
{
    ProcessDisplay result;
    // The order matters: eglInitialize must succeed before a config can be chosen on the display.
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return result;
    if (!eglBindAPI(EGL_OPENGL_API))
        return result;
    // The sizes are minimums, while surfaceTypes is a mask whose bits must all be supported:
    // asking for pbuffer and window together rules out a config that serves only one of them.
    const EGLint attributes[] = {EGL_SURFACE_TYPE, surfaceTypes, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                 EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                 EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches and then reports a count of 0, so the
    // count is tested apart from the result.
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1)
        return result;
    result.display = display;
    result.config = config;
    return result;
}

ProcessDisplay openDisplay()
{
    if (void* connection = screenConnection()) {
        EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, connection, nullptr);
        const ProcessDisplay onScreen = initialise(display, EGL_PBUFFER_BIT | EGL_WINDOW_BIT);
        if (onScreen.display != EGL_NO_DISPLAY)
            return onScreen;
        // initialise can fail after eglInitialize has worked, when no config fits. The display is
        // then still initialised and is ended here before the surfaceless one is opened.
        if (display != EGL_NO_DISPLAY)
            eglTerminate(display);
        giveUpScreen("EGL has no config for windows on the X display");
    }
    // This entry point belongs to an EGL extension, so it is looked up at run time. Without it the
    // empty result stands for no display.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
        return {};
    // The surfaceless platform has no windows, so only pbuffer support is asked of its config.
    return initialise(getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr), EGL_PBUFFER_BIT);
}

const ProcessDisplay& processDisplay()
{
    // The first caller opens the display and other threads wait for it. A failure is kept as well,
    // so it is not tried again.
    static const ProcessDisplay display = openDisplay();
    return display;
}

template <typename T>
void load(T& slot, const char* name, bool& complete)
{
    slot = reinterpret_cast<T>(eglGetProcAddress(name));
    // One missing entry point makes complete false for good, while the remaining ones are still
    // looked up.
    complete = complete && slot != nullptr;
}

GlFunctions loadGlFunctions()
{
    GlFunctions f;
    bool complete = true;
    load(f.genFramebuffers, "glGenFramebuffers", complete);
    load(f.deleteFramebuffers, "glDeleteFramebuffers", complete);
    load(f.bindFramebuffer, "glBindFramebuffer", complete);
    load(f.framebufferRenderbuffer, "glFramebufferRenderbuffer", complete);
    load(f.framebufferTexture2D, "glFramebufferTexture2D", complete);
    load(f.checkFramebufferStatus, "glCheckFramebufferStatus", complete);
    load(f.genRenderbuffers, "glGenRenderbuffers", complete);
    load(f.deleteRenderbuffers, "glDeleteRenderbuffers", complete);
    load(f.bindRenderbuffer, "glBindRenderbuffer", complete);
    load(f.renderbufferStorage, "glRenderbufferStorage", complete);
    load(f.blitFramebuffer, "glBlitFramebuffer", complete);
    load(f.bindBuffer, "glBindBuffer", complete);
    load(f.genBuffers, "glGenBuffers", complete);
    load(f.deleteBuffers, "glDeleteBuffers", complete);
    load(f.bufferData, "glBufferData", complete);
    load(f.mapBuffer, "glMapBuffer", complete);
    load(f.unmapBuffer, "glUnmapBuffer", complete);
    f.complete = complete;
    return f;
}

} // namespace

EGLDisplay eglDisplayForProcess()
{
    return processDisplay().display;
}

EGLConfig eglConfigForProcess()
{
    return processDisplay().config;
}

const GlFunctions& glFunctions()
{
    static const GlFunctions functions = loadGlFunctions();
    return functions;
}

// The binding belongs to the calling thread, so the scope has to end on the thread that began it.
EglBindingScope::EglBindingScope()
    : m_context(eglGetCurrentContext()), m_draw(eglGetCurrentSurface(EGL_DRAW)),
      m_read(eglGetCurrentSurface(EGL_READ))
{
}

EglBindingScope::~EglBindingScope()
{
    EGLDisplay display = eglDisplayForProcess();
    // EGL accepts no context only together with no surfaces, so this case names all three as none.
    if (m_context == EGL_NO_CONTEXT)
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    else
        eglMakeCurrent(display, m_draw, m_read, m_context);
}

} // namespace kelwin
