// The gallery's 2D pages: pens and line types, rectangles, gradients, polygons and curves, each
// drawn only through IRenderer3 on a 320 x 220 page.
#include "gallery.h"

#include <cmath>
#include <vector>

namespace {

// Each page function takes the canvas's renderer, sets pen and fill state and then issues
// primitives at fixed pixel positions, with y growing downward. That state stays in force until it
// is set again, so each shape depends on the pen and fill calls before it. Points for lines and
// polygons are computed in floating point and rounded to whole pixels by one helper. The
// registrations at the end hand the functions to the gallery.
constexpr float kPi = 3.14159265f;

struct Colour {
    BYTE r, g, b, a;
};

const Colour kInk = {40, 44, 52, 255};
const Colour kBlue = {46, 112, 204, 255};
const Colour kOrange = {232, 126, 40, 255};
const Colour kGreen = {52, 160, 110, 255};
const Colour kPurple = {128, 90, 190, 255};
const Colour kRed = {214, 64, 72, 255};
const Colour kTeal = {40, 160, 170, 255};
const Colour kYellow = {244, 190, 40, 255};

// Sets the renderer's current pen; leaving out the last two arguments gives a one-pixel line of
// type 0, which also undoes an earlier line type.
void pen(IRenderer3* r, const Colour& c, BYTE width = 1, int lineType = 0)
{
    r->setPen(c.r, c.g, c.b, c.a, width, lineType);
}

// The colour's own alpha is not used: opacity comes from the last argument, 255 unless given.
void fill(IRenderer3* r, const Colour& c, BYTE alpha = 255) { r->setFillColor(c.r, c.g, c.b, alpha); }

// Rounds to the nearest pixel, halves away from zero, where a plain cast would cut towards zero.
POINT at(float x, float y) { return POINT{LONG(std::lround(x)), LONG(std::lround(y))}; }

// Left, the eight line types of a one-pixel pen; right, widths 1 to 8 and a smoothed polyline.
void drawPens(const GalleryCanvas& c)
{
    IRenderer3* r = c.renderer;
    for (int type = 0; type < 8; ++type) {
        pen(r, kInk, 1, type);
        const float y = 18.0f + type * 25.0f;
        r->moveTo(16.0f, y, RAL_LINES);
        r->lineTo(150.0f, y, true);
    }
    const BYTE widths[5] = {1, 2, 3, 5, 8};
    const Colour colours[5] = {kBlue, kTeal, kGreen, kOrange, kRed};
    for (int i = 0; i < 5; ++i) {
        pen(r, colours[i], widths[i]);
        const float y = 18.0f + i * 22.0f;
        r->moveTo(172.0f, y, RAL_LINES);
        r->lineTo(304.0f, y, true);
    }
    std::vector<POINT> zigzag;
    for (int i = 0; i <= 12; ++i)
        zigzag.push_back(at(172.0f + i * 11.0f, i % 2 == 0 ? 200.0f : 140.0f + (i % 4) * 8.0f));
    r->setProperty(KEL_PROPERTY_LINE_SMOOTHING, 1);
    pen(r, kPurple, 2);
    r->polyLine(zigzag.data(), int(zigzag.size()));
    // Smoothing is switched back off so that it covers the zigzag only.
    r->setProperty(KEL_PROPERTY_LINE_SMOOTHING, 0);
}

// Outlines in three pen widths, filled and outlined boxes, and rounded corners of growing radius.
void drawRectangles(const GalleryCanvas& c)
{
    IRenderer3* r = c.renderer;
    const BYTE widths[3] = {1, 2, 4};
    for (int i = 0; i < 3; ++i) {
        pen(r, kInk, widths[i]);
        r->rectangle(16.0f + i * 100, 14, 104.0f + i * 100, 66, false, 0);
    }
    const Colour colours[3] = {kBlue, kGreen, kOrange};
    for (int i = 0; i < 3; ++i) {
        fill(r, colours[i], 200);
        pen(r, kInk, 2);
        // The middle box passes false and is only outlined, though a fill colour has been set for
        // it.
        r->rectangle(16.0f + i * 100, 82, 104.0f + i * 100, 134, i != 1, 0);
    }
    // Overlaps the lower part of the middle box and runs 16 pixels below it, so the
    // half-transparent fill is seen both over the outline and on the bare ground.
    fill(r, kPurple, 120);
    r->filledRectangle(136, 98, 184, 150);
    const float radii[3] = {4, 10, 22};
    for (int i = 0; i < 3; ++i) {
        fill(r, colours[2 - i], 220);
        pen(r, kInk, 1);
        // The largest radius, 22, stays below half the box's height of 54, so straight edges
        // remain between the corners.
        r->rectangle(16.0f + i * 100, 152, 104.0f + i * 100, 206, true, radii[i]);
    }
}

// A rectangle with a colour per corner, an area chart that fades to its base line with a gap in
// its data (its line broken there), and the band between two crossing series coloured by which
// one leads.
void drawGradients(const GalleryCanvas& c)
{
    IRenderer3* r = c.renderer;
    const BYTE corners[16] = {kRed.r,  kRed.g,  kRed.b,  255, kYellow.r, kYellow.g, kYellow.b, 255,
                              kBlue.r, kBlue.g, kBlue.b, 255, kGreen.r,  kGreen.g,  kGreen.b,  255};
    r->gradientRectangle(16, 14, 150, 100, corners);

    std::vector<POINT> area;
    for (int i = 0; i <= 30; ++i) {
        const float t = i / 30.0f;
        // With i = 0 the point is (16, 170); with i = 30, t is 1 and it is (150, 164).
        area.push_back(at(16 + t * 134, 170 - 40 * std::sin(t * 5.5f) * 0.5f - 20 * t));
    }
    // Marks points 17 to 19 as missing by their y alone; their x stays valid. The two polyLine
    // calls below carry the same limits as fixed numbers, so move them together.
    for (int i = 17; i <= 19; ++i)
        area[i].y = -2147483647;
    // Two points, (16, 205) and (150, 205): the base line spans the same x range as the data.
    const int base[4] = {16, 205, 150, 205};
    const BYTE top[4] = {kBlue.r, kBlue.g, kBlue.b, 230};
    const BYTE bottom[4] = {kBlue.r, kBlue.g, kBlue.b, 30};
    r->gradientPolyLine(area.data(), int(area.size()), base, 120, 206, top, bottom);
    // The fill runs straight across the gap; the series' line stops there.
    pen(r, {20, 60, 140, 255}, 2);
    // The first call draws points 0 to 16, the second points 20 to 30, so neither reads a marked
    // y.
    r->polyLine(area.data(), 17);
    r->polyLine(area.data() + 20, int(area.size()) - 20);

    std::vector<POINT> first, second;
    for (int i = 0; i <= 40; ++i) {
        const float t = i / 40.0f;
        first.push_back(at(172 + t * 132, 110 - 60 * std::sin(t * 6.0f) * 0.8f));
        second.push_back(at(172 + t * 132, 110 - 40 * std::cos(t * 4.5f + 0.8f) * 0.8f));
    }
    // Green and red, each given twice with alpha 60 and 200.
    const BYTE colours[16] = {kGreen.r, kGreen.g, kGreen.b, 60,  kGreen.r, kGreen.g, kGreen.b, 200,
                              kRed.r,   kRed.g,   kRed.b,   60,  kRed.r,   kRed.g,   kRed.b,   200};
    r->filledPolyLines(first.data(), int(first.size()), second.data(), int(second.size()), 206, 14, colours);
    // The lines are drawn after the band so that they lie on top of it.
    pen(r, kInk, 1);
    r->polyLine(first.data(), int(first.size()));
    r->polyLine(second.data(), int(second.size()));
}

// Corners on a circle, starting at angle turn and stepping by a full circle over corners. As y
// grows downward, a turn of -kPi / 2 puts the first corner on top: the pentagon below starts at
// (160, 16).
std::vector<POINT> regular(float cx, float cy, float radius, int corners, float turn)
{
    std::vector<POINT> points;
    for (int i = 0; i < corners; ++i) {
        const float angle = turn + i * 2 * kPi / corners;
        points.push_back(at(cx + radius * std::cos(angle), cy + radius * std::sin(angle)));
    }
    return points;
}

// Gives 2 * tips points, alternating between the outer and inner radius and starting with a tip
// straight up. For star(70, 160, 52, 22, 5) the first two are (70, 108) and (83, 142).
std::vector<POINT> star(float cx, float cy, float outer, float inner, int tips)
{
    std::vector<POINT> points;
    for (int i = 0; i < 2 * tips; ++i) {
        const float angle = -kPi / 2 + i * kPi / tips;
        const float radius = i % 2 == 0 ? outer : inner;
        points.push_back(at(cx + radius * std::cos(angle), cy + radius * std::sin(angle)));
    }
    return points;
}

// Convex polygons filled and outlined, a set of them in one call, and concave stars through the
// tessellator, one with its outline.
void drawPolygons(const GalleryCanvas& c)
{
    IRenderer3* r = c.renderer;
    pen(r, kInk, 2);
    fill(r, kTeal, 220);
    std::vector<POINT> hexagon = regular(60, 60, 44, 6, 0);
    r->polygon(hexagon.data(), int(hexagon.size()), true, false);
    fill(r, kOrange, 220);
    std::vector<POINT> pentagon = regular(160, 60, 44, 5, -kPi / 2);
    r->polygon(pentagon.data(), int(pentagon.size()), true, false);

    std::vector<POINT> set;
    std::vector<int> counts;
    for (int i = 0; i < 4; ++i) {
        // Lays the triangles out two by two, each turned 30 degrees more than the last: i = 3 is
        // centred on (280, 86) and turned by 90.
        std::vector<POINT> triangle = regular(228.0f + (i % 2) * 52, 34.0f + (i / 2) * 52, 22, 3, i * kPi / 6);
        set.insert(set.end(), triangle.begin(), triangle.end());
        counts.push_back(3);
    }
    fill(r, kPurple, 200);
    pen(r, kInk, 1);
    // The corners lie end to end in one array and counts tells where each triangle stops, so the
    // counts must add up to the 12 points in set.
    r->polyPolygon(set.data(), counts.data(), int(counts.size()));

    int noCache = -1;
    std::vector<POINT> five = star(70, 160, 52, 22, 5);
    fill(r, kYellow);
    r->tessellatedPolygon(five.data(), int(five.size()), &noCache);
    pen(r, {176, 124, 10, 255}, 2);
    // The outline is a separate unfilled polygon over the same points, drawn after the fill so
    // that it is not covered.
    r->polygon(five.data(), int(five.size()), false, false);
    std::vector<POINT> eight = star(200, 160, 52, 30, 8);
    fill(r, kRed, 220);
    r->tessellatedPolygon(eight.data(), int(eight.size()), &noCache);
}

// Ellipses outlined and filled, an arc, Bézier curves, a pie and the segments of a ring.
void drawCurves(const GalleryCanvas& c)
{
    IRenderer3* r = c.renderer;
    pen(r, kInk, 2);
    r->ellipse(14, 14, 94, 64, false);
    fill(r, kBlue, 200);
    r->ellipse(104, 14, 154, 64, true);
    pen(r, kRed, 3);
    // The first four numbers are the box; the last two pairs are points on it, the middle of its
    // right edge (94, 113) and of its top edge (54, 78).
    r->arc(14, 78, 94, 148, 94, 113, 54, 78);
    r->setProperty(KEL_PROPERTY_LINE_SMOOTHING, 1);
    pen(r, kPurple, 2);
    r->bezier(104, 140, 124, 70, 144, 180, 160, 84);
    pen(r, kGreen, 2);
    r->bezier(14, 200, 60, 150, 110, 230, 158, 170);
    r->setProperty(KEL_PROPERTY_LINE_SMOOTHING, 0);

    // The shares add up to 1, so the sweeps close the full circle; the first is 0.4 of it, or 144
    // degrees.
    const float shares[4] = {0.4f, 0.25f, 0.2f, 0.15f};
    const Colour colours[4] = {kBlue, kOrange, kGreen, kPurple};
    float start = kPi / 2;
    for (int i = 0; i < 4; ++i) {
        const float sweep = shares[i] * 2 * kPi;
        fill(r, colours[i]);
        pen(r, {255, 255, 255, 255}, 2);
        r->pie(186, 14, 296, 104, start, sweep, true, true);
        // Takes the colours in reverse, so each ring segment differs from the pie slice of the
        // same angles: blue goes with purple, orange with green.
        fill(r, colours[3 - i]);
        // Both boxes are centred on (241, 165), with sides of 46 and 90, which makes the ring 22
        // pixels thick all round.
        r->ringSegment(218, 142, 264, 188, 196, 120, 286, 210, start, sweep, true, true);
        // Advances only after both shapes are drawn, so slice and segment share their angles.
        start += sweep;
    }
}

} // namespace

// The first argument is also the page's name, so this one is written as pens.png.
KELHOST_GALLERY_PAGE(pens, 10, drawPens);
KELHOST_GALLERY_PAGE(rectangles, 20, drawRectangles);
KELHOST_GALLERY_PAGE(gradients, 30, drawGradients);
KELHOST_GALLERY_PAGE(polygons, 40, drawPolygons);
KELHOST_GALLERY_PAGE(curves, 50, drawCurves);
