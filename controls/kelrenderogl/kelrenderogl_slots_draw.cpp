// The 2D drawing slots: colours and pen, lines, gradient areas, rectangles, polygons and curves.
// Each checks its arguments, traces and takes its prologue, then hands the drawing to the
// painters (draw/KelPainter2D.h). The clear and background colours are the renderer's own.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "CRendererOgl.h"
#include "KelGlScopes.h"
#include "KelLog.h"

// Colours and pens

int CRendererOgl::setColor(BYTE r, BYTE g, BYTE b, BYTE a) { return _setColor(r, g, b, a, 0, 0); }

// Shares _setColor with setColor, which passes width 0 and line type 0. The colour and the pen
// therefore travel through one path, and a later call of either sends its own width and type on to
// the painter.
int CRendererOgl::setPen(BYTE r, BYTE g, BYTE b, BYTE a, BYTE width, int lineType)
{
    return _setColor(r, g, b, a, width, lineType);
}

// The one route from the colour and pen slots to the painter. The queue barrier comes before the
// change, so that drawing still waiting goes out ahead of the new colour. The painter's own result
// is handed back, not a fixed 0.
int CRendererOgl::_setColor(BYTE r, BYTE g, BYTE b, BYTE a, BYTE width, int lineType)
{
    // The record knows two words only: line type 0 is shown as solid and every other value as dot,
    // while the painter gets the number itself.
    KEL_LOG(kellog::kTrace, getRendererId(), "<---> setColor %d %d %d %d width=%d \"%s\"\n", r, g, b, a, width,
            lineType == 0 ? "solid" : "dot");
    KEL_GL_CHECK_OPERATION();
    _enterAfterBarrier();
    return m_painter._setColor(r, g, b, a, width, lineType);
}

int CRendererOgl::getColor(BYTE* r, BYTE* g, BYTE* b, BYTE* a, int which)
{
    _enter();
    // All four outputs are required. If one is null, the answer is 1 and none of the others is
    // written, so a caller must not read them after a failure.
    if (r == nullptr || g == nullptr || b == nullptr || a == nullptr) {
        KEL_LOG(kellog::kError, getRendererId(), "ERROR: getColor(%d) needs four outputs\n", which);
        return 1;
    }
    return m_painter.getColor(r, g, b, a, which);
}

// Goes straight to the painter with neither a queue barrier nor an entry into the context, unlike
// setColor. The same holds for setTextColor.
int CRendererOgl::setFillColor(BYTE r, BYTE g, BYTE b, BYTE a)
{
    KEL_LOG(kellog::kTrace, getRendererId(), "<---> r:%d g:%d b:%d a:%d\n", r, g, b, a);
    m_painter.setFillColor(r, g, b, a);
    return 0;
}

int CRendererOgl::setTextColor(BYTE r, BYTE g, BYTE b, BYTE a)
{
    KEL_LOG(kellog::kTrace, getRendererId(), "<---> setTextColor r:%d g:%d b:%d a:%d\n", r, g, b, a);
    m_painter.setTextColor(r, g, b, a);
    return 0;
}

// Only records the four bytes; no GL call is made here. drawTextBackground reads them later for
// the box behind a label, and it takes red, green and blue but puts 255 in place of the alpha kept
// here.
int CRendererOgl::setBackColor(BYTE r, BYTE g, BYTE b, BYTE a)
{
    KEL_LOG(kellog::kTrace, getRendererId(), "<---> setTextBackColor r:%d g:%d b:%d a:%d\n", r, g, b, a);
    m_backColor[0] = r;
    m_backColor[1] = g;
    m_backColor[2] = b;
    m_backColor[3] = a;
    return 0;
}

int CRendererOgl::setClearColor(BYTE r, BYTE g, BYTE b, BYTE a)
{
    KEL_LOG(kellog::kTrace, getRendererId(), "<---> r:%d g:%d b:%d a:%d\n", r, g, b, a);
    KEL_GL_CHECK_OPERATION();
    _enterAfterBarrier();
    // The bytes are kept exactly as given, and GL gets the scaled copy made below.
    m_clearColor[0] = r;
    m_clearColor[1] = g;
    m_clearColor[2] = b;
    m_clearColor[3] = a;
    // Dividing by 255.0 keeps the fraction: 51 becomes 0.2 and 255 becomes 1.0. A division by the
    // integer 255 would give 0 for every value below 255.
    auto unit = [](BYTE c) { return static_cast<float>(c / 255.0); };
    _setGlClearColor(unit(r), unit(g), unit(b), unit(a));
    return 0;
}

// Lines and polylines

int CRendererOgl::moveTo(float x, float y, int mode)
{
    KEL_GL_CHECK_OPERATION();
    _enterAfterBarrier();
    m_painter.moveTo(x, y, mode);
    return 0;
}

int CRendererOgl::lineTo(float x, float y, bool last)
{
    KEL_LOG(kellog::kTrace, getRendererId(), "x:%f, y:%f%s\n", x, y, last ? ", last" : "");
    KEL_GL_CHECK_OPERATION();
    _enterAfterBarrier();
    m_painter.lineTo(x, y, last);
    return 0;
}

// Also reached through painterFinalizeLines, so the painter can end its own open line by way of
// this slot.
int CRendererOgl::finalizeLineTos()
{
    KEL_LOG(kellog::kTrace, getRendererId(), "<--->\n");
    KEL_GL_CHECK_OPERATION();
    m_queue.barrier();
    m_painter.finalizeLineTos();
    return 0;
}

int CRendererOgl::polyLine(const POINT* points, int count)
{
    KEL_LOG(kellog::kTrace, getRendererId(), "<---> %d points\n", count);
    // No points to read: an empty strip, as for a count of 0.
    if (points == nullptr || count < 0)
        count = 0;
    // The path is fed after the count was corrected, so a null array or a negative count reaches
    // it as 0 points. It is fed before any GL work, with the same points and count the painter
    // gets.
    if (m_recordGraphicsPath)
        m_graphicsPath.AddPolyline(points, count);
    KEL_GL_CHECK_OPERATION();
    m_queue.barrier();
    _printErrorIfInMoveTo();
    _enter();
    m_painter.polyLine(points, count);
    return 0;
}

// The points of all parts lie one after another in a single array, and counts tells how many
// belong to each. With counts of 3, -1 and 2 the parts start at points 0, 3 and 3: a count that is
// not positive leaves the offset where it was.
int CRendererOgl::polyPolyLine(const POINT* points, const int* counts, int numValues)
{
    KEL_LOG(kellog::kTrace, getRendererId(), "<---> numValues=%d\n", numValues);
    KEL_GL_CHECK_OPERATION();
    m_queue.barrier();
    _printErrorIfInMoveTo();
    if (counts == nullptr)
        return 0;
    // Through the interface, so that each part traces, feeds the graphics path and is its own strip.
    IRenderer3* self = this;
    // Wider than int, so that the sum of many large counts does not overflow.
    long long offset = 0;
    for (int i = 0; i < numValues; ++i) {
        // A null array stays null instead of having an offset added to it, and polyLine then
        // treats the part as an empty strip.
        self->polyLine(points == nullptr ? nullptr : points + offset, counts[i]);
        if (counts[i] > 0)
            offset += counts[i];
    }
    return 0;
}

// Gradient and filled polylines

int CRendererOgl::gradientPolyLine(const POINT* points, int numPoints, const int baseLine[4], int upper,
                                   int lowerLimit, const BYTE upperColor[4], const BYTE lowerColor[4])
{
    KEL_LOG(kellog::kTrace, getRendererId(), "--->\n");
    KEL_GL_CHECK_OPERATION();
    m_queue.barrier();
    // Two different answers: 3 when there are no points to draw, 1 when the base line or a colour
    // is missing. Both tests must stay ahead of the next record, which reads the colour bytes.
    if (points == nullptr || numPoints < 1)
        return 3;
    if (baseLine == nullptr || upperColor == nullptr || lowerColor == nullptr)
        return 1;
    KEL_LOG(kellog::kInfo, getRendererId(),
            "numPoints:%d, upper=%d, lowerLimit=%d,upperColor=%d/%d/%d/%d, lowerColor=%d/%d/%d/%d\n", numPoints,
            upper, lowerLimit, upperColor[0], upperColor[1], upperColor[2], upperColor[3], lowerColor[0],
            lowerColor[1], lowerColor[2], lowerColor[3]);
    _printErrorIfInMoveTo();
    // A base line whose first and third values are equal is refused with 1 before the painter sees
    // it.
    if (baseLine[2] == baseLine[0])
        return 1;
    m_painter.gradientPolyLine(points, numPoints, baseLine, upper, lowerLimit, upperColor, lowerColor);
    KEL_LOG(kellog::kTrace, getRendererId(), "<---\n");
    return 0;
}

int CRendererOgl::filledPolyLines(const POINT* lineA, int countA, const POINT* lineB, int countB, int lowerLimit,
                                  int upper, const BYTE colors[16])
{
    KEL_LOG(kellog::kTrace, getRendererId(), "<--->\n");
    KEL_GL_CHECK_OPERATION();
    m_queue.barrier();
    // A line still buffered by the painter is issued first, so that it comes before the filled
    // area. The neighbouring gradientPolyLine calls _printErrorIfInMoveTo at this point instead.
    m_painter._issueBufferedLine();
    m_painter.filledPolyLines(lineA, countA, lineB, countB, lowerLimit, upper, colors);
    return 0;
}

// Rectangles

int CRendererOgl::rectangle(float x, float y, float x2, float y2, bool filled, float cornerRadius)
{
    KEL_GL_CHECK_OPERATION();
    // The rounded case branches off before the trace because _universalRectangle writes its own
    // record; each rectangle is thus logged once.
    if (KelPainter2D::roundsCorners(x, y, x2, y2, cornerRadius))
        return _universalRectangle(x, y, x2, y2, filled, cornerRadius);
    KEL_LOG(kellog::kTrace, getRendererId(), "<---> x:%f, y:%f, x2:%f, y2:%f, filled:%d\n", x, y, x2, y2, filled);
    _printErrorIfInMoveTo();
    // No queue barrier is taken here, so the rectangle may still be waiting when the method
    // returns. A caller that needs it drawn at once must call the barrier itself, as
    // drawTextBackground does before its glyphs.
    _enter();
    m_painter.rectangle(x, y, x2, y2, filled);
    return 0;
}

// The GL operation check is not repeated here, since rectangle has made it before calling.
int CRendererOgl::_universalRectangle(float x, float y, float x2, float y2, bool filled, float cornerRadius)
{
    KEL_LOG(kellog::kTrace, getRendererId(), "<---> x:%f, y:%f, x2:%f, y2:%f, filled:%d\n", x, y, x2, y2, filled);
    _printErrorIfInMoveTo();
    _enter();
    m_painter.roundedRectangle(x, y, x2, y2, filled, cornerRadius);
    return 0;
}

int CRendererOgl::filledRectangle(float x, float y, float x2, float y2)
{
    KEL_LOG(kellog::kTrace, getRendererId(), "<---> x:%f, y:%f, x2:%f, y2:%f\n", x, y, x2, y2);
    KEL_GL_CHECK_OPERATION();
    _printErrorIfInMoveTo();
    _enter();
    m_painter.filledRectangle(x, y, x2, y2);
    return 0;
}

int CRendererOgl::gradientRectangle(float x, float y, float x2, float y2, const BYTE colors[16])
{
    KEL_LOG(kellog::kTrace, getRendererId(), "<---> x:%f, y:%f, x2:%f, y2:%f\n", x, y, x2, y2);
    // Missing colours mean that nothing is drawn, yet the answer is 0, as for a drawn rectangle.
    if (colors == nullptr)
        return 0;
    KEL_GL_CHECK_OPERATION();
    _printErrorIfInMoveTo();
    _enterAfterBarrier();
    m_painter.gradientRectangle(x, y, x2, y2, colors);
    return 0;
}

// Polygons and tessellation

int CRendererOgl::polygon(const POINT* points, int numPoints, bool fill, bool special)
{
    KEL_LOG(kellog::kTrace, getRendererId(), "<---> numPoints=%d, fill=%d, special=%d\n", numPoints, fill, special);
    KEL_GL_CHECK_OPERATION();
    _printErrorIfInMoveTo();
    _enter();
    // Must come before the folding test, which would otherwise be given a null array with a count
    // above 0.
    if (points == nullptr)
        numPoints = 0;
    // A special polygon skips this test and goes to the painter whatever its outline. For the
    // others, 1 tells the caller that nothing was drawn.
    if (!special && KelPainter2D::foldsOverItself(points, numPoints)) {
        KEL_LOG(kellog::kError, getRendererId(),
                "ERROR polygon: %d points whose outline folds over itself (not convex), not drawn\n", numPoints);
        return 1;
    }
    m_painter.polygon(points, numPoints, fill, special);
    return 0;
}

int CRendererOgl::polyPolygon(const POINT* points, const int* counts, int numValues)
{
    KEL_LOG(kellog::kTrace, getRendererId(), "<---> numValues=%d\n", numValues);
    KEL_GL_CHECK_OPERATION();
    m_queue.barrier();
    _printErrorIfInMoveTo();
    if (points == nullptr || counts == nullptr)
        return 0;
    int offset = 0;
    for (int i = 0; i < numValues; ++i) {
        // Each part is filled and not special, so one that folds over itself is logged and left
        // out while the rest are still drawn. Its answer of 1 is dropped here, and the whole call
        // gives 0. With counts of 4, -2 and 3 the parts start at points 0, 4 and 4.
        polygon(points + offset, counts[i], true, false);
        // A negative count holds no points; it must not move the next polygon back.
        if (counts[i] > 0)
            offset += counts[i];
    }
    return 0;
}

int CRendererOgl::tessellatedPolygon(const POINT* points, int count, int* listId)
{
    KEL_GL_CHECK_OPERATION();
    m_queue.barrier();
    m_painter._issueBufferedLine();
    if (points == nullptr)
        count = 0;
    // Small outlines, and a null array through its count of 0, take the plain route. There the
    // folding test applies, so the answer can be 1, and the caller's list id is left untouched.
    if (count < 5)
        return polygon(points, count, true, false);
    // Without a place to keep the list id, nothing can be cached.
    int noCache = -1;
    m_painter.tessellatedPolygon(points, count, listId == nullptr ? &noCache : listId);
    return 0;
}

// Ellipses, arcs and curves

int CRendererOgl::ellipse(float x1, float y1, float x2, float y2, bool filled)
{
    KEL_GL_CHECK_OPERATION();
    m_queue.barrier();
    m_painter.ellipse(x1, y1, x2, y2, filled);
    return 0;
}

int CRendererOgl::arc(float x1, float y1, float x2, float y2, float xStart, float yStart, float xEnd, float yEnd)
{
    KEL_LOG(kellog::kTrace, getRendererId(), "<--->\n");
    KEL_GL_CHECK_OPERATION();
    m_queue.barrier();
    // The painter's result is passed on here, whereas ellipse and bezier answer 0 in any case.
    return m_painter.arc(x1, y1, x2, y2, xStart, yStart, xEnd, yEnd);
}

int CRendererOgl::bezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3)
{
    KEL_GL_CHECK_OPERATION();
    m_queue.barrier();
    m_painter.bezier(x0, y0, x1, y1, x2, y2, x3, y3);
    return 0;
}

int CRendererOgl::pie(float x1, float y1, float x2, float y2, float startAngle, float sweepAngle, bool outline,
                      bool fill)
{
    KEL_GL_CHECK_OPERATION();
    _enterAfterBarrier();
    m_painter.pie(x1, y1, x2, y2, startAngle, sweepAngle, outline, fill);
    return 0;
}

// The ring's inner circle is given by its x extent alone.
int CRendererOgl::ringSegment(float innerX1, float, float innerX2, float, float outerX1, float outerY1,
                              float outerX2, float outerY2, float startAngle, float sweepAngle, bool outline,
                              bool fill)
{
    KEL_GL_CHECK_OPERATION();
    _enterAfterBarrier();
    m_painter.ringSegment(innerX1, innerX2, outerX1, outerY1, outerX2, outerY2, startAngle, sweepAngle, outline, fill);
    return 0;
}
