// Frame times of typical chart drawings, each drawn several ways in one run: through the
// renderer (the faster calls it takes by default), through the renderer's designed GL call
// sequence, through the designed calls issued directly (immediate mode, and where it applies
// vertex arrays), and through cairo on an image surface without and with antialiasing.
//
// A frame is clear, draw, present and read back. Every round runs each way of a case once, in a
// shuffled order; the table gives the median of the rounds, the spread between the quartiles,
// and the speed-up over the designed calls. For the renderer's default the pixels differing from
// the designed calls' picture are counted (0 where the faster calls keep the picture).
#include "BenchRounds.h"
#include "CoreRenderer.h"
#include "KelGeometry.h"

#include <GL/gl.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Collects cases, each a drawing with several named ways to produce it, then times and prints them
// one after another. Each way is a callable around either CoreRenderer, whose flag chooses between
// the default and the designed calls, or CairoTarget; addRenderer, addRaw and addCairo build these
// so that a case supplies only its drawing. All cases share one renderer and one cairo context, so
// a drawing must set the state it needs and put back switches that others rely on. Data local to a
// case is captured by value or shared pointer, because the timing starts after all cases are
// built.
const int kWidth = 1200;
const int kHeight = 600;
const int kRounds = 11;

// A noisy series across the window.
std::vector<POINT> series(int count, int seed, int top, int height)
{
    std::vector<POINT> points(count);
    // The generator below is a xorshift, which would stay at zero for ever if it began there; the
    // seeds used here give nonzero states. The same seed repeats the same series.
    unsigned state = 2463534242u + seed * 977u;
    double y = top + height / 2.0;
    for (int i = 0; i < count; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The remainder is 0 to 8, so a step moves y by -2 to +2 pixels in halves. The next line
        // keeps the walk within the band from top to top + height - 1.
        y += (static_cast<int>(state % 9) - 4) * 0.5;
        y = std::min<double>(std::max<double>(y, top), top + height - 1);
        // Spreads the points evenly from column 0 to 1199. The product is formed in long long, as
        // it reaches 1,198,998,801 for a million points and would pass the int range for two
        // million. The inner max avoids a division by zero for a single point.
        points[i] = POINT{static_cast<LONG>(static_cast<long long>(i) * (kWidth - 1) / std::max(count - 1, 1)),
                          static_cast<LONG>(y)};
    }
    return points;
}

// Owns the surface and its context, and destroys both. A copy would destroy them a second time, so
// the ways hold it by reference. The copy buffer is allocated once, to keep allocation out of the
// timed frames.
class CairoTarget {
public:
    CairoTarget()
        : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight)), m_cr(cairo_create(m_surface)),
          m_copy(static_cast<size_t>(kWidth) * kHeight * 4)
    {
    }
    ~CairoTarget()
    {
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
    }
    // Clear, draw, and read the pixels back out of the surface.
    void frame(bool antialias, const std::function<void(cairo_t*)>& draw)
    {
        // SOURCE replaces the old pixels with opaque black whatever they held, and OVER is then
        // restored for the drawing. Other context state, such as line width and fill rule, carries
        // over from one frame to the next.
        cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(m_cr, 0, 0, 0, 1);
        cairo_paint(m_cr);
        cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
        cairo_set_antialias(m_cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        draw(m_cr);
        // Cairo may hold back drawing, so the surface has to be flushed before its memory is read
        // directly.
        cairo_surface_flush(m_surface);
        // One block copy is enough because a row of 1200 pixels of 4 bytes needs no padding. It
        // stands for the read back that the renderer's frames include.
        std::memcpy(m_copy.data(), cairo_image_surface_get_data(m_surface), m_copy.size());
    }

private:
    // Members are initialised in the order of their declaration, and the context is created from
    // the surface, so the surface must come first.
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
    std::vector<unsigned char> m_copy;
};

// Lines at pixel centres, as the GL pens cover them.
void cairoPolyline(cairo_t* cr, const std::vector<POINT>& points, double width)
{
    cairo_set_line_width(cr, width);
    // Needs at least one point. A line of width 1 along y = 10.5 covers exactly pixel row 10; at y
    // = 10 it would straddle two rows.
    cairo_move_to(cr, points[0].x + 0.5, points[0].y + 0.5);
    for (size_t i = 1; i < points.size(); ++i)
        cairo_line_to(cr, points[i].x + 0.5, points[i].y + 0.5);
    cairo_stroke(cr);
}

// run and times are what timeShuffledRounds works on. The name is more than a label: print finds
// the reference ways by comparing it, so renaming a way can drop it from the ratios.
struct Way {
    std::string name;
    std::function<void()> run;
    std::vector<double> times;
};

struct Case {
    std::string name;
    std::vector<Way> ways;
    long differing = -1; // pixels of the renderer's default that differ from the designed calls
};

// Interpolates between the two nearest sorted values. With 11 times, q = 0.25 gives position 2.5,
// the mean of the third and fourth, and q = 0.5 gives the sixth exactly. It needs at least one
// value, since size() - 1 wraps round on an empty vector.
double quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    const double at = q * double(v.size() - 1);
    const size_t i = size_t(at);
    const double f = at - double(i);
    return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
}

void print(const Case& c)
{
    // Stays 0 for a case without designed calls, such as the empty frame, and the ratio column is
    // then left blank.
    double designed = 0;
    for (const Way& w : c.ways)
        if (w.name == "designed calls")
            designed = quantile(w.times, 0.5);
    printf("\n%s", c.name.c_str());
    if (c.differing >= 0)
        printf(" (default differs from designed in %ld pixels)", c.differing);
    printf("\n\n| %-22s | %9s | %17s | %11s |\n", "way", "median ms", "quartiles ms", "vs designed");
    printf("|------------------------|-----------|-------------------|-------------|\n");
    for (const Way& w : c.ways) {
        const double m = quantile(w.times, 0.5);
        char ratio[32] = "";
        // The designed time is divided by this way's time, so here a larger figure is better:
        // 2.00x means half the time. The summary below the table divides the other way round.
        if (designed > 0)
            snprintf(ratio, sizeof ratio, "%.2fx", designed / m);
        printf("| %-22s | %9.2f | %7.2f - %7.2f | %11s |\n", w.name.c_str(), m, quantile(w.times, 0.25),
               quantile(w.times, 0.75), ratio);
    }
    // The renderer's time against cairo's without antialiasing and against the fastest GL way
    // to the same picture (the designed calls, or their vertices issued directly).
    double renderer = 0, cairo = 0, best = 0;
    std::string bestName;
    // Picks three figures by name. Names that begin with cairo, which rfind at position 0 tests,
    // and the empty frame are kept out of the fastest GL way, as neither draws the picture through
    // OpenGL. The renderer's default is taken by the first branch and so never competes with
    // itself.
    for (const Way& w : c.ways) {
        const double m = quantile(w.times, 0.5);
        if (w.name == "renderer")
            renderer = m;
        else if (w.name == "cairo, no AA" || w.name == "cairo")
            cairo = m;
        else if (w.name.rfind("cairo", 0) != 0 && w.name != "empty frame" && (best == 0 || m < best))
            best = m, bestName = w.name;
    }
    if (renderer > 0 && cairo > 0)
        printf("\nrenderer: %.2fx the time of cairo (no AA)", renderer / cairo);
    if (renderer > 0 && best > 0)
        printf(", %.2fx the time of the fastest GL way to the same picture (%s)", renderer / best, bestName.c_str());
    printf("\n");
}

// Draws once with the designed calls and once with the default, and counts the positions where the
// two pictures differ. This happens while the case is built, outside the timed rounds.
long differingPixels(CoreRenderer& core, const std::function<void(CRendererOgl*)>& draw)
{
    const std::vector<Rgba> a = core.frame(true, draw);
    const std::vector<Rgba> b = core.frame(false, draw);
    long n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] != b[i] ? 1 : 0;
    return n;
}

// The renderer's two ways and the designed immediate calls issued directly.
void addRenderer(Case& c, CoreRenderer& core, const std::function<void(CRendererOgl*)>& draw)
{
    // The drawing is captured by value because the parameter ends with this call, whereas the way
    // runs later. The renderer is captured by reference and has to outlive the cases.
    c.ways.push_back({"renderer", [&core, draw] { core.timedFrame(false, draw); }, {}});
    c.ways.push_back({"designed calls", [&core, draw] { core.timedFrame(true, draw); }, {}});
    c.differing = differingPixels(core, draw);
}

void addRaw(Case& c, CoreRenderer& core, const char* name, const std::function<void()>& draw)
{
    // Running the raw calls inside timedFrame gives them the same frame costs as the renderer's
    // own ways. The renderer passed in is ignored, since the drawing speaks to OpenGL directly.
    c.ways.push_back({name, [&core, draw] { core.timedFrame(true, [&](CRendererOgl*) { draw(); }); }, {}});
}

// The name of the first way is one that print looks for when it compares with cairo, so it must
// stay the same in both places.
void addCairo(Case& c, CairoTarget& cairo, const std::function<void(cairo_t*)>& draw, bool withAntialiasing = true)
{
    c.ways.push_back({"cairo, no AA", [&cairo, draw] { cairo.frame(false, draw); }, {}});
    if (withAntialiasing)
        c.ways.push_back({"cairo, AA", [&cairo, draw] { cairo.frame(true, draw); }, {}});
}

void immediateStrip(const std::vector<POINT>& points)
{
    glBegin(GL_LINE_STRIP);
    for (const POINT& p : points)
        glVertex2i(p.x, p.y);
    glEnd();
}

void arrayStrip(const std::vector<POINT>& points)
{
    // The points are read in place as pairs of GL_INT without gaps, so POINT must be exactly two
    // 32-bit integers, x first. The vertex array client state has to be enabled already, because
    // this function does not turn it on.
    glVertexPointer(2, GL_INT, 0, points.data());
    glDrawArrays(GL_LINE_STRIP, 0, GLsizei(points.size()));
}

// The even-odd fill through one stencil bit by a fan from the first point, as the renderer
// filled concave polygons before: the figure its present fill is measured against.
void stencilFan(const std::vector<POINT>& points)
{
    // The bounding box starts from the first point, so the polygon must not be empty. cover draws
    // it one pixel larger on each side, to include pixels on the border.
    LONG left = points[0].x, right = left, top = points[0].y, bottom = top;
    for (const POINT& p : points) {
        left = std::min(left, p.x), right = std::max(right, p.x);
        top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
    auto cover = [&] { glRectd(left - 1.0, top - 1.0, right + 1.0, bottom + 1.0); };
    // Saves the colour mask, the stencil settings and the enable flags changed below, so one pop
    // restores them all. The fill colour is not set here and must be current already.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_ENABLE_BIT);
    glEnable(GL_STENCIL_TEST);
    // Limits all stencil writes to one bit, which leaves the other bits to whoever uses them.
    glStencilMask(0x80);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_ALWAYS, 0, 0x80);
    // The first cover only writes zeros into the bit over the box, with colour writes off.
    // Anything left there earlier would otherwise invert the result of the fan.
    glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    cover();
    // Each fan triangle flips the bit of the pixels it covers, so an odd number of triangles
    // leaves it set. A pixel under three goes 1, 0, 1 and lies inside; one under two returns to 0
    // and lies outside. This handles concave outlines without cutting them into triangles first.
    glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
    glBegin(GL_TRIANGLE_FAN);
    for (const POINT& p : points)
        glVertex2i(p.x, p.y);
    glEnd();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The second cover paints only where the bit is set. The flip is still the active operation,
    // so each painted pixel clears its bit again as it is drawn.
    glStencilFunc(GL_NOTEQUAL, 0, 0x80);
    cover();
    glPopAttrib();
}

} // namespace

int main(int argc, char** argv)
{
    // An optional argument runs only the cases whose name contains it.
    const std::string only = argc > 1 ? argv[1] : "";
    CoreRenderer core(kWidth, kHeight);
    if (!core.ready()) {
        fprintf(stderr, "no renderer\n");
        return 1;
    }
    CairoTarget cairo;
    // All cases are built before the first is timed, even those that the argument later leaves
    // out, so their pictures are still drawn for the difference counts.
    std::vector<Case> cases;

    {
        // What every frame costs before it draws anything.
        Case c{"empty frame: clear, present, read back", {}, -1};
        c.ways.push_back({"renderer", [&core] { core.timedFrame(false, [](CRendererOgl*) {}); }, {}});
        c.ways.push_back({"cairo", [&cairo] { cairo.frame(false, [](cairo_t*) {}); }, {}});
        cases.push_back(std::move(c));
    }
    // The two long series live until the end of main, so the cases can capture them by reference
    // instead of copying a million points into each way.
    const std::vector<POINT> million = series(1000000, 1, 0, kHeight);
    const std::vector<POINT> hundredK = series(100000, 2, 0, kHeight);
    for (int width : {1, 3}) {
        Case c{"polyLine, 1,000,000 points, " + std::to_string(width) + " px pen", {}, -1};
        // The width is a loop variable and is captured by value, or each case would refer to a
        // variable that is gone when it runs.
        addRenderer(c, core, [&million, width](CRendererOgl* r) {
            r->setPen(255, 255, 255, 255, BYTE(width), 0);
            r->polyLine(million.data(), int(million.size()));
        });
        addRaw(c, core, "immediate calls", [&million, width] {
            glLineWidth(float(width));
            glColor4f(1, 1, 1, 1);
            immediateStrip(million);
        });
        addRaw(c, core, "vertex arrays", [&million, width] {
            glLineWidth(float(width));
            glColor4f(1, 1, 1, 1);
            arrayStrip(million);
        });
        addCairo(c, cairo, [&million, width](cairo_t* cr) {
            cairo_set_source_rgba(cr, 1, 1, 1, 1);
            cairoPolyline(cr, million, width);
        });
        cases.push_back(std::move(c));
    }
    {
        Case c{"polyLine, 100,000 points", {}, -1};
        addRenderer(c, core, [&hundredK](CRendererOgl* r) {
            r->setColor(255, 255, 255, 255);
            r->polyLine(hundredK.data(), int(hundredK.size()));
        });
        addRaw(c, core, "immediate calls", [&hundredK] {
            glColor4f(1, 1, 1, 1);
            immediateStrip(hundredK);
        });
        addRaw(c, core, "vertex arrays", [&hundredK] {
            glColor4f(1, 1, 1, 1);
            arrayStrip(hundredK);
        });
        addCairo(c, cairo, [&hundredK](cairo_t* cr) {
            cairo_set_source_rgba(cr, 1, 1, 1, 1);
            cairoPolyline(cr, hundredK, 1);
        });
        cases.push_back(std::move(c));
    }
    {
        // An XY curve (a Lissajous figure over the window): x runs back and forth, consecutive
        // points lie a few pixels apart, and few of them share a pixel column with the next.
        std::vector<POINT> xy(20000);
        for (size_t i = 0; i < xy.size(); ++i) {
            // The parameter covers six full turns, and the figure closes after one, so it is
            // traced six times. The amplitudes keep it inside the window: x stays between 40 and
            // 1160, y between 20 and 580. The first point is (818, 300).
            const double t = 6 * 6.283185307179586 * double(i) / double(xy.size());
            xy[i] = {LONG(std::lround(600 + 560 * std::sin(3 * t + 0.4))), LONG(std::lround(300 + 280 * std::sin(4 * t)))};
        }
        // The reduced points are not drawn. Only their number goes into the case's name, to show
        // how little the column cut removes from such a curve.
        std::vector<POINT> cut;
        kelgeom::reduceColumns(xy.data(), int(xy.size()), cut);
        Case c{"polyLine, XY curve of 20,000 points (" + std::to_string(cut.size()) + " after the column cut)", {}, -1};
        // The curve is local to this block, so each drawing keeps its own copy for the later
        // rounds.
        addRenderer(c, core, [xy](CRendererOgl* r) {
            r->setColor(255, 255, 255, 255);
            r->polyLine(xy.data(), int(xy.size()));
        });
        addRaw(c, core, "immediate calls", [xy] {
            glColor4f(1, 1, 1, 1);
            immediateStrip(xy);
        });
        addRaw(c, core, "vertex arrays", [xy] {
            glColor4f(1, 1, 1, 1);
            arrayStrip(xy);
        });
        addCairo(c, cairo, [xy](cairo_t* cr) {
            cairo_set_source_rgba(cr, 1, 1, 1, 1);
            cairoPolyline(cr, xy, 1);
        });
        cases.push_back(std::move(c));
    }
    {
        // The same series through the line batch, at pixel centres.
        Case c{"moveTo/lineTo strip, 1,000,000 points", {}, -1};
        // The raw ways send these vertices as they are, so the half pixel shift is added once here
        // and not within the timed calls. The floats alternate x and y, which is why the count is
        // halved for glDrawArrays.
        std::vector<float> shifted;
        for (const POINT& p : million) {
            shifted.push_back(float(p.x) + 0.5f);
            shifted.push_back(float(p.y) + 0.5f);
        }
        addRenderer(c, core, [&million](CRendererOgl* r) {
            r->setColor(255, 255, 255, 255);
            r->moveTo(float(million[0].x), float(million[0].y), RAL_LINE_STRIP);
            for (size_t i = 1; i < million.size(); ++i)
                r->lineTo(float(million[i].x), float(million[i].y), false);
            r->finalizeLineTos();
        });
        addRaw(c, core, "immediate calls", [shifted] {
            glColor4f(1, 1, 1, 1);
            glBegin(GL_LINE_STRIP);
            for (size_t i = 0; i < shifted.size(); i += 2)
                glVertex3f(shifted[i], shifted[i + 1], 0.0f);
            glEnd();
        });
        addRaw(c, core, "vertex arrays", [shifted] {
            glColor4f(1, 1, 1, 1);
            glVertexPointer(2, GL_FLOAT, 0, shifted.data());
            glDrawArrays(GL_LINE_STRIP, 0, GLsizei(shifted.size() / 2));
        });
        addCairo(c, cairo, [&million](cairo_t* cr) {
            cairo_set_source_rgba(cr, 1, 1, 1, 1);
            cairoPolyline(cr, million, 1);
        });
        cases.push_back(std::move(c));
    }
    {
        Case c{"polyLine, 1,000,000 points, smoothed", {}, -1};
        addRenderer(c, core, [&million](CRendererOgl* r) {
            // The property is set back to 0 after the drawing because all cases use the same
            // renderer, and later frames would otherwise inherit it.
            r->setProperty(0, 1);
            r->setColor(255, 255, 255, 255);
            r->polyLine(million.data(), int(million.size()));
            r->setProperty(0, 0);
        });
        addCairo(c, cairo, [&million](cairo_t* cr) {
            cairo_set_source_rgba(cr, 1, 1, 1, 1);
            cairoPolyline(cr, million, 1);
        });
        cases.push_back(std::move(c));
    }
    {
        Case c{"gradientPolyLine, 1,000,000 points", {}, -1};
        // The base line runs at y = 590 across the whole width. Cairo's path closes along the same
        // height, and its two colour stops repeat top and bottom over the full 600 pixels.
        const int base[4] = {0, kHeight - 10, kWidth - 1, kHeight - 10};
        const BYTE top[4] = {255, 200, 0, 255}, bottom[4] = {0, 60, 255, 255};
        addRenderer(c, core, [&million, base, top, bottom](CRendererOgl* r) {
            r->gradientPolyLine(million.data(), int(million.size()), base, 0, kHeight, top, bottom);
        });
        addCairo(c, cairo, [&million](cairo_t* cr) {
            cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, kHeight);
            cairo_pattern_add_color_stop_rgb(gradient, 0, 1, 200 / 255.0, 0);
            cairo_pattern_add_color_stop_rgb(gradient, 1, 0, 60 / 255.0, 1);
            cairo_move_to(cr, million[0].x, kHeight - 10);
            for (const POINT& p : million)
                cairo_line_to(cr, p.x, p.y);
            cairo_line_to(cr, million.back().x, kHeight - 10);
            cairo_close_path(cr);
            cairo_set_source(cr, gradient);
            cairo_fill(cr);
            // The context holds its own reference while the pattern is its source, so this gives
            // up only the one from the creation.
            cairo_pattern_destroy(gradient);
        });
        cases.push_back(std::move(c));
    }
    std::vector<std::array<float, 4>> bars;
    for (int i = 0; i < 10000; ++i) {
        // The remainders keep each bar inside the window: x is below 1160 with a width of 30, y
        // below 480 with a height of 20 to 119. Bar 200 has x = 1400 % 1160 = 240 and y = 2600 %
        // 480 = 200, so it spans (240, 200) to (270, 220).
        const float x = float((i * 7) % (kWidth - 40));
        const float y = float((i * 13) % (kHeight - 120));
        bars.push_back({x, y, x + 30, y + 20 + float(i % 100)});
    }
    {
        Case c{"10,000 rounded bars (radius 4), fill and outline", {}, -1};
        addRenderer(c, core, [&bars](CRendererOgl* r) {
            r->setColor(255, 255, 255, 255);
            r->setFillColor(0, 128, 255, 255);
            for (const auto& b : bars)
                r->rectangle(b[0], b[1], b[2], b[3], true, 4.0f);
        });
        // The renderer's vertices of each bar (inset by half the pen), issued directly.
        auto fans = std::make_shared<std::vector<std::vector<kelgeom::PointF>>>();
        auto loops = std::make_shared<std::vector<std::vector<kelgeom::PointF>>>();
        for (const auto& b : bars) {
            const float x = b[0] + 0.5f, y = b[1] + 0.5f, x2 = b[2] - 0.5f, y2 = b[3] - 0.5f;
            const float radius = kelgeom::roundedCornerRadius(x2 - x, y2 - y, 4.0f);
            // The empty vectors are added first because the two calls below write into back().
            // Fans and loops thus share their index, one entry a bar.
            fans->emplace_back();
            loops->emplace_back();
            kelgeom::roundedRectangleFan(x, y, x2, y2, radius, fans->back());
            kelgeom::roundedRectangleLoop(x, y, x2, y2, radius, loops->back());
        }
        addRaw(c, core, "immediate calls", [fans, loops] {
            // Fill and outline alternate bar by bar. The bars overlap, and drawing all fills
            // before all outlines would let outlines show through bars that should cover them.
            for (size_t i = 0; i < fans->size(); ++i) {
                glColor4f(0, 128 / 255.0f, 1, 1);
                glBegin(GL_TRIANGLE_FAN);
                for (const kelgeom::PointF& p : (*fans)[i])
                    glVertex2f(p.x, p.y);
                glEnd();
                glColor4f(1, 1, 1, 1);
                glBegin(GL_LINE_LOOP);
                for (const kelgeom::PointF& p : (*loops)[i])
                    glVertex2f(p.x, p.y);
                glEnd();
            }
        });
        addRaw(c, core, "vertex arrays", [fans, loops] {
            for (size_t i = 0; i < fans->size(); ++i) {
                glColor4f(0, 128 / 255.0f, 1, 1);
                glVertexPointer(2, GL_FLOAT, 0, (*fans)[i].data());
                glDrawArrays(GL_TRIANGLE_FAN, 0, GLsizei((*fans)[i].size()));
                glColor4f(1, 1, 1, 1);
                glVertexPointer(2, GL_FLOAT, 0, (*loops)[i].data());
                glDrawArrays(GL_LINE_LOOP, 0, GLsizei((*loops)[i].size()));
            }
        });
        addCairo(c, cairo, [&bars](cairo_t* cr) {
            cairo_set_line_width(cr, 1);
            for (const auto& b : bars) {
                const double x = b[0] + 0.5, y = b[1] + 0.5, x2 = b[2] - 0.5, y2 = b[3] - 0.5, rad = 4;
                // Starts each bar as a path of its own. The four arcs follow clockwise on the
                // screen from the top right corner, and cairo adds the straight sides between
                // them.
                cairo_new_sub_path(cr);
                cairo_arc(cr, x2 - rad, y + rad, rad, -M_PI / 2, 0);
                cairo_arc(cr, x2 - rad, y2 - rad, rad, 0, M_PI / 2);
                cairo_arc(cr, x + rad, y2 - rad, rad, M_PI / 2, M_PI);
                cairo_arc(cr, x + rad, y + rad, rad, M_PI, 3 * M_PI / 2);
                cairo_close_path(cr);
                cairo_set_source_rgba(cr, 0, 0.5, 1, 1);
                // Keeps the path after filling, so the stroke can use it again without building
                // the arcs twice.
                cairo_fill_preserve(cr);
                cairo_set_source_rgba(cr, 1, 1, 1, 1);
                cairo_stroke(cr);
            }
        });
        cases.push_back(std::move(c));
    }
    {
        Case c{"10,000 rectangles, fill and outline", {}, -1};
        addRenderer(c, core, [&bars](CRendererOgl* r) {
            r->setColor(255, 255, 255, 255);
            r->setFillColor(0, 128, 255, 255);
            for (const auto& b : bars)
                r->rectangle(b[0], b[1], b[2], b[3], true, 0.0f);
        });
        addCairo(c, cairo, [&bars](cairo_t* cr) {
            cairo_set_line_width(cr, 1);
            for (const auto& b : bars) {
                cairo_rectangle(cr, b[0], b[1], b[2] - b[0], b[3] - b[1]);
                cairo_set_source_rgba(cr, 0, 0.5, 1, 1);
                cairo_fill(cr);
                // Half a pixel inwards on each side puts the outline of width 1 on the rectangle's
                // outermost pixels. A bar from 240 to 270 is stroked from 240.5 to 269.5, while
                // its fill covers the full 30.
                cairo_rectangle(cr, b[0] + 0.5, b[1] + 0.5, b[2] - b[0] - 1, b[3] - b[1] - 1);
                cairo_set_source_rgba(cr, 1, 1, 1, 1);
                cairo_stroke(cr);
            }
        });
        cases.push_back(std::move(c));
    }
    {
        // A concave area chart of 10,000 vertices, closed along the bottom.
        std::vector<POINT> area = series(10000, 5, 0, kHeight - 20);
        area.push_back({kWidth - 1, kHeight - 1});
        area.push_back({0, kHeight - 1});
        Case c{"tessellatedPolygon, 10,000-vertex concave, not cached", {}, -1};
        auto fill = [area](CRendererOgl* r) {
            r->setFillColor(0, 200, 120, 255);
            // The id is a new local variable in each call, so nothing can be reused from the frame
            // before. The cached case below differs in keeping its id between calls.
            int id = -1;
            r->tessellatedPolygon(area.data(), int(area.size()), &id);
        };
        addRenderer(c, core, fill);
        // The renderer's fill before it filled by spans: a fan through one stencil bit.
        c.ways.push_back({"stencil fill", [&core, fill] {
                              // Span fills are switched off for this one drawing and on again at
                              // once, since the next way in the shuffled order uses the same
                              // renderer.
                              core.timedFrame(false, [&](CRendererOgl* r) {
                                  r->setSpanFills(false);
                                  fill(r);
                                  r->setSpanFills(true);
                              });
                          }, {}});
        // What the frame costs around the fill, in the same rounds.
        c.ways.push_back({"empty frame", [&core] { core.timedFrame(false, [](CRendererOgl*) {}); }, {}});
        addRaw(c, core, "stencil fan (before)", [area] {
            glColor4f(0, 200 / 255.0f, 120 / 255.0f, 1);
            stencilFan(area);
        });
        auto evenOdd = [area](cairo_t* cr) {
            // The even-odd rule matches the parity that stencilFan counts, so both would treat
            // overlapping parts alike.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_move_to(cr, area[0].x, area[0].y);
            for (const POINT& p : area)
                cairo_line_to(cr, p.x, p.y);
            cairo_close_path(cr);
            cairo_set_source_rgba(cr, 0, 200 / 255.0, 120 / 255.0, 1);
            cairo_fill(cr);
        };
        addCairo(c, cairo, evenOdd);
        cases.push_back(std::move(c));

        // The same kept in a display list, built in the first frame of each way and replayed.
        Case cached{"tessellatedPolygon, 10,000-vertex concave, cached list", {}, -1};
        // The id sits behind a shared pointer, so copies of the callable held by std::function
        // refer to the same one and find the list again in the next frame.
        auto replay = [area](std::shared_ptr<int> id) {
            return [area, id](CRendererOgl* r) {
                r->setFillColor(0, 200, 120, 255);
                r->tessellatedPolygon(area.data(), int(area.size()), id.get());
            };
        };
        // Each way keeps a list of its own.
        auto fast = replay(std::make_shared<int>(0)), designed = replay(std::make_shared<int>(0));
        cached.ways.push_back({"renderer", [&core, fast] { core.timedFrame(false, fast); }, {}});
        cached.ways.push_back({"designed calls", [&core, designed] { core.timedFrame(true, designed); }, {}});
        {
            // These two frames are the first to draw with either id, which puts that first use
            // before the timed rounds. The ways are added by hand because addRenderer would give
            // both modes the same drawing, and so the same id.
            const std::vector<Rgba> a = core.frame(true, designed), b = core.frame(false, fast);
            // The count starts at -1, which means not compared, and must be zeroed before
            // differences are added.
            cached.differing = 0;
            for (size_t i = 0; i < a.size() && i < b.size(); ++i)
                cached.differing += a[i] != b[i] ? 1 : 0;
        }
        auto fanList = std::make_shared<GLuint>(0);
        cached.ways.push_back({"empty frame", [&core] { core.timedFrame(false, [](CRendererOgl*) {}); }, {}});
        addRaw(cached, core, "stencil fan (before)", [area, fanList] {
            // The list is made on first use, when a frame is already running. That first use is
            // the warm-up run, so the recorded times contain only the replay.
            if (*fanList == 0) {
                *fanList = glGenLists(1);
                glNewList(*fanList, GL_COMPILE);
                glColor4f(0, 200 / 255.0f, 120 / 255.0f, 1);
                stencilFan(area);
                glEndList();
            }
            glCallList(*fanList);
        });
        addCairo(cached, cairo, evenOdd);
        cases.push_back(std::move(cached));
    }
    {
        Case c{"1,000 pies and 1,000 ring segments (smoothed outlines)", {}, -1};
        addRenderer(c, core, [](CRendererOgl* r) {
            r->setColor(255, 255, 255, 255);
            r->setFillColor(200, 80, 0, 255);
            for (int i = 0; i < 1000; ++i) {
                // The remainders place each 50 pixel box wholly inside the window: x stays below
                // 1140 and y below 540.
                const float x = float((i * 37) % (kWidth - 60)), y = float((i * 53) % (kHeight - 60));
                r->pie(x, y, x + 50, y + 50, 0.3f, 4.0f, true, true);
                r->ringSegment(x + 15, y + 15, x + 35, y + 35, x, y, x + 50, y + 50, 1.0f, 3.5f, true, true);
            }
        });
        addCairo(c, cairo, [](cairo_t* cr) {
            cairo_set_line_width(cr, 1);
            for (int i = 0; i < 1000; ++i) {
                const double x = (i * 37) % (kWidth - 60) + 25, y = (i * 53) % (kHeight - 60) + 25;
                cairo_move_to(cr, x, y);
                // Cairo's angles grow clockwise on the screen, so the renderer's are negated and
                // run backwards. Its arguments are a start and a sweep: 0.3 and 4.0 become -0.3 to
                // -4.3. Centre and radius 25 come from the 50 pixel box.
                cairo_arc_negative(cr, x, y, 25, -0.3, -4.3);
                cairo_close_path(cr);
                cairo_set_source_rgba(cr, 200 / 255.0, 80 / 255.0, 0, 1);
                cairo_fill_preserve(cr);
                cairo_set_source_rgba(cr, 1, 1, 1, 1);
                cairo_stroke(cr);
                cairo_new_sub_path(cr);
                // The ring is one closed path: along the inner circle of radius 10, out to the
                // outer one of radius 25, and back in the opposite direction. Start 1.0 and sweep
                // 3.5 give the ends -1.0 and -4.5.
                cairo_arc_negative(cr, x, y, 10, -1.0, -4.5);
                cairo_arc(cr, x, y, 25, -4.5, -1.0);
                cairo_close_path(cr);
                cairo_set_source_rgba(cr, 200 / 255.0, 80 / 255.0, 0, 1);
                cairo_fill_preserve(cr);
                cairo_set_source_rgba(cr, 1, 1, 1, 1);
                cairo_stroke(cr);
            }
        });
        cases.push_back(std::move(c));
    }
    {
        Case c{"2,000 Bezier curves of about 275 px", {}, -1};
        addRenderer(c, core, [](CRendererOgl* r) {
            r->setColor(255, 255, 255, 255);
            for (int i = 0; i < 2000; ++i) {
                const float x = float((i * 41) % (kWidth - 280)), y = float((i * 29) % (kHeight - 100));
                r->bezier(x, y, x + 80, y - 60, x + 190, y + 160, x + 270, y + 60);
            }
        });
        // The designed vertices of each curve, issued directly.
        auto strips = std::make_shared<std::vector<std::vector<kelgeom::PointF>>>();
        // Start points and offsets repeat those of the renderer's drawing, and the strips are
        // computed before the timing. The raw ways therefore show what submitting the vertices
        // costs, without the curve arithmetic.
        for (int i = 0; i < 2000; ++i) {
            const float x = float((i * 41) % (kWidth - 280)), y = float((i * 29) % (kHeight - 100));
            strips->emplace_back();
            kelgeom::bezierStrip(x, y, x + 80, y - 60, x + 190, y + 160, x + 270, y + 60, strips->back());
        }
        addRaw(c, core, "immediate calls", [strips] {
            glColor4f(1, 1, 1, 1);
            for (const auto& s : *strips) {
                // Each curve needs a strip of its own, since one common strip would join the end
                // of a curve to the start of the next.
                glBegin(GL_LINE_STRIP);
                for (const kelgeom::PointF& p : s)
                    glVertex2f(p.x, p.y);
                glEnd();
            }
        });
        addRaw(c, core, "vertex arrays", [strips] {
            glColor4f(1, 1, 1, 1);
            for (const auto& s : *strips) {
                glVertexPointer(2, GL_FLOAT, 0, s.data());
                glDrawArrays(GL_LINE_STRIP, 0, GLsizei(s.size()));
            }
        });
        addCairo(c, cairo, [](cairo_t* cr) {
            cairo_set_line_width(cr, 1);
            cairo_set_source_rgba(cr, 1, 1, 1, 1);
            for (int i = 0; i < 2000; ++i) {
                const double x = (i * 41) % (kWidth - 280) + 0.5, y = (i * 29) % (kHeight - 100) + 0.5;
                cairo_move_to(cr, x, y);
                cairo_curve_to(cr, x + 80, y - 60, x + 190, y + 160, x + 270, y + 60);
                cairo_stroke(cr);
            }
        });
        cases.push_back(std::move(c));
    }

    printf("Frame %dx%d: clear, draw, present, read back; %d rounds, ways shuffled in each\n", kWidth, kHeight,
           kRounds);
    // The case is taken by reference because the rounds append their times to its ways, which
    // print then reads.
    for (Case& c : cases) {
        if (c.name.find(only) == std::string::npos)
            continue;
        // Each case is shuffled on its own, so drift is shared among the ways of one drawing, and
        // times of different cases may come from different conditions. The factor 1e3 gives the
        // milliseconds that the table's headings state.
        timeShuffledRounds(c.ways, kRounds, 17u, 1e3);
        print(c);
        // Shows each table as soon as it is complete, even when the output goes to a pipe or file
        // and would otherwise be held back.
        fflush(stdout);
    }
    return 0;
}
