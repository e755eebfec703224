// Lines with the current pen: the moveTo/lineTo batch, which builds one GL line primitive across
// many calls, and the point-array polylines.
//
// The batch is Idle, Pending (moveTo seen, no glBegin yet) or Drawing (glBegin issued by the
// first lineTo). Batch vertices are shifted by half a pixel so that lines run through pixel
// centres; polyLine takes whole-pixel points as they are. Misuse of the batch never fails a call:
// it is logged and drawing goes on.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "KelPainter2D.h"

#include "KelGeometry.h"
#include "KelGlLineFlags.h"
#include "KelLog.h"

#include <GL/gl.h>

#include <algorithm>

void KelPainter2D::moveTo(float x, float y, int mode)
{
    if (m_inMoveTo && mode != RAL_INTERMEDIATE) {
        m_host.painterFinalizeLines();
        KEL_LOG(kellog::kTrace, getRendererId(), "ERROR: Still in MoveTo block");
    }
    if (!m_inMoveTo && mode == RAL_INTERMEDIATE)
        mode = m_lineStrip ? RAL_LINE_STRIP : RAL_LINES;

    switch (mode) {
    case RAL_INTERMEDIATE:
        KEL_LOG(kellog::kInfo, getRendererId(), "x:%f y:%f RAL_INTERMEDIATE\n", x, y);
        break;
    case RAL_LINES:
        KEL_LOG(kellog::kInfo, getRendererId(), "x:%f y:%f RAL_LINES\n", x, y);
        if (m_paint.m_lineSmoothing)
            kelgl::setLineSmooth(true);
        m_inMoveTo = true;
        m_lineBegun = false;
        m_lineStrip = false;
        break;
    case RAL_LINE_STRIP:
        if (m_paint.m_lineSmoothing)
            kelgl::setLineSmooth(true);
        KEL_LOG(kellog::kInfo, getRendererId(), "x:%f y:%f RAL_LINE_STRIP\n", x, y);
        m_inMoveTo = true;
        m_lineBegun = false;
        m_lineStrip = true;
        break;
    default:
        break;
    }

    // A batch that has not begun emits its first point with the first lineTo.
    if (m_queue.stripOpen())
        m_queue.extendStrip({x + 0.5f, y + 0.5f});
    else if (m_lineBegun)
        glVertex3f(x + 0.5f, y + 0.5f, 0.0f);
    m_lastPoint = {x, y};
}

void KelPainter2D::lineTo(kelgeom::PointF point, bool last)
{
    const float x = point.x, y = point.y;
    if (m_inMoveTo) {
        if (!m_lineBegun && !m_queue.stripOpen()) {
            // A dense series has many points per pixel column, as in polyLine.
            if (m_lineStrip && _opaqueSolidPen() && _fastPaths(kelgl::kFastColumns)) {
                m_queue.openStrip({m_lastPoint.x + 0.5f, m_lastPoint.y + 0.5f});
            } else {
                m_lineBegun = true;
                glBegin(m_lineStrip ? GL_LINE_STRIP : GL_LINES);
                glVertex3f(m_lastPoint.x + 0.5f, m_lastPoint.y + 0.5f, 0.0f);
            }
        }
        if (m_queue.stripOpen())
            m_queue.extendStrip({x + 0.5f, y + 0.5f});
        else
            glVertex3f(x + 0.5f, y + 0.5f, 0.0f);
        m_lastPoint = {x, y};
    } else {
        KEL_LOG(kellog::kTrace, getRendererId(), "ERROR: No MoveTo() called.");
    }
    if (last)
        m_host.painterFinalizeLines();
}

void KelPainter2D::finalizeLineTos()
{
    if (m_queue.stripOpen()) {
        // Asked of the view in force now: the strip draws at the next barrier.
        m_queue.closeStrip([this](const std::vector<kelgeom::PointF>& columns) { return _unclipped(columns); });
    } else if (m_lineBegun) {
        glEnd();
    }
    m_inMoveTo = false;
    m_lineBegun = false;
    if (m_paint.m_lineSmoothing)
        kelgl::setLineSmooth(false);
}

bool KelPainter2D::_opaqueSolidPen()
{
    if (m_paint.m_penColor[3] != 1.0f || m_paint.m_lineSmoothing || kelgl::lineStippleEnabled())
        return false;
    // Drawn twice, an opaque pixel stays the same only under the module's own blending.
    return !kelgl::blendEnabled() || kelgl::ownBlendFunction();
}

template <class Point>
bool KelPainter2D::_unclipped(const std::vector<Point>& points)
{
    // A column cut down keeps its highest and lowest points: the cut strip spans the whole one.
    if (points.empty())
        return true;
    double left = points[0].x, right = left, top = points[0].y, bottom = top;
    for (const Point& p : points) {
        left = std::min(left, double(p.x));
        right = std::max(right, double(p.x));
        top = std::min(top, double(p.y));
        bottom = std::max(bottom, double(p.y));
    }
    return m_host.painterUnclipped(left, top, right, bottom);
}

bool KelPainter2D::_inPrimitiveColors()
{
    // Inside an open line primitive (the host's fault) a glBegin is an error either way.
    return !m_lineBegun && _fastPaths();
}

void KelPainter2D::_printErrorIfInMoveTo()
{
    _issueBufferedLine();
    if (m_inMoveTo)
        KEL_LOG(kellog::kError, getRendererId(), "ERROR: Cannot call this function before closing the last MoveTo\n");
}

void KelPainter2D::polyLine(const POINT* points, int count)
{
    const kelgl::LineSmoothScope smooth(m_paint.m_lineSmoothing);
    // A dense series has many points per pixel column; with an opaque solid pen only the
    // column's turning points change pixels.
    const POINT* strip = points;
    if (count > 2 && !m_lineBegun && _opaqueSolidPen() && _fastPaths(kelgl::kFastColumns)) {
        kelgeom::reduceColumns(points, count, m_linePoints);
        if (_unclipped(m_linePoints)) {
            strip = m_linePoints.data();
            count = int(m_linePoints.size());
        }
    }
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < count; ++i)
        glVertex2i(strip[i].x, strip[i].y);
    glEnd();
    // Drawn inside an open line batch (the host's fault, logged above), this strip is a
    // glBegin within glBegin, which GL answers with GL_INVALID_OPERATION; the flag is cleared
    // here so that it does not surface in an unrelated error check of the host later.
    kelgl::dropError();
}
