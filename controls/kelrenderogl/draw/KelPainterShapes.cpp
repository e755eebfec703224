// Opaque fills and outlines of consecutive rectangle and polygon calls, drawn together.
//
// On llvmpipe a small shape costs two switches between triangles and lines more than its pixels:
// 10,000 bars are mostly that. So while nothing else draws, an opaque shape inside the viewport
// does not draw at once: its fill triangles and outline segments wait in the draw queue
// (KelDrawQueue.h) in two arrays at depths of their own (each later fill or outline nearer), and
// the arrays draw with the depth test on at the queue's next barrier or at the frame's end. The
// nearest fragment wins, so every pixel shows the last shape drawn over it, as drawing them one
// by one does; opaque colours replace what lies below whatever the order of drawing.
//
// The depth buffer is only borrowed. It holds its clear value while no depth test has ever been
// set in the context (only 3D mode sets one, and it leaves its depth function behind): the frame
// start cleared it and 2D drawing never writes it. After the shapes it is cleared again where
// they may have written it.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "KelPainter2D.h"

#include "KelGlMatrix.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {
// Depth steps between keys, in units of the depth buffer: one step could round away.
constexpr double kKeySpacing = 4.0;
// Shapes of one batch at most: the arrays stay within a few tens of megabytes.
constexpr int kMaxKeys = 1 << 20;
} // namespace

bool KelPainter2D::_joinShapes(bool filled, const kelgeom::PointF* fill, size_t fillCount,
                               const kelgeom::PointF* outline, size_t outlineCount, bool outlineLoop)
{
    if (fillCount + outlineCount == 0)
        return false;
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    for (const kelgeom::PointF* points : {fill, outline}) {
        const size_t n = points == fill ? fillCount : outlineCount;
        for (size_t i = 0; i < n; ++i) {
            left = std::min(left, double(points[i].x));
            right = std::max(right, double(points[i].x));
            top = std::min(top, double(points[i].y));
            bottom = std::max(bottom, double(points[i].y));
        }
    }
    if (!_shapeJoins(filled, left, top, right, bottom))
        return false;
    m_queue.addShape(fill, fillCount, m_paint.m_fillColor, outline, outlineCount, outlineLoop, m_paint.m_penColor,
                     m_paint.m_penWidth);
    return true;
}

bool KelPainter2D::_shapeJoins(bool filled, double left, double top, double right, double bottom)
{
    if (m_lineBegun || m_queue.stripOpen() || !m_host.painterDrawsOnWindow())
        return false;
    if (m_paint.m_penColor[3] != 1.0f || (filled && m_paint.m_fillColor[3] != 1.0f) || m_paint.m_lineSmoothing ||
        kelgl::lineStippleEnabled())
        return false;
    // GL feedback or selection mode may have been set since the batch opened.
    if (!_fastPaths(kelgl::kFastShapeBatch))
        return false;
    if (!m_queue.shapesOpen()) {
        KelShapeView view;
        if (!_shapeView(&view))
            return false;
        m_queue.openShapes(view);
    }
    // Lines with a vertex outside the viewport are clipped, and llvmpipe draws the lines of a
    // clipped batch with other rounding (see _unclipped).
    const kelgeom::VisibleBox& box = m_queue.shapeView().visible;
    return box.left <= left && right <= box.right && box.top <= top && bottom <= box.bottom;
}

bool KelPainter2D::_shapeView(KelShapeView* view)
{
    const int depthBits = kelgl::contextLimits().depthBits;
    if (depthBits < 16 || !kelgl::depthAsMade())
        return false;
    // Under blending, an opaque fragment replaces the pixel only with the module's own function.
    if (kelgl::blendEnabled() && !kelgl::ownBlendFunction())
        return false;
    if (kelgl::anyEnabled({GL_ALPHA_TEST, GL_STENCIL_TEST, GL_COLOR_LOGIC_OP, GL_POLYGON_STIPPLE, GL_POLYGON_SMOOTH}))
        return false;

    // The 2D projection: x and y do not depend on z, and z maps linearly to depth.
    double m[16];
    kelgl::drawingToClip(m);
    const KelViewRecord& record = m_host.painterView();
    std::copy(record.viewport, record.viewport + 4, view->viewport);
    const bool planar = m[1] == 0.0 && m[2] == 0.0 && m[3] == 0.0 && m[4] == 0.0 && m[6] == 0.0 && m[7] == 0.0 &&
                        m[8] == 0.0 && m[9] == 0.0 && m[11] == 0.0 && m[15] == 1.0 && m[0] != 0.0 &&
                        m[5] != 0.0 && m[10] != 0.0 && std::isfinite(m[10]) && std::isfinite(m[14]);
    if (!planar || !m_host.painterDrawingBox(&view->visible, 0.0))
        return false;
    view->toWindow[0] = m[0];
    view->toWindow[1] = m[12];
    view->toWindow[2] = m[5];
    view->toWindow[3] = m[13];
    // Key k at depth 1 - (k + 1) u, u a few units of the buffer: the z that the projection takes
    // there, kept well inside the depth range.
    const double unit = kKeySpacing / (std::ldexp(1.0, std::min(depthBits, 24)) - 1.0);
    view->zOfKey[0] = ((2.0 * (1.0 - unit) - 1.0) - m[14]) / m[10];
    view->zOfKey[1] = -2.0 * unit / m[10];
    view->keyLimit = std::min(kMaxKeys, int(0.9 / unit));
    view->scissored = record.scissorTest;
    std::copy(record.scissor, record.scissor + 4, view->scissor);
    return true;
}
