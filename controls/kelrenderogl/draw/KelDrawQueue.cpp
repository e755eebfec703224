/*
 * Gathers draw calls in per-kind buffers and sends them to GL later, one kind at a time. Adding
 * calls pass through _join, which draws whatever other kind waits, and then fill that kind's
 * vectors. barrier asks _waiting which kind that is and runs its drawing routine, which leaves the
 * buffer free for the next. Shapes and strips remember the device and GL context current when they
 * were opened and draw in those through ContextScope, while glyph quads draw in whichever context
 * is current. Shapes must be opened before they are added.
 */
#include "KelDrawQueue.h"
#include "KelGlEmit.h"
#include "KelGlState.h"
#include "KelGlTexturing.h"

#include "kelwin/kelwin.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

// The context a command was placed in current for its drawing, and the one before it back at
// the end: another renderer of the thread may have made its own current meanwhile.
class ContextScope {
public:
    // A null context, or one that is already current, means no switch, and ok() is then true.
    ContextScope(HDC dc, HGLRC context)
        : m_previousDc(kelgl::currentDC()), m_previousContext(kelgl::currentContext()),
          m_switched(context != nullptr && context != m_previousContext)
    {
        m_ok = !m_switched || wglMakeCurrent(dc, context);
    }
    // Goes back only after a switch that succeeded; otherwise the previous context was never left
    // by this scope.
    ~ContextScope()
    {
        if (m_switched && m_ok)
            wglMakeCurrent(m_previousDc, m_previousContext);
    }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;
    bool ok() const { return m_ok; }

private:
    HDC m_previousDc;
    HGLRC m_previousContext;
    // Must stay declared after m_previousContext: members are initialised in declaration order,
    // and this one's initialiser reads it.
    bool m_switched;
    bool m_ok = true;
};

} // namespace

// m_strip and m_glyphs are declared after m_labels and do not exist yet here, so the text batch's
// constructor must not call into the queue.
KelDrawQueue::KelDrawQueue() : m_labels(*this) {}

bool KelDrawQueue::empty() const { return _waiting() == Kind::None; }

// Reports the first kind found, which is the whole answer only while _checkRules' limit of one
// kind holds. An open shape batch counts even with no shapes in it, and a strip counts both open
// and closed.
KelDrawQueue::Kind KelDrawQueue::_waiting() const
{
    if (m_shapes.open)
        return Kind::Shapes;
    if (!m_labels.empty())
        return Kind::Labels;
    if (m_strip.state != Strip::None)
        return Kind::Strip;
    if (!m_glyphs.quads.empty())
        return Kind::Glyphs;
    return Kind::None;
}

void KelDrawQueue::_checkRules() const
{
#ifndef NDEBUG
    const int kinds = int(m_shapes.open) + int(!m_labels.empty()) + int(m_strip.state != Strip::None) +
                      int(!m_glyphs.quads.empty());
    assert(kinds <= 1 && "one kind of command waits at a time");
    assert((!m_shapes.open || m_shapes.keys <= m_shapes.view.keyLimit) && "a shape batch holds its keys");
    assert((m_shapes.open || (m_shapes.triangles.empty() && m_shapes.segments.empty())) &&
           "shapes wait only in an open batch");
#endif
}

void KelDrawQueue::_join(Kind kind)
{
    const Kind waiting = _waiting();
    if (waiting == kind || waiting == Kind::None)
        return;
    // barrier leaves an open strip in place, so joining beside one would break the rule of one
    // kind.
    assert(!stripOpen() && "nothing joins beside an open strip");
    barrier();
}

void KelDrawQueue::barrier()
{
    switch (_waiting()) {
    case Kind::Shapes:
        _drawShapes();
        break;
    case Kind::Labels:
        m_labels.draw();
        break;
    case Kind::Strip:
        if (m_strip.state == Strip::Closed)
            _drawStrip();
        break;
    case Kind::Glyphs:
        _drawGlyphs();
        break;
    case Kind::None:
        break;
    }
    _checkRules();
}

void KelDrawQueue::endFrame()
{
    barrier();
    assert((empty() || stripOpen()) && "the frame's end draws everything that waits");
}

void KelDrawQueue::discard()
{
    _resetShapes();
    m_labels.discard();
    m_strip.state = Strip::None;
    m_strip.points.clear();
    m_glyphs.quads.clear();
    _checkRules();
}

// Shapes

void KelDrawQueue::openShapes(const KelShapeView& view)
{
    _join(Kind::Shapes);
    assert(!m_shapes.open);
    m_shapes.open = true;
    m_shapes.view = view;
    m_shapes.keys = 0;
    // An inside-out box: the first point noted replaces all four sides.
    m_shapes.left = m_shapes.top = HUGE_VAL;
    m_shapes.right = m_shapes.bottom = -HUGE_VAL;
    m_shapes.dc = kelgl::currentDC();
    m_shapes.context = kelgl::currentContext();
    _checkRules();
}

void KelDrawQueue::addShape(const kelgeom::PointF* fill, size_t fillCount, const float fillColour[4],
                            const kelgeom::PointF* outline, size_t outlineCount, bool outlineLoop,
                            const float penColour[4], float penWidth)
{
    assert(m_shapes.open && "shapes join an open batch");
    Shapes& b = m_shapes;
    // Each shape takes two keys, fill then outline, even if one of them is empty. With a keyLimit
    // of 6, three shapes use keys 0 to 5; the fourth finds 6 + 2 > 6, so the batch draws and the
    // shape starts again at key 0.
    if (b.keys + 2 > b.view.keyLimit) {
        // Drawn, the batch's depths are free again: it opens anew on the same view.
        const KelShapeView view = b.view;
        _drawShapes();
        openShapes(view);
    }
    const float fillZ = float(b.view.zOfKey[0] + b.view.zOfKey[1] * b.keys);
    const float outlineZ = float(b.view.zOfKey[0] + b.view.zOfKey[1] * (b.keys + 1));
    b.keys += 2;
    auto note = [&b](const kelgeom::PointF& p) {
        b.left = std::min(b.left, double(p.x));
        b.right = std::max(b.right, double(p.x));
        b.top = std::min(b.top, double(p.y));
        b.bottom = std::max(b.bottom, double(p.y));
    };
    auto add = [](std::vector<ShapeVertex>& to, std::vector<float>& colors, const kelgeom::PointF& p, float z,
                  const float rgba[4]) {
        to.push_back({p.x, p.y, z});
        colors.insert(colors.end(), rgba, rgba + 4);
    };
    // The fan's triangles, as GL cuts a fan or a convex polygon.
    for (size_t i = 1; i + 1 < fillCount; ++i) {
        add(b.triangles, b.triangleColors, fill[0], fillZ, fillColour);
        add(b.triangles, b.triangleColors, fill[i], fillZ, fillColour);
        add(b.triangles, b.triangleColors, fill[i + 1], fillZ, fillColour);
    }
    for (size_t i = 0; i < fillCount; ++i)
        note(fill[i]);
    // A loop's segments, the closing one last; or the given pairs.
    if (outlineLoop) {
        // Four points give the segments 0-1, 1-2, 2-3 and 3-0; a single point gives none.
        for (size_t i = 0; i < outlineCount && outlineCount >= 2; ++i) {
            add(b.segments, b.segmentColors, outline[i], outlineZ, penColour);
            add(b.segments, b.segmentColors, outline[(i + 1) % outlineCount], outlineZ, penColour);
        }
    } else {
        for (size_t i = 0; i + 1 < outlineCount; i += 2) {
            add(b.segments, b.segmentColors, outline[i], outlineZ, penColour);
            add(b.segments, b.segmentColors, outline[i + 1], outlineZ, penColour);
        }
    }
    for (size_t i = 0; i < outlineCount; ++i)
        note(outline[i]);
    // The latest shape's pen stands for the whole batch: its width widens the box cleared after
    // drawing, and its colour is left as the current one.
    b.penWidth = penWidth;
    std::copy(penColour, penColour + 4, b.penColour);
    _checkRules();
}

void KelDrawQueue::_resetShapes()
{
    Shapes& b = m_shapes;
    b.open = false;
    b.triangles.clear();
    b.triangleColors.clear();
    b.segments.clear();
    b.segmentColors.clear();
    b.keys = 0;
}

void KelDrawQueue::_drawShapes()
{
    Shapes& b = m_shapes;
    // A batch opened but never filled just closes, with no GL call or context switch.
    if (b.triangles.empty() && b.segments.empty()) {
        _resetShapes();
        return;
    }
    const ContextScope context(b.dc, b.context);
    // If the context cannot be made current the shapes are dropped, so that they do not stay
    // waiting.
    if (!context.ok()) {
        _resetShapes();
        return;
    }
    // These groups hold all that changes below: depth function and mask, the depth and scissor
    // enables, and the scissor box.
    glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_SCISSOR_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // All fills go before all outlines, out of call order. Only the depth test restores that
    // order, so a later key has to map to a smaller window depth to cover an earlier one.
    if (!b.triangles.empty()) {
        glVertexPointer(3, GL_FLOAT, 0, b.triangles.data());
        glColorPointer(4, GL_FLOAT, 0, b.triangleColors.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(b.triangles.size()));
    }
    if (!b.segments.empty()) {
        glVertexPointer(3, GL_FLOAT, 0, b.segments.data());
        glColorPointer(4, GL_FLOAT, 0, b.segmentColors.data());
        glDrawArrays(GL_LINES, 0, GLsizei(b.segments.size()));
    }
    glPopClientAttrib();

    // The depth buffer back to its clear value wherever the shapes can have reached: their box in
    // window rows, widened by the pen, within the scissor box.
    const KelShapeView& v = b.view;
    const double margin = b.penWidth + 2.0;
    // toWindow gives NDC from -1 to 1, scaled here to viewport pixels. With a y scale of -0.02, an
    // offset of 1 and a viewport 100 high from 0, a box from top 10 to bottom 20 gives y0 = 90 and
    // y1 = 80. The flip is why min and max are taken below; a pen of 1 makes the margin 3, so rows
    // 77 to 93 are cleared.
    const double x0 = v.viewport[0] + (v.toWindow[0] * b.left + v.toWindow[1] + 1.0) * v.viewport[2] * 0.5;
    const double x1 = v.viewport[0] + (v.toWindow[0] * b.right + v.toWindow[1] + 1.0) * v.viewport[2] * 0.5;
    const double y0 = v.viewport[1] + (v.toWindow[2] * b.top + v.toWindow[3] + 1.0) * v.viewport[3] * 0.5;
    const double y1 = v.viewport[1] + (v.toWindow[2] * b.bottom + v.toWindow[3] + 1.0) * v.viewport[3] * 0.5;
    double left = std::floor(std::min(x0, x1) - margin), right = std::ceil(std::max(x0, x1) + margin);
    double bottom = std::floor(std::min(y0, y1) - margin), top = std::ceil(std::max(y0, y1) + margin);
    if (v.scissored) {
        left = std::max(left, double(v.scissor[0]));
        bottom = std::max(bottom, double(v.scissor[1]));
        right = std::min(right, double(v.scissor[0]) + v.scissor[2]);
        top = std::min(top, double(v.scissor[1]) + v.scissor[3]);
    }
    // An empty intersection means the scissor kept every shape out. glClear obeys the scissor box
    // and the depth mask, so it has to run before glPopAttrib restores the caller's.
    if (right > left && top > bottom) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(GLint(left), GLint(bottom), GLsizei(right - left), GLsizei(top - bottom));
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glPopAttrib();
    // After colour arrays the current colour is undefined: the pen's, as after each shape.
    glColor4f(b.penColour[0], b.penColour[1], b.penColour[2], b.penColour[3]);
    _resetShapes();
}

// Labels

KelTextBatch& KelDrawQueue::labels()
{
    _join(Kind::Labels);
    return m_labels;
}

// The strip

void KelDrawQueue::openStrip(kelgeom::PointF first)
{
    _join(Kind::Strip);
    // _join lets a waiting strip pass as the same kind, so a closed one is drawn here before its
    // points are overwritten.
    if (m_strip.state == Strip::Closed)
        _drawStrip();
    m_strip.state = Strip::Open;
    m_strip.points.clear();
    m_strip.points.push_back(first);
    m_strip.dc = kelgl::currentDC();
    m_strip.context = kelgl::currentContext();
    _checkRules();
}

// Leaves GL inside glBegin on purpose: the caller adds further vertices and ends the primitive.
// The points go to the context current now, not the remembered one, and the queue no longer counts
// the strip as waiting.
bool KelDrawQueue::issueOpenStrip()
{
    if (m_strip.state != Strip::Open)
        return false;
    m_strip.state = Strip::None;
    glBegin(GL_LINE_STRIP);
    kelgl::vertices3f(m_strip.points);
    _checkRules();
    return true;
}

void KelDrawQueue::_drawStrip()
{
    m_strip.state = Strip::None;
    const ContextScope context(m_strip.dc, m_strip.context);
    if (!context.ok())
        return;
    glBegin(GL_LINE_STRIP);
    // `cut` was decided when the strip closed: the reduced columns if they need no clipping, else
    // the full points.
    kelgl::vertices3f(m_strip.cut ? m_strip.columns : m_strip.points);
    glEnd();
}

// Glyph quads

void KelDrawQueue::addGlyphQuad(GLuint texture, const GLfloat quad[16])
{
    _join(Kind::Glyphs);
    // One draw per page: a quad on another page draws the ones before it.
    if (!m_glyphs.quads.empty() && texture != m_glyphs.texture)
        _drawGlyphs();
    m_glyphs.texture = texture;
    // Four corners of u, v, x, y: 16 floats a quad.
    m_glyphs.quads.insert(m_glyphs.quads.end(), quad, quad + 16);
    _checkRules();
}

void KelDrawQueue::_drawGlyphs()
{
    glBindTexture(GL_TEXTURE_2D, m_glyphs.texture);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    // With the colour array off, the quads take the current colour.
    glDisableClientState(GL_COLOR_ARRAY);
    kelgl::pointAtTexturedQuads(m_glyphs.quads.data());
    // Four floats make a vertex, so two quads are 32 floats and 8 vertices. The texture stays
    // bound afterwards, as the client attributes popped below do not cover it.
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(m_glyphs.quads.size() / 4));
    glPopClientAttrib();
    m_glyphs.quads.clear();
}
