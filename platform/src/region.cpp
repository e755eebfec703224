// Regions: pixman's 32-bit regions behind HRGN, and the scan conversion that fills closed
// figures into them with GDI's even-odd rule.
#include "kelwin/region.h"

#include "live_counts.h"
#include "objects.h"
#include "region_internal.h"

#include <pixman.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int64_t kRegionExtent = KEL_REGION_EXTENT;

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
Wide floorDiv(Wide a, Wide b) // b > 0
{
    const Wide q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

template <typename Wide>
Wide ceilDiv(Wide a, Wide b) // b > 0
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
// Only the square of kRegionExtent is scanned: rows outside it are never visited, crossings
// left or right of it are held at its sides, and an edge wholly beside it only flips the
// parity, so that its slope never makes a row worth visiting. The work is bounded by the rows
// of the square, whatever the coordinates.
//
// Wide must hold the products (y - top) * dx and ceil * dy exactly.
template <typename Wide>
void scanConvert(std::vector<Edge>& edges, std::vector<pixman_box32_t>& boxes)
{
    constexpr int64_t low = -kRegionExtent;
    constexpr int64_t high = kRegionExtent;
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
                boxes.push_back({span.first, band.top, span.second, band.bottom});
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

int kindOf(const pixman_region32_t* area)
{
    const int count = pixman_region32_n_rects(area);
    return count == 0 ? NULLREGION : count == 1 ? SIMPLEREGION : COMPLEXREGION;
}

} // namespace

namespace kelwin {

// A fresh region is empty; init_rects may set it again, since an empty region holds nothing.
Region::Region()
{
    pixman_region32_init(&area);
    registry<Region>().insert(this);
    ++liveCounts().gdiObjects;
}

Region::~Region()
{
    registry<Region>().erase(this);
    pixman_region32_fini(&area);
    --liveCounts().gdiObjects;
}

} // namespace kelwin

using namespace kelwin;

HRGN kelwinCreatePolyPolygonRegion(const POINT* points, const int* counts, int figures)
{
    try {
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
                // Edges that cannot reach the square's rows change no pixel in it.
                if (a.y == b.y || std::max(a.y, b.y) <= -kRegionExtent || std::min(a.y, b.y) >= kRegionExtent)
                    continue;
                const POINT& upper = a.y < b.y ? a : b;
                const POINT& lower = a.y < b.y ? b : a;
                edges.push_back({upper.y, lower.y, upper.x, int64_t{lower.x} - upper.x, int64_t{lower.y} - upper.y});
            }
            figure += n;
        }

        std::vector<pixman_box32_t> boxes;
        // Within +-2^29 every product of the scan fits in 64 bits.
        if (low >= -(1 << 29) && high <= (1 << 29))
            scanConvert<int64_t>(edges, boxes);
        else
            scanConvert<__int128>(edges, boxes);

        auto* region = new Region;
        if (!pixman_region32_init_rects(&region->area, boxes.data(), static_cast<int>(boxes.size()))) {
            delete region;
            return nullptr;
        }
        return reinterpret_cast<HRGN>(region);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool kelwinDeleteRegion(HGDIOBJ object)
{
    Region* region = lookup<Region>(object);
    if (region == nullptr)
        return false;
    delete region;
    return true;
}

// Pixman keeps the boxes band by band from the top and left to right within a band, so both
// the band and the box within it are found by bisection.
BOOL PtInRegion(HRGN handle, int x, int y)
{
    const Region* region = lookup<Region>(handle);
    if (region == nullptr)
        return FALSE;
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&region->area, &count);
    const pixman_box32_t* end = boxes + count;
    const pixman_box32_t* band =
        std::upper_bound(boxes, end, y, [](int value, const pixman_box32_t& b) { return value < b.y2; });
    if (band == end || band->y1 > y)
        return FALSE;
    const int bandTop = band->y1;
    const pixman_box32_t* bandEnd =
        std::upper_bound(band, end, bandTop, [](int value, const pixman_box32_t& b) { return value < b.y1; });
    const pixman_box32_t* box =
        std::upper_bound(band, bandEnd, x, [](int value, const pixman_box32_t& b) { return value < b.x2; });
    return box != bandEnd && box->x1 <= x ? TRUE : FALSE;
}

DWORD GetRegionData(HRGN handle, DWORD size, RGNDATA* data)
{
    const Region* region = lookup<Region>(handle);
    if (region == nullptr)
        return 0;
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&region->area, &count);
    const DWORD needed = static_cast<DWORD>(sizeof(RGNDATAHEADER) + sizeof(RECT) * static_cast<size_t>(count));
    if (data == nullptr)
        return needed;
    if (size < needed)
        return 0;

    RGNDATAHEADER& header = data->rdh;
    header.dwSize = sizeof(RGNDATAHEADER);
    header.iType = RDH_RECTANGLES;
    header.nCount = static_cast<DWORD>(count);
    header.nRgnSize = static_cast<DWORD>(sizeof(RECT) * static_cast<size_t>(count));
    header.rcBound = RECT{0, 0, 0, 0};
    if (count > 0) {
        const pixman_box32_t* extents = pixman_region32_extents(&region->area);
        header.rcBound = RECT{extents->x1, extents->y1, extents->x2, extents->y2};
    }
    char* out = data->Buffer;
    for (int i = 0; i < count; ++i, out += sizeof(RECT)) {
        const RECT r{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2};
        memcpy(out, &r, sizeof r);
    }
    return size;
}

int OffsetRgn(HRGN handle, int x, int y)
{
    Region* region = lookup<Region>(handle);
    if (region == nullptr)
        return RGN_ERROR;
    // What would leave the 32-bit range goes first, so that no box is cut to nothing on the way.
    const int64_t left = std::max<int64_t>(INT32_MIN, int64_t{INT32_MIN} - x);
    const int64_t right = std::min<int64_t>(INT32_MAX, int64_t{INT32_MAX} - x);
    const int64_t top = std::max<int64_t>(INT32_MIN, int64_t{INT32_MIN} - y);
    const int64_t bottom = std::min<int64_t>(INT32_MAX, int64_t{INT32_MAX} - y);
    pixman_region32_intersect_rect(&region->area, &region->area, static_cast<int>(left), static_cast<int>(top),
                                   static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top));
    pixman_region32_translate(&region->area, x, y);
    return kindOf(&region->area);
}
