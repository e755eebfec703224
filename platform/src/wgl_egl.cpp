// WGL rendering contexts over EGL: creation, sharing, making current, SwapBuffers and
// wglGetProcAddress.
//
// A WGL context names no surface; binding it to a DC binds its EGL context to that DC's drawable.
// A bitmap target (a memory or printer DC with a pixel format) gets a drawable of its bitmap's
// size: binding uploads the bitmap's pixels, and letting the context go (or GdiFlush) copies the
// drawing back, so that the bitmap holds the picture as GDI's software OpenGL leaves it.
#include "buffer_region.h"
#include "context_failure.h"
#include "kelwin/diag.h"
#include "kelwin/kernel.h"
#include "drawable.h"
#include "egl_display.h"
#include "live_counts.h"
#include "pbuffer.h"
#include "pixel_format.h"
#include "screen.h"
#include "wgl_extensions.h"
#include "wgl_internal.h"

#include <EGL/eglext.h>

#include <cstring>

namespace kelwin {

namespace {

thread_local DeviceContext* s_currentDc = nullptr;
thread_local Context* s_currentContext = nullptr;

// EGL keeps what it knows of a thread until the thread lets it go. A thread that has used EGL
// here lets it go when it ends, as a Win32 thread's WGL state goes with the thread.
struct EglThreadRelease {
    bool used = false;
    EGLSurface nowhere = EGL_NO_SURFACE;
    ~EglThreadRelease()
    {
        if (s_currentContext != nullptr)
            s_currentContext->owner = std::thread::id();
        if (nowhere != EGL_NO_SURFACE) {
            eglMakeCurrent(eglDisplayForProcess(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroySurface(eglDisplayForProcess(), nowhere);
        }
        if (used)
            eglReleaseThread();
    }
};
thread_local EglThreadRelease t_eglThread;

// Where a current context draws once its DC has gone: one pixel of the thread's own that no one
// reads, so that GL calls go on without errors as they do on Win32. EGL lets a surface be
// current on one thread only, hence one per thread.
EGLSurface nowhere()
{
    if (t_eglThread.nowhere == EGL_NO_SURFACE) {
        const EGLint attributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        t_eglThread.nowhere = eglCreatePbufferSurface(eglDisplayForProcess(), eglConfigForProcess(), attributes);
    }
    return t_eglThread.nowhere;
}

void setCurrentContext(Context* context)
{
    if (s_currentContext != nullptr)
        s_currentContext->owner = std::thread::id();
    s_currentContext = context;
    if (context != nullptr)
        context->owner = std::this_thread::get_id();
}

EGLContext createEglContext(EGLContext shareWith)
{
    t_eglThread.used = true;
    EGLDisplay display = eglDisplayForProcess();
    // The bound API is per thread in EGL; a WGL context is always desktop OpenGL.
    if (display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_API))
        return EGL_NO_CONTEXT;
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                 EGL_NONE};
    return eglCreateContext(display, eglConfigForProcess(), shareWith, attributes);
}

// The drawable a DC draws into, made or refitted to the window's client area or the bitmap.
Drawable* drawableFor(DeviceContext* dc)
{
    switch (dc->kind) {
    case DcKind::Window: {
        Window* window = dc->window;
        if (window->backBuffer == nullptr) {
            Drawable* made = createDrawable(window->width, window->height);
            // Other threads' walks over the windows (wglDeleteContext) read the pointer.
            std::lock_guard<std::recursive_mutex> guard(layerLock());
            window->backBuffer = made;
        }
        return window->backBuffer;
    }
    case DcKind::Memory:
    case DcKind::Printer: {
        const Bitmap* bitmap = dc->bitmap();
        Drawable*& drawable = dc->bitmapDrawable;
        if (drawable != nullptr && (drawable->width != bitmap->width || drawable->height != bitmap->height)) {
            destroyDrawable(drawable);
            drawable = nullptr;
        }
        if (drawable == nullptr)
            drawable = createDrawable(bitmap->width, bitmap->height);
        return drawable;
    }
    case DcKind::Pbuffer: return pbufferDrawable(dc->pbuffer);
    }
    return nullptr;
}

// Presents the back buffer of window, current on the calling thread: the picture is kept as
// the back buffer's presented copy, read back only when someone asks for the window's pixels.
bool presentWindow(Window* window)
{
    Drawable* back = window->backBuffer;
    if (!keepPresented(back))
        return false;
    window->presentedUnread = true;
    if (window->screen == nullptr)
        return true;
    if (!presentOnScreen(window->screen, back->width, back->height)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    return true;
}

void releaseCurrent()
{
    syncCurrentBitmap();
    eglMakeCurrent(eglDisplayForProcess(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    s_currentDc = nullptr;
    setCurrentContext(nullptr);
}

} // namespace

DeviceContext* currentDc()
{
    return s_currentDc;
}

Context* currentContext()
{
    return s_currentContext;
}

void syncCurrentBitmap()
{
    if (s_currentDc != nullptr && s_currentDc->isBitmapTarget()) {
        readDrawable(s_currentDc->bitmap()->view());
        s_currentDc->bitmap()->wrote();
    }
}

void detachDc(DeviceContext* dc)
{
    forgetRegionsOf(dc);
    unbindDc(dc);
}

void unbindDc(DeviceContext* dc)
{
    if (dc != s_currentDc)
        return;
    syncCurrentBitmap();
    eglMakeCurrent(eglDisplayForProcess(), nowhere(), nowhere(), s_currentContext->egl);
    s_currentDc = nullptr;
}

void takePresented(Window* window)
{
    if (!window->presentedUnread)
        return;
    window->presentedUnread = false;
    const PixelView view{reinterpret_cast<BYTE*>(window->image.data()), window->width, window->height,
                         window->width * 4, false};
    readPresented(window->backBuffer, view);
}

bool readPresentedInto(Window* window, const PixelView& to, const PresentedRect& rect)
{
    return window->presentedUnread && readPresented(window->backBuffer, to, rect);
}

void resizeBackBuffer(Window* window)
{
    if (window->backBuffer == nullptr)
        return;
    Drawable* resized = createDrawable(window->width, window->height);
    if (resized == nullptr)
        return;
    if (s_currentDc == window->dc)
        eglMakeCurrent(eglDisplayForProcess(), resized->surface, resized->surface, s_currentContext->egl);
    Drawable* old = window->backBuffer;
    {
        std::lock_guard<std::recursive_mutex> guard(layerLock());
        window->backBuffer = resized;
    }
    destroyDrawable(old);
}

bool bindContext(DeviceContext* dc, Context* context)
{
    syncCurrentBitmap();
    t_eglThread.used = true;
    Drawable* drawable = drawableFor(dc);
    if (drawable == nullptr ||
        !eglMakeCurrent(eglDisplayForProcess(), drawable->surface, drawable->surface, context->egl))
        return false;
    s_currentDc = dc;
    if (context != s_currentContext)
        setCurrentContext(context);
    context->used = true;
    if (dc->kind == DcKind::Window) {
        // Another thread's wglDeleteContext clears the windows' last contexts under the lock.
        std::lock_guard<std::recursive_mutex> guard(layerLock());
        dc->window->lastContext = context;
    }
    if (dc->isBitmapTarget())
        writeDrawable(dc->bitmap()->view());
    return true;
}

} // namespace kelwin

using namespace kelwin;

HGLRC wglCreateContext(HDC handle)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    if (dc == nullptr || dcPixelFormat(dc) == 0) {
        SetLastError(dc == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    EGLContext egl = createEglContext(EGL_NO_CONTEXT);
    noteContextFailure(egl == EGL_NO_CONTEXT ? eglGetError() : EGL_SUCCESS);
    if (egl == EGL_NO_CONTEXT)
        return nullptr;
    auto* context = new Context;
    context->egl = egl;
    context->pixelFormat = dcPixelFormat(dc);
    registry<Context>().insert(context);
    ++liveCounts().glContexts;
    return reinterpret_cast<HGLRC>(context);
}

BOOL wglDeleteContext(HGLRC handle)
{
    Context* context = lookup<Context>(handle);
    if (context == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Another thread draws with it: deleting it would leave that thread a dangling context.
    if (context != s_currentContext && context->owner.load() != std::thread::id()) {
        SetLastError(ERROR_BUSY);
        return FALSE;
    }
    if (context == s_currentContext)
        releaseCurrent();
    {
        // Buffer regions live in the context's own framebuffer objects; they go with it.
        EglBindingScope binding;
        if (eglMakeCurrent(eglDisplayForProcess(), EGL_NO_SURFACE, EGL_NO_SURFACE, context->egl))
            deleteRegionsOf(context);
    }
    registry<Window>().forEach([context](Window* window) {
        if (window->lastContext == context)
            window->lastContext = nullptr;
        // What a window shows outlives the context that holds its presented copy.
        if (window->backBuffer != nullptr && window->backBuffer->presented.context == context->egl) {
            takePresented(window);
            freePresented(window->backBuffer);
        }
    });
    eglDestroyContext(eglDisplayForProcess(), context->egl);
    registry<Context>().erase(context);
    delete context;
    --liveCounts().glContexts;
    return TRUE;
}

BOOL wglMakeCurrent(HDC dcHandle, HGLRC contextHandle)
{
    if (contextHandle == nullptr) {
        releaseCurrent();
        return TRUE;
    }
    DeviceContext* dc = lookup<DeviceContext>(dcHandle);
    Context* context = lookup<Context>(contextHandle);
    if (dc == nullptr || context == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // As on Win32, a context draws only to DCs of the pixel format it was made for, and is
    // current on one thread at a time.
    if (dcPixelFormat(dc) != context->pixelFormat) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    if (context != s_currentContext && context->owner.load() != std::thread::id()) {
        SetLastError(ERROR_BUSY);
        return FALSE;
    }
    if (dc == s_currentDc && context == s_currentContext)
        return TRUE;
    return bindContext(dc, context) ? TRUE : FALSE;
}

HDC wglGetCurrentDC()
{
    return reinterpret_cast<HDC>(s_currentDc);
}

HGLRC wglGetCurrentContext()
{
    return reinterpret_cast<HGLRC>(s_currentContext);
}

BOOL wglShareLists(HGLRC firstHandle, HGLRC secondHandle)
{
    Context* first = lookup<Context>(firstHandle);
    Context* second = lookup<Context>(secondHandle);
    // EGL fixes a context's share group when it is made, so the second context is made again
    // in the first one's group; that is only invisible while it has never been current.
    if (first == nullptr || second == nullptr || first == second || second->used || second->sharedFrom)
        return FALSE;
    EGLContext shared = createEglContext(first->egl);
    if (shared == EGL_NO_CONTEXT)
        return FALSE;
    eglDestroyContext(eglDisplayForProcess(), second->egl);
    second->egl = shared;
    first->sharedFrom = true;
    return TRUE;
}

namespace {
std::atomic<bool> s_pbuffersOffered{true}; // a test may take pbuffers away while others draw
} // namespace

void KelOfferPbuffers(BOOL offered)
{
    s_pbuffersOffered = offered != FALSE;
}

const char* wglGetExtensionsStringARB(HDC)
{
    if (!s_pbuffersOffered)
        return "WGL_ARB_extensions_string WGL_ARB_buffer_region WGL_ARB_pixel_format";
    return "WGL_ARB_extensions_string WGL_ARB_buffer_region WGL_ARB_pbuffer WGL_ARB_pixel_format";
}

PROC wglGetProcAddress(const CHAR* name)
{
    if (name == nullptr)
        return nullptr;
    struct Entry {
        const char* name;
        PROC proc;
    };
    static const Entry kEntries[] = {
        {"wglGetExtensionsStringARB", reinterpret_cast<PROC>(&wglGetExtensionsStringARB)},
        {"wglCreateBufferRegionARB", reinterpret_cast<PROC>(&wglCreateBufferRegionARB)},
        {"wglDeleteBufferRegionARB", reinterpret_cast<PROC>(&wglDeleteBufferRegionARB)},
        {"wglSaveBufferRegionARB", reinterpret_cast<PROC>(&wglSaveBufferRegionARB)},
        {"wglRestoreBufferRegionARB", reinterpret_cast<PROC>(&wglRestoreBufferRegionARB)},
        {"wglChoosePixelFormatARB", reinterpret_cast<PROC>(&wglChoosePixelFormatARB)},
        {"wglGetPixelFormatAttribivARB", reinterpret_cast<PROC>(&wglGetPixelFormatAttribivARB)},
        {"wglGetPixelFormatAttribfvARB", reinterpret_cast<PROC>(&wglGetPixelFormatAttribfvARB)},
        {"wglCreatePbufferARB", reinterpret_cast<PROC>(&wglCreatePbufferARB)},
        {"wglGetPbufferDCARB", reinterpret_cast<PROC>(&wglGetPbufferDCARB)},
        {"wglReleasePbufferDCARB", reinterpret_cast<PROC>(&wglReleasePbufferDCARB)},
        {"wglDestroyPbufferARB", reinterpret_cast<PROC>(&wglDestroyPbufferARB)},
        {"wglQueryPbufferARB", reinterpret_cast<PROC>(&wglQueryPbufferARB)},
    };
    for (const Entry& entry : kEntries)
        if (strcmp(entry.name, name) == 0)
            return entry.proc;
    // Other WGL names are extensions the layer does not have; EGL would hand out a stub for them.
    if (strncmp(name, "wgl", 3) == 0)
        return nullptr;
    return reinterpret_cast<PROC>(eglGetProcAddress(name));
}

BOOL SwapBuffers(HDC handle)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    if (dc == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (dcPixelFormat(dc) == 0) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    if (dc->kind != DcKind::Window) {
        // Single-buffered targets have nothing to swap; a bitmap target's drawing is due in its bits.
        if (dc == s_currentDc)
            syncCurrentBitmap();
        return TRUE;
    }
    Window* window = dc->window;
    if (window->backBuffer == nullptr)
        return TRUE; // nothing has been drawn yet
    if (dc == s_currentDc)
        return presentWindow(window) ? TRUE : FALSE;
    std::unique_lock<std::recursive_mutex> guard(layerLock());
    Context* context = window->lastContext != nullptr ? window->lastContext : s_currentContext;
    guard.unlock();
    if (context == nullptr)
        return FALSE;
    EglBindingScope binding;
    Drawable* back = window->backBuffer;
    if (!eglMakeCurrent(eglDisplayForProcess(), back->surface, back->surface, context->egl))
        return FALSE;
    return presentWindow(window) ? TRUE : FALSE;
}
