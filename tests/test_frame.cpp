// The frame cycle: the viewport's mapping of host pixels, scissor boxes of viewports and clip
// rectangles, refused frames (empty paint, video-memory budget, slow frame), resize and the
// off-desktop test.
#include "KelVideoMemory.h"
#include "FrameFixture.h"
#include "ModuleHost.h"
#include "PixelProbes.h"
#include "StderrCapture.h"
#include "kelrenderogl_frame.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace {

// All 31 bits below the sign bit are set, so as a log mask it leaves out none of the records those
// bits select.
constexpr int kAllRecords = 0x7FFFFFFF;
const Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kBlack{0, 0, 0}, kWhite{255, 255, 255};

// Windows of this width and budgetRows() rows have back buffers (32 bytes a pixel) that each
// take a little over half of the adapter memory that this machine reports.
constexpr int kBudgetWidth = 1024;

// The division rounds down and the added row lifts the size back over half, so one such window
// fits and two do not. With 64 MiB reported, 67108864 / 65536 + 1 gives 1025 rows, and 1025 *
// 32768 = 33587200 bytes, just above the half of 33554432. From 128 MiB on the result exceeds 2048
// and the tests that use it skip themselves.
unsigned long long budgetRows()
{
    return queryVideoMemorySize() / (2ull * 32 * kBudgetWidth) + 1;
}

} // namespace

TEST(Frame, HostPixelsMapOntoTheWindowFromItsTopLeftCorner)
{
    FrameFixture w(200, 100);
    ASSERT_EQ(0, w.contextResult());
    ASSERT_EQ(0, w.beginFrameStatus());
    EXPECT_TRUE(w.renderer()->isRendering());
    clearTo(w.renderer(), 0, 0, 1);
    fillRect(kRed, 0, 0, 1, 1);
    // The rectangle is given by its edges, and the right and bottom ones are exclusive: from 10 to
    // 30 the last red column is 29, from 20 to 40 the last red row is 39. The probes stand on both
    // sides of these edges to catch a shift by one pixel.
    fillRect(kRed, 10, 20, 30, 40);
    EXPECT_EQ(0, w.renderer()->endRendering(false));
    EXPECT_FALSE(w.renderer()->isRendering());

    const DcPixels pixels = w.presented();
    EXPECT_TRUE(showsPixels(pixels, {
        {0, 0, kRed},
        {1, 0, kBlue},
        {0, 1, kBlue},
        {10, 20, kRed},
        {29, 39, kRed},
        {30, 39, kBlue},
        {29, 40, kBlue},
        {199, 99, kBlue},
    }));
}

TEST(Frame, ViewportOriginMovesTheHostOrigin)
{
    FrameFixture w(200, 100);
    ASSERT_EQ(0, w.contextResult());
    ASSERT_EQ(0, w.renderer()->beginRendering(0));
    // The first four numbers are the viewport and the last four the clip, both as x, y, width and
    // height from the top left. GL counts rows from the bottom, hence the expected y of 100 - 30 -
    // 50 = 20.
    ASSERT_EQ(0, w.renderer()->setViewport(50, 30, 100, 50, 0, 0, 200, 100));
    EXPECT_EQ((std::array<GLint, 4>{50, 20, 100, 50}), glBox(GL_VIEWPORT));
    int x = 0, y = 0, width = 0, height = 0;
    // getViewport answers in host coordinates, so y is 30 again and not GL's 20.
    w.renderer()->getViewport(&x, &y, &width, &height);
    EXPECT_EQ((std::array<int, 4>{50, 30, 100, 50}), (std::array<int, 4>{x, y, width, height}));
    clearTo(w.renderer(), 0, 0, 1);
    // Host (0, 0) is now window pixel (50, 30), so this single pixel shows that drawing is moved
    // by the viewport and not merely cut by the scissor box.
    fillRect(kRed, 0, 0, 1, 1);
    w.renderer()->endRendering(false);
    const DcPixels pixels = w.presented();
    EXPECT_TRUE(showsPixels(pixels, {
        {50, 30, kRed},
        {51, 30, kBlue},
        {149, 79, kBlue},
    }));
    // The viewport's scissor keeps even the clear inside it.
    EXPECT_TRUE(showsPixels(pixels, {
        {49, 30, kBlack},
        {50, 29, kBlack},
        {150, 79, kBlack},
    }));
}

TEST(Frame, ViewportsAndTheirScissorBoxes)
{
    // The arguments are top-down, the expected boxes bottom-up, so y becomes 600 - y - height: the
    // clip at 50 with height 100 gives 450. A viewport starting at -10 is pulled in to 0 and loses
    // those 10 columns, leaving 790. A clip starting at 400, right of a viewport that ends at 100,
    // keeps its x and gets width 0 rather than a negative one.
    const struct {
        const char* what;
        std::array<int, 8> args;
        int result;
        std::array<GLint, 4> viewport, scissor;
    } cases[] = {
        {"whole window", {0, 0, 800, 600, 0, 0, 800, 600}, 0, {0, 0, 800, 600}, {0, 0, 800, 600}},
        {"negative x shrinks the width", {-10, 0, 800, 600, 0, 0, 800, 600}, 0, {0, 0, 790, 600}, {0, 0, 790, 600}},
        {"clip inside", {0, 0, 800, 600, 100, 50, 200, 100}, 0, {0, 0, 800, 600}, {100, 450, 200, 100}},
        {"viewport inside the clip", {100, 100, 300, 200, 0, 0, 800, 600}, 0, {100, 300, 300, 200},
         {100, 300, 300, 200}},
        {"clip missing the viewport is empty", {0, 0, 100, 100, 400, 0, 100, 100}, 0, {0, 500, 100, 100},
         {400, 500, 0, 100}},
        {"zero width refused", {0, 0, 0, 600, 0, 0, 800, 600}, 1, {0, 0, 800, 600}, {0, 0, 800, 600}},
        {"negative height refused", {0, 0, 800, -5, 0, 0, 800, 600}, 1, {0, 0, 800, 600}, {0, 0, 800, 600}},
    };
    FrameFixture w(800, 600);
    ASSERT_EQ(0, w.contextResult());
    for (const auto& c : cases) {
        // Each case starts from the whole window. For the refused ones this is also the expected
        // answer, since a refusal must leave both the viewport and the scissor box as they were.
        w.renderer()->setViewport(0, 0, 800, 600, 0, 0, 800, 600);
        const auto& a = c.args;
        EXPECT_EQ(c.result, w.renderer()->setViewport(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7])) << c.what;
        EXPECT_EQ(c.viewport, glBox(GL_VIEWPORT)) << c.what;
        EXPECT_EQ(c.scissor, glBox(GL_SCISSOR_BOX)) << c.what;
    }
}

TEST(Frame, ClipRectanglesDoNotNestAndResetToTheViewportScissor)
{
    FrameFixture w(800, 600);
    ASSERT_EQ(0, w.contextResult());
    ASSERT_EQ(0, w.beginFrameStatus());
    // A RECT holds edges, not a size: top 100 and bottom 300 make 200 rows, whose GL origin is 600
    // - 300 = 300.
    const RECT clip = {0, 100, 800, 300};
    w.renderer()->setClipRect(&clip);
    EXPECT_EQ((std::array<GLint, 4>{0, 300, 800, 200}), glBox(GL_SCISSOR_BOX));
    const RECT other = {10, 10, 20, 20};
    // While one clip rectangle is in force a second one is ignored, neither replacing the first
    // nor being intersected with it. A caller has to reset before it can clip to something else.
    w.renderer()->setClipRect(&other);
    EXPECT_EQ((std::array<GLint, 4>{0, 300, 800, 200}), glBox(GL_SCISSOR_BOX));

    // This clear runs under the first clip and so colours rows 100 to 299 only, which the probes
    // at rows 99 and 300 confirm.
    clearTo(w.renderer(), 0, 0, 1);
    w.renderer()->resetClipRect();
    EXPECT_EQ((std::array<GLint, 4>{0, 0, 800, 600}), glBox(GL_SCISSOR_BOX));
    // Resetting widens the box to the viewport's scissor but must not turn the test off, or a
    // later clear would reach beyond the viewport.
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    w.renderer()->setClipRect(&other);
    EXPECT_EQ((std::array<GLint, 4>{10, 580, 10, 10}), glBox(GL_SCISSOR_BOX));
    // The fill asks for the whole window, yet only columns and rows 10 to 19 may turn red under
    // the second clip.
    fillRect(kRed, 0, 0, 800, 600);
    w.renderer()->endRendering(false);

    const DcPixels pixels = w.presented();
    EXPECT_TRUE(showsPixels(pixels, {
        {400, 100, kBlue},
        {400, 299, kBlue},
        {400, 99, kBlack},
        {400, 300, kBlack},
        {10, 10, kRed},
        {19, 19, kRed},
        {20, 19, kBlack},
    }));
}

TEST(Frame, ANewFrameEndsTheClip)
{
    FrameFixture w(100, 100);
    ASSERT_EQ(0, w.contextResult());
    ASSERT_EQ(0, w.beginFrameStatus());
    const RECT clip = {0, 0, 10, 10};
    w.renderer()->setClipRect(&clip);
    // The frame ends without resetClipRect on purpose. If the clip outlived the frame, the next
    // setClipRect would be ignored as nested and the box would still be that of the old rectangle.
    w.renderer()->endRendering(false);
    ASSERT_EQ(0, w.beginFrameStatus());
    const RECT next = {50, 50, 60, 60};
    w.renderer()->setClipRect(&next);
    EXPECT_EQ((std::array<GLint, 4>{50, 40, 10, 10}), glBox(GL_SCISSOR_BOX));
    w.renderer()->endRendering(false);
}

TEST(Frame, AFrameWithNothingToPaintIsRefused)
{
    FrameFixture w(64, 64);
    ASSERT_EQ(0, w.contextResult());
    // beginRendering is called directly here, without the fixture's helper, so that no fresh
    // invalidation can hide the refusal tested next.
    ASSERT_EQ(0, w.renderer()->beginRendering(0));
    w.renderer()->endRendering(false);
    // Nothing was invalidated since.
    EXPECT_EQ(1, w.renderer()->beginRendering(0));
    EXPECT_FALSE(w.renderer()->isRendering());
    // An empty paint is an ordinary refusal and sets no error, unlike the budget (code 1) and the
    // slow frame (code 2), which keep refusing later frames.
    EXPECT_EQ(0, w.errors()->getErrorCode());
    // The paint cycle was closed: the next invalidation opens a frame again.
    EXPECT_EQ(0, w.beginFrameStatus());
    w.renderer()->endRendering(false);
}

TEST(Frame, FramesAreRecordedAndPresentedWithASwap)
{
    FrameFixture w(64, 64);
    ASSERT_EQ(0, w.contextResult());
    w.renderer()->setLogMask(kAllRecords);
    w.renderer()->setRendererId(3);
    StderrCapture capture;
    ASSERT_EQ(0, w.beginFrameStatus());
    w.renderer()->endRendering(false);
    w.renderer()->resize(40, 30);
    const std::string records = capture.finish();
    // Each search starts where the previous record was found, so the records must appear in this
    // order, though others may stand between them. The asserts stop the test before a failed
    // search could serve as the next starting point. The 3 is the id given to setRendererId.
    size_t at = records.find("[3] kelrenderogl:");
    ASSERT_NE(std::string::npos, at) << records;
    at = records.find(":beginRendering <--->\n", at);
    ASSERT_NE(std::string::npos, at) << records;
    at = records.find(":setViewport <---> x=0,y=0,w=64,h=64\n", at);
    ASSERT_NE(std::string::npos, at) << records;
    // The swap has to be recorded before the endRendering record, which shows that presenting is
    // part of ending the frame.
    at = records.find(":_update Calling SwapBuffer\n", at);
    ASSERT_NE(std::string::npos, at) << records;
    at = records.find(":endRendering <--->\n", at);
    ASSERT_NE(std::string::npos, at) << records;
    EXPECT_NE(std::string::npos, records.find(": resize w:40 h:30\n", at)) << records;
}

TEST(Frame, ResizeSetsTheProjectionFromTheBottomLeftCorner)
{
    // The rows depend on each other and on the window staying 120 x 80. A -1 takes that side from
    // the window and not from the previous call: after 60 x 40, the row with -1 and 30 gives 120 x
    // 30. The last row therefore expects GL to keep 120 x 30 while getViewport reports 0 x 50.
    const struct {
        int width, height;
        std::array<int, 2> viewportSize;
        std::array<GLint, 4> glViewport;
    } cases[] = {
        {-1, -1, {120, 80}, {0, 0, 120, 80}},
        {60, 40, {60, 40}, {0, 0, 60, 40}},
        {-1, 30, {120, 30}, {0, 0, 120, 30}},
        // A zero size is kept as the viewport size but leaves the projection alone.
        {0, 50, {0, 50}, {0, 0, 120, 30}},
    };
    FrameFixture w(120, 80);
    ASSERT_EQ(0, w.contextResult());
    for (const auto& c : cases) {
        EXPECT_EQ(0, w.renderer()->resize(c.width, c.height));
        int x, y, width, height;
        w.renderer()->getViewport(&x, &y, &width, &height);
        EXPECT_EQ(c.viewportSize, (std::array<int, 2>{width, height})) << c.width << "x" << c.height;
        EXPECT_EQ(c.glViewport, glBox(GL_VIEWPORT)) << c.width << "x" << c.height;
    }

    // After the host resized its window, host (0, 0) is its top-left pixel again.
    w.resizeWindow(60, 40);
    // The window changes size first and the renderer is told afterwards. In the loop above only
    // the renderer was told, so its viewport sat at the bottom left of a larger window.
    w.renderer()->resize(60, 40);
    InvalidateRect(w.window(), nullptr, FALSE);
    ASSERT_EQ(0, w.renderer()->beginRendering(0));
    clearTo(w.renderer(), 0, 0, 1);
    fillRect(kRed, 0, 0, 1, 1);
    w.renderer()->endRendering(false);
    const DcPixels pixels = w.presented();
    EXPECT_TRUE(showsPixels(pixels, {
        {0, 0, kRed},
        {59, 39, kBlue},
    }));
}

TEST(Frame, SlowFrameRefusesTheFramesAfterItInBlack)
{
    FrameFixture w(64, 48);
    ASSERT_EQ(0, w.contextResult());
    w.features()->setFeatureEnabled(KEL_FEATURE_SLOW_FRAME_CHECK, 1);
    ASSERT_EQ(0, w.beginFrameStatus());
    clearTo(w.renderer(), 1, 0, 0);
    // The sleep lies between the beginning and the end of the frame, so the time counts towards
    // this frame. The error appears once endRendering has run.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    w.renderer()->endRendering(false);
    EXPECT_EQ(2, w.errors()->getErrorCode());
    EXPECT_EQ(kRed, w.presented().at(10, 10)) << "the slow frame itself is shown";

    EXPECT_EQ(1, w.beginFrameStatus());
    EXPECT_FALSE(w.renderer()->isRendering());
    // The red frame was on screen until now, so black here proves that the refusal itself painted
    // the window.
    EXPECT_EQ(kBlack, w.presented().at(10, 10));
    // The refused frame asks for another paint.
    RECT update = {};
    EXPECT_TRUE(GetUpdateRect(w.window(), &update, FALSE));
    EXPECT_EQ(1, w.beginFrameStatus());

    // Switching the check off lets frames through; creating the context again clears the flag.
    w.features()->setFeatureEnabled(KEL_FEATURE_SLOW_FRAME_CHECK, 0);
    // The check is off but the error is still stored: frames pass and the code stays 2 until
    // initializeContext clears it.
    EXPECT_EQ(0, w.beginFrameStatus());
    w.renderer()->endRendering(false);
    EXPECT_EQ(2, w.errors()->getErrorCode());
    EXPECT_EQ(0, w.renderer()->initializeContext());
    EXPECT_EQ(0, w.errors()->getErrorCode());
}

TEST(Frame, VideoMemoryBudgetRefusesTheWindowThatExceedsIt)
{
    const int width = kBudgetWidth;
    const unsigned long long rows = budgetRows();
    // Two windows of this size are created below, so a machine with much memory skips the test
    // instead of making huge ones.
    if (rows > 2048)
        GTEST_SKIP() << "the adapter reports too much memory for windows of a test's size";
    const int height = static_cast<int>(rows);

    FrameFixture first(width, height);
    FrameFixture second(width, height);
    ASSERT_EQ(0, first.contextResult());
    ASSERT_EQ(0, second.contextResult());
    // The feature is set for each window's renderer separately, while the memory counted against
    // the budget is shared between them.
    first.features()->setFeatureEnabled(KEL_FEATURE_VRAM_BUDGET, 1);
    second.features()->setFeatureEnabled(KEL_FEATURE_VRAM_BUDGET, 1);

    // The first window has to open its frame before the second tries, because the order decides
    // which of the two goes over the budget.
    ASSERT_EQ(0, first.beginFrameStatus());
    first.renderer()->endRendering(false);
    EXPECT_EQ(0, first.errors()->getErrorCode());

    const RECT all = {0, 0, width, height};
    // The window is painted white through GDI first, so that the black found after the refusal
    // cannot be left over from an unpainted window.
    FillRect(GetDC(second.window()), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ASSERT_EQ(kWhite, second.presented().at(5, 5));
    EXPECT_EQ(1, second.beginFrameStatus());
    EXPECT_EQ(1, second.errors()->getErrorCode());
    EXPECT_EQ(kBlack, second.presented().at(5, 5));

    // The first window shrinking does not revive the second...
    first.resizeWindow(64, 64);
    // The first window needs a frame at its new size before the second tries again, so that the
    // smaller share is the one counted. The second is still refused because its error is kept.
    ASSERT_EQ(0, first.beginFrameStatus());
    first.renderer()->endRendering(false);
    EXPECT_EQ(1, second.beginFrameStatus());
    // ...until its context is created again.
    ASSERT_EQ(0, second.renderer()->initializeContext());
    EXPECT_EQ(0, second.errors()->getErrorCode());
    ASSERT_EQ(0, second.beginFrameStatus());
    second.renderer()->endRendering(false);
    EXPECT_EQ(0, second.errors()->getErrorCode());
}

TEST(Frame, CreatingTheContextAgainGivesBackTheWindowsBudgetShare)
{
    const unsigned long long rows = budgetRows();
    if (rows > 2048)
        GTEST_SKIP() << "the adapter reports too much memory for windows of a test's size";

    FrameFixture w(kBudgetWidth, static_cast<int>(rows));
    ASSERT_EQ(0, w.contextResult());
    w.features()->setFeatureEnabled(KEL_FEATURE_VRAM_BUDGET, 1);
    // One share is a little over half of the memory. If initializeContext did not give the old
    // share back, the second round would count two of them and be refused: with 64 MiB, 2 *
    // 33587200 = 67174400 bytes against 67108864.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(0, w.beginFrameStatus()) << "round " << i;
        w.renderer()->endRendering(false);
        ASSERT_EQ(0, w.renderer()->initializeContext());
    }
    EXPECT_EQ(0, w.errors()->getErrorCode());
}

TEST(Frame, WindowsOnTheDesktopHaveNotMoved)
{
    FrameFixture w(64, 64);
    ASSERT_EQ(0, w.contextResult());
    MoveWindow(w.window(), 100000, 100000, 64, 64, FALSE);
    // resize runs while the window is far outside the desktop, and the window is moved back before
    // the question is asked.
    w.renderer()->resize(-1, -1);
    MoveWindow(w.window(), 0, 0, 64, 64, FALSE);
    // Only the generic software renderer is watched for windows beyond the desktop.
    EXPECT_FALSE(w.renderer()->hasWindowMoved());
}

TEST(Frame, WindowBeyondTheDesktop)
{
    const RECT desktop = {0, 0, 1920, 1080};
    // The width allowed grows with the number of monitors, the height does not. A right edge of
    // 1921 is beyond one monitor but not two, whose limit is 3840, so 3841 is beyond again. A
    // bottom edge of 1081 is beyond even with two. Negative left and top edges do not count.
    const struct {
        RECT window;
        int monitors;
        bool beyond;
    } cases[] = {
        {{0, 0, 1920, 1080}, 1, false},    {{100, 100, 1921, 500}, 1, true}, {{100, 100, 1921, 500}, 2, false},
        {{3000, 0, 3841, 500}, 2, true},   {{0, 500, 800, 1081}, 2, true},   {{-50, -50, 10, 10}, 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.beyond, kelIsBeyondDesktop(c.window, desktop, c.monitors))
            << c.window.left << "," << c.window.top << "," << c.window.right << "," << c.window.bottom;
}

// A viewport that lies wholly left of or below the window keeps nothing once pulled in to GL's
// origin: it is refused and GL is left without an error.
TEST(Frame, ViewportPulledInToNothingIsRefused)
{
    FrameFixture w(64, 48);
    ASSERT_EQ(0, w.contextResult());
    ASSERT_EQ(0, w.beginFrameStatus());
    // Errors left by earlier calls are drained first, because the check below must see only what
    // the two setViewport calls cause.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Columns -200 to -100 pulled in to 0 leave a width of 100 - 200 = -100. In the next call GL's
    // y is 48 - 200 - 40 = -192, which leaves a height of 40 - 192 = -152.
    EXPECT_EQ(1, w.renderer()->setViewport(-200, 0, 100, 40, 0, 0, 64, 48));
    EXPECT_EQ(1, w.renderer()->setViewport(0, 200, 40, 40, 0, 0, 64, 48));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    int x = -1, y = -1, width = -1, height = -1;
    w.renderer()->getViewport(&x, &y, &width, &height);
    EXPECT_EQ(64, width);
    EXPECT_EQ(48, height);
    w.renderer()->endRendering(false);
}

// Viewports, clips and printed pages at the ends of the int range: the arithmetic stays in range
// (the sanitizer build aborts on an overflow), and the scissor box is the true intersection
// with its edges held within 2^30 of the origin, so that GL can add them up. A red clear shows
// what the box lets through.
TEST(Frame, ViewportsAndClipsAtTheEndsOfTheIntRange)
{
    // The edges are held between -2^30 and 2^30 - 1, so the widest box is 2^31 - 1 = kMax and its
    // width still fits an int. A viewport from x = 10 of the largest size ends at 2^30 - 1 and is
    // kEdge - 11 wide. A clip of size kMax from kMin ends at -1, and its lower edge in GL is 100 +
    // 1 = 101, above the viewport, so the box is empty.
    constexpr int kMin = INT32_MIN, kMax = INT32_MAX, kEdge = 1 << 30;
    const struct {
        const char* what;
        std::array<int, 8> viewport;
        bool clip;
        RECT clipRect;
        int result;
        std::array<GLint, 4> scissor;
        std::array<int, 4> red; // window pixels [left, top, right, bottom) the red clear reaches
    } cases[] = {
        {"viewport far above the window", {0, kMin, 100, 50, 0, kMin, 100, 50}, false, {}, 0,
         {0, kEdge - 1, 100, 0}, {0, 0, 0, 0}},
        {"viewport far below the window is refused", {0, kMax, 100, kMax, 0, kMax, 100, kMax}, false, {}, 1,
         {0, 0, 200, 100}, {0, 0, 200, 100}},
        {"viewport of the largest size", {10, 0, kMax, kMax, 10, 0, kMax, kMax}, false, {}, 0,
         {10, 0, kEdge - 11, 100}, {10, 0, 200, 100}},
        {"clip from the lowest corner ends before the viewport", {0, 0, 200, 100, kMin, kMin, kMax, kMax}, false, {},
         0, {0, 101, 0, 0}, {0, 0, 0, 0}},
        {"clip of the largest size", {0, 0, 200, 100, 50, 20, kMax, kMax}, false, {}, 0, {50, 0, 150, 80},
         {50, 20, 200, 100}},
        {"clip rectangle over the whole range", {0, 0, 200, 100, 0, 0, 200, 100}, true, {kMin, kMin, kMax, kMax}, 0,
         {-kEdge, -kEdge, kMax, kMax}, {0, 0, 200, 100}},
        {"clip rectangle to the largest corner", {0, 0, 200, 100, 0, 0, 200, 100}, true, {10, 20, kMax, kMax}, 0,
         {10, -kEdge, kEdge - 11, kEdge + 80}, {10, 20, 200, 100}},
        {"clip rectangle from the lowest corner", {0, 0, 200, 100, 0, 0, 200, 100}, true, {kMin, kMin, 10, 20}, 0,
         {-kEdge, 80, kEdge + 10, kEdge - 81}, {0, 0, 10, 20}},
    };
    FrameFixture f(200, 100);
    ASSERT_TRUE(f.ready());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(f.beginFrame());
        // Blue is laid down before the viewport changes, while the frame still covers the whole
        // window. Whatever is not blue afterwards was reached by the red clear.
        clearTo(f.renderer(), 0, 0, 1);
        const auto& a = c.viewport;
        EXPECT_EQ(c.result, f.renderer()->setViewport(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]));
        if (c.clip)
            f.renderer()->setClipRect(&c.clipRect);
        EXPECT_EQ(c.scissor, glBox(GL_SCISSOR_BOX));
        clearTo(f.renderer(), 1, 0, 0);
        f.endFrame();
        // The coverage is measured against the blue background. For the refused viewport it is the
        // whole window, since the old box stays in force.
        EXPECT_EQ(FrameFixture::box(c.red[0], c.red[1], c.red[2], c.red[3]), f.coverage(Rgba{0, 0, 255, 255}));
    }

    // A page whose printable area spans the whole range: the host's top rows lie far above the
    // page, which sits at the bottom of the range, inside a clip over everything.
    HDC page = KelCreatePrinterDC(60, 40, 300);
    const RECT everything = {kMin, kMin, kMax, kMax};
    EXPECT_EQ(0, f.renderer()->beginPrinting(page, &everything, 0));
    EXPECT_EQ(0, f.renderer()->setViewport(0, 0, 60, 40, 0, 0, 60, 40));
    // With its rows far above the page, the viewport shares none with the clip, so the height is 0
    // and not negative.
    EXPECT_EQ(0, glBox(GL_SCISSOR_BOX)[3]);
    f.renderer()->setClipRect(&everything);
    EXPECT_EQ((std::array<GLint, 4>{-kEdge, 0, kMax, kEdge - 1}), glBox(GL_SCISSOR_BOX));
    clearTo(f.renderer(), 1, 0, 0);
    // The page is read only after endPrinting has finished it.
    EXPECT_EQ(0, f.renderer()->endPrinting());
    EXPECT_EQ(kRed, DcPixels(page, 60, 40).at(30, 20));
    DeleteDC(page);
}

// A renderer without a context of its own (no initializeContext yet) draws nothing and says so
// once per operation; its frame is refused rather than opened on whatever context is current.
TEST(Frame, WithoutAContextFramesAreRefusedWithOneRecordEach)
{
    ModuleHost host;
    ASSERT_TRUE(host.loaded()) << host.error();
    KelRendererObject object = host.createRendererObject();
    ASSERT_TRUE(object);
    IRenderer3* r = object.renderer;
    r->setLogMask(1);
    const std::string record = "ERROR: no rendering context, nothing is drawn\n";
    // Runs one call with stderr captured and returns how often the record occurs in it. The call's
    // own result goes out through answer, so one call can be checked for both.
    auto recordsOf = [&](const std::function<int()>& call, int* answer) {
        StderrCapture capture;
        *answer = call();
        const std::string log = capture.finish();
        size_t count = 0;
        for (size_t at = log.find(record); at != std::string::npos; at = log.find(record, at + 1))
            ++count;
        return count;
    };
    int answer = -1;
    EXPECT_EQ(1u, recordsOf([&] { return r->filledRectangle(0, 0, 10, 10); }, &answer)) << "before initialize";
    HWND window = CreateWindowExA(0, "KelTest", "", WS_OVERLAPPEDWINDOW, 0, 0, 64, 48, nullptr, nullptr, nullptr,
                                  nullptr);
    r->initialize(window);
    r->setTargetMode(KEL_TARGET_WINDOW);
    EXPECT_EQ(1u, recordsOf([&] { return r->beginRendering(0); }, &answer)) << "before initializeContext";
    EXPECT_EQ(1, answer);
    EXPECT_FALSE(r->isRendering());
    // The renderer is released before its window is destroyed, so it never outlives the window it
    // was given.
    object.reset();
    DestroyWindow(window);
}
