// Area fills of charts: the area between a data polyline and a base line under a vertical
// colour gradient (gradientPolyLine), and the band between two polylines coloured by which of
// them lies above (filledPolyLines). Both are one strip whose vertices are coloured by their y;
// where the two boundaries cross, the exact crossing point goes into the strip so that it
// changes sides without twisting into bow-tie triangles.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "KelPainter2D.h"

#include "KelGeometry.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

void KelPainter2D::_emitGradientStrip(unsigned mode)
{
    std::vector<kelgeom::GradientVertex>& strip = m_gradientPoints;
    if (m_lineBegun || !_fastPaths()) {
        glBegin(mode);
        for (const kelgeom::GradientVertex& v : strip) {
            glColor4f(v.rgba[0] / 255.0f, v.rgba[1] / 255.0f, v.rgba[2] / 255.0f, v.rgba[3] / 255.0f);
            glVertex2i(v.x, v.y);
        }
        glEnd();
        return;
    }
    // Without the triangles of no width, as arrays. The colours are the floats the designed
    // glColor4f calls pass, so that the interpolation and its rounding stay the same.
    kelgeom::dropZeroWidth(strip, mode == GL_QUAD_STRIP ? 2 : 1);
    if (strip.empty())
        return;
    m_gradientColors.resize(strip.size() * 4);
    for (size_t i = 0; i < strip.size(); ++i)
        for (int k = 0; k < 4; ++k)
            m_gradientColors[4 * i + size_t(k)] = strip[i].rgba[k] / 255.0f;
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_INT, sizeof(kelgeom::GradientVertex), &strip[0].x);
    glColorPointer(4, GL_FLOAT, 0, m_gradientColors.data());
    glDrawArrays(mode, 0, GLsizei(strip.size()));
    glPopClientAttrib();
}

void KelPainter2D::gradientPolyLine(const POINT* points, int numPoints, const int baseLine[4], int upper,
                                    int lowerLimit, const BYTE upperColor[4], const BYTE lowerColor[4])
{
    const int x0 = baseLine[0], x1 = baseLine[2];
    // The band in OpenGL's upward rows of the target, moved by the viewport's offset like the
    // drawing itself; in 64 bits, since extreme limits and offsets leave the int range.
    long long originLeft = 0, originBottom = 0;
    m_host.painterViewportOrigin(&originLeft, &originBottom);
    int64_t left = int64_t(x0) + originLeft;
    int64_t bottom = originBottom - lowerLimit;
    int64_t width = int64_t(x1) - x0;
    int64_t height = int64_t(lowerLimit) - upper;
    // The band may only narrow the scissor box in force.
    int inForce[4] = {0, 0, 0, 0};
    const bool boxInForce = m_host.painterScissorInForce(inForce);
    if (boxInForce && width >= 0 && height >= 0) {
        const int64_t right = std::min(left + width, int64_t(inForce[0]) + inForce[2]);
        const int64_t top = std::min(bottom + height, int64_t(inForce[1]) + inForce[3]);
        left = std::max(left, int64_t(inForce[0]));
        bottom = std::max(bottom, int64_t(inForce[1]));
        width = std::max(int64_t(0), right - left);
        height = std::max(int64_t(0), top - bottom);
    }
    auto toInt = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };

    kelgeom::gradientStrip(points, numPoints, baseLine, upper, lowerLimit, upperColor, lowerColor, m_gradientPoints,
                           m_lineBegun || !_fastPaths());
    {
        PenColorScope penColor(*this);
        ScissorOverride band(*this, toInt(left), toInt(bottom), toInt(width), toInt(height));
        _emitGradientStrip(GL_TRIANGLE_STRIP);
    }
}

void KelPainter2D::filledPolyLines(const POINT* lineA, int countA, const POINT* lineB, int countB, int lowerLimit,
                                   int upper, const BYTE colors[16])
{
    // Missing arrays hold no pairs.
    const int pairs = (lineA == nullptr || lineB == nullptr || colors == nullptr) ? 0 : std::min(countA, countB);
    if (pairs > 0)
        kelgeom::bandStrip(lineA, lineB, pairs, lowerLimit, upper, colors, m_gradientPoints,
                           m_lineBegun || !_fastPaths());
    else
        m_gradientPoints.clear();
    PenColorScope penColor(*this);
    _emitGradientStrip(GL_QUAD_STRIP);
}
