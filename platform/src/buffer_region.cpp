// WGL_ARB_buffer_region: a region keeps its saved pixels in a framebuffer object of the context
// that was current when it was made (colour and depth-stencil renderbuffers), and every save or
// restore is one glBlitFramebuffer on the card. Coordinates are window coordinates with the
// origin at the bottom left, as the extension defines them; the region's own pixels are laid out
// in the same coordinates, so that a restore names the saved area by where it was saved from.
//
// Only the back buffer, depth and stencil can be saved: the front buffer is the window's
// presented image, which OpenGL does not draw into here.
#include "buffer_region.h"

#include "drawable.h"
#include "egl_display.h"
#include "gl_scopes.h"
#include "live_counts.h"
#include "wgl_extensions.h"

#include <algorithm>

namespace kelwin {

namespace {

struct BufferRegion {
    DeviceContext* dc = nullptr;
    Context* context = nullptr; // null once the context is gone
    UINT type = 0;
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depthStencil = 0;
    int width = 0;
    int height = 0;
};

constexpr UINT kSupportedTypes = WGL_BACK_COLOR_BUFFER_BIT_ARB | WGL_DEPTH_BUFFER_BIT_ARB | WGL_STENCIL_BUFFER_BIT_ARB;

GLbitfield blitMask(UINT type)
{
    GLbitfield mask = 0;
    if (type & WGL_BACK_COLOR_BUFFER_BIT_ARB)
        mask |= GL_COLOR_BUFFER_BIT;
    if (type & WGL_DEPTH_BUFFER_BIT_ARB)
        mask |= GL_DEPTH_BUFFER_BIT;
    if (type & WGL_STENCIL_BUFFER_BIT_ARB)
        mask |= GL_STENCIL_BUFFER_BIT;
    return mask;
}

// Gives the region storage of at least width x height; the pixels saved so far are lost only
// when the region has to grow.
bool fitStorage(BufferRegion& region, int width, int height)
{
    if (width <= region.width && height <= region.height)
        return true;
    const GlFunctions& gl = glFunctions();
    region.width = std::max(width, region.width);
    region.height = std::max(height, region.height);
    GLint boundRenderbuffer = 0, boundFramebuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &boundRenderbuffer);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &boundFramebuffer);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, region.framebuffer);
    if (region.colour != 0) {
        gl.bindRenderbuffer(GL_RENDERBUFFER, region.colour);
        gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, region.width, region.height);
        gl.framebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, region.colour);
    }
    if (region.depthStencil != 0) {
        gl.bindRenderbuffer(GL_RENDERBUFFER, region.depthStencil);
        gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, region.width, region.height);
        gl.framebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                   region.depthStencil);
    }
    const bool complete = gl.checkFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(boundFramebuffer));
    gl.bindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(boundRenderbuffer));
    return complete;
}

void deleteObjects(BufferRegion& region)
{
    if (region.framebuffer == 0)
        return;
    const GlFunctions& gl = glFunctions();
    gl.deleteFramebuffers(1, &region.framebuffer);
    if (region.colour != 0)
        gl.deleteRenderbuffers(1, &region.colour);
    if (region.depthStencil != 0)
        gl.deleteRenderbuffers(1, &region.depthStencil);
    region.framebuffer = region.colour = region.depthStencil = 0;
    region.context = nullptr;
    --liveCounts().drawables;
}

// The region may be used now: its DC and context are the current ones.
BufferRegion* usableRegion(HANDLE handle)
{
    BufferRegion* region = lookup<BufferRegion>(handle);
    if (region == nullptr || region->context == nullptr || region->dc == nullptr)
        return nullptr;
    if (region->dc != currentDc() || region->context != currentContext())
        return nullptr;
    return region;
}

int currentDrawableWidth()
{
    EGLint width = 0;
    eglQuerySurface(eglDisplayForProcess(), eglGetCurrentSurface(EGL_DRAW), EGL_WIDTH, &width);
    return width;
}

int currentDrawableHeight()
{
    EGLint height = 0;
    eglQuerySurface(eglDisplayForProcess(), eglGetCurrentSurface(EGL_DRAW), EGL_HEIGHT, &height);
    return height;
}

// Clips a copy of width x height from (sourceX, sourceY) in a source of sourceW x sourceH to
// (x, y) in a target of targetW x targetH, moving both corners together. False when nothing is left.
bool clipCopy(int& x, int& y, int& width, int& height, int& sourceX, int& sourceY, int sourceW, int sourceH,
              int targetW, int targetH)
{
    const int shiftX = std::max({0, -x, -sourceX});
    const int shiftY = std::max({0, -y, -sourceY});
    x += shiftX;
    sourceX += shiftX;
    width -= shiftX;
    y += shiftY;
    sourceY += shiftY;
    height -= shiftY;
    width = std::min({width, targetW - x, sourceW - sourceX});
    height = std::min({height, targetH - y, sourceH - sourceY});
    return width > 0 && height > 0;
}

} // namespace

void forgetRegionsOf(DeviceContext* dc)
{
    registry<BufferRegion>().forEach([dc](BufferRegion* region) {
        if (region->dc == dc)
            region->dc = nullptr;
    });
}

void deleteRegionsOf(Context* context)
{
    registry<BufferRegion>().forEach([context](BufferRegion* region) {
        if (region->context == context)
            deleteObjects(*region);
    });
}

} // namespace kelwin

using namespace kelwin;

HANDLE wglCreateBufferRegionARB(HDC handle, int layerPlane, UINT type)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    const GlFunctions& gl = glFunctions();
    if (dc == nullptr || dc != currentDc() || layerPlane != 0 || type == 0 || (type & ~kSupportedTypes) != 0 ||
        !gl.complete)
        return nullptr;
    auto* region = new BufferRegion;
    region->dc = dc;
    region->context = currentContext();
    region->type = type;
    gl.genFramebuffers(1, &region->framebuffer);
    if (type & WGL_BACK_COLOR_BUFFER_BIT_ARB)
        gl.genRenderbuffers(1, &region->colour);
    if (type & (WGL_DEPTH_BUFFER_BIT_ARB | WGL_STENCIL_BUFFER_BIT_ARB))
        gl.genRenderbuffers(1, &region->depthStencil);
    ++liveCounts().drawables;
    if (!fitStorage(*region, currentDrawableWidth(), currentDrawableHeight())) {
        deleteObjects(*region);
        delete region;
        return nullptr;
    }
    registry<BufferRegion>().insert(region);
    return region;
}

void wglDeleteBufferRegionARB(HANDLE handle)
{
    BufferRegion* region = lookup<BufferRegion>(handle);
    if (region == nullptr)
        return;
    if (region->context != nullptr) {
        EglBindingScope binding;
        if (region->context == currentContext() ||
            eglMakeCurrent(eglDisplayForProcess(), EGL_NO_SURFACE, EGL_NO_SURFACE, region->context->egl))
            deleteObjects(*region);
    }
    registry<BufferRegion>().erase(region);
    delete region;
}

BOOL wglSaveBufferRegionARB(HANDLE handle, int x, int y, int width, int height)
{
    BufferRegion* region = usableRegion(handle);
    if (region == nullptr || width < 0 || height < 0)
        return FALSE;
    int sourceX = x, sourceY = y;
    const int drawableWidth = currentDrawableWidth(), drawableHeight = currentDrawableHeight();
    if (!clipCopy(x, y, width, height, sourceX, sourceY, drawableWidth, drawableHeight, drawableWidth,
                  drawableHeight))
        return TRUE; // nothing of the area lies in the window
    if (!fitStorage(*region, x + width, y + height))
        return FALSE;
    const GlFunctions& gl = glFunctions();
    FramebufferScope framebuffer;
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, region->framebuffer);
    gl.blitFramebuffer(x, y, x + width, y + height, x, y, x + width, y + height, blitMask(region->type),
                       GL_NEAREST);
    return TRUE;
}

BOOL wglRestoreBufferRegionARB(HANDLE handle, int x, int y, int width, int height, int sourceX, int sourceY)
{
    BufferRegion* region = usableRegion(handle);
    if (region == nullptr || width < 0 || height < 0)
        return FALSE;
    if (!clipCopy(x, y, width, height, sourceX, sourceY, region->width, region->height, currentDrawableWidth(),
                  currentDrawableHeight()))
        return TRUE;
    const GlFunctions& gl = glFunctions();
    FramebufferScope framebuffer;
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, region->framebuffer);
    gl.blitFramebuffer(sourceX, sourceY, sourceX + width, sourceY + height, x, y, x + width, y + height,
                       blitMask(region->type), GL_NEAREST);
    return TRUE;
}
