// Lines: the moveTo/lineTo batch as a state machine (the primitives it produces, its error
// records), polylines and polypolylines, line smoothing, and the pixels a 1-pixel pen covers.
#include "FrameFixture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

const Rgba kBlack{0, 0, 0, 0};
// Sets every bit except the sign bit, the widest positive value an int can carry. Tests after
// particular records pass 1 or 0x60 to captureLog instead.
const int kAllRecords = 0x7FFFFFFF;

struct Segment {
    float x0, y0, x1, y1;
};

// Keeps the line primitives in the order they were drawn, so the expected lists depend on order as
// well as content. Other kinds of primitive are dropped without notice, which means an empty
// expected list proves only that no line was drawn.
std::vector<Segment> segments(const std::vector<FeedbackPrimitive>& prims)
{
    std::vector<Segment> out;
    for (const FeedbackPrimitive& p : prims)
        if (p.kind == FeedbackPrimitive::Line)
            out.push_back({p.vertices[0].x, p.vertices[0].y, p.vertices[1].x, p.vertices[1].y});
    return out;
}

// The ASSERT on the sizes returns from this helper alone. It keeps got[i] within bounds when the
// counts differ, and the caller's loop still goes on to its next case.
void expectSegments(const std::vector<Segment>& want, const std::vector<Segment>& got, const char* name)
{
    ASSERT_EQ(want.size(), got.size()) << name;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_FLOAT_EQ(want[i].x0, got[i].x0) << name << " segment " << i;
        EXPECT_FLOAT_EQ(want[i].y0, got[i].y0) << name << " segment " << i;
        EXPECT_FLOAT_EQ(want[i].x1, got[i].x1) << name << " segment " << i;
        EXPECT_FLOAT_EQ(want[i].y1, got[i].y1) << name << " segment " << i;
    }
}

// Gives each test an open frame with white as the current colour. googletest builds a new fixture
// object per test, so the member f is constructed anew each time and released with it.
class Lines : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so the tests can assume a frame is
    // open.
    void SetUp() override
    {
        ASSERT_TRUE(f.ready());
        ASSERT_TRUE(f.beginFrame());
        f.renderer()->setColor(255, 255, 255, 255);
    }
    // Some tests end the frame themselves, so it is ended here only while the renderer still
    // reports that it is rendering.
    void TearDown() override
    {
        if (f.renderer()->isRendering())
            f.endFrame();
    }
    IRenderer3* r() { return f.renderer(); }
    FrameFixture f{64, 64};
};

} // namespace

// What the batch draws, as line segments in host coordinates (vertices shifted by half a pixel).
TEST_F(Lines, BatchesProduceTheirPrimitives)
{
    struct Case {
        const char* name;
        std::function<void(IRenderer3*)> calls;
        std::vector<Segment> segments;
    } cases[] = {
        {"the first intermediate batch of a renderer is separate segments",
         [](IRenderer3* r) {
             // RAL_INTERMEDIATE takes its mode from an earlier batch, as the strip case further
             // down shows, so this case has to stay first in the table. The points 0, 10, 20, 30
             // pair up as 0-10 and 20-30, leaving a gap; after a strip they would give a third
             // segment, 10-20.
             r->moveTo(0.0f, 0.0f, RAL_INTERMEDIATE);
             r->lineTo(10.0f, 0.0f, false);
             r->lineTo(20.0f, 0.0f, false);
             r->lineTo(30.0f, 0.0f, true);
         },
         {{0.5f, 0.5f, 10.5f, 0.5f}, {20.5f, 0.5f, 30.5f, 0.5f}}},
        {"separate segments pair up the points",
         [](IRenderer3* r) {
             r->moveTo(0.0f, 0.0f, RAL_LINES);
             r->lineTo(10.0f, 0.0f, false);
             r->lineTo(10.0f, 10.0f, false);
             r->lineTo(0.0f, 10.0f, true);
         },
         {{0.5f, 0.5f, 10.5f, 0.5f}, {10.5f, 10.5f, 0.5f, 10.5f}}},
        {"a strip connects them",
         [](IRenderer3* r) {
             // Four points give three segments here, against two for the same points under
             // RAL_LINES, because each inner point ends one segment and starts the next.
             r->moveTo(0.0f, 0.0f, RAL_LINE_STRIP);
             r->lineTo(10.0f, 0.0f, false);
             r->lineTo(10.0f, 10.0f, false);
             r->lineTo(0.0f, 10.0f, true);
         },
         {{0.5f, 0.5f, 10.5f, 0.5f}, {10.5f, 0.5f, 10.5f, 10.5f}, {10.5f, 10.5f, 0.5f, 10.5f}}},
        {"an intermediate point starts the next separate segment",
         [](IRenderer3* r) {
             r->moveTo(0.0f, 0.0f, RAL_LINES);
             r->lineTo(10.0f, 0.0f, false);
             // Inside an open batch an intermediate moveTo only adds a vertex. It is the third
             // point here, so the pairing leaves 10,0 to 20,5 undrawn.
             r->moveTo(20.0f, 5.0f, RAL_INTERMEDIATE);
             r->lineTo(30.0f, 5.0f, true);
         },
         {{0.5f, 0.5f, 10.5f, 0.5f}, {20.5f, 5.5f, 30.5f, 5.5f}}},
        {"an intermediate point continues a strip",
         [](IRenderer3* r) {
             r->moveTo(0.0f, 0.0f, RAL_LINE_STRIP);
             r->lineTo(10.0f, 0.0f, false);
             r->moveTo(20.0f, 5.0f, RAL_INTERMEDIATE);
             // No lineTo passed true as its last argument, so the batch has to be closed
             // explicitly.
             r->finalizeLineTos();
         },
         {{0.5f, 0.5f, 10.5f, 0.5f}, {10.5f, 0.5f, 20.5f, 5.5f}}},
        {"an intermediate batch after a strip is a strip",
         [](IRenderer3* r) {
             r->moveTo(0.0f, 0.0f, RAL_LINE_STRIP);
             // A single vertex draws nothing, but the batch still leaves strip as the mode for the
             // intermediate batch that follows. Both expected segments come from that second
             // batch.
             r->finalizeLineTos();
             r->moveTo(0.0f, 0.0f, RAL_INTERMEDIATE);
             r->lineTo(10.0f, 0.0f, false);
             r->lineTo(20.0f, 0.0f, true);
         },
         {{0.5f, 0.5f, 10.5f, 0.5f}, {10.5f, 0.5f, 20.5f, 0.5f}}},
        {"moveTo then finalize draws nothing",
         [](IRenderer3* r) {
             r->moveTo(3.0f, 3.0f, RAL_LINES);
             r->finalizeLineTos();
         },
         {}},
        {"integer overloads equal the float ones",
         [](IRenderer3* r) {
             r->moveTo(3, 4, RAL_LINE_STRIP);
             r->lineTo(13, 4, true);
         },
         {{3.5f, 4.5f, 13.5f, 4.5f}}},
    };
    for (const Case& c : cases) {
        auto got = segments(f.feedback([&] { c.calls(r()); }));
        expectSegments(c.segments, got, c.name);
    }
}

TEST_F(Lines, MisuseOfTheBatchIsLoggedAndDrawingGoesOn)
{
    struct Case {
        const char* name;
        std::function<void(IRenderer3*)> calls;
        const char* record;
        std::vector<Segment> segments;
    } cases[] = {
        {"moveTo while a batch is drawing keeps its lines",
         [](IRenderer3* r) {
             r->moveTo(0.0f, 0.0f, RAL_LINES);
             r->lineTo(10.0f, 0.0f, false);
             // The earlier segment must survive and the new batch must open in its own mode, even
             // though this call is logged as an error.
             r->moveTo(0.0f, 5.0f, RAL_LINE_STRIP);
             r->lineTo(10.0f, 5.0f, true);
         },
         "ERROR: Still in MoveTo block",
         {{0.5f, 0.5f, 10.5f, 0.5f}, {0.5f, 5.5f, 10.5f, 5.5f}}},
        {"moveTo while a batch is pending",
         [](IRenderer3* r) {
             r->moveTo(0.0f, 0.0f, RAL_LINES);
             // The first batch holds only one point, so replacing it loses no segment and only the
             // line at y = 5 is expected.
             r->moveTo(0.0f, 5.0f, RAL_LINES);
             r->lineTo(10.0f, 5.0f, true);
         },
         "ERROR: Still in MoveTo block",
         {{0.5f, 5.5f, 10.5f, 5.5f}}},
        {"lineTo without moveTo",
         [](IRenderer3* r) { r->lineTo(10.0f, 0.0f, false); }, "ERROR: No MoveTo() called.", {}},
        {"an unknown mode closes the open batch",
         [](IRenderer3* r) {
             r->moveTo(0.0f, 0.0f, RAL_LINES);
             r->lineTo(10.0f, 0.0f, false);
             // The value 7 selects no batch mode, so no new batch opens. The line already drawn is
             // kept, and the following lineTo draws nothing and produces the expected record, as
             // it does with no moveTo at all.
             r->moveTo(0.0f, 5.0f, 7);
             r->lineTo(10.0f, 5.0f, true);
         },
         "ERROR: No MoveTo() called.",
         {{0.5f, 0.5f, 10.5f, 0.5f}}},
        {"a polyline inside an open batch",
         [](IRenderer3* r) {
             r->moveTo(0.0f, 0.0f, RAL_LINES);
             const POINT points[] = {{0, 20}, {10, 20}};
             // The error does not stop the polyline. Its y stays 20.0 rather than 20.5, since the
             // half-pixel shift belongs to batch vertices, and the batch's lone point adds no
             // segment.
             r->polyLine(points, 2);
             r->finalizeLineTos();
         },
         "ERROR: Cannot call this function before closing the last MoveTo\n",
         {{0.0f, 20.0f, 10.0f, 20.0f}}},
        {"a polypolyline inside an open batch",
         [](IRenderer3* r) {
             r->moveTo(0.0f, 0.0f, RAL_LINES);
             const POINT points[] = {{0, 20}, {10, 20}};
             const int counts[] = {2};
             r->polyPolyLine(points, counts, 1);
             r->finalizeLineTos();
         },
         "ERROR: Cannot call this function before closing the last MoveTo\n",
         {{0.0f, 20.0f, 10.0f, 20.0f}}},
    };
    for (const Case& c : cases) {
        std::vector<FeedbackPrimitive> prims;
        // The feedback pass runs inside the log capture, so a single run of the calls yields both
        // the records and the primitives.
        const std::string log = f.captureLog(kAllRecords, [&] { prims = f.feedback([&] { c.calls(r()); }); });
        // This is a substring search, so a case may log further records and still pass.
        EXPECT_NE(std::string::npos, log.find(c.record)) << c.name << "\n" << log;
        expectSegments(c.segments, segments(prims), c.name);
    }
}

// A frame that ends with a batch still open says so: once as the frame is timed, once as it ends.
TEST_F(Lines, FrameEndingInsideABatchIsAnError)
{
    ASSERT_TRUE(f.beginFrame());
    r()->moveTo(0.0f, 0.0f, RAL_LINES);
    r()->lineTo(10.0f, 0.0f, false);
    const std::string log = f.captureLog(kAllRecords, [&] { f.endFrame(); });
    const char* const error = "ERROR: Cannot call this function before closing the last MoveTo\n";
    // Each search starts where the previous one matched, so the four results also prove the order:
    // timing record, error, end record, error again. Starting the last search at the end record
    // keeps it from finding the first error twice. If one search fails, the later ones start from
    // npos and fail too.
    const size_t timed = log.find(":_update <--->");
    const size_t first = log.find(error, timed);
    const size_t ended = log.find(":endRendering <--->", first);
    const size_t second = log.find(error, ended);
    EXPECT_NE(std::string::npos, timed) << log;
    EXPECT_NE(std::string::npos, first) << log;
    EXPECT_NE(std::string::npos, ended) << log;
    EXPECT_NE(std::string::npos, second) << log;
}

// The unclosed-batch check is an error record; the batch protocol slips are traces.
TEST_F(Lines, RecordLevelsOfTheBatchErrors)
{
    // Two slips happen here, a second moveTo in an open batch and a lineTo with no batch, yet at
    // level 1 neither may leave an ERROR record.
    std::string errors = f.captureLog(1, [&] {
        r()->moveTo(0.0f, 0.0f, RAL_LINES);
        r()->moveTo(0.0f, 0.0f, RAL_LINES);
        r()->finalizeLineTos();
        r()->lineTo(1.0f, 1.0f, false);
    });
    EXPECT_EQ(std::string::npos, errors.find("ERROR")) << errors;
    errors = f.captureLog(1, [&] {
        r()->moveTo(0.0f, 0.0f, RAL_LINES);
        // Null points with a count of 0 give nothing to draw, so the record shows that the
        // open-batch check does not depend on there being points.
        r()->polyLine(nullptr, 0);
        r()->finalizeLineTos();
    });
    EXPECT_NE(std::string::npos, errors.find(":_printErrorIfInMoveTo ERROR: Cannot call")) << errors;
}

TEST_F(Lines, LastLineToWithoutBatchStillFinalizes)
{
    r()->setProperty(0, 1);
    // No moveTo has run to switch smoothing on, so it is enabled by hand. Finding it off
    // afterwards shows that the closing step ran although the batch was missing.
    glEnable(GL_LINE_SMOOTH);
    const std::string log = f.captureLog(0x60, [&] { r()->lineTo(5.0f, 5.0f, true); });
    EXPECT_NE(std::string::npos, log.find("ERROR: No MoveTo() called.")) << log;
    EXPECT_NE(std::string::npos, log.find(":finalizeLineTos <--->\n")) << log;
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
}

TEST_F(Lines, SmoothingIsOnForTheDurationOfEachLineOperation)
{
    r()->setProperty(0, 1);
    r()->moveTo(0.0f, 0.0f, RAL_LINE_STRIP);
    // GL forbids glIsEnabled between glBegin and glEnd, so the question is asked before the first
    // lineTo, while the batch is still pending. A moveTo that called glBegin itself would break
    // this expectation.
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
    r()->lineTo(10.0f, 10.0f, true);
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));

    GLboolean during = GL_FALSE;
    const POINT points[] = {{0, 0}, {5, 5}};
    r()->polyLine(points, 2);
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));

    r()->setProperty(0, 0);
    r()->moveTo(0.0f, 0.0f, RAL_LINES);
    // With property 0 back at 0, moveTo must leave smoothing off for the batch.
    during = glIsEnabled(GL_LINE_SMOOTH);
    r()->finalizeLineTos();
    EXPECT_FALSE(during);
}

TEST_F(Lines, PolylinesDrawTheirPointsUnshifted)
{
    const POINT points[] = {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}};
    struct Case {
        const char* name;
        std::function<void(IRenderer3*)> calls;
        std::vector<Segment> segments;
    } cases[] = {
        {"polyline", [&](IRenderer3* r) { r->polyLine(points, 3); },
         {{0, 0, 10, 0}, {10, 0, 10, 10}}},
        {"polypolyline parts with an empty one",
         [&](IRenderer3* r) {
             // The counts split the five points into 0 to 2, nothing, and 3 to 4. No segment joins
             // 10,10 to 20,10, because parts are not connected.
             const int counts[] = {3, 0, 2};
             r->polyPolyLine(points, counts, 3);
         },
         {{0, 0, 10, 0}, {10, 0, 10, 10}, {20, 10, 20, 20}}},
        {"count 0", [&](IRenderer3* r) { r->polyLine(points, 0); }, {}},
        {"no points with a count", [](IRenderer3* r) { r->polyLine(nullptr, 5); }, {}},
        {"negative count", [&](IRenderer3* r) { r->polyLine(points, -3); }, {}},
        {"negative part count does not move the offset back",
         [&](IRenderer3* r) {
             // The part of two must start at points[0] and give 0,0 to 10,0. Adding -4 to the
             // offset would make it read before the start of the array.
             const int counts[] = {-4, 2};
             r->polyPolyLine(points, counts, 2);
         },
         {{0, 0, 10, 0}}},
        {"no counts", [&](IRenderer3* r) { r->polyPolyLine(points, nullptr, 3); }, {}},
        {"no points for the parts",
         [](IRenderer3* r) {
             const int counts[] = {2, 2};
             r->polyPolyLine(nullptr, counts, 2);
         },
         {}},
    };
    for (const Case& c : cases) {
        auto got = segments(f.feedback([&] { c.calls(r()); }));
        expectSegments(c.segments, got, c.name);
    }
    // The empty part draws nothing but must still be logged, with a count of 0 points.
    const std::string log = f.captureLog(0x60, [&] {
        const int counts[] = {3, 0, 2};
        r()->polyPolyLine(points, counts, 3);
    });
    EXPECT_NE(std::string::npos, log.find("<---> numValues=3\n")) << log;
    EXPECT_NE(std::string::npos, log.find("<---> 0 points\n")) << log;
}

// A 1-pixel pen covers exactly the pixels the line runs through.
TEST_F(Lines, OnePixelPenCoversThePixelsItRunsThrough)
{
    struct Case {
        const char* name;
        std::function<void(IRenderer3*)> calls;
        std::vector<std::pair<int, int>> pixels;
    } cases[] = {
        {"horizontal batch line",
         [](IRenderer3* r) {
             // The end pixel is left out: x runs from 2 to 19 in row 5, which makes 18 pixels, so
             // the upper bounds given to box are exclusive.
             r->moveTo(2.0f, 5.0f, RAL_LINES);
             r->lineTo(20.0f, 5.0f, true);
         },
         FrameFixture::box(2, 5, 20, 6)},
        {"vertical batch line",
         [](IRenderer3* r) {
             r->moveTo(7.0f, 3.0f, RAL_LINE_STRIP);
             r->lineTo(7.0f, 30.0f, true);
         },
         FrameFixture::box(7, 3, 8, 30)},
        {"strip corner",
         [](IRenderer3* r) {
             // The horizontal part covers x 2 to 11 in row 2 and stops short of the corner. Pixel
             // 12,2 comes from the vertical part, which covers rows 2 to 11.
             r->moveTo(2.0f, 2.0f, RAL_LINE_STRIP);
             r->lineTo(12.0f, 2.0f, false);
             r->lineTo(12.0f, 12.0f, true);
         },
         [] {
             auto p = FrameFixture::box(2, 2, 12, 3);
             auto v = FrameFixture::box(12, 2, 13, 12);
             p.insert(p.end(), v.begin(), v.end());
             // The pixel lists are compared element by element, so the joined boxes are put in row
             // order, then by x within a row. The sort also has to precede unique, which removes
             // only neighbouring duplicates.
             std::sort(p.begin(), p.end(), [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
             p.erase(std::unique(p.begin(), p.end()), p.end());
             return p;
         }()},
    };
    // SetUp left a frame open, and it has to end before f.frame runs a separate frame for each
    // case.
    f.endFrame();
    for (const Case& c : cases) {
        f.frame([&](IRenderer3* r) {
            r->setColor(255, 255, 255, 255);
            c.calls(r);
        });
        EXPECT_EQ(c.pixels, f.coverage(kBlack)) << c.name;
    }
}

// Built with KEL_GL_CHECKS, every drawing operation reads the GL errors it ends with and logs
// them with its name; the error left by drawing a rectangle inside an open strip surfaces when
// the batch closes, since glGetError is not asked inside glBegin/glEnd.
TEST_F(Lines, GlErrorChecksNameTheOperation)
{
#if !KEL_GL_CHECKS
    // Reports the test as skipped instead of letting it pass without checking anything.
    GTEST_SKIP() << "built without KEL_GL_CHECKS";
#else
    std::string errors = f.captureLog(1, [&] {
        // GL keeps an error flag until glGetError reads it, so the rectangle gets the blame in the
        // log although its own drawing is valid.
        glEnable(0x7FFF); // an invalid enum, pending when the next operation ends
        r()->filledRectangle(0, 0, 4, 4);
    });
    EXPECT_NE(std::string::npos, errors.find(":filledRectangle ERROR: GL error 0x0500 after filledRectangle\n"))
        << errors;
    errors = f.captureLog(1, [&] {
        r()->moveTo(0.0f, 0.0f, RAL_LINE_STRIP);
        r()->lineTo(10.0f, 0.0f, false);
        // Beginning a primitive inside another is an invalid operation, code 0x0502. The lineTo
        // before it matters, because the strip must already be drawing and not merely pending.
        r()->rectangle(20, 20, 30, 30, true, 0);
        r()->finalizeLineTos();
    });
    EXPECT_EQ(std::string::npos, errors.find("after rectangle")) << errors;
    EXPECT_NE(std::string::npos, errors.find("ERROR: GL error 0x0502 after finalizeLineTos\n")) << errors;
    // A valid call with nothing pending must log no GL error, which shows that the earlier check
    // consumed the flag.
    errors = f.captureLog(1, [&] { r()->filledRectangle(0, 0, 4, 4); });
    EXPECT_EQ(std::string::npos, errors.find("GL error")) << errors;
#endif
}
