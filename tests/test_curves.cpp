// Ellipses, arcs, Bézier curves, pies and ring segments: the vertex walks through GL feedback
// mode, the fills through presented pixels.
#include "FrameFixture.h"
#include "KelGeometry.h"
#include "PixelProbes.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Alpha is 0 as well, so this stands for a pixel that nothing was painted on, not for opaque
// black.
const Rgba kBlack = {0, 0, 0, 0};
const Rgba kRed = {255, 0, 0, 255};
// As a float this is about 3.1415927, slightly more than pi. So kPi / 2 ends just past the top of
// a circle and 2 * kPi is just over a full turn, which some of the expected counts and branches
// below depend on.
constexpr float kPi = 3.14159265f;

// The connected runs of the line segments: a segment that starts where the last one ended
// continues its run. A loop's run ends on its first vertex again.
std::vector<std::vector<FeedbackVertex>> lineRuns(const std::vector<FeedbackPrimitive>& primitives)
{
    // Segments A-B and B-C give the one run A, B, C, so a run of n segments has n + 1 vertices.
    // Other primitives are skipped and do not break a run. A run is created with its first vertex,
    // so runs.back() is not empty when it is read.
    std::vector<std::vector<FeedbackVertex>> runs;
    for (const FeedbackPrimitive& p : primitives) {
        if (p.kind != FeedbackPrimitive::Line)
            continue;
        const FeedbackVertex& from = p.vertices[0];
        if (runs.empty() || std::fabs(runs.back().back().x - from.x) > 0.001f ||
            std::fabs(runs.back().back().y - from.y) > 0.001f)
            runs.push_back({from});
        runs.back().push_back(p.vertices[1]);
    }
    return runs;
}

// Feedback returns the triangles of a fan or strip as separate polygons, so this count follows the
// number of vertices the fill walked.
size_t polygonCount(const std::vector<FeedbackPrimitive>& primitives)
{
    size_t n = 0;
    for (const FeedbackPrimitive& p : primitives)
        n += p.kind == FeedbackPrimitive::Polygon ? 1 : 0;
    return n;
}

::testing::AssertionResult at(const FeedbackVertex& v, float x, float y, float tolerance = 0.01f)
{
    // The tolerance applies to each axis by itself and includes its limit. A NaN coordinate makes
    // the comparison false and so counts as a failure.
    if (std::fabs(v.x - x) <= tolerance && std::fabs(v.y - y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << v.x << ", " << v.y << ") is not (" << x << ", " << y << ")";
}

class Curves : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the renderer
    // without checking it again.
    void SetUp() override { ASSERT_TRUE(f.ready()); }

    // Runs the calls in one frame with GL in feedback mode and returns the primitives they
    // produced. The pen is opaque white and the fill opaque red, so the green component tells them
    // apart: 1 is outline, 0 is fill.
    std::vector<FeedbackPrimitive> drawn(const std::function<void(IRenderer3*)>& draw)
    {
        // This has to be EXPECT, since the ASSERT macros return without a value and only work in
        // void functions.
        EXPECT_TRUE(f.beginFrame());
        f.renderer()->setColor(255, 255, 255, 255);
        f.renderer()->setFillColor(255, 0, 0, 255);
        auto primitives = f.feedback([&] { draw(f.renderer()); });
        f.endFrame();
        return primitives;
    }

    // GL clips to the view before it writes feedback. Shapes whose vertices are counted have to
    // lie within these 128 by 128 pixels, or the clipped edges would change the walk.
    FrameFixture f{128, 128};
};

TEST_F(Curves, EllipseWalkStartsRightGoesOverTheTopAndClosesThere)
{
    // The box gives centre (10, 10) and radius 10, so the walk starts and ends at (20, 10).
    auto runs = lineRuns(drawn([](IRenderer3* r) { r->ellipse(0, 0, 20, 20, false); }));
    ASSERT_EQ(1u, runs.size());
    const auto& loop = runs[0];
    ASSERT_GT(loop.size(), 16u);
    EXPECT_TRUE(at(loop.front(), 20, 10));
    EXPECT_TRUE(at(loop.back(), 20, 10));
    // The first quarter runs up and left to the top row, the second down to the left column.
    size_t top = 0, left = 0;
    // The strict comparisons keep the first vertex that reaches the extreme. With y growing
    // downwards, meeting the top before the left means the walk runs counter-clockwise on screen.
    for (size_t i = 0; i < loop.size(); ++i) {
        if (loop[i].y < loop[top].y)
            top = i;
        if (loop[i].x < loop[left].x)
            left = i;
        // The walk may stray up to one pixel from the true circle, a far wider limit than the 0.01
        // used for arcs.
        const float r = std::hypot(loop[i].x - 10, loop[i].y - 10);
        EXPECT_NEAR(10.0f, r, 1.0f) << i;
    }
    EXPECT_FLOAT_EQ(0.0f, loop[top].y);
    EXPECT_FLOAT_EQ(0.0f, loop[left].x);
    EXPECT_LT(top, left);
    // The extremes must be reached exactly at (10, 0) and (0, 10). The search above would also
    // accept a neighbour in the same row or column.
    bool topCentre = false, leftCentre = false;
    for (const FeedbackVertex& v : loop) {
        topCentre |= at(v, 10, 0);
        leftCentre |= at(v, 0, 10);
    }
    EXPECT_TRUE(topCentre);
    EXPECT_TRUE(leftCentre);
    for (size_t i = 1; i <= top; ++i) {
        EXPECT_LE(loop[i].x, loop[i - 1].x) << i;
        EXPECT_LE(loop[i].y, loop[i - 1].y) << i;
    }
}

TEST_F(Curves, EllipseOfZeroWidthIsFourPointsAtItsCentre)
{
    // With no width, the centre is (0, 10). The loop's four segments have no length but still come
    // back from feedback, so the run can be counted.
    auto runs = lineRuns(drawn([](IRenderer3* r) { r->ellipse(0, 0, 0, 20, false); }));
    ASSERT_EQ(1u, runs.size());
    ASSERT_EQ(5u, runs[0].size()); // four vertices and the loop's return to the first
    for (const FeedbackVertex& v : runs[0])
        EXPECT_TRUE(at(v, 0, 10));
}

TEST_F(Curves, FilledEllipseIsAFanInTheFillColourOutlinedInThePen)
{
    auto primitives = drawn([](IRenderer3* r) { r->ellipse(10, 20, 70, 60, true); });
    EXPECT_GT(polygonCount(primitives), 20u);
    for (const FeedbackPrimitive& p : primitives) {
        if (p.kind == FeedbackPrimitive::Polygon) {
            // Centre (40, 40) and horizontal radius 30 put the rightmost point at (70, 40). Being
            // the first vertex of each triangle, it shows that the fan does not start from the
            // centre.
            EXPECT_TRUE(at(p.vertices[0], 70, 40)); // the fan is anchored at the rightmost point
            EXPECT_FLOAT_EQ(0.0f, p.vertices[0].g);
        } else {
            EXPECT_FLOAT_EQ(1.0f, p.vertices[0].g);
        }
    }
    EXPECT_EQ(1u, lineRuns(primitives).size());

    f.frame([](IRenderer3* r) {
        r->setFillColor(255, 0, 0, 255);
        // A pen of alpha 0 adds nothing under source-alpha blending, so the probes see the fill
        // alone.
        r->setColor(0, 0, 0, 0);
        r->ellipse(10, 20, 70, 60, true);
    });
    // With radii 30 and 20, the point (14, 24) gives (26/30)² + (16/20)² = 1.39, which is over 1
    // and so outside, while (15, 40) gives 0.69 and lies inside.
    EXPECT_TRUE(showsPixels(f.image(), {
        {40, 40, kRed},
        {15, 40, kRed},
        {14, 24, kBlack, "the box's corner lies outside the ellipse"},
        {40, 65, kBlack},
    }));
}

TEST_F(Curves, ArcStepsTheAngleFromStartToEnd)
{
    // The number of steps is rounded up, and a run has one vertex more than it has segments. A
    // quarter is 12.5 steps, so 13 segments and 14 vertices; three quarters is 37.5 steps, so 38
    // segments and 39 vertices.
    struct Case {
        const char* name;
        float xStart, yStart, xEnd, yEnd;
        size_t vertices;
        float lastX, lastY;
    } cases[] = {
        // Start at the right, end at the top: span -pi/2, step 2pi/50, 13 segments.
        {"quarter", 100, 50, 50, 0, 14, 50, 0},
        // From the top counter-clockwise over the left and the bottom to the right: span -3pi/2.
        {"three quarters", 50, 0, 100, 50, 39, 100, 50},
    };
    for (const Case& c : cases) {
        auto runs = lineRuns(drawn([&](IRenderer3* r) { r->arc(0, 0, 100, 100, c.xStart, c.yStart, c.xEnd, c.yEnd); }));
        ASSERT_EQ(1u, runs.size()) << c.name;
        EXPECT_EQ(c.vertices, runs[0].size()) << c.name;
        EXPECT_TRUE(at(runs[0].front(), c.xStart, c.yStart, 0.01f)) << c.name;
        // The span is no whole number of steps, so the last segment has to be cut short to land on
        // the end point instead of passing it.
        EXPECT_TRUE(at(runs[0].back(), c.lastX, c.lastY, 0.01f)) << c.name;
        for (const FeedbackVertex& v : runs[0])
            EXPECT_NEAR(50.0f, std::hypot(v.x - 50, v.y - 50), 0.01f) << c.name;
    }
    // The quarter runs through the upper right.
    auto runs = lineRuns(drawn([](IRenderer3* r) { r->arc(0, 0, 100, 100, 100, 50, 50, 0); }));
    for (const FeedbackVertex& v : runs.at(0)) {
        EXPECT_GE(v.x, 49.99f);
        EXPECT_LE(v.y, 50.01f);
    }

    // The same ray at two distances is a full turn; a radius of 63 takes the smallest step,
    // 0.1 rad, so 63 segments.
    runs = lineRuns(drawn([](IRenderer3* r) { r->arc(0, 0, 126, 60, 126, 30, 100, 30); }));
    ASSERT_EQ(1u, runs.size());
    EXPECT_EQ(64u, runs[0].size());
    EXPECT_TRUE(at(runs[0].front(), 126, 30));
    EXPECT_TRUE(at(runs[0].back(), 126, 30, 0.01f));
}

TEST_F(Curves, ArcWithCoincidentEndsIsTheFullEllipse)
{
    auto full = lineRuns(drawn([](IRenderer3* r) { r->ellipse(10, 10, 90, 60, false); }));
    // The two points differ by 0.05 on each axis and still count as one. They also lie inside the
    // ellipse, at slightly different angles from its centre, so stepping between those angles
    // would not give this result. The vertices must match those of ellipse one for one, including
    // its start at the right.
    auto arc = lineRuns(drawn([](IRenderer3* r) { r->arc(10, 10, 90, 60, 30, 30, 30.05f, 30.05f); }));
    ASSERT_EQ(1u, arc.size());
    ASSERT_EQ(full.at(0).size(), arc[0].size());
    for (size_t i = 0; i < arc[0].size(); ++i)
        EXPECT_TRUE(at(arc[0][i], full[0][i].x, full[0][i].y)) << i;
}

TEST_F(Curves, ArcOfAFlatBoxDrawsNothing)
{
    auto primitives = drawn([](IRenderer3* r) {
        // The box has no height, so dividing by the vertical radius would give infinite or NaN
        // values. Both calls must return 0, and the loop below requires finite coordinates in
        // whatever lines came back.
        EXPECT_EQ(0, r->arc(10, 50, 90, 50, 90, 50, 10, 50));
        EXPECT_EQ(0, r->arc(10, 50, 90, 50, 50, 50, 10, 50));
    });
    for (const auto& run : lineRuns(primitives))
        for (const FeedbackVertex& v : run)
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
}

TEST_F(Curves, BezierHasOneVertexPerPixelOfEndPointDistance)
{
    // End points 50 apart: 51 vertices from P0 to P3.
    auto runs = lineRuns(drawn([](IRenderer3* r) { r->bezier(10, 10, 10, 100, 90, 100, 40, 50); }));
    ASSERT_EQ(1u, runs.size());
    ASSERT_EQ(51u, runs[0].size());
    EXPECT_TRUE(at(runs[0].front(), 10, 10));
    EXPECT_TRUE(at(runs[0].back(), 40, 50, 0.01f));
    // Half way: (P0 + 3 P1 + 3 P2 + P3) / 8.
    EXPECT_TRUE(at(runs[0][25], 43.75f, 82.5f, 0.01f));

    // Coincident end points: one vertex, nothing drawn.
    auto none = drawn([](IRenderer3* r) { r->bezier(20, 20, 60, 0, 60, 60, 20, 20); });
    EXPECT_TRUE(lineRuns(none).empty());
}

TEST_F(Curves, PieOutlineRunsFromTheCentreAlongTheArc)
{
    auto runs = lineRuns(drawn([](IRenderer3* r) { r->pie(0, 0, 100, 100, 0, kPi / 2, true, false); }));
    ASSERT_EQ(1u, runs.size());
    const auto& loop = runs[0];
    // Centre, x = 50 .. 0 along the arc, the end point (pi/2 as a float lies just past the top,
    // so it follows x = 0), and back to the centre.
    ASSERT_EQ(54u, loop.size());
    EXPECT_TRUE(at(loop[0], 50, 50));
    EXPECT_TRUE(at(loop[1], 100, 50));
    // The pie steps by pixel column, not by angle as arc does. One column in from the right the
    // offset is 49, so y is 50 - sqrt(2500 - 2401), about 40.05.
    EXPECT_TRUE(at(loop[2], 99, 50 - std::sqrt(50.0f * 50 - 49 * 49), 0.001f));
    EXPECT_TRUE(at(loop[51], 50, 0));
    EXPECT_TRUE(at(loop[52], 50, 0));
    EXPECT_TRUE(at(loop[53], 50, 50));
    for (size_t i = 1; i < 53; ++i)
        EXPECT_NEAR(50.0f, std::hypot(loop[i].x - 50, loop[i].y - 50), 0.01f) << i;
}

TEST_F(Curves, PieSweepsAndStartAngles)
{
    // From a full turn on, the outline is the circle alone, since going through the centre would
    // draw a radius across the pie. A sweep of 9 rad is more than 2 pi and falls under this as
    // well.
    struct Case {
        const char* name;
        float start, sweep;
        bool throughCentre;
    } cases[] = {
        {"full turn", 0, 2 * kPi + 0.001f, false},
        {"more than a turn", 1, 9, false},
        {"half", 0, kPi, true},
        {"across the left", 3, 1, true},
    };
    for (const Case& c : cases) {
        auto runs = lineRuns(drawn([&](IRenderer3* r) { r->pie(0, 0, 100, 100, c.start, c.sweep, true, false); }));
        ASSERT_EQ(1u, runs.size()) << c.name;
        bool centre = false;
        for (const FeedbackVertex& v : runs[0]) {
            const float d = std::hypot(v.x - 50, v.y - 50);
            centre |= d < 0.01f;
            // A vertex that is not the centre has to lie on the circle, so no other stray point
            // gets through.
            if (d >= 0.01f) {
                EXPECT_NEAR(50.0f, d, 0.01f) << c.name;
            }
        }
        EXPECT_EQ(c.throughCentre, centre) << c.name;
    }

    // A start of -4 rad is the start of 2 pi - 4 rad.
    auto negative = lineRuns(drawn([](IRenderer3* r) { r->pie(0, 0, 100, 100, -4.0f, 1.5f, true, true); }));
    auto positive = lineRuns(drawn([](IRenderer3* r) { r->pie(0, 0, 100, 100, 2 * kPi - 4.0f, 1.5f, true, true); }));
    ASSERT_EQ(positive.size(), negative.size());
    ASSERT_EQ(positive.at(0).size(), negative.at(0).size());
    for (size_t i = 0; i < negative[0].size(); ++i)
        EXPECT_TRUE(at(negative[0][i], positive[0][i].x, positive[0][i].y, 0.001f)) << i;
}

TEST_F(Curves, PieAndRingFillTheirAreas)
{
    // The last two arguments of pie and ringSegment are outline and fill. Only the fill is asked
    // for here, and the transparent pen would hide an outline anyway.
    f.frame([](IRenderer3* r) {
        r->setFillColor(255, 0, 0, 255);
        r->setColor(0, 0, 0, 0);
        r->pie(0, 0, 60, 60, 0, kPi / 2, false, true);                              // upper right of (30, 30)
        r->ringSegment(74, 74, 94, 94, 64, 64, 104, 104, 0, 2 * kPi, false, true);  // ring 10..20 round (84, 84)
    });
    // The probes at (20, 40) and (20, 20) show that the quarter stops at the top and does not
    // spill to the left. The point (70, 88) is about 14.6 from (84, 84), between the ring's radii
    // of 10 and 20.
    EXPECT_TRUE(showsPixels(f.image(), {
        {40, 20, kRed},
        {20, 40, kBlack},
        {20, 20, kBlack},
        {84, 69, kRed, "radius 15 above the centre"},
        {99, 84, kRed, "radius 15 right of it"},
        {70, 88, kRed},
        {84, 84, kBlack, "the hole"},
        {84, 60, kBlack, "outside"},
    }));
}

TEST_F(Curves, RingOutlineIsOneLoopForAPartAndTwoCirclesForAFullTurn)
{
    // A sweep within about 0.1 rad of a full turn counts as one: 0.05 short still gives two
    // circles, 0.2 short gives a single loop whose two arcs are joined by straight edges. Joining
    // the arcs of a full turn would draw a seam across the ring.
    struct Case {
        const char* name;
        float sweep;
        size_t loops;
    } cases[] = {
        {"quarter", kPi / 2, 1},
        {"full turn", 2 * kPi, 2},
        {"nearly a full turn", 2 * kPi - 0.05f, 2},
        {"clearly short of a turn", 2 * kPi - 0.2f, 1},
    };
    for (const Case& c : cases) {
        auto primitives = drawn([&](IRenderer3* r) {
            r->ringSegment(30, 30, 70, 70, 10, 10, 90, 90, 0, c.sweep, true, false);
        });
        auto runs = lineRuns(primitives);
        EXPECT_EQ(c.loops, runs.size()) << c.name;
        EXPECT_EQ(0u, polygonCount(primitives)) << c.name;
        for (const auto& run : runs)
            for (const FeedbackVertex& v : run) {
                // The boxes give radii 20 and 40 about (50, 50). The joining edges add no vertices
                // between the circles, so one of the two distances must fit.
                const float d = std::hypot(v.x - 50, v.y - 50);
                EXPECT_TRUE(std::fabs(d - 20) < 0.01f || std::fabs(d - 40) < 0.01f) << c.name << " " << d;
            }
    }
    // The quarter's loop: inner arc from (70, 50) to (50, 30), outer arc back from (50, 10) to (90, 50).
    auto runs = lineRuns(drawn([](IRenderer3* r) { r->ringSegment(30, 30, 70, 70, 10, 10, 90, 90, 0, kPi / 2, true, false); }));
    ASSERT_EQ(1u, runs.size());
    EXPECT_TRUE(at(runs[0].front(), 70, 50));
    EXPECT_TRUE(at(runs[0].back(), 70, 50));
    // The outer arc is walked backwards, so its last vertex lies on the same radius as the loop's
    // start and the closing edge is the straight end of the segment. Walked forwards, the edges
    // would cross the ring.
    EXPECT_TRUE(at(runs[0][runs[0].size() - 2], 90, 50));
}

TEST_F(Curves, RingFillIsAStripBetweenTheCircles)
{
    auto primitives = drawn([](IRenderer3* r) {
        r->ringSegment(30, 30, 70, 70, 10, 10, 90, 90, 0, kPi / 2, false, true);
    });
    // Checked first because the loop below would pass without testing anything if nothing had been
    // drawn.
    ASSERT_GT(polygonCount(primitives), 10u);
    for (const FeedbackPrimitive& p : primitives) {
        ASSERT_EQ(FeedbackPrimitive::Polygon, p.kind);
        for (const FeedbackVertex& v : p.vertices) {
            const float d = std::hypot(v.x - 50, v.y - 50);
            EXPECT_TRUE(std::fabs(d - 20) < 0.01f || std::fabs(d - 40) < 0.01f) << d;
            EXPECT_GE(v.x, 49.99f);
            EXPECT_LE(v.y, 50.01f);
            EXPECT_FLOAT_EQ(0.0f, v.g); // the fill colour
        }
    }
}

TEST_F(Curves, PieAndRingLeaveLineSmoothingAsTheyFoundIt)
{
    // Both starting states are tried, since code that simply switched smoothing off or on at the
    // end would pass with one of them.
    for (bool smoothBefore : {false, true}) {
        ASSERT_TRUE(f.beginFrame());
        if (smoothBefore)
            glEnable(GL_LINE_SMOOTH);
        else
            glDisable(GL_LINE_SMOOTH);
        f.renderer()->pie(0, 0, 60, 60, 0, 1, true, true);
        EXPECT_EQ(smoothBefore, glIsEnabled(GL_LINE_SMOOTH) == GL_TRUE);
        f.renderer()->ringSegment(10, 10, 50, 50, 0, 0, 60, 60, 0, 1, true, true);
        EXPECT_EQ(smoothBefore, glIsEnabled(GL_LINE_SMOOTH) == GL_TRUE);
        // Switched off before the frame ends, so that the state set by this test does not carry
        // over into later drawing.
        glDisable(GL_LINE_SMOOTH);
        f.endFrame();
    }
}

TEST_F(Curves, SizesAndAnglesBeyondAnyDrawableDrawNothing)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Sizes too large, infinite and NaN are tried in corners, angles and the inner box of the
    // ring. The calls must return 0, and what reached GL, if anything, must be finite.
    auto primitives = drawn([&](IRenderer3* r) {
        EXPECT_EQ(0, r->ellipse(0, 0, 1e30f, 20, true));
        EXPECT_EQ(0, r->ellipse(0, 0, 20, inf, false));
        EXPECT_EQ(0, r->ellipse(nan, 0, 20, 20, false));
        EXPECT_EQ(0, r->bezier(0, 0, 1, 1, 2, 2, 1e30f, 0));
        EXPECT_EQ(0, r->pie(0, 0, 1e30f, 100, 0, 1, true, true));
        EXPECT_EQ(0, r->pie(0, 0, 100, 100, inf, 1, true, true));
        EXPECT_EQ(0, r->ringSegment(0, 0, 50, 50, 0, 0, 100, 100, 0, nan, true, true));
        EXPECT_EQ(0, r->ringSegment(0, 0, inf, 0, 0, 0, 100, 100, 0, 1, false, true));
    });
    for (const FeedbackPrimitive& p : primitives)
        for (const FeedbackVertex& v : p.vertices)
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));

    // A sweep of a thousand turns is drawn as one turn.
    auto many = drawn([](IRenderer3* r) { r->pie(0, 0, 20, 20, 0, 2000 * kPi, false, true); });
    auto one = drawn([](IRenderer3* r) { r->pie(0, 0, 20, 20, 0, 2 * kPi, false, true); });
    // The lower limit keeps the comparison below from passing with both counts at 0.
    EXPECT_GT(polygonCount(one), 30u);
    EXPECT_EQ(polygonCount(one), polygonCount(many));
}

TEST_F(Curves, OpenLineBatchIsReportedByEllipseAndArcOnly)
{
    const std::string error = "ERROR: Cannot call this function before closing the last MoveTo\n";
    // The number of reports tells how many batches a shape tries to open. A filled ellipse makes
    // two, fill and outline. An arc whose ends coincide also makes two, which matches one report
    // from arc and one from ellipse.
    struct Case {
        const char* name;
        std::function<void(IRenderer3*)> draw;
        size_t reports;
    } cases[] = {
        {"ellipse", [](IRenderer3* r) { r->ellipse(0, 0, 20, 20, false); }, 1},
        {"filled ellipse: fill and outline", [](IRenderer3* r) { r->ellipse(0, 0, 20, 20, true); }, 2},
        {"arc", [](IRenderer3* r) { r->arc(0, 0, 20, 20, 20, 10, 10, 0); }, 1},
        {"arc as full ellipse", [](IRenderer3* r) { r->arc(0, 0, 20, 20, 20, 10, 20, 10); }, 2},
        {"bezier", [](IRenderer3* r) { r->bezier(0, 0, 5, 5, 10, 5, 20, 0); }, 0},
        {"pie", [](IRenderer3* r) { r->pie(0, 0, 20, 20, 0, 1, true, true); }, 0},
        {"ringSegment", [](IRenderer3* r) { r->ringSegment(5, 5, 15, 15, 0, 0, 20, 20, 0, 1, true, true); }, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(f.beginFrame());
        const std::string log = f.errorsInOpenBatch(RAL_LINES, c.draw);
        f.endFrame();
        // The count is exact, so an added or dropped check in one of these calls fails here as
        // well.
        EXPECT_EQ(c.reports, occurrences(log, error)) << c.name << ": " << log;
    }
}

} // namespace

// A pie or ring far larger than the window leaves out the vertices that cannot show; what shows
// is the picture of the whole walk, pixel for pixel, drawn here past the renderer.
TEST_F(Curves, HugePiesAndRingsDrawWhatTheWholeWalkDraws)
{
    // The centre lies far to the right of the 128 pixel window. On row 64 the outer circle of
    // radius 3000 reaches x = -100 and the inner one of 2850 reaches x = 50, so only a tiny part
    // of the walk near the left side can show.
    const double cx = 2900, cy = 64;
    struct Case {
        const char* name;
        // An inner radius of 0 selects the pie, here and in the reference drawing below.
        double inner, outer, start, sweep;
        int penWidth;
    } cases[] = {
        {"pie through the left side", 0, 3000, 2.5, 1.5, 1},
        {"pie, a whole turn", 0, 3000, 1.0, 2 * kPi, 3},
        {"ring through the left side", 2850, 3000, 2.0, 2.5, 2},
        {"ring, a whole turn", 2850, 3000, 0.5, 2 * kPi, 1},
    };
    for (const Case& c : cases) {
        auto draw = [&](IRenderer3* r) {
            r->setPen(255, 255, 255, 255, BYTE(c.penWidth), 0);
            // A translucent fill shows double painting: a pixel covered by two triangles would
            // differ from one covered once.
            r->setFillColor(255, 0, 0, 160);
            // The ring's inner box has 0 for both y values, while the reference draws the inner
            // circle about the same centre as the outer. The pictures can only match if the inner
            // radius comes from the width of that box.
            if (c.inner == 0)
                r->pie(float(cx - c.outer), float(cy - c.outer), float(cx + c.outer), float(cy + c.outer),
                       float(c.start), float(c.sweep), true, true);
            else
                r->ringSegment(float(cx - c.inner), 0, float(cx + c.inner), 0, float(cx - c.outer),
                               float(cy - c.outer), float(cx + c.outer), float(cy + c.outer), float(c.start),
                               float(c.sweep), true, true);
        };
        f.frame(draw);
        // Copied before the second frame replaces the picture.
        const std::vector<Rgba> module = f.pixels();

        f.frame([&](IRenderer3* r) {
            r->setPen(255, 255, 255, 255, BYTE(c.penWidth), 0);
            // Narrowed through float so that the reference walk starts from the same values the
            // renderer received.
            const double start = float(c.start), sweep = float(c.sweep);
            std::vector<kelgeom::PointD> fill, loops[2];
            if (c.inner == 0) {
                fill.push_back({cx, cy});
                kelgeom::appendArc(fill, false, cx, cy, c.outer, start, sweep);
                // The centre belongs to the outline only for a part. For the whole turn, 2 * kPi
                // as a float is about 6.2831855, just over the 6.2831853 here, so the centre is
                // left out and no radius is drawn.
                if (sweep < 2 * 3.14159265358979)
                    loops[0].push_back({cx, cy});
                kelgeom::appendArc(loops[0], false, cx, cy, c.outer, start, sweep);
            } else {
                kelgeom::appendRing(fill, cx, cy, c.inner, c.outer, start, sweep);
                kelgeom::appendArc(loops[0], false, cx, cy, c.inner, start, sweep);
                // For a part, the reversed outer arc goes on in the same loop as the inner one, so
                // closing it draws both straight ends. Within 0.1 rad of a full turn it becomes a
                // second loop, which gives two separate circles.
                kelgeom::appendArc(std::fabs(sweep - 2 * 3.14159265358979) > 0.1 ? loops[0] : loops[1], true, cx, cy,
                                   c.outer, start, sweep);
            }
            // Smoothing affects which pixels lines touch and how strongly, so it has to be on here
            // for the exact comparison to hold. It is switched off again after the last loop.
            glEnable(GL_LINE_SMOOTH);
            glColor4f(1.0f, 0.0f, 0.0f, float(160 / 255.0));
            glBegin(c.inner == 0 ? GL_TRIANGLE_FAN : GL_TRIANGLE_STRIP);
            for (const kelgeom::PointD& p : fill)
                glVertex2d(p.x, p.y);
            glEnd();
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            for (const auto& loop : loops) {
                // The second loop is filled only for a whole ring and stays empty otherwise.
                if (loop.empty())
                    continue;
                glBegin(GL_LINE_LOOP);
                for (const kelgeom::PointD& p : loop)
                    glVertex2d(p.x, p.y);
                glEnd();
            }
            glDisable(GL_LINE_SMOOTH);
        });
        // Makes sure that a good part of the window was painted, as two blank pictures would also
        // be equal.
        EXPECT_GT(f.coverage(kBlack).size(), 300u) << c.name;
        EXPECT_TRUE(module == f.pixels()) << c.name;
    }
}
