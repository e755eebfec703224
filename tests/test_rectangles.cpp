// Rectangles: the exact outline placement (the loop and the inset segments, and the pixels they
// cover), rounded corners with their vertex counts, fills, and gradients' corner colours.
#include "FrameFixture.h"
#include "PixelProbes.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Alpha is 0 as well as the colours. The tests hand this value to coverage() as the background, so
// a pixel counts as covered when it differs from it.
const Rgba kBlack{0, 0, 0, 0};
const Rgba kWhite{255, 255, 255, 255};

using Pixels = std::vector<std::pair<int, int>>;

// The pixels of box(x0, y0, x1, y1) less its interior inset by `thickness`.
Pixels frame(int x0, int y0, int x1, int y1, int thickness)
{
    // Keeps the order in which box() yields its pixels, because the tests compare whole vectors.
    // Example: frame(2, 3, 12, 13, 1) starts from 10 x 10 pixels and drops the inner x 3..10, y
    // 4..11, so 100 - 64 = 36 remain.
    Pixels out;
    for (auto p : FrameFixture::box(x0, y0, x1, y1)) {
        // The bounds are half-open like those of box(): with x1 = 12 and thickness 1, x = 10 is
        // still inside and x = 11 belongs to the frame.
        const bool inner = p.first >= x0 + thickness && p.first < x1 - thickness && p.second >= y0 + thickness &&
                           p.second < y1 - thickness;
        if (!inner)
            out.push_back(p);
    }
    return out;
}

// The result follows the drawing order, so a test can assert which segment comes first. Primitives
// other than lines are skipped.
std::vector<std::pair<float, float>> lineStarts(const std::vector<FeedbackPrimitive>& prims)
{
    std::vector<std::pair<float, float>> out;
    for (const FeedbackPrimitive& p : prims)
        if (p.kind == FeedbackPrimitive::Line)
            out.emplace_back(p.vertices[0].x, p.vertices[0].y);
    return out;
}

// Tests look at a drawing call in two ways: drawn() returns the primitives with their coordinates,
// while f.frame() followed by coverage() or pixel() examines the finished picture.
class Rectangles : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the bodies may use the
    // renderer without checking it.
    void SetUp() override { ASSERT_TRUE(f.ready()); }
    IRenderer3* r() { return f.renderer(); }
    // The primitives of one drawing call in a frame with the given pen.
    std::vector<FeedbackPrimitive> drawn(BYTE penWidth, const std::function<void(IRenderer3*)>& draw)
    {
        // Stays empty if the frame cannot begin; callers then stop at their own check of the
        // count. The pen is opaque white and the fill opaque green, and both are set before the
        // feedback starts, so only the primitives of `draw` are collected.
        std::vector<FeedbackPrimitive> prims;
        if (!f.beginFrame())
            return prims;
        r()->setPen(255, 255, 255, 255, penWidth, 0);
        r()->setFillColor(0, 255, 0, 255);
        prims = f.feedback([&] { draw(r()); });
        f.endFrame();
        return prims;
    }
    FrameFixture f{128, 128};
};

} // namespace

// Square outlines: a line loop of four vertices (thin) or four separate inset segments (thick).
TEST_F(Rectangles, OutlineVerticesFollowTheInsetRules)
{
    // The near side of a loop moves in by 0.5 and the far side by half the pen: pen 1 gives 0.5
    // and 10 - 0.5 = 9.5, pen 4 gives 0.5 and 10 - 2 = 8. Thick separate sides have their centre
    // lines half a pen inside, so pen 4 on 100 x 50 gives x = 2 and 98, then y = 2 and 48, each
    // running the full length of its side. Backward corners reverse the order and direction, yet
    // the inset still points inwards.
    struct Case {
        const char* name;
        BYTE pen;
        float x, y, x2, y2;
        bool loop;
        std::vector<std::pair<float, float>> starts; // first vertex of each segment
        std::vector<std::pair<float, float>> ends;
    } cases[] = {
        {"1-pixel pen", 1, 0, 0, 10, 10, true, {{0.5f, 0.5f}, {9.5f, 0.5f}, {9.5f, 9.5f}, {0.5f, 9.5f}}, {}},
        {"corners given backwards", 1, 10, 10, 0, 0, true,
         {{9.5f, 9.5f}, {0.5f, 9.5f}, {0.5f, 0.5f}, {9.5f, 0.5f}}, {}},
        {"thick pen on a small rectangle", 4, 0, 0, 10, 10, true,
         {{0.5f, 0.5f}, {8.0f, 0.5f}, {8.0f, 8.0f}, {0.5f, 8.0f}}, {}},
        {"thick pen on a big rectangle", 4, 0, 0, 100, 50, false,
         {{2, 0}, {98, 0}, {0, 2}, {0, 48}},
         {{2, 50}, {98, 50}, {100, 2}, {100, 48}}},
        {"thick pen, corners given backwards", 4, 100, 50, 0, 0, false,
         {{98, 50}, {2, 50}, {100, 48}, {100, 2}},
         {{98, 0}, {2, 0}, {0, 48}, {0, 2}}},
        {"zero-width rectangle", 1, 5, 5, 5, 20, true, {{5.5f, 5.5f}, {5.5f, 5.5f}, {5.5f, 19.5f}, {5.5f, 19.5f}}, {}},
    };
    for (const Case& c : cases) {
        // The zero-width case must still yield four segments: both x values become 5.5, so two of
        // the segments have no length and the others run between y 5.5 and 19.5.
        auto prims = drawn(c.pen, [&](IRenderer3* r) { r->rectangle(c.x, c.y, c.x2, c.y2, false, 0); });
        // The count must hold before the loop below, which indexes the expected points by segment.
        ASSERT_EQ(4u, prims.size()) << c.name;
        EXPECT_EQ(c.starts, lineStarts(prims)) << c.name;
        // A loop's segments end where the next begins; the thick sides are separate.
        for (size_t i = 0; i < prims.size(); ++i) {
            // The modulo closes the loop: segment 3 must end at starts[0]. Thick sides are looked
            // up in `ends` instead, since none of them continues another.
            const auto end = std::make_pair(prims[i].vertices[1].x, prims[i].vertices[1].y);
            EXPECT_EQ(c.loop ? c.starts[(i + 1) % 4] : c.ends[i], end) << c.name << " segment " << i;
        }
    }
}

// The outline lies on the pixels the fill covers: the outermost rows and columns.
TEST_F(Rectangles, OutlinesCoverTheOuterPixelsOfTheFill)
{
    // Corners are whole pixels here, so the expected set comes straight from frame(). A 4-pixel
    // pen on (10, 20)-(110, 70) must fill the band x 10..13 on the left and x 106..109 on the
    // right, with nothing outside the rectangle.
    struct Case {
        const char* name;
        BYTE pen;
        int x, y, x2, y2;
        bool backwards;
        Pixels pixels;
    } cases[] = {
        {"1-pixel pen", 1, 2, 3, 12, 13, false, frame(2, 3, 12, 13, 1)},
        {"1-pixel pen, corners backwards", 1, 2, 3, 12, 13, true, frame(2, 3, 12, 13, 1)},
        {"4-pixel pen on a big rectangle", 4, 10, 20, 110, 70, false, frame(10, 20, 110, 70, 4)},
        {"2-pixel pen on a big rectangle", 2, 10, 20, 60, 70, false, frame(10, 20, 60, 70, 2)},
    };
    // Where a wide line ends is the rasteriser's own choice: the thick sides end on these pixels
    // on llvmpipe; other drivers (softpipe) reach a row or column further.
    std::string driver;
    for (const Case& c : cases) {
        f.frame([&](IRenderer3* r) {
            // The name is asked for inside the frame, while the GL context is in use, and kept in
            // the outer variable for the checks after it.
            driver = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            r->setPen(255, 255, 255, 255, c.pen, 0);
            if (c.backwards)
                r->rectangle(float(c.x2), float(c.y2), float(c.x), float(c.y), false, 0);
            else
                r->rectangle(float(c.x), float(c.y), float(c.x2), float(c.y2), false, 0);
        });
        // One-pixel outlines are compared on every driver; only the wide pens depend on how the
        // rasteriser ends a line.
        if (c.pen > 1 && driver.find("llvmpipe") == std::string::npos)
            continue;
        EXPECT_EQ(c.pixels, f.coverage(kBlack)) << c.name;
    }
    // Comes after the loop so that the one-pixel cases have already been checked. A failure
    // recorded there still counts as a failure, not as a skip.
    if (driver.find("llvmpipe") == std::string::npos)
        GTEST_SKIP() << "the ends of wide lines asserted here are llvmpipe's; " << driver << " has its own";
}

// The pen is red with alpha 0 and the fill is opaque white, so a call that filled with the pen
// colour would not leave white in the middle. The box is 10 x 10 pixels: x 2..11 and y 3..12,
// without column 12 or row 13.
TEST_F(Rectangles, FillsCoverExactlyTheirArea)
{
    struct Case {
        const char* name;
        std::function<void(IRenderer3*)> draw;
    } cases[] = {
        {"filledRectangle", [](IRenderer3* r) { r->filledRectangle(2, 3, 12, 13); }},
        {"filled rectangle with an invisible pen", [](IRenderer3* r) { r->rectangle(2, 3, 12, 13, true, 0); }},
        {"corners backwards", [](IRenderer3* r) { r->filledRectangle(12, 13, 2, 3); }},
    };
    for (const Case& c : cases) {
        f.frame([&](IRenderer3* r) {
            r->setColor(255, 0, 0, 0);
            r->setFillColor(255, 255, 255, 255);
            c.draw(r);
        });
        EXPECT_EQ(FrameFixture::box(2, 3, 12, 13), f.coverage(kBlack)) << c.name;
        // The middle of the box: (2 + 12) / 2 = 7 and (3 + 13) / 2 = 8.
        EXPECT_EQ(kWhite, f.pixel(7, 8)) << c.name;
    }
}

TEST_F(Rectangles, RadiusDecidesBetweenSquareAndRoundedCorners)
{
    // With r as the radius cut to a whole number, the rounded outline has 4r + 2 segments and the
    // fill one triangle fewer: radius 10 gives 42 and 41. The choice between square and rounded
    // uses the uncut radius: 2.5 is square, but 2.9 is rounded with r = 2, giving 10 segments and
    // 9 triangles. A side of 15 stays square even with radius 10.
    struct Case {
        const char* name;
        float x, y, x2, y2, radius;
        size_t loopVertices; // line segments of the closed loop
        size_t fanTriangles;
    } cases[] = {
        {"radius 2.5 is square", 0, 0, 100, 100, 2.5f, 4, 0},
        {"radius 3 is rounded", 0, 0, 100, 100, 3.0f, 4 * 3 + 2, 4 * 3 + 1},
        {"radius 2.9 is truncated to 2", 0, 0, 100, 100, 2.9f, 4 * 2 + 2, 4 * 2 + 1},
        {"a side of 15 is square", 0, 0, 15, 100, 10.0f, 4, 0},
        {"radius 10", 10, 10, 60, 60, 10.0f, 4 * 10 + 2, 4 * 10 + 1},
    };
    for (const Case& c : cases) {
        // `filled` is true, so outline and fill arrive in one list and are told apart by their
        // kind: lines belong to the loop, everything else to the fill.
        auto prims = drawn(1, [&](IRenderer3* r) { r->rectangle(c.x, c.y, c.x2, c.y2, true, c.radius); });
        size_t lines = 0, polygons = 0;
        for (const FeedbackPrimitive& p : prims)
            (p.kind == FeedbackPrimitive::Line ? lines : polygons) += 1;
        EXPECT_EQ(c.loopVertices, lines) << c.name;
        // The square fill is glRectf's quad, which feedback may report as two triangles.
        if (c.fanTriangles == 0) {
            EXPECT_TRUE(polygons == 1 || polygons == 2) << c.name;
        } else {
            EXPECT_EQ(c.fanTriangles, polygons) << c.name;
        }
    }
}

// The rounded loop starts at (x, y + r) after the half-pen inset, and runs clockwise on screen.
TEST_F(Rectangles, RoundedCornersStayInsideAndShrinkToFit)
{
    // A radius that is too big shrinks to half the shorter side after the pen's inset: (20 - 1) /
    // 2 = 9.5 for the 40 x 20 case with radius 50.
    struct Case {
        const char* name;
        BYTE pen;
        float x, y, x2, y2, radius;
        float r; // the radius in effect
    } cases[] = {
        {"radius 5, 1-pixel pen", 1, 0, 0, 40, 40, 5.0f, 5.0f},
        {"radius 5, 4-pixel pen", 4, 0, 0, 40, 40, 5.0f, 5.0f},
        {"radius above half the shorter side", 1, 0, 0, 40, 20, 50.0f, 9.5f},
    };
    for (const Case& c : cases) {
        auto prims = drawn(c.pen, [&](IRenderer3* r) { r->rectangle(c.x, c.y, c.x2, c.y2, false, c.radius); });
        ASSERT_FALSE(prims.empty()) << c.name;
        // Half the pen, by which the centre line of the outline lies inside the rectangle.
        const float h = c.pen * 0.5f;
        EXPECT_FLOAT_EQ(c.x + h, prims.front().vertices[0].x) << c.name;
        // For pen 4 and radius 5 the first vertex is (0 + 2, 0 + 2 + 5) = (2, 7), and the last
        // segment starts at (2, 40 - 2 - 5) = (2, 33).
        EXPECT_FLOAT_EQ(c.y + h + c.r, prims.front().vertices[0].y) << c.name;
        // With a whole radius the loop closes from the last bottom-left point (x, y2 - r).
        if (c.r == std::trunc(c.r)) {
            EXPECT_FLOAT_EQ(c.x + h, prims.back().vertices[0].x) << c.name;
            EXPECT_FLOAT_EQ(c.y2 - h - c.r, prims.back().vertices[0].y) << c.name;
        }
        for (const FeedbackPrimitive& p : prims)
            for (const FeedbackVertex& v : p.vertices) {
                // The 1e-4 allows for rounding in the arc points. Beyond that, no vertex may leave
                // the inset rectangle, or the stroke would spill over its edge.
                EXPECT_GE(v.x, c.x + h - 1e-4f) << c.name;
                EXPECT_LE(v.x, c.x2 - h + 1e-4f) << c.name;
                EXPECT_GE(v.y, c.y + h - 1e-4f) << c.name;
                EXPECT_LE(v.y, c.y2 - h + 1e-4f) << c.name;
            }
    }
}

// Huge radii and sizes cost bounded work, and a filled rounded rectangle is filled inside.
TEST_F(Rectangles, RoundedRectangleFillsItsInsideWithBoundedWork)
{
    // The pen is fully transparent, so the white pixels come from the fill alone. The last two
    // calls have to return at all: a vertex count taken straight from an infinite radius would
    // never be reached, and a NaN fails every comparison used to limit it.
    f.frame([](IRenderer3* r) {
        r->setColor(0, 0, 0, 0);
        r->setFillColor(255, 255, 255, 255);
        r->rectangle(10, 10, 60, 60, true, 8.0f);
        r->rectangle(0, 0, 1e30f, 1e30f, false, INFINITY);
        r->rectangle(0, 0, 100, 100, false, NAN);
    });
    // (11, 35) lies just inside the left edge at mid-height. (11, 11) is about 9.2 from the arc's
    // centre (18, 18), beyond the radius of 8, so it keeps the background.
    EXPECT_TRUE(showsPixels(f.image(), {
        {35, 35, kWhite},
        {11, 35, kWhite},
        {11, 11, kBlack, "the rounded-off corner"},
    }));
}

// Corners given in any order draw the same rounded rectangle.
TEST_F(Rectangles, RoundedRectangleTakesItsCornersInAnyOrder)
{
    f.frame([](IRenderer3* r) {
        r->setPen(255, 255, 255, 255, 1, 0);
        r->setFillColor(0, 255, 0, 255);
        r->rectangle(4, 4, 60, 60, true, 8.0f);
    });
    // Taken by value, because later frames replace the picture that coverage() reads. The check
    // for emptiness below keeps two blank pictures from passing as equal.
    const Pixels expected = f.coverage(kBlack);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(kBlack, f.pixel(4, 4)); // the rounded-off corner
    // Reversing one axis alone matters as well as reversing both: it also turns the direction in
    // which the corners run.
    struct Case {
        const char* name;
        float x, y, x2, y2;
    } cases[] = {
        {"both reversed", 60, 60, 4, 4},
        {"x reversed", 60, 4, 4, 60},
        {"y reversed", 4, 60, 60, 4},
    };
    for (const Case& c : cases) {
        f.frame([&](IRenderer3* r) {
            r->setPen(255, 255, 255, 255, 1, 0);
            r->setFillColor(0, 255, 0, 255);
            r->rectangle(c.x, c.y, c.x2, c.y2, true, 8.0f);
        });
        EXPECT_EQ(expected, f.coverage(kBlack)) << c.name;
    }
}

TEST_F(Rectangles, GradientCornersCarryTheirColours)
{
    // Four RGBA groups by corner on screen: top left red, top right green, bottom left blue,
    // bottom right white.
    const BYTE colors[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    struct Case {
        const char* name;
        float y, y2;
    } cases[] = {{"top first", 10, 60}, {"bottom first", 60, 10}};
    // One picture for each order of y, compared at the end: colours belong to places on screen,
    // not to the order of the arguments.
    std::vector<Rgba> pictures[2];
    int k = 0;
    for (const Case& c : cases) {
        auto prims = drawn(1, [&](IRenderer3* r) { r->gradientRectangle(10, c.y, 70, c.y2, colors); });
        // Vertices in the order c2 (x, bottom), c0 (x, top), c1 (x2, top), c3 (x2, bottom).
        std::vector<FeedbackVertex> vertices;
        for (const FeedbackPrimitive& p : prims)
            vertices.insert(vertices.end(), p.vertices.begin(), p.vertices.end());
        ASSERT_GE(vertices.size(), 3u) << c.name;
        for (const FeedbackVertex& v : vertices) {
            // The corner number comes from the side of the middle (40, 35) on which the vertex
            // lies: (70, 60) gives 1 + 2 = 3 and so bytes 12 to 14, white. Going by position makes
            // the check independent of how the quad is split and of repeated vertices.
            const int corner = (v.x > 40 ? 1 : 0) + (v.y > 35 ? 2 : 0);
            EXPECT_FLOAT_EQ(colors[4 * corner] / 255.0f, v.r) << c.name;
            EXPECT_FLOAT_EQ(colors[4 * corner + 1] / 255.0f, v.g) << c.name;
            EXPECT_FLOAT_EQ(colors[4 * corner + 2] / 255.0f, v.b) << c.name;
        }
        // Drawn a second time as an ordinary frame, now for the pixels instead of the vertices.
        f.frame([&](IRenderer3* r) {
            r->setColor(0, 0, 0, 0);
            r->gradientRectangle(10, c.y, 70, c.y2, colors);
        });
        pictures[k++] = f.pixels();
        EXPECT_EQ(FrameFixture::box(10, 10, 70, 60), f.coverage(kBlack)) << c.name;
        // A pixel's centre is half a pixel in from the corner, so the colours are slightly blended
        // there; the limits below allow for that.
        const Rgba topLeft = f.pixel(10, 10), bottomRight = f.pixel(69, 59);
        EXPECT_GT(topLeft.r, 240) << c.name;
        EXPECT_LT(topLeft.g + topLeft.b, 20) << c.name;
        EXPECT_GT(bottomRight.r + bottomRight.g + bottomRight.b, 3 * 235) << c.name;
    }
    EXPECT_TRUE(pictures[0] == pictures[1]);
}

TEST_F(Rectangles, GradientLeavesThePenColourCurrentAndToleratesNoColours)
{
    const BYTE colors[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    ASSERT_TRUE(f.beginFrame());
    // The gradient sets a colour at its vertices, and the last of them would otherwise stay
    // current in GL and tint whatever is drawn next.
    r()->setColor(10, 20, 30, 255);
    r()->gradientRectangle(0, 0, 10, 10, colors);
    GLfloat current[4];
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_FLOAT_EQ(10 / 255.0f, current[0]);
    EXPECT_FLOAT_EQ(30 / 255.0f, current[2]);
    // Null colours are answered with 0 instead of being read.
    EXPECT_EQ(0, r()->gradientRectangle(0, 0, 10, 10, nullptr));
    f.endFrame();
}

// Drawing with a batch open logs the error, draws, and leaves the batch pending.
TEST_F(Rectangles, OpenBatchIsReportedAndKept)
{
    struct Case {
        const char* name;
        std::function<void(IRenderer3*)> draw;
    } cases[] = {
        {"rectangle", [](IRenderer3* r) { r->rectangle(20, 20, 40, 40, false, 0); }},
        {"rounded rectangle", [](IRenderer3* r) { r->rectangle(20, 20, 60, 60, false, 5); }},
        {"filledRectangle", [](IRenderer3* r) { r->filledRectangle(20, 20, 40, 40); }},
        {"gradientRectangle",
         [](IRenderer3* r) {
             const BYTE colors[16] = {};
             r->gradientRectangle(20, 20, 40, 40, colors);
         }},
    };
    for (const Case& c : cases) {
        std::vector<FeedbackPrimitive> prims;
        std::string log;
        ASSERT_TRUE(f.beginFrame());
        r()->setColor(255, 255, 255, 255);
        // The batch opened by moveTo is closed by lineTo with true, and the call under test runs
        // in between. Only that call is inside captureLog, so the message can come from nothing
        // else.
        prims = f.feedback([&] {
            r()->moveTo(0.0f, 5.0f, RAL_LINES);
            log = f.captureLog(1, [&] { c.draw(r()); });
            r()->lineTo(10.0f, 5.0f, true);
        });
        f.endFrame();
        EXPECT_NE(std::string::npos, log.find("ERROR: Cannot call this function before closing the last MoveTo\n"))
            << c.name << "\n" << log;
        // At least one primitive from the call under test and the batch's own segment.
        ASSERT_GE(prims.size(), 2u) << c.name;
        // The batch's segment still starts at its moveTo point.
        const FeedbackPrimitive& last = prims.back();
        EXPECT_EQ(FeedbackPrimitive::Line, last.kind) << c.name;
        EXPECT_FLOAT_EQ(0.5f, last.vertices[0].x) << c.name;
        EXPECT_FLOAT_EQ(5.5f, last.vertices[0].y) << c.name;
    }
}
