// Each drawable is an EGL pbuffer surface. Pixels cross between a drawable and memory with
// glReadPixels and a texture blit, inside scopes that put back the GL state they touch.
#include "drawable.h"

#include "egl_display.h"
#include "gl_scopes.h"
#include "live_counts.h"

#include <algorithm>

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
    auto* drawable = new Drawable{surface, std::max(width, 1), std::max(height, 1)};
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
    eglDestroySurface(display, drawable->surface);
    delete drawable;
    --liveCounts().drawables;
}

void readDrawable(const PixelView& pixels)
{
    int width = 0, height = 0;
    if (!copyArea(pixels, width, height))
        return;
    std::vector<uint32_t> rows(static_cast<size_t>(width) * height);
    {
        FramebufferScope framebuffer;
        PixelStoreScope store(true);
        PixelTransferScope transfer;
        glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    }
    flipRows(rows.data(), width, height);
    for (int y = 0; y < height; ++y)
        std::copy_n(rows.data() + static_cast<size_t>(y) * width, width, pixels.row(y));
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

} // namespace kelwin
