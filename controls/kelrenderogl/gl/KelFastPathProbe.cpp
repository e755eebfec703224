#include "KelFastPathProbe.h"
#include "KelGeometry.h"
#include "KelGlTexturing.h"
#include "KelSpans.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <type_traits>
#include <vector>

namespace kelgl {
namespace {

// The probe's own canvas: big enough for the cases' slopes and crossings, small enough to be
// read back in no time.
constexpr int kSide = 96;

struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;

    bool load()
    {
        // The names are the context's own: looked up each time (a lookup is cheap next to the draws).
        bool all = true;
        auto get = [&all](const char* name, auto* out) {
            *out = reinterpret_cast<std::remove_pointer_t<decltype(out)>>(wglGetProcAddress(name));
            all = all && *out != nullptr;
        };
        get("glGenFramebuffers", &genFramebuffers);
        get("glDeleteFramebuffers", &deleteFramebuffers);
        get("glBindFramebuffer", &bindFramebuffer);
        get("glGenRenderbuffers", &genRenderbuffers);
        get("glDeleteRenderbuffers", &deleteRenderbuffers);
        get("glBindRenderbuffer", &bindRenderbuffer);
        get("glRenderbufferStorage", &renderbufferStorage);
        get("glFramebufferRenderbuffer", &framebufferRenderbuffer);
        get("glCheckFramebufferStatus", &checkFramebufferStatus);
        return all;
    }
};

// A colour, depth and stencil framebuffer of the probe's own, bound while alive, with the 2D
// projection of a kSide x kSide window; everything it changes is put back at its end.
class ProbeCanvas {
public:
    explicit ProbeCanvas(const FramebufferCalls& gl) : m_gl(gl)
    {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_boundFramebuffer);
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &m_boundRenderbuffer);
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
        glMatrixMode(GL_TEXTURE);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        m_gl.genFramebuffers(1, &m_framebuffer);
        m_gl.genRenderbuffers(2, m_renderbuffers);
        m_gl.bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        m_gl.bindRenderbuffer(GL_RENDERBUFFER, m_renderbuffers[0]);
        m_gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSide, kSide);
        m_gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_renderbuffers[0]);
        m_gl.bindRenderbuffer(GL_RENDERBUFFER, m_renderbuffers[1]);
        m_gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kSide, kSide);
        m_gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_renderbuffers[1]);
        m_gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_renderbuffers[1]);
        m_complete = m_gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

        // The module's 2D state: its blending, one unit a pixel with y downward, nothing else on.
        for (GLenum cap : {GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST, GL_CULL_FACE, GL_LIGHTING,
                           GL_TEXTURE_2D, GL_LINE_SMOOTH, GL_LINE_STIPPLE, GL_POLYGON_SMOOTH, GL_POLYGON_STIPPLE,
                           GL_COLOR_LOGIC_OP, GL_FOG, GL_COLOR_MATERIAL})
            glDisable(cap);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glShadeModel(GL_SMOOTH);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glClearDepth(1.0);
        glClearStencil(0);
        glStencilMask(~0u);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glLineWidth(1.0f);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_EDGE_FLAG_ARRAY);
        glDisableClientState(GL_INDEX_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        projection();
    }

    ~ProbeCanvas()
    {
        m_gl.bindFramebuffer(GL_FRAMEBUFFER, GLuint(m_boundFramebuffer));
        m_gl.bindRenderbuffer(GL_RENDERBUFFER, GLuint(m_boundRenderbuffer));
        m_gl.deleteRenderbuffers(2, m_renderbuffers);
        m_gl.deleteFramebuffers(1, &m_framebuffer);
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopClientAttrib();
        glPopAttrib();
    }

    ProbeCanvas(const ProbeCanvas&) = delete;
    ProbeCanvas& operator=(const ProbeCanvas&) = delete;

    bool complete() const { return m_complete; }

    static void projection()
    {
        glViewport(0, 0, kSide, kSide);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kSide, kSide, 0, -100000.0, 100000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // One case drawn on a cleared canvas; its pixels.
    std::vector<GLubyte> draw(const std::function<void()>& drawing)
    {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        drawing();
        std::vector<GLubyte> pixels(size_t(kSide) * kSide * 4);
        glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    bool same(const std::function<void()>& designed, const std::function<void()>& fast)
    {
        return draw(designed) == draw(fast);
    }

private:
    const FramebufferCalls& m_gl;
    GLint m_boundFramebuffer = 0, m_boundRenderbuffer = 0;
    GLuint m_framebuffer = 0, m_renderbuffers[2] = {0, 0};
    bool m_complete = false;
};

std::vector<POINT> star(int tips, int step, double cx, double cy, double r)
{
    std::vector<POINT> p;
    for (int i = 0; i < tips; ++i) {
        const double a = 2 * 3.14159265358979 * (i * step % tips) / tips;
        p.push_back({LONG(std::lround(cx + r * std::sin(a))), LONG(std::lround(cy - r * std::cos(a)))});
    }
    return p;
}

// A fixed pseudo-random sequence (the same cases on every run).
struct Sequence {
    unsigned state;
    int next(int below)
    {
        state = state * 1103515245u + 12345u;
        return int((state >> 8) % unsigned(below));
    }
};

std::vector<POINT> randomOutline(int count, unsigned seed)
{
    Sequence s{seed};
    std::vector<POINT> p;
    for (int i = 0; i < count; ++i)
        p.push_back({LONG(s.next(kSide + 1)), LONG(s.next(kSide + 1))});
    return p;
}

// Outlines of the fills: crossings off the pixel centres (where the tessellator's vertices and
// the edges give the same pixels by design), and edges through centres (where the tie rule
// decides the spans).
std::vector<std::vector<POINT>> fillOutlines()
{
    // An area chart: a noisy series closed along the bottom.
    Sequence s{7};
    std::vector<POINT> chart;
    for (int i = 0; i < 200; ++i)
        chart.push_back({LONG(2 + i * 92 / 200), LONG(12 + s.next(72))});
    chart.push_back({94, 94});
    chart.push_back({2, 94});
    return {star(10, 1, 48, 48, 40), star(7, 3, 47, 49, 43), chart,
            {{12, 12}, {40, 40}, {68, 12}, {68, 84}, {12, 84}, {12, 40}}};
}

std::vector<std::vector<POINT>> tieOutlines()
{
    return {{{6, 6}, {37, 37}, {37, 6}, {6, 37}, {3, 3}},
            {{4, 8}, {92, 9}, {4, 10}, {5, 30}, {90, 33}, {5, 31}, {4, 60}, {88, 61}, {87, 62}},
            randomOutline(40, 1), randomOutline(120, 2)};
}

void spanFill(const POINT* points, int count)
{
    kelspans::Scratch scratch;
    std::vector<kelspans::Span> spans;
    if (!kelspans::evenOddSpans(points, count, {0, 0, kSide, kSide}, size_t(1) << 20, scratch, spans))
        return;
    glBegin(GL_QUADS);
    for (const kelspans::Span& s : spans) {
        glVertex2i(s.left, s.top);
        glVertex2i(s.right, s.top);
        glVertex2i(s.right, s.bottom);
        glVertex2i(s.left, s.bottom);
    }
    glEnd();
}

void fillsHold(ProbeCanvas& canvas, const FastPathFills& fills, unsigned* off)
{
    const auto fill = [](const std::function<void(const POINT*, int)>& how, const std::vector<POINT>& p) {
        return [&how, &p] {
            glColor4f(1.0f, 0.16f, 0.0f, 0.63f); // half transparent: a pixel filled twice would show
            how(p.data(), int(p.size()));
        };
    };
    const std::function<void(const POINT*, int)> stencil = [&fills](const POINT* p, int n) { fills.stencil(p, n); };
    const std::function<void(const POINT*, int)> spans = spanFill;
    bool stencilHolds = true, spansHold = true;
    for (const std::vector<POINT>& p : fillOutlines()) {
        stencilHolds = stencilHolds && canvas.same(fill(fills.tessellated, p), fill(stencil, p));
        spansHold = spansHold && canvas.same(fill(stencil, p), fill(spans, p));
    }
    // The spans stand for the stencil fill's pixels: where that is not the designed picture,
    // neither are they.
    for (const std::vector<POINT>& p : tieOutlines())
        spansHold = spansHold && stencilHolds && canvas.same(fill(stencil, p), fill(spans, p));
    *off |= (stencilHolds ? 0u : kFastStencilFill) | (spansHold ? 0u : kFastSpanFill);
}

bool columnsHold(ProbeCanvas& canvas)
{
    // Columns whose path leaves an extreme and comes back to it, a dense noisy stretch, steps.
    std::vector<std::vector<POINT>> lines = {
        {{6, 40}, {50, 4}, {50, 90}, {50, 30}, {50, 90}},
        {{6, 40}, {50, 90}, {50, 4}, {50, 30}, {50, 4}},
        {{6, 40}, {50, 34}, {50, 80}, {50, 14}, {50, 34}},
        {{50, 34}, {50, 80}, {50, 14}, {50, 70}, {50, 14}},
    };
    Sequence s{9};
    std::vector<POINT> dense;
    for (int i = 0; i < 600; ++i)
        dense.push_back({LONG(4 + i * 88 / 600), LONG(8 + s.next(80))});
    lines.push_back(dense);
    std::vector<POINT> cut;
    for (const std::vector<POINT>& line : lines) {
        kelgeom::reduceColumns(line.data(), int(line.size()), cut);
        for (float width : {1.0f, 2.0f, 3.0f}) {
            const auto strip = [width](const std::vector<POINT>& p) {
                return [width, &p] {
                    glLineWidth(width);
                    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
                    glBegin(GL_LINE_STRIP);
                    for (const POINT& v : p)
                        glVertex2i(v.x, v.y);
                    glEnd();
                };
            };
            if (!canvas.same(strip(line), strip(cut)))
                return false;
        }
    }
    return true;
}

bool textHolds(ProbeCanvas& canvas)
{
    // Labels drawn one by one (each in its colour, moved to its place by the matrix, the glyphs
    // it brings stored in the page just before it draws) and as the batch draws them (every new
    // glyph stored first, then the quads of all labels, placed beforehand, in one array with
    // their colours in another; in window pixels through a viewport of a power of two for the
    // bitmap kinds), texel for pixel. Both ways must pick, tint and blend the texels alike, and
    // a driver must not keep what it blended finer than the framebuffer holds until a page
    // changes (softpipe does: a label whose glyphs were stored just before it then differs).
    constexpr int kCell = 24, kPage = 512;
    struct Label {
        int x, y, u, v;
        GLfloat colour[4];
    };
    // Overlapping, in colours of their own, each with a glyph of its own on the page.
    const Label labels[] = {{5, 30, 37, 101, {1.0f, 1.0f, 1.0f, 1.0f}},
                            {12, 34, 61, 101, {1.0f, 200.0f / 255, 0.0f, 1.0f}},
                            {16, 38, 85, 101, {0.0f, 1.0f, 120.0f / 255, 160.0f / 255}},
                            {21, 41, 109, 101, {1.0f, 1.0f, 1.0f, 1.0f}},
                            {40, 60, 37, 101, {1.0f, 80.0f / 255, 80.0f / 255, 1.0f}}};
    std::vector<std::vector<GLubyte>> glyphs;
    Sequence s{5};
    for (size_t i = 0; i < 4; ++i) {
        std::vector<GLubyte> coverage(size_t(kCell) * kCell);
        for (GLubyte& c : coverage)
            c = GLubyte(s.next(4) == 0 ? 0 : s.next(256));
        glyphs.push_back(coverage);
    }
    GLuint page = 0;
    glGenTextures(1, &page);
    glBindTexture(GL_TEXTURE_2D, page);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const std::vector<GLubyte> zeros(size_t(kPage) * kPage, 0);
    const auto clearPage = [&] {
        glBindTexture(GL_TEXTURE_2D, page);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, kPage, kPage, 0, GL_ALPHA, GL_UNSIGNED_BYTE, zeros.data());
    };
    const auto store = [&](size_t i) {
        const Label& l = labels[i];
        uploadCoverage(page, l.u, l.v, kCell, kCell, glyphs[i % glyphs.size()].data());
    };
    const float penX = 3.0f, top = -float(kCell - 4); // the glyph's cell from the label's pen, y downward
    bool holds = true;
    for (const bool window : {false, true}) {
        const auto oneByOne = [&] {
            clearPage();
            glEnable(GL_TEXTURE_2D);
            for (size_t i = 0; i < sizeof labels / sizeof labels[0]; ++i) {
                const Label& l = labels[i];
                if (i < glyphs.size())
                    store(i);
                const GLfloat s0 = GLfloat(l.u) / kPage, t0 = GLfloat(l.v) / kPage,
                              s1 = GLfloat(l.u + kCell) / kPage, t1 = GLfloat(l.v + kCell) / kPage;
                glColor4fv(l.colour);
                glLoadIdentity();
                glTranslatef(float(l.x), float(l.y), 0.0f);
                glBegin(GL_QUADS);
                glTexCoord2f(s0, t0);
                glVertex2f(penX, top);
                glTexCoord2f(s1, t0);
                glVertex2f(penX + kCell, top);
                glTexCoord2f(s1, t1);
                glVertex2f(penX + kCell, top + kCell);
                glTexCoord2f(s0, t1);
                glVertex2f(penX, top + kCell);
                glEnd();
            }
            glLoadIdentity();
            glDisable(GL_TEXTURE_2D);
        };
        const auto together = [&] {
            clearPage();
            std::vector<GLfloat> uvxy, colours;
            for (size_t i = 0; i < sizeof labels / sizeof labels[0]; ++i) {
                const Label& l = labels[i];
                if (i < glyphs.size())
                    store(i);
                const GLfloat s0 = GLfloat(l.u) / kPage, t0 = GLfloat(l.v) / kPage,
                              s1 = GLfloat(l.u + kCell) / kPage, t1 = GLfloat(l.v + kCell) / kPage;
                const GLfloat x0 = float(l.x) + penX, x1 = float(l.x) + (penX + kCell);
                GLfloat y0 = float(l.y) + top, y1 = float(l.y) + (top + kCell);
                if (window) {
                    y0 = float(kSide) - y0;
                    y1 = float(kSide) - y1;
                }
                uvxy.insert(uvxy.end(), {s0, t0, x0, y0, s1, t0, x1, y0, s1, t1, x1, y1, s0, t1, x0, y1});
                for (int v = 0; v < 4; ++v)
                    colours.insert(colours.end(), l.colour, l.colour + 4);
            }
            if (window) {
                GLint largest[2] = {0, 0};
                glGetIntegerv(GL_MAX_VIEWPORT_DIMS, largest);
                GLint side = 1;
                while (side * 2 <= std::min(largest[0], largest[1]))
                    side *= 2;
                glViewport(0, 0, side, side);
                glMatrixMode(GL_PROJECTION);
                glLoadIdentity();
                glOrtho(0.0, side, 0.0, side, -1.0, 1.0);
                glMatrixMode(GL_MODELVIEW);
            }
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, page);
            pointAtTexturedQuads(uvxy.data());
            glEnableClientState(GL_COLOR_ARRAY);
            glColorPointer(4, GL_FLOAT, 0, colours.data());
            glDrawArrays(GL_QUADS, 0, GLsizei(uvxy.size() / 4));
            glDisableClientState(GL_COLOR_ARRAY);
            glDisableClientState(GL_VERTEX_ARRAY);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glDisable(GL_TEXTURE_2D);
            ProbeCanvas::projection();
        };
        holds = holds && canvas.same(oneByOne, together);
    }
    glDeleteTextures(1, &page);
    return holds;
}

bool shapesHold(ProbeCanvas& canvas)
{
    // Opaque rectangles, filled and outlined by pens of 1, 2 and 4 pixels, drawn one by one and
    // as the batch draws them: all fills and then all outlines, each shape nearer than the last.
    struct Shape {
        float x, y, x2, y2, pen;
    };
    // A pen of another width starts a batch of its own.
    const Shape shapes[] = {{4, 6, 40, 30, 1}, {30.25f, 40, 80, 70.5f, 1}, {20, 16, 70, 60, 2}, {50, 8, 90, 44, 4},
                            {10, 50, 60, 90, 4}};
    struct Parts {
        std::vector<kelgeom::PointF> quad, outline;
        bool loop;
    };
    std::vector<Parts> parts;
    for (const Shape& s : shapes) {
        Parts p;
        p.quad = {{s.x, s.y}, {s.x2, s.y}, {s.x2, s.y2}, {s.x, s.y2}};
        const float h = s.pen * 0.5f;
        p.loop = s.pen < 2.0f;
        if (p.loop) {
            p.outline = {{s.x + 0.5f, s.y + 0.5f}, {s.x2 - 1.0f + 0.5f, s.y + 0.5f},
                         {s.x2 - 1.0f + 0.5f, s.y2 - 1.0f + 0.5f}, {s.x + 0.5f, s.y2 - 1.0f + 0.5f}};
        } else {
            p.outline = {{s.x + h, s.y},  {s.x + h, s.y2}, {s.x2 - h, s.y}, {s.x2 - h, s.y2},
                         {s.x, s.y + h}, {s.x2, s.y + h}, {s.x, s.y2 - h}, {s.x2, s.y2 - h}};
        }
        parts.push_back(p);
    }
    const float fills[][4] = {{0.0f, 0.5f, 1.0f, 1.0f}, {0.35f, 0.16f, 0.0f, 1.0f}, {0.9f, 0.9f, 0.2f, 1.0f}};
    const float pens[][4] = {{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.4f, 1.0f}};
    const auto oneByOne = [&] {
        for (size_t i = 0; i < parts.size(); ++i) {
            glColor4fv(fills[i % 3]);
            glBegin(GL_QUADS);
            for (const kelgeom::PointF& v : parts[i].quad)
                glVertex2f(v.x, v.y);
            glEnd();
            glLineWidth(shapes[i].pen);
            glColor4fv(pens[i % 2]);
            glBegin(parts[i].loop ? GL_LINE_LOOP : GL_LINES);
            for (const kelgeom::PointF& v : parts[i].outline)
                glVertex2f(v.x, v.y);
            glEnd();
        }
    };
    const auto together = [&] {
        for (float width : {1.0f, 2.0f, 4.0f}) {
            std::vector<GLfloat> triangles, triangleColours, segments, segmentColours;
            float z = 0.0f;
            for (size_t i = 0; i < parts.size(); ++i) {
                z += 100.0f; // nearer than the shape before
                if (shapes[i].pen != width)
                    continue;
                const Parts& p = parts[i];
                for (size_t k = 1; k + 1 < p.quad.size(); ++k)
                    for (size_t j : {size_t(0), k, k + 1}) {
                        triangles.insert(triangles.end(), {p.quad[j].x, p.quad[j].y, z});
                        triangleColours.insert(triangleColours.end(), fills[i % 3], fills[i % 3] + 4);
                    }
                const size_t n = p.outline.size();
                for (size_t k = 0; p.loop ? k < n : k + 1 < n; k += p.loop ? 1 : 2)
                    for (size_t j : {k, p.loop ? (k + 1) % n : k + 1}) {
                        segments.insert(segments.end(), {p.outline[j].x, p.outline[j].y, z + 50.0f});
                        segmentColours.insert(segmentColours.end(), pens[i % 2], pens[i % 2] + 4);
                    }
            }
            glEnable(GL_DEPTH_TEST);
            glLineWidth(width);
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_COLOR_ARRAY);
            glVertexPointer(3, GL_FLOAT, 0, triangles.data());
            glColorPointer(4, GL_FLOAT, 0, triangleColours.data());
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(triangles.size() / 3));
            glVertexPointer(3, GL_FLOAT, 0, segments.data());
            glColorPointer(4, GL_FLOAT, 0, segmentColours.data());
            glDrawArrays(GL_LINES, 0, GLsizei(segments.size() / 3));
            glDisableClientState(GL_COLOR_ARRAY);
            glDisableClientState(GL_VERTEX_ARRAY);
            glDisable(GL_DEPTH_TEST);
            glClear(GL_DEPTH_BUFFER_BIT);
        }
    };
    return canvas.same(oneByOne, together);
}

std::mutex s_verdictsLock;
std::map<std::string, unsigned>& verdicts()
{
    static std::map<std::string, unsigned> known;
    return known;
}

std::string driverString()
{
    std::string driver;
    for (GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION}) {
        const GLubyte* s = glGetString(name);
        driver += s != nullptr ? reinterpret_cast<const char*>(s) : "";
        driver += '\n';
    }
    return driver;
}

} // namespace

std::string fastPathNames(unsigned set)
{
    static const char* const names[] = {"stencil fills", "span fills", "polyline columns", "text batches",
                                        "shape batches"};
    std::string out;
    for (unsigned i = 0; i < 5; ++i)
        if ((set & (1u << i)) != 0)
            out += (out.empty() ? "" : ", ") + std::string(names[i]);
    return out;
}

FastPathVerdict probeFastPaths(const FastPathFills& fills)
{
    FastPathVerdict verdict;
    const std::string driver = driverString();
    {
        const std::lock_guard<std::mutex> lock(s_verdictsLock);
        const auto known = verdicts().find(driver);
        if (known != verdicts().end()) {
            verdict.off = known->second;
            return verdict;
        }
    }
    const auto start = std::chrono::steady_clock::now();
    verdict.off = kFastPathsProbed;
    FramebufferCalls gl;
    if (gl.load()) {
        // An error the host left unread is not the driver refusing the probe; it is taken
        // first, as GL has no way to look at it without taking it.
        while (glGetError() != GL_NO_ERROR) {
        }
        unsigned off = 0;
        bool drawn = false;
        {
            ProbeCanvas canvas(gl);
            if (canvas.complete()) {
                fillsHold(canvas, fills, &off);
                off |= columnsHold(canvas) ? 0u : kFastColumns;
                off |= textHolds(canvas) ? 0u : kFastTextBatch;
                off |= shapesHold(canvas) ? 0u : kFastShapeBatch;
                drawn = true;
            }
        }
        // A driver that refused a call of the probe's gave no pictures to go by; the answer is
        // not kept, the next context asks again.
        bool refused = false;
        while (glGetError() != GL_NO_ERROR)
            refused = true;
        if (drawn && !refused)
            verdict.off = off;
        else
            drawn = false;
        verdict.drawn = true;
        verdict.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (drawn) {
            const std::lock_guard<std::mutex> lock(s_verdictsLock);
            verdicts().emplace(driver, verdict.off);
        }
    }
    return verdict;
}

} // namespace kelgl
