// The graphics path under chart series, side by side in one run.
//
// Region build: a series of 10,000, 100,000 and 1,000,000 points left to right across a
// 1,200-pixel chart (so up to about 830 points a pixel column), closed down to its baseline and
// filled into a region three ways: the platform's PathToRegion (path copy, scan, pixman
// region), the scan it replaced (kept as the tests' reference; the scan alone, without the path
// copy or the pixman region), and cairo filling the same path, even-odd and without
// antialiasing, into a 1-bit mask of the chart (the other way to an answer for every pixel).
// One more series has a point in every pixel column of 60,000, where no two points share a
// column.
//
// Frames: beginRendering clears the path and the series is recorded again, then the host asks
// one hit test; a series that changed every frame is scan-converted, an unchanged one gets its
// region from the last one built.
//
// Hit tests: 1,000 questions on a built region through HitTest, through PtInRegion on the same
// region, and through pixman's own point query on its rectangles; then PtInRegion and pixman on
// the region of the 60,000-pixel series.
//
// Every variant runs once to warm up, then in shuffled order each round; the median, fastest
// and slowest round per call are printed.
#include "BenchRounds.h"
#include "KelGraphicsPath.h"
#include "RegionScanReference.h"
#include "kelwin/gdi.h"
#include "kelwin/region.h"

#include <cairo.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

const int kChartWidth = 1200;
const int kBaseline = 600;
const int kRounds = 15;

// A chart series: three slow waves with a little noise, x ascending over width pixels.
std::vector<POINT> series(int n, int width, unsigned seed)
{
    std::vector<POINT> points(static_cast<size_t>(n));
    unsigned noise = seed;
    for (int i = 0; i < n; ++i) {
        noise = noise * 1103515245u + 12345u;
        const double wave = 300 + 150 * std::sin(i * 6.283 * 3 / n);
        points[static_cast<size_t>(i)] =
            POINT{static_cast<LONG>(int64_t{i} * width / n), static_cast<LONG>(wave) + static_cast<LONG>((noise >> 16) % 7) - 3};
    }
    return points;
}

// The series closed down to the baseline, as the graphics path stores it.
std::vector<POINT> closed(const std::vector<POINT>& points)
{
    std::vector<POINT> figure{{points.front().x, kBaseline}};
    figure.insert(figure.end(), points.begin(), points.end());
    figure.push_back(POINT{points.back().x, kBaseline});
    return figure;
}

HRGN pathToRegion(const std::vector<POINT>& figure)
{
    HDC dc = CreateCompatibleDC(nullptr);
    const DWORD count = static_cast<DWORD>(figure.size());
    BeginPath(dc);
    PolyPolyline(dc, figure.data(), &count, 1);
    EndPath(dc);
    HRGN region = PathToRegion(dc);
    DeleteDC(dc);
    return region;
}

std::vector<RECT> rectanglesOf(HRGN region)
{
    const DWORD size = GetRegionData(region, 0, nullptr);
    std::vector<char> data(size);
    GetRegionData(region, size, reinterpret_cast<RGNDATA*>(data.data()));
    std::vector<RECT> rects((size - sizeof(RGNDATAHEADER)) / sizeof(RECT));
    if (!rects.empty())
        memcpy(rects.data(), data.data() + sizeof(RGNDATAHEADER), rects.size() * sizeof(RECT));
    return rects;
}

struct Variant {
    std::string group;
    std::string name;
    double calls; // per run
    std::function<void()> run;
    std::vector<double> times;
};

struct Path {
    Path()
    {
        object = new KelGraphicsPathDefault;
        object->QueryInterface(IID_IKelGraphicsPath2, reinterpret_cast<void**>(&path));
        const RECT bounds{0, 0, kChartWidth, kBaseline};
        path->SetBounds(&bounds);
    }
    ~Path() { path->Release(); }
    KelGraphicsPathDefault* object = nullptr;
    IKelGraphicsPath2* path = nullptr;
};

volatile long s_sink;

} // namespace

int main()
{
    std::vector<Variant> variants;
    struct Case {
        const char* name;
        int points;
        int width;
        int repeats;
    };
    const Case cases[] = {
        {"10,000 points", 10000, kChartWidth, 40},
        {"100,000 points", 100000, kChartWidth, 4},
        {"1,000,000 points", 1000000, kChartWidth, 1},
        {"100,000 points, 60,000 px wide", 100000, 60000, 2},
    };
    std::vector<std::vector<POINT>> figures;
    figures.reserve(std::size(cases));
    for (const Case& c : cases) {
        figures.push_back(closed(series(c.points, c.width, 12345)));
        const std::vector<POINT>* figure = &figures.back();
        const int repeats = c.repeats;
        const int width = c.width;
        HRGN check = pathToRegion(*figure);
        const std::vector<RECT> rects = rectanglesOf(check);
        DeleteObject(check);
        const int count = static_cast<int>(figure->size());
        const std::vector<RECT> former = region_reference::scanRectangles(figure->data(), &count, 1);
        if (former.size() != rects.size() || memcmp(former.data(), rects.data(), rects.size() * sizeof(RECT)) != 0) {
            fprintf(stderr, "%s: the scans differ\n", c.name);
            return 1;
        }
        printf("%s: %zu rectangles\n", c.name, rects.size());

        variants.push_back({c.name, "PathToRegion", double(repeats), [=]() {
                                for (int i = 0; i < repeats; ++i) {
                                    HRGN region = pathToRegion(*figure);
                                    s_sink = s_sink + (region != nullptr);
                                    DeleteObject(region);
                                }
                            }, {}});
        variants.push_back({c.name, "former scan", double(repeats), [=]() {
                                for (int i = 0; i < repeats; ++i)
                                    s_sink = s_sink + static_cast<long>(region_reference::scanRectangles(figure->data(), &count, 1).size());
                            }, {}});
        if (width <= kChartWidth)
            variants.push_back({c.name, "cairo 1-bit mask", double(repeats), [=]() {
                                    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A1, width, kBaseline);
                                    for (int i = 0; i < repeats; ++i) {
                                        cairo_t* cr = cairo_create(mask);
                                        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
                                        cairo_set_source_rgba(cr, 0, 0, 0, 0);
                                        cairo_paint(cr);
                                        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
                                        cairo_set_source_rgba(cr, 0, 0, 0, 1);
                                        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
                                        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                                        cairo_move_to(cr, (*figure)[0].x, (*figure)[0].y);
                                        for (const POINT& p : *figure)
                                            cairo_line_to(cr, p.x, p.y);
                                        cairo_close_path(cr);
                                        cairo_fill(cr);
                                        cairo_destroy(cr);
                                    }
                                    cairo_surface_flush(mask);
                                    s_sink = s_sink + cairo_image_surface_get_data(mask)[0];
                                    cairo_surface_destroy(mask);
                                }, {}});
    }

    // Frames of a 1,000,000-point series: Clear, record, one hit test.
    const std::vector<POINT> frameSeries[] = {series(1000000, kChartWidth, 12345), series(1000000, kChartWidth, 999)};
    Path changing;
    Path unchanged;
    int frame = 0;
    auto record = [](Path& p, const std::vector<POINT>& s) {
        p.path->Clear();
        p.path->AddPolyline(s.data(), static_cast<int>(s.size()));
        bool hit = false;
        p.path->HitTest(600, 400, &hit);
        s_sink = s_sink + hit;
    };
    // The changed series alternates between two, so that every frame differs from the last one
    // built (checked after the rounds: an unchanged series would take the kept rectangles).
    variants.push_back({"frame of 1,000,000 points", "series changed", 1, [&]() { record(changing, frameSeries[++frame % 2]); }, {}});
    variants.push_back({"frame of 1,000,000 points", "series unchanged", 1, [&]() { record(unchanged, frameSeries[0]); }, {}});

    // Hit tests on the built region of the 1,000,000-point series.
    const int kHitTests = 1000;
    std::vector<POINT> mouse(kHitTests);
    unsigned seed = 777;
    for (POINT& m : mouse) {
        seed = seed * 1103515245u + 12345u;
        m.x = static_cast<LONG>((seed >> 8) % kChartWidth);
        seed = seed * 1103515245u + 12345u;
        m.y = static_cast<LONG>((seed >> 8) % kBaseline);
    }
    Path built;
    built.path->AddPolyline(frameSeries[0].data(), static_cast<int>(frameSeries[0].size()));
    bool anyHit = false;
    built.path->HitTest(0, 0, &anyHit);
    HRGN region = pathToRegion(closed(frameSeries[0]));
    const std::vector<RECT> rects = rectanglesOf(region);
    DeleteObject(region);
    std::vector<pixman_box32_t> boxes;
    for (const RECT& r : rects)
        boxes.push_back({r.left, r.top, r.right, r.bottom});
    pixman_region32_t pixmanRegion;
    pixman_region32_init_rects(&pixmanRegion, boxes.data(), static_cast<int>(boxes.size()));
    variants.push_back({"hit test", "HitTest", kHitTests, [&]() {
                            for (const POINT& m : mouse) {
                                bool hit = false;
                                built.path->HitTest(m.x, m.y, &hit);
                                s_sink = s_sink + hit;
                            }
                        }, {}});
    HRGN hitRegion = pathToRegion(closed(frameSeries[0]));
    variants.push_back({"hit test", "PtInRegion", kHitTests, [&]() {
                            for (const POINT& m : mouse)
                                s_sink = s_sink + PtInRegion(hitRegion, m.x, m.y);
                        }, {}});
    variants.push_back({"hit test", "pixman_region32_contains_point", kHitTests, [&]() {
                            for (const POINT& m : mouse)
                                s_sink = s_sink + pixman_region32_contains_point(&pixmanRegion, m.x, m.y, nullptr);
                        }, {}});

    // The same questions spread over the region of the 60,000-pixel series, many boxes a band.
    std::vector<POINT> wideMouse = mouse;
    for (POINT& m : wideMouse)
        m.x = m.x * 50;
    HRGN wideRegion = pathToRegion(figures.back());
    const std::vector<RECT> wideRects = rectanglesOf(wideRegion);
    std::vector<pixman_box32_t> wideBoxes;
    for (const RECT& r : wideRects)
        wideBoxes.push_back({r.left, r.top, r.right, r.bottom});
    pixman_region32_t widePixman;
    pixman_region32_init_rects(&widePixman, wideBoxes.data(), static_cast<int>(wideBoxes.size()));
    variants.push_back({"hit test, 60,000 px wide", "PtInRegion", kHitTests, [&]() {
                            for (const POINT& m : wideMouse)
                                s_sink = s_sink + PtInRegion(wideRegion, m.x, m.y);
                        }, {}});
    variants.push_back({"hit test, 60,000 px wide", "pixman_region32_contains_point", kHitTests, [&]() {
                            for (const POINT& m : wideMouse)
                                s_sink = s_sink + pixman_region32_contains_point(&widePixman, m.x, m.y, nullptr);
                        }, {}});

    const size_t scansBefore[2] = {changing.object->regionScans(), unchanged.object->regionScans()};
    const int framesBefore = frame;
    timeShuffledRounds(variants, kRounds, 20261218, 1e3);
    // Every frame of the changed series built its region; the unchanged one none after the first.
    const size_t changedScans = changing.object->regionScans() - scansBefore[0];
    const size_t unchangedScans = unchanged.object->regionScans() - scansBefore[1];
    printf("\nseries changed: %zu region builds in %d frames; series unchanged: %zu\n", changedScans,
           frame - framesBefore, unchangedScans);
    if (changedScans != size_t(frame - framesBefore) || unchangedScans > 1) {
        fprintf(stderr, "the frames did not build their regions as meant\n");
        return 1;
    }
    printf("\n%d rounds, shuffled; milliseconds per call (hit tests: nanoseconds)\n\n", kRounds);
    printf("| %-31s | %-30s | %10s | %-21s | %9s |\n", "case", "way", "median", "spread", "vs first");
    printf("|%s|%s|%s|%s|%s|\n", std::string(33, '-').c_str(), std::string(32, '-').c_str(), std::string(12, '-').c_str(),
           std::string(23, '-').c_str(), std::string(11, '-').c_str());
    double first = 0;
    std::string group;
    for (Variant& v : variants) {
        const double scale = (v.group.rfind("hit test", 0) == 0 ? 1e6 : 1.0) / v.calls;
        const BenchSpread s = spreadOf(v.times);
        if (v.group != group) {
            group = v.group;
            first = s.median * scale;
        }
        char spread[64];
        snprintf(spread, sizeof spread, "%.3f - %.3f", s.fastest * scale, s.slowest * scale);
        printf("| %-31s | %-30s | %10.3f | %-21s | %8.2fx |\n", v.group.c_str(), v.name.c_str(), s.median * scale, spread,
               s.median * scale / first);
    }
    pixman_region32_fini(&pixmanRegion);
    pixman_region32_fini(&widePixman);
    DeleteObject(hitRegion);
    DeleteObject(wideRegion);
    return s_sink == 42 ? 2 : 0;
}
