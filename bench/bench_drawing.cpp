// Frame times of typical chart drawings, each rendered three ways in one run: through the
// module's interface, through the same OpenGL calls issued directly in the same context (the
// limit on this driver), and through cairo on an image surface. A frame is clear, draw, present
// and read back; the table shows the median of several frames and the ratios to raw OpenGL.
#include "FrameFixture.h"

#include <GL/gl.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

const int kWidth = 1024;
const int kHeight = 768;
const int kRuns = 5;

double medianMs(const std::function<void()>& frame)
{
    frame(); // warm-up: first-use allocations of the driver and the surface
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A noisy series across the window.
std::vector<POINT> series(int count, int seed, int top, int height)
{
    std::vector<POINT> points(count);
    unsigned state = 2463534242u + seed * 977u;
    double y = top + height / 2.0;
    for (int i = 0; i < count; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        y += (static_cast<int>(state % 9) - 4) * 0.5;
        y = std::min<double>(std::max<double>(y, top), top + height - 1);
        points[i] = POINT{static_cast<LONG>(static_cast<long long>(i) * (kWidth - 1) / std::max(count - 1, 1)),
                          static_cast<LONG>(y)};
    }
    return points;
}

struct Bar {
    float x, y, x2, y2;
};

// The rounded rectangle's fan and loop as the module builds them, issued directly.
void rawRoundedRectangle(const Bar& b, float penWidth, float radius, const float fill[4], const float pen[4])
{
    const float h = penWidth * 0.5f;
    const float x = b.x + h, y = b.y + h, x2 = b.x2 - h, y2 = b.y2 - h;
    float r = std::max(std::trunc(radius), 1.0f);
    const float w = x2 - x, ht = y2 - y;
    if (w < 2 * r || ht < 2 * r)
        r = (w < ht ? w : ht) * 0.5f;
    auto s = [r](float t) { return std::min(r, std::sqrt(r * r - t * t)); };
    auto br = [&](bool outline) {
        for (float t = r; outline ? t >= 0 : t > 0; t -= 1)
            glVertex2f(x2 - r + t, y2 - r + s(t));
    };
    auto bl = [&] {
        for (float t = 0; t >= -r; t -= 1)
            glVertex2f(x + r + t, y2 - r + s(t));
    };
    auto tl = [&] {
        for (float t = -r; t < 0; t += 1)
            glVertex2f(x + r + t, y + r - s(t));
    };
    auto tr = [&] {
        for (float t = 1; t <= r; t += 1)
            glVertex2f(x2 - r + t, y + r - s(t));
    };
    glColor4fv(fill);
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f(x + w * 0.5f, y + ht * 0.5f);
    br(false);
    bl();
    tl();
    tr();
    glVertex2f(x2, y2 - r);
    glEnd();
    glColor4fv(pen);
    glBegin(GL_LINE_LOOP);
    tl();
    tr();
    br(true);
    bl();
    glEnd();
}

struct Row {
    const char* name;
    double module, raw, cairo;
};

class CairoTarget {
public:
    CairoTarget() : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight)), m_cr(cairo_create(m_surface)), m_copy(static_cast<size_t>(kWidth) * kHeight * 4) {}
    ~CairoTarget()
    {
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
    }
    // Clear, draw, and read the pixels back out of the surface.
    void frame(cairo_antialias_t antialias, const std::function<void(cairo_t*)>& draw)
    {
        cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(m_cr, 0, 0, 0, 1);
        cairo_paint(m_cr);
        cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
        cairo_set_antialias(m_cr, antialias);
        draw(m_cr);
        cairo_surface_flush(m_surface);
        std::memcpy(m_copy.data(), cairo_image_surface_get_data(m_surface), m_copy.size());
    }

private:
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
    std::vector<unsigned char> m_copy;
};

void cairoPolyline(cairo_t* cr, const std::vector<POINT>& points)
{
    // Integer points on pixel edges, as OpenGL takes them; 1-pixel pen.
    cairo_move_to(cr, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i)
        cairo_line_to(cr, points[i].x, points[i].y);
    cairo_stroke(cr);
}

} // namespace

int main()
{
    FrameFixture fixture(kWidth, kHeight);
    if (!fixture.ready()) {
        fprintf(stderr, "no renderer\n");
        return 1;
    }
    IRenderer3* r = fixture.renderer();
    CairoTarget cairo;
    std::vector<Row> rows;

    const std::vector<POINT> million = series(1000000, 1, 0, kHeight);
    for (int smooth = 0; smooth < 2; ++smooth) {
        Row row{smooth ? "1M-point polyline, smoothing on" : "1M-point polyline, smoothing off", 0, 0, 0};
        r->setProperty(0, smooth);
        row.module = medianMs([&] {
            fixture.frame([&](IRenderer3* rr) {
                rr->setColor(255, 255, 255, 255);
                rr->polyLine(million.data(), static_cast<int>(million.size()));
            });
        });
        row.raw = medianMs([&] {
            fixture.frame([&](IRenderer3* rr) {
                rr->setColor(255, 255, 255, 255);
                if (smooth)
                    glEnable(GL_LINE_SMOOTH);
                glBegin(GL_LINE_STRIP);
                for (const POINT& p : million)
                    glVertex2i(p.x, p.y);
                glEnd();
                glGetError();
                if (smooth)
                    glDisable(GL_LINE_SMOOTH);
            });
        });
        row.cairo = medianMs([&] {
            cairo.frame(smooth ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE, [&](cairo_t* cr) {
                cairo_set_source_rgba(cr, 1, 1, 1, 1);
                cairo_set_line_width(cr, 1);
                cairoPolyline(cr, million);
            });
        });
        rows.push_back(row);
    }
    r->setProperty(0, 0);

    std::vector<std::vector<POINT>> many;
    for (int s = 0; s < 500; ++s)
        many.push_back(series(500, s + 2, (s % 50) * (kHeight / 50), kHeight / 50 * 4));
    {
        Row row{"500 series of 500 points", 0, 0, 0};
        row.module = medianMs([&] {
            fixture.frame([&](IRenderer3* rr) {
                rr->setColor(255, 255, 255, 255);
                for (const auto& s : many)
                    rr->polyLine(s.data(), static_cast<int>(s.size()));
            });
        });
        row.raw = medianMs([&] {
            fixture.frame([&](IRenderer3* rr) {
                rr->setColor(255, 255, 255, 255);
                for (const auto& s : many) {
                    glBegin(GL_LINE_STRIP);
                    for (const POINT& p : s)
                        glVertex2i(p.x, p.y);
                    glEnd();
                    glGetError();
                }
            });
        });
        row.cairo = medianMs([&] {
            cairo.frame(CAIRO_ANTIALIAS_NONE, [&](cairo_t* cr) {
                cairo_set_source_rgba(cr, 1, 1, 1, 1);
                cairo_set_line_width(cr, 1);
                for (const auto& s : many)
                    cairoPolyline(cr, s);
            });
        });
        rows.push_back(row);
    }

    std::vector<Bar> markers;
    for (const POINT& p : series(100000, 7, 0, kHeight))
        markers.push_back({float(p.x), float(p.y), float(p.x + 3), float(p.y + 3)});
    {
        Row row{"100,000 filled 3x3 rectangles", 0, 0, 0};
        const float fill[4] = {0, 1, 0, 1}, pen[4] = {1, 1, 1, 1};
        row.module = medianMs([&] {
            fixture.frame([&](IRenderer3* rr) {
                rr->setColor(255, 255, 255, 255);
                rr->setFillColor(0, 255, 0, 255);
                for (const Bar& m : markers)
                    rr->filledRectangle(m.x, m.y, m.x2, m.y2);
            });
        });
        row.raw = medianMs([&] {
            fixture.frame([&](IRenderer3* rr) {
                rr->setColor(255, 255, 255, 255);
                for (const Bar& m : markers) {
                    glColor4fv(fill);
                    glRectf(m.x, m.y, m.x2, m.y2);
                    glColor4fv(pen);
                }
            });
        });
        row.cairo = medianMs([&] {
            cairo.frame(CAIRO_ANTIALIAS_NONE, [&](cairo_t* cr) {
                cairo_set_source_rgba(cr, 0, 1, 0, 1);
                for (const Bar& m : markers)
                    cairo_rectangle(cr, m.x, m.y, 3, 3);
                cairo_fill(cr);
            });
        });
        rows.push_back(row);
    }

    std::vector<Bar> bars;
    for (int i = 0; i < 10000; ++i) {
        const float x = float((i * 7) % (kWidth - 40));
        const float y = float((i * 13) % (kHeight - 120));
        bars.push_back({x, y, x + 30, y + 20 + float(i % 100)});
    }
    {
        Row row{"10,000 rounded bars (radius 4)", 0, 0, 0};
        const float fill[4] = {0, 0.5f, 1, 1}, pen[4] = {1, 1, 1, 1};
        row.module = medianMs([&] {
            fixture.frame([&](IRenderer3* rr) {
                rr->setColor(255, 255, 255, 255);
                rr->setFillColor(0, 128, 255, 255);
                for (const Bar& b : bars)
                    rr->rectangle(b.x, b.y, b.x2, b.y2, true, 4.0f);
            });
        });
        row.raw = medianMs([&] {
            fixture.frame([&](IRenderer3* rr) {
                rr->setColor(255, 255, 255, 255);
                for (const Bar& b : bars)
                    rawRoundedRectangle(b, 1.0f, 4.0f, fill, pen);
            });
        });
        row.cairo = medianMs([&] {
            cairo.frame(CAIRO_ANTIALIAS_DEFAULT, [&](cairo_t* cr) {
                cairo_set_line_width(cr, 1);
                for (const Bar& b : bars) {
                    const double x = b.x + 0.5, y = b.y + 0.5, x2 = b.x2 - 0.5, y2 = b.y2 - 0.5, rad = 4;
                    cairo_new_sub_path(cr);
                    cairo_arc(cr, x2 - rad, y + rad, rad, -M_PI / 2, 0);
                    cairo_arc(cr, x2 - rad, y2 - rad, rad, 0, M_PI / 2);
                    cairo_arc(cr, x + rad, y2 - rad, rad, M_PI / 2, M_PI);
                    cairo_arc(cr, x + rad, y + rad, rad, M_PI, 3 * M_PI / 2);
                    cairo_close_path(cr);
                    cairo_set_source_rgba(cr, 0, 0.5, 1, 1);
                    cairo_fill_preserve(cr);
                    cairo_set_source_rgba(cr, 1, 1, 1, 1);
                    cairo_stroke(cr);
                }
            });
        });
        rows.push_back(row);
    }

    printf("Frame %dx%d: clear, draw, present, read back; median of %d frames (ms)\n\n", kWidth, kHeight, kRuns);
    printf("| %-34s | %9s | %9s | %9s | %10s | %10s |\n", "case", "module", "raw GL", "cairo", "module/raw",
           "cairo/raw");
    printf("|%s|%s|%s|%s|%s|%s|\n", std::string(36, '-').c_str(), std::string(11, '-').c_str(),
           std::string(11, '-').c_str(), std::string(11, '-').c_str(), std::string(12, '-').c_str(),
           std::string(12, '-').c_str());
    for (const Row& row : rows)
        printf("| %-34s | %9.2f | %9.2f | %9.2f | %10.3f | %10.3f |\n", row.name, row.module, row.raw, row.cairo,
               row.module / row.raw, row.cairo / row.raw);
    return 0;
}
