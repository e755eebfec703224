// The region scan conversion as it was before it kept its edges bucketed by row and its
// crossings from one row to the next: every visited row works out every active edge's crossing
// again, and the edges are sorted by their first row. Tests demand the same rectangles from the
// platform's scan; the path benchmark times it beside the platform's.
#pragma once

#include "kelwin/region.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

namespace region_reference {

// An edge of a figure, oriented downward: it covers the rows top <= y < bottom, and its x at
// row y is x0 + (y - top) * dx / dy.
struct Edge {
    int64_t top;
    int64_t bottom;
    int64_t x0;
    int64_t dx;
    int64_t dy;
};

template <typename Wide>
inline Wide floorDiv(Wide a, Wide b) // b > 0
{
    const Wide q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

template <typename Wide>
inline Wide ceilDiv(Wide a, Wide b) // b > 0
{
    const Wide q = a / b;
    return (a % b != 0 && a > 0) ? q + 1 : q;
}

// Rows of one band and the spans [x1, x2) that are inside on each of them.
struct Band {
    int32_t top = 0;
    int32_t bottom = 0;
    std::vector<std::pair<int32_t, int32_t>> spans;
};

// The scan conversion proper. On row y an edge crosses at the exact rational x; the pixels from
// ceil(x) of one crossing up to ceil(x) of the next, pairwise, are inside (even-odd), which puts
// points on a left edge inside and points on a right edge outside. Rows are not visited one by
// one: the spans stay the same until an edge starts or ends or the ceiling of some crossing
// changes, and the scan jumps to the first such row. Steep edges (a series dropping to a gap
// marker a million rows away) therefore cost a few rows, not a million.
//
// Only the square of KEL_REGION_EXTENT is scanned: rows outside it are never visited, crossings
// left or right of it are held at its sides, and an edge wholly beside it only flips the
// parity, so that its slope never makes a row worth visiting. The work is bounded by the rows
// of the square, whatever the coordinates.
//
// Wide must hold the products (y - top) * dx and ceil * dy exactly.
template <typename Wide>
inline void scanConvert(std::vector<Edge>& edges, std::vector<RECT>& boxes)
{
    constexpr int64_t low = -KEL_REGION_EXTENT;
    constexpr int64_t high = KEL_REGION_EXTENT;
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.top < b.top; });
    // The edges crossing the current row with their crossings, kept in crossing order from one
    // row to the next: edges move little between rows, so putting them back in order is close
    // to linear, and only the edges that start on a row need a sort of their own.
    struct Crossing {
        int64_t x;
        const Edge* edge;
        bool operator<(const Crossing& other) const { return x < other.x; }
    };
    std::vector<Crossing> active;
    Band band;
    bool bandOpen = false;
    std::vector<std::pair<int32_t, int32_t>> spans;

    auto flush = [&]() {
        if (bandOpen)
            for (const auto& span : band.spans)
                boxes.push_back(RECT{span.first, band.top, span.second, band.bottom});
        bandOpen = false;
    };

    size_t nextEdge = 0;
    int64_t y = edges.empty() ? low : std::max(low, edges.front().top);
    while (y < high && (nextEdge < edges.size() || !active.empty())) {
        active.erase(std::remove_if(active.begin(), active.end(), [y](const Crossing& c) { return c.edge->bottom <= y; }),
                     active.end());
        const size_t carried = active.size();
        for (; nextEdge < edges.size() && edges[nextEdge].top <= y; ++nextEdge)
            if (edges[nextEdge].bottom > y)
                active.push_back({0, &edges[nextEdge]});
        if (active.empty()) {
            flush();
            if (nextEdge == edges.size())
                break;
            y = std::max(low, edges[nextEdge].top);
            continue;
        }

        int64_t next = std::min(high, nextEdge < edges.size() ? edges[nextEdge].top : INT64_MAX);
        for (Crossing& c : active) {
            const Edge* e = c.edge;
            next = std::min(next, e->bottom);
            if (std::max(e->x0, e->x0 + e->dx) < low || std::min(e->x0, e->x0 + e->dx) > high) {
                c.x = e->x0 < low ? low : high;
                continue;
            }
            const Wide t = static_cast<Wide>(y - e->top);
            const Wide dy = static_cast<Wide>(e->dy);
            const Wide dx = static_cast<Wide>(e->dx);
            const Wide offset = ceilDiv<Wide>(t * dx, dy);
            const int64_t x = e->x0 + static_cast<int64_t>(offset);
            // Beside the square, the next row that matters is the one where the edge enters it.
            if (x < low) {
                c.x = low;
                if (e->dx > 0)
                    next = std::min(next, e->top + static_cast<int64_t>(floorDiv<Wide>((low - e->x0) * dy, dx) + 1));
                continue;
            }
            if (x > high) {
                c.x = high;
                if (e->dx < 0)
                    next = std::min(next, e->top + static_cast<int64_t>(ceilDiv<Wide>((e->x0 - high + 1) * dy, -dx)));
                continue;
            }
            c.x = x;
            if (e->dx > 0) {
                const Wide change = floorDiv<Wide>(offset * dy, dx) + 1;
                next = std::min(next, e->top + static_cast<int64_t>(change));
            } else if (e->dx < 0) {
                const Wide change = ceilDiv<Wide>((1 - offset) * dy, -dx);
                next = std::min(next, e->top + static_cast<int64_t>(change));
            }
        }
        // Edges that crossed each other in numbers since the last row visited (a row jump over
        // a bundle of crossing edges) would make the insertion quadratic: past a budget of
        // moves, a sort of the whole does it.
        size_t moves = 0;
        const size_t budget = 8 * carried + 64;
        for (size_t i = 1; i < carried && moves <= budget; ++i)
            for (size_t j = i; j > 0 && active[j].x < active[j - 1].x && moves <= budget; --j, ++moves)
                std::swap(active[j], active[j - 1]);
        if (moves > budget)
            std::sort(active.begin(), active.begin() + static_cast<std::ptrdiff_t>(carried));
        std::sort(active.begin() + static_cast<std::ptrdiff_t>(carried), active.end());
        std::inplace_merge(active.begin(), active.begin() + static_cast<std::ptrdiff_t>(carried), active.end());

        spans.clear();
        for (size_t i = 0; i + 1 < active.size(); i += 2) {
            const auto x1 = static_cast<int32_t>(active[i].x);
            const auto x2 = static_cast<int32_t>(active[i + 1].x);
            if (x1 >= x2)
                continue;
            if (!spans.empty() && spans.back().second == x1)
                spans.back().second = x2;
            else
                spans.emplace_back(x1, x2);
        }

        if (bandOpen && band.bottom == y && band.spans == spans) {
            band.bottom = static_cast<int32_t>(next);
        } else {
            flush();
            if (!spans.empty()) {
                band.top = static_cast<int32_t>(y);
                band.bottom = static_cast<int32_t>(next);
                band.spans = spans;
                bandOpen = true;
            }
        }
        y = next;
    }
    flush();
}

// The rectangles of the even-odd fill of the figures, band by band: figure i has counts[i]
// points, taken one after another from points, and is closed.
inline std::vector<RECT> scanRectangles(const POINT* points, const int* counts, int figures)
{
    constexpr int64_t extent = KEL_REGION_EXTENT;
    std::vector<Edge> edges;
    int32_t low = 0;
    int32_t high = 0;
    const POINT* figure = points;
    for (int f = 0; f < figures; ++f) {
        const int n = counts[f];
        if (n <= 0)
            continue;
        for (int i = 0; i < n; ++i) {
            const POINT a = figure[i];
            const POINT b = figure[(i + 1) % n];
            low = std::min({low, a.x, a.y});
            high = std::max({high, a.x, a.y});
            if (a.y == b.y || std::max(a.y, b.y) <= -extent || std::min(a.y, b.y) >= extent)
                continue;
            const POINT& upper = a.y < b.y ? a : b;
            const POINT& lower = a.y < b.y ? b : a;
            edges.push_back({upper.y, lower.y, upper.x, int64_t{lower.x} - upper.x, int64_t{lower.y} - upper.y});
        }
        figure += n;
    }
    std::vector<RECT> boxes;
    if (low >= -(1 << 29) && high <= (1 << 29))
        scanConvert<int64_t>(edges, boxes);
    else
        scanConvert<__int128>(edges, boxes);
    return boxes;
}

} // namespace region_reference
