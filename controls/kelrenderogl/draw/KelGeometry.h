// Vertex generators of the 2D primitives: numbers in, vertex lists out, no OpenGL.
//
// The drawing files generate a shape's vertices here and then emit them; the generators can be
// reused for other targets and tested without a context. Each one appends to (or refills) a
// vector the caller keeps, so that a renderer drawing many shapes grows its buffers once instead
// of allocating per call. The arithmetic (single or double precision, the order of operations) is
// the drawing's own: a vertex list here is exactly what the primitive is made of.
#pragma once

#include "kelwin/types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelgeom {

struct PointF {
    float x, y;
};

struct PointD {
    double x, y;
};

// Beyond this size in pixels (far larger than any drawable) a curve is not generated: every walk
// takes one vertex per pixel of extent, and at 2^24 a float step of one pixel no longer moves.
constexpr double kMaxExtent = 1 << 20;
bool drawableExtent(double v);

// The outline walk of the axis-aligned ellipse in the box (x1, y1)-(x2, y2) by the midpoint
// method: from the rightmost point up over the top, down the left side, along the bottom and
// back. Points on the axes appear twice. Empty when the box is beyond any drawable.
void ellipseLoop(float x1, float y1, float x2, float y2, std::vector<PointF>& out);

// The arc of the ellipse in the box from the ray through (xStart, yStart) with decreasing angle
// to the ray through (xEnd, yEnd), in 16 to 63 segments a turn. False (and nothing in out) when
// the box or the points give no angle.
bool arcStrip(float x1, float y1, float x2, float y2, float xStart, float yStart, float xEnd, float yEnd,
              std::vector<PointF>& out);

// The cubic Bézier curve with one segment per pixel of end-point distance.
void bezierStrip(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                 std::vector<PointF>& out);

// The corner radius a rounded rectangle of inner size w x h uses for the host's radius: whole
// pixels, at least 1, at most half the shorter side.
float roundedCornerRadius(float w, float h, float cornerRadius);
// A rounded rectangle (x < x2, y < y2) with corner radius r: the fill as a fan about the centre,
// and the outline as a loop from the top-left corner.
void roundedRectangleFan(float x, float y, float x2, float y2, float r, std::vector<PointF>& out);
void roundedRectangleLoop(float x, float y, float x2, float y2, float r, std::vector<PointF>& out);

// The part of the plane that can show, in drawing coordinates, widened by a margin (pen width
// and smoothing). A run of consecutive vertices that all lie beyond one side of it only ever
// draws outside: the generators below keep the first and the last vertex of such a run and drop
// the ones between, which changes no pixel of a fan, strip or loop and bounds the work of a
// shape far larger than the target.
struct VisibleBox {
    double left, top, right, bottom;
};

// Circle walks in double precision, one vertex per pixel of horizontal extent (y from the circle
// equation), for pies and ring segments. Angles in radians, 0 pointing right, increasing
// counter-clockwise on a y-down screen; a sweep of more than one turn is one turn.
//
// The circle outline of radius r about (cx, cy) from start over sweep, appended to out; with
// reverse, the same vertices from the end back to the start.
void appendArc(std::vector<PointD>& out, bool reverse, double cx, double cy, double r, double startAngle,
               double sweepAngle, const VisibleBox* visible = nullptr);
// The triangle strip between the circles of radii r1 (inner) and r2 (outer): inner and outer
// vertex pairs, appended to out.
void appendRing(std::vector<PointD>& out, double cx, double cy, double r1, double r2, double startAngle,
                double sweepAngle, const VisibleBox* visible = nullptr);

// Area fills coloured by height, in whole pixels (y downward, so "upper" is the smaller y).
//
// A strip vertex with the colour its y takes in the band's vertical gradient.
struct GradientVertex {
    int x, y;
    uint8_t rgba[4];
};

// The base line's y at x, when x lies on the segment baseLine = (x0, y0, x1, y1), x0 <= x <= x1,
// with the division truncating toward zero; false otherwise. Held in the int range.
bool interpolateY(int x, const int baseLine[4], int* out);
// The crossing of the line through q and p with the line through r and s, truncated to whole
// pixels; false when the lines do not cross (r.x = s.x, parallel, outside the int range) or the
// crossing's x lies outside q.x .. p.x.
bool intersectLines(const POINT& p, const POINT& q, const POINT& r, const POINT& s, POINT* out);
// The colour of height `value` in the gradient from upperColor at `upper` to lowerColor at
// `lowerLimit`, each byte by truncating integer interpolation; outside the band its end colour.
void interpolateColor(int upper, int value, int lowerLimit, const uint8_t upperColor[4],
                      const uint8_t lowerColor[4], uint8_t out[4]);

// The data line at y <= -2147483647 (the two most negative values) has no data at that point.
bool isGradientGap(const POINT& p);
// The triangle strip between the data line and the base line: at each x on the base line its
// base point and its data point, the exact crossing of the two lines entered twice so that the
// strip changes sides without twisting. Heights are clamped to at least `upper`. Gaps are left
// out (the fill runs on from the last point with data); the first point only comes in together
// with the second.
// With innerColumnPoints false, a point between two points of its own pixel column (neither a
// gap) is left out: its vertices would only make triangles of no width.
void gradientStrip(const POINT* points, int count, const int baseLine[4], int upper, int lowerLimit,
                   const uint8_t upperColor[4], const uint8_t lowerColor[4], std::vector<GradientVertex>& out,
                   bool innerColumnPoints = true);

// A band point at y <= -999999 has no data.
bool isBandGap(const POINT& p);
// The quad strip between two lines that share their x positions index by index: where A lies
// above B it fades from colour 1 at `upper` to colour 0 at `lowerLimit`, elsewhere from colour 3
// to colour 2 (colours are four r, g, b, a bytes each); where the lines cross, the crossing goes
// in four times, so that the colour pair switches exactly there.
// With innerColumnPoints false, a pair between two pairs of its own pixel column is left out.
void bandStrip(const POINT* lineA, const POINT* lineB, int pairs, int lowerLimit, int upper, const uint8_t colors[16],
               std::vector<GradientVertex>& out, bool innerColumnPoints = true);

// Drops the vertices of a triangle strip (groupSize 1) or quad strip (2) that only make
// triangles of no width: within a run of vertices (or vertex pairs) in one pixel column, all but
// the first two vertices and the last two (the first and the last pair) are left out. The
// strip's other triangles stay as they were, so it draws the same pixels.
void dropZeroWidth(std::vector<GradientVertex>& strip, int groupSize);

// A polyline with every run of consecutive points in one pixel column (the same x) cut down to
// the run's first point, its highest and lowest points in the order the run visits them, and
// its last point. The run's segments are vertical and all lie between its highest and lowest
// points; the cut path covers the same span, turns at the same extremes in the same directions
// and joins the neighbouring columns by the same segments, so an opaque, solid, unsmoothed pen
// draws the same pixels with it.
void reduceColumns(const POINT* points, int count, std::vector<POINT>& out);
// The same for points in drawing coordinates: a column is a run of points of the same x.
void reduceColumns(const PointF* points, int count, std::vector<PointF>& out);
// The same in place: false (and the points as they were) when no column had points to leave out.
bool reduceColumns(std::vector<PointF>& points);

} // namespace kelgeom
