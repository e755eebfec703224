// Paths of device contexts: the path bracket, its figures and the viewport origin that each DC
// keeps. Every call looks its DC up first, so that a handle that is no DC is refused.
#include "kelwin/region.h"

#include "objects.h"
#include "region_internal.h"

#include <algorithm>
#include <climits>
#include <cstdint>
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
    // The whole call is refused when a point would leave the 32-bit range through the origin,
    // so the range is checked over all points first and the copy needs no checks.
    const int64_t ox = dc->viewportOrigin.x;
    const int64_t oy = dc->viewportOrigin.y;
    int64_t lowX = 0, highX = 0, lowY = 0, highY = 0;
    for (size_t i = 0; i < total; ++i) {
        lowX = std::min<int64_t>(lowX, points[i].x);
        highX = std::max<int64_t>(highX, points[i].x);
        lowY = std::min<int64_t>(lowY, points[i].y);
        highY = std::max<int64_t>(highY, points[i].y);
    }
    if (total > 0 && (!fitsLong(lowX + ox) || !fitsLong(highX + ox) || !fitsLong(lowY + oy) || !fitsLong(highY + oy)))
        return FALSE;
    const size_t oldPoints = path.points.size();
    const size_t oldCounts = path.counts.size();
    try {
        path.points.resize(oldPoints + total);
        path.counts.reserve(oldCounts + polylines);
    } catch (const std::bad_alloc&) {
        path.points.resize(oldPoints);
        return FALSE;
    }
    POINT* out = path.points.data() + oldPoints;
    const LONG dx = dc->viewportOrigin.x;
    const LONG dy = dc->viewportOrigin.y;
    for (size_t i = 0; i < total; ++i)
        out[i] = POINT{points[i].x + dx, points[i].y + dy};
    for (DWORD i = 0; i < polylines; ++i)
        path.counts.push_back(static_cast<int>(counts[i]));
    return TRUE;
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
    // A path ended with no figure in it makes no region at all, not an empty one.
    if (dc->path.counts.empty()) {
        discardPath(dc->path);
        return nullptr;
    }
    HRGN region = kelwinCreatePolyPolygonRegion(dc->path.points.data(), dc->path.counts.data(),
                                                static_cast<int>(dc->path.counts.size()));
    discardPath(dc->path);
    return region;
}
