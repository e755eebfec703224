// The faster GL calls give the picture of the designed call sequence, pixel for pixel: each
// case is drawn by a renderer built from the module's sources, once with the designed sequence
// and once without, and the presented images must be identical.
#include "CoreRenderer.h"
#include "KelGeometry.h"
#include "KelLabelCache.h"
#include "KelLog.h"
#include "KelSpans.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <random>
#include <cstring>
#include <string>
#include <vector>

namespace {

size_t drawnPixels(const std::vector<Rgba>& image)
{
    size_t n = 0;
    for (const Rgba& p : image)
        n += (p.r | p.g | p.b) != 0 ? 1 : 0;
    return n;
}

size_t differingPixels(const std::vector<Rgba>& a, const std::vector<Rgba>& b)
{
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] != b[i] ? 1 : 0;
    return n + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

// An area chart: a noisy series over the window, closed along its bottom.
std::vector<POINT> areaChart(int points, int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(height / 8, height - height / 8);
    std::vector<POINT> p;
    for (int i = 0; i < points; ++i)
        p.push_back({LONG(int64_t(i) * (width - 4) / points + 2), LONG(noise(random))});
    p.push_back({width - 2, height - 2});
    p.push_back({2, height - 2});
    return p;
}

std::vector<POINT> star(int tips, int step, double cx, double cy, double r)
{
    std::vector<POINT> p;
    for (int i = 0; i < tips; ++i) {
        const double a = 2 * 3.14159265358979 * (i * step % tips) / tips;
        p.push_back({LONG(std::lround(cx + r * std::sin(a))), LONG(std::lround(cy - r * std::cos(a)))});
    }
    return p;
}

std::vector<POINT> spiral(double cx, double cy, int turns, int perTurn)
{
    std::vector<POINT> p;
    for (int i = 0; i < turns * perTurn; ++i) {
        const double a = 2 * 3.14159265358979 * i / perTurn;
        const double r = 3 + 50.0 * i / (turns * perTurn);
        p.push_back({LONG(std::lround(cx + r * std::cos(a))), LONG(std::lround(cy + r * std::sin(a)))});
    }
    return p;
}

// The clipped cases: a viewport smaller than the window and a clip inside it.
void ownViewportAndClip(CRendererOgl* q)
{
    q->setViewport(20, 10, 120, 100, 20, 10, 120, 100);
    const RECT clip = {30, 20, 110, 90};
    q->setClipRect(&clip);
}

class FastPaths : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(r.ready()); }

    // Draws the case both ways and demands the same, non-empty picture (up to `tolerated`
    // differing pixels, where a case says why).
    void expectSamePicture(const std::string& name, const std::function<void(CRendererOgl*)>& draw,
                           size_t tolerated = 0)
    {
        if (warmUp)
            r.frame(true, draw);
        const std::vector<Rgba> designed = r.frame(true, draw);
        const std::vector<Rgba> fast = r.frame(false, draw);
        EXPECT_GT(drawnPixels(designed), 50u) << name;
        EXPECT_LE(differingPixels(designed, fast), tolerated) << name;
    }

    // The families the probe of this driver switched off, asked by a first fast polyline.
    unsigned fastPathsOff()
    {
        r.frame(false, [](CRendererOgl* q) {
            const POINT line[] = {{0, 3}, {50, 60}, {100, 30}};
            q->setPen(255, 255, 255, 255, 1, 0);
            q->polyLine(line, 3);
        });
        return r.renderer()->fastPathsOff();
    }

    CoreRenderer r{160, 120};
    // Each case drawn once before the two compared: where a driver's picture depends on whether
    // the glyphs were stored before (see TextDrawsAsEachLabelOnItsOwn).
    bool warmUp = false;
};

} // namespace

TEST_F(FastPaths, TessellatedPolygonsFillAsTheTessellatorDoes)
{
    std::vector<POINT> collinear = {{10, 10}, {40, 10}, {40, 10}, {70, 10}, {100, 10}, {100, 60},
                                    {70, 30}, {40, 60}, {10, 60}, {10, 40}, {10, 40}, {10, 20}};
    std::vector<POINT> offWindow = {{-500, -300}, {300, 20}, {80, 60}, {400, 500}, {-50, 100}, {30, 70}};
    // Where edges cross, the tessellator makes a vertex at the crossing, which the rasteriser
    // rounds to its grid, while the stencil fill follows the edges themselves: a pixel whose
    // centre lies right at a crossing may differ. The star's crossings fall on no pixel centre;
    // the spiral's closing edge crosses its four turns at shallow angles.
    struct Case {
        const char* name;
        std::vector<POINT> points;
        size_t tolerated;
    } cases[] = {
        {"concave star", star(10, 1, 80, 60, 50), 0},
        {"self-crossing star", star(7, 3, 80, 60, 55), 0},
        {"area chart of 3000 points", areaChart(3000, 160, 120, 7), 0},
        {"collinear runs and repeated points", collinear, 0},
        {"reaching far beyond the window", offWindow, 0},
        {"spiral", spiral(80, 60, 4, 40), 4},
    };
    for (const Case& c : cases) {
        for (int cached : {-1, 0}) {
            expectSamePicture(std::string(c.name) + (cached ? " uncached" : " cached"), [&](CRendererOgl* q) {
                q->setFillColor(255, 40, 0, 160); // half transparent: a pixel filled twice would show
                q->setColor(0, 0, 0, 0);
                int id = cached;
                q->tessellatedPolygon(c.points.data(), int(c.points.size()), &id);
                EXPECT_EQ(cached, id == -1 ? -1 : 0);
            }, c.tolerated);
        }
    }
}

TEST_F(FastPaths, LargeTessellatedPolygonFillsAtOnce)
{
    // 100,000 points: the tessellator needs minutes for this; the stencil fill a frame.
    if ((fastPathsOff() & kelgl::kFastStencilFill) != 0)
        GTEST_SKIP() << "the stencil fill is off on this driver, and the tessellator takes minutes here";
    const std::vector<POINT> points = areaChart(100000, 160, 120, 3);
    const auto start = std::chrono::steady_clock::now();
    const std::vector<Rgba> image = r.frame(false, [&](CRendererOgl* q) {
        q->setFillColor(255, 0, 0, 255);
        int id = -1;
        q->tessellatedPolygon(points.data(), int(points.size()), &id);
        q->setFillColor(0, 0, 255, 255);
        id = 0;
        q->tessellatedPolygon(points.data(), int(points.size()), &id);
        EXPECT_NE(0, id);
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("seconds", std::to_string(seconds));
    // The noise covers every height between an eighth and seven eighths of the window in each
    // column, so the rows between there and the bottom are filled, the rows above are not.
    for (int x = 10; x < 150; x += 20) {
        EXPECT_EQ((Rgba{0, 0, 255, 255}), image[size_t(110) * 160 + x]) << x;
        EXPECT_EQ((Rgba{0, 0, 0, 0}), image[size_t(5) * 160 + x]) << x;
    }
}

namespace {

// Outlines whose edges meet pixel centres: the cases where the fill's tie rule decides.
struct Outline {
    const char* name;
    std::vector<POINT> points;
};

std::vector<POINT> randomOutline(int count, unsigned seed, int width, int height)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> x(0, width), y(0, height);
    std::vector<POINT> p;
    for (int i = 0; i < count; ++i)
        p.push_back({x(random), y(random)});
    return p;
}

std::vector<Outline> tieOutlines()
{
    return {
        // Edges of slope one pass through a centre in every row they cross.
        {"diagonals through centres", {{20, 20}, {60, 60}, {100, 20}, {100, 100}, {20, 100}, {20, 60}}},
        // The two diagonals cross right at the centre (30.5, 30.5).
        {"bow tie crossing at a centre", {{10, 10}, {51, 51}, {51, 10}, {10, 51}, {5, 5}}},
        {"horizontal edges and steps",
         {{10, 10}, {40, 10}, {40, 30}, {70, 30}, {70, 10}, {150, 10}, {150, 110}, {90, 110}, {90, 60}, {10, 60}}},
        {"thin slivers", {{5, 10}, {155, 11}, {5, 12}, {6, 40}, {154, 43}, {6, 41}, {5, 80}, {150, 81}, {149, 82}}},
        {"self-crossing star", star(7, 3, 80, 60, 55)},
        {"concave star", star(10, 1, 80, 60, 50)},
        {"spiral", spiral(80, 60, 4, 40)},
        {"area chart of 3000 points", areaChart(3000, 160, 120, 7)},
        {"on the window's edges", {{0, 0}, {160, 0}, {160, 120}, {80, 60}, {0, 120}, {1, 60}}},
        {"random outline 1", randomOutline(40, 1, 160, 120)},
        {"random outline 2", randomOutline(200, 2, 160, 120)},
        {"random outline 3", randomOutline(15, 3, 160, 120)},
        {"random outline 4", randomOutline(1000, 4, 160, 120)},
        {"random outline in a corner", randomOutline(300, 5, 100, 90)},
        {"small star in a corner", star(9, 4, 45, 45, 40)},
    };
}

} // namespace

TEST_F(FastPaths, SpansHoldTheStencilFillsPixels)
{
    // The generator's spans against the pixels the stencil fill makes of the same outline: the
    // generator follows llvmpipe's rule for edges through pixel centres.
    if ((fastPathsOff() & kelgl::kFastSpanFill) != 0)
        GTEST_SKIP() << "span fills are off on this driver: its stencil fill does not round as llvmpipe's does";
    kelspans::Scratch scratch;
    std::vector<kelspans::Span> spans;
    for (const Outline& o : tieOutlines()) {
        const std::vector<Rgba> stencil = r.frame(false, [&](CRendererOgl* q) {
            q->setSpanFills(false);
            q->setFillColor(255, 255, 255, 255);
            int id = -1;
            q->tessellatedPolygon(o.points.data(), int(o.points.size()), &id);
            q->setSpanFills(true);
        });
        ASSERT_EQ(size_t(160 * 120), stencil.size());
        ASSERT_TRUE(kelspans::evenOddSpans(o.points.data(), int(o.points.size()), {0, 0, 160, 120}, size_t(1) << 24,
                                           scratch, spans));
        std::vector<bool> inside(stencil.size(), false);
        for (const kelspans::Span& s : spans)
            for (int y = s.top; y < s.bottom; ++y)
                for (int x = s.left; x < s.right; ++x) {
                    EXPECT_FALSE(inside[size_t(y) * 160 + size_t(x)]) << o.name << ": spans overlap";
                    inside[size_t(y) * 160 + size_t(x)] = true;
                }
        size_t differing = 0;
        std::string first;
        for (size_t i = 0; i < stencil.size(); ++i)
            if (inside[i] != (stencil[i].r != 0) && ++differing <= 4)
                first += " (" + std::to_string(i % 160) + "," + std::to_string(i / 160) + (inside[i] ? " spans" : " stencil") + ")";
        EXPECT_GT(drawnPixels(stencil), 50u) << o.name;
        EXPECT_EQ(0u, differing) << o.name << ":" << first;
    }
}

TEST_F(FastPaths, SpanFillsDrawTheStencilFillsPicture)
{
    // Each outline in each view, filled with the spans, through the stencil and into a list.
    if ((fastPathsOff() & (kelgl::kFastSpanFill | kelgl::kFastStencilFill)) ==
        (kelgl::kFastSpanFill | kelgl::kFastStencilFill))
        GTEST_SKIP() << "span and stencil fills are off on this driver: both ways are the tessellator's";
    struct View {
        const char* name;
        std::function<void(CRendererOgl*)> set;
    } views[] = {
        {"the window's view", [](CRendererOgl*) {}},
        {"a viewport and clip of its own", ownViewportAndClip},
        {"an origin of its own", [](CRendererOgl* q) { q->setViewport(-30, 17, 200, 150, 0, 0, 160, 120); }},
        // Beyond these the spans do not apply: the stencil fill draws both ways.
        {"scaled by one and a half", [](CRendererOgl*) { glScaled(1.5, 1.5, 1.0); }},
        {"moved by half a pixel", [](CRendererOgl*) { glTranslated(0.5, 0.5, 0.0); }},
        {"rotated", [](CRendererOgl*) { glRotated(10.0, 0.0, 0.0, 1.0); }},
        {"stippled", [](CRendererOgl*) {
             static GLubyte pattern[128];
             for (int i = 0; i < 128; ++i)
                 pattern[i] = i % 8 < 4 ? 0xF0 : 0x0F;
             glPolygonStipple(pattern);
             glEnable(GL_POLYGON_STIPPLE);
         }},
    };
    // Outlines reaching out of the viewport take the stencil fill, which the clipper moves.
    std::vector<Outline> outlines = tieOutlines();
    outlines.push_back({"over the window's edges", {{-1, 0}, {161, 60}, {80, 121}, {40, 20}, {0, 120}}});
    outlines.push_back({"far beyond the window", {{-100000, 20}, {300000, 60}, {80, 110}, {-50, 100}, {30, 70}}});
    for (const View& v : views) {
        for (const Outline& o : outlines) {
            auto draw = [&](bool spans, int listId) {
                return r.frame(false, [&](CRendererOgl* q) {
                    q->setSpanFills(spans);
                    v.set(q);
                    q->setFillColor(255, 40, 0, 160); // half transparent: a pixel filled twice would show
                    q->setColor(0, 0, 0, 0);
                    int id = listId;
                    q->tessellatedPolygon(o.points.data(), int(o.points.size()), &id);
                    // The current colour is the pen's again afterwards.
                    const POINT line[] = {{0, 3}, {159, 117}};
                    q->setColor(0, 255, 0, 255);
                    q->polyLine(line, 2);
                    glDisable(GL_POLYGON_STIPPLE);
                    q->setSpanFills(true);
                });
            };
            const std::vector<Rgba> stencil = draw(false, -1), spans = draw(true, -1);
            EXPECT_GT(drawnPixels(stencil), 50u) << v.name << ", " << o.name;
            EXPECT_EQ(0u, differingPixels(stencil, spans)) << v.name << ", " << o.name;
            // A list that is built is drawn through the stencil, in every view.
            EXPECT_EQ(0u, differingPixels(stencil, draw(true, 0))) << v.name << ", " << o.name << ", kept";
        }
    }
}

namespace {

// A dense series: `points` over the window's width, with noise, steps and flat stretches.
std::vector<POINT> series(int points, int width, int height, unsigned seed, int kind)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-height / 3, height / 3);
    std::vector<POINT> p;
    for (int i = 0; i < points; ++i) {
        const double t = double(i) / points;
        LONG y = LONG(height / 2 + (height / 4) * std::sin(12 * t));
        if (kind == 1)
            y += noise(random);                   // noise around a curve
        else if (kind == 2)
            y = (i / 97) % 2 ? height / 4 : 3 * height / 4; // steps
        else if (kind == 3)
            y = random() % 5 == 0 ? -4000 : y;    // spikes far off the window
        p.push_back({LONG(int64_t(i) * width / points) - 3, y});
    }
    return p;
}

// The series pulled into the window's inside: strips that need no clipping.
std::vector<POINT> inside(std::vector<POINT> points, int width, int height)
{
    for (POINT& p : points) {
        p.x = LONG(2 + int64_t(p.x + 3) * (width - 5) / (width + 6));
        p.y = std::clamp<LONG>(p.y, 2, height - 3);
    }
    return points;
}

} // namespace

TEST_F(FastPaths, DensePolylinesDrawTheirPixels)
{
    struct Case {
        const char* name;
        int points, kind;
        BYTE width;
        bool clipped, inWindow;
    } cases[] = {
        {"1000 points on a curve", 1000, 0, 1, false, true},
        {"10000 noisy points", 10000, 1, 1, false, true},
        {"100000 noisy points, 3-pixel pen", 100000, 1, 3, false, true},
        {"100000 noisy points, 5-pixel pen", 100000, 1, 5, false, true},
        {"steps, 2-pixel pen", 20000, 2, 2, false, true},
        {"noisy points across the window's edges", 10000, 1, 1, false, false},
        {"spikes beyond the window, 5-pixel pen", 30000, 3, 5, false, false},
        {"noisy points in a clip and a viewport of their own", 50000, 1, 4, true, false},
    };
    for (const Case& c : cases) {
        std::vector<POINT> points = series(c.points, 166, 120, unsigned(c.points + c.kind), c.kind);
        if (c.inWindow)
            points = inside(points, 160, 120);
        expectSamePicture(c.name, [&](CRendererOgl* q) {
            if (c.clipped)
                ownViewportAndClip(q);
            q->setPen(0, 200, 255, 255, c.width, 0);
            q->polyLine(points.data(), int(points.size()));
            q->setPen(255, 255, 0, 255, 1, 0);
            q->polyLine(points.data() + points.size() / 2, int(points.size() / 3));
        });
    }
}

TEST_F(FastPaths, DenseAreaFillsDrawTheirPixels)
{
    const BYTE top[4] = {255, 200, 0, 255}, bottom[4] = {0, 60, 255, 160};
    const BYTE bands[16] = {255, 0, 0, 255, 255, 120, 0, 200, 0, 255, 0, 255, 0, 120, 255, 200};
    struct Case {
        const char* name;
        int points, kind;
        bool gaps, clipped;
    } cases[] = {
        {"1000 points on a curve", 1000, 0, false, false},
        {"50000 noisy points crossing the base line", 50000, 1, false, false},
        {"steps with gaps", 20000, 2, true, false},
        {"spikes far beyond the window", 30000, 3, false, false},
        {"noisy points with gaps in a clip and a viewport of their own", 40000, 1, true, true},
    };
    for (const Case& c : cases) {
        std::vector<POINT> a = series(c.points, 166, 120, unsigned(c.points), c.kind);
        std::vector<POINT> b = series(c.points, 166, 120, unsigned(c.points + 1), c.kind);
        // The second line runs below the first on one half and above it on the other.
        for (size_t i = 0; i < b.size(); ++i)
            b[i].y += i < b.size() / 2 ? 25 : -25;
        for (size_t i = 0; c.gaps && i < a.size(); i += 1777) {
            a[i].y = -2147483647;
            b[(i * 7) % b.size()].y = -999999;
        }
        std::vector<POINT> bandA = a;
        for (POINT& p : bandA)
            p.y = p.y <= -2147483647 ? -999999 : p.y;
        const int base[4] = {0, 60, 150, 80};
        expectSamePicture(std::string(c.name) + ", gradient", [&](CRendererOgl* q) {
            if (c.clipped)
                ownViewportAndClip(q);
            q->gradientPolyLine(a.data(), int(a.size()), base, 20, 110, top, bottom);
        });
        expectSamePicture(std::string(c.name) + ", band", [&](CRendererOgl* q) {
            if (c.clipped)
                q->setViewport(20, 10, 120, 100, 20, 10, 120, 100);
            q->filledPolyLines(bandA.data(), int(bandA.size()), b.data(), int(b.size()), 110, 10, bands);
        });
    }
}

TEST_F(FastPaths, PolylinesEndingInAColumnThatTurnsBack)
{
    // The last column's path leaves its extreme and comes back to it: the way back draws the
    // extreme's pixel, which no later column does.
    struct Case {
        const char* name;
        std::vector<POINT> points;
    } cases[] = {
        {"back to the lowest point", {{10, 60}, {80, 5}, {80, 110}, {80, 40}, {80, 110}}},
        {"back to the highest point", {{10, 60}, {80, 110}, {80, 5}, {80, 40}, {80, 5}}},
        {"back to the start of the column", {{10, 60}, {80, 50}, {80, 100}, {80, 20}, {80, 50}}},
        {"one column only", {{80, 50}, {80, 100}, {80, 20}, {80, 90}, {80, 20}}},
    };
    for (const Case& c : cases) {
        for (BYTE width : {1, 2, 3}) {
            expectSamePicture(std::string(c.name) + ", pen " + std::to_string(width), [&](CRendererOgl* q) {
                q->setPen(255, 255, 255, 255, width, 0);
                q->polyLine(c.points.data(), int(c.points.size()));
            });
        }
    }
}

TEST_F(FastPaths, LineBatchesDrawTheirPixels)
{
    struct Case {
        const char* name;
        int points, kind;
        BYTE width;
        float xScale, yOffset; // x = column * xScale; y moved off the pixel grid by yOffset
        bool clipped, inWindow;
        // 0 none, 1 a pen change inside the batch, 2 a polyline inside it, 3 opaque shapes
        // drawn over the batch right after it closes
        int interruption;
    } cases[] = {
        {"1000 points on a curve", 1000, 0, 1, 1.0f, 0.0f, false, true, 0},
        {"10000 noisy points", 10000, 1, 1, 1.0f, 0.0f, false, true, 0},
        {"100000 noisy points, 3-pixel pen", 100000, 1, 3, 1.0f, 0.0f, false, true, 0},
        {"30000 noisy points, 5-pixel pen", 30000, 1, 5, 1.0f, 0.0f, false, true, 0},
        {"noisy points off the pixel grid", 30000, 1, 1, 0.5f, 0.3f, false, true, 0},
        {"steps, 2-pixel pen", 20000, 2, 2, 1.0f, 0.0f, false, true, 0},
        {"spikes beyond the window, 1-pixel pen", 30000, 3, 1, 1.0f, 0.0f, false, false, 0},
        {"spikes beyond the window, 4-pixel pen", 30000, 3, 4, 1.0f, 0.0f, false, false, 0},
        {"noisy points in a clip and a viewport of their own", 50000, 1, 4, 1.0f, 0.0f, true, false, 0},
        {"a pen change inside the batch", 20000, 1, 1, 1.0f, 0.0f, false, true, 1},
        {"a polyline inside the batch", 20000, 1, 2, 1.0f, 0.0f, false, true, 2},
        {"opaque shapes over the closed batch", 20000, 1, 2, 1.0f, 0.0f, false, true, 3},
    };
    for (const Case& c : cases) {
        std::vector<POINT> points = series(c.points, 166, 120, unsigned(c.points * 3 + c.kind), c.kind);
        if (c.inWindow)
            points = inside(points, 160, 120);
        auto at = [&](size_t i) {
            return std::pair<float, float>(float(points[i].x) * c.xScale, float(points[i].y) + c.yOffset);
        };
        expectSamePicture(c.name, [&](CRendererOgl* q) {
            if (c.clipped)
                ownViewportAndClip(q);
            q->setPen(0, 200, 255, 255, c.width, 0);
            q->moveTo(at(0).first, at(0).second, RAL_LINE_STRIP);
            for (size_t i = 1; i < points.size(); ++i) {
                q->lineTo(at(i).first, at(i).second, false);
                if (i == points.size() / 2 && c.interruption == 1)
                    q->setPen(255, 255, 0, 255, 1, 0);
                if (i == points.size() / 2 && c.interruption == 2)
                    q->polyLine(points.data(), int(points.size() / 3));
            }
            q->finalizeLineTos();
            if (c.interruption == 3) {
                q->setFillColor(90, 40, 0, 255);
                q->rectangle(30, 30, 100, 80, true, 0.0f);
                q->rectangle(60, 10, 140, 100, true, 5.0f);
            }
            // A second batch, ended by its last lineTo, and one of separate segments.
            q->setPen(255, 0, 255, 255, 1, 0);
            q->moveTo(at(points.size() / 4).first, at(points.size() / 4).second + 10, RAL_LINE_STRIP);
            for (size_t i = points.size() / 4 + 1; i < points.size() / 2; ++i)
                q->lineTo(at(i).first, at(i).second + 10, i + 1 == points.size() / 2);
            q->moveTo(at(0).first, at(0).second - 10, RAL_LINES);
            for (size_t i = 1; i < points.size() / 8; ++i)
                q->lineTo(at(i).first, at(i).second - 10, false);
            q->finalizeLineTos();
        });
    }
}

namespace {

// A cubic Bézier curve's four points.
struct Curve {
    float p[8];
};

} // namespace

TEST_F(FastPaths, BezierCurvesDrawTheirPixels)
{
    // `cuts`: the curve's strip has runs of points on one vertical line, which the faster calls
    // cut down (checked below, so that the table keeps exercising the cut).
    struct Case {
        const char* name;
        std::vector<Curve> curves;
        bool cuts, inWindow = true;
    } cases[] = {
        {"S-curve", {{{10, 100, 60, -20, 100, 140, 150, 20}}}, false},
        {"loop", {{{20, 70, 170, 0, -10, 0, 140, 70}}}, false},
        {"cusp", {{{30, 100, 130, 15, 30, 15, 130, 100}}}, false},
        {"vertical tangents, turning back in x", {{{40, 10, 140, 10, 140, 110, 40, 110}}}, false},
        {"turning back in x twice", {{{10, 60, 210, 10, -50, 110, 150, 60}}}, false},
        {"steep, nearly vertical", {{{70.25f, 5, 75, 60, 66, 80, 71, 115}}, {{90, 115, 90.5f, 10, 91, 100, 91.5f, 5}}}, false},
        {"vertical on a whole x", {{{80, 10, 80, 40, 80, 70, 80, 110}}, {{20, 110, 20, 20, 20, 100, 20, 5}}}, true},
        {"vertical on half a pixel, turning back in y", {{{40.5f, 20, 40.5f, 140, 40.5f, -30, 40.5f, 100}}}, true},
        {"repeated points", {{{30, 30, 30, 30, 30, 30, 30, 90}}, {{50, 90, 50, 90, 120, 20, 120, 20}}}, true},
        {"small and closed curves among others",
         {{{50, 50, 51, 52, 52, 50, 52, 51}},
          {{80, 60, 160, -40, 0, -40, 81, 60}},
          {{70, 70, 70, 70, 70, 70, 70, 70}},
          {{10, 100, 60, -20, 100, 140, 150, 20}}},
         false},
        {"across the window's edges", {{{100, -50, 100, 20, 100, 100, 100, 200}}, {{-40, 20, 60, -30, 120, 200, 200, 90}}}, true, false},
    };
    struct Pen {
        const char* name;
        BYTE alpha, width, style;
        bool smoothed, clipped, shapesAround;
    } pens[] = {
        {"1-pixel pen", 255, 1, 0, false, false, false},
        {"3-pixel pen", 255, 3, 0, false, false, false},
        {"2-pixel pen in a clip and a viewport of their own", 255, 2, 0, false, true, false},
        {"2-pixel pen between waiting shapes", 255, 2, 0, false, false, true},
        {"half transparent pen", 140, 2, 0, false, false, false},
        {"smoothed pen", 255, 1, 0, true, false, false},
        {"dashed pen", 255, 1, 2, false, false, false},
    };
    for (const Case& c : cases) {
        bool cut = false;
        for (const Curve& k : c.curves) {
            std::vector<kelgeom::PointF> strip;
            kelgeom::bezierStrip(k.p[0], k.p[1], k.p[2], k.p[3], k.p[4], k.p[5], k.p[6], k.p[7], strip);
            cut = kelgeom::reduceColumns(strip) || cut;
        }
        EXPECT_EQ(cut, c.cuts) << c.name;
        for (const Pen& pen : pens) {
            // A stippled strip that starts outside the view goes on, in llvmpipe, with the
            // pattern where an earlier strip left it: the same frame drawn twice differs.
            if (pen.style != 0 && !c.inWindow)
                continue;
            expectSamePicture(std::string(c.name) + ", " + pen.name, [&](CRendererOgl* q) {
                if (pen.clipped)
                    ownViewportAndClip(q);
                if (pen.smoothed)
                    q->setProperty(0, 1);
                q->setFillColor(90, 40, 0, 255);
                if (pen.shapesAround)
                    q->rectangle(30, 30, 100, 80, true, 0.0f);
                q->setPen(0, 200, 255, pen.alpha, pen.width, pen.style);
                for (const Curve& k : c.curves)
                    q->bezier(k.p[0], k.p[1], k.p[2], k.p[3], k.p[4], k.p[5], k.p[6], k.p[7]);
                if (pen.shapesAround)
                    q->rectangle(60, 10, 140, 100, true, 5.0f);
                // The same curves again in another colour, half a pixel across.
                q->setPen(255, 255, 0, pen.alpha, 1, pen.style);
                for (const Curve& k : c.curves)
                    q->bezier(k.p[0] + 0.5f, k.p[1] + 7, k.p[2] + 0.5f, k.p[3] + 7, k.p[4] + 0.5f, k.p[5] + 7,
                              k.p[6] + 0.5f, k.p[7] + 7);
                if (pen.smoothed)
                    q->setProperty(0, 0);
            });
        }
    }
}

TEST_F(FastPaths, BezierCurvesInFeedbackModeGiveEveryVertex)
{
    // A vertical curve, which the faster calls would cut down to its turning points: feedback
    // mode reports the designed strip, one segment per pixel of end-point distance.
    r.renderer()->setDesignedCallSequence(false);
    const std::vector<FeedbackPrimitive> drawn = r.feedback([&] {
        r.renderer()->setPen(255, 255, 255, 255, 1, 0);
        r.renderer()->bezier(80, 10, 80, 40, 80, 70, 80, 110);
    });
    ASSERT_EQ(100u, drawn.size());
    for (const FeedbackPrimitive& segment : drawn)
        EXPECT_EQ(FeedbackPrimitive::Line, segment.kind);
}

namespace {

// Shapes of every size the rectangle operations tell apart, at random places.
struct Shape {
    float x, y, x2, y2, radius;
    bool filled;
    BYTE pen[4], fill[4], width;
};

std::vector<Shape> shapes(int count, unsigned seed, int width, int height)
{
    std::mt19937 random(seed);
    auto uniform = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    std::vector<Shape> out;
    for (int i = 0; i < count; ++i) {
        Shape s;
        s.x = float(uniform(-20, width));
        s.y = float(uniform(-20, height));
        const int size = uniform(0, 3);
        const float w = float(size == 0 ? uniform(1, 15) : uniform(16, 60));
        const float h = float(size == 1 ? uniform(1, 15) : uniform(16, 50));
        // Some are given right to left or bottom to top, some at fractions of a pixel.
        s.x2 = uniform(0, 4) == 0 ? s.x - w : s.x + w;
        s.y2 = uniform(0, 4) == 0 ? s.y - h : s.y + h;
        if (uniform(0, 3) == 0) {
            s.x += 0.25f;
            s.y2 += 0.5f;
        }
        const int radii[] = {0, 2, 3, 4, 9, 40};
        s.radius = float(radii[uniform(0, 5)]);
        s.filled = uniform(0, 3) != 0;
        for (int k = 0; k < 4; ++k) {
            s.pen[k] = BYTE(uniform(0, 255));
            s.fill[k] = BYTE(uniform(0, 255));
        }
        // Opaque mostly, half transparent now and then: a pixel drawn twice would show.
        s.pen[3] = uniform(0, 3) == 0 ? 140 : 255;
        s.fill[3] = uniform(0, 3) == 0 ? 100 : 255;
        s.width = BYTE(uniform(1, 5));
        out.push_back(s);
    }
    return out;
}

} // namespace

TEST_F(FastPaths, RectanglesAndPolygonsDrawTheirPixels)
{
    const std::vector<Shape> many = shapes(1500, 11, 160, 120);
    struct Case {
        const char* name;
        int shapes;
        bool clipped, colorsPerShape;
        int operation; // 0 rectangle, 1 filledRectangle, 2 polygon, 3 polyPolygon
    } cases[] = {
        {"rectangles of one pen and fill", 1500, false, false, 0},
        {"rectangles of their own colours and pens", 1500, false, true, 0},
        {"rectangles in a clip and a viewport of their own", 800, true, true, 0},
        {"filled rectangles", 1500, false, true, 1},
        {"polygons", 800, false, true, 2},
        {"polygon sets", 800, true, true, 3},
    };
    for (const Case& c : cases) {
        expectSamePicture(c.name, [&](CRendererOgl* q) {
            if (c.clipped)
                ownViewportAndClip(q);
            q->setPen(255, 255, 255, 255, 2, 0);
            q->setFillColor(0, 128, 255, 255);
            std::vector<POINT> set;
            std::vector<int> counts;
            for (int i = 0; i < c.shapes; ++i) {
                const Shape& s = many[size_t(i)];
                if (c.colorsPerShape) {
                    q->setPen(s.pen[0], s.pen[1], s.pen[2], s.pen[3], s.width, 0);
                    q->setFillColor(s.fill[0], s.fill[1], s.fill[2], s.fill[3]);
                }
                // A convex hexagon in the shape's box.
                const LONG x = LONG(s.x), y = LONG(s.y), x2 = LONG(s.x2), y2 = LONG(s.y2);
                const std::vector<POINT> hexagon = {{x, (y + y2) / 2}, {(3 * x + x2) / 4, y},  {(x + 3 * x2) / 4, y},
                                                    {x2, (y + y2) / 2}, {(x + 3 * x2) / 4, y2}, {(3 * x + x2) / 4, y2}};
                switch (c.operation) {
                case 0:
                    q->rectangle(s.x, s.y, s.x2, s.y2, s.filled, s.radius);
                    break;
                case 1:
                    q->filledRectangle(s.x, s.y, s.x2, s.y2);
                    break;
                case 2:
                    q->polygon(hexagon.data(), int(hexagon.size()), s.filled, false);
                    break;
                default:
                    set.insert(set.end(), hexagon.begin(), hexagon.end());
                    counts.push_back(int(hexagon.size()));
                    if (counts.size() == 5) {
                        q->polyPolygon(set.data(), counts.data(), int(counts.size()));
                        set.clear();
                        counts.clear();
                    }
                }
            }
            // The pen colour is current again after the last shape.
            const POINT line[] = {{0, 3}, {159, 117}};
            q->polyLine(line, 2);
        });
    }
}

namespace {

// A label drawn by the text table below: position, string, alignment, colour, background.
struct Label {
    float x, y;
    const char* text;
    unsigned align;
    BYTE r, g, b, a;
    bool opaque;
};

} // namespace

TEST_F(FastPaths, TextDrawsAsEachLabelOnItsOwn)
{
    // Labels of the texture kinds wait in a batch and draw together, upright, turned (their
    // quads turned as the designed calls' matrix turns them) or in a column, and display-list
    // labels join them as quads of their bitmaps; the picture must be that of drawing each label
    // at once: same pixels for every kind, size, alignment, turn, colour and clip (bitmaps reach
    // past the viewport), and in order with the drawing between them.
    // Where the probe switched text batches off, both ways make the same calls; but softpipe
    // keeps what it blended finer than the framebuffer until a texture changes, so a label drawn
    // with glyphs stored just before it differs from one whose glyphs were there: the case is
    // drawn once before.
    warmUp = (fastPathsOff() & kelgl::kFastTextBatch) != 0;
    struct Font {
        int id, hint, height, escapement;
    } fonts[] = {
        {10, 0, 13, 0}, {11, 0, 30, 0}, {12, 6, 13, 0}, {13, 6, 30, 0}, {14, 0, 13, 900}, {15, 6, 16, 900},
        {16, 2, 13, 0}, {17, 2, 30, 0}, {18, 2, 14, 900}, {22, 0, 13, 450}, {23, 6, 16, 450}, {24, 6, 30, 900},
        {25, 0, 13, 2700}, {26, 6, 13, 2700},
    };
    for (const Font& font : fonts) {
        LOGFONTA desc = {};
        desc.lfHeight = font.height;
        desc.lfWeight = 400;
        desc.lfEscapement = font.escapement;
        strcpy(desc.lfFaceName, "Arial");
        ASSERT_EQ(0, r.renderer()->cacheFont(font.id, &desc));
    }
    const std::vector<Label> labels = {
        {4, 20, "Axis 0-100", 24, 255, 255, 255, 255, false},
        {80, 20, "centred", 6 | 24, 255, 200, 0, 255, false},
        {156, 40, "right", 2 | 24, 0, 255, 120, 255, false},
        {10.3f, 60.7f, "fraction", 0, 120, 160, 255, 255, false},
        {60, 118, "bottom", 8, 255, 80, 80, 255, false},
        {-12, 80, "off the left edge", 24, 255, 255, 0, 255, false},
        {120, 100, "off the right edge", 24, 0, 255, 255, 160, false},
        {30, 7, "top edge", 24, 255, 0, 255, 255, false},
        {40, 50, "overlapped", 24, 255, 255, 255, 128, false},
        {44, 54, "overlapped", 24, 0, 128, 255, 200, true},
        {2, 110, "AVAWAY ffi Tj //", 24, 255, 255, 255, 255, false},
        {4, 35, "two\nlines", 24, 200, 255, 200, 255, false},
    };
    auto drawLabels = [&](CRendererOgl* q, int id, const std::vector<Label>& which) {
        q->activateFont(id, 0);
        for (const Label& l : which) {
            q->setTextColor(l.r, l.g, l.b, l.a);
            q->setBackColor(40, 40, 90, 255);
            q->text(l.x, l.y, l.text, -1, !l.opaque, l.align);
        }
    };
    for (const Font& font : fonts) {
        const std::string kind = "font " + std::to_string(font.id) + " (hint " + std::to_string(font.hint) +
                                 ", " + std::to_string(font.height) + " px, escapement " +
                                 std::to_string(font.escapement) + ")";
        // activateFont takes the hint of the ID's first activation.
        r.renderer()->activateFont(font.id, font.hint);
        expectSamePicture(kind + ": labels", [&](CRendererOgl* q) { drawLabels(q, font.id, labels); });
        expectSamePicture(kind + ": wide labels", [&](CRendererOgl* q) {
            q->activateFont(font.id, 0);
            q->setTextColor(255, 255, 255, 255);
            q->text(3.0f, 30.0f, u"w\u00e9de \u00c5ngstr\u00f6m", -1, true, 24);
            q->text(20.0f, 70.0f, u"x\u00b2 + y\u00b2", -1, true, 24);
        });
        expectSamePicture(kind + ": in a viewport and a clip of their own", [&](CRendererOgl* q) {
            q->setViewport(20, 10, 120, 100, 20, 10, 120, 100);
            const RECT clip = {30, 20, 110, 90};
            q->setClipRect(&clip);
            drawLabels(q, font.id, labels);
            q->resetClipRect();
            q->setTextColor(255, 255, 255, 255);
            q->text(0, 60, "after the clip", -1, true, 24);
        });
        expectSamePicture(kind + ": with drawing between the labels", [&](CRendererOgl* q) {
            drawLabels(q, font.id, {labels.begin(), labels.begin() + 4});
            q->setFillColor(200, 0, 0, 180);
            q->setColor(0, 0, 0, 0);
            q->rectangle(20, 10, 120, 45, true, 0);
            q->setPen(0, 255, 0, 255, 1, 0);
            const POINT line[] = {{0, 15}, {160, 25}, {0, 35}};
            q->polyLine(line, 3);
            drawLabels(q, font.id, {labels.begin() + 4, labels.end()});
            q->setFillColor(0, 0, 255, 100);
            q->rectangle(60, 40, 150, 110, true, 0);
        });
        // Each label brings glyphs the font has not drawn yet, while the labels before it wait.
        expectSamePicture(kind + ": every character, a few new ones a label", [&](CRendererOgl* q) {
            q->activateFont(font.id, 0);
            q->setTextColor(255, 255, 255, 255);
            std::string all;
            for (int c = 33; c < 256; ++c)
                all += static_cast<char>(c);
            for (size_t i = 0; i < all.size(); i += 12)
                q->text(float(2 + (i / 12) % 4 * 38), float(14 + (i / 48) * 22), all.substr(i, 12).c_str(), -1, true,
                        24);
        });
        // Columns wait with the labels where they stand on whole pixels; between pixels, or
        // opaque, they draw as designed, after what waits.
        expectSamePicture(kind + ": vertical", [&](CRendererOgl* q) {
            q->activateFont(font.id, 0);
            q->setTextColor(255, 255, 255, 255);
            q->text(70, 20, "abc", -1, true, 0x40);
            q->text(20, 20, "label", -1, true, 24);
            q->setTextColor(255, 160, 0, 200);
            q->text(90, 16, "Wi", -1, true, 0x40);
            q->text(110.5f, 20.25f, "mid", -1, true, 0x40);
            q->setBackColor(40, 40, 90, 255);
            q->text(130, 30, "op", -1, false, 0x40);
            q->text(30, 60, "after", -1, true, 24);
            q->text(150, 20, u"\u00e9\u00c5x", -1, true, 0x40);
        });
    }
    expectSamePicture("two fonts of both texture kinds in turn", [&](CRendererOgl* q) {
        for (int i = 0; i < 6; ++i) {
            const int id = (i % 2 == 0 ? 10 : 12) + (i / 2) % 2;
            drawLabels(q, id, {labels[size_t(i)], labels[size_t(i + 3)]});
        }
    });
    expectSamePicture("texture labels between display-list labels", [&](CRendererOgl* q) {
        LOGFONTA desc = {};
        desc.lfHeight = 14;
        desc.lfWeight = 400;
        strcpy(desc.lfFaceName, "Arial");
        q->cacheFont(20, &desc);
        q->activateFont(20, 2);
        drawLabels(q, 20, {labels[0], labels[1]});
        drawLabels(q, 10, {labels[2], labels[3]});
        drawLabels(q, 20, {labels[4], labels[5]});
        drawLabels(q, 12, {labels[6], labels[7]});
        q->deleteFont(20);
    });
}

namespace {

// The texture names alive in the current context.
int liveTextures()
{
    GLuint probe = 0;
    glGenTextures(1, &probe);
    int live = 0;
    for (GLuint name = 1; name < probe; ++name)
        live += glIsTexture(name) ? 1 : 0;
    glDeleteTextures(1, &probe);
    return live;
}

} // namespace

TEST_F(FastPaths, LabelPagesFullOfLabelsThatNeverComeBackAreEmptiedForTheOnesThatDo)
{
    // A font's label pages fill up with labels drawn once (a scrolling axis); a set of labels
    // that then comes back frame after frame must get pages again, drawn as one quad each with
    // the pixels of their glyphs, while labels that never return keep coming. A steady set is
    // composed once, and emptied pages are written over, not made again.
    if ((fastPathsOff() & kelgl::kFastTextBatch) != 0)
        GTEST_SKIP() << "text batches, whose label pages these are, are off on this driver";
    using Counts = KelLabelPages::Counts;
    const auto since = [](const Counts& before) {
        const Counts now = KelLabelPages::counts();
        return Counts{now.composed - before.composed, now.drawn - before.drawn, now.emptied - before.emptied};
    };
    int serial = 0;
    const auto neverAgain = [&serial](int count) {
        std::vector<std::string> texts;
        for (int i = 0; i < count; ++i)
            texts.push_back("n" + std::to_string(100000 + serial++));
        return texts;
    };
    std::vector<std::string> fixed;
    for (int i = 0; i < 12; ++i)
        fixed.push_back("n" + std::to_string(900000 + i * 7));
    const auto drawn = [](int id, const std::vector<std::string>& texts) {
        return [id, &texts](CRendererOgl* q) {
            q->activateFont(id, 0);
            q->setTextColor(255, 255, 255, 255);
            for (size_t i = 0; i < texts.size(); ++i)
                q->text(float(2 + (i * 13) % 60), float(24 + (i * 7) % 90), texts[i].c_str(), -1, true, 24);
        };
    };
    for (const int hint : {0, 2, 6}) {
        const std::string kind = "hint " + std::to_string(hint);
        const int live = liveTextures();
        const int id = 40 + hint;
        LOGFONTA desc = {};
        desc.lfHeight = 30;
        desc.lfWeight = 400;
        strcpy(desc.lfFaceName, "Arial");
        ASSERT_EQ(0, r.renderer()->cacheFont(id, &desc));
        r.renderer()->activateFont(id, hint);

        // Frames of labels never drawn again, until the pages have no room for them.
        const auto fill = [&] {
            for (int frame = 0; frame < 40; ++frame) {
                const Counts before = KelLabelPages::counts();
                const std::vector<std::string> once = neverAgain(1000);
                r.frame(false, drawn(id, once));
                if (since(before).composed < once.size())
                    return true;
            }
            return false;
        };
        ASSERT_TRUE(fill()) << kind;
        const int filled = liveTextures();
        const Counts atFull = KelLabelPages::counts();
        for (int frame = 0; frame < 3; ++frame)
            r.frame(false, drawn(id, neverAgain(1000)));
        EXPECT_EQ(0u, since(atFull).emptied) << kind << ": labels that never come back empty no pages";
        // Past the pages' room each label is composed into the stream for the frame it is drawn
        // in, more of them than the stream holds at once.
        expectSamePicture(kind + ": labels that find no room", drawn(id, neverAgain(1000)));

        // The fixed set comes back in every frame, among new labels: found missing twice, it
        // empties the pages once, and is drawn from them from then on.
        const Counts beforeFixed = KelLabelPages::counts();
        Counts last;
        for (int frame = 0; frame < 8; ++frame) {
            std::vector<std::string> texts = fixed;
            const std::vector<std::string> once = neverAgain(frame < 4 ? 1000 : 10);
            texts.insert(texts.end(), once.begin(), once.end());
            const Counts before = KelLabelPages::counts();
            r.frame(false, drawn(id, texts));
            last = since(before);
        }
        EXPECT_EQ(1u, since(beforeFixed).emptied) << kind;
        EXPECT_EQ(fixed.size(), last.drawn) << kind << ": the fixed set is drawn from label pages again";
        expectSamePicture(kind + ": labels of pages written over", drawn(id, fixed));
        EXPECT_EQ(filled, liveTextures()) << kind << ": emptied pages are reused";

        // Full again, another set takes the fixed one's place: emptied again, written over again.
        ASSERT_TRUE(fill()) << kind;
        std::vector<std::string> other = fixed;
        for (std::string& text : other)
            text[1] = '8';
        const Counts beforeOther = KelLabelPages::counts();
        for (int frame = 0; frame < 6; ++frame) {
            std::vector<std::string> texts = other;
            const std::vector<std::string> once = neverAgain(10);
            texts.insert(texts.end(), once.begin(), once.end());
            const Counts before = KelLabelPages::counts();
            r.frame(false, drawn(id, texts));
            last = since(before);
        }
        EXPECT_EQ(1u, since(beforeOther).emptied) << kind;
        EXPECT_EQ(other.size(), last.drawn) << kind;
        expectSamePicture(kind + ": another set of pages written over", drawn(id, other));
        EXPECT_EQ(filled, liveTextures()) << kind;
        r.renderer()->deleteFont(id);
        EXPECT_EQ(live, liveTextures()) << kind << ": no texture left behind";

        // A steady set in a fresh font: composed in its first frame, then only drawn.
        ASSERT_EQ(0, r.renderer()->cacheFont(id, &desc));
        r.renderer()->activateFont(id, hint);
        const Counts first = KelLabelPages::counts();
        r.frame(false, drawn(id, fixed));
        EXPECT_EQ(fixed.size(), since(first).composed) << kind;
        const Counts steady = KelLabelPages::counts();
        for (int frame = 0; frame < 5; ++frame)
            r.frame(false, drawn(id, fixed));
        EXPECT_EQ(0u, since(steady).composed) << kind << ": a steady set is composed once";
        EXPECT_EQ(0u, since(steady).emptied) << kind;
        EXPECT_EQ(5 * fixed.size(), since(steady).drawn) << kind;
        r.renderer()->deleteFont(id);

        // More labels in one frame than a font remembers: the ones past the limit go through
        // the stream, the picture still that of each label on its own.
        LOGFONTA small = desc;
        small.lfHeight = 8;
        ASSERT_EQ(0, r.renderer()->cacheFont(id, &small));
        r.renderer()->activateFont(id, hint);
        std::vector<std::string> many;
        const std::string symbols = "abcdefghijkmnopqrstuvwxyz0123456789ABCDEFGHJKLMNPQRSTUVWXYZ";
        for (size_t i = 0; many.size() < KelLabelPages::kMaxLabels + 2000; ++i)
            many.push_back(std::string{symbols[i % symbols.size()], symbols[i / symbols.size() % symbols.size()],
                                       symbols[i / symbols.size() / symbols.size() % symbols.size()]});
        const Counts beforeMany = KelLabelPages::counts();
        expectSamePicture(kind + ": more labels than a font remembers", drawn(id, many));
        EXPECT_LE(since(beforeMany).composed, KelLabelPages::kMaxLabels) << kind;
        r.renderer()->deleteFont(id);
        EXPECT_EQ(live, liveTextures()) << kind << ": no texture left behind";
    }
}

TEST_F(FastPaths, WaitingDrawingDrawsInItsOwnContext)
{
    // Another renderer draws a whole frame while this one's drawing waits: labels, opaque shapes
    // and a closed moveTo strip still land in this renderer's picture, as drawn at once.
    CoreRenderer other(120, 90);
    ASSERT_TRUE(other.ready());
    LOGFONTA desc = {};
    desc.lfHeight = 13;
    desc.lfWeight = 400;
    strcpy(desc.lfFaceName, "Arial");
    const auto otherFrame = [&](int id, int hint) {
        const std::vector<Rgba> theirs = other.frame(false, [&](CRendererOgl* o) {
            o->activateFont(id, hint);
            o->setTextColor(0, 255, 255, 255);
            o->text(5, 20, "other", -1, true, 24);
        });
        EXPECT_GT(drawnPixels(theirs), 20u);
    };
    for (const int hint : {0, 2, 6}) {
        const int id = 30 + hint;
        LOGFONTA copy = desc;
        ASSERT_EQ(0, r.renderer()->cacheFont(id, &copy));
        copy = desc;
        ASSERT_EQ(0, other.renderer()->cacheFont(id, &copy));
    }
    struct Case {
        const char* name;
        int hint; // the font the other renderer draws in
        std::function<void(CRendererOgl*)> wait;
    };
    const Case cases[] = {
        {"labels, hint 0", 0, [](CRendererOgl* q) {
             q->activateFont(30, 0);
             q->setTextColor(255, 255, 0, 255);
             q->text(10, 30, "waiting", -1, true, 24);
             q->text(30, 60, "labels", -1, true, 24);
         }},
        {"labels, hint 2", 2, [](CRendererOgl* q) {
             q->activateFont(32, 2);
             q->setTextColor(255, 255, 0, 255);
             q->text(10, 30, "waiting", -1, true, 24);
             q->text(30, 60, "labels", -1, true, 24);
         }},
        {"labels, hint 6", 6, [](CRendererOgl* q) {
             q->activateFont(36, 6);
             q->setTextColor(255, 255, 0, 255);
             q->text(10, 30, "waiting", -1, true, 24);
             q->text(30, 60, "labels", -1, true, 24);
         }},
        {"opaque shapes", 0, [](CRendererOgl* q) {
             q->setPen(255, 0, 0, 255, 2, 0);
             q->setFillColor(0, 0, 255, 255);
             q->rectangle(10, 10, 60, 50, true, 0.0f);
             q->rectangle(40, 30, 120, 90, true, 6.0f);
         }},
        {"a closed strip", 0, [](CRendererOgl* q) {
             q->setPen(0, 255, 0, 255, 1, 0);
             q->moveTo(5.0f, 100.0f, RAL_LINE_STRIP);
             for (int i = 1; i < 60; ++i)
                 q->lineTo(5.0f + 2.5f * float(i), 100.0f - float((i * 7) % 40), i == 59);
         }},
    };
    for (const Case& c : cases) {
        expectSamePicture(c.name, [&](CRendererOgl* q) {
            c.wait(q);
            otherFrame(30 + c.hint, c.hint);
        });
    }
}

TEST_F(FastPaths, TheHostsOwnViewBetweenFramesIsTheOneTheFastPathsSee)
{
    // The host draws with the context between frames and leaves a viewport and scissor box of
    // its own, which the next frame keeps when it sets none. What the renderer knew of the view
    // from the frame before no longer holds.
    const std::vector<POINT> star = {{20, 20}, {140, 60}, {30, 100}, {80, 10}, {120, 110}};
    const std::vector<Shape> many = shapes(200, 3, 160, 120);
    auto draw = [&](bool designed) {
        r.frame(designed, [&](CRendererOgl* q) {
            int id = -1;
            q->tessellatedPolygon(star.data(), int(star.size()), &id);
            q->rectangle(5, 5, 50, 50, true, 0);
        });
        // The frame's clear stays in the host's box: the host clears the rest itself.
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glViewport(0, 0, 80, 60);
        glScissor(10, 10, 50, 40);
        InvalidateRect(r.window(), nullptr, FALSE);
        CRendererOgl* q = r.renderer();
        EXPECT_EQ(0, q->beginRendering(0));
        q->setFillColor(255, 40, 0, 255);
        q->setColor(0, 0, 0, 255);
        int id = -1;
        q->tessellatedPolygon(star.data(), int(star.size()), &id);
        for (const Shape& s : many) {
            q->setPen(s.pen[0], s.pen[1], s.pen[2], 255, s.width, 0);
            q->setFillColor(s.fill[0], s.fill[1], s.fill[2], 255);
            q->rectangle(s.x, s.y, s.x2, s.y2, true, 0);
        }
        r.endFrame();
        return r.pixels();
    };
    const std::vector<Rgba> designed = draw(true), fast = draw(false);
    EXPECT_GT(drawnPixels(designed), 50u);
    EXPECT_EQ(0u, differingPixels(designed, fast));
}

TEST_F(FastPaths, ShapesWaitingTogetherLeaveTheDepthBufferClear)
{
    // Opaque shapes wait and draw together, each at a depth of its own; once drawn, the depth
    // buffer holds its clear value again, as 2D drawing never writes it.
    const std::vector<Shape> many = shapes(400, 5, 160, 120);
    std::vector<float> depth;
    expectSamePicture("opaque shapes, then a polyline", [&](CRendererOgl* q) {
        for (const Shape& s : many) {
            q->setPen(s.pen[0], s.pen[1], s.pen[2], 255, s.width, 0);
            q->setFillColor(s.fill[0], s.fill[1], s.fill[2], 255);
            q->rectangle(s.x, s.y, s.x2, s.y2, true, s.radius);
        }
        const POINT line[] = {{0, 60}, {159, 60}};
        q->polyLine(line, 2);
        depth.assign(size_t(160) * 120, 0.0f);
        glReadPixels(0, 0, 160, 120, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        for (size_t i = 0; i < depth.size(); ++i)
            ASSERT_EQ(1.0f, depth[i]) << "pixel " << i % 160 << ", " << i / 160;
    });
}

TEST_F(FastPaths, DisplayListLabelsLandOnTheDriversPixelsAtRoundingEdges)
{
    // Display-list labels take their raster position from the CPU, not from the driver, and
    // glBitmap floors it: positions a hair either side of a pixel edge, in matrices whose float
    // steps round (odd viewports, a scaled and moved model-view), must still give the lists'
    // pixels, and leave the raster position where the lists leave it.
    LOGFONTA desc = {};
    desc.lfHeight = 13;
    desc.lfWeight = 400;
    strcpy(desc.lfFaceName, "Arial");
    ASSERT_EQ(0, r.renderer()->cacheFont(40, &desc));
    r.renderer()->activateFont(40, 2);
    const float fractions[] = {0.0f, 0.4999f, 0.5f, 0.5001f, 0.9999f, 0.0001f, 0.99995f, 0.00005f, 0.25f};
    std::vector<std::pair<float, float>> places;
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j)
            places.push_back({float(1 + 17 * i) + fractions[j], float(11 + 12 * j) + fractions[(i + j) % 9]});
    // At the viewport's edges, partly and wholly outside it.
    for (const auto& p : std::vector<std::pair<float, float>>{{0.0f, 60.0f},
                                                              {0.0001f, 119.9999f},
                                                              {140.4999f, 0.0001f},
                                                              {155.0f, 30.5f},
                                                              {159.9999f, 80.0f},
                                                              {60.0f, 130.0f},
                                                              {400.0f, 50.0f},
                                                              {30.0f, 4000.0f},
                                                              {20.5f, 40.9999f}})
        places.push_back(p);
    struct Setup {
        const char* name;
        int viewport[4];
        float translate[2], scale[2];
    } setups[] = {
        {"whole window", {0, 0, 160, 120}, {0, 0}, {1, 1}},
        {"offset odd viewport", {13, 7, 131, 97}, {0, 0}, {1, 1}},
        {"scaled, moved model-view", {0, 0, 160, 120}, {-3.25f, 2.4999f}, {1.37f, 0.8125f}},
        {"scaled model-view in an offset viewport", {9, 21, 147, 83}, {0.5f, -0.0001f}, {0.6f, 1.1f}},
        {"mirrored model-view", {0, 0, 160, 120}, {159.5f, 0.0f}, {-1.0f, 1.0f}},
    };
    for (const Setup& s : setups) {
        std::vector<std::vector<GLfloat>> after;
        expectSamePicture(std::string("display-list labels, ") + s.name, [&](CRendererOgl* q) {
            q->setViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3], s.viewport[0], s.viewport[1],
                           s.viewport[2], s.viewport[3]);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glTranslatef(s.translate[0], s.translate[1], 0.0f);
            glScalef(s.scale[0], s.scale[1], 1.0f);
            q->activateFont(40, 0);
            int n = 0;
            for (const auto& [x, y] : places) {
                q->setTextColor(255, BYTE(80 + n % 3 * 80), BYTE(255 - n % 5 * 40), 255);
                q->text(x, y, n % 2 == 0 ? "Tj|1" : "iW.l", -1, true, 24);
                ++n;
            }
            // Drawing what waits; the raster position is then the lists'.
            q->resetClipRect();
            std::vector<GLfloat> raster(5, 0.0f);
            glGetFloatv(GL_CURRENT_RASTER_POSITION, raster.data());
            GLint valid = GL_FALSE;
            glGetIntegerv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
            raster[4] = GLfloat(valid);
            after.push_back(raster);
            glLoadIdentity();
        });
        ASSERT_EQ(2u, after.size()) << s.name;
        EXPECT_EQ(after[0], after[1]) << s.name;
    }
    r.renderer()->deleteFont(40);
}

TEST_F(FastPaths, ProbeSwitchesOffWhatTheDriverDrawsOtherwise)
{
    // The families the tables above find differing on softpipe, and none on llvmpipe, whose
    // rounding the fast paths were made for. The driver is asked at the first use of a family,
    // in the frame, and leaves nothing behind: not in the picture, not in GL's bindings and
    // names, and one trace record naming what is off, where anything is.
    const auto polyline = [](CRendererOgl* q) {
        const POINT line[] = {{0, 3}, {50, 60}, {100, 30}};
        q->setPen(255, 255, 255, 255, 1, 0);
        q->polyLine(line, 3);
        q->setFillColor(0, 0, 255, 128);
        q->rectangle(20, 20, 60, 50, true, 0);
    };
    int texturesBefore = -1, texturesAfter = -2;
    GLint framebuffer = -1;
    GLenum error = GL_INVALID_ENUM;
    std::vector<Rgba> first;
    const std::string log = r.captureLog(kellog::kTrace, [&] {
        first = r.frame(false, [&](CRendererOgl* q) {
            texturesBefore = liveTextures();
            glEnable(GL_RGBA); // an error the host leaves unread: not the driver's answer to the probe
            polyline(q);
            texturesAfter = liveTextures();
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
            error = glGetError();
        });
    });
    const unsigned off = r.renderer()->fastPathsOff();
    const double seconds = r.renderer()->fastPathProbeSeconds();
    const std::string driver = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    RecordProperty("fast_paths_off", kelgl::fastPathNames(off));
    RecordProperty("probe_milliseconds", std::to_string(seconds * 1000.0));
    std::printf("%s: off \"%s\", probe %.1f ms\n", driver.c_str(), kelgl::fastPathNames(off).c_str(), seconds * 1000.0);
    EXPECT_GT(seconds, 0.0);
    EXPECT_EQ(texturesBefore, texturesAfter);
    EXPECT_EQ(0, framebuffer);
    EXPECT_EQ(GLenum(GL_NO_ERROR), error);
    EXPECT_EQ(off != 0 ? 1u : 0u, occurrences(log, "fast paths off on this driver: " + kelgl::fastPathNames(off) + "\n"));
    EXPECT_EQ(off != 0 ? 1u : 0u, occurrences(log, "fast paths off"));

    // A renderer on the same driver takes the answer found first, and draws the same picture.
    CoreRenderer second(160, 120);
    ASSERT_TRUE(second.ready());
    EXPECT_EQ(first, second.frame(false, polyline));
    EXPECT_EQ(off, second.renderer()->fastPathsOff());
    EXPECT_EQ(0.0, second.renderer()->fastPathProbeSeconds());

    if (driver.find("llvmpipe") != std::string::npos)
        EXPECT_EQ(0u, off) << kelgl::fastPathNames(off);
    else if (driver.find("softpipe") != std::string::npos)
        EXPECT_EQ(kelgl::kFastStencilFill | kelgl::kFastSpanFill | kelgl::kFastColumns | kelgl::kFastTextBatch, off)
            << kelgl::fastPathNames(off);
    else
        GTEST_SKIP() << "no known answer for " << driver;
}

TEST_F(FastPaths, ProbeWaitsWhileTheHostCompilesAList)
{
    // The probe's drawing would go into the host's list: the first use of a family inside one
    // takes the designed calls, and the driver is asked at the next use outside.
    const POINT line[] = {{0, 3}, {50, 60}, {70, 60}, {70, 10}, {100, 30}};
    GLuint list = 0;
    bool probedInside = true;
    const std::vector<Rgba> viaList = r.frame(false, [&](CRendererOgl* q) {
        q->setPen(255, 255, 255, 255, 1, 0);
        list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        q->polyLine(line, 5);
        glEndList();
        probedInside = q->fastPathsProbed();
        glCallList(list);
    });
    EXPECT_FALSE(probedInside);
    const std::vector<Rgba> designed = r.frame(true, [&](CRendererOgl* q) {
        q->setPen(255, 255, 255, 255, 1, 0);
        q->polyLine(line, 5);
    });
    EXPECT_GT(drawnPixels(designed), 50u);
    EXPECT_EQ(designed, viaList);
    r.frame(false, [&](CRendererOgl* q) {
        glDeleteLists(list, 1);
        q->setPen(255, 255, 255, 255, 1, 0);
        q->polyLine(line, 5);
    });
    EXPECT_TRUE(r.renderer()->fastPathsProbed());
}
