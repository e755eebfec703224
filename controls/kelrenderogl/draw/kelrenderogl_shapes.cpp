// Opaque fills and outlines of consecutive rectangle and polygon calls, drawn together.
//
// On llvmpipe a small shape costs two switches between triangles and lines more than its pixels:
// 10,000 bars are mostly that. So while nothing else draws, an opaque shape inside the viewport
// does not draw at once: its fill triangles and outline segments join two arrays at depths of
// their own (each later fill or outline nearer), and the arrays draw with the depth test on at
// the next operation that touches GL (the renderer's common prologues flush them, as they flush
// the text batch) or at the frame's end. The nearest fragment wins, so every pixel shows the last
// shape drawn over it, as drawing them one by one does; opaque colours replace what lies below
// whatever the order of drawing.
//
// The depth buffer is only borrowed. It holds its clear value while no depth test has ever been
// set in the context (only 3D mode sets one, and it leaves its depth function behind): the frame
// start cleared it and 2D drawing never writes it. After the shapes it is cleared again where
// they may have written it.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "CRendererOgl.h"
#include "KelGlMatrix.h"
#include "KelGlScopes.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {
// Depth steps between keys, in units of the depth buffer: one step could round away.
constexpr double kKeySpacing = 4.0;
// Shapes of one batch at most: the arrays stay within a few tens of megabytes.
constexpr int kMaxKeys = 1 << 20;
} // namespace

bool CRendererOgl::_joinShapes(bool filled, const kelgeom::PointF* fill, size_t fillCount,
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
    _addShape(fill, fillCount, outline, outlineCount, outlineLoop);
    return true;
}

bool CRendererOgl::_shapeJoins(bool filled, double left, double top, double right, double bottom)
{
    if (m_designedCalls || m_lineBegun || m_lineBuffered || m_in3D || m_target.mode != KEL_TARGET_WINDOW ||
        m_target.offscreen || m_openSurfaceId != -1)
        return false;
    if (m_penColor[3] != 1.0f || (filled && m_fillColor[3] != 1.0f) || m_lineSmoothing || kelgl::lineStippleEnabled())
        return false;
    // GL feedback or selection mode may have been set since the batch opened.
    if (!_fastPaths())
        return false;
    if (m_shapes.open && m_shapes.keys + 2 > m_shapes.keyLimit)
        _flushShapes();
    if (!m_shapes.open && !_openShapeBatch())
        return false;
    // Lines with a vertex outside the viewport are clipped, and llvmpipe draws the lines of a
    // clipped batch with other rounding (see _unclipped).
    const kelgeom::VisibleBox& box = m_shapes.visible;
    return box.left <= left && right <= box.right && box.top <= top && bottom <= box.bottom;
}

bool CRendererOgl::_openShapeBatch()
{
    GLint depthBits = 0, depthFunc = 0;
    GLfloat clearDepth = 0.0f, depthRange[2] = {0.0f, 0.0f};
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    glGetFloatv(GL_DEPTH_RANGE, depthRange);
    if (depthBits < 16 || depthFunc != GL_LESS || clearDepth != 1.0f || depthRange[0] != 0.0f ||
        depthRange[1] != 1.0f || glIsEnabled(GL_DEPTH_TEST))
        return false;
    // Under blending, an opaque fragment replaces the pixel only with the module's own function.
    if (glIsEnabled(GL_BLEND)) {
        GLint source = 0, destination = 0;
        glGetIntegerv(GL_BLEND_SRC, &source);
        glGetIntegerv(GL_BLEND_DST, &destination);
        if (source != GL_SRC_ALPHA || destination != GL_ONE_MINUS_SRC_ALPHA)
            return false;
    }
    if (glIsEnabled(GL_ALPHA_TEST) || glIsEnabled(GL_STENCIL_TEST) || glIsEnabled(GL_COLOR_LOGIC_OP) ||
        glIsEnabled(GL_POLYGON_STIPPLE) || glIsEnabled(GL_POLYGON_SMOOTH))
        return false;

    // The 2D projection: x and y do not depend on z, and z maps linearly to depth.
    double m[16];
    kelgl::drawingToClip(m);
    glGetIntegerv(GL_VIEWPORT, m_shapes.viewport);
    const bool planar = m[1] == 0.0 && m[2] == 0.0 && m[3] == 0.0 && m[4] == 0.0 && m[6] == 0.0 && m[7] == 0.0 &&
                        m[8] == 0.0 && m[9] == 0.0 && m[11] == 0.0 && m[15] == 1.0 && m[0] != 0.0 &&
                        m[5] != 0.0 && m[10] != 0.0 && std::isfinite(m[10]) && std::isfinite(m[14]);
    if (!planar || !_drawingBox(&m_shapes.visible, 0.0))
        return false;
    m_shapes.toWindow[0] = m[0];
    m_shapes.toWindow[1] = m[12];
    m_shapes.toWindow[2] = m[5];
    m_shapes.toWindow[3] = m[13];
    // Key k at depth 1 - (k + 1) u, u a few units of the buffer: the z that the projection takes
    // there, kept well inside the depth range.
    const double unit = kKeySpacing / (std::ldexp(1.0, std::min(depthBits, 24)) - 1.0);
    m_shapes.zOfKey[0] = ((2.0 * (1.0 - unit) - 1.0) - m[14]) / m[10];
    m_shapes.zOfKey[1] = -2.0 * unit / m[10];
    m_shapes.keyLimit = std::min(kMaxKeys, int(0.9 / unit));
    m_shapes.keys = 0;
    m_shapes.left = m_shapes.top = HUGE_VAL;
    m_shapes.right = m_shapes.bottom = -HUGE_VAL;
    GLint scissor[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    m_shapes.scissored = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    std::copy(scissor, scissor + 4, m_shapes.scissor);
    m_shapes.open = true;
    return true;
}

void CRendererOgl::_addShape(const kelgeom::PointF* fill, size_t fillCount, const kelgeom::PointF* outline,
                             size_t outlineCount, bool outlineLoop)
{
    ShapeBatch& b = m_shapes;
    const float fillZ = float(b.zOfKey[0] + b.zOfKey[1] * b.keys);
    const float outlineZ = float(b.zOfKey[0] + b.zOfKey[1] * (b.keys + 1));
    b.keys += 2;
    auto note = [&b](const kelgeom::PointF& p) {
        b.left = std::min(b.left, double(p.x));
        b.right = std::max(b.right, double(p.x));
        b.top = std::min(b.top, double(p.y));
        b.bottom = std::max(b.bottom, double(p.y));
    };
    auto add = [](std::vector<ShapeVertex>& to, std::vector<float>& colors, const kelgeom::PointF& p, float z,
                  const float rgba[4]) {
        to.push_back({p.x, p.y, z});
        colors.insert(colors.end(), rgba, rgba + 4);
    };
    // The fan's triangles, as GL cuts a fan or a convex polygon.
    for (size_t i = 1; i + 1 < fillCount; ++i) {
        add(b.triangles, b.triangleColors, fill[0], fillZ, m_fillColor);
        add(b.triangles, b.triangleColors, fill[i], fillZ, m_fillColor);
        add(b.triangles, b.triangleColors, fill[i + 1], fillZ, m_fillColor);
    }
    for (size_t i = 0; i < fillCount; ++i)
        note(fill[i]);
    // A loop's segments, the closing one last; or the given pairs.
    if (outlineLoop) {
        for (size_t i = 0; i < outlineCount && outlineCount >= 2; ++i) {
            add(b.segments, b.segmentColors, outline[i], outlineZ, m_penColor);
            add(b.segments, b.segmentColors, outline[(i + 1) % outlineCount], outlineZ, m_penColor);
        }
    } else {
        for (size_t i = 0; i + 1 < outlineCount; i += 2) {
            add(b.segments, b.segmentColors, outline[i], outlineZ, m_penColor);
            add(b.segments, b.segmentColors, outline[i + 1], outlineZ, m_penColor);
        }
    }
    for (size_t i = 0; i < outlineCount; ++i)
        note(outline[i]);
    b.penWidth = m_penWidth;
}

void CRendererOgl::_flushShapes()
{
    ShapeBatch& b = m_shapes;
    if (!b.open)
        return;
    b.open = false;
    if (b.triangles.empty() && b.segments.empty())
        return;
    glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_SCISSOR_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    if (!b.triangles.empty()) {
        glVertexPointer(3, GL_FLOAT, 0, b.triangles.data());
        glColorPointer(4, GL_FLOAT, 0, b.triangleColors.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(b.triangles.size()));
    }
    if (!b.segments.empty()) {
        glVertexPointer(3, GL_FLOAT, 0, b.segments.data());
        glColorPointer(4, GL_FLOAT, 0, b.segmentColors.data());
        glDrawArrays(GL_LINES, 0, GLsizei(b.segments.size()));
    }
    glPopClientAttrib();

    // The depth buffer back to its clear value wherever the shapes can have reached: their box in
    // window rows, widened by the pen, within the scissor box.
    const double margin = b.penWidth + 2.0;
    const double x0 = b.viewport[0] + (b.toWindow[0] * b.left + b.toWindow[1] + 1.0) * b.viewport[2] * 0.5;
    const double x1 = b.viewport[0] + (b.toWindow[0] * b.right + b.toWindow[1] + 1.0) * b.viewport[2] * 0.5;
    const double y0 = b.viewport[1] + (b.toWindow[2] * b.top + b.toWindow[3] + 1.0) * b.viewport[3] * 0.5;
    const double y1 = b.viewport[1] + (b.toWindow[2] * b.bottom + b.toWindow[3] + 1.0) * b.viewport[3] * 0.5;
    double left = std::floor(std::min(x0, x1) - margin), right = std::ceil(std::max(x0, x1) + margin);
    double bottom = std::floor(std::min(y0, y1) - margin), top = std::ceil(std::max(y0, y1) + margin);
    if (b.scissored) {
        left = std::max(left, double(b.scissor[0]));
        bottom = std::max(bottom, double(b.scissor[1]));
        right = std::min(right, double(b.scissor[0]) + b.scissor[2]);
        top = std::min(top, double(b.scissor[1]) + b.scissor[3]);
    }
    if (right > left && top > bottom) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(GLint(left), GLint(bottom), GLsizei(right - left), GLsizei(top - bottom));
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glPopAttrib();
    // After colour arrays the current colour is undefined: the pen's, as after each shape.
    glColor4f(m_penColor[0], m_penColor[1], m_penColor[2], m_penColor[3]);
    b.triangles.clear();
    b.triangleColors.clear();
    b.segments.clear();
    b.segmentColors.clear();
    b.keys = 0;
}
