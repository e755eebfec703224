// A byte stream decoded into graphics-path calls: polylines, transforms, bounds, origins, hit
// tests, rectangle requests, crossings and label placement. The path's answers are checked
// against a model of what it stores and a brute-force even-odd reference of its region.
#include "fuzz_input.h"
#include "region_checks.h"

#include "KelGraphicsPath.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Keeps a Model beside the real path, applies the decoded calls to both and compares the answers.
// The model stores transformed polylines with the baseline points that close them, and
// regionFigures turns them into closed figures for the even-odd reference. The region is built
// lazily: HitTest and GetRectangles fix the origin of the moment, which holds until a polyline is
// added or the path is cleared. Rectangle avoidance has no exact reference, so checkAvoidRect
// tests only properties of its result.
bool isGap(LONG y) { return y == -999999 || y == -999998; }

LONG clampToLong(int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Compares before the cast because converting an out-of-range double to an integer is undefined.
// Fractions drop toward zero, so -2.7 gives -2. NaN would slip past both tests, but finite float
// factors times 32-bit values cannot overflow a double, so none arises.
LONG truncToLong(double v)
{
    if (v <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    if (v >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    return static_cast<LONG>(v);
}

// What the path must hold: its stored polylines and the state it was given.
struct Model {
    // Points as the caller gave them, before the transform, so that a replay can run them through
    // the settings then in force.
    std::vector<std::vector<POINT>> inputs;
    std::vector<std::vector<POINT>> polylines;
    RECT bounds{};
    POINT origin{};
    float transform[6] = {1, 0, 0, 1, 0, 0};
    bool built = false;
    // Origin at the first region query since the polylines last changed; a later SetOrigin leaves
    // it alone until the next build.
    POINT builtOrigin{};

    void add(const POINT* points, int n)
    {
        // An empty polyline adds nothing and keeps the built region, though the path must still
        // answer S_OK.
        if (points == nullptr || n <= 0)
            return;
        static const float identity[6] = {1, 0, 0, 1, 0, 0};
        const bool apply = memcmp(transform, identity, sizeof identity) != 0;
        auto stored = [&](LONG x, LONG y) {
            if (!apply)
                return POINT{x, y};
            const double fx = x, fy = y;
            // With {2, 0, 0, 2, 10, 0} the point (5, 7) is stored as (20, 14). Gap markers are
            // scaled too: -999999 becomes -1999998 and no longer counts as a gap.
            return POINT{truncToLong(transform[0] * fx + transform[2] * fy + transform[4]),
                         truncToLong(transform[1] * fx + transform[3] * fy + transform[5])};
        };
        // The bounds and origin of this moment count; changing them later does not move a stored
        // baseline. A bottom of 300 and an origin of 20 give 320, and a sum past the range
        // saturates.
        const LONG baseline = clampToLong(int64_t{bounds.bottom} + origin.y);
        std::vector<POINT> polyline;
        polyline.push_back(stored(points[0].x, baseline));
        for (int i = 0; i < n; ++i)
            polyline.push_back(stored(points[i].x, points[i].y));
        polyline.push_back(stored(points[n - 1].x, baseline));
        polylines.push_back(polyline);
        inputs.emplace_back(points, points + n);
        built = false;
    }

    // The region's figures in device coordinates (through the viewport origin -origin of the
    // build), split at gaps; empty when a point would leave the 32-bit range on the way.
    std::vector<ReferenceFigure> regionFigures() const
    {
        // Negated in 64 bits because -INT32_MIN does not fit in 32. With an origin of 10, a stored
        // x of 25 becomes device x 15, and expectedInside takes the same 10 off the queried pixel.
        const int64_t cx = clampToLong(-int64_t{builtOrigin.x});
        const int64_t cy = clampToLong(-int64_t{builtOrigin.y});
        std::vector<ReferenceFigure> figures;
        bool fits = true;
        auto device = [&](POINT p) {
            const int64_t x = p.x + cx, y = p.y + cy;
            fits = fits && x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX;
            return POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
        };
        for (const auto& stored : polylines) {
            const POINT lead = stored.front();
            const POINT trail = stored.back();
            const size_t n = stored.size() - 2;
            // The two baseline points are left out of the search: a baseline equal to a marker
            // value is no gap.
            const bool gaps = std::any_of(stored.begin() + 1, stored.end() - 1, [](POINT p) { return isGap(p.y); });
            if (!gaps) {
                ReferenceFigure f;
                for (POINT p : stored)
                    f.points.push_back(device(p));
                figures.push_back(f);
                continue;
            }
            // Each run between gaps closes on the baseline by itself. With baseline 100, the
            // points (0,5), (1,-999999), (2,7), (3,8) give (0,100) (0,5) (0,100), which encloses
            // nothing, and (2,100) (2,7) (3,8) (3,100).
            for (size_t i = 1; i <= n;) {
                if (isGap(stored[i].y)) {
                    ++i;
                    continue;
                }
                ReferenceFigure f;
                f.points.push_back(device(POINT{stored[i].x, lead.y}));
                size_t last = i;
                for (; i <= n && !isGap(stored[i].y); ++i)
                    f.points.push_back(device(stored[last = i]));
                f.points.push_back(device(POINT{stored[last].x, trail.y}));
                figures.push_back(f);
            }
        }
        if (!fits)
            figures.clear();
        return figures;
    }
};

// Strictly within 8388608 either way; checkAvoidRect tests height and direction only for such
// values.
bool small(int64_t v) { return v > -(1 << 23) && v < (1 << 23); }

bool allSmall(const Model& model, const RECT& r)
{
    for (const auto& p : model.polylines)
        for (POINT q : p)
            if (!small(q.x) || !small(q.y))
                return false;
    return small(r.left) && small(r.top) && small(r.right) && small(r.bottom) && small(model.bounds.top) &&
           small(model.bounds.bottom);
}

void checkAvoidRect(IKelGraphicsPath2* path, const Model& model, RECT rect, int side)
{
    const RECT before = rect;
    bool moved = true;
    if (path->AvoidRect(&rect, side, &moved) != S_OK)
        fuzzFail("AvoidRect failed", side, 0);
    const bool same = memcmp(&rect, &before, sizeof rect) == 0;
    if (!moved && !same)
        fuzzFail("AvoidRect moved the rectangle without saying so", rect.left, rect.top);
    // Sides 1 and 3 only report: they may set moved but must leave the rectangle as it was.
    if ((side == 1 || side == 3) && !same)
        fuzzFail("a detecting AvoidRect moved the rectangle", rect.left, rect.top);
    if (model.polylines.empty() && moved)
        fuzzFail("AvoidRect moved clear of an empty path", rect.left, rect.top);
    if (!moved || !allSmall(model, before))
        return;
    if (int64_t{rect.bottom} - rect.top != int64_t{before.bottom} - before.top)
        fuzzFail("AvoidRect changed the height", rect.top, rect.bottom);
    if (side == 4 && rect.top < before.top)
        fuzzFail("AvoidRect below moved the rectangle up", rect.top, before.top);
    // Sides 0, 2 and 5 remain here and may not go down: from a bottom of 50, a result of 40 passes
    // and 60 fails.
    if (side != 1 && side != 3 && side != 4 && rect.bottom > before.bottom)
        fuzzFail("AvoidRect above moved the rectangle down", rect.bottom, before.bottom);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    auto* object = new KelGraphicsPathDefault;
    IKelGraphicsPath2* path = nullptr;
    object->QueryInterface(IID_IKelGraphicsPath2, reinterpret_cast<void**>(&path));
    Model model;
    KelRectArray rects{};
    // Caps the polylines decoded from the input at eight, which bounds the reference's work per
    // query; a replay in case 8 does not draw on it.
    int polylinesLeft = 8;

    // An even byte picks a stored point, if there is one, and shifts it by -2 to 2 on each axis,
    // where an edge that is off by one would show; otherwise the pixel can be anywhere. Braced
    // initialisers evaluate left to right, so x is read before y.
    auto probe = [&]() {
        if (in.byte() % 2 == 0 && !model.polylines.empty()) {
            const auto& p = model.polylines[in.byte() % model.polylines.size()];
            const POINT q = p[in.byte() % p.size()];
            return POINT{clampToLong(int64_t{q.x} + static_cast<int8_t>(in.byte()) % 3),
                         clampToLong(int64_t{q.y} + static_cast<int8_t>(in.byte()) % 3)};
        }
        return POINT{in.coordinate(), in.coordinate()};
    };
    // Mirrors the path's lazy build; call it after each query that builds the region and before
    // regionFigures, which reads builtOrigin.
    auto build = [&]() {
        if (!model.built) {
            model.built = true;
            model.builtOrigin = model.origin;
        }
    };

    while (!in.done()) {
        switch (in.byte() % 9) {
        case 0:
        case 1: {
            if (polylinesLeft-- <= 0)
                break;
            const int n = in.byte() % 24;
            std::vector<POINT> points;
            LONG x = in.coordinate();
            for (int i = 0; i < n; ++i) {
                points.push_back(POINT{x, in.coordinate()});
                // x mostly advances by 0 to 15, as in a plotted series, and about one time in
                // eight jumps to a fresh coordinate, even backwards.
                x = in.byte() % 8 == 0 ? in.coordinate() : clampToLong(int64_t{x} + in.byte() % 16);
            }
            if (path->AddPolyline(points.data(), n) != S_OK)
                fuzzFail("AddPolyline failed", n, 0);
            model.add(points.data(), n);
            break;
        }
        case 2: {
            float t[6];
            switch (in.byte() % 4) {
            case 0: {
                const float fixed[6] = {2, 0, 0, 2, 10, 0};
                memcpy(t, fixed, sizeof t);
                break;
            }
            case 1: {
                const float identity[6] = {1, 0, 0, 1, 0, 0};
                memcpy(t, identity, sizeof t);
                break;
            }
            default:
                for (float& v : t)
                    v = in.value<float>();
            }
            const bool finite = std::all_of(t, t + 6, [](float v) { return std::isfinite(v); });
            const HRESULT result = path->SetTransform(t);
            if (result != (finite ? S_OK : E_INVALIDARG))
                fuzzFail("SetTransform answered against its values", result, finite);
            // A refused transform must leave the earlier one in force, so the model copies finite
            // values only.
            if (finite)
                memcpy(model.transform, t, sizeof t);
            break;
        }
        case 3:
            model.bounds = RECT{in.coordinate(), in.coordinate(), in.coordinate(), in.coordinate()};
            path->SetBounds(&model.bounds);
            break;
        case 4:
            model.origin = POINT{in.coordinate(), in.coordinate()};
            path->SetOrigin(model.origin.x, model.origin.y);
            break;
        case 5: {
            const POINT p = probe();
            bool hit = true;
            if (path->HitTest(p.x, p.y, &hit) != S_OK)
                fuzzFail("HitTest failed", p.x, p.y);
            build();
            if (hit != expectedInside(model.regionFigures(), p.x, p.y, model.builtOrigin.x, model.builtOrigin.y))
                fuzzFail("hit test answered against the reference", p.x, p.y);
            break;
        }
        case 6: {
            bool notEmpty = true;
            if (path->GetRectangles(&rects, &notEmpty) != S_OK)
                fuzzFail("GetRectangles failed", 0, 0);
            build();
            if (notEmpty != (rects.count > 0))
                fuzzFail("GetRectangles' flag against its rectangles", rects.count, notEmpty);
            checkRectangles(std::vector<RECT>(rects.data, rects.data + rects.count), model.regionFigures(),
                            model.builtOrigin.x, model.builtOrigin.y);
            break;
        }
        case 7: {
            RECT r{in.coordinate(), in.coordinate(), in.coordinate(), in.coordinate()};
            bool crosses = true;
            if (path->IntersectsRect(&r, &crosses) != S_OK)
                fuzzFail("IntersectsRect failed", r.left, r.top);
            if (model.polylines.empty() && crosses)
                fuzzFail("an empty path crosses a rectangle", r.left, r.top);
            object->setSortedAvoidRect(in.byte() % 2 == 0);
            checkAvoidRect(path, model, r, in.byte() % 6);
            break;
        }
        case 8: {
            // Either an empty path, or the next frame recording the same series again (with
            // the settings of now, which may be the ones they were recorded with).
            path->Clear();
            std::vector<std::vector<POINT>> inputs;
            // Moved out first because model.add appends to model.inputs, which would invalidate a
            // loop over it.
            inputs.swap(model.inputs);
            model.polylines.clear();
            model.built = false;
            if (in.byte() % 2 == 0)
                break;
            for (const auto& points : inputs) {
                if (path->AddPolyline(points.data(), static_cast<int>(points.size())) != S_OK)
                    fuzzFail("AddPolyline failed", static_cast<long long>(points.size()), 0);
                model.add(points.data(), static_cast<int>(points.size()));
            }
            break;
        }
        }
    }
    KelRectArrayFree(&rects);
    path->Release();
    return 0;
}
