// The one place where drawing waits: every draw that does not go to GL at once is a command
// here, and only the queue issues the draws that gather them.
//
// Four kinds of command wait here, one kind at a time:
// - shapes: opaque fills and outlines of rectangle and polygon calls, drawn together with the
//   depth test on, each at a depth of its own (KelPainterShapes.cpp says why and how);
// - labels: the glyph quads of texture and display-list text (KelTextBatch);
// - a line strip: the points of an opaque moveTo/lineTo strip, cut down to its columns' turning
//   points once it closes;
// - glyph quads of one FTGL texture-font call, one run per texture page.
// A command joining while another kind waits draws that kind first, so the order of the
// pictures is the order of the calls. Each command carries what it draws with (its colours,
// its pen, its texture and blending, the view it was placed in), so that nothing needs to be
// asked of GL when it draws.
//
// barrier() draws everything that waits: the renderer calls it before anything that reads or
// changes GL outside the queue (a draw at once, a state change, a switch of target, a pixel
// read). endFrame() does the same at the frame's end. Debug builds check the queue's rules at
// each step.
#pragma once

#include "KelGeometry.h"
#include "KelTextBatch.h"

#include <GL/gl.h>

#include <vector>

// Where the shapes of a batch land: what the 2D projection in force makes of drawing
// coordinates, found when the batch opens.
struct KelShapeView {
    double zOfKey[2] = {0.0, 0.0};     // z of key k: zOfKey[0] + k zOfKey[1]
    int keyLimit = 0;                  // keys a batch may hold
    kelgeom::VisibleBox visible = {};  // the drawing coordinates the viewport shows
    double toWindow[4] = {0, 0, 0, 0}; // x scale and offset, y scale and offset, to NDC
    int viewport[4] = {0, 0, 0, 0};
    bool scissored = false;
    int scissor[4] = {0, 0, 0, 0};
};

class KelDrawQueue {
public:
    KelDrawQueue();
    KelDrawQueue(const KelDrawQueue&) = delete;
    KelDrawQueue& operator=(const KelDrawQueue&) = delete;

    // Shapes. A batch is open from openShapes until it draws.
    bool shapesOpen() const { return m_shapes.open; }
    const KelShapeView& shapeView() const { return m_shapes.view; }
    void openShapes(const KelShapeView& view);
    // The fill as a fan (none when fillCount < 3) in fillColour, and the outline as a loop or as
    // segment pairs in penColour, drawn penWidth wide. A full batch draws and opens again on
    // the same view.
    void addShape(const kelgeom::PointF* fill, size_t fillCount, const float fillColour[4],
                  const kelgeom::PointF* outline, size_t outlineCount, bool outlineLoop, const float penColour[4],
                  float penWidth);

    // Labels: the batch to add them to, with whatever else waited drawn first.
    KelTextBatch& labels();

    // The moveTo/lineTo strip: open while its batch is, drawn after it closes.
    bool stripOpen() const { return m_strip.state == Strip::Open; }
    void openStrip(kelgeom::PointF first);
    void extendStrip(kelgeom::PointF p) { m_strip.points.push_back(p); }
    // Closes the strip. unclipped(columns) tells whether the strip cut down to `columns` needs no
    // clipping (asked of the view in force now, before anything else changes it).
    template <class Unclipped>
    void closeStrip(Unclipped unclipped)
    {
        kelgeom::reduceColumns(m_strip.points.data(), int(m_strip.points.size()), m_strip.columns);
        m_strip.cut = unclipped(m_strip.columns);
        m_strip.state = Strip::Closed;
        _checkRules();
    }
    // Something other than the strip's own calls meets it while it is open: its points go to GL
    // after a glBegin of their own, as the designed calls would have had them, and the primitive
    // stays open for the batch's calls to go on. False when no strip was open.
    bool issueOpenStrip();
    // The line batch is reset: an open strip is forgotten.
    void forgetOpenStrip()
    {
        if (stripOpen())
            m_strip.state = Strip::None;
    }

    // Glyph quads (u, v, x, y at each corner) of one FTGL texture-font call on `texture`, drawn
    // under the state in force.
    void addGlyphQuad(GLuint texture, const GLfloat quad[16]);

    // Draws everything that waits. The open strip stays open.
    void barrier();
    // The frame's end: everything that waits is drawn.
    void endFrame();
    // Forgets everything that waits (its context is going away).
    void discard();

    // Nothing waits.
    bool empty() const;

private:
    enum class Kind { None, Shapes, Labels, Strip, Glyphs };
    struct ShapeVertex {
        float x, y, z;
    };
    struct Shapes {
        bool open = false;
        KelShapeView view;
        std::vector<ShapeVertex> triangles, segments;
        std::vector<float> triangleColors, segmentColors;
        int keys = 0;
        double left = 0, top = 0, right = 0, bottom = 0; // the shapes' box, drawing coordinates
        float penWidth = 1.0f;
        float penColour[4] = {0, 0, 0, 0}; // the current colour after them, as after each shape
        HDC dc = nullptr;                  // the context they are drawn in
        HGLRC context = nullptr;
    };
    struct Strip {
        enum State { None, Open, Closed } state = None;
        std::vector<kelgeom::PointF> points, columns;
        bool cut = false;
        HDC dc = nullptr; // the context it is drawn in
        HGLRC context = nullptr;
    };
    struct Glyphs {
        GLuint texture = 0;
        std::vector<GLfloat> quads; // u, v, x, y per vertex
    };

    // The kind that waits, if any.
    Kind _waiting() const;
    // Draws what waits unless it is of `kind`.
    void _join(Kind kind);
    void _drawShapes();
    void _drawStrip();
    void _drawGlyphs();
    void _resetShapes();
    // Debug builds: at most one kind waits; an open strip has nothing else beside it.
    void _checkRules() const;

    Shapes m_shapes;
    KelTextBatch m_labels;
    Strip m_strip;
    Glyphs m_glyphs;
};
