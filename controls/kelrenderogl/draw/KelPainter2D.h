// The 2D painters: the drawing behind the renderer's colour, line, gradient-area, rectangle and
// polygon slots, and the state that drawing keeps between calls. The renderer's slots check their
// arguments, trace and make the context current (or draw what waits); the painter then draws on
// the current context with the paint record, joins shapes into the draw queue where they may
// wait, and asks the renderer for the rest through KelPainterHost.
//
// Between operations the current GL colour is the pen colour; a fill takes the fill colour with
// _useFillColor and hands the pen colour back with _restoreColor.
//
// The painters' functions are named as the slots and helpers they came from: the log records
// carry the name of the function that writes them, and those records stay as they were.
//
// One unit per concern: KelPainterColors.cpp, KelPainterLines.cpp, KelPainterGradients.cpp,
// KelPainterRectangles.cpp, KelPainterPolygons.cpp, KelPainterShapes.cpp.
#pragma once

#include "KelDrawQueue.h"
#include "KelFastPathProbe.h"
#include "KelGeometry.h"
#include "KelPainterHost.h"
#include "KelRenderContext.h"
#include "KelSpans.h"

#include <GL/gl.h>

#include <vector>

class KelPainter2D {
public:
    KelPainter2D(KelPainterHost& host, KelPaintRecord& paint, KelDrawQueue& queue)
        : m_host(host), m_paint(paint), m_queue(queue)
    {
    }
    KelPainter2D(const KelPainter2D&) = delete;
    KelPainter2D& operator=(const KelPainter2D&) = delete;

    // Colours and the pen (KelPainterColors.cpp). _setColor sets pen colour, width and line type
    // on the current context; an open line batch is closed first and a strip goes on after.
    int _setColor(BYTE r, BYTE g, BYTE b, BYTE a, BYTE width, int lineType);
    // which: 0 the pen colour, 2 the fill colour; the outputs are not null.
    int getColor(BYTE* r, BYTE* g, BYTE* b, BYTE* a, int which);
    void setFillColor(BYTE r, BYTE g, BYTE b, BYTE a);
    void setTextColor(BYTE r, BYTE g, BYTE b, BYTE a);
    void _useFillColor();
    void _restoreColor();

    // The moveTo/lineTo batch and polylines (KelPainterLines.cpp).
    void moveTo(float x, float y, int mode);
    // The batch's next point. A point joining the open strip in the queue, the common case of a
    // long series, stays inline: the call per point is a good part of what the series costs.
    void lineTo(float x, float y, bool last)
    {
        if (m_inMoveTo && !last && m_queue.stripOpen()) {
            m_queue.extendStrip({x + 0.5f, y + 0.5f});
            m_lastPoint = {x, y};
            return;
        }
        lineTo(kelgeom::PointF{x, y}, last);
    }
    void finalizeLineTos();
    // points may be null only with count 0.
    void polyLine(const POINT* points, int count);
    // An operation that is not the batch's own meets it: the misuse is logged, and the strip
    // kept in the queue is issued.
    void _printErrorIfInMoveTo();
    // A strip batch drawn with an opaque solid pen keeps its shifted vertices in the draw queue
    // instead of issuing them, which draws them cut down to its columns' turning points after it
    // closes. An operation inside the open batch (the host's fault) meets the primitive the
    // designed calls would have open: the kept vertices are issued after a glBegin of their own.
    void _issueBufferedLine()
    {
        if (m_queue.issueOpenStrip())
            m_lineBegun = true;
    }
    // The batch has issued its glBegin: GL takes no query and no state change until it ends.
    const bool& lineBegun() const { return m_lineBegun; }
    // The context went: nothing of the batch is open any more.
    void forgetLineBatch()
    {
        m_inMoveTo = false;
        m_lineBegun = false;
        m_queue.forgetOpenStrip();
    }
    // The pen draws a pixel the same however often it is drawn: opaque, solid, not smoothed.
    bool _opaqueSolidPen();
    // Fills and outlines may set their colours inside their own primitives (the same vertex
    // colours, without a colour change between primitives).
    bool _inPrimitiveColors();

    // Gradient and filled polylines (KelPainterGradients.cpp); the arguments are checked (not
    // null, at least one point, a base line of some width).
    void gradientPolyLine(const POINT* points, int numPoints, const int baseLine[4], int upper, int lowerLimit,
                          const BYTE upperColor[4], const BYTE lowerColor[4]);
    // Null arrays hold no pairs.
    void filledPolyLines(const POINT* lineA, int countA, const POINT* lineB, int countB, int lowerLimit, int upper,
                         const BYTE colors[16]);

    // Rectangles (KelPainterRectangles.cpp). Rounded corners are drawn where roundsCorners says.
    static bool roundsCorners(float x, float y, float x2, float y2, float cornerRadius);
    void rectangle(float x, float y, float x2, float y2, bool filled);
    void roundedRectangle(float x, float y, float x2, float y2, bool filled, float cornerRadius);
    void filledRectangle(float x, float y, float x2, float y2);
    // colors is not null.
    void gradientRectangle(float x, float y, float x2, float y2, const BYTE colors[16]);

    // Polygons and tessellation (KelPainterPolygons.cpp). points may be null only with a count of 0.
    // An outline of very many points whose fan from the first point covers its box many times
    // over folds over itself: GL_POLYGON cannot draw it (and would take minutes trying).
    static bool foldsOverItself(const POINT* points, int numPoints);
    void polygon(const POINT* points, int numPoints, bool fill, bool special);
    // At least five points; listId not null.
    void tessellatedPolygon(const POINT* points, int count, int* listId);
    // Concave polygons filled by their spans where the view allows, rather than through the
    // stencil (off for the tests that hold the two side by side).
    void setSpanFills(bool on) { m_spanFills = on; }
    // The two fills the probe of the driver holds side by side (KelFastPathProbe.h): the
    // designed one, the outline through the GLU tessellator in the current colour, and the
    // even-odd fill through one stencil bit (false, nothing drawn, without a stencil buffer).
    void _tessellate(class GLUtesselator* tess, const POINT* points, int count);
    bool _stencilFill(const POINT* points, int count);

    // Ellipses, arcs, Bézier curves, pies and ring segments (KelPainterCurves.cpp): the vertices
    // are generated (OpenGL 1.1 has no curves) and drawn at once.
    void ellipse(float x1, float y1, float x2, float y2, bool filled);
    int drawEllipse(float x1, float y1, float x2, float y2, bool fill);
    int arc(float x1, float y1, float x2, float y2, float xStart, float yStart, float xEnd, float yEnd);
    void bezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3);
    void pie(float x1, float y1, float x2, float y2, float startAngle, float sweepAngle, bool outline, bool fill);
    void ringSegment(float innerX1, float innerX2, float outerX1, float outerY1, float outerX2, float outerY2,
                     float startAngle, float sweepAngle, bool outline, bool fill);

    // Shapes that may wait in the draw queue (KelPainterShapes.cpp): puts the shape into the
    // queue and answers true, or answers false when it cannot wait: then it is to be drawn now,
    // after a barrier.
    bool _joinShapes(bool filled, const kelgeom::PointF* fill, size_t fillCount, const kelgeom::PointF* outline,
                     size_t outlineCount, bool outlineLoop);

private:
    // The fill colour current while alive; the pen colour again at the end.
    class FillColorScope {
    public:
        explicit FillColorScope(KelPainter2D& painter) : m_painter(painter) { m_painter._useFillColor(); }
        ~FillColorScope() { m_painter._restoreColor(); }
        FillColorScope(const FillColorScope&) = delete;
        FillColorScope& operator=(const FillColorScope&) = delete;

    private:
        KelPainter2D& m_painter;
    };
    // Vertex colours of their own while alive; the pen colour again at the end.
    class PenColorScope {
    public:
        explicit PenColorScope(KelPainter2D& painter) : m_painter(painter) {}
        ~PenColorScope() { m_painter._restoreColor(); }
        PenColorScope(const PenColorScope&) = delete;
        PenColorScope& operator=(const PenColorScope&) = delete;

    private:
        KelPainter2D& m_painter;
    };
    // A scissor box of the painter's own; the box in force again at the end.
    class ScissorOverride {
    public:
        ScissorOverride(KelPainter2D& painter, int left, int bottom, int width, int height) : m_painter(painter)
        {
            m_painter.m_host.painterSetScissor(left, bottom, width, height);
        }
        ~ScissorOverride() { m_painter.m_host.painterRestoreScissor(); }
        ScissorOverride(const ScissorOverride&) = delete;
        ScissorOverride& operator=(const ScissorOverride&) = delete;

    private:
        KelPainter2D& m_painter;
    };

    // The rest of lineTo, under the same name: the records it writes are lineTo's.
    void lineTo(kelgeom::PointF point, bool last);

    int getRendererId() { return m_host.painterRendererId(); }
    bool _fastPaths(unsigned family = 0) { return m_host.painterFastPaths(family); }

    // Colours
    void _getFillColor(BYTE* r, BYTE* g, BYTE* b, BYTE* a);

    template <class Point>
    bool _unclipped(const std::vector<Point>& points);

    // Gradients: draws m_gradientPoints as a GL_TRIANGLE_STRIP or GL_QUAD_STRIP in their colours.
    void _emitGradientStrip(unsigned mode);

    // Polygons
    int _fillSpecialPolygon(bool fill, const POINT* points, int numPoints);
    // The same pixels as _stencilFill, as one array of span quads, where the view maps drawing
    // units one to one onto whole pixels and nothing else acts on the fill; false (nothing drawn)
    // elsewhere.
    bool _spanFill(const POINT* points, int count);
    static void _tessVertex(void* vertex);
    static void _tessCombine(double coords[3], void* neighbours[4], float weights[4], void** out, void* polygonData);

    // Shapes
    bool _shapeJoins(bool filled, double left, double top, double right, double bottom);
    // The view of a shape batch from the GL state in force; false where shapes cannot wait.
    bool _shapeView(KelShapeView* view);

    KelPainterHost& m_host;
    KelPaintRecord& m_paint;
    KelDrawQueue& m_queue;

    // The line batch.
    bool m_inMoveTo = false;  // a moveTo batch is open
    bool m_lineBegun = false; // the open batch has issued its glBegin
    bool m_lineStrip = false; // kind of the open or last batch: strip (true) or separate segments
    kelgeom::PointF m_lastPoint = {0.0f, 0.0f}; // last point given to moveTo or lineTo, unshifted
    std::vector<POINT> m_linePoints; // a polyline cut down to its columns' turning points

    // Gradient and filled polylines
    std::vector<kelgeom::GradientVertex> m_gradientPoints; // the strip, refilled by each fill
    std::vector<float> m_gradientColors;                   // its colours as an array

    // Shapes: opaque fills and outlines of rectangle and polygon calls, and the rounded
    // rectangle's vertices; refilled by each call, kept so that drawing allocates only while
    // they grow.
    std::vector<kelgeom::PointF> m_shapeFill, m_shapeOutline, m_roundPoints;

    // Curves: the drawing area widened by the pen, for shapes whose extent is far beyond any
    // target; false for smaller shapes, which are drawn whole, and for stippled outlines.
    bool _visibleBox(double extent, bool outline, kelgeom::VisibleBox* box);
    // Vertex buffers the curve generators refill, kept so that drawing allocates only while
    // they grow.
    std::vector<kelgeom::PointF> m_curvePoints;
    std::vector<kelgeom::PointD> m_arcPoints;

    // Polygon fills
    bool m_spanFills = true;
    kelspans::Scratch m_spanScratch;
    std::vector<kelspans::Span> m_spans;
    std::vector<GLint> m_spanVertices;
};
