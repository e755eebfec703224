// The immediate 3D primitives: what quads, outlines, line sets and polylines in space draw (GL
// feedback against the points carried through the read-back matrices), missing and undrawable
// points, the colour state they leave, line smoothing, and their records.
#include "CRendererOgl.h"
#include "PixelProbes.h"
#include "Scene3D.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Marks a point as missing when it stands in its y. It is a finite number, so a check for NaN or
// infinity does not catch it; the gap mode has to look for it separately from kNaN and kInf.
const float kMissing = -FLT_MAX;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
// Entry of drawQuads3D in the renderer's table, called by index through callSlot, as the box test
// does with 116.
constexpr size_t kDrawQuads3D = 115;

// Host pixel position of a point through the matrices in force.
std::pair<double, double> hostOf(const Point3F& p, int height)
{
    // Uses the matrices of this moment, so a vertex has to be compared before the camera changes
    // or the 3D section ends.
    const WindowPoint w = projectNow(p.x, p.y, p.z);
    // Window y counts from the bottom and the feedback vertices count from the top: with a height
    // of 64, window y 10 becomes 54.
    return {w.x, height - w.y};
}

struct Colour {
    float r, g, b, a;
};

// Red sits in the lowest byte and alpha in the highest, so 0x80FFFF00 gives red 0, green 1, blue 1
// and alpha 128/255. The shift by 24 needs no mask because DWORD is unsigned.
Colour unpack(DWORD c)
{
    return {(c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f, (c >> 24) / 255.0f};
}

// Compares the position to a thousandth of a pixel and the colour almost exactly. Depth is not
// compared, so an offset in z shows only through the shift it causes on the screen.
void expectVertex(const FeedbackVertex& v, const Point3F& p, const Colour& c, int height, const std::string& what)
{
    const auto [x, y] = hostOf(p, height);
    EXPECT_NEAR(x, v.x, 1e-3) << what;
    EXPECT_NEAR(y, v.y, 1e-3) << what;
    EXPECT_NEAR(c.r, v.r, 1e-6) << what;
    EXPECT_NEAR(c.g, v.g, 1e-6) << what;
    EXPECT_NEAR(c.b, v.b, 1e-6) << what;
    EXPECT_NEAR(c.a, v.a, 1e-6) << what;
}

// Keeps the drawing order, which lets callers match the i-th result with the i-th expected
// segment. The result holds copies, so it may be taken from a temporary feedback list.
std::vector<FeedbackPrimitive> ofKind(const std::vector<FeedbackPrimitive>& all, FeedbackPrimitive::Kind kind)
{
    std::vector<FeedbackPrimitive> out;
    for (const FeedbackPrimitive& p : all)
        if (p.kind == kind)
            out.push_back(p);
    return out;
}

class Primitives3D : public ::testing::Test {
protected:
    // Leaves a frame and its 3D section open for the test body, with the camera off the axes and
    // the pen set. A failed ASSERT here makes GoogleTest skip the body, so the tests can rely on
    // an open frame.
    void SetUp() override
    {
        ASSERT_TRUE(s.ready());
        ASSERT_TRUE(s.f.beginFrame());
        s.d3->begin3D();
        s.d3->lookAt(1, -2, 10, 0, 0, 0, 0, 1, 0);
        r()->setColor(BYTE{200}, BYTE{100}, BYTE{50}, BYTE{255});
    }
    void TearDown() override
    {
        // The lit box test has already ended the 3D section and its frame by the time this runs,
        // so they are closed only if rendering is still on, the inner one first.
        if (r()->isRendering()) {
            s.d3->end3D();
            s.f.endFrame();
        }
    }
    IRenderer3* r() { return s.f.renderer(); }
    IRenderer3D2* d3() { return s.d3; }
    int drawQuads(const Point3F* points, const DWORD* fill, const DWORD* edge, int count)
    {
        return callSlot<int>(r(), kDrawQuads3D, points, fill, edge, count);
    }
    // Must stay equal to the setColor call in SetUp; tests compare with it both what is drawn in
    // the current colour and what the calls leave behind.
    Colour pen() const { return {200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 1.0f}; }
    // The height 64 is repeated in each expectVertex and hostOf call of these tests, so a new size
    // has to be changed there too.
    Scene3D s{64, 64};
};

// Points A, B, M, C, D on a line, M missing in its y.
const Point3F kRow[5] = {{-3, 0, 0}, {-1.5f, 0.5f, 0}, {0, kMissing, 0}, {1.5f, -0.5f, 0}, {3, 0, 1}};
// Five different colours, so that a colour taken from the wrong point fails the comparison. The
// last has alpha 128, which shows that alpha is carried through as well.
const DWORD kRowColours[5] = {packed(255, 0, 0), packed(0, 255, 0), packed(0, 0, 255), packed(255, 255, 0),
                              packed(0, 255, 255, 128)};

} // namespace

TEST_F(Primitives3D, QuadsFillEveryFourPointsAndOutlineInTheGroupsFirstEdgeColour)
{
    // The third corner of the first quad lies at z 0.5, out of the plane of the other three.
    const Point3F points[8] = {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0.5f}, {-2, 2, 0},
                               {1, 1, 1},   {1, 2, 1},  {2, 2, 1},     {2, 1, 1}};
    const DWORD fill[8] = {packed(255, 0, 0), packed(0, 255, 0), packed(0, 0, 255), packed(255, 255, 255),
                           packed(9, 9, 9), packed(9, 9, 9), packed(9, 9, 9), packed(9, 9, 9)};
    // Only entries 0 and 4 may show up, the first of each group of four; the (1, 1, 1) and (2, 2,
    // 2) fillers would give away an outline that used a later corner's colour.
    const DWORD edge[8] = {packed(10, 20, 30, 40), packed(1, 1, 1), packed(1, 1, 1), packed(1, 1, 1),
                           packed(50, 60, 70), packed(2, 2, 2), packed(2, 2, 2), packed(2, 2, 2)};
    // A null fill or edge array switches that part off, and the two are independent. Quads are
    // count / 4 rounded down: six points give one, three give none, and a count of zero or below
    // draws nothing.
    struct Case {
        const char* what;
        const DWORD* fill;
        const DWORD* edge;
        int count;
        int quads;    // filled quads
        int outlines; // outlined quads
    } cases[] = {
        {"six points: one quad, the last two form none", fill, edge, 6, 1, 1},
        {"two quads", fill, edge, 8, 2, 2},
        {"fills only", fill, nullptr, 8, 2, 0},
        {"outlines only", nullptr, edge, 8, 0, 2},
        {"neither", nullptr, nullptr, 8, 0, 0},
        {"three points", fill, edge, 3, 0, 0},
        {"no points", fill, edge, 0, 0, 0},
        {"a negative count", fill, edge, -8, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case must return 0, including those that draw nothing.
        const auto drawn = s.f.feedback([&] { EXPECT_EQ(0, drawQuads(points, c.fill, c.edge, c.count)) << c.what; });
        // Each quad arrives as two triangles, corners 0, 1, 3 and 1, 2, 3.
        const auto polygons = ofKind(drawn, FeedbackPrimitive::Polygon);
        size_t corners = 0;
        for (const FeedbackPrimitive& p : polygons)
            corners += p.vertices.size();
        // The sum of corners is checked rather than the number of polygons: two quads make 4
        // triangles and 12 corners.
        EXPECT_EQ(static_cast<size_t>(c.quads) * 6, corners) << c.what << " (two triangles a quad)";
        if (c.quads > 0) {
            const auto& v = polygons[0].vertices;
            expectVertex(v[0], points[0], unpack(fill[0]), 64, std::string(c.what) + ", first corner");
            expectVertex(v[1], points[1], unpack(fill[1]), 64, std::string(c.what) + ", second corner");
            expectVertex(v[2], points[3], unpack(fill[3]), 64, std::string(c.what) + ", fourth corner");
            expectVertex(polygons[1].vertices[1], points[2], unpack(fill[2]), 64, std::string(c.what) + ", third corner");
        }
        const auto lines = ofKind(drawn, FeedbackPrimitive::Line);
        ASSERT_EQ(static_cast<size_t>(c.outlines) * 4, lines.size()) << c.what;
        for (size_t i = 0; i < lines.size(); ++i) {
            // Line i belongs to quad i / 4 and starts at its corner i % 4. For i = 5 that is quad
            // 1, from points[5] to points[6]; for i = 7 the end wraps round, from points[7] back
            // to points[4].
            const int q = static_cast<int>(i / 4), e = static_cast<int>(i % 4);
            Point3F a = points[4 * q + e], b = points[4 * q + (e + 1) % 4];
            // The outline is expected 0.01 above its quad in z, added to the point before
            // projection. Without this the expected screen position would be off by more than the
            // tolerance allows wherever perspective shifts it.
            a.z += 0.01f;
            b.z += 0.01f;
            const Colour colour = unpack(edge[4 * q]);
            expectVertex(lines[i].vertices[0], a, colour, 64, std::string(c.what) + ", edge " + std::to_string(i));
            expectVertex(lines[i].vertices[1], b, colour, 64, std::string(c.what) + ", edge " + std::to_string(i));
        }
    }
    // Null points are accepted like an empty list, even with a count of 8.
    EXPECT_EQ(0, drawQuads(nullptr, fill, edge, 8));
}

// Each case names the segments it expects as pairs of row indices. With five points, mode 1 gives
// 0-1 and 2-3 and leaves the last point over; mode 2 gives the four consecutive segments, less 1-2
// and 2-3 when point 2 is missing.
TEST_F(Primitives3D, LineFormsDrawTheirSegmentsAndOnlyTheGapModeLeavesOutMissingPoints)
{
    using Segment = std::pair<int, int>;
    // The same row with its middle point on the screen, for the modes that do not look for gaps.
    Point3F shown[5];
    std::copy(kRow, kRow + 5, shown);
    // Feedback reports lines after clipping, so each point that is compared must lie inside the
    // view; a clipped end would have another position and colour.
    shown[2].y = 0.25f;
    struct Case {
        const char* what;
        const Point3F* row;
        // Takes the row as an argument so that the points drawn and the points compared below are
        // the same array, c.row.
        std::function<int(const Point3F*)> draw;
        std::vector<Segment> segments;
        bool colours; // per-vertex colours, else the pen's
    } cases[] = {
        {"points, mode 1: pairs", shown, [&](const Point3F* p) { return d3()->drawLines3D(p, 5, 1); }, {{0, 1}, {2, 3}}, false},
        {"points, mode 2: gaps around the missing point", kRow,
         [&](const Point3F* p) { return d3()->drawLines3D(p, 5, 2); }, {{0, 1}, {3, 4}}, false},
        {"points, mode 2 without a missing point", shown, [&](const Point3F* p) { return d3()->drawLines3D(p, 5, 2); },
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, false},
        {"points, mode 3", shown, [&](const Point3F* p) { return d3()->drawLines3D(p, 5, 3); }, {}, false},
        {"colours, mode 1: pairs", shown, [&](const Point3F* p) { return d3()->drawLines3D(p, kRowColours, 4, 1); },
         {{0, 1}, {2, 3}}, true},
        {"colours, mode 3", shown, [&](const Point3F* p) { return d3()->drawLines3D(p, kRowColours, 5, 3); }, {}, true},
        {"colours left out: the pen", shown, [&](const Point3F* p) { return d3()->drawLines3D(p, nullptr, 2, 1); },
         {{0, 1}}, false},
        {"one point", shown, [&](const Point3F* p) { return d3()->drawLines3D(p, 1, 1); }, {}, false},
        {"a negative count", shown, [&](const Point3F* p) { return d3()->drawLines3D(p, kRowColours, -5, 2); }, {}, true},
        {"no points", shown, [&](const Point3F*) { return d3()->drawLines3D(nullptr, 5, 1); }, {}, false},
    };
    for (const Case& c : cases) {
        const auto lines =
            ofKind(s.f.feedback([&] { EXPECT_EQ(0, c.draw(c.row)) << c.what; }), FeedbackPrimitive::Line);
        // Stops the test on a mismatch, because the loop below indexes c.segments by the number of
        // lines drawn.
        ASSERT_EQ(c.segments.size(), lines.size()) << c.what;
        for (size_t i = 0; i < lines.size(); ++i)
            for (int k = 0; k < 2; ++k) {
                const int at = k == 0 ? c.segments[i].first : c.segments[i].second;
                expectVertex(lines[i].vertices[k], c.row[at], c.colours ? unpack(kRowColours[at]) : pen(), 64,
                             std::string(c.what) + ", segment " + std::to_string(i));
            }
    }
}

// With colours, mode 2 is expected as one strip: five points give four lines, and each line's end
// has the position and colour of the next line's start.
TEST_F(Primitives3D, TheColouredStripHasNoGapsAndRunsThroughEveryPoint)
{
    Point3F row[5];
    std::copy(kRow, kRow + 5, row);
    row[2].y = 0.25f;
    const auto lines = ofKind(s.f.feedback([&] { EXPECT_EQ(0, d3()->drawLines3D(row, kRowColours, 5, 2)); }),
                              FeedbackPrimitive::Line);
    ASSERT_EQ(4u, lines.size());
    for (int i = 0; i < 4; ++i) {
        expectVertex(lines[i].vertices[0], row[i], unpack(kRowColours[i]), 64, "strip start " + std::to_string(i));
        expectVertex(lines[i].vertices[1], row[i + 1], unpack(kRowColours[i + 1]), 64, "strip end " + std::to_string(i));
    }
}

// A point that is no number or infinite cannot be drawn: every form leaves out the segments and
// quads that touch it and draws the rest.
TEST_F(Primitives3D, UndrawablePointsLeaveOutOnlyWhatTouchesThem)
{
    for (float bad : {kNaN, kInf, -kInf}) {
        Point3F row[6] = {{-3, 0, 0}, {-2, 1, 0}, {-1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {2, 1, 0}};
        // Point 3 is the bad one. Mode 1 has the pairs 0-1, 2-3 and 4-5 and loses the middle one,
        // leaving 2; mode 2 has five segments and loses 2-3 and 3-4, leaving 3. The quad of points
        // 0 to 3 has it as its last corner and goes entirely.
        row[3].y = bad;
        const DWORD colours[6] = {packed(1, 2, 3), packed(4, 5, 6), packed(7, 8, 9), packed(1, 1, 1),
                                  packed(2, 2, 2), packed(3, 3, 3)};
        struct Case {
            const char* what;
            std::function<void()> draw;
            size_t lines, corners;
        } cases[] = {
            {"points, mode 1", [&] { d3()->drawLines3D(row, 6, 1); }, 2, 0},
            {"points, mode 2", [&] { d3()->drawLines3D(row, 6, 2); }, 3, 0},
            {"colours, mode 1", [&] { d3()->drawLines3D(row, colours, 6, 1); }, 2, 0},
            {"colours, mode 2", [&] { d3()->drawLines3D(row, colours, 6, 2); }, 3, 0},
            {"a quad with it as a corner", [&] { drawQuads(row, colours, colours, 4); }, 0, 0},
        };
        for (const Case& c : cases) {
            const auto drawn = s.f.feedback(c.draw);
            EXPECT_EQ(c.lines, ofKind(drawn, FeedbackPrimitive::Line).size()) << c.what << " with " << bad;
            size_t corners = 0;
            for (const FeedbackPrimitive& p : ofKind(drawn, FeedbackPrimitive::Polygon))
                corners += p.vertices.size();
            EXPECT_EQ(c.corners, corners) << c.what << " with " << bad;
        }
        // Only corner 5 is bad, so the second quad goes and the first stays whole, with four
        // outline edges and two triangles.
        Point3F quads[8] = {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}, {3, 3, 1}, {3, bad, 1}, {4, 4, 1}, {4, 3, 1}};
        // The colours do not matter here, as only the numbers of lines and polygons are compared.
        const DWORD fill[8] = {};
        const auto drawn = s.f.feedback([&] { drawQuads(quads, fill, fill, 8); });
        EXPECT_EQ(4u, ofKind(drawn, FeedbackPrimitive::Line).size()) << bad;
        EXPECT_EQ(2u, ofKind(drawn, FeedbackPrimitive::Polygon).size()) << bad;
    }
}

// The pen's colour (and the current normal) are the current ones again after any primitive with
// colours of its own, so that what is drawn next in the current colour is in the pen's.
TEST_F(Primitives3D, PerVertexColoursDoNotOutlastTheCall)
{
    const Point3F quad[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const DWORD colours[4] = {packed(1, 2, 3), packed(4, 5, 6), packed(7, 8, 9), packed(10, 11, 12)};
    const std::pair<const char*, std::function<void()>> draws[] = {
        {"quads", [&] { drawQuads(quad, colours, colours, 4); }},
        {"coloured lines", [&] { d3()->drawLines3D(quad, colours, 4, 1); }},
        {"coloured strip", [&] { d3()->drawLines3D(quad, colours, 4, 2); }},
    };
    for (const auto& [what, draw] : draws) {
        // Drawn in normal render mode, since the question is which state the call leaves behind
        // and not what it puts out.
        draw();
        GLfloat current[4], normal[3];
        glGetFloatv(GL_CURRENT_COLOR, current);
        glGetFloatv(GL_CURRENT_NORMAL, normal);
        EXPECT_NEAR(pen().r, current[0], 1e-6) << what;
        EXPECT_NEAR(pen().g, current[1], 1e-6) << what;
        EXPECT_NEAR(pen().b, current[2], 1e-6) << what;
        // The normal (0, 0, 1) is also OpenGL's initial one.
        EXPECT_EQ(1.0f, normal[2]) << what;
        // Starts as true, so the check below passes only if the query really reports the array as
        // disabled.
        GLboolean colourArray = GL_TRUE;
        glGetBooleanv(GL_COLOR_ARRAY, &colourArray);
        EXPECT_FALSE(colourArray) << what;
    }
}

// The flag is checked after each call and must be off with either setting, so it cannot tell
// whether smoothing took place; the grey pixels of the finished frame do that.
TEST_F(Primitives3D, SmoothingIsOnOnlyWhileALineIsDrawn)
{
    const Point3F diagonal[2] = {{-3, -3, 0}, {3, 2, 0}};
    for (int smoothing : {0, 1}) {
        r()->setProperty(0, smoothing);
        // Ends the frame that SetUp or the previous round left open, because s.frame runs a frame
        // of its own.
        d3()->end3D();
        s.f.endFrame();
        s.frame([&] {
            d3()->lookAt(0, 0, 10, 0, 0, 0, 0, 1, 0);
            r()->setColor(BYTE{255}, BYTE{255}, BYTE{255}, BYTE{255});
            d3()->drawLines3D(diagonal, 2, 1);
            EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
            d3()->drawLines3D(diagonal, 2, 2);
            EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
        });
        // Antialiased, the diagonal leaves pixels in between black and white.
        int partial = 0;
        // White has equal channels, so red alone is enough to tell a blended pixel from a black or
        // a white one.
        for (const Rgba& p : s.f.pixels())
            partial += p.r > 10 && p.r < 245;
        // Compares two truth values, so it fails both ways: too few blended pixels with smoothing
        // on, or more than ten with it off.
        EXPECT_EQ(smoothing == 1, partial > 10) << "smoothing " << smoothing << ": " << partial;
        // Opens a frame and a 3D section again for the next round and, after the last one, for
        // TearDown.
        ASSERT_TRUE(s.f.beginFrame());
        d3()->begin3D();
    }
}

TEST_F(Primitives3D, EveryPrimitiveWritesItsTraceRecord)
{
    const std::string log = s.f.captureLog(0x60, [&] {
        // With neither fill nor edge colours nothing is drawn, and the record is still expected.
        drawQuads(kRow, nullptr, nullptr, 4);
        d3()->drawLines3D(kRow, 5, 1);
        d3()->drawLines3D(kRow, kRowColours, 3, 2);
    });
    // Three calls make three lines of this module, two of them from drawLines3D, so 3 - 2 leaves
    // the one of drawQuads3D. An additional record of another kind would make the difference
    // larger and fail.
    EXPECT_EQ(1u, occurrences(log, "kelrenderogl3d:") - occurrences(log, "drawLines3D <---> ")) << log;
    EXPECT_NE(std::string::npos, log.find("drawQuads3D <---> 4 points\n")) << log;
    EXPECT_NE(std::string::npos, log.find("drawLines3D <---> 5 points\n")) << log;
    EXPECT_NE(std::string::npos, log.find("drawLines3D <---> 3 points\n")) << log;
}

// drawSimpleLines3D serves the retained polylines; it is reached from within the module.
TEST(SimpleLines3D, AColourPerPointOrSeparateSegmentsWithGaps)
{
    HWND window = CreateWindowExA(0, "KelTest", "", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                                  nullptr);
    auto* renderer = new CRendererOgl();
    // Takes the reference that the Release at the end gives back.
    renderer->AddRef();
    renderer->initialize(window);
    // The target mode is set before the context is created, and the context must exist before
    // rendering begins.
    renderer->setTargetMode(KEL_TARGET_WINDOW);
    ASSERT_EQ(0, renderer->initializeContext());
    InvalidateRect(window, nullptr, FALSE);
    ASSERT_EQ(0, renderer->beginRendering(0));
    renderer->setViewport(0, 0, 64, 64, 0, 0, 64, 64);
    CRenderer3D* d3 = renderer;
    d3->begin3D();
    d3->lookAt(1, -2, 10, 0, 0, 0, 0, 1, 0);
    renderer->setColor(BYTE{200}, BYTE{100}, BYTE{50}, BYTE{255});
    const Colour pen{200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 1.0f};

    using Segment = std::pair<int, int>;
    // Modes do not mean here what they mean for drawLines3D: mode 1 is a continuous line with a
    // colour per point, not pairs, and mode 2 ignores the colours passed and uses the pen.
    // perPoint tells which of the two colours to expect.
    struct Case {
        const char* what;
        int count, mode;
        const DWORD* colours;
        std::vector<Segment> segments;
        bool perPoint;
    } cases[] = {
        {"mode 1: one line through every point, no gap check", 5, 1, kRowColours, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, true},
        {"mode 1 without colours: the pen", 2, 1, nullptr, {{0, 1}}, false},
        {"mode 2: segments with gaps, in the current colour", 5, 2, kRowColours, {{0, 1}, {3, 4}}, false},
        {"mode 3", 5, 3, kRowColours, {}, false},
        {"one point", 1, 1, kRowColours, {}, false},
    };
    Point3F row[5];
    std::copy(kRow, kRow + 5, row);
    for (const Case& c : cases) {
        // Mode 1 has no gap check: its middle point is given a place on the screen.
        row[2].y = c.mode == 1 ? 0.25f : kMissing;
        std::vector<GLfloat> buffer(4096);
        // OpenGL requires the buffer to be given before feedback mode is entered. A line takes 15
        // values, a token and two vertices of 7, so the longest case, four lines, uses 60 of the
        // 4096.
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
        glRenderMode(GL_FEEDBACK);
        EXPECT_EQ(0, d3->drawSimpleLines3D(c.count, row, c.colours, c.mode)) << c.what;
        // Going back to render mode returns the number of values written, or a negative number if
        // the buffer overflowed; then the loop below reads nothing.
        const GLint used = glRenderMode(GL_RENDER);
        std::vector<std::array<FeedbackVertex, 2>> lines;
        // The index moves on inside the body, by one for the token and by seven for each vertex.
        for (GLint i = 0; i < used;) {
            const auto token = static_cast<GLint>(buffer[i++]);
            // Both tokens are followed by two vertices; the reset form only says that the line
            // stipple started afresh. After another token the length to skip would be unknown, so
            // the test stops.
            ASSERT_TRUE(token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) << c.what;
            std::array<FeedbackVertex, 2> line;
            for (auto& v : line) {
                // A GL_3D_COLOR vertex is x, y, z, r, g, b, a. The z at i + 2 is passed over, and
                // y is turned to count from the top, as hostOf does.
                v = {buffer[i], 64 - buffer[i + 1], buffer[i + 3], buffer[i + 4], buffer[i + 5], buffer[i + 6]};
                i += 7;
            }
            lines.push_back(line);
        }
        ASSERT_EQ(c.segments.size(), lines.size()) << c.what;
        for (size_t i = 0; i < lines.size(); ++i) {
            expectVertex(lines[i][0], row[c.segments[i].first],
                         c.perPoint ? unpack(kRowColours[c.segments[i].first]) : pen, 64, c.what);
            expectVertex(lines[i][1], row[c.segments[i].second],
                         c.perPoint ? unpack(kRowColours[c.segments[i].second]) : pen, 64, c.what);
        }
    }
    EXPECT_EQ(0, d3->drawSimpleLines3D(5, nullptr, kRowColours, 1));
    // Taken down from the inside out: the 3D section, the frame, the renderer, and last the window
    // it was drawing in.
    d3->end3D();
    renderer->endRendering(false);
    static_cast<CUserCtrlObject*>(renderer)->Release();
    DestroyWindow(window);
}

// drawBox3D, the renderer's table entry 116: six faces around the position less size times the
// anchor fraction, the low side in the first colour and the high side in the second, and the
// edges of every face (each edge twice) outside it by the margin.
TEST_F(Primitives3D, BoxesStandAtTheirAnchorWithTheirColoursAndEdges)
{
    struct Case {
        const char* what;
        Point3F position, anchor, size, margin;
        bool edges, faces;
        // Per axis this is position - size * (0.5 + anchor) - margin. In x the first case gives 1
        // - 2 * 0.5 - 0 = 0, the second 1 - 2 * 0 - 0 = 1, and the third 0 - 1 * 0.5 - 0.5 = -1.
        Point3F low; // the low corner expected
    } cases[] = {
        {"centred on the position", {1, 0, 0}, {0, 0, 0}, {2, 1, 0.5f}, {0, 0, 0}, true, true, {0, -0.5f, -0.25f}},
        {"the position as low corner", {1, 0, 0}, {-0.5f, -0.5f, -0.5f}, {2, 1, 0.5f}, {0, 0, 0}, true, true, {1, 0, 0}},
        {"edges only, with a margin", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0.5f, 0.25f, 0}, true, false, {-1, -0.75f, -0.5f}},
        {"faces only", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, false, true, {-0.5f, -0.5f, -0.5f}},
    };
    const DWORD first = packed(128, 128, 128), second = packed(0, 0, 255), edge = packed(255, 0, 0);
    for (const Case& c : cases) {
        const auto drawn = s.f.feedback([&] {
            EXPECT_EQ(0, callSlot<int>(r(), 116, c.position.x, c.position.y, c.position.z, c.anchor.x, c.anchor.y,
                                       c.anchor.z, c.size.x, c.size.y, c.size.z, first, second, edge, c.edges, c.faces,
                                       c.margin.x, c.margin.y, c.margin.z));
        });
        // The corners of the faces, and of the edges with the margin.
        auto corners = [&](const Point3F& low, const Point3F& extent) {
            std::vector<Point3F> out;
            // The bits of k choose the side on each axis, 1 for x, 2 for y and 4 for z: k = 5 is
            // the corner at high x, low y and high z. The colour check below relies on this
            // numbering.
            for (int k = 0; k < 8; ++k)
                out.push_back({low.x + (k & 1 ? extent.x : 0), low.y + (k & 2 ? extent.y : 0),
                               low.z + (k & 4 ? extent.z : 0)});
            return out;
        };
        // The margin moves only the edges, so it is added back to get the faces' corner: in the
        // margin case x goes from -1 to -0.5.
        const Point3F faceLow = {c.low.x + c.margin.x, c.low.y + c.margin.y, c.low.z + c.margin.z};
        const auto faceCorners = corners(faceLow, c.size);
        // The margin applies on both sides, so a size of 1 with a margin of 0.5 gives edges 2
        // long, from -1 to 1.
        const auto edgeCorners =
            corners(c.low, {c.size.x + 2 * c.margin.x, c.size.y + 2 * c.margin.y, c.size.z + 2 * c.margin.z});
        auto cornerOf = [&](const FeedbackVertex& v, const std::vector<Point3F>& among) {
            // Finds a corner by its projected position and returns its index, or -1 if none is
            // near. Depth is not looked at, so a camera under which two corners coincide would
            // make the index ambiguous.
            for (size_t k = 0; k < among.size(); ++k) {
                const auto [x, y] = hostOf(among[k], 64);
                if (std::abs(x - v.x) < 1e-3 && std::abs(y - v.y) < 1e-3)
                    return static_cast<int>(k);
            }
            return -1;
        };
        const auto polygons = ofKind(drawn, FeedbackPrimitive::Polygon);
        EXPECT_EQ(c.faces ? 12u : 0u, polygons.size()) << c.what << ": two triangles a face";
        for (const FeedbackPrimitive& p : polygons)
            for (const FeedbackVertex& v : p.vertices) {
                const int k = cornerOf(v, faceCorners);
                ASSERT_NE(-1, k) << c.what << ": a face vertex off the box's corners";
                // Lighting is off: the vertex shows its colour.
                const Colour want = unpack(k & 4 ? second : first);
                EXPECT_NEAR(want.r, v.r, 1e-6) << c.what;
                EXPECT_NEAR(want.b, v.b, 1e-6) << c.what;
            }
        const auto lines = ofKind(drawn, FeedbackPrimitive::Line);
        EXPECT_EQ(c.edges ? 24u : 0u, lines.size()) << c.what << ": four edges a face";
        for (const FeedbackPrimitive& l : lines)
            for (const FeedbackVertex& v : l.vertices) {
                EXPECT_NE(-1, cornerOf(v, edgeCorners)) << c.what << ": an edge off the enlarged corners";
                EXPECT_NEAR(1.0f, v.r, 1e-6) << c.what;
            }
        // A box must leave colour tracking for materials off and the pen as the current colour, or
        // later lit objects and lines would take on its colours.
        EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL)) << c.what;
        GLfloat current[4];
        glGetFloatv(GL_CURRENT_COLOR, current);
        EXPECT_NEAR(pen().r, current[0], 1e-6) << c.what;
    }
}

// Lit, a box face takes its colour as material (the first colour's 128 gives 0.502), and only
// for the box.
TEST_F(Primitives3D, BoxFacesAreLitInTheirOwnColour)
{
    d3()->end3D();
    s.f.endFrame();
    s.frame([&] {
        // The eye is on the negative z side, like the light below, so the face at z = -1 is both
        // the lit one and the one in view.
        d3()->lookAt(0, 0, -6, 0, 0, 0, 0, 1, 0);
        const Point3F light{0, 0, -1000}, black{0, 0, 0}, white{1, 1, 1};
        d3()->setLight(&light, &black, &white, &black, 0);
        d3()->enableLight(0);
        d3()->enableLighting(true);
        callSlot<int>(r(), 116, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f, 2.0f, 2.0f, packed(128, 128, 128),
                      packed(0, 0, 255), packed(0, 0, 0), false, true, 0.0f, 0.0f, 0.0f);
        GLfloat diffuse[4], specular[4];
        glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
        glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
        // 0.8 diffuse and 0 specular are OpenGL's default material.
        EXPECT_NEAR(0.8, diffuse[0], 1e-6) << "the material before the box is back";
        EXPECT_NEAR(0.0, specular[0], 1e-6) << "the material before the box is back";
        d3()->enableLighting(false);
    });
    // The face toward the light and the eye is the low-z face: 0.2 x 0.502 of the scene's ambient
    // light and all of its diffuse colour, within rounding.
    const int expected = static_cast<int>(255 * (0.2 * 128 / 255.0 + 128 / 255.0));
    // The sum comes to 153.6 and is cut to 153. The pixel is the middle of the 64 by 64 picture,
    // and all channels are equal because the first colour is grey and the light white.
    EXPECT_TRUE(showsPixels(s.f.image(), {{32, 32, Rgb{expected, expected, expected}, "the low-z face"}}, 3));
}
