// One EGL display per process on Mesa's surfaceless platform: there is no display server, and
// every drawable is an EGL pbuffer surface.
#include "egl_display.h"

#include <EGL/eglext.h>

namespace kelwin {

namespace {

struct ProcessDisplay {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
};

ProcessDisplay openDisplay()
{
    ProcessDisplay result;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
        return result;
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return result;
    if (!eglBindAPI(EGL_OPENGL_API))
        return result;
    // Every pixel format the layer offers is RGBA 8888 with depth 24 and stencil 8: Mesa has no
    // 32-bit depth buffer, as many real drivers have none.
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                 EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                 EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1)
        return result;
    result.display = display;
    result.config = config;
    return result;
}

const ProcessDisplay& processDisplay()
{
    static const ProcessDisplay display = openDisplay();
    return display;
}

template <typename T>
void load(T& slot, const char* name, bool& complete)
{
    slot = reinterpret_cast<T>(eglGetProcAddress(name));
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

EGLContext layerContext()
{
    static const EGLContext context = [] {
        EGLDisplay display = eglDisplayForProcess();
        if (display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_API))
            return EGL_NO_CONTEXT;
        const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                     EGL_NONE};
        return eglCreateContext(display, eglConfigForProcess(), EGL_NO_CONTEXT, attributes);
    }();
    return context;
}

std::mutex& layerContextLock()
{
    static std::mutex lock;
    return lock;
}

const GlFunctions& glFunctions()
{
    static const GlFunctions functions = loadGlFunctions();
    return functions;
}

EglBindingScope::EglBindingScope()
    : m_context(eglGetCurrentContext()), m_draw(eglGetCurrentSurface(EGL_DRAW)),
      m_read(eglGetCurrentSurface(EGL_READ))
{
}

EglBindingScope::~EglBindingScope()
{
    EGLDisplay display = eglDisplayForProcess();
    if (m_context == EGL_NO_CONTEXT)
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    else
        eglMakeCurrent(display, m_draw, m_read, m_context);
}

} // namespace kelwin
