// Polygons: convex polygons filled and outlined, sets of them, the band between two polylines
// given as one point run, and arbitrary polygons cut into triangles by the GLU tessellator and
// kept in a display list that the host owns. Points are used as given (no half-pixel shift).
#define KEL_LOG_SOURCE "kelrenderogl"

#include "KelPainter2D.h"

#include "KelGlLineFlags.h"
#include "KelGlMatrix.h"
#include "KelLog.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace {
// One tessellator input or combined vertex: the record is both location and vertex data.
struct TessVertex {
    GLdouble xyz[3];
};

// GL_POLYGON's outline must be convex; the driver fills it as a fan from the first point, and
// the fan of an outline that folds over itself covers its box many times over (a comb of ten
// million points took minutes). Outlines of this many points are checked: their fan may cover
// their box at most kMaxFanCover times.
constexpr int kCheckedPoints = 65536;
constexpr double kMaxFanCover = 16.0;

// Span fills: the viewport may lie this far from the window's origin, in pixels, and the view's
// scale may be off one by this much (the matrices are single precision). Within these the
// rasteriser receives the fan's whole-pixel vertices exactly: the transform's error stays below
// half a step of its sub-pixel grid, where its snapping takes the vertex back.
constexpr double kSpanReach = 4096.0;
constexpr double kSpanScaleError = 2e-7;
// Crossings of rows at most (four bytes each): beyond, the stencil fill is the cheaper.
constexpr size_t kMaxSpanCrossings = size_t(1) << 24;

// v is within a millionth of a whole number n.
bool wholeNumber(double v, double* n)
{
    *n = std::round(v);
    return std::fabs(v - *n) < 1e-6;
}

// How many times the fan from the first point covers the outline's bounding box.
double fanCover(const POINT* points, int count)
{
    double left = points[0].x, right = left, top = points[0].y, bottom = top, area = 0;
    const double x0 = points[0].x, y0 = points[0].y;
    for (int i = 1; i < count; ++i) {
        const double x = points[i].x, y = points[i].y;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        if (i + 1 < count)
            area += std::fabs((x - x0) * (points[i + 1].y - y0) - (points[i + 1].x - x0) * (y - y0)) / 2;
    }
    return area / std::max(1.0, (right - left) * (bottom - top));
}
} // namespace

bool KelPainter2D::foldsOverItself(const POINT* points, int numPoints)
{
    return numPoints > kCheckedPoints && fanCover(points, numPoints) > kMaxFanCover;
}

void KelPainter2D::polygon(const POINT* points, int numPoints, bool fill, bool special)
{
    // Convex polygons of three points or more can wait in the shape batch.
    if (!special && numPoints >= 3) {
        m_shapeFill.clear();
        for (int i = 0; i < numPoints; ++i)
            m_shapeFill.push_back({float(points[i].x), float(points[i].y)});
        if (_joinShapes(fill, m_shapeFill.data(), fill ? m_shapeFill.size() : 0, m_shapeFill.data(),
                        m_shapeFill.size(), true))
            return;
    }
    m_queue.barrier();

    if (special) {
        FillColorScope fillColor(*this);
        _fillSpecialPolygon(fill, points, numPoints);
        return;
    }
    // Colours set inside the primitives, as for rectangles.
    const bool inPrimitiveColors = _inPrimitiveColors();
    if (fill) {
        if (!inPrimitiveColors)
            _useFillColor();
        glBegin(GL_POLYGON);
        if (inPrimitiveColors)
            glColor4fv(m_paint.m_fillColor);
        for (int i = 0; i < numPoints; ++i)
            glVertex2i(points[i].x, points[i].y);
        glEnd();
        if (!inPrimitiveColors)
            _restoreColor();
    }
    const kelgl::LineSmoothScope smooth(m_paint.m_lineSmoothing);
    glBegin(GL_LINE_LOOP);
    if (inPrimitiveColors)
        glColor4fv(m_paint.m_penColor);
    for (int i = 0; i < numPoints; ++i)
        glVertex2i(points[i].x, points[i].y);
    glEnd();
}

int KelPainter2D::_fillSpecialPolygon(bool fill, const POINT* points, int numPoints)
{
    KEL_LOG(kellog::kTrace, getRendererId(), "<---> numPoints=%d, fill=%d\n", numPoints, fill);
    // Point j of the first edge faces point n - 1 - j of the second, which runs back.
    const int n = numPoints;
    const int k = n / 2;
    auto vertex = [points](int j) { glVertex2f(float(points[j].x), float(points[j].y)); };
    glBegin(GL_QUAD_STRIP);
    if (k >= 1) {
        vertex(n - 1);
        vertex(0);
        vertex(n - 2);
        vertex(1);
        for (int j = 1; j < k; ++j) {
            vertex(j);
            vertex(n - 1 - j);
        }
    }
    glEnd();
    return 0;
}

void KelPainter2D::_tessellate(GLUtesselator* tess, const POINT* points, int count)
{
    using Callback = void (*)();
    gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<Callback>(&glBegin));
    gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<Callback>(&glEnd));
    gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<Callback>(&KelPainter2D::_tessVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&KelPainter2D::_tessCombine));
    // The tessellator keeps pointers to the vertices until the polygon ends: neither store may
    // move its records while it is in use.
    std::vector<TessVertex> vertices;
    vertices.reserve(size_t(count));
    std::deque<TessVertex> combined;
    gluTessBeginPolygon(tess, &combined);
    gluTessBeginContour(tess);
    for (int i = 0; i < count; ++i) {
        const TessVertex v = {{double(points[i].x), double(points[i].y), 0.0}};
        if (!vertices.empty() && vertices.back().xyz[0] == v.xyz[0] && vertices.back().xyz[1] == v.xyz[1])
            continue;
        vertices.push_back(v);
        gluTessVertex(tess, vertices.back().xyz, &vertices.back());
    }
    gluTessEndContour(tess);
    gluTessEndPolygon(tess);
}

void KelPainter2D::_tessVertex(void* vertex)
{
    const TessVertex* v = static_cast<const TessVertex*>(vertex);
    glVertex2d(v->xyz[0], v->xyz[1]);
}

void KelPainter2D::_tessCombine(double coords[3], void*[4], float[4], void** out, void* polygonData)
{
    auto* combined = static_cast<std::deque<TessVertex>*>(polygonData);
    combined->push_back(TessVertex{{coords[0], coords[1], coords[2]}});
    *out = &combined->back();
}

void KelPainter2D::tessellatedPolygon(const POINT* points, int count, int* listId)
{
    if (*listId != 0 && *listId != -1 && glIsList(GLuint(*listId))) {
        glCallList(GLuint(*listId));
        _restoreColor();
        return;
    }

    const bool compiling = *listId != -1;
    // Inside an open line primitive (the host's fault) GL takes no queries: the designed calls.
    if (!m_lineBegun && _fastPaths(kelgl::kFastStencilFill)) {
        if (compiling) {
            *listId = int(glGenLists(1));
            glNewList(GLuint(*listId), GL_COMPILE);
        }
        if (!compiling && m_spanFills && _fastPaths(kelgl::kFastSpanFill) && _spanFill(points, count))
            return;
        _useFillColor();
        const bool filled = _stencilFill(points, count);
        _restoreColor();
        if (compiling) {
            glEndList();
            glCallList(GLuint(*listId));
            _restoreColor();
        }
        if (filled)
            return;
        if (compiling)
            glDeleteLists(GLuint(*listId), 1);
        *listId = compiling ? 0 : -1;
    }

    GLUtesselator* tess = gluNewTess();
    if (tess == nullptr)
        return;
    if (compiling) {
        *listId = int(glGenLists(1));
        glNewList(GLuint(*listId), GL_COMPILE);
    }
    _useFillColor();
    _tessellate(tess, points, count);
    _restoreColor();

    if (compiling) {
        glEndList();
        glCallList(GLuint(*listId));
        // The list recorded the pen colour of its build; the current one must win.
        _restoreColor();
    }
    gluDeleteTess(tess);
}

bool KelPainter2D::_stencilFill(const POINT* points, int count)
{
    const int stencilBits = kelgl::contextLimits().stencilBits;
    if (stencilBits < 1)
        return false;
    const GLuint bit = 1u << (std::min(stencilBits, 8) - 1);
    LONG left = points[0].x, right = points[0].x, top = points[0].y, bottom = points[0].y;
    for (int i = 1; i < count; ++i) {
        left = std::min(left, points[i].x);
        right = std::max(right, points[i].x);
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    // Covers every pixel centre the polygon can hold.
    auto cover = [&] { glRectd(double(left) - 1.0, double(top) - 1.0, double(right) + 1.0, double(bottom) + 1.0); };

    // Each edge with the strip below it down to the outline's lowest row flips the bit of every
    // pixel it covers: a pixel is flipped once for each edge above it in its column, and the
    // pixels left odd are those that the polygon covers by the even-odd rule, as the
    // tessellator's triangles do. A centre right on an edge falls to the side the rasteriser
    // gives it in every one of its triangles, so in their sum too. These strips overlap far less
    // than a fan from one point does (a fan of a dense outline rasterises long slivers across
    // its whole box), and they stay inside the outline's box, so that an outline inside the
    // viewport meets no clipping. The bit starts cleared in the box and is cleared again by the
    // covering pass, which draws the fill once per pixel.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_ENABLE_BIT);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(bit);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_ALWAYS, 0, bit);
    glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    cover();
    glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
    glBegin(GL_QUADS);
    for (int i = 0; i < count; ++i) {
        const POINT& a = points[i];
        const POINT& b = points[i + 1 < count ? i + 1 : 0];
        if (a.x == b.x)
            continue; // its strip covers nothing
        glVertex2i(a.x, a.y);
        glVertex2i(b.x, b.y);
        glVertex2i(b.x, bottom);
        glVertex2i(a.x, bottom);
    }
    glEnd();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_NOTEQUAL, 0, bit);
    cover();
    glPopAttrib();
    return true;
}

bool KelPainter2D::_spanFill(const POINT* points, int count)
{
    // The strips' own pixels are the spans' only while nothing but their coverage decides them: no
    // test or write of depth or stencil, no culling, outline or stipple modes, no smoothing and
    // no clip planes; and while the stencil fill itself would draw.
    if (kelgl::contextLimits().stencilBits < 1 || !kelgl::polygonsFilled() ||
        kelgl::anyEnabled({GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE, GL_POLYGON_SMOOTH, GL_POLYGON_STIPPLE}) ||
        kelgl::clipPlaneEnabled())
        return false;

    // The 2D projection, one drawing unit a pixel, x to the right, whole units on pixel edges:
    // window x = x + ox, window y = oy -+ y.
    double m[16];
    kelgl::drawingToClip(m);
    const int* viewport = m_host.painterView().viewport;
    if (m[1] != 0.0 || m[3] != 0.0 || m[4] != 0.0 || m[7] != 0.0 || m[15] != 1.0 || viewport[2] < 1 ||
        viewport[3] < 1)
        return false;
    const double sx = m[0] * viewport[2] / 2.0, sy = m[5] * viewport[3] / 2.0;
    double ox = 0.0, oy = 0.0;
    if (std::fabs(sx - 1.0) > kSpanScaleError || std::fabs(std::fabs(sy) - 1.0) > kSpanScaleError ||
        !wholeNumber((m[12] + 1.0) * viewport[2] / 2.0 + viewport[0], &ox) ||
        !wholeNumber((m[13] + 1.0) * viewport[3] / 2.0 + viewport[1], &oy))
        return false;
    // The viewport in drawing units.
    const double left = viewport[0] - ox, right = left + viewport[2];
    const double top = sy < 0 ? oy - (viewport[1] + viewport[3]) : viewport[1] - oy, bottom = top + viewport[3];
    for (double v : {left, right, top, bottom, ox, oy})
        if (std::fabs(v) > kSpanReach)
            return false;
    // A triangle reaching out of the viewport is clipped, and the vertices the clipper makes lie
    // off the outline's edges by its rounding: the pixels whose centres the edges meet could fall
    // either way.
    for (int i = 0; i < count; ++i)
        if (points[i].x < left || points[i].x > right || points[i].y < top || points[i].y > bottom)
            return false;

    const kelspans::PixelBox box = {int(left), int(top), int(right), int(bottom)};
    if (!kelspans::evenOddSpans(points, count, box, kMaxSpanCrossings, m_spanScratch, m_spans))
        return false;
    m_spanVertices.resize(m_spans.size() * 8);
    GLint* v = m_spanVertices.data();
    for (const kelspans::Span& s : m_spans) {
        const GLint quad[8] = {s.left, s.top, s.right, s.top, s.right, s.bottom, s.left, s.bottom};
        std::copy(quad, quad + 8, v);
        v += 8;
    }
    _useFillColor();
    if (!m_spans.empty()) {
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        for (GLenum array : {GLenum(GL_COLOR_ARRAY), GLenum(GL_TEXTURE_COORD_ARRAY), GLenum(GL_NORMAL_ARRAY),
                             GLenum(GL_EDGE_FLAG_ARRAY), GLenum(GL_INDEX_ARRAY)})
            glDisableClientState(array);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_INT, 0, m_spanVertices.data());
        glDrawArrays(GL_QUADS, 0, GLsizei(m_spans.size() * 4));
        glPopClientAttrib();
    }
    _restoreColor();
    return true;
}
