// Every platform call looks its handle up before it follows it: a handle of another kind, a
// deleted one or any other address is refused the way Win32 refuses a bad handle.
#include <kelwin/kelwin.h>

#include <gtest/gtest.h>

namespace {

// Records a closed 10 by 10 square on the DC and turns it into a region that the caller has to
// delete. The calls must keep this order, since a figure is taken only inside an open bracket and
// a region only from a closed one.
HRGN squareRegion(HDC dc)
{
    const POINT square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const DWORD four = 4;
    BeginPath(dc);
    PolyPolyline(dc, square, &four, 1);
    EndPath(dc);
    return PathToRegion(dc);
}

TEST(PlatformHandles, PathCallsRefuseWhatIsNoDc)
{
    HWND window = CreateWindowExA(0, "Any", "handles", WS_OVERLAPPEDWINDOW, 0, 0, 40, 30, nullptr, nullptr, nullptr,
                                  nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HRGN region = squareRegion(dc);
    ASSERT_NE(region, nullptr);
    HDC deleted = CreateCompatibleDC(nullptr);
    // The bracket is left open on purpose when the DC goes, so that the new DC at the end of the
    // test can show it inherits nothing.
    ASSERT_TRUE(BeginPath(deleted));
    ASSERT_TRUE(DeleteDC(deleted));
    int local = 0;

    const struct {
        const char* name;
        HDC handle;
    } notDcs[] = {
        {"a window", reinterpret_cast<HDC>(window)},
        {"a region", reinterpret_cast<HDC>(region)},
        {"a deleted DC", deleted},
        {"any address", reinterpret_cast<HDC>(&local)},
        {"null", nullptr},
    };
    const POINT points[] = {{0, 0}, {5, 5}};
    const DWORD two = 2;
    for (const auto& c : notDcs) {
        SCOPED_TRACE(c.name);
        // Seeded with 7 so that a refused call which still wrote the old origin, normally 0, would
        // show.
        POINT previous{7, 7};
        EXPECT_FALSE(SetViewportOrgEx(c.handle, 1, 1, &previous));
        EXPECT_EQ(previous.x, 7);
        EXPECT_FALSE(BeginPath(c.handle));
        EXPECT_FALSE(PolyPolyline(c.handle, points, &two, 1));
        EXPECT_FALSE(EndPath(c.handle));
        EXPECT_EQ(PathToRegion(c.handle), nullptr);
        EXPECT_EQ(GetDeviceCaps(c.handle, HORZRES), 0);
        EXPECT_FALSE(DeleteDC(c.handle));
    }
    // The address of this variable was passed as a DC, so a changed value would mean some call had
    // written through it.
    EXPECT_EQ(local, 0);

    // A new DC starts without a path, whatever the DC before it at any address left open.
    HDC fresh = CreateCompatibleDC(nullptr);
    EXPECT_FALSE(EndPath(fresh));
    POINT origin{7, 7};
    EXPECT_TRUE(SetViewportOrgEx(fresh, 0, 0, &origin));
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    DeleteDC(fresh);

    DeleteObject(region);
    DeleteDC(dc);
    DestroyWindow(window);
}

TEST(PlatformHandles, RegionCallsRefuseWhatIsNoRegion)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // The handle's value is kept after the region is deleted and serves as the stale entry in the
    // table below.
    HRGN gone = squareRegion(dc);
    ASSERT_TRUE(DeleteObject(gone));
    HBRUSH brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    int local = 0;
    const struct {
        const char* name;
        HRGN handle;
    } notRegions[] = {
        {"a deleted region", gone},
        {"a DC", reinterpret_cast<HRGN>(dc)},
        {"a brush", reinterpret_cast<HRGN>(brush)},
        {"any address", reinterpret_cast<HRGN>(&local)},
        {"null", nullptr},
    };
    for (const auto& c : notRegions) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(PtInRegion(c.handle, 5, 5));
        // Zero can only mean refusal here, because even an empty region reports the size of its
        // header.
        EXPECT_EQ(GetRegionData(c.handle, 0, nullptr), 0u);
        EXPECT_EQ(OffsetRgn(c.handle, 1, 1), RGN_ERROR);
    }
    EXPECT_FALSE(DeleteObject(gone)) << "a region is deleted once";
    EXPECT_TRUE(DeleteObject(brush)) << "stock objects may be deleted, and stay";
    EXPECT_EQ(local, 0);
    DeleteDC(dc);
    // These counts are absolute, so anything still alive from earlier in the same process fails
    // them too. The stock brush still exists at this point and must not be counted.
    EXPECT_EQ(KelGetLiveCounts().gdiObjects, 0);
    EXPECT_EQ(KelGetLiveCounts().deviceContexts, 0);
}

} // namespace
