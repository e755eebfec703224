// Convex polygons, polygon sets, band polygons and tessellated polygons with their display
// lists, read back as presented pixels and through GL feedback mode.
#include "FrameFixture.h"
#include "PixelProbes.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Alpha is 0 here, unlike the three drawn colours. This is the value the tests expect wherever
// nothing was drawn.
const Rgba kBlack = {0, 0, 0, 0};
const Rgba kRed = {255, 0, 0, 255};
const Rgba kGreen = {0, 255, 0, 255};
const Rgba kBlue = {0, 0, 255, 255};

// A concave star of ten points around (32, 32): outer radius 28, inner radius 10, first tip up.
std::vector<POINT> star()
{
    std::vector<POINT> points;
    for (int i = 0; i < 10; ++i) {
        // Steps of 36 degrees starting at -90, with y growing downwards. i = 0 gives the tip (32,
        // 4), i = 1 the notch (38, 24) and i = 2 the next tip (59, 23). Even indices are tips and
        // odd ones are notches.
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 == 0 ? 28 : 10;
        points.push_back({LONG(std::lround(32 + r * std::cos(angle))), LONG(std::lround(32 + r * std::sin(angle)))});
    }
    return points;
}

// Display lists among the first names of the current context.
int countLists()
{
    int n = 0;
    // Starts at 1 because 0 is never the name of a display list. glIsList asks the current
    // context, so the tests call this from inside a frame callback.
    for (GLuint id = 1; id < 256; ++id)
        n += glIsList(id) ? 1 : 0;
    return n;
}

// googletest builds a new fixture object for each test, so every test starts with its own 64x64
// frame and shares no renderer state through this class. A failed assertion in SetUp keeps the
// test body from running.
class Polygons : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(f.ready()); }

    // Red fill, green pen.
    void colours(IRenderer3* r)
    {
        // Fill and pen share no colour channel, so a pixel or a feedback vertex tells which of the
        // two produced it.
        r->setFillColor(255, 0, 0, 255);
        r->setColor(0, 255, 0, 255);
    }

    FrameFixture f{64, 64};
};

TEST_F(Polygons, PolygonFillsItsInteriorAndOutlinesInThePen)
{
    const POINT square[] = {{10, 10}, {40, 10}, {40, 40}, {10, 40}};
    struct Case {
        bool fill;
        Rgba inside;
    } cases[] = {{true, kRed}, {false, kBlack}};
    for (const Case& c : cases) {
        f.frame([&](IRenderer3* r) {
            colours(r);
            r->polygon(square, 4, c.fill, false);
        });
        EXPECT_TRUE(showsPixels(f.image(), {
            {25, 25, c.inside},
            {5, 25, kBlack},
            {45, 45, kBlack},
        })) << c.fill;

        // The same call is repeated under feedback, which yields vertices instead of pixels.
        // Feedback needs an open frame, so the frame is begun and ended by hand around it.
        ASSERT_TRUE(f.beginFrame());
        colours(f.renderer());
        auto primitives = f.feedback([&] { f.renderer()->polygon(square, 4, c.fill, false); });
        f.endFrame();
        // The closed outline: four segments through the corners, in the pen colour.
        std::vector<FeedbackPrimitive> lines;
        for (const FeedbackPrimitive& p : primitives)
            if (p.kind == FeedbackPrimitive::Line)
                lines.push_back(p);
        // Must be an ASSERT: the loop below indexes lines[0] to lines[3].
        ASSERT_EQ(4u, lines.size()) << c.fill;
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(float(square[i].x), lines[i].vertices[0].x);
            EXPECT_FLOAT_EQ(float(square[i].y), lines[i].vertices[0].y);
            // The modulo closes the outline. For i = 3 the segment runs from (10, 40) back to
            // square[0], (10, 10).
            EXPECT_FLOAT_EQ(float(square[(i + 1) % 4].x), lines[i].vertices[1].x);
            EXPECT_FLOAT_EQ(1.0f, lines[i].vertices[0].g);
            EXPECT_FLOAT_EQ(0.0f, lines[i].vertices[0].r);
        }
    }
}

// An outline of many points whose fan folds over itself many times (not convex, as polygon's
// outline must be) would cost minutes of rasterising: it is refused with an error record and
// nothing drawn. As many points of a convex outline are drawn.
TEST_F(Polygons, ManyPointsFoldedOverThemselvesAreRefused)
{
    constexpr int kCount = 131072;
    std::vector<POINT> comb, round;
    for (int i = 0; i < kCount; ++i) {
        // Integer division moves x slowly from 4 up to 59, so about 2340 consecutive points share
        // each column while y jumps between 4 and 60. The product stays below 7.4 million and
        // cannot overflow an int.
        comb.push_back({LONG(4 + 56 * i / kCount), i % 2 == 0 ? 4 : 60});
        const double angle = 2 * M_PI * i / kCount;
        // Rounding to whole pixels puts hundreds of consecutive points on the same spot, so the
        // accepted case also covers long runs of duplicates.
        round.push_back({LONG(std::lround(32 + 28 * std::cos(angle))), LONG(std::lround(32 + 28 * std::sin(angle)))});
    }
    const struct {
        const char* what;
        const std::vector<POINT>& points;
        int status;
        Rgba centre;
    } cases[] = {{"a comb", comb, 1, kBlack}, {"a circle", round, 0, kRed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at a value neither case expects, so a callback that never ran cannot pass for a
        // success.
        int status = -1;
        const std::string errors = f.captureLog(1, [&] {
            f.frame([&](IRenderer3* r) {
                colours(r);
                status = r->polygon(c.points.data(), kCount, true, false);
            });
        });
        EXPECT_EQ(c.status, status);
        // The count is part of the searched text: the comb must log exactly one such record, the
        // circle none.
        EXPECT_EQ(c.status == 0 ? 0u : 1u, occurrences(errors, "ERROR polygon: 131072 points")) << errors;
        EXPECT_EQ(c.centre, f.pixel(32, 32));
    }
}

TEST_F(Polygons, BandVariantFillsBetweenTheTwoEdgesWithoutOutline)
{
    // Upper edge left to right, lower edge right to left.
    const POINT band[] = {{4, 10}, {30, 20}, {60, 10}, {60, 50}, {30, 40}, {4, 50}};
    // The slanted edge is x + y = 60: (12, 45) sums to 57 and is inside, (45, 45) sums to 90 and
    // is outside.
    const POINT triangle[] = {{10, 10}, {50, 10}, {10, 50}};
    struct Case {
        const char* name;
        const POINT* points;
        int count;
        std::vector<std::pair<int, int>> filled, empty;
    } cases[] = {
        {"six points", band, 6, {{10, 30}, {30, 30}, {55, 30}, {30, 22}}, {{30, 15}, {30, 45}, {2, 30}}},
        {"three points: the triangle", triangle, 3, {{15, 15}, {12, 45}}, {{45, 45}}},
        {"two points", band, 2, {}, {{10, 12}, {20, 15}}},
        {"one point", band, 1, {}, {{4, 10}}},
        {"no points", nullptr, 6, {}, {{30, 30}}},
    };
    for (const Case& c : cases) {
        f.frame([&](IRenderer3* r) {
            colours(r);
            r->polygon(c.points, c.count, true, true);
        });
        for (auto [x, y] : c.filled)
            EXPECT_EQ(kRed, f.pixel(x, y)) << c.name << " " << x << "," << y;
        for (auto [x, y] : c.empty)
            EXPECT_EQ(kBlack, f.pixel(x, y)) << c.name << " " << x << "," << y;
        // No pen colour anywhere: the band has no outline.
        for (const Rgba& p : f.pixels())
            ASSERT_NE(kGreen, p) << c.name;
    }
}

TEST_F(Polygons, PolyPolygonDrawsEachPartFilledAndOutlined)
{
    // Both squares lie in one array, and each count takes its points from where the previous part
    // stopped.
    const POINT points[] = {{5, 5}, {20, 5}, {20, 20}, {5, 20}, {40, 40}, {60, 40}, {60, 60}, {40, 60}};
    struct Case {
        const char* name;
        std::vector<int> counts;
    } cases[] = {
        {"two squares", {4, 4}},
        {"a negative count between them", {4, -3, 4}},
        {"an empty part between them", {4, 0, 4}},
    };
    // A count of -3 or 0 must draw nothing and consume no points. If -3 moved the position back,
    // the last part would start at points[1] instead of points[4] and (50, 50) would stay black.
    for (const Case& c : cases) {
        int result = -1;
        f.frame([&](IRenderer3* r) {
            colours(r);
            result = r->polyPolygon(points, c.counts.data(), int(c.counts.size()));
        });
        EXPECT_EQ(0, result) << c.name;
        EXPECT_TRUE(showsPixels(f.image(), {
            {12, 12, kRed},
            {50, 50, kRed},
            {30, 30, kBlack},
        })) << c.name;
    }

    // Missing counts, with or without points, are accepted as nothing to draw: the result is 0
    // even though two parts are announced.
    int result = -1;
    f.frame([&](IRenderer3* r) { result = r->polyPolygon(points, nullptr, 2); });
    EXPECT_EQ(0, result);
    f.frame([&](IRenderer3* r) { result = r->polyPolygon(nullptr, nullptr, 2); });
    EXPECT_EQ(0, result);
}

TEST_F(Polygons, TessellatedStarIsFilledWithoutItsNotches)
{
    std::vector<POINT> points = star();
    // The same star with repeated points: duplicates are dropped before tessellation.
    std::vector<POINT> repeated;
    // Each point is entered twice in a row, giving twenty points for the same ten corners.
    for (const POINT& p : points) {
        repeated.push_back(p);
        repeated.push_back(p);
    }
    std::vector<std::pair<int, int>> coverage;
    for (const std::vector<POINT>* shape : {&points, &repeated}) {
        // An id of -1 asks for a draw without caching, and it must still be -1 afterwards.
        int id = -1;
        f.frame([&](IRenderer3* r) {
            r->setFillColor(255, 0, 0, 255);
            r->setColor(0, 0, 0, 0);
            r->tessellatedPolygon(shape->data(), int(shape->size()), &id);
        });
        EXPECT_EQ(-1, id);
        EXPECT_TRUE(showsPixels(f.image(), {
            {32, 32, kRed},
            {32, 7, kRed, "near the top tip"},
            {50, 18, kBlack, "between the two upper-right tips, outside the star"},
        }));
        // The first pass stores the covered pixels of the plain star, and the second pass compares
        // the star with repeated points against them.
        if (coverage.empty())
            coverage = f.coverage(kBlack);
        else
            EXPECT_EQ(coverage, f.coverage(kBlack));
    }
}

TEST_F(Polygons, TessellatedPolygonCachesItsDisplayListAndReplaysItsColours)
{
    std::vector<POINT> points = star();
    // An id of 0 asks for a list to be built and its name to be written back here. Later calls
    // with that name replay the list.
    int id = 0;
    int listsBefore = -1, listsAfterBuild = -1, listsAfterReplay = -1, listsAfterUncached = -1;
    f.frame([&](IRenderer3* r) {
        listsBefore = countLists();
        r->setFillColor(255, 0, 0, 255);
        r->tessellatedPolygon(points.data(), int(points.size()), &id);
        listsAfterBuild = countLists();
    });
    // The frames below replay through this id, so the test stops here if no list was stored.
    ASSERT_NE(0, id);
    ASSERT_NE(-1, id);
    EXPECT_EQ(kRed, f.pixel(32, 32));

    // Replayed with another fill colour: the list keeps the one it was built with.
    const int built = id;
    f.frame([&](IRenderer3* r) {
        // Inside the lambda a failed ASSERT only leaves the callback. The checks after the frame
        // still run.
        ASSERT_TRUE(glIsList(GLuint(id)));
        r->setFillColor(0, 0, 255, 255);
        r->tessellatedPolygon(points.data(), int(points.size()), &id);
        listsAfterReplay = countLists();
        int uncached = -1;
        r->tessellatedPolygon(points.data(), int(points.size()), &uncached);
        EXPECT_EQ(-1, uncached);
        // A null id pointer is a second way to ask for an uncached draw, next to -1.
        r->tessellatedPolygon(points.data(), int(points.size()), nullptr);
        listsAfterUncached = countLists();
    });
    EXPECT_EQ(built, id);
    EXPECT_EQ(kBlue, f.pixel(32, 32)); // the uncached draws came last, in the current fill colour

    // A frame with nothing but the replay is needed, because the uncached blue draws covered it in
    // the previous one. Red under a blue fill colour shows that the recorded colour is used.
    f.frame([&](IRenderer3* r) {
        r->setFillColor(0, 0, 255, 255);
        r->tessellatedPolygon(points.data(), int(points.size()), &id);
    });
    EXPECT_EQ(kRed, f.pixel(32, 32));

    // One list per build; neither a replay nor an uncached draw makes another.
    EXPECT_EQ(listsBefore + 1, listsAfterBuild);
    EXPECT_EQ(listsAfterBuild, listsAfterReplay);
    EXPECT_EQ(listsAfterBuild, listsAfterUncached);
}

TEST_F(Polygons, TessellatedPolygonWithAStaleIdBuildsANewList)
{
    std::vector<POINT> points = star();
    int id = 200; // not a display list of this context
    f.frame([&](IRenderer3* r) {
        r->setFillColor(255, 0, 0, 255);
        r->tessellatedPolygon(points.data(), int(points.size()), &id);
        EXPECT_TRUE(glIsList(GLuint(id)));
    });
    // The new name replaces the stale one through the pointer, so the caller's next call can
    // replay it.
    EXPECT_NE(200, id);
    EXPECT_EQ(kRed, f.pixel(32, 32));
}

TEST_F(Polygons, PenColourIsCurrentAfterReplayingAList)
{
    // The list was built under a blue pen; the line after its replay is drawn in the green one.
    // (Replaying a list in feedback mode crashes Mesa's software rasteriser: pixels only.)
    std::vector<POINT> points = star();
    int id = 0;
    f.frame([&](IRenderer3* r) {
        r->setFillColor(255, 0, 0, 255);
        r->setColor(0, 0, 255, 255);
        r->tessellatedPolygon(points.data(), int(points.size()), &id);
    });
    f.frame([&](IRenderer3* r) {
        // The pen is set before the replay and not again after it, so the line turns green only if
        // the blue recorded in the list does not stay current.
        r->setColor(0, 255, 0, 255);
        r->tessellatedPolygon(points.data(), int(points.size()), &id);
        // The star reaches down to y = 55, so row 62 holds only this line.
        r->moveTo(2.0f, 62.0f, RAL_LINES);
        r->lineTo(60.0f, 62.0f, true);
    });
    EXPECT_TRUE(showsPixels(f.image(), {
        {32, 32, kRed},
        {30, 62, kGreen},
    }));
}

TEST_F(Polygons, FewerThanFivePointsArePlainPolygons)
{
    const POINT square[] = {{10, 10}, {40, 10}, {40, 40}, {10, 40}};
    struct Case {
        const char* name;
        const POINT* points;
        int count;
        size_t outlineSegments;
    } cases[] = {
        {"four points", square, 4, 4},
        {"no points", square, 0, 0},
        {"negative count", square, -2, 0},
        {"null points", nullptr, 12, 0},
    };
    for (const Case& c : cases) {
        // 0 would make a larger polygon store a list. That it stays 0 shows these calls cache
        // nothing.
        int id = 0;
        ASSERT_TRUE(f.beginFrame());
        colours(f.renderer());
        auto primitives = f.feedback([&] { f.renderer()->tessellatedPolygon(c.points, c.count, &id); });
        f.endFrame();
        EXPECT_EQ(0, id) << c.name;
        size_t lines = 0;
        for (const FeedbackPrimitive& p : primitives)
            lines += p.kind == FeedbackPrimitive::Line ? 1 : 0;
        EXPECT_EQ(c.outlineSegments, lines) << c.name;
    }
}

TEST_F(Polygons, OpenLineBatchIsReportedByPolygonAndPolyPolygon)
{
    const POINT square[] = {{10, 10}, {40, 10}, {40, 40}, {10, 40}};
    std::vector<POINT> points = star();
    const int counts[] = {4};
    const std::string error = "ERROR: Cannot call this function before closing the last MoveTo\n";
    struct Case {
        const char* name;
        std::function<void(IRenderer3*)> draw;
        // polyPolygon reports once itself and once more through the polygon call for its single
        // part, so it reaches 2. This also shows that it carries on after its own report.
        // tessellatedPolygon logs no such error for the ten-point star.
        size_t reports;
    } cases[] = {
        {"polygon", [&](IRenderer3* r) { r->polygon(square, 4, true, false); }, 1},
        {"band polygon", [&](IRenderer3* r) { r->polygon(square, 4, true, true); }, 1},
        {"polyPolygon, and its polygon", [&](IRenderer3* r) { r->polyPolygon(square, counts, 1); }, 2},
        {"tessellatedPolygon", [&](IRenderer3* r) {
             int id = -1;
             r->tessellatedPolygon(points.data(), int(points.size()), &id);
         }, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(f.beginFrame());
        // Runs the draw while a line batch is open and returns what was logged, so the expected
        // counts are per case.
        const std::string log = f.errorsInOpenBatch(RAL_LINES, c.draw);
        f.endFrame();
        EXPECT_EQ(c.reports, occurrences(log, error)) << c.name << ": " << log;
    }
}

} // namespace
