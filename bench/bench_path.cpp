// The graphics path under a long series: 100,000 points, then hit tests as a host asks them
// while the mouse moves. The region is built by the first question and reused by the rest.
#include "KelGraphicsPath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

const int kPoints = 100000;
const int kHitTests = 1000;

// A chart series: slow waves with a little noise, left to right one pixel apart.
std::vector<POINT> series()
{
    std::vector<POINT> points(kPoints);
    unsigned noise = 12345;
    for (int i = 0; i < kPoints; ++i) {
        noise = noise * 1103515245u + 12345u;
        const double wave = 300 + 150 * std::sin(i / 500.0);
        points[i] = POINT{i, static_cast<LONG>(wave) + static_cast<LONG>((noise >> 16) % 7) - 3};
    }
    return points;
}

std::vector<POINT> mousePositions()
{
    std::vector<POINT> positions(kHitTests);
    unsigned seed = 777;
    for (POINT& p : positions) {
        seed = seed * 1103515245u + 12345u;
        p.x = static_cast<LONG>((seed >> 8) % kPoints);
        seed = seed * 1103515245u + 12345u;
        p.y = static_cast<LONG>((seed >> 8) % 600);
    }
    return positions;
}

struct Path {
    Path()
    {
        object = new KelGraphicsPathDefault;
        object->QueryInterface(IID_IKelGraphicsPath2, reinterpret_cast<void**>(&path));
        const RECT bounds{0, 0, kPoints, 600};
        path->SetBounds(&bounds);
    }
    ~Path() { path->Release(); }
    KelGraphicsPathDefault* object;
    IKelGraphicsPath2* path = nullptr;
};

// The whole road: record the series, then 1,000 hit tests, the first of which builds the region.
void BM_AddPolylineThenHitTests(benchmark::State& state)
{
    const std::vector<POINT> points = series();
    const std::vector<POINT> mouse = mousePositions();
    Path p;
    for (auto _ : state) {
        p.path->Clear();
        p.path->AddPolyline(points.data(), kPoints);
        for (const POINT& m : mouse) {
            bool hit = false;
            p.path->HitTest(m.x, m.y, &hit);
            benchmark::DoNotOptimize(hit);
        }
    }
}
BENCHMARK(BM_AddPolylineThenHitTests)->Unit(benchmark::kMillisecond);

// One hit test on the built region: the time per iteration is the time per hit test.
void BM_HitTestOnBuiltRegion(benchmark::State& state)
{
    const std::vector<POINT> points = series();
    const std::vector<POINT> mouse = mousePositions();
    Path p;
    p.path->AddPolyline(points.data(), kPoints);
    bool hit = false;
    p.path->HitTest(0, 0, &hit);
    size_t next = 0;
    int hits = 0;
    for (auto _ : state) {
        const POINT& m = mouse[next];
        next = next + 1 == mouse.size() ? 0 : next + 1;
        p.path->HitTest(m.x, m.y, &hit);
        hits += hit;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit_share"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HitTestOnBuiltRegion)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
