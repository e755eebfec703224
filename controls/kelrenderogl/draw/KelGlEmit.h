// The one place where generated vertex lists become immediate-mode vertices.
#pragma once

#include "KelGeometry.h"

#include <GL/gl.h>

#include <vector>

namespace kelgl {

// glVertex3f(x, y, 0) per vertex: the curves' own call.
inline void vertices3f(const std::vector<kelgeom::PointF>& points)
{
    for (const kelgeom::PointF& p : points)
        glVertex3f(p.x, p.y, 0.0f);
}

inline void vertices2f(const std::vector<kelgeom::PointF>& points)
{
    for (const kelgeom::PointF& p : points)
        glVertex2f(p.x, p.y);
}

// The same vertices as one array draw (the vertex array is enabled for the context's life).
inline void drawArray2f(GLenum mode, const std::vector<kelgeom::PointF>& points)
{
    glVertexPointer(2, GL_FLOAT, 0, points.data());
    glDrawArrays(mode, 0, GLsizei(points.size()));
}

inline void vertices2d(const std::vector<kelgeom::PointD>& points)
{
    for (const kelgeom::PointD& p : points)
        glVertex2d(p.x, p.y);
}

} // namespace kelgl
