// Curved shapes, with vertices generated here (OpenGL 1.1 has no curves): ellipses by the
// integer-step midpoint walk, arcs by stepping the angle, pies and ring segments by stepping x
// one pixel at a time along half-circles, and cubic Bézier curves with one segment per pixel of
// end-point distance.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "KelGeometry.h"
#include "KelGlEmit.h"
#include "KelGlLineFlags.h"
#include "KelGlState.h"
#include "KelLog.h"
#include "KelPainter2D.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {
// A full turn: a pie or ring of this sweep or more is a whole circle.
constexpr double kTwoPi = 6.283185307179586;
// Pies and rings larger than this (in pixels of radius) drop the vertices that cannot show.
constexpr double kLargeRadius = 1024.0;
// The box of a vertex list (not empty): left, top, right, bottom.
std::array<double, 4> boxOf(const std::vector<kelgeom::PointF>& points)
{
    std::array<double, 4> box = {points[0].x, points[0].y, points[0].x, points[0].y};
    for (const kelgeom::PointF& p : points) {
        box[0] = std::min(box[0], double(p.x));
        box[1] = std::min(box[1], double(p.y));
        box[2] = std::max(box[2], double(p.x));
        box[3] = std::max(box[3], double(p.y));
    }
    return box;
}
} // namespace

bool KelPainter2D::_visibleBox(double extent, bool outline, kelgeom::VisibleBox* box)
{
    if (!(extent > kLargeRadius))
        return false;
    // A stipple pattern runs on along a line strip: a shortened hidden stretch would move it.
    if (outline && kelgl::lineStippleEnabled())
        return false;
    // The pen's reach and the smoothing fringe.
    return m_host.painterDrawingBox(box, m_paint.m_penWidth + 2.0);
}

void KelPainter2D::ellipse(float x1, float y1, float x2, float y2, bool filled)
{
    if (filled) {
        FillColorScope fillColor(*this);
        drawEllipse(x1, y1, x2, y2, true);
    }
    drawEllipse(x1, y1, x2, y2, false);
}

int KelPainter2D::drawEllipse(float x1, float y1, float x2, float y2, bool fill)
{
    KEL_LOG(kellog::kTrace, getRendererId(), "<--->\n");
    KEL_LOG(kellog::kInfo, getRendererId(), "ellipse: x1=%f, y1=%f, x2=%f, y2=%f, fill=%d\n", x1, y1, x2, y2, fill);
    _printErrorIfInMoveTo();
    m_host.painterEnter();

    kelgeom::ellipseLoop(x1, y1, x2, y2, m_curvePoints);
    if (m_curvePoints.empty())
        return 0;
    // After a fill, smoothing stays on for the outline that follows it.
    const kelgl::LineSmoothScope smooth(m_paint.m_lineSmoothing, fill);
    glBegin(fill ? GL_TRIANGLE_FAN : GL_LINE_LOOP);
    kelgl::vertices3f(m_curvePoints);
    glEnd();
    return 0;
}

int KelPainter2D::arc(float x1, float y1, float x2, float y2, float xStart, float yStart, float xEnd, float yEnd)
{
    _printErrorIfInMoveTo();
    if (std::fabs(xStart - xEnd) < 0.1f && std::fabs(yStart - yEnd) < 0.1f)
        return drawEllipse(x1, y1, x2, y2, false);

    if (!kelgeom::arcStrip(x1, y1, x2, y2, xStart, yStart, xEnd, yEnd, m_curvePoints))
        return 0;
    const kelgl::LineSmoothScope smooth(m_paint.m_lineSmoothing);
    glBegin(GL_LINE_STRIP);
    kelgl::vertices3f(m_curvePoints);
    glEnd();
    return 0;
}

void KelPainter2D::bezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3)
{
    kelgeom::bezierStrip(x0, y0, x1, y1, x2, y2, x3, y3, m_curvePoints);
    if (m_curvePoints.empty())
        return;
    // One array draw instead of a call per vertex, for curves that need no clipping and are
    // not stippled: a stippled strip that starts outside the view goes on, in llvmpipe, with the
    // pattern where an earlier strip left it, so its pixels differ from frame to frame anyway.
    if (m_curvePoints.size() > 2 && !m_lineBegun && _fastPaths() && !kelgl::lineStippleEnabled()) {
        const std::array<double, 4> box = boxOf(m_curvePoints);
        if (m_host.painterUnclipped(box[0], box[1], box[2], box[3])) {
            // With an opaque solid pen, a run of points on one vertical line (a curve whose
            // four x are equal, repeated points) draws the pixels of its turning points alone,
            // as in polyLine.
            if (_opaqueSolidPen())
                kelgeom::reduceColumns(m_curvePoints);
            kelgl::drawArray2f(GL_LINE_STRIP, m_curvePoints);
            return;
        }
    }
    glBegin(GL_LINE_STRIP);
    kelgl::vertices2f(m_curvePoints);
    glEnd();
    return;
}

void KelPainter2D::pie(float x1, float y1, float x2, float y2, float startAngle, float sweepAngle, bool outline,
                       bool fill)
{
    const kelgl::ForcedLineSmoothScope smooth;

    const double cx = (double(x1) + x2) * 0.5;
    const double cy = (double(y1) + y2) * 0.5;
    const double r = (double(x2) - x1) * 0.5;
    kelgeom::VisibleBox box;
    const kelgeom::VisibleBox* visible = _visibleBox(std::fabs(r), outline, &box) ? &box : nullptr;
    std::vector<kelgeom::PointD>& points = m_arcPoints;
    if (fill) {
        points.assign(1, {cx, cy});
        kelgeom::appendArc(points, false, cx, cy, r, startAngle, sweepAngle, visible);
        FillColorScope fillColor(*this);
        glBegin(GL_TRIANGLE_FAN);
        kelgl::vertices2d(points);
        glEnd();
    }
    if (outline) {
        // A whole turn is the circle alone; a slice also runs in to the centre and back.
        points.clear();
        if (sweepAngle < kTwoPi) {
            points.push_back({cx, cy});
            kelgeom::appendArc(points, false, cx, cy, r, startAngle, sweepAngle, visible);
        } else {
            kelgeom::appendArc(points, false, cx, cy, r, startAngle, kTwoPi, visible);
        }
        glBegin(GL_LINE_LOOP);
        kelgl::vertices2d(points);
        glEnd();
    }
}

void KelPainter2D::ringSegment(float innerX1, float innerX2, float outerX1, float outerY1, float outerX2,
                               float outerY2, float startAngle, float sweepAngle, bool outline, bool fill)
{
    const kelgl::ForcedLineSmoothScope smooth;

    const double cx = (double(outerX1) + outerX2) * 0.5;
    const double cy = (double(outerY1) + outerY2) * 0.5;
    const double ri = (double(innerX2) - innerX1) * 0.5;
    const double ro = (double(outerX2) - outerX1) * 0.5;
    kelgeom::VisibleBox box;
    const kelgeom::VisibleBox* visible =
        _visibleBox(std::max(std::fabs(ri), std::fabs(ro)), outline, &box) ? &box : nullptr;
    std::vector<kelgeom::PointD>& points = m_arcPoints;
    {
        FillColorScope fillColor(*this);
        if (fill) {
            points.clear();
            kelgeom::appendRing(points, cx, cy, ri, ro, startAngle, sweepAngle, visible);
            glBegin(GL_TRIANGLE_STRIP);
            kelgl::vertices2d(points);
            glEnd();
        }
    }
    if (outline) {
        points.clear();
        kelgeom::appendArc(points, false, cx, cy, ri, startAngle, sweepAngle, visible);
        if (std::fabs(sweepAngle - kTwoPi) > 0.1) {
            // Inner arc forward, outer arc back: the loop's closing segments are the radial edges.
            kelgeom::appendArc(points, true, cx, cy, ro, startAngle, sweepAngle, visible);
            glBegin(GL_LINE_LOOP);
            kelgl::vertices2d(points);
            glEnd();
        } else {
            glBegin(GL_LINE_LOOP);
            kelgl::vertices2d(points);
            glEnd();
            points.clear();
            kelgeom::appendArc(points, true, cx, cy, ro, startAngle, sweepAngle, visible);
            glBegin(GL_LINE_LOOP);
            kelgl::vertices2d(points);
            glEnd();
        }
    }
}
