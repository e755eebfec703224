// What the renderer gives its 2D painters: they ask for nothing else of it. And the one place
// that chooses between the faster calls and the designed call sequence.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "CRendererOgl.h"
#include "KelGlMatrix.h"
#include "KelGlState.h"

#include <GL/gl.h>

#include <cmath>

bool CRendererOgl::_fastPaths(unsigned family)
{
    if (m_designedCalls)
        return false;
    // The host may switch to feedback or selection inside a frame.
    if (!kelgl::renderModeIsRender())
        return false;
    if (family != 0 && !m_fastPathsProbed && !_probeFastPaths())
        return false;
    return (family & m_fastPathsOff) == 0;
}

int CRendererOgl::painterRendererId() { return m_rendererId; }

bool CRendererOgl::painterFastPaths(unsigned family) { return _fastPaths(family); }

const KelViewRecord& CRendererOgl::painterView() { return _view(); }

bool CRendererOgl::painterDrawsOnWindow()
{
    return !m_in3D && m_target.mode == KEL_TARGET_WINDOW && !m_target.offscreen && m_surfaces.openId() == -1;
}

bool CRendererOgl::painterDrawingBox(kelgeom::VisibleBox* box, double marginPixels)
{
    return _drawingBox(box, marginPixels);
}

bool CRendererOgl::painterUnclipped(double left, double top, double right, double bottom)
{
    return _unclipped(left, top, right, bottom);
}

void CRendererOgl::painterViewportOrigin(long long* left, long long* bottom)
{
    long long originLeft = 0, originBottom = 0;
    m_target.glOrigin(&originLeft, &originBottom);
    *left = m_viewportX - originLeft;
    *bottom = originBottom - m_viewportY;
}

bool CRendererOgl::painterScissorInForce(int box[4])
{
    const int* inForce = m_clipActive ? m_clipScissor : m_viewportScissor;
    for (int i = 0; i < 4; ++i)
        box[i] = inForce[i];
    return m_clipActive || inForce[0] != 0 || inForce[1] != 0 || inForce[2] != 0 || inForce[3] != 0;
}

void CRendererOgl::painterSetScissor(int left, int bottom, int width, int height)
{
    _setGlScissor(left, bottom, width, height);
}

void CRendererOgl::painterRestoreScissor()
{
    if (m_clipActive)
        _setGlScissor(m_clipScissor[0], m_clipScissor[1], m_clipScissor[2], m_clipScissor[3]);
    else
        _restoreViewportScissor();
}

void CRendererOgl::painterFinalizeLines() { finalizeLineTos(); }

void CRendererOgl::painterMoveTo(float x, float y, int mode) { moveTo(x, y, mode); }

bool CRendererOgl::painterEnter() { return _enter(); }

bool CRendererOgl::_drawingBox(kelgeom::VisibleBox* box, double marginPixels)
{
    // The drawing coordinates that the projection maps into the viewport, when they map
    // axis-aligned (always, for 2D drawing).
    double m[16];
    kelgl::drawingToClip(m);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const bool axisAligned = m[1] == 0.0 && m[3] == 0.0 && m[4] == 0.0 && m[7] == 0.0 && m[15] == 1.0 &&
                             m[0] != 0.0 && m[5] != 0.0 && viewport[2] > 0 && viewport[3] > 0;
    if (!axisAligned)
        return false;
    const double x0 = (-1.0 - m[12]) / m[0], x1 = (1.0 - m[12]) / m[0];
    const double y0 = (-1.0 - m[13]) / m[5], y1 = (1.0 - m[13]) / m[5];
    const double mx = marginPixels * std::fabs(x1 - x0) / viewport[2];
    const double my = marginPixels * std::fabs(y1 - y0) / viewport[3];
    *box = {std::min(x0, x1) - mx, std::min(y0, y1) - my, std::max(x0, x1) + mx, std::max(y0, y1) + my};
    return std::isfinite(box->left) && std::isfinite(box->top) && std::isfinite(box->right) &&
           std::isfinite(box->bottom) && box->left < box->right && box->top < box->bottom;
}

bool CRendererOgl::_unclipped(double left, double top, double right, double bottom)
{
    // Line vertices are clipped against the viewport itself (no guard band), before the pen
    // widens them.
    kelgeom::VisibleBox box;
    return _drawingBox(&box, 0.0) && box.left <= left && right <= box.right && box.top <= top &&
           bottom <= box.bottom;
}
