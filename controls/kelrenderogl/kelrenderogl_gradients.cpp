// Area fills of charts: the area between a data polyline and a base line under a vertical
// colour gradient (gradientPolyLine), and the band between two polylines coloured by which of
// them lies above (filledPolyLines). Both are one strip whose vertices are coloured by their y;
// where the two boundaries cross, the exact crossing point goes into the strip so that it
// changes sides without twisting into bow-tie triangles.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "CRendererOgl.h"
#include "KelLog.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {
// The two most negative 32-bit values: no data at this point of a gradient series.
bool isGradientGap(const POINT& p) { return p.y <= -2147483647; }
// No data at this point of a filled band.
bool isBandGap(const POINT& p) { return p.y <= -999999; }
} // namespace

int CRendererOgl::_interpolateY(int x, const int baseLine[4], int* out)
{
    const int x0 = baseLine[0], y0 = baseLine[1], x1 = baseLine[2], y1 = baseLine[3];
    if (x < x0 || x > x1)
        return 1;
    // 64-bit products: pixel coordinates far apart must not overflow before the division.
    *out = static_cast<int>(y0 + (int64_t(y1) - y0) * (int64_t(x) - x0) / (int64_t(x1) - x0));
    return 0;
}

int CRendererOgl::_intersectLines(const POINT& p, const POINT& q, const POINT& r, const POINT& s, POINT* out)
{
    if (r.x == s.x)
        return 1;
    // 64-bit differences: coordinates of opposite sign can lie further apart than an int holds.
    const float m1 = float(int64_t(p.y) - q.y) / float(int64_t(p.x) - q.x);
    const float m2 = float(int64_t(s.y) - r.y) / float(int64_t(s.x) - r.x);
    // Parallel lines have no crossing; the formula would divide by zero.
    if (m1 == m2)
        return 1;
    const float c1 = p.y - p.x * m1;
    const float c2 = s.y - s.x * m2;
    const float x = -(c1 - c2) / (m1 - m2);
    const float y = x * m1 + c1;
    // A crossing outside the integer range cannot lie between two integer points.
    const float limit = 2147483520.0f;
    if (!(std::fabs(x) <= limit) || !(std::fabs(y) <= limit))
        return 1;
    out->x = static_cast<LONG>(x);
    out->y = static_cast<LONG>(y);
    return (q.x <= out->x && out->x <= p.x) ? 0 : 1;
}

int CRendererOgl::_interpolateColor(int upper, int value, int lowerLimit, const BYTE upperColor[4],
                                    const BYTE lowerColor[4], BYTE out[4])
{
    if ((upper == lowerLimit && value == upper) || value < upper) {
        std::copy(upperColor, upperColor + 4, out);
        return 0;
    }
    if (value > lowerLimit) {
        std::copy(lowerColor, lowerColor + 4, out);
        return 0;
    }
    for (int k = 0; k < 4; ++k) {
        const int64_t delta = int64_t(lowerColor[k]) - upperColor[k];
        out[k] = static_cast<BYTE>(upperColor[k] + delta * (int64_t(value) - upper) / (int64_t(lowerLimit) - upper));
    }
    return 0;
}

void CRendererOgl::_gradientVertex(int x, int y, int upper, int lowerLimit, const BYTE upperColor[4],
                                   const BYTE lowerColor[4])
{
    BYTE c[4];
    _interpolateColor(upper, y, lowerLimit, upperColor, lowerColor, c);
    glColor4f(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f);
    glVertex2i(x, y);
}

int CRendererOgl::gradientPolyLine(const POINT* points, int numPoints, const int baseLine[4], int upper,
                                   int lowerLimit, const BYTE upperColor[4], const BYTE lowerColor[4])
{
    KEL_LOG(kellog::kTrace, getRendererId(), "--->\n");
    if (points == nullptr || numPoints < 1)
        return 3;
    if (baseLine == nullptr || upperColor == nullptr || lowerColor == nullptr)
        return 1;
    KEL_LOG(kellog::kInfo, getRendererId(),
            "numPoints:%d, upper=%d, lowerLimit=%d,upperColor=%d/%d/%d/%d, lowerColor=%d/%d/%d/%d\n", numPoints,
            upper, lowerLimit, upperColor[0], upperColor[1], upperColor[2], upperColor[3], lowerColor[0],
            lowerColor[1], lowerColor[2], lowerColor[3]);
    _printErrorIfInMoveTo();

    const int x0 = baseLine[0], x1 = baseLine[2];
    if (x1 == x0)
        return 1;

    // The band in OpenGL's upward rows of the target, moved by the viewport's offset like the
    // drawing itself; in 64 bits, since extreme limits and offsets leave the int range.
    RECT client = {0, 0, 0, 0};
    m_target.rect(&client);
    int64_t left = int64_t(x0) + m_viewportX;
    int64_t bottom = int64_t(client.bottom) - client.top - m_viewportY - lowerLimit;
    int64_t width = int64_t(x1) - x0;
    int64_t height = int64_t(lowerLimit) - upper;
    // The band may only narrow the scissor box in force: the clip's, else the viewport's own.
    const int* inForce = m_clipActive ? m_clipScissor : m_viewportScissor;
    const bool boxInForce = m_clipActive || inForce[0] != 0 || inForce[1] != 0 || inForce[2] != 0 || inForce[3] != 0;
    if (boxInForce && width >= 0 && height >= 0) {
        const int64_t right = std::min(left + width, int64_t(inForce[0]) + inForce[2]);
        const int64_t top = std::min(bottom + height, int64_t(inForce[1]) + inForce[3]);
        left = std::max(left, int64_t(inForce[0]));
        bottom = std::max(bottom, int64_t(inForce[1]));
        width = std::max(int64_t(0), right - left);
        height = std::max(int64_t(0), top - bottom);
    }
    auto toInt = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    glScissor(toInt(left), toInt(bottom), toInt(width), toInt(height));

    const POINT baseFrom = {baseLine[0], baseLine[1]};
    const POINT baseTo = {baseLine[2], baseLine[3]};
    auto clamp = [upper](int y) { return std::max(y, upper); };
    auto emit = [&](int x, int y) { _gradientVertex(x, clamp(y), upper, lowerLimit, upperColor, lowerColor); };
    // The base point, then the data point at one x, when x lies on the base line.
    auto emitPair = [&](const POINT& p) {
        int base;
        if (_interpolateY(p.x, baseLine, &base) == 0) {
            emit(p.x, base);
            emit(p.x, p.y);
        }
    };

    glBegin(GL_TRIANGLE_STRIP);
    // A gap is left out: the fill runs on from the last point with data, and a crossing is
    // looked for on that straight run. The first point only comes in together with the second.
    const POINT* previous = isGradientGap(points[0]) ? nullptr : &points[0];
    for (int i = 1; i < numPoints; ++i) {
        const POINT& p = points[i];
        if (isGradientGap(p)) {
            if (i == 1)
                previous = nullptr;
            continue;
        }
        if (i == 1 && previous != nullptr)
            emitPair(*previous);
        POINT crossing;
        if (previous != nullptr && p.x != previous->x &&
            _intersectLines(p, *previous, baseFrom, baseTo, &crossing) == 0) {
            emit(crossing.x, crossing.y);
            emit(crossing.x, crossing.y);
        }
        emitPair(p);
        previous = &p;
    }
    glEnd();
    if (m_clipActive)
        glScissor(m_clipScissor[0], m_clipScissor[1], m_clipScissor[2], m_clipScissor[3]);
    else
        _restoreViewportScissor();
    _restoreColor();

    KEL_LOG(kellog::kTrace, getRendererId(), "<---\n");
    return 0;
}

int CRendererOgl::filledPolyLines(const POINT* lineA, int countA, const POINT* lineB, int countB, int lowerLimit,
                                  int upper, const BYTE colors[16])
{
    KEL_LOG(kellog::kTrace, getRendererId(), "<--->\n");
    // Missing arrays hold no pairs.
    const int pairs = (lineA == nullptr || lineB == nullptr || colors == nullptr) ? 0 : std::min(countA, countB);
    const BYTE* c0 = colors;
    const BYTE* c1 = colors + 4;
    const BYTE* c2 = colors + 8;
    const BYTE* c3 = colors + 12;

    glBegin(GL_QUAD_STRIP);
    // The crossing is looked for against the last pair with data, not the element before: the
    // strip runs straight over a gap from that pair, and a gap's marker height would put the
    // crossing far off the drawn edges.
    const POINT* previousA = nullptr;
    const POINT* previousB = nullptr;
    for (int i = 0; i < pairs; ++i) {
        const POINT& a = lineA[i];
        const POINT& b = lineB[i];
        if (isBandGap(a) || isBandGap(b))
            continue;
        // A above B fades from c1 at the band top to c0 at its bottom; A below or on B from c3 to c2.
        const bool aAbove = a.y < b.y;
        const BYTE* top = aAbove ? c1 : c3;
        const BYTE* bottom = aAbove ? c0 : c2;
        if (previousA != nullptr) {
            const POINT& pa = *previousA;
            const POINT& pb = *previousB;
            const bool switched = aAbove ? pa.y > pb.y : pa.y < pb.y;
            POINT crossing;
            if (switched && a.x != pa.x && _intersectLines(a, pa, pb, b, &crossing) == 0) {
                // Two degenerate quads at the crossing: the colour changes exactly there.
                const BYTE* previousTop = aAbove ? c3 : c1;
                const BYTE* previousBottom = aAbove ? c2 : c0;
                _gradientVertex(crossing.x, crossing.y, upper, lowerLimit, previousTop, previousBottom);
                _gradientVertex(crossing.x, crossing.y, upper, lowerLimit, previousTop, previousBottom);
                _gradientVertex(crossing.x, crossing.y, upper, lowerLimit, top, bottom);
                _gradientVertex(crossing.x, crossing.y, upper, lowerLimit, top, bottom);
            }
        }
        _gradientVertex(a.x, a.y, upper, lowerLimit, top, bottom);
        _gradientVertex(b.x, b.y, upper, lowerLimit, top, bottom);
        previousA = &a;
        previousB = &b;
    }
    glEnd();
    _restoreColor();
    return 0;
}
