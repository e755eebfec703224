// The answer a region of closed figures must give for one pixel, worked out the slow way: the
// pixel is inside when an odd number of edges cross its row at or left of it. A crossing at
// x counts for the pixels from ceil(x) on, which puts pixels on a left edge inside and pixels
// on a right edge outside (GDI's rule).
#pragma once

#include "kelwin/types.h"

#include <cstdint>
#include <vector>

struct ReferenceFigure {
    std::vector<POINT> points; // closed: the last point joins the first
};

inline bool referenceInside(const std::vector<ReferenceFigure>& figures, int64_t px, int64_t py)
{
    bool inside = false;
    for (const ReferenceFigure& figure : figures) {
        const size_t n = figure.points.size();
        for (size_t i = 0; i < n; ++i) {
            const POINT& a = figure.points[i];
            const POINT& b = figure.points[(i + 1) % n];
            if (a.y == b.y)
                continue;
            const POINT& upper = a.y < b.y ? a : b;
            const POINT& lower = a.y < b.y ? b : a;
            if (py < upper.y || py >= lower.y)
                continue;
            // x = upper.x + (py - upper.y) * dx / dy <= px, with dy > 0, in exact integers.
            const __int128 dx = int64_t{lower.x} - upper.x;
            const __int128 dy = int64_t{lower.y} - upper.y;
            if (static_cast<__int128>(py - upper.y) * dx <= static_cast<__int128>(px - upper.x) * dy)
                inside = !inside;
        }
    }
    return inside;
}
