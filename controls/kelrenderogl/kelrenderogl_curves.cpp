// Curved shapes, with vertices generated here (OpenGL 1.1 has no curves): ellipses by the
// integer-step midpoint walk, arcs by stepping the angle, pies and ring segments by stepping x
// one pixel at a time along half-circles, and cubic Bézier curves with one segment per pixel of
// end-point distance.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "CRendererOgl.h"
#include "KelGeometry.h"
#include "KelGlEmit.h"
#include "KelGlScopes.h"
#include "KelLog.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

namespace {
// A full turn: a pie or ring of this sweep or more is a whole circle.
constexpr double kTwoPi = 6.283185307179586;
} // namespace

int CRendererOgl::ellipse(float x1, float y1, float x2, float y2, bool filled)
{
    KEL_GL_CHECK_OPERATION();
    if (filled) {
        FillColorScope fillColor(*this);
        drawEllipse(x1, y1, x2, y2, true);
    }
    drawEllipse(x1, y1, x2, y2, false);
    return 0;
}

int CRendererOgl::drawEllipse(float x1, float y1, float x2, float y2, bool fill)
{
    KEL_LOG(kellog::kTrace, getRendererId(), "<--->\n");
    KEL_LOG(kellog::kInfo, getRendererId(), "ellipse: x1=%f, y1=%f, x2=%f, y2=%f, fill=%d\n", x1, y1, x2, y2, fill);
    _printErrorIfInMoveTo();
    _enter();

    kelgeom::ellipseLoop(x1, y1, x2, y2, m_curvePoints);
    if (m_curvePoints.empty())
        return 0;
    // After a fill, smoothing stays on for the outline that follows it.
    const kelgl::LineSmoothScope smooth(m_lineSmoothing, fill);
    glBegin(fill ? GL_TRIANGLE_FAN : GL_LINE_LOOP);
    kelgl::vertices3f(m_curvePoints);
    glEnd();
    return 0;
}

int CRendererOgl::arc(float x1, float y1, float x2, float y2, float xStart, float yStart, float xEnd, float yEnd)
{
    KEL_LOG(kellog::kTrace, getRendererId(), "<--->\n");
    KEL_GL_CHECK_OPERATION();
    _printErrorIfInMoveTo();
    if (std::fabs(xStart - xEnd) < 0.1f && std::fabs(yStart - yEnd) < 0.1f)
        return drawEllipse(x1, y1, x2, y2, false);

    if (!kelgeom::arcStrip(x1, y1, x2, y2, xStart, yStart, xEnd, yEnd, m_curvePoints))
        return 0;
    const kelgl::LineSmoothScope smooth(m_lineSmoothing);
    glBegin(GL_LINE_STRIP);
    kelgl::vertices3f(m_curvePoints);
    glEnd();
    return 0;
}

int CRendererOgl::bezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3)
{
    KEL_GL_CHECK_OPERATION();
    kelgeom::bezierStrip(x0, y0, x1, y1, x2, y2, x3, y3, m_curvePoints);
    if (m_curvePoints.empty())
        return 0;
    glBegin(GL_LINE_STRIP);
    kelgl::vertices2f(m_curvePoints);
    glEnd();
    return 0;
}

int CRendererOgl::pie(float x1, float y1, float x2, float y2, float startAngle, float sweepAngle, bool outline,
                      bool fill)
{
    KEL_GL_CHECK_OPERATION();
    _enter();
    const kelgl::ForcedLineSmoothScope smooth;

    const double cx = (double(x1) + x2) * 0.5;
    const double cy = (double(y1) + y2) * 0.5;
    const double r = (double(x2) - x1) * 0.5;
    std::vector<kelgeom::PointD>& points = m_arcPoints;
    if (fill) {
        points.assign(1, {cx, cy});
        kelgeom::appendArc(points, false, cx, cy, r, startAngle, sweepAngle);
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
            kelgeom::appendArc(points, false, cx, cy, r, startAngle, sweepAngle);
        } else {
            kelgeom::appendArc(points, false, cx, cy, r, startAngle, kTwoPi);
        }
        glBegin(GL_LINE_LOOP);
        kelgl::vertices2d(points);
        glEnd();
    }
    return 0;
}

int CRendererOgl::ringSegment(float innerX1, float, float innerX2, float, float outerX1, float outerY1,
                              float outerX2, float outerY2, float startAngle, float sweepAngle, bool outline,
                              bool fill)
{
    KEL_GL_CHECK_OPERATION();
    _enter();
    const kelgl::ForcedLineSmoothScope smooth;

    const double cx = (double(outerX1) + outerX2) * 0.5;
    const double cy = (double(outerY1) + outerY2) * 0.5;
    const double ri = (double(innerX2) - innerX1) * 0.5;
    const double ro = (double(outerX2) - outerX1) * 0.5;
    std::vector<kelgeom::PointD>& points = m_arcPoints;
    {
        FillColorScope fillColor(*this);
        if (fill) {
            points.clear();
            kelgeom::appendRing(points, cx, cy, ri, ro, startAngle, sweepAngle);
            glBegin(GL_TRIANGLE_STRIP);
            kelgl::vertices2d(points);
            glEnd();
        }
    }
    if (outline) {
        points.clear();
        kelgeom::appendArc(points, false, cx, cy, ri, startAngle, sweepAngle);
        if (std::fabs(sweepAngle - kTwoPi) > 0.1) {
            // Inner arc forward, outer arc back: the loop's closing segments are the radial edges.
            kelgeom::appendArc(points, true, cx, cy, ro, startAngle, sweepAngle);
            glBegin(GL_LINE_LOOP);
            kelgl::vertices2d(points);
            glEnd();
        } else {
            glBegin(GL_LINE_LOOP);
            kelgl::vertices2d(points);
            glEnd();
            points.clear();
            kelgeom::appendArc(points, true, cx, cy, ro, startAngle, sweepAngle);
            glBegin(GL_LINE_LOOP);
            kelgl::vertices2d(points);
            glEnd();
        }
    }
    return 0;
}
