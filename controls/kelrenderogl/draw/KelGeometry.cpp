// Vertex generators of the 2D primitives (see KelGeometry.h).
#include "KelGeometry.h"

#include <algorithm>
#include <cmath>

namespace kelgeom {

namespace {
// The half-circle boundary of the arc piece splitting, and a full turn.
constexpr double kPi = 3.14159265;
constexpr double kTwoPi = 6.283185307179586;
} // namespace

bool drawableExtent(double v) { return std::fabs(v) <= kMaxExtent; }

void ellipseLoop(float x1, float y1, float x2, float y2, std::vector<PointF>& out)
{
    out.clear();
    const float cx = (x1 + x2) * 0.5f;
    const float cy = (y1 + y2) * 0.5f;
    const float a = std::fabs(x1 - x2) * 0.5f;
    const float b = std::fabs(y1 - y2) * 0.5f;
    if (!drawableExtent(a) || !drawableExtent(b))
        return;

    // First the offsets of the first quadrant, region 1 then region 2 in generation order; the
    // other quadrants are their mirror images.
    const float a2 = a * a, b2 = b * b;
    float x = a, y = 0.0f;
    float S = 0.0f;          // 4a²y
    float U = 4.0f * a * b2; // 4b²x
    float d1 = 2.0f * a2 - 2.0f * a * b2 + b2 * 0.5f;
    float d2 = a2 * 0.5f - 4.0f * a * b2 + 2.0f * b2;
    while (d2 < 0.0f) {
        out.push_back({x, y});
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
    const size_t n1 = out.size();
    do {
        out.push_back({x, y});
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
    const size_t n = out.size(), n2 = n - n1;

    // The walk: region 1 and 2 over the upper right, both reversed over the upper left, both
    // forward over the lower left, both reversed over the lower right.
    out.resize(4 * n);
    PointF* p = out.data();
    auto at = [cx, cy](const PointF& o, float sx, float sy) { return PointF{cx + sx * o.x, cy + sy * o.y}; };
    for (size_t j = 0; j < n2; ++j) {
        p[n + j] = at(p[n1 + n2 - 1 - j], -1.0f, -1.0f);
        p[3 * n + j] = at(p[n1 + n2 - 1 - j], 1.0f, 1.0f);
        p[2 * n + n1 + j] = at(p[n1 + j], -1.0f, 1.0f);
    }
    for (size_t j = 0; j < n1; ++j) {
        p[n + n2 + j] = at(p[n1 - 1 - j], -1.0f, -1.0f);
        p[3 * n + n2 + j] = at(p[n1 - 1 - j], 1.0f, 1.0f);
        p[2 * n + j] = at(p[j], -1.0f, 1.0f);
    }
    for (size_t j = 0; j < n; ++j)
        p[j] = at(p[j], 1.0f, -1.0f);
}

bool arcStrip(float x1, float y1, float x2, float y2, float xStart, float yStart, float xEnd, float yEnd,
              std::vector<PointF>& out)
{
    out.clear();
    const float w = x2 - x1, h = y2 - y1;
    const float rx = w * 0.5f, ry = h * 0.5f;
    const float cx = (x1 + x2) * 0.5f, cy = (y1 + y2) * 0.5f;
    const float a0 = std::atan2(2.0f * (yStart - y1) / h - 1.0f, 2.0f * (xStart - x1) / w - 1.0f);
    const float a1 = std::atan2(2.0f * (yEnd - y1) / h - 1.0f, 2.0f * (xEnd - x1) / w - 1.0f);
    const float span = a1 < a0 ? a1 - a0 : a1 - a0 - float(kTwoPi);
    // A box of zero width or height and a start or end point on its centre give no angle.
    if (!std::isfinite(span))
        return false;
    float step = float(kTwoPi) / (rx > ry ? rx : ry);
    if (step < 0.1f)
        step = 0.1f;
    else if (step > 0.4f)
        step = 0.4f;
    const int n = int(std::fabs(span) / step) + 1;
    const float d = span / float(n);
    out.reserve(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const float theta = a0 + float(i) * d;
        out.push_back({cx + rx * std::cos(theta), cy + ry * std::sin(theta)});
    }
    return true;
}

void bezierStrip(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                 std::vector<PointF>& out)
{
    out.clear();
    const float n = std::sqrt((x0 - x3) * (x0 - x3) + (y0 - y3) * (y0 - y3));
    if (!drawableExtent(n))
        return;
    float u = 1.0f, t = 0.0f;
    int k = 0;
    do {
        const float uu = u * u, tt = t * t;
        const float c0 = uu * u, c1 = 3.0f * uu * t, c2 = 3.0f * u * tt, c3 = tt * t;
        out.push_back({c0 * x0 + c1 * x1 + c2 * x2 + c3 * x3, c0 * y0 + c1 * y1 + c2 * y2 + c3 * y3});
        u -= 1.0f / n;
        t = 1.0f - u;
        k += 1;
    } while (float(k) <= n);
}

namespace {
// Corner radii are pixels; a larger radius than any GL viewport can show only costs vertices
// (one per pixel of radius), and float steps of 1 stop advancing beyond 2^24.
constexpr float kMaxCornerRadius = 65536.0f;

// The four corner walks of a rounded rectangle, each point at step t from its corner centre.
struct RoundedCorners {
    float x, y, x2, y2, r;

    // Half-chord of the corner circle at step t from its centre.
    float s(float t) const { return std::min(r, std::sqrt(r * r - t * t)); }
    void bottomRight(bool outline, std::vector<PointF>& out) const
    {
        const float bx = x2 - r, by = y2 - r;
        for (float t = r; outline ? t >= 0.0f : t > 0.0f; t -= 1.0f)
            out.push_back({bx + t, by + s(t)});
    }
    void bottomLeft(std::vector<PointF>& out) const
    {
        const float bx = x + r, by = y2 - r;
        for (float t = 0.0f; t >= -r; t -= 1.0f)
            out.push_back({bx + t, by + s(t)});
    }
    void topLeft(std::vector<PointF>& out) const
    {
        const float tx = x + r, ty = y + r;
        for (float t = -r; t < 0.0f; t += 1.0f)
            out.push_back({tx + t, ty - s(t)});
    }
    void topRight(std::vector<PointF>& out) const
    {
        const float tx = x2 - r, ty = y + r;
        for (float t = 1.0f; t <= r; t += 1.0f)
            out.push_back({tx + t, ty - s(t)});
    }
};
} // namespace

float roundedCornerRadius(float w, float h, float cornerRadius)
{
    float r = std::min(std::trunc(cornerRadius), kMaxCornerRadius);
    if (r < 1.0f)
        r = 1.0f;
    if (w < 2.0f * r || h < 2.0f * r)
        r = (w < h ? w : h) * 0.5f;
    return r;
}

void roundedRectangleFan(float x, float y, float x2, float y2, float r, std::vector<PointF>& out)
{
    out.clear();
    const RoundedCorners corners = {x, y, x2, y2, r};
    const float w = x2 - x, h = y2 - y;
    out.push_back({x + w * 0.5f, y + h * 0.5f});
    corners.bottomRight(false, out);
    corners.bottomLeft(out);
    corners.topLeft(out);
    corners.topRight(out);
    out.push_back({x2, y2 - r});
}

void roundedRectangleLoop(float x, float y, float x2, float y2, float r, std::vector<PointF>& out)
{
    out.clear();
    const RoundedCorners corners = {x, y, x2, y2, r};
    corners.topLeft(out);
    corners.topRight(out);
    corners.bottomRight(true, out);
    corners.bottomLeft(out);
}

namespace {

// The circle's y at x: above the centre for the upper half (y grows downward).
double circleY(double cy, double r, double x, bool upper)
{
    const double root = std::sqrt(r * r - x * x);
    const double h = root < r ? root : r;
    return upper ? cy - h : cy + h;
}

// A vertex of a circle walk at offset x from the centre, its y worked out only when needed.
struct WalkVertex {
    double cx, cy, r, x;
    bool upper;
    PointD point() const { return {cx + x, circleY(cy, r, x, upper)}; }
};

// Appends walk vertices in groups (one, or a ring's inner and outer pair), keeping of each run
// of groups beyond one side of the visible box only the first and the last group. Most of a
// huge circle lies beyond the left or right side, which x alone tells.
class HiddenRunFilter {
public:
    HiddenRunFilter(std::vector<PointD>& out, const VisibleBox* visible) : m_out(out), m_visible(visible) {}
    ~HiddenRunFilter() { flushHeld(); }
    HiddenRunFilter(const HiddenRunFilter&) = delete;
    HiddenRunFilter& operator=(const HiddenRunFilter&) = delete;

    void push(const WalkVertex& v) { push(&v, 1); }
    void push(const WalkVertex& inner, const WalkVertex& outer)
    {
        const WalkVertex pair[2] = {inner, outer};
        push(pair, 2);
    }

    // The last group lies beyond the left (or right) side: a walk toward smaller (or larger) x
    // stays there, and its remaining vertices but the last can be left out at once.
    bool beyondLeft() const { return m_side == kLeft; }
    bool beyondRight() const { return m_side == kRight; }

private:
    enum Side { kNone, kLeft, kRight, kTop, kBottom };

    void push(const WalkVertex* group, int count)
    {
        if (m_visible == nullptr) {
            for (int i = 0; i < count; ++i)
                m_out.push_back(group[i].point());
            return;
        }
        if (m_side != kNone && beyond(group, count, m_side)) {
            std::copy(group, group + count, m_held);
            m_heldCount = count;
            return;
        }
        flushHeld();
        for (int i = 0; i < count; ++i)
            m_out.push_back(group[i].point());
        m_side = kNone;
        for (Side side : {kLeft, kRight, kTop, kBottom}) {
            if (beyond(group, count, side)) {
                m_side = side;
                break;
            }
        }
    }
    bool beyond(const WalkVertex* group, int count, Side side) const
    {
        for (int i = 0; i < count; ++i) {
            const WalkVertex& v = group[i];
            bool out;
            if (side == kLeft || side == kRight) {
                const double x = v.cx + v.x;
                out = side == kLeft ? x < m_visible->left : x > m_visible->right;
            } else {
                const double y = v.point().y;
                out = side == kTop ? y < m_visible->top : y > m_visible->bottom;
            }
            if (!out)
                return false;
        }
        return true;
    }
    void flushHeld()
    {
        for (int i = 0; i < m_heldCount; ++i)
            m_out.push_back(m_held[i].point());
        m_heldCount = 0;
    }

    std::vector<PointD>& m_out;
    const VisibleBox* m_visible;
    Side m_side = kNone;
    WalkVertex m_held[2] = {};
    int m_heldCount = 0;
};

struct ArcPiece {
    double a, b;
    bool upper;
};

// A sweep of more than one turn is drawn as one turn: a second round only covers the first.
constexpr double kMaxSweep = kTwoPi;
constexpr int kMaxPieces = 4;

// Splits start .. start + sweep into pieces that each lie within one half of the circle, in
// increasing angle order. Returns their number.
int splitArc(double startAngle, double sweepAngle, ArcPiece pieces[kMaxPieces])
{
    if (sweepAngle > kMaxSweep)
        sweepAngle = kMaxSweep;
    double start = std::fmod(startAngle, kTwoPi);
    if (start < 0.0)
        start += kTwoPi;
    double sweep = sweepAngle;
    int n = 0;
    for (;;) {
        const double end = start + sweep;
        if (n == kMaxPieces - 1) {
            // One turn makes at most three pieces; rounding must not make a fifth.
            pieces[n++] = {start, std::min(end, kTwoPi), start < kPi};
            return n;
        }
        if (start < kPi && kPi < end) {
            pieces[n++] = {start, kPi, true};
            sweep -= kPi - start;
            start = kPi;
        } else if (end > kTwoPi) {
            pieces[n++] = {start, kTwoPi, false};
            sweep -= kTwoPi - start;
            start = 0.0;
        } else {
            pieces[n++] = {start, end, 0.0 <= start && start < kPi};
            return n;
        }
    }
}

bool usableArc(double r1, double r2, double startAngle, double sweepAngle)
{
    return std::isfinite(startAngle) && std::isfinite(sweepAngle) && drawableExtent(r1) && drawableExtent(r2);
}

// One piece of the outline; forward means increasing angle.
void arcPiece(HiddenRunFilter& out, bool reverse, double cx, double cy, double r, const ArcPiece& piece)
{
    const double xa = r * std::cos(piece.a), xb = r * std::cos(piece.b);
    const bool upper = piece.upper;
    // Increasing angle runs toward smaller x on the upper half and larger x on the lower one.
    if (upper != reverse) {
        const double from = xa > xb ? xa : xb, to = xa > xb ? xb : xa;
        for (double x = from; x > to && !out.beyondLeft(); x -= 1.0)
            out.push({cx, cy, r, x, upper});
        out.push({cx, cy, r, to, upper});
    } else {
        const double from = xa < xb ? xa : xb, to = xa < xb ? xb : xa;
        for (double x = from; x < to && !out.beyondRight(); x += 1.0)
            out.push({cx, cy, r, x, upper});
        out.push({cx, cy, r, to, upper});
    }
}

// One piece of the ring strip: the inner arc walked as a forward outline piece, the outer x
// keeping pace from the same end.
void ringPiece(HiddenRunFilter& out, double cx, double cy, double r1, double r2, const ArcPiece& piece)
{
    const bool upper = piece.upper;
    const double ia = r1 * std::cos(piece.a), ib = r1 * std::cos(piece.b);
    const double oa = r2 * std::cos(piece.a), ob = r2 * std::cos(piece.b);
    const bool fromA = upper ? ia >= ib : ia <= ib;
    const double innerFrom = fromA ? ia : ib, innerTo = fromA ? ib : ia;
    const double outerFrom = fromA ? oa : ob, outerTo = fromA ? ob : oa;
    const double step = upper ? -1.0 : 1.0;
    const double outerStep = innerTo != innerFrom ? step * (outerTo - outerFrom) / (innerTo - innerFrom) : 0.0;
    double xo = outerFrom;
    for (double xi = innerFrom; (upper ? xi > innerTo : xi < innerTo) && !(upper ? out.beyondLeft() : out.beyondRight());
         xi += step) {
        out.push({cx, cy, r1, xi, upper}, {cx, cy, r2, xo, upper});
        xo += outerStep;
    }
    out.push({cx, cy, r1, innerTo, upper}, {cx, cy, r2, outerTo, upper});
}

} // namespace

void appendArc(std::vector<PointD>& out, bool reverse, double cx, double cy, double r, double startAngle,
               double sweepAngle, const VisibleBox* visible)
{
    if (!usableArc(r, 0.0, startAngle, sweepAngle))
        return;
    ArcPiece pieces[kMaxPieces];
    const int n = splitArc(startAngle, sweepAngle, pieces);
    HiddenRunFilter filter(out, visible);
    for (int i = 0; i < n; ++i)
        arcPiece(filter, reverse, cx, cy, r, pieces[reverse ? n - 1 - i : i]);
}

void appendRing(std::vector<PointD>& out, double cx, double cy, double r1, double r2, double startAngle,
                double sweepAngle, const VisibleBox* visible)
{
    if (!usableArc(r1, r2, startAngle, sweepAngle))
        return;
    ArcPiece pieces[kMaxPieces];
    const int n = splitArc(startAngle, sweepAngle, pieces);
    HiddenRunFilter filter(out, visible);
    for (int i = 0; i < n; ++i)
        ringPiece(filter, cx, cy, r1, r2, pieces[i]);
}

bool isGradientGap(const POINT& p) { return p.y <= -2147483647; }

namespace {
constexpr LONG kGradientGapLimit = -2147483647;

// The end of the run of points from `from` on that lie at x and above the gap limit (have data).
// Four points are compared per branch: dense series spend most of their time here.
int columnRunEnd(const POINT* points, int from, int count, LONG x, LONG gapLimit)
{
    int j = from;
    auto in = [&](const POINT& p) { return (p.x == x) & (p.y > gapLimit); };
    while (j + 4 <= count && (in(points[j]) & in(points[j + 1]) & in(points[j + 2]) & in(points[j + 3])))
        j += 4;
    while (j < count && in(points[j]))
        ++j;
    return j;
}
} // namespace

bool isBandGap(const POINT& p) { return p.y <= -999999; }

bool interpolateY(int x, const int baseLine[4], int* out)
{
    const int x0 = baseLine[0], y0 = baseLine[1], x1 = baseLine[2], y1 = baseLine[3];
    if (x < x0 || x > x1)
        return false;
    // Both differences take 33 bits, so their product takes up to 65: 128-bit arithmetic. The
    // quotient lies between 0 and y1 - y0, so the result lies between y0 and y1.
    const __int128 product = static_cast<__int128>(int64_t(y1) - y0) * (int64_t(x) - x0);
    *out = static_cast<int>(y0 + static_cast<int64_t>(product / (int64_t(x1) - x0)));
    return true;
}

bool intersectLines(const POINT& p, const POINT& q, const POINT& r, const POINT& s, POINT* out)
{
    if (r.x == s.x)
        return false;
    // 64-bit differences: coordinates of opposite sign can lie further apart than an int holds.
    const float m1 = float(int64_t(p.y) - q.y) / float(int64_t(p.x) - q.x);
    const float m2 = float(int64_t(s.y) - r.y) / float(int64_t(s.x) - r.x);
    // Parallel lines have no crossing; the formula would divide by zero.
    if (m1 == m2)
        return false;
    const float c1 = p.y - p.x * m1;
    const float c2 = s.y - s.x * m2;
    const float x = -(c1 - c2) / (m1 - m2);
    const float y = x * m1 + c1;
    // A crossing outside the integer range cannot lie between two integer points.
    const float limit = 2147483520.0f;
    if (!(std::fabs(x) <= limit) || !(std::fabs(y) <= limit))
        return false;
    out->x = static_cast<LONG>(x);
    out->y = static_cast<LONG>(y);
    return q.x <= out->x && out->x <= p.x;
}

void interpolateColor(int upper, int value, int lowerLimit, const uint8_t upperColor[4], const uint8_t lowerColor[4],
                      uint8_t out[4])
{
    if ((upper == lowerLimit && value == upper) || value < upper) {
        std::copy(upperColor, upperColor + 4, out);
        return;
    }
    if (value > lowerLimit) {
        std::copy(lowerColor, lowerColor + 4, out);
        return;
    }
    for (int k = 0; k < 4; ++k) {
        const int64_t delta = int64_t(lowerColor[k]) - upperColor[k];
        out[k] = static_cast<uint8_t>(upperColor[k] + delta * (int64_t(value) - upper) / (int64_t(lowerLimit) - upper));
    }
}

namespace {
GradientVertex gradientVertex(int x, int y, int upper, int lowerLimit, const uint8_t upperColor[4],
                              const uint8_t lowerColor[4])
{
    GradientVertex v = {x, y, {0, 0, 0, 0}};
    interpolateColor(upper, y, lowerLimit, upperColor, lowerColor, v.rgba);
    return v;
}
} // namespace

void gradientStrip(const POINT* points, int count, const int baseLine[4], int upper, int lowerLimit,
                   const uint8_t upperColor[4], const uint8_t lowerColor[4], std::vector<GradientVertex>& out,
                   bool innerColumnPoints)
{
    out.clear();
    const POINT baseFrom = {baseLine[0], baseLine[1]};
    const POINT baseTo = {baseLine[2], baseLine[3]};
    auto emit = [&](int x, int y) {
        out.push_back(gradientVertex(x, std::max(y, upper), upper, lowerLimit, upperColor, lowerColor));
    };
    // The base point, then the data point at one x, when x lies on the base line.
    auto emitPair = [&](const POINT& p) {
        int base;
        if (interpolateY(p.x, baseLine, &base)) {
            emit(p.x, base);
            emit(p.x, p.y);
        }
    };

    if (count < 1)
        return;
    // A crossing is looked for on the straight run from the last point with data.
    const POINT* previous = isGradientGap(points[0]) ? nullptr : &points[0];
    for (int i = 1; i < count; ++i) {
        const POINT& p = points[i];
        if (isGradientGap(p)) {
            if (i == 1)
                previous = nullptr;
            continue;
        }
        if (i == 1 && previous != nullptr)
            emitPair(*previous);
        // Between two points of its column, a point adds no crossing (the segments on either
        // side are vertical) and its pair lies between two pairs at the same x.
        if (!innerColumnPoints && i >= 2 && i + 1 < count && previous != nullptr && previous->x == p.x &&
            points[i + 1].x == p.x && !isGradientGap(points[i + 1]))
            continue;
        POINT crossing;
        if (previous != nullptr && p.x != previous->x && intersectLines(p, *previous, baseFrom, baseTo, &crossing)) {
            emit(crossing.x, crossing.y);
            emit(crossing.x, crossing.y);
        }
        emitPair(p);
        previous = &p;
        // The points after it in its column up to the one before the column's last would all be
        // left out one by one above: stepped over at once.
        if (!innerColumnPoints) {
            const int end = columnRunEnd(points, i + 1, count, p.x, kGradientGapLimit);
            if (end - 2 > i)
                i = end - 2;
        }
    }
}

void bandStrip(const POINT* lineA, const POINT* lineB, int pairs, int lowerLimit, int upper, const uint8_t colors[16],
               std::vector<GradientVertex>& out, bool innerColumnPoints)
{
    out.clear();
    const uint8_t* c0 = colors;
    const uint8_t* c1 = colors + 4;
    const uint8_t* c2 = colors + 8;
    const uint8_t* c3 = colors + 12;
    auto emit = [&](const POINT& p, const uint8_t* top, const uint8_t* bottom) {
        out.push_back(gradientVertex(p.x, p.y, upper, lowerLimit, top, bottom));
    };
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
        // Between two pairs of its column, a pair adds no crossing (its neighbours share its x)
        // and its quads have no width.
        if (!innerColumnPoints && previousA != nullptr && i + 1 < pairs && previousA->x == a.x &&
            previousB->x == a.x && b.x == a.x && lineA[i + 1].x == a.x && lineB[i + 1].x == a.x &&
            !isBandGap(lineA[i + 1]) && !isBandGap(lineB[i + 1]))
            continue;
        const bool aAbove = a.y < b.y;
        const uint8_t* top = aAbove ? c1 : c3;
        const uint8_t* bottom = aAbove ? c0 : c2;
        if (previousA != nullptr) {
            const POINT& pa = *previousA;
            const POINT& pb = *previousB;
            const bool switched = aAbove ? pa.y > pb.y : pa.y < pb.y;
            POINT crossing;
            if (switched && a.x != pa.x && intersectLines(a, pa, pb, b, &crossing)) {
                // Two degenerate quads at the crossing: the colour changes exactly there.
                const uint8_t* previousTop = aAbove ? c3 : c1;
                const uint8_t* previousBottom = aAbove ? c2 : c0;
                emit(crossing, previousTop, previousBottom);
                emit(crossing, previousTop, previousBottom);
                emit(crossing, top, bottom);
                emit(crossing, top, bottom);
            }
        }
        emit(a, top, bottom);
        emit(b, top, bottom);
        previousA = &a;
        previousB = &b;
    }
}

void dropZeroWidth(std::vector<GradientVertex>& strip, int groupSize)
{
    const size_t group = size_t(groupSize);
    const size_t groups = strip.size() / group;
    // The x a whole group lies at, or none.
    auto columnOf = [&](size_t g, int* x) {
        *x = strip[g * group].x;
        for (size_t k = 1; k < group; ++k)
            if (strip[g * group + k].x != *x)
                return false;
        return true;
    };
    // Kept at each end of a run: two vertices of a triangle strip, one pair of a quad strip.
    const size_t keep = group == 1 ? 2 : 1;
    size_t write = 0;
    size_t g = 0;
    while (g < groups) {
        int x = 0;
        size_t end = g + 1;
        if (columnOf(g, &x)) {
            int next = 0;
            while (end < groups && columnOf(end, &next) && next == x)
                ++end;
        }
        for (size_t k = g; k < end; ++k) {
            if (k - g < keep || end - k <= keep) {
                for (size_t v = 0; v < group; ++v)
                    strip[write++] = strip[k * group + v];
            }
        }
        g = end;
    }
    // An odd vertex after the last whole group stays.
    for (size_t v = groups * group; v < strip.size(); ++v)
        strip[write++] = strip[v];
    strip.resize(write);
}

namespace {
// Writes the cut path through `put`. Each point is written after it was last read, at an index
// no larger than its own, so the path can be cut down where it stands.
template <class Point, class Put>
void reduceColumnsInto(const Point* points, int count, Put put)
{
    int i = 0;
    while (i < count) {
        const auto x = points[i].x;
        int end = i + 1, low = i, high = i; // low: smallest y, high: largest y, first visits
        while (end < count && points[end].x == x) {
            if (points[end].y < points[low].y)
                low = end;
            if (points[end].y > points[high].y)
                high = end;
            ++end;
        }
        const int last = end - 1;
        const int extremes[2] = {std::min(low, high), std::max(low, high)};
        int previous = i;
        put(points[i]);
        for (int k : {extremes[0], extremes[1], last}) {
            if (k != previous) {
                put(points[k]);
                previous = k;
            }
        }
        i = end;
    }
}

template <class Point>
void reduceColumnsOf(const Point* points, int count, std::vector<Point>& out)
{
    out.clear();
    reduceColumnsInto(points, count, [&out](const Point& p) { out.push_back(p); });
}
} // namespace

void reduceColumns(const POINT* points, int count, std::vector<POINT>& out) { reduceColumnsOf(points, count, out); }

void reduceColumns(const PointF* points, int count, std::vector<PointF>& out) { reduceColumnsOf(points, count, out); }

bool reduceColumns(std::vector<PointF>& points)
{
    size_t kept = 0;
    PointF* const data = points.data();
    reduceColumnsInto(data, int(points.size()), [&](const PointF& p) {
        const PointF copy = p;
        data[kept++] = copy;
    });
    const bool cut = kept < points.size();
    points.resize(kept);
    return cut;
}

} // namespace kelgeom
