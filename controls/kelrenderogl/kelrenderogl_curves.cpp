// Curved shapes, with vertices generated here (OpenGL 1.1 has no curves): ellipses by the
// integer-step midpoint walk, arcs by stepping the angle, pies and ring segments by stepping x
// one pixel at a time along half-circles, and cubic Bézier curves with one segment per pixel of
// end-point distance.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "CRendererOgl.h"
#include "KelLog.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

namespace {
// The half-circle boundary of the piece splitting, and a full turn.
constexpr double kPi = 3.14159265;
constexpr double kTwoPi = 6.283185307179586;

// Every generator takes one vertex per pixel of extent. Beyond this size in pixels (far larger
// than any drawable) a shape is not drawn: the walks would take unbounded memory and time, and
// at 2^24 a float step of one pixel no longer moves at all.
constexpr double kMaxExtent = 1 << 20;
bool drawableExtent(double v) { return std::fabs(v) <= kMaxExtent; }

// A sweep that runs round more often than this is drawn as this many turns.
constexpr double kMaxSweep = 16 * kTwoPi;

struct Point2F {
    float x, y;
};
} // namespace

int CRendererOgl::ellipse(float x1, float y1, float x2, float y2, bool filled)
{
    if (filled) {
        _useFillColor();
        drawEllipse(x1, y1, x2, y2, true);
        _restoreColor();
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

    const float cx = (x1 + x2) * 0.5f;
    const float cy = (y1 + y2) * 0.5f;
    const float a = std::fabs(x1 - x2) * 0.5f;
    const float b = std::fabs(y1 - y2) * 0.5f;
    if (!drawableExtent(a) || !drawableExtent(b))
        return 0;

    // The first quadrant's offsets of each region, in generation order; the other quadrants
    // are its mirror images.
    std::vector<Point2F> region1, region2;
    const float a2 = a * a, b2 = b * b;
    float x = a, y = 0.0f;
    float S = 0.0f;           // 4a²y
    float U = 4.0f * a * b2;  // 4b²x
    float d1 = 2.0f * a2 - 2.0f * a * b2 + b2 * 0.5f;
    float d2 = a2 * 0.5f - 4.0f * a * b2 + 2.0f * b2;
    while (d2 < 0.0f) {
        region1.push_back({x, y});
        y += 1.0f;
        S += 4.0f * a2;
        if (d1 < 0.0f) {
            d1 += S + 2.0f * a2;
            d2 += S;
        } else {
            x -= 1.0f;
            U -= 4.0f * b2;
            d1 += S + 2.0f * a2 - U;
            d2 += S + 2.0f * b2 - U;
        }
    }
    do {
        region2.push_back({x, y});
        x -= 1.0f;
        U -= 4.0f * b2;
        if (d2 < 0.0f) {
            y += 1.0f;
            S += 4.0f * a2;
            d2 += S + 2.0f * b2 - U;
        } else {
            d2 += 2.0f * b2 - U;
        }
    } while (x >= 0.0f);

    if (m_lineSmoothing)
        glEnable(GL_LINE_SMOOTH);
    glBegin(fill ? GL_TRIANGLE_FAN : GL_LINE_LOOP);
    // From the rightmost point up over the top, down the left side, along the bottom and back.
    auto forward = [](const std::vector<Point2F>& points, float sx, float sy, float cx, float cy) {
        for (const Point2F& p : points)
            glVertex3f(cx + sx * p.x, cy + sy * p.y, 0.0f);
    };
    auto backward = [](const std::vector<Point2F>& points, float sx, float sy, float cx, float cy) {
        for (auto it = points.rbegin(); it != points.rend(); ++it)
            glVertex3f(cx + sx * it->x, cy + sy * it->y, 0.0f);
    };
    forward(region1, 1.0f, -1.0f, cx, cy);
    forward(region2, 1.0f, -1.0f, cx, cy);
    backward(region2, -1.0f, -1.0f, cx, cy);
    backward(region1, -1.0f, -1.0f, cx, cy);
    forward(region1, -1.0f, 1.0f, cx, cy);
    forward(region2, -1.0f, 1.0f, cx, cy);
    backward(region2, 1.0f, 1.0f, cx, cy);
    backward(region1, 1.0f, 1.0f, cx, cy);
    glEnd();
    // After a fill, smoothing stays on for the outline that follows it.
    if (!fill && m_lineSmoothing)
        glDisable(GL_LINE_SMOOTH);
    return 0;
}

int CRendererOgl::arc(float x1, float y1, float x2, float y2, float xStart, float yStart, float xEnd, float yEnd)
{
    KEL_LOG(kellog::kTrace, getRendererId(), "<--->\n");
    _printErrorIfInMoveTo();
    if (std::fabs(xStart - xEnd) < 0.1f && std::fabs(yStart - yEnd) < 0.1f)
        return drawEllipse(x1, y1, x2, y2, false);

    const float w = x2 - x1, h = y2 - y1;
    const float rx = w * 0.5f, ry = h * 0.5f;
    const float cx = (x1 + x2) * 0.5f, cy = (y1 + y2) * 0.5f;
    const float a0 = std::atan2(2.0f * (yStart - y1) / h - 1.0f, 2.0f * (xStart - x1) / w - 1.0f);
    const float a1 = std::atan2(2.0f * (yEnd - y1) / h - 1.0f, 2.0f * (xEnd - x1) / w - 1.0f);
    const float span = a1 < a0 ? a1 - a0 : a1 - a0 - float(kTwoPi);
    // A box of zero width or height and a start or end point on its centre give no angle.
    if (!std::isfinite(span))
        return 0;
    float step = float(kTwoPi) / (rx > ry ? rx : ry);
    if (step < 0.1f)
        step = 0.1f;
    else if (step > 0.4f)
        step = 0.4f;
    const int n = int(std::fabs(span) / step) + 1;
    const float d = span / float(n);

    if (m_lineSmoothing)
        glEnable(GL_LINE_SMOOTH);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i <= n; ++i) {
        const float theta = a0 + float(i) * d;
        glVertex3f(cx + rx * std::cos(theta), cy + ry * std::sin(theta), 0.0f);
    }
    glEnd();
    if (m_lineSmoothing)
        glDisable(GL_LINE_SMOOTH);
    return 0;
}

int CRendererOgl::bezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3)
{
    const float n = std::sqrt((x0 - x3) * (x0 - x3) + (y0 - y3) * (y0 - y3));
    if (!drawableExtent(n))
        return 0;
    glBegin(GL_LINE_STRIP);
    float u = 1.0f, t = 0.0f;
    int k = 0;
    do {
        const float uu = u * u, tt = t * t;
        const float c0 = uu * u, c1 = 3.0f * uu * t, c2 = 3.0f * u * tt, c3 = tt * t;
        glVertex2f(c0 * x0 + c1 * x1 + c2 * x2 + c3 * x3, c0 * y0 + c1 * y1 + c2 * y2 + c3 * y3);
        u -= 1.0f / n;
        t = 1.0f - u;
        k += 1;
    } while (float(k) <= n);
    glEnd();
    return 0;
}

int CRendererOgl::pie(float x1, float y1, float x2, float y2, float startAngle, float sweepAngle, bool outline,
                      bool fill)
{
    _enter();
    GLboolean wasSmooth = GL_FALSE;
    glGetBooleanv(GL_LINE_SMOOTH, &wasSmooth);
    glEnable(GL_LINE_SMOOTH);

    const double cx = (double(x1) + x2) * 0.5;
    const double cy = (double(y1) + y2) * 0.5;
    const double r = (double(x2) - x1) * 0.5;
    if (fill) {
        _useFillColor();
        glBegin(GL_TRIANGLE_FAN);
        glVertex2d(cx, cy);
        _emitArc(false, false, cx, cy, r, 0.0, startAngle, sweepAngle);
        glEnd();
        _restoreColor();
    }
    if (outline) {
        glBegin(GL_LINE_LOOP);
        if (sweepAngle < kTwoPi) {
            glVertex2d(cx, cy);
            _emitArc(false, false, cx, cy, r, 0.0, startAngle, sweepAngle);
        } else {
            _emitArc(false, false, cx, cy, r, 0.0, startAngle, kTwoPi);
        }
        glEnd();
    }

    if (!wasSmooth)
        glDisable(GL_LINE_SMOOTH);
    return 0;
}

int CRendererOgl::ringSegment(float innerX1, float, float innerX2, float, float outerX1, float outerY1,
                              float outerX2, float outerY2, float startAngle, float sweepAngle, bool outline,
                              bool fill)
{
    _enter();
    GLboolean wasSmooth = GL_FALSE;
    glGetBooleanv(GL_LINE_SMOOTH, &wasSmooth);
    glEnable(GL_LINE_SMOOTH);
    _useFillColor();

    const double cx = (double(outerX1) + outerX2) * 0.5;
    const double cy = (double(outerY1) + outerY2) * 0.5;
    const double ri = (double(innerX2) - innerX1) * 0.5;
    const double ro = (double(outerX2) - outerX1) * 0.5;
    if (fill) {
        glBegin(GL_TRIANGLE_STRIP);
        _emitArc(false, true, cx, cy, ri, ro, startAngle, sweepAngle);
        glEnd();
    }
    _restoreColor();
    if (outline) {
        if (std::fabs(sweepAngle - kTwoPi) > 0.1) {
            // Inner arc forward, outer arc back: the loop's closing segments are the radial edges.
            glBegin(GL_LINE_LOOP);
            _emitArc(false, false, cx, cy, ri, 0.0, startAngle, sweepAngle);
            _emitArc(true, false, cx, cy, ro, 0.0, startAngle, sweepAngle);
            glEnd();
        } else {
            glBegin(GL_LINE_LOOP);
            _emitArc(false, false, cx, cy, ri, 0.0, startAngle, sweepAngle);
            glEnd();
            glBegin(GL_LINE_LOOP);
            _emitArc(true, false, cx, cy, ro, 0.0, startAngle, sweepAngle);
            glEnd();
        }
    }

    if (!wasSmooth)
        glDisable(GL_LINE_SMOOTH);
    return 0;
}

void CRendererOgl::_emitArc(bool reverse, bool ringMode, double cx, double cy, double r1, double r2,
                            double startAngle, double sweepAngle)
{
    if (!std::isfinite(startAngle) || !std::isfinite(sweepAngle) || !drawableExtent(r1) || !drawableExtent(r2))
        return;
    if (sweepAngle > kMaxSweep)
        sweepAngle = kMaxSweep;
    double start = std::fmod(startAngle, kTwoPi);
    if (start < 0.0)
        start += kTwoPi;
    double sweep = sweepAngle;

    // Pieces within one half of the circle each, in increasing angle order.
    struct Piece {
        double a, b;
        bool upper;
    };
    std::vector<Piece> pieces;
    for (;;) {
        const double end = start + sweep;
        if (start < kPi && kPi < end) {
            pieces.push_back({start, kPi, true});
            sweep -= kPi - start;
            start = kPi;
        } else if (end > kTwoPi) {
            pieces.push_back({start, kTwoPi, false});
            sweep -= kTwoPi - start;
            start = 0.0;
        } else {
            pieces.push_back({start, end, 0.0 <= start && start < kPi});
            break;
        }
    }

    if (ringMode) {
        for (const Piece& p : pieces)
            _emitRingPiece(cx, cy, r1, r2, p.a, p.b, p.upper);
    } else if (reverse) {
        for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
            _emitArcPiece(true, cx, cy, r1, it->a, it->b, it->upper);
    } else {
        for (const Piece& p : pieces)
            _emitArcPiece(false, cx, cy, r1, p.a, p.b, p.upper);
    }
}

namespace {
// The circle's y offset at x: upward for the upper half (y grows downward).
double circleY(double cy, double r, double x, bool upper)
{
    const double root = std::sqrt(r * r - x * x);
    const double h = root < r ? root : r;
    return upper ? cy - h : cy + h;
}
} // namespace

void CRendererOgl::_emitArcPiece(bool reverse, double cx, double cy, double r, double a, double b, bool upper)
{
    const double xa = r * std::cos(a), xb = r * std::cos(b);
    // Increasing angle runs toward smaller x on the upper half and larger x on the lower one.
    if (upper != reverse) {
        const double from = xa > xb ? xa : xb, to = xa > xb ? xb : xa;
        for (double x = from; x > to; x -= 1.0)
            glVertex2d(cx + x, circleY(cy, r, x, upper));
        glVertex2d(cx + to, circleY(cy, r, to, upper));
    } else {
        const double from = xa < xb ? xa : xb, to = xa < xb ? xb : xa;
        for (double x = from; x < to; x += 1.0)
            glVertex2d(cx + x, circleY(cy, r, x, upper));
        glVertex2d(cx + to, circleY(cy, r, to, upper));
    }
}

void CRendererOgl::_emitRingPiece(double cx, double cy, double r1, double r2, double a, double b, bool upper)
{
    const double ia = r1 * std::cos(a), ib = r1 * std::cos(b);
    const double oa = r2 * std::cos(a), ob = r2 * std::cos(b);
    // Walk the inner arc as a forward outline piece; the outer x keeps pace from the same end.
    const bool fromA = upper ? ia >= ib : ia <= ib;
    const double innerFrom = fromA ? ia : ib, innerTo = fromA ? ib : ia;
    const double outerFrom = fromA ? oa : ob, outerTo = fromA ? ob : oa;
    const double step = upper ? -1.0 : 1.0;
    const double outerStep = innerTo != innerFrom ? step * (outerTo - outerFrom) / (innerTo - innerFrom) : 0.0;
    double xo = outerFrom;
    for (double xi = innerFrom; upper ? xi > innerTo : xi < innerTo; xi += step) {
        glVertex2d(cx + xi, circleY(cy, r1, xi, upper));
        glVertex2d(cx + xo, circleY(cy, r2, xo, upper));
        xo += outerStep;
    }
    glVertex2d(cx + innerTo, circleY(cy, r1, innerTo, upper));
    glVertex2d(cx + outerTo, circleY(cy, r2, outerTo, upper));
}
