// 3D surfaces over a grid of points, compiled into retained objects (kind 0) that the draw and
// delete slots of every other kind replay and release.
//
// The grid is rows x columns points stored row by row. A point whose z is -FLT_MAX is missing:
// the grid cells around it are left out, the ribbons (single rows or columns) draw on regardless.
// A surface is lit in the standard material; its colours come from the host's colour map, which
// cuts each triangle into coloured strips, or from one colour per point. Markers are flat quads
// around chosen grid points, half-way to their neighbours.
//
// The host's counts arrive as floats and are taken as whole numbers. The module cannot know how
// many points or markers the host's arrays hold; it refuses what no array can hold (counts that
// are no number, negative, or beyond kMaxGridPoints), arrays that are null where points are
// needed, and markers that name cells outside the grid, and it stops asking a colour map that
// never finishes a triangle. A refused surface is still made, empty, and answers 1 with an
// ERROR record.
#define KEL_LOG_SOURCE "kelrenderogl3d"

#include "CRenderer3D.h"
#include "KelGlState.h"
#include "KelLog.h"
#include "KelMaterial3D.h"

#include <GL/gl.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

const float kMissing = -FLT_MAX;
// 2^26 points, 768 MiB of them: far beyond any chart, so a larger count is a wrong number.
const double kMaxGridPoints = 67108864.0;
// The vertices a colour map may cut one triangle into; one that goes past them never says done.
const int kMaxStripVertices = 1 << 16;

bool isFinite(const Point3F& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
// A corner of a grid cell that can be drawn.
bool isPresent(const Point3F& p) { return p.z != kMissing && isFinite(p); }

Point3F operator+(Point3F a, Point3F b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point3F operator-(Point3F a, Point3F b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// (b - a) x (c - a), turned to face +z (or to lie in the plane).
Point3F upwardNormal(const Point3F& a, const Point3F& b, const Point3F& c)
{
    const Point3F u = b - a, v = c - a;
    Point3F n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    if (n.z < 0)
        n = {-n.x, -n.y, -n.z};
    return n;
}

void byteColor(const BYTE c[4]) { glColor4f(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f); }

void packedBytes(DWORD c, BYTE out[4])
{
    for (int k = 0; k < 4; ++k)
        out[k] = static_cast<BYTE>((c >> (8 * k)) & 0xFF);
}

struct Grid {
    long long rows = 0;
    long long columns = 0;
    const Point3F* points = nullptr;

    const Point3F& at(long long row, long long column) const { return points[row * columns + column]; }
    bool empty() const { return rows == 0 || columns == 0; }
};

// The host's counts as a grid; false, with an error record, for counts no array can hold.
bool readGrid(int rendererId, float columns, float rows, const Point3F* points, Grid* grid)
{
    // Each count on its own too: an empty grid of a huge count is as wrong, and no whole number.
    if (!std::isfinite(columns) || !std::isfinite(rows) || columns < 0 || rows < 0 || columns > kMaxGridPoints ||
        rows > kMaxGridPoints ||
        std::trunc(static_cast<double>(columns)) * std::trunc(static_cast<double>(rows)) > kMaxGridPoints) {
        KEL_LOG(kellog::kError, rendererId, "ERROR: surface of %g columns and %g rows refused\n",
                static_cast<double>(columns), static_cast<double>(rows));
        return false;
    }
    grid->columns = static_cast<long long>(columns);
    grid->rows = static_cast<long long>(rows);
    grid->points = points;
    if (!grid->empty() && points == nullptr) {
        KEL_LOG(kellog::kError, rendererId, "ERROR: surface of %lld x %lld points without points refused\n",
                grid->columns, grid->rows);
        return false;
    }
    return true;
}

// The markers that can be drawn: none without an array, and only cells inside the grid.
class MarkerList {
public:
    MarkerList(int rendererId, const Grid& grid, const GridCell* markers, int count)
    {
        if (count > 0 && markers == nullptr) {
            KEL_LOG(kellog::kError, rendererId, "ERROR: %d surface markers without an array ignored\n", count);
            return;
        }
        int outside = 0;
        for (int i = 0; i < count; ++i) {
            const GridCell m = markers[i];
            if (m.column < 0 || m.column >= grid.columns || m.row < 0 || m.row >= grid.rows)
                ++outside;
            else if (isFinite(grid.at(m.row, m.column)))
                m_cells.push_back(m);
        }
        if (outside > 0)
            KEL_LOG(kellog::kError, rendererId, "ERROR: %d surface markers outside the %lld x %lld grid ignored\n",
                    outside, grid.columns, grid.rows);
    }
    bool empty() const { return m_cells.empty(); }

    // One quad per marker around its point, half-way to each neighbour there is, coloured by
    // colorOf(row, column, point, out).
    template <typename ColorOf>
    void draw(const Grid& g, bool withNormals, bool flat, ColorOf colorOf) const
    {
        if (m_cells.empty())
            return;
        auto half = [](float from, float to) {
            const float h = (to - from) / 2;
            return std::isfinite(h) ? h : 0.0f;
        };
        glBegin(GL_QUADS);
        for (const GridCell& m : m_cells) {
            const long long r = m.row, c = m.column;
            const Point3F& p = g.at(r, c);
            const float left = c > 0 ? half(g.at(r, c - 1).x, p.x) : 0.0f;
            const float right = c < g.columns - 1 ? half(p.x, g.at(r, c + 1).x) : 0.0f;
            const float down = r > 0 ? half(g.at(r - 1, c).y, p.y) : 0.0f;
            const float up = r < g.rows - 1 ? half(p.y, g.at(r + 1, c).y) : 0.0f;
            BYTE color[4] = {0, 0, 0, 255};
            colorOf(r, c, p, color);
            byteColor(color);
            const float z = flat ? 0.0f : p.z;
            const float corners[4][2] = {
                {p.x - left, p.y - down}, {p.x + right, p.y - down}, {p.x + right, p.y + up}, {p.x - left, p.y + up}};
            for (const auto& xy : corners) {
                if (withNormals)
                    glNormal3f(0.0f, 0.0f, 1.0f);
                glVertex3f(xy[0], xy[1], z);
            }
        }
        glEnd();
    }

private:
    std::vector<GridCell> m_cells;
};

// Hands triangles to the host's colour map and draws the coloured strips it cuts them into. The
// buffers are kept from strip to strip and triangle to triangle.
//
// With `batched`, the strips of three vertices, each one triangle in the order a strip gives it,
// wait in arrays and are drawn as independent triangles, one array draw for each unbroken run of
// them: the rasteriser gets the same triangles in the same order as from the strips one by one.
class StripCutter {
public:
    StripCutter(ISurfaceColorMap* map, bool batched) : m_map(map), m_batched(batched) {}
    ~StripCutter() { flush(); }
    StripCutter(const StripCutter&) = delete;
    StripCutter& operator=(const StripCutter&) = delete;

    // Draws the triangles that wait.
    void flush()
    {
        if (m_triangles.empty())
            return;
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(BatchedVertex), &m_triangles[0].position);
        glColorPointer(4, GL_FLOAT, sizeof(BatchedVertex), &m_triangles[0].color);
        glNormalPointer(GL_FLOAT, sizeof(BatchedVertex), &m_triangles[0].normal);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_triangles.size()));
        glPopClientAttrib();
        m_triangles.clear();
    }

    // False when the map went past kMaxStripVertices without finishing: it is asked no more.
    bool cut(const Point3F& a, const Point3F& b, const Point3F& c, bool flat)
    {
        if (m_stuck)
            return false;
        m_map->setTriangle(a, b, c);
        int delivered = 0;
        bool done = false;
        while (!done) {
            m_vertices.clear();
            m_colors.clear();
            bool more = true;
            while (more && !done) {
                if (delivered++ == kMaxStripVertices) {
                    m_stuck = true;
                    return false;
                }
                Point3F v{0, 0, 0};
                std::array<BYTE, 4> color{{0, 0, 0, 255}};
                more = m_map->nextStripVertex(&v, color.data(), &done);
                m_vertices.push_back(v);
                m_colors.push_back(color);
            }
            drawStrip(flat);
        }
        return true;
    }
    bool stuck() const { return m_stuck; }

private:
    // A strip of fewer than three vertices, or with one that is no number, is no triangle.
    void drawStrip(bool flat)
    {
        const size_t n = m_vertices.size();
        if (n < 3)
            return;
        for (const Point3F& v : m_vertices)
            if (!isFinite(v))
                return;
        const Point3F normal = upwardNormal(m_vertices[0], m_vertices[1], m_vertices[n - 1]);
        if (m_batched && n == 3) {
            for (size_t i = 0; i < n; ++i) {
                const BYTE* c = m_colors[i].data();
                m_triangles.push_back({{m_vertices[i].x, m_vertices[i].y, flat ? 0.0f : m_vertices[i].z},
                                       {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f},
                                       {normal.x, normal.y, normal.z}});
            }
            if (m_triangles.size() >= kBatchedVertices)
                flush();
            return;
        }
        flush();
        glBegin(GL_TRIANGLE_STRIP);
        for (size_t i = 0; i < n; ++i) {
            byteColor(m_colors[i].data());
            glNormal3f(normal.x, normal.y, normal.z);
            glVertex3f(m_vertices[i].x, m_vertices[i].y, flat ? 0.0f : m_vertices[i].z);
        }
        glEnd();
    }

    struct BatchedVertex {
        float position[3];
        float color[4];
        float normal[3];
    };
    // Enough for long runs, little memory beside the display list.
    static constexpr size_t kBatchedVertices = 3 << 15;

    ISurfaceColorMap* m_map;
    bool m_batched;
    std::vector<BatchedVertex> m_triangles;
    std::vector<Point3F> m_vertices;
    std::vector<std::array<BYTE, 4>> m_colors;
    bool m_stuck = false;
};

// The surface of the colour map: grid cells of two triangles each in mode 0, ribbons along
// every column (mode 1) or every row (mode 2). A grid of one row is always drawn as ribbons
// along the row, one of one column as ribbons along the column.
void cutSurface(StripCutter& cutter, const Grid& g, int mode, float halfWidthX, float halfWidthY, bool flat)
{
    const int effective = g.rows == 1 ? 2 : g.columns == 1 ? 1 : mode;
    if (effective == 0) {
        for (long long r = 0; r < g.rows - 1; ++r)
            for (long long c = 0; c < g.columns - 1; ++c) {
                const Point3F &a = g.at(r, c), &b = g.at(r, c + 1), &cc = g.at(r + 1, c), &d = g.at(r + 1, c + 1);
                if (!isPresent(a) || !isPresent(b) || !isPresent(cc) || !isPresent(d))
                    continue;
                if (!cutter.cut(a, b, cc, flat) || !cutter.cut(b, d, cc, flat))
                    return;
            }
    } else if (effective == 1 || effective == 2) {
        const bool alongColumn = effective == 1;
        const Point3F w = alongColumn ? Point3F{halfWidthX, 0, 0} : Point3F{0, halfWidthY, 0};
        const long long lines = alongColumn ? g.columns : g.rows;
        const long long steps = (alongColumn ? g.rows : g.columns) - 1;
        for (long long line = 0; line < lines; ++line)
            for (long long k = 0; k < steps; ++k) {
                const Point3F& p0 = alongColumn ? g.at(k, line) : g.at(line, k);
                const Point3F& p1 = alongColumn ? g.at(k + 1, line) : g.at(line, k + 1);
                if (!isFinite(p0) || !isFinite(p1))
                    continue;
                if (!cutter.cut(p0 - w, p0 + w, p1 - w, false) || !cutter.cut(p0 + w, p1 + w, p1 - w, false))
                    return;
            }
    }
}

// The surface of one colour per point: each cell a fan around its centre, whose colour is the
// corners' average.
void drawColoredCells(const Grid& g, const DWORD* colors, bool flat)
{
    for (long long r = 0; r < g.rows - 1; ++r)
        for (long long c = 0; c < g.columns - 1; ++c) {
            const Point3F corners[4] = {g.at(r, c), g.at(r + 1, c), g.at(r + 1, c + 1), g.at(r, c + 1)};
            if (!isPresent(corners[0]) || !isPresent(corners[1]) || !isPresent(corners[2]) || !isPresent(corners[3]))
                continue;
            BYTE shades[4][4];
            packedBytes(colors[r * g.columns + c], shades[0]);
            packedBytes(colors[(r + 1) * g.columns + c], shades[1]);
            packedBytes(colors[(r + 1) * g.columns + c + 1], shades[2]);
            packedBytes(colors[r * g.columns + c + 1], shades[3]);
            BYTE centreColor[4];
            for (int k = 0; k < 4; ++k)
                centreColor[k] = static_cast<BYTE>((shades[0][k] + shades[1][k] + shades[2][k] + shades[3][k]) / 4);
            const Point3F normal = upwardNormal(corners[0], corners[1], corners[2]);
            const Point3F centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2,
                                 (corners[0].z + corners[2].z) / 2};
            auto vertex = [&](const Point3F& p, const BYTE* color) {
                byteColor(color);
                glNormal3f(normal.x, normal.y, normal.z);
                glVertex3f(p.x, p.y, flat ? 0.0f : p.z);
            };
            // Centre, then round the cell from the first corner back to it.
            glBegin(GL_TRIANGLE_FAN);
            vertex(centre, centreColor);
            for (int k = 0; k < 4; ++k)
                vertex(corners[k], shades[k]);
            vertex(corners[0], shades[0]);
            glEnd();
        }
}

} // namespace

int CRenderer3D::createSurfaceObject(int* outId, float halfWidthX, float halfWidthY, float columns, float rows,
                                     const Point3F* points, const GridCell* markers, int markerCount,
                                     ISurfaceColorMap* colorMap, int mode, bool flat)
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<---> %g x %g points, %d markers, mode %d, flat %d\n",
            static_cast<double>(columns), static_cast<double>(rows), markerCount, mode, flat ? 1 : 0);
    if (outId == nullptr)
        return 1;
    Grid grid;
    bool accepted = readGrid(m_host.sceneRendererId(), columns, rows, points, &grid);
    if (accepted && !grid.empty() && colorMap == nullptr) {
        KEL_LOG(kellog::kError, m_host.sceneRendererId(), "ERROR: surface without a colour map refused\n");
        accepted = false;
    }
    if (accepted && (!std::isfinite(halfWidthX) || !std::isfinite(halfWidthY))) {
        KEL_LOG(kellog::kError, m_host.sceneRendererId(), "ERROR: surface ribbon half-widths %g, %g refused\n",
                static_cast<double>(halfWidthX), static_cast<double>(halfWidthY));
        accepted = false;
    }
    if (_beginObject(CResourceRegistry::kSurface, outId) == -1)
        return accepted ? 0 : 1;
    if (accepted && !grid.empty()) {
        const MarkerList marked(m_host.sceneRendererId(), grid, markers, markerCount);
        auto mapColor = [colorMap](long long, long long, const Point3F& p, BYTE out[4]) {
            colorMap->colorAt(out, p.x, p.y, p.z, 2);
        };
        const bool markersFirst = m_host.surfaceMarkersFirst();
        // The material goes with the object, so that lit drawing after a replay keeps its own.
        glPushAttrib(GL_LIGHTING_BIT);
        glEnable(GL_NORMALIZE);
        kelgl::setStandardMaterial();
        if (markersFirst)
            marked.draw(grid, true, flat, mapColor);
        StripCutter cutter(colorMap, m_host.sceneFastPaths());
        cutSurface(cutter, grid, mode, halfWidthX, halfWidthY, flat);
        cutter.flush();
        glDisable(GL_COLOR_MATERIAL);
        // Drawn last, the markers take no normal and no colour material.
        if (!markersFirst)
            marked.draw(grid, false, flat, mapColor);
        glPopAttrib();
        m_host.hostHadTheContext();
        if (cutter.stuck()) {
            KEL_LOG(kellog::kError, m_host.sceneRendererId(),
                    "ERROR: colour map cut a triangle into more than %d vertices without finishing; surface cut short\n",
                    kMaxStripVertices);
            accepted = false;
        }
    }
    _endObject();
    kelgl::dropError();
    return accepted ? 0 : 1;
}

int CRenderer3D::createColoredSurfaceObject(int* outId, float, float, float columns, float rows,
                                            const Point3F* points, const GridCell* markers, int markerCount,
                                            const DWORD* colors, int mode, bool flat)
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<---> %g x %g points, %d markers, mode %d, flat %d\n",
            static_cast<double>(columns), static_cast<double>(rows), markerCount, mode, flat ? 1 : 0);
    if (outId == nullptr)
        return 1;
    Grid grid;
    bool accepted = readGrid(m_host.sceneRendererId(), columns, rows, points, &grid);
    if (accepted && !grid.empty() && colors == nullptr) {
        KEL_LOG(kellog::kError, m_host.sceneRendererId(), "ERROR: coloured surface without colours refused\n");
        accepted = false;
    }
    if (_beginObject(CResourceRegistry::kSurface, outId) == -1)
        return accepted ? 0 : 1;
    if (accepted && !grid.empty()) {
        const MarkerList marked(m_host.sceneRendererId(), grid, markers, markerCount);
        glPushAttrib(GL_LIGHTING_BIT);
        glEnable(GL_NORMALIZE);
        kelgl::setStandardMaterial();
        if (mode == 0)
            drawColoredCells(grid, colors, flat);
        marked.draw(grid, m_host.surfaceMarkersFirst(), flat,
                    [&grid, colors](long long row, long long column, const Point3F&, BYTE out[4]) {
                        packedBytes(colors[row * grid.columns + column], out);
                    });
        glDisable(GL_COLOR_MATERIAL);
        glPopAttrib();
    }
    _endObject();
    kelgl::dropError();
    return accepted ? 0 : 1;
}
