// Regions: pixman's 32-bit regions behind HRGN, and the scan conversion that fills closed
// figures into them with GDI's even-odd rule.
#include "kelwin/region.h"

#include "kelwin/kernel.h"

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
constexpr int64_t kNever = INT64_MAX;

// An edge of a figure, oriented downward: it covers the rows top <= y < bottom, and its x at
// row y is x0 + (y - top) * dx / dy. Kept small: a figure of a million points may make a
// million of them.
struct Edge {
    int32_t top;
    int32_t bottom;
    int32_t x0;
    uint32_t dy;
    int64_t dx;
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

// Where an active edge crosses the current row, held at the square's sides, and the first row
// at which that can change or the edge ends: until then the crossing is not worked out again,
// and the edge itself is not read (the active list is walked on every row visited).
struct Crossing {
    int32_t x;
    int32_t until;
    int32_t bottom;
    uint32_t edge;
    bool operator<(const Crossing& other) const { return x < other.x; }
};

// The crossing of an edge with row y and the first row at which it changes (kNever when it
// never does): ceil of the exact rational x, which puts points on a left edge inside and points
// on a right edge outside. Beside the square, the row that matters next is the one where the
// edge enters it; an edge wholly beside it only flips the parity.
// Wide must hold the products (y - top) * dx and ceil * dy exactly.
template <typename Wide>
std::pair<int64_t, int64_t> crossingAt(const Edge& e, int64_t y)
{
    constexpr int64_t low = -kRegionExtent;
    constexpr int64_t high = kRegionExtent;
    const int64_t x0 = e.x0;
    if (e.dx == 0)
        return {std::clamp(x0, low, high), kNever};
    if (std::max(x0, x0 + e.dx) < low || std::min(x0, x0 + e.dx) > high)
        return {x0 < low ? low : high, kNever};
    const Wide t = static_cast<Wide>(y - e.top);
    const Wide dy = static_cast<Wide>(e.dy);
    const Wide dx = static_cast<Wide>(e.dx);
    const Wide offset = ceilDiv<Wide>(t * dx, dy);
    const int64_t x = x0 + static_cast<int64_t>(offset);
    const int64_t top = e.top;
    if (x < low)
        return {low, e.dx > 0 ? top + static_cast<int64_t>(floorDiv<Wide>(static_cast<Wide>(low - x0) * dy, dx) + 1) : kNever};
    if (x > high)
        return {high, e.dx < 0 ? top + static_cast<int64_t>(ceilDiv<Wide>(static_cast<Wide>(x0 - high + 1) * dy, -dx)) : kNever};
    const Wide change = e.dx > 0 ? floorDiv<Wide>(offset * dy, dx) + 1 : ceilDiv<Wide>((1 - offset) * dy, -dx);
    return {x, top + static_cast<int64_t>(change)};
}

// The crossing lies in the square, so in 32 bits; a change past the edge's end is its end.
template <typename Wide>
void cross(Crossing& c, const Edge& e, int64_t y)
{
    const auto [x, until] = crossingAt<Wide>(e, y);
    c.x = static_cast<int32_t>(x);
    c.until = static_cast<int32_t>(std::min<int64_t>(until, e.bottom));
}

// Puts crossings that are nearly in order into order by insertion. Crossing edges in numbers
// (a row jump over a bundle of them) would make that quadratic: past a budget of moves, a sort
// of the whole does it.
void sortNearlySorted(std::vector<Crossing>& crossings)
{
    size_t moves = 0;
    const size_t budget = 8 * crossings.size() + 64;
    for (size_t i = 1; i < crossings.size() && moves <= budget; ++i)
        for (size_t j = i; j > 0 && crossings[j].x < crossings[j - 1].x && moves <= budget; --j, ++moves)
            std::swap(crossings[j], crossings[j - 1]);
    if (moves > budget)
        std::sort(crossings.begin(), crossings.end());
}

// Rows of one band and the spans [x1, x2) that are inside on each of them.
struct Band {
    int32_t top = 0;
    int32_t bottom = 0;
    std::vector<std::pair<int32_t, int32_t>> spans;
};

// The scan conversion proper, over edges in order of their first row (held at the square's
// top). On each row the crossings, pairwise, bound the spans that are inside (even-odd). Rows
// are not visited one by one: the spans stay the same until an edge starts or ends or some
// crossing changes, and the scan jumps to the first such row. Steep edges (a series dropping to
// a gap marker a million rows away) therefore cost a few rows, not a million.
//
// The active edges keep their crossings, in crossing order, from one visited row to the next:
// only the crossings whose row of change has come are worked out again, the few that moved are
// put back in place by insertion, and the edges that start on the row (already in the order of
// their figures, which for a series is x order) are merged in, so that building is close to
// linear in the edges and the rows visited.
//
// Only the square of kRegionExtent is scanned: rows outside it are never visited, crossings
// left or right of it are held at its sides. The work is bounded by the rows of the square,
// whatever the coordinates.
template <typename Wide>
void scanConvert(const std::vector<Edge>& edges, std::vector<pixman_box32_t>& boxes)
{
    constexpr int64_t low = -kRegionExtent;
    constexpr int64_t high = kRegionExtent;
    std::vector<Crossing> active;
    std::vector<Crossing> arriving;
    std::vector<Crossing> merged;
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
    int64_t y = edges.empty() ? low : std::max<int64_t>(low, edges.front().top);
    while (y < high && (nextEdge < edges.size() || !active.empty())) {
        int64_t next = high;
        size_t kept = 0;
        for (Crossing c : active) {
            if (c.until <= y) {
                if (c.bottom <= y)
                    continue;
                cross<Wide>(c, edges[c.edge], y);
            }
            next = std::min<int64_t>(next, c.until);
            active[kept++] = c;
        }
        active.resize(kept);
        sortNearlySorted(active);

        arriving.clear();
        for (; nextEdge < edges.size() && edges[nextEdge].top <= y; ++nextEdge) {
            if (edges[nextEdge].bottom <= y)
                continue;
            Crossing c{0, 0, edges[nextEdge].bottom, static_cast<uint32_t>(nextEdge)};
            cross<Wide>(c, edges[nextEdge], y);
            next = std::min<int64_t>(next, c.until);
            arriving.push_back(c);
        }
        if (active.empty() && arriving.empty()) {
            flush();
            if (nextEdge == edges.size())
                break;
            y = std::max<int64_t>(low, edges[nextEdge].top);
            continue;
        }
        if (nextEdge < edges.size())
            next = std::min<int64_t>(next, edges[nextEdge].top);
        if (!arriving.empty()) {
            sortNearlySorted(arriving);
            merged.resize(active.size() + arriving.size());
            std::merge(active.begin(), active.end(), arriving.begin(), arriving.end(), merged.begin());
            active.swap(merged);
        }

        spans.clear();
        for (size_t i = 0; i + 1 < active.size(); i += 2) {
            const int32_t x1 = active[i].x;
            const int32_t x2 = active[i + 1].x;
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

// Calls edge(upper, lower) for each edge of the figures that can reach the square's rows, in
// the order of the figures; horizontal edges change no pixel and are left out.
//
// Consecutive points on one vertical line (a dense series has hundreds in each pixel column)
// make one edge from the first to the last of them: on every row their crossings lie at the same
// x and cancel in pairs, but for the one of the whole run, so the pixels are the same.
template <typename EdgeFunction>
void forEachEdge(const POINT* points, const int* counts, int figures, EdgeFunction&& edge)
{
    auto add = [&edge](const POINT& a, const POINT& b) {
        if (a.y == b.y || std::max(a.y, b.y) <= -kRegionExtent || std::min(a.y, b.y) >= kRegionExtent)
            return;
        if (a.y < b.y)
            edge(a, b);
        else
            edge(b, a);
    };
    const POINT* figure = points;
    for (int f = 0; f < figures; ++f) {
        const int n = counts[f];
        if (n <= 0)
            continue;
        for (int i = 0; i + 1 < n;) {
            int j = i + 1;
            while (j + 1 < n && figure[j + 1].x == figure[i].x && figure[j].x == figure[i].x)
                ++j;
            add(figure[i], figure[j]);
            i = j;
        }
        add(figure[n - 1], figure[0]);
        figure += n;
    }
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

namespace {

// A new region of the boxes; nullptr where pixman cannot take them. Throws std::bad_alloc.
HRGN regionOf(const std::vector<pixman_box32_t>& boxes)
{
    auto* region = new Region;
    if (!pixman_region32_init_rects(&region->area, boxes.data(), static_cast<int>(boxes.size()))) {
        delete region;
        return nullptr;
    }
    return reinterpret_cast<HRGN>(region);
}

} // namespace

// The edges are put in order of their first row by counting them into a bucket per row of the
// square (their figures' order kept within a row): linear in the edges, where a sort of a
// million edges was a fifth of the work.
HRGN kelwinCreatePolyPolygonRegion(const POINT* points, const int* counts, int figures)
{
    try {
        int32_t low = 0;
        int32_t high = 0;
        int32_t topmost = INT32_MAX;
        int32_t lowest = INT32_MIN;
        size_t total = 0;
        for (int f = 0; f < figures; ++f)
            if (counts[f] > 0)
                total += static_cast<size_t>(counts[f]);
        for (size_t i = 0; i < total; ++i) {
            const POINT p = points[i];
            low = std::min({low, p.x, p.y});
            high = std::max({high, p.x, p.y});
            topmost = std::min(topmost, p.y);
            lowest = std::max(lowest, p.y);
        }

        std::vector<Edge> edges;
        if (total > 0) {
            // The bucket of an edge is its first row, held at the square's top; no edge starts
            // at or below the square's bottom.
            const int64_t first = std::clamp<int64_t>(topmost, -kRegionExtent, kRegionExtent - 1);
            const int64_t last = std::clamp<int64_t>(lowest, first, kRegionExtent - 1);
            auto bucket = [first](const POINT& upper) {
                return static_cast<size_t>(std::max<int64_t>(first, upper.y) - first);
            };
            std::vector<size_t> starts(static_cast<size_t>(last - first) + 2, 0);
            size_t edgeCount = 0;
            forEachEdge(points, counts, figures, [&](const POINT& upper, const POINT&) {
                ++starts[bucket(upper) + 1];
                ++edgeCount;
            });
            for (size_t i = 1; i < starts.size(); ++i)
                starts[i] += starts[i - 1];
            // Crossings name their edges by a 32-bit index.
            if (edgeCount > UINT32_MAX)
                return nullptr;
            edges.resize(edgeCount);
            forEachEdge(points, counts, figures, [&](const POINT& upper, const POINT& lower) {
                edges[starts[bucket(upper)]++] = Edge{upper.y, lower.y, upper.x, static_cast<uint32_t>(int64_t{lower.y} - upper.y),
                                                      int64_t{lower.x} - upper.x};
            });
        }

        std::vector<pixman_box32_t> boxes;
        // Within +-2^29 every product of the scan fits in 64 bits.
        if (low >= -(1 << 29) && high <= (1 << 29))
            scanConvert<int64_t>(edges, boxes);
        else
            scanConvert<__int128>(edges, boxes);

        return regionOf(boxes);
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
    if (region == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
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
    return needed; // the bytes written, however large the buffer
}

HRGN ExtCreateRegion(const XFORM* xform, DWORD size, const RGNDATA* data)
{
    if (xform != nullptr || data == nullptr || size < sizeof(RGNDATAHEADER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    RGNDATAHEADER header;
    memcpy(&header, &data->rdh, sizeof header);
    if (header.dwSize != sizeof(RGNDATAHEADER) || header.iType != RDH_RECTANGLES ||
        header.nCount > (size - sizeof(RGNDATAHEADER)) / sizeof(RECT) || header.nCount > INT_MAX) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        // Pixman takes boxes with x1 <= x2 and y1 <= y2 only; the others are empty.
        std::vector<pixman_box32_t> boxes;
        boxes.reserve(header.nCount);
        for (DWORD i = 0; i < header.nCount; ++i) {
            RECT r;
            memcpy(&r, data->Buffer + size_t{i} * sizeof(RECT), sizeof r);
            if (r.left < r.right && r.top < r.bottom)
                boxes.push_back({r.left, r.top, r.right, r.bottom});
        }
        return regionOf(boxes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int OffsetRgn(HRGN handle, int x, int y)
{
    Region* region = lookup<Region>(handle);
    if (region == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return RGN_ERROR;
    }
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
