// 3D surfaces: the triangles handed to the host's colour map and the strips it gives back, the
// ribbons of single rows and columns, missing points, the flat switch, markers, the surface of
// one colour per point, lit pixels, and what the module refuses of a host's bad input.
#include "PixelProbes.h"
#include "Scene3D.h"
#include "SurfaceColorMaps.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace {

const float kMissing = -FLT_MAX;

// A vertex GL feedback reports, carried back to the object coordinates of orthoView().
struct Vertex3 {
    float x, y, z;
    float r, g, b, a;
};
using Polygon3 = std::vector<Vertex3>;

constexpr int kSize = 64;

// Object x and y are window pixels (y upward) and z in [-10, 10] is read back from the depth.
void orthoView()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kSize, 0, kSize, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

std::vector<Polygon3> feedback3(const std::function<void()>& draw)
{
    std::vector<GLfloat> buffer(1 << 18);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    EXPECT_GE(used, 0) << "feedback buffer overflow";
    std::vector<Polygon3> polygons;
    for (GLint i = 0; i < used;) {
        const auto token = static_cast<GLint>(buffer[i++]);
        if (token == GL_POLYGON_TOKEN) {
            const auto n = static_cast<int>(buffer[i++]);
            Polygon3 p;
            for (int k = 0; k < n; ++k, i += 7)
                p.push_back({buffer[i], buffer[i + 1], (0.5f - buffer[i + 2]) * 20.0f, buffer[i + 3], buffer[i + 4],
                             buffer[i + 5], buffer[i + 6]});
            polygons.push_back(p);
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            ++i;
        } else {
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
    }
    return polygons;
}

bool near(const Vertex3& v, const Point3F& p) { return std::fabs(v.x - p.x) < 1e-3f && std::fabs(v.y - p.y) < 1e-3f && std::fabs(v.z - p.z) < 1e-3f; }
bool same(const Point3F& a, const Point3F& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Whether the polygon has exactly these corners, in any order.
bool hasCorners(const Polygon3& polygon, std::vector<Point3F> corners)
{
    if (polygon.size() != corners.size())
        return false;
    for (const Vertex3& v : polygon) {
        const auto it = std::find_if(corners.begin(), corners.end(), [&](const Point3F& p) { return near(v, p); });
        if (it == corners.end())
            return false;
        corners.erase(it);
    }
    return true;
}

// The box of all vertices of some polygons: x0, y0, x1, y1.
std::array<float, 4> extent(const std::vector<Polygon3>& polygons)
{
    std::array<float, 4> box{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (const Polygon3& p : polygons)
        for (const Vertex3& v : p)
            box = {std::min(box[0], v.x), std::min(box[1], v.y), std::max(box[2], v.x), std::max(box[3], v.y)};
    return box;
}

// A grid of columns x rows points at x = 8 + 20 c, y = 8 + 20 r (narrower steps with `uneven`),
// z from the table or 0.
std::vector<Point3F> grid(int columns, int rows, std::vector<float> z = {}, bool uneven = false)
{
    std::vector<Point3F> points;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const size_t i = points.size();
            const float x = uneven ? 8.0f + c * (12.0f + 4.0f * c) : 8.0f + 20.0f * c;
            const float y = uneven ? 8.0f + r * (10.0f + 6.0f * r) : 8.0f + 20.0f * r;
            points.push_back({x, y, i < z.size() ? z[i] : 0.0f});
        }
    return points;
}

class Surfaces3D : public Scene3DTest {
protected:
    Surfaces3D() : Scene3DTest(kSize, kSize) {}
    void SetUp() override
    {
        Scene3DTest::SetUp();
        if (HasFatalFailure())
            return;
        orthoView();
    }
    // Replayed from its list, this driver's feedback reports only the first of the glBegin/glEnd
    // blocks that run into each other, so the object's drawing is caught as it is issued: inside
    // an outer list compiled and executed, the module's own glNewList is refused, and what it
    // issues runs at once and goes into the outer list, which the module's glEndList closes.
    std::vector<Polygon3> issued(const std::function<void()>& create)
    {
        const GLuint outer = glGenLists(1);
        std::vector<Polygon3> polygons = feedback3([&] {
            glNewList(outer, GL_COMPILE_AND_EXECUTE);
            create();
        });
        EXPECT_EQ(0, glIsList(outer) ? 0 : 1) << "the module closed the outer list";
        glDeleteLists(outer, 1);
        glGetError();
        return polygons;
    }
    std::vector<Polygon3> surface(float hx, float hy, float columns, float rows, const Point3F* points,
                                  const GridCell* markers, int markerCount, ISurfaceColorMap* map, int mode, bool flat)
    {
        return issued([&] {
            int id = -1;
            d3()->createSurfaceObject(&id, hx, hy, columns, rows, points, markers, markerCount, map, mode, flat);
        });
    }
    std::vector<Polygon3> colored(float columns, float rows, const Point3F* points, const GridCell* markers,
                                  int markerCount, const DWORD* colours, int mode, bool flat)
    {
        return issued([&] {
            int id = -1;
            d3()->createColoredSurfaceObject(&id, 0, 0, columns, rows, points, markers, markerCount, colours, mode,
                                             flat);
        });
    }
    // Whether a replay draws anything at all.
    bool drawsSomething(int id)
    {
        return !feedback3([&] { EXPECT_EQ(0, d3()->drawSurfaceObject(id)); }).empty();
    }
};

} // namespace

// The triangles the colour map is asked to cut: two per grid cell in row order, or a ribbon of
// two per step along each column (one column) or each row (one row).
TEST_F(Surfaces3D, TheColourMapCutsTheTrianglesOfTheEffectiveMode)
{
    // A corner: a point index and the ribbon offset, -1, 0 or +1 half-widths.
    struct Corner {
        int index;
        int side;
    };
    struct Case {
        const char* what;
        int columns, rows, mode;
        std::vector<float> z;
        std::vector<std::array<Corner, 3>> triangles;
        bool alongX; // ribbon offsets in x (columns) or y (rows)
    };
    const float hx = 1.5f, hy = 2.5f;
    const std::vector<float> missingAt0 = {kMissing, 0, 0, 0, 0, 0, 0, 0, 0};
    const Case cases[] = {
        {"3 x 3, mode 0: four cells, (A, B, C) before (B, D, C)", 3, 3, 0, {},
         {{{{0, 0}, {1, 0}, {3, 0}}}, {{{1, 0}, {4, 0}, {3, 0}}}, {{{1, 0}, {2, 0}, {4, 0}}},
          {{{2, 0}, {5, 0}, {4, 0}}}, {{{3, 0}, {4, 0}, {6, 0}}}, {{{4, 0}, {7, 0}, {6, 0}}},
          {{{4, 0}, {5, 0}, {7, 0}}}, {{{5, 0}, {8, 0}, {7, 0}}}},
         true},
        {"a missing corner leaves its cell out", 3, 3, 0, missingAt0,
         {{{{1, 0}, {2, 0}, {4, 0}}}, {{{2, 0}, {5, 0}, {4, 0}}}, {{{3, 0}, {4, 0}, {6, 0}}},
          {{{4, 0}, {7, 0}, {6, 0}}}, {{{4, 0}, {5, 0}, {7, 0}}}, {{{5, 0}, {8, 0}, {7, 0}}}},
         true},
        {"one column is ribbons along it whatever the mode", 1, 3, 0, {},
         {{{{0, -1}, {0, 1}, {1, -1}}}, {{{0, 1}, {1, 1}, {1, -1}}}, {{{1, -1}, {1, 1}, {2, -1}}},
          {{{1, 1}, {2, 1}, {2, -1}}}},
         true},
        {"one row is ribbons along it whatever the mode", 3, 1, 1, {},
         {{{{0, -1}, {0, 1}, {1, -1}}}, {{{0, 1}, {1, 1}, {1, -1}}}, {{{1, -1}, {1, 1}, {2, -1}}},
          {{{1, 1}, {2, 1}, {2, -1}}}},
         false},
        {"ribbons along the columns of a 2 x 2 grid draw a missing point", 2, 2, 1, {kMissing, 0, 0, 0},
         {{{{0, -1}, {0, 1}, {2, -1}}}, {{{0, 1}, {2, 1}, {2, -1}}}, {{{1, -1}, {1, 1}, {3, -1}}},
          {{{1, 1}, {3, 1}, {3, -1}}}},
         true},
        {"ribbons along the rows of a 2 x 2 grid", 2, 2, 2, {},
         {{{{0, -1}, {0, 1}, {1, -1}}}, {{{0, 1}, {1, 1}, {1, -1}}}, {{{2, -1}, {2, 1}, {3, -1}}},
          {{{2, 1}, {3, 1}, {3, -1}}}},
         false},
        {"a point that is no number leaves out the ribbon steps that touch it", 1, 4, 0, {NAN, 0, 0, 0},
         {{{{1, -1}, {1, 1}, {2, -1}}}, {{{1, 1}, {2, 1}, {2, -1}}}, {{{2, -1}, {2, 1}, {3, -1}}},
          {{{2, 1}, {3, 1}, {3, -1}}}},
         true},
        {"and the cells that touch it", 3, 2, 0, {0, 0, INFINITY, 0, 0, 0},
         {{{{0, 0}, {1, 0}, {3, 0}}}, {{{1, 0}, {4, 0}, {3, 0}}}},
         true},
        {"1 x 1: no surface", 1, 1, 0, {}, {}, true},
        {"a mode of no surface", 3, 3, 7, {}, {}, true},
    };
    for (const Case& c : cases) {
        const std::vector<Point3F> points = grid(c.columns, c.rows, c.z);
        HostColorMap map;
        int id = -1;
        EXPECT_EQ(0, d3()->createSurfaceObject(&id, hx, hy, static_cast<float>(c.columns),
                                               static_cast<float>(c.rows), points.data(), nullptr, 0, &map, c.mode,
                                               false))
            << c.what;
        EXPECT_TRUE(exists(id)) << c.what;
        ASSERT_EQ(c.triangles.size(), map.triangles.size()) << c.what;
        for (size_t t = 0; t < c.triangles.size(); ++t) {
            const Point3F got[3] = {map.triangles[t].a, map.triangles[t].b, map.triangles[t].c};
            for (int k = 0; k < 3; ++k) {
                const Corner& want = c.triangles[t][k];
                Point3F p = points[static_cast<size_t>(want.index)];
                (c.alongX ? p.x : p.y) += want.side * (c.alongX ? hx : hy);
                EXPECT_TRUE(same(p, got[k])) << c.what << ", triangle " << t << " corner " << k << ": (" << got[k].x
                                             << ", " << got[k].y << ", " << got[k].z << ")";
            }
        }
        d3()->deleteSurfaceObject(id);
    }
}

// What the object draws is the strips the map gave back, with their colours; flat puts every
// vertex at z = 0 while the map still sees the true heights.
TEST_F(Surfaces3D, TheObjectDrawsTheMapsStripsAndFlatFlattensThem)
{
    const std::vector<Point3F> points = grid(2, 2, {-1.0f, 0.5f, 0.25f, 1.0f});
    const GridCell marker[1] = {{1, 1}};
    for (bool flat : {false, true}) {
        HostColorMap map(2);
        const std::vector<Polygon3> polygons = surface(0, 0, 2, 2, points.data(), marker, 1, &map, 0, flat);
        ASSERT_EQ(2u, map.triangles.size());
        EXPECT_EQ(-1.0f, map.triangles[0].a.z) << "the map cuts the true triangle";
        ASSERT_EQ(1u, map.colorQueries.size()) << "the marker's colour";
        EXPECT_EQ(1.0f, map.colorQueries[0].z);
        EXPECT_EQ(2, map.colorQueries[0].mode);
        // The marker first (a quad, in one or two polygons), then two bands per triangle: one
        // strip of three triangles and one of one.
        size_t markerPolygons = polygons.size() - 8;
        ASSERT_TRUE(markerPolygons == 1 || markerPolygons == 2) << polygons.size();
        EXPECT_EQ((std::array<float, 4>{18, 18, 28, 28}),
                  extent({polygons.begin(), polygons.begin() + static_cast<long>(markerPolygons)}))
            << "the marker reaches half-way to its neighbours, none above or right";
        const Point3F a = points[0], b = points[1], c = points[2], d = points[3];
        auto mid = [&](Point3F p, Point3F q) {
            return Point3F{(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2};
        };
        // Band 0 of (a, b, c): a, ac, ab, abc, b; band 1: ac, c, abc.
        const std::vector<std::vector<Point3F>> want = {
            {a, mid(a, c), mid(a, b)},       {mid(a, c), mid(a, b), mid(b, c)}, {mid(a, b), mid(b, c), b},
            {mid(a, c), c, mid(b, c)},       {b, mid(b, c), mid(b, d)},         {mid(b, c), mid(b, d), mid(d, c)},
            {mid(b, d), mid(d, c), d},       {mid(b, c), c, mid(d, c)},
        };
        for (size_t t = 0; t < want.size(); ++t) {
            std::vector<Point3F> corners = want[t];
            if (flat)
                for (Point3F& p : corners)
                    p.z = 0;
            const Polygon3& got = polygons[markerPolygons + t];
            EXPECT_TRUE(hasCorners(got, corners)) << (flat ? "flat, " : "") << "triangle " << t;
            for (const Vertex3& v : got) {
                // The colour of each vertex is the map's at the true height.
                const auto it = std::find_if(want[t].begin(), want[t].end(), [&](const Point3F& p) {
                    return std::fabs(p.x - v.x) < 1e-3f && std::fabs(p.y - v.y) < 1e-3f;
                });
                ASSERT_NE(it, want[t].end());
                BYTE colour[4];
                map.ramp(it->z, colour);
                EXPECT_NEAR(colour[0] / 255.0f, v.r, 1e-4f) << "triangle " << t;
                EXPECT_NEAR(colour[2] / 255.0f, v.b, 1e-4f) << "triangle " << t;
            }
        }
        for (size_t k = 0; k < markerPolygons; ++k)
            for (const Vertex3& v : polygons[k])
                EXPECT_NEAR(flat ? 0.0f : 1.0f, v.z, 1e-3f) << "the marker lies at its point's height";
    }
}

// Markers reach half-way to the neighbours they have: nothing beyond the grid's edges. With
// feature 68 off they are drawn after the surface.
TEST_F(Surfaces3D, MarkersReachHalfWayToTheirNeighbours)
{
    // Columns at x = 8, 24, 48; rows at y = 8, 24, 52.
    const std::vector<Point3F> points = grid(3, 3, {}, true);
    struct Case {
        GridCell cell;
        std::array<float, 4> box;
    } cases[] = {
        {{0, 0}, {8, 8, 16, 16}},   // no left, no lower extent
        {{2, 2}, {36, 38, 48, 52}}, // no right, no upper
        {{1, 1}, {16, 16, 36, 38}},
        {{2, 0}, {36, 8, 48, 16}},
        {{0, 2}, {8, 38, 16, 52}},
    };
    for (const Case& c : cases) {
        HostColorMap map;
        EXPECT_EQ(c.box, extent(surface(0, 0, 3, 3, points.data(), &c.cell, 1, &map, 9, false)))
            << c.cell.column << ", " << c.cell.row;
        const std::vector<DWORD> colours(9, packed(10, 20, 30));
        EXPECT_EQ(c.box, extent(colored(3, 3, points.data(), &c.cell, 1, colours.data(), 1, false)))
            << "coloured surface, " << c.cell.column << ", " << c.cell.row;
    }

    const GridCell corner[1] = {{0, 0}};
    const std::vector<Point3F> two = grid(2, 2);
    for (int first : {1, 0}) {
        s.f.features()->setFeatureEnabled(KEL_FEATURE_SURFACE_MARKERS_FIRST, first);
        HostColorMap map;
        const std::vector<Polygon3> polygons = surface(0, 0, 2, 2, two.data(), corner, 1, &map, 0, false);
        ASSERT_GE(polygons.size(), 3u);
        const Polygon3& edge = first ? polygons.front() : polygons.back();
        EXPECT_EQ((std::array<float, 4>{8, 8, 18, 18}), extent({edge})) << (first ? "first" : "last");
    }
}

// One colour per point: a fan around each cell's centre in the corners' average colour
// (truncated), cells with a missing corner left out, markers only in any other mode.
TEST_F(Surfaces3D, TheColouredSurfaceFansEachCellAroundItsAverage)
{
    const std::vector<Point3F> points = grid(3, 2, {0, 1, 2, 3, 4, kMissing});
    const DWORD colours[6] = {packed(1, 10, 0), packed(2, 20, 255), packed(9, 9, 9),
                              packed(3, 30, 0), packed(3, 41, 255), packed(9, 9, 9)};
    const GridCell marker[1] = {{2, 0}};
    for (bool flat : {false, true}) {
        const std::vector<Polygon3> polygons = colored(3, 2, points.data(), marker, 1, colours, 0, flat);
        // Cell (0, 0) as four triangles around its centre, cell (0, 1) left out, then the marker.
        ASSERT_GE(polygons.size(), 5u);
        const Point3F centre{18, 18, flat ? 0.0f : 2.0f};
        for (size_t k = 0; k < 4; ++k) {
            const auto at = std::find_if(polygons[k].begin(), polygons[k].end(),
                                         [&](const Vertex3& v) { return near(v, centre); });
            ASSERT_NE(at, polygons[k].end()) << "triangle " << k << " meets the centre";
            EXPECT_FLOAT_EQ(2 / 255.0f, at->r) << "(1 + 2 + 3 + 3) / 4 truncated";
            EXPECT_FLOAT_EQ(25 / 255.0f, at->g) << "(10 + 20 + 30 + 41) / 4 truncated";
            EXPECT_FLOAT_EQ(127 / 255.0f, at->b);
        }
        EXPECT_EQ((std::array<float, 4>{8, 8, 28, 28}), extent({polygons.begin(), polygons.begin() + 4}));
        EXPECT_EQ((std::array<float, 4>{38, 8, 48, 18}), extent({polygons.begin() + 4, polygons.end()}))
            << "the marker after the surface";
        for (const Polygon3& p : polygons)
            for (const Vertex3& v : p)
                EXPECT_NEAR(flat ? 0.0f : v.z, v.z, 1e-3f);
    }
    EXPECT_EQ((std::array<float, 4>{38, 8, 48, 18}), extent(colored(3, 2, points.data(), marker, 1, colours, 1, false)))
        << "mode 1 draws only the markers";
}

// Lit, a surface shades by how its cells face the light, in the map's colours, and its material
// does not outlast a replay.
TEST_F(Surfaces3D, ALitSurfaceDrawnBackShadesByItsNormals)
{
    d3()->end3D();
    s.f.endFrame();
    // A roof along x: the left cells rise toward the middle (facing -x), the right ones fall.
    const std::vector<Point3F> roof = {{-2, -1, 0}, {0, -1, 1}, {2, -1, 0}, {-2, 1, 0}, {0, 1, 1}, {2, 1, 0}};
    HostColorMap map(3);
    int id = -1;
    s.frame([&] { EXPECT_EQ(0, d3()->createSurfaceObject(&id, 0, 0, 3, 2, roof.data(), nullptr, 0, &map, 0, false)); });
    const Point3F light{-6, 0, 2}, ambient{0.1f, 0.1f, 0.1f}, diffuse{0.9f, 0.9f, 0.9f}, none{0, 0, 0};
    auto scene = [&](bool lit) {
        d3()->lookAt(0, -0.01f, 6, 0, 0, 0, 0, 1, 0);
        d3()->setLight(&light, &ambient, &diffuse, &none, 0);
        d3()->enableLight(0);
        d3()->enableLighting(lit);
        d3()->drawSurfaceObject(id);
    };
    s.frame([&] { scene(true); });
    const DcPixels lit = s.f.image();
    s.frame([&] { scene(false); });
    const DcPixels unlit = s.f.image();
    const Rgb left = lit.at(kSize / 2 - 8, kSize / 2), right = lit.at(kSize / 2 + 8, kSize / 2);
    const Rgb plain = unlit.at(kSize / 2 - 8, kSize / 2);
    EXPECT_EQ(64, plain.g) << "unlit, the map's colours: " << plain;
    EXPECT_GT(plain.r, 128);
    EXPECT_LT(plain.b, 128);
    EXPECT_GT(left.r, right.r + 40) << "the side facing the light is brighter: " << left << " " << right;
    EXPECT_GT(left.r, left.g) << "in the map's colours: " << left;
    EXPECT_EQ((Rgb{0, 0, 0}), lit.at(2, 2)) << "nothing around it";

    // The material is the object's own: what is drawn lit after it keeps the default.
    s.frame([&] {
        scene(true);
        GLfloat specular[4];
        glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
        EXPECT_FLOAT_EQ(0.0f, specular[0]);
        EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
        d3()->enableLighting(false);
    });
    s.frame([&] {
        d3()->lookAt(0, -0.01f, 6, 0, 0, 0, 0, 1, 0);
        d3()->deleteSurfaceObject(id);
        d3()->drawSurfaceObject(id);
    });
    EXPECT_EQ((Rgb{0, 0, 0}), s.f.image().at(kSize / 2 - 8, kSize / 2)) << "deleted";
}

// Bad input from a host: counts no array can hold, null arrays, markers outside the grid, and
// colour maps that never finish, give too few vertices or vertices that are no number. Each
// makes an empty object (the ID is still written) or draws what it can.
TEST_F(Surfaces3D, BadInputIsRefusedOrBounded)
{
    const std::vector<Point3F> points = grid(3, 3), four = grid(2, 2);
    const std::vector<DWORD> colours(9, packed(1, 2, 3));
    const GridCell inside = {1, 1}, outside[3] = {{3, 0}, {0, -1}, {1, 1}};
    struct Case {
        const char* what;
        std::function<int(int*)> create;
        int status;
        const char* error; // the record written, or null for none
        bool drawsSomething;
    };
    HostColorMap map;
    ScriptedColorMap endless({{1, 1, 0}, {2, 1, 0}}, true);
    ScriptedColorMap shortStrip({{10, 10, 0}, {30, 10, 0}});
    ScriptedColorMap notANumber({{10, 10, 0}, {30, 10, 0}, {10, NAN, 0}});
    ScriptedColorMap good({{10, 10, 0}, {30, 10, 0}, {10, 30, 0}});
    const Point3F* p = points.data();
    auto surface = [&](float columns, float rows, const Point3F* pts, ISurfaceColorMap* m, const GridCell* markers = nullptr,
                       int markerCount = 0) {
        return [=](int* id) { return d3()->createSurfaceObject(id, 1, 1, columns, rows, pts, markers, markerCount, m, 0, false); };
    };
    auto colored = [&](float columns, float rows, const Point3F* pts, const DWORD* c) {
        return [=](int* id) { return d3()->createColoredSurfaceObject(id, 0, 0, columns, rows, pts, nullptr, 0, c, 0, false); };
    };
    const Case cases[] = {
        {"no number of columns", surface(NAN, 3, p, &map), 1, "ERROR: surface of nan columns and 3 rows refused", false},
        {"infinite rows", surface(3, INFINITY, p, &map), 1, "ERROR: surface of 3 columns and inf rows refused", false},
        {"negative rows", colored(3, -2, p, colours.data()), 1, "ERROR: surface of 3 columns and -2 rows refused", false},
        {"huge counts", surface(1e30f, 1e30f, p, &map), 1, "refused", false},
        {"a huge count of an empty grid", surface(1e30f, 0, p, &map), 1, "refused", false},
        {"counts past the largest grid", colored(16384, 8193, p, colours.data()), 1, "ERROR: surface of 16384 columns and 8193 rows refused", false},
        {"null points", surface(3, 3, nullptr, &map), 1, "ERROR: surface of 3 x 3 points without points refused", false},
        {"null colour map", surface(3, 3, p, nullptr), 1, "ERROR: surface without a colour map refused", false},
        {"null colours", colored(3, 3, p, nullptr), 1, "ERROR: coloured surface without colours refused", false},
        {"an empty grid needs nothing", surface(0, 0, nullptr, nullptr), 0, nullptr, false},
        {"fractional counts are whole ones: 2 x 2 of four points", surface(2.9f, 2.5f, four.data(), &map), 0, nullptr,
         true},
        {"null markers are ignored, the surface drawn", surface(3, 3, p, &map, nullptr, 4), 0,
         "ERROR: 4 surface markers without an array ignored", true},
        {"markers outside the grid are ignored", surface(3, 3, p, &map, outside, 3), 0,
         "ERROR: 2 surface markers outside the 3 x 3 grid ignored", true},
        {"a map that never says done", surface(3, 3, p, &endless, &inside, 1), 1,
         "ERROR: colour map cut a triangle into more than 65536 vertices without finishing", true},
        {"strips of two vertices draw nothing", surface(3, 3, p, &shortStrip), 0, nullptr, false},
        {"a vertex that is no number leaves its strip out", surface(3, 3, p, &notANumber), 0, nullptr, false},
        {"a map whose colorAt answers nonsense still colours", surface(3, 3, p, &good), 0, nullptr, true},
    };
    for (const Case& c : cases) {
        int id = -5, status = -5;
        const auto start = std::chrono::steady_clock::now();
        const std::string log = s.f.captureLog(1, [&] { status = c.create(&id); });
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
        EXPECT_EQ(c.status, status) << c.what;
        if (c.error != nullptr)
            EXPECT_NE(std::string::npos, log.find(c.error)) << c.what << ": " << log;
        else
            EXPECT_EQ("", log) << c.what;
        EXPECT_TRUE(exists(id)) << c.what << ": a refused surface is an empty object";
        EXPECT_EQ(c.drawsSomething, drawsSomething(id)) << c.what;
        d3()->deleteSurfaceObject(id);
    }
    EXPECT_EQ(1, endless.triangles) << "asked no more after the first triangle";
    EXPECT_LE(endless.vertexCalls, 65536);
    EXPECT_EQ(1, d3()->createSurfaceObject(nullptr, 0, 0, 3, 3, p, nullptr, 0, &map, 0, false)) << "no place for the ID";
    EXPECT_EQ(1, d3()->createColoredSurfaceObject(nullptr, 0, 0, 3, 3, p, nullptr, 0, colours.data(), 0, false));
}
