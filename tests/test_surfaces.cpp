// Offscreen surfaces: a picture drawn into a surface and pasted back shows exactly what drawing
// it directly shows, wherever it is pasted; IDs, refusals, reuse, the pbuffer growing on demand,
// GL objects freed, and the fall-back into the back buffer without pbuffers.
#include "FrameFixture.h"
#include "PixelProbes.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

const Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};
const Rgba kBackground{255, 255, 255, 255};

// A small chart in the 128 x 64 rectangle whose top-left corner is (left, top): filled and
// outlined bars, a thick polyline, a filled polygon, a plot in a viewport of its own and a
// clipped fill. Opaque colours, and vertices on the pixel grid with windows, surfaces and
// viewports of power-of-two sizes: then every transform is exact and the same picture can be
// demanded wherever it is drawn (curves through arbitrary points round differently at
// different places, surfaces or not).
void drawChart(IRenderer3* r, int left, int top, int windowWidth, int windowHeight)
{
    r->setFillColor(BYTE{230}, BYTE{200}, BYTE{40}, BYTE{255});
    r->filledRectangle(left + 2.0f, top + 2.0f, left + 50.0f, top + 30.0f);
    r->setPen(BYTE{20}, BYTE{20}, BYTE{120}, BYTE{255}, BYTE{1}, 0);
    r->rectangle(left + 54.0f, top + 4.0f, left + 70.0f, top + 28.0f, false, 0.0f);
    r->setPen(BYTE{200}, BYTE{0}, BYTE{0}, BYTE{255}, BYTE{2}, 0);
    const POINT line[] = {{left + 5, top + 40}, {left + 25, top + 15}, {left + 45, top + 35}, {left + 90, top + 6}};
    r->polyLine(line, 4);
    // A gradient area whose band is scissored in the target's rows.
    const POINT area[] = {{left + 72, top + 20}, {left + 84, top + 8}, {left + 96, top + 16}};
    const int base[4] = {left + 72, top + 28, left + 96, top + 28};
    const BYTE upper[4] = {0, 120, 220, 255}, lower[4] = {0, 120, 220, 255};
    r->gradientPolyLine(area, 3, base, top + 12, top + 28, upper, lower);
    r->setFillColor(BYTE{0}, BYTE{150}, BYTE{0}, BYTE{255});
    const POINT poly[] = {{left + 10, top + 50}, {left + 40, top + 42}, {left + 50, top + 60}, {left + 20, top + 62}};
    r->polygon(poly, 4, true, false);

    // A plot in a viewport of its own: host coordinates from the viewport's corner.
    r->setViewport(left + 60, top + 30, 64, 32, left + 60, top + 30, 64, 32);
    r->setFillColor(BYTE{0}, BYTE{0}, BYTE{200}, BYTE{255});
    r->filledRectangle(0.0f, 0.0f, 25.0f, 15.0f);
    r->setPen(BYTE{0}, BYTE{0}, BYTE{0}, BYTE{255}, BYTE{1}, 0);
    r->moveTo(0.0f, 29.0f, RAL_LINE_STRIP);
    r->lineTo(20.0f, 5.0f, false);
    r->lineTo(49.0f, 20.0f, true);
    r->finalizeLineTos();
    r->setViewport(0, 0, windowWidth, windowHeight, 0, 0, windowWidth, windowHeight);

    const RECT clip = {left + 100, top + 4, left + 124, top + 28};
    r->setClipRect(&clip);
    r->setFillColor(BYTE{128}, BYTE{0}, BYTE{128}, BYTE{255});
    r->filledRectangle(left + 90.0f, top + 0.0f, left + 128.0f, top + 40.0f);
    r->resetClipRect();
}

constexpr int kChartWidth = 128, kChartHeight = 64;

// Captures a square of one colour, side pixels wide, into the surface.
testing::AssertionResult captureSquare(IRenderer3* r, int id, const Rgb& colour, float side = 20)
{
    if (r->beginSurface(id, 0, 0, side, side) != 0)
        return testing::AssertionFailure() << "begin refused";
    r->setFillColor(BYTE(colour.r), BYTE(colour.g), BYTE(colour.b), BYTE{255});
    r->filledRectangle(0, 0, side, side);
    if (r->endSurface(id) != 0)
        return testing::AssertionFailure() << "end refused";
    return testing::AssertionSuccess();
}

// The chart drawn directly at each place, one frame.
std::vector<Rgba> drawnDirectly(FrameFixture& f, std::initializer_list<POINT> places)
{
    f.frame([&](IRenderer3* r) {
        clearTo(r, 1, 1, 1);
        for (const POINT& p : places)
            drawChart(r, p.x, p.y, f.width(), f.height());
    });
    return f.pixels();
}

} // namespace

TEST(Surfaces, IdsAndTheirAnswers)
{
    FrameFixture f(120, 90);
    ASSERT_TRUE(f.ready());
    IRenderer3* r = f.renderer();
    int ids[3] = {-1, -1, -1};
    for (int& id : ids)
        EXPECT_EQ(0, r->createSurface(&id));
    EXPECT_EQ(0, ids[0]);
    EXPECT_EQ(1, ids[1]);
    EXPECT_EQ(2, ids[2]);
    EXPECT_EQ(0, r->deleteSurface(ids[1]));
    int next = -1;
    r->createSurface(&next);
    EXPECT_EQ(3, next) << "IDs are never reused";

    const struct {
        const char* what;
        int answer, expected;
    } answers[] = {
        {"delete an unknown ID", r->deleteSurface(7), 3},
        {"delete a deleted ID", r->deleteSurface(ids[1]), 3},
        {"begin an unknown ID", r->beginSurface(7, 0, 0, 10, 10), 3},
        {"end an unknown ID", r->endSurface(7), 3},
        {"draw an unknown ID", r->drawSurface(7, 0, 0, 10, 10), 3},
        {"end a surface never begun", r->endSurface(ids[0]), 1},
        {"draw a surface never begun", r->drawSurface(ids[0], 0, 0, 10, 10), 1},
    };
    for (const auto& a : answers)
        EXPECT_EQ(a.expected, a.answer) << a.what;
    EXPECT_FALSE(r->isSurfaceValid(-1));
    EXPECT_FALSE(r->isSurfaceValid(7));
    EXPECT_FALSE(r->isSurfaceValid(ids[0]));
    bool supported = false;
    EXPECT_EQ(S_OK, r->supportsOffscreenSurfaces(&supported));
    EXPECT_TRUE(supported);
}

TEST(Surfaces, RefusedRectanglesLeaveDrawingInTheWindow)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        float left, top, right, bottom;
    } refused[] = {
        {"right before left", 50, 0, 10, 20},
        {"bottom above top", 0, 50, 20, 10},
        {"no number", nan, 0, 10, 10},
        {"infinite side", 0, 0, inf, 10},
        {"wider than a surface can be", 0, 0, 9000, 10},
        {"place beyond the int range", 3e9f, 0, 3e9f + 10, 10},
    };
    FrameFixture f(64, 48);
    ASSERT_TRUE(f.ready());
    int id = -1;
    f.renderer()->createSurface(&id);
    ASSERT_TRUE(f.beginFrame());
    clearTo(f.renderer(), 0, 0, 1);
    for (const auto& c : refused)
        EXPECT_EQ(3, f.renderer()->beginSurface(id, c.left, c.top, c.right, c.bottom)) << c.what;
    f.renderer()->setFillColor(BYTE{255}, BYTE{0}, BYTE{0}, BYTE{255});
    f.renderer()->filledRectangle(10, 10, 20, 20);
    f.endFrame();
    EXPECT_TRUE(showsPixels(f.image(), {{15, 15, kRed, "the fill reached the window"}, {30, 30, kBlue}}));
    EXPECT_EQ(1, f.renderer()->endSurface(id));
}

// A surface begun and never ended: the frame's end hands drawing back to the window with one
// error record, the frame shows what was drawn before the surface, the next frame draws into
// the window with its own viewport, and the surface has no picture to end.
TEST(Surfaces, SurfaceLeftOpenIsClosedByTheFramesEnd)
{
    FrameFixture f(64, 48);
    ASSERT_TRUE(f.ready());
    IRenderer3* r = f.renderer();
    int id = -1;
    r->createSurface(&id);
    ASSERT_TRUE(f.beginFrame());
    clearTo(r, 0, 0, 1);
    ASSERT_EQ(0, r->beginSurface(id, 0, 0, 100, 100));
    r->setFillColor(BYTE{255}, BYTE{0}, BYTE{0}, BYTE{255});
    r->filledRectangle(0, 0, 100, 100);
    const std::string errors = f.captureLog(1, [&] { f.endFrame(); });
    EXPECT_EQ(1u, occurrences(errors, "ERROR")) << errors;
    EXPECT_TRUE(showsPixels(f.image(), {{5, 5, kBlue}, {60, 40, kBlue}})) << "the window's frame was shown";

    f.frame([&](IRenderer3* r) {
        clearTo(r, 1, 1, 1);
        r->setFillColor(BYTE{255}, BYTE{0}, BYTE{0}, BYTE{255});
        r->filledRectangle(40, 30, 50, 40);
    });
    EXPECT_TRUE(showsPixels(f.image(), {{45, 35, kRed}, {39, 30, kWhite}, {5, 5, kWhite}}));
    EXPECT_EQ(1, r->endSurface(id)) << "the surface was closed without its picture";
    EXPECT_EQ(1, r->drawSurface(id, 0, 0, 10, 10));

    // A surface begun between frames is closed by the next frame's start.
    ASSERT_EQ(0, r->beginSurface(id, 0, 0, 20, 20));
    f.frame([&](IRenderer3* r) {
        clearTo(r, 0, 0, 1);
        r->filledRectangle(40, 30, 50, 40);
    });
    EXPECT_TRUE(showsPixels(f.image(), {{45, 35, kRed}, {5, 5, kBlue}}));
    EXPECT_EQ(1, r->endSurface(id));
}

// Pasted back at its own place and moved elsewhere, a surface shows the chart exactly as the
// chart drawn there directly. The surfaces come in the order that makes the pbuffer grow in
// width and then in height, and a long thin one spans two texture tiles.
TEST(Surfaces, PastedPictureEqualsThePictureDrawnDirectly)
{
    FrameFixture f(1024, 512);
    ASSERT_TRUE(f.ready());
    const struct {
        const char* what;
        RECT surface; // contains the chart at its top-left corner
        POINT pastedAt;
    } cases[] = {
        {"one tile", {32, 16, 32 + kChartWidth, 16 + kChartHeight}, {600, 300}},
        {"wider than the pbuffer, two tiles", {16, 128, 528, 192}, {300, 400}},
        {"taller than the grown pbuffer, one tile of its longer side", {512, 3, 1024, 259}, {0, 256}},
    };
    IRenderer3* r = f.renderer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RECT& s = c.surface;
        const std::vector<Rgba> expected = drawnDirectly(f, {{s.left, s.top}, c.pastedAt});

        int id = -1;
        r->createSurface(&id);
        ASSERT_TRUE(f.beginFrame());
        clearTo(r, 1, 1, 1);
        ASSERT_EQ(0, r->beginSurface(id, float(s.left), float(s.top), float(s.right), float(s.bottom)));
        drawChart(r, s.left, s.top, f.width(), f.height());
        ASSERT_EQ(0, r->endSurface(id));
        int x = -1, y = -1, w = -1, h = -1;
        r->getViewport(&x, &y, &w, &h);
        EXPECT_EQ((std::array<int, 4>{0, 0, f.width(), f.height()}), (std::array<int, 4>{x, y, w, h}));
        EXPECT_EQ(0, r->drawSurface(id, float(s.left), float(s.top), float(s.right), float(s.bottom)));
        const float dx = float(c.pastedAt.x - s.left), dy = float(c.pastedAt.y - s.top);
        EXPECT_EQ(0, r->drawSurface(id, s.left + dx, s.top + dy, s.right + dx, s.bottom + dy));
        EXPECT_TRUE(r->isSurfaceValid(id));
        f.endFrame();

        const std::vector<Rgba> pasted = f.pixels();
        std::string differing; // the first few pixels that differ, "x,y"
        for (size_t i = 0; i < pasted.size() && differing.size() < 200; ++i) {
            if (pasted[i] != expected[i])
                differing += " " + std::to_string(i % f.width()) + "," + std::to_string(i / f.width());
        }
        EXPECT_EQ("", differing);
        EXPECT_NE(f.coverage(kBackground).size(), 0u);
        r->deleteSurface(id);
    }
}

// Without pbuffers a surface is drawn into the window's back buffer and captured from there.
// The layer's switch is process-wide: a test that turns pbuffers off gives them back, so that
// the tests after it in the same program see the default.
struct PbuffersOffered {
    explicit PbuffersOffered(BOOL offered) { KelOfferPbuffers(offered); }
    ~PbuffersOffered() { KelOfferPbuffers(TRUE); }
};

TEST(Surfaces, WithoutPbuffersTheBackBufferServes)
{
    const PbuffersOffered offered(FALSE);
    FrameFixture f(256, 128);
    ASSERT_TRUE(f.ready());
    IRenderer3* r = f.renderer();
    const std::vector<Rgba> expected = drawnDirectly(f, {{120, 60}});
    bool supported = true;
    r->supportsOffscreenSurfaces(&supported);
    EXPECT_FALSE(supported);
    const KelLiveCounts before = KelGetLiveCounts();

    int id = -1;
    r->createSurface(&id);
    ASSERT_TRUE(f.beginFrame());
    ASSERT_EQ(0, r->beginSurface(id, 30, 20, 30 + kChartWidth, 20 + kChartHeight));
    drawChart(r, 30, 20, f.width(), f.height());
    ASSERT_EQ(0, r->endSurface(id));
    // The host draws its picture after taking the surface, over what the surface left there.
    clearTo(r, 1, 1, 1);
    EXPECT_EQ(0, r->drawSurface(id, 120, 60, 120 + kChartWidth, 60 + kChartHeight));
    f.endFrame();
    EXPECT_EQ(expected, f.pixels());
    EXPECT_EQ(before.drawables, KelGetLiveCounts().drawables) << "no pbuffer was made";
    EXPECT_EQ(before.glContexts, KelGetLiveCounts().glContexts);
}

// A begin with the same size reuses the surface and its textures; each paste shows the latest
// capture.
TEST(Surfaces, ReusedSurfaceShowsItsLatestCapture)
{
    FrameFixture f(80, 60);
    ASSERT_TRUE(f.ready());
    IRenderer3* r = f.renderer();
    int id = -1;
    r->createSurface(&id);
    for (const Rgb& colour : {kRed, kBlue, kRed}) {
        ASSERT_TRUE(f.beginFrame());
        clearTo(r, 1, 1, 1);
        ASSERT_TRUE(captureSquare(r, id, colour));
        EXPECT_EQ(0, r->drawSurface(id, 40, 30, 60, 50));
        f.endFrame();
        EXPECT_TRUE(showsPixels(f.image(), {{40, 30, colour}, {59, 49, colour}, {39, 30, kWhite}, {10, 10, kWhite}}));
    }
    // A paste may scale: twice the size shows each pixel twice over.
    ASSERT_TRUE(f.beginFrame());
    clearTo(r, 1, 1, 1);
    EXPECT_EQ(0, r->drawSurface(id, 0, 0, 40, 40));
    f.endFrame();
    EXPECT_TRUE(showsPixels(f.image(), {{0, 0, kRed}, {39, 39, kRed}, {40, 39, kWhite}}));
}

// While one surface is drawn, another one's textures belong to the window's context: pasting it
// there is refused and draws nothing. Deleting the open surface hands drawing back to the window
// with its viewport.
TEST(Surfaces, SurfacesDoNotReachIntoEachOther)
{
    FrameFixture f(80, 60);
    ASSERT_TRUE(f.ready());
    IRenderer3* r = f.renderer();
    int a = -1, b = -1;
    r->createSurface(&a);
    r->createSurface(&b);
    ASSERT_TRUE(f.beginFrame());
    clearTo(r, 1, 1, 1);
    ASSERT_TRUE(captureSquare(r, b, kRed, 10));
    ASSERT_EQ(0, r->beginSurface(a, 20, 20, 50, 50));
    EXPECT_EQ(1, r->drawSurface(b, 20, 20, 30, 30));
    EXPECT_FALSE(r->isSurfaceValid(b));
    EXPECT_EQ(1, r->endSurface(b)) << "only the open surface can be ended";
    EXPECT_EQ(0, r->deleteSurface(a));
    r->setFillColor(BYTE{0}, BYTE{0}, BYTE{255}, BYTE{255});
    r->filledRectangle(60, 40, 70, 50);
    f.endFrame();
    EXPECT_TRUE(showsPixels(f.image(), {{65, 45, kBlue, "drawn in the window again"}, {25, 25, kWhite}}));
}

// A surface is valid once its textures hold a picture of the current context: from its first
// paste on (a new capture keeps the picture pasted before until the next paste), not while
// another surface is drawn, not once deleted.
TEST(Surfaces, ValidFromTheFirstPasteInItsContext)
{
    FrameFixture f(80, 60);
    ASSERT_TRUE(f.ready());
    IRenderer3* r = f.renderer();
    int a = -1, b = -1;
    r->createSurface(&a);
    r->createSurface(&b);
    ASSERT_TRUE(f.beginFrame());
    clearTo(r, 1, 1, 1);
    std::vector<std::pair<const char*, bool>> answers;
    answers.emplace_back("created", r->isSurfaceValid(a));
    ASSERT_TRUE(captureSquare(r, a, kRed));
    answers.emplace_back("captured", r->isSurfaceValid(a));
    EXPECT_EQ(0, r->drawSurface(a, 0, 0, 20, 20));
    answers.emplace_back("pasted", r->isSurfaceValid(a));
    ASSERT_TRUE(captureSquare(r, a, kBlue));
    answers.emplace_back("captured again", r->isSurfaceValid(a));
    ASSERT_EQ(0, r->beginSurface(b, 40, 30, 60, 50));
    answers.emplace_back("while another is drawn", r->isSurfaceValid(a));
    EXPECT_EQ(0, r->endSurface(b));
    answers.emplace_back("back in the window", r->isSurfaceValid(a));
    EXPECT_EQ(0, r->drawSurface(a, 40, 30, 60, 50));
    EXPECT_EQ(0, r->deleteSurface(a));
    answers.emplace_back("deleted", r->isSurfaceValid(a));
    f.endFrame();
    const std::vector<std::pair<const char*, bool>> expected = {
        {"created", false}, {"captured", false}, {"pasted", true}, {"captured again", true},
        {"while another is drawn", false}, {"back in the window", true}, {"deleted", false}};
    ASSERT_EQ(expected.size(), answers.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i].second, answers[i].second) << answers[i].first;
    EXPECT_TRUE(showsPixels(f.image(), {{10, 10, kRed}, {50, 40, kBlue}}));
}

// A context made again while a surface is open (the host's slip) replaces the window's: the
// surface is left first, so that neither its pbuffer's context nor the window's old one is
// taken for the other and none is left behind.
TEST(Surfaces, ContextMadeAgainInsideASurfaceReplacesTheWindowsOwn)
{
    const KelLiveCounts start = KelGetLiveCounts();
    {
        FrameFixture f(80, 60);
        ASSERT_TRUE(f.ready());
        IRenderer3* r = f.renderer();
        int id = -1;
        r->createSurface(&id);
        ASSERT_TRUE(f.beginFrame());
        ASSERT_EQ(0, r->beginSurface(id, 0, 0, 20, 20));
        EXPECT_EQ(0, r->initializeContext());
        EXPECT_EQ(start.glContexts + 1, KelGetLiveCounts().glContexts)
            << "the window's new context alone: the pbuffer's went with the old one";
        f.endFrame();
        ASSERT_TRUE(f.beginFrame());
        clearTo(r, 1, 1, 1);
        ASSERT_TRUE(captureSquare(r, id, kRed));
        EXPECT_EQ(0, r->drawSurface(id, 40, 30, 60, 50));
        r->setFillColor(BYTE{0}, BYTE{0}, BYTE{255}, BYTE{255});
        r->filledRectangle(0, 0, 10, 10);
        f.endFrame();
        EXPECT_TRUE(showsPixels(f.image(), {{5, 5, kBlue}, {50, 40, kRed}, {30, 20, kWhite}}));
    }
    const KelLiveCounts end = KelGetLiveCounts();
    EXPECT_EQ(start.glContexts, end.glContexts);
    EXPECT_EQ(start.deviceContexts, end.deviceContexts);
    EXPECT_EQ(start.drawables, end.drawables);
}

// GL objects of both contexts go with their surfaces and with the renderer.
TEST(Surfaces, TwoHundredSurfacesLeaveNothingBehind)
{
    const KelLiveCounts start = KelGetLiveCounts();
    {
        FrameFixture f(64, 48);
        ASSERT_TRUE(f.ready());
        IRenderer3* r = f.renderer();
        ASSERT_TRUE(f.beginFrame());
        const KelLiveCounts withPbuffer = [&] {
            bool supported = false;
            r->supportsOffscreenSurfaces(&supported);
            return KelGetLiveCounts();
        }();
        for (int i = 0; i < 200; ++i) {
            int id = -1;
            r->createSurface(&id);
            // Every size differs, so that each begin makes new textures, and some grow the pbuffer.
            const float side = 10.0f + float(i % 50) + (i % 7 == 0 ? 300.0f : 0.0f);
            ASSERT_EQ(0, r->beginSurface(id, 0, 0, side, side / 2));
            r->filledRectangle(0, 0, 5, 5);
            r->endSurface(id);
            r->drawSurface(id, 0, 0, 8, 8);
            r->deleteSurface(id);
        }
        GLuint probe = 0;
        glGenTextures(1, &probe);
        int live = 0;
        for (GLuint name = 1; name < probe; ++name)
            live += glIsTexture(name) ? 1 : 0;
        glDeleteTextures(1, &probe);
        EXPECT_GT(probe, 200u);
        EXPECT_EQ(0, live);
        EXPECT_EQ(withPbuffer.drawables, KelGetLiveCounts().drawables) << "one pbuffer at a time";
        EXPECT_EQ(withPbuffer.glContexts, KelGetLiveCounts().glContexts);

        // Surfaces the host leaves behind, one of them open, go with the renderer.
        for (int i = 0; i < 20; ++i) {
            int id = -1;
            r->createSurface(&id);
            r->beginSurface(id, 0, 0, 30.0f + i, 20);
            if (i < 19)
                r->endSurface(id);
        }
        f.endFrame();
    }
    const KelLiveCounts end = KelGetLiveCounts();
    EXPECT_EQ(start.glContexts, end.glContexts);
    EXPECT_EQ(start.drawables, end.drawables);
    EXPECT_EQ(start.deviceContexts, end.deviceContexts);
}

// The box of the pixels darker than mid-grey, as left, top, right, bottom (exclusive).
std::array<int, 4> inkBox(const FrameFixture& f)
{
    std::array<int, 4> box = {f.width(), f.height(), 0, 0};
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x)
            if (f.pixel(x, y).r < 128)
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1), std::max(box[3], y + 1)};
    return box;
}

// The pbuffer context shares the window context's display lists and textures: a font made in
// the window draws into a surface, and glyphs a font makes while drawing into a surface serve
// the window afterwards.
TEST(Surfaces, FontsServeSurfacesAndWindowAlike)
{
    for (const int kind : {0, 2}) {
        SCOPED_TRACE(kind);
        FrameFixture f(256, 128);
        ASSERT_TRUE(f.ready());
        IRenderer3* r = f.renderer();
        LOGFONTA desc = {};
        desc.lfHeight = -20;
        desc.lfWeight = 400;
        strncpy(desc.lfFaceName, "Arial", sizeof(desc.lfFaceName) - 1);
        ASSERT_EQ(0, r->cacheFont(1, &desc));
        ASSERT_EQ(0, r->cacheFont(2, &desc));
        r->setTextColor(BYTE{0}, BYTE{0}, BYTE{0}, BYTE{255});
        f.frame([&](IRenderer3* r) {
            clearTo(r, 1, 1, 1);
            r->activateFont(1, kind);
            r->text(40, 70, "Surf", 4, true, 0);
        });
        const std::vector<Rgba> expected = f.pixels();
        const std::array<int, 4> ink = inkBox(f);
        ASSERT_LT(ink[0], ink[2]);

        // Font 1 made its glyphs in the window; font 2 makes them in the surface.
        int id = -1;
        r->createSurface(&id);
        for (const int font : {1, 2}) {
            SCOPED_TRACE(font);
            f.frame([&](IRenderer3* r) {
                r->beginSurface(id, 0, 0, 128, 64);
                r->activateFont(font, kind);
                r->text(10, 40, "Surf", 4, true, 0);
                r->endSurface(id);
                clearTo(r, 1, 1, 1);
                r->drawSurface(id, 30, 30, 158, 94);
            });
            // The fonts blend glyph edges with the window's function, also in a surface, so
            // edges differ a little when pasted: the ink's place is what must match.
            EXPECT_EQ(ink, inkBox(f));
        }
        f.frame([&](IRenderer3* r) {
            clearTo(r, 1, 1, 1);
            r->text(40, 70, "Surf", 4, true, 0);
        });
        EXPECT_EQ(expected, f.pixels());
    }
}

// Printing takes the window's context, and with it the surfaces' textures and the pbuffer
// context that shares its objects. With a new context the same surface IDs work again; nothing
// of the old context's names is deleted in the new one.
TEST(Surfaces, SurfacesWorkAgainAfterPrinting)
{
    FrameFixture f(80, 60);
    ASSERT_TRUE(f.ready());
    IRenderer3* r = f.renderer();
    int id = -1;
    r->createSurface(&id);
    f.frame([&](IRenderer3*) { ASSERT_TRUE(captureSquare(r, id, kRed)); });

    HDC page = KelCreatePrinterDC(40, 30, 300);
    const RECT printable = {0, 0, 40, 30};
    ASSERT_EQ(0, r->beginPrinting(page, &printable, 0));
    EXPECT_EQ(0, r->endPrinting());
    DeleteDC(page);
    ASSERT_EQ(0, r->initializeContext());

    // A texture of the new context that takes the name the surface's texture had.
    GLuint other = 0;
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);
    f.frame([&](IRenderer3* r) {
        clearTo(r, 1, 1, 1);
        EXPECT_EQ(1, r->drawSurface(id, 40, 30, 60, 50)) << "the picture went with the old context";
        ASSERT_TRUE(captureSquare(r, id, kRed));
        EXPECT_EQ(0, r->drawSurface(id, 40, 30, 60, 50));
    });
    EXPECT_TRUE(showsPixels(f.image(), {{40, 30, kRed}, {59, 49, kRed}, {10, 10, kWhite}}));
    EXPECT_TRUE(glIsTexture(other));
    EXPECT_EQ(0, r->deleteSurface(id));
    EXPECT_TRUE(glIsTexture(other));
    glDeleteTextures(1, &other);
}

// Translucent drawing pasted through a surface blends with the host's picture as it would have
// directly (within the rounding of one more blend), with pbuffers and without; and without them
// the window's clear colour and blending are its own again after the surface.
TEST(Surfaces, TranslucentPicturesBlendAsDrawnDirectly)
{
    const auto drawTranslucent = [](IRenderer3* r, float left, float top) {
        r->setFillColor(BYTE{220}, BYTE{30}, BYTE{30}, BYTE{128});
        r->filledRectangle(left + 4, top + 4, left + 40, top + 30);
        r->setFillColor(BYTE{30}, BYTE{60}, BYTE{220}, BYTE{90});
        r->filledRectangle(left + 20, top + 14, left + 60, top + 40);
        r->setFillColor(BYTE{20}, BYTE{160}, BYTE{60}, BYTE{255});
        r->filledRectangle(left + 50, top + 4, left + 60, top + 10);
    };
    for (const BOOL pbuffers : {TRUE, FALSE}) {
        SCOPED_TRACE(pbuffers ? "pbuffers" : "no pbuffers");
        const PbuffersOffered offered(pbuffers);
        FrameFixture f(128, 64);
        ASSERT_TRUE(f.ready());
        IRenderer3* r = f.renderer();
        r->setClearColor(BYTE{240}, BYTE{230}, BYTE{200}, BYTE{255});
        f.frame([&](IRenderer3* r) { drawTranslucent(r, 60, 20); });
        const std::vector<Rgba> expected = f.pixels();

        int id = -1;
        r->createSurface(&id);
        f.frame([&](IRenderer3* r) {
            r->beginSurface(id, 0, 0, 64, 44);
            drawTranslucent(r, 0, 0);
            r->endSurface(id);
            r->clear();
            r->drawSurface(id, 60, 20, 124, 64);
        });
        int worst = 0;
        const std::vector<Rgba> pasted = f.pixels();
        for (size_t i = 0; i < expected.size(); ++i) {
            const Rgba& a = expected[i];
            const Rgba& b = pasted[i];
            worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});

        }
        EXPECT_LE(worst, 1);

        // The next frame starts from the host's clear colour, and blends as before.
        f.frame([&](IRenderer3* r) { drawTranslucent(r, 60, 20); });
        EXPECT_EQ(expected, f.pixels());
    }
}
