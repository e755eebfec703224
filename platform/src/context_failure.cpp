// Why the last OpenGL context of this thread could not be made, in words a user can act on.
#include "context_failure.h"

#include "egl_display.h"
#include "kelwin/diag.h"

#include <string>

namespace {

// Turns the EGL error stored by noteContextFailure into a sentence that KelDescribeContextFailure
// builds on request. Both the error and the text are per thread, so the question must come from
// the thread whose attempt failed.
thread_local EGLint t_lastEglError = EGL_SUCCESS;
thread_local std::string t_description;

const char* eglErrorName(EGLint error)
{
    switch (error) {
    case EGL_SUCCESS: return "EGL_SUCCESS";
    case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
    case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC (out of memory)";
    case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
    case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
    case EGL_BAD_CURRENT_SURFACE: return "EGL_BAD_CURRENT_SURFACE";
    case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH: return "EGL_BAD_MATCH (the driver offers no such context)";
    case EGL_BAD_NATIVE_PIXMAP: return "EGL_BAD_NATIVE_PIXMAP";
    case EGL_BAD_NATIVE_WINDOW: return "EGL_BAD_NATIVE_WINDOW";
    case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
    case EGL_BAD_SURFACE: return "EGL_BAD_SURFACE";
    case EGL_CONTEXT_LOST: return "EGL_CONTEXT_LOST";
    default: return "an unknown EGL error";
    }
}

} // namespace

namespace kelwin {

// Overwrites the previous error; it stays until the next call on this thread, and EGL_SUCCESS
// clears it.
void noteContextFailure(EGLint eglError) { t_lastEglError = eglError; }

} // namespace kelwin

const char* KelDescribeContextFailure()
{
    // A missing display is tested first because it outranks any stored error, which may still be
    // EGL_SUCCESS then.
    if (kelwin::eglDisplayForProcess() == EGL_NO_DISPLAY)
        t_description = "EGL opened no display with desktop OpenGL and an RGBA8 depth-24 stencil-8 pbuffer config "
                        "(is Mesa's EGL, libegl-mesa0, installed? EGL_LOG_LEVEL=debug tells more)";
    else if (t_lastEglError != EGL_SUCCESS)
        t_description = std::string("eglCreateContext failed with ") + eglErrorName(t_lastEglError);
    else
        t_description.clear();
    // The pointer is into this thread's string: the next call on the thread may invalidate it, and
    // thread exit does. With no failure noted it is an empty string, not null.
    return t_description.c_str();
}
