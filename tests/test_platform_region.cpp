// Paths and regions of the platform layer: figures recorded on a memory DC, filled into a
// region with the even-odd rule and GDI's pixel inclusion, read back as banded rectangles.
#include "RegionScanReference.h"
#include "kelwin/diag.h"
#include "kelwin/gdi.h"
#include "kelwin/region.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Figure = std::vector<POINT>;

// Records each figure as an open polyline in one path bracket on a fresh memory DC, then turns the
// path into a region. The first point is not repeated at the end, so the tests rely on
// PathToRegion to close every figure. The viewport origin is set before recording because it
// shifts the points as they go into the path. The DC goes away here, but the region lives on and
// the caller must pass it to DeleteObject.
HRGN regionOf(const std::vector<Figure>& figures, POINT viewportOrigin = {0, 0})
{
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_TRUE(SetViewportOrgEx(dc, viewportOrigin.x, viewportOrigin.y, nullptr));
    std::vector<POINT> points;
    std::vector<DWORD> counts;
    // PolyPolyline wants one flat point array plus a length per figure. Two squares become 8
    // points with counts {4, 4}.
    for (const Figure& f : figures) {
        points.insert(points.end(), f.begin(), f.end());
        counts.push_back(static_cast<DWORD>(f.size()));
    }
    EXPECT_TRUE(BeginPath(dc));
    EXPECT_TRUE(PolyPolyline(dc, points.data(), counts.data(), static_cast<DWORD>(counts.size())));
    EXPECT_TRUE(EndPath(dc));
    HRGN region = PathToRegion(dc);
    DeleteDC(dc);
    return region;
}

// Reads a live region's rectangles in stored order. The first GetRegionData call, with a null
// buffer, only asks for the size, and the second fills a buffer of that size. An empty region has
// just the header and gives an empty vector. The handle stays with the caller.
std::vector<RECT> rectanglesOf(HRGN region)
{
    const DWORD size = GetRegionData(region, 0, nullptr);
    std::vector<char> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    EXPECT_EQ(GetRegionData(region, size, data), size);
    std::vector<RECT> rects(data->rdh.nCount);
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (!rects.empty())
        memcpy(rects.data(), data->Buffer, rects.size() * sizeof(RECT));
    return rects;
}

// Ray casting to the right from the point (x, y), in exact integers: an edge counts when it
// spans the row (top row inclusive) and crosses it strictly right of x. The pixel (x, y) is
// inside when the count is odd.
bool evenOddInside(const std::vector<Figure>& figures, int64_t x, int64_t y)
{
    bool inside = false;
    for (const Figure& f : figures)
        for (size_t i = 0; i < f.size(); ++i) {
            const POINT a = f[i];
            // The modulo joins the last point back to the first, so figures are closed here just
            // as the path is closed when it becomes a region.
            const POINT b = f[(i + 1) % f.size()];
            // Both ends on the same side means the edge does not span the row. This also skips
            // horizontal edges, so the division by (b.y - a.y) that the next step avoids could not
            // have been by zero. A vertex shared by two edges going the same way counts once. For
            // the square, row 0 is spanned by its sides and row 10 is not.
            if ((a.y > y) == (b.y > y))
                continue;
            // x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y), multiplied out by (b.y - a.y).
            const __int128 lhs = static_cast<__int128>(x - a.x) * (b.y - a.y);
            const __int128 rhs = static_cast<__int128>(y - a.y) * (b.x - a.x);
            // Multiplying by a negative (b.y - a.y) turns the comparison round, so upward edges
            // use the opposite sign. For the square at (9, 5), the right side gives lhs = -1 * 10
            // = -10 and rhs = 0, which toggles, while the left side gives -90 > 0, which does not,
            // so the pixel is inside. At x = 10 the right side gives 0 < 0 and the pixel is
            // outside.
            if (b.y > a.y ? lhs < rhs : lhs > rhs)
                inside = !inside;
        }
    return inside;
}

bool sameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Only the corners are listed. The edge from the last point to the first is implied, here as in
// the other figures.
const Figure kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const Figure kTriangle{{2, 1}, {21, 9}, {4, 17}};
// A pentagram drawn in one stroke: its middle is covered twice and so is outside.
const Figure kStar{{20, 0}, {32, 36}, {1, 14}, {39, 14}, {8, 36}};

// A named set of figures. The name is shown by SCOPED_TRACE when a check in the loop over kShapes
// fails.
struct Shape {
    const char* name;
    std::vector<Figure> figures;
};

// Shared by the pixel test and the band test. A shape added here must lie within -3..44 on both
// axes, because the pixel test scans just that window and compares the total pixel count with it.
const Shape kShapes[] = {
    {"square", {kSquare}},
    {"triangle", {kTriangle}},
    {"star", {kStar}},
    {"two overlapping squares", {kSquare, Figure{{5, 5}, {15, 5}, {15, 15}, {5, 15}}}},
    {"open series over a baseline", {Figure{{0, 30}, {0, 12}, {7, 3}, {13, 20}, {19, 5}, {25, 18}, {25, 30}}}},
};

TEST(PlatformRegion, SquareIsOneRectangleWithItsRightAndBottomEdgesOutside)
{
    HRGN region = regionOf({kSquare});
    ASSERT_NE(region, nullptr);

    const DWORD size = GetRegionData(region, 0, nullptr);
    // One rectangle must give exactly one RECT after the header, with no padding counted in the
    // size.
    ASSERT_EQ(size, sizeof(RGNDATAHEADER) + sizeof(RECT));
    std::vector<char> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    // A buffer one byte too small is refused with 0 and not filled in part.
    EXPECT_EQ(GetRegionData(region, size - 1, data), 0u);
    ASSERT_EQ(GetRegionData(region, size, data), size);
    // The header is four 4-byte fields followed by a 16-byte bounding RECT, which makes 32.
    EXPECT_EQ(data->rdh.dwSize, 32u);
    EXPECT_EQ(data->rdh.iType, static_cast<DWORD>(RDH_RECTANGLES));
    EXPECT_EQ(data->rdh.nCount, 1u);
    EXPECT_EQ(data->rdh.nRgnSize, sizeof(RECT));
    EXPECT_TRUE(sameRect(data->rdh.rcBound, RECT{0, 0, 10, 10}));
    RECT only;
    memcpy(&only, data->Buffer, sizeof only);
    EXPECT_TRUE(sameRect(only, RECT{0, 0, 10, 10}));

    // Pixels 0 to 9 belong to the square on both axes. Coordinate 10 is the first one past the
    // right or bottom edge.
    EXPECT_TRUE(PtInRegion(region, 0, 0));
    EXPECT_TRUE(PtInRegion(region, 9, 9));
    EXPECT_FALSE(PtInRegion(region, 10, 5));
    EXPECT_FALSE(PtInRegion(region, 5, 10));
    EXPECT_FALSE(PtInRegion(region, -1, 5));
    EXPECT_TRUE(DeleteObject(region));
}

// Compares three answers for every pixel of a window: PtInRegion, the rectangles from
// GetRegionData, and the ray casting of evenOddInside. The window reaches past the shapes on every
// side, so pixels wrongly added around an edge show up too.
TEST(PlatformRegion, EveryPixelAgreesWithAnIndependentEvenOddTest)
{
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        HRGN region = regionOf(shape.figures);
        ASSERT_NE(region, nullptr);
        // The rectangles are spread into single pixels. A set hides overlaps between rectangles,
        // which the band test checks instead.
        std::set<std::pair<int, int>> fromRects;
        for (const RECT& r : rectanglesOf(region))
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    fromRects.insert({x, y});
        int inside = 0;
        for (int y = -3; y < 45; ++y)
            for (int x = -3; x < 45; ++x) {
                const bool expected = evenOddInside(shape.figures, x, y);
                inside += expected;
                ASSERT_EQ(PtInRegion(region, x, y) != FALSE, expected) << "pixel " << x << "," << y;
                ASSERT_EQ(fromRects.count({x, y}) == 1, expected) << "pixel " << x << "," << y;
            }
        // The loop above sees only the window. Equal totals prove that the rectangles cover no
        // pixel outside it.
        EXPECT_EQ(fromRects.size(), static_cast<size_t>(inside));
        // Without this, a shape for which both sides found nothing would pass unnoticed.
        EXPECT_GT(inside, 0);
        DeleteObject(region);
    }
}

TEST(PlatformRegion, StarHasAnEvenOddHoleInItsMiddle)
{
    HRGN region = regionOf({kStar});
    EXPECT_FALSE(PtInRegion(region, 20, 20));
    EXPECT_TRUE(PtInRegion(region, 20, 5));  // top tip
    EXPECT_TRUE(PtInRegion(region, 5, 15));  // left tip
    // An offset of zero moves nothing and is used to ask for the region's kind. The hole and the
    // tips need more than one rectangle, hence COMPLEXREGION.
    EXPECT_EQ(OffsetRgn(region, 0, 0), COMPLEXREGION);
    DeleteObject(region);
}

TEST(PlatformRegion, RectanglesComeInCoalescedBandsFromTopToBottomAndLeftToRight)
{
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        HRGN region = regionOf(shape.figures);
        const std::vector<RECT> rects = rectanglesOf(region);
        ASSERT_FALSE(rects.empty());
        // bandSpans and bandRows run in parallel, with one entry per band: the x spans in it, and
        // its top and bottom. Both start with the band of the first rectangle, so the loop opens a
        // new entry only when the top changes. The overlapping squares give the spans {0-10},
        // {0-5, 10-15} and {5-15} for rows 0-5, 5-10 and 10-15.
        std::vector<std::vector<std::pair<LONG, LONG>>> bandSpans(1);
        std::vector<std::pair<LONG, LONG>> bandRows{{rects[0].top, rects[0].bottom}};
        for (size_t i = 0; i < rects.size(); ++i) {
            const RECT& r = rects[i];
            ASSERT_LT(r.left, r.right);
            ASSERT_LT(r.top, r.bottom);
            if (i > 0) {
                const RECT& p = rects[i - 1];
                if (r.top == p.top) {
                    ASSERT_EQ(r.bottom, p.bottom) << "a band has one height";
                    // Strictly greater, because two boxes that touch in x must already have been
                    // joined into one.
                    ASSERT_GT(r.left, p.right) << "boxes of a band are apart and in x order";
                } else {
                    ASSERT_GE(r.top, p.bottom) << "bands go downward without overlap";
                    bandSpans.emplace_back();
                    bandRows.emplace_back(r.top, r.bottom);
                }
            }
            bandSpans.back().emplace_back(r.left, r.right);
        }
        for (size_t b = 1; b < bandSpans.size(); ++b) {
            // Only bands that touch can be merged. Two bands with a gap of empty rows between them
            // may rightly have the same spans.
            if (bandRows[b].first == bandRows[b - 1].second) {
                EXPECT_NE(bandSpans[b], bandSpans[b - 1]) << "touching bands with the same spans are one band";
            }
        }
        DeleteObject(region);
    }
}

TEST(PlatformRegion, ViewportOriginShiftsFiguresAndOffsetRgnShiftsTheRegion)
{
    // The square recorded with this origin covers x from -5 to 4 and y from -7 to 2, so (5, 3) is
    // the first pixel past its bottom right corner.
    HRGN region = regionOf({kSquare}, POINT{-5, -7});
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(PtInRegion(region, -5, -7));
    EXPECT_FALSE(PtInRegion(region, 5, 3));
    // The opposite offset brings the square back to where it would be without an origin. One
    // rectangle gives SIMPLEREGION.
    EXPECT_EQ(OffsetRgn(region, 5, 7), SIMPLEREGION);
    const std::vector<RECT> rects = rectanglesOf(region);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_TRUE(sameRect(rects[0], RECT{0, 0, 10, 10}));
    DeleteObject(region);

    HDC dc = CreateCompatibleDC(nullptr);
    // Starts at values that differ from the default origin, so the zeros checked below must have
    // been written by the call.
    POINT previous{1, 1};
    EXPECT_TRUE(SetViewportOrgEx(dc, 3, 4, &previous));
    EXPECT_EQ(previous.x, 0);
    EXPECT_EQ(previous.y, 0);
    EXPECT_TRUE(SetViewportOrgEx(dc, 0, 0, &previous));
    EXPECT_EQ(previous.x, 3);
    EXPECT_EQ(previous.y, 4);
    DeleteDC(dc);
}

TEST(PlatformRegion, FlatFigureGivesAnEmptyRegion)
{
    // Both points lie on row 5, so no edge spans a row and no pixel is inside. The result is still
    // a real region with a handle to delete, not a null one.
    HRGN region = regionOf({Figure{{0, 5}, {30, 5}}});
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(OffsetRgn(region, 1, 1), NULLREGION);
    EXPECT_EQ(GetRegionData(region, 0, nullptr), sizeof(RGNDATAHEADER));
    // RGNDATA is larger than its header because of the Buffer member, so this buffer is bigger
    // than needed. The return value is the bytes used, not the buffer size passed in.
    RGNDATA data;
    ASSERT_EQ(GetRegionData(region, sizeof data, &data), sizeof(RGNDATAHEADER)); // the bytes used
    EXPECT_EQ(data.rdh.nCount, 0u);
    EXPECT_TRUE(sameRect(data.rdh.rcBound, RECT{0, 0, 0, 0}));
    EXPECT_FALSE(PtInRegion(region, 5, 5));
    DeleteObject(region);
}

TEST(PlatformRegion, PathBracketRules)
{
    const POINT points[] = {{0, 0}, {10, 0}, {10, 10}};
    const DWORD three = 3;
    const DWORD one = 1;
    HDC dc = CreateCompatibleDC(nullptr);

    // With no bracket opened yet, recording, closing and converting must all fail.
    EXPECT_FALSE(PolyPolyline(dc, points, &three, 1)) << "outside a bracket";
    EXPECT_FALSE(EndPath(dc));
    EXPECT_EQ(PathToRegion(dc), nullptr);

    ASSERT_TRUE(BeginPath(dc));
    // The refused calls from here must leave the bracket open and usable, which the accepted call
    // after them shows.
    EXPECT_FALSE(PolyPolyline(dc, points, &one, 1)) << "a polyline needs two points";
    EXPECT_FALSE(PolyPolyline(dc, nullptr, &three, 1));
    EXPECT_FALSE(PolyPolyline(dc, points, nullptr, 1));
    // This triangle contains pixel (8, 2), which is tested again after the second bracket.
    EXPECT_TRUE(PolyPolyline(dc, points, &three, 1));
    EXPECT_EQ(PathToRegion(dc), nullptr) << "the bracket is still open";

    // A new bracket discards the figures of the last one.
    ASSERT_TRUE(BeginPath(dc));
    // Placed well away from the first figure, so a leftover of that figure would show at (8, 2)
    // and could not be mistaken for this one.
    const POINT far[] = {{100, 100}, {110, 100}, {110, 110}, {100, 110}};
    const DWORD four = 4;
    EXPECT_TRUE(PolyPolyline(dc, far, &four, 1));
    ASSERT_TRUE(EndPath(dc));
    HRGN region = PathToRegion(dc);
    ASSERT_NE(region, nullptr);
    EXPECT_FALSE(PtInRegion(region, 8, 2));
    EXPECT_TRUE(PtInRegion(region, 105, 105));
    EXPECT_EQ(PathToRegion(dc), nullptr) << "the path is used up";
    DeleteObject(region);

    EXPECT_FALSE(BeginPath(nullptr));
    EXPECT_FALSE(SetViewportOrgEx(nullptr, 0, 0, nullptr));
    DeleteDC(dc);
}

TEST(PlatformRegion, DeletedAndForeignHandlesAreRefused)
{
    // Counts are compared with a starting value, so objects alive before this test do not matter.
    // The DC made inside regionOf is deleted there, which leaves the region as the only gain.
    const int before = KelGetLiveCounts().gdiObjects;
    HRGN region = regionOf({kTriangle});
    EXPECT_EQ(KelGetLiveCounts().gdiObjects, before + 1);
    EXPECT_TRUE(DeleteObject(region));
    EXPECT_EQ(KelGetLiveCounts().gdiObjects, before);

    // Once deleted, the handle is refused by every call below, each with its own failure value:
    // FALSE, 0 or RGN_ERROR.
    EXPECT_FALSE(DeleteObject(region));
    EXPECT_FALSE(PtInRegion(region, 5, 5));
    EXPECT_EQ(GetRegionData(region, 0, nullptr), 0u);
    EXPECT_EQ(OffsetRgn(region, 1, 1), RGN_ERROR);
    // The address of an ordinary variable is not null but was never handed out as a handle, so it
    // must be refused as well.
    int notARegion = 0;
    EXPECT_FALSE(DeleteObject(&notARegion));
    EXPECT_FALSE(PtInRegion(nullptr, 0, 0));
}

// A series that drops to a gap marker a million rows up, and a figure so far out that its
// crossings need more than 64-bit products.
// Exact inside the square that regions cover, empty beyond it, however far the figures reach.
TEST(PlatformRegion, SteepAndFarFiguresAreExactInsideTheSquare)
{
    // The ray casting knows no limits, so the square is applied here. It is half open like the
    // rectangles: -KEL_REGION_EXTENT is inside it and KEL_REGION_EXTENT is not.
    auto expected = [](const std::vector<Figure>& figures, int64_t x, int64_t y) {
        const int64_t e = KEL_REGION_EXTENT;
        return x >= -e && x < e && y >= -e && y < e && evenOddInside(figures, x, y);
    };
    const std::vector<Figure> spike{Figure{{0, 100}, {0, 50}, {10, 40}, {13, -999999}, {16, 60}, {30, 45}, {30, 100}}};
    HRGN region = regionOf(spike);
    ASSERT_NE(region, nullptr);
    // Rows are picked where the answer changes: around the tip of the spike, on both sides of the
    // square's upper limit, and near the ordinary points of the series.
    for (int y : {-999999, -999998, -500000, -KEL_REGION_EXTENT - 1, -KEL_REGION_EXTENT, -1000, 0, 39, 40, 41, 59,
                  60, 99, 100})
        for (int x = -1; x <= 31; ++x)
            ASSERT_EQ(PtInRegion(region, x, y) != FALSE, expected(spike, x, y)) << "pixel " << x << "," << y;
    // Rows with equal spans must share a band. The spike is very tall but only a few pixels wide,
    // so its spans change seldom and the count stays small.
    EXPECT_LT(rectanglesOf(region).size(), 400u);
    DeleteObject(region);

    // The same triangle near a corner of the square, partly beyond it, and far outside it.
    for (LONG far : {KEL_REGION_EXTENT - 1000, 2000000000}) {
        SCOPED_TRACE(far);
        const std::vector<Figure> triangle{Figure{{far, -far}, {far + 1000, -far + 7}, {far - 3000, -far + 19}}};
        region = regionOf(triangle);
        ASSERT_NE(region, nullptr);
        int inside = 0;
        // The scan goes one pixel beyond the triangle's bounds on each side, so a region that
        // spills over an edge is caught.
        for (LONG y = -far - 1; y <= -far + 20; ++y)
            for (LONG x = far - 3001; x <= far + 1001; ++x) {
                ASSERT_EQ(PtInRegion(region, x, y) != FALSE, expected(triangle, x, y)) << "pixel " << x << "," << y;
                inside += expected(triangle, x, y);
            }
        // The near triangle must cover some pixels and the far one none. This keeps the loop from
        // passing with the wrong kind of emptiness.
        EXPECT_EQ(inside > 0, far < KEL_REGION_EXTENT);
        DeleteObject(region);
    }

    // A figure over the whole coordinate range fills the whole square and no more.
    region = regionOf({Figure{{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}}});
    const std::vector<RECT> rects = rectanglesOf(region);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_TRUE(sameRect(rects[0], RECT{-KEL_REGION_EXTENT, -KEL_REGION_EXTENT, KEL_REGION_EXTENT, KEL_REGION_EXTENT}));
    DeleteObject(region);
}

} // namespace

namespace {

// A move toward the ends of the range keeps what still fits and drops the rest whole: no box is
// left cut to nothing.
TEST(PlatformRegion, OffsetToTheEndsOfTheRangeDropsWhatLeavesIt)
{
    struct Case {
        int dx, dy;
        RECT expected; // left > right: nothing left
    };
    // The square is 10 wide. Moved by INT32_MAX - 15, its right edge lands on INT32_MAX - 5 and
    // fits. Moved by INT32_MAX - 5, the right edge would pass the end and is held at INT32_MAX,
    // which leaves a width of 5. Moved by INT32_MAX, left and right would both be INT32_MAX, so
    // the box is dropped.
    const Case cases[] = {
        {INT32_MAX - 15, 0, {INT32_MAX - 15, 0, INT32_MAX - 5, 10}},
        {INT32_MAX - 5, 0, {INT32_MAX - 5, 0, INT32_MAX, 10}},
        {0, INT32_MIN + 5, {0, INT32_MIN + 5, 10, INT32_MIN + 15}},
        {INT32_MAX, INT32_MAX, {1, 0, 0, 0}},
        {INT32_MIN, 0, {INT32_MIN, 0, INT32_MIN + 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        HRGN region = regionOf({kSquare});
        const bool empty = c.expected.left > c.expected.right;
        EXPECT_EQ(OffsetRgn(region, c.dx, c.dy), empty ? NULLREGION : SIMPLEREGION);
        const std::vector<RECT> rects = rectanglesOf(region);
        ASSERT_EQ(rects.size(), empty ? 0u : 1u);
        if (!empty) {
            EXPECT_TRUE(sameRect(rects[0], c.expected));
        }
        DeleteObject(region);
    }
}

} // namespace

namespace {

// Like Shape, but it owns its name, because the names of the random cases are put together at run
// time.
struct FigureSet {
    std::string name;
    std::vector<Figure> figures;
};

// A chart series over a baseline: n points left to right across width pixels, so that dense
// series put hundreds of points into each pixel column.
Figure chartSeries(int n, int width, int baseline, unsigned seed)
{
    // A fixed seed makes the same series in every run, so a failure can be repeated.
    std::mt19937 random(seed);
    Figure f{{0, baseline}};
    // The 64-bit product keeps i * width from overflowing. With 20000 points over 120 pixels,
    // about 166 points in a row get the same x. The height is a sine wave around 60 with up to 4
    // pixels of noise either way.
    for (int i = 0; i < n; ++i)
        f.push_back(POINT{static_cast<LONG>(int64_t{i} * width / n),
                          static_cast<LONG>(60 + 40 * std::sin(i * 12.0 / n)) + static_cast<LONG>(random() % 9) - 4});
    // Comes straight down from the last point, so the implied closing edge runs flat along the
    // baseline and adds no crossing.
    f.push_back(POINT{f.back().x, baseline});
    return f;
}

// Random figures of a few points in a box of the given size around a centre; with few distinct
// x values, runs of points on one vertical line are common (at the start, the end and across
// the figure's closing edge too).
Figure randomFigure(std::mt19937& random, int points, LONG centre, LONG size, int columns)
{
    Figure f;
    for (int i = 0; i < points; ++i) {
        // Picks one of `steps` evenly spaced values from centre - size up to, but not including,
        // centre + size. With 4 steps, centre 0 and size 20 the values are -20, -10, 0 and 10. The
        // 64-bit steps are needed because the product goes far beyond 32 bits for the largest
        // sizes.
        const auto pick = [&](int steps) {
            return static_cast<LONG>(int64_t{centre} + static_cast<int64_t>(random() % steps) * (2 * int64_t{size}) / steps - size);
        };
        // A column count of 0 means x is as free as y.
        const LONG x = columns > 0 ? pick(columns) : pick(1 << 20);
        f.push_back(POINT{x, pick(1 << 20)});
    }
    return f;
}

// Builds the inputs for the comparison with the reference scan: hand-made figures for particular
// edge cases first, then 300 random sets.
std::vector<FigureSet> scanCases()
{
    std::vector<FigureSet> cases{
        {"square", {kSquare}},
        {"triangle", {kTriangle}},
        {"self-intersecting star", {kStar}},
        {"overlapping squares", {kSquare, Figure{{5, 5}, {15, 5}, {15, 15}, {5, 15}}}},
        {"concave comb",
         {Figure{{0, 0}, {4, 30}, {8, 2}, {12, 30}, {16, 1}, {20, 30}, {24, 0}, {24, 40}, {0, 40}}}},
        {"gap marker spike", {Figure{{0, 100}, {0, 50}, {10, 40}, {13, -999999}, {16, 60}, {30, 45}, {30, 100}}}},
        {"series split at gaps",
         {Figure{{0, 90}, {0, 30}, {5, 20}, {9, 35}, {9, 90}}, Figure{{14, 90}, {14, 25}, {20, 40}, {20, 90}}}},
        {"vertical runs up and down",
         {Figure{{3, 50}, {3, 10}, {3, 40}, {3, 5}, {3, 30}, {7, 20}, {7, 45}, {7, 2}, {7, 44}, {12, 9}, {12, 50}}}},
        {"vertical run across the closing edge", {Figure{{5, 10}, {5, 30}, {20, 25}, {20, 3}, {5, 0}, {5, 18}}}},
        {"duplicate points", {Figure{{0, 0}, {0, 0}, {9, 9}, {9, 9}, {9, 9}, {0, 20}, {0, 20}}}},
        {"far outside the square",
         {Figure{{INT32_MIN, INT32_MIN}, {8, 20}, {56, 20}, {1 << 26, 1 << 26}, {INT32_MAX, INT32_MAX}, {INT32_MAX, 100}}}},
        {"near the square's corner",
         {Figure{{KEL_REGION_EXTENT - 1000, -KEL_REGION_EXTENT + 3}, {KEL_REGION_EXTENT + 1000, -KEL_REGION_EXTENT + 10},
                 {KEL_REGION_EXTENT - 3000, -KEL_REGION_EXTENT - 19}}}},
        {"wholly below the square", {Figure{{0, KEL_REGION_EXTENT}, {50, KEL_REGION_EXTENT + 40}, {-20, INT32_MAX}}}},
        {"far below the square", {Figure{{0, KEL_REGION_EXTENT + 5}, {50, KEL_REGION_EXTENT + 40}, {-20, INT32_MAX}}}},
        {"wholly above the square", {Figure{{0, -KEL_REGION_EXTENT}, {50, -KEL_REGION_EXTENT - 40}, {-20, INT32_MIN}}}},
        {"whole range", {Figure{{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}}}},
        {"dense chart series", {chartSeries(20000, 120, 150, 1)}},
        {"sparse chart series", {chartSeries(300, 1200, 150, 2)}},
        {"two series over one baseline", {chartSeries(5000, 200, 150, 3), chartSeries(4000, 200, 130, 4)}},
    };
    // The seed is fixed, so a name such as "random 27" stands for the same figures in every run.
    // Adding or removing a draw changes the cases that follow it.
    std::mt19937 random(20261218);
    for (int i = 0; i < 300; ++i) {
        // Figures over the square's whole height visit every row of it: a few of them only.
        const LONG size = i % 25 == 2 ? 100000 : i % 4 == 0 ? 20 : i % 4 == 1 ? 300 : i % 4 == 2 ? 5000 : 1 << 30;
        // The centre is used for x and y alike, so every fifth case sits on the square's bottom
        // right corner and is partly cut off. Case 27, for example, has size 100000, centre 0 and
        // only 4 distinct x values per figure.
        const LONG centre = i % 5 == 0 ? KEL_REGION_EXTENT : 0;
        std::vector<Figure> figures;
        const int count = 1 + static_cast<int>(random() % 3);
        for (int f = 0; f < count; ++f)
            figures.push_back(randomFigure(random, 2 + static_cast<int>(random() % 30), centre, size, i % 3 == 0 ? 4 : 0));
        cases.push_back({"random " + std::to_string(i), figures});
    }
    return cases;
}

// The scan conversion must give exactly the rectangles of the slower one it replaced, which
// worked out every crossing of every row it visited.
TEST(PlatformRegion, ScanGivesTheRectanglesOfTheReferenceScan)
{
    for (const FigureSet& c : scanCases()) {
        SCOPED_TRACE(c.name);
        std::vector<POINT> points;
        // The reference takes int counts while PolyPolyline takes DWORD, so the figures are
        // flattened again here and not shared with regionOf.
        std::vector<int> counts;
        for (const Figure& f : c.figures) {
            points.insert(points.end(), f.begin(), f.end());
            counts.push_back(static_cast<int>(f.size()));
        }
        const std::vector<RECT> expected =
            region_reference::scanRectangles(points.data(), counts.data(), static_cast<int>(counts.size()));
        HRGN region = regionOf(c.figures);
        ASSERT_NE(region, nullptr);
        const std::vector<RECT> rects = rectanglesOf(region);
        // Deleted before the assertions, because a failing ASSERT leaves the test at once and
        // would skip the cleanup.
        DeleteObject(region);
        ASSERT_EQ(rects.size(), expected.size());
        // Compared by position, so the order of the rectangles must match as well as the area they
        // cover.
        for (size_t i = 0; i < rects.size(); ++i)
            ASSERT_TRUE(sameRect(rects[i], expected[i]))
                << "rectangle " << i << ": " << rects[i].left << "," << rects[i].top << "," << rects[i].right << ","
                << rects[i].bottom << " against " << expected[i].left << "," << expected[i].top << "," << expected[i].right
                << "," << expected[i].bottom;
    }
}

} // namespace

namespace {

// Lays out region data by hand: the header, then the rectangles as given, without sorting or
// joining them. The bounding box stays zero, so the tests using this expect the result to come
// from the rectangles alone.
std::vector<char> regionBytes(const std::vector<RECT>& rects)
{
    std::vector<char> bytes(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    RGNDATAHEADER header{sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(rects.size()),
                         static_cast<DWORD>(rects.size() * sizeof(RECT)), RECT{0, 0, 0, 0}};
    memcpy(bytes.data(), &header, sizeof header);
    if (!rects.empty())
        memcpy(bytes.data() + sizeof header, rects.data(), rects.size() * sizeof(RECT));
    return bytes;
}

// A region's data makes the same region again; rectangles in any order, overlapping or empty,
// make their union; data that is not whole is refused.
TEST(PlatformRegion, RegionDataMakesTheRegionAgain)
{
    HRGN star = regionOf({kStar});
    const std::vector<RECT> rects = rectanglesOf(star);
    const DWORD size = GetRegionData(star, 0, nullptr);
    std::vector<char> data(size);
    ASSERT_EQ(GetRegionData(star, size, reinterpret_cast<RGNDATA*>(data.data())), size);
    DeleteObject(star);

    // Taken after the star is deleted, so it serves as the base for the final count too.
    const int before = KelGetLiveCounts().gdiObjects;
    HRGN again = ExtCreateRegion(nullptr, size, reinterpret_cast<const RGNDATA*>(data.data()));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(KelGetLiveCounts().gdiObjects, before + 1);
    const std::vector<RECT> made = rectanglesOf(again);
    ASSERT_EQ(made.size(), rects.size());
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_TRUE(sameRect(made[i], rects[i])) << "rectangle " << i;
    EXPECT_FALSE(PtInRegion(again, 20, 20));
    EXPECT_TRUE(DeleteObject(again));

    // The last two rectangles are empty, one with no width and one with its edges reversed, and
    // must add nothing.
    const std::vector<RECT> loose{{5, 5, 15, 15}, {0, 0, 10, 10}, {3, 3, 3, 9}, {8, 8, 2, 2}};
    std::vector<char> bytes = regionBytes(loose);
    HRGN unionOf = ExtCreateRegion(nullptr, static_cast<DWORD>(bytes.size()), reinterpret_cast<const RGNDATA*>(bytes.data()));
    ASSERT_NE(unionOf, nullptr);
    // The shared part, rows 5 to 10, is one span from 0 to 15. This is a union, unlike the
    // even-odd fill of the same two squares, which leaves their overlap out.
    const std::vector<RECT> expected{{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}};
    const std::vector<RECT> got = rectanglesOf(unionOf);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_TRUE(sameRect(got[i], expected[i])) << "rectangle " << i;
    DeleteObject(unionOf);

    // A header with a count of zero is valid data and makes an empty region.
    const std::vector<char> none = regionBytes({});
    HRGN empty = ExtCreateRegion(nullptr, static_cast<DWORD>(none.size()), reinterpret_cast<const RGNDATA*>(none.data()));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(OffsetRgn(empty, 0, 0), NULLREGION);
    DeleteObject(empty);

    // The stated size is separate from the buffer, so a call can claim fewer bytes than there are.
    // A region made here by mistake would not be deleted, and the live count at the end would
    // reveal it.
    auto refused = [](std::vector<char> b, DWORD size, const XFORM* xform = nullptr) {
        return ExtCreateRegion(xform, size, reinterpret_cast<const RGNDATA*>(b.data())) == nullptr;
    };
    const auto whole = static_cast<DWORD>(bytes.size());
    EXPECT_TRUE(refused(bytes, whole - 1)) << "the last rectangle cut short";
    EXPECT_TRUE(refused(bytes, sizeof(RGNDATAHEADER) - 1)) << "no whole header";
    std::vector<char> wrongType = bytes;
    // Byte 4 is the low byte of iType, the second 4-byte field, on a little-endian machine.
    // Likewise, byte 0 below is the low byte of dwSize.
    wrongType[4] = 2;
    EXPECT_TRUE(refused(wrongType, whole));
    std::vector<char> wrongSize = bytes;
    wrongSize[0] = 31;
    EXPECT_TRUE(refused(wrongSize, whole));
    std::vector<char> tooMany = bytes;
    // Times 16 bytes per RECT this is 0x100000010, which wraps to 16 in 32 bits and would seem to
    // fit the buffer. The refusal shows that the count is checked without that wrap. Offset 8 is
    // nCount.
    const DWORD count = 0x10000001;
    memcpy(tooMany.data() + 8, &count, sizeof count);
    EXPECT_TRUE(refused(tooMany, whole));
    // Even a transform that changes nothing is refused.
    const XFORM identity{1, 0, 0, 1, 0, 0};
    EXPECT_TRUE(refused(bytes, whole, &identity)) << "regions are not transformed";
    EXPECT_EQ(ExtCreateRegion(nullptr, whole, nullptr), nullptr);
    // None of the refused calls may leave an object behind.
    EXPECT_EQ(KelGetLiveCounts().gdiObjects, before);
}

} // namespace
