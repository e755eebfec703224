// Each drawable is an EGL pbuffer surface. Pixels cross between a drawable and memory with
// glReadPixels and a texture blit, inside scopes that put back the GL state they touch.
#include "drawable.h"

#include "egl_display.h"
#include "gl_scopes.h"
#include "live_counts.h"
#include "objects.h"

#include <algorithm>
#include <mutex>

namespace kelwin {

namespace {

// The area a copy between the current drawable (its size as EGL reports it) and `pixels` may
// cover without running past either; false when there is nothing to copy.
bool copyArea(const PixelView& pixels, int& width, int& height)
{
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (surface == EGL_NO_SURFACE || !glFunctions().complete || pixels.bits == nullptr)
        return false;
    EGLDisplay display = eglDisplayForProcess();
    if (!eglQuerySurface(display, surface, EGL_WIDTH, &width) ||
        !eglQuerySurface(display, surface, EGL_HEIGHT, &height))
        return false;
    width = std::min(width, pixels.width);
    height = std::min(height, pixels.height);
    return width >= 1 && height >= 1;
}

// Swaps row y with row height - 1 - y of a tightly packed image, turning GL's bottom-up rows
// into top row first and back.
void flipRows(uint32_t* pixels, int width, int height)
{
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(pixels + static_cast<size_t>(y) * width, pixels + static_cast<size_t>(y + 1) * width,
                         pixels + static_cast<size_t>(height - 1 - y) * width);
}

} // namespace

Drawable* createDrawable(int width, int height)
{
    EGLDisplay display = eglDisplayForProcess();
    if (display == EGL_NO_DISPLAY)
        return nullptr;
    const EGLint attributes[] = {EGL_WIDTH, std::max(width, 1), EGL_HEIGHT, std::max(height, 1), EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, eglConfigForProcess(), attributes);
    if (surface == EGL_NO_SURFACE)
        return nullptr;
    auto* drawable = new Drawable{surface, std::max(width, 1), std::max(height, 1), {}};
    ++liveCounts().drawables;
    return drawable;
}

void destroyDrawable(Drawable* drawable)
{
    if (drawable == nullptr)
        return;
    EGLDisplay display = eglDisplayForProcess();
    if (eglGetCurrentSurface(EGL_DRAW) == drawable->surface || eglGetCurrentSurface(EGL_READ) == drawable->surface)
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, eglGetCurrentContext());
    freePresented(drawable);
    eglDestroySurface(display, drawable->surface);
    delete drawable;
    --liveCounts().drawables;
}

namespace {

// Reads width x height pixels of the bound read buffer into pixels.
void readBound(const PixelView& pixels, int width, int height)
{
    // A view of exactly the area with packed rows takes GL's rows straight in: bottom-up views
    // as they come, top-down ones turned over in place.
    const bool whole = width == pixels.width && height == pixels.height && pixels.stride == width * 4;
    std::vector<uint32_t> rows;
    uint32_t* target = whole ? reinterpret_cast<uint32_t*>(pixels.bits) : nullptr;
    if (target == nullptr) {
        rows.resize(static_cast<size_t>(width) * height);
        target = rows.data();
    }
    {
        PixelStoreScope store(true);
        PixelTransferScope transfer;
        glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, target);
    }
    if (whole) {
        if (!pixels.bottomUp)
            flipRows(target, width, height);
        return;
    }
    flipRows(rows.data(), width, height);
    for (int y = 0; y < height; ++y)
        std::copy_n(rows.data() + static_cast<size_t>(y) * width, width, pixels.row(y));
}

// The copy's GL names go with it, in its context; from another thread's context they cannot be
// reached and go when their context does.
void deleteNames(PresentedCopy& copy)
{
    glFunctions().deleteBuffers(1, &copy.buffer);
}

} // namespace

void readDrawable(const PixelView& pixels)
{
    int width = 0, height = 0;
    if (!copyArea(pixels, width, height))
        return;
    FramebufferScope framebuffer;
    readBound(pixels, width, height);
}

void writeDrawable(const PixelView& pixels)
{
    int width = 0, height = 0;
    if (!copyArea(pixels, width, height))
        return;
    const GlFunctions& gl = glFunctions();
    std::vector<uint32_t> rows(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.row(y), width, rows.data() + static_cast<size_t>(y) * width);
    flipRows(rows.data(), width, height);

    FramebufferScope framebuffer;
    PixelStoreScope store(false);
    PixelTransferScope transfer;
    GLint boundTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    GLuint texture = 0, source = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    gl.genFramebuffers(1, &source);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, source);
    gl.framebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (gl.checkFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        gl.blitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl.deleteFramebuffers(1, &source);
    glDeleteTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
}

bool blitCurrentOnto(EGLSurface target, int width, int height)
{
    EGLDisplay display = eglDisplayForProcess();
    EGLContext context = eglGetCurrentContext();
    EGLSurface current = eglGetCurrentSurface(EGL_DRAW);
    if (context == EGL_NO_CONTEXT || current == EGL_NO_SURFACE || !glFunctions().complete)
        return false;
    // The drawable is read and target drawn in one binding, so the copy never leaves the GL.
    if (!eglMakeCurrent(display, target, current, context))
        return false;
    {
        FramebufferScope framebuffer;
        glFunctions().blitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    return eglMakeCurrent(display, current, current, context) == EGL_TRUE;
}

bool keepPresented(Drawable* drawable)
{
    const GlFunctions& gl = glFunctions();
    EGLContext context = eglGetCurrentContext();
    if (context == EGL_NO_CONTEXT || !gl.complete)
        return false;
    PresentedCopy& copy = drawable->presented;
    if (copy.context != context || copy.width != drawable->width || copy.height != drawable->height)
        freePresented(drawable);
    FramebufferScope framebuffer;
    PixelStoreScope store(true);
    PixelTransferScope transfer;
    if (copy.buffer == 0) {
        gl.genBuffers(1, &copy.buffer);
        gl.bindBuffer(GL_PIXEL_PACK_BUFFER, copy.buffer);
        gl.bufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(drawable->width) * drawable->height * 4, nullptr,
                      GL_STREAM_READ);
        // wglDeleteContext on another thread reads which context holds the copy.
        std::lock_guard<std::recursive_mutex> guard(layerLock());
        copy.context = context;
        copy.width = drawable->width;
        copy.height = drawable->height;
    }
    gl.bindBuffer(GL_PIXEL_PACK_BUFFER, copy.buffer);
    glReadPixels(0, 0, copy.width, copy.height, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    return true;
}

bool readPresented(const Drawable* drawable, const PixelView& pixels, const PresentedRect& rect)
{
    if (drawable == nullptr || drawable->presented.buffer == 0 || pixels.bits == nullptr)
        return false;
    const PresentedCopy& copy = drawable->presented;
    if (rect.sourceX < 0 || rect.sourceY < 0 || rect.x < 0 || rect.y < 0)
        return false;
    const int width = std::min({rect.width, copy.width - rect.sourceX, pixels.width - rect.x});
    const int height = std::min({rect.height, copy.height - rect.sourceY, pixels.height - rect.y});
    if (width <= 0 || height <= 0)
        return true;
    auto read = [&] {
        const GlFunctions& gl = glFunctions();
        GLint bound = 0;
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &bound);
        gl.bindBuffer(GL_PIXEL_PACK_BUFFER, copy.buffer);
        const auto* rows = static_cast<const uint32_t*>(gl.mapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY));
        if (rows != nullptr) {
            // GL's row 0 is the picture's bottom row.
            for (int y = 0; y < height; ++y)
                std::copy_n(rows + static_cast<size_t>(copy.height - 1 - rect.sourceY - y) * copy.width + rect.sourceX,
                            width, pixels.row(rect.y + y) + rect.x);
            gl.unmapBuffer(GL_PIXEL_PACK_BUFFER);
        }
        gl.bindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(bound));
        return rows != nullptr;
    };
    if (eglGetCurrentContext() == copy.context)
        return read();
    EglBindingScope binding;
    if (!eglMakeCurrent(eglDisplayForProcess(), EGL_NO_SURFACE, EGL_NO_SURFACE, copy.context))
        return false;
    return read();
}

void freePresented(Drawable* drawable)
{
    PresentedCopy& copy = drawable->presented;
    if (copy.buffer == 0)
        return;
    if (eglGetCurrentContext() == copy.context) {
        deleteNames(copy);
    } else {
        EglBindingScope binding;
        if (eglMakeCurrent(eglDisplayForProcess(), EGL_NO_SURFACE, EGL_NO_SURFACE, copy.context))
            deleteNames(copy);
    }
    std::lock_guard<std::recursive_mutex> guard(layerLock());
    copy = PresentedCopy{};
}

} // namespace kelwin
