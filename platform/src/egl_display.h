// The process-wide EGL display that serves every WGL context and drawable, and the GL entry
// points beyond OpenGL 1.1 that the layer itself uses.
#pragma once

#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glext.h>

namespace kelwin {

// The Mesa surfaceless display with desktop OpenGL bound, or EGL_NO_DISPLAY when EGL cannot
// give one. It is kept for the life of the process.
EGLDisplay eglDisplayForProcess();
// The one EGL config behind every pixel format, so that any context can draw to any drawable.
EGLConfig eglConfigForProcess();

struct GlFunctions {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;
    PFNGLBINDBUFFERPROC bindBuffer = nullptr;
    PFNGLGENBUFFERSPROC genBuffers = nullptr;
    PFNGLDELETEBUFFERSPROC deleteBuffers = nullptr;
    PFNGLBUFFERDATAPROC bufferData = nullptr;
    PFNGLMAPBUFFERPROC mapBuffer = nullptr;
    PFNGLUNMAPBUFFERPROC unmapBuffer = nullptr;
    bool complete = false;
};
const GlFunctions& glFunctions();

// Remembers the EGL binding of the calling thread and puts it back when it goes out of scope,
// for the layer's own short excursions into another context or surface.
class EglBindingScope {
public:
    EglBindingScope();
    ~EglBindingScope();
    EglBindingScope(const EglBindingScope&) = delete;
    EglBindingScope& operator=(const EglBindingScope&) = delete;

private:
    EGLContext m_context;
    EGLSurface m_draw;
    EGLSurface m_read;
};

} // namespace kelwin
