// Background save and restore. Mesa's contexts have no auxiliary buffers, so the saved picture
// goes into a WGL buffer region.
#include "FrameFixture.h"
#include "PixelProbes.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace {

const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

} // namespace

TEST(Background, ContextsHereHaveNoAuxiliaryBuffers)
{
    FrameFixture w(32, 32);
    ASSERT_EQ(0, w.contextResult());
    GLint aux = -1;
    glGetIntegerv(GL_AUX_BUFFERS, &aux);
    EXPECT_EQ(0, aux);
}

TEST(Background, RestoreBringsBackWhatWasDrawnBeforeTheSave)
{
    FrameFixture w(120, 90);
    ASSERT_EQ(0, w.contextResult());
    const int regions = KelGetLiveCounts().drawables;
    ASSERT_EQ(0, w.beginFrameStatus());
    clearTo(w.renderer(), 1, 0, 0);
    fillRect(kGreen, 0, 0, 10, 10);
    ASSERT_EQ(0, w.renderer()->saveBackground());
    EXPECT_EQ(regions + 1, KelGetLiveCounts().drawables) << "the first save creates the region";
    fillRect(kGreen, 50, 40, 70, 60);
    GLint readBuffer = 0;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    ASSERT_EQ(0, w.renderer()->restoreSavedBackground());
    GLint readBufferAfter = 0;
    glGetIntegerv(GL_READ_BUFFER, &readBufferAfter);
    EXPECT_EQ(readBuffer, readBufferAfter);
    w.renderer()->endRendering(false);

    DcPixels pixels = w.presented();
    EXPECT_TRUE(showsPixels(pixels, {
        {60, 50, kRed},
        {5, 5, kGreen},
        {119, 89, kRed},
    }));

    // A later frame starts from the saved picture and draws only its overlay.
    ASSERT_EQ(0, w.beginFrameStatus());
    clearTo(w.renderer(), 0, 0, 1);
    ASSERT_EQ(0, w.renderer()->restoreSavedBackground());
    fillRect(kGreen, 100, 80, 110, 90);
    w.renderer()->endRendering(false);
    pixels = w.presented();
    EXPECT_TRUE(showsPixels(pixels, {
        {60, 50, kRed},
        {5, 5, kGreen},
        {105, 85, kGreen},
    }));
    EXPECT_EQ(regions + 1, KelGetLiveCounts().drawables) << "restores reuse the region";
}

TEST(Background, RegionGrowsWithTheViewportAndIsNeverShrunk)
{
    FrameFixture w(100, 100);
    ASSERT_EQ(0, w.contextResult());
    ASSERT_EQ(0, w.beginFrameStatus());
    w.renderer()->setViewport(0, 50, 50, 50, 0, 0, 100, 100);
    clearTo(w.renderer(), 1, 0, 0);
    ASSERT_EQ(0, w.renderer()->saveBackground());
    const int afterFirst = KelGetLiveCounts().drawables;

    // Larger: the region is made again at the new size and holds the whole new viewport.
    w.renderer()->setViewport(0, 0, 100, 100, 0, 0, 100, 100);
    clearTo(w.renderer(), 0, 0, 1);
    ASSERT_EQ(0, w.renderer()->saveBackground());
    EXPECT_EQ(afterFirst, KelGetLiveCounts().drawables);
    fillRect(kGreen, 0, 0, 100, 100);
    ASSERT_EQ(0, w.renderer()->restoreSavedBackground());
    w.renderer()->endRendering(false);
    EXPECT_EQ(kBlue, w.presented().at(90, 10));

    // Smaller again: the region is kept.
    ASSERT_EQ(0, w.beginFrameStatus());
    w.renderer()->setViewport(0, 80, 20, 20, 0, 0, 100, 100);
    ASSERT_EQ(0, w.renderer()->saveBackground());
    ASSERT_EQ(0, w.renderer()->restoreSavedBackground());
    w.renderer()->endRendering(false);
    EXPECT_EQ(afterFirst, KelGetLiveCounts().drawables);
}

TEST(Background, RestoreBeforeAnySaveFailsAndSwitchesTheRegionPathOff)
{
    FrameFixture w(40, 40);
    ASSERT_EQ(0, w.contextResult());
    ASSERT_EQ(0, w.beginFrameStatus());
    clearTo(w.renderer(), 1, 0, 0);
    EXPECT_EQ(1, w.renderer()->restoreSavedBackground());
    // The failure is remembered: nothing is saved or restored for the rest of the renderer's life.
    EXPECT_EQ(1, w.renderer()->saveBackground());
    EXPECT_EQ(1, w.renderer()->restoreSavedBackground());
    w.renderer()->endRendering(false);
    EXPECT_EQ(kRed, w.presented().at(20, 20));
}

// A saved background lives in its context's buffers: a context made again (after a refused
// frame, a moved window, or printing) saves and restores into a region of its own.
TEST(Background, SavingGoesOnAfterTheContextIsMadeAgain)
{
    FrameFixture w(64, 48);
    ASSERT_EQ(0, w.contextResult());
    const int before = KelGetLiveCounts().drawables;
    ASSERT_EQ(0, w.beginFrameStatus());
    ASSERT_EQ(0, w.renderer()->saveBackground());
    w.renderer()->endRendering(false);

    ASSERT_EQ(0, w.renderer()->initializeContext());
    EXPECT_EQ(before, KelGetLiveCounts().drawables) << "the old region went with the old context";
    ASSERT_EQ(0, w.beginFrameStatus());
    clearTo(w.renderer(), 1, 0, 0);
    ASSERT_EQ(0, w.renderer()->saveBackground());
    fillRect(kGreen, 0, 0, 64, 48);
    ASSERT_EQ(0, w.renderer()->restoreSavedBackground());
    w.renderer()->endRendering(false);
    EXPECT_EQ(kRed, w.presented().at(30, 20));
}
