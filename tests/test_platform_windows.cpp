// The platform layer's windows, paint cycle, device contexts and bitmaps, checked through the
// Win32 calls a host makes and the pixels it reads back.
#include <kelwin/kelwin.h>

#include <gtest/gtest.h>

#include "KelDcPixels.h"
#include "StderrCapture.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// RECT has no equality operator of its own, so the four edges are compared one by one. Callers can
// write the expected rectangle as a braced list in the second argument.
bool sameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The class name is never registered here, so these windows run DefWindowProcA and leave nothing
// in g_seen. The default style lacks WS_VISIBLE, so such a window starts hidden. A caller that
// passes a parent passes WS_CHILD as well.
HWND makeWindow(int x, int y, int width, int height, HWND parent = nullptr, DWORD style = WS_OVERLAPPEDWINDOW)
{
    return CreateWindowExA(0, "AnyClassName", "test", style, x, y, width, height, parent, nullptr, nullptr, nullptr);
}

// The sign of height picks the row order: positive puts the bottom row first in memory, negative
// the top row. At 32 bits a row needs no padding, so pixel (x, row) is at row * width + x. bits
// may be null when the caller does not want the pixels, and the caller deletes the bitmap.
HBITMAP makeDib(int width, int height, void** bits)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

// Must come after a test has destroyed what it made, since it expects every count to be back at
// zero. The tests that use PresentingWindow wrap it in an inner block so that its destructor has
// run by then. EXPECT rather than ASSERT lets one run name each kind of object left over.
void expectNothingLive()
{
    const KelLiveCounts counts = KelGetLiveCounts();
    EXPECT_EQ(counts.windows, 0);
    EXPECT_EQ(counts.deviceContexts, 0);
    EXPECT_EQ(counts.gdiObjects, 0);
    EXPECT_EQ(counts.glContexts, 0);
    EXPECT_EQ(counts.drawables, 0);
}

// An 8 x 6 window with a GL context current on its DC, and the GL calls its pictures are made
// of; what it made goes when it ends.
struct PresentingWindow {
    // A fatal gtest assertion cannot be used in a constructor, so a failing step just leaves
    // context null or current false, and the test asserts ready() afterwards.
    PresentingWindow()
    {
        window = makeWindow(0, 0, 8, 6);
        dc = GetDC(window);
        PIXELFORMATDESCRIPTOR wanted{};
        wanted.nSize = sizeof(wanted);
        wanted.nVersion = 1;
        wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        wanted.iPixelType = PFD_TYPE_RGBA;
        wanted.cColorBits = 32;
        // The DC needs its pixel format before a context can be made for it. If setting it fails,
        // context keeps its null initial value.
        if (SetPixelFormat(dc, ChoosePixelFormat(dc, &wanted), &wanted))
            context = wglCreateContext(dc);
        current = context != nullptr && wglMakeCurrent(dc, context);
    }
    // The context goes first because it draws to the DC, and the DC is released before its window
    // is destroyed. When a test has already called releaseContext, context is null and nothing is
    // deleted twice.
    ~PresentingWindow()
    {
        releaseContext();
        ReleaseDC(window, dc);
        DestroyWindow(window);
    }
    // The GL entry points are plain pointers that are null when the lookup found nothing, so a
    // test asserts this before it draws.
    bool ready() const { return current && clearColour && clear && enable && disable && scissor; }
    // The context is made non-current before it is deleted, and the pointer is cleared so that the
    // destructor does not delete it again. The result is true when there was a context and its
    // deletion succeeded.
    bool releaseContext()
    {
        wglMakeCurrent(nullptr, nullptr);
        const bool deleted = context != nullptr && wglDeleteContext(context);
        context = nullptr;
        return deleted;
    }
    // Clears the whole back buffer to one colour and presents it. It needs the context current and
    // the entry points found, which is what ready() checks.
    bool present(float r, float g, float b)
    {
        clearColour(r, g, b, 1);
        clear(0x4000); // the colour buffer
        return SwapBuffers(dc) != FALSE;
    }

    HWND window = nullptr;
    HDC dc = nullptr;
    HGLRC context = nullptr;
    bool current = false;
    // These initialisers run before the constructor body, so the entry points are looked up before
    // this object's context exists. The tests depend on the lookup working at that point.
    void (*clearColour)(float, float, float, float) =
        reinterpret_cast<void (*)(float, float, float, float)>(wglGetProcAddress("glClearColor"));
    void (*clear)(unsigned) = reinterpret_cast<void (*)(unsigned)>(wglGetProcAddress("glClear"));
    void (*enable)(unsigned) = reinterpret_cast<void (*)(unsigned)>(wglGetProcAddress("glEnable"));
    void (*disable)(unsigned) = reinterpret_cast<void (*)(unsigned)>(wglGetProcAddress("glDisable"));
    void (*scissor)(int, int, int, int) =
        reinterpret_cast<void (*)(int, int, int, int)>(wglGetProcAddress("glScissor"));
};

} // namespace

TEST(PlatformWindows, RectanglesHaveNoNonClientAreaAndChildrenSitInTheirParent)
{
    HWND window = makeWindow(10, 20, 300, 200);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindow(window));
    RECT rect;
    ASSERT_TRUE(GetClientRect(window, &rect));
    // The client area has the full 300 x 200 asked for at creation, although WS_OVERLAPPEDWINDOW
    // asks for a caption and borders. The window rectangle below has the same size, offset by the
    // position.
    EXPECT_TRUE(sameRect(rect, {0, 0, 300, 200}));
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_TRUE(sameRect(rect, {10, 20, 310, 220}));

    HWND child = makeWindow(5, 6, 50, 40, window, WS_CHILD | WS_VISIBLE);
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(GetWindowRect(child, &rect));
    // A child's position counts from its parent, but GetWindowRect answers in screen coordinates:
    // 10 + 5 and 20 + 6 give the corner (15, 26), and 50 x 40 more gives (65, 66).
    EXPECT_TRUE(sameRect(rect, {15, 26, 65, 66}));
    EXPECT_EQ(makeWindow(0, 0, 10, 10, nullptr, WS_CHILD), nullptr) << "a child needs a parent";

    ASSERT_TRUE(MoveWindow(window, 100, 50, 120, 90, TRUE));
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_TRUE(sameRect(rect, {100, 50, 220, 140}));
    ASSERT_TRUE(GetWindowRect(child, &rect));
    // The child was not moved itself. Its offset (5, 6) now counts from the parent's new corner
    // (100, 50), and its size stays 50 x 40.
    EXPECT_TRUE(sameRect(rect, {105, 56, 155, 96}));

    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(IsWindow(child)) << "destroying a window destroys its children";
    // The handle is dead after the first call, so a second destroy reports failure.
    EXPECT_FALSE(DestroyWindow(window));
    expectNothingLive();
}

// Window rectangles at the ends of the coordinate range: edges are held at the range's ends
// instead of wrapping round.
TEST(PlatformWindows, WindowRectanglesAtTheEndsOfTheRange)
{
    struct Case {
        POINT parent; // a top-level window at parent, or none when parent.x is 0
        POINT position;
        RECT expected;
    };
    // Each edge is worked out from the full sum and then held in range by itself. In the fourth
    // case the left edge would be INT32_MAX + 100, so both left and right end at INT32_MAX and the
    // width is zero. In the last, the left edge INT32_MIN - 5 is held at INT32_MIN, while the
    // right edge is INT32_MIN - 5 + 200, which is INT32_MIN + 195 and not + 200.
    const Case cases[] = {
        {{0, 0}, {INT32_MAX - 100, 10}, {INT32_MAX - 100, 10, INT32_MAX, 60}},
        {{0, 0}, {10, INT32_MAX - 10}, {10, INT32_MAX - 10, 210, INT32_MAX}},
        {{0, 0}, {INT32_MIN, INT32_MIN}, {INT32_MIN, INT32_MIN, INT32_MIN + 200, INT32_MIN + 50}},
        {{INT32_MAX - 100, 0}, {200, 0}, {INT32_MAX, 0, INT32_MAX, 50}},
        {{INT32_MIN, INT32_MIN}, {-5, -5}, {INT32_MIN, INT32_MIN, INT32_MIN + 195, INT32_MIN + 45}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x << "," << c.position.y);
        HWND parent = c.parent.x == 0 ? nullptr : makeWindow(c.parent.x, c.parent.y, 10, 10);
        HWND window = makeWindow(c.position.x, c.position.y, 200, 50, parent, parent ? WS_CHILD : WS_OVERLAPPEDWINDOW);
        ASSERT_NE(window, nullptr);
        RECT rect;
        ASSERT_TRUE(GetWindowRect(window, &rect));
        EXPECT_TRUE(sameRect(rect, c.expected))
            << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
        // Destroying the parent takes the child with it, so one call cleans up either kind of
        // case.
        DestroyWindow(parent != nullptr ? parent : window);
    }
    expectNothingLive();
}

TEST(PlatformWindows, DesktopIsOneFixedMonitor)
{
    RECT rect;
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &rect));
    EXPECT_TRUE(sameRect(rect, {0, 0, 1920, 1080}));
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
    // The desktop handle answers questions about its size but cannot be destroyed, moved or drawn
    // on, and it does not count as a live window.
    EXPECT_FALSE(DestroyWindow(GetDesktopWindow()));
    EXPECT_FALSE(MoveWindow(GetDesktopWindow(), 0, 0, 10, 10, TRUE));
    EXPECT_EQ(GetDC(GetDesktopWindow()), nullptr);
    EXPECT_EQ(KelGetLiveCounts().windows, 0);
}

TEST(PlatformWindows, PaintCycleHandsOutAndValidatesTheUpdateRegion)
{
    HWND window = makeWindow(0, 0, 200, 100);
    RECT rect;
    ASSERT_TRUE(GetUpdateRect(window, &rect, FALSE)) << "a new window is wholly invalid";
    EXPECT_TRUE(sameRect(rect, {0, 0, 200, 100}));

    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    // BeginPaint hands out the window's one DC, the same handle that GetDC gives, and not a DC
    // made for this paint.
    EXPECT_EQ(dc, GetDC(window));
    EXPECT_EQ(paint.hdc, dc);
    EXPECT_TRUE(sameRect(paint.rcPaint, {0, 0, 200, 100}));
    EXPECT_TRUE(EndPaint(window, &paint));
    EXPECT_FALSE(GetUpdateRect(window, &rect, FALSE));
    // With nothing to paint, GetUpdateRect returns FALSE and still writes an empty rectangle, so
    // the values of the earlier call do not linger.
    EXPECT_TRUE(sameRect(rect, {0, 0, 0, 0}));

    // A second paint without invalidation has nothing to paint.
    BeginPaint(window, &paint);
    // BeginPaint still succeeds when nothing is invalid. The empty rcPaint is what tells the
    // caller there is nothing to draw.
    EXPECT_TRUE(sameRect(paint.rcPaint, {0, 0, 0, 0}));
    EndPaint(window, &paint);

    // Two rectangles: the paint rectangle is their bounding box; parts outside the client are cut.
    const RECT first{10, 10, 20, 20}, second{150, 60, 260, 130};
    ASSERT_TRUE(InvalidateRect(window, &first, TRUE));
    ASSERT_TRUE(InvalidateRect(window, &second, FALSE));
    ASSERT_TRUE(GetUpdateRect(window, &rect, FALSE));
    // The second rectangle is first cut to the 200 x 100 client area, giving (150, 60, 200, 100).
    // Its union with (10, 10, 20, 20) is (10, 10, 200, 100).
    EXPECT_TRUE(sameRect(rect, {10, 10, 200, 100}));
    BeginPaint(window, &paint);
    EXPECT_TRUE(sameRect(paint.rcPaint, {10, 10, 200, 100}));
    // The first invalidation asked for an erase and the second did not. The request stays until
    // the paint and is not overwritten by the later FALSE.
    EXPECT_TRUE(paint.fErase);
    EndPaint(window, &paint);

    const RECT outside{300, 300, 400, 400};
    InvalidateRect(window, &outside, FALSE);
    // A rectangle wholly outside the client area is cut to nothing, so the window stays valid. The
    // null pointer asks just whether there is an update region.
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
    InvalidateRect(window, nullptr, FALSE);
    ASSERT_TRUE(GetUpdateRect(window, &rect, FALSE));
    EXPECT_TRUE(sameRect(rect, {0, 0, 200, 100}));

    // A resize leaves the whole new client area to paint.
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    // The paint before this emptied the update region, so what is found next comes from the resize
    // alone. The window becomes invalid even though the repaint argument is FALSE.
    MoveWindow(window, 0, 0, 300, 50, FALSE);
    ASSERT_TRUE(GetUpdateRect(window, &rect, FALSE));
    EXPECT_TRUE(sameRect(rect, {0, 0, 300, 50}));
    DestroyWindow(window);
    expectNothingLive();
}

TEST(PlatformWindows, WindowDcIsTheWindowsOwn)
{
    HWND window = makeWindow(0, 0, 40, 30);
    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDC(window), dc);
    EXPECT_EQ(WindowFromDC(dc), window);
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    // DeleteDC is for DCs made by CreateCompatibleDC or KelCreatePrinterDC. A window's DC refuses
    // it and lives until DestroyWindow.
    EXPECT_FALSE(DeleteDC(dc)) << "a window DC goes with its window";
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 40) << "the DC stays usable after ReleaseDC";
    // Several GetDC calls have been made by now, yet they count as one DC because they returned
    // the same handle.
    EXPECT_EQ(KelGetLiveCounts().deviceContexts, 1);
    DestroyWindow(window);
    expectNothingLive();
}

TEST(PlatformWindows, FillRectPaintsTheWindowImageAndBitBltReadsItTopRowFirst)
{
    HWND window = makeWindow(0, 0, 8, 6);
    HDC windowDc = GetDC(window);
    HDC memory = CreateCompatibleDC(windowDc);
    struct Case {
        const char* name;
        int height; // negative: top-down
    };
    for (const Case& c : {Case{"top-down", -6}, Case{"bottom-up", 6}}) {
        SCOPED_TRACE(c.name);
        void* bits = nullptr;
        HBITMAP dib = makeDib(8, c.height, &bits);
        ASSERT_NE(dib, nullptr);
        // The filler 0xABABABAB is neither the black nor the white looked for later, so a pixel
        // that no call wrote would show up.
        memset(bits, 0xAB, 8 * 6 * 4);
        HGDIOBJ previous = SelectObject(memory, dib);
        ASSERT_NE(previous, nullptr);

        // The window's image starts as zeros; the black brush writes 0x00000000 too, so paint the
        // memory bitmap white first and blit it in, then blacken the top-left 3 x 2 block.
        const RECT all{0, 0, 8, 6}, block{0, 0, 3, 2};
        ASSERT_EQ(FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), 1);
        ASSERT_TRUE(BitBlt(windowDc, 0, 0, 8, 6, memory, 0, 0, SRCCOPY));
        ASSERT_EQ(FillRect(windowDc, &block, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
        // The bitmap still holds the white that was blitted into the window. Filling it again
        // makes sure that what is checked below was read back from the window.
        memset(bits, 0xAB, 8 * 6 * 4);
        ASSERT_TRUE(BitBlt(memory, 0, 0, 8, 6, windowDc, 0, 0, SRCCOPY));
        // Drawing may be batched, so GDI is flushed before the bitmap's memory is read directly.
        GdiFlush();

        // Lets both row orders share one set of checks. In the bottom-up bitmap the top row is the
        // last in memory, so yFromTop 0 reads row 5 and yFromTop 5 reads row 0.
        auto pixel = [&](int x, int yFromTop) {
            const int row = c.height < 0 ? yFromTop : 5 - yFromTop;
            return static_cast<const uint32_t*>(bits)[row * 8 + x];
        };
        // Right and bottom edges are exclusive. The block {0, 0, 3, 2} therefore ends at pixel (2,
        // 1), and (3, 0) and (0, 2) are the first white pixels beside and below it.
        EXPECT_EQ(pixel(0, 0), 0x00000000u);
        EXPECT_EQ(pixel(2, 1), 0x00000000u);
        EXPECT_EQ(pixel(3, 0), 0x00FFFFFFu);
        EXPECT_EQ(pixel(0, 2), 0x00FFFFFFu);
        EXPECT_EQ(pixel(7, 5), 0x00FFFFFFu);

        // The old bitmap is put back first because a bitmap that is still selected cannot be
        // deleted. It also leaves the DC ready for the next case.
        EXPECT_EQ(SelectObject(memory, previous), dib);
        EXPECT_TRUE(DeleteObject(dib));
    }
    DeleteDC(memory);
    DestroyWindow(window);
    expectNothingLive();
}

TEST(PlatformWindows, BitBltClipsToBothSurfacesAndCopiesOverlapsWithinOne)
{
    HDC memory = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP dib = makeDib(4, -4, &bits);
    SelectObject(memory, dib);
    auto* pixels = static_cast<uint32_t*>(bits);
    // Each pixel holds its own index, so its value tells where it was copied from.
    for (int i = 0; i < 16; ++i)
        pixels[i] = static_cast<uint32_t>(i);
    // Rows 0..2 move down one row: a naive top-down copy would smear row 0 everywhere.
    ASSERT_TRUE(BitBlt(memory, 0, 1, 4, 3, memory, 0, 0, SRCCOPY));
    for (int x = 0; x < 4; ++x) {
        // Row 1 now holds the old row 0 (0 to 3), row 2 the old row 1 (4 to 7) and row 3 the old
        // row 2 (8 to 11). Copying top-down in place would have put 0 to 3 in all of them.
        EXPECT_EQ(pixels[4 + x], static_cast<uint32_t>(x));
        EXPECT_EQ(pixels[8 + x], static_cast<uint32_t>(4 + x));
        EXPECT_EQ(pixels[12 + x], static_cast<uint32_t>(8 + x));
    }
    // Negative destination and oversized extents are cut, not followed out of the bitmap.
    EXPECT_TRUE(BitBlt(memory, -2, -2, 100, 100, memory, 0, 0, SRCCOPY));
    // The rows now start with 0, 0, 4 and 8. A destination of (-2, -2) drops the first two source
    // rows and columns, so (0, 0) takes row 2, column 2, which is 4 + 2 = 6, and (1, 1) takes row
    // 3, column 3, which is 8 + 3 = 11.
    EXPECT_EQ(pixels[0], static_cast<uint32_t>(6)) << "(0,0) received the source's (2,2)";
    EXPECT_EQ(pixels[5], static_cast<uint32_t>(11)) << "(1,1) received the source's (3,3)";
    EXPECT_EQ(pixels[2], static_cast<uint32_t>(2)) << "columns 2 and 3 had no source";
    EXPECT_FALSE(BitBlt(memory, 0, 0, 4, 4, memory, 0, 0, 0x00EE0086)) << "only SRCCOPY";
    // The DC goes before the bitmap because the bitmap is still selected in it.
    DeleteDC(memory);
    DeleteObject(dib);
    expectNothingLive();
}

TEST(PlatformWindows, DibSectionsAndTheirSelection)
{
    // Each case breaks one rule and keeps the other values acceptable, so a refusal points at that
    // rule. The too large case would need 65536 * 65536 * 4 bytes, which is 2^34 and does not fit
    // in 32 bits.
    struct BadCase {
        const char* name;
        WORD bitCount;
        DWORD compression;
        LONG width, height;
    };
    for (const BadCase& c : {BadCase{"16 bits", 16, BI_RGB, 4, 4}, BadCase{"bit fields", 32, 3, 4, 4},
                             BadCase{"zero height", 32, BI_RGB, 4, 0}, BadCase{"zero width", 32, BI_RGB, 0, 4},
                             BadCase{"too large", 32, BI_RGB, 1 << 16, 1 << 16}}) {
        SCOPED_TRACE(c.name);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), c.width, c.height, 1, c.bitCount, c.compression, 0, 0, 0, 0, 0};
        // A non-null start value shows that the failing call itself writes null, so a caller
        // cannot go on with a stale pointer.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
        EXPECT_EQ(bits, nullptr);
    }

    void* bits = nullptr;
    HBITMAP dib = makeDib(5, -3, &bits);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(static_cast<const BYTE*>(bits)[0], 0) << "DIB sections start zeroed";
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectA(dib, sizeof(ds), &ds), static_cast<int>(sizeof(DIBSECTION)));
    EXPECT_EQ(ds.dsBm.bmWidth, 5);
    EXPECT_EQ(ds.dsBm.bmHeight, 3);
    // Five pixels of 4 bytes make a row of 20 bytes, and three rows give the 60 of biSizeImage.
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 20);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    // The BITMAP part gives the height as a plain 3, while the header keeps the sign. A reader
    // that needs the row order has to look at biHeight.
    EXPECT_EQ(ds.dsBmih.biHeight, -3);
    EXPECT_EQ(ds.dsBmih.biSizeImage, 60u);
    BITMAP bm{};
    // The size passed in selects the answer: a DIBSECTION, or its BITMAP part alone. Four bytes
    // hold neither, so that call returns 0.
    EXPECT_EQ(GetObjectA(dib, sizeof(bm), &bm), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmBits, bits);
    EXPECT_EQ(GetObjectA(dib, 4, &bm), 0);

    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(first);
    // A new memory DC already has a stock bitmap selected, and the first SelectObject returns that
    // one.
    HGDIOBJ stock = GetCurrentObject(first, OBJ_BITMAP);
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(SelectObject(first, dib), stock);
    EXPECT_EQ(GetCurrentObject(first, OBJ_BITMAP), dib);
    EXPECT_EQ(SelectObject(second, dib), nullptr) << "a bitmap sits in one DC at a time";
    EXPECT_FALSE(DeleteObject(dib)) << "a selected bitmap cannot be deleted";
    EXPECT_EQ(GetDeviceCaps(first, HORZRES), 5);
    EXPECT_EQ(GetDeviceCaps(first, VERTRES), 3);

    HGDIOBJ black = GetStockObject(BLACK_BRUSH);
    EXPECT_EQ(SelectObject(first, black), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(first, OBJ_BRUSH), black);
    EXPECT_TRUE(DeleteObject(black)) << "deleting a stock object does nothing";
    // Stock brushes and the stock bitmaps of the two DCs are not counted, so the DIB is the one
    // live object.
    EXPECT_EQ(KelGetLiveCounts().gdiObjects, 1);

    EXPECT_TRUE(DeleteDC(first)) << "deleting a DC deselects its bitmap";
    EXPECT_TRUE(DeleteObject(dib));
    EXPECT_FALSE(DeleteObject(dib));
    EXPECT_TRUE(DeleteDC(second));
    EXPECT_FALSE(DeleteDC(second));
    expectNothingLive();
}

TEST(PlatformWindows, DeviceCapsOfDisplayAndPrinterDcs)
{
    HWND window = makeWindow(0, 0, 320, 240);
    HDC memory = CreateCompatibleDC(nullptr);
    // The pixels are not needed here, so no address for them is asked for. The bitmap gives the
    // memory DC its 64 x 32 size.
    HBITMAP dib = makeDib(64, 32, nullptr);
    SelectObject(memory, dib);
    HDC printer = KelCreatePrinterDC(2480, 3508, 300);
    ASSERT_NE(printer, nullptr);
    struct Case {
        HDC dc;
        int index;
        int expected;
    };
    // Sizes in millimetres follow from pixels and resolution: 2480 / 300 * 25.4 is about 209.97,
    // rounded to 210, and 3508 / 300 * 25.4 is about 297.01, rounded to 297. The printable area is
    // the whole sheet, so the physical sizes equal HORZRES and VERTRES and the offsets are 0.
    const Case cases[] = {
        {GetDC(window), LOGPIXELSX, 96},        {GetDC(window), LOGPIXELSY, 96},
        {GetDC(window), HORZRES, 320},          {GetDC(window), VERTRES, 240},
        {GetDC(window), BITSPIXEL, 32},         {GetDC(window), TECHNOLOGY, DT_RASDISPLAY},
        {memory, LOGPIXELSY, 96},               {memory, HORZRES, 64},
        {memory, VERTRES, 32},                  {memory, TECHNOLOGY, DT_RASDISPLAY},
        {printer, TECHNOLOGY, DT_RASPRINTER},   {printer, LOGPIXELSX, 300},
        {printer, LOGPIXELSY, 300},             {printer, HORZRES, 2480},
        {printer, VERTRES, 3508},               {printer, PHYSICALWIDTH, 2480},
        {printer, PHYSICALHEIGHT, 3508},        {printer, PHYSICALOFFSETX, 0},
        {printer, PHYSICALOFFSETY, 0},          {printer, HORZSIZE, 210},
        {printer, VERTSIZE, 297},               {printer, BITSPIXEL, 32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDeviceCaps(c.dc, c.index), c.expected) << "index " << c.index;
    DeleteDC(printer);
    DeleteDC(memory);
    DeleteObject(dib);
    DestroyWindow(window);
    expectNothingLive();
}

TEST(PlatformWindows, PrinterPageIsAWhiteTopDownDibThatGoesWithItsDc)
{
    // A page without an extent or without a resolution gives no DC.
    EXPECT_EQ(KelCreatePrinterDC(0, 100, 300), nullptr);
    EXPECT_EQ(KelCreatePrinterDC(100, 100, 0), nullptr);
    HDC printer = KelCreatePrinterDC(30, 20, 600);
    HGDIOBJ page = GetCurrentObject(printer, OBJ_BITMAP);
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectA(page, sizeof(ds), &ds), static_cast<int>(sizeof(DIBSECTION)));
    EXPECT_EQ(ds.dsBm.bmWidth, 30);
    EXPECT_EQ(ds.dsBm.bmHeight, 20);
    EXPECT_LT(ds.dsBmih.biHeight, 0) << "top row first";
    const auto* pixels = static_cast<const uint32_t*>(ds.dsBm.bmBits);
    // A fresh page has the top byte set as well, unlike the 0x00FFFFFF that the white brush
    // writes. Code that compares whole pixels has to mask that byte.
    EXPECT_EQ(pixels[0], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[30 * 20 - 1], 0xFFFFFFFFu);
    // This rectangle covers the one pixel at column 0 of row 19, the last row. In a top-down page
    // 30 pixels wide that is index 30 * 19 = 570.
    const RECT mark{0, 19, 1, 20};
    FillRect(printer, &mark, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(pixels[30 * 19], 0x00000000u) << "the bottom-left pixel is the last row's first";

    HBITMAP other = makeDib(4, 4, nullptr);
    // A printer DC does not let its bitmap be exchanged, unlike a memory DC. The page cannot be
    // deleted on its own either, and goes with DeleteDC.
    EXPECT_EQ(SelectObject(printer, other), nullptr) << "the page stays selected";
    EXPECT_FALSE(DeleteObject(page));
    DeleteObject(other);
    // The other bitmap is gone by now, so the one object counted is the page that the DC owns.
    EXPECT_EQ(KelGetLiveCounts().gdiObjects, 1);
    EXPECT_TRUE(DeleteDC(printer));
    expectNothingLive();
}

namespace {

struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Global because a window procedure has no other place to leave its results. It has no lock, since
// the test makes its windows and runs its loop on one thread, and the test clears it before each
// step whose messages it counts.
std::vector<Seen> g_seen;

// The message is recorded before it is acted on, so nested messages come later in the list:
// WM_CLOSE stands before the WM_DESTROY that DefWindowProcA causes. User data of 1 marks the
// window whose end posts the quit, so the child's WM_DESTROY posts none.
LRESULT seeingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_seen.push_back({window, message, wParam, lParam});
    if (message == WM_DESTROY && GetWindowLongPtrA(window, GWLP_USERDATA) == 1)
        PostQuitMessage(7);
    return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<UINT> messagesOf(HWND window)
{
    std::vector<UINT> out;
    for (const Seen& s : g_seen)
        if (s.window == window)
            out.push_back(s.message);
    return out;
}

} // namespace

// The message cycle of a headless window: what the class procedure is sent, what the queue
// hands out and in which order, and the quit that ends a loop.
TEST(PlatformWindows, ClassProceduresAndTheQueueOfHeadlessWindows)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = seeingProcedure;
    windowClass.lpszClassName = "KelSeeing";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    // The name is taken while the first registration stands, so the second fails and the reason is
    // in GetLastError.
    EXPECT_EQ(RegisterClassA(&windowClass), 0) << "registered twice";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

    HWND window = makeWindow(0, 0, 80, 60, nullptr, WS_OVERLAPPEDWINDOW);
    // Creating a window of an unknown class does not fail. The window simply gets the default
    // procedure.
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC)), &DefWindowProcA)
        << "a class never registered";
    DestroyWindow(window);

    HWND top = CreateWindowExA(0, "kelseeing", "", WS_OVERLAPPEDWINDOW, 0, 0, 80, 60, nullptr, nullptr, nullptr,
                               nullptr);
    ASSERT_NE(top, nullptr);
    // Set on the top window alone, so that the loop below gets one quit when this window is
    // destroyed.
    SetWindowLongPtrA(top, GWLP_USERDATA, 1);
    HWND child = CreateWindowExA(0, "KelSeeing", "", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(messagesOf(top), std::vector<UINT>{WM_CREATE}) << "class names match without regard to case";

    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "a hidden window is never painted";
    // ShowWindow returns whether the window was visible before, which is FALSE for one made
    // hidden.
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(top));
    // The message is looked at without being removed. A paint stays due until the window is
    // validated, which happens when the message is dispatched to DefWindowProcA.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
    DispatchMessageA(&msg);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "DefWindowProcA validated the window";

    g_seen.clear();
    ASSERT_TRUE(MoveWindow(top, 0, 0, 321, 123, TRUE));
    // One entry shows that the procedure ran inside MoveWindow and that the child, whose size did
    // not change, was sent nothing.
    ASSERT_EQ(g_seen.size(), 1u) << "WM_SIZE is sent, not queued";
    EXPECT_EQ(g_seen[0].message, static_cast<UINT>(WM_SIZE));
    EXPECT_EQ(LOWORD(g_seen[0].lParam), 321);
    EXPECT_EQ(HIWORD(g_seen[0].lParam), 123);

    // Posted messages come in order, before the paint that the resize made due; a filter
    // takes only its window's and its range's.
    g_seen.clear();
    PostMessageA(top, WM_USER + 1, 1, 2);
    PostMessageA(child, WM_USER + 2, 0, 0);
    PostMessageA(top, WM_USER + 3, 0, 0);
    // The child's message is the second of three posted. Taking it by window leaves the other two
    // in the queue, and the next call takes the third by its range.
    ASSERT_TRUE(PeekMessageA(&msg, child, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 3));
    // The first message posted is now the last one left. It still comes before the paint, which
    // has been due since the resize.
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_EQ(msg.lParam, 2);
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
    DispatchMessageA(&msg);

    // WM_CLOSE destroys: WM_DESTROY reaches the window, then its child; the quit ends the loop.
    g_seen.clear();
    PostMessageA(top, WM_CLOSE, 0, 0);
    int loops = 0;
    // GetMessageA returns 0 for the quit, which ends the loop and leaves WM_QUIT in msg. The count
    // stops the loop should messages keep coming without a quit.
    while (GetMessageA(&msg, nullptr, 0, 0) == TRUE && ++loops < 10)
        DispatchMessageA(&msg);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
    ASSERT_EQ(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[0].message, static_cast<UINT>(WM_CLOSE));
    EXPECT_EQ(g_seen[1].window, top);
    EXPECT_EQ(g_seen[1].message, static_cast<UINT>(WM_DESTROY));
    EXPECT_EQ(g_seen[2].window, child);
    EXPECT_EQ(g_seen[2].message, static_cast<UINT>(WM_DESTROY));
    // A filter window that no longer exists gives -1, not 0. A loop that tests for non-zero would
    // therefore go on after this error.
    EXPECT_EQ(GetMessageA(&msg, top, 0, 0), -1) << "no such window";
    // The class is taken out after its windows are gone, which leaves the name free to be
    // registered again.
    EXPECT_TRUE(UnregisterClassA("KelSeeing", nullptr));
    expectNothingLive();
}

// A DISPLAY that names no server, or one that KELWIN_BACKEND overrules, leaves windows headless;
// the server that is not there is said once.
TEST(PlatformWindows, ADisplayThatDoesNotOpenLeavesWindowsHeadlessWithOneRecord)
{
    setenv("DISPLAY", ":9917", 1);
    unsetenv("KELWIN_BACKEND");
    // The capture starts before the first call that may try the display, so the record falls
    // inside it.
    StderrCapture captured;
    EXPECT_EQ(KelGetWindowBackend(), KEL_BACKEND_HEADLESS);
    HWND first = makeWindow(0, 0, 20, 20);
    HWND second = makeWindow(0, 0, 20, 20);
    EXPECT_EQ(KelGetX11Window(first), 0u);
    // Asking for the X11 backend outright is refused as well, and windows stay headless.
    EXPECT_FALSE(KelSetWindowBackend(KEL_BACKEND_X11));
    EXPECT_EQ(KelWrapX11Window(0x400001), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    DestroyWindow(first);
    DestroyWindow(second);
    const std::string text = captured.finish();
    // The whole text is compared, so a second record from the later windows, the refused backend
    // or the wrap would fail here.
    EXPECT_EQ(text, "kelwin: cannot open the X display \":9917\"; windows are headless\n");
    expectNothingLive();
}

// A part of a window copied into a bitmap is the same whether it comes straight from what was
// presented or from the window's image once a GDI call has taken that in: each case once each
// way, with offsets on both sides and rectangles clipped by either edge.
TEST(PlatformWindows, PartsOfTheWindowReadTheSameFromThePresentedFrameAndFromItsImage)
{
    {
        PresentingWindow gl;
        ASSERT_TRUE(gl.ready());
        HDC dc = gl.dc;
        // Red, with a green block at columns 2-4 and (top-down) rows 1-3.
        const auto drawn = [](int x, int y) {
            // The expected colour at a window position, counted from the top-left. It must
            // describe the same picture that present draws.
            return x >= 2 && x <= 4 && y >= 1 && y <= 3 ? 0x00ff00u : 0xff0000u;
        };
        const auto present = [&] {
            gl.clearColour(1, 0, 0, 1);
            gl.clear(0x4000);
            gl.enable(0x0C11); // the scissor test
            // GL counts rows from the bottom. The block ends above top-down row 4, so its lower
            // edge is 6 - 4 = 2 and it covers GL rows 2 to 4, which are rows 3 to 1 from the top.
            gl.scissor(2, 6 - 4, 3, 3);
            gl.clearColour(0, 1, 0, 1);
            gl.clear(0x4000);
            // The scissor test would otherwise also limit the red clear of the next present, and
            // the picture would keep old pixels outside the block.
            gl.disable(0x0C11);
            return SwapBuffers(dc);
        };
        struct Case {
            int x, y, width, height, sourceX, sourceY;
        };
        // In the last case the source starts at (6, 5) in an 8 x 6 window, so of the 3 x 2 asked
        // for there are just columns 6 and 7 of row 5. Two pixels are copied, to (2, 2) and (3,
        // 2).
        const Case cases[] = {
            {0, 0, 8, 6, 0, 0}, {1, 2, 4, 3, 2, 1}, {3, 0, 8, 6, 0, 0},
            {0, 0, 8, 6, 5, 4}, {-2, -1, 6, 5, 0, 0}, {2, 2, 3, 2, 6, 5},
        };
        for (const Case& c : cases) {
            for (const bool taken : {false, true}) {
                SCOPED_TRACE(testing::Message() << "at (" << c.x << ", " << c.y << ") " << c.width << "x" << c.height
                                                << " from (" << c.sourceX << ", " << c.sourceY << ")"
                                                << (taken ? ", image taken" : ", from the presented frame"));
                ASSERT_TRUE(present());
                if (taken) {
                    // An empty rectangle changes no pixel. The fill is made for its side effect:
                    // as a GDI call on the window it takes the presented frame into the window's
                    // image.
                    const RECT nothing{0, 0, 0, 0};
                    FillRect(dc, &nothing, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
                }
                void* bits = nullptr;
                HBITMAP dib = makeDib(8, 6, &bits);
                auto* pixels = static_cast<uint32_t*>(bits);
                // A colour that the picture does not contain, so pixels outside the copied part
                // can be checked to be untouched.
                std::fill(pixels, pixels + 48, 0x123456u);
                HDC memory = CreateCompatibleDC(nullptr);
                HGDIOBJ old = SelectObject(memory, dib);
                EXPECT_TRUE(BitBlt(memory, c.x, c.y, c.width, c.height, dc, c.sourceX, c.sourceY, SRCCOPY));
                int wrong = 0;
                for (int y = 0; y < 6; ++y) {
                    for (int x = 0; x < 8; ++x) {
                        // Works back from a bitmap pixel to the window pixel it should have come
                        // from. With the destination at (1, 2) and the source at (2, 1), pixel (1,
                        // 2) comes from (2, 1). It counts as copied when it lies in the
                        // destination rectangle and its source lies in the window.
                        const int fromX = x - c.x + c.sourceX, fromY = y - c.y + c.sourceY;
                        const bool copied = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height &&
                                            fromX >= 0 && fromX < 8 && fromY >= 0 && fromY < 6;
                        const uint32_t expected = copied ? drawn(fromX, fromY) : 0x123456u;
                        // Wrong pixels are added up so that a bad case reports one number, not up
                        // to 48 failures. The mask drops the top byte, which is not part of the
                        // colour.
                        wrong += (pixels[(5 - y) * 8 + x] & 0xffffff) != expected; // bottom-up
                    }
                }
                EXPECT_EQ(wrong, 0);
                SelectObject(memory, old);
                DeleteDC(memory);
                DeleteObject(dib);
            }
        }
    }
    expectNothingLive();
}

// A picture read again holds the newest frame and the size of its last read; a copy taken
// before keeps what it had; a failed read leaves it empty. While it lives it holds the DC and
// bitmap it reads through.
TEST(PlatformWindows, APictureReadAgainFollowsTheWindowAndItsCopiesKeepTheirOwn)
{
    {
        PresentingWindow gl;
        ASSERT_TRUE(gl.ready());
        HWND window = gl.window;
        const auto present = [&](float r, float g, float b) { gl.present(r, g, b); };
        // The B, G, R bytes of a pixel as 0xRRGGBB.
        const auto colour = [](const KelDcPixels& p, int x, int y) {
            // A position outside the picture gives a null pointer, answered here as 0xffffffff. No
            // real colour can equal that, since the three bytes fill 24 bits.
            const uint8_t* at = p.at(x, y);
            return at == nullptr ? 0xffffffffu : uint32_t(at[2]) << 16 | uint32_t(at[1]) << 8 | at[0];
        };
        {
            // The pictures sit in a block of their own so that the DCs and bitmaps they hold are
            // released before the window is destroyed.
            KelDcPixels shown;
            present(1, 0, 0);
            ASSERT_TRUE(shown.readWindow(window, 8, 6));
            // Copied before the second frame is read, so a copy that shared its pixels with the
            // original would turn blue below.
            const KelDcPixels red = shown;
            present(0, 0, 1);
            ASSERT_TRUE(shown.readWindow(window, 8, 6));
            EXPECT_EQ(colour(shown, 7, 5), 0x0000ffu);
            EXPECT_EQ(colour(red, 7, 5), 0xff0000u) << "the copy keeps its own pixels";
            KelDcPixels moved = std::move(shown);
            EXPECT_EQ(colour(moved, 0, 0), 0x0000ffu);
            present(0, 1, 0);
            // A moved picture can be read again, here at a smaller size. Column 4 was inside the 8
            // x 6 read and must now count as outside.
            ASSERT_TRUE(moved.readWindow(window, 4, 3));
            EXPECT_EQ(moved.width(), 4);
            EXPECT_EQ(colour(moved, 3, 2), 0x00ff00u);
            EXPECT_EQ(colour(moved, 4, 0), 0xffffffffu) << "outside the smaller read";
            // A width of zero makes the read fail, and the green picture from the read before must
            // not remain visible after it.
            EXPECT_FALSE(moved.readWindow(window, 0, 3));
            EXPECT_FALSE(moved.valid());
            EXPECT_EQ(moved.bgra(), nullptr);
            EXPECT_EQ(colour(red, 0, 0), 0xff0000u);
            const KelDcPixels once = KelDcPixels::ofWindow(window, 8, 6);
            EXPECT_EQ(colour(once, 0, 0), 0x00ff00u);
            // The object counted belongs to moved, which keeps its bitmap for the next read even
            // though its last one failed. The copy and the one-time picture hold pixels but no
            // bitmap.
            EXPECT_EQ(KelGetLiveCounts().gdiObjects, 1) << "only the picture read again holds a bitmap";
        }
    }
    expectNothingLive();
}

// BitBlt from a window's DC answers the picture last presented, read only when asked: not the
// drawing under way in the back buffer, and still after the context that presented it is gone.
TEST(PlatformWindows, TheWindowShowsWhatWasPresentedLast)
{
    {
        PresentingWindow window;
        ASSERT_TRUE(window.ready());
        HDC dc = window.dc;
        // Reads one pixel, counted from the top-left, through a new bitmap and DC on each call.
        // Nothing is kept between calls, so each answer is what the window shows at that moment.
        auto shown = [&](int x, int y) {
            void* bits = nullptr;
            HBITMAP dib = makeDib(8, 6, &bits);
            HDC memory = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(memory, dib);
            BitBlt(memory, 0, 0, 8, 6, dc, 0, 0, SRCCOPY);
            const uint32_t pixel = static_cast<const uint32_t*>(bits)[(5 - y) * 8 + x] & 0xffffff; // bottom-up
            SelectObject(memory, old);
            DeleteDC(memory);
            DeleteObject(dib);
            return pixel;
        };
        const auto clearColour = window.clearColour;
        const auto clear = window.clear;
        EXPECT_EQ(shown(0, 0), 0u) << "nothing presented yet";
        clearColour(1, 0, 0, 1);
        clear(0x4000); // the colour buffer
        ASSERT_TRUE(SwapBuffers(dc));
        clearColour(0, 1, 0, 1);
        clear(0x4000);
        EXPECT_EQ(shown(3, 2), 0xff0000u) << "the presented frame, not the one being drawn";
        const RECT corner{0, 0, 1, 1};
        FillRect(dc, &corner, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // The fill covers pixel (0, 0) alone, and its neighbour stays red. GDI therefore draws on
        // top of the presented frame and does not replace it.
        EXPECT_EQ(shown(0, 0), 0xffffffu) << "GDI draws over what was presented";
        EXPECT_EQ(shown(1, 0), 0xff0000u);
        ASSERT_TRUE(SwapBuffers(dc));
        // The green was drawn before the white corner but is presented after it. The order of
        // presenting decides, and the new frame replaces what GDI drew.
        EXPECT_EQ(shown(0, 0), 0x00ff00u) << "the next present covers it";
        clearColour(0, 0, 1, 1);
        clear(0x4000);
        ASSERT_TRUE(SwapBuffers(dc));
        // Blue is not read before the context is deleted, so the first read of that frame has to
        // work without it.
        ASSERT_TRUE(window.releaseContext());
        EXPECT_EQ(shown(7, 5), 0x0000ffu) << "the picture outlives its context";
    }
    expectNothingLive();
}
