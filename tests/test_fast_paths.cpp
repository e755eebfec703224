// The faster GL calls give the picture of the designed call sequence, pixel for pixel: each
// case is drawn by a renderer built from the module's sources, once with the designed sequence
// and once without, and the presented images must be identical.
#include "CRendererOgl.h"
#include "RendererTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// A renderer of the module's own sources drawing into a window of its own.
class CoreRenderer {
public:
    CoreRenderer(int width, int height) : m_width(width), m_height(height)
    {
        m_window = CreateWindowExA(0, "KelTest", "", WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr, nullptr,
                                   nullptr, nullptr);
        m_renderer = new CRendererOgl;
        static_cast<CUserCtrlObject*>(m_renderer)->AddRef();
        m_renderer->initialize(m_window);
        m_renderer->setTargetMode(KEL_TARGET_WINDOW);
        m_ready = m_window != nullptr && m_renderer->initializeContext() == 0;
    }
    ~CoreRenderer()
    {
        static_cast<CUserCtrlObject*>(m_renderer)->Release();
        if (m_window != nullptr)
            DestroyWindow(m_window);
    }
    CoreRenderer(const CoreRenderer&) = delete;
    CoreRenderer& operator=(const CoreRenderer&) = delete;

    bool ready() const { return m_ready; }

    // One frame drawn by `draw` with the designed calls or the fast ones; the presented image.
    std::vector<Rgba> frame(bool designed, const std::function<void(CRendererOgl*)>& draw)
    {
        m_renderer->setDesignedCallSequence(designed);
        InvalidateRect(m_window, nullptr, FALSE);
        EXPECT_EQ(0, m_renderer->beginRendering(0));
        m_renderer->setViewport(0, 0, m_width, m_height, 0, 0, m_width, m_height);
        draw(m_renderer);
        m_renderer->endRendering(false);
        HDC dc = GetDC(m_window);
        DcPixels pixels(dc, m_width, m_height);
        ReleaseDC(m_window, dc);
        return pixels.all();
    }

private:
    int m_width, m_height;
    HWND m_window = nullptr;
    CRendererOgl* m_renderer = nullptr;
    bool m_ready = false;
};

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

class FastPaths : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(r.ready()); }

    // Draws the case both ways and demands the same, non-empty picture (up to `tolerated`
    // differing pixels, where a case says why).
    void expectSamePicture(const std::string& name, const std::function<void(CRendererOgl*)>& draw,
                           size_t tolerated = 0)
    {
        const std::vector<Rgba> designed = r.frame(true, draw);
        const std::vector<Rgba> fast = r.frame(false, draw);
        EXPECT_GT(drawnPixels(designed), 50u) << name;
        EXPECT_LE(differingPixels(designed, fast), tolerated) << name;
    }

    CoreRenderer r{160, 120};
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
