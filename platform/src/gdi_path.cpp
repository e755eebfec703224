// Paths of device contexts: the path bracket, its figures and the viewport origin that each DC
// keeps. Every call looks its DC up first, so that a handle that is no DC is refused.
#include "kelwin/region.h"

#include "objects.h"
#include "region_internal.h"

#include <climits>
#include <new>
#include <vector>

using namespace kelwin;

namespace {

void discardPath(DcPath& path)
{
    path.state = DcPath::State::none;
    std::vector<POINT>().swap(path.points);
    std::vector<int>().swap(path.counts);
}

bool fitsLong(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

} // namespace

BOOL SetViewportOrgEx(HDC handle, int x, int y, POINT* previous)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    if (dc == nullptr)
        return FALSE;
    if (previous != nullptr)
        *previous = dc->viewportOrigin;
    dc->viewportOrigin = POINT{x, y};
    return TRUE;
}

BOOL BeginPath(HDC handle)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    if (dc == nullptr)
        return FALSE;
    discardPath(dc->path);
    dc->path.state = DcPath::State::open;
    return TRUE;
}

BOOL PolyPolyline(HDC handle, const POINT* points, const DWORD* counts, DWORD polylines)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    if (dc == nullptr || dc->path.state != DcPath::State::open || points == nullptr || counts == nullptr)
        return FALSE;
    DcPath& path = dc->path;
    size_t total = 0;
    for (DWORD i = 0; i < polylines; ++i) {
        if (counts[i] < 2 || counts[i] > INT_MAX)
            return FALSE;
        total += counts[i];
    }
    const size_t oldPoints = path.points.size();
    const size_t oldCounts = path.counts.size();
    try {
        path.points.reserve(oldPoints + total);
        path.counts.reserve(oldCounts + polylines);
        for (size_t i = 0; i < total; ++i) {
            const int64_t x = int64_t{points[i].x} + dc->viewportOrigin.x;
            const int64_t y = int64_t{points[i].y} + dc->viewportOrigin.y;
            if (!fitsLong(x) || !fitsLong(y)) {
                path.points.resize(oldPoints);
                return FALSE;
            }
            path.points.push_back(POINT{static_cast<LONG>(x), static_cast<LONG>(y)});
        }
        for (DWORD i = 0; i < polylines; ++i)
            path.counts.push_back(static_cast<int>(counts[i]));
        return TRUE;
    } catch (const std::bad_alloc&) {
        path.points.resize(oldPoints);
        path.counts.resize(oldCounts);
        return FALSE;
    }
}

BOOL EndPath(HDC handle)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    if (dc == nullptr || dc->path.state != DcPath::State::open)
        return FALSE;
    dc->path.state = DcPath::State::closed;
    return TRUE;
}

HRGN PathToRegion(HDC handle)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    if (dc == nullptr || dc->path.state != DcPath::State::closed)
        return nullptr;
    HRGN region = kelwinCreatePolyPolygonRegion(dc->path.points.data(), dc->path.counts.data(),
                                                static_cast<int>(dc->path.counts.size()));
    discardPath(dc->path);
    return region;
}
