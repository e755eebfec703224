// Figures of any shape and coordinates recorded on a memory DC and filled into a region; the
// region's point answers and rectangles must match the even-odd reference.
#include "fuzz_input.h"
#include "region_checks.h"

#include "kelwin/gdi.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const POINT origin{in.coordinate(), in.coordinate()};
    std::vector<POINT> points;
    std::vector<DWORD> counts;
    const int figureCount = 1 + in.byte() % 4;
    for (int f = 0; f < figureCount; ++f) {
        const int n = 2 + in.byte() % 12;
        counts.push_back(static_cast<DWORD>(n));
        for (int i = 0; i < n; ++i)
            points.push_back(POINT{in.coordinate(), in.coordinate()});
    }

    // Figures are kept in device coordinates: through the viewport origin, which must not carry
    // a point out of the 32-bit range.
    std::vector<ReferenceFigure> figures;
    bool fits = true;
    size_t next = 0;
    for (DWORD n : counts) {
        ReferenceFigure figure;
        for (DWORD i = 0; i < n; ++i, ++next) {
            const int64_t x = int64_t{points[next].x} + origin.x;
            const int64_t y = int64_t{points[next].y} + origin.y;
            fits = fits && x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX;
            figure.points.push_back(POINT{static_cast<LONG>(x), static_cast<LONG>(y)});
        }
        figures.push_back(figure);
    }
    if (!fits)
        figures.clear();

    HDC dc = CreateCompatibleDC(nullptr);
    SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
    BeginPath(dc);
    if ((PolyPolyline(dc, points.data(), counts.data(), static_cast<DWORD>(counts.size())) != FALSE) != fits)
        fuzzFail("PolyPolyline answered against the range of its points", origin.x, origin.y);
    EndPath(dc);
    HRGN region = PathToRegion(dc);
    DeleteDC(dc);
    // A path left without figures (they did not fit) makes no region at all.
    if ((region == nullptr) != figures.empty())
        fuzzFail(region == nullptr ? "no region" : "a region of no figure", 0, 0);
    if (region == nullptr)
        return 0;

    const std::vector<RECT> rects = regionRectangles(region);
    checkRectangles(rects, figures);
    checkEveryPixel(region, figures);

    // The region made again from its data, and from its rectangles in the reverse order, is the
    // same region.
    for (bool reversed : {false, true}) {
        std::vector<char> bytes(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
        auto* copy = reinterpret_cast<RGNDATA*>(bytes.data());
        GetRegionData(region, static_cast<DWORD>(bytes.size()), copy);
        if (reversed)
            for (size_t i = 0; i < rects.size(); ++i)
                memcpy(copy->Buffer + i * sizeof(RECT), &rects[rects.size() - 1 - i], sizeof(RECT));
        HRGN again = ExtCreateRegion(nullptr, static_cast<DWORD>(bytes.size()), copy);
        if (again == nullptr)
            fuzzFail("no region from region data", static_cast<long long>(rects.size()), reversed);
        const std::vector<RECT> made = regionRectangles(again);
        DeleteObject(again);
        if (made.size() != rects.size() || (!made.empty() && memcmp(made.data(), rects.data(), made.size() * sizeof(RECT)) != 0))
            fuzzFail("region from region data differs", static_cast<long long>(made.size()), reversed);
    }
    while (!in.done()) {
        int64_t x, y;
        if (in.byte() % 2 == 0 && !points.empty()) {
            const POINT& p = points[in.byte() % points.size()];
            x = int64_t{p.x} + origin.x + static_cast<int8_t>(in.byte()) % 3;
            y = int64_t{p.y} + origin.y + static_cast<int8_t>(in.byte()) % 3;
        } else {
            x = in.coordinate();
            y = in.coordinate();
        }
        if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX)
            continue;
        if ((PtInRegion(region, static_cast<int>(x), static_cast<int>(y)) != FALSE) != expectedInside(figures, x, y))
            fuzzFail("pixel answered against the figures", x, y);
    }
    DeleteObject(region);
    return 0;
}
