// `kelhost demo3d`: renders one frame of a lit 3D scene through the module's 3D face (immediate
// primitives, a retained box grid, a surface chart coloured by a colour map of the host's own,
// and axis labels in 3D text), with the camera given on the command line, and writes what the
// window shows as a PNG file. Then it picks the pixel in the middle of the window and prints the
// scene point found there.
#include "command_line.h"
#include "demo3d_scene.h"
#include "kelhost.h"

#include "IRenderer3D.h"
#include "KelRenderWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The renderer's own table entry of drawQuads3D, after the interface's slots.
constexpr size_t kDrawQuads3D = 115;

constexpr DWORD packed(unsigned r, unsigned g, unsigned b, unsigned a = 255)
{
    return r | (g << 8) | (b << 16) | (a << 24);
}

int drawQuads3D(IRenderer3* renderer, const Point3F* points, const DWORD* fill, const DWORD* edge, int count)
{
    using Fn = int (*)(void*, const Point3F*, const DWORD*, const DWORD*, int);
    auto fn = reinterpret_cast<Fn>((*reinterpret_cast<void***>(renderer))[kDrawQuads3D]);
    return fn(renderer, points, fill, edge, count);
}

bool parsePoint(const std::string& text, Point3F* out)
{
    char tail = 0;
    return sscanf(text.c_str(), "%f,%f,%f%c", &out->x, &out->y, &out->z, &tail) == 3 && std::isfinite(out->x) &&
           std::isfinite(out->y) && std::isfinite(out->z);
}

// A checkerboard floor of 10 x 10 tiles over [-5, 5] x [-5, 5], outlined.
void drawFloor(IRenderer3* renderer)
{
    std::vector<Point3F> points;
    std::vector<DWORD> fill, edge;
    for (int j = -5; j < 5; ++j)
        for (int i = -5; i < 5; ++i) {
            const float x = static_cast<float>(i), y = static_cast<float>(j);
            points.insert(points.end(), {{x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0}});
            const DWORD tile = (i + j) % 2 == 0 ? packed(214, 206, 190) : packed(150, 144, 132);
            fill.insert(fill.end(), 4, tile);
            edge.insert(edge.end(), 4, packed(90, 86, 80));
        }
    drawQuads3D(renderer, points.data(), fill.data(), edge.data(), static_cast<int>(points.size()));
}

// One lit unit square, placed by a transform so that its normal (0, 0, -1) points along `normal`.
void drawPanel(IRenderer3* renderer, IRenderer3D2* d3, Point3F centre, Point3F size, const Rotation3D* rotations,
               uint32_t rotationCount, DWORD colour)
{
    Transform3D t{centre.x, centre.y, centre.z, size.x, size.y, size.z, rotations, rotationCount, {}};
    d3->computeTransform(&t);
    d3->pushTransform(&t);
    const Point3F square[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    const DWORD fill[4] = {colour, colour, colour, colour};
    drawQuads3D(renderer, square, fill, nullptr, 4);
    d3->popMatrix();
}

// A box of six lit faces with its centre at `c` and edge `e`.
void drawBox(IRenderer3* renderer, IRenderer3D2* d3, Point3F c, float e, DWORD colour)
{
    const float h = e / 2;
    const Rotation3D top[] = {{1, 0, 0, 180}}, plusX[] = {{0, 1, 0, -90}}, minusX[] = {{0, 1, 0, 90}},
                     plusY[] = {{1, 0, 0, 90}}, minusY[] = {{1, 0, 0, -90}};
    const Point3F size{e, e, 1};
    drawPanel(renderer, d3, {c.x, c.y, c.z - h}, size, nullptr, 0, colour);
    drawPanel(renderer, d3, {c.x, c.y, c.z + h}, size, top, 1, colour);
    drawPanel(renderer, d3, {c.x + h, c.y, c.z}, size, plusX, 1, colour);
    drawPanel(renderer, d3, {c.x - h, c.y, c.z}, size, minusX, 1, colour);
    drawPanel(renderer, d3, {c.x, c.y + h, c.z}, size, plusY, 1, colour);
    drawPanel(renderer, d3, {c.x, c.y - h, c.z}, size, minusY, 1, colour);
}

// The host's colour map of the surface chart: height bands in the colours of a ramp, each
// triangle cut along the band limits into one convex piece per band it crosses, handed back as
// a strip (v0, v1, vn-1, v2, vn-2, ...).
class HeightBands : public ISurfaceColorMap {
public:
    HeightBands(float low, float high, int bands) : m_low(low), m_high(high), m_bands(bands) {}

    int colorAt(BYTE out[4], float, float, float z, int) override
    {
        bandColour(band(z), out);
        return 0;
    }

    void setTriangle(Point3F a, Point3F b, Point3F c) override
    {
        m_strips.clear();
        m_next = 0;
        const float zs[3] = {a.z, b.z, c.z};
        const int first = band(*std::min_element(zs, zs + 3)), last = band(*std::max_element(zs, zs + 3));
        for (int k = first; k <= last; ++k) {
            std::vector<Point3F> piece = {a, b, c};
            piece = clip(piece, limit(k), true);
            piece = clip(piece, limit(k + 1), false);
            if (piece.size() < 3)
                continue;
            // Convex: alternate from both ends so that the strip covers the piece.
            for (size_t i = 0, j = piece.size() - 1, n = 0; n < piece.size(); ++n)
                m_strips.push_back({n % 2 == 0 ? piece[i++] : piece[j--], k, n + 1 == piece.size()});
        }
        if (m_strips.empty()) // a sliver below every band: a strip of one vertex draws nothing
            m_strips.push_back({a, first, true});
    }

    bool nextStripVertex(Point3F* vertex, BYTE colour[4], bool* done) override
    {
        const StripVertex& v = m_strips[std::min(m_next, m_strips.size() - 1)];
        ++m_next;
        *vertex = v.point;
        bandColour(v.band, colour);
        *done = m_next >= m_strips.size();
        return !v.last && !*done;
    }

private:
    struct StripVertex {
        Point3F point;
        int band;
        bool last;
    };

    float limit(int k) const { return m_low + (m_high - m_low) * static_cast<float>(k) / static_cast<float>(m_bands); }
    int band(float z) const
    {
        const int k = static_cast<int>(std::floor((z - m_low) / (m_high - m_low) * static_cast<float>(m_bands)));
        return std::min(m_bands - 1, std::max(0, k));
    }
    // Deep blue through teal and green to warm yellow and orange.
    void bandColour(int k, BYTE out[4]) const
    {
        static const BYTE stops[5][3] = {{30, 60, 160}, {20, 150, 170}, {90, 190, 80}, {240, 210, 60}, {235, 110, 40}};
        const float t = static_cast<float>(k) / static_cast<float>(std::max(1, m_bands - 1)) * 4.0f;
        const int i = std::min(3, static_cast<int>(t));
        const float f = t - static_cast<float>(i);
        for (int c = 0; c < 3; ++c)
            out[c] = static_cast<BYTE>(stops[i][c] + (stops[i + 1][c] - stops[i][c]) * f + 0.5f);
        out[3] = 255;
    }
    // The part of a convex polygon above (or below) the height z.
    static std::vector<Point3F> clip(const std::vector<Point3F>& polygon, float z, bool keepAbove)
    {
        std::vector<Point3F> out;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const Point3F& p = polygon[i];
            const Point3F& q = polygon[(i + 1) % polygon.size()];
            const bool pIn = keepAbove ? p.z >= z : p.z <= z, qIn = keepAbove ? q.z >= z : q.z <= z;
            if (pIn)
                out.push_back(p);
            if (pIn != qIn) {
                const float t = (z - p.z) / (q.z - p.z);
                out.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, z});
            }
        }
        return out;
    }

    float m_low, m_high;
    int m_bands;
    std::vector<StripVertex> m_strips;
    size_t m_next = 0;
};

// A lit surface chart of 50 x 50 points in the front corner of the floor: a hill with ripples,
// coloured in height bands by the host's map.
void drawSurfaceChart(IRenderer3D2* d3)
{
    const int n = 50;
    std::vector<Point3F> points;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const float x = 0.6f + 4.0f * static_cast<float>(c) / (n - 1);
            const float y = -4.6f + 4.0f * static_cast<float>(r) / (n - 1);
            const float dx = x - 2.9f, dy = y + 2.4f;
            const float z = 0.25f + 1.6f * std::exp(-(dx * dx + dy * dy) / 1.4f) +
                            0.18f * std::sin(2.6f * x) * std::cos(2.2f * y);
            points.push_back({x, y, z});
        }
    HeightBands bands(0.05f, 2.0f, 8);
    int surface = -1;
    d3->createSurfaceObject(&surface, 0, 0, static_cast<float>(n), static_cast<float>(n), points.data(), nullptr, 0,
                            &bands, 0, false);
    d3->drawSurfaceObject(surface);
    d3->deleteSurfaceObject(surface);
}

// The axis names and the chart's title as 3D text, upright and facing the camera's side; drawn
// from the text queue when 3D mode ends.
void drawLabels(IRenderer3* renderer, IRenderer3D2* d3)
{
    LOGFONTA desc = {};
    desc.lfHeight = 40;
    desc.lfWeight = 700;
    strncpy(desc.lfFaceName, "Arial", sizeof(desc.lfFaceName) - 1);
    const int font = 31;
    if (renderer->cacheFont(font, &desc) != 0 || renderer->activateFont(font, FONT_HINT_GLYPH_TEXTURE) != 0)
        return;
    static const WCHAR x[] = {'x', 0}, y[] = {'y', 0}, z[] = {'z', 0};
    static const WCHAR title[] = {'h', 'e', 'i', 'g', 'h', 't', 0};
    const WCHAR* texts[4] = {x, y, z, title};
    // The text hangs below its anchor.
    const Point3F anchors[4] = {{5.7f, 0, 0.6f}, {0.2f, 5.8f, 1.9f}, {0.1f, 0, 4.6f}, {0.6f, -5.0f, 1.2f}};
    const DWORD colours[4] = {packed(220, 40, 40), packed(40, 170, 60), packed(40, 80, 230), packed(60, 60, 70)};
    const Rotation3D upright[1] = {{1, 0, 0, 90}};
    const Rotation3D* rotations[4] = {upright, upright, upright, upright};
    const int rotationCounts[4] = {1, 1, 1, 1};
    d3->setTextScale(0.02);
    int labels = -1;
    d3->createTextObject(&labels, 4, anchors, colours, texts, nullptr, rotations, rotationCounts, 0, 0);
    d3->drawTextObject(labels);
}

void drawScene(IRenderer3* renderer, IRenderer3D2* d3)
{
    // Unlit: the floor and the axes.
    d3->enableLighting(false);
    drawFloor(renderer);
    const Point3F axes[6] = {{0, 0, 0.02f}, {5.5f, 0, 0.02f}, {0, 0, 0.02f}, {0, 5.5f, 0.02f}, {0, 0, 0}, {0, 0, 4}};
    const DWORD axisColours[6] = {packed(220, 40, 40), packed(220, 40, 40), packed(40, 170, 60),
                                  packed(40, 170, 60), packed(40, 80, 230), packed(40, 80, 230)};
    d3->setPen(0, 0, 0, 255, 3, 0);
    d3->drawLines3D(axes, axisColours, 6, 1);
    d3->setColor(0, 0, 0, 255);

    // Lit by one light above the camera's side: boxes of transformed quads and panels in the
    // default material, bars in their own colours.
    const Point3F light{4, -12, 10}, ambient{0.35f, 0.35f, 0.35f}, diffuse{0.9f, 0.9f, 0.9f}, specular{0, 0, 0};
    d3->setLight(&light, &ambient, &diffuse, &specular, 0);
    d3->enableLight(0);
    d3->enableLighting(true);
    drawBox(renderer, d3, {1.5f, 1.5f, 0.75f}, 1.5f, packed(230, 160, 60));
    drawBox(renderer, d3, {-2.0f, 2.5f, 0.5f}, 1.0f, packed(90, 150, 230));
    drawBox(renderer, d3, {-3.3f, 0.4f, 0.4f}, 0.8f, packed(120, 200, 110));
    // A 4 x 4 grid of bars standing on the floor, compiled once and replayed: a retained box grid.
    Point3F positions[16], sizes[16];
    DWORD first[16], second[16], edges[16];
    bool enabled[16];
    for (int i = 0; i < 16; ++i) {
        const int row = i / 4, column = i % 4;
        const float height = 0.4f + 0.25f * static_cast<float>((row * 3 + column * 5) % 7);
        positions[i] = {-4.5f + 0.8f * static_cast<float>(column), -4.5f + 0.8f * static_cast<float>(row), 0.0f};
        sizes[i] = {0.5f, 0.5f, height};
        first[i] = packed(40, 90, 200);
        second[i] = packed(120, 210, 255);
        edges[i] = packed(20, 40, 90);
        enabled[i] = i != 6;
    }
    int bars = -1;
    d3->createBoxGridObject(&bars, positions, {0.0f, 0.0f, -0.5f}, sizes, first, second, edges, enabled, 4, 4, true,
                            true, true, {0.002f, 0.002f, 0.002f}, 1, 0);
    d3->drawBoxGridObject(bars);
    d3->deleteBoxGridObject(bars);
    // An arc of upright panels behind the boxes, each turned toward the centre, so that each
    // meets the light at its own angle.
    for (int k = 0; k < 8; ++k) {
        const float a = 15.0f + static_cast<float>(k) * 150.0f / 7.0f;
        const float r = 4.0f, rad = a * static_cast<float>(M_PI) / 180.0f;
        const Rotation3D turn[] = {{0, 0, 1, a + 180.0f}, {0, 1, 0, -90}};
        drawPanel(renderer, d3, {r * std::cos(rad), r * std::sin(rad), 1.0f}, {1.6f, 1.1f, 1}, turn, 2,
                  packed(200, 200, 210));
    }
    drawSurfaceChart(d3);
    d3->enableLighting(false);
    drawLabels(renderer, d3);
}

int runDemo3D(int argc, char** argv)
{
    std::string out, module, eyeText = "9,-11,7", targetText = "0,0,0.8";
    int width = 640, height = 400;
    CommandLine cli("demo3d", "--out FILE.png [--size WxH] [--eye X,Y,Z] [--target X,Y,Z] [--module PATH]",
                    "Renders a lit 3D scene through the module's 3D face, seen from the camera given, and writes "
                    "what the window shows.");
    cli.pngOutput("--out", &out, "the PNG file to write (required)")
        .size("--size", &width, &height, "the window's client size (default 640x400)")
        .text("--eye", &eyeText, "where the camera stands (default 9,-11,7); z is up")
        .text("--target", &targetText, "the point the camera looks at (default 0,0,0.8)")
        .module(&module);
    if (const auto status = cli.parse(argc, argv))
        return *status;
    if (out.empty())
        return cli.fail("--out FILE.png is required");
    Point3F eye{}, target{};
    if (!parsePoint(eyeText, &eye))
        return cli.fail("--eye needs three numbers X,Y,Z");
    if (!parsePoint(targetText, &target))
        return cli.fail("--target needs three numbers X,Y,Z");

    KelModuleLoader loader(module);
    if (!loader.loaded()) {
        fprintf(stderr, "kelhost demo3d: %s\n", loader.error().c_str());
        return 1;
    }
    KelRenderWindow window(loader, width, height);
    if (!window.error().empty() || window.beginFrame() != 0) {
        fprintf(stderr, "kelhost demo3d: %s\n", window.error().c_str());
        return 1;
    }
    IRenderer3* renderer = window.renderer();
    IRenderer3D2* d3 = window.object().renderer3D;
    renderer->setProperty(KEL_PROPERTY_LINE_SMOOTHING, 1);
    renderer->setClearColor(BYTE{232}, BYTE{238}, BYTE{246}, BYTE{255});
    renderer->clear();
    d3->begin3D();
    if (d3->lookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, 0, 0, 1) != 0) {
        d3->end3D();
        window.endFrame();
        return cli.fail("the camera has no direction: the eye is on the target or straight above it");
    }
    drawScene(renderer, d3);
    Point3F nearPoint{}, hit{};
    const bool found = d3->pickPoint(static_cast<unsigned>(width / 2), static_cast<unsigned>(height / 2), &nearPoint,
                                     &hit) == 0;
    d3->end3D();
    window.endFrame();

    if (found)
        printf("window centre shows the scene point (%.2f, %.2f, %.2f)\n", hit.x, hit.y, hit.z);
    else
        printf("window centre shows nothing of the scene\n");
    if (!window.presented().savePng(out.c_str())) {
        fprintf(stderr, "kelhost demo3d: cannot write %s: %s\n", out.c_str(), strerror(errno));
        return 1;
    }
    printf("kelhost demo3d: wrote %s (%dx%d)\n", out.c_str(), width, height);
    return 0;
}

} // namespace

void drawDemo3DScene(IRenderer3* renderer, IRenderer3D2* d3)
{
    drawScene(renderer, d3);
}

KELHOST_COMMAND(demo3d, "render a lit 3D scene into a PNG file", runDemo3D);
