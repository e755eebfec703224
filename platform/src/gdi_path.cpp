// Paths of device contexts. The device contexts themselves live elsewhere in the layer; the
// path bracket, its figures and the viewport origin of each DC are kept here, beside it, and
// dropped when the DC is deleted.
#include "kelwin/region.h"

#include "region_internal.h"

#include <climits>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

enum class PathState { none, open, closed };

struct DcPathState {
    POINT viewportOrigin{0, 0};
    PathState path = PathState::none;
    std::vector<POINT> points; // device coordinates
    std::vector<int> counts;
};

std::unordered_map<HDC, DcPathState>& dcStates()
{
    static std::unordered_map<HDC, DcPathState> states;
    return states;
}

DcPathState* stateOf(HDC dc)
{
    auto found = dcStates().find(dc);
    return found == dcStates().end() ? nullptr : &found->second;
}

void discardPath(DcPathState& state)
{
    state.path = PathState::none;
    std::vector<POINT>().swap(state.points);
    std::vector<int>().swap(state.counts);
}

bool fitsLong(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

} // namespace

void kelwinForgetDcPathState(HDC dc)
{
    dcStates().erase(dc);
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous)
{
    if (dc == nullptr)
        return FALSE;
    try {
        DcPathState& state = dcStates()[dc];
        if (previous != nullptr)
            *previous = state.viewportOrigin;
        state.viewportOrigin = POINT{x, y};
        return TRUE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}

BOOL BeginPath(HDC dc)
{
    if (dc == nullptr)
        return FALSE;
    try {
        DcPathState& state = dcStates()[dc];
        discardPath(state);
        state.path = PathState::open;
        return TRUE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}

BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD polylines)
{
    DcPathState* state = stateOf(dc);
    if (state == nullptr || state->path != PathState::open || points == nullptr || counts == nullptr)
        return FALSE;
    size_t total = 0;
    for (DWORD i = 0; i < polylines; ++i) {
        if (counts[i] < 2 || counts[i] > INT_MAX)
            return FALSE;
        total += counts[i];
    }
    const size_t oldPoints = state->points.size();
    const size_t oldCounts = state->counts.size();
    try {
        state->points.reserve(oldPoints + total);
        state->counts.reserve(oldCounts + polylines);
        for (size_t i = 0; i < total; ++i) {
            const int64_t x = int64_t{points[i].x} + state->viewportOrigin.x;
            const int64_t y = int64_t{points[i].y} + state->viewportOrigin.y;
            if (!fitsLong(x) || !fitsLong(y)) {
                state->points.resize(oldPoints);
                return FALSE;
            }
            state->points.push_back(POINT{static_cast<LONG>(x), static_cast<LONG>(y)});
        }
        for (DWORD i = 0; i < polylines; ++i)
            state->counts.push_back(static_cast<int>(counts[i]));
        return TRUE;
    } catch (const std::bad_alloc&) {
        state->points.resize(oldPoints);
        state->counts.resize(oldCounts);
        return FALSE;
    }
}

BOOL EndPath(HDC dc)
{
    DcPathState* state = stateOf(dc);
    if (state == nullptr || state->path != PathState::open)
        return FALSE;
    state->path = PathState::closed;
    return TRUE;
}

HRGN PathToRegion(HDC dc)
{
    DcPathState* state = stateOf(dc);
    if (state == nullptr || state->path != PathState::closed)
        return nullptr;
    HRGN region = kelwinCreatePolyPolygonRegion(state->points.data(), state->counts.data(),
                                                static_cast<int>(state->counts.size()));
    discardPath(*state);
    return region;
}
