// Saving the drawn picture and putting it back, so that a host redraws only its overlay: into
// an auxiliary colour buffer of the context when it has one, else into a WGL buffer region.
// Both copies stay on the graphics card. The saved area is the viewport's size at the window's
// lower-left corner, taken from the back buffer.
//
// These run inside a frame and do not make the context current themselves.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "CRendererOgl.h"
#include "KelLog.h"
#include "glh/glh_extensions.h"

#include <GL/gl.h>

namespace {

// Copies the saved area from one colour buffer to the other, from the raster position the
// caller set. The read buffer is not among the attributes the push keeps, so it is put back by
// hand.
void copySavedArea(GLenum from, GLenum to, int width, int height)
{
    GLint readBuffer = GL_BACK;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    glReadBuffer(from);
    glDrawBuffer(to);
    glCopyPixels(0, 0, width, height, GL_COLOR);
    glPopAttrib();
    glReadBuffer(static_cast<GLenum>(readBuffer));
}

} // namespace

int CRendererOgl::saveBackground()
{
    KEL_LOG(kellog::kTrace, m_rendererId, "<--->\n");
    m_queue.barrier();
    return _writeAux() || _writeBufferRegion() ? 0 : 1;
}

int CRendererOgl::restoreSavedBackground()
{
    KEL_LOG(kellog::kTrace, m_rendererId, "<--->\n");
    m_queue.barrier();
    return _readAux() || _readBufferRegion() ? 0 : 1;
}

bool CRendererOgl::_writeAux()
{
    KEL_LOG(kellog::kTrace, m_rendererId, "<--->\n");
    if (m_auxBuffers < 1)
        return false;
    setWindowPos();
    copySavedArea(GL_BACK, GL_AUX0, m_viewportWidth, m_viewportHeight);
    return true;
}

bool CRendererOgl::_readAux()
{
    KEL_LOG(kellog::kTrace, m_rendererId, "<--->\n");
    if (m_auxBuffers < 1)
        return false;
    setWindowPos();
    copySavedArea(GL_AUX0, GL_BACK, m_viewportWidth, m_viewportHeight);
    glFlush();
    return true;
}

bool CRendererOgl::_writeBufferRegion()
{
    KEL_LOG(kellog::kTrace, m_rendererId, "<--->\n");
    // A renderer whose context never ran the extension check (one that only printed) has no
    // entry points to call.
    if (!m_bufferRegionAvailable || glh::wglCreateBufferRegionARB == nullptr)
        return false;
    // A region is grown with the viewport, never shrunk.
    if (m_bufferRegion == nullptr || m_bufferRegionWidth < m_viewportWidth ||
        m_bufferRegionHeight < m_viewportHeight) {
        if (m_bufferRegion != nullptr)
            glh::wglDeleteBufferRegionARB(m_bufferRegion);
        m_bufferRegion = glh::wglCreateBufferRegionARB(m_target.dc, 0, WGL_BACK_COLOR_BUFFER_BIT_ARB);
        m_bufferRegionWidth = m_viewportWidth;
        m_bufferRegionHeight = m_viewportHeight;
    }
    if (m_bufferRegion != nullptr &&
        glh::wglSaveBufferRegionARB(m_bufferRegion, 0, 0, m_viewportWidth, m_viewportHeight))
        return true;
    m_bufferRegionAvailable = false;
    return false;
}

bool CRendererOgl::_readBufferRegion()
{
    KEL_LOG(kellog::kTrace, m_rendererId, "<--->\n");
    if (!m_bufferRegionAvailable || glh::wglRestoreBufferRegionARB == nullptr)
        return false;
    if (m_bufferRegion != nullptr &&
        glh::wglRestoreBufferRegionARB(m_bufferRegion, 0, 0, m_viewportWidth, m_viewportHeight, 0, 0))
        return true;
    m_bufferRegionAvailable = false;
    return false;
}
