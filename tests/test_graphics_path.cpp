// The graphics path through its interface: what it stores, the region it answers hit tests and
// rectangle requests from, crossings, and both ways of moving a label clear of the series.
#include "IKelGraphicsPath.h"
#include "IRenderer.h"
#include "KelGraphicsPath.h"
#include "KelLog.h"
#include "ModuleHost.h"
#include "kelwin/diag.h"
#include "kelwin/region.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {
// Read by the realloc below on whatever thread calls it, hence atomic. While it is true the
// refusal is not limited to the rectangle array, so a test raises it around a single call and
// lowers it before doing anything else.
std::atomic<bool> s_failRealloc{false};
}

// The C library's realloc, refused while a test asks for it: the way the rectangle array runs
// out of memory.
extern "C" void* realloc(void* block, size_t size)
{
    using Realloc = void* (*)(void*, size_t);
    // RTLD_NEXT finds the definition that comes after this one in the search order; an ordinary
    // lookup by name could return this function and recurse without end. The static keeps the
    // lookup to the first call.
    static const Realloc next = reinterpret_cast<Realloc>(dlsym(RTLD_NEXT, "realloc"));
    // A refused realloc leaves the old block allocated and unchanged, as the C standard has it, so
    // the caller still owns that block and must free it.
    if (s_failRealloc.load())
        return nullptr;
    return next(block, size);
}

namespace {

using Series = std::vector<POINT>;

// A y value that marks a gap instead of a height. The tests also use kGap + 1, which has to be
// treated the same way.
const LONG kGap = -999999;

// Owns one path object for each test. `path` holds the only counted reference, while `m_object` is
// an uncounted pointer to the same object, used for calls that are made on the class itself:
// regionScans and setSortedAvoidRect.
class GraphicsPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new object starts with no reference. The QueryInterface below takes the first one,
        // which is why a single Release in TearDown is expected to bring the count to 0.
        auto* object = new KelGraphicsPathDefault;
        ASSERT_EQ(object->QueryInterface(IID_IKelGraphicsPath2, reinterpret_cast<void**>(&path)), S_OK);
        m_object = object;
    }
    void TearDown() override
    {
        // Null when SetUp failed before it got the interface. Otherwise the count of 0 also proves
        // that the test gave back each extra reference it took.
        if (path != nullptr) {
            EXPECT_EQ(path->Release(), 0u);
        }
    }

    // A failed ASSERT in these void helpers returns from the helper only; the calling test goes on
    // with the failure recorded.
    void setBounds(RECT bounds) { ASSERT_EQ(path->SetBounds(&bounds), S_OK); }
    void add(const Series& s) { ASSERT_EQ(path->AddPolyline(s.data(), static_cast<int>(s.size())), S_OK); }

    bool hit(int x, int y)
    {
        // Starts as true so that a HitTest that answers S_OK without writing its result fails the
        // tests that expect a miss.
        bool result = true;
        EXPECT_EQ(path->HitTest(x, y, &result), S_OK);
        return result;
    }

    // Copies the rectangles out before the array is freed, so callers own plain values. Each call
    // also checks that the flag agrees with the count, whether or not the caller asks for the
    // flag.
    std::vector<RECT> rectangles(bool* notEmpty = nullptr)
    {
        KelRectArray array{};
        bool any = true;
        EXPECT_EQ(path->GetRectangles(&array, &any), S_OK);
        std::vector<RECT> rects(array.data, array.data + array.count);
        KelRectArrayFree(&array);
        EXPECT_EQ(any, !rects.empty());
        if (notEmpty != nullptr)
            *notEmpty = any;
        return rects;
    }

    bool crosses(RECT r)
    {
        bool result = true;
        EXPECT_EQ(path->IntersectsRect(&r, &result), S_OK);
        return result;
    }

    IKelGraphicsPath2* path = nullptr;
    KelGraphicsPathDefault* m_object = nullptr;
};

RECT extentsOf(const std::vector<RECT>& rects)
{
    // Starts inside out, so the first rectangle replaces all four sides. An empty list returns
    // these start values, which match none of the expected extents and so fail the comparison.
    RECT e{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const RECT& r : rects) {
        e.left = std::min(e.left, r.left);
        e.top = std::min(e.top, r.top);
        e.right = std::max(e.right, r.right);
        e.bottom = std::max(e.bottom, r.bottom);
    }
    return e;
}

// Compares side by side so that a failure names the side that is off.
void expectRect(const RECT& actual, const RECT& expected)
{
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.top, expected.top);
    EXPECT_EQ(actual.right, expected.right);
    EXPECT_EQ(actual.bottom, expected.bottom);
}

TEST_F(GraphicsPath, AnswersBothPathInterfacesWithOneFace)
{
    void* first = nullptr;
    void* unknown = nullptr;
    ASSERT_EQ(path->QueryInterface(IID_IKelGraphicsPath, &first), S_OK);
    ASSERT_EQ(path->QueryInterface(IID_IUnknown, &unknown), S_OK);
    // The interface pointers must be equal as addresses: whichever of the three ids a host asks
    // for, it gets the same pointer back.
    EXPECT_EQ(first, path);
    EXPECT_EQ(unknown, path);
    // One reference from SetUp and two from the queries make 3, so the two releases answer 2 and
    // 1. The last one is left for TearDown.
    EXPECT_EQ(path->Release(), 2u);
    EXPECT_EQ(path->Release(), 1u);
    EXPECT_EQ(path->Reserved(7), E_NOTIMPL);
}

// Three input points stored closed down to the baseline: bounds bottom plus origin y, at the x
// of the first and last input point. The origin's x shifts nothing.
TEST_F(GraphicsPath, PolylineIsClosedDownToTheBaseline)
{
    setBounds({0, 0, 300, 100});
    ASSERT_EQ(path->SetOrigin(7, 20), S_OK);
    add({{10, 50}, {20, 40}, {30, 60}});

    bool notEmpty = false;
    const std::vector<RECT> rects = rectangles(&notEmpty);
    EXPECT_TRUE(notEmpty);
    expectRect(extentsOf(rects), {10, 41, 30, 120}); // the peak pixel (20, 40) is on two edges
    EXPECT_TRUE(hit(15, 110));
    // The left edge x = 10 belongs to the area and row 119 is its last. The probes below show the
    // other side of the rule: row 120, the baseline itself, and column 30, the right edge, are
    // outside.
    EXPECT_TRUE(hit(10, 119));
    EXPECT_FALSE(hit(15, 120));
    EXPECT_FALSE(hit(20, 39));
    EXPECT_FALSE(hit(30, 80));
}

// Bounds, origin and transform apply to what is added afterwards.
TEST_F(GraphicsPath, SettingsApplyOnlyToLaterPolylines)
{
    setBounds({0, 0, 300, 100});
    add({{0, 50}, {20, 50}});
    // The six floats are the 2 x 2 part followed by the shift, so x becomes 2x + 10 and y becomes
    // 2y. The point (50, 30) lands on (110, 60).
    const float doubleAndShift[6] = {2, 0, 0, 2, 10, 0};
    ASSERT_EQ(path->SetTransform(doubleAndShift), S_OK);
    add({{50, 30}, {60, 30}}); // now (110, 60)-(130, 60) over a baseline at 2 * 100

    EXPECT_TRUE(hit(5, 75));
    EXPECT_FALSE(hit(5, 45));
    EXPECT_TRUE(hit(115, 150));
    EXPECT_TRUE(hit(129, 199));
    EXPECT_FALSE(hit(115, 200));
    EXPECT_FALSE(hit(115, 59));
    // Untransformed, the second series would cover columns 50 to 60 from y = 30 down to 100, and
    // this pixel would be inside.
    EXPECT_FALSE(hit(55, 40)) << "the second series is not where it was given";

    setBounds({0, 0, 300, 50});
    ASSERT_EQ(path->SetOrigin(0, 30), S_OK);
    EXPECT_TRUE(hit(5, 99)) << "stored baselines stay";
    const std::vector<RECT> rects = rectangles();
    expectRect(extentsOf(rects), {0, 50, 130, 200});
}

// The transform is "set" when any word differs from the identity's, so a negative zero
// counts; its value then transforms points as the identity would.
TEST_F(GraphicsPath, TransformTruncatesTowardZero)
{
    setBounds({0, 0, 0, 0});
    // The y of -9 gives -4.5, which must become -4. Rounding down would give -5 and show up as the
    // top of the extents. The x values come out whole: -3 * 0.5 - 0.5 = -2 and 9 * 0.5 - 0.5 = 4.
    const float shrink[6] = {0.5f, 0, 0, 0.5f, -0.5f, 0};
    ASSERT_EQ(path->SetTransform(shrink), S_OK);
    add({{-3, -9}, {9, -9}});  // to (-2, -4) and (4, -4); baseline y 0 stays 0
    const std::vector<RECT> rects = rectangles();
    expectRect(extentsOf(rects), {-2, -4, 4, 0});
}

TEST_F(GraphicsPath, RegionIsBuiltOnDemandAndKeptUntilTheNextChange)
{
    // The count of live objects stands in for looking at the region itself. Comparing with the
    // value at the start keeps objects from elsewhere out of the result.
    const int before = KelGetLiveCounts().gdiObjects;
    setBounds({0, 0, 100, 100});
    const Series series{{0, 20}, {50, 20}};
    add(series);
    EXPECT_EQ(KelGetLiveCounts().gdiObjects, before) << "nothing is built before a question";
    EXPECT_TRUE(hit(10, 50));
    EXPECT_EQ(KelGetLiveCounts().gdiObjects, before + 1);
    EXPECT_FALSE(hit(60, 50));
    rectangles();
    EXPECT_EQ(KelGetLiveCounts().gdiObjects, before + 1) << "questions reuse the region";

    // Neither the three settings nor the three adds without points change the stored polylines, so
    // the region must survive all six calls. The settings still take effect for the series added
    // after them.
    const float scale[6] = {3, 0, 0, 3, 0, 0};
    path->SetTransform(scale);
    RECT bounds{0, 0, 10, 10};
    path->SetBounds(&bounds);
    path->SetOrigin(40, 40);
    path->AddPolyline(nullptr, 3);
    path->AddPolyline(series.data(), 0);
    path->AddPolyline(series.data(), -2);
    EXPECT_EQ(KelGetLiveCounts().gdiObjects, before + 1) << "no change, no rebuild";

    // The origin is added before the transform scales: the baseline is (10 + 40) * 3 = 150.
    // Scaling first would give 10 * 3 + 40 = 70, and the probe at y = 120 would miss.
    add({{60, 30}, {80, 30}});
    EXPECT_EQ(KelGetLiveCounts().gdiObjects, before) << "a new polyline drops the region";
    EXPECT_TRUE(hit(200, 120)) << "(180..240, 90..150): tripled, over the new baseline";
    EXPECT_EQ(path->Clear(), S_OK);
    EXPECT_EQ(KelGetLiveCounts().gdiObjects, before);
    EXPECT_FALSE(hit(10, 50));
    EXPECT_EQ(KelGetLiveCounts().gdiObjects, before) << "an empty path has no region";

    // Built where a point leaves the 32-bit range through the origin, the region is empty, and
    // stays so when the origin moves back, until the polylines change.
    const float identity[6] = {1, 0, 0, 1, 0, 0};
    path->SetTransform(identity);
    setBounds({0, 0, 0, 0});
    path->SetOrigin(0, -1000);
    // INT32_MAX - 10 less the origin's -1000 no longer fits in 32 bits. The stored baseline is y =
    // -1000, so (30, 10) does lie in this polyline's area and hits as soon as a region can be
    // built.
    add({{0, 0}, {40, INT32_MAX - 10}});
    EXPECT_FALSE(hit(30, 10));
    path->SetOrigin(0, 0);
    EXPECT_FALSE(hit(30, 10)) << "the region of the first question, not one built at the new origin";
    // These two points lie on their own baseline, y = 0, and enclose nothing. They serve only to
    // change the stored polylines, so the hit that follows must come from the first series.
    add({{100, 0}, {101, 0}});
    EXPECT_TRUE(hit(30, 10)) << "built again once the polylines changed";
}

// A frame records its series again after beginRendering cleared the path. When the polylines
// and the origin are the same as for the region built last, the region is made again from that
// one's rectangles, not scan-converted; any change scan-converts anew, and the answers are
// always those of a path that never saw the earlier frames.
TEST_F(GraphicsPath, SameSeriesNextFrameReusesTheLastRegion)
{
    // Holds the awkward shapes on purpose: three points in one column, going down and up again,
    // and a gap marker that splits the series in two runs.
    const Series series{{0, 40}, {10, 25}, {10, 60}, {10, 30}, {20, kGap}, {30, 35}, {45, 20}, {60, 50}};
    const Series other{{70, 45}, {90, 30}};
    // One frame to record. `rebuilds` says whether its first question must scan-convert, which
    // depends on the frame before it, so the order of the table is part of the test.
    struct Frame {
        const char* change;
        bool rebuilds;
        RECT bounds;
        POINT origin;
        float transform[6];
        std::vector<Series> polylines;
    };
    // Returns a copy with one point shifted in y, leaving `series` as it was for the later frames:
    // moved(6, 1) turns (45, 20) into (45, 21).
    auto moved = [&](size_t index, LONG dy) {
        Series s = series;
        s[index].y += dy;
        return s;
    };
    // The cut falls just before the gap marker, so the input points and the enclosed area stay the
    // same and only the division into polylines differs. Comparing the points alone would miss
    // this change.
    const Series head(series.begin(), series.begin() + 4);
    const Series tail(series.begin() + 4, series.end());
    const Frame frames[] = {
        {"first frame", true, {0, 0, 100, 80}, {3, 5}, {1, 0, 0, 1, 0, 0}, {series, other}},
        {"same frame", false, {0, 0, 100, 80}, {3, 5}, {1, 0, 0, 1, 0, 0}, {series, other}},
        {"one point moved", true, {0, 0, 100, 80}, {3, 5}, {1, 0, 0, 1, 0, 0}, {moved(6, 1), other}},
        {"back as it was", true, {0, 0, 100, 80}, {3, 5}, {1, 0, 0, 1, 0, 0}, {series, other}},
        {"same again", false, {0, 0, 100, 80}, {3, 5}, {1, 0, 0, 1, 0, 0}, {series, other}},
        {"series split in two", true, {0, 0, 100, 80}, {3, 5}, {1, 0, 0, 1, 0, 0}, {head, tail, other}},
        {"one polyline fewer", true, {0, 0, 100, 80}, {3, 5}, {1, 0, 0, 1, 0, 0}, {series}},
        {"origin moved", true, {0, 0, 100, 80}, {3, 6}, {1, 0, 0, 1, 0, 0}, {series}},
        {"origin's x moved", true, {0, 0, 100, 80}, {4, 6}, {1, 0, 0, 1, 0, 0}, {series}},
        {"bounds moved", true, {0, 0, 100, 90}, {4, 6}, {1, 0, 0, 1, 0, 0}, {series}},
        {"transform set", true, {0, 0, 100, 90}, {4, 6}, {1, 0, 0, 1, 0, 1}, {series}},
        {"same transform", false, {0, 0, 100, 90}, {4, 6}, {1, 0, 0, 1, 0, 1}, {series}},
    };
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.change);
        const size_t scans = m_object->regionScans();
        const int before = KelGetLiveCounts().gdiObjects;
        EXPECT_EQ(path->Clear(), S_OK);
        setBounds(frame.bounds);
        path->SetOrigin(frame.origin.x, frame.origin.y);
        path->SetTransform(frame.transform);
        for (const Series& s : frame.polylines)
            add(s);
        // `before` still includes the region of the previous frame, which Clear has dropped. In
        // the first frame no scan has happened yet, so there is no region to subtract.
        EXPECT_EQ(KelGetLiveCounts().gdiObjects, before - (scans > 0 ? 1 : 0)) << "Clear drops the region";
        const std::vector<RECT> rects = rectangles();
        const bool hitInside = hit(40, 70);
        // Two questions were asked, yet the count may rise by one at most: the second is answered
        // from the region that the first one made.
        EXPECT_EQ(m_object->regionScans(), scans + (frame.rebuilds ? 1 : 0));
        EXPECT_EQ(KelGetLiveCounts().gdiObjects, before - (scans > 0 ? 1 : 0) + 1);

        // The reference answer: a path with no earlier frames, which must scan-convert. It starts
        // with no reference, so the AddRef below gives it the one that Release drops again.
        auto* fresh = new KelGraphicsPathDefault;
        fresh->AddRef();
        fresh->SetBounds(&frame.bounds);
        fresh->SetOrigin(frame.origin.x, frame.origin.y);
        fresh->SetTransform(frame.transform);
        for (const Series& s : frame.polylines)
            fresh->AddPolyline(s.data(), static_cast<int>(s.size()));
        KelRectArray array{};
        bool notEmpty = false;
        ASSERT_EQ(fresh->GetRectangles(&array, &notEmpty), S_OK);
        const std::vector<RECT> expected(array.data, array.data + array.count);
        KelRectArrayFree(&array);
        bool freshHit = false;
        fresh->HitTest(40, 70, &freshHit);
        fresh->Release();
        // Without this, two empty lists would compare as equal and the frame would prove nothing.
        // The size check after it also keeps the index within both vectors.
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(rects.size(), expected.size());
        for (size_t i = 0; i < rects.size(); ++i)
            expectRect(rects[i], expected[i]);
        EXPECT_EQ(hitInside, freshHit);
    }
}

TEST_F(GraphicsPath, EmptyPathAndNullArguments)
{
    EXPECT_FALSE(hit(0, 0));
    bool notEmpty = true;
    EXPECT_TRUE(rectangles(&notEmpty).empty());
    EXPECT_FALSE(notEmpty);
    EXPECT_FALSE(crosses({-1000, -1000, 1000, 1000}));
    RECT label{0, 0, 10, 10};
    bool moved = true;
    EXPECT_EQ(path->AvoidRect(&label, 4, &moved), S_OK);
    EXPECT_FALSE(moved);

    const POINT points[] = {{0, 0}, {5, 5}};
    const int counts[] = {2};
    // Missing or empty input is accepted as nothing to add and answers S_OK, unlike the missing
    // results, rectangles and transform below, which answer E_POINTER.
    EXPECT_EQ(path->AddPolyPolyline(nullptr, counts, 1), S_OK);
    EXPECT_EQ(path->AddPolyPolyline(points, nullptr, 1), S_OK);
    EXPECT_EQ(path->AddPolyPolyline(points, counts, 0), S_OK);
    EXPECT_TRUE(rectangles().empty());

    KelRectArray array{};
    EXPECT_EQ(path->HitTest(0, 0, nullptr), E_POINTER);
    EXPECT_EQ(path->GetRectangles(nullptr, &notEmpty), E_POINTER);
    EXPECT_EQ(path->GetRectangles(&array, nullptr), E_POINTER);
    EXPECT_EQ(path->IntersectsRect(nullptr, &notEmpty), E_POINTER);
    EXPECT_EQ(path->AvoidRect(nullptr, 4, &moved), E_POINTER);
    EXPECT_EQ(path->AvoidRect(&label, 4, nullptr), E_POINTER);
    EXPECT_EQ(path->SetBounds(nullptr), E_POINTER);
    EXPECT_EQ(path->SetTransform(nullptr), E_POINTER);
}

TEST_F(GraphicsPath, PolyPolylineTakesEachSeriesAfterTheOnesBefore)
{
    setBounds({0, 0, 200, 100});
    const POINT points[] = {{0, 10}, {10, 10}, {20, 10}, {100, 60}, {120, 60}};
    // The series with count -4 is skipped and uses up no points, so the last series still begins
    // at index 3 with (100, 60).
    const int counts[] = {3, -4, 2};
    EXPECT_EQ(path->AddPolyPolyline(points, counts, 3), S_OK);
    EXPECT_TRUE(hit(5, 50));
    EXPECT_TRUE(hit(110, 70));
    EXPECT_FALSE(hit(110, 50));
    // Were the points joined, the edge from (20, 10) to (100, 60) would pass x = 50 at about y =
    // 29, and this pixel below it would be inside.
    EXPECT_FALSE(hit(50, 50)) << "two series, not one";
}

// Pixel centres more than a pixel away from every edge agree with an even-odd test of the
// closed polylines; the rectangles cover exactly the pixels that hit.
struct Recorded {
    // A set of series with the two numbers that give their baseline: the bottom of the bounds and
    // the origin's y, which are added together.
    const char* name;
    LONG baselineBottom;
    LONG originY;
    std::vector<Series> series;
};

const Recorded kRecorded[] = {
    {"zigzag", 200, 0, {{{10, 150}, {40, 60}, {70, 140}, {100, 30}, {130, 170}, {160, 90}, {190, 120}}}},
    {"series crossing its baseline", 100, 0, {{{10, 50}, {50, 150}, {90, 20}, {130, 120}, {170, 70}}}},
    {"series looping back over itself", 150, 10, {{{10, 100}, {120, 40}, {90, 10}, {40, 60}, {140, 130}, {180, 80}}}},
    {"two overlapping series", 180, 0, {{{0, 60}, {100, 60}, {140, 120}}, {{50, 100}, {90, 20}, {190, 90}}}},
};

// Follows a ray to the right of the point and flips the answer at each edge it meets. One flag
// serves all polygons, so a point covered by two series counts as outside. `j` trails `i`, which
// makes the first edge the closing one from the last point to the first.
bool insideEvenOdd(const std::vector<std::vector<std::pair<double, double>>>& polygons, double x, double y)
{
    bool inside = false;
    for (const auto& p : polygons)
        for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
            const auto [xi, yi] = p[i];
            const auto [xj, yj] = p[j];
            // Holds only for an edge with its ends on different sides of y. A horizontal edge
            // fails the first part, so the division by yj - yi is not reached with zero, and a
            // corner shared by two edges passed in one direction counts once.
            if ((yi > y) != (yj > y) && x < xi + (y - yi) * (xj - xi) / (yj - yi))
                inside = !inside;
        }
    return inside;
}

// Distance to the nearest edge, taken as a segment and not as an endless line: the clamp holds the
// foot of the perpendicular between the two ends. An edge of no length is measured from its one
// point, which avoids dividing by zero.
double distanceToEdges(const std::vector<std::vector<std::pair<double, double>>>& polygons, double x, double y)
{
    double best = INFINITY;
    for (const auto& p : polygons)
        for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
            const auto [ax, ay] = p[j];
            const auto [bx, by] = p[i];
            const double dx = bx - ax, dy = by - ay;
            const double length2 = dx * dx + dy * dy;
            const double t = length2 == 0 ? 0 : std::clamp(((x - ax) * dx + (y - ay) * dy) / length2, 0.0, 1.0);
            best = std::min(best, std::hypot(x - (ax + t * dx), y - (ay + t * dy)));
        }
    return best;
}

TEST_F(GraphicsPath, HitsAndRectanglesFollowTheClosedArea)
{
    for (const Recorded& recorded : kRecorded) {
        SCOPED_TRACE(recorded.name);
        path->Clear();
        setBounds({0, 0, 200, recorded.baselineBottom});
        // The x of 3 must have no effect; the polygons below are built without it, so a shift
        // would show up as wrong pixels.
        path->SetOrigin(3, recorded.originY);
        std::vector<std::vector<std::pair<double, double>>> polygons;
        const double baseline = recorded.baselineBottom + recorded.originY;
        for (const Series& s : recorded.series) {
            add(s);
            auto& polygon = polygons.emplace_back();
            polygon.emplace_back(s.front().x, baseline);
            for (const POINT& p : s)
                polygon.emplace_back(p.x, p.y);
            polygon.emplace_back(s.back().x, baseline);
        }

        // Expands each rectangle into its pixels with right and bottom left out. A set is used so
        // that the total can be compared with the number of hits.
        std::set<std::pair<int, int>> covered;
        for (const RECT& r : rectangles())
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    covered.insert({x, y});

        int checkedInside = 0, checkedOutside = 0;
        size_t hits = 0;
        for (int y = -5; y < 215; ++y)
            for (int x = -5; x < 205; ++x) {
                const bool isHit = hit(x, y);
                hits += isHit;
                ASSERT_EQ(covered.count({x, y}) == 1, isHit) << "pixel " << x << "," << y;
                // A pixel is judged by its centre. Within one pixel of an edge the exact test and
                // the scan conversion may round differently, so those pixels are compared with the
                // rectangles only.
                const double cx = x + 0.5, cy = y + 0.5;
                if (distanceToEdges(polygons, cx, cy) <= 1.0)
                    continue;
                const bool inside = insideEvenOdd(polygons, cx, cy);
                (inside ? checkedInside : checkedOutside) += 1;
                ASSERT_EQ(isHit, inside) << "pixel " << x << "," << y;
            }
        // Each pixel of the grid has matched already, so equal totals show that no rectangle
        // reaches beyond the grid.
        EXPECT_EQ(hits, covered.size());
        // Guards against a comparison that skips nearly everything: both sides of the outline need
        // a good number of checked pixels.
        EXPECT_GT(checkedInside, 1000);
        EXPECT_GT(checkedOutside, 1000);
    }
}

// A gap marker splits the area: each run of points between gaps closes down to the baseline by
// itself, and no spike rises to the marker's height.
TEST_F(GraphicsPath, GapMarkersSplitTheArea)
{
    struct Case {
        const char* name;
        Series series;
        // Points to ask for with the expected answer. The probes far above a series, such as (25,
        // -500000), lie where a spike from (20, 40) to a marker taken as a height would pass.
        std::vector<std::pair<POINT, bool>> probes;
    };
    const Case cases[] = {
        {"gap in the middle",
         {{10, 50}, {20, 40}, {30, kGap}, {40, 60}, {50, 30}},
         {{{15, 80}, true}, {{45, 80}, true}, {{30, 80}, false}, {{30, 10}, false}, {{29, 0}, false},
          {{25, -500000}, false}}},
        {"the other marker, at the start",
         {{10, kGap + 1}, {20, 40}, {40, 40}},
         {{{30, 60}, true}, {{15, 60}, false}, {{12, -1000}, false}}},
        {"gap at the end",
         {{10, 40}, {30, 40}, {40, kGap}},
         {{{20, 60}, true}, {{35, 60}, false}, {{38, -1000}, false}}},
        {"two gaps in a row, a lone point between gaps",
         {{10, 40}, {20, 40}, {30, kGap}, {40, kGap}, {50, 40}, {60, kGap}, {70, 40}, {80, 40}},
         {{{15, 60}, true}, {{75, 60}, true}, {{50, 60}, false}, {{45, 60}, false}, {{35, 60}, false}}},
        {"only gaps", {{10, kGap}, {20, kGap}}, {{{15, 60}, false}, {{15, -900000}, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        path->Clear();
        setBounds({0, 0, 100, 100});
        add(c.series);
        for (const auto& [p, expected] : c.probes)
            EXPECT_EQ(hit(p.x, p.y), expected) << p.x << "," << p.y;
        // The highest real point in the table is at y = 30, so any rectangle that starts above
        // that comes from a marker.
        for (const RECT& r : rectangles())
            EXPECT_GE(r.top, 30) << "nothing of the region lies above the series";
    }
}

// Far coordinates, through the host's calls or a transform, cost no more than near ones: the
// region only covers the square where pixels can be asked for, and a transform that is not
// finite is refused.
TEST_F(GraphicsPath, FarCoordinatesAreAnsweredAtOnce)
{
    struct Case {
        const char* name;
        Series series;
        POINT inside;
        POINT outside;
    };
    // With empty bounds the baseline is y = 0. A diagonal then encloses, to the right of 0, the
    // pixels with y below x: (100, 50) is inside and (50, 100) is not.
    const Case cases[] = {
        {"diagonal to 2^26", {{0, 0}, {1 << 26, 1 << 26}}, {100, 50}, {50, 100}},
        {"diagonal to the end of the range", {{0, 0}, {INT32_MAX, INT32_MAX}}, {100, 50}, {50, 100}},
        {"across the whole range", {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}}, {100, 50}, {50, 100}},
        {"steep", {{0, INT32_MIN}, {1, INT32_MAX}}, {0, -5}, {1, -5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        path->Clear();
        setBounds({0, 0, 0, 0});
        add(c.series);
        EXPECT_TRUE(hit(c.inside.x, c.inside.y));
        EXPECT_FALSE(hit(c.outside.x, c.outside.y));
        EXPECT_FALSE(hit(INT32_MAX, 1)) << "beyond the square nothing is inside";
        for (const RECT& r : rectangles()) {
            ASSERT_GE(r.left, -KEL_REGION_EXTENT);
            ASSERT_GE(r.top, -KEL_REGION_EXTENT);
            ASSERT_LE(r.right, KEL_REGION_EXTENT);
            ASSERT_LE(r.bottom, KEL_REGION_EXTENT);
        }
    }

    const float inf = INFINITY;
    const float refused[][6] = {{inf, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 0, -inf}, {1, NAN, 0, 1, 0, 0}, {1, 0, 0, 1, NAN, 0}};
    const float doubling[6] = {2, 0, 0, 2, 0, 0};
    ASSERT_EQ(path->SetTransform(doubling), S_OK);
    for (const auto& t : refused)
        EXPECT_EQ(path->SetTransform(t), E_INVALIDARG);
    path->Clear();
    // Doubled, the series runs from (20, 20) to (40, 20) over the baseline 0, so (30, 15) is
    // inside. With the identity it would cover 10 to 20 by 0 to 10, and (15, 5) would hit instead.
    // The doubling also has to outlast the Clear above.
    add({{10, 10}, {20, 10}});
    EXPECT_TRUE(hit(30, 15)) << "the last finite transform stays";
    EXPECT_FALSE(hit(15, 5));
}

// Crossings: baseline segments count, a rectangle between two points still meets the segment
// joining them, and a segment with a gap-marker end never counts.
TEST_F(GraphicsPath, IntersectsRectLooksAtTheSegmentsNearTheRectangle)
{
    struct Case {
        const char* name;
        Series series;
        RECT rect;
        bool crosses;
    };
    // Only segments count here, not the area. The rectangle {15, 60, 25, 90} lies between the
    // series at y = 50 and the baseline at 100 and between the sides at 10 and 30, so it crosses
    // nothing although its pixels would hit.
    const Case cases[] = {
        {"over the vertical baseline edge", {{10, 50}, {30, 50}}, {5, 70, 15, 80}, true},
        {"inside the area, off every edge", {{10, 50}, {30, 50}}, {15, 60, 25, 90}, false},
        {"between two points", {{10, 50}, {30, 50}}, {15, 40, 25, 60}, true},
        {"above the series", {{10, 50}, {30, 50}}, {15, 20, 25, 40}, false},
        {"left of the series", {{10, 50}, {30, 50}}, {0, 0, 5, 200}, false},
        {"right of the series", {{10, 50}, {30, 50}}, {35, 0, 50, 200}, false},
        {"series through it", {{50, 100}, {60, 100}, {70, 100}}, {52, 80, 68, 110}, true},
        {"gap marker inside it", {{50, 95}, {60, kGap}, {70, 95}}, {52, 80, 68, 110}, false},
        {"gap marker beside it", {{50, 95}, {60, 95}, {70, kGap + 1}}, {52, 80, 58, 110}, true},
    };
    // Set once for the whole table, because Clear drops the polylines and keeps the bounds. The
    // first case depends on it: its vertical edge must run from y = 50 down to 100.
    setBounds({0, 0, 200, 100});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        path->Clear();
        add(c.series);
        EXPECT_EQ(crosses(c.rect), c.crosses);
    }
}

// A series that climbs through the label and falls away beyond it, and a second one that ends
// inside the label's columns.
const Series kClimb{{0, 100}, {40, 70}, {60, 60}, {80, 120}, {120, 130}};
const Series kShortTail{{50, 140}, {100, 190}};
// 60 wide and 20 high. A move changes only top and bottom and keeps the height, so a top of 130
// goes with a bottom of 150.
const RECT kLabel{50, 85, 110, 105};

// `side` 4 moves the label below the series and 2 above it; 1 and 3 only detect. `moved` then
// tells that the label met the series, so it is true for detection even though `expected` is still
// kLabel. Moving above puts the bottom at the climb's highest point, y = 60, and so the top at 60
// - 20 = 40.
struct AvoidCase {
    const char* name;
    bool sorted;
    int side;
    std::vector<Series> series;
    RECT expected;
    bool moved;
};

// Sorted, side 4: (60,60)-(80,120) meets the label and puts its top at 120; there
// (80,120)-(120,130) meets it and puts it at 130; there the short tail meets it (190).
// Band, side 4: one pass over 50..110 x 85..200; the deepest clipped crossing is
// (80,120)-(110,127.5), rounded to 128; the short tail has no point right of the band.
const AvoidCase kAvoidCases[] = {
    {"sorted, below", true, 4, {kClimb}, {50, 130, 110, 150}, true},
    {"sorted, below, step by step", true, 4, {kClimb, kShortTail}, {50, 190, 110, 210}, true},
    {"sorted, above", true, 2, {kClimb}, {50, 40, 110, 60}, true},
    {"sorted, unknown side moves above", true, 7, {kClimb}, {50, 40, 110, 60}, true},
    {"sorted, detect only (1)", true, 1, {kClimb}, kLabel, true},
    {"sorted, detect only (3)", true, 3, {kClimb}, kLabel, true},
    {"sorted, clear of the series", true, 4, {{{0, 10}, {200, 10}}}, kLabel, false},
    {"band, below", false, 4, {kClimb}, {50, 128, 110, 148}, true},
    {"band, below, short tail ignored", false, 4, {kClimb, kShortTail}, {50, 128, 110, 148}, true},
    {"band, above", false, 2, {kClimb}, {50, 40, 110, 60}, true},
    {"band, detect only (1)", false, 1, {kClimb}, kLabel, true},
    {"band, series only below the label", false, 4, {{{0, 160}, {60, 165}, {100, 175}, {200, 170}}},
     {50, 175, 110, 195}, true},
    {"band, clear of the series", false, 4, {{{0, 10}, {200, 10}}}, kLabel, false},
    {"sorted, gap markers never push", true, 4, {{{40, 90}, {60, kGap}, {80, 95}, {100, kGap}, {120, 90}}}, kLabel,
     false},
    {"band, gap markers never push", false, 4, {{{40, 90}, {60, kGap}, {80, 95}, {100, kGap}, {120, 90}}}, kLabel,
     false},
};

TEST_F(GraphicsPath, AvoidRectMovesTheLabelClearOfTheSeries)
{
    for (const AvoidCase& c : kAvoidCases) {
        SCOPED_TRACE(c.name);
        path->Clear();
        setBounds({0, 0, 200, 200});
        for (const Series& s : c.series)
            add(s);
        m_object->setSortedAvoidRect(c.sorted);
        RECT label = kLabel;
        // Starts as the opposite of the expected answer, so a call that leaves it unwritten fails
        // in both directions.
        bool moved = !c.moved;
        ASSERT_EQ(path->AvoidRect(&label, c.side, &moved), S_OK);
        EXPECT_EQ(moved, c.moved);
        expectRect(label, c.expected);
    }
}

// The caller's array cannot grow: the failure is logged and answered, and the array is left
// empty rather than half filled.
TEST_F(GraphicsPath, RectangleArrayOutOfMemoryIsLoggedAndAnswered)
{
    setBounds({0, 0, 200, 200});
    add(kClimb);
    bool hitNow = false;
    path->HitTest(60, 150, &hitNow); // builds the region, so that only the array still grows
    ASSERT_TRUE(hitNow);

    kellog::setMask(kellog::kError);
    testing::internal::CaptureStderr();
    KelRectArray array{};
    bool notEmpty = true;
    // Raised for this one call only. The result is kept and checked after the flag is down again,
    // since the test framework allocates memory too.
    s_failRealloc = true;
    const HRESULT result = path->GetRectangles(&array, &notEmpty);
    s_failRealloc = false;
    // A record known to be written when error logging works. If it does not show up in the
    // captured text, logging is off and the check for the failure record below is skipped.
    kellog::writeNoId(kellog::kError, "probe", 1, "probe", "log is on\n");
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(result, E_OUTOFMEMORY);
    EXPECT_FALSE(notEmpty);
    EXPECT_EQ(array.count, 0);
    if (log.find("log is on") != std::string::npos) {
        EXPECT_NE(log.find("Rectangles: Exception caught"), std::string::npos) << log;
    }

    // The array that failed is passed in again without being reset, which shows that it can still
    // grow once memory is available.
    EXPECT_EQ(path->GetRectangles(&array, &notEmpty), S_OK);
    EXPECT_TRUE(notEmpty);
    EXPECT_GT(array.count, 0);
    KelRectArrayFree(&array);
}

// Through the renderer, as a host reaches it: slot 95 hands out the embedded path, and
// feature 54 switches its AvoidRect method.
TEST(GraphicsPathInRenderer, HostReachesThePathAndItsMethodSwitch)
{
    const int before = KelGetLiveCounts().gdiObjects;
    ModuleHost host;
    ASSERT_TRUE(host.loaded());
    IUnknown* renderer = host.createRenderer();
    ASSERT_NE(renderer, nullptr);
    // Each of these faces holds a reference of its own, given back through slot 2 at the end of
    // the test.
    auto* renderer3 = queryFace<void>(renderer, IID_IRenderer3);
    auto* features = queryFace<void>(renderer, IID_IRenderFeatures);
    ASSERT_NE(renderer3, nullptr);
    ASSERT_NE(features, nullptr);

    IKelGraphicsPath2* graph = nullptr;
    ASSERT_EQ(callSlot<HRESULT>(renderer3, 95, &graph), S_OK);
    ASSERT_NE(graph, nullptr);
    const RECT bounds{0, 0, 200, 200};
    // Calls go by slot number, as a host makes them: on the path 2 releases, 4 adds a polyline, 7
    // hit-tests, 10 sets the bounds and 13 is AvoidRect. Changing the order of the interface's
    // methods breaks this test.
    callSlot<HRESULT>(graph, 10, &bounds);
    callSlot<HRESULT>(graph, 4, kClimb.data(), static_cast<int>(kClimb.size()));
    bool hitNow = false;
    EXPECT_EQ(callSlot<HRESULT>(graph, 7, 60, 150, &hitNow), S_OK);
    EXPECT_TRUE(hitNow);
    EXPECT_EQ(callSlot<HRESULT>(graph, 7, 60, 50, &hitNow), S_OK);
    EXPECT_FALSE(hitNow);

    // Uses a fresh label for each call because AvoidRect moves it in place. The top alone tells
    // the methods apart: below the climb, sorted gives 130 and band gives 128, as in kAvoidCases.
    auto avoid = [&]() {
        RECT label = kLabel;
        bool moved = false;
        callSlot<HRESULT>(graph, 13, &label, 4, &moved);
        return label.top;
    };
    EXPECT_EQ(avoid(), 130);
    // On the features face, slot 4 sets a switch and slot 3 reads it. The path must follow at
    // once, with its polylines still in place.
    callSlot<void>(features, 4, 54, 0);
    EXPECT_EQ(avoid(), 128);
    EXPECT_FALSE(callSlot<bool>(features, 3, 54));
    callSlot<void>(features, 4, 54, 1);
    EXPECT_EQ(avoid(), 130);

    callSlot<ULONG>(graph, 2);
    callSlot<ULONG>(features, 2);
    callSlot<ULONG>(renderer3, 2);
    renderer->Release();
    EXPECT_EQ(KelGetLiveCounts().gdiObjects, before) << "the renderer takes its path's region with it";
}

} // namespace

namespace {

// The path a host holds stays valid after the renderer's last release, and a host releasing
// once too often never frees it under the renderer; the renderer's own count is unchanged.
TEST(GraphicsPathInRenderer, HostReferencesOutliveTheRendererAndNeverFreeItUnderIt)
{
    const int before = KelGetLiveCounts().gdiObjects;
    ModuleHost host;
    ASSERT_TRUE(host.loaded());
    IUnknown* renderer = host.createRenderer();
    ASSERT_NE(renderer, nullptr);
    auto* renderer3 = queryFace<void>(renderer, IID_IRenderer3);
    ASSERT_NE(renderer3, nullptr);

    IKelGraphicsPath2* once = nullptr;
    ASSERT_EQ(callSlot<HRESULT>(renderer3, 95, &once), S_OK);
    // Slot 95 took a reference for the host on top of the renderer's own, so this release goes
    // from 2 to 1. The next one is one too many and must still answer 1.
    EXPECT_EQ(callSlot<ULONG>(once, 2), 1u);
    EXPECT_EQ(callSlot<ULONG>(once, 2), 1u) << "the renderer's own reference stays";
    // Slot 96 returns its object directly instead of through an out-parameter. The same pair of
    // releases, one due and one too many, must answer 1 both times.
    IUnknown* object = callSlot<IUnknown*>(renderer3, 96);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_EQ(object->Release(), 1u);

    IKelGraphicsPath2* held = nullptr;
    ASSERT_EQ(callSlot<HRESULT>(renderer3, 95, &held), S_OK);
    ASSERT_EQ(held, once) << "the same path, still alive";
    const RECT bounds{0, 0, 200, 200};
    callSlot<HRESULT>(held, 10, &bounds);
    callSlot<HRESULT>(held, 4, kClimb.data(), static_cast<int>(kClimb.size()));

    // Leaves the reference behind `renderer` as the last one. The path that the host still holds
    // must not show in this count.
    EXPECT_EQ(callSlot<ULONG>(renderer3, 2), 1u);
    EXPECT_EQ(renderer->Release(), 0u) << "the renderer's last release answers as before";
    bool hit = false;
    EXPECT_EQ(callSlot<HRESULT>(held, 7, 60, 150, &hit), S_OK);
    EXPECT_TRUE(hit) << "the held path answers after the renderer has gone";
    // With the renderer gone, the host's reference is the only one left, so this release ends the
    // path and takes the region built by the hit test with it.
    EXPECT_EQ(callSlot<ULONG>(held, 2), 0u);
    EXPECT_EQ(KelGetLiveCounts().gdiObjects, before) << "the path goes with the host's last reference";
}

} // namespace
