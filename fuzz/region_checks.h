// Checks of a region against the even-odd reference of the figures it was made from, shared by
// the fuzz targets that make regions.
#pragma once

#include "even_odd_reference.h"

#include "kelwin/region.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

inline void fuzzFail(const char* what, long long x, long long y)
{
    fprintf(stderr, "%s at (%lld, %lld)\n", what, x, y);
    abort();
}

inline bool inRegionSquare(int64_t x, int64_t y)
{
    return x >= -KEL_REGION_EXTENT && x < KEL_REGION_EXTENT && y >= -KEL_REGION_EXTENT && y < KEL_REGION_EXTENT;
}

// What the region made from figures, then moved by (dx, dy), must answer for the pixel (x, y).
inline bool expectedInside(const std::vector<ReferenceFigure>& figures, int64_t x, int64_t y, int64_t dx = 0,
                           int64_t dy = 0)
{
    // Only pixels of the 32-bit range can be inside; a box ends one past its last pixel, so the
    // last value of the range never is.
    if (x < INT32_MIN || y < INT32_MIN || x >= INT32_MAX || y >= INT32_MAX)
        return false;
    x -= dx;
    y -= dy;
    return inRegionSquare(x, y) && referenceInside(figures, x, y);
}

inline std::vector<RECT> regionRectangles(HRGN region)
{
    const DWORD size = GetRegionData(region, 0, nullptr);
    if (size < sizeof(RGNDATAHEADER))
        fuzzFail("region data too small", size, 0);
    std::vector<char> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    if (GetRegionData(region, size, data) != size)
        fuzzFail("region data not read", size, 0);
    std::vector<RECT> rects(data->rdh.nCount);
    if (!rects.empty())
        memcpy(rects.data(), data->Buffer, rects.size() * sizeof(RECT));
    return rects;
}

// The rectangles come band by band, apart within a band; each one's corners are inside, and
// the pixels just left and right of it are outside.
inline void checkRectangles(const std::vector<RECT>& rects, const std::vector<ReferenceFigure>& figures,
                            int64_t dx = 0, int64_t dy = 0)
{
    for (size_t i = 0; i < rects.size(); ++i) {
        const RECT& r = rects[i];
        if (r.left >= r.right || r.top >= r.bottom)
            fuzzFail("empty rectangle", r.left, r.top);
        if (i > 0) {
            const RECT& p = rects[i - 1];
            if (r.top == p.top ? (r.bottom != p.bottom || r.left <= p.right) : r.top < p.bottom)
                fuzzFail("rectangles out of band order", r.left, r.top);
        }
        const int64_t corners[][2] = {{r.left, r.top}, {int64_t{r.right} - 1, int64_t{r.bottom} - 1}};
        for (const auto& c : corners)
            if (!expectedInside(figures, c[0], c[1], dx, dy))
                fuzzFail("rectangle corner outside the figures", c[0], c[1]);
        const int64_t beside[][2] = {{int64_t{r.left} - 1, r.top}, {r.right, int64_t{r.bottom} - 1}};
        for (const auto& b : beside)
            if (expectedInside(figures, b[0], b[1], dx, dy))
                fuzzFail("pixel beside a rectangle inside the figures", b[0], b[1]);
    }
}

// Every pixel of a small area, when the figures fit in one.
inline void checkEveryPixel(HRGN region, const std::vector<ReferenceFigure>& figures, int64_t dx = 0, int64_t dy = 0)
{
    int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
    for (const ReferenceFigure& f : figures)
        for (const POINT& p : f.points) {
            x0 = std::min<int64_t>(x0, p.x + dx);
            y0 = std::min<int64_t>(y0, p.y + dy);
            x1 = std::max<int64_t>(x1, p.x + dx);
            y1 = std::max<int64_t>(y1, p.y + dy);
        }
    if (x0 > x1 || x1 - x0 > 200 || y1 - y0 > 200 || x0 <= INT32_MIN || y0 <= INT32_MIN || x1 >= INT32_MAX ||
        y1 >= INT32_MAX)
        return;
    for (int64_t y = y0 - 1; y <= y1 + 1; ++y)
        for (int64_t x = x0 - 1; x <= x1 + 1; ++x)
            if ((PtInRegion(region, static_cast<int>(x), static_cast<int>(y)) != FALSE) !=
                expectedInside(figures, x, y, dx, dy))
                fuzzFail("pixel answered against the figures", x, y);
}
