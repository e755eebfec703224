// Retained 3D objects compiled the fast way give the picture of the designed calls, pixel for
// pixel: every object kind is made and drawn in a frame once with the designed sequence and once
// without, under each of the states a host draws retained objects in, and the presented images
// must be identical. The state cases include those where the order of the primitives shows
// (depth test off, translucent colours blended), so a change of order cannot pass.
#include "CoreRenderer.h"
#include "Scene3D.h"
#include "SurfaceColorMaps.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

const int kWidth = 120;
const int kHeight = 96;

size_t drawnPixels(const std::vector<Rgba>& image)
{
    size_t n = 0;
    for (const Rgba& p : image)
        n += (p.r | p.g | p.b) != 0 ? 1 : 0;
    return n;
}

size_t differingPixels(const std::vector<Rgba>& a, const std::vector<Rgba>& b)
{
    if (a.size() != b.size())
        return std::max(a.size(), b.size());
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i] ? 1 : 0;
    return n;
}

// A grid of boxes of varied heights over [-3, 3]^2, as a host's bar chart passes it.
struct BoxGridInput {
    int rows = 5, columns = 6;
    std::vector<Point3F> positions, sizes;
    std::vector<DWORD> first, second, edges;
    std::unique_ptr<bool[]> enabled;
    Point3F anchor{0.0f, 0.0f, -0.5f};
    Point3F margin{0.01f, 0.01f, 0.01f};
    bool drawEdges = true, drawFaces = true, useSecond = true;
    int lineWidth = 1, lineType = 0;

    // `fill`: the share of its cell a box covers (1: boxes touch); `alpha` of every colour;
    // `holes`: every cell whose index is a multiple of it is switched off (0: none).
    BoxGridInput(float fill, unsigned alpha, int holes)
    {
        const int n = rows * columns;
        enabled.reset(new bool[n]);
        const float step = 6.0f / columns, depth = 6.0f / rows;
        for (int i = 0; i < n; ++i) {
            const int r = i / columns, c = i % columns;
            positions.push_back({-3.0f + step * (c + 0.5f), -3.0f + depth * (r + 0.5f), 0.0f});
            sizes.push_back({step * fill, depth * fill, 0.4f + 0.35f * static_cast<float>((i * 7) % 5)});
            first.push_back(packed(40 + 30 * c, 90, 200 - 25 * r, alpha));
            second.push_back(packed(230, 200 - 20 * c, 60 + 30 * r, alpha));
            edges.push_back(packed(250, 250, 120 + 20 * (i % 6), alpha));
            enabled[i] = holes == 0 || i % holes != 0;
        }
    }

    int create(CRenderer3D* d3, int* id) const
    {
        return d3->createBoxGridObject(id, positions.data(), anchor, sizes.data(), first.data(), second.data(),
                                       edges.data(), enabled.get(), rows, columns, drawEdges, drawFaces, useSecond,
                                       margin, lineWidth, lineType);
    }
};

BoxGridInput boxes(float fill, unsigned alpha, int holes, const std::function<void(BoxGridInput&)>& change)
{
    BoxGridInput b(fill, alpha, holes);
    change(b);
    return b;
}

// Quads over the floor in four per row, some lifted, one with a point that is no number.
struct QuadInput {
    std::vector<Point3F> points;
    std::vector<DWORD> fills, edges;
    bool filled = true, withEdges = true;

    QuadInput(unsigned alpha, bool withBadPoint)
    {
        for (int q = 0; q < 12; ++q) {
            const float x = -3.0f + 1.5f * (q % 4), y = -3.0f + 2.0f * (q / 4), z = 0.3f * (q % 3);
            points.insert(points.end(), {{x, y, z}, {x + 1.4f, y, z}, {x + 1.4f, y + 1.8f, z + 0.5f}, {x, y + 1.8f, z}});
            for (int k = 0; k < 4; ++k)
                fills.push_back(packed(60 + 15 * q, 200 - 40 * k, 90 + 10 * q, alpha));
            edges.insert(edges.end(), 4, packed(255, 255 - 15 * q, 40, alpha));
        }
        if (withBadPoint)
            points[9].y = std::numeric_limits<float>::quiet_NaN();
    }

    int create(CRenderer3D* d3, int* id) const
    {
        return d3->createQuadObject(id, points.data(), fills.data(), withEdges ? edges.data() : nullptr,
                                    static_cast<int>(points.size()), filled);
    }
};

// A rolling surface of 9 x 7 points, with missing points where asked.
std::vector<Point3F> surfacePoints(bool withMissing)
{
    std::vector<Point3F> p;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 9; ++c) {
            const float x = -3.0f + 0.75f * c, y = -3.0f + 1.0f * r;
            p.push_back({x, y, 0.6f * std::sin(x) * std::cos(0.7f * y)});
        }
    if (withMissing)
        p[2 * 9 + 3].z = p[4 * 9 + 6].z = -FLT_MAX;
    return p;
}

std::vector<DWORD> surfaceColors()
{
    std::vector<DWORD> colors;
    for (int i = 0; i < 63; ++i)
        colors.push_back(packed(30 + 3 * i, 220 - 3 * i, 120 + (i % 9) * 12));
    return colors;
}

const GridCell kMarkers[] = {{1, 1}, {4, 3}, {6, 8}};

struct ObjectCase {
    std::string name;
    std::function<int(CRenderer3D*, int*)> create;
    bool boxGrid = false;
};

std::vector<ObjectCase> objectCases()
{
    using B = BoxGridInput;
    auto grid = [](std::string name, B b) {
        auto input = std::make_shared<B>(std::move(b));
        return ObjectCase{std::move(name), [input](CRenderer3D* d3, int* id) { return input->create(d3, id); }, true};
    };
    auto quads = [](std::string name, QuadInput q) {
        auto input = std::make_shared<QuadInput>(std::move(q));
        return ObjectCase{std::move(name), [input](CRenderer3D* d3, int* id) { return input->create(d3, id); }};
    };
    auto surface = [](std::string name, bool missing, int markers, int mode, bool flat, int levels) {
        auto points = std::make_shared<std::vector<Point3F>>(surfacePoints(missing));
        return ObjectCase{std::move(name), [=](CRenderer3D* d3, int* id) {
                              HostColorMap map(levels, -0.6f, 0.6f);
                              return d3->createSurfaceObject(id, 0.2f, 0.2f, 9, 7, points->data(), kMarkers, markers,
                                                             &map, mode, flat);
                          }};
    };
    auto colored = [](std::string name, bool missing, int markers) {
        auto points = std::make_shared<std::vector<Point3F>>(surfacePoints(missing));
        auto colors = std::make_shared<std::vector<DWORD>>(surfaceColors());
        return ObjectCase{std::move(name), [=](CRenderer3D* d3, int* id) {
                              return d3->createColoredSurfaceObject(id, 0, 0, 9, 7, points->data(), kMarkers, markers,
                                                                    colors->data(), 0, false);
                          }};
    };
    return {
        grid("box grid", boxes(0.7f, 255, 0, [](B&) {})),
        grid("box grid, cells switched off", boxes(0.7f, 255, 4, [](B&) {})),
        grid("box grid, boxes touching, no margin", boxes(1.0f, 255, 0, [](B& b) { b.margin = {0, 0, 0}; })),
        grid("box grid, translucent", boxes(0.8f, 140, 5, [](B&) {})),
        grid("box grid, faces only", boxes(0.7f, 255, 3, [](B& b) { b.drawEdges = false; })),
        grid("box grid, edges only", boxes(0.7f, 255, 3, [](B& b) { b.drawFaces = false; })),
        grid("box grid, first colours only", boxes(0.7f, 255, 0, [](B& b) { b.useSecond = false; })),
        grid("box grid, wide stippled edges, anchored low",
             boxes(0.6f, 255, 0, [](B& b) { b.lineWidth = 3, b.lineType = 2, b.anchor = {0.5f, 0.5f, 0.0f}; })),
        grid("box grid, large margin", boxes(0.5f, 255, 0, [](B& b) { b.margin = {0.2f, 0.1f, 0.3f}; })),
        quads("quads, fills and edges", QuadInput(255, false)),
        quads("quads, a point no number", QuadInput(255, true)),
        quads("quads, translucent", QuadInput(120, false)),
        quads("quads, fills only", [] { QuadInput q(255, false); q.withEdges = false; return q; }()),
        quads("quads, edges only", [] { QuadInput q(255, false); q.filled = false; return q; }()),
        surface("surface", false, 0, 0, false, 1),
        surface("surface, banded, missing points, markers", true, 3, 0, false, 3),
        surface("surface, flat, markers", false, 3, 0, true, 2),
        surface("surface ribbons along columns", false, 0, 1, false, 1),
        surface("surface ribbons along rows, markers", true, 2, 2, false, 1),
        colored("coloured surface", false, 0),
        colored("coloured surface, missing points, markers", true, 3),
    };
}

// The states a host replays a retained object in, set after the camera.
struct StateCase {
    const char* name;
    std::function<void(CRenderer3D*)> set;
};

const StateCase kStates[] = {
    {"unlit", [](CRenderer3D*) {}},
    {"lit",
     [](CRenderer3D* d3) {
         const Point3F position{-5.0f, -7.0f, 9.0f}, ambient{0.25f, 0.25f, 0.25f}, diffuse{0.8f, 0.8f, 0.8f};
         d3->setLight(&position, &ambient, &diffuse, nullptr, 0);
         d3->enableLight(0);
         d3->enableLighting(true);
     }},
    // Lit with the host's own colour material on and a normal of its own current: what a box's
    // edges without faces are lit with.
    {"lit, host colour material and normal",
     [](CRenderer3D* d3) {
         const Point3F position{4.0f, -6.0f, 5.0f}, ambient{0.1f, 0.2f, 0.1f}, diffuse{0.9f, 0.7f, 0.8f};
         d3->setLight(&position, &ambient, &diffuse, nullptr, 0);
         d3->enableLight(0);
         d3->enableLighting(true);
         glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
         glEnable(GL_COLOR_MATERIAL);
         glNormal3f(0.6f, -0.3f, 0.74f);
     }},
    // Without a depth test every primitive's place in the sequence shows.
    {"depth test off, blended",
     [](CRenderer3D*) {
         glDisable(GL_DEPTH_TEST);
         glEnable(GL_BLEND);
         glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
     }},
};

class Retained3DFastPaths : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(r.ready()); }

    // One frame: the camera, the state, the object made, drawn twice (the second time shifted)
    // and deleted.
    std::vector<Rgba> draw(bool designed, const ObjectCase& object, const StateCase& state)
    {
        return r.frame(designed, [&](CRendererOgl* q) {
            CRenderer3D* d3 = q;
            clearTo(q, 0, 0, 0);
            d3->begin3D();
            d3->lookAt(6.0f, -8.0f, 7.0f, 0, 0, 0, 0, 0, 1);
            state.set(d3);
            int id = -1;
            object.create(d3, &id);
            d3->drawQuadObject(id);
            glPushMatrix();
            glTranslatef(0.3f, 0.2f, 0.5f);
            d3->drawBoxGridObject(id);
            glPopMatrix();
            d3->deleteBoxGridObject(id);
            d3->enableLighting(false);
            glDisable(GL_COLOR_MATERIAL);
            glDisable(GL_BLEND);
            d3->end3D();
        });
    }

    CoreRenderer r{kWidth, kHeight};
};

TEST_F(Retained3DFastPaths, EveryObjectKindDrawsTheDesignedPicture)
{
    for (const ObjectCase& object : objectCases())
        for (const StateCase& state : kStates) {
            const std::vector<Rgba> designed = draw(true, object, state);
            const std::vector<Rgba> fast = draw(false, object, state);
            EXPECT_GT(drawnPixels(designed), 400u) << object.name << ", " << state.name;
            EXPECT_EQ(0u, differingPixels(designed, fast)) << object.name << ", " << state.name;
        }
}

// Feedback mode reports what a replay hands the rasteriser, which is what the caller sees: an
// object made with the faster calls hands over the designed primitives, vertex for vertex, in the
// designed order.
TEST_F(Retained3DFastPaths, ReplayedInFeedbackModeAnObjectGivesTheDesignedPrimitives)
{
    const std::vector<ObjectCase> objects = objectCases();
    for (const ObjectCase& object : objects) {
        // Of a display list that runs several primitives together (the strips of a surface) this
        // driver's feedback reports the first alone; the box grids' designed lists, a run for each
        // box, have the full answer to compare with.
        if (!object.boxGrid)
            continue;
        std::vector<FeedbackPrimitive> both[2];
        for (const bool designed : {true, false}) {
            r.renderer()->setDesignedCallSequence(designed);
            ASSERT_TRUE(r.beginFrame());
            CRenderer3D* d3 = r.renderer();
            d3->begin3D();
            d3->lookAt(6.0f, -8.0f, 7.0f, 0, 0, 0, 0, 0, 1);
            kStates[0].set(d3);
            int id = -1;
            object.create(d3, &id);
            both[designed ? 0 : 1] = r.feedback([&] { d3->drawSurfaceObject(id); });
            d3->deleteSurfaceObject(id);
            d3->enableLighting(false);
            d3->end3D();
            r.endFrame();
        }
        EXPECT_GT(both[0].size(), 10u) << object.name;
        ASSERT_EQ(both[0].size(), both[1].size()) << object.name;
        size_t differing = 0;
        for (size_t i = 0; i < both[0].size(); ++i) {
            const FeedbackPrimitive &a = both[0][i], &b = both[1][i];
            bool same = a.kind == b.kind && a.vertices.size() == b.vertices.size();
            for (size_t k = 0; same && k < a.vertices.size(); ++k) {
                const FeedbackVertex &u = a.vertices[k], &v = b.vertices[k];
                same = u.x == v.x && u.y == v.y && u.r == v.r && u.g == v.g && u.b == v.b && u.a == v.a;
            }
            differing += same ? 0 : 1;
        }
        EXPECT_EQ(0u, differing) << object.name;
    }
}

} // namespace

namespace {

size_t displayListsInUse()
{
    size_t n = 0;
    for (GLuint name = 1; name < 4096; ++name)
        n += glIsList(name) ? 1 : 0;
    return n;
}

// The faster list goes with its object: deleting one object, or all of them, leaves no list.
TEST_F(Retained3DFastPaths, DeletedBoxGridsLeaveNoDisplayList)
{
    const BoxGridInput grid(0.7f, 255, 0);
    r.renderer()->setDesignedCallSequence(false);
    ASSERT_TRUE(r.beginFrame());
    CRenderer3D* d3 = r.renderer();
    d3->begin3D();
    const size_t before = displayListsInUse();
    int first = -1, second = -1;
    grid.create(d3, &first);
    grid.create(d3, &second);
    EXPECT_EQ(before + 4, displayListsInUse());
    d3->deleteBoxGridObject(first);
    EXPECT_EQ(before + 2, displayListsInUse());
    d3->deleteAllObjects();
    EXPECT_EQ(before, displayListsInUse());
    d3->end3D();
    r.endFrame();
}

} // namespace
