// The renderer feeding its graphics path: polyLine records while recording is on, every frame
// starts an empty path whose baseline is the window's bottom, and the viewport's origin moves
// that baseline.
#include "FrameFixture.h"
#include "IKelGraphicsPath.h"

#include <gtest/gtest.h>

namespace {

bool hitAt(IKelGraphicsPath2* path, int x, int y)
{
    bool hit = false;
    EXPECT_EQ(path->HitTest(x, y, &hit), S_OK);
    return hit;
}

} // namespace

TEST(PathRecording, PolyLineRecordsOnlyWhileSwitchedOnAndEachFrameStartsEmpty)
{
    FrameFixture fixture(64, 64);
    ASSERT_TRUE(fixture.ready());
    IRenderer3* renderer = fixture.renderer();
    IKelGraphicsPath2* path = nullptr;
    ASSERT_EQ(renderer->getGraphicsPath(&path), S_OK);

    const POINT series[] = {{8, 20}, {56, 20}};
    const POINT other[] = {{8, 50}, {56, 50}};
    ASSERT_TRUE(fixture.beginFrame());
    renderer->polyLine(other, 2);
    renderer->setRecordGraphicsPath(true);
    renderer->polyLine(series, 2);
    renderer->setRecordGraphicsPath(false);
    fixture.endFrame();

    // The recorded series closes down to the window's bottom (64): the area below y 20 is the
    // series' own; the line drawn while not recording left nothing above it.
    EXPECT_TRUE(hitAt(path, 30, 40));
    EXPECT_FALSE(hitAt(path, 30, 10));
    KelRectArray rects{};
    bool notEmpty = false;
    ASSERT_EQ(path->GetRectangles(&rects, &notEmpty), S_OK);
    ASSERT_TRUE(notEmpty);
    ASSERT_EQ(rects.count, 1);
    EXPECT_EQ(rects.data[0].top, 20);
    EXPECT_EQ(rects.data[0].bottom, 64);
    KelRectArrayFree(&rects);

    ASSERT_TRUE(fixture.beginFrame());
    fixture.endFrame();
    EXPECT_FALSE(hitAt(path, 30, 40));
    path->Release();
}

TEST(PathRecording, ViewportOriginShiftsTheBaseline)
{
    FrameFixture fixture(64, 64);
    ASSERT_TRUE(fixture.ready());
    IRenderer3* renderer = fixture.renderer();
    IKelGraphicsPath2* path = nullptr;
    ASSERT_EQ(renderer->getGraphicsPath(&path), S_OK);

    ASSERT_TRUE(fixture.beginFrame());
    renderer->setViewport(10, 4, 40, 40, 10, 4, 40, 40);
    renderer->setRecordGraphicsPath(true);
    const POINT series[] = {{0, 10}, {30, 10}};
    renderer->polyLine(series, 2);
    fixture.endFrame();

    // The region keeps the points as they were given (the building DC's viewport origin and the
    // region's offset cancel out); only the baseline moves, down by the origin's y.
    EXPECT_TRUE(hitAt(path, 15, 11));
    EXPECT_FALSE(hitAt(path, 15, 9));
    EXPECT_FALSE(hitAt(path, 35, 30));
    EXPECT_TRUE(hitAt(path, 15, 64 + 4 - 1));
    EXPECT_FALSE(hitAt(path, 15, 64 + 4));
    path->Release();
}

// A recorded series with points far off screen costs the hit test no more than one on screen:
// what lies beyond the path's square is never filled.
TEST(PathRecording, FarOffScreenPointsAreAnsweredAtOnce)
{
    FrameFixture fixture(64, 64);
    ASSERT_TRUE(fixture.ready());
    IRenderer3* renderer = fixture.renderer();
    IKelGraphicsPath2* path = nullptr;
    ASSERT_EQ(renderer->getGraphicsPath(&path), S_OK);

    const POINT series[] = {{INT32_MIN, INT32_MIN}, {8, 20}, {56, 20}, {1 << 26, 1 << 26}, {INT32_MAX, INT32_MAX}};
    ASSERT_TRUE(fixture.beginFrame());
    renderer->setRecordGraphicsPath(true);
    renderer->polyLine(series, 5);
    fixture.endFrame();

    EXPECT_TRUE(hitAt(path, 30, 40));
    EXPECT_FALSE(hitAt(path, 30, 10));
    EXPECT_FALSE(hitAt(path, INT32_MAX - 1, 100));
    path->Release();
}
