// The vertex generators on their own, without a GL context: the shapes' vertex lists and the
// properties that make them the intended curves.
#include "KelGeometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using kelgeom::PointD;
using kelgeom::PointF;

constexpr double kPi = 3.14159265358979;

template <typename P>
::testing::AssertionResult at(const P& v, double x, double y, double tolerance = 1e-4)
{
    if (std::fabs(v.x - x) <= tolerance && std::fabs(v.y - y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << v.x << ", " << v.y << ") is not (" << x << ", " << y << ")";
}

TEST(Geometry, EllipseLoopIsAClosedEightConnectedWalkOnTheCurve)
{
    struct Case {
        float x1, y1, x2, y2;
    } cases[] = {{0, 0, 20, 20}, {10, 20, 70, 60}, {-5, 3, 40, 4}, {100, 100, 30, 10}};
    std::vector<PointF> loop;
    for (const Case& c : cases) {
        kelgeom::ellipseLoop(c.x1, c.y1, c.x2, c.y2, loop);
        ASSERT_FALSE(loop.empty());
        const float cx = (c.x1 + c.x2) / 2, cy = (c.y1 + c.y2) / 2;
        const float a = std::fabs(c.x2 - c.x1) / 2, b = std::fabs(c.y2 - c.y1) / 2;
        EXPECT_EQ(0u, loop.size() % 4);
        EXPECT_TRUE(at(loop.front(), cx + a, cy));
        EXPECT_TRUE(at(loop.back(), cx + a, cy));
        for (size_t i = 0; i < loop.size(); ++i) {
            const PointF& p = loop[i];
            const PointF& q = loop[(i + 1) % loop.size()];
            // Neighbours are at most one pixel apart in each direction.
            EXPECT_LE(std::fabs(p.x - q.x), 1.0f) << i;
            EXPECT_LE(std::fabs(p.y - q.y), 1.0f) << i;
            // Every point lies within a pixel of the ellipse.
            const float ex = (p.x - cx) / a, ey = b > 0 ? (p.y - cy) / b : 0.0f;
            EXPECT_NEAR(1.0, std::hypot(ex, ey), 1.0 / std::min(a, b == 0 ? a : b) + 1e-3) << i;
            // Each quarter mirrors the first one.
            const size_t quarter = loop.size() / 4;
            if (i < quarter) {
                EXPECT_TRUE(at(loop[2 * quarter - 1 - i], 2 * cx - p.x, p.y)) << i;
                EXPECT_TRUE(at(loop[2 * quarter + i], 2 * cx - p.x, 2 * cy - p.y)) << i;
                EXPECT_TRUE(at(loop[4 * quarter - 1 - i], p.x, 2 * cy - p.y)) << i;
            }
        }
    }
    // A box beyond any drawable gives no points.
    kelgeom::ellipseLoop(0, 0, 1e30f, 20, loop);
    EXPECT_TRUE(loop.empty());
}

TEST(Geometry, ArcStripStepsTheAngleFromStartToEnd)
{
    std::vector<PointF> strip;
    // Start at the right, end at the top: a quarter through the upper right in 13 segments.
    ASSERT_TRUE(kelgeom::arcStrip(0, 0, 100, 100, 100, 50, 50, 0, strip));
    ASSERT_EQ(14u, strip.size());
    EXPECT_TRUE(at(strip.front(), 100, 50));
    EXPECT_TRUE(at(strip.back(), 50, 0, 1e-3));
    for (const PointF& p : strip) {
        EXPECT_NEAR(50.0, std::hypot(p.x - 50, p.y - 50), 1e-3);
        EXPECT_GE(p.x, 50 - 1e-3);
        EXPECT_LE(p.y, 50 + 1e-3);
    }
    // Start and end on one ray: a full turn, back to the start.
    ASSERT_TRUE(kelgeom::arcStrip(0, 0, 100, 100, 100, 50, 75, 50, strip));
    EXPECT_TRUE(at(strip.front(), 100, 50));
    EXPECT_TRUE(at(strip.back(), 100, 50, 1e-3));
    // A flat box gives no angle.
    EXPECT_FALSE(kelgeom::arcStrip(0, 0, 100, 0, 100, 0, 50, 0, strip));
    EXPECT_TRUE(strip.empty());
}

TEST(Geometry, BezierStripHasOneSegmentPerPixelOfEndPointDistance)
{
    std::vector<PointF> strip;
    struct Case {
        float x0, y0, x1, y1, x2, y2, x3, y3;
        size_t vertices;
    } cases[] = {
        {0, 0, 10, 0, 20, 0, 30, 0, 31},      // whole distance: ends on P3
        {0, 0, 50, 80, -20, 90, 3, 4, 6},     // distance 5, the control points do not count
        {0, 0, 0, 0, 0, 0, 10.5f, 0, 11},     // a fractional distance stops short of P3
        {7, 7, 20, 20, 30, 30, 7, 7, 1},      // coincident ends: one vertex
    };
    for (const Case& c : cases) {
        kelgeom::bezierStrip(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, strip);
        ASSERT_EQ(c.vertices, strip.size()) << c.x3;
        EXPECT_TRUE(at(strip.front(), c.x0, c.y0));
    }
    kelgeom::bezierStrip(0, 0, 10, 0, 20, 0, 30, 0, strip);
    for (size_t i = 0; i < strip.size(); ++i)
        EXPECT_TRUE(at(strip[i], float(i), 0, 1e-3)) << i;
}

TEST(Geometry, RoundedRectangleCornersHaveOneVertexPerPixelOfRadius)
{
    std::vector<PointF> fan, loop;
    for (float r : {1.0f, 3.0f, 8.0f, 20.0f}) {
        kelgeom::roundedRectangleFan(10, 20, 110, 80, r, fan);
        kelgeom::roundedRectangleLoop(10, 20, 110, 80, r, loop);
        ASSERT_EQ(size_t(4 * r + 3), fan.size()) << r;
        ASSERT_EQ(size_t(4 * r + 2), loop.size()) << r;
        EXPECT_TRUE(at(fan.front(), 60, 50));
        EXPECT_TRUE(at(fan[1], 110, 80 - r));   // the fan starts on the right side at the bottom corner
        EXPECT_TRUE(at(fan.back(), 110, 80 - r)); // and closes there
        EXPECT_TRUE(at(loop.front(), 10, 20 + r));
        EXPECT_TRUE(at(loop.back(), 10, 80 - r));
        for (const PointF& p : loop) {
            EXPECT_GE(p.x, 10.0f);
            EXPECT_LE(p.x, 110.0f);
            EXPECT_GE(p.y, 20.0f);
            EXPECT_LE(p.y, 80.0f);
        }
    }
    struct Radius {
        float w, h, asked, used;
    } radii[] = {{100, 60, 2.9f, 2}, {100, 60, 0.5f, 1}, {100, 60, 40, 30}, {20, 60, 15, 10}, {100, 60, 1e9f, 30}};
    for (const Radius& c : radii)
        EXPECT_FLOAT_EQ(c.used, kelgeom::roundedCornerRadius(c.w, c.h, c.asked)) << c.asked;
}

TEST(Geometry, ArcsRunByIncreasingAngleAndReverseExactly)
{
    struct Case {
        double start, sweep;
        double fromX, fromY, toX, toY;
    } cases[] = {
        {0, kPi / 2, 150, 100, 100, 50},       // right to top
        {kPi / 2, kPi, 100, 50, 100, 150},     // top over the left to the bottom
        {3 * kPi / 2, kPi, 100, 150, 100, 50}, // through the lowest and rightmost point
    };
    std::vector<PointD> forward, backward;
    for (const Case& c : cases) {
        forward.clear();
        backward.clear();
        kelgeom::appendArc(forward, false, 100, 100, 50, c.start, c.sweep);
        kelgeom::appendArc(backward, true, 100, 100, 50, c.start, c.sweep);
        ASSERT_GT(forward.size(), 2u);
        EXPECT_TRUE(at(forward.front(), c.fromX, c.fromY, 1e-6)) << c.start;
        EXPECT_TRUE(at(forward.back(), c.toX, c.toY, 1e-6)) << c.start;
        for (const PointD& p : forward)
            EXPECT_NEAR(50.0, std::hypot(p.x - 100, p.y - 100), 1e-6);
        // The reverse walk has the same ends, swapped.
        EXPECT_TRUE(at(backward.front(), forward.back().x, forward.back().y, 1e-6)) << c.start;
        EXPECT_TRUE(at(backward.back(), forward.front().x, forward.front().y, 1e-6)) << c.start;
    }
    // A negative start is the same angle a turn on.
    forward.clear();
    backward.clear();
    kelgeom::appendArc(forward, false, 100, 100, 50, -4, 1);
    kelgeom::appendArc(backward, false, 100, 100, 50, 2 * kPi - 4, 1);
    ASSERT_EQ(forward.size(), backward.size());
    for (size_t i = 0; i < forward.size(); ++i)
        EXPECT_TRUE(at(forward[i], backward[i].x, backward[i].y, 1e-6)) << i;
}

TEST(Geometry, RingPairsLieOnOneRayBetweenTheCircles)
{
    std::vector<PointD> strip;
    kelgeom::appendRing(strip, 100, 100, 20, 50, 0.3, 4.0);
    ASSERT_EQ(0u, strip.size() % 2);
    ASSERT_GT(strip.size(), 40u);
    for (size_t i = 0; i < strip.size(); i += 2) {
        const PointD& in = strip[i];
        const PointD& out = strip[i + 1];
        EXPECT_NEAR(20.0, std::hypot(in.x - 100, in.y - 100), 1e-6) << i;
        EXPECT_NEAR(50.0, std::hypot(out.x - 100, out.y - 100), 1e-6) << i;
        // Inner and outer point of a pair lie on one ray from the centre.
        const double cross = (in.x - 100) * (out.y - 100) - (in.y - 100) * (out.x - 100);
        const double dot = (in.x - 100) * (out.x - 100) + (in.y - 100) * (out.y - 100);
        EXPECT_NEAR(0.0, cross / (20 * 50), 1e-6) << i;
        EXPECT_GT(dot, 0.0) << i;
    }
}

TEST(Geometry, HiddenRunsOfAHugeCircleKeepOnlyTheirEnds)
{
    // A circle of radius 100000 whose top passes through a 640 x 400 target.
    const double cx = 320, cy = 100200, r = 100000;
    const kelgeom::VisibleBox visible = {-3, -3, 643, 403};
    std::vector<PointD> all, kept;
    kelgeom::appendArc(all, false, cx, cy, r, 0, 2 * kPi);
    kelgeom::appendArc(kept, false, cx, cy, r, 0, 2 * kPi, &visible);
    EXPECT_GT(all.size(), 300000u);
    EXPECT_LT(kept.size(), 1000u);
    EXPECT_GT(kept.size(), 600u);
    // What is kept is a subsequence of the full walk holding both ends and every visible vertex.
    size_t j = 0;
    size_t inside = 0;
    for (const PointD& p : all) {
        const bool isInside = p.x >= visible.left && p.x <= visible.right && p.y >= visible.top &&
                              p.y <= visible.bottom;
        inside += isInside ? 1 : 0;
        if (j < kept.size() && kept[j].x == p.x && kept[j].y == p.y)
            ++j;
        else
            EXPECT_FALSE(isInside) << p.x << ", " << p.y;
    }
    EXPECT_EQ(kept.size(), j);
    EXPECT_GT(inside, 600u);
    EXPECT_TRUE(at(kept.front(), all.front().x, all.front().y, 0));
    EXPECT_TRUE(at(kept.back(), all.back().x, all.back().y, 0));

    // A ring keeps whole pairs.
    std::vector<PointD> ring;
    kelgeom::appendRing(ring, cx, cy, r - 50, r, 0, 2 * kPi, &visible);
    EXPECT_EQ(0u, ring.size() % 2);
    EXPECT_LT(ring.size(), 2000u);
    EXPECT_GT(ring.size(), 1200u);
}

} // namespace

namespace {

TEST(Geometry, BaseLineHeightHoldsForExtremeCoordinates)
{
    const int lo = INT_MIN, hi = INT_MAX;
    struct Case {
        int x0, y0, x1, y1, x;
        bool on;
        int y;
    } cases[] = {
        {0, 100, 10, 200, 5, true, 150},
        {0, 100, 10, 200, 11, false, 0},
        {0, 100, 3, 200, 1, true, 133},     // truncating division
        {0, 100, 3, 0, 1, true, 67},        // toward zero on a falling line
        {lo, lo, hi, hi, hi, true, hi},     // products beyond 64 bits
        {lo, lo, hi, hi, lo, true, lo},
        {lo, lo, hi, hi, 0, true, 0},
        {lo, hi, hi, lo, hi, true, lo},
        {lo, hi, hi, lo, 0, true, -1},
        {lo, hi, hi, lo, hi - 1, true, lo + 1},
        {hi - 1, lo, hi, hi, hi, true, hi},
    };
    for (const Case& c : cases) {
        const int base[4] = {c.x0, c.y0, c.x1, c.y1};
        int y = 12345;
        EXPECT_EQ(c.on, kelgeom::interpolateY(c.x, base, &y)) << c.x0 << " " << c.x;
        EXPECT_EQ(c.on ? c.y : 12345, y) << c.x0 << " " << c.y0 << " " << c.x1 << " " << c.y1 << " at " << c.x;
    }
}

} // namespace

namespace {

TEST(Geometry, ColumnsKeepTheirEndsAndTurningPoints)
{
    struct Case {
        const char* name;
        std::vector<POINT> in, out;
    } cases[] = {
        {"one point per column", {{0, 5}, {1, 7}, {2, 3}}, {{0, 5}, {1, 7}, {2, 3}}},
        {"a zigzag in one column", {{0, 5}, {0, 9}, {0, 1}, {0, 8}, {0, 4}, {1, 0}},
         {{0, 5}, {0, 9}, {0, 1}, {0, 4}, {1, 0}}},
        {"lowest point first", {{3, 1}, {3, 6}, {3, 2}, {3, 9}, {3, 5}}, {{3, 1}, {3, 9}, {3, 5}}},
        {"ending on an extreme", {{3, 4}, {3, 0}, {3, 2}, {3, 9}}, {{3, 4}, {3, 0}, {3, 9}}},
        {"a column visited twice", {{0, 1}, {0, 2}, {0, 3}, {1, 3}, {0, 3}, {0, 9}, {0, 4}},
         {{0, 1}, {0, 3}, {1, 3}, {0, 3}, {0, 9}, {0, 4}}},
        {"repeated points", {{2, 2}, {2, 2}, {2, 2}}, {{2, 2}, {2, 2}}},
        {"no points", {}, {}},
    };
    std::vector<POINT> out;
    for (const Case& c : cases) {
        kelgeom::reduceColumns(c.in.data(), int(c.in.size()), out);
        ASSERT_EQ(c.out.size(), out.size()) << c.name;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(c.out[i].x, out[i].x) << c.name << " " << i;
            EXPECT_EQ(c.out[i].y, out[i].y) << c.name << " " << i;
        }
    }
}

} // namespace

namespace {

TEST(Geometry, GradientStripWithoutInnerColumnPointsKeepsEveryTriangleOfWidth)
{
    // Dense columns of points with gaps now and then, crossing the base line: leaving the inner
    // points of a column out must give the strip that dropping its triangles of no width gives.
    const int base[4] = {0, 50, 40, 70};
    const uint8_t top[4] = {255, 0, 0, 255}, bottom[4] = {0, 0, 255, 255};
    unsigned state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return int((state >> 8) % 1000);
    };
    for (int perColumn : {1, 2, 3, 5, 17, 400}) {
        for (int gapEvery : {0, 7, 50}) {
            std::vector<POINT> points;
            for (int i = 0; i < 45 * perColumn; ++i) {
                POINT p = {LONG(i / perColumn - 2), LONG(next() % 100)};
                if (gapEvery != 0 && next() % gapEvery == 0)
                    p.y = next() % 2 ? -2147483647 : INT_MIN;
                points.push_back(p);
            }
            std::vector<kelgeom::GradientVertex> all, fast;
            kelgeom::gradientStrip(points.data(), int(points.size()), base, 10, 90, top, bottom, all, true);
            kelgeom::gradientStrip(points.data(), int(points.size()), base, 10, 90, top, bottom, fast, false);
            kelgeom::dropZeroWidth(all, 1);
            kelgeom::dropZeroWidth(fast, 1);
            ASSERT_EQ(all.size(), fast.size()) << perColumn << " " << gapEvery;
            for (size_t i = 0; i < all.size(); ++i) {
                EXPECT_EQ(all[i].x, fast[i].x) << perColumn << " " << gapEvery << " " << i;
                EXPECT_EQ(all[i].y, fast[i].y) << perColumn << " " << gapEvery << " " << i;
                EXPECT_EQ(0, std::memcmp(all[i].rgba, fast[i].rgba, 4)) << perColumn << " " << gapEvery << " " << i;
            }
        }
    }
}

} // namespace
