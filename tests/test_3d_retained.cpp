// Retained 3D objects: the ID sequence with its wrap, objects replayed by ID drawing what their
// primitives drew, deletion (once, for good), deleting everything, and the state a replayed
// object leaves.
#include "CResourceRegistry.h"
#include "PixelProbes.h"
#include "Scene3D.h"
#include "SurfaceColorMaps.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

constexpr size_t kDrawQuads3D = 115;

const Point3F kQuad[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0.5f}, {-1, 1, 0}};
const DWORD kFill[4] = {packed(255, 0, 0), packed(0, 255, 0), packed(0, 0, 255), packed(255, 255, 255)};
const Point3F kFlat[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
const DWORD kFlatFill[4] = {packed(0, 128, 255), packed(0, 128, 255), packed(0, 128, 255), packed(0, 128, 255)};
const DWORD kEdge[4] = {packed(10, 20, 30), packed(1, 1, 1), packed(1, 1, 1), packed(1, 1, 1)};

class Retained3D : public Scene3DTest {
protected:
    void SetUp() override
    {
        Scene3DTest::SetUp();
        if (HasFatalFailure())
            return;
        d3()->lookAt(1, -2, 10, 0, 0, 0, 0, 1, 0);
        r()->setColor(BYTE{200}, BYTE{100}, BYTE{50}, BYTE{255});
    }
    // What a drawing puts out, as the vertices of its primitives in order.
    std::vector<FeedbackVertex> drawn(const std::function<void()>& draw)
    {
        std::vector<FeedbackVertex> vertices;
        for (const FeedbackPrimitive& p : s.f.feedback(draw))
            vertices.insert(vertices.end(), p.vertices.begin(), p.vertices.end());
        return vertices;
    }
};

} // namespace

TEST_F(Retained3D, ObjectsTakeIdsInOrderAndExistUntilDeleted)
{
    int ids[3] = {-5, -5, -5};
    EXPECT_EQ(0, d3()->createQuadObject(&ids[0], kQuad, kFill, kEdge, 4, true));
    const Point3F* lists[1] = {kQuad};
    const int counts[1] = {4};
    EXPECT_EQ(0, d3()->createPolylineObject(&ids[1], 1, 2, counts, lists, nullptr, packed(1, 2, 3), 1, 0));
    EXPECT_EQ(0, d3()->createQuadObject(&ids[2], kQuad, nullptr, kEdge, 4, false));
    EXPECT_EQ(0, ids[0]);
    EXPECT_EQ(1, ids[1]);
    EXPECT_EQ(2, ids[2]);
    for (int id : ids)
        EXPECT_TRUE(exists(id)) << id;
    EXPECT_FALSE(exists(3));
    EXPECT_FALSE(exists(-1));
    EXPECT_EQ(1, d3()->objectExists(0, nullptr));
    EXPECT_EQ(1, d3()->createQuadObject(nullptr, kQuad, kFill, kEdge, 4, true)) << "no place for the ID";

    // Any delete slot deletes any kind; a second delete, or one of an unknown ID, does nothing.
    EXPECT_EQ(0, d3()->deleteTextObject(ids[1]));
    EXPECT_FALSE(exists(ids[1]));
    EXPECT_EQ(0, d3()->deleteBoxGridObject(ids[1]));
    EXPECT_EQ(0, d3()->deleteSurfaceObject(12345));
    EXPECT_TRUE(exists(ids[0]));
    EXPECT_TRUE(exists(ids[2]));

    // Deleting everything leaves no ID, and the sequence goes on.
    EXPECT_EQ(0, d3()->deleteAllObjects());
    for (int id : ids)
        EXPECT_FALSE(exists(id)) << id;
    int next = -5;
    d3()->createQuadObject(&next, kQuad, kFill, kEdge, 4, true);
    EXPECT_EQ(3, next);
}

TEST_F(Retained3D, AReplayedObjectDrawsWhatItsPrimitivesDrew)
{
    const Point3F line[5] = {{-3, 0, 0}, {-1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {3, -1, 1}};
    const Point3F* lists[2] = {line, kQuad};
    const int counts[2] = {5, 4};
    const DWORD lineColours[5] = {packed(255, 0, 0), packed(0, 255, 0), packed(0, 0, 255), packed(9, 9, 9),
                                  packed(200, 200, 0)};
    const DWORD* colourLists[2] = {lineColours, kFill};
    struct Case {
        const char* what;
        std::function<void(int*)> create;
        std::function<void()> direct;
    } cases[] = {
        // A flat quad of one colour: how the driver splits a quad into triangles does not show.
        {"filled and outlined quads", [&](int* id) { d3()->createQuadObject(id, kFlat, kFlatFill, kEdge, 4, true); },
         [&] { callSlot<int>(r(), kDrawQuads3D, kFlat, kFlatFill, kEdge, 4); }},
        {"quads not filled: outlines only",
         [&](int* id) { d3()->createQuadObject(id, kQuad, kFill, kEdge, 4, false); },
         [&] { callSlot<int>(r(), kDrawQuads3D, kQuad, static_cast<const DWORD*>(nullptr), kEdge, 4); }},
        {"polylines in the object's pen",
         [&](int* id) { d3()->createPolylineObject(id, 2, 2, counts, lists, nullptr, packed(0, 255, 0), 2, 0); },
         [&] {
             d3()->setPen(0, 255, 0, 255, 2, 0);
             d3()->drawLines3D(line, 5, 2);
             d3()->drawLines3D(kQuad, 4, 2);
         }},
        // One line through every point, a segment at a time, each end in its point's colour.
        {"polylines with a colour per point",
         [&](int* id) { d3()->createPolylineObject(id, 2, 1, counts, lists, colourLists, packed(9, 9, 9), 1, 0); },
         [&] {
             d3()->setPen(9, 9, 9, 255, 1, 0);
             glBegin(GL_LINES);
             for (int k = 0; k < 2; ++k)
                 for (int i = 0; i + 1 < counts[k]; ++i)
                     for (int j = i; j <= i + 1; ++j) {
                         const DWORD c = colourLists[k][j];
                         glColor4ub(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, c >> 24);
                         glVertex3f(lists[k][j].x, lists[k][j].y, lists[k][j].z);
                     }
             glEnd();
         }},
    };
    // Compared in pixels: feedback mode of this driver reports only the first kind of primitive
    // of a list that holds quads and lines.
    d3()->end3D();
    s.f.endFrame();
    auto camera = [&] { d3()->lookAt(1, -2, 10, 0, 0, 0, 0, 1, 0); };
    s.frame([] {});
    const auto empty = s.f.pixels();
    for (const Case& c : cases) {
        int id = -1;
        s.frame([&] { c.create(&id); });
        ASSERT_TRUE(exists(id)) << c.what;
        s.frame([&] { camera(), c.direct(); });
        const auto direct = s.f.pixels();
        EXPECT_NE(empty, direct) << c.what;
        // Every draw slot replays any kind.
        for (const auto draw : {&IRenderer3D2::drawQuadObject, &IRenderer3D2::drawPolylineObject,
                                &IRenderer3D2::drawSurfaceObject, &IRenderer3D2::drawBoxGridObject}) {
            s.frame([&] {
                camera();
                EXPECT_EQ(0, (d3()->*draw)(id));
            });
            EXPECT_EQ(direct, s.f.pixels()) << c.what;
        }
        s.frame([&] { camera(), d3()->deleteQuadObject(id), d3()->drawQuadObject(id); });
        EXPECT_EQ(empty, s.f.pixels()) << c.what << ", deleted";
    }
    s.frame([&] {
        camera();
        EXPECT_EQ(0, d3()->drawQuadObject(777));
    });
    EXPECT_EQ(empty, s.f.pixels()) << "an ID never given out";
}

// Creating an object changes nothing of the renderer's state, and replaying one gives back the
// colour, width and stipple it found.
TEST_F(Retained3D, ObjectsLeaveThePenAsTheyFoundIt)
{
    const Point3F* lists[1] = {kQuad};
    const int counts[1] = {4};
    int id = -1;
    d3()->createPolylineObject(&id, 1, 2, counts, lists, nullptr, packed(0, 255, 0, 128), 4, 3);
    BYTE c[4];
    r()->getColor(&c[0], &c[1], &c[2], &c[3], 0);
    EXPECT_EQ((std::array<BYTE, 4>{200, 100, 50, 255}), (std::array<BYTE, 4>{c[0], c[1], c[2], c[3]}));
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(1.0f, width);

    const auto lines = s.f.feedback([&] { d3()->drawPolylineObject(id); });
    ASSERT_FALSE(lines.empty());
    EXPECT_FLOAT_EQ(1.0f, lines[0].vertices[0].g) << "drawn in the object's pen";
    EXPECT_FLOAT_EQ(128 / 255.0f, lines[0].vertices[0].a);
    d3()->drawPolylineObject(id);
    GLfloat current[4];
    glGetFloatv(GL_CURRENT_COLOR, current);
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_FLOAT_EQ(200 / 255.0f, current[0]);
    EXPECT_EQ(1.0f, width);
    EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
}

// The counter itself, on the context of a frame: it runs through the largest int into the
// negative numbers, steps over -1, and an ID that comes round again releases its old object.
TEST_F(Retained3D, TheIdCounterWrapsPastMinusOneAndReleasesAReusedId)
{
    struct Case {
        int start;
        std::vector<int> ids;
    } cases[] = {
        {INT_MAX - 1, {INT_MAX - 1, INT_MAX, INT_MIN, INT_MIN + 1}},
        {-3, {-3, -2, 0, 1}},
        {-1, {0, 1}},
    };
    for (const Case& c : cases) {
        CResourceRegistry registry;
        registry.setNextId(c.start);
        for (int want : c.ids)
            EXPECT_EQ(want, registry.create(CResourceRegistry::kQuad)) << c.start;
        registry.removeAll();
    }

    CResourceRegistry registry;
    const int first = registry.create(CResourceRegistry::kQuad);
    const int oldList = registry.find(first)->m_displayList;
    ASSERT_NE(-1, oldList);
    registry.setNextId(first);
    EXPECT_EQ(first, registry.create(CResourceRegistry::kText));
    EXPECT_EQ(1u, registry.size());
    EXPECT_EQ(CResourceRegistry::kText, registry.find(first)->m_kind);
    const int newList = registry.find(first)->m_displayList;
    EXPECT_TRUE(newList == oldList || !glIsList(static_cast<GLuint>(oldList))) << "the old list was released";

    // A kind with no object uses its ID up and registers nothing.
    const int unknown = registry.create(4);
    EXPECT_EQ(nullptr, registry.find(unknown));
    EXPECT_EQ(unknown + 1, registry.create(CResourceRegistry::kSurface));

    // Removing releases the list, once.
    const int kept = registry.find(unknown + 1)->m_displayList;
    EXPECT_TRUE(registry.remove(unknown + 1));
    EXPECT_FALSE(glIsList(static_cast<GLuint>(kept)));
    EXPECT_FALSE(registry.remove(unknown + 1));
    registry.removeAll();
    EXPECT_FALSE(glIsList(static_cast<GLuint>(newList)));
    EXPECT_EQ(0u, registry.size());
}

// Every kind, made and deleted many times over: every display-list name given out is free again.
TEST_F(Retained3D, ManyCreateAndDeleteCyclesLeaveNoDisplayList)
{
    const Point3F* lists[1] = {kQuad};
    const int counts[1] = {4};
    const GridCell marker[1] = {{1, 0}};
    HostColorMap map(2);
    struct Kind {
        const char* what;
        std::function<void(int*)> create;
    } kinds[] = {
        {"quads", [&](int* id) { d3()->createQuadObject(id, kQuad, kFill, kEdge, 4, true); }},
        {"polylines",
         [&](int* id) { d3()->createPolylineObject(id, 1, 2, counts, lists, nullptr, packed(1, 2, 3), 1, 0); }},
        {"surfaces", [&](int* id) { d3()->createSurfaceObject(id, 0, 0, 2, 2, kQuad, marker, 1, &map, 0, false); }},
        {"coloured surfaces",
         [&](int* id) { d3()->createColoredSurfaceObject(id, 0, 0, 2, 2, kQuad, marker, 1, kFill, 0, false); }},
    };
    for (const Kind& kind : kinds)
        for (int i = 0; i < 10000; ++i) {
            int id = -1;
            kind.create(&id);
            ASSERT_TRUE(exists(id)) << kind.what;
            d3()->deleteSurfaceObject(id);
        }
    // This driver hands out ever higher names; every one given out so far must be free again.
    const GLuint next = glGenLists(1);
    glDeleteLists(next, 1);
    EXPECT_GE(next, 40000u);
    GLuint live = 0;
    for (GLuint name = 1; name < next; ++name)
        live += glIsList(name) ? 1 : 0;
    EXPECT_EQ(0u, live);
    EXPECT_FALSE(exists(0));
}

// A renderer's end releases the lists of its objects, surfaces too, rather than leaving them to
// the context: a context of the host's that shares the renderer's objects finds none left.
TEST(RetainedObjects, TwoHundredRenderersWithSurfacesLeaveNoListOrTexture)
{
    HostColorMap map(3);
    const Point3F grid[9] = {{-1, -1, 0}, {0, -1, 1}, {1, -1, 0}, {-1, 0, 1}, {0, 0, 2},
                             {1, 0, 1},   {-1, 1, 0}, {0, 1, 1},  {1, 1, 0}};
    const DWORD colours[9] = {};
    const GridCell markers[2] = {{0, 0}, {2, 2}};
    for (int i = 0; i < 200; ++i) {
        Scene3D s(32, 24);
        ASSERT_TRUE(s.ready());
        ASSERT_TRUE(s.f.beginFrame());
        HDC dc = wglGetCurrentDC();
        HGLRC witness = wglCreateContext(dc);
        ASSERT_TRUE(wglShareLists(wglGetCurrentContext(), witness));
        s.d3->begin3D();
        int ids[3] = {-1, -1, -1};
        s.d3->createSurfaceObject(&ids[0], 0.1f, 0.1f, 3, 3, grid, markers, 2, &map, 0, i % 2 == 0);
        s.d3->createColoredSurfaceObject(&ids[1], 0, 0, 3, 3, grid, markers, 2, colours, 0, false);
        s.d3->createSurfaceObject(&ids[2], 0.1f, 0.1f, 3, 1, grid, nullptr, 0, &map, 2, false);
        for (int id : ids)
            s.d3->drawSurfaceObject(id);
        s.d3->end3D();
        s.f.endFrame();
        s.d3->Release();
        s.d3 = nullptr;
        s.f.takeRenderer()->Release();

        ASSERT_TRUE(wglMakeCurrent(dc, witness));
        const GLuint nextList = glGenLists(1);
        GLuint nextTexture = 0;
        glGenTextures(1, &nextTexture);
        GLuint live = 0;
        for (GLuint name = 1; name < std::max(nextList, nextTexture) + 64; ++name)
            live += (name != nextList && glIsList(name) ? 1 : 0) + (name != nextTexture && glIsTexture(name) ? 1 : 0);
        EXPECT_EQ(0u, live) << "renderer " << i;
        glDeleteLists(nextList, 1);
        glDeleteTextures(1, &nextTexture);
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(witness);
        if (live != 0)
            break;
    }
    EXPECT_EQ(0, KelGetLiveCounts().glContexts);
}

// Printing rebuilds the context on the page: the retained objects of the window's context go
// with it, and a 3D scene drawn on the page prints.
TEST_F(Retained3D, PrintingDropsRetainedObjectsAndPrintsA3DScene)
{
    int id = -1, surface = -1;
    d3()->createQuadObject(&id, kFlat, kFlatFill, nullptr, 4, true);
    d3()->createColoredSurfaceObject(&surface, 0, 0, 2, 2, kFlat, nullptr, 0, kFlatFill, 0, false);
    ASSERT_TRUE(exists(id));
    ASSERT_TRUE(exists(surface));
    d3()->end3D();
    s.f.endFrame();

    HDC page = KelCreatePrinterDC(200, 100, 300);
    const RECT printable = {0, 0, 200, 100};
    ASSERT_EQ(0, r()->beginPrinting(page, &printable, 0));
    EXPECT_FALSE(exists(id));
    EXPECT_FALSE(exists(surface));
    ASSERT_EQ(0, r()->setViewport(0, 0, 200, 100, 0, 0, 200, 100));
    glClearColor(0, 0, 0, 1);
    r()->clear();
    d3()->begin3D();
    d3()->lookAt(0, 0, 6, 0, 0, 0, 0, 1, 0);
    int printed = -1;
    d3()->createQuadObject(&printed, kFlat, kFlatFill, nullptr, 4, true);
    d3()->drawQuadObject(printed);
    d3()->end3D();
    EXPECT_EQ(0, r()->endPrinting());
    const DcPixels pixels(page, 200, 100);
    EXPECT_TRUE(showsPixels(pixels, {{100, 50, Rgb{0, 128, 255}, "the quad"}, {5, 5, Rgb{0, 0, 0}, "around it"}}));
    DeleteDC(page);
}

// A box grid compiles drawBox3D for every enabled cell, row by row, in a pen of no colour and the
// width and line type given; second colours only when asked for.
TEST_F(Retained3D, ABoxGridReplaysItsEnabledCells)
{
    const Point3F positions[4] = {{-2, -2, 0}, {2, -2, 0}, {-2, 2, 0}, {2, 2, 0}};
    const Point3F sizes[4] = {{1, 1, 1}, {1.5f, 1, 0.5f}, {1, 2, 1}, {0.5f, 0.5f, 2}};
    const DWORD first[4] = {packed(255, 0, 0), packed(0, 255, 0), packed(0, 0, 255), packed(255, 255, 0)};
    const DWORD second[4] = {packed(9, 9, 9), packed(99, 99, 99), packed(199, 199, 199), packed(0, 99, 0)};
    const DWORD edge[4] = {packed(255, 255, 255), packed(255, 0, 255), packed(0, 255, 255), packed(128, 0, 0)};
    const bool enabled[4] = {true, false, true, true};
    const Point3F anchor{-0.5f, 0, 0.25f}, margin{0.1f, 0.1f, 0.1f};
    d3()->end3D();
    s.f.endFrame();
    auto camera = [&] { d3()->lookAt(3, -9, 8, 0, 0, 0, 0, 0, 1); };
    for (bool useSecond : {true, false}) {
        int id = -1;
        s.frame([&] {
            EXPECT_EQ(0, d3()->createBoxGridObject(&id, positions, anchor, sizes, first, second, edge, enabled, 2, 2,
                                                   true, true, useSecond, margin, 3, 0));
        });
        ASSERT_TRUE(exists(id));
        s.frame([&] {
            camera();
            d3()->drawBoxGridObject(id);
        });
        const auto replayed = s.f.pixels();
        s.frame([&] {
            camera();
            r()->setPen(BYTE{0}, BYTE{0}, BYTE{0}, BYTE{0}, BYTE{3}, 0);
            for (int i = 0; i < 4; ++i)
                if (enabled[i])
                    callSlot<int>(r(), 116, positions[i].x, positions[i].y, positions[i].z, anchor.x, anchor.y,
                                  anchor.z, sizes[i].x, sizes[i].y, sizes[i].z, first[i],
                                  useSecond ? second[i] : first[i], edge[i], true, true, margin.x, margin.y,
                                  margin.z);
        });
        EXPECT_EQ(s.f.pixels(), replayed) << (useSecond ? "second colours" : "first colours only");
        d3()->deleteBoxGridObject(id);
    }
    int empty = -1;
    s.frame([&] {
        EXPECT_EQ(0, d3()->createBoxGridObject(&empty, nullptr, anchor, sizes, first, second, edge, enabled, 2, 2,
                                               true, true, true, margin, 1, 0));
        EXPECT_EQ(1, d3()->createBoxGridObject(nullptr, positions, anchor, sizes, first, second, edge, enabled, 2, 2,
                                               true, true, true, margin, 1, 0));
    });
    EXPECT_TRUE(exists(empty)) << "without positions a grid of no boxes";
}

// Compiling an object in a pen of its own changes no GL state outside the list, and the 2D
// drawing after it knows that: a dotted 2D line drawn after an object compiled in a solid pen
// shows the pixels it shows without the object, not those of a solid pen's faster calls.
TEST(RetainedObjectPens, ADottedLineAfterAnObjectInASolidPenDrawsAsWithoutIt)
{
    // A zigzag of many points per column, which a solid pen may draw cut down to its turns.
    std::vector<POINT> zigzag;
    for (int x = 4; x < 60; ++x)
        for (int y : {8, 50, 12, 46})
            zigzag.push_back({x, y});
    const Point3F* lists[1] = {kQuad};
    const int counts[1] = {4};
    std::vector<Rgba> pictures[2];
    for (int withObject = 0; withObject < 2; ++withObject) {
        Scene3D s;
        ASSERT_TRUE(s.ready());
        ASSERT_TRUE(s.f.beginFrame());
        IRenderer3* r = s.f.renderer();
        clearTo(r, 0, 0, 0);
        r->setPen(BYTE{255}, BYTE{255}, BYTE{255}, BYTE{255}, BYTE{1}, 1);
        int id = -1;
        if (withObject != 0)
            s.d3->createPolylineObject(&id, 1, 2, counts, lists, nullptr, packed(0, 255, 0), 1, 0);
        r->polyLine(zigzag.data(), static_cast<int>(zigzag.size()));
        s.f.endFrame();
        pictures[withObject] = s.f.pixels();
    }
    ASSERT_EQ(pictures[0].size(), pictures[1].size());
    size_t drawn = 0, differing = 0;
    for (size_t i = 0; i < pictures[0].size(); ++i) {
        drawn += pictures[0][i].g != 0 ? 1 : 0;
        differing += pictures[0][i] != pictures[1][i] ? 1 : 0;
    }
    EXPECT_GT(drawn, 100u);
    EXPECT_EQ(0u, differing);
}
