// Saving the drawn picture and putting it back, so that a host redraws only its overlay: into
// an auxiliary colour buffer of the context when it has one, else into a WGL buffer region.
// Both copies stay on the graphics card. The saved area is the viewport's size at the window's
// lower-left corner, taken from the back buffer.
//
// These run inside a frame and do not make the context current themselves.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "KelBackground.h"
#include "KelLog.h"
#include "glh/glh_extensions.h"

#include <GL/gl.h>

namespace {

// Copies the saved area from one colour buffer to the other, from the raster position the
// caller set. The read buffer is kept with the pixel attributes, the draw buffer with the
// colour buffer's.
void copySavedArea(GLenum from, GLenum to, int width, int height)
{
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_PIXEL_MODE_BIT);
    glReadBuffer(from);
    glDrawBuffer(to);
    glCopyPixels(0, 0, width, height, GL_COLOR);
    glPopAttrib();
}

} // namespace

bool KelBackground::save() { return _writeAux() || _writeBufferRegion(); }

bool KelBackground::restore() { return _readAux() || _readBufferRegion(); }

void KelBackground::_viewportSize(int* width, int* height) { m_host.surfaceViewport(nullptr, nullptr, width, height); }

bool KelBackground::_writeAux()
{
    KEL_LOG(kellog::kTrace, m_host.surfaceLogId(), "<--->\n");
    if (m_auxBuffers < 1)
        return false;
    int width = 0, height = 0;
    _viewportSize(&width, &height);
    m_host.rasterAtWindowCorner();
    copySavedArea(GL_BACK, GL_AUX0, width, height);
    return true;
}

bool KelBackground::_readAux()
{
    KEL_LOG(kellog::kTrace, m_host.surfaceLogId(), "<--->\n");
    if (m_auxBuffers < 1)
        return false;
    int width = 0, height = 0;
    _viewportSize(&width, &height);
    m_host.rasterAtWindowCorner();
    copySavedArea(GL_AUX0, GL_BACK, width, height);
    glFlush();
    return true;
}

bool KelBackground::_writeBufferRegion()
{
    KEL_LOG(kellog::kTrace, m_host.surfaceLogId(), "<--->\n");
    // A renderer whose context never ran the extension check (one that only printed) has no
    // entry points to call.
    if (!m_regionAvailable || glh::wglCreateBufferRegionARB == nullptr)
        return false;
    int width = 0, height = 0;
    _viewportSize(&width, &height);
    // A region is grown with the viewport, never shrunk.
    if (m_region == nullptr || m_regionWidth < width || m_regionHeight < height) {
        if (m_region != nullptr)
            glh::wglDeleteBufferRegionARB(m_region);
        m_region = glh::wglCreateBufferRegionARB(m_host.surfaceTargetDC(), 0, WGL_BACK_COLOR_BUFFER_BIT_ARB);
        m_regionWidth = width;
        m_regionHeight = height;
    }
    if (m_region != nullptr && glh::wglSaveBufferRegionARB(m_region, 0, 0, width, height))
        return true;
    m_regionAvailable = false;
    return false;
}

bool KelBackground::_readBufferRegion()
{
    KEL_LOG(kellog::kTrace, m_host.surfaceLogId(), "<--->\n");
    if (!m_regionAvailable || glh::wglRestoreBufferRegionARB == nullptr)
        return false;
    int width = 0, height = 0;
    _viewportSize(&width, &height);
    if (m_region != nullptr && glh::wglRestoreBufferRegionARB(m_region, 0, 0, width, height, 0, 0))
        return true;
    m_regionAvailable = false;
    return false;
}

void KelBackground::releaseRegion()
{
    if (m_region == nullptr)
        return;
    if (glh::wglDeleteBufferRegionARB != nullptr && m_host.holdTargetContext())
        glh::wglDeleteBufferRegionARB(m_region);
    m_region = nullptr;
    m_regionWidth = 0;
    m_regionHeight = 0;
}

void KelBackground::deleteRegion()
{
    if (m_region != nullptr && glh::wglDeleteBufferRegionARB != nullptr)
        glh::wglDeleteBufferRegionARB(m_region);
    m_region = nullptr;
}
