#include "KelSpans.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace kelspans {
namespace {

// floor(n / d) for d > 0.
int64_t floorDiv(int64_t n, int64_t d)
{
    const int64_t q = n / d;
    return q - ((n % d) != 0 && n < 0 ? 1 : 0);
}

// Calls visit(row, column) for each row of `box` whose centre line the edge a-b crosses, with
// the first column whose centre lies right of the crossing or on it.
template <class Visit>
void walkEdge(const POINT& a, const POINT& b, const PixelBox& box, Visit visit)
{
    if (a.y == b.y)
        return;
    const POINT& lo = a.y < b.y ? a : b;
    const POINT& hi = a.y < b.y ? b : a;
    // Rows whose centre y + 0.5 lies strictly between the ends: lo.y <= y < hi.y.
    const int64_t first = std::max<int64_t>(lo.y, box.top), last = std::min<int64_t>(hi.y, box.bottom);
    if (first >= last)
        return;
    // The crossing at y + 0.5 is x = lo.x + (y + 0.5 - lo.y) dx / dy; the first column c with
    // c + 0.5 >= x is ceil(x - 0.5) = ceil(N / D), N = (2 lo.x - 1) dy + (2 y + 1 - 2 lo.y) dx
    // and D = 2 dy. Stepping a row adds 2 dx to N.
    const int64_t dx = int64_t(hi.x) - lo.x, dy = int64_t(hi.y) - lo.y, d = 2 * dy;
    const int64_t n = (2 * int64_t(lo.x) - 1) * dy + (2 * first + 1 - 2 * int64_t(lo.y)) * dx;
    // ceil(n / d) = -floor(-n / d); kept as quotient and remainder in [0, d).
    int64_t q = floorDiv(n + d - 1, d);
    int64_t r = n - (q - 1) * d; // in (0, d]: n = (q - 1) d + r
    visit(int(first - box.top), q);
    if (last - first == 1)
        return; // most edges of a dense outline: one division
    const int64_t stepQ = floorDiv(2 * dx, d), stepR = 2 * dx - stepQ * d;
    for (int64_t y = first + 1; y < last; ++y) {
        q += stepQ;
        r += stepR;
        if (r > d) {
            r -= d;
            ++q;
        }
        visit(int(y - box.top), q);
    }
}

} // namespace

bool evenOddSpans(const POINT* points, int count, const PixelBox& box, size_t maxCrossings, Scratch& scratch,
                  std::vector<Span>& spans)
{
    spans.clear();
    // Row offsets are ints.
    maxCrossings = std::min<size_t>(maxCrossings, size_t(std::numeric_limits<int>::max()));
    if (points == nullptr || count < 3 || box.left >= box.right || box.top >= box.bottom)
        return count >= 0;
    for (int i = 0; i < count; ++i)
        if (points[i].x <= -kMaxCoordinate || points[i].x >= kMaxCoordinate || points[i].y <= -kMaxCoordinate ||
            points[i].y >= kMaxCoordinate)
            return false;

    // Counted first, so that each row's crossings land side by side in one array.
    const size_t rows = size_t(box.bottom) - size_t(box.top);
    std::vector<int>& start = scratch.rowStart;
    start.assign(rows + 1, 0);
    size_t total = 0;
    for (int i = 0; i < count; ++i) {
        const POINT& a = points[i];
        const POINT& b = points[i + 1 < count ? i + 1 : 0];
        if (a.y == b.y)
            continue;
        const int64_t first = std::max<int64_t>(std::min(a.y, b.y), box.top);
        const int64_t last = std::min<int64_t>(std::max(a.y, b.y), box.bottom);
        if (first >= last)
            continue;
        total += size_t(last - first);
        if (total > maxCrossings)
            return false;
        ++start[size_t(first - box.top)];
        --start[size_t(last - box.top)];
    }
    if (total == 0)
        return true; // nothing of the outline crosses the box's rows: no pixel is inside
    // Edges alive per row from their starts and ends, then where each row begins.
    int alive = 0, offset = 0;
    for (size_t y = 0; y < rows; ++y) {
        alive += start[y];
        start[y] = offset;
        offset += alive;
    }
    start[rows] = offset;
    std::vector<int>& crossings = scratch.crossings;
    crossings.resize(total);
    std::vector<int>& fill = scratch.next;
    fill.assign(start.begin(), start.end() - 1);
    // Columns are clamped to the box's edges (and one beyond): a crossing left of the box opens
    // the span at its left edge, one right of it closes it at its right edge.
    const int64_t lowest = box.left, highest = box.right;
    for (int i = 0; i < count; ++i)
        walkEdge(points[i], points[i + 1 < count ? i + 1 : 0], box, [&](int row, int64_t column) {
            crossings[size_t(fill[size_t(row)]++)] = int(std::min(std::max(column, lowest), highest));
        });

    std::vector<size_t>& open = scratch.open;
    std::vector<size_t>& stillOpen = scratch.stillOpen;
    open.clear();
    for (size_t y = 0; y < rows; ++y) {
        int* begin = crossings.data() + start[y];
        int* end = crossings.data() + start[y + 1];
        // The edges of a series running one way put each row's crossings nearly in order: a
        // few out of place move into it; a row that takes more moves than that is sorted.
        ptrdiff_t budget = 8 * (end - begin) + 8;
        for (int* c = begin + 1; c < end && budget > 0; ++c)
            for (int* d = c; d > begin && d[-1] > d[0] && --budget > 0; --d)
                std::swap(d[-1], d[0]);
        if (budget <= 0)
            std::sort(begin, end);
        // A run that the row above ended with at the same pixels grows down by this row.
        const int row = int(y) + box.top;
        stillOpen.clear();
        size_t o = 0;
        for (int* c = begin; c + 1 < end; c += 2) {
            if (c[0] >= c[1])
                continue;
            while (o < open.size() && spans[open[o]].left < c[0])
                ++o;
            if (o < open.size() && spans[open[o]].left == c[0] && spans[open[o]].right == c[1]) {
                spans[open[o]].bottom = row + 1;
                stillOpen.push_back(open[o++]);
            } else {
                stillOpen.push_back(spans.size());
                spans.push_back({row, row + 1, c[0], c[1]});
            }
        }
        open.swap(stillOpen);
    }
    return true;
}

} // namespace kelspans
