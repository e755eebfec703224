// Gradient area fills and band fills, read back as presented pixels and as the vertices that GL
// feedback mode reports.
#include "FrameFixture.h"
#include "PixelProbes.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const Rgba kBlack = {0, 0, 0, 0};
const BYTE kRed[4] = {255, 0, 0, 255};
const BYTE kBlue[4] = {0, 0, 255, 255};
constexpr LONG kGap = -2147483647;

bool near(const Rgba& got, int r, int g, int b, int tolerance = 3)
{
    return std::abs(got.r - r) <= tolerance && std::abs(got.g - g) <= tolerance && std::abs(got.b - b) <= tolerance;
}

// Every vertex of the filled primitives, in the order feedback reports them.
std::vector<FeedbackVertex> polygonVertices(const std::vector<FeedbackPrimitive>& primitives)
{
    std::vector<FeedbackVertex> out;
    for (const FeedbackPrimitive& p : primitives)
        if (p.kind == FeedbackPrimitive::Polygon)
            out.insert(out.end(), p.vertices.begin(), p.vertices.end());
    return out;
}

bool hasVertexAt(const std::vector<FeedbackVertex>& vertices, float x, float y)
{
    for (const FeedbackVertex& v : vertices)
        if (std::fabs(v.x - x) < 0.01f && std::fabs(v.y - y) < 0.01f)
            return true;
    return false;
}

bool hasVertexAtX(const std::vector<FeedbackVertex>& vertices, float x)
{
    for (const FeedbackVertex& v : vertices)
        if (std::fabs(v.x - x) < 0.01f)
            return true;
    return false;
}

class Gradients : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(f.ready()); }

    // What one drawing inside a frame gives in feedback mode; the pen is opaque white.
    std::vector<FeedbackPrimitive> drawn(const std::function<void(IRenderer3*)>& draw)
    {
        EXPECT_TRUE(f.beginFrame());
        f.renderer()->setColor(255, 255, 255, 255);
        auto primitives = f.feedback([&] { draw(f.renderer()); });
        f.endFrame();
        return primitives;
    }

    FrameFixture f{64, 64};
};

TEST_F(Gradients, AreaIsFilledBetweenDataAndBaseLineWithTheBandGradient)
{
    const POINT points[] = {{0, 20}, {63, 20}};
    const int base[4] = {0, 50, 63, 50};
    int result = -1;
    f.frame([&](IRenderer3* r) { result = r->gradientPolyLine(points, 2, base, 10, 60, kRed, kBlue); });
    EXPECT_EQ(0, result);

    // Rows 20 to 50 are filled; the colour runs from red at y = 10 to blue at y = 60.
    // The vertices at y = 20 and y = 50 carry (204, 0, 51) and (51, 0, 204).
    EXPECT_TRUE(showsPixels(f.image(), {
        {30, 35, {125, 0, 130}},
        {5, 21, {196, 0, 59}},
        {60, 49, {54, 0, 201}},
    }, 3));
    EXPECT_TRUE(showsPixels(f.image(), {
        {30, 18, kBlack},
        {30, 52, kBlack},
    }));
}

TEST_F(Gradients, BandClampsTheTopAndScissorsTheBottomThenTheViewportClipReturns)
{
    // The data line lies above the band, the base line below it.
    const POINT points[] = {{0, 5}, {63, 5}};
    const int base[4] = {0, 60, 63, 60};
    f.frame([&](IRenderer3* r) {
        r->gradientPolyLine(points, 2, base, 20, 40, kRed, kRed);
        r->setFillColor(0, 255, 0, 255);
        r->filledRectangle(0, 0, 64, 4);
    });
    EXPECT_TRUE(showsPixels(f.image(), {
        {30, 15, kBlack},
        {30, 41, kBlack},
        {30, 55, kBlack},
    }));
    EXPECT_TRUE(showsPixels(f.image(), {
        {30, 21, {255, 0, 0}},
        {30, 39, {255, 0, 0}},
    }, 3));
    // Outside the band again after the call.
    EXPECT_TRUE(near(f.pixel(30, 2), 0, 255, 0));
}

// The band's scissor box sits where the viewport puts the area, in x as in y.
TEST(GradientViewport, BandFollowsTheViewportOffset)
{
    FrameFixture f(128, 64);
    ASSERT_TRUE(f.ready());
    const POINT points[] = {{0, 5}, {60, 5}};
    const int base[4] = {0, 30, 60, 30};
    struct Case {
        int x, y;
    } cases[] = {{40, 0}, {40, 20}, {0, 20}};
    for (const Case& c : cases) {
        f.frame([&](IRenderer3* r) {
            r->setViewport(c.x, c.y, 80, 40, 0, 0, 128, 64);
            r->gradientPolyLine(points, 2, base, 0, 64, kRed, kRed);
        });
        EXPECT_EQ(FrameFixture::box(c.x, c.y + 5, c.x + 60, c.y + 30), f.coverage(kBlack)) << c.x << "," << c.y;
    }
    // The viewport's own clip box bounds the band as well.
    f.frame([&](IRenderer3* r) {
        r->setViewport(40, 0, 80, 40, 50, 10, 20, 10);
        r->gradientPolyLine(points, 2, base, 0, 64, kRed, kRed);
    });
    EXPECT_EQ(FrameFixture::box(50, 10, 70, 20), f.coverage(kBlack));
}

// An active clip bounds the band, and still bounds what is drawn after the fill until it is reset.
TEST_F(Gradients, ClipRectBoundsTheBandAndOutlastsTheFill)
{
    const POINT points[] = {{0, 5}, {63, 5}};
    const int base[4] = {0, 60, 63, 60};
    const RECT clip = {10, 10, 30, 30};
    f.frame([&](IRenderer3* r) {
        r->setClipRect(&clip);
        r->gradientPolyLine(points, 2, base, 20, 40, kRed, kRed);
        r->setFillColor(0, 255, 0, 255);
        r->filledRectangle(0, 0, 64, 15);
        r->resetClipRect();
        r->setFillColor(0, 0, 255, 255);
        r->filledRectangle(0, 60, 64, 64);
    });
    auto expected = FrameFixture::box(10, 10, 30, 15);
    for (auto p : FrameFixture::box(10, 20, 30, 30))
        expected.push_back(p);
    for (auto p : FrameFixture::box(0, 60, 64, 64))
        expected.push_back(p);
    EXPECT_EQ(expected, f.coverage(kBlack));
    EXPECT_TRUE(showsPixels(f.image(), {
        {20, 12, {0, 255, 0}},
        {20, 25, {255, 0, 0}},
        {5, 62, {0, 0, 255}},
    }, 3));
}

TEST_F(Gradients, CrossingOfTheBaseLineEntersTheStripTwiceAndLeavesNoBowTie)
{
    // From above the base line at the left to below it at the right, crossing it at (20, 30).
    const POINT points[] = {{0, 10}, {40, 50}};
    const int base[4] = {0, 30, 63, 30};
    auto primitives = drawn([&](IRenderer3* r) { r->gradientPolyLine(points, 2, base, 0, 64, kRed, kRed); });
    const auto vertices = polygonVertices(primitives);
    EXPECT_TRUE(hasVertexAt(vertices, 20, 30));
    EXPECT_TRUE(hasVertexAt(vertices, 0, 10));
    EXPECT_TRUE(hasVertexAt(vertices, 40, 50));

    f.frame([&](IRenderer3* r) { r->gradientPolyLine(points, 2, base, 0, 64, kRed, kRed); });
    EXPECT_TRUE(showsPixels(f.image(), {
        {5, 25, {255, 0, 0}, "above the base, below the data line"},
        {35, 40, {255, 0, 0}, "below the base, above the data line"},
    }, 3));
    EXPECT_TRUE(showsPixels(f.image(), {
        {35, 28, kBlack, "where a twisted strip would reach"},
        {5, 35, kBlack},
    }));
}

// Data heights whose differences leave the 32-bit range still give the crossing: the line from
// (0, -1.5 * 2^30) to (48, 1.5 * 2^30) meets the base line y = 0 at x = 24.
TEST_F(Gradients, CrossingOfFarApartHeightsIsFound)
{
    const POINT points[] = {{0, -1610612736}, {48, 1610612736}};
    const int base[4] = {0, 0, 63, 0};
    auto primitives = drawn([&](IRenderer3* r) { r->gradientPolyLine(points, 2, base, 0, 64, kRed, kRed); });
    EXPECT_TRUE(hasVertexAt(polygonVertices(primitives), 24, 0));

    // Left of the crossing the data lies above the band; right of it the area reaches down.
    f.frame([&](IRenderer3* r) { r->gradientPolyLine(points, 2, base, 0, 64, kRed, kRed); });
    EXPECT_TRUE(showsPixels(f.image(), {
        {10, 30, kBlack},
        {50, 30, kBlack},
    }));
    EXPECT_TRUE(near(f.pixel(30, 30), 255, 0, 0));
}

TEST(GradientColours, VertexColourFollowsItsHeightInTheBand)
{
    // Upper 100, lower limit 200, from (0, 0, 0, 255) to (200, 100, 50, 255).
    FrameFixture f(256, 256);
    ASSERT_TRUE(f.ready());
    const BYTE top[4] = {0, 0, 0, 255};
    const BYTE bottom[4] = {200, 100, 50, 255};
    struct Case {
        LONG dataY;
        float vertexY;
        int r, g, b;
    } cases[] = {
        {150, 150, 100, 50, 25},  // half way down the band
        {50, 100, 0, 0, 0},       // above the band: clamped to its top
        {100, 100, 0, 0, 0},
        {200, 200, 200, 100, 50},
        {230, 230, 200, 100, 50}, // below the band: the lower colour
    };
    for (const Case& c : cases) {
        const POINT points[] = {{10, c.dataY}, {50, c.dataY}};
        const int base[4] = {0, 250, 255, 250};
        ASSERT_TRUE(f.beginFrame());
        auto primitives = f.feedback([&] { f.renderer()->gradientPolyLine(points, 2, base, 100, 200, top, bottom); });
        f.endFrame();
        bool found = false;
        for (const FeedbackVertex& v : polygonVertices(primitives)) {
            if (std::fabs(v.x - 10) > 0.01f || std::fabs(v.y - c.vertexY) > 0.01f)
                continue;
            found = true;
            EXPECT_EQ(c.r, std::lround(v.r * 255)) << c.dataY;
            EXPECT_EQ(c.g, std::lround(v.g * 255)) << c.dataY;
            EXPECT_EQ(c.b, std::lround(v.b * 255)) << c.dataY;
            EXPECT_EQ(255, std::lround(v.a * 255)) << c.dataY;
        }
        EXPECT_TRUE(found) << c.dataY;
        // The base vertex, below the band, has the lower colour.
        EXPECT_TRUE(hasVertexAt(polygonVertices(primitives), 10, 250));
    }
}

TEST_F(Gradients, GapsAndPointsOutsideTheBaseLineAddNoVertices)
{
    const int base[4] = {10, 50, 60, 50};
    struct Case {
        const char* name;
        std::vector<POINT> points;
        std::vector<float> present, absent;
    } cases[] = {
        {"gap in the middle", {{10, 20}, {20, 20}, {30, kGap}, {40, 20}}, {10, 20, 40}, {30}},
        {"gap at point 1 drops point 0", {{10, 20}, {20, kGap}, {30, 20}, {40, 20}}, {30, 40}, {10, 20}},
        {"gap at point 0", {{10, kGap}, {20, 20}, {30, 20}}, {20, 30}, {10}},
        {"outside the base line", {{0, 20}, {20, 20}, {30, 20}, {62, 20}}, {20, 30}, {0, 62}},
    };
    for (const Case& c : cases) {
        auto vertices = polygonVertices(drawn([&](IRenderer3* r) {
            r->gradientPolyLine(c.points.data(), int(c.points.size()), base, 0, 64, kRed, kBlue);
        }));
        for (float x : c.present)
            EXPECT_TRUE(hasVertexAt(vertices, x, 20) && hasVertexAt(vertices, x, 50)) << c.name << " x=" << x;
        for (float x : c.absent)
            EXPECT_FALSE(hasVertexAtX(vertices, x)) << c.name << " x=" << x;
    }

    // A gap is filled over straight from its neighbours.
    const POINT gapped[] = {{10, 20}, {20, 20}, {30, kGap}, {40, 20}};
    f.frame([&](IRenderer3* r) { r->gradientPolyLine(gapped, 4, base, 0, 64, kRed, kRed); });
    EXPECT_TRUE(near(f.pixel(30, 30), 255, 0, 0));
}

TEST_F(Gradients, ResultsForMissingOrUnusableInput)
{
    const POINT points[] = {{0, 20}, {63, 20}};
    const int base[4] = {0, 50, 63, 50};
    const int vertical[4] = {30, 10, 30, 60};
    struct Case {
        const char* name;
        const POINT* points;
        int count;
        const int* base;
        int result;
    } cases[] = {
        {"null points", nullptr, 2, base, 3},
        {"null points, no count", nullptr, 0, base, 3},
        {"no points", points, 0, base, 3},
        {"negative count", points, -4, base, 3},
        {"vertical base line", points, 2, vertical, 1},
        {"no base line", points, 2, nullptr, 1},
        {"one point", points, 1, base, 0},
    };
    for (const Case& c : cases) {
        int result = -1;
        auto primitives = drawn([&](IRenderer3* r) {
            result = r->gradientPolyLine(c.points, c.count, c.base, 10, 60, kRed, kBlue);
        });
        EXPECT_EQ(c.result, result) << c.name;
        EXPECT_TRUE(polygonVertices(primitives).empty()) << c.name;
    }
}

TEST_F(Gradients, BandFillSwitchesColourPairsExactlyAtTheCrossing)
{
    // A falls while B rises; they cross at (20, 30). A above B: c1/c0 (red), A below: c3/c2 (green).
    const POINT a[] = {{0, 10}, {40, 50}};
    const POINT b[] = {{0, 50}, {40, 10}};
    const BYTE colors[16] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    int result = -1;
    auto primitives = drawn([&](IRenderer3* r) { result = r->filledPolyLines(a, 2, b, 2, 64, 0, colors); });
    EXPECT_EQ(0, result);
    bool redAtCrossing = false, greenAtCrossing = false;
    for (const FeedbackVertex& v : polygonVertices(primitives)) {
        if (std::fabs(v.x - 20) < 0.01f && std::fabs(v.y - 30) < 0.01f) {
            redAtCrossing |= v.r > 0.99f && v.g < 0.01f;
            greenAtCrossing |= v.g > 0.99f && v.r < 0.01f;
        }
    }
    EXPECT_TRUE(redAtCrossing);
    EXPECT_TRUE(greenAtCrossing);

    f.frame([&](IRenderer3* r) { r->filledPolyLines(a, 2, b, 2, 64, 0, colors); });
    EXPECT_TRUE(showsPixels(f.image(), {
        {10, 30, {255, 0, 0}},
        {30, 30, {0, 255, 0}},
    }, 3));
    EXPECT_TRUE(showsPixels(f.image(), {
        {20, 15, kBlack},
        {20, 45, kBlack},
    }));
}

TEST_F(Gradients, BandFillGradientRunsFromUpperToLowerLimit)
{
    // A above B all along: c1 at y = upper (10), c0 at the lower limit (50).
    const POINT a[] = {{0, 10}, {63, 10}};
    const POINT b[] = {{0, 50}, {63, 50}};
    const BYTE colors[16] = {0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    f.frame([&](IRenderer3* r) { r->filledPolyLines(a, 2, b, 2, 50, 10, colors); });
    EXPECT_TRUE(showsPixels(f.image(), {
        {30, 30, {124, 0, 131}},
        {30, 11, {245, 0, 10}},
    }, 3));
}

TEST_F(Gradients, BandFillUsesTheCommonPairsAndSkipsGaps)
{
    const BYTE colors[16] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    const POINT a[] = {{0, 10}, {10, 10}, {20, -999999}, {30, 10}, {40, 10}};
    const POINT b[] = {{0, 40}, {10, 40}, {20, 40}, {30, 40}, {40, 40}};
    struct Case {
        const char* name;
        const POINT* a;
        int countA;
        const POINT* b;
        int countB;
        std::vector<float> present, absent;
    } cases[] = {
        {"five against three", a, 5, b, 3, {0, 10}, {20, 30, 40}},
        {"three against five", a, 3, b, 5, {0, 10}, {20, 30, 40}},
        {"gap", a, 5, b, 5, {0, 10, 30, 40}, {20}},
        {"no first line", nullptr, 5, b, 5, {}, {0, 10}},
        {"no second line", a, 5, nullptr, 5, {}, {0, 10}},
        {"negative count", a, -1, b, 5, {}, {0, 10}},
    };
    for (const Case& c : cases) {
        int result = -1;
        auto vertices = polygonVertices(
            drawn([&](IRenderer3* r) { result = r->filledPolyLines(c.a, c.countA, c.b, c.countB, 64, 0, colors); }));
        EXPECT_EQ(0, result) << c.name;
        for (float x : c.present)
            EXPECT_TRUE(hasVertexAt(vertices, x, 10) && hasVertexAt(vertices, x, 40)) << c.name << " x=" << x;
        for (float x : c.absent)
            EXPECT_FALSE(hasVertexAtX(vertices, x)) << c.name << " x=" << x;
    }
}

// Next to a gap, the crossing is taken from the last pair with data: A runs from (0, 10) to
// (20, 50) over a gap at x = 10 and meets B (y = 40) at (15, 40).
TEST_F(Gradients, BandFillCrossingNextToAGapUsesTheLastPairWithData)
{
    const BYTE colors[16] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    const POINT a[] = {{0, 10}, {10, -999999}, {20, 50}};
    const POINT b[] = {{0, 40}, {10, 40}, {20, 40}};
    const auto vertices =
        polygonVertices(drawn([&](IRenderer3* r) { r->filledPolyLines(a, 3, b, 3, 64, 0, colors); }));
    EXPECT_TRUE(hasVertexAt(vertices, 15, 40));
    EXPECT_FALSE(hasVertexAtX(vertices, 19));

    f.frame([&](IRenderer3* r) { r->filledPolyLines(a, 3, b, 3, 64, 0, colors); });
    EXPECT_TRUE(showsPixels(f.image(), {
        {8, 35, {255, 0, 0}, "A above B"},
        {17, 41, {0, 255, 0}, "A below B, right of the crossing"},
    }, 3));
    EXPECT_EQ(kBlack, f.pixel(17, 38));             // above B once A has passed below it
}

TEST_F(Gradients, PenColourIsCurrentAfterEitherFill)
{
    const POINT line[] = {{0, 10}, {63, 10}};
    const POINT lower[] = {{0, 40}, {63, 40}};
    const int base[4] = {0, 50, 63, 50};
    const BYTE colors[16] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    const POINT stroke[] = {{5, 60}, {50, 60}};
    for (int which = 0; which < 2; ++which) {
        auto primitives = drawn([&](IRenderer3* r) {
            r->setPen(10, 200, 30, 255, 1, 0);
            if (which == 0)
                r->gradientPolyLine(line, 2, base, 0, 64, kRed, kBlue);
            else
                r->filledPolyLines(line, 2, lower, 2, 64, 0, colors);
            r->polyLine(stroke, 2);
        });
        bool sawLine = false;
        for (const FeedbackPrimitive& p : primitives) {
            if (p.kind != FeedbackPrimitive::Line)
                continue;
            sawLine = true;
            EXPECT_EQ(200, std::lround(p.vertices[0].g * 255)) << which;
            EXPECT_EQ(10, std::lround(p.vertices[0].r * 255)) << which;
        }
        EXPECT_TRUE(sawLine) << which;
    }
}

TEST_F(Gradients, OpenLineBatchIsReportedByTheGradientFillOnly)
{
    const POINT points[] = {{0, 20}, {63, 20}};
    const POINT lower[] = {{0, 40}, {63, 40}};
    const int base[4] = {0, 50, 63, 50};
    const BYTE colors[16] = {};
    const std::string error = "ERROR: Cannot call this function before closing the last MoveTo\n";
    struct Case {
        const char* name;
        std::function<void(IRenderer3*)> draw;
        bool reported;
    } cases[] = {
        {"gradientPolyLine", [&](IRenderer3* r) { r->gradientPolyLine(points, 2, base, 0, 64, kRed, kBlue); }, true},
        {"filledPolyLines", [&](IRenderer3* r) { r->filledPolyLines(points, 2, lower, 2, 64, 0, colors); }, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(f.beginFrame());
        const std::string log = f.errorsInOpenBatch(RAL_LINE_STRIP, c.draw);
        f.endFrame();
        EXPECT_EQ(c.reported, log.find(error) != std::string::npos) << c.name << ": " << log;
    }
}

} // namespace

// Base lines and points at the ends of the int range: nothing overflows (the sanitizer build
// aborts on signed overflow), and the part of the area that lies in the window is filled.
TEST_F(Gradients, ExtremeBaseLinesAndPointsFillWhatShows)
{
    const LONG lo = INT_MIN, hi = INT_MAX;
    struct Case {
        const char* name;
        int base[4];
        std::vector<POINT> points;
        int upper, lowerLimit;
        int probeX, probeY;
        bool filled;
    } cases[] = {
        {"base line over the whole int range", {lo, 50, hi, 50}, {{0, 30}, {63, 30}}, 0, 64, 32, 40, true},
        // The base line runs through the window as y = x.
        {"steep base line", {lo, lo, hi, hi}, {{0, 30}, {63, 30}}, 0, 64, 40, 35, true},
        {"steep base line, above it", {lo, lo, hi, hi}, {{0, 30}, {63, 30}}, 0, 64, 20, 25, true},
        {"steep base line, outside", {lo, lo, hi, hi}, {{0, 30}, {63, 30}}, 0, 64, 40, 45, false},
        {"data point at x = INT_MAX", {lo, 50, hi, 50}, {{0, 30}, {hi, 30}}, 0, 64, 32, 40, true},
        {"heights at the ends", {lo, 50, hi, 50}, {{0, lo + 2}, {63, hi}}, lo, hi, 32, 40, true},
        {"band of the whole range", {0, hi, 63, hi}, {{0, lo + 2}, {63, lo + 2}}, lo, hi, 32, 40, true},
        {"base line beyond the window", {hi - 10, 50, hi, 50}, {{hi - 5, 30}, {hi, 30}}, 0, 64, 32, 40, false},
    };
    for (const Case& c : cases) {
        int result = -1;
        f.frame([&](IRenderer3* r) {
            result = r->gradientPolyLine(c.points.data(), int(c.points.size()), c.base, c.upper, c.lowerLimit, kRed,
                                         kRed);
        });
        EXPECT_EQ(0, result) << c.name;
        EXPECT_EQ(c.filled, near(f.pixel(c.probeX, c.probeY), 255, 0, 0)) << c.name;
    }
}
