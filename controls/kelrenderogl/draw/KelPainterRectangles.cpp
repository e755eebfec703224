// Rectangles: outlined, filled, rounded and with a colour per corner.
//
// The outline stays inside the rectangle, on pixels the fill covers: thin outlines run through
// the centres of the outermost pixel rows and columns, thick ones have each edge moved inward by
// half the pen width. Small rectangles (a side of 15 pixels or less) are always drawn square.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "KelPainter2D.h"

#include "KelGeometry.h"
#include "KelGlEmit.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {
bool big(float x, float y, float x2, float y2) { return std::fabs(x2 - x) > 15.0f && std::fabs(y2 - y) > 15.0f; }
} // namespace

bool KelPainter2D::roundsCorners(float x, float y, float x2, float y2, float cornerRadius)
{
    return cornerRadius > 2.5f && big(x, y, x2, y2);
}

void KelPainter2D::rectangle(float x, float y, float x2, float y2, bool filled)
{
    const float penWidth = m_paint.m_penWidth;
    const float* fillColor = m_paint.m_fillColor;
    const float* penColor = m_paint.m_penColor;

    const kelgeom::PointF quad[4] = {{x, y}, {x2, y}, {x2, y2}, {x, y2}}; // glRectf's own vertices
    kelgeom::PointF outline[8];
    bool loop;
    if (penWidth >= 2.0f && big(x, y, x2, y2)) {
        // Each side spans the whole edge, moved inward by half the pen; the corners are covered twice.
        const float h = penWidth * 0.5f;
        const float hx = x > x2 ? -h : h;
        const float hy = y > y2 ? -h : h;
        const kelgeom::PointF sides[8] = {{x + hx, y},  {x + hx, y2}, {x2 - hx, y}, {x2 - hx, y2},
                                          {x, y + hy}, {x2, y + hy}, {x, y2 - hy}, {x2, y2 - hy}};
        std::copy(sides, sides + 8, outline);
        loop = false;
    } else {
        // The far edges come in by the pen, so that with the half-pixel shift a 1-pixel loop
        // lands on the centres of the fill's outermost pixels.
        const float d = penWidth * 0.5f + 0.5f;
        float lx = x, ly = y, lx2 = x2, ly2 = y2;
        if (lx > lx2)
            lx -= d;
        else if (lx2 > lx)
            lx2 -= d;
        if (ly > ly2)
            ly -= d;
        else if (ly2 > ly)
            ly2 -= d;
        const kelgeom::PointF corners[4] = {
            {lx + 0.5f, ly + 0.5f}, {lx2 + 0.5f, ly + 0.5f}, {lx2 + 0.5f, ly2 + 0.5f}, {lx + 0.5f, ly2 + 0.5f}};
        std::copy(corners, corners + 4, outline);
        loop = true;
    }
    const int outlineCount = loop ? 4 : 8;

    if (_joinShapes(filled, quad, filled ? 4 : 0, outline, size_t(outlineCount), loop))
        return;
    m_queue.barrier();

    // Fill and outline each set their colour inside their primitive: a colour set between
    // primitives makes the driver hand over the vertices it has queued, which for small
    // shapes costs more than drawing them.
    const bool inPrimitiveColors = _inPrimitiveColors();
    if (filled && inPrimitiveColors) {
        glBegin(GL_QUADS);
        glColor4fv(fillColor);
        for (const kelgeom::PointF& p : quad)
            glVertex2f(p.x, p.y);
        glEnd();
    } else if (filled) {
        FillColorScope fillColor(*this);
        glRectf(x, y, x2, y2);
    }
    glBegin(loop ? GL_LINE_LOOP : GL_LINES);
    if (inPrimitiveColors)
        glColor4fv(penColor);
    for (int i = 0; i < outlineCount; ++i)
        glVertex2f(outline[i].x, outline[i].y);
    glEnd();
}

void KelPainter2D::roundedRectangle(float x, float y, float x2, float y2, bool filled, float cornerRadius)
{

    // The corner arithmetic below needs the left corner left and the top one on top.
    if (x > x2)
        std::swap(x, x2);
    if (y > y2)
        std::swap(y, y2);
    const float h = m_paint.m_penWidth * 0.5f;
    x += h;
    y += h;
    x2 -= h;
    y2 -= h;

    const float r = kelgeom::roundedCornerRadius(x2 - x, y2 - y, cornerRadius);
    if (filled)
        kelgeom::roundedRectangleFan(x, y, x2, y2, r, m_shapeFill);
    else
        m_shapeFill.clear();
    kelgeom::roundedRectangleLoop(x, y, x2, y2, r, m_shapeOutline);
    if (_joinShapes(filled, m_shapeFill.data(), m_shapeFill.size(), m_shapeOutline.data(), m_shapeOutline.size(), true))
        return;
    m_queue.barrier();
    const bool inPrimitiveColors = _inPrimitiveColors();
    if (filled && inPrimitiveColors) {
        kelgeom::roundedRectangleFan(x, y, x2, y2, r, m_roundPoints);
        glBegin(GL_TRIANGLE_FAN);
        glColor4fv(m_paint.m_fillColor);
        kelgl::vertices2f(m_roundPoints);
        glEnd();
    } else if (filled) {
        kelgeom::roundedRectangleFan(x, y, x2, y2, r, m_roundPoints);
        FillColorScope fillColor(*this);
        glBegin(GL_TRIANGLE_FAN);
        kelgl::vertices2f(m_roundPoints);
        glEnd();
    }
    kelgeom::roundedRectangleLoop(x, y, x2, y2, r, m_roundPoints);
    glBegin(GL_LINE_LOOP);
    if (inPrimitiveColors)
        glColor4fv(m_paint.m_penColor);
    kelgl::vertices2f(m_roundPoints);
    glEnd();
}

void KelPainter2D::filledRectangle(float x, float y, float x2, float y2)
{
    const kelgeom::PointF quad[4] = {{x, y}, {x2, y}, {x2, y2}, {x, y2}};
    if (_joinShapes(true, quad, 4, nullptr, 0, false))
        return;
    m_queue.barrier();
    if (_inPrimitiveColors()) {
        glBegin(GL_QUADS); // glRectf's own vertices
        glColor4fv(m_paint.m_fillColor);
        glVertex2f(x, y);
        glVertex2f(x2, y);
        glVertex2f(x2, y2);
        glVertex2f(x, y2);
        glColor4fv(m_paint.m_penColor);
        glEnd();
        return;
    }
    FillColorScope fillColor(*this);
    glRectf(x, y, x2, y2);
}

void KelPainter2D::gradientRectangle(float x, float y, float x2, float y2, const BYTE colors[16])
{
    if (y > y2)
        std::swap(y, y2);
    PenColorScope penColor(*this);

    auto color = [colors](int k) {
        const BYTE* c = colors + 4 * k;
        glColor4f(static_cast<float>(c[0] / 255.0), static_cast<float>(c[1] / 255.0),
                  static_cast<float>(c[2] / 255.0), static_cast<float>(c[3] / 255.0));
    };
    glBegin(GL_POLYGON);
    color(2);
    glVertex2f(x, y2);
    color(0);
    glVertex2f(x, y);
    color(1);
    glVertex2f(x2, y);
    color(3);
    glVertex2f(x2, y2);
    glEnd();
}
