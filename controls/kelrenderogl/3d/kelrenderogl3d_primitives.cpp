// The immediate 3D primitives: quads with outlines, line sets and polylines in space, and lit
// boxes. They draw in 3D mode and are compiled into the retained objects' display lists.
//
// A point with a coordinate equal to -FLT_MAX is missing: the gap-honouring line modes leave out
// the segments that touch it. A coordinate that is no number or infinite cannot be drawn
// anywhere: every form leaves out the segments and quads that touch such a point, and the rest
// draws as usual. Per-vertex colours never leak out of a call: the current colour (the pen's)
// and normal are given back afterwards, also when replayed from a display list.
#define KEL_LOG_SOURCE "kelrenderogl3d"

#include "CRenderer3D.h"
#include "KelBoxArrays.h"
#include "KelGlLineFlags.h"
#include "KelLog.h"
#include "KelMaterial3D.h"

#include <GL/gl.h>

#include <cfloat>
#include <cmath>

namespace {

const float kMissing = -FLT_MAX;

bool isMissing(const Point3F& p) { return p.x == kMissing || p.y == kMissing || p.z == kMissing; }

bool isDrawable(const Point3F& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool allDrawable(const Point3F* points, int count)
{
    for (int i = 0; i < count; ++i)
        if (!isDrawable(points[i]))
            return false;
    return true;
}

void unpackColor(DWORD c, float out[4])
{
    out[0] = (c & 0xFF) / 255.0f;
    out[1] = ((c >> 8) & 0xFF) / 255.0f;
    out[2] = ((c >> 16) & 0xFF) / 255.0f;
    out[3] = ((c >> 24) & 0xFF) / 255.0f;
}

void packedColor(DWORD c)
{
    float rgba[4];
    unpackColor(c, rgba);
    glColor4f(rgba[0], rgba[1], rgba[2], rgba[3]);
}

// The current colour and normal as they were before the call. Kept on the attribute stack rather
// than set back to the pen's, so that a display list replayed later gives back the colour
// current at replay, not the pen of its compile time.
class KeepCurrentColor {
public:
    KeepCurrentColor() { glPushAttrib(GL_CURRENT_BIT); }
    ~KeepCurrentColor() { glPopAttrib(); }
    KeepCurrentColor(const KeepCurrentColor&) = delete;
    KeepCurrentColor& operator=(const KeepCurrentColor&) = delete;
};

// Segment i to i + 1 for every pair of neighbours that are both present, in the current colour.
void drawGapSegments(const Point3F* points, int count)
{
    glBegin(GL_LINES);
    for (int i = 0; i + 1 < count; ++i) {
        const Point3F& a = points[i];
        const Point3F& b = points[i + 1];
        if (isMissing(a) || isMissing(b) || !isDrawable(a) || !isDrawable(b))
            continue;
        glVertex3f(a.x, a.y, a.z);
        glVertex3f(b.x, b.y, b.z);
    }
    glEnd();
}

// The segments a vertex-array draw of `mode` would give, one vertex at a time, leaving out those
// with an end that cannot be drawn.
void drawDrawableSegments(const Point3F* points, const DWORD* colors, int count, GLenum mode)
{
    const int step = mode == GL_LINES ? 2 : 1;
    glBegin(GL_LINES);
    for (int i = 0; i + 1 < count; i += step) {
        if (!isDrawable(points[i]) || !isDrawable(points[i + 1]))
            continue;
        for (int k = i; k <= i + 1; ++k) {
            if (colors != nullptr)
                packedColor(colors[k]);
            glVertex3f(points[k].x, points[k].y, points[k].z);
        }
    }
    glEnd();
}

} // namespace

int CRenderer3D::drawQuads3D(const Point3F* points, const DWORD* fillColors, const DWORD* edgeColors, int count)
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<---> %d points\n", count);
    if (points != nullptr && count >= 4) {
        m_host.drawWaiting2D();
        const KeepCurrentColor keep;
        const int quads = count / 4;
        if (fillColors != nullptr) {
            glBegin(GL_QUADS);
            for (int q = 0; q < quads; ++q) {
                const Point3F* p = points + 4 * q;
                if (!isDrawable(p[0]) || !isDrawable(p[1]) || !isDrawable(p[2]) || !isDrawable(p[3]))
                    continue;
                for (int k = 0; k < 4; ++k) {
                    packedColor(fillColors[4 * q + k]);
                    glNormal3f(0.0f, 0.0f, -1.0f);
                    glVertex3f(p[k].x, p[k].y, p[k].z);
                }
            }
            glEnd();
        }
        if (edgeColors != nullptr) {
            // Raised a little, so that the outline is not lost in the depth of its own fill.
            glBegin(GL_LINES);
            for (int q = 0; q < quads; ++q) {
                const Point3F* p = points + 4 * q;
                if (!isDrawable(p[0]) || !isDrawable(p[1]) || !isDrawable(p[2]) || !isDrawable(p[3]))
                    continue;
                const DWORD color = edgeColors[4 * q];
                for (int e = 0; e < 4; ++e) {
                    for (const Point3F& v : {p[e], p[(e + 1) % 4]}) {
                        packedColor(color);
                        glVertex3f(v.x, v.y, v.z + 0.01f);
                    }
                }
            }
            glEnd();
        }
    }
    kelgl::dropError();
    return 0;
}

int CRenderer3D::drawLines3D(const Point3F* points, int count, int lineMode)
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<---> %d points\n", count);
    m_host.enterScene();
    if (points != nullptr && count >= 2) {
        const kelgl::LineSmoothScope smoothing(m_host.sceneLineSmoothing());
        if (lineMode == 1) {
            if (allDrawable(points, count)) {
                glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
                glVertexPointer(3, GL_FLOAT, 0, points);
                glDrawArrays(GL_LINES, 0, count);
                glPopClientAttrib();
            } else {
                drawDrawableSegments(points, nullptr, count, GL_LINES);
            }
        } else if (lineMode == 2) {
            drawGapSegments(points, count);
        }
    }
    kelgl::dropError();
    return 0;
}

int CRenderer3D::drawLines3D(const Point3F* points, const DWORD* colors, int count, int lineMode)
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<---> %d points\n", count);
    m_host.enterScene();
    if (points != nullptr && count >= 2 && (lineMode == 1 || lineMode == 2)) {
        const kelgl::LineSmoothScope smoothing(m_host.sceneLineSmoothing());
        const KeepCurrentColor keep;
        const GLenum mode = lineMode == 1 ? GL_LINES : GL_LINE_STRIP;
        if (allDrawable(points, count)) {
            glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
            glVertexPointer(3, GL_FLOAT, 0, points);
            // Without colours the line takes the current colour.
            if (colors != nullptr) {
                glEnableClientState(GL_COLOR_ARRAY);
                glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors);
            }
            glDrawArrays(mode, 0, count);
            glPopClientAttrib();
        } else {
            drawDrawableSegments(points, colors, count, mode);
        }
    }
    kelgl::dropError();
    return 0;
}

int CRenderer3D::drawSimpleLines3D(int count, const Point3F* points, const DWORD* colors, int lineMode)
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<---> %d points\n", count);
    m_host.enterScene();
    if (points != nullptr && count >= 2) {
        const kelgl::LineSmoothScope smoothing(m_host.sceneLineSmoothing());
        if (lineMode == 1) {
            const KeepCurrentColor keep;
            drawDrawableSegments(points, colors, count, GL_LINE_STRIP);
        } else if (lineMode == 2) {
            drawGapSegments(points, count);
        }
    }
    kelgl::dropError();
    return 0;
}

namespace {

// The six faces of a box: the unit normal and the corners in order, as the low (-1) or high (+1)
// side of each axis.
struct BoxFace {
    float normal[3];
    signed char corners[4][3];
};
const BoxFace kBoxFaces[6] = {
    {{0, 0, -1}, {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}},
    {{0, 0, 1}, {{-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}, {1, -1, 1}}},
    {{1, 0, 0}, {{1, -1, -1}, {1, -1, 1}, {1, 1, 1}, {1, 1, -1}}},
    {{-1, 0, 0}, {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}}},
    {{0, -1, 0}, {{-1, -1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, -1, -1}}},
    {{0, 1, 0}, {{1, 1, -1}, {1, 1, 1}, {-1, 1, 1}, {-1, 1, -1}}},
};

} // namespace

int CRenderer3D::drawBox3D(float x, float y, float z, float ax, float ay, float az, float sx, float sy, float sz,
                           DWORD first, DWORD second, DWORD edge, bool drawEdges, bool drawFaces, float mx, float my,
                           float mz)
{
    m_host.drawWaiting2D();
    // The colour, and the material the colours gave the box, go with it, so that lit drawing
    // after it keeps its own.
    glPushAttrib(GL_CURRENT_BIT | GL_LIGHTING_BIT);
    kelgl::setStandardMaterial();
    // The centre is the position less the size times the anchor fraction.
    const float centre[3] = {x - sx * ax, y - sy * ay, z - sz * az};
    auto corner = [&](const signed char side[3], const float half[3]) {
        glVertex3f(centre[0] + side[0] * half[0], centre[1] + side[1] * half[1], centre[2] + side[2] * half[2]);
    };
    if (drawFaces) {
        const float half[3] = {sx * 0.5f, sy * 0.5f, sz * 0.5f};
        glBegin(GL_QUADS);
        for (const BoxFace& face : kBoxFaces)
            for (const auto& side : face.corners) {
                // The low side in the first colour, the high side in the second: the sides shade
                // from one to the other along z.
                packedColor(side[2] < 0 ? first : second);
                glNormal3fv(face.normal);
                corner(side, half);
            }
        glEnd();
    }
    if (drawEdges) {
        const float half[3] = {sx * 0.5f + mx, sy * 0.5f + my, sz * 0.5f + mz};
        packedColor(edge);
        glBegin(GL_LINES);
        for (const BoxFace& face : kBoxFaces)
            for (int k = 0; k < 4; ++k) {
                corner(face.corners[k], half);
                corner(face.corners[(k + 1) % 4], half);
            }
        glEnd();
    }
    glDisable(GL_COLOR_MATERIAL);
    glPopAttrib();
    return 0;
}

namespace kel3d {

void BoxArrays::vertex(const float position[3], const float color[4], const float* normal)
{
    m_positions.insert(m_positions.end(), position, position + 3);
    m_colors.insert(m_colors.end(), color, color + 4);
    static const float kUnused[3] = {0.0f, 0.0f, 0.0f};
    const float* n = normal != nullptr ? normal : kUnused;
    m_normals.insert(m_normals.end(), n, n + 3);
}

void BoxArrays::extend(GLenum mode, bool normals, int count)
{
    // Quads and line segments are independent primitives: two runs of one kind drawn back to back
    // are the same primitives as one run of both.
    if (!m_runs.empty() && m_runs.back().mode == mode && m_runs.back().normals == normals)
        m_runs.back().count += count;
    else
        m_runs.push_back({mode, normals, vertices() - count, count});
}

void BoxArrays::add(float x, float y, float z, float ax, float ay, float az, float sx, float sy, float sz,
                    DWORD first, DWORD second, DWORD edge, bool drawEdges, bool drawFaces, float mx, float my,
                    float mz)
{
    // The arithmetic of drawBox3D, so that every coordinate comes out to the same float.
    const float centre[3] = {x - sx * ax, y - sy * ay, z - sz * az};
    auto corner = [&](const signed char side[3], const float half[3], float out[3]) {
        out[0] = centre[0] + side[0] * half[0];
        out[1] = centre[1] + side[1] * half[1];
        out[2] = centre[2] + side[2] * half[2];
    };
    float firstColor[4], secondColor[4], edgeColor[4], p[3];
    unpackColor(first, firstColor);
    unpackColor(second, secondColor);
    unpackColor(edge, edgeColor);
    if (drawFaces) {
        const float half[3] = {sx * 0.5f, sy * 0.5f, sz * 0.5f};
        for (const BoxFace& face : kBoxFaces)
            for (const auto& side : face.corners) {
                corner(side, half, p);
                vertex(p, side[2] < 0 ? firstColor : secondColor, face.normal);
            }
        extend(GL_QUADS, true, 24);
    }
    if (drawEdges) {
        // The edges are lit with the normal the faces left current, or without faces the one
        // current when the box is drawn.
        const float* normal = drawFaces ? kBoxFaces[5].normal : nullptr;
        const float half[3] = {sx * 0.5f + mx, sy * 0.5f + my, sz * 0.5f + mz};
        for (const BoxFace& face : kBoxFaces)
            for (int k = 0; k < 4; ++k) {
                corner(face.corners[k], half, p);
                vertex(p, edgeColor, normal);
                corner(face.corners[(k + 1) % 4], half, p);
                vertex(p, edgeColor, normal);
            }
        extend(GL_LINES, drawFaces, 48);
    }
}

void BoxArrays::draw()
{
    if (!m_runs.empty()) {
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, m_positions.data());
        glColorPointer(4, GL_FLOAT, 0, m_colors.data());
        glNormalPointer(GL_FLOAT, 0, m_normals.data());
        for (const Run& run : m_runs) {
            if (run.normals)
                glEnableClientState(GL_NORMAL_ARRAY);
            else
                glDisableClientState(GL_NORMAL_ARRAY);
            glDrawArrays(run.mode, run.first, run.count);
        }
        glPopClientAttrib();
    }
    m_positions.clear();
    m_colors.clear();
    m_normals.clear();
    m_runs.clear();
}

} // namespace kel3d
