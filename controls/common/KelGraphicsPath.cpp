#include "KelGraphicsPath.h"

#include "KelLog.h"
#include "kelwin/gdi.h"
#include "kelwin/region.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#define KEL_LOG_SOURCE "common/KelGraphicsPath"

namespace {

const float kIdentity[6] = {1, 0, 0, 1, 0, 0};

bool isGap(LONG y) { return y == -999999 || y == -999998; }

LONG clampToLong(int64_t value)
{
    return static_cast<LONG>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Toward zero, as a C cast would; values beyond the 32-bit range are held at its ends.
LONG truncToLong(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    if (value >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    return static_cast<LONG>(value);
}

// To the nearest integer, halves upward, held in the 32-bit range like truncToLong.
LONG roundToLong(float value)
{
    return truncToLong(std::floor(static_cast<double>(value) + 0.5));
}

// The range searches bisect on x: polylines run left to right.
size_t firstAtLeast(const POINT* first, size_t count, LONG x)
{
    return static_cast<size_t>(
        std::lower_bound(first, first + count, x, [](const POINT& p, LONG v) { return p.x < v; }) - first);
}

size_t firstAbove(const POINT* first, size_t count, LONG x)
{
    return static_cast<size_t>(
        std::upper_bound(first, first + count, x, [](LONG v, const POINT& p) { return v < p.x; }) - first);
}

// The segments (i, i + 1) that can reach the columns left..right: from the point before the
// first one at or right of left, up to the one that ends at the first point right of right.
// Returns the first segment start and the end of the starts.
std::pair<size_t, size_t> segmentsNear(const POINT* points, size_t count, LONG left, LONG right)
{
    size_t lo = firstAtLeast(points, count, left);
    if (lo > 0)
        --lo;
    const size_t hi = firstAbove(points, count, right);
    if (lo >= hi)
        return {0, 0};
    return {lo, std::min(hi, count - 1)};
}

// The rectangle's new place, its height kept; the far end is held inside the 32-bit range.
void placeBelow(RECT* rect, LONG top, int64_t height)
{
    rect->top = top;
    rect->bottom = clampToLong(top + height);
}

void placeAbove(RECT* rect, LONG bottom, int64_t height)
{
    rect->bottom = bottom;
    rect->top = clampToLong(bottom - height);
}

} // namespace

KelGraphicsPathDefault::KelGraphicsPathDefault() = default;

KelGraphicsPathDefault::~KelGraphicsPathDefault()
{
    _deleteRegion();
}

void* KelGraphicsPathDefault::interfaceFor(const IID& iid)
{
    if (iid == IID_IUnknown || iid == IID_IKelGraphicsPath || iid == IID_IKelGraphicsPath2)
        return static_cast<IKelGraphicsPath2*>(this);
    return nullptr;
}

void KelGraphicsPathDefault::_deleteRegion()
{
    if (m_region != nullptr)
        DeleteObject(m_region);
    m_region = nullptr;
    m_regionRefused = false;
}

HRESULT KelGraphicsPathDefault::Clear()
{
    _deleteRegion();
    std::vector<POINT>().swap(m_points);
    std::vector<int>().swap(m_counts);
    return S_OK;
}

POINT KelGraphicsPathDefault::_transformed(LONG x, LONG y) const
{
    const double fx = x;
    const double fy = y;
    return POINT{truncToLong(m_transform[0] * fx + m_transform[2] * fy + m_transform[4]),
                 truncToLong(m_transform[1] * fx + m_transform[3] * fy + m_transform[5])};
}

HRESULT KelGraphicsPathDefault::AddPolyline(const POINT* points, int count)
{
    if (points == nullptr || count <= 0)
        return S_OK;
    if (count > INT_MAX - 2)
        return E_INVALIDARG;

    // Room first, so that a polyline is stored whole or not at all.
    const size_t stored = static_cast<size_t>(count) + 2;
    try {
        if (m_points.capacity() - m_points.size() < stored)
            m_points.reserve(std::max(m_points.size() + stored, 2 * m_points.capacity()));
        if (m_counts.capacity() == m_counts.size())
            m_counts.reserve(std::max<size_t>(16, 2 * m_counts.capacity()));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }

    // Compared word by word: a transform that is the identity in value but not in its bits
    // (a negative zero) still counts as set.
    const bool transform = memcmp(m_transform, kIdentity, sizeof kIdentity) != 0;
    auto add = [&](LONG x, LONG y) { m_points.push_back(transform ? _transformed(x, y) : POINT{x, y}); };

    _deleteRegion();
    m_counts.push_back(static_cast<int>(stored));
    const LONG baseline = clampToLong(int64_t{m_bounds.bottom} + m_origin.y);
    add(points[0].x, baseline);
    for (int i = 0; i < count; ++i)
        add(points[i].x, points[i].y);
    add(points[count - 1].x, baseline);
    return S_OK;
}

HRESULT KelGraphicsPathDefault::AddPolyPolyline(const POINT* points, const int* counts, int polylines)
{
    if (points == nullptr || counts == nullptr)
        return S_OK;
    IKelGraphicsPath2* path = this;
    size_t offset = 0;
    for (int i = 0; i < polylines; ++i) {
        const HRESULT result = path->AddPolyline(points + offset, counts[i]);
        if (FAILED(result))
            return result;
        // A negative count adds nothing and must not move the start back before the array.
        if (counts[i] > 0)
            offset += static_cast<size_t>(counts[i]);
    }
    return S_OK;
}

// The figures of the region: each stored polyline, closed along its baseline. A gap marker
// splits a series: each run of points between gaps becomes a figure of its own, closed straight
// down to the baseline at its ends, so that a gap leaves a hole in the area (as in the drawing)
// instead of a spike to the marker's height.
void KelGraphicsPathDefault::_regionFigures(std::vector<POINT>& points, std::vector<DWORD>& counts) const
{
    const POINT* polyline = m_points.data();
    for (int count : m_counts) {
        const POINT* input = polyline + 1;
        const size_t n = static_cast<size_t>(count) - 2;
        const POINT lead = polyline[0];
        const POINT trail = polyline[count - 1];
        polyline += count;
        if (std::none_of(input, input + n, [](const POINT& p) { return isGap(p.y); })) {
            points.insert(points.end(), input - 1, input + n + 1);
            counts.push_back(static_cast<DWORD>(count));
            continue;
        }
        for (size_t i = 0; i < n;) {
            if (isGap(input[i].y)) {
                ++i;
                continue;
            }
            const size_t first = i;
            while (i < n && !isGap(input[i].y))
                ++i;
            points.push_back(POINT{input[first].x, lead.y});
            points.insert(points.end(), input + first, input + i);
            points.push_back(POINT{input[i - 1].x, trail.y});
            counts.push_back(static_cast<DWORD>(i - first + 2));
        }
    }
}

bool KelGraphicsPathDefault::_reuseBuiltRegion()
{
    const BuiltRegion& built = m_built;
    if (built.data.empty() || built.origin.x != m_origin.x || built.origin.y != m_origin.y ||
        built.counts.size() != m_counts.size() || built.points.size() != m_points.size() ||
        memcmp(built.counts.data(), m_counts.data(), m_counts.size() * sizeof(int)) != 0 ||
        memcmp(built.points.data(), m_points.data(), m_points.size() * sizeof(POINT)) != 0)
        return false;
    m_region = ExtCreateRegion(nullptr, static_cast<DWORD>(built.data.size()), reinterpret_cast<const RGNDATA*>(built.data.data()));
    return m_region != nullptr;
}

// Keeping is optional: without the memory for it the next region is scan-converted again.
void KelGraphicsPathDefault::_keepBuiltRegion()
{
    try {
        m_built.points.assign(m_points.begin(), m_points.end());
        m_built.counts.assign(m_counts.begin(), m_counts.end());
        m_built.origin = m_origin;
        const DWORD size = GetRegionData(m_region, 0, nullptr);
        m_built.data.resize(size);
        if (size < sizeof(RGNDATAHEADER) ||
            GetRegionData(m_region, size, reinterpret_cast<RGNDATA*>(m_built.data.data())) != size)
            m_built.data.clear();
    } catch (const std::bad_alloc&) {
        m_built = BuiltRegion();
    }
}

void KelGraphicsPathDefault::_buildRegion()
{
    if (m_region != nullptr || m_regionRefused || m_counts.empty())
        return;
    if (_reuseBuiltRegion())
        return;
    // Without gap markers the stored polylines are the figures themselves.
    const bool gaps = std::any_of(m_points.begin(), m_points.end(), [](const POINT& p) { return isGap(p.y); });
    std::vector<POINT> split;
    std::vector<DWORD> counts;
    try {
        if (gaps) {
            split.reserve(m_points.size());
            counts.reserve(m_counts.size());
            _regionFigures(split, counts);
        } else {
            counts.assign(m_counts.begin(), m_counts.end());
        }
    } catch (const std::bad_alloc&) {
        return;
    }
    const POINT* points = gaps ? split.data() : m_points.data();
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr)
        return;
    SetViewportOrgEx(dc, clampToLong(-int64_t{m_origin.x}), clampToLong(-int64_t{m_origin.y}), nullptr);
    BeginPath(dc);
    const bool drawn = PolyPolyline(dc, points, counts.data(), static_cast<DWORD>(counts.size())) != FALSE;
    EndPath(dc);
    m_region = PathToRegion(dc);
    DeleteDC(dc);
    m_regionRefused = !drawn;
    if (m_region == nullptr)
        return;
    ++m_regionScans;
    OffsetRgn(m_region, m_origin.x, m_origin.y);
    _keepBuiltRegion();
}

HRESULT KelGraphicsPathDefault::HitTest(int x, int y, bool* hit)
{
    if (hit == nullptr)
        return E_POINTER;
    *hit = false;
    _buildRegion();
    *hit = m_region != nullptr && PtInRegion(m_region, x, y);
    return S_OK;
}

// Running out of memory for the caller's array is the failure this guards against. The error
// is logged and answered with E_OUTOFMEMORY and an empty array: an exception must not cross
// the interface into a host that may not even be C++.
HRESULT KelGraphicsPathDefault::GetRectangles(KelRectArray* rects, bool* notEmpty)
{
    if (rects == nullptr || notEmpty == nullptr)
        return E_POINTER;
    *notEmpty = false;
    KelRectArrayClear(rects);
    try {
        _buildRegion();
        if (m_region == nullptr)
            return S_OK;
        const DWORD size = GetRegionData(m_region, 0, nullptr);
        if (size < sizeof(RGNDATAHEADER))
            return S_OK;
        std::unique_ptr<char[]> buffer(new char[size]);
        auto* data = reinterpret_cast<RGNDATA*>(buffer.get());
        if (GetRegionData(m_region, size, data) != size)
            return S_OK;
        *notEmpty = data->rdh.nCount > 0;
        for (DWORD i = 0; i < data->rdh.nCount; ++i) {
            RECT r;
            memcpy(&r, data->Buffer + i * sizeof(RECT), sizeof r);
            if (!KelRectArrayAppend(rects, r))
                throw std::bad_alloc();
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        KEL_LOG_NOID(kellog::kError, "Rectangles: Exception caught\n");
        *notEmpty = false;
        KelRectArrayClear(rects);
        return E_OUTOFMEMORY;
    }
}

bool KelGraphicsPathDefault::_clipSegment(LONG& x1, LONG& y1, LONG& x2, LONG& y2, const RECT& rect)
{
    const float left = static_cast<float>(rect.left);
    const float top = static_cast<float>(rect.top);
    const float right = static_cast<float>(rect.right);
    const float bottom = static_cast<float>(rect.bottom);
    float ax = static_cast<float>(x1), ay = static_cast<float>(y1);
    float bx = static_cast<float>(x2), by = static_cast<float>(y2);
    auto outcode = [&](float x, float y) {
        int code = y > bottom ? 1 : y < top ? 2 : 0;
        code |= x > right ? 4 : x < left ? 8 : 0;
        return code;
    };
    int codeA = outcode(ax, ay);
    int codeB = outcode(bx, by);
    // Each round puts one end on an edge; rounding can push it off again, so after a few
    // rounds the segment counts as outside.
    for (int round = 0; round < 8; ++round) {
        if ((codeA | codeB) == 0) {
            x1 = roundToLong(ax);
            y1 = roundToLong(ay);
            x2 = roundToLong(bx);
            y2 = roundToLong(by);
            return true;
        }
        if ((codeA & codeB) != 0)
            return false;
        const int code = codeA != 0 ? codeA : codeB;
        float x, y;
        if (code & 1) {
            y = bottom;
            x = ax + (bottom - ay) * (bx - ax) / (by - ay);
        } else if (code & 2) {
            y = top;
            x = ax + (top - ay) * (bx - ax) / (by - ay);
        } else {
            x = (code & 4) ? right : left;
            y = ay + (by - ay) * (x - ax) / (bx - ax);
        }
        if (code == codeA) {
            ax = x;
            ay = y;
            codeA = outcode(ax, ay);
        } else {
            bx = x;
            by = y;
            codeB = outcode(bx, by);
        }
    }
    return false;
}

HRESULT KelGraphicsPathDefault::IntersectsRect(const RECT* rect, bool* crosses)
{
    if (rect == nullptr || crosses == nullptr)
        return E_POINTER;
    *crosses = false;
    const POINT* polyline = m_points.data();
    for (int count : m_counts) {
        const size_t n = static_cast<size_t>(count);
        const auto [lo, end] = segmentsNear(polyline, n, rect->left, rect->right);
        for (size_t i = lo; i < end; ++i) {
            POINT a = polyline[i];
            POINT b = polyline[i + 1];
            if (isGap(a.y) || isGap(b.y))
                continue;
            if (_clipSegment(a.x, a.y, b.x, b.y, *rect)) {
                *crosses = true;
                return S_OK;
            }
        }
        polyline += n;
    }
    return S_OK;
}

HRESULT KelGraphicsPathDefault::Reserved(int) { return E_NOTIMPL; }

HRESULT KelGraphicsPathDefault::SetBounds(const RECT* bounds)
{
    if (bounds == nullptr)
        return E_POINTER;
    m_bounds = *bounds;
    return S_OK;
}

HRESULT KelGraphicsPathDefault::SetOrigin(int x, int y)
{
    m_origin = POINT{x, y};
    return S_OK;
}

HRESULT KelGraphicsPathDefault::SetTransform(const float transform[6])
{
    if (transform == nullptr)
        return E_POINTER;
    // A NaN or an infinity would put every later point at an end of the range.
    if (!std::all_of(transform, transform + 6, [](float v) { return std::isfinite(v); }))
        return E_INVALIDARG;
    memcpy(m_transform, transform, sizeof m_transform);
    return S_OK;
}

// Side 4 puts the rectangle below the path, sides 1 and 3 only detect, every other side puts
// it above.
HRESULT KelGraphicsPathDefault::AvoidRect(RECT* rect, int side, bool* moved)
{
    if (rect == nullptr || moved == nullptr)
        return E_POINTER;
    *moved = false;
    try {
        if (m_sortedAvoidRect)
            _avoidSorted(rect, side, moved);
        else
            _avoidBand(rect, side, moved);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// The segments near the rectangle, nearest to the path's far side first, push the rectangle
// one after another; each is clipped against the rectangle where the ones before left it.
void KelGraphicsPathDefault::_avoidSorted(RECT* rect, int side, bool* moved)
{
    const bool detectOnly = side == 1 || side == 3;
    const bool below = side == 4;
    const int64_t height = int64_t{rect->bottom} - rect->top;

    std::vector<std::pair<POINT, POINT>> segments;
    const POINT* polyline = m_points.data();
    for (int count : m_counts) {
        const POINT* input = polyline + 1;
        const size_t n = static_cast<size_t>(count) - 2;
        polyline += count;
        if (n < 2)
            continue;
        const auto [lo, end] = segmentsNear(input, n, rect->left, rect->right);
        for (size_t i = lo; i < end; ++i)
            if (!isGap(input[i].y) && !isGap(input[i + 1].y))
                segments.emplace_back(input[i], input[i + 1]);
    }
    auto level = [](const std::pair<POINT, POINT>& s) { return int64_t{s.first.y} + s.second.y; };
    std::stable_sort(segments.begin(), segments.end(), [&](const auto& a, const auto& b) {
        return below ? level(a) < level(b) : level(a) > level(b);
    });

    LONG tracked = below ? INT32_MIN : INT32_MAX;
    for (const auto& [a, b] : segments) {
        POINT p = a;
        POINT q = b;
        if (!_clipSegment(p.x, p.y, q.x, q.y, *rect))
            continue;
        if (below) {
            tracked = std::max({tracked, a.y, b.y});
            placeBelow(rect, tracked, height);
        } else if (!detectOnly) {
            tracked = std::min({tracked, a.y, b.y});
            placeAbove(rect, tracked, height);
        }
        *moved = true;
    }
}

// One pass over the band between the rectangle and the edge of the bounds it moves toward;
// the rectangle moves once, to the farthest clipped crossing.
void KelGraphicsPathDefault::_avoidBand(RECT* rect, int side, bool* moved)
{
    const bool detectOnly = side == 1 || side == 3;
    const bool below = side == 4;
    const int64_t height = int64_t{rect->bottom} - rect->top;
    const RECT band = below ? RECT{rect->left, rect->top, rect->right, m_bounds.bottom}
                            : RECT{rect->left, m_bounds.top, rect->right, rect->bottom};

    LONG tracked = below ? INT32_MIN : INT32_MAX;
    bool crossed = false;
    const POINT* polyline = m_points.data();
    for (int count : m_counts) {
        const POINT* input = polyline + 1;
        const size_t n = static_cast<size_t>(count) - 2;
        polyline += count;
        const size_t lo = firstAtLeast(input, n, band.left);
        const size_t hi = firstAbove(input, n, band.right);
        if (lo >= n || hi >= n || lo == hi)
            continue;
        for (size_t i = lo; i < hi; ++i) {
            POINT p = input[i];
            POINT q = input[i + 1];
            if (isGap(p.y) || isGap(q.y))
                continue;
            if (!_clipSegment(p.x, p.y, q.x, q.y, band))
                continue;
            if (below)
                tracked = std::max({tracked, p.y, q.y});
            else if (!detectOnly)
                tracked = std::min({tracked, p.y, q.y});
            crossed = true;
        }
    }
    if (!crossed)
        return;
    if (below)
        placeBelow(rect, tracked, height);
    else if (!detectOnly)
        placeAbove(rect, tracked, height);
    *moved = true;
}
